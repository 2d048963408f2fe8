/*
 * Lists orders that are not yet invoiced in a window with two linked grids, the orders above and
 * the lines of the focused order below. The boxes and combos are read into a selection, which is
 * turned into a SQL condition plus bound parameters and put into the list query on each fetch.
 * Opening, printing, exporting and deleting then work on that fetched list: the first two and the
 * single delete use its current row, the marked delete uses the grid's selection. A delete is
 * followed by a new fetch. One window exists at a time, reached through a global pointer that the
 * constructor sets and the destructor clears.
 */
#include "frmOrdreIkkeFakturert.h"

#include "documents/CustomPreview.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Installasjon.h"
#include "foundation/LoginSettings.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreContext.h"
#include "orders/OrdreDataModule.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/xlsx.h"
#include "shared/frmOrdreSok.h"
#include "ui_frmOrdreIkkeFakturert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>

// Set by the constructor and cleared by the destructor, so a null value means that the next call
// of the menu action must create the window.
TfrmOrdreIkkeFakturert *frmOrdreIkkeFakturert = nullptr;

using namespace platform;

namespace {

// Captions hold Norwegian letters such as "å" and are read as UTF-8. Field names go through
// fromLatin1 instead, which is enough because they are plain ASCII.
QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// Root of the stored layouts: the object name of each grid is appended as a subkey, so renaming a
// grid loses its saved layout.
const QString kRegKey = QStringLiteral("Windows\\frmOrdreIkkeFakturert");

// The make comes from the vehicle register, else from the vehicles registered by hand.
// The appointment columns are those of the order's earliest appointment.
const char *kListeSql =
    "o.or_id, o.or_ordrenummer, o.or_dato, o.or_status, k.ku_navn, k.ku_adresse1, "
    "o.or_bilregnr, "
    "coalesce((select bm.bm_navn from motorvogn mv "
    "  join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id "
    "  join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode "
    "  where mv.mv_regnr = o.or_bilregnr limit 1), "
    " (select bm.bm_navn from motorvogn_manuell mom join bilmerke bm on bm.bm_id = mom.mom_merke "
    "  where mom.mom_regnr = o.or_bilregnr limit 1), '')::text as Merke, "
    "(select min(ab.ab_fra) from avtalebok ab where ab.ab_or_id = o.or_id) as Avtalestart, "
    "an.an_navn as Selger, o.or_kunderef, "
    "(select l.ku_navn from kunde l where l.ku_id = o.or_fra_av_ku_id) as Lager, "
    "ra.ra_navn as Avdeling, "
    "coalesce((select vk.ordresumvarekost from vordrevarekost vk where vk.or_id = o.or_id), 0) "
    "  as Varekost, "
    "o.or_arbeid, "
    "coalesce(t.ordresumdelereksmva, 0) as SumDeler, "
    "coalesce(t.ordresumarbeideksmva, 0) as SumArbeid, "
    "coalesce(o.or_sum_mvapliktig, 0) + coalesce(o.or_sum_mvafritt, 0) as SumOrdre, "
    "coalesce((select ab.ab_farge from avtalebok ab where ab.ab_or_id = o.or_id "
    "  order by ab.ab_fra, ab.ab_id limit 1), 0) as Farge, "
    "'Tilbud fritekst: ' || left(coalesce(o.or_tilbudfritekst, ''), 250) || E'\\n\\n' || "
    "'Ordrefritekst: ' || left(coalesce(o.or_fritekst, ''), 250) as PreviewField";

// Left joins throughout, so an order without customer, salesperson, department, terms or totals
// still gets its row. The conditions built by IkkeFakturertVilkaar refer to the aliases o and bt,
// which must therefore keep their names.
const char *kFraSql = "from ordre o "
                      "left join kunde k on k.ku_id = o.or_ku_id "
                      "left join ansatt an on an.an_id = o.or_an_id "
                      "left join regnskapsavdeling ra on ra.ra_id = o.or_ra_id "
                      "left join betalingsbetingelse bt on bt.bt_id = o.or_bt_id "
                      "left join vordretotal t on t.or_id = o.or_id";

// Pairs a dataset field with its caption. The position in the array is also the column number,
// because fields and captions are split into two parallel lists.
struct Kolonne
{
    const char *felt;
    const char *tittel;
};
// The names must match the column names and aliases of kListeSql. Farge is listed but kept hidden,
// and PreviewField is shown only while its box is ticked.
const Kolonne kKolonner[] = {
    {"or_id", "Tilbudsnr."},
    {"or_ordrenummer", "Ordrenr."},
    {"or_dato", "Ordredato"},
    {"ku_navn", "Kunde"},
    {"ku_adresse1", "Adresse"},
    {"or_bilregnr", "Reg.nr"},
    {"Merke", "Merke"},
    {"Avtalestart", "Avtaledato/starttid"},
    {"Selger", "Selger"},
    {"or_kunderef", "Kunderef"},
    {"Lager", "Lager"},
    {"Avdeling", "Avdeling"},
    {"Varekost", "Varekost"},
    {"or_arbeid", "Verks.materiell"},
    {"SumDeler", "Sum deler"},
    {"SumArbeid", "Sum arbeid"},
    {"SumOrdre", "Sum ordre"},
    {"Farge", "Farge"},
    {"PreviewField", "Tilbud/ordrefritekst"},
};

// These are columns of ordrelinje, which is read with "select *", so a column renamed in the table
// has to be renamed here too.
const Kolonne kLinjer[] = {
    {"ol_linjenr", "Linjenr."}, {"ol_va_id", "Varenummer"},  {"ol_navn", "Varenavn"},
    {"ol_bestilt", "Bestilt"},  {"ol_levert", "Levert"},     {"ol_enhet", "Enhet"},
    {"ol_pris", "Pris"},        {"ol_rabattprosent", "Rabatt %"}, {"ol_nettopris", "Nettopris"},
    {"ol_kostpris", "Kostpris"},
};

// Captions over a dataset model, and the rows in the colour of their appointment.
class ListeModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Indexed by column number, so it must have the same order as the columns given to the source
    // model; a section beyond its end falls back to the source model's own header.
    QStringList captions;
    Dataset *ds = nullptr; // null: no colours
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < captions.size())
            return captions[section];
        return QIdentityProxyModel::headerData(section, o, role);
    }
    // Only the background role is answered here, and only when a dataset is set; text, alignment
    // and the rest pass straight through to the source model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::BackgroundRole || !ds)
            return QIdentityProxyModel::data(index, role);
        // This runs while the grid paints, and an exception must not escape into Qt's event
        // handling. A failed read simply leaves the row uncoloured.
        try {
            Field *farge = ds->findField(QStringLiteral("Farge"));
            if (!farge)
                return {};
            // The value is read by row number, as each painted row needs its own colour and not
            // that of the dataset's current row.
            const int v = ds->valueAt(mapToSource(index).row(), *farge).toInt();
            // The query delivers 0 for an order without an appointment, so such rows keep the
            // grid's normal background.
            if (v > 0)
                return Conversions::ColorFromValue(v);
        } catch (const std::exception &) {
        }
        return {};
    }
};

