/*
 * Builds and runs a report of the hours and amounts that mechanics delivered on invoiced orders,
 * with a dialog for choosing period, mechanic and level of detail. The dialog turns its controls
 * into one choice struct, hands it to a report object made for that run, shows the preview and,
 * when asked, writes the same rows to a spreadsheet. The report lays out its bands once, in its
 * constructor; a run sets parameters, sort order and visibility and then opens the query. Utvalg
 * must therefore come before the preview and the export, which both work on the rows it has
 * fetched.
 */
#include "documents/Mekanikerrapport.h"

#include "foundation/Hovedvindu.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"
#include "ui_frmMekanikerrapport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <algorithm>
#include <tuple>

using namespace platform::report;
using platform::Dataset;

QPointer<TfrmMekanikerrapport> frmMekanikerrapport;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The rows of the three sources, each marked in TestFelt:
//  A  hours distributed to mechanics on the order lines;
//  B  hour lines without distribution on orders with appointments, shared evenly by
//     the order's appointments, each share to the appointment's employee;
//  C  hour lines without distribution on orders without appointments, to the order's
//     employee.
// Only mechanics count. The amounts are exact decimals, rounded to the øre per row;
// the hours keep their fractions, so that shared hours add up again.
const char *kSql =
    "with l as (\n"
    "  select ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris,\n"
    "    coalesce(ol_rabattprosent, 0)::numeric as rabatt, ol_enhet,\n"
    "    or_fakturanr, or_fakturadato, or_an_id\n"
    "  from ordre join ordrelinje on ol_or_id = or_id\n"
    "  where or_fakturadato >= :FraDato and or_fakturadato < :TilDato),\n"
    "t as (\n"
    "  select l.*, (select count(*) from avtalebok where ab_or_id = l.ol_or_id) as avtaler\n"
    "  from l where upper(ol_enhet::text) like 'TIM%' and coalesce(ol_levert, 0) <> 0\n"
    "    and not exists (select 1 from ordrelinjemekaniker where olm_ol_id = l.ol_id)),\n"
    "x as (\n"
    "  select 'A'::text as testfelt, olm_an_id as an, l.ol_id,\n"
    "    olm_antall::numeric as timer,\n"
    "    coalesce(olm_antall_faktisk, olm_antall)::numeric as faktisk,\n"
    "    olm_antall::numeric * coalesce(ol_pris, 0)::numeric * (100 - rabatt) / 100 as totalt\n"
    "  from l join ordrelinjemekaniker on olm_ol_id = l.ol_id\n"
    "  union all\n"
    "  select 'B', ab_an_id, t.ol_id, t.ol_levert::numeric / t.avtaler,\n"
    "    t.ol_levert::numeric / t.avtaler,\n"
    "    t.ol_levert::numeric * coalesce(t.ol_pris, 0)::numeric * (100 - t.rabatt) / 100"
    " / t.avtaler\n"
    "  from t join avtalebok on ab_or_id = t.ol_or_id\n"
    "  where t.avtaler > 0\n"
    "  union all\n"
    "  select 'C', t.or_an_id, t.ol_id, t.ol_levert::numeric, t.ol_levert::numeric,\n"
    "    t.ol_levert::numeric * coalesce(t.ol_pris, 0)::numeric * (100 - t.rabatt) / 100\n"
    "  from t where t.avtaler = 0)\n"
    "select an_id as \"Ansattnr\", an_navn as \"Navn\", l.or_fakturanr as \"Fakturanr\",\n"
    "  l.or_fakturadato as \"Fakturadato\", x.timer::double precision as \"Timer\",\n"
    "  x.faktisk::double precision as \"Faktisk\",\n"
    "  l.ol_pris as \"Timepris\", l.ol_va_id as \"Varenr\",\n"
    "  round(x.totalt, 2)::numeric(14, 2) as \"Totalt\", x.testfelt as \"TestFelt\"\n"
    "from x join l on l.ol_id = x.ol_id join ansatt on an_id = x.an\n"
    "where an_mekaniker = 1 and (coalesce(:Navn::text, '') = '' or an_navn = :Navn::citext)\n"
    "{{orden}}";

} // namespace

