/*
 * Printing an order form starts in PrintFormularet, which checks the order, runs the print dialog,
 * invoices where the job calls for it and then prints or previews. Each rendering goes through
 * gjengi, which loads the form file and lets BindDatasett attach the data: calculated amounts,
 * payments and a copy of the lines, next to the module's live datasets. Window, printer and
 * preview are reached through the environment object, so another one can replace the default.
 * Invoicing must come before rendering, because the amounts are taken from the header and totals
 * as they stand at that moment.
 */
#include "OrdreUtskrift.h"

#include "Fakturering.h"
#include "Formular.h"
#include "OrdreBeregning.h"
#include "OrdreDataModule.h"
#include "documents/CustomPreview.h"
#include "documents/PrintDialog.h"
#include "documents/Printers.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Innstill.h"
#include "foundation/InnstillUtskrift.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "payments/frmOrdrebetaling.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/prompt.h"
#include "platform/pause.h"
#include "platform/report/report.h"
#include "platform/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>
#include <memory>

using namespace platform;

namespace {

// Restores the window state on every way out of printing, a failure included.
struct Gjenoppretting
{
    TOrdreUtskriftMiljo &miljo;
    TOrdreDataModule &om;
    ~Gjenoppretting()
    {
        // PrintFormularet turns bCheckQty off just before it prints. It is set to true here, not
        // back to an earlier value.
        om.bCheckQty = true;
        miljo.Gjenopprett();
    }
};

// The shop's VAT rate; the open settings row when there is one.
double mvaSats()
{
    // A missing rate counts as 0, and Belop then treats the shop as not VAT-registered.
    return Innstill().IN_MVASATS().doubleOr(0);
}

// The seller's organisation number as a Norwegian invoice carries it: nine digits in
// groups of three, "MVA" after it when the shop is VAT-registered.
QString selgersOrgnr(bool mvaRegistrert)
{
    // An empty number gives an empty text, without the prefix, so the form prints nothing. The
    // digits 987654321 become "Org.nr. 987 654 321 MVA" for a registered shop; a number of another
    // length is printed ungrouped.
    const QString tall = Conversions::MakeOrgNr(Innstill().IN_ORGNR().text());
    if (tall.isEmpty())
        return QString();
    QString nr = tall;
    if (tall.size() == 9)
        nr = tall.left(3) + QLatin1Char(' ') + tall.mid(3, 3) + QLatin1Char(' ') + tall.mid(6);
    return S("Org.nr. ") + nr + (mvaRegistrert ? S(" MVA") : QString());
}

// An amount in whole øre as the forms print it.
qint64 ore(double v)
{
    // Rounding, not truncation, is needed: 19.99 * 100 is slightly below 1999 as a double and
    // would otherwise lose an øre. Halves go away from zero, so negative amounts mirror positive
    // ones.
    return std::llround(v * 100);
}

} // namespace