// Takes the first folder that is set, in the order program path, private path, home directory, so
// the result is usable even with nothing configured.
QString installasjonsmappe()
{
    QString folder = Installasjon().ProgramPath;
    if (folder.isEmpty())
        folder = Installasjon().PrivPath;
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

} // namespace

// Returns a text starting with "and" that fits after "where true", and puts the values into params
// under the names used as placeholders. The status range is settled in steps where a later step
// may overrule an earlier one, so their order matters.
QString IkkeFakturertVilkaar(const TIkkeFakturertUtvalg &u, QVariantMap &params)
{
    // 1-3: the range of statuses.
    int fra = -10, til = -10;
    // Starting range: orders ticked gives 2 to 2, internal orders alone in the centrally run mode
    // 1 to 2, and everything else 1 to 3. The steps below widen or narrow it.
    if (u.visOrdrer) {
        fra = 2;
        til = 2;
    } else if (u.internordrer && u.sentralstyrt) {
        fra = 1;
        til = 2;
    } else {
        fra = 1;
        til = 3;
    }
    // A ticked box counts only while it is enabled, since disabling a box leaves its tick in
    // place.
    const bool tilbud = u.visTilbud && u.tilbudAktiv;
    // This lowers the start only when orders are shown, as the other branches already begin at 1.
    // Orders and quotes together thus give 1 to 2.
    if (tilbud || (u.internordrer && u.visTilbud))
        fra = 1;
    // Quotes without orders narrow the range to 1 to 1, whatever the starting range was.
    if (tilbud && !u.visOrdrer) {
        fra = 1;
        til = 1;
    }
    // With orders ticked, the end is raised to 3 and the start kept: orders plus effectuated gives
    // 2 to 3, and with quotes as well 1 to 3. Effectuated alone gives 3 to 3.
    if (u.visEffektuerte && u.effektuerteAktiv) {
        til = 3;
        if (!u.visOrdrer) {
            fra = 3;
            til = 3;
        }
    }
    QStringList v;
    params[QStringLiteral("fra")] = fra;
    params[QStringLiteral("til")] = til;
    v << QStringLiteral("o.or_status between :fra and :til");
    // 4: internal orders.
    if (u.internordrer && u.visOrdrer) {
    } else if (u.internordrer) {
        // Reached only when orders are not ticked. With both boxes ticked no condition is added,
        // and internal and ordinary orders are listed together.
        v << QStringLiteral("o.or_internfaktura = 1");
    } else {
        // A null flag counts as not internal, so such orders stay in the ordinary list.
        v << QStringLiteral("coalesce(o.or_internfaktura, 0) = 0");
    }
    // 5: cash and credit by the terms' days of credit.
    int kreditt = -1;
    // Both boxes ticked, or neither, leaves "> -1", which every non-negative number of days
    // passes. Cash alone becomes "= 0" and credit alone "> 0", so terms of 14 days pass the credit
    // test and fail the cash test.
    QString op = QStringLiteral(">");
    if (u.kontant && !u.kreditt) {
        kreditt = 0;
        op = QStringLiteral("=");
    } else if (u.kreditt && !u.kontant) {
        kreditt = 0;
    }
    params[QStringLiteral("kredittdager")] = kreditt;
    // An order without payment terms has no days of credit and is counted as 0, that is as cash.
    // Only the operator is pasted into the text; the number is bound.
    v << QStringLiteral("coalesce(bt.bt_dagerkreditt, 0) %1 :kredittdager").arg(op);
    // 6: old quotes and web orders.
    if (u.gamleTilbud)
        v << QStringLiteral("o.or_dato < statement_timestamp()::timestamp - interval '1 day'");
    // From here on a parameter is added only together with its clause, so that the bound names
    // always match the placeholders in the text. The column is upper-cased because the bound value
    // is in capitals.
    if (u.nettordre) {
        params[QStringLiteral("nettordre")] = QStringLiteral("NETTORDRE");
        v << QStringLiteral("upper(o.or_tovriksystemid::text) = :nettordre");
    }
    // 7: salesperson, accounting department, appointment colour.
    if (u.selger > 0) {
        params[QStringLiteral("selger")] = u.selger;
        v << QStringLiteral("o.or_an_id = :selger");
    }
    if (u.avdeling > 0) {
        params[QStringLiteral("avdeling")] = u.avdeling;
        // Orders with no department are included whichever department is chosen.
        v << QStringLiteral("(o.or_ra_id is null or o.or_ra_id = :avdeling)");
    }
    // The value -1 means all colours. The test accepts an order if any of its appointments has the
    // colour, while the row is painted in the colour of the earliest one, so a matching row can
    // show another colour.
    if (u.farge != -1) {
        params[QStringLiteral("farge")] = u.farge;
        v << QStringLiteral(
            "exists (select 1 from avtalebok af where af.ab_or_id = o.or_id and af.ab_farge = "
            ":farge)");
    }
    // The status and credit conditions are always present, so the joined list is never empty and
    // the leading "and" always has something to follow it.
    return QStringLiteral("and ") + v.join(QStringLiteral(" and "));
}

