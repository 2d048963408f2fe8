/*
 * Searches orders by vehicle, customer, number or text, and shows them either as an order list
 * with the current order's lines below or as a tree of lines grouped by order. Display turns the
 * criteria into one set of conditions and parameters and gives them to the query of the view in
 * use. The list reaches its grid through two models, while the tree is filled row by row. Both
 * views open orders through OpenOrder, which remembers the last one opened from the list so that
 * the next search can return to it. Deleting an order starts from the list's current row, and
 * either view can be exported to Excel.
 */
#include "frmHistorikk.h"

#include "OrdreDataModule.h"
#include "foundation/Formater.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/LoginSettings.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/xlsx.h"
#include "ui_frmHistorikk.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>

// The destructor resets this pointer, but only when it still refers to the window being destroyed,
// so a newer window's entry survives.
TfrmHistorikk *frmHistorikk = nullptr;

using namespace platform;

namespace {

// The order columns shared by both searches. The vehicle's make and model come from the
// type approval; the model year from the first registration when none is recorded
// (mv_reg1gang holds yyyymmdd).
const char *kOrdreKolonner =
    "o.or_id, o.or_dato, o.or_fakturanr, coalesce(nullif(o.or_bilregnr, ''), ' ') as or_bilregnr, "
    "o.or_faktfritekst, o.or_kmstand, o.or_fakt_ref, k.ku_navn, k.ku_adresse1, k.ku_adresse2, "
    "k.ku_telefon, k.ku_mobil, o.or_ordrenummer, o.or_status, o.or_kunderef, o.or_ku_id, "
    "o.or_fakturadato, o.or_sum_inkl_mva, o.or_fritekst as PreviewField, "
    "(select ra.ra_navn from regnskapsavdeling ra where ra.ra_id = o.or_ra_id) as Avdeling, "
    "(select l.ku_navn from kunde l where l.ku_id = o.or_fra_av_ku_id) as Lager, "
    "case when bm.bm_navn is null and tg.tg_modellnavn is null then null "
    "else concat_ws(' ', bm.bm_navn, tg.tg_modellnavn) end as Bilmodell, "
    "case when coalesce(mv.mv_regaar, 0) = 0 then mv.mv_reg1gang / 10000 else mv.mv_regaar end "
    "as Aarsmodell, tg.tg_drivstoffkode as Drivstoffkode, "
    "o.or_sum_inkl_mva + coalesce(o.or_sum_oreavr, 0) as OrdreSumInklMva";

// Left joins throughout: a condition on a joined column then leaves out the orders
// without it, as the inner joins of the make, model and place searches did.
const char *kFra = "from ordre o join kunde k on k.ku_id = o.or_bileier_id "
                   "left join motorvogn mv on mv.mv_regnr = o.or_bilregnr "
                   "left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id "
                   "left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode "
                   "left join poststed po on po.po_id = k.ku_po_id";

// The columns the order list may be ordered by; the name never enters SQL otherwise.
QString orderColumn(const QString &name)
{
    // Names are matched without regard to case, and the table alias is added here: "KU_NAVN" gives
    // k.ku_navn, "OR_KU_ID" gives o.or_ku_id. A new sort column must be listed here and live in
    // one of those two tables.
    static const QStringList allowed = {QStringLiteral("OR_BILREGNR"), QStringLiteral("OR_KU_ID"),
                                        QStringLiteral("OR_ORDRENUMMER"),
                                        QStringLiteral("OR_FAKTURANR"), QStringLiteral("KU_NAVN")};
    for (const QString &a : allowed)
        if (a.compare(name, Qt::CaseInsensitive) == 0)
            return (a == QLatin1String("KU_NAVN") ? QStringLiteral("k.") : QStringLiteral("o.")) +
                   a.toLower();
    // Reached by an unknown name, and by the empty one that applies until something is typed in a
    // criterion.
    return QStringLiteral("o.or_bilregnr");
}

// The rows' text colours over the dataset's grid model.
class ColourModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    DatasetModel *src = nullptr; // null: no colours
    // Headings by column position. A section beyond the end of the list falls back to the source
    // model's own heading.
    QStringList captions;
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < captions.size())
            return captions[section];
        return QIdentityProxyModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the text colour is decided here; all other roles go to the source model unchanged.
        if (role != Qt::ForegroundRole || !src)
            return QIdentityProxyModel::data(index, role);
        // The view asks for colours while it paints, and an exception must not pass through Qt's
        // painting code. A failed read therefore costs the row its colour only.
        try {
            Dataset *ds = src->dataset();
            Field *status = ds ? ds->findField(QStringLiteral("or_status")) : nullptr;
            Field *total = ds ? ds->findField(QStringLiteral("OrdreSumInklMva")) : nullptr;
            // An empty variant makes the view use its ordinary text colour, which is also the
            // outcome while the dataset lacks either column.
            if (!status || !total)
                return {};
            const QModelIndex s = mapToSource(index);
            return TfrmHistorikk::RowColor(ds->valueAt(s.row(), *status).toInt(),
                                           ds->valueAt(s.row(), *total).toDouble());
        } catch (const std::exception &) {
            return {};
        }
    }
};