// The figures every order form prints, as one record "BELOP": the totals record of the
// order, the header's own amounts, the stored sums and the payments. A form prints these
// and never sums amounts of its own.
std::unique_ptr<MemoryTable> TOrdreUtskrift::Belop()
{
    Query &hode = *m_om.tblOrdre;
    auto h = [&hode](const char *n) -> Field & { return hode.fieldByName(QString::fromLatin1(n)); };
    // The totals are recalculated before they are copied, so that edits to the lines since the
    // last calculation are included.
    m_om.CalcTotals();
    const TOrdreTotal t = m_om.Totals();
    const int orId = h("OR_ID").asInteger();

    double kontant = 0, tilbake = 0, annet = 0, betalt = 0;
    QSqlQuery q = Maindatamodule->dbMain->exec(
        S("select be_bf_id, be_belop from betaling where be_or_id = :id order by be_id"),
        {{S("id"), orId}});
    // Payment form 1 is split by sign, and its negative amounts are collected as a positive
    // figure. Form 1 with 500 and -80 and form 2 with 100 give KONTANT 500, TILBAKE 80, ANNET 100
    // and BETALT 520.
    while (q.next()) {
        const double b = q.value(1).toDouble();
        betalt += b;
        if (q.value(0).toInt() != 1)
            annet += b;
        else if (b >= 0)
            kontant += b;
        else
            tilbake -= b;
    }
    // An invoice is owed as it was stored when it was made; anything not yet invoiced
    // as its totals stand now.
    const bool fakturert = !h("OR_FAKTURANR").isNull();
    // The stored rounding is added to the stored sum: 99.60 and 0.40 give 100.00 to pay.
    const double lagret = h("OR_SUM_INKL_MVA").asFloat() + h("OR_SUM_OREAVR").asFloat();
    const double aBetale = fakturert ? lagret : t.SUM_INKL_MVA;
    // The sum of the lines the form prints: what the stored total leaves once the
    // header's own amounts are printed, so that lines, header amounts and "Sum eks. MVA"
    // add up on paper.
    const qint64 sumLinjer = ore(t.SUM_EKS_MVA) - ore(h("OR_ARBEID").asFloat()) -
                             ore(h("OR_FRAKT").asFloat()) + ore(h("OR_RABATT").asFloat());
    // A shop that charges VAT is VAT-registered.
    const bool mvaRegistrert = mvaSats() > 0;
    const bool foretak = Innstill().IN_FORETAKSREGISTERET().boolOr(false);

    auto b = std::make_unique<MemoryTable>();
    b->setObjectName(S("BELOP"));
    const QMetaType dbl = QMetaType::fromType<double>();
    const QMetaType tekst = QMetaType::fromType<QString>();
    // These pairs drive two loops, one that defines the fields and one that fills them, so a new
    // figure needs just one entry here. For SUM_LINJER, a net sum of 1000 with work 200, freight
    // 50 and discount 30 leaves 780, and 780 + 200 + 50 - 30 is 1000 again.
    const std::pair<const char *, double> tall[] = {
        {"SUM_FRITT", t.SUM_FRITT},
        {"SUM_PLIKTIG", t.SUM_PLIKTIG},
        {"SUM_EKS_MVA", t.SUM_EKS_MVA},
        {"SUM_MVA_BELOP", t.SUM_MVA_BELOP},
        {"SUM_INKL_MVA", t.SUM_INKL_MVA},
        {"OREAVRUNDING", t.OREAVRUNDING},
        {"SALDO", t.SALDO},
        {"SUM_RABATT", t.SUM_RABATT},
        {"SumDeler", t.SumDeler},
        {"SumArbeid", t.SumArbeid},
        {"SUM_LINJER", double(sumLinjer) / 100},
        {"OR_ARBEID", h("OR_ARBEID").asFloat()},
        {"OR_FRAKT", h("OR_FRAKT").asFloat()},
        {"OR_RABATT", h("OR_RABATT").asFloat()},
        {"MVASATS", h("OR_MVASATS").asFloat()},
        {"OR_SUM_INKL_MVA", h("OR_SUM_INKL_MVA").asFloat()},
        {"OR_SUM_OREAVR", h("OR_SUM_OREAVR").asFloat()},
        {"A_BETALE", aBetale},
        {"BETALT", betalt},
        {"KONTANT", kontant},
        {"TILBAKE", tilbake},
        {"ANNET", annet}};
    // Every field has to be defined before the table is opened and its single record appended.
    for (const auto &[navn, verdi] : tall)
        b->addField(QString::fromLatin1(navn), dbl);
    const std::pair<const char *, QString> tekster[] = {
        {"ORGNR", selgersOrgnr(mvaRegistrert)},
        {"FORETAKSREGISTER", foretak ? S("Foretaksregisteret") : QString()}};
    for (const auto &[navn, verdi] : tekster)
        b->addField(QString::fromLatin1(navn), tekst);
    b->open();
    b->append();
    // Whole øre: the sums of doubles behind them are a hair off the øre they mean.
    for (const auto &[navn, verdi] : tall)
        b->fieldByName(QString::fromLatin1(navn))
            .setValue(QString::fromLatin1(navn) == QLatin1String("MVASATS")
                          ? verdi
                          : double(ore(verdi)) / 100);
    for (const auto &[navn, verdi] : tekster)
        b->fieldByName(QString::fromLatin1(navn)).setValue(verdi);
    b->post();
    return b;
}

// The order's payments as stored, one record each in the order they were taken, named
// by their payment form; a form without its row keeps the old common caption.
std::unique_ptr<MemoryTable> TOrdreUtskrift::Betalinger()
{
    auto b = std::make_unique<MemoryTable>();
    b->setObjectName(S("BETALING"));
    b->addField(S("BE_ID"), QMetaType::fromType<int>());
    b->addField(S("BF_ID"), QMetaType::fromType<int>());
    b->addField(S("BF_NAVN"), QMetaType::fromType<QString>(), 30);
    b->addField(S("BE_BELOP"), QMetaType::fromType<double>());
    b->open();
    // Without an order the table is returned open and empty, so the form still finds the dataset
    // and its fields.
    const QVariant orId = m_om.tblOrdre->fieldByName(S("OR_ID")).value();
    if (orId.isNull())
        return b;
    // The left join keeps a payment whose form has no row, and a blank name gets the same caption
    // as a missing one.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        S("select be.be_id, be.be_bf_id, coalesce(nullif(trim(bf.bf_navn), ''), "
          ":annet), be.be_belop from betaling be left join betalingsform bf on bf.bf_id = "
          "be.be_bf_id where be.be_or_id = :id order by be.be_id"),
        {{S("annet"), S("Kort / annet")}, {S("id"), orId}});
    while (q.next()) {
        b->append();
        b->fieldByName(S("BE_ID")).setValue(q.value(0).toInt());
        b->fieldByName(S("BF_ID")).setValue(q.value(1).toInt());
        b->fieldByName(S("BF_NAVN")).setValue(q.value(2).toString());
        b->fieldByName(S("BE_BELOP")).setValue(double(ore(q.value(3).toDouble())) / 100);
        b->post();
    }
    // Appending leaves the table on its last record, so it is set back to the start for the
    // reader.
    b->first();
    return b;
}