// Deletes in one transaction by giving the order status 6 and removing its payments, line
// mechanics and appointments. Avvist means that the order was not found or has a status that may
// not be deleted, Feilet that the removal failed and all was rolled back. The caller must fetch
// the list again to see the result.
TIkkeFakturertSletting SlettIkkeFakturertOrdre(TOrdreDataModule &om, int orId, bool kunTilbud)
{
    Connection &c = *Maindatamodule->dbMain;
    Transaction t(c);
    // The row is locked before its status is tested, so no other session can change the status
    // between the test and the update.
    QSqlQuery q = c.exec(
        QStringLiteral("select or_status, or_ordrenummer from ordre where or_id = :id for update"),
        {{QStringLiteral("id"), orId}});
    if (!q.next())
        return TIkkeFakturertSletting::Avvist;
    const int status = q.value(0).toInt();
    // A quote may lack an order number; the message then shows its id instead.
    const QString nummer = q.value(1).isNull() ? QString::number(orId) : q.value(1).toString();
    // Status 1 can always be deleted, status 2 only when kunTilbud is false. An order with status
    // 2 is thus refused in the centrally run mode, and status 3 is refused in both.
    if (!(status == 1 || (status == 2 && !kunTilbud))) {
        // Rolling back first releases the row lock, so it is not held while the user reads the
        // message.
        t.rollback();
        showMessage(QStringLiteral("Kan ikke slette ordrenummer: ") + nummer +
                    QStringLiteral("! Det er kun tilbud og ordrer som kan slettes!"));
        return TIkkeFakturertSletting::Avvist;
    }
    // Status 6 lies outside every range built by IkkeFakturertVilkaar, which stay within 1 to 3,
    // so the order disappears from the list at the next fetch.
    c.exec(QStringLiteral("update ordre set or_status = 6 where or_id = :id"),
           {{QStringLiteral("id"), orId}});
    // Lines and header stay: the order is no longer below status 3.
    if (!om.DoDirectDelete(TMolvexTables(mtBetaling | mtOrdrelinjemekaniker | mtAvtalebok),
                           orId)) {
        // Undoes the status change too, so the order remains as it was before the attempt.
        t.rollback();
        return TIkkeFakturertSletting::Feilet;
    }
    t.commit();
    return TIkkeFakturertSletting::Slettet;
}

// ---------------------------------------------------------------- the print

TfrmOrdreIkkeFakturertQR::TfrmOrdreIkkeFakturertQR(Query &liste, QWidget *parent)
    : TfrmGenericReportQR(parent)
{
    using namespace platform::report;
    setObjectName(QStringLiteral("frmOrdreIkkeFakturertQR"));
    Report &r = *qrReport;
    r.title = L("Ordrer som ikke er fakturert");
    qrlblTitle->text = r.title;
    qrlblSubTitle->text = QString();
    // The name must be the same as the one the dataset is registered under on the next line, since
    // that is how the detail band finds its rows.
    r.detailDataset = QStringLiteral("qryOrders");
    // The report is given the window's own query and not a copy. The query must outlive the
    // report, and its current row can have moved when the report is done.
    r.setDataset(QStringLiteral("qryOrders"), &liste);

    // One printed column: caption, field, left edge and width, and whether it is totalled in the
    // summary band.
    struct Col
    {
        const char *head, *field;
        double x, w;
        bool sum;
    };
    // Each column starts one unit after the previous one ends, for example 0 + 13 and then 14. The
    // last ends at 256 + 21 = 277, which is where the horizontal lines stop, so a changed width
    // means moving all columns to its right.
    static const Col cols[] = {
        {"Ordrenr.", "or_ordrenummer", 0, 13, false},
        {"Ordredato", "or_dato", 14, 18, false},
        {"Kunde", "ku_navn", 33, 34, false},
        {"Adresse", "ku_adresse1", 68, 30, false},
        {"Reg.nr.", "or_bilregnr", 99, 15, false},
        {"Avtaledato/tid", "Avtalestart", 115, 28, false},
        {"Selger", "Selger", 144, 24, false},
        {"Verks.matr.", "or_arbeid", 169, 20, true},
        {"Sum arbeid", "SumArbeid", 190, 21, true},
        {"Sum deler", "SumDeler", 212, 21, true},
        {"Sum ordre", "SumOrdre", 234, 21, true},
        {"Varekost", "Varekost", 256, 21, true},
    };
    r.layout.setOrientation(QPageLayout::Landscape);
    // Landscape: the frame's lines run across the wider page.
    for (ReportBand *b : {qrbTitle, qrbColHeader, qrbPageFooter})
        for (auto &e : b->elements)
            if (e->kind == ReportElement::Line)
                e->rect.setRight(277);
    // moveLeft shifts an element without changing its width, which places the inherited header and
    // footer texts on the wider page.
    qrApplicationName->rect.moveLeft(217);
    qrsysDatoOgTid->rect.moveLeft(202);
    qrsysSidenr->rect.moveLeft(123.5);
    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    for (const Col &c : cols) {
        ReportElement *e = addColumn(detail, QString::fromLatin1(c.field), L(c.head),
                                     QString::fromLatin1(c.field), c.x, c.w, c.sum);
        if (qstrcmp(c.field, "or_dato") == 0)
            e->format = QStringLiteral("dd.MM.yyyy");
        if (qstrcmp(c.field, "Avtalestart") == 0)
            e->format = QStringLiteral("dd.MM.yyyy hh:mm"); // empty without an appointment
        if (c.sum)
            e->format = QStringLiteral("#,##0.00");
    }
    ReportBand *total = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 8);
    // The rule runs from 169, the left edge of the first totalled column, to the right edge at
    // 277.
    auto *strek = addElement(total, ReportElement::Line, QString(),
                             QRectF(QPointF(169, 0.5), QPointF(277, 0.5)));
    strek->penWidth = 0.2;
    // The label takes the place of the Selger column, 144 to 168, just left of the first total.
    auto *lbl = addElement(total, ReportElement::Label, QStringLiteral("qrlblSum"),
                           QRectF(144, 1, 24, 5));
    lbl->text = QStringLiteral("Sum:");
    lbl->font.setBold(true);
    for (const Col &c : cols) {
        if (!c.sum)
            continue;
        // Reuses the left edge and width of the detail column, so each total stands right below
        // its figures. For or_arbeid the expression becomes "SUM(or_arbeid)".
        auto *s = addElement(total, ReportElement::Expr,
                             QStringLiteral("qrexprSum") + QString::fromLatin1(c.field),
                             QRectF(c.x, 1, c.w, 5));
        s->expression = QStringLiteral("SUM(%1)").arg(QString::fromLatin1(c.field));
        s->format = QStringLiteral("#,##0.00");
        s->alignment = Qt::AlignRight | Qt::AlignVCenter;
        s->font.setBold(true);
    }
}

