/*
 * Builds a printable list of payments with sums per batch, in total and per payment form, and lets
 * a dialog choose what it covers. The constructor lays out the bands once; Velg then turns one
 * selection into SQL, opens the rows and gathers in one pass the ids, the still unmarked ids and
 * the sums per form. Vis opens the preview, and its printed signal leads to MerkJournalfort, which
 * works on the ids Velg gathered, so Velg has to run before Vis. SkrivJournal performs these steps
 * in that order and hands ownership over to the preview. The dialog validates the user's choice
 * and passes it on to SkrivJournal.
 */
#include "InnbetalingJournal.h"

#include "documents/CustomPreview.h"
#include "foundation/Maindatamodule.h"
#include "payments/Betalingsformer.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"
#include "ui_frmInnbetalingPrintUtvalg.h"

#include <QMap>
#include <QSqlQuery>

using namespace platform::report;

namespace {

// The journal's rows: payments of invoiced orders that are not deleted, with their
// batch where they came from one. {{utvalg}} is one of the three selections.
const char *kJournalSql = R"(select be.be_id, be.be_bf_id, be.be_belop, be.be_dato, be.be_tekst,
  be.be_statuskode, coalesce(ib.ib_id, 0) as ib_id, o.or_fakturanr, k.ku_id,
  coalesce(k.ku_id::text || ' ', '') || coalesce(k.ku_navn::text, '') as kunde,
  k.ku_navn, bf.bf_navn, coalesce(ib.ib_dato, be.be_dato) as journaldato
from betaling be
join ordre o on o.or_id = be.be_or_id
left join kunde k on k.ku_id = o.or_ku_id
left join betalingsform bf on bf.bf_id = be.be_bf_id
left join innbetalinglinje il on il.il_id = be.be_il_id
left join innbetaling ib on ib.ib_id = il.il_ib_id
where o.or_status > 3 and o.or_status <> 6 and be.be_belop <> 0
{{utvalg}}
order by journaldato, ib_id, be.be_dato, be.be_id)";

QString dato(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TfrmInnbetalingerQR::TfrmInnbetalingerQR(platform::Connection &db, QWidget *parent)
    : TfrmGenericReportQR(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmInnbetalingerQR"));
    qryInnbetalinger = new platform::Query(&db, this);
    qryInnbetalinger->setObjectName(QStringLiteral("qryInnbetalinger"));
    qryInnbetalinger->setSql(QString::fromUtf8(kJournalSql));
    qryInnbetalinger->setReadOnly(true);

    Report &r = *qrReport;
    r.title = QStringLiteral("Innbetalingsjournal");
    qrlblTitle->text = QStringLiteral("Innbetalingsjournal");
    // The detail dataset is found by name, so this string has to match the one registered on the
    // next line.
    r.detailDataset = QStringLiteral("qryInnbetalinger");
    r.setDataset(QStringLiteral("qryInnbetalinger"), qryInnbetalinger);

    struct Col
    {
        const char *head, *name, *expr;
        double x, w;
        bool right;
    };
    // The expressions name columns of the journal query. Each column starts a little after the
    // previous one ends (0 + 15, then 16), and the amount column's 131 to 155 is repeated by the
    // sums and the line in the footer.
    static const Col cols[] = {
        {"Buntnr.", "IB_ID", "IB_ID", 0, 15, false},
        {"Dato", "BE_DATO", "BE_DATO", 16, 20, false},
        {"Kundenr./kundenavn", "KUNDE", "KUNDE", 37, 72, false},
        {"Fakturanr.", "OR_FAKTURANR", "OR_FAKTURANR", 110, 20, false},
        {"Beløp", "BE_BELOP", "BE_BELOP", 131, 24, true},
        {"Betalingsmåte", "BF_NAVN", "BF_NAVN", 158, 32, false},
    };
    // Payments without a batch carry IB_ID 0 from the query's coalesce, so they group under 0. The
    // grouping relies on the query's order by, where ib_id follows journaldato and so separates
    // batches of the same date.
    auto grp = std::make_unique<ReportGroup>();
    grp->name = QStringLiteral("qrgBunt");
    grp->expression = QStringLiteral("IB_ID");
    r.groups.push_back(std::move(grp));
    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    for (const Col &c : cols)
        addColumn(detail, QString::fromLatin1(c.name), QString::fromUtf8(c.head),
                  QString::fromLatin1(c.expr), c.x, c.w, c.right);
    ReportBand *footer = addBand(BandType::GroupFooter, QStringLiteral("qrbBuntFooter"), 8);
    // Index into r.groups: the batch group pushed above.
    footer->group = 0;
    auto *strek = addElement(footer, ReportElement::Line, QString(),
                             QRectF(QPointF(110, 0.5), QPointF(155, 0.5)));
    strek->penWidth = 0.2;
    // "Sum bunt:" and "Sum totalt:": a caption and the sum of the amounts below the column.
    auto sumLinje = [this](ReportBand *band, const QString &navn, const QString &tekst) {
        auto *lbl = addElement(band, ReportElement::Label, QStringLiteral("qrlbl") + navn,
                               QRectF(110, 1, 20, 5));
        lbl->text = tekst;
        lbl->font.setBold(true);
        auto *sum = addElement(band, ReportElement::Expr, QStringLiteral("qrexpr") + navn,
                               QRectF(131, 1, 24, 5));
        sum->expression = QStringLiteral("SUM(BE_BELOP)");
        sum->alignment = Qt::AlignRight | Qt::AlignVCenter;
        sum->font.setBold(true);
    };
    sumLinje(footer, QStringLiteral("SumBunt"), QStringLiteral("Sum bunt:"));
    // Kept as a member because lagFordeltPaa adds the lines per form to this band and replaces its
    // height on each selection.
    m_summary = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 16);
    sumLinje(m_summary, QStringLiteral("SumTotalt"), QStringLiteral("Sum totalt:"));
    auto *fordelt = addElement(m_summary, ReportElement::Label, QStringLiteral("qrlblFordeltPaa"),
                               QRectF(0, 9, 40, 5));
    fordelt->text = QStringLiteral("Fordelt på:");
    fordelt->font.setBold(true);
}

