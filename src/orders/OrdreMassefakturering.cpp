// The runs of the print dialog of an invoice or cash receipt: every effectuated credit
// order invoiced at once, with or without gathering collective invoices first.
#include "Efaktura.h"
#include "Fakturering.h"
#include "Formular.h"
#include "OrdreDataModule.h"
#include "OrdreEpost.h"
#include "OrdreUtskrift.h"
#include "Samlefaktura.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "platform/frmProgressBar.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <utility>

using namespace platform;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Added to a log line when a delivery fails. visLogg looks for the word FEILET inside it to choose
// between showing and saving the log, so the two must change together.
const QString kFeilet = QStringLiteral(". FEILET!!!");

// The progress window goes on every way out of a run.
struct FremdriftVekk
{
    TOrdreUtskriftMiljo &miljo;
    ~FremdriftVekk() { miljo.FremdriftFerdig(); }
};

// A delivery log after the run: on the clipboard, and with a failure in it saved in the
// user's folder and opened; otherwise shown.
void visLogg(QString tekst, const QString &tittel, const QString &filnavn)
{
    // A run that tried no delivery of this kind leaves an empty log and shows nothing, not even
    // the title.
    if (tekst.isEmpty())
        return;
    tekst = tittel + kCrLf + tekst;
    // The clipboard needs a QGuiApplication; with a plain QCoreApplication, or no application
    // object, the cast gives null and the copy is skipped.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(tekst);
    if (!tekst.contains(S("FEILET"))) {
        showInformation(tekst);
        return;
    }
    const QString mappe = nativePath(Installasjon().PrivPath);
    const QString fil = QDir(mappe).filePath(filnavn);
    QFile ut(fil);
    // Without the test for an empty folder, the relative file name would land in the current
    // directory. When the file can't be written, the error carries the whole log, so the list of
    // failures still reaches the user. An earlier log of the same name is overwritten.
    if (mappe.isEmpty() || !ut.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showError(S("Klarte ikke å skrive %1.").arg(fil) + kCrLf + tekst);
        return;
    }
    ut.write(tekst.toUtf8());
    // Closing flushes the buffered text before another program opens the file.
    ut.close();
    launcher().openDocument(fil);
}

} // namespace

TOrdreUtskriftMiljo::TOrdreUtskriftMiljo() = default;
TOrdreUtskriftMiljo::~TOrdreUtskriftMiljo() = default;

void TOrdreUtskriftMiljo::Fremdrift(const QString &tekst, int n, int av)
{
    // Without a main window the run goes on with no progress display.
    QWidget *hoved = HovedvinduWidget();
    if (!hoved)
        return;
    // The window is created at the first call and reused until FremdriftFerdig drops it, so the
    // gathering of collective invoices and the invoicing share one window.
    if (!m_fremdrift) {
        auto *v = new TfrmProgressBar(hoved);
        // The main window is disabled during the run; its progress window is not.
        v->setEnabled(true);
        m_fremdrift.reset(v);
    }
    // The cast relies on m_fremdrift being filled above with a TfrmProgressBar; storing another
    // window type there would break it.
    auto *v = static_cast<TfrmProgressBar *>(m_fremdrift.get());
    v->lProgress->setText(tekst);
    // A maximum of 0 would turn the Qt bar into a busy indicator, hence at least 1. The value is
    // set one short of n before StepIt: item 1 of 5 gives maximum 5 and value 0.
    v->ProgressBar1->setMaximum(qMax(av, 1));
    v->ProgressBar1->setValue(qMax(n - 1, 0));
    v->show();
    v->StepIt();
}

void TOrdreUtskriftMiljo::FremdriftFerdig()
{
    m_fremdrift.reset();
}

