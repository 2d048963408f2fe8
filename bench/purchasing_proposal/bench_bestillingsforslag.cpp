// The purchase proposal over 1,000,000 stock-managed articles of one supplier (10 % below
// their minimum, with 200,000 order lines of demand and 100,000 open purchase lines)
// beside one bare INSERT … SELECT of the same lines from the same selection, and the
// first screen of the resulting order's line grid beside a 50-line order's. Runs against
// the test cluster (MOLVEX_TEST_PGSOCKET) with the template built, on a database cloned
// for the run.
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "purchasing/BestillingDataModule.h"
#include "testdatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using testsupport::TestDatabase;

// Times the purchase proposal against a bare INSERT … SELECT, then the opening of the line grid
// for a large and a small order. The main function clones a database, points the shared globals at
// its two data modules, fills the tables once and then runs the benchmarks. They share that one
// database and leave their lines behind, so each writing benchmark first empties orders 10 and 11.
// The grid benchmarks only read: one needs the lines of the proposal run before it, the other the
// 50 lines generated at the start.
constexpr int kArticles = 1000000;
constexpr int kDemand = 200000;
constexpr int kOpen = 100000;
constexpr int kForslag = 10;    // the order the proposal fills
constexpr int kBare = 11;       // the order the bare statement fills
constexpr int kLiten = 12;      // an order of 50 lines
TMaindatamodule *g_dm = nullptr;
TBestillingDataModule *g_bm = nullptr;

// Usable only after main has set g_dm; the reference goes stale when that data module is
// destroyed.
platform::Connection &db()
{
    return *g_dm->dbMain;
}

void generate(platform::Connection &c)
{
    // Every tenth article has stock 2 of minimum 5; the rest 20. The demand and the open
    // purchase fall on other articles, so that a tenth stays below the minimum.
    c.execScript(QStringLiteral(
        "SET session_replication_role = replica;"
        "INSERT INTO kunde (ku_id, ku_navn) VALUES (100, 'Avdeling') ON CONFLICT DO NOTHING;"
        "UPDATE innstill SET in_av_ku_id = 100;"
        "INSERT INTO leverandor (le_id, le_navn) VALUES (40, 'Leverandør');"
        "INSERT INTO varegruppe (vg_id, vg_navn, vg_innprisfaktor) VALUES (1, 'Deler', 1);"
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_aktiv, va_vg_id, va_le_id,"
        "  va_lagerstyres, va_minlager, va_makslager)"
        "  SELECT 'V' || lpad(i::text, 7, '0'), 'VARE ' || i, 100, 200, 1, 1, 40, 1, 5, 10"
        "  FROM generate_series(1, %1) i;"
        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
        "  SELECT 'V' || lpad(i::text, 7, '0'), 100, CASE WHEN i % 10 = 0 THEN 2 ELSE 20 END"
        "  FROM generate_series(1, %1) i;"
        "INSERT INTO ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_ku_id, or_status, or_dato)"
        "  SELECT o, o, 100, 100, 2, localtimestamp FROM generate_series(1, %2 / 10) o;"
        "INSERT INTO ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert)"
        "  SELECT l, 1 + (l - 1) / 10, 'V' || lpad((1 + (l * 7) % %1)::text, 7, '0'), 1"
        "  FROM generate_series(1, %2) l;"
        "INSERT INTO bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status)"
        "  VALUES (1, 100, 40, localtimestamp, 2), (%4, 100, 40, localtimestamp, 0),"
        "  (%5, 100, 40, localtimestamp, 0), (%6, 100, 40, localtimestamp, 0);"
        "INSERT INTO bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn, bl_bestilt, bl_levert,"
        "  bl_pris, bl_status)"
        "  SELECT l, 1, 'V' || lpad((1 + (l * 3) % %1)::text, 7, '0'), 'VARE', 1, 0, 100, 0"
        "  FROM generate_series(1, %3) l;"
        "INSERT INTO bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn, bl_bestilt, bl_levert,"
        "  bl_pris, bl_status)"
        "  SELECT 2000000 + l, %6, 'V' || lpad(l::text, 7, '0'), 'VARE', 1, 0, 100, 0"
        "  FROM generate_series(1, 50) l;"
        "INSERT INTO ledigid (li_navn, li_nesteid) VALUES ('BL_ID', 3000000)"
        "  ON CONFLICT (li_navn) DO UPDATE SET li_nesteid = 3000000;"
        "SET session_replication_role = DEFAULT;"
        "ANALYZE;")
                     .arg(kArticles)
                     .arg(kDemand)
                     .arg(kOpen)
                     .arg(kForslag)
                     .arg(kBare)
                     .arg(kLiten));
}