TfrmInnbetalingerQR::~TfrmInnbetalingerQR() = default;

void TfrmInnbetalingerQR::Velg(int forsteBeId, int bfId, int buntNr, const QDate &fra,
                               const QDate &til)
{
    // Velg can run again on the same report: each branch below sets only its own parameters, so
    // those of an earlier selection are cleared first.
    qryInnbetalinger->close();
    qryInnbetalinger->clearParams();
    QString utvalg, undertittel;
    bMerkVedUtskrift = false;
    // The order of the tests is the precedence: a batch number wins over dates, and dates win over
    // the OCR selection. If just one of the two dates is valid, the OCR branch is taken.
    if (buntNr != 0) {
        undertittel = QStringLiteral("Buntnummer: ") + QString::number(buntNr);
        utvalg = QStringLiteral("  and ib.ib_id = :bunt");
        qryInnbetalinger->setParam(QStringLiteral("bunt"), buntNr);
    } else if (fra.isValid() && til.isValid()) {
        undertittel =
            QStringLiteral("Fra og med ") + dato(fra) + QStringLiteral(" til og med ") + dato(til);
        // From the start of the first day to before the start of the day after the last,
        // so that no moment of the last day falls out.
        utvalg = QStringLiteral("  and be.be_dato >= :fra and be.be_dato < :etter");
        // For a last day of 31.01 the upper bound is 01.02 at 00:00, exclusive, so a payment at
        // 23:59:59 on 31.01 is included.
        qryInnbetalinger->setParam(QStringLiteral("fra"), fra.startOfDay());
        qryInnbetalinger->setParam(QStringLiteral("etter"), til.addDays(1).startOfDay());
        if (bfId != 0) {
            undertittel += QStringLiteral(" Betalingsform: ") + BetalingsformNavn(m_db, bfId);
            utvalg += QStringLiteral(" and be.be_bf_id = :bf");
            qryInnbetalinger->setParam(QStringLiteral("bf"), bfId);
        }
        bMerkVedUtskrift = true;
    } else {
        undertittel = QStringLiteral("OCR inbetalinger");
        // There is only a lower bound, so later payments of this form are listed too, not just
        // those of one import.
        utvalg = QStringLiteral("  and be.be_bf_id = 10 and be.be_id >= :forste");
        qryInnbetalinger->setParam(QStringLiteral("forste"), forsteBeId);
    }
    qrlblSubTitle->text = undertittel;
    // The slot receives only fixed SQL text from the branches above; the values themselves go in
    // as parameters. It has to be filled before open, since the query text holds the {{utvalg}}
    // placeholder until then.
    qryInnbetalinger->setSlot(QStringLiteral("utvalg"), utvalg);
    qryInnbetalinger->open();

    m_listet.clear();
    m_nye.clear();
    QMap<QString, qint64> perForm;
    const platform::Field &id = qryInnbetalinger->fieldByName(QStringLiteral("BE_ID"));
    const platform::Field &status = qryInnbetalinger->fieldByName(QStringLiteral("BE_STATUSKODE"));
    const platform::Field &belop = qryInnbetalinger->fieldByName(QStringLiteral("BE_BELOP"));
    const platform::Field &navn = qryInnbetalinger->fieldByName(QStringLiteral("BF_NAVN"));
    for (int row = 0; row < qryInnbetalinger->rowCount(); ++row) {
        const int beId = qryInnbetalinger->valueAt(row, id).toInt();
        m_listet.append(beId);
        // Already journalled payments are still listed and summed, but stay out of m_nye, the list
        // MerkJournalfort updates.
        if (qryInnbetalinger->valueAt(row, status).toInt() == 0)
            m_nye.append(beId);
        // A form seen for the first time starts at 0. Each amount is rounded to whole øre before
        // adding: 19.99 * 100 is slightly below 1999 as a double, and truncation would give 1998.
        // Forms sharing a name are added together.
        perForm[qryInnbetalinger->valueAt(row, navn).toString()] +=
            std::llround(qryInnbetalinger->valueAt(row, belop).toDouble() * 100.0);
    }
    qryInnbetalinger->first();
    m_fordeling.clear();
    // QMap iterates in key order, which gives the sorting by name.
    for (auto it = perForm.cbegin(); it != perForm.cend(); ++it)
        m_fordeling.append({it.key(), it.value()});
    lagFordeltPaa();
}