TfrmOrdreIkkeFakturertQR::~TfrmOrdreIkkeFakturertQR() = default;

void TfrmOrdreIkkeFakturertQR::Execute()
{
    Preview();
}

// ---------------------------------------------------------------- the window

TfrmOrdreIkkeFakturert::TfrmOrdreIkkeFakturert(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmOrdreIkkeFakturert)
{
    // Registered before anything else is built; the menu action relies on this and does not keep
    // the result of new.
    frmOrdreIkkeFakturert = this;
    ui->setupUi(clientArea());
    setWindowTitle(L("Ordrer som ikke er fakturert"));
    lblTitle()->setText(windowTitle());
    // Without a data module the connection is null. The window and its queries are still created,
    // so the code below must not use the connection directly.
    Connection *c = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;

    qryOrders = new Query(c, this);
    qryOrders->setObjectName(QStringLiteral("qryOrders"));
    qryOrders->setReadOnly(true);
    // The {{vilkaar}} slot is filled at each fetch, and "where true" lets its text begin with
    // "and". Quotes without an order number are sorted by their id among the numbered orders.
    qryOrders->setSqlLines({QStringLiteral("select ") + QString::fromLatin1(kListeSql),
                            QString::fromLatin1(kFraSql), QStringLiteral("where true"),
                            QStringLiteral("{{vilkaar}}"),
                            QStringLiteral("order by coalesce(o.or_ordrenummer, o.or_id) desc")});
    for (const char *f : {"Varekost", "or_arbeid", "SumDeler", "SumArbeid", "SumOrdre"})
        qryOrders->declareField(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral(",0.00"));
    qryOrders->declareField(QStringLiteral("Avtalestart"))
        .setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm"));
    qryOrders->declareField(QStringLiteral("or_dato"))
        .setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dsOrders = new DataSource(qryOrders, this);
    dsourceMain = dsOrders;
    PKFieldName = QStringLiteral("or_id");

    qryOrdrelinjer = new Query(c, this);
    qryOrdrelinjer->setObjectName(QStringLiteral("qryOrdrelinjer"));
    qryOrdrelinjer->setReadOnly(true);
    qryOrdrelinjer->setSql(
        QStringLiteral("select * from ordrelinje where ol_or_id = :or_id order by ol_linjenr"));
    // The parameter :or_id has the same name as the key field of the order list, which is the
    // master here.
    qryOrdrelinjer->setMasterSource(dsOrders);
    dsOrdrelinjer = new DataSource(qryOrdrelinjer, this);

    QStringList felt, titler;
    for (const Kolonne &k : kKolonner) {
        felt << QString::fromLatin1(k.felt);
        titler << L(k.tittel);
    }
    m_model = new DatasetModel(dsOrders, this);
    m_model->setColumns(felt);
    // The grid shows this proxy on top of the dataset model. It is an identity proxy, so row and
    // column numbers are the same in both, and the code below can use the grid's numbers directly
    // on m_model and the other way round.
    auto *liste = new ListeModel(this);
    liste->captions = titler;
    liste->ds = qryOrders;
    liste->setSourceModel(m_model);
    ui->dbgOrders->setModel(liste);
    ui->dbgOrders->verticalHeader()->hide();
    ui->dbgOrders->setColumnHidden(m_model->columnOf(QStringLiteral("Farge")), true);

    felt.clear();
    titler.clear();
    for (const Kolonne &k : kLinjer) {
        felt << QString::fromLatin1(k.felt);
        titler << L(k.tittel);
    }
    m_linjeModel = new DatasetModel(dsOrdrelinjer, this);
    m_linjeModel->setColumns(felt);
    auto *linjer = new ListeModel(this);
    linjer->captions = titler;
    // The dataset pointer is left null here, so the order lines are never coloured.
    linjer->setSourceModel(m_linjeModel);
    ui->dbgOrdrelinjer->setModel(linjer);
    // The lines follow the focused order: their columns fit what they show.
    QTableView *linjeGrid = ui->dbgOrdrelinjer;
    // The grid is both the context and the captured pointer, so the connection ends with the grid
    // and does not go through the form's ui pointer, which is deleted earlier than the models.
    connect(m_linjeModel, &QAbstractItemModel::modelReset, linjeGrid,
            [linjeGrid] { linjeGrid->resizeColumnsToContents(); });
    ui->dbgOrdrelinjer->verticalHeader()->hide();
    ui->spltOrdre->setStretchFactor(0, 3);
    ui->spltOrdre->setStretchFactor(1, 1);

    // The grid moves the list's current row; the lines follow.
    connect(ui->dbgOrders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                guarded([&] {
                    // The index is invalid when the grid loses its current row, as when the list
                    // is reset; the dataset is then left alone, but the buttons are still updated.
                    if (cur.isValid())
                        m_model->setCurrentRow(cur.row());
                    oppdaterKnapper();
                });
            });
    // Needed besides the current row, because the delete entry of the pop-up menu depends on the
    // selection, which can change while the current row stays.
    connect(ui->dbgOrders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { oppdaterKnapper(); });
    connect(ui->dbgOrders, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        guarded([&] {
            // btnVisOrdreClick takes the id from the current row, so that row is set first.
            if (i.isValid())
                m_model->setCurrentRow(i.row());
            btnVisOrdreClick();
        });
    });
    ui->dbgOrders->installEventFilter(this);

    connect(ui->btnHentData, &QPushButton::clicked, this,
            [this] { guarded([this] { btnHentDataClick(); }); });
    connect(ui->btnVisOrdre, &QPushButton::clicked, this,
            [this] { guarded([this] { btnVisOrdreClick(); }); });
    connect(ui->btnSkrivUt, &QPushButton::clicked, this,
            [this] { guarded([this] { btnSkrivUtClick(); }); });
    // A change of the boxes, the salesperson or the department fetches again.
    for (QCheckBox *b : {ui->cbVisOrdrer, ui->cbVisTilbud, ui->cbVisEffektuert, ui->cbInternordrer,
                         ui->cbKontant, ui->cbKreditt})
        connect(b, &QCheckBox::clicked, this, [this] {
            // The enabled states go first because Utvalg reads them along with the ticks. The
            // signal is clicked, which setChecked does not emit, so boxes set from code cause no
            // fetch.
            guarded([this] {
                oppdaterAktivering();
                btnHentDataClick();
            });
        });
    for (QComboBox *b : {ui->lcSelger, ui->lcAvdeling})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            // Filling the combos also changes their index, and the flag keeps that from starting a
            // fetch. The appointment type combo is not connected here, so its choice takes effect
            // at the next fetch.
            if (!m_fyller)
                guarded([this] { btnHentDataClick(); });
        });
    // Only shows or hides a column already fetched, so no new query is needed.
    connect(ui->cbVisFritekst, &QCheckBox::toggled, this, [this] { visFritekst(); });

    pmOrders = new QMenu(this);
    pmOrders->setObjectName(QStringLiteral("pmOrders"));
    QAction *eksport = pmOrders->addAction(QStringLiteral("Eksporter til Excel"));
    eksport->setObjectName(QStringLiteral("mnuEksporterTilExcel"));
    connect(eksport, &QAction::triggered, this,
            [this] { guarded([this] { EksporterTilExcel(); }); });
    // The caption follows the same mode flag that SlettMerkede passes on as kunTilbud: with it
    // set, only quotes can be deleted.
    QAction *slett = pmOrders->addAction(Driftsmodus().UlmaroStyrt
                                             ? L("Slett merkede tilbud...")
                                             : L("Slett merkede poster..."));
    slett->setObjectName(QStringLiteral("mnuSlettMerkede"));
    connect(slett, &QAction::triggered, this, [this] { guarded([this] { SlettMerkede(); }); });
    connect(ui->dbgOrders, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        guarded([&] {
            // Brings the delete entry up to date with the selection before the menu is shown.
            oppdaterKnapper();
            pmOrders->popup(ui->dbgOrders->viewport()->mapToGlobal(p));
        });
    });

    if (Driftsmodus().UlmaroStyrt) {
        ui->cbVisEffektuert->setChecked(false);
        ui->cbVisEffektuert->setVisible(false);
    }
    fillLists();
    visFritekst();
    oppdaterAktivering();
    oppdaterKnapper();

    setObjectName(QStringLiteral("frmOrdreIkkeFakturert"));
    FormCreate();
    // Comes last, because a header state can only be restored once the models have given the grids
    // their columns.
    loadLayout();
}

