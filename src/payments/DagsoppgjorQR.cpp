/*
 * Builds two printed reports of the cash settlement: a summary with one line per payment form, and
 * a detailed list of orders and payments by department. The constructors lay out bands whose
 * elements refer to dataset fields by name. VelgX, VelgZ or Velg then loads the figures, and has
 * to come before Vis, which opens the preview and ties the report's lifetime to it. The summary
 * prints figures handed to it through a memory table, while the details fetch theirs from the
 * database. In both, a red subtitle marks an unapproved settlement and a black one an approved
 * settlement.
 */
#include "DagsoppgjorQR.h"

#include "documents/CustomPreview.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"

#include <QMap>
#include <QSqlQuery>

using namespace platform::report;

const char *const kDagsoppgjorXUndertittel =
    "X-rapport. Ikke godkjent bekreftet dagsoppgjør! Endelig dagsoppgjør blir først "
    "tilgjengelig etter bekreftet godkjenning!";

// An invalid time and an empty department are left out together with their lead-in text. The
// employee is tested for null and not for empty, so a null name drops the phrase while an empty
// one keeps it.
QString DagsoppgjorZUndertittel(const QDateTime &tidspunkt, const QString &avdeling, int opId,
                                const QString &ansatt)
{
    QString s = QStringLiteral("Z-rapport. ");
    if (tidspunkt.isValid())
        s += tidspunkt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (!avdeling.isEmpty())
        s += QStringLiteral(". For avdeling: ") + avdeling;
    s += QStringLiteral(" Oppgjørsnummer: ") + QString::number(opId);
    if (!ansatt.isNull())
        s += QStringLiteral(", utført av ") + ansatt;
    return s;
}

// The widths of 25 and 12 characters line up in a fixed-width font, which is why the label in the
// details report uses Courier New. QString::number writes a decimal point whatever the locale:
// 12345 øre becomes 123.45. The closing carriage return separates the lines until Velg converts it
// for display.
QString DagsoppgjorFordelingslinje(const QString &navn, qint64 ore)
{
    const QString sum = QString::number(TilKroner(ore), 'f', 2);
    return Conversions::FyllBlanke(25, QStringLiteral(" "), navn, true) + QStringLiteral(": ") +
           Conversions::FyllBlanke(12, QStringLiteral(" "), sum, false) + QLatin1Char('\r');
}

namespace {

// Follows the default locale's decimal sign but leaves out the thousands separator, so 123456 øre
// reads 1234,56 where the sign is a comma.
QString kr(qint64 ore)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(TilKroner(ore), 'f', 2);
}

// A column of a report: its caption in the column header and its field in `band`.
struct Kolonne
{
    const char *head, *name;
    double x, w;
    bool right;
};
// The name is passed twice, as the element's name and as the field it shows. Captions are decoded
// as UTF-8 because some contain ø, while field names are plain ASCII.
void leggTilKolonner(TfrmGenericReportQR &r, ReportBand *band, std::initializer_list<Kolonne> cols)
{
    for (const Kolonne &c : cols)
        r.addColumn(band, QString::fromLatin1(c.name), QString::fromUtf8(c.head),
                    QString::fromLatin1(c.name), c.x, c.w, c.right);
}

} // namespace

// ---- the summary

