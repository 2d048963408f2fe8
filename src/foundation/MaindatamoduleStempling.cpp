/*
 * Sets up the article query and the in-memory wheel-size tables, turns clocked time into an order
 * line, and adds up the sales price of a composite article. The setup stores its objects in
 * members of the data module, so it has to run before code that reads those members; the other
 * methods go straight to the main database. The hours are summed on the server, written to the
 * order line and then marked as carried within one transaction. Database errors there and in the
 * price sum end in a message box instead of reaching the caller.
 */
#include "Maindatamodule.h"
#include "foundation/Driftsmodus.h"

#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/prompt.h"

#include <QSqlQuery>
#include <cmath>

using platform::Dataset;
using platform::DataSource;
using platform::Field;
using platform::FieldKind;
using platform::MemoryTable;
using platform::Query;

namespace {

// The article, its price for the customer and its stock in one department. The
// reserved quantity counts effectuated orders as well, except in a centrally managed
// installation, where the head office reserves only for orders in progress ({{status}}).
const char *const kVareInfoSql = R"(select va.va_id, va.va_navn, va.va_prisinn,
  coalesce((select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku_id and kp_kilde = 1),
           (select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku_id and kp_kilde = 2),
           va.va_prisut) va_prisut,
  coalesce((select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku_id and kp_kilde = 1),
           (select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku_id and kp_kilde = 2),
           -1) FanntKundePris,
  bh.bh_antall, bh.bh_lokasjon, va.va_monteringstid, va.va_enhet, va.va_vg_id, va.va_mvakode,
  case when va.va_lagerstyres = 1 then
    coalesce((select sum(ol.ol_levert) from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
              where {{status}}
                and ol.ol_va_id = va.va_id and o.or_fra_av_ku_id = bh.bh_av_ku_id), 0)
    + coalesce((select sum(dho.dho_antall) from dekkhotellordrelinje dho
                join dekkhotellreservasjon dhr on dhr.dhr_id = dho.dho_dhr_id
                where dhr.dhr_status < 3 and dhr.dhr_av_ku_id = bh.bh_av_ku_id
                  and dho.dho_va_id = va.va_id), 0)
  else 0 end IOrdre,
  case when va.va_lagerstyres = 1 then
    (select nullif(greatest(sum(bl.bl_bestilt - bl.bl_levert), 0), 0) from bestillinglinje bl
     join bestilling be on be.be_id = bl.bl_be_id
     where be.be_status < 3 and bl.bl_va_id = va.va_id)
  end Ibestilling,
  va.va_lagerstyres, va.va_ostrivek
from beholdning bh join vare va on va.va_id = bh.bh_va_id
where bh.bh_va_id = :va_id::citext and bh.bh_av_ku_id = :or_fra_av_ku_id)";

// The employee's finished entries on the order, in hours as the line stores them.
// The server does the arithmetic on exact numbers, so 1 h 30 min and 45 min are 2.25.
const char *const kTimerSql = R"(select to_char(coalesce(sum(extract(epoch from st_stopp - st_start)), 0) / 3600,
  'FM999999990.00')
from stempling where st_or_id = :ordrenr and st_an_id = :an_id::int)";

} // namespace

