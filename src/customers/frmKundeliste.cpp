/*
 * Turns the choices in the customer-list dialog into one SQL query and prints its rows as a
 * landscape report, with an Excel copy on request. The print button collects the boxes into a
 * selection, builds the text and parameters from it and opens them in the data module's
 * qryKundeDmDokument. The report and the export take no rows of their own but read that shared
 * query, so it must be opened before either runs. The article search and the report run sit behind
 * replaceable function members, which the constructor fills with defaults.
 */
#include "frmKundeliste.h"
#include "ui_frmKundeliste.h"

#include "KundeDataModule.h"
#include "articles/VareDatamodule.h"
#include "articles/frmVareSok.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::Dataset;
using platform::Field;
using namespace platform::report;

namespace {

// The earliest date an empty period starts at.
const QDate kNullDato(1899, 12, 30);

// A box holding only blanks counts as empty, in step with the trimming done where the values are
// bound.
bool filled(const QString &s)
{
    return !s.trimmed().isEmpty();
}

// Relies on the aliases o and k of the surrounding SQL. Whoever uses it must also set the period
// flag in KundelisteSql, or :fra and :til stay unbound. An order without an invoice date never
// matches.
QString orderPeriod()
{
    return QStringLiteral("o.or_ku_id = k.ku_id and o.or_fakturadato between :fra and :til");
}

} // namespace