// Builds the selection from fragments: start ends in "and", so a condition must follow it. Only
// the SamleKunde text contains :ku, and the caller must bind it in that mode alone.
QString TOrdreUtskrift::MasseSporring(Masse::Modus modus, bool dekk, bool sorter)
{
    const QString start = S("select or_id from ordre, kunde, BETALINGSBETINGELSE where "
                            "or_ku_id = ku_id and");
    const QString kreditt = S(" OR_BT_ID = BT_ID and BT_DAGERKREDITT > 0 and or_status = 3");
    // Orders of one customer come in order number order.
    const QString etterNavn = S(" order by ku_navn, or_ordrenummer");
    const QString etterNummer = S(" order by or_ordrenummer");
    switch (modus) {
    case Masse::SamleAlle:
        // The tyre shops always get theirs by customer name.
        return start + kreditt + (!dekk && sorter ? etterNummer : etterNavn);
    case Masse::SamleKunde:
        return start + kreditt + S(" and or_ku_id = :ku") + etterNavn;
    case Masse::AlleEffektuerte:
        break;
    }
    // Customers marked for collective invoices are left out here; null counts as unmarked. The
    // parentheses keep the "or" from loosening the other conditions.
    return start + S(" (ku_samlefaktura is null or ku_samlefaktura = 0) and") + kreditt +
           (sorter ? etterNummer : etterNavn);
}