// The folder the Excel exports are written to: the installation's private path, or the user's home
// folder when none is set.
QString privFolder()
{
    QString folder = Installasjon().PrivPath;
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

// One sheet: a header row of captions, then the rows as given.
QString writeXlsx(const QString &fileName, const QStringList &headers,
                  const QList<QVariantList> &rows)
{
    const QString path = QDir(privFolder()).filePath(fileName);
    platform::XlsxSheet sheet(path);
    sheet.header(headers);
    // Row 0 holds the captions, so data row r goes to sheet row r + 1: the first order lands in
    // row 1.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.cell(r + 1, c, rows[r][c]);
    // The sheet is closed before the launcher is asked to open the same file.
    sheet.close();
    launcher().openDocument(path);
    return path;
}

// The dataset's rows as plain values, in the order of the given field names. A closed dataset
// gives an empty list before any field name is looked up.
QList<QVariantList> rowsOf(Dataset &ds, const QStringList &fields)
{
    QList<QVariantList> rows;
    if (!ds.isActive())
        return rows;
    // Rows are fetched in portions, so rowCount would otherwise cover only those the grid has
    // needed so far, and an export would stop short.
    while (ds.canFetchMore())
        ds.fetchMore(1000);
    QVector<Field *> fs;
    for (const QString &f : fields)
        fs << &ds.fieldByName(f);
    for (int r = 0; r < ds.rowCount(); ++r) {
        QVariantList row;
        for (Field *f : fs)
            row << ds.valueAt(r, *f);
        rows << row;
    }
    return rows;
}

// Paired by position with kLinjeTitler below, so both lists must change together. The line grid,
// the tree and the line export all use them, and qryOrdreArbeid must select every column named
// here.
const QStringList kLinjeKolonner = {QStringLiteral("OL_VA_ID"),  QStringLiteral("OL_NAVN"),
                                    QStringLiteral("OL_LEVERT"), QStringLiteral("OL_KOSTPRIS"),
                                    QStringLiteral("OL_PRIS"),   QStringLiteral("OL_RABATTPROSENT"),
                                    QStringLiteral("OL_ENHET")};
const QStringList kLinjeTitler = {QStringLiteral("Varenr."), QStringLiteral("Navn"),
                                  QStringLiteral("Antall"),  QStringLiteral("Kostpris"),
                                  QStringLiteral("Pris"),    QStringLiteral("Rabatt %"),
                                  QStringLiteral("Enhet")};

} // namespace

// The models and the line data source are children of the window, which frees them; deleting this
// struct releases the pointers only.
struct TfrmHistorikk::Private
{
    DatasetModel *ordreModel = nullptr;
    ColourModel *ordreFarger = nullptr;
    DatasetModel *linjeModel = nullptr;
    DataSource *dsOrdrelinje = nullptr;
};