// Builds the lines the form walks: a copy of the order lines with OL_BELOP holding the printed
// amount. The unrounded line sums are passed to TrykteLinjebelop together with the total in øre
// that the header amounts leave for the lines, and its answers are written back by position.
std::unique_ptr<MemoryTable> TOrdreUtskrift::Linjer(qint64 sumLinjerOre)
{
    Query &kilde = *m_om.qryOrdrelinje;
    auto l = std::make_unique<MemoryTable>();
    l->setObjectName(S("ORDRELINJE"));
    // A joined query can deliver the same field name twice; only the first is taken over. The
    // display format follows along, so that the copy prints like the source.
    for (int i = 0; i < kilde.fieldCount(); ++i) {
        const Field &f = kilde.field(i);
        if (!l->findField(f.name()))
            l->addField(f.name(), f.type(), f.size()).setDisplayFormat(f.displayFormat());
    }
    const QString belop = S("OL_BELOP");
    // A source that already has OL_BELOP keeps its own field, and the values are overwritten
    // below.
    if (!l->findField(belop))
        l->addField(belop, QMetaType::fromType<double>());
    l->open();
    l->appendFrom(kilde);
    Field &pris = kilde.fieldByName(S("OL_PRIS"));
    Field &levert = kilde.fieldByName(S("OL_LEVERT"));
    Field &rabatt = kilde.fieldByName(S("OL_RABATTPROSENT"));
    QVector<double> summer;
    // Values are fetched by row number, so this loop does not step through the live dataset. The
    // sums come out in source row order.
    for (int r = 0; r < kilde.rowCount(); ++r) {
        TOrdrelinjeBelop b;
        b.Pris = kilde.valueAt(r, pris).toDouble();
        b.Levert = kilde.valueAt(r, levert).toDouble();
        b.Rabattprosent = kilde.valueAt(r, rabatt).toDouble();
        summer.append(Linjesum(b));
    }
    const QVector<qint64> trykt = TrykteLinjebelop(summer, sumLinjerOre);
    int r = 0;
    // Amount r belongs to row r, so the copy must keep the source's row order. The loop also stops
    // when the amounts run out.
    for (l->first(); !l->eof() && r < trykt.size(); l->next(), ++r) {
        l->edit();
        l->fieldByName(belop).setValue(double(trykt.at(r)) / 100);
        l->post();
    }
    l->first();
    return l;
}

// ---- the default environment: the main window





TFormularListe *TOrdreUtskriftMiljo::FormularListe() const
{
    // The leading :: picks the free function; without it the name would find this method, which
    // would call itself without end.
    return ::FormularListe();
}

QVector<int> TOrdreUtskriftMiljo::BinNumbers() const
{
    return ::BinNumbers();
}

int TOrdreUtskriftMiljo::VisOrdrebetaling(TOrdreDataModule &om)
{
    // The dialog is a shared instance, so it is tied to the current order module before each run.
    TfrmOrdrebetaling &dlg = TfrmOrdrebetaling::Felles(HovedvinduWidget());
    dlg.SetOrdreDataModule(&om);
    // The main window is disabled while printing, and with it every window it owns:
    // the payment is taken in a dialog of its own that stays usable.
    dlg.setEnabled(true);
    return dlg.Execute();
}

void TOrdreUtskriftMiljo::Suspender(bool handlinger)
{
    (void)handlinger; // the disabled window takes its actions' shortcuts with it
    // The flag makes a repeated call harmless and tells Gjenopprett whether there is anything to
    // undo.
    if (!Hovedvindu || m_suspendert)
        return;
    m_suspendert = true;
    Hovedvindu->StansForUtskrift();
}

void TOrdreUtskriftMiljo::Gjenopprett()
{
    if (!m_suspendert)
        return;
    // Cleared before the window is resumed, so a second call does nothing. The window is tested
    // again because it may have gone since printing began.
    m_suspendert = false;
    if (Hovedvindu)
        Hovedvindu->GjenopptaEtterUtskrift();
}

bool TOrdreUtskriftMiljo::HarSkriver() const
{
    return !Printers::names().isEmpty();
}