TfrmOrdreIkkeFakturert::~TfrmOrdreIkkeFakturert()
{
    // The datasets close as the children go: nothing of the form may follow them then.
    QObject::disconnect(ui->dbgOrders->selectionModel(), nullptr, this, nullptr);
    // An exception leaving a destructor would end the program, so it is stopped here. The layout
    // is saved before ui is deleted, since it is read from the grids.
    try {
        saveLayout();
    } catch (...) {
        // A registry that cannot be written costs the layout only.
    }
    if (frmOrdreIkkeFakturert == this)
        frmOrdreIkkeFakturert = nullptr;
    delete ui;
}

void TfrmOrdreIkkeFakturert::fillLists()
{
    // The scope guard clears the flag on every way out, including the early return without a
    // database.
    m_fyller = true;
    auto guard = qScopeGuard([this] { m_fyller = false; });
    for (QComboBox *b : {ui->lcSelger, ui->lcAvdeling, ui->lcAvtaletyper})
        b->clear();
    // The first entries mean no filter and are added before the database check, so the combos have
    // a valid choice even when nothing can be read. Salesperson and department use 0 for this, the
    // appointment colour -1, matching the tests in IkkeFakturertVilkaar.
    ui->lcSelger->addItem(QString(), 0);
    ui->lcAvdeling->addItem(QString(), 0);
    ui->lcAvtaletyper->addItem(QStringLiteral("Alle"), -1);
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return;
    Connection &c = *Maindatamodule->dbMain;
    try {
        QSqlQuery q = c.exec(QStringLiteral("select an_id, an_navn from ansatt order by an_navn"));
        while (q.next())
            ui->lcSelger->addItem(q.value(1).toString(), q.value(0).toInt());
        q = c.exec(QStringLiteral("select ra_id, ra_navn from regnskapsavdeling order by ra_navn"));
        while (q.next())
            ui->lcAvdeling->addItem(q.value(1).toString(), q.value(0).toInt());
        q = c.exec(QStringLiteral("select af_fargekode, af_beskrivelse || ' (' || af_fargenavn || "
                                  "')' from avtalefarger order by af_sortering"));
        while (q.next())
            ui->lcAvtaletyper->addItem(q.value(1).toString(), q.value(0).toInt());
    } catch (const Error &) {
        // Lists that cannot be read leave the filters at "all".
    }
}