// Holds the parts whose visibility or grouping depends on the level, so that Utvalg need not look
// them up by name. byggRapport sets the pointers.
struct TfrmMekanikerRapportQR::Baand
{
    ReportBand *mekHode = nullptr, *mekFot = nullptr, *varenrHode = nullptr,
               *varenrFot = nullptr, *detalj = nullptr;
    QList<ReportElement *> kolonneHoder; // the headings of level 1, in the column header
    ReportGroup *varenr = nullptr;
};

// The query has to exist before byggRapport, which registers its bare pointer with the report, and
// b has to exist because byggRapport fills it. Without a data module the query is made with no
// connection.
TfrmMekanikerRapportQR::TfrmMekanikerRapportQR(QWidget *parent)
    : TfrmGenericReportQR(parent), b(std::make_unique<Baand>())
{
    setObjectName(QStringLiteral("frmMekanikerRapportQR"));
    qryData =
        std::make_unique<platform::Query>(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr);
    qryData->setObjectName(QStringLiteral("qryData"));
    // Example of source B: 3 hours at 800 with 10 percent discount on an order with two
    // appointments give two rows of 1.5 hours and 3 * 800 * 90 / 100 / 2 = 1080.00 each. A share
    // that falls to an employee who is not a mechanic is dropped, not moved to the others. Source
    // A takes distributed lines of any unit, while B and C need a unit that begins with TIM.
    qryData->setSql(QString::fromUtf8(kSql));
    // The slot fills {{orden}} at the end of the statement. The 3 is the third selected column,
    // the invoice number. Utvalg replaces this order before it opens the query.
    qryData->setSlot(QStringLiteral("orden"), QStringLiteral("order by an_navn, an_id, 3"));
    byggRapport();
}

// Defined here because the header only forward declares Baand and platform::Query, and unique_ptr
// needs the complete types to delete them.
TfrmMekanikerRapportQR::~TfrmMekanikerRapportQR() = default;