// Each criterion adds its condition and its parameters together, so params holds just the names
// the text uses. Criteria left empty add nothing, and those present must all hold. Throws
// platform::Error when a customer number can't be read.
QString KundelisteSql(const TKundelisteUtvalg &u, QVariantMap &params)
{
    params.clear();
    // 1. The period: from the from-date's midnight, up to the midnight after the to-date
    // (today's when none is given).
    const QDateTime fra(u.fraDato.isValid() ? u.fraDato : kNullDato, QTime(0, 0));
    // With only a from-date of 5 March and today 10 March, the period runs from 5 March 00:00 to
    // 11 March 00:00.
    const QDateTime til((u.tilDato.isValid() ? u.tilDato : u.iDag).addDays(1), QTime(0, 0));

    // 2. Customers with their place and discount agreement whose postcode lies in the
    // range, compared as text.
    QStringList sql;
    // Both joins are inner, so a customer whose postcode or discount agreement has no matching row
    // is left out. Regnr, Kilometerstand, Bilmerke and Understellsnr are constants here, not read
    // from a table. The column aliases are the field names the report's columns look up.
    sql << QStringLiteral(
               "select k.ku_id as Kundenummer, k.ku_navn as Kundenavn, k.ku_adresse1 as Adresse1,")
        << QStringLiteral(
               "       k.ku_adresse2 as Adresse2, k.ku_po_id as Postnummer, p.po_navn as Poststed,")
        << QStringLiteral("       k.ku_kontaktperson as Kontaktperson, k.ku_telefon as Telefon,")
        << QStringLiteral("       k.ku_telefaks as Telefaks, k.ku_mobil as Mobiltelefon,")
        << QStringLiteral("       k.ku_epost as Epostadresse, ''::varchar(7) as Regnr,")
        << QStringLiteral(
               "       0 as Kilometerstand, ''::varchar(71) as Bilmerke, g.kg_navn as Kgr,")
        << QStringLiteral("       ''::varchar(19) as Understellsnr")
        << QStringLiteral("from kunde k")
        << QStringLiteral("join poststed p on k.ku_po_id = p.po_id")
        << QStringLiteral("join kundegruppe g on k.ku_kg_id = g.kg_id")
        << QStringLiteral("where k.ku_po_id between :frapo::citext and :tilpo::citext");
    // An empty end falls back to a wide limit: 5000 in the first box alone gives 5000 to Z. As the
    // comparison is textual, a range from 500 to 60 takes in 5500.
    params[QStringLiteral("frapo")] = filled(u.fraPoId) ? u.fraPoId.trimmed() : QStringLiteral("0");
    params[QStringLiteral("tilpo")] = filled(u.tilPoId) ? u.tilPoId.trimmed() : QStringLiteral("Z");

    // 3. Only both boxes make a customer-number range.
    if (filled(u.fraKundenr) && filled(u.tilKundenr)) {
        // With one box empty the other isn't even parsed, so letters there raise no error. With
        // both filled, text that isn't a whole number, or one too large for an int, stops the
        // whole selection.
        bool ok1 = false, ok2 = false;
        const int a = u.fraKundenr.trimmed().toInt(&ok1);
        const int b = u.tilKundenr.trimmed().toInt(&ok2);
        if (!ok1 || !ok2)
            throw platform::Error(QStringLiteral("Kundenummer må være et tall."));
        sql << QStringLiteral("  and k.ku_id between :frakunde and :tilkunde");
        params[QStringLiteral("frakunde")] = a;
        params[QStringLiteral("tilkunde")] = b;
    }
    // 4. Names compare in upper case.
    if (filled(u.fraKundenavn) && filled(u.tilKundenavn)) {
        // The upper limit is the whole text typed: a range from A to B takes in a customer named B
        // but not BERG, which sorts after it.
        sql << QStringLiteral("  and upper(k.ku_navn::text) between upper(:franavn) and "
                              "upper(:tilnavn)");
        params[QStringLiteral("franavn")] = u.fraKundenavn.trimmed();
        params[QStringLiteral("tilnavn")] = u.tilKundenavn.trimmed();
    }
    // Remembers whether some condition below has put :fra and :til into the text; they are bound
    // once at the end, however many conditions use them.
    bool period = false;
    // 5. Invoiced in the period.
    if (u.fraDato.isValid() || u.tilDato.isValid()) {
        // An exists test rather than a join, so a customer with several invoices in the period
        // still gives one row. One date is enough; the other end takes its default.
        sql << QStringLiteral("  and exists (select 1 from ordre o where ") + orderPeriod() +
                   QStringLiteral(")");
        period = true;
    }
    // 6. Bought an article of the group or of a group below it.
    if (u.vgId > 0) {
        // The period applies here even when no date is given; it then runs from kNullDato through
        // today, which still demands an invoice date.
        sql << QStringLiteral("  and exists (select 1 from ordre o")
            << QStringLiteral("    join ordrelinje l on l.ol_or_id = o.or_id")
            << QStringLiteral("    join vare v on v.va_id = l.ol_va_id")
            << QStringLiteral("    where ") + orderPeriod()
            << QStringLiteral("      and v.va_vg_id in (select item from FnExpand(:vgid)))");
        params[QStringLiteral("vgid")] = u.vgId;
        period = true;
    }
    // 7. Bought the article.
    if (filled(u.vaId)) {
        // Tested apart from the article group: with both given, one order may satisfy the group
        // and another the article.
        sql << QStringLiteral("  and exists (select 1 from ordre o")
            << QStringLiteral("    join ordrelinje l on l.ol_or_id = o.or_id")
            << QStringLiteral("    where ") + orderPeriod() +
                   QStringLiteral(" and l.ol_va_id = :vaid::citext)");
        params[QStringLiteral("vaid")] = u.vaId.trimmed();
        period = true;
    }
    if (period) {
        params[QStringLiteral("fra")] = fra;
        params[QStringLiteral("til")] = til;
    }
    // 8. The discount agreement.
    if (u.kgId > 0) {
        sql << QStringLiteral("  and k.ku_kg_id = :kgid");
        params[QStringLiteral("kgid")] = u.kgId;
    }
    // 9. The order.
    sql << (u.sorterNummer ? QStringLiteral("order by k.ku_id")
                           : QStringLiteral("order by k.ku_navn, k.ku_id"));
    // The line break also separates the pieces, which carry no trailing blanks of their own. In
    // name order the customer number settles ties, so customers with equal names keep a fixed
    // order.
    return sql.join(QLatin1Char('\n'));
}

// ---- the report