// Parameters start as typed nulls, so the query knows their types before a caller has given them
// values. The wheel-size tables get their fields here but no rows.
void TMaindatamodule::createStemplingDatasets()
{
    // The raw pointer is taken before the unique_ptr moves into the list, because p is empty
    // afterwards. The object itself does not move, so the returned pointer stays valid for as long
    // as the list holds it.
    auto keep = [this](auto p) {
        auto *raw = p.get();
        raw->setParent(this);
        m_settingsObjects.objects.push_back(std::move(p));
        return raw;
    };
    const QMetaType text = QMetaType::fromType<QString>();
    const QMetaType integer = QMetaType::fromType<int>();
    const QMetaType real = QMetaType::fromType<double>();

    // The customer's price is looked up with kp_kilde 1 first, then 2, and falls back to the
    // article's own va_prisut. FanntKundePris repeats the lookup with -1 as the last choice: with
    // no customer price and va_prisut 900 the row gives 900 and -1. For an article without stock
    // control IOrdre is 0 and Ibestilling null; Ibestilling is also null when nothing is
    // outstanding, as with 4 ordered and 4 delivered.
    qryVareInfo = keep(std::make_unique<Query>(dbMain.get()));
    qryVareInfo->setObjectName(QStringLiteral("qryVareInfo"));
    qryVareInfo->setSql(QString::fromUtf8(kVareInfoSql));
    qryVareInfo->setParam(QStringLiteral("ku_id"), QVariant(), integer);
    qryVareInfo->setParam(QStringLiteral("or_fra_av_ku_id"), QVariant(), integer);
    qryVareInfo->setParam(QStringLiteral("va_id"), QVariant(), text);
    // The operating mode is asked for at each execution, so a change of mode takes effect without
    // building the query again. The slot has to be filled before the SQL can run.
    qryVareInfo->beforeExecute = [](Query &q) {
        q.setSlot(QStringLiteral("status"), Driftsmodus().UlmaroStyrt
                                                ? QStringLiteral("o.or_status = 2")
                                                : QStringLiteral("o.or_status between 2 and 3"));
    };

    // The member pointers come in by reference and are filled here. The table must exist before
    // its data source, which is constructed on it.
    auto memory = [&](const char *name, const char *sourceName, MemoryTable *&table,
                      DataSource *&source) {
        table = keep(std::make_unique<MemoryTable>());
        table->setObjectName(QString::fromLatin1(name));
        source = keep(std::make_unique<DataSource>(table));
        source->setObjectName(QString::fromLatin1(sourceName));
    };
    memory("memWheelSizeMake", "dsWheelSizeMake", memWheelSizeMake, dsWheelSizeMake);
    memory("memWheelSizeModels", "dsWheelSizeModels", memWheelSizeModels, dsWheelSizeModels);
    memory("memWheelSizeTrim", "dsWheelSizeTrim", memWheelSizeTrim, dsWheelSizeTrim);
    memory("memWheelSizeRim", "dsWheelSizeRim", memWheelSizeRim, dsWheelSizeRim);
    // Makes and models share one layout, so a field added here appears in both tables.
    for (MemoryTable *t : {memWheelSizeMake, memWheelSizeModels}) {
        t->addField(QStringLiteral("slug"), text, 100);
        t->addField(QStringLiteral("name"), text, 100);
    }
    memWheelSizeTrim->addField(QStringLiteral("slug"), text, 50);
    memWheelSizeTrim->addField(QStringLiteral("name"), text, 50);
    MemoryTable &r = *memWheelSizeRim;
    r.addField(QStringLiteral("generation"), text, 100);
    r.addField(QStringLiteral("start_year"), text, 10);
    r.addField(QStringLiteral("end_year"), text, 10);
    r.addField(QStringLiteral("stud_holes"), integer);
    r.addField(QStringLiteral("bolt_sirkel"), real);
    r.addField(QStringLiteral("centre_bore"), real);
    r.addField(QStringLiteral("lock_type"), text, 20);
    r.addField(QStringLiteral("lock_text"), text, 20);
    r.addField(QStringLiteral("hestekrefter"), text, 10);
    // Calculated, so it is not loaded with the row: the handler below composes it from the other
    // fields. Its size has to hold the whole composed text, not just one part.
    r.declareField(QStringLiteral("FrendlyName"), FieldKind::Calculated, text).setSize(150);
    r.addField(QStringLiteral("bolt_pattern"), text, 20);
    r.addField(QStringLiteral("rim_offset"), text, 20);
    r.addField(QStringLiteral("rim_offset_min"), real);
    r.addField(QStringLiteral("rim_offset_maks"), real);
    // The handler captures this, so the table must not outlive the data module.
    r.onCalcFields = [this](Dataset &ds) { memWheelSizeRimCalcFields(ds); };
}

// Builds the line that describes a rim. With pattern 5x112, bore 66.6, offset 45, lock M14 and
// bolt, generation B8, years 2008 to 2015 and 150 horsepower it reads "5x112 CB 66.6 ET 45 (M14,
// bolt) - B8 (2008-2015) PS 150", with the user's decimal separator. The labels are fixed, so an
// empty end year leaves "(2008-)".
void TMaindatamodule::memWheelSizeRimCalcFields(Dataset &ds)
{
    auto t = [&ds](const char *name) {
        return ds.fieldByName(QString::fromLatin1(name)).asString();
    };
    // The user's own decimal separator, as the rest of the screen shows numbers.
    const QString bore =
        platform::formatValue(ds.fieldByName(QStringLiteral("centre_bore")).asFloat(),
                              QStringLiteral("0.0"));
    ds.fieldByName(QStringLiteral("FrendlyName"))
        .setValue(t("bolt_pattern") + QStringLiteral(" CB ") + bore + QStringLiteral(" ET ") +
                  t("rim_offset") + QStringLiteral(" (") + t("lock_type") + QStringLiteral(", ") +
                  t("lock_text") + QStringLiteral(") - ") + t("generation") + QStringLiteral(" (") +
                  t("start_year") + QStringLiteral("-") + t("end_year") + QStringLiteral(") ") +
                  QStringLiteral("PS ") + t("hestekrefter"));
}