TfrmHistorikk::TfrmHistorikk(QWidget *parent)
    : TfrmGeneric(parent), d(new Private), ui(new Ui::frmHistorikk)
{
    ui->setupUi(clientArea());
    setWindowTitle(QStringLiteral("Historikk på bil og kunde"));
    lblTitle()->setText(windowTitle());
    // Without a main data module the queries are still created, with a null connection.
    Connection *c = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;

    qryHistorikk = new Query(c, this);
    qryHistorikk->setObjectName(QStringLiteral("qryHistorikk"));
    qryHistorikk->setReadOnly(true);
    // Display fills the two slots before opening. Its conditions start with "and", and "where
    // true" gives them something to follow, so an empty slot leaves valid SQL too.
    qryHistorikk->setSqlLines({QStringLiteral("select ") + QString::fromLatin1(kOrdreKolonner),
                               QString::fromLatin1(kFra), QStringLiteral("where true"),
                               QStringLiteral("{{vilkaar}}"), QStringLiteral("{{rekkefolge}}")});
    // Amounts as the shop reads them ("1 505,00").
    qryHistorikk->declareField(QStringLiteral("OrdreSumInklMva"))
        .setDisplayFormat(QStringLiteral(",0.00"));
    dsHistorikk = new DataSource(qryHistorikk, this);
    dsourceMain = dsHistorikk;
    PKFieldName = QStringLiteral("or_id");

    qryOrdrelinje = new Query(c, this);
    qryOrdrelinje->setObjectName(QStringLiteral("qryOrdrelinje"));
    qryOrdrelinje->setReadOnly(true);
    qryOrdrelinje->setSql(
        QStringLiteral("select * from ordrelinje where ol_or_id = :or_id order by ol_linjenr"));
    // The master source supplies :or_id from the list's current order, so moving in the list
    // changes which lines are shown.
    qryOrdrelinje->setMasterSource(dsHistorikk);
    d->dsOrdrelinje = new DataSource(qryOrdrelinje, this);

    qryOrdreArbeid = new Query(c, this);
    qryOrdreArbeid->setObjectName(QStringLiteral("qryOrdreArbeid"));
    qryOrdreArbeid->setReadOnly(true);
    // GruppeFelt is the heading of one order in the tree; it starts with or_id, which keeps the
    // headings of two orders apart. The coalesce calls matter because a single null operand makes
    // a whole || expression null. The inner join on ordrelinje leaves orders without lines out of
    // this view, and the fixed sorting keeps an order's lines together, as fillOrdreArbeid
    // requires.
    qryOrdreArbeid->setSqlLines(
        {QStringLiteral(
             "select 'Tilbudnr. ' || o.or_id || ', Ordrenr. ' || coalesce(o.or_ordrenummer::text, "
             "'') || ', Dato: ' || to_char(coalesce(o.or_fakturadato, o.or_dato), 'DD.MM.YYYY') "
             "|| ', ' || coalesce(nullif(o.or_bilregnr::text, ''), '<ukjent>') || ', ' || "
             "coalesce(o.or_kmstand::text, '') || ' km., ' || coalesce(k.ku_navn::text, "
             "'<ukjent>') || ', Fritekst: ' || coalesce(o.or_fritekst, '') as GruppeFelt, "
             "ol.ol_va_id, ol.ol_navn, ol.ol_levert, ol.ol_kostpris, ol.ol_pris, "
             "ol.ol_rabattprosent, ol.ol_enhet, ") +
             QString::fromLatin1(kOrdreKolonner),
         QString::fromLatin1(kFra) + QStringLiteral(" join ordrelinje ol on ol.ol_or_id = o.or_id"),
         QStringLiteral("where true"), QStringLiteral("{{vilkaar}}"),
         QStringLiteral("order by o.or_id desc, ol.ol_linjenr")});

    d->ordreModel = new DatasetModel(dsHistorikk, this);
    // These names and the captions below are matched by position, 15 of each. A column added or
    // moved here needs the same change there, or the headings shift.
    d->ordreModel->setColumns(
        {QStringLiteral("or_id"), QStringLiteral("or_ordrenummer"), QStringLiteral("or_fakturanr"),
         QStringLiteral("or_dato"), QStringLiteral("or_fakturadato"), QStringLiteral("or_bilregnr"),
         QStringLiteral("Bilmodell"), QStringLiteral("Aarsmodell"), QStringLiteral("or_kmstand"),
         QStringLiteral("ku_navn"), QStringLiteral("or_kunderef"),
         QStringLiteral("OrdreSumInklMva"), QStringLiteral("Avdeling"), QStringLiteral("Lager"),
         QStringLiteral("PreviewField")});
    d->ordreFarger = new ColourModel(this);
    d->ordreFarger->captions = {QStringLiteral("Tilbudnr."),   QStringLiteral("Ordrenr."),
                                QStringLiteral("Fakturanr."),  QStringLiteral("Dato"),
                                QStringLiteral("Fakturadato"), QStringLiteral("Regnr."),
                                QStringLiteral("Bilmodell"),   QString::fromUtf8("Årsmodell"),
                                QStringLiteral("Km"),          QStringLiteral("Navn"),
                                QStringLiteral("Kunderef."),   QStringLiteral("Sum inkl. mva"),
                                QStringLiteral("Avdeling"),    QStringLiteral("Lager"),
                                QStringLiteral("Fritekst")};
    d->ordreFarger->src = d->ordreModel;
    d->ordreFarger->setSourceModel(d->ordreModel);
    ui->dbgOrdreNyDBTableView1->setModel(d->ordreFarger);
    ui->dbgOrdreNyDBTableView1->verticalHeader()->hide();
    d->linjeModel = new DatasetModel(d->dsOrdrelinje, this);
    d->linjeModel->setColumns(kLinjeKolonner);
    // The same proxy class is used here for its headings alone: src stays null, so the lines get
    // no status colours.
    auto *linjeTitler = new ColourModel(this);
    linjeTitler->captions = kLinjeTitler;
    linjeTitler->setSourceModel(d->linjeModel);
    ui->dbgHistorikkOrdrelinjer->setModel(linjeTitler);
    ui->dbgHistorikkOrdrelinjer->verticalHeader()->hide();
    ui->dbgOrdreArbeid->setColumnCount(int(kLinjeTitler.size()));
    ui->dbgOrdreArbeid->setHeaderLabels(kLinjeTitler);
    // Extra height is shared 3 to 1 in favour of the order list when the window grows.
    ui->spltOrdreHistorikk->setStretchFactor(0, 3);
    ui->spltOrdreHistorikk->setStretchFactor(1, 1);

    // The grid follows the dataset's current row and moves it; the lines below follow.
    connect(ui->dbgOrdreNyDBTableView1->selectionModel(), &QItemSelectionModel::currentRowChanged,
            this, [this](const QModelIndex &cur) {
                guarded([&] {
                    if (cur.isValid())
                        d->ordreModel->setCurrentRow(cur.row());
                });
            });

    // Typing in a criterion decides the order of the list; Enter searches.
    const std::pair<QLineEdit *, const char *> felt[] = {{ui->edRegnr, "OR_BILREGNR"},
                                                         {ui->edKundenr, "OR_KU_ID"},
                                                         {ui->edOrdrenummer, "OR_ORDRENUMMER"},
                                                         {ui->edFakturanr, "OR_FAKTURANR"},
                                                         {ui->edKundeNavn, "KU_NAVN"},
                                                         {ui->edFritekst, "KU_NAVN"},
                                                         {ui->edPoststed, "KU_NAVN"},
                                                         {ui->edMerke, "KU_NAVN"},
                                                         {ui->edModell, "KU_NAVN"}};
    for (const auto &[ed, col] : felt) {
        const QString name = QString::fromLatin1(col);
        // textEdited is emitted for the user's typing, not for clear() or setText(). Emptying
        // fields from code, as cbVisOrdrelinjeClick does, therefore leaves the sort order alone.
        connect(ed, &QLineEdit::textEdited, this, [this, name] { sLastFieldModified = name; });
        connect(ed, &QLineEdit::returnPressed, this, [this] { guarded([this] { Find(); }); });
    }
    connect(ui->cbVisTilbudOrdrer, &QCheckBox::clicked, this,
            [this] { guarded([this] { Find(); }); });
    connect(ui->cbVisSlettet, &QCheckBox::clicked, this, [this] { guarded([this] { Find(); }); });
    connect(ui->cbVisOrdrelinje, &QCheckBox::toggled, this,
            [this] { guarded([this] { cbVisOrdrelinjeClick(); }); });
    connect(ui->cbVisOrdreFritekst, &QCheckBox::toggled, this,
            [this] { guarded([this] { cbVisOrdreFritekstClick(); }); });
    // The free text is a criterion in the line view only, so its field starts hidden;
    // cbVisOrdrelinjeClick shows it.
    ui->edFritekst->setVisible(false);
    ui->lblFritekst->setVisible(false);
    // Called once by hand, because toggled reports changes only and the column must match the box
    // from the start.
    cbVisOrdreFritekstClick();

    connect(ui->dbgOrdreNyDBTableView1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) {
                guarded([&] {
                    if (!i.isValid())
                        return;
                    // The dataset is moved to the clicked row first, since fieldByName reads the
                    // current record.
                    d->ordreModel->setCurrentRow(i.row());
                    OpenOrder(qryHistorikk->fieldByName(QStringLiteral("or_id")).asInteger(), true);
                });
            });
    connect(ui->dbgOrdreArbeid, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *it, int) {
                guarded([&] {
                    // Headings and lines both carry the order's id, so a double click on either
                    // opens the order.
                    const QVariant id = it ? it->data(0, Qt::UserRole) : QVariant();
                    if (id.isValid())
                        OpenOrder(id.toInt(), false);
                });
            });

    pmHistorikk = new QMenu(this);
    pmHistorikk->setObjectName(QStringLiteral("pmHistorikk"));
    connect(ui->dbgOrdreNyDBTableView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { guarded([&] { showOrdreMenu(p); }); });
    // This menu has one fixed action and is built once; pmHistorikk depends on the current row and
    // is rebuilt each time it opens.
    pmOrdreArbeid = new QMenu(this);
    pmOrdreArbeid->setObjectName(QStringLiteral("pmOrdreArbeid"));
    QAction *eksport = pmOrdreArbeid->addAction(QStringLiteral("Eksporter til Excel"));
    eksport->setObjectName(QStringLiteral("mnuEksporterOrdrelinjer"));
    connect(eksport, &QAction::triggered, this,
            [this] { guarded([this] { ExportOrdrelinjer(); }); });
    connect(ui->dbgOrdreArbeid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) {
                pmOrdreArbeid->popup(ui->dbgOrdreArbeid->viewport()->mapToGlobal(p));
            });

    setObjectName(QStringLiteral("frmHistorikk"));
    FormCreate();
    // Restored last, because the headers have no columns to apply a saved state to until the
    // models above are set.
    loadLayout();
}