TfrmKundelisteQR::TfrmKundelisteQR(QWidget *parent) : TfrmGenericReportQR(parent)
{
    setObjectName(QStringLiteral("frmKundelisteQR"));
    Report &r = *qrReport;
    r.layout.setOrientation(QPageLayout::Landscape);
    r.title = QStringLiteral("Kundeliste");
    qrlblTitle->text = QStringLiteral("Kundeliste");
    // Must be the same name as the one given to setDataset below, since that is how the detail
    // band finds its rows.
    r.detailDataset = QStringLiteral("qryKundeDmDokument");
    if (KundeDataModule)
        r.setDataset(QStringLiteral("qryKundeDmDokument"), KundeDataModule->qryKundeDmDokument);
    // Landscape: the frame's lines run across the wider page.
    for (ReportBand *b : {qrbTitle, qrbColHeader, qrbPageFooter})
        for (auto &e : b->elements)
            if (e->kind == ReportElement::Line)
                e->rect.setRight(277);
    qrApplicationName->rect.moveLeft(217);
    qrsysDatoOgTid->rect.moveLeft(202);
    qrsysSidenr->rect.moveLeft(123.5);

    // One printed column: heading, field of the query, left edge and width.
    struct Col
    {
        const char *head;
        const char *field;
        double x, w;
    };
    // Each column starts 1 after the previous one ends: Kundenavn covers 19 to 69 and Adresse1
    // starts at 70. The last ends at 254 + 23 = 277, the right edge set for the lines above, so
    // widening one column means moving or narrowing others.
    static const Col cols[] = {
        {"Kundenr.:", "Kundenummer", 0, 18}, {"Kundenavn:", "Kundenavn", 19, 50},
        {"Adresse1:", "Adresse1", 70, 40},   {"Adresse2:", "Adresse2", 111, 40},
        {"Postnr.:", "Postnummer", 152, 15}, {"Poststed:", "Poststed", 168, 35},
        {"Telefon:", "Telefon", 204, 24},    {"Telefaks:", "Telefaks", 229, 24},
        {"Mobil:", "Mobiltelefon", 254, 23},
    };
    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    for (const Col &c : cols)
        addColumn(detail, QString::fromLatin1(c.field), QString::fromUtf8(c.head),
                  QString::fromLatin1(c.field), c.x, c.w);
    // The preview is a replaceable step; Execute goes straight to the Excel question when it is
    // unset.
    onPreview = [](TfrmKundelisteQR &rep) { rep.Preview(); };
}

// Expects the query to be open already. The Excel question comes after the preview call has
// returned.
void TfrmKundelisteQR::Execute()
{
    if (onPreview)
        onPreview(*this);
    // Lets pending events, such as repaints, be handled before the question appears.
    QCoreApplication::processEvents();
    if (platform::askYesNo(QStringLiteral("Vil du ha rapportgrunnlaget over i Excel også?")))
        ExportToExcel();
}

// Writes the query as OpenSelection left it and returns the path of the workbook. KundeDataModule
// must exist. The file name is fixed, so a new export takes the place of the previous one.
QString TfrmKundelisteQR::ExportToExcel()
{
    Dataset &q = *KundeDataModule->qryKundeDmDokument;
    QString folder = Installasjon().PrivPath;
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Kundeliste.xlsx"));
    QFile::remove(path);
    platform::XlsxSheet sheet(path);
    // The headings come from the query's own fields, so the workbook also gets columns the report
    // doesn't print, such as Kontaktperson and Epostadresse.
    for (int c = 0; c < q.fieldCount(); ++c)
        sheet.cell(0, c, q.field(c).name());
    // Row 0 holds the headings, so record r lands on row r + 1. A closed query gives no data rows.
    if (q.isActive())
        for (int r = 0; r < q.rowCount(); ++r)
            for (int c = 0; c < q.fieldCount(); ++c)
                sheet.cell(r + 1, c, q.valueAt(r, q.field(c)), q.displayTextAt(r, q.field(c)));
    // The workbook has to be finished before another program is asked to open it.
    sheet.close();
    platform::launcher().openDocument(path);
    return path;
}

// ---- the dialog