// Takes a snapshot of the controls, so that the SQL can be built without the window. The
// restriction to old quotes has no control and is set by btnHentDataClick.
TIkkeFakturertUtvalg TfrmOrdreIkkeFakturert::Utvalg() const
{
    TIkkeFakturertUtvalg u;
    u.visOrdrer = ui->cbVisOrdrer->isChecked();
    u.visTilbud = ui->cbVisTilbud->isChecked();
    u.tilbudAktiv = ui->cbVisTilbud->isEnabled();
    u.visEffektuerte = ui->cbVisEffektuert->isChecked();
    u.effektuerteAktiv = ui->cbVisEffektuert->isEnabled();
    u.internordrer = ui->cbInternordrer->isChecked();
    u.kontant = ui->cbKontant->isChecked();
    u.kreditt = ui->cbKreditt->isChecked();
    u.sentralstyrt = Driftsmodus().UlmaroStyrt;
    u.nettordre = bDoNettordreSok;
    u.selger = ui->lcSelger->currentData().toInt();
    u.avdeling = ui->lcAvdeling->currentData().toInt();
    const QVariant farge = ui->lcAvtaletyper->currentData();
    // A combo with no current entry gives an invalid value, which toInt would turn into 0 and thus
    // into a colour filter; it is mapped to -1, all colours, instead.
    u.farge = farge.isValid() ? farge.toInt() : -1;
    return u;
}

void TfrmOrdreIkkeFakturert::oppdaterAktivering()
{
    // Internal orders without ordinary ones disable the quote and effectuated boxes. Their ticks
    // remain and count again once the boxes are enabled.
    const bool av = ui->cbInternordrer->isChecked() && !ui->cbVisOrdrer->isChecked();
    ui->cbVisEffektuert->setEnabled(!av);
    ui->cbVisTilbud->setEnabled(!av);
}

bool TfrmOrdreIkkeFakturert::harRader() const
{
    return qryOrders->isActive() && !qryOrders->isEmpty();
}

void TfrmOrdreIkkeFakturert::oppdaterKnapper()
{
    const bool ordre =
        harRader() && qryOrders->fieldByName(QStringLiteral("or_id")).asInteger() > 0;
    ui->btnVisOrdre->setEnabled(ordre);
    ui->btnSkrivUt->setEnabled(ordre);
    // The selection signals are connected before the menu is created, so the menu may still be
    // missing when this runs.
    if (QAction *a = pmOrders ? pmOrders->findChild<QAction *>(QStringLiteral("mnuSlettMerkede"))
                              : nullptr)
        a->setEnabled(harRader() && ui->dbgOrders->selectionModel()->hasSelection());
}

void TfrmOrdreIkkeFakturert::visFritekst()
{
    const int col = m_model->columnOf(QStringLiteral("PreviewField"));
    // The column number is negative when the model does not have the column, and then there is
    // nothing to hide.
    if (col >= 0)
        ui->dbgOrders->setColumnHidden(col, !ui->cbVisFritekst->isChecked());
}

// Rebuilds the condition, reopens both queries and brings grid, buttons and the main window's
// Delete in line with the new rows. With fraTilbudsteller set, only orders dated more than one day
// back are included.
void TfrmOrdreIkkeFakturert::btnHentDataClick(bool fraTilbudsteller)
{
    TIkkeFakturertUtvalg u = Utvalg();
    u.gamleTilbud = fraTilbudsteller;
    // The web order search applies to one fetch only: Utvalg has just copied the flag, and
    // clearing it makes the next fetch an ordinary one.
    bDoNettordreSok = false;
    QVariantMap params;
    const QString vilkaar = IkkeFakturertVilkaar(u, params);
    // The lines depend on the order list, so they are closed before it and opened after it.
    qryOrdrelinjer->close();
    qryOrders->close();
    qryOrders->setSlot(QStringLiteral("vilkaar"), vilkaar);
    // The set of placeholders varies with the filters. Without clearing, a salesperson bound in
    // the last fetch would remain although the new text has no :selger.
    qryOrders->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        qryOrders->setParam(it.key(), it.value());
    qryOrders->open();
    qryOrdrelinjer->open();
    // The grid's columns are made again with the dataset's fields.
    ui->dbgOrders->setColumnHidden(m_model->columnOf(QStringLiteral("Farge")), true);
    visFritekst();
    ui->dbgOrders->resizeColumnsToContents();
    const int fritekst = m_model->columnOf(QStringLiteral("PreviewField"));
    // The free text can hold 250 characters from each of two fields, so its column is limited to
    // 400 pixels to keep the others in reach.
    if (fritekst >= 0 && ui->dbgOrders->columnWidth(fritekst) > 400)
        ui->dbgOrders->setColumnWidth(fritekst, 400);
    ui->dbgOrdrelinjer->resizeColumnsToContents();
    // recNo is used as a grid row, counted from 0. Selecting it makes the grid and the dataset
    // agree on the current order.
    if (harRader())
        ui->dbgOrders->selectRow(qryOrders->recNo());
    oppdaterKnapper();
    meldSletting();
    if (isVisible())
        ui->dbgOrders->setFocus();
}