// The layout is saved first, while the widgets it reads still exist. The catch covers everything
// because an exception leaving a destructor would end the program.
TfrmHistorikk::~TfrmHistorikk()
{
    try {
        saveLayout();
    } catch (...) {
        // A registry that cannot be written costs the layout only.
    }
    if (frmHistorikk == this)
        frmHistorikk = nullptr;
    delete ui;
    delete d;
}

// This and the accessors that follow hand out widgets that belong to the window; the pointers must
// not be kept beyond its lifetime.
QLineEdit *TfrmHistorikk::edRegnr() const
{
    return ui->edRegnr;
}
QLineEdit *TfrmHistorikk::edOrdrenummer() const
{
    return ui->edOrdrenummer;
}
QLineEdit *TfrmHistorikk::edFakturanr() const
{
    return ui->edFakturanr;
}
QLineEdit *TfrmHistorikk::edKundenr() const
{
    return ui->edKundenr;
}
QLineEdit *TfrmHistorikk::edKundeNavn() const
{
    return ui->edKundeNavn;
}
QLineEdit *TfrmHistorikk::edPoststed() const
{
    return ui->edPoststed;
}
QLineEdit *TfrmHistorikk::edMerke() const
{
    return ui->edMerke;
}
QLineEdit *TfrmHistorikk::edModell() const
{
    return ui->edModell;
}
QLineEdit *TfrmHistorikk::edFritekst() const
{
    return ui->edFritekst;
}
QCheckBox *TfrmHistorikk::cbVisTilbudOrdrer() const
{
    return ui->cbVisTilbudOrdrer;
}
QCheckBox *TfrmHistorikk::cbVisSlettet() const
{
    return ui->cbVisSlettet;
}
QCheckBox *TfrmHistorikk::cbVisOrdrelinje() const
{
    return ui->cbVisOrdrelinje;
}
QCheckBox *TfrmHistorikk::cbVisOrdreFritekst() const
{
    return ui->cbVisOrdreFritekst;
}
QTableView *TfrmHistorikk::dbgOrdreNyDBTableView1() const
{
    return ui->dbgOrdreNyDBTableView1;
}
QTableView *TfrmHistorikk::dbgHistorikkOrdrelinjer() const
{
    return ui->dbgHistorikkOrdrelinjer;
}
QTreeWidget *TfrmHistorikk::dbgOrdreArbeid() const
{
    return ui->dbgOrdreArbeid;
}

namespace {
// Each grid's object name becomes a sub-key below this one, so renaming a grid in the form makes
// its saved layout unreachable.
const QString kRegKey = QStringLiteral("Windows\\frmHistorikk");
} // namespace