TfrmKundeliste::TfrmKundeliste(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmKundeliste)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmKundeliste"));
    setWindowTitle(QStringLiteral("Kundeliste"));
    for (QDateEdit *e : {ui->dtpFraDato, ui->dtpTilDato}) {
        // The earliest date is the blank one.
        e->setMinimumDate(QDate(1900, 1, 1));
        // Qt shows this text in place of the minimum date. It has to be a blank rather than an
        // empty string, because an empty one switches the feature off.
        e->setSpecialValueText(QStringLiteral(" "));
        e->setDate(e->minimumDate());
        e->installEventFilter(this);
    }
    // The user can't type here, so a group name gets in through the tree, together with its id in
    // VaregruppeTag.
    ui->peVaregruppe->setReadOnly(true);
    ui->peVaregruppe->setClearButtonEnabled(true);
    for (QPushButton *b : {ui->btnVaregruppe, ui->btnVare})
        b->setFixedWidth(b->sizeHint().height() + 4);

    // The group tree drops down below its box.
    m_groupPopup = new QFrame(this, Qt::Popup);
    m_groupPopup->setObjectName(QStringLiteral("pnlVaregruppe"));
    m_groupPopup->setFrameShape(QFrame::Box);
    auto *lay = new QVBoxLayout(m_groupPopup);
    lay->setContentsMargins(1, 1, 1, 1);
    tlVaregruppe = new QTreeWidget(m_groupPopup);
    tlVaregruppe->setObjectName(QStringLiteral("tlVaregruppe"));
    tlVaregruppe->setHeaderHidden(true);
    lay->addWidget(tlVaregruppe);
    connect(tlVaregruppe, &QTreeWidget::itemDoubleClicked, this,
            [this] { platform::guarded([this] { tlVaregruppeDblClick(); }); });
    connect(ui->btnVaregruppe, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            // The tree is rebuilt at each opening, from the rows the group table holds at that
            // moment.
            fillGroups();
            m_groupPopup->resize(std::max(ui->peVaregruppe->width(), 250), 300);
            // The popup is a window of its own and is placed in screen coordinates, hence the
            // mapping from the box's lower left corner.
            m_groupPopup->move(
                ui->peVaregruppe->mapToGlobal(QPoint(0, ui->peVaregruppe->height())));
            m_groupPopup->show();
            tlVaregruppe->setFocus();
        });
    });
    // Clearing the box drops the group.
    connect(ui->peVaregruppe, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            VaregruppeTag = 0;
    });
    connect(ui->btnVare, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { dblcVarePropertiesButtonClick(); }); });

    // The discount agreements; the first entry is none.
    ui->lcKundegruppe->addItem(QString(), 0);
    // Without a data module or group dataset the list keeps just its blank entry, whose value 0
    // means no condition on the agreement.
    platform::guarded([this] {
        Dataset *g = KundeDataModule ? KundeDataModule->dsKundegruppe->dataset() : nullptr;
        if (!g)
            return;
        if (!g->isActive())
            g->open();
        Field &id = g->fieldByName(QStringLiteral("KG_ID"));
        Field &navn = g->fieldByName(QStringLiteral("KG_NAVN"));
        for (int r = 0; r < g->rowCount(); ++r)
            ui->lcKundegruppe->addItem(g->displayTextAt(r, navn).trimmed(), g->valueAt(r, id));
    });
    connect(ui->lcKundegruppe, &QComboBox::activated, this,
            [this] { platform::guarded([this] { lcKundegruppePropertiesCloseUp(); }); });

    connect(ui->btnSkriv, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnSkrivClick(); }); });
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::reject);

    FindItem = [this]() -> QString {
        TfrmVareSok sok(this);
        const QVariant v = sok.Execute(QStringLiteral("va_id"));
        return v.toString() == QLatin1String("-1") ? QStringLiteral("-1") : v.toString();
    };
    // A fresh report for each run, gone when Execute returns; it prints whatever the shared query
    // holds.
    RunReport = [this] {
        TfrmKundelisteQR rep(this);
        rep.Execute();
    };
}

TfrmKundeliste::~TfrmKundeliste()
{
    delete ui;
}

// Gives the two date boxes a way back to blank, which is stored as their minimum date. Other
// events go on to the base class.
bool TfrmKundeliste::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QDateEdit *>(watched);
    if (e && (e == ui->dtpFraDato || e == ui->dtpTilDato)) {
        const bool blank = e->date() == e->minimumDate();
        if (event->type() == QEvent::MouseButtonPress && blank && e->calendarWidget())
            // A blank box opens its calendar on this month, not on the earliest date.
            e->calendarWidget()->setCurrentPage(platform::ShopClock::today().year(),
                                                platform::ShopClock::today().month());
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                // Emptying the box: any period again.
                e->setDate(e->minimumDate());
                // Swallows the key, so the date box doesn't also apply it to the section under the
                // cursor.
                return true;
            }
        }
    }
    return TfrmGenericEmpty::eventFilter(watched, event);
}

void TfrmKundeliste::FormShow()
{
    TfrmGenericEmpty::FormShow();
    // The combo's activated signal comes from user choices alone, so the entry preselected at
    // opening has to be read here.
    KundegruppeTag = ui->lcKundegruppe->currentData().toInt();
}