TfrmDagsoppgjorQR::TfrmDagsoppgjorQR(QWidget *parent) : TfrmGenericReportQR(parent)
{
    setObjectName(QStringLiteral("frmDagsoppgjorQR"));
    // A child of the report, deleted along with it.
    tblLinjer = new platform::MemoryTable(this);
    tblLinjer->setObjectName(QStringLiteral("tblLinjer"));
    tblLinjer->addField(QStringLiteral("BF_NAVN"), QMetaType(QMetaType::QString), 30);
    // Amounts to the øre where the shop has no number format of its own.
    for (const char *f : {"OPPTALT", "TEORETISK", "DIFFERANSE"})
        tblLinjer->addField(QString::fromLatin1(f), QMetaType(QMetaType::Double))
            .setDisplayFormat(QStringLiteral("0.00"));
    // The fields are defined before the table is opened, and it stays open so that fyll can empty
    // and refill it directly.
    tblLinjer->open();

    Report &r = *qrReport;
    r.title = QStringLiteral("Dagsoppgjør");
    qrlblTitle->text = QStringLiteral("Dagsoppgjør");
    // The subtitle wraps in a box of its own: starting at 10.5 with a height of 11 it ends at
    // 21.5, inside the title band's 24.
    qrlblSubTitle->rect = QRectF(0, 10.5, 190, 11);
    qrlblSubTitle->wordWrap = true;
    qrlblSubTitle->font.setPointSize(10);
    qrlblSubTitle->alignment = Qt::AlignLeft | Qt::AlignTop;
    qrbTitle->height = 24;
    // The detail dataset is found by name, so this string and the one given to setDataset must be
    // the same.
    r.detailDataset = QStringLiteral("tblLinjer");
    r.setDataset(QStringLiteral("tblLinjer"), tblLinjer);

    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    // Each column starts 2 after the one before it ends: 62 + 35 is 97, and the next starts at 99.
    // The last ends at 171, where the line above the totals also stops.
    leggTilKolonner(*this, detail,
                    {{"Betalingsform", "BF_NAVN", 0, 60, false},
                     {"Opptalt beløp", "OPPTALT", 62, 35, true},
                     {"Teoretisk beløp", "TEORETISK", 99, 35, true},
                     {"Differanse", "DIFFERANSE", 136, 35, true}});
    m_summary = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 38);
    auto *strek = addElement(m_summary, ReportElement::Line, QString(),
                             QRectF(QPointF(62, 0.5), QPointF(171, 0.5)));
    strek->penWidth = 0.2;
    auto *sum = addElement(m_summary, ReportElement::Label, QStringLiteral("qrlblSum"),
                           QRectF(0, 1, 60, 5));
    sum->text = QStringLiteral("Sum:");
    sum->font.setBold(true);
    // Positions and widths repeat those of the detail columns so that the totals stand under them;
    // a change to one list must be made in the other.
    for (const Kolonne &c :
         {Kolonne{"", "OPPTALT", 62, 35, true}, Kolonne{"", "TEORETISK", 99, 35, true},
          Kolonne{"", "DIFFERANSE", 136, 35, true}}) {
        auto *e = addElement(m_summary, ReportElement::Expr,
                             QStringLiteral("qrexprSum") + QString::fromLatin1(c.name),
                             QRectF(c.x, 1, c.w, 5));
        e->expression = QStringLiteral("SUM(%1)").arg(QString::fromLatin1(c.name));
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
        e->format = QStringLiteral("0.00");
        e->font.setBold(true);
    }
    // Adds a caption and an empty value label on one row and returns the value label. It is kept
    // in a member because the amount is not known until fyll runs.
    auto belop = [this](const QString &navn, const QString &tekst, double y) {
        auto *lbl = addElement(m_summary, ReportElement::Label, QStringLiteral("qrlbl") + navn,
                               QRectF(0, y, 90, 5));
        lbl->text = tekst;
        auto *v = addElement(m_summary, ReportElement::Label, QStringLiteral("qrlblVerdi") + navn,
                             QRectF(99, y, 35, 5));
        v->alignment = Qt::AlignRight | Qt::AlignVCenter;
        return v;
    };
    m_uttak =
        belop(QStringLiteral("Uttak"), QStringLiteral("Sum kontantuttak i.h.t. kvitteringer:"), 10);
    m_bank = belop(QStringLiteral("Bank"), QStringLiteral("Sum innskudd bank:"), 16);
    m_ib = belop(QStringLiteral("IB"), QStringLiteral("Inngående kontant beholdning"), 22);
    m_ub = belop(QStringLiteral("UB"), QStringLiteral("Utgående kontant beholdning:"), 28);

    // The form for keeping the day's cash book by hand.
    qrbManuell = addBand(BandType::Summary, QStringLiteral("qrbManuell"), 70);
    // Hidden until VisManuell turns it on, so the ordinary summary prints without this form.
    qrbManuell->visible = false;
    auto *dato = addElement(qrbManuell, ReportElement::Label, QStringLiteral("qrlblManDato"),
                            QRectF(0, 4, 60, 6));
    dato->text = QStringLiteral("Dato:");
    dato->font.setBold(true);
    auto *kol1 = addElement(qrbManuell, ReportElement::Label, QStringLiteral("qrlblManKredit"),
                            QRectF(80, 12, 40, 6));
    kol1->text = QStringLiteral("Kredit");
    kol1->alignment = Qt::AlignRight | Qt::AlignVCenter;
    auto *kol2 = addElement(qrbManuell, ReportElement::Label, QStringLiteral("qrlblManDebet"),
                            QRectF(125, 12, 40, 6));
    kol2->text = QStringLiteral("Debet");
    kol2->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Rows are 8 apart with boxes 7 high. The six rows start at 19 and the last at 59, ending at
    // 66, so they fit the band's 70; a seventh would end at 74 and need a taller band.
    double y = 19;
    int n = 0;
    for (const char *t : {"Kontant beh. morgen", "Dagssalg iflg. kassa", "Andre innb. iflg. bilag",
                          "Utbet. iflg. bilag", "Kassebeholdning kveld", "Sum:"}) {
        auto *l = addElement(qrbManuell, ReportElement::Label,
                             QStringLiteral("qrlblMan%1").arg(n++), QRectF(0, y, 75, 6));
        l->text = QString::fromUtf8(t);
        auto *rute = addElement(qrbManuell, ReportElement::Rect, QString(), QRectF(80, y, 85, 7));
        rute->penWidth = 0.2;
        // The box runs from 80 to 165, and 122.5 is its middle, which divides it between the
        // Kredit and Debet headings.
        auto *skille = addElement(qrbManuell, ReportElement::Line, QString(),
                                  QRectF(QPointF(122.5, y), QPointF(122.5, y + 7)));
        skille->penWidth = 0.2;
        y += 8;
    }
}