// Column layouts of the two grids in sub-keys named after them, and the line panel's
// height.
void TfrmHistorikk::loadLayout()
{
    Registry reg;
    for (QTableView *v : {ui->dbgOrdreNyDBTableView1, ui->dbgHistorikkOrdrelinjer})
        if (const auto state = reg.readString(kRegKey + QLatin1Char('\\') + v->objectName(),
                                              QStringLiteral("Layout")))
            v->horizontalHeader()->restoreState(QByteArray::fromBase64(state->toLatin1()));
    // A missing height, or one that is not positive, leaves the splitter as the form set it up.
    if (const auto h = reg.readInteger(kRegKey, QStringLiteral("pnlHistorikkOrdrelinjer"));
        h && *h > 0) {
        QList<int> sizes = ui->spltOrdreHistorikk->sizes();
        int total = 0;
        for (int s : sizes)
            total += s;
        // Before the splitter is laid out its sizes may add up to nothing, and a total is then
        // made up. With a height of 300 and a saved 200, the total is max(300, 400) = 400, giving
        // 200 for each part.
        if (total <= 0)
            total = std::max(ui->spltOrdreHistorikk->height(), *h * 2);
        // The lines get their saved height and the list the rest: a total of 800 with 200 saved
        // gives 600 and 200. The max keeps the list from a negative size when the saved height
        // exceeds the total.
        ui->spltOrdreHistorikk->setSizes({std::max(0, total - *h), *h});
    }
}

void TfrmHistorikk::saveLayout()
{
    Registry reg;
    // The header state is binary, so it is stored as Base64 text, which loadLayout decodes again.
    for (QTableView *v : {ui->dbgOrdreNyDBTableView1, ui->dbgHistorikkOrdrelinjer})
        reg.writeString(kRegKey + QLatin1Char('\\') + v->objectName(), QStringLiteral("Layout"),
                        QString::fromLatin1(v->horizontalHeader()->saveState().toBase64()));
    reg.writeInteger(kRegKey, QStringLiteral("pnlHistorikkOrdrelinjer"),
                     ui->pnlHistorikkOrdrelinjer->height());
}

// The colour rule shared by the list's rows and the tree's headings. The sign of the total is
// tested before the status, so a deleted order (status 6) with a total of -100 is red, not grey. A
// total of zero is coloured by status.
QColor TfrmHistorikk::RowColor(int status, double total)
{
    if (total < 0)
        return QColor(Qt::red);
    switch (status) {
    case 6:
        return QColor(0x80, 0x80, 0x80);
    case 8:
        return QColor(0x00, 0x00, 0xFF);
    case 1:
        return QColor(0x80, 0x80, 0x00);
    default:
        return QColor(Qt::black);
    }
}

void TfrmHistorikk::Find()
{
    Display(sLastFieldModified);
    // When the remembered order is not in the new result, the list starts at its first row.
    // Display can return with qryHistorikk closed, for instance in the line view or with no
    // criteria, hence the test for an active query.
    if (bmLastRec != -1 && !bFoundLastRec && qryHistorikk->isActive())
        qryHistorikk->first();
}