// Lays out the bands of all three levels together; Utvalg later hides those a level does not use.
// It must run once per report, since a second call would add the groups and bands again.
void TfrmMekanikerRapportQR::byggRapport()
{
    Report &r = *qrReport;
    r.title = S("Mekanikerrapport");
    qrlblTitle->text = r.title;
    r.detailDataset = QStringLiteral("qryData");
    r.setDataset(QStringLiteral("qryData"), qryData.get());

    // The order matters: the bands refer to these groups by position, 0 for the mechanic and 1 for
    // the article number inside it.
    for (const char *g : {"Ansattnr", "Varenr"}) {
        auto grp = std::make_unique<ReportGroup>();
        grp->name = QStringLiteral("qrg") + QString::fromLatin1(g);
        grp->expression = QString::fromLatin1(g);
        r.groups.push_back(std::move(grp));
    }
    // The group added last is the article group. Utvalg changes its expression, so the pointer is
    // kept.
    b->varenr = r.groups.back().get();

    struct Kol
    {
        const char *tekst;
        double x, w;
        bool hoyre;
    };
    // The headings share their positions with the detail fields below. Two of them span a pair of
    // fields: "Selger" covers employee number and name (0 to 50), "Fakturanr/dato" covers invoice
    // number and date (51 to 89).
    const Kol hoder[] = {{"Selger", 0, 50, false},    {"Fakturanr/dato", 51, 38, false},
                         {"Varenr", 90, 24, false},   {"Timer", 115, 17, true},
                         {"Timepris", 133, 19, true}, {"Totalt", 153, 20, true},
                         {"Faktisk", 174, 16, true}};
    // Makes the same row of headings for two bands. The prefix keeps the element names apart, and
    // the slash is taken out of the name only: "Fakturanr/dato" becomes qrlblFakturanrdato in the
    // column header and qrlblHodeFakturanrdato in the mechanic's header.
    const auto overskrifter = [&](ReportBand *band, const QString &prefiks) {
        QList<ReportElement *> out;
        for (const Kol &k : hoder) {
            auto *e = addElement(band, ReportElement::Label,
                                 prefiks + QString::fromUtf8(k.tekst).remove(QLatin1Char('/')),
                                 QRectF(k.x, 0.5, k.w, 5));
            e->text = S(k.tekst);
            e->font.setBold(true);
            if (k.hoyre)
                e->alignment = Qt::AlignRight | Qt::AlignVCenter;
            out << e;
        }
        return out;
    };
    b->kolonneHoder = overskrifter(qrbColHeader, QStringLiteral("qrlbl"));

    const auto felt = [&](ReportBand *band, const QString &navn, ReportElement::Kind kind,
                          const QString &uttrykk, double x, double w, const QString &format,
                          bool fet = false) {
        auto *e = addElement(band, kind, navn, QRectF(x, 0.5, w, 5));
        e->expression = uttrykk;
        e->format = format;
        e->font.setBold(fet);
        // The format decides the alignment: a number format such as 0.00 goes to the right, while
        // a date format (it begins with dd) and a field without format keep the default.
        if (!format.isEmpty() && !format.startsWith(QLatin1String("dd")))
            e->alignment = Qt::AlignRight | Qt::AlignVCenter;
        return e;
    };
    const QString tall = QStringLiteral("0.00");

    b->mekHode = addBand(BandType::GroupHeader, QStringLiteral("qrbMekanikerHode"), 7);
    b->mekHode->group = 0;
    overskrifter(b->mekHode, QStringLiteral("qrlblHode"));
    auto *strek = addElement(b->mekHode, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 6.3), QPointF(190, 6.3)));
    strek->penWidth = 0.2;

    b->varenrHode = addBand(BandType::GroupHeader, QStringLiteral("qrbVarenrHode"), 6);
    b->varenrHode->group = 1;
    felt(b->varenrHode, QStringLiteral("qrexprVarenrHode"), ReportElement::Expr,
         QStringLiteral("'Varenr: ' + Varenr"), 4, 110, QString(), true);

    b->detalj = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    felt(b->detalj, QStringLiteral("qrdbtAnsattnr"), ReportElement::DataField,
         QStringLiteral("Ansattnr"), 0, 10, QString());
    felt(b->detalj, QStringLiteral("qrdbtNavn"), ReportElement::DataField, QStringLiteral("Navn"),
         11, 39, QString());
    felt(b->detalj, QStringLiteral("qrdbtFakturanr"), ReportElement::DataField,
         QStringLiteral("Fakturanr"), 51, 16, QString());
    felt(b->detalj, QStringLiteral("qrdbtFakturadato"), ReportElement::DataField,
         QStringLiteral("Fakturadato"), 68, 21, QStringLiteral("dd.MM.yyyy"));
    felt(b->detalj, QStringLiteral("qrdbtVarenr"), ReportElement::DataField,
         QStringLiteral("Varenr"), 90, 24, QString());
    felt(b->detalj, QStringLiteral("qrdbtTimer"), ReportElement::DataField,
         QStringLiteral("Timer"), 115, 17, tall);
    felt(b->detalj, QStringLiteral("qrdbtTimepris"), ReportElement::DataField,
         QStringLiteral("Timepris"), 133, 19, tall);
    felt(b->detalj, QStringLiteral("qrdbtTotalt"), ReportElement::DataField,
         QStringLiteral("Totalt"), 153, 20, tall);
    felt(b->detalj, QStringLiteral("qrdbtFaktisk"), ReportElement::DataField,
         QStringLiteral("Faktisk"), 174, 16, tall);

    // The article footer sums the two kinds of hours; the amount is summed per mechanic and for
    // the whole report.
    b->varenrFot = addBand(BandType::GroupFooter, QStringLiteral("qrbVarenrFot"), 6);
    b->varenrFot->group = 1;
    felt(b->varenrFot, QStringLiteral("qrexprVarenrFot"), ReportElement::Expr,
         QStringLiteral("'Sum: ' + Varenr + ', ' + Navn + ':'"), 4, 110, QString(), true);
    felt(b->varenrFot, QStringLiteral("qrexprVarenrTimer"), ReportElement::Expr,
         QStringLiteral("SUM(Timer)"), 115, 17, tall, true);
    felt(b->varenrFot, QStringLiteral("qrexprVarenrFaktisk"), ReportElement::Expr,
         QStringLiteral("SUM(Faktisk)"), 174, 16, tall, true);

    // Utvalg never hides this footer. At level 1, where the detail rows are off, it is the line
    // that stands for the mechanic.
    b->mekFot = addBand(BandType::GroupFooter, QStringLiteral("qrbMekanikerFot"), 8);
    b->mekFot->group = 0;
    auto *fotStrek = addElement(b->mekFot, ReportElement::Line, QString(),
                                QRectF(QPointF(115, 0.3), QPointF(190, 0.3)));
    fotStrek->penWidth = 0.2;
    felt(b->mekFot, QStringLiteral("qrexprMekanikerFot"), ReportElement::Expr,
         QStringLiteral("'Sum ' + Navn + ':'"), 0, 110, QString(), true);
    felt(b->mekFot, QStringLiteral("qrexprMekanikerTimer"), ReportElement::Expr,
         QStringLiteral("SUM(Timer)"), 115, 17, tall, true);
    felt(b->mekFot, QStringLiteral("qrexprMekanikerTotalt"), ReportElement::Expr,
         QStringLiteral("SUM(Totalt)"), 153, 20, tall, true);
    felt(b->mekFot, QStringLiteral("qrexprMekanikerFaktisk"), ReportElement::Expr,
         QStringLiteral("SUM(Faktisk)"), 174, 16, tall, true);

    ReportBand *sum = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 9);
    auto *sumStrek = addElement(sum, ReportElement::Line, QString(),
                                QRectF(QPointF(0, 0.5), QPointF(190, 0.5)));
    sumStrek->penWidth = 0.4;
    auto *alle = addElement(sum, ReportElement::Label, QStringLiteral("qrlblSumAlle"),
                            QRectF(0, 1.5, 60, 5));
    alle->text = S("Sum alle:");
    alle->font.setBold(true);
    for (const auto &[navn, x, w] : {std::tuple{"Timer", 115.0, 17.0},
                                     std::tuple{"Totalt", 153.0, 20.0},
                                     std::tuple{"Faktisk", 174.0, 16.0}}) {
        auto *e = felt(sum, QStringLiteral("qrexprSumAlle") + QString::fromLatin1(navn),
                       ReportElement::Expr,
                       QStringLiteral("SUM(%1)").arg(QString::fromLatin1(navn)), x, w, tall, true);
        // felt places its elements at 0.5, which is where the summary's line runs. Moving the top
        // to 1.5 puts the sums level with the "Sum alle:" label.
        e->rect.moveTop(1.5);
    }
}