// Gathers collective invoices if the mode asks for it, selects the order ids, then takes each
// order through numbering, electronic delivery and paper or PDF. Refused orders and delivery
// results are collected and reported after the loop, so no message box halts the run between
// orders.
void TOrdreUtskrift::Massefakturering(const Masse &m)
{
    Query &hode = *m_om.tblOrdre;
    // Looks the field up in the current record at each call, so the same expression gives the new
    // order's value once LocateOrder has moved.
    auto h = [&hode](const char *n) -> Field & { return hode.fieldByName(QString::fromLatin1(n)); };
    Connection &c = *Maindatamodule->dbMain;
    const bool dekk = m_om.Context() && m_om.Context()->DekkInstalled();
    // Read before gathering and before the loop moves to other orders; it serves both Bygg and the
    // :ku parameter.
    const int kunde = h("OR_KU_ID").asInteger();
    FremdriftVekk vekk{*m_miljo};

    if (m.modus != Masse::AlleEffektuerte) {
        TSamlefaktura bygg(m_om);
        bygg.fremdrift = [this](int n, int av) {
            m_miljo->Fremdrift(S("Samlefaktura: kunde %1 av %2").arg(n).arg(av), n, av);
        };
        bygg.Bygg(m.modus == Masse::SamleKunde ? kunde : 0);
    }

    // The ids are selected after Bygg, so the list reflects the orders as gathering left them.
    // They are copied out and the query is closed before the loop starts changing orders.
    QList<int> ordrer;
    {
        QVariantMap p;
        if (m.modus == Masse::SamleKunde)
            p.insert(S("ku"), kunde);
        QSqlQuery q = c.exec(MasseSporring(m.modus, dekk, m.sorter), p);
        while (q.next())
            ordrer << q.value(0).toInt();
    }
    if (ordrer.isEmpty()) {
        showMessage(dekk ? S("Ingen effektuerte ordrer i utvalget! Dersom du likevel har "
                             "effektuerte ordrer, så tilhører de kunder som skal ha "
                             "samlefaktura. Kjør samlefaktura rutine i stedet!")
                         : S("Ingen effektuerte ordrer i utvalget!"));
        return;
    }

    TFormularListe *liste = m_miljo->FormularListe();
    const bool faktura = m.JobName == QLatin1String("Faktura");
    const bool kopiPaa = Innstill().IN_ELEKTRONISK_KOPI().boolOr(false);
    QString epostLogg, efakturaLogg;
    QStringList ikkeFakturert, pdfer;
    int n = 0;
    for (int id : std::as_const(ordrer)) {
        // Counts the copies still wanted beyond the first, afresh for each order. One successful
        // electronic delivery takes one off: from 1 it leaves 0, a single print; from 0 it leaves
        // -1, no paper or PDF at all.
        int gjenstaar = m.gjenstaar;
        ++n;
        if (!m_om.LocateOrder(S("OR_ID"), id))
            continue;
        hode.refreshRecord();
        m_miljo->Fremdrift(S("Faktura %1 av %2").arg(n).arg(ordrer.size()), n,
                           int(ordrer.size()));
        const QString jobb =
            h("OR_BT_ID").asInteger() == 1 ? S("Kassekvittering") : S("Faktura");
        QString fil = liste->GetFileToUse(jobb);
        // Only the last part of the path is tested, so a dot in a folder name doesn't pass for an
        // extension.
        if (!QFileInfo(fil).fileName().contains(QLatin1Char('.')))
            fil += jobb == QLatin1String("Kassekvittering") ? S(".KAS") : S(".FAK");
        if (jobb == QLatin1String("Faktura"))
            fil = kundensFormular(fil);

        QSqlQuery k = c.exec(S("select coalesce(ku_navn, ''), coalesce(ku_efaktura_adr, ''), "
                               "coalesce(ku_faktura_epost, '') from kunde where ku_id = :id"),
                             {{S("id"), h("OR_KU_ID").value()}});
        // A missing customer row gives empty addresses, which closes both electronic channels; the
        // order can still be invoiced and printed.
        const bool harKunde = k.next();
        const QString navn = harKunde ? k.value(0).toString() : QString();
        const QString eAdresse = harKunde ? k.value(1).toString().trimmed() : QString();
        const QString epost = harKunde ? k.value(2).toString().trimmed() : QString();

        // An order the checks refuse is neither printed nor sent: without an invoice
        // number its copy would carry another invoice's name.
        TFakturering fakt(m_om, m_faktureringMiljo);
        const bool klar = fakt.IsReadyForInvoicing();
        if (klar) {
            fakt.UpdateInvoiceData(jobb);
            m_om.CalcTotals();
        }
        Pause::wait(1000);
        // The number is tested after UpdateInvoiceData, so an order that passed the checks but got
        // no number is also listed as not invoiced.
        if (!klar || h("OR_FAKTURANR").isNull()) {
            ikkeFakturert << S("Ordrenr. %1 - %2").arg(h("OR_ORDRENUMMER").asString(), navn);
            continue;
        }
        if (m_om.qryOrdreKunde && m_om.qryOrdreKunde->isActive())
            m_om.qryOrdreKunde->refresh();

        const QString pdf = TOrdreUtskriftMiljo::Fakturakopi(m.JobName);
        m_miljo->ElektroniskKopi(m.JobName, fil);
        bool levert = false;
        if (faktura && Driftsmodus().bEInvoceSettingsOk && !m.epost && !eAdresse.isEmpty()) {
            QString feil;
            const bool ok = Efaktura::LagEfakturaFil(feil, pdf);
            efakturaLogg += navn + S(" - ") + eAdresse + (ok ? QString() : kFeilet) + kCrLf;
            if (ok) {
                --gjenstaar;
                levert = true;
            }
        }
        // E-mail is the fallback when no e-invoice was delivered, including one that failed; such
        // a customer then appears in both logs. Since levert blocks this after a success,
        // gjenstaar drops by at most one per order.
        if (!levert && kopiPaa && epost.contains(QLatin1Char('@'))) {
            const bool ok = OrdreEpost::SendFakturaEpost(pdf);
            epostLogg += navn + S(" - ") + epost + (ok ? QString() : kFeilet) + kCrLf;
            if (ok)
                --gjenstaar;
        }
        if (gjenstaar >= 0 && !m.pdfMappe.isEmpty()) {
            // One file per invoice, whatever the copies: the paper is printed from it.
            const QString ut = QDir(m.pdfMappe).filePath(QFileInfo(pdf).fileName());
            EksportKopiTilPDF(fil, ut);
            pdfer << ut;
        } else if (gjenstaar >= 0) {
            // The first print uses skuff1 and the rest skuff2: with gjenstaar at 2, one sheet set
            // comes from the first tray and two from the second.
            skrivUt(fil, m.skriver, m.skuff1, false, false);
            for (; gjenstaar > 0; --gjenstaar)
                skrivUt(fil, m.skriver, m.skuff2, false, false);
        }
    }
    // Removes the window before the closing messages; the guard's later call finds it already gone
    // and does nothing.
    m_miljo->FremdriftFerdig();
    if (!pdfer.isEmpty())
        showMessage(S("Fakturaene er lagret som PDF-filer i %1:").arg(
                        QDir::toNativeSeparators(m.pdfMappe)) +
                    kCrLf +
                    [&pdfer] {
                        QStringList navn;
                        for (const QString &f : std::as_const(pdfer))
                            navn << QFileInfo(f).fileName();
                        return navn.join(kCrLf);
                    }());

    visLogg(epostLogg, S("Faktura er sendt på e-post til følgende kunder:"), S("faktura_error.txt"));
    visLogg(efakturaLogg, S("eFaktura er sendt til følgende kunder:"), S("efaktura_error.txt"));
    if (!ikkeFakturert.isEmpty())
        showMessage(S("Disse ordrene ble ikke fakturert, og er verken skrevet ut eller sendt:") +
                    kCrLf + ikkeFakturert.join(kCrLf));
}
