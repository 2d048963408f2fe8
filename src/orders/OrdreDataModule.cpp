/*
 * Keeps one order open in tblOrdre with its cached lines, totals and details, and holds the rules
 * for finding, creating, recalculating, paying and leaving it. LocateOrder or NyOrdre makes an
 * order current; the open and data-change handlers load what belongs to it and end in CalcTotals.
 * That method fills m_totals and memOrdreTotal, from which the calculated header fields and the
 * stored sums are taken. Prev_Or_Id tells whether the order has changed, and bCalcingTotals stops
 * a recalculation inside itself. SjekkOmOrdreSkalKanselleres guards unstored edits before the
 * module moves on.
 */
#include "OrdreDataModule.h"

#include "OrdreHode.h"
#include "OrdreKunde.h"
#include "OrdreStatusTekst.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <tuple>

using namespace platform;

// The constructor does not set this pointer; whoever creates the module does. The destructor
// clears it when it points to the module being destroyed.
TOrdreDataModule *OrdreDataModule = nullptr;

namespace {

const QString kOppdatertAvAnnen = QStringLiteral(
    "Denne posten er oppdatert av en annen bruker i mellomtiden, dine endringer vil bli "
    "forkastet, og den andre brukeren sine endringer vil vises!");
const QString kIkkeEndres =
    QStringLiteral("Ordren er effektuert, fakturert eller slettet og kan ikke endres");

// The header; the last line is the one LocateOrder sets. Full joins of the original
// reach no other rows here, since the last line keeps one order.
const char *kOrdreSql =
    R"(select ordre.*, bt_dagerkreditt antdager_kreditt, lb_navn or_lb_navn, an_navn or_an_navn, mot_info motorvogntillegg, ra_navn avdelingsnavn
from ordre
left join betalingsbetingelse on or_bt_id = bt_id
left join leveringsbetingelse on or_lb_id = lb_id
left join ansatt on or_an_id = an_id
left join regnskapsavdeling on or_ra_id = ra_id
left join motorvogn_tillegg on or_bilregnr = mot_regnr
where or_id = :or_id)";

// Columns of the header statement that are not written back.
const QStringList kOrdreReadOnly = {
    QStringLiteral("antdager_kreditt"), QStringLiteral("or_lb_navn"),
    QStringLiteral("or_an_navn"),       QStringLiteral("motorvogntillegg"),
    QStringLiteral("avdelingsnavn"),    QStringLiteral("or_ekstern_id"),
    QStringLiteral("or_an_id_fullfort")};

// The lines with their article, stock and group. Outer joins: a line whose article has
// no stock row in the department or no group is still a line of the order, shown and
// counted as the totals views count it. What the department's open orders hold of an
// article is summed once per article of the order, not once per line: a collective
// invoice holds the free-text article on every heading. The slot narrows the reserving
// orders to status 2 in a centrally managed installation.
const char *kOrdrelinjeSql = R"(select o3.*
from (select ol.*, ol.ol_ob_id ol_objekt, bh.bh_antall, bh.bh_lokasjon, pr.pr_beskrivelse ol_prosjekt,
        {{varekolonner}}, o.or_fra_av_ku_id,
        row_number() over (order by ol.ol_id) linjeteller,
        count(*) over () antalllinjer,
        coalesce(io.iordre, 0) iordre
      from ordrelinje ol
      join ordre o on o.or_id = ol.ol_or_id
      left join vare va on va.va_id = ol.ol_va_id
      left join varegruppe vg on vg.vg_id = va.va_vg_id
      left join beholdning bh on bh.bh_va_id = ol.ol_va_id and bh.bh_av_ku_id = :or_fra_av_ku_id
      left join prosjekt pr on pr.pr_id = ol.ol_pr_id
      left join {{iordre}} io on io.ol_va_id = ol.ol_va_id
     where ol.ol_or_id = :or_id) o3
order by o3.ol_linjenr, o3.ol_id)";

} // namespace

// The article's columns of a line (va: VARE, vg: its VAREGRUPPE), read with the lines and
// for a new line when its article is set, so that both carry the same flags. The tyre's
// pattern names its picture; the supplier's web address (null: no supplier) its link.
extern const char *const kOrdrelinjeVarekolonner;
// A const at namespace scope is private to its source file unless it is declared extern first, so
// the declaration above is what lets other sources link to this text. The column list relies on
// the aliases va and vg of the statement it is put into.
const char *const kOrdrelinjeVarekolonner =
    R"(va.va_tilleggsinfo, va.va_mvakode, va.va_monteringstid, va.va_fritekst, va.va_id2,
        va.va_stdpris_ut, va.va_stdpris, va.va_le_id, va.va_vg_id ol_vg_id, vg.vg_navn vgnavn,
        case when exists (select 1 from autodata_leverandor adl
                           where adl.adl_molvex_le_id = va.va_le_id) then 2 else 99 end infobilde,
        va.va_lagerstyres, va.va_enhet, va.va_farge, va.va_aktiv, va.va_bildefil,
        va.va_aktiv vareaktiv, va.va_farge fargekode, va.va_ostrivek,
        coalesce(va.va_ikke_rabatt, 0) va_ikke_rabatt,
        coalesce(va.va_ikke_verkstedmateriell, 0) va_ikke_verkstedmateriell,
        coalesce(va.va_ikke_miljoavgift, 0) va_ikke_miljoavgift,
        (select de.de_monster from dekk de where de.de_va_id = va.va_id) dekkmonster,
        (select coalesce(le.le_web, '') from leverandor le where le.le_id = va.va_le_id) levweb,
        va.va_id)";

namespace {

// What the department's open orders hold of each stock-controlled article of the order.
const char *kIOrdre = R"((select l4.ol_va_id, sum(l4.ol_levert) iordre
                   from ordre o4 join ordrelinje l4 on l4.ol_or_id = o4.or_id
                  where o4.or_fra_av_ku_id = (select o5.or_fra_av_ku_id from ordre o5 where o5.or_id = :or_id)
                    and %1
                    and l4.ol_va_id in (select l5.ol_va_id from ordrelinje l5
                                          join vare v5 on v5.va_id = l5.ol_va_id
                                         where l5.ol_or_id = :or_id and v5.va_lagerstyres = 1)
                  group by l4.ol_va_id))";
// The same columns without reading other orders, for a run that only needs the totals.
const char *kUtenIOrdre =
    "(select null::citext ol_va_id, null::double precision iordre where false)";

// Status 2 is an open order and 3 an effectuated one. The text replaces %1 in kIOrdre; iOrdreSql
// chooses between the two by the working mode.
const char *kIOrdreStatus = "o4.or_status between 2 and 3";
const char *kIOrdreStatusSentral = "o4.or_status = 2";

// The order of these names is a contract with the values array in CalcTotals, which is matched to
// them by position. A new total must be added at the same place in both.
const char *kTotalFelt[] = {"SUM_FRITT",    "SUM_PLIKTIG",  "SUM_EKS_MVA", "SUM_MVA_BELOP",
                            "SUM_INKL_MVA", "OREAVRUNDING", "SALDO",       "SUM_RABATT",
                            "SUM_KOSTPRIS", "SumDeler",     "SumArbeid",   "SumArbeidTimer"};

// A number as six decimals, as the stored totals have always been written.
double seksDesimaler(double v)
{
    // Printing and reading back removes the noise of added doubles: 2005.4999999999998 is printed
    // as 2005.500000 and comes back as 2005.5.
    return QString::number(v, 'f', 6).toDouble();
}

// Leaves the order module's AskQuestion off while the check runs, whatever way it ends.
struct AskQuestionOff
{
    TOrdreContext &c;
    explicit AskQuestionOff(TOrdreContext &ctx) : c(ctx) { c.SetAskQuestion(false); }
    // Sets the flag on rather than back to what it was, so it is on after the check even if it was
    // off before.
    ~AskQuestionOff() { c.SetAskQuestion(true); }
};

} // namespace