void TfrmInnbetalingerQR::lagFordeltPaa()
{
    auto &els = m_summary->elements;
    // Drops the lines of an earlier selection, which would otherwise be printed beneath the new
    // ones. The underscore in the prefix matters: it spares the caption "qrlblFordeltPaa", which
    // is created only once, in the constructor.
    els.erase(std::remove_if(els.begin(), els.end(),
                             [](const std::unique_ptr<ReportElement> &e) {
                                 return e->name.startsWith(QLatin1String("qrlblFordelt_"));
                             }),
              els.end());
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Starts right below the caption, which sits at 9 and is 5 high.
    double y = 14;
    int n = 0;
    for (const Fordeling &f : m_fordeling) {
        auto *navn = addElement(m_summary, ReportElement::Label,
                                QStringLiteral("qrlblFordelt_navn%1").arg(n), QRectF(5, y, 60, 5));
        navn->text = f.navn;
        auto *sum = addElement(m_summary, ReportElement::Label,
                               QStringLiteral("qrlblFordelt_sum%1").arg(n), QRectF(66, y, 24, 5));
        sum->text = l.toString(double(f.ore) / 100.0, 'f', 2);
        sum->alignment = Qt::AlignRight | Qt::AlignVCenter;
        y += 5;
        ++n;
    }
    // The band grows with the number of forms: three lines move y from 14 to 29 and give a height
    // of 30, none gives 15.
    m_summary->height = y + 1;
}

void TfrmInnbetalingerQR::MerkJournalfort()
{
    // The printed signal may arrive more than once for the same preview; later calls end here.
    if (m_merket)
        return;
    m_merket = true;
    if (m_nye.isEmpty())
        return;
    // Builds a PostgreSQL array literal, so that all ids travel as one parameter: 4 and 7 become
    // "{4,7}". A size above 1 means an id already follows the brace, so a comma is due.
    QString arr = QStringLiteral("{");
    for (int id : m_nye) {
        if (arr.size() > 1)
            arr += QLatin1Char(',');
        arr += QString::number(id);
    }
    arr += QLatin1Char('}');
    platform::Transaction tx(m_db);
    // The status is tested again here because the preview can stay open for a while; a payment
    // whose status has changed since Velg read it keeps its new value.
    m_db.exec(QStringLiteral("update betaling set be_statuskode = 1 "
                             "where be_id = any(:id::int[]) and be_statuskode = 0"),
              {{QStringLiteral("id"), arr}});
    tx.commit();
}