TfrmDagsoppgjorQR::~TfrmDagsoppgjorQR() = default;

// Shared by VelgX and VelgZ. Emptying the table first lets the same report be filled again without
// the old lines adding to the sums.
void TfrmDagsoppgjorQR::fyll(const Tall &tall)
{
    tblLinjer->emptyTable();
    for (const TDagsoppgjorLinje &l : tall.linjer) {
        tblLinjer->append();
        tblLinjer->fieldByName(QStringLiteral("BF_NAVN")).setValue(l.navn);
        tblLinjer->fieldByName(QStringLiteral("OPPTALT")).setAsFloat(TilKroner(l.opptalt));
        tblLinjer->fieldByName(QStringLiteral("TEORETISK")).setAsFloat(TilKroner(l.teoretisk));
        // Subtracted in whole øre and then converted, so the difference has no rounding noise.
        // Counted 1000.00 against registered 1010.50 is 100000 - 101050 = -1050 øre, shown as
        // -10.50: negative means less was counted than registered.
        tblLinjer->fieldByName(QStringLiteral("DIFFERANSE"))
            .setAsFloat(TilKroner(l.opptalt - l.teoretisk));
        tblLinjer->post();
    }
    // Appending leaves the table on its last row, so it is moved back to the start before the
    // report reads it.
    tblLinjer->first();
    m_uttak->text = kr(tall.uttak);
    m_bank->text = kr(tall.bank);
    m_ib->text = kr(tall.ib);
    m_ub->text = kr(tall.ub);
}