// Builds the tree in two passes, first an item for each row and then the links, because a group
// may come before its parent in the table. Uses the article module's table when that module
// exists, otherwise a table of the dialog's own, created once and kept.
void TfrmKundeliste::fillGroups()
{
    Dataset *g = VareDatamodule ? VareDatamodule->tblVaregruppe : nullptr;
    if (!g) {
        if (!m_groups) {
            m_groups = std::make_unique<platform::Table>(Maindatamodule->dbMain.get());
            m_groups->setTableName(QStringLiteral("varegruppe"));
        }
        g = m_groups.get();
    }
    if (!g->isActive())
        g->open();
    tlVaregruppe->clear();
    Field &id = g->fieldByName(QStringLiteral("VG_ID"));
    Field &navn = g->fieldByName(QStringLiteral("VG_NAVN"));
    Field &mor = g->fieldByName(QStringLiteral("VG_MOR_VG_ID"));
    QHash<int, QTreeWidgetItem *> items;
    QList<QPair<int, int>> parents;
    for (int r = 0; r < g->rowCount(); ++r) {
        auto *item = new QTreeWidgetItem({g->displayTextAt(r, navn).trimmed()});
        const int vg = g->valueAt(r, id).toInt();
        item->setData(0, Qt::UserRole, vg);
        items.insert(vg, item);
        const QVariant m = g->valueAt(r, mor);
        // A missing parent becomes 0. A parent id without an item looks up as null below, and the
        // group then goes to the top level.
        parents << qMakePair(vg, m.isNull() ? 0 : m.toInt());
    }
    for (const auto &[vg, m] : parents) {
        QTreeWidgetItem *parent = m != vg ? items.value(m) : nullptr;
        // A group whose chain leads back to itself is shown at the top.
        for (QTreeWidgetItem *p = parent; p; p = p->parent())
            if (p == items.value(vg)) {
                // Example: group 1 has parent 2 and group 2 has parent 1. Group 1 is placed under
                // 2 first; for group 2 the walk goes from 1 up to 2 itself, so 2 goes to the top
                // with 1 below it. Linked in a ring, neither would be reachable from the tree.
                parent = nullptr;
                break;
            }
        if (parent)
            parent->addChild(items.value(vg));
        else
            tlVaregruppe->addTopLevelItem(items.value(vg));
    }
    // Sorted by name once the links are in place.
    tlVaregruppe->sortItems(0, Qt::AscendingOrder);
}

void TfrmKundeliste::tlVaregruppeDblClick()
{
    QTreeWidgetItem *item = tlVaregruppe->currentItem();
    if (!item)
        return;
    VaregruppeTag = item->data(0, Qt::UserRole).toInt();
    {
        // Blocked so that setting the text doesn't run the textChanged handler, which resets the
        // group id when the text is empty.
        const QSignalBlocker block(ui->peVaregruppe);
        ui->peVaregruppe->setText(item->text(0));
    }
    m_groupPopup->hide();
}

void TfrmKundeliste::dblcVarePropertiesButtonClick()
{
    const QString va = FindItem ? FindItem() : QStringLiteral("-1");
    // An answer of "-1", or no search function, empties the box, so an article chosen earlier is
    // dropped too.
    ui->dblcVare->setText(va == QLatin1String("-1") ? QString() : va);
}

void TfrmKundeliste::lcKundegruppePropertiesCloseUp()
{
    KundegruppeTag = ui->lcKundegruppe->currentData().toInt();
}

// A date box at its minimum leaves the date invalid, which KundelisteSql reads as not given.
TKundelisteUtvalg TfrmKundeliste::Utvalg() const
{
    TKundelisteUtvalg u;
    u.fraPoId = ui->edFraPoId->text();
    u.tilPoId = ui->edTilPoId->text();
    if (ui->dtpFraDato->date() != ui->dtpFraDato->minimumDate())
        u.fraDato = ui->dtpFraDato->date();
    if (ui->dtpTilDato->date() != ui->dtpTilDato->minimumDate())
        u.tilDato = ui->dtpTilDato->date();
    // The visible text decides: an empty box means no group, whatever id is still remembered.
    u.vgId = ui->peVaregruppe->text().isEmpty() ? 0 : VaregruppeTag;
    u.vaId = ui->dblcVare->text();
    u.fraKundenr = ui->edFraKundenr->text();
    u.tilKundenr = ui->edTilKundenr->text();
    u.fraKundenavn = ui->edFraKundenavn->text();
    u.tilKundenavn = ui->edTilKundenavn->text();
    u.kgId = KundegruppeTag;
    u.sorterNummer = ui->rbNummer->isChecked();
    return u;
}

// Returns false when the selection is refused, after telling the user why. The SQL is built before
// the query is touched, so a refusal leaves the previous result as it was. Errors from opening the
// query are not caught here and reach the caller.
bool TfrmKundeliste::OpenSelection()
{
    QVariantMap params;
    QString sql;
    try {
        sql = KundelisteSql(Utvalg(), params);
    } catch (const platform::Error &e) {
        platform::showInformation(e.message());
        return false;
    }
    platform::Query &q = *KundeDataModule->qryKundeDmDokument;
    q.close();
    q.setSql(sql);
    // Drops the names of the last selection; a :vgid from before, say, has no place in a text
    // without the group condition.
    q.clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return true;
}

void TfrmKundeliste::btnSkrivClick()
{
    // A refused selection must stop here, or the report would print the rows of an earlier one.
    if (!OpenSelection())
        return;
    if (RunReport)
        RunReport();
}