// Prepares the report for one run. The query is closed first, then gets its order and parameters,
// the bands are switched, and it is opened last, so the object can be used again with other
// choices.
void TfrmMekanikerRapportQR::Utvalg(const TMekanikerValg &v)
{
    platform::Query &q = *qryData;
    q.close();
    // A level outside the range is moved to the nearest valid one: 0 becomes 1 and 7 becomes 3.
    const int nivaa = std::clamp(v.Detaljgrad, 1, 3);
    // The rows must arrive in the order of the groups. With article A on invoices 10 and 12 and
    // article B on invoice 11, sorting by invoice alone would give A, B, A and so two groups for
    // A. The employee number after the name keeps two mechanics of the same name from being mixed.
    q.setSlot(QStringLiteral("orden"),
              nivaa == 3 ? QStringLiteral("order by an_navn, an_id, l.ol_va_id, l.or_fakturanr")
                         : QStringLiteral("order by an_navn, an_id, l.or_fakturanr"));
    q.clearParams();
    // The period runs to before the day after its last day: an invoice of the last
    // day's final second is in it.
    const QDate fra = v.FraDato.isValid() ? v.FraDato : QDate(1900, 1, 1);
    // The open end stops one day short of the last day of year 9999, so that the day added below
    // still has a four-digit year.
    const QDate til = v.TilDato.isValid() ? v.TilDato : QDate(9999, 12, 30);
    q.setParam(QStringLiteral("FraDato"), QDateTime(fra, QTime(0, 0)));
    q.setParam(QStringLiteral("TilDato"), QDateTime(til.addDays(1), QTime(0, 0)));
    // An empty name switches the name condition off in the SQL. Otherwise the whole name must
    // match, without regard to upper and lower case because it is compared as citext.
    q.setParam(QStringLiteral("Navn"), v.Mekaniker.trimmed());

    // Level 1: the headings once at the top and only the sums; levels 2 and 3: the
    // headings per mechanic above the rows; level 3 also groups by article number.
    b->detalj->visible = nivaa >= 2;
    b->mekHode->visible = nivaa >= 2;
    // The headings are switched one by one as well as with their band, so both must follow the
    // same condition.
    for (ReportElement *e : b->kolonneHoder)
        e->visible = nivaa == 1;
    qrbColHeader->visible = nivaa == 1;
    b->varenrHode->visible = nivaa == 3;
    b->varenrFot->visible = nivaa == 3;
    // Without the article level its group follows the mechanic's, so it never breaks
    // on its own.
    b->varenr->expression = nivaa == 3 ? QStringLiteral("Varenr") : QStringLiteral("Ansattnr");

    // A missing bound is printed as the date used in its place, for example 01.01.1900, so the
    // subtitle states the period that was queried.
    qrlblSubTitle->text = S("For perioden ") + fra.toString(QStringLiteral("dd.MM.yyyy")) +
                          S(" til ") + til.toString(QStringLiteral("dd.MM.yyyy"));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back on every way out, also when opening the query throws.
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    q.open();
    // Fetches block by block until nothing is left, because the export loops up to rowCount and
    // should see the full result.
    while (q.canFetchMore())
        q.fetchMore(10000);
}