void TOrdreUtskriftMiljo::Skriv(const report::PageModel &sider, const QString &skriver, int skuff)
{
    QPrinter printer(QPrinter::HighResolution);
    // An empty name leaves QPrinter on the default printer. An unknown name is caught by the
    // validity test below, before any page is sent.
    if (!skriver.isEmpty())
        printer.setPrinterName(skriver);
    if (!printer.isValid())
        throw Error(S("Skriveren «%1» finnes ikke.").arg(skriver));
    // Tray code 0: the printer's default tray.
    if (skuff > 0)
        printer.setPaperSource(QPrinter::PaperSource(skuff));
    sider.print(printer, 0, 0, 1);
}

void TOrdreUtskriftMiljo::Forhandsvis(const report::PageModel &sider, const QString &jobb,
                                      const TDokumentEpostValg &epost)
{
    // The preview is not modal: this method returns while it is open, and the window deletes
    // itself when it is closed. Nobody else may delete it.
    auto *preview = new TfrmCustomPreview(sider, HovedvinduWidget(), epost);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->sJobName = jobb;
    preview->show();
    // The main window is raised again when printing ends; the preview comes on top after.
    QTimer::singleShot(0, preview, [preview] {
        // The preview is also the timer's context object, so if it is destroyed before the timer
        // fires, this call is dropped.
        preview->raise();
        preview->activateWindow();
    });
}

// ---- printing

TOrdreUtskrift::TOrdreUtskrift(TOrdreDataModule &om, TOrdreUtskriftMiljo *miljo,
                               TFaktureringMiljo *faktureringMiljo)
    : m_om(om), m_miljo(miljo ? miljo : &m_standard), m_faktureringMiljo(faktureringMiljo)
{}

TOrdreUtskrift::~TOrdreUtskrift() = default;

// Decides which selections the print dialog offers, from the job's extension and the order's
// status. A FAK job at status 5 offers a number range; at status 3 it offers the bulk run, and
// also the collective invoice for this customer when KU_SAMLEFAKTURA is set; at status 2 it offers
// neither. An ORD job has the range at every status.
TOrdreUtskrift::Tilbud TOrdreUtskrift::Tilbudt(const QString &JobName) const
{
    TFormularListe *liste = m_miljo->FormularListe();
    // Without a job list the extension is empty and all three choices stay off.
    const QString ext = liste ? liste->GetExtention(JobName) : QString();
    const int status = m_om.tblOrdre->fieldByName(S("OR_STATUS")).asInteger();
    const bool samle = m_om.qryOrdreKunde && m_om.qryOrdreKunde->isActive() &&
                       !m_om.qryOrdreKunde->isEmpty() &&
                       m_om.qryOrdreKunde->fieldByName(S("KU_SAMLEFAKTURA")).asBoolean();
    const bool fakturajobb = ext == QLatin1String("FAK") || ext == QLatin1String("KAS");
    Tilbud t;
    t.range = ext == QLatin1String("ORD") || (status > 3 && fakturajobb);
    t.bulk = !Driftsmodus().UlmaroStyrt && status == 3 && fakturajobb;
    t.samleEn = t.bulk && samle;
    return t;
}

void TOrdreUtskrift::tomKladdetabell()
{
    // The work copy of order lines belongs to this session: a temporary table that
    // hides the shared one, so a print on another workstation never empties ours.
    Connection &c = *Maindatamodule->dbMain;
    // The create does something only on the session's first call; later calls just empty the
    // table. The truncate names pg_temp so that it can hit only the temporary table, never the
    // shared one of the same name.
    c.execScript(S("create temporary table if not exists ordrelinje_tmp "
                   "(like ordrelinje_tmp including defaults);"
                   "truncate table pg_temp.ordrelinje_tmp;"));
}

report::PageModel TOrdreUtskrift::gjengi(const QString &fil, bool kopi)
{
    std::unique_ptr<report::Report> r = report::Report::loadFile(fil);
    // This looks unused but must live until render has finished: it owns the tables the report
    // reads through plain pointers.
    const std::shared_ptr<void> belop = BindDatasett(*r);
    // A form without the lblKopi element is accepted and simply prints no copy mark.
    if (report::ReportElement *merke = r->element(S("lblKopi")))
        merke->visible = kopi;
    bAssignCopyText = kopi;
    return r->render();
}