void TfrmHistorikk::Display(const QString &sFieldName, const QString &sValue)
{
    (void)sValue;
    // Everything is closed and emptied before the criteria are read, so each early return below
    // leaves an empty window rather than the result of an earlier search.
    qryHistorikk->close();
    qryOrdreArbeid->close();
    qryOrdrelinje->close();
    ui->dbgOrdreArbeid->clear();
    const bool linjevisning = ui->cbVisOrdrelinje->isChecked();

    const QString regnr = ui->edRegnr->text().trimmed();
    const QString ordrenr = ui->edOrdrenummer->text().trimmed();
    const QString fakturanr = ui->edFakturanr->text().trimmed();
    const QString kundenr = ui->edKundenr->text().trimmed();
    const QString navn = ui->edKundeNavn->text().trimmed();
    const QString poststed = ui->edPoststed->text().trimmed();
    const QString merke = ui->edMerke->text().trimmed();
    const QString modell = ui->edModell->text().trimmed();
    // The condition for this text refers to ol, an alias only the line query has; in the list view
    // the text must count as empty.
    const QString fritekst = linjevisning ? ui->edFritekst->text().trimmed() : QString();
    // The check boxes do not count as criteria: without any text there is no search, so the whole
    // order table is never listed by accident.
    if (regnr.isEmpty() && ordrenr.isEmpty() && fakturanr.isEmpty() && kundenr.isEmpty() &&
        navn.isEmpty() && poststed.isEmpty() && merke.isEmpty() && modell.isEmpty() &&
        fritekst.isEmpty())
        return;

    // The number criteria compare with whole numbers; other text cannot match any order.
    auto number = [](const QString &text, const QString &caption, int &out) {
        bool ok = false;
        // toInt also fails on a number too large for an int, so such input gets the message too.
        // The caller then returns with the queries still closed.
        out = text.toInt(&ok);
        if (!ok)
            showMessage(QStringLiteral("%1 må være et heltall: %2").arg(caption, text));
        return ok;
    };

    QStringList vilkaar;
    QVariantMap params;
    const int regnrLengde = Formater().RegnrLengde;
    if (!regnr.isEmpty()) {
        // The text is matched from the start of the number. At full length it is taken as a
        // registration number alone; at any other length it may also be the start of a chassis
        // number. If RegnrLengde is 7, "AB12345" searches registration numbers only and "AB12"
        // searches both.
        params[QStringLiteral("regnr")] = regnr + QLatin1Char('%');
        vilkaar << (regnr.length() == regnrLengde
                        ? QStringLiteral("o.or_bilregnr like :regnr::citext")
                        : QStringLiteral("(o.or_bilregnr like :regnr::citext or "
                                         "mv.mv_understellsnr like :regnr::citext)"));
    }
    if (!navn.isEmpty()) {
        params[QStringLiteral("navn")] = QLatin1Char('%') + navn + QLatin1Char('%');
        vilkaar << QStringLiteral(
            "(k.ku_navn like :navn::citext or o.or_kunderef like :navn::citext)");
    }
    int n = 0;
    if (!kundenr.isEmpty()) {
        if (!number(kundenr, QStringLiteral("Kundenr."), n))
            return;
        // The number is compared with or_bileier_id, the column kFra joins the customer on, so it
        // selects by the same customer whose name and address the row shows.
        params[QStringLiteral("kundenr")] = n;
        vilkaar << QStringLiteral("o.or_bileier_id = :kundenr");
    }
    if (!ordrenr.isEmpty()) {
        if (!number(ordrenr, QStringLiteral("Ordrenr."), n))
            return;
        params[QStringLiteral("ordrenr")] = n;
        vilkaar << QStringLiteral("o.or_ordrenummer = :ordrenr");
    }
    if (!fakturanr.isEmpty()) {
        if (!number(fakturanr, QStringLiteral("Fakturanr."), n))
            return;
        params[QStringLiteral("fakturanr")] = n;
        vilkaar << QStringLiteral("o.or_fakturanr = :fakturanr");
    }
    // Status 6 is the mark DeleteRecord leaves on a deleted order; such orders are left out unless
    // the box is ticked.
    if (!ui->cbVisSlettet->isChecked())
        vilkaar << QStringLiteral("o.or_status <> 6");
    // Matches the text anywhere in the column, with both sides in upper case so that case does not
    // matter: "vol" is bound as "%VOL%". The column and parameter names are put into the SQL as
    // text and must stay literals from this function; what the user typed travels as a parameter.
    auto contains = [&](const char *name, const QString &value, const char *column) {
        params[QString::fromLatin1(name)] = QLatin1Char('%') + value.toUpper() + QLatin1Char('%');
        vilkaar << QStringLiteral("upper(%1::text) like :%2")
                       .arg(QString::fromLatin1(column), QString::fromLatin1(name));
    };
    if (!merke.isEmpty())
        contains("merke", merke, "bm.bm_navn");
    if (!modell.isEmpty())
        contains("modell", modell, "tg.tg_modellnavn");
    if (!poststed.isEmpty())
        contains("poststed", poststed, "po.po_navn");
    // This range excludes status 6 as well, so while this box is ticked, the box for deleted
    // orders makes no difference.
    if (ui->cbVisTilbudOrdrer->isChecked())
        vilkaar << QStringLiteral("o.or_status between 1 and 2");
    if (!fritekst.isEmpty()) {
        params[QStringLiteral("fritekst")] =
            QLatin1Char('%') + fritekst.toUpper() + QLatin1Char('%');
        // The condition is tested for each order line. A hit in the order's own text brings all
        // its lines, while a hit in a line's name brings that line only.
        vilkaar << QStringLiteral("(upper(ol.ol_navn::text) like :fritekst or "
                                  "upper(o.or_fritekst::text) like :fritekst)");
    }
    // A full-length registration number with deleted orders left out becomes "and o.or_bilregnr
    // like :regnr::citext and o.or_status <> 6".
    const QString where = vilkaar.isEmpty()
                              ? QString()
                              : QStringLiteral("and ") + vilkaar.join(QStringLiteral(" and "));

    if (linjevisning) {
        qryOrdreArbeid->setSlot(QStringLiteral("vilkaar"), where);
        // Parameters of an earlier search are dropped first, since the new conditions may no
        // longer name them.
        qryOrdreArbeid->clearParams();
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            qryOrdreArbeid->setParam(it.key(), it.value());
        qryOrdreArbeid->open();
        fillOrdreArbeid();
        // The line view ends here: the list query stays closed, and sFieldName plays no part in
        // the sorting.
        return;
    }
    qryHistorikk->setSlot(QStringLiteral("vilkaar"), where);
    // The id as second key puts the highest one first among orders with the same value, such as
    // all orders on one car.
    qryHistorikk->setSlot(QStringLiteral("rekkefolge"), QStringLiteral("order by ") +
                                                            orderColumn(sFieldName) +
                                                            QStringLiteral(", o.or_id desc"));
    qryHistorikk->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        qryHistorikk->setParam(it.key(), it.value());
    qryHistorikk->open();
    ui->dbgOrdreNyDBTableView1->resizeColumnsToContents();
    // -1 means that no order has been opened from the list yet. Find reads the outcome to decide
    // whether to go to the first row.
    if (bmLastRec != -1)
        bFoundLastRec = qryHistorikk->locate(QStringLiteral("or_id"), bmLastRec);
    // Opened after the list has found its place, so that the lines are read for the order that
    // ends up current.
    if (!qryOrdrelinje->isActive())
        qryOrdrelinje->open();
    // Puts the grid's selection on the dataset's current record; an empty result has no row to
    // select.
    if (!qryHistorikk->isEmpty())
        ui->dbgOrdreNyDBTableView1->selectRow(qryHistorikk->recNo());
}