TOrdreDataModule::TOrdreDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("OrdreDataModule"));

    auto query = [this](const char *name, const QString &sql = QString()) {
        // The queries start without a connection. They get one at the end of the constructor, or
        // at the first call of db() when the database module came later.
        auto *q = new Query(nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        if (!sql.isEmpty())
            q->setSql(sql);
        return q;
    };
    auto dbl = QMetaType::fromType<double>();
    auto str = QMetaType::fromType<QString>();
    auto num = QMetaType::fromType<int>();

    // The header.
    tblOrdre = query("tblOrdre", S(kOrdreSql));
    // GetID uses -1 for a failed draw, so no order has that key. With it the header can be opened
    // empty, with its columns known, before an order is chosen.
    tblOrdre->setParam(QStringLiteral("or_id"), -1, num);
    tblOrdre->setUpdateTable(QStringLiteral("ordre"));
    tblOrdre->setKeyFields(QStringLiteral("OR_ID"));
    tblOrdre->setRequireRowFound(false);
    for (const char *f : {"OR_DATO", "OR_FAKTURADATO", "OR_FORFALLSDATO"})
        tblOrdre->declareField(QString::fromLatin1(f))
            .setDisplayFormat(QStringLiteral("dd mm yyyy hh:mm"));
    for (const char *f :
         {"ANTDAGER_KREDITT", "OR_LB_NAVN", "OR_AN_NAVN", "MotorvognTillegg", "Avdelingsnavn"})
        tblOrdre->declareField(QString::fromLatin1(f)).setReadOnly(true);
    struct Calc
    {
        const char *name;
        QMetaType type;
        int size;
    };
    // These columns do not exist in the table; tblOrdreCalcFields fills them from the header, the
    // KID layout and the latest totals. They are therefore no part of what is written back.
    for (const Calc &c :
         {Calc{"StatusTekst", str, 30}, Calc{"KroneBelop", dbl, 0}, Calc{"OreBelop", dbl, 0},
          Calc{"OR_DISPLAYINFO", str, 50}, Calc{"KID", str, 50}, Calc{"BELOP_SJEKKSIFFER", str, 1},
          Calc{"KID_FOR_EKSPORT", str, 50}, Calc{"KID_Visma", str, 50},
          Calc{"BilEierNavn", str, 50}})
        tblOrdre->declareField(QString::fromLatin1(c.name), FieldKind::Calculated, c.type)
            .setSize(c.size);
    tblOrdre->onNewRecord = [this](Dataset &ds) { tblOrdreNewRecord(ds); };
    tblOrdre->beforeDelete = [this](Dataset &ds) { tblOrdreBeforeDelete(ds); };
    tblOrdre->afterOpen = [this](Dataset &ds) { tblOrdreAfterOpen(ds); };
    tblOrdre->onCalcFields = [this](Dataset &ds) { tblOrdreCalcFields(ds); };
    dsOrdre = new DataSource(tblOrdre, this);
    dsOrdre->setObjectName(QStringLiteral("dsOrdre"));
    dsOrdre->onDataChange = [this](DataSource &s, Field *f) { dsOrdreDataChange(s, f); };

    // The lines, written only when the order is stored.
    qryOrdrelinje = query("qryOrdrelinje", S(kOrdrelinjeSql));
    qryOrdrelinje->setSlot(QStringLiteral("varekolonner"),
                           QString::fromLatin1(kOrdrelinjeVarekolonner));
    // With a null department the stock join matches no row, so the lines still come but without
    // stock figures. apneOrdrelinjer sets both parameters before it opens the lines.
    qryOrdrelinje->setParam(QStringLiteral("or_fra_av_ku_id"), QVariant(), num);
    qryOrdrelinje->setParam(QStringLiteral("or_id"), -1, num);
    qryOrdrelinje->setUpdateTable(QStringLiteral("ordrelinje"));
    qryOrdrelinje->setKeyFields(QStringLiteral("OL_ID"));
    // Posting a line only keeps it in memory. That is why leaving or re-reading an order must call
    // cancelUpdates on the lines as well as cancel on the header.
    qryOrdrelinje->setCachedUpdates(true);
    // The slot is filled just before each execution, so a change of working mode or of
    // m_linjerUtenIOrdre takes effect the next time the lines are opened.
    qryOrdrelinje->beforeExecute = [this](Query &q) { q.setSlot(QStringLiteral("iordre"), iOrdreSql()); };
    for (const char *f : {"OL_KOSTPRIS", "OL_BESTILT", "OL_LEVERT", "OL_PRIS", "OL_RABATTPROSENT",
                          "OL_NETTOPRIS", "OL_LINJENR"})
        qryOrdrelinje->declareField(QString::fromLatin1(f)).setDefaultValue(0);
    qryOrdrelinje->declareField(QStringLiteral("OL_VA_ID")).setSize(30);
    for (const char *f : {"LINJESUM", "LINJESUM_INKL_MVA", "Disponibelt", "Margin", "MarginProsent",
                          "va_stdpris_inkl"})
        qryOrdrelinje->declareField(QString::fromLatin1(f), FieldKind::Calculated, dbl);
    qryOrdrelinje->onCalcFields = [this](Dataset &ds) { qryOrdrelinjeCalcFields(ds); };
    dsOrdrelinje = new DataSource(qryOrdrelinje, this);
    dsOrdrelinje->setObjectName(QStringLiteral("dsOrdrelinje"));

    // The totals record.
    memOrdreTotal = new MemoryTable(this);
    memOrdreTotal->setObjectName(QStringLiteral("memOrdreTotal"));
    for (const char *f : kTotalFelt)
        memOrdreTotal->addField(QString::fromLatin1(f), dbl);

    // Payments have no master source; apneDetaljer sets the key and opens them by hand.
    qryOrdreBetaling =
        query("qryOrdreBetaling", QStringLiteral("select * from betaling, betalingsform\n"
                                                 "where be_or_id = :or_id and bf_id = be_bf_id"));
    qryOrdreBetaling->setParam(QStringLiteral("or_id"), -1, num);
    qryPostPayment = query("qryPostPayment");

    // Detail data of the header: parameters named after its fields follow it.
    auto detalj = [this, &query](const char *name, const QString &sql) {
        Query *q = query(name, sql);
        q->setMasterSource(dsOrdre);
        return q;
    };
    qryOrdreTotal =
        detalj("qryOrdreTotal", QStringLiteral("select * from vordretotal where or_id = :or_id"));
    // Appointments still to come sort as A and those already begun as B, each by start time. The
    // first row is thus the next appointment, or the earliest one when none lies ahead, and
    // UpdateAvtPnlColor takes its colour from that row. The column antall is the length in days:
    // 43200 seconds give 0.5.
    qryAvtale = detalj(
        "qryAvtale",
        S(R"(select case when ab.ab_fra >= statement_timestamp()::timestamp then 'A' else 'B' end sortering,
  ra.ra_id avdelingnr, ra.ra_navn avdelingnavn, ab.*,
  extract(epoch from ab.ab_til - ab.ab_fra)::double precision / 86400 antall, an.an_navn,
  to_char(ab.ab_fra, 'DD Mon YYYY') avtaledato,
  to_char(ab.ab_fra, 'HH24:MI') || '-' || to_char(ab.ab_til, 'HH24:MI') tidsrom
from avtalebok ab
left join ansatt an on an.an_id = ab.ab_an_id
left join regnskapsavdeling ra on ra.ra_id = an.an_ra_id
where ab.ab_or_id = :or_id
order by sortering, ab.ab_fra)"));
    qryAlleAvtaler =
        detalj("qryAlleAvtaler",
               QStringLiteral("select ab_fra, ab_til from avtalebok where ab_or_id = :or_id"));
    // The time worked is in hours: 5400 seconds give 1.5. A stamping not yet stopped has no stop
    // time, so its hours are null. The link is the order number here, not the key or_id.
    qryStemplinger = detalj("qryStemplinger",
                            S(R"(select st.st_id, an.an_navn navn, st.st_start start, st.st_va_id,
  st.st_stopp stopp, st.st_stopp - st.st_start sumtid,
  extract(epoch from st.st_stopp - st.st_start)::double precision / 3600 tottid
from stempling st join ansatt an on an.an_id = st.st_an_id
where st.st_or_id = :or_ordrenummer
order by st.st_start)"));
    // sum passes over null values, so a stamping still running adds nothing until it is stopped.
    qryTotStemplingOrdre = detalj("qryTotStemplingOrdre", S(R"(select st_or_id ordrenummer,
  sum(extract(epoch from st_stopp - st_start))::double precision / 3600 tottid
from stempling where st_or_id = :or_ordrenummer
group by st_or_id)"));
    qryFalck = detalj("qryFalck", QStringLiteral("select * from falck where falck_or_id = :or_id"));
    // Both document lists use the same statement and differ only in the category number put in for
    // %1. The pointers are filled through the tuple, and each list gets its own data source.
    for (auto [q, ds, name, kategori] :
         {std::tuple{&qryOrdreDokument, &dsOrdreDokument, "qryOrdreDokument", 6},
          std::tuple{&qryOrdreSms, &dsOrdreSms, "qryOrdreSms", 4}}) {
        *q = detalj(name, QStringLiteral("select * from dokument where do_dk_id = %1 and "
                                         "do_or_id = :or_id order by do_dato")
                              .arg(kategori));
        (*q)->onNewRecord = [](Dataset &d) {
            // The key is drawn when the record is created, so the document has its number before
            // it is posted.
            d.fieldByName(QStringLiteral("DO_ID"))
                .setValue(Maindatamodule->GetID(QStringLiteral("DO_ID"), QStringLiteral("Dokument")));
        };
        *ds = new DataSource(*q, this);
    }

    qryFiksReskontro =
        query("qryFiksReskontro",
              QStringLiteral("update ordre set or_sum_eks_mva = :eksmva, or_sum_mva = :mva,\n"
                             "  or_sum_inkl_mva = :inklmva, or_sum_oreavr = :oreavr\n"
                             "where or_id = :ordrenr"));
    // Finds invoiced and journalised orders whose stored sum no longer matches the lines and
    // labour. The difference is rounded to two decimals first, so 0.004 is ignored while 0.01
    // selects the order. or_oreavrunding stands on both sides and cancels out. FiksReskontroFull
    // goes through the result.
    qryFiksReskontroGrunnlag = query("qryFiksReskontroGrunnlag", S(R"(select o.or_id
from ordre o left join ordrelinje ol on ol.ol_or_id = o.or_id
where o.or_status in (4, 5) and o.or_fakturanr > 0
group by o.or_id
having round((coalesce(sum(coalesce(ol.ol_levert, 0) * coalesce(ol.ol_pris, 0)
                 * (100 - coalesce(ol.ol_rabattprosent, 0)) / 100
                 * case when o.or_mvaberegnes = 0 or ol.ol_mvakode = 0 then 1
                        else 1 + o.or_mvasats / 100 end), 0)
              + o.or_arbeid * (1 + o.or_mvasats / 100) + o.or_oreavrunding
              - (coalesce(o.or_sum_inkl_mva, 0) + o.or_oreavrunding))::numeric, 2) <> 0
order by o.or_id)"));

    installOrdreHodeRules(*this);
    initLinjer();
    initLagring();
    initPurringer();
    initServiceDatasett();

    // This comes last so that findChildren also reaches queries the calls above add as children of
    // the module.
    if (Maindatamodule)
        for (Query *q : findChildren<Query *>())
            q->setConnection(Maindatamodule->dbMain.get());
}

TOrdreDataModule::~TOrdreDataModule()
{
    // The test matters when another module has taken over the pointer: destroying the older one
    // must not clear the newer one's.
    if (OrdreDataModule == this)
        OrdreDataModule = nullptr;
}

void TOrdreDataModule::SetContext(TOrdreContext *context)
{
    // Null brings the built-in context back, so m_context can be used without a test. The object
    // is referred to and not copied, so it must live as long as the module uses it.
    m_context = context ? context : &m_defaultContext;
}

// The gate to the database: throws when there is none, and gives a connection to queries still
// lacking one. Methods that call it and drop the result, such as NyOrdre and skrivTotaler, do so
// for these two effects before they run a query.
Connection &TOrdreDataModule::db() const
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(QStringLiteral("Ingen forbindelse til databasen."));
    Connection *c = Maindatamodule->dbMain.get();
    for (Query *q : findChildren<Query *>())
        if (!q->connection())
            q->setConnection(c);
    return *c;
}

// The numbers are ordered by progress, and other methods compare them: below 2 is a quote that
// IsReadyForOrder raises to an order, below 3 may be edited, and from 3 the order is locked.
QString OrdreStatusTekst(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Servicetilbud");
    case 1:
        return QStringLiteral("Tilbud");
    case 2:
        return QStringLiteral("Ordre");
    case 3:
        return QStringLiteral("Effektuert");
    case 4:
        return QStringLiteral("Fakturert");
    case 5:
        return QStringLiteral("Journalført");
    case 6:
        return QStringLiteral("Slettet");
    case 7:
        return QStringLiteral("Internfaktura");
    case 8:
        return QStringLiteral("Samlefakturert");
    case 9:
        return QStringLiteral("Ekstern kasse");
    default:
        return QStringLiteral("ukjent");
    }
}

// ---- locating and new orders

bool TOrdreDataModule::LocateOrder(const QString &sField, const QVariant &sValues, int)
{
    // Unstored edits are settled before anything is looked up. If the clerk wants to keep them,
    // the call ends here and the order shown stays.
    if (SjekkOmOrdreSkalKanselleres())
        abortSilently();
    Connection &c = db();
    const QString field = sField.trimmed().toUpper();
    int key = 0;
    // The two number columns are looked up to find the key. With another field name the value is
    // itself taken as or_id, whatever the name says. A text that is no number leaves the key at 0.
    if (field == QLatin1String("OR_ORDRENUMMER") || field == QLatin1String("OR_FAKTURANR")) {
        bool ok = false;
        const int n = sValues.toString().trimmed().toInt(&ok);
        if (ok) {
            const QString sql =
                field == QLatin1String("OR_ORDRENUMMER")
                    ? QStringLiteral("select or_id from ordre where or_ordrenummer = :v")
                    : QStringLiteral("select or_id from ordre where or_fakturanr = :v");
            key = c.scalar(sql, {{QStringLiteral("v"), n}}).toInt();
        }
    } else {
        key = sValues.toInt();
    }
    // Returning before the close keeps the order shown on screen when nothing was found.
    if (key == 0)
        return false;
    tblOrdre->close();
    // Replaces the last line of the header statement, so kOrdreSql must keep its where clause
    // alone on that line. The parameter is set again after it and before the open.
    tblOrdre->setSqlLine(tblOrdre->sqlLineCount() - 1, QStringLiteral("where or_id = :or_id"));
    tblOrdre->setParam(QStringLiteral("or_id"), key, QMetaType::fromType<int>());
    tblOrdre->open();
    return !tblOrdre->isEmpty();
}

void TOrdreDataModule::NyOrdre()
{
    db();
    if (!tblOrdre->isActive()) {
        tblOrdre->setParam(QStringLiteral("or_id"), -1, QMetaType::fromType<int>());
        tblOrdre->open();
    }
    // The append fires onNewRecord, and tblOrdreNewRecord fills in the defaults. The header must
    // be active first, hence the empty open above.
    tblOrdre->append();
}

void TOrdreDataModule::apneOrdrelinjer(const QVariant &orId, const QVariant &avKuId)
{
    qryOrdrelinje->close();
    qryOrdrelinje->setParam(QStringLiteral("or_id"), orId, QMetaType::fromType<int>());
    qryOrdrelinje->setParam(QStringLiteral("or_fra_av_ku_id"), avKuId, QMetaType::fromType<int>());
    qryOrdrelinje->open();
}

void TOrdreDataModule::tblOrdreNewRecord(Dataset &ds)
{
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    // Forgets the previous order, so that dsOrdreDataChange sees the new record as another order
    // and loads what goes with it.
    Prev_Or_Id = -1;
    const int id = Maindatamodule->GetID(QStringLiteral("OR_ID"), QStringLiteral("Ordreid"));
    if (id == -1)
        throw Error(QStringLiteral("Klarte ikke å tildele id."));
    f("OR_ID").setValue(id);

    const int avKuId = m_context->LoginAvKuId();
    f("OR_FRA_AV_KU_ID")
        .setValue(avKuId >= 1 ? QVariant(avKuId) : Innstill().IN_AV_KU_ID().value());
    // Opened here with the new key because dsOrdreDataChange leaves the lines alone while the
    // header is being inserted.
    apneOrdrelinjer(id, f("OR_FRA_AV_KU_ID").value());

    f("OR_DATO").setValue(platform::ShopClock::now());
    if (m_context->TovrikInstalled())
        f("OR_STATUS").setValue(2);
    else if (m_context->DekkInstalled())
        f("OR_STATUS").setValue(OrderType);
    else
        f("OR_STATUS").setValue(1);
    // OrderType holds for one new order: a caller sets it before NyOrdre, and it falls back to a
    // quote afterwards. It is used in the tyre mode only, but reset in the other modes too.
    OrderType = 1;

    for (const char *n : {"OR_RABATT", "OR_FRAKT", "OR_OREAVRUNDING", "OR_SUM_MVAFRITT",
                          "OR_SUM_MVAPLIKTIG", "OR_ARBEID", "OR_BETALT"})
        f(n).setValue(0);
    f("OR_MVABEREGNES").setValue(1);
    f("OR_MVASATS").setValue(Innstill().IN_MVASATS().value().toDouble());

    // Customer and vehicle owner are repeated only when both are known. Otherwise the cash
    // customer is filled in if the setting asks for it, or the customer is left open.
    if (m_context->MakeSameOrder() && m_context->LastOrKuId() != -1 &&
        m_context->LastOrBileierId() != -1) {
        f("OR_KU_ID").setValue(m_context->LastOrKuId());
        f("OR_BILEIER_ID").setValue(m_context->LastOrBileierId());
        m_context->ClearMakeSameOrder();
    } else if (Innstill().IN_VELGKONTAKTKUNDE().value().toInt() == 1) {
        const QVariant kontant = Innstill().IN_KONTANT_KU_ID().value();
        f("OR_KU_ID").setValue(kontant);
        f("OR_BILEIER_ID").setValue(kontant);
    }

    f("OR_AUTOARBEID").setAsBoolean(true);
    f("OR_PURREKODE").setValue(0);
    f("OR_FASTPRIS_ARBEID").setAsBoolean(false);

    const int anId = m_context->LoginAnId();
    // Without a signed-in employee the order gets one only if the shop has exactly one; with
    // several the field stays empty rather than guessed.
    if (anId >= 1) {
        f("OR_AN_ID").setValue(anId);
    } else if (db().scalar(QStringLiteral("select count(*) from ansatt")).toInt() == 1) {
        f("OR_AN_ID").setValue(db().scalar(QStringLiteral("select an_id from ansatt")));
    }
    if (m_context->LoginRaId() > 0)
        f("OR_RA_ID").setValue(m_context->LoginRaId());
    f("OR_INTERNFAKTURA").setValue(0);
    // On when the settings name a fixed article. SjekkOmOrdreSkalKanselleres looks at the same
    // setting to tell an untouched order from one the clerk has worked on.
    f("OR_VARE_ALLTID_MED")
        .setAsBoolean(!Innstill().IN_FAST_VA_ID().value().toString().trimmed().isEmpty());

    // The totals of the order before are not this one's.
    m_totals = TOrdreTotal{};
    if (!memOrdreTotal->isActive())
        memOrdreTotal->open();
    // The record is emptied and appended again so that exactly one row exists; the totals are read
    // and written on the current row.
    memOrdreTotal->emptyTable();
    memOrdreTotal->append();
    if (View)
        View->NewOrderStarted();
}

// Makes an open order with customer, department and delivery address of an existing one, but
// without its vehicle, texts, invoice number or amounts. Returns false when the source gives no
// row, otherwise whether the new order could be shown. The callback gets the key and the order
// number.
bool TOrdreDataModule::LagTomOrdre(int Fra_Or_Id, const std::function<void(int, int)> &fyll)
{
    Connection &c = db();
    {
        // Leaving the block without commit undoes the insert and whatever the callback wrote
        // through this connection, so a half-filled order is not left behind.
        Transaction tx(c);
        const int id = Maindatamodule->GetID(QStringLiteral("OR_ID"), QStringLiteral("Ordreid"));
        if (id == -1)
            throw Error(QStringLiteral("Klarte ikke å tildele id."));
        // Both numbers are drawn before the insert, so the order is written whole; without
        // a source the transaction gives them back.
        const int nr =
            Maindatamodule->GetID(QStringLiteral("OR_ORDRENUMMER"), QStringLiteral("Ordrenummer"));
        QSqlQuery q = c.exec(S(R"(insert into ordre (or_id, or_ordrenummer, or_lb_id, or_ku_id,
  or_bileier_id, or_bt_id, or_fra_av_ku_id, or_ra_id, or_dato, or_levdato, or_fritekst,
  or_mvaberegnes, or_fakturanr, or_fakturadato, or_forfallsdato, or_levadresse1,
  or_levadresse2, or_levadresse3, or_oreavrunding, or_status, or_bilregnr, or_kunderef,
  or_motreferanse, or_faktfritekst, or_rekvnr, or_arbeid, or_frakt, or_rabatt, or_mvasats,
  or_bd_id, or_tovriksystemid, or_sum_mvafritt, or_sum_mvapliktig, or_betalt, or_oppkrav,
  or_an_id, or_kmstand, or_internfaktura, or_ku_kg_id)
select :nyid, :nr, ku_lb_id, or_ku_id, or_ku_id, ku_bt_id, or_fra_av_ku_id, or_ra_id,
  statement_timestamp()::timestamp, null, null, or_mvaberegnes, null, or_fakturadato, null,
  or_levadresse1, or_levadresse2, or_levadresse3, 0, 2, null, null, null, null, null, 0, 0, 0,
  or_mvasats, null, null, 0, 0, 0, null, or_an_id, 0, 0, ku_kg_id
from ordre, kunde where or_ku_id = ku_id and or_id = :fra)"),
                             {{QStringLiteral("nyid"), id},
                              {QStringLiteral("nr"), nr},
                              {QStringLiteral("fra"), Fra_Or_Id}});
        if (q.numRowsAffected() < 1)
            return false; // no such order, or one without a customer: nothing is made
        // Called inside the transaction, after the order row exists, so it can insert rows that
        // refer to the order. An exception from it makes the whole order void.
        if (fyll)
            fyll(id, nr);
        tx.commit();
        // Located by its key: the header is read afresh, with its lines and details.
        return LocateOrder(QStringLiteral("OR_ID"), id);
    }
}

// Unstored changes of header and lines are dropped before the reading, in that order: open edits
// first, then the lines kept in the cache. The totals are then worked out from the fresh rows.
void TOrdreDataModule::lesOrdreIgjen()
{
    if (tblOrdre->isEditing())
        tblOrdre->cancel();
    if (qryOrdrelinje->isEditing())
        qryOrdrelinje->cancel();
    if (qryOrdrelinje->isActive())
        qryOrdrelinje->cancelUpdates();
    tblOrdre->refreshRecord();
    apneOrdrelinjer(tblOrdre->fieldByName(QStringLiteral("OR_ID")).value(),
                    tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).value());
    CalcTotals();
}