// Writes what the query holds at the moment, so Utvalg must have run first. The file name is
// fixed, so a new export takes the place of the previous one.
QString TfrmMekanikerRapportQR::ExportToExcel()
{
    Dataset &q = *qryData;
    QString folder = Installasjon().PrivPath;
    // Without a private folder in the installation settings the file goes to the user's home
    // directory.
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Mekanikerrapport.xlsx"));
    QFile::remove(path);
    platform::XlsxSheet sheet(path);
    QStringList navn;
    for (int c = 0; c < q.fieldCount(); ++c)
        navn << q.field(c).name();
    sheet.header(navn);
    // Row 0 is the heading, so data row r goes to sheet row r + 1. A query that is not open gives
    // no data rows.
    if (q.isActive())
        for (int r = 0; r < q.rowCount(); ++r)
            for (int c = 0; c < q.fieldCount(); ++c)
                sheet.cell(r + 1, c, q.valueAt(r, q.field(c)));
    // The sheet is closed before the path is handed to the launcher, so that the other program
    // does not open a half-written file.
    sheet.close();
    platform::launcher().openDocument(path);
    return path;
}

// ---- the dialog

TfrmMekanikerrapport::TfrmMekanikerrapport(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmMekanikerrapport)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmMekanikerrapport"));
    // A fresh week each time, not the last run's choices.
    layoutOptions.controls = false;
    const QDate idag = platform::ShopClock::today();
    // Utvalg counts both end days, so on 15 March the default covers 8 March up to and including
    // 15 March.
    ui->dtpFra->setDate(idag.addDays(-7));
    ui->dtpTil->setDate(idag);
    // Text typed into the box must not become a new entry in the list.
    ui->cbMekaniker->setInsertPolicy(QComboBox::NoInsert);
    platform::guarded([this] { fyllMekanikere(); });
    // Entry 0 is the blank one that fyllMekanikere adds first, so the default is no restriction on
    // the mechanic.
    ui->cbMekaniker->setCurrentIndex(0);
    connect(ui->btnOk, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOkClick(); }); });
    connect(ui->btnAvslutt, &QPushButton::clicked, this, &QWidget::close);
    onPreview = [](TfrmMekanikerRapportQR &r) { r.Preview(); };
}

