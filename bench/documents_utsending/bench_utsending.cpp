// A month's inspection selection over 200,000 vehicles and 400,000 orders, with the
// window's usual conditions (postal codes, consent, a left-out article group), beside the
// bare base statement of the same month. Runs against the test cluster
// (MOLVEX_TEST_PGSOCKET) with the template built, on a database cloned for the run.
// Goal: the selection at least half the bare statement's vehicles/s.
#include "customers/KundeDataModule.h"
#include "customers/KundeUtvalg.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using testsupport::TestDatabase;

// The program fills a cloned database with vehicles, customers and orders, then times two ways of
// finding the vehicles due in March 2026. One runs the base statement with its condition marker
// blanked out, the other goes through LagPkkUtvalg with the conditions set. Both reach the
// database through global pointers that main sets before the run and clears after it. Both rates
// count all the vehicles in the register, not the rows found, so they can be compared directly.
constexpr int kVehicles = 200000;
constexpr int kOrders = 400000;
constexpr int kCustomers = 50000;
// These only borrow objects that live in main, so db() and the benchmarks may be used only between
// the assignments and the resets there.
TMaindatamodule *g_dm = nullptr;
TKundeDataModule *g_kunde = nullptr;

platform::Connection &db()
{
    return *g_dm->dbMain;
}

// Vehicle i is due in year 2025 + (i / 12) % 3 and month 1 + i % 12: number 14 gets 20260315, and
// one in 36 falls in March 2026. Days stop at 28, so each date exists in every month. Order i goes
// to vehicle 1 + i % 200000, which gives each vehicle two orders.
void generate(platform::Connection &c)
{
    // With the triggers off, PostgreSQL checks no foreign keys for orders and lines, so the
    // formulas must produce matching keys themselves, as line i does with order i. In the modulo
    // expressions the space after the percent sign matters: without it, QString::arg would take
    // the digits for a placeholder.
    c.execScript(
        QStringLiteral(
            "INSERT INTO kundetype (kt_id, kt_navn, kt_samtykke) VALUES (1, 'Privat', 1),"
            "  (2, 'Bedrift', 0);"
            "INSERT INTO poststed (po_id, po_navn) SELECT lpad(p::text, 4, '0'), 'STED ' || p"
            "  FROM generate_series(1, 9999, 7) p ON CONFLICT DO NOTHING;"
            "INSERT INTO kunde (ku_id, ku_navn, ku_po_id, ku_kt_id, ku_mobil, ku_status,"
            "  ku_samtykke_pkk_sms) SELECT i, 'KUNDE ' || i, lpad((1 + (i * 7) % 9999)::text, 4, '0'),"
            "  1 + i % 3 % 2, '9' || lpad(i::text, 7, '0'), 1, i % 2 FROM generate_series(1, %3) i;"
            "INSERT INTO varegruppe (vg_id, vg_navn) VALUES (10, 'Olje'), (20, 'Dekk');"
            "INSERT INTO vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_aktiv) VALUES"
            "  ('OLJE', 'OLJE', 10, 0, 1), ('DEKK', 'DEKK', 20, 0, 1);"
            "INSERT INTO motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_mg_id,"
            "  tg_tillatttotalvekt) SELECT 'TG' || g, 7, 'MODELL', g, 1800"
            "  FROM unnest(array[301, 310, 320, 101, 201]) g;"
            "INSERT INTO motorvogndb.motorvogn (mv_regnr, mv_tg_id, mv_neste_eu, mv_regaar)"
            "  SELECT 'A' || chr(65 + i / 100000) || lpad((i % 100000)::text, 5, '0'),"
            "    'TG' || (array[301, 310, 320, 101, 201])[1 + i % 5],"
            "    (2025 + (i / 12) % 3) * 10000 + (1 + i % 12) * 100 + 1 + i % 28, 2000 + i % 25"
            "  FROM generate_series(1, %1) i;"
            "ALTER TABLE ordre DISABLE TRIGGER ALL;"
            "ALTER TABLE ordrelinje DISABLE TRIGGER ALL;"
            "INSERT INTO ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id,"
            "  or_dato, or_fakturadato, or_status, or_bilregnr, or_kmstand)"
            "  SELECT i, i, 1 + i % %3, 1 + (i * 13) % %3, 1,"
            "    timestamp '2024-01-01' + (i % 800) * interval '1 day',"
            "    timestamp '2024-01-01' + (i % 800) * interval '1 day', 4,"
            "    'A' || chr(65 + (1 + i % %1) / 100000) || lpad(((1 + i % %1) % 100000)::text, 5, '0'),"
            "    i % 300000"
            "  FROM generate_series(1, %2) i;"
            "INSERT INTO ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert)"
            "  SELECT i, i, CASE WHEN i % 4 = 0 THEN 'OLJE' ELSE 'DEKK' END, 1"
            "  FROM generate_series(1, %2) i;"
            "ALTER TABLE ordre ENABLE TRIGGER ALL;"
            "ALTER TABLE ordrelinje ENABLE TRIGGER ALL;"
            "ANALYZE;")
            .arg(kVehicles)
            .arg(kOrders)
            .arg(kCustomers));
}