// Turns the order shown into a stored order with status at least 2 and an order number. False
// means another user had moved it further; the screen then shows the stored version and the caller
// must stop.
bool TOrdreDataModule::IsReadyForOrder()
{
    Connection &c = db();
    Field &status = tblOrdre->fieldByName(QStringLiteral("OR_STATUS"));
    const QVariant stored =
        c.scalar(QStringLiteral("select or_status from ordre where or_id = :id"),
                 {{QStringLiteral("id"), tblOrdre->fieldByName(QStringLiteral("OR_ID")).value()}});
    // A higher stored status means the order has moved on elsewhere, for example shown as 1 but
    // stored as 3. A new order has no stored row, so the comparison is skipped for it.
    if (stored.isValid() && status.asInteger() < stored.toInt()) {
        showMessage(kOppdatertAvAnnen);
        lesOrdreIgjen();
        return false;
    }
    // The open line is posted before the header, so that it is among the kept lines when the
    // header is posted.
    if (qryOrdrelinje->isEditing())
        qryOrdrelinje->post();
    if (tblOrdre->isEditing())
        tblOrdre->post();
    if (status.asInteger() < 2) {
        tblOrdre->edit();
        status.setValue(2);
        Field &dato = tblOrdre->fieldByName(QStringLiteral("OR_DATO"));
        // The order takes today's date, so the quote's own date is first saved as a line in the
        // quote text. A quote made the same day keeps its date and gets no such line.
        if (dato.asDate() != platform::ShopClock::today()) {
            Field &tekst = tblOrdre->fieldByName(QStringLiteral("OR_TILBUDFRITEKST"));
            tekst.setValue(tekst.asString() + QLatin1Char('\r') + QStringLiteral("Tilbudsdato: ") +
                           dato.asDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
            dato.setValue(platform::ShopClock::now());
        }
        Field &nr = tblOrdre->fieldByName(QStringLiteral("OR_ORDRENUMMER"));
        // A number already given is kept; drawing a second one would change the order's identity
        // and leave a gap in the series.
        if (nr.isNull())
            nr.setValue(Maindatamodule->GetID(QStringLiteral("OR_ORDRENUMMER"),
                                              QStringLiteral("Ordrenummer")));
        tblOrdre->post();
    }
    CalcTotals();
    if (status.asInteger() < 3 &&
        tblOrdre->fieldByName(QStringLiteral("OR_TOVRIKSYSTEMID")).asString().trimmed().toUpper() ==
            QLatin1String("NETTORDRE")) {
        EnsureOrdreEdit(*tblOrdre);
        tblOrdre->post();
    }
    return true;
}

// True means the caller's view is outdated and the user has been told. An empty or non-numeric
// key, or an order not stored yet, gives false, as there is nothing to compare with.
bool TOrdreDataModule::SjekkOppdatertAvAnnenBruker(const QString &ordreid, int orStatus)
{
    if (ordreid.trimmed().isEmpty())
        return false;
    bool ok = false;
    const int id = ordreid.trimmed().toInt(&ok);
    if (!ok)
        return false;
    const QVariant stored =
        db().scalar(QStringLiteral("select or_status from ordre where or_id = :id"),
                    {{QStringLiteral("id"), id}});
    if (!stored.isValid() || orStatus >= stored.toInt())
        return false;
    showMessage(kOppdatertAvAnnen);
    // Only the order on screen is read again; for another one the message is enough.
    if (tblOrdre->isActive() && tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger() == id)
        lesOrdreIgjen();
    return true;
}

bool TOrdreDataModule::HarUlagredeRader() const
{
    if (!tblOrdre || !tblOrdre->isActive())
        return false;
    // The lines are written only when the order is stored: a kept line is a change of the
    // order even while the header itself is untouched.
    return tblOrdre->hasPostedUpdates() ||
           (qryOrdrelinje && qryOrdrelinje->isActive() && qryOrdrelinje->hasPostedUpdates());
}

// Drops unstored work without asking. A header in edit is cancelled; if only posted but unstored
// rows are left, both caches are emptied and the order is fetched again.
void TOrdreDataModule::ForkastEndringer()
{
    if (!tblOrdre || !tblOrdre->isActive())
        return;
    Dataset &l = *qryOrdrelinje;
    if (l.isActive() && l.isEditing())
        l.cancel();
    // Cancelling the header drops its unstored lines too and shows the order stored.
    if (tblOrdre->isEditing())
        tblOrdre->cancel();
    else if (HarUlagredeRader()) {
        // The key is read before the caches are emptied, since the current row may be gone
        // afterwards.
        const QVariant orId = tblOrdre->fieldByName(QStringLiteral("OR_ID")).value();
        if (l.isActive())
            l.cancelUpdates();
        tblOrdre->cancelUpdates();
        LocateOrder(QStringLiteral("OR_ID"), orId);
    }
}

// Judges by the status on screen. When the order is locked, Silent gives false and otherwise an
// Error is raised. The overload with a key asks the database instead.
bool TOrdreDataModule::IsOrdreEditable(bool Silent)
{
    // With no order shown there is nothing effectuated to protect: the caller starts a new
    // order or does nothing, without telling the clerk the order cannot be changed.
    if (!tblOrdre->isActive() || tblOrdre->isEmpty())
        return false;
    if (tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger() < 3)
        return true;
    if (!Silent)
        throw Error(kIkkeEndres);
    return false;
}

// Here Silent does not return false on a locked order but leaves through abortSilently, so the
// caller's following code does not run. An order that is not found counts as editable.
bool TOrdreDataModule::IsOrdreEditable(int or_id, bool Silent)
{
    const QVariant stored =
        db().scalar(QStringLiteral("select or_status from ordre where or_id = :id"),
                    {{QStringLiteral("id"), or_id}});
    if (stored.isValid() && stored.toInt() > 2) {
        if (Silent)
            abortSilently();
        throw Error(kIkkeEndres);
    }
    return true;
}

void TOrdreDataModule::EnsureOrdreEdit(Dataset &ds)
{
    if (ds.state() != DatasetState::Insert && ds.state() != DatasetState::Edit)
        ds.edit();
}

// ---- another order becomes current

void TOrdreDataModule::apneDetaljer()
{
    // Loads what follows the order but is not fetched by the data-change handler. The totals
    // record is left as one blank row, so CalcTotals must run afterwards to fill it.
    Field &id = tblOrdre->fieldByName(QStringLiteral("OR_ID"));
    qryOrdreBetaling->close();
    qryOrdreBetaling->setParam(QStringLiteral("or_id"), id.value(), QMetaType::fromType<int>());
    qryOrdreBetaling->open();
    if (!memOrdreTotal->isActive())
        memOrdreTotal->open();
    memOrdreTotal->emptyTable();
    memOrdreTotal->append();
    qryAvtale->close();
    qryAvtale->open();
}

void TOrdreDataModule::tblOrdreAfterOpen(Dataset &ds)
{
    // Every column of the order but the two that other routines own is written back;
    // the joined columns stay out.
    QStringList columns;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field &f = ds.field(i);
        if (f.kind() == FieldKind::Data && f.isBound() &&
            !kOrdreReadOnly.contains(f.name(), Qt::CaseInsensitive))
            columns << f.name().toLower();
    }
    tblOrdre->setUpdateColumns(columns);
    if (ds.isEmpty())
        return;
    apneDetaljer();
    // Called directly so that lines, customer and status bar are loaded before the totals below.
    // For an order already loaded it returns at once, as the key equals Prev_Or_Id.
    dsOrdreDataChange(*dsOrdre, nullptr);
    // The appointments were read again just now.
    UpdateAvtPnlColor();
    // The totals record was opened afresh above, whether or not the order changed.
    CalcTotals();
}