// FormDestroy runs while ui can still be used. Deleting ui frees only the struct of pointers; the
// widgets are children of the window and go with it.
TfrmMekanikerrapport::~TfrmMekanikerrapport()
{
    FormDestroy();
    delete ui;
}

// Fills the list with a blank entry followed by the mechanics. The blank is added before the table
// is looked for, so the list has it even when there is no data module.
void TfrmMekanikerrapport::fyllMekanikere()
{
    QComboBox *c = ui->cbMekaniker;
    c->clear();
    c->addItem(QString());
    Dataset *m = Maindatamodule ? Maindatamodule->tblMekaniker : nullptr;
    if (!m)
        return;
    // The table belongs to the data module, so it is opened only when it is closed, and it is left
    // open afterwards.
    if (!m->isActive())
        m->open();
    platform::Field &id = m->fieldByName(QStringLiteral("AN_ID"));
    platform::Field &navn = m->fieldByName(QStringLiteral("AN_NAVN"));
    for (int r = 0; r < m->rowCount(); ++r)
        c->addItem(m->valueAt(r, navn).toString().trimmed(), m->valueAt(r, id));
}

// Reads the name from the box's text rather than the employee number stored with the entry, since
// the query filters on the name.
TMekanikerValg TfrmMekanikerrapport::Valg() const
{
    TMekanikerValg v;
    v.FraDato = ui->dtpFra->date();
    v.TilDato = ui->dtpTil->date();
    v.Mekaniker = ui->cbMekaniker->currentText().trimmed();
    // The most detailed choice is tested first; with neither detail button checked the level is 1.
    v.Detaljgrad = ui->rbDetaljerVarenr->isChecked() ? 3 : ui->rbDetaljer->isChecked() ? 2 : 1;
    return v;
}

// The report lives on the stack for this one click, so onPreview must be done with the reference
// when it returns.
void TfrmMekanikerrapport::btnOkClick()
{
    const TMekanikerValg v = Valg();
    TfrmMekanikerRapportQR rapport;
    rapport.Utvalg(v);
    if (onPreview)
        onPreview(rapport);
    // The export reuses the rows already fetched for the preview and runs no second query.
    if (ui->cbExcel->isChecked()) {
        QCoreApplication::processEvents();
        rapport.ExportToExcel();
    }
}

// Closing deletes the window, and the QPointer then turns null by itself. The next call makes a
// new window with fresh dates, while a call during its life only brings the existing one to the
// front.
void actiMekanikerRappExecute()
{
    if (!frmMekanikerrapport) {
        frmMekanikerrapport = new TfrmMekanikerrapport(HovedvinduWidget());
        frmMekanikerrapport->setAttribute(Qt::WA_DeleteOnClose);
        // The flag makes the widget a window of its own although it has a parent. It is set before
        // show because changing window flags hides a visible widget.
        frmMekanikerrapport->setWindowFlag(Qt::Dialog);
    }
    frmMekanikerrapport->show();
    frmMekanikerrapport->raise();
    frmMekanikerrapport->activateWindow();
}