// Must name the same month as the 202603 that the bare statement is given, or the two benchmarks
// no longer compare.
TPkkUtvalg mars()
{
    TPkkUtvalg u;
    u.aar = 2026;
    u.maaned = 3;
    return u;
}

void BM_Bare_BaseStatement(benchmark::State &state)
{
    // The marker is where extra conditions go; left in the text, it would not be valid SQL.
    const QString sql =
        TKundeDataModule::PkkDokumentSql(false).replace(QStringLiteral("{{vilkar}}"), QString());
    int rows = 0;
    for (auto _ : state) {
        // The parameter is called Regnr but carries year and month here.
        QSqlQuery q = db().exec(sql, {{QStringLiteral("Regnr"), QStringLiteral("202603")}});
        // Starting from zero each round makes the counter show one month's rows, not the sum of
        // five rounds.
        rows = 0;
        while (q.next())
            ++rows;
    }
    state.counters["rows"] = rows;
    state.counters["vehicles/s"] =
        benchmark::Counter(kVehicles, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Inspection_Selection(benchmark::State &state)
{
    TPkkUtvalg u = mars();
    u.postFra = QStringLiteral("0100");
    u.postTil = QStringLiteral("8999");
    u.utelukkVgId = 10;
    u.samtykke = TUtsendelseSamtykke::Sms;
    int rows = 0;
    for (auto _ : state) {
        platform::Query *q = g_kunde->LagPkkUtvalg(u);
        rows = q->rowCount();
    }
    // A selection without rows would still report a rate, so it is turned into an error.
    if (rows == 0)
        state.SkipWithError("the selection found nobody");
    state.counters["rows"] = rows;
    // This kind of counter multiplies by the iterations before dividing by the time: five rounds
    // count as 1,000,000 vehicles.
    state.counters["vehicles/s"] =
        benchmark::Counter(kVehicles, benchmark::Counter::kIsIterationInvariantRate);
}

// The server does much of the work in its own process, which this process's CPU time would not
// show, hence real time.
BENCHMARK(BM_Bare_BaseStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Inspection_Selection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Locals are destroyed in reverse order: the customer module first, then the main module
        // with its connection, and the database object last.
        TestDatabase shop(QStringLiteral("bench_utsending"));
        TMaindatamodule dm;
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = shop.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        g_dm = &dm;
        TKundeDataModule kunde;
        KundeDataModule = &kunde;
        g_kunde = &kunde;
        generate(db());
        benchmark::RunSpecifiedBenchmarks();
        // The globals are cleared while the objects still exist, so none is left pointing at a
        // destroyed module after the block.
        g_kunde = nullptr;
        KundeDataModule = nullptr;
        g_dm = nullptr;
        Maindatamodule = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the benchmark's shop failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