// A field pointer means a single value changed, which is no change of order. For a real change the
// order of steps matters: lines and customer first, then Prev_Or_Id, then the totals and the view
// that read them.
void TOrdreDataModule::dsOrdreDataChange(DataSource &, Field *field)
{
    if (field || !tblOrdre->isActive() || tblOrdre->isEmpty())
        return;
    Field &id = tblOrdre->fieldByName(QStringLiteral("OR_ID"));
    if (id.isNull() || id.asInteger() == Prev_Or_Id)
        return;
    // For a new order tblOrdreNewRecord has already opened the lines; opening them again here
    // could lose lines added since.
    if (tblOrdre->state() != DatasetState::Insert)
        apneOrdrelinjer(id.value(),
                        tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).value());
    settBilInfoModus();
    ApneOrdreKunde();
    iLastKuKgId = tblOrdre->fieldByName(QStringLiteral("OR_KU_KG_ID")).isNull()
                      ? -1
                      : tblOrdre->fieldByName(QStringLiteral("OR_KU_KG_ID")).asInteger();
    // Set after the loading above, so a failure there leaves the old value and the next change
    // event tries again.
    Prev_Or_Id = id.asInteger();
    // The main window's status bar follows the order shown.
    if (m_lagring) {
        m_lagring->SetStatusOrdrenr(
            tblOrdre->state() == DatasetState::Insert
                ? QStringLiteral("Ordre nr.: <Ny>")
                : QStringLiteral("Ordre nr.: ") +
                      tblOrdre->fieldByName(QStringLiteral("OR_ORDRENUMMER")).asString());
        const QString bil =
            tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR")).asString().trimmed();
        m_lagring->SetStatusBil(bil.isEmpty() ? QStringLiteral("<Ingen bil>") : bil);
    }
    CalcTotals();
    if (View) {
        View->CurrentOrderChanged();
        UpdateAvtPnlColor();
    }
}