// Attaches all data a form can use and returns the owner of the tables built here. The report gets
// raw pointers, so the caller must hold the result for as long as the report reads data. The
// module's own datasets are attached directly and remain the module's.
std::shared_ptr<void> TOrdreUtskrift::BindDatasett(report::Report &r)
{
    struct Bundet
    {
        std::unique_ptr<MemoryTable> belop, linjer, betalinger;
    };
    auto bundet = std::make_shared<Bundet>();
    // Belop comes first, because the line copy further down needs its SUM_LINJER.
    bundet->belop = Belop();
    MemoryTable &belop = *bundet->belop;
    r.setDataset(S("BELOP"), &belop);
    bundet->betalinger = Betalinger();
    r.setDataset(S("BETALING"), bundet->betalinger.get());
    r.setDataset(S("ORDRE"), m_om.tblOrdre);
    // The form walks a copy of the lines that carries each line's amount as printed
    // (no order shown in the designer: the lines as they stand).
    if (m_om.qryOrdrelinje->isActive()) {
        // The amount goes back to whole øre, so 780.00 is passed on as 78000.
        bundet->linjer = Linjer(ore(belop.fieldByName(S("SUM_LINJER")).asFloat()));
        r.setDataset(S("ORDRELINJE"), bundet->linjer.get());
    } else {
        r.setDataset(S("ORDRELINJE"), m_om.qryOrdrelinje);
    }
    // Customer and settings are optional: when one is absent its dataset is left unbound.
    if (m_om.qryOrdreKunde)
        r.setDataset(S("KUNDE"), m_om.qryOrdreKunde);
    if (platform::Query *innstill = InnstillUtskrift())
        r.setDataset(S("INNSTILL"), innstill);
    // A dunning letter form in the designer shows the reminders as they stand; an order
    // form never runs the dunning selection.
    if (m_om.qryPurringer && r.detailDataset.compare(S("PURRINGER"), Qt::CaseInsensitive) == 0) {
        // A selection that is already open is used as it is; only a closed one is opened, with the
        // stored parameters.
        if (!m_om.qryPurringer->isActive())
            m_om.ApnePurringer(PurreUtvalg(LesPurreparametere(*Maindatamodule->dbMain),
                                           TVarseltype::Paaminnelse));
        r.setDataset(S("PURRINGER"), m_om.qryPurringer);
    }
    // The service checklist's form walks the points of the current order's checklist.
    if (m_om.qryServicehode &&
        r.detailDataset.compare(S("SERVICELINJER"), Qt::CaseInsensitive) == 0) {
        if (!m_om.qryServicehode->isActive())
            m_om.qryServicehode->open();
        r.setDataset(S("SERVICEHODE"), m_om.qryServicehode);
        r.setDataset(S("SERVICELINJER"), m_om.qryServiceLinjer);
    }
    r.setConnection(Maindatamodule->dbMain.get());
    r.setParameter(S("OR_ID"), m_om.tblOrdre->fieldByName(S("OR_ID")).value());
    r.floatFormat = Formater().sFloatFormat;
    r.dateFormat = Formater().sDateFormat;
    return bundet;
}

// The returned function tests the modules when it is called, not when it is made, so it may be
// handed out before they exist. The temporary TOrdreUtskrift is gone once the call returns; the
// tables survive it because the returned pointer owns them.
report::DatasetBinding TOrdreUtskrift::Formulardatasett()
{
    return [](report::Report &r) -> std::shared_ptr<void> {
        if (!OrdreDataModule || !Maindatamodule)
            throw Error(S("Ordremodulen er ikke åpnet."));
        return TOrdreUtskrift(*OrdreDataModule).BindDatasett(r);
    };
}

void TOrdreUtskrift::EksportKopiTilPDF(const QString &ReportFilename, const QString &PDFFileName)
{
    // An existing file is left as it is, so the first export of a document stands and repeated
    // calls are harmless.
    if (PDFFileName.isEmpty() || QFileInfo::exists(PDFFileName))
        return;
    gjengi(ReportFilename, false).exportPdf(PDFFileName);
}

// Produces one print or one preview. The form is loaded and rendered anew in each call, so further
// copies can carry the copy mark. The e-mail choice reaches the preview only.
void TOrdreUtskrift::skrivUt(const QString &fil, const QString &skriver, int skuff, bool kopi,
                             bool vis, const TDokumentEpostValg &epost)
{
    const report::PageModel sider = gjengi(fil, kopi);
    if (vis)
        m_miljo->Forhandsvis(sider, QFileInfo(fil).completeBaseName(), epost);
    else
        m_miljo->Skriv(sider, skriver, skuff);
}

// Returns the customer's own form when it can be used and otherwise the file passed in, so the
// caller always has a name to print. "Egen.FAK" is looked up in the forms folder; "sub/Egen.FAK"
// differs from its bare file name and is passed over.
QString TOrdreUtskrift::kundensFormular(const QString &fil) const
{
    const Field &kunde = m_om.tblOrdre->fieldByName(S("OR_KU_ID"));
    if (kunde.isNull())
        return fil;
    const QString egen = Maindatamodule->dbMain
                             ->scalar(S("select ku_fakturaformular from kunde where ku_id = :id"),
                                      {{S("id"), kunde.asInteger()}})
                             .toString()
                             .trimmed();
    // Only a plain file name of the forms folder counts; a missing file is ignored.
    if (egen.isEmpty() || QFileInfo(egen).fileName() != egen)
        return fil;
    const QString egenFil = QDir(Installasjon().FormularPath).filePath(egen);
    return QFileInfo::exists(egenFil) ? egenFil : fil;
}