// Sets both text and colour, as VelgZ does, so a report can change from one kind to the other
// without keeping traces of the first.
void TfrmDagsoppgjorQR::VelgX(const Tall &tall)
{
    fyll(tall);
    qrlblSubTitle->text = QString::fromUtf8(kDagsoppgjorXUndertittel);
    qrlblSubTitle->color = Qt::red;
}

void TfrmDagsoppgjorQR::VelgZ(const Tall &tall, const QString &undertittel)
{
    fyll(tall);
    qrlblSubTitle->text = undertittel;
    qrlblSubTitle->color = Qt::black;
}

void TfrmDagsoppgjorQR::VisManuell(bool vis)
{
    qrbManuell->visible = vis;
}

TfrmCustomPreview *TfrmDagsoppgjorQR::Vis()
{
    TfrmCustomPreview *p = Preview();
    // Once the preview is destroyed the report deletes itself, so it must be created with new and
    // not be used after the preview has closed. Without a preview nothing is connected, and the
    // report remains the caller's to delete.
    if (p)
        connect(p, &QObject::destroyed, this, &QObject::deleteLater);
    return p;
}

// ---- the details

namespace {

// The till payments of the selection, one row each with its invoiced order; an order
// with one payment prints that payment's form on its own line, one with more lists them
// below it. {{betaling}} says which payments.
const char *kOrdrerSql = R"(select t.*,
  case when t.antall < 2 then t.be_bf_navn else '' end as bf_navn,
  case when t.nr = 1 then t.ordresum else 0 end as ordresum_andel
from (select o.or_id, o.or_fakturadato, o.or_fakturanr, k.ku_navn as kunde,
  o.or_bilregnr as regnr,
  coalesce(o.or_sum_inkl_mva, 0) + coalesce(o.or_sum_oreavr, 0) as ordresum,
  sum(be.be_belop) over (partition by o.or_id) as betalt, a.an_navn as selger,
  o.or_fra_av_ku_id as lager, coalesce(o.or_ra_id, 0) as ra_id,
  bf.bf_navn::text as be_bf_navn, be.be_id, be.be_dato, be.be_belop,
  count(*) over (partition by o.or_id) as antall,
  row_number() over (partition by o.or_id order by be.be_id) as nr
from ordre o
join betaling be on be.be_or_id = o.or_id and (be.be_bf_id < 7 or be.be_bf_id > 99)
  and be.be_belop <> 0
left join betalingsform bf on bf.bf_id = be.be_bf_id
left join kunde k on k.ku_id = o.or_ku_id
left join ansatt a on a.an_id = o.or_an_id
where o.or_status in (4, 5) and (:ra::int = 0 or o.or_ra_id = :ra::int)
{{betaling}}) t
order by t.ra_id, t.or_fakturadato, t.or_id, t.be_id)";

} // namespace