// Runs whenever the calculated fields are renewed, also after CalcTotals has invalidated them. The
// amounts come from m_totals and not from the record, and the two customer names cost a database
// query each.
void TOrdreDataModule::tblOrdreCalcFields(Dataset &ds)
{
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    // The balance as the giro slip shows it: whole kroner and øre of the two decimals.
    const qint64 ore = std::llround(m_totals.SALDO * 100);
    // Integer division cuts toward zero and the remainder keeps the sign: 1450.05 gives 1450 and
    // 5, while -12.34 gives -12 and -34.
    f("KroneBelop").setValue(double(ore / 100));
    f("OreBelop").setValue(double(ore % 100));
    f("StatusTekst").setValue(OrdreStatusTekst(f("OR_STATUS").asInteger()));

    const QVariant faktnr = f("OR_FAKTURANR").value();
    const double kuId = f("OR_KU_ID").asFloat();
    // The shop's own layout replaces all three built-in references, so printing and export show
    // the same KID. Without it the three layouts differ and are worked out separately.
    if (m_context->KidEgenDef()) {
        const QString kid =
            BeregnKIDEgenDef(f("OR_KU_ID").asString(), f("OR_FAKTURANR").asString());
        f("KID").setValue(kid);
        f("KID_FOR_EKSPORT").setValue(kid);
        f("KID_Visma").setValue(kid);
    } else {
        f("KID").setValue(::BeregnKID(faktnr));
        f("KID_FOR_EKSPORT").setValue(::BeregnKID2(kuId, faktnr.toDouble()));
        f("KID_Visma").setValue(::BeregnKID_Visma(kuId, faktnr.toDouble()));
    }
    f("BELOP_SJEKKSIFFER").setValue(BelopSjekksiffer(m_totals.SUM_INKL_MVA, m_totals.SALDO));

    QString kuNavn;
    if (!f("OR_KU_ID").isNull())
        kuNavn = db().scalar(QStringLiteral("select ku_navn from kunde where ku_id = :id"),
                             {{QStringLiteral("id"), f("OR_KU_ID").asInteger()}})
                     .toString();
    f("OR_DISPLAYINFO")
        .setValue(
            QStringLiteral("Ordrenr. %1, %2").arg(f("OR_ORDRENUMMER").asInteger()).arg(kuNavn));
    if (!f("OR_BILEIER_ID").isNull())
        f("BilEierNavn")
            .setValue(db().scalar(QStringLiteral("select ku_navn from kunde where ku_id = :id"),
                                  {{QStringLiteral("id"), f("OR_BILEIER_ID").asInteger()}})
                          .toString());
}

void TOrdreDataModule::qryOrdrelinjeCalcFields(Dataset &ds)
{
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    TOrdrelinjeBelop l;
    l.Pris = f("OL_PRIS").asFloat();
    l.Levert = f("OL_LEVERT").asFloat();
    l.Rabattprosent = f("OL_RABATTPROSENT").asFloat();
    l.Kostpris = f("OL_KOSTPRIS").asFloat();
    l.Mvakode = f("OL_MVAKODE").asInteger();
    // Without an open header the line counts as subject to VAT at 0 percent, so both line sums are
    // equal instead of the calculation failing.
    int mvaberegnes = 1;
    double mvasats = 0;
    if (tblOrdre->isActive() && !tblOrdre->isEmpty()) {
        mvaberegnes = tblOrdre->fieldByName(QStringLiteral("OR_MVABEREGNES")).asInteger();
        mvasats = tblOrdre->fieldByName(QStringLiteral("OR_MVASATS")).asFloat();
    }
    const double sum = Linjesum(l);
    f("LINJESUM").setValue(sum);
    f("LINJESUM_INKL_MVA").setValue(LinjesumInklMva(l, mvaberegnes, mvasats));
    // Margin is the amount after discount less the cost: 270 for three items costing 60 each
    // leaves 90, or 33.3 percent of the sale. A line with sum 0 gets 0 percent, which avoids a
    // division by zero.
    const double margin = sum - l.Levert * l.Kostpris;
    f("Margin").setValue(margin);
    f("MarginProsent").setValue(sum != 0 ? margin * 100 / sum : 0.0);
    // The free-text article carries no stock, so it has nothing available either.
    if (f("OL_VA_ID").asString() == QLatin1String("-"))
        f("Disponibelt").clear();
    else
        f("Disponibelt").setValue(f("bh_antall").asFloat() - f("iordre").asFloat());
    // Left unset on a line without VAT; the price with VAT then has no meaning.
    if (mvaberegnes == 1 && l.Mvakode > 0)
        f("va_stdpris_inkl").setValue(f("va_stdpris_ut").asFloat() * (1 + mvasats / 100));
    linjeTekster(ds);
}

// ---- totals

double TOrdreDataModule::betalt(int orId)
{
    // Works from the database and not from qryOrdreBetaling, so payments inserted since that query
    // was opened count too. No payments give 0 and not null.
    return db()
        .scalar(
            QStringLiteral("select coalesce(sum(be_belop), 0) from betaling where be_or_id = :id"),
            {{QStringLiteral("id"), orId}})
        .toDouble();
}

QString TOrdreDataModule::iOrdreSql() const
{
    // The substitute gives the same two columns but no rows, so the join still works and iordre
    // becomes 0 for all lines.
    if (m_linjerUtenIOrdre)
        return QString::fromLatin1(kUtenIOrdre);
    return QString::fromLatin1(kIOrdre).arg(
        QString::fromLatin1(m_context->UlmaroStyrt() ? kIOrdreStatusSentral : kIOrdreStatus));
}

// Meant to be switched on around a run over many orders. Switching on changes nothing at once; it
// applies from the next opening of the lines.
void TOrdreDataModule::SetLinjerUtenIOrdre(bool on)
{
    if (m_linjerUtenIOrdre == on)
        return;
    m_linjerUtenIOrdre = on;
    // Switching off reads the lines again to get the reserved quantities back. Lines with pending
    // changes are left as they are, since reopening would drop them.
    if (on || !qryOrdrelinje->isActive() || qryOrdrelinje->updatesPending())
        return;
    apneOrdrelinjer(qryOrdrelinje->param(QStringLiteral("or_id")),
                    qryOrdrelinje->param(QStringLiteral("or_fra_av_ku_id")));
}