void TfrmHistorikk::fillOrdreArbeid()
{
    QTreeWidget *tree = ui->dbgOrdreArbeid;
    tree->clear();
    Dataset &q = *qryOrdreArbeid;
    // The tree is filled in one pass and does not ask for more rows later, so all of them must be
    // fetched before the loop.
    while (q.canFetchMore())
        q.fetchMore(1000);
    Field &gruppe = q.fieldByName(QStringLiteral("GruppeFelt"));
    Field &orId = q.fieldByName(QStringLiteral("or_id"));
    Field &status = q.fieldByName(QStringLiteral("or_status"));
    Field &total = q.fieldByName(QStringLiteral("OrdreSumInklMva"));
    QVector<Field *> linje;
    for (const QString &f : kLinjeKolonner)
        linje << &q.fieldByName(f);
    QTreeWidgetItem *group = nullptr;
    QString last;
    for (int r = 0; r < q.rowCount(); ++r) {
        const QString g = q.valueAt(r, gruppe).toString();
        const QVariant id = q.valueAt(r, orId);
        // A new heading starts whenever the text changes, which is enough only because the query
        // sorts by order. Lines from orders 12, 12 and 9 give two headings, with two lines and
        // one. The test on group makes sure the first row gets a heading even when its text is
        // empty.
        if (!group || g != last) {
            group = new QTreeWidgetItem(tree);
            group->setText(0, g);
            group->setData(0, Qt::UserRole, id);
            // Takes effect only for an item already in a tree, which the constructor call above
            // has seen to.
            group->setFirstColumnSpanned(true);
            group->setForeground(
                0, RowColor(q.valueAt(r, status).toInt(), q.valueAt(r, total).toDouble()));
            last = g;
        }
        auto *item = new QTreeWidgetItem(group);
        item->setData(0, Qt::UserRole, id);
        // Display text rather than raw values, so a field's display format applies in the tree
        // too.
        for (int c = 0; c < linje.size(); ++c)
            item->setText(c, q.displayTextAt(r, *linje[c]));
    }
    // Expanded before the widths are set, because lines under a closed heading would not count in
    // them.
    tree->expandAll();
    for (int c = 0; c < tree->columnCount(); ++c)
        tree->resizeColumnToContents(c);
}

// Switches between the list and the tree, then searches again with the criteria that remain.
// Registration number, make and model exist in both views and carry over; the other fields belong
// to one view.
void TfrmHistorikk::cbVisOrdrelinjeClick()
{
    const bool linjer = ui->cbVisOrdrelinje->isChecked();
    ui->pnlOrdreArbeid->setVisible(linjer);
    ui->pnlOrdreHistorikk->setVisible(!linjer);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->edOrdrenummer, ui->lblOrdrenummer, ui->edFakturanr, ui->lblFakturanr,
             ui->edKundenr, ui->lblKundenr, ui->edKundeNavn, ui->lblKundeNavn, ui->edPoststed,
             ui->lblPoststed})
        w->setVisible(!linjer);
    ui->edFritekst->setVisible(linjer);
    ui->lblFritekst->setVisible(linjer);
    if (linjer) {
        // Display reads these fields whether they are visible or not, so a forgotten text would go
        // on narrowing the search with nothing on screen to show it.
        for (QLineEdit *e :
             {ui->edOrdrenummer, ui->edFakturanr, ui->edKundenr, ui->edKundeNavn, ui->edPoststed})
            e->clear();
    } else {
        // Display already ignores this text in the list view. Clearing it keeps the old text from
        // returning as a criterion the next time the lines are shown.
        ui->edFritekst->clear();
    }
    Find();
}

// The order's free text as a column beside the row, in place of the preview line.
void TfrmHistorikk::cbVisOrdreFritekstClick()
{
    // The text is part of every list search, so showing or hiding it needs no new query. A hidden
    // column is also left out of ExportOrdreliste.
    const int col = d->ordreModel->columnOf(QStringLiteral("PreviewField"));
    if (col >= 0)
        ui->dbgOrdreNyDBTableView1->setColumnHidden(col, !ui->cbVisOrdreFritekst->isChecked());
}

void TfrmHistorikk::showOrdreMenu(const QPoint &pos)
{
    // The caption contains the current row's reference, so the actions are made anew each time;
    // clear() deletes the previous ones, which the menu owns.
    pmHistorikk->clear();
    if (qryHistorikk->isActive() && !qryHistorikk->isEmpty()) {
        const QString ref =
            qryHistorikk->fieldByName(QStringLiteral("or_kunderef")).asString().trimmed();
        QAction *kopier = pmHistorikk->addAction(
            ref.isEmpty() ? QStringLiteral("Kopier Referanse")
                          : QStringLiteral("Kopier Referanse (%1)").arg(ref));
        kopier->setObjectName(QStringLiteral("mnuKopierReferanse"));
        kopier->setEnabled(!ref.isEmpty());
        // The reference is captured by value, so the text copied is the one shown in the menu even
        // if the current row changes meanwhile.
        connect(kopier, &QAction::triggered, this,
                [ref] { QApplication::clipboard()->setText(ref); });
    }
    QAction *eksport = pmHistorikk->addAction(QStringLiteral("Eksporter til Excel"));
    eksport->setObjectName(QStringLiteral("mnuEksporterOrdreliste"));
    connect(eksport, &QAction::triggered, this,
            [this] { guarded([this] { ExportOrdreliste(); }); });
    pmHistorikk->popup(ui->dbgOrdreNyDBTableView1->viewport()->mapToGlobal(pos));
}