// Runs one print job from checks to paper. It returns false when the user cancels or the order is
// not ready for invoicing, and true once the chosen run has been carried out; hard refusals are
// thrown as errors. The order of steps is fixed: dialog, invoicing, saving the choices, printing.
bool TOrdreUtskrift::PrintFormularet(int nPrinterNo, int nCopies, bool bPreview, bool ShowDialog,
                                     const QString &JobName, QString FileName, int iDocumentType)
{
    (void)nPrinterNo;
    tomKladdetabell();
    Query &hode = *m_om.tblOrdre;
    auto h = [&hode](const char *n) -> Field & { return hode.fieldByName(QString::fromLatin1(n)); };
    TFormularListe *liste = m_miljo->FormularListe();
    if (!liste)
        throw Error(S("Utskriftsjobbene er ikke lastet."));
    const QString ext = liste->GetExtention(JobName);
    // This copy keeps the status from before invoicing. The tests below compare against it to tell
    // a new invoice from a reprint.
    const int status = h("OR_STATUS").asInteger();
    const bool faktura = JobName == QLatin1String("Faktura");
    const bool kasse = JobName == QLatin1String("Kassekvittering");
    const bool samleKunde = m_om.qryOrdreKunde && m_om.qryOrdreKunde->isActive() &&
                            !m_om.qryOrdreKunde->isEmpty() &&
                            m_om.qryOrdreKunde->fieldByName(S("KU_SAMLEFAKTURA")).asBoolean();

    if (status == 8 && (faktura || kasse))
        throw Error(S("Denne ordren er overført til en samlefaktura. Du må gå til ordren som er "
                      "referert til i faktura fritekstfeltet for å kjøre ut utskrifter!"));
    if (samleKunde && status < 3 && ext == QLatin1String("FAK"))
        throw Error(S("Denne kunden er satt opp med samlefakturering. Samlefakturering gjelder "
                      "kun for effektuerte ordrer. Effektuer ordren før du forsøker å "
                      "fakturere!"));

    auto dlg = std::make_unique<TfrmPrintDialog>(HovedvinduWidget());
    dlg->FormularListe = liste;
    dlg->FormularPath = Installasjon().FormularPath;
    dlg->sJobName = JobName;

    // The same result controls which widgets are shown here and which choices count after the
    // dialog, so a ticked but hidden box has no effect.
    const Tilbud t = Tilbudt(JobName);
    dlg->cbGivenStatus->setText(S("Alle effektuerte"));
    for (QWidget *w :
         {static_cast<QWidget *>(dlg->cbGivenStatus), static_cast<QWidget *>(dlg->cbSorterAnsatt),
          static_cast<QWidget *>(dlg->cbSamleFakturaAlle)}) {
        w->setVisible(t.bulk);
        w->setEnabled(t.bulk);
    }
    dlg->cbSamleFakturaEn->setVisible(t.samleEn);
    dlg->cbSamleFakturaEn->setEnabled(t.samleEn);
    dlg->cbCurrent->setVisible(!t.samleEn);
    for (QWidget *w : {static_cast<QWidget *>(dlg->cbRange), static_cast<QWidget *>(dlg->edFra),
                       static_cast<QWidget *>(dlg->lblRange), static_cast<QWidget *>(dlg->edTil),
                       static_cast<QWidget *>(dlg->lFraTil)})
        w->setVisible(t.range);
    dlg->cbCurrentClick(t.bulk ? dlg->cbGivenStatus : dlg->cbCurrent);
    const bool eFakturaAdr =
        m_om.qryOrdreKunde && m_om.qryOrdreKunde->isActive() && !m_om.qryOrdreKunde->isEmpty() &&
        !m_om.qryOrdreKunde->fieldByName(S("KU_EFAKTURA_ADR")).asString().trimmed().isEmpty();
    // The image shows for a customer with an e-invoice address while the shop's e-invoice settings
    // are not in order.
    dlg->imgEfaktura->setVisible(faktura && !Driftsmodus().bEInvoceSettingsOk && eFakturaAdr);

    // A cancelled dialog leaves before the window is suspended, so there is nothing to restore.
    if (!dlg->Execute(JobName, ShowDialog))
        return false;

    // The dialog is closed by now, so isVisible would be false for every widget; isVisibleTo tells
    // whether the box was on offer in it.
    const bool forhandsvisValgt =
        dlg->cbPreview->isVisibleTo(dlg.get()) && dlg->cbPreview->isChecked();
    // The guard must exist before the window is suspended, so that each return and exception below
    // restores it.
    Gjenoppretting gjenopprett{*m_miljo, m_om};
    m_miljo->Suspender(!forhandsvisValgt);
    const bool epost = dlg->iSendTo == 99;

    // Both ends must be filled in; with one of them blank the job falls back to the current order.
    const bool rangeValgt = t.range && dlg->cbRange->isChecked() &&
                            !dlg->edFra->text().trimmed().isEmpty() &&
                            !dlg->edTil->text().trimmed().isEmpty();
    const bool alleEffektuerte = t.bulk && dlg->cbGivenStatus->isChecked();
    const bool samleEn = t.samleEn && dlg->cbSamleFakturaEn->isChecked();
    const bool samleAlle = t.bulk && dlg->cbSamleFakturaAlle->isChecked();
    const bool masse = alleEffektuerte || samleEn || samleAlle;

    // Invoicing before printing; a run invoices each of its orders itself.
    bool fakturertNaa = false;
    // A range is printed without invoicing. A cash receipt at status 4 or above enters neither
    // branch, so it is printed as a copy.
    if (!rangeValgt && !masse && (kasse || faktura)) {
        TFakturering fakt(m_om, m_faktureringMiljo);
        if (kasse && status < 4) {
            const bool visBetaling = Innstill().IN_VIS_ORDREBETALING().boolOr(false);
            const bool finansiert = Driftsmodus().bConectoSalg;
            // Readiness is tested before any payment is taken, so a refused order does not end up
            // with a payment on it.
            if (!fakt.IsReadyForInvoicing())
                return false;
            if (visBetaling && !finansiert) {
                if (m_miljo->VisOrdrebetaling(m_om) != QDialog::Accepted)
                    return false;
            } else {
                const bool avrunding = Innstill().IN_OREAVRUNDING().boolOr(false);
                // The payment and its cash rounding are committed together, so that one is never
                // stored without the other.
                Transaction tx(*Maindatamodule->dbMain);
                m_om.PostPaymentGeneral(
                    platform::ShopClock::now().toString(S("yyyy-MM-dd hh:mm:ss")),
                    h("OR_ID").asInteger(), finansiert ? 120 : 1, avrunding);
                m_om.LagreKontantavrunding(h("OR_ID").asInteger());
                tx.commit();
            }
            // The invoice stores the totals as they stand after the payment.
            if (hode.state() == DatasetState::Browse)
                hode.refreshRecord();
            // The totals are recalculated on both sides of the invoicing: before it to include the
            // payment, after it because the header has changed.
            m_om.CalcTotals();
            fakt.UpdateInvoiceData(JobName);
            m_om.CalcTotals();
            fakturertNaa = true;
        } else if (faktura) {
            // A refused check prints nothing and is no success.
            if (!fakt.IsReadyForInvoicing())
                return false;
            // At status 3 this is a new invoice; at status 5 it is a reprint, although
            // UpdateInvoiceData runs in both cases.
            fakturertNaa = status < 4;
            fakt.UpdateInvoiceData(JobName);
            m_om.CalcTotals();
        }
    }

    // Form, printer, trays and copies.
    FileName = dlg->chosenFile();
    const QString skriver = dlg->cbPrinter->currentText();
    // With no printer selected the index is -1 and the stored printer name is kept.
    if (dlg->cbPrinter->currentIndex() >= 0)
        liste->SetPrinterName(JobName, skriver);
    // From here the dialog's choice replaces the value the caller passed in.
    bPreview = dlg->cbPreview->isChecked();
    liste->SetPreview(JobName, bPreview);
    liste->SetUserPreferredFileName(JobName, QFileInfo(FileName).fileName());
    // This comes after the user's choice is saved, so that one customer's own form is not
    // remembered as the preferred form of the job.
    if (faktura)
        FileName = kundensFormular(FileName);
    const QVector<int> bins = m_miljo->BinNumbers();
    // Turns a list position into a tray code. With codes 1 and 4, position 1 gives 4; no
    // selection, or a position past the end, gives 0, the default tray.
    auto skuff = [&bins](int i) { return i >= 0 && i < bins.size() ? bins.at(i) : 0; };
    const int skuff1 = skuff(dlg->cbOutputBin->currentIndex());
    const int skuff2 = skuff(dlg->cbOutputBin2->currentIndex());
    if (dlg->medCopies->value() != liste->GetCopies(JobName))
        liste->SetCopies(JobName, dlg->medCopies->value());
    // The dialog's number was saved just above and is read back here; without a dialog the
    // caller's nCopies decides.
    const int kopier = ShowDialog ? liste->GetCopies(JobName) : nCopies;
    liste->SetPrinterNo(JobName, dlg->cbPrinter->currentIndex());
    // Text that is not a number becomes 0.
    const int fra = dlg->edFra->text().trimmed().toInt();
    const int til = dlg->edTil->text().trimmed().toInt();
    const bool sorter = dlg->cbSorterAnsatt->isChecked();
    // All choices have been copied out by now. The dialog is destroyed here, so its widgets must
    // not be touched further down.
    dlg.reset();

    if (masse) {
        // Without a printer a run would invoice and then fail at its first print: the
        // user hears of it before anything is invoiced, and may have PDF files instead.
        QString pdfMappe;
        // The question is put while no order has been changed, so No can leave without anything to
        // undo.
        if (!m_miljo->HarSkriver()) {
            pdfMappe = nativePath(Installasjon().DokPath);
            if (!askYesNo(S("Det er ingen skriver på denne maskinen, så fakturaene kan ikke "
                            "skrives ut.\r\nVil du lagre dem som PDF-filer i %1 i stedet?\r\n"
                            "(Svarer du Nei, blir ingen ordrer fakturert.)")
                              .arg(QDir::toNativeSeparators(pdfMappe))))
                return false;
            if (pdfMappe.isEmpty())
                pdfMappe = QDir::currentPath();
            QDir().mkpath(pdfMappe);
        }
        Masse m;
        m.pdfMappe = pdfMappe;
        // When several boxes are ticked, the collective invoice for this customer wins, then the
        // one for all customers, then the plain run.
        m.modus = samleEn ? Masse::SamleKunde
                          : (samleAlle ? Masse::SamleAlle : Masse::AlleEffektuerte);
        m.JobName = JobName;
        // Counts the copies after the first: 3 copies give 2.
        m.gjenstaar = kopier - 1;
        m.skuff1 = skuff1;
        m.skuff2 = skuff2;
        m.skriver = skriver;
        m.sorter = sorter;
        m.epost = epost;
        m_om.bCheckQty = false;
        Massefakturering(m);
        return true;
    }

    // Printing: one copy per print call.
    bAssignCopyText = false;
    int gjenstaar = kopier - 1;
    m_om.bCheckQty = false;
    if (rangeValgt) {
        // Both ends are included, so 100 to 103 tries four numbers. Numbers without an order are
        // skipped, and a start above the end prints nothing but still returns true.
        for (int n = fra; n <= til; ++n) {
            const bool bekreftelse = JobName == QLatin1String("Ordrebekreftelse");
            // Order confirmations are found by order number, the other jobs by invoice number.
            if (!m_om.LocateOrder(bekreftelse ? S("OR_ORDRENUMMER") : S("OR_FAKTURANR"), n))
                continue;
            hode.refreshRecord();
            QString jobb = JobName;
            if (!bekreftelse)
                jobb = h("OR_BT_ID").asInteger() == 1 ? S("Kassekvittering") : S("Faktura");
            QString fil = liste->GetFileToUse(jobb);
            // A form name without a dot gets the extension that belongs to its job.
            if (!QFileInfo(fil).fileName().contains(QLatin1Char('.')))
                fil += jobb == QLatin1String("Kassekvittering") ? S(".KAS") : S(".FAK");
            if (jobb == QLatin1String("Faktura"))
                fil = kundensFormular(fil);
            Pause::wait(1000);
            m_miljo->ElektroniskKopi(jobb, fil);
            // A range prints each document once from the first tray; the number of copies and the
            // preview choice are not used here.
            skrivUt(fil, skriver, skuff1, false, false);
        }
        return true;
    }
    if (kasse)
        m_miljo->Kasseskuff(fakturertNaa);
    const TDokumentEpostValg mail{m_miljo->MailFilnavn(JobName), epost, iDocumentType};
    ControlsDisabled frakoblet(hode);
    m_miljo->ElektroniskKopi(JobName, FileName);
    m_miljo->Kvitteringsfil(JobName, fakturertNaa);
    // Each print the delivery offer accounts for is taken off the count. With 1 copy and an answer
    // of 1 the count becomes -1 and nothing is printed; with 2 copies one print remains.
    gjenstaar -= m_miljo->Leveringstilbud(JobName, fakturertNaa, epost);
    if (gjenstaar >= 0) {
        // A receipt is an original only in the run that invoiced it; a later one carries the copy
        // mark.
        const bool kopi = kasse && !fakturertNaa;
        const bool vis = bPreview || epost;
        skrivUt(FileName, skriver, skuff1, kopi, vis, mail);
        // A preview or e-mail is made once. On paper, 3 copies mean one from the first tray and
        // two from the second, and extra cash receipts are marked as copies.
        if (!vis)
            for (; gjenstaar > 0; --gjenstaar)
                skrivUt(FileName, skriver, skuff2, kasse, false);
    }
    // Runs only for an invoice made in this call, so that a reprint does not trigger it again.
    if (faktura && fakturertNaa)
        m_miljo->MotregnKreditnota();
    return true;
}