// Works out all totals from the lines in memory, including unstored ones, and the payments in the
// database. The result goes to m_totals for the code and to memOrdreTotal for the screen. Nothing
// is stored; skrivTotaler does that.
void TOrdreDataModule::CalcTotals()
{
    // While one of these states lasts the totals stay as they were, so a bulk change of lines does
    // not recalculate for each step and needs one call when it is done.
    if (!EnableCalculation || DeletingItems || bOlInserting || bCalcingTotals)
        return;
    if (!tblOrdre->isActive() || tblOrdre->isEmpty())
        return;
    // Writing the totals can raise events that call this method again. The guard makes such a call
    // return at once, and its destructor clears the flag on every way out, exceptions included.
    struct Guard
    {
        bool &b;
        explicit Guard(bool &x) : b(x) { b = true; }
        ~Guard() { b = false; }
    } guard(bCalcingTotals);

    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    // The data-change handler has normally opened the lines already; this covers a call that comes
    // before it.
    if (!qryOrdrelinje->isActive())
        apneOrdrelinjer(h("OR_ID").value(), h("OR_FRA_AV_KU_ID").value());
    if (!memOrdreTotal->isActive())
        memOrdreTotal->open();
    if (memOrdreTotal->isEmpty())
        memOrdreTotal->append();

    // The cached lines are read in place, so the current line and the grid stay put.
    QVector<TOrdrelinjeBelop> linjer;
    Field &pris = qryOrdrelinje->fieldByName(QStringLiteral("OL_PRIS"));
    Field &levert = qryOrdrelinje->fieldByName(QStringLiteral("OL_LEVERT"));
    Field &rabatt = qryOrdrelinje->fieldByName(QStringLiteral("OL_RABATTPROSENT"));
    Field &kost = qryOrdrelinje->fieldByName(QStringLiteral("OL_KOSTPRIS"));
    Field &mva = qryOrdrelinje->fieldByName(QStringLiteral("OL_MVAKODE"));
    Field &enhet = qryOrdrelinje->fieldByName(QStringLiteral("OL_ENHET"));
    const int rows = qryOrdrelinje->rowCount();
    linjer.reserve(rows);
    // Reads by row number instead of moving the cursor. Missing values become 0 or an empty text
    // in the conversion and so add nothing to the sums.
    for (int r = 0; r < rows; ++r) {
        TOrdrelinjeBelop l;
        l.Pris = qryOrdrelinje->valueAt(r, pris).toDouble();
        l.Levert = qryOrdrelinje->valueAt(r, levert).toDouble();
        l.Rabattprosent = qryOrdrelinje->valueAt(r, rabatt).toDouble();
        l.Kostpris = qryOrdrelinje->valueAt(r, kost).toDouble();
        l.Mvakode = qryOrdrelinje->valueAt(r, mva).toInt();
        l.Enhet = qryOrdrelinje->valueAt(r, enhet).toString();
        linjer.append(l);
    }
    TOrdrehodeBelop hode;
    hode.Mvaberegnes = h("OR_MVABEREGNES").asInteger();
    hode.Mvasats = h("OR_MVASATS").asFloat();
    hode.Frakt = h("OR_FRAKT").asFloat();
    hode.Arbeid = h("OR_ARBEID").asFloat();
    hode.Rabatt = h("OR_RABATT").asFloat();
    hode.Status = h("OR_STATUS").asInteger();
    hode.TovrikSystemId = h("OR_TOVRIKSYSTEMID").asString();
    hode.SumOreavr = h("OR_SUM_OREAVR").asFloat();
    // The setting has effect on quotes and open orders only; BeregnOrdreTotal takes the rounding
    // of later statuses from SumOreavr.
    const bool oreavrunding = Innstill().IN_OREAVRUNDING().value().toInt() == 1;
    m_totals = BeregnOrdreTotal(linjer, hode, oreavrunding, betalt(h("OR_ID").asInteger()));

    const double values[] = {
        m_totals.SUM_FRITT,     m_totals.SUM_PLIKTIG,  m_totals.SUM_EKS_MVA,
        m_totals.SUM_MVA_BELOP, m_totals.SUM_INKL_MVA, m_totals.OREAVRUNDING,
        m_totals.SALDO,         m_totals.SUM_RABATT,   m_totals.SUM_KOSTPRIS,
        m_totals.SumDeler,      m_totals.SumArbeid,    m_totals.SumArbeidTimer};
    int i = 0;
    for (const char *name : kTotalFelt)
        memOrdreTotal->fieldByName(QString::fromLatin1(name)).setValue(values[i++]);
    // The calculated header fields depend on m_totals, so they are marked outdated after it has
    // been replaced; before that they would be renewed with the old balance.
    tblOrdre->invalidateCalcFields();
    if (View)
        View->TotalsChanged(m_totals.SumArbeidTimer);
    bOlHasChanged = false;
}

void TOrdreDataModule::visIngenOrdre()
{
    // No order is stored to be shown: nothing of the one dropped stays on the screen.
    Prev_Or_Id = -1;
    // The key -1 gives an empty line set that still has its columns, so the grid stays usable.
    apneOrdrelinjer(-1, QVariant());
    // A null customer key likewise opens both customer queries without rows. The two parameters
    // have different names, hence the choice inside the loop.
    for (Query *q : {qryOrdreKunde, qryOrdreBileier}) {
        if (!q)
            continue;
        q->close();
        q->setParam(q == qryOrdreKunde ? QStringLiteral("or_ku_id")
                                       : QStringLiteral("or_bileier_id"),
                    QVariant(), QMetaType::fromType<int>());
        q->open();
    }
    if (OrdrekundeView)
        OrdrekundeView->ShowCustomerName(QString());
    // Both copies of the totals are cleared, because the giro fields are calculated from m_totals
    // while the screen reads the record.
    m_totals = TOrdreTotal();
    if (!memOrdreTotal->isActive())
        memOrdreTotal->open();
    if (memOrdreTotal->isEmpty())
        memOrdreTotal->append();
    for (const char *name : kTotalFelt)
        memOrdreTotal->fieldByName(QString::fromLatin1(name)).setValue(0.0);
    if (View)
        View->TotalsChanged(0);
    if (m_lagring)
        m_lagring->SetStatusOrdrenr(QStringLiteral("Ordrenr.:"));
}

TOrdreTotal TOrdreDataModule::Totals() const
{
    return m_totals;
}

// ---- KID

QString TOrdreDataModule::BeregnKID()
{
    // The leading :: reaches the free function of the same name. With no order, or one not
    // invoiced, it gets a null number and returns ten zeros.
    return ::BeregnKID(tblOrdre->isActive() && !tblOrdre->isEmpty()
                           ? tblOrdre->fieldByName(QStringLiteral("OR_FAKTURANR")).value()
                           : QVariant());
}

QString TOrdreDataModule::BeregnKIDEgenDef(const QString &ku_id, const QString &or_faktnr)
{
    return ::BeregnKIDEgenDef(m_context->KidLayout(), ku_id, or_faktnr);
}

int TOrdreDataModule::DecodeKid(const QString &s1)
{
    return ::DecodeKid(m_context->KidLayout(), s1);
}

// ---- payments

void TOrdreDataModule::PostPaymentGeneral(const QString &sDato, int OrId, int BetType,
                                          bool bRounding)
{
    // Inserts the whole order total as one payment, taken from the view vordretotal and not from
    // the totals on screen, so the order must be stored first. Without payment terms the join
    // finds no row and no payment is made.
    QString dato = sDato;
    // Turns a time written with dots into one the database reads: 2024-05-01 12.30.00 becomes
    // 2024-05-01 12:30:00. The date part must therefore not use dots.
    dato.replace(QLatin1Char('.'), QLatin1Char(':'));
    // Rounded as a decimal: the view sums doubles, and a total meant as 2005.50 may
    // arrive as 2005.4999…, so six decimals first.
    qryPostPayment->close();
    db();
    qryPostPayment->setSql(
        QStringLiteral(
            "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode)\n"
            "select ordre.or_id, :bf, round(round(vordretotal.ordresuminklmva::numeric, 6), "
            "%1)::double precision,\n"
            "  :dato::timestamp, 0\n"
            "from ordre, vordretotal, betalingsbetingelse\n"
            "where or_bt_id = bt_id and ordre.or_id = :or_id and ordre.or_id = vordretotal.or_id")
            .arg(bRounding ? 0 : 2));
    // The rounding scale chosen above is 0 for whole kroner and 2 for øre. A total of 2005.50 is
    // stored as 2006 with bRounding and as 2005.50 without.
    qryPostPayment->setParam(QStringLiteral("bf"), BetType);
    qryPostPayment->setParam(QStringLiteral("dato"), dato);
    qryPostPayment->setParam(QStringLiteral("or_id"), OrId);
    // The query is shared with PostPaymentFromOrdreBetaling. The destructor empties it even when
    // the insert throws, so no statement or parameter is carried over to the next payment.
    struct Clear
    {
        Query *q;
        ~Clear()
        {
            q->setSql(QString());
            q->clearParams();
        }
    } clear{qryPostPayment};
    qryPostPayment->execSql();
}

int TOrdreDataModule::GetBetType(int KortType)
{
    const QVariant v =
        db().scalar(QStringLiteral("select ko_bf_id from kortutsteder where ko_id = :ko"),
                    {{QStringLiteral("ko"), KortType}});
    // Form 1 is cash, which is stored in whole kroner, so a card whose row is missing or points to
    // 1 or lower falls back to form 2.
    if (v.isValid() && !v.isNull() && v.toInt() > 1)
        return v.toInt();
    return 2;
}