// Removes only the lines; the order's own row stays, so the order can be filled again.
void tom(int beId)
{
    db().exec(QStringLiteral("delete from bestillinglinje where bl_be_id = :be"),
              {{QStringLiteral("be"), beId}});
}

// Makes the order the current record of the shared order table, which is opened on first use and
// then stays open.
void paa(int beId)
{
    platform::Table &h = *g_bm->tblBestilling;
    if (!h.isActive())
        h.open();
    h.locate(QStringLiteral("BE_ID"), beId);
}

void BM_Bestillingsforslag(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run starts from the same stock: no earlier proposal on the way.
        tom(kBare);
        tom(kForslag);
        // The proposal call below carries no order number, so the current record has to be the
        // emptied order 10 before the clock starts.
        paa(kForslag);
        state.ResumeTiming();
        g_bm->LagBestillingsforslag(-1, false, rows, {});
    }
    // Without lines the time would measure an empty selection, so the run is reported as an error.
    if (rows == 0)
        state.SkipWithError("the proposal wrote no lines");
    // The library multiplies the last run's count by the iterations and divides by the time:
    // 100,000 lines in 3 iterations over 6 seconds show as 50,000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Bare_InsertSelect(benchmark::State &state)
{
    platform::Query &q = *g_bm->qryBestillingsformslag;
    // The same two arguments as in the proposal call, set before the SQL is read, so that both
    // benchmarks work on the same selection.
    g_bm->SettBestillingsforslag(-1, false);
    const QString utvalg = q.expandedSql();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Both orders are emptied here too: the proposal's lines would change the selection, and
        // this statement's own ids start at 4000001 again in every iteration.
        tom(kForslag);
        tom(kBare);
        state.ResumeTiming();
        // The selection is wrapped as subquery f, so its named parameters are bound here by hand;
        // 100 and 40 are the department and supplier that generate() inserts. An article with
        // maximum 10, BeholdningOgBestilt 2 and no IOrdre gets 10 - 2 + 0 = 8, and quantities of
        // zero or less are left out.
        rows = db().exec(QStringLiteral(
                             "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn,"
                             " bl_bestilt, bl_levert, bl_pris, bl_status)"
                             " select 4000000 + row_number() over ()::int, :be, f.va_id,"
                             " left(v.va_navn, 40), f.va_makslager - f.BeholdningOgBestilt"
                             " + coalesce(f.IOrdre, 0), 0, v.va_prisinn, 0 from (") +
                             utvalg +
                             QStringLiteral(") f join vare v on v.va_id = f.va_id"
                                            " where f.va_makslager - f.BeholdningOgBestilt"
                                            " + coalesce(f.IOrdre, 0) > 0"),
                         {{QStringLiteral("be"), kBare},
                          {QStringLiteral("Lager"), 100},
                          {QStringLiteral("be_le_id"), 40},
                          {QStringLiteral("ordreFra"), 2}})
                   .numRowsAffected();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

// The line grid's first screen: the lines opened and the first 30 rows painted.
void forsteSkjerm(benchmark::State &state, int beId)
{
    platform::DatasetModel model(g_bm->dsBestillinglinje);
    for (auto _ : state) {
        state.PauseTiming();
        // The lines are closed before the order changes, outside the clock, so that the timed part
        // begins with opening them for the new order.
        g_bm->tblBestillinglinje->close();
        paa(beId);
        state.ResumeTiming();
        g_bm->tblBestillinglinje->open();
        // The row count is asked again on each pass, so a shorter order ends the loop early. The
        // small order has 50 lines and therefore paints the full 30 rows.
        for (int r = 0; r < 30 && r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
}

void BM_Grid_Forslag(benchmark::State &state)
{
    forsteSkjerm(state, kForslag);
}

void BM_Grid_50(benchmark::State &state)
{
    forsteSkjerm(state, kLiten);
}

// Benchmarks run in the order they are registered, and the grid runs depend on it. The bare
// statement empties order 10, so a filter that leaves out the proposal run after it gives
// BM_Grid_Forslag an order without lines.
BENCHMARK(BM_Bestillingsforslag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Bare_InsertSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// The grid reads the proposal's lines: they are written once more first.
BENCHMARK(BM_Bestillingsforslag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Grid_Forslag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Grid_50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Declared first and so destroyed last, after both data modules that work on the cloned
        // database.
        TestDatabase shop(QStringLiteral("bench_bestillingsforslag"));
        TMaindatamodule dm;
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = shop.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        g_dm = &dm;
        TBestillingDataModule bm;
        BestillingDataModule = &bm;
        g_bm = &bm;
        generate(db());
        benchmark::RunSpecifiedBenchmarks();
        // The globals point at objects local to this block, so they are cleared before those are
        // destroyed.
        BestillingDataModule = nullptr;
        g_bm = nullptr;
        g_dm = nullptr;
        Maindatamodule = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the benchmark's shop failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