TfrmCustomPreview *TfrmInnbetalingerQR::preview() const
{
    return m_preview;
}

TfrmCustomPreview *TfrmInnbetalingerQR::Vis()
{
    m_preview = Preview();
    if (m_preview) {
        // bMerkVedUtskrift is read when the signal arrives, not when it is connected, so the value
        // that counts is the one at printing time.
        connect(m_preview, &TfrmCustomPreview::printed, this, [this] {
            if (bMerkVedUtskrift)
                platform::guarded([this] { MerkJournalfort(); });
        });
        // From here on the preview decides the report's lifetime, so callers must not delete the
        // report themselves.
        connect(m_preview, &QObject::destroyed, this, &QObject::deleteLater);
    }
    return m_preview;
}

TfrmInnbetalingerQR *SkrivJournal(int forsteBeId, int bfId, int buntNr, const QDate &fra,
                                  const QDate &til)
{
    // The unique_ptr owns the report until a preview exists; on failure, or without a preview, it
    // is destroyed on return.
    auto rapport = std::make_unique<TfrmInnbetalingerQR>(*Maindatamodule->dbMain);
    const bool ok = platform::guarded([&] {
        rapport->Velg(forsteBeId, bfId, buntNr, fra, til);
        rapport->Vis();
    });
    if (!ok || !rapport->preview())
        return nullptr;
    return rapport.release(); // goes with its preview
}

// ---- the selection dialog

TfrmInnbetalingPrintUtvalg::TfrmInnbetalingPrintUtvalg(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmInnbetalingPrintUtvalg>())
{
    ui->setupUi(this);
    const QDate idag = QDate::currentDate();
    ui->deFra->setDate(idag);
    ui->deTil->setDate(idag);
    // The blank first choice carries 0, which Velg takes as all payment forms.
    ui->cbBetalingsform->addItem(QString(), 0);
    if (Maindatamodule && Maindatamodule->dbMain)
        platform::guarded([&] {
            for (const auto &f : Betalingsformer(*Maindatamodule->dbMain))
                ui->cbBetalingsform->addItem(f.Navn, f.Id);
        });
    ui->rbDatointervall->setChecked(true);
    connect(ui->rbDatointervall, &QRadioButton::toggled, this, [this] { oppdaterValg(); });
    connect(ui->rbBuntnummer, &QRadioButton::toggled, this, [this] { oppdaterValg(); });
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    // The radio button was checked before the signals were connected, so the initial enabling of
    // the fields has to be done by hand.
    oppdaterValg();
}

TfrmInnbetalingPrintUtvalg::~TfrmInnbetalingPrintUtvalg() = default;

void TfrmInnbetalingPrintUtvalg::oppdaterValg()
{
    const bool dato = ui->rbDatointervall->isChecked();
    ui->deFra->setEnabled(dato);
    ui->deTil->setEnabled(dato);
    ui->cbBetalingsform->setEnabled(dato);
    ui->edBuntnummer->setEnabled(!dato);
}

bool TfrmInnbetalingPrintUtvalg::Execute(int buntNr)
{
    // With 0 or a negative number the field is left as it is.
    if (buntNr > 0)
        ui->edBuntnummer->setText(QString::number(buntNr));
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmInnbetalingPrintUtvalg::btnOkClick()
{
    if (ui->rbBuntnummer->isChecked()) {
        bool ok = false;
        // Empty text or "12a" leaves ok false, while " 42 " is trimmed and accepted. Zero has to
        // be refused as well: to Velg it means no batch, and with the invalid dates passed below
        // it would select the OCR journal instead.
        const int nr = ui->edBuntnummer->text().trimmed().toInt(&ok);
        if (!ok || nr <= 0) {
            platform::showWarning(QStringLiteral("Du må oppgi et gyldig buntnummer"));
            ui->edBuntnummer->setFocus();
            return;
        }
        journal = SkrivJournal(0, 0, nr, QDate(), QDate());
    } else {
        journal = SkrivJournal(0, ui->cbBetalingsform->currentData().toInt(), 0, ui->deFra->date(),
                               ui->deTil->date());
    }
    // When no journal was made the dialog stays open, so the choice can be changed and tried
    // again.
    if (journal)
        accept();
}