TfrmDagsoppgjorDetaljer::TfrmDagsoppgjorDetaljer(platform::Connection &db, QWidget *parent)
    : TfrmGenericReportQR(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmDagsoppgjorDetaljer"));
    qryOrdrer = new platform::Query(&db, this);
    qryOrdrer->setObjectName(QStringLiteral("qryOrdrer"));
    // The query gives one row per payment, with order figures from window functions. An order of
    // 1000 paid by 600 and 400 gives two rows, each with ordresum 1000, betalt 1000 and antall 2.
    // ordresum_andel is 1000 on the first row and 0 on the second, so a sum over the rows counts
    // the order once. betalt covers the payments the conditions let through, not the rest of what
    // was paid on the order.
    qryOrdrer->setSql(QString::fromUtf8(kOrdrerSql));
    qryOrdrer->setReadOnly(true);
    qrlblSubTitle->rect = QRectF(0, 10.5, 190, 11);
    qrlblSubTitle->wordWrap = true;
    qrlblSubTitle->font.setPointSize(10);
    qrlblSubTitle->alignment = Qt::AlignLeft | Qt::AlignTop;
    qrbTitle->height = 24;

    Report &r = *qrReport;
    r.detailDataset = QStringLiteral("qryOrdrer");
    r.setDataset(QStringLiteral("qryOrdrer"), qryOrdrer);
    // Bands refer to groups by their position in this list: the department pushed here is 0 and
    // the order pushed next is 1. Swapping them would attach the header and footer below to the
    // wrong group. The query sorts by department first, so the rows of a department stand
    // together.
    auto grp = std::make_unique<ReportGroup>();
    grp->name = QStringLiteral("qrgAvdeling");
    grp->expression = QStringLiteral("RA_ID");
    r.groups.push_back(std::move(grp));

    auto ordre = std::make_unique<ReportGroup>();
    ordre->name = QStringLiteral("qrgOrdre");
    ordre->expression = QStringLiteral("OR_ID");
    r.groups.push_back(std::move(ordre));
    // The order is printed as a group header and not as a detail line, so it appears once however
    // many payment rows it has.
    ReportBand *linje = addBand(BandType::GroupHeader, QStringLiteral("qrbOrdre"), 5);
    linje->group = 1;
    leggTilKolonner(*this, linje,
                    {{"Dato", "OR_FAKTURADATO", 0, 18, false},
                     {"Fakturanr.", "OR_FAKTURANR", 19, 17, false},
                     {"Kunde", "KUNDE", 37, 42, false},
                     {"Regnr", "REGNR", 80, 17, false},
                     {"Ordresum", "ORDRESUM", 98, 20, true},
                     {"Betalt", "BETALT", 119, 20, true},
                     {"Selger", "SELGER", 141, 20, false},
                     {"Lager", "LAGER", 161, 9, true}});
    auto *form = addElement(linje, ReportElement::DataField, QStringLiteral("qrdbtBF_NAVN"),
                            QRectF(172, 0, 22, 5));
    form->expression = QStringLiteral("BF_NAVN");
    // The payments of an order paid in more than one go.
    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbBetaling"), 4.5);
    detail->printWhen = QStringLiteral("ANTALL > 1");
    struct Bet
    {
        const char *name;
        double x, w;
    };
    for (const Bet &b :
         {Bet{"BE_DATO", 37, 30}, Bet{"BE_BF_NAVN", 68, 30}, Bet{"BE_BELOP", 119, 20}}) {
        auto *e = addElement(detail, ReportElement::DataField,
                             QStringLiteral("qrdbt") + QString::fromLatin1(b.name),
                             QRectF(b.x, 0, b.w, 4.5));
        e->expression = QString::fromLatin1(b.name);
        e->font.setItalic(true);
        // The position 119 identifies the amount, which is right-aligned under the Betalt column.
        // Moving that field means changing this test as well.
        if (b.x == 119)
            e->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    ReportBand *footer = addBand(BandType::GroupFooter, QStringLiteral("qrbAvdelingFooter"), 7);
    footer->group = 0;
    m_summary = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 40);
    // The department footer and the report summary get the same line and the same two totals. At
    // 98 and 119, with a width of 20, these stand under the Ordresum and Betalt columns.
    for (auto *band : {footer, m_summary}) {
        auto *strek = addElement(band, ReportElement::Line, QString(),
                                 QRectF(QPointF(98, 0.5), QPointF(139, 0.5)));
        strek->penWidth = 0.2;
        // Each order's total counts once; the paid sum is that of the payments.
        for (const char *f : {"ORDRESUM_ANDEL", "BE_BELOP"}) {
            const QString navn = QString::fromLatin1(f);
            auto *e =
                addElement(band, ReportElement::Expr, QStringLiteral("qrexprSum") + navn,
                           QRectF(navn == QLatin1String("ORDRESUM_ANDEL") ? 98 : 119, 1, 20, 5));
            e->expression = QStringLiteral("SUM(%1)").arg(navn);
            e->alignment = Qt::AlignRight | Qt::AlignVCenter;
            e->format = QStringLiteral("0.00");
            e->font.setBold(true);
        }
    }
    // Positioned here with a provisional size; Velg sets the width and height once it knows how
    // many lines the text has.
    m_lblBetalingsform =
        addElement(m_summary, ReportElement::Label, QStringLiteral("qrlblFordelingBetalingsform"),
                   QRectF(0, 9, 120, 30));
    m_lblBetalingsform->font = QFont(QStringLiteral("Courier New"), 9);
    m_lblBetalingsform->wordWrap = true;
    m_lblBetalingsform->alignment = Qt::AlignLeft | Qt::AlignTop;
}