// The main window's Delete follows the list: enabled only while it holds rows.
void TfrmOrdreIkkeFakturert::meldSletting()
{
    TGenericHost *h = genericHost();
    // Only the active dock window may set the state; otherwise a fetch in the background would
    // change Delete for another window.
    if (h && Hovedvindu && Hovedvindu->AktivtDokkvindu() == this)
        h->TakeOverDelete(harRader());
}

void TfrmOrdreIkkeFakturert::BindOwnCommands(TGenericHost &host)
{
    // Reports the state directly, without the test for the active window that meldSletting makes.
    host.TakeOverDelete(harRader());
}

void TfrmOrdreIkkeFakturert::showEvent(QShowEvent *event)
{
    TfrmGeneric::showEvent(event);
    // With an empty list the fetch button is the useful starting point; after a fetch the focus
    // goes to the grid instead.
    if (!harRader())
        ui->btnHentData->setFocus();
}

void TfrmOrdreIkkeFakturert::btnVisOrdreClick()
{
    if (!harRader()) {
        showMessage(L("Det er ingen ordre å vise"));
        return;
    }
    TOrdreDataModule *om = OrdreDataModule;
    if (!om)
        return;
    const int id = qryOrders->fieldByName(QStringLiteral("or_id")).asInteger();
    if (id <= 0)
        return;
    // The order window is shown only if the order was found, so a row deleted since the fetch
    // opens nothing.
    if (om->LocateOrder(QStringLiteral("Or_Id"), id) && om->Context())
        om->Context()->ShowOrderWindow();
}

void TfrmOrdreIkkeFakturert::btnSkrivUtClick()
{
    if (!harRader())
        return;
    // The report runs through the same query as the grid, so the row is remembered here and set
    // again afterwards.
    const int rad = qryOrders->recNo();
    TfrmOrdreIkkeFakturertQR qr(*qryOrders);
    // When set, the callback receives the finished report in place of the normal preview.
    if (onPreview)
        onPreview(qr);
    else
        qr.Execute();
    if (harRader() && rad >= 0 && rad < qryOrders->rowCount())
        m_model->setCurrentRow(rad);
}

QString TfrmOrdreIkkeFakturert::EksporterTilExcel()
{
    // The file name is fixed, so each export goes to the same path.
    const QString path = QDir(installasjonsmappe()).filePath(QStringLiteral("search_result.xlsx"));
    XlsxSheet sheet(path);
    QStringList titler;
    QList<int> kolonner;
    // The cast holds because the constructor gave this grid a ListeModel.
    auto *liste = static_cast<ListeModel *>(ui->dbgOrders->model());
    // Exports the columns visible in the grid, in the order of kKolonner and not in an order the
    // user may have dragged them to.
    for (int col = 0; col < m_model->columnCount(); ++col) {
        if (ui->dbgOrders->isColumnHidden(col))
            continue;
        kolonner << col;
        titler << liste->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    sheet.header(titler);
    if (qryOrders->isActive()) {
        // rowCount covers only the rows fetched so far, so the rest are brought in first, 1000 at
        // a time.
        while (qryOrders->canFetchMore())
            qryOrders->fetchMore(1000);
        for (int r = 0; r < qryOrders->rowCount(); ++r)
            for (int i = 0; i < kolonner.size(); ++i) {
                Field *f = m_model->fieldAt(kolonner[i]);
                // Row 0 holds the captions, hence r + 1. Hidden columns leave no gap: with only
                // Farge hidden, PreviewField is column 18 in the model but goes to column 17 in
                // the sheet.
                sheet.cell(r + 1, i, qryOrders->valueAt(r, *f), qryOrders->displayTextAt(r, *f));
            }
    }
    // The file has to be finished before another program is asked to open it.
    sheet.close();
    launcher().openDocument(path);
    return path;
}

void TfrmOrdreIkkeFakturert::SlettMerkede()
{
    TOrdreDataModule *om = OrdreDataModule;
    if (!om || !harRader())
        return;
    QList<int> ider;
    // The ids are collected up front, as row numbers lose their meaning once the list is fetched
    // again.
    Field &idFelt = qryOrders->fieldByName(QStringLiteral("or_id"));
    for (const QModelIndex &i : ui->dbgOrders->selectionModel()->selectedRows())
        ider << qryOrders->valueAt(i.row(), idFelt).toInt();
    if (ider.isEmpty())
        return;
    if (!askYesNo(L("Er du sikker på at du vil slette de merkede postene?")))
        return;
    {
        // The guard restores the cursor at the end of this block, before the new fetch, and also
        // if a delete throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Each order has its own transaction, so one that is refused does not undo or stop the
        // others.
        for (int id : ider)
            SlettIkkeFakturertOrdre(*om, id, Driftsmodus().UlmaroStyrt);
    }
    btnHentDataClick();
}

void TfrmOrdreIkkeFakturert::DeleteRecord()
{
    TOrdreDataModule *om = OrdreDataModule;
    if (!om || !harRader())
        return;
    // Works on the current row only, unlike SlettMerkede. The id is read before the question is
    // asked, so the answer applies to the order that was current at that moment.
    const int id = qryOrders->fieldByName(QStringLiteral("or_id")).asInteger();
    if (!askYesNo(QStringLiteral("Vil du slette ordren(e) ?")))
        return;
    SlettIkkeFakturertOrdre(*om, id, Driftsmodus().UlmaroStyrt);
    btnHentDataClick();
}

bool TfrmOrdreIkkeFakturert::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->dbgOrders && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both keys are tested because Qt reports the numeric keypad's Enter separately from
        // Return. Returning true keeps the grid from handling the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { btnVisOrdreClick(); });
            return true;
        }
        // The list's own delete removes the marked rows as the pop-up does.
        if (key == Qt::Key_Delete) {
            guarded([this] { SlettMerkede(); });
            return true;
        }
    }
    return TfrmGeneric::eventFilter(watched, event);
}