void TfrmHistorikk::OpenOrder(int orId, bool fromOrderList)
{
    TOrdreDataModule *om = OrdreDataModule;
    if (!om)
        return;
    TOrdreContext *ctx = om->Context();
    // The order module's question turns the main window's question off; back on on
    // every way out.
    struct AskAgain
    {
        // Null when the order module has no context; the order is then located without any window
        // being shown.
        TOrdreContext *c;
        ~AskAgain()
        {
            if (c)
                c->SetAskQuestion(true);
        }
    } again{ctx};
    // True stops here, before anything is remembered or moved, and the order already in the module
    // stays.
    if (om->SjekkOmOrdreSkalKanselleres())
        return;
    // Only the list sets this, since only the list's search looks for it again. It is kept even if
    // the order cannot be located below.
    if (fromOrderList)
        bmLastRec = orId;
    if (om->LocateOrder(QStringLiteral("Or_Id"), orId) && ctx)
        ctx->ShowOrderWindow();
}

// Deletes the list's current order in one of two ways. From status 2 the row stays in the database
// and is marked with status 6; an offer (status 1) is removed from the tables. Any other status
// below 2 does nothing.
void TfrmHistorikk::DeleteRecord()
{
    TOrdreDataModule *om = OrdreDataModule;
    if (!om || !qryHistorikk->isActive() || qryHistorikk->isEmpty())
        return;
    const int id = qryHistorikk->fieldByName(QStringLiteral("or_id")).asInteger();
    const int status = qryHistorikk->fieldByName(QStringLiteral("or_status")).asInteger();
    // The status shown in the list is passed along for comparison with the stored one, as the list
    // may be old; true ends the deletion.
    if (om->SjekkOppdatertAvAnnenBruker(QString::number(id), status))
        return;
    Connection &c = *Maindatamodule->dbMain;
    if (status >= 2) {
        // Read now: the rule may have been changed at another workstation.
        const bool slette = InnstillLagret(&c).IN_SLETTE_ORDRER().intOr(0) != 0;
        // The password is asked for only when the setting is on. Without a context nobody can be
        // asked, and that counts as a refusal.
        if (slette && !(om->Context() &&
                        om->Context()->SystemPasswordOk(QStringLiteral(" for å slette ordre"))))
            return;
        if (!om->IsOrdreEditable(id, false))
            return;
        const int nummer = qryHistorikk->fieldByName(QStringLiteral("or_ordrenummer")).asInteger();
        if (!askYesNo(QStringLiteral("Vil du slette ordre nr. %1").arg(nummer)))
            return;
        const QString refused = QStringLiteral(
            "Ordren kan ikke slettes fordi den i mellomtiden er endret av en annen bruker");
        // Past this point the status is exactly 2.
        if (status >= 3) {
            showMessage(refused);
            return;
        }
        // The mark and the removal of the appointments are one unit of work, guarded by
        // the status as well: an order effectuated since the check stays.
        {
            platform::Transaction t(c);
            const QSqlQuery q =
                c.exec(QStringLiteral(
                           "update ordre set or_status = 6 where or_id = :id and or_status < 3"),
                       {{QStringLiteral("id"), id}});
            // No affected row means that the order has reached status 3 or higher, or is gone,
            // since the list was read. The new search then shows its present state.
            if (q.numRowsAffected() != 1) {
                t.rollback();
                showMessage(refused);
                Find();
                return;
            }
            // If the appointments cannot be removed, the commit is skipped, so the status mark is
            // not made permanent alone.
            if (om->DoDirectDelete(mtAvtalebok, id))
                t.commit();
        }
        // The inner block has ended the transaction by now, so the search reads the final outcome.
        Find();
    } else if (status == 1) {
        if (!om->IsOrdreEditable(id, false))
            return;
        if (!askYesNo(QStringLiteral("Vil du slette tilbud nr. %1").arg(id)))
            return;
        // The offer's payments, mechanics and lines go together with the offer itself, so no
        // status mark is left to search for afterwards.
        om->DoDirectDelete(
            TMolvexTables(mtBetaling | mtOrdrelinjemekaniker | mtOrdrelinje | mtOrdre), id);
        Find();
    }
}

// Exports the columns visible in the grid, in the model's order even if the user has dragged them
// about. Field and caption are collected in the same pass, so they stay paired when a hidden
// column is skipped.
QString TfrmHistorikk::ExportOrdreliste()
{
    QStringList fields, headers;
    for (int col = 0; col < d->ordreModel->columnCount(); ++col) {
        if (ui->dbgOrdreNyDBTableView1->isColumnHidden(col))
            continue;
        fields << d->ordreModel->fieldAt(col)->name();
        headers << d->ordreFarger->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return writeXlsx(QStringLiteral("Historikk.xlsx"), headers, rowsOf(*qryHistorikk, fields));
}

QString TfrmHistorikk::ExportOrdrelinjer()
{
    // A sheet has no headings between rows, so the group text becomes a first column repeated on
    // every line. It must be put in front of both lists to keep captions above their values.
    QStringList fields = QStringList{QStringLiteral("GruppeFelt")} + kLinjeKolonner;
    QStringList headers = QStringList{QStringLiteral("Ordre")} + kLinjeTitler;
    return writeXlsx(QStringLiteral("HistorikkOrdrelinjer.xlsx"), headers,
                     rowsOf(*qryOrdreArbeid, fields));
}

// Gives the customer of the list's current order. With the list closed or empty, as in the line
// view, or with no customer on the order, kunde keeps its default.
TSmsVindusregel TfrmHistorikk::SmsRegel()
{
    TSmsVindusregel r;
    if (qryHistorikk && qryHistorikk->isActive() && !qryHistorikk->isEmpty()) {
        const QVariant id = qryHistorikk->fieldByName(QStringLiteral("OR_KU_ID")).value();
        if (!id.isNull())
            r.kunde = id.toInt();
    }
    return r;
}
