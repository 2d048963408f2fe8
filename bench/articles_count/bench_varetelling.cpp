// A stock count of 50,000 stock rows: made and applied through the count's own
// operations, each beside the bare INSERT … SELECT and UPDATE … FROM of the same rows,
// and the first screen of the line grid of such a count. Runs against the test cluster
// (MOLVEX_TEST_PGSOCKET) with the template built, on a database cloned for the run.
#include "articles/Varetelling.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using testsupport::TestDatabase;

// Measures making, applying and opening a stock count, with a bare SQL statement as the yardstick
// for the first two. main opens a cloned database, publishes the data module through g_dm and
// calls generate once; the benchmarks then share that data and reach it through db(). Rounds that
// need a fresh count call clearCounts and makeCount while the clock is paused, so that one round's
// count does not weigh on the next. The rates are given as rows per second, so each operation can
// be read against its bare statement.
constexpr int kRows = 50000;
TMaindatamodule *g_dm = nullptr;

platform::Connection &db()
{
    return *g_dm->dbMain;
}

// Department 100 is inserted before the articles, and no statement here inserts beholdning rows:
// the last UPDATE fills in those that exist by then. Masking the hash with 15 gives 0 to 15 even
// for a negative hash, so amounts run from 1 to 16 and locations from H0 to H255, the same in
// every run. Article 49 falls in group 50 and article 50 in group 1, so the group always exists.
void generate(platform::Connection &c)
{
    c.execScript(QStringLiteral(
        "INSERT INTO innstill (in_dbversion) SELECT 408 WHERE NOT EXISTS (SELECT * FROM innstill);"
        "UPDATE innstill SET in_av_ku_id = 100;"
        "INSERT INTO kunde (ku_id, ku_navn) VALUES (100, 'Avdeling') ON CONFLICT DO NOTHING;"
        "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) VALUES (100, 1, 1);"
        "INSERT INTO varegruppe (vg_id, vg_navn) SELECT g, 'GRUPPE ' || g"
        "  FROM generate_series(1, 50) g;"
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_lagerstyres, va_aktiv,"
        "  va_vg_id) SELECT 'V' || lpad(i::text, 6, '0'), 'VARE ' || i, 100, 200, 1, 1, 1 + i % 50"
        "  FROM generate_series(1, %1) i;"
        "UPDATE beholdning SET bh_antall = 1 + (hashtext(bh_va_id::text) & 15),"
        "  bh_lokasjon = 'H' || (hashtext(bh_va_id::text) & 255);"
        "ANALYZE;")
                     .arg(kRows));
}

// The DELETE names the head table alone, so the lines go only as far as the schema lets them
// follow their head. VACUUM cannot run inside a transaction block, and statements sent together
// form one, hence two calls; a caller must not hold a transaction open either. The ANALYZE part
// renews the planner's statistics after the lines have changed.
void clearCounts()
{
    db().execScript(QStringLiteral("DELETE FROM varetellinghode"));
    db().execScript(QStringLiteral("VACUUM ANALYZE varetellinglinje"));
}

// A count of every stock row, made as the window makes it.
int makeCount(TVaretelling &t, testsupport::ScriptedPrompt &prompt)
{
    // Answers are queued before the call because LagTelling asks its questions while it runs.
    // Clearing first keeps an answer left by the previous count from being used in this one.
    prompt.clear();
    for (int i = 0; i < 3; ++i)
        prompt.answer(platform::Button::Yes);
    return t.LagTelling(TTellingUtvalg{});
}

// Fixed answers stand in for what the module would otherwise ask its surroundings. Department 100
// must agree with generate and with the WHERE clauses of the bare statements, or the two sides
// would handle different rows.
std::unique_ptr<TVaretelling> module()
{
    auto t = std::make_unique<TVaretelling>(&db());
    t->UlmaroStyrt = [] { return false; };
    t->Bruker = [] { return QStringLiteral("bench"); };
    t->StandardAvdeling = [] { return 100; };
    return t;
}