// OlId -1 asks for a new order line; another value names the line to overwrite. The total is
// computed afresh from the clock entries on each call, so running it again for the same line gives
// the same figure instead of doubling it.
void TMaindatamodule::UpdateStemplingTotals(int OlId, int OrdreNr, const QString &AnId)
{
    platform::Connection &c = *dbMain;
    try {
        platform::Transaction tx(c);
        // One map serves three statements. The employee's number is also the number of the article
        // that prices the labour, which is why an_id is cast to int against stempling and to
        // citext against vare.
        const QVariantMap ansatt{{QStringLiteral("ordrenr"), OrdreNr},
                                 {QStringLiteral("an_id"), AnId.trimmed()}};
        const QString timerTekst = c.scalar(QString::fromUtf8(kTimerSql), ansatt).toString();
        const double timer = timerTekst.toDouble();
        // Stays false until a line really holds the hours; the marking further down depends on it.
        bool skrevet = false;
        if (OlId == -1) {
            QSqlQuery v = c.exec(
                QStringLiteral("select or_id, va_id, va_navn, va_prisinn, va_prisut, va_enhet "
                               "from ordre, vare where or_ordrenummer = :ordrenr "
                               "and va_id = :an_id::citext"),
                ansatt);
            // No such order, or the employee has no labour article: nothing to carry.
            if (!v.next())
                return;
            // The values are copied out before finish() releases the result, since the key lookup
            // and the insert that follow are new statements.
            const int orId = v.value(0).toInt();
            const QString vaId = v.value(1).toString();
            const QVariant navn = v.value(2);
            // Prices as the line's two-decimal figures.
            const double kost = std::round(v.value(3).toDouble() * 100.0) / 100.0;
            // Rounded half away from zero: 749.996 becomes 750.00.
            const double pris = std::round(v.value(4).toDouble() * 100.0) / 100.0;
            const QVariant enhet = v.value(5);
            v.finish();
            const int olId = GetID(QStringLiteral("OL_ID"), QStringLiteral("Ordrelinje"));
            // The hours are bound to both the ordered and the delivered quantity, so the new line
            // counts as fully delivered.
            c.exec(QStringLiteral(
                       "INSERT INTO Ordrelinje (OL_ID,OL_OR_ID,OL_VA_ID,OL_NAVN,OL_BESTILT,OL_LEVERT,"
                       "OL_KOSTPRIS,OL_PRIS,OL_MVAKODE,OL_RABATTPROSENT,OL_NETTOPRIS,OL_ENHET,"
                       "OL_FASTPRISID) values (:ol_id, :or_id, :va_id, :navn, :timer, :timer, "
                       ":kost, :pris, 1, 0, 0, :enhet, 0)"),
                   {{QStringLiteral("ol_id"), olId},
                    {QStringLiteral("or_id"), orId},
                    {QStringLiteral("va_id"), vaId},
                    {QStringLiteral("navn"), navn},
                    {QStringLiteral("timer"), timer},
                    {QStringLiteral("kost"), kost},
                    {QStringLiteral("pris"), pris},
                    {QStringLiteral("enhet"), enhet}});
            skrevet = true;
        } else {
            // The line holds the total clocked so far: replaced, not added to.
            QSqlQuery u = c.exec(QStringLiteral("update ordrelinje set ol_bestilt = :timer, "
                                                "ol_levert = :timer where ol_id = :ol_id"),
                                 {{QStringLiteral("timer"), timer}, {QStringLiteral("ol_id"), OlId}});
            // PostgreSQL counts matched rows even when the values do not change, so 0 means that
            // the line is gone, not that the hours were the same.
            skrevet = u.numRowsAffected() > 0;
        }
        if (!skrevet) {
            // The line was deleted meanwhile: marking the entries would lose their hours.
            platform::showMessage(
                QStringLiteral("Ordrelinjen for timene finnes ikke lenger. Timene er ikke overført."));
            return;
        }
        // Every entry of the employee on the order, the running one too.
        c.exec(QStringLiteral("update stempling set st_oppdatert = 1 "
                              "where st_or_id = :ordrenr and st_an_id = :an_id::int"),
               ansatt);
        // Committed last, so the hours on the line and the marks on the entries become visible
        // together.
        tx.commit();
    } catch (const std::exception &e) {
        // Nothing of it stays: the entries remain unmarked, so the next run carries them.
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
    }
}

// Sums one level of sub-items plus the article itself: an article at 500 with sub-items at 100 and
// 50 gives 650. Sub-items of a sub-item are not followed.
double TMaindatamodule::Getsum(const QString &VaId)
{
    // Each sub-item counts its article's sales price once, whatever its quantity.
    try {
        return dbMain
            ->scalar(QStringLiteral(
                         "select coalesce((select sum(s.va_prisut) from delvare d "
                         "join vare s on s.va_id = d.dv_datter_va_id "
                         "where d.dv_mor_va_id = :va_id::citext), 0) "
                         "+ coalesce((select va_prisut from vare where va_id = :va_id::citext), 0)"),
                     {{QStringLiteral("va_id"), VaId}})
            .toDouble();
    } catch (const std::exception &e) {
        // The 0 returned after an error looks the same as the sum for an unknown article; the
        // message box is what tells them apart.
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
        return 0;
    }
}