TfrmDagsoppgjorDetaljer::~TfrmDagsoppgjorDetaljer() = default;

// With opId 0 it selects the unsettled payments by the same conditions as
// TDagsoppgjor::Kassebetalinger, otherwise those of one approved settlement. The order query is
// opened first, then the text below the list is built: the payment forms from a query of their
// own, the article groups from the orders just read.
void TfrmDagsoppgjorDetaljer::Velg(int opId, int raId, const QString &undertittel)
{
    qryOrdrer->close();
    // Removes a settlement number left by an earlier call, which the condition for unsettled
    // payments has no parameter for.
    qryOrdrer->clearParams();
    qryOrdrer->setParam(QStringLiteral("ra"), raId);
    // This condition goes into two queries, the order list and the distribution per payment form,
    // so both must use the aliases o and be. Sharing it keeps the two on the same selection.
    QString betaling;
    if (opId == 0) {
        betaling = QStringLiteral("  and (o.or_op_id is null or coalesce(be.be_op_id, 0) = 0)");
    } else {
        // Payments that came before settlements were numbered carry -1.
        betaling = QStringLiteral("  and (be.be_op_id = :nr or (be.be_op_id = -1 and "
                                  "o.or_op_id = :nr))");
        qryOrdrer->setParam(QStringLiteral("nr"), opId);
    }
    qryOrdrer->setSlot(QStringLiteral("betaling"), betaling);
    qryOrdrer->open();
    for (const char *f : {"ORDRESUM", "BETALT", "BE_BELOP"})
        qryOrdrer->fieldByName(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral("0.00"));
    qrlblTitle->text =
        opId == 0 ? QStringLiteral("Salg dette oppgjør") : QStringLiteral("Dagsoppgjør");
    qrReport->title = qrlblTitle->text;
    qrlblSubTitle->text = undertittel;
    qrlblSubTitle->color = opId == 0 ? QColor(Qt::red) : QColor(Qt::black);

    // The distribution per payment form, from the same payments.
    QSqlQuery q = m_db.exec(
        QStringLiteral("select bf.bf_navn, sum(be.be_belop::numeric) from betaling be "
                       "join ordre o on o.or_id = be.be_or_id "
                       "join betalingsform bf on bf.bf_id = be.be_bf_id "
                       "where o.or_status in (4, 5) and (be.be_bf_id < 7 or be.be_bf_id > 99) "
                       "  and (:ra::int = 0 or o.or_ra_id = :ra::int) ") +
            betaling + QStringLiteral(" group by bf.bf_id, bf.bf_navn order by bf.bf_id"),
        opId == 0 ? QVariantMap{{QStringLiteral("ra"), raId}}
                  : QVariantMap{{QStringLiteral("ra"), raId}, {QStringLiteral("nr"), opId}});
    // The stored texts keep carriage returns as separators; the copy made for the label is the one
    // that gets line feeds.
    m_betalingsform = QStringLiteral("Fordeling pr. betalingsform:\r");
    // Counts text lines for the label's height, starting with the heading just added.
    int linjer = 1;
    while (q.next()) {
        m_betalingsform +=
            DagsoppgjorFordelingslinje(q.value(0).toString(), TilOre(q.value(1).toDouble()));
        ++linjer;
    }

    // The distribution per article group of the report's orders, whatever part of them
    // the till took.
    // An order with several payments stands more than once; "any" counts it once.
    const platform::Field &orId = qryOrdrer->fieldByName(QStringLiteral("OR_ID"));
    QVector<int> ider;
    // Taken from the result already opened, so the distribution covers the orders listed in the
    // report and cannot pick up one settled in the meantime.
    for (int row = 0; row < qryOrdrer->rowCount(); ++row)
        ider.append(qryOrdrer->valueAt(row, orId).toInt());
    const QString ordrer = DagsoppgjorIdListe(ider);
    // Adds up whole orders in three parts: article lines, workshop materials and rounding. Two
    // delivered at 100 with 10 percent discount give 2 * 100 * 90 / 100 = 180 before VAT. The VAT
    // factor is 1 when the order is free of VAT or the line's code is 0. Lines whose article or
    // group is missing gather under an empty name. rekke keeps the article groups ahead of the two
    // fixed lines, and parts that round to zero are dropped.
    QSqlQuery g = m_db.exec(QStringLiteral(R"(select navn, sum(belop) from (
  select coalesce(vg.vg_navn::text, '') as navn, 1 as rekke,
    (coalesce(ol.ol_levert, 0) * coalesce(ol.ol_pris, 0)
      * (100 - coalesce(ol.ol_rabattprosent, 0)) / 100
      * case when o.or_mvaberegnes = 0 or ol.ol_mvakode = 0 then 1
             else 1 + o.or_mvasats / 100 end)::numeric as belop
  from ordre o join ordrelinje ol on ol.ol_or_id = o.or_id
  left join vare va on va.va_id = ol.ol_va_id
  left join varegruppe vg on vg.vg_id = va.va_vg_id
  where o.or_id = any(:ordrer::int[])
  union all
  select 'Verkstedmateriell', 2, (o.or_arbeid
      * case when o.or_mvaberegnes = 0 then 1 else 1 + o.or_mvasats / 100 end)::numeric
  from ordre o where o.or_id = any(:ordrer::int[])
  union all
  select 'Øreavrunding', 3, coalesce(o.or_sum_oreavr, 0)::numeric
  from ordre o where o.or_id = any(:ordrer::int[])) d
group by navn, rekke
having round(sum(belop), 2) <> 0
order by rekke, navn)"),
                            {{QStringLiteral("ordrer"), ordrer}});
    m_varegruppe = QStringLiteral("Fordeling pr. varegruppe:\r");
    while (g.next()) {
        m_varegruppe +=
            DagsoppgjorFordelingslinje(g.value(0).toString(), TilOre(g.value(1).toDouble()));
        ++linjer;
    }
    // Room for what the loops did not count: two blank lines, the second heading and the wrapped
    // note. Three forms and four groups give 1 + 3 + 4 + 5 = 13 lines.
    linjer += 5;
    QString vist = m_betalingsform + QStringLiteral("\r") + m_varegruppe + QStringLiteral("\r") +
                   QStringLiteral("NB! totalen pr. varegruppe viser totalen for alle ordrer som "
                                  "enten er gjort opp helt eller delvis kontant/kort! Summen vil "
                                  "altså kunne avvike fra sum kontante betalinger dersom deler av "
                                  "bilag er gjort opp via f.eks. bank!");
    vist.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lblBetalingsform->text = vist;
    m_lblBetalingsform->rect.setWidth(190);
    m_lblBetalingsform->rect.setHeight(4.2 * linjer);
    // The band grows with the text so that long distributions stay inside it. For 13 lines the
    // label is 54.6 high and, starting at 9, ends at 63.6; the band is 64.6.
    m_summary->height = 10 + 4.2 * linjer;
    // Back to the first row, where printing is to begin.
    qryOrdrer->first();
}

TfrmCustomPreview *TfrmDagsoppgjorDetaljer::Vis()
{
    TfrmCustomPreview *p = Preview();
    // The same lifetime rule as for the summary: closing the preview deletes this report, and
    // qryOrdrer with it as its child.
    if (p)
        connect(p, &QObject::destroyed, this, &QObject::deleteLater);
    return p;
}