void TfrmOrdreIkkeFakturert::loadLayout()
{
    Registry reg;
    // A grid without a stored value keeps its default header. The state is binary and is kept as
    // base64 text, so it is decoded before use.
    for (QTableView *v : {ui->dbgOrders, ui->dbgOrdrelinjer})
        if (const auto state = reg.readString(kRegKey + QLatin1Char('\\') + v->objectName(),
                                              QStringLiteral("Layout")))
            v->horizontalHeader()->restoreState(QByteArray::fromBase64(state->toLatin1()));
    // The colour stays hidden whatever the stored layout says.
    ui->dbgOrders->setColumnHidden(m_model->columnOf(QStringLiteral("Farge")), true);
    visFritekst();
}

void TfrmOrdreIkkeFakturert::saveLayout()
{
    Registry reg;
    // Key, value name and encoding must stay the same as in loadLayout, or the saved state is not
    // found again.
    for (QTableView *v : {ui->dbgOrders, ui->dbgOrdrelinjer})
        reg.writeString(kRegKey + QLatin1Char('\\') + v->objectName(), QStringLiteral("Layout"),
                        QString::fromLatin1(v->horizontalHeader()->saveState().toBase64()));
}

// This and the following accessors give out widgets owned by the form, for the menu action and
// others outside the class. The pointers are valid only as long as the window exists.
QCheckBox *TfrmOrdreIkkeFakturert::cbVisOrdrer() const
{
    return ui->cbVisOrdrer;
}
QCheckBox *TfrmOrdreIkkeFakturert::cbVisTilbud() const
{
    return ui->cbVisTilbud;
}
QCheckBox *TfrmOrdreIkkeFakturert::cbVisEffektuert() const
{
    return ui->cbVisEffektuert;
}
QCheckBox *TfrmOrdreIkkeFakturert::cbInternordrer() const
{
    return ui->cbInternordrer;
}
QCheckBox *TfrmOrdreIkkeFakturert::cbKontant() const
{
    return ui->cbKontant;
}
QCheckBox *TfrmOrdreIkkeFakturert::cbKreditt() const
{
    return ui->cbKreditt;
}
QCheckBox *TfrmOrdreIkkeFakturert::cbVisFritekst() const
{
    return ui->cbVisFritekst;
}
QComboBox *TfrmOrdreIkkeFakturert::lcSelger() const
{
    return ui->lcSelger;
}
QComboBox *TfrmOrdreIkkeFakturert::lcAvdeling() const
{
    return ui->lcAvdeling;
}
QComboBox *TfrmOrdreIkkeFakturert::lcAvtaletyper() const
{
    return ui->lcAvtaletyper;
}
QTableView *TfrmOrdreIkkeFakturert::dbgOrders() const
{
    return ui->dbgOrders;
}
QTableView *TfrmOrdreIkkeFakturert::dbgOrdrelinjer() const
{
    return ui->dbgOrdrelinjer;
}
QPushButton *TfrmOrdreIkkeFakturert::btnHentData() const
{
    return ui->btnHentData;
}
QPushButton *TfrmOrdreIkkeFakturert::btnVisOrdre() const
{
    return ui->btnVisOrdre;
}
QPushButton *TfrmOrdreIkkeFakturert::btnSkrivUt() const
{
    return ui->btnSkrivUt;
}

// ---------------------------------------------------------------- the main window's action

void actiOrdreIkkeFakturertExecute()
{
    // The constructor stores the new window in the global pointer, which is why the result is not
    // kept and the pointer can be used right after.
    if (!frmOrdreIkkeFakturert)
        new TfrmOrdreIkkeFakturert(nullptr);
    TfrmOrdreIkkeFakturert &w = *frmOrdreIkkeFakturert;
    w.Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    TfrmOrdreSok::THusket &h = TfrmOrdreSok::Husket();
    // Sets the boxes for one kind of search. setChecked does not trigger the fetch connected to
    // clicked, so the enabled states are set here by the same rule as in oppdaterAktivering.
    // Ticking both cash and credit means no filter on terms.
    auto preset = [&w](bool ordrer, bool tilbud, bool intern) {
        w.cbVisOrdrer()->setChecked(ordrer);
        w.cbVisTilbud()->setChecked(tilbud);
        w.cbInternordrer()->setChecked(intern);
        w.cbVisEffektuert()->setChecked(false);
        w.cbKontant()->setChecked(true);
        w.cbKreditt()->setChecked(true);
        w.cbVisTilbud()->setEnabled(!(intern && !ordrer));
        w.cbVisEffektuert()->setEnabled(!(intern && !ordrer));
    };
    bool tilbudsteller = false;
    // At most one remembered search is used per call, tried in the order internal, quotes, web
    // orders. Its flag is cleared at once so that the next opening does not repeat it.
    if (h.bDoInternordreSok) {
        h.bDoInternordreSok = false;
        preset(false, false, true);
    } else if (h.bDoTilbudSok) {
        h.bDoTilbudSok = false;
        // Gives status 1 to 1, and tilbudsteller adds the condition that the quote is more than
        // one day old.
        preset(false, true, false);
        tilbudsteller = true;
    } else if (h.bDoNettordreSok) {
        h.bDoNettordreSok = false;
        preset(true, false, false);
        // Read and cleared by the fetch below, so it must be set before that call.
        w.bDoNettordreSok = true;
    }
    // With no remembered search the boxes keep their present ticks, and the list is simply fetched
    // again.
    w.btnHentDataClick(tilbudsteller);
}