void TOrdreDataModule::PostPaymentFromOrdreBetaling(double fAmount, int OrId, int BetType,
                                                    int KortType)
{
    // In the centrally managed mode the payment form given by the caller stands; otherwise the
    // card type decides it. This must come first, since the form then decides how the amount is
    // rounded.
    if (!m_context->UlmaroStyrt() && KortType > 0)
        BetType = GetBetType(KortType);
    // Cash is paid in whole kroner (half away from zero); a card or any other form
    // is charged to the øre, so it is stored to the øre.
    const double belop =
        BetType == 1 ? Kontantbelop(fAmount) : double(std::llround(fAmount * 100)) / 100;
    db();
    qryPostPayment->close();
    qryPostPayment->setSql(QStringLiteral(
        "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode, be_ko_id)\n"
        "select :or_id, :bf, :belop, statement_timestamp()::timestamp, 0, :ko"));
    qryPostPayment->setParam(QStringLiteral("or_id"), OrId);
    qryPostPayment->setParam(QStringLiteral("bf"), BetType);
    qryPostPayment->setParam(QStringLiteral("belop"), belop);
    qryPostPayment->setParam(QStringLiteral("ko"), KortType);
    // The statement and its values are copied as text before the query is cleared, because the
    // trace file below needs them.
    const QStringList statement =
        qryPostPayment->sqlLines() +
        QStringList{QStringLiteral("-- or_id = %1, bf = %2, belop = %3, ko = %4")
                        .arg(OrId)
                        .arg(BetType)
                        .arg(QString::number(belop, 'f', 2))
                        .arg(KortType)};
    QString feil;
    try {
        // The savepoint limits the damage of a failed insert to the insert itself: in PostgreSQL
        // an error would otherwise make the surrounding transaction refuse further statements.
        withSavepoint(db(), [this] { qryPostPayment->execSql(); });
    } catch (const DatabaseError &e) {
        feil = e.message();
    }
    qryPostPayment->setSql(QString());
    qryPostPayment->clearParams();
    // A null text means the insert went well. From here on the payment is not stored and the
    // method ends in an Error, also when the trace file has been written.
    if (feil.isNull())
        return;

    // The trace for the shop: the error and the statement, named by time and order.
    QString ordrenr;
    if (tblOrdre->isActive() && !tblOrdre->isEmpty())
        ordrenr = tblOrdre->fieldByName(QStringLiteral("OR_ORDRENUMMER")).asString();
    // Gives a name such as Betaling_kl_143005_Ordrenr_1234.txt. The number is that of the order on
    // screen and is left out when none is shown; the key from the call stands in the file itself.
    const QString name = QStringLiteral("Betaling_kl_") +
                         platform::ShopClock::time().toString(QStringLiteral("hhmmss")) +
                         QStringLiteral("_Ordrenr_") + ordrenr + QStringLiteral(".txt");
    const QString path = QDir(m_context->DokPath()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Error(QStringLiteral("Kunne ikke skrive filen %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        QTextStream out(&file);
        out << feil << "\n\n";
        for (const QString &l : statement)
            out << l << "\n";
    }
    file.close();
    throw Error(QStringLiteral("Betalingen ble ikke lagret: %1\nFeilen er skrevet i %2")
                    .arg(feil, QDir::toNativeSeparators(path)));
}

// Works in øre to keep clear of the noise of doubles: 2005.50 is 200550, plus 50 and cut to
// hundreds gives 200600, or 2006. The sign is set aside first, so -2005.50 becomes -2006.
double TOrdreDataModule::Kontantbelop(double amount)
{
    const qint64 ore = std::llround(amount * 100);
    const qint64 a = ore < 0 ? -ore : ore;
    const qint64 kroner = (a + 50) / 100 * 100;
    return double(ore < 0 ? -kroner : kroner) / 100;
}

// After a cash payment, stores the difference between what was paid and the exact sum as the
// order's rounding, so that the balance becomes zero. Does nothing when no cash payment exists or
// the difference is a krone or more.
void TOrdreDataModule::LagreKontantavrunding(int OrId)
{
    Connection &c = db();
    const bool gjeldende = tblOrdre->isActive() && !tblOrdre->isEmpty() &&
                           tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger() == OrId;
    double eksakt = 0;
    // For the order on screen the exact sum is calculated again and its rounding taken off. For
    // another order the stored sum is used, which skrivTotaler saves without the rounding.
    if (gjeldende) {
        CalcTotals();
        eksakt = m_totals.SUM_INKL_MVA - m_totals.OREAVRUNDING;
    } else {
        eksakt = c.scalar(QStringLiteral("select coalesce(or_sum_inkl_mva, 0) from ordre "
                                         "where or_id = :id"),
                          {{QStringLiteral("id"), OrId}})
                     .toDouble();
    }
    QSqlQuery q = c.exec(QStringLiteral("select coalesce(sum(be_belop), 0), "
                                        "count(*) filter (where be_bf_id = 1) "
                                        "from betaling where be_or_id = :id"),
                         {{QStringLiteral("id"), OrId}});
    if (!q.next() || q.value(1).toInt() == 0)
        return;
    // With 2006 paid for 2005.50 the difference is 50 øre and the rounding 0.50. It is compared as
    // whole øre, so noise in the doubles cannot tip the limit.
    const qint64 differanse = std::llround((q.value(0).toDouble() - eksakt) * 100);
    // A krone or more is no rounding: a part payment or an overpayment stays open.
    if (differanse <= -100 || differanse >= 100)
        return;
    const double avrunding = double(differanse) / 100;
    c.exec(QStringLiteral("update ordre set or_sum_oreavr = :avr, or_sum_inkl_mva = :inkl "
                          "where or_id = :id"),
           {{QStringLiteral("avr"), avrunding},
            {QStringLiteral("inkl"), seksDesimaler(eksakt)},
            {QStringLiteral("id"), OrId}});
    if (!gjeldende)
        return;
    // In browse state the row just updated is read again. During an edit that would endanger the
    // clerk's other changes, so only the one field is set to match the table.
    if (tblOrdre->state() == DatasetState::Browse)
        tblOrdre->refreshRecord();
    else
        tblOrdre->fieldByName(QStringLiteral("OR_SUM_OREAVR")).setValue(avrunding);
    // Once the order is effectuated or later, the totals take their rounding from OR_SUM_OREAVR,
    // so they must be worked out again after it has changed.
    CalcTotals();
}

void TOrdreDataModule::DeletePayment()
{
    // Removes only the payments without a text from the order on screen. DeletePaymentOrdre takes
    // a key and removes them regardless of text.
    db().exec(QStringLiteral("delete from betaling where be_tekst is null and be_or_id = :id"),
              {{QStringLiteral("id"), tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger()}});
}

void TOrdreDataModule::DeletePaymentOrdre(int or_id)
{
    db().exec(QStringLiteral("delete from betaling where be_or_id = :id"),
              {{QStringLiteral("id"), or_id}});
}

// ---- stored totals

void TOrdreDataModule::skrivTotaler()
{
    // Stores the totals of the order on screen, so the totals record must belong to that order.
    // The record is filled by CalcTotals, which opening an order runs. With no record, zeros are
    // written.
    db();
    auto total = [this](const char *name) {
        if (!memOrdreTotal->isActive() || memOrdreTotal->isEmpty())
            return 0.0;
        return memOrdreTotal->fieldByName(QString::fromLatin1(name)).asFloat();
    };
    const double oreavr = total("OREAVRUNDING");
    qryFiksReskontro->setParam(QStringLiteral("ordrenr"),
                               tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger());
    qryFiksReskontro->setParam(QStringLiteral("eksmva"), seksDesimaler(total("SUM_EKS_MVA")));
    qryFiksReskontro->setParam(QStringLiteral("mva"), seksDesimaler(total("SUM_MVA_BELOP")));
    // The sum is stored without the rounding, which has its own column: 2006.00 with a rounding of
    // 0.50 is saved as 2005.50 and 0.50. BeregnOrdreTotal adds the two again, so storing 2006.00
    // would count the rounding twice.
    qryFiksReskontro->setParam(QStringLiteral("inklmva"),
                               seksDesimaler(total("SUM_INKL_MVA") - oreavr));
    qryFiksReskontro->setParam(QStringLiteral("oreavr"), seksDesimaler(oreavr));
    qryFiksReskontro->execSql();
}

void TOrdreDataModule::FiksReskontro()
{
    skrivTotaler();
}

void TOrdreDataModule::FiksReskontroGeneral(int OrId)
{
    // Remembers the order on screen, because the totals can only be worked out by making the other
    // order current. 0 stands for no order to return to.
    const int forrige = tblOrdre->isActive() && !tblOrdre->isEmpty()
                            ? tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger()
                            : 0;
    // LocateOrder opens the order and thereby calculates its totals, so they are ready to be
    // stored here. Unstored edits of the first order are asked about on the way.
    if (LocateOrder(QStringLiteral("OR_ID"), OrId))
        skrivTotaler();
    if (forrige != 0 && tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger() != forrige)
        LocateOrder(QStringLiteral("OR_ID"), forrige);
}

// Repairs the stored sums of invoiced orders that do not match their lines. The run ends with the
// last order handled on screen and does not go back to the one shown before.
void TOrdreDataModule::FiksReskontroFull()
{
    if (!askYesNo(
            QStringLiteral("Denne rutinen vil re-kalkulere alle bilag i reskontroen i henhold "
                           "til fakturaregisteret. Dette kan ta lang tid!! Vil du fortsette?")))
        return;
    db();
    // The run moves from order to order: an order being edited is stored by the clerk
    // or discarded by choice first, never dropped on the way.
    if (SjekkOmOrdreSkalKanselleres())
        return;
    qryFiksReskontroGrunnlag->close();
    qryFiksReskontroGrunnlag->open();
    // All keys are collected before the first update. The updates change which orders the query
    // selects, and LocateOrder makes other orders current, so the list must not depend on an open
    // query.
    QVector<int> ids;
    for (qryFiksReskontroGrunnlag->first(); !qryFiksReskontroGrunnlag->eof();
         qryFiksReskontroGrunnlag->next())
        ids << qryFiksReskontroGrunnlag->fieldByName(QStringLiteral("or_id")).asInteger();
    qryFiksReskontroGrunnlag->close();
    for (int id : ids)
        if (LocateOrder(QStringLiteral("OR_ID"), id))
            skrivTotaler();
    showMessage(QStringLiteral("Oppdatering er ferdig!"));
}

// ---- leaving the order

bool TOrdreDataModule::SjekkOmOrdreSkalKanselleres()
{
    // True means the clerk wants to save first, and the caller must stop. False means there is
    // nothing in edit any longer: either there was nothing, or the changes have been discarded.
    AskQuestionOff off(*m_context);
    if (!tblOrdre->isActive())
        return false;
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    // A new quote nobody has worked on is thrown away without a question. It must have no customer
    // or the cash customer, and either no lines or just the fixed article that new orders get.
    if (tblOrdre->state() == DatasetState::Insert && h("OR_STATUS").asInteger() < 2) {
        const QVariant kontant = Innstill().IN_KONTANT_KU_ID().value();
        const bool kontantkunde =
            h("OR_KU_ID").isNull() ||
            (!kontant.isNull() && h("OR_KU_ID").asInteger() == kontant.toInt());
        if (kontantkunde) {
            const int linjer = qryOrdrelinje->isActive() ? qryOrdrelinje->rowCount() : 0;
            bool urort = linjer == 0;
            if (linjer == 1) {
                const QString fast = Innstill().IN_FAST_VA_ID().value().toString().trimmed();
                const QString va =
                    qryOrdrelinje
                        ->valueAt(0, qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")))
                        .toString()
                        .trimmed();
                // With a single line the article must be the fixed one, compared without regard to
                // case. If the settings name none, a line is always the clerk's own work and the
                // question is asked.
                urort = !fast.isEmpty() && va.compare(fast, Qt::CaseInsensitive) == 0;
            }
            if (urort) {
                if (qryOrdrelinje->isActive()) {
                    if (qryOrdrelinje->isEditing())
                        qryOrdrelinje->cancel();
                    qryOrdrelinje->cancelUpdates();
                }
                tblOrdre->cancel();
            }
        }
    }
    // An untouched quote was cancelled above and is no longer in edit, so it leaves here without a
    // question.
    if (!tblOrdre->isEditing())
        return false;
    const QString regnr = h("OR_BILREGNR").asString().trimmed();
    const QString eier = h("BilEierNavn").asString().trimmed();
    const QString text =
        QStringLiteral("Du holder på med å redigere et tilbud/ordre! Vil du lagre det først?") +
        QStringLiteral(" (") + (regnr.isEmpty() ? QStringLiteral("ukjent regnr.") : regnr) +
        QStringLiteral(", ") + (eier.isEmpty() ? QStringLiteral("ukjent kunde") : eier) +
        QStringLiteral(")");
    if (askYesNo(text)) {
        // The order is not saved here; its window is brought forward so the clerk can do it.
        m_context->ShowOrderWindow();
        return true;
    }
    // The lines go before the header, first the one being typed and then the cached ones, so none
    // of them is left waiting when the header is cancelled.
    if (qryOrdrelinje->isActive()) {
        if (qryOrdrelinje->isEditing())
            qryOrdrelinje->cancel();
        qryOrdrelinje->cancelUpdates();
    }
    tblOrdre->cancel();
    return false;
}

// ---- tyre-hotel orders, vehicle information, appointment colour

int TOrdreDataModule::LagTomDekkhotellOrdre(const QString &Fritekst, int Fra_DH_Res_Id,
                                            int &or_ordrenummer)
{
    // Makes an open order from a tyre-hotel reservation and returns its key, with the order number
    // in or_ordrenummer. It works directly in the tables and does not change the order on screen.
    Connection &c = db();
    int anId = m_context->LoginAnId();
    if (anId < 1) {
        // Without a sign-in the order goes to the employee with the lowest number who has not
        // left, since an order here is made with an employee. If there is none, the method stops
        // before anything is written.
        const QVariant v = c.scalar(
            QStringLiteral("select min(an_id) from ansatt where cast(an_sluttet as int) = 0"));
        if (v.isNull())
            throw Error(S("Får ikke opprettet ordrer fordi det ikke ligger noen ansatte i "
                          "ansattlisten som ikke har sluttet!"));
        anId = v.toInt();
    }
    QVariant raId = c.scalar(QStringLiteral("select an_ra_id from ansatt where an_id = :an"),
                             {{QStringLiteral("an"), anId}});
    // Department 0 is treated like a missing one. The null is given the type int, so the parameter
    // keeps a number type in the statement.
    if (raId.isNull() || raId.toInt() == 0)
        raId = QVariant(QMetaType::fromType<int>());
    // The text goes in as a bound parameter, so it keeps its apostrophes and needs no
    // quoting of its own.
    const QString tekst = Fritekst;

    Transaction tx(c);
    const int id = Maindatamodule->GetID(QStringLiteral("OR_ID"), QStringLiteral("Ordreid"));
    if (id == -1)
        throw Error(QStringLiteral("Klarte ikke å tildele id."));
    // The customer becomes the one who pays for the vehicle owner, and the owner becomes
    // or_bileier_id. Payment terms are the payer's, or the owner's when the payer has none. The
    // fields or_sms and or_epost come from the tyre-hotel agreement.
    QSqlQuery q = c.exec(S(R"(insert into ordre (or_id, or_ordrenummer, or_lb_id, or_ku_id,
  or_bileier_id, or_bt_id, or_fra_av_ku_id, or_ra_id, or_dato, or_levdato, or_fritekst,
  or_mvaberegnes, or_fakturanr, or_fakturadato, or_forfallsdato, or_levadresse1,
  or_levadresse2, or_levadresse3, or_oreavrunding, or_status, or_bilregnr, or_kunderef,
  or_motreferanse, or_faktfritekst, or_rekvnr, or_arbeid, or_frakt, or_rabatt, or_mvasats,
  or_bd_id, or_tovriksystemid, or_sum_mvafritt, or_sum_mvapliktig, or_betalt, or_oppkrav,
  or_an_id, or_kmstand, or_internfaktura, or_ku_kg_id, or_sms, or_epost)
select :nyid, null, k1.ku_lb_id, k1.ku_fakt_eier_id, k1.ku_id,
  coalesce((select k2.ku_bt_id from kunde k2 where k2.ku_id = k1.ku_fakt_eier_id), k1.ku_bt_id),
  dhr_av_ku_id, :ra, statement_timestamp()::timestamp, null, :tekst, 1, null, null, null,
  null, null, null, 0, 2, dha_regnr, cast(dha_deres_ref as varchar(50)), null, null, null,
  0, 0, 0, :mvasats, null, 'ONLINE', 0, 0, 0, null, :an, 0, 0, k1.ku_kg_id,
  dha_innkalling_mobil, dha_innkalling_epost
from kunde k1, dekkhotellavtale, dekkhotellreservasjon
where dha_ku_id = k1.ku_id and dhr_dha_id = dha_id and dhr_id = :res
limit 1)"),
                         {{QStringLiteral("nyid"), id},
                          {QStringLiteral("ra"), raId},
                          {QStringLiteral("tekst"), tekst},
                          {QStringLiteral("mvasats"), InnstillLagret(&c).IN_MVASATS().value()},
                          {QStringLiteral("an"), anId},
                          {QStringLiteral("res"), Fra_DH_Res_Id}});
    // No row means that the reservation, its agreement or its customer is missing. The exception
    // leaves before commit, so nothing of the order is kept.
    if (q.numRowsAffected() < 1)
        throw Error(
            QStringLiteral("Fant ikke reservasjonen %1 i dekkhotellet.").arg(Fra_DH_Res_Id));
    or_ordrenummer =
        Maindatamodule->GetID(QStringLiteral("OR_ORDRENUMMER"), QStringLiteral("Ordrenummer"));
    c.exec(QStringLiteral("update ordre set or_ordrenummer = :nr where or_id = :id"),
           {{QStringLiteral("nr"), or_ordrenummer}, {QStringLiteral("id"), id}});
    // In the centrally managed mode terms numbered below 10 are replaced by 1. An order without
    // terms is not touched, as a comparison with null is not true.
    if (m_context->UlmaroStyrt())
        c.exec(QStringLiteral("update ordre set or_bt_id = 1 where or_bt_id < 10 and or_id = :id"),
               {{QStringLiteral("id"), id}});
    tx.commit();
    return id;
}

// Mode 1 applies when the order has a system id other than EKSKLUDERT, in any case; a null id or
// EKSKLUDERT gives mode 0. The query is opened again only if the mode changes or it was closed.
void TOrdreDataModule::settBilInfoModus()
{
    const QString sys = tblOrdre->fieldByName(QStringLiteral("OR_TOVRIKSYSTEMID")).asString();
    const bool harSys = !tblOrdre->fieldByName(QStringLiteral("OR_TOVRIKSYSTEMID")).isNull();
    const int modus =
        harSys && sys.trimmed().compare(QLatin1String("EKSKLUDERT"), Qt::CaseInsensitive) != 0 ? 1
                                                                                               : 0;
    if (qryBilInfo->isActive() && qryBilInfo->param(QStringLiteral("tovrikmode")).toInt() == modus)
        return;
    qryBilInfo->close();
    qryBilInfo->setParam(QStringLiteral("tovrikmode"), modus, QMetaType::fromType<int>());
    qryBilInfo->open();
}

// Chooses the colour of the appointment panel, with the later rules taking over from the earlier
// ones: the appointment's own colour, then work in progress. An order without appointments looks
// like the header, and one with status 3 or above has a fixed colour.
void TOrdreDataModule::UpdateAvtPnlColor()
{
    if (!View)
        return;
    const int hode = View->HeaderPanelColor();
    if (!qryAvtale->isActive() || qryAvtale->isEmpty()) {
        View->SetAvtalePanel(true, hode);
        return;
    }
    // Moves to the first row, which by the sorting of the query is the next appointment, if one
    // lies ahead.
    qryAvtale->first();
    if (tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger() >= 3) {
        View->SetAvtalePanel(false, 0x8000);
        return;
    }
    const int farge = qryAvtale->fieldByName(QStringLiteral("AB_FARGE")).asInteger();
    // Values below 2 do not count as a colour of the appointment, so the header panel's colour is
    // used.
    int color = farge >= 2 ? farge : hode;
    const int abOrId = qryAvtale->fieldByName(QStringLiteral("AB_OR_ID")).asInteger();
    // A stamping without a stop time means someone is working on the order now, and this overrides
    // the appointment's colour. The query returns at most one row, and a valid value is enough.
    if (abOrId != -1 &&
        db().scalar(QStringLiteral("select st_id from stempling, ordre, avtalebok "
                                   "where st_or_id = or_ordrenummer and ab_or_id = or_id "
                                   "and st_stopp is null and ab_or_id = :id limit 1"),
                    {{QStringLiteral("id"), abOrId}})
            .isValid())
        color = 255;
    View->SetAvtalePanel(false, color);
}

void TOrdreDataModule::EditOrdreAfterInvoice()
{
    if (!m_context->EndreOrdreEtterFaktura())
        return;
    // The dialog may have changed the stored row, so it is read again. An order in edit is left
    // alone, as reading it would disturb the unstored changes.
    if (!tblOrdre->isEditing())
        tblOrdre->refreshRecord();
}