void BM_LagTelling(benchmark::State &state)
{
    testsupport::ScriptedPrompt prompt;
    auto t = module();
    // The grid's reader signs in on the first count of a window, not on every one.
    makeCount(*t, prompt);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearCounts();
        state.ResumeTiming();
        rows = makeCount(*t, prompt);
    }
    // Checks the last round's count, since rows is overwritten in each one.
    if (rows != kRows)
        state.SkipWithError("the count did not take every row");
    // An iteration-invariant rate multiplies the value by the number of rounds and divides by the
    // time, so the rows of a single round are passed: 50,000 rows in half a second a round shows
    // as 100,000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Bare_InsertSelect(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearCounts();
        // The head is inserted while the clock is paused, so the INSERT of the lines is timed
        // alone. Its id is needed there as :vh.
        const int vh = db().scalar(QStringLiteral("INSERT INTO varetellinghode (vh_dato, "
                                                  "vh_av_ku_id) VALUES (localtimestamp, 100) "
                                                  "RETURNING vh_id"))
                           .toInt();
        state.ResumeTiming();
        rows = db().exec(QStringLiteral(
                             "INSERT INTO varetellinglinje (vl_va_id, vl_va_navn, vl_vh_id, "
                             "vl_teoretisk_antall, vl_faktisk_antall, vl_lokasjon) "
                             "SELECT v.va_id, v.va_navn, :vh, b.bh_antall, b.bh_antall, "
                             "b.bh_lokasjon FROM beholdning b JOIN vare v ON v.va_id = b.bh_va_id "
                             "WHERE b.bh_av_ku_id = 100"),
                         {{QStringLiteral("vh"), vh}})
                   .numRowsAffected();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BrukTelling(benchmark::State &state)
{
    testsupport::ScriptedPrompt prompt;
    auto t = module();
    for (auto _ : state) {
        state.PauseTiming();
        clearCounts();
        makeCount(*t, prompt);
        // Read after makeCount, since each round makes a new count with its own id.
        const int vh = t->CurrentVhId();
        state.ResumeTiming();
        TVaretelling::BrukTelling(db(), vh, false, QStringLiteral("bench"));
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Bare_UpdateFrom(benchmark::State &state)
{
    testsupport::ScriptedPrompt prompt;
    auto t = module();
    for (auto _ : state) {
        state.PauseTiming();
        clearCounts();
        makeCount(*t, prompt);
        const int vh = t->CurrentVhId();
        state.ResumeTiming();
        // PostgreSQL writes a new version of every matched row even when the values are unchanged,
        // so the statement does full work although nobody has edited the count.
        db().exec(QStringLiteral(
                      "UPDATE beholdning b SET bh_antall = l.vl_faktisk_antall, "
                      "bh_siste_beholdning = l.vl_faktisk_antall, bh_siste_beholdning_dato = "
                      "localtimestamp, bh_lokasjon = l.vl_lokasjon FROM varetellinglinje l "
                      "WHERE l.vl_vh_id = :vh AND b.bh_va_id = l.vl_va_id AND b.bh_av_ku_id = 100"),
                  {{QStringLiteral("vh"), vh}});
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

// The lines of a 50,000-line count opened as the window opens them: the first packet.
void BM_FirstScreen(benchmark::State &state)
{
    testsupport::ScriptedPrompt prompt;
    auto t = module();
    clearCounts();
    makeCount(*t, prompt);
    // The grid's reader signs in once per window (the first open); the screens after it
    // are what a counter waits for.
    t->tblVaretellingLinje->close();
    t->tblVaretellingLinje->open();
    int rows = 0;
    // Each round times a close and an open together; the count of 50,000 lines itself is made
    // once, before the loop.
    for (auto _ : state) {
        t->tblVaretellingLinje->close();
        t->tblVaretellingLinje->open();
        rows = t->tblVaretellingLinje->rowCount();
    }
    // A plain counter, not a rate: the number of rows the table reports after the last open.
    state.counters["rows"] = rows;
}

BENCHMARK(BM_LagTelling)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Bare_InsertSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BrukTelling)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Bare_UpdateFrom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin when the QApplication is constructed, so this has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Declared before dm, so the module and its connection are gone before the database object
        // is destroyed.
        TestDatabase shop(QStringLiteral("bench_varetelling"));
        TMaindatamodule dm;
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = shop.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        g_dm = &dm;
        generate(db());
        benchmark::RunSpecifiedBenchmarks();
        g_dm = nullptr;
        Maindatamodule = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the benchmark's shop failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
