// The price change of a price file of 100,000 lines beside one bare UPDATE … FROM of the
// same rows, and the sales budget's recalculation of a year of 1,000,000 invoiced lines
// beside the bare aggregate of the same sums. Runs against the test cluster
// (MOLVEX_TEST_PGSOCKET) with the template built, on a database cloned for the run.
#include "articles/PrisEndring.h"
#include "articles/VareDatamodule.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "testdatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using testsupport::TestDatabase;

// Compares a price change from a file and a yearly budget recalculation with bare SQL doing the
// corresponding work. generate fills the shop, writes the price file to g_file and stores the same
// prices in bench_priser, so the file run and the bare UPDATE start from equal input. main
// publishes the two data modules through globals, runs generate and then the benchmarks, which
// depend on that order. No round resets the data: the bare UPDATE computes from the stored file
// prices rather than the current ones, so repeating it gives the same result.
constexpr int kArticles = 100000;
constexpr int kLines = 1000000;
constexpr int kYear = 2025;
TMaindatamodule *g_dm = nullptr;
TVareDatamodule *g_vm = nullptr;
QString g_file;

platform::Connection &db()
{
    return *g_dm->dbMain;
}

void generate(platform::Connection &c, const QString &dir)
{
    // The rows are written without the triggers: their rules are not what is measured.
    c.execScript(QStringLiteral(
        "SET session_replication_role = replica;"
        "INSERT INTO kunde (ku_id, ku_navn) VALUES (100, 'Avdeling') ON CONFLICT DO NOTHING;"
        "INSERT INTO varegruppe (vg_id, vg_navn) SELECT g, 'GRUPPE ' || g"
        "  FROM generate_series(1, 50) g;"
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_aktiv, va_vg_id)"
        "  SELECT 'V' || lpad(i::text, 6, '0'), 'VARE ' || i, 100, 200, 1, 1 + i % 50"
        "  FROM generate_series(1, %1) i;"
        "INSERT INTO ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_ku_id, or_status, or_dato,"
        "  or_fakturadato) SELECT o, o, 100, 100, CASE WHEN o % 20 = 0 THEN 7 ELSE 4 END,"
        "  make_date(%2, 1, 1) + (o % 365), make_date(%2, 1, 1) + (o % 365)"
        "  FROM generate_series(1, %3 / 10) o;"
        "INSERT INTO ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_rabattprosent)"
        "  SELECT l, 1 + (l - 1) / 10, 'V' || lpad((1 + l % %1)::text, 6, '0'), 1 + l % 3,"
        "  99.5 + l % 400, l % 4 * 5 FROM generate_series(1, %3) l;"
        "INSERT INTO salgsbudsjett (sb_vg_id, sb_aar) SELECT g, %2 FROM generate_series(1, 50) g;"
        "CREATE TABLE bench_priser (id text, ore bigint);"
        "INSERT INTO bench_priser SELECT 'V' || lpad(i::text, 6, '0'), 10000 + i % 5000"
        "  FROM generate_series(1, %1) i;"
        "SET session_replication_role = DEFAULT;"
        "ANALYZE;")
                     .arg(kArticles)
                     .arg(kYear)
                     .arg(kLines));
    g_file = dir + QStringLiteral("/priser.txt");
    QFile f(g_file);
    f.open(QIODevice::WriteOnly);
    for (int i = 1; i <= kArticles; ++i) {
        // The id is padded with zeros to match the lpad in the SQL. A line is the id filled out to
        // 20 characters, the price in hundredths right-aligned in 10, and a line end, so the first
        // one holds V000001 and 10001.
        const QString id = QStringLiteral("V%1").arg(i, 6, 10, QLatin1Char('0'));
        f.write((id.leftJustified(20) + QString::number(10000 + i % 5000).rightJustified(10) +
                 QStringLiteral("\r\n"))
                    .toLatin1());
    }
}

void BM_PrisFil(benchmark::State &state)
{
    const PrisEndring::Faktorer f{QStringLiteral("0.8"), QStringLiteral("1.25"), 2};
    int rows = 0;
    for (auto _ : state) {
        const auto r = PrisEndring::OppdaterFraFil(db(), g_file, f);
        // An empty result counts as 0 rows, so a failed run is caught by the check after the loop.
        rows = r ? r->linjer : 0;
    }
    if (rows != kArticles)
        state.SkipWithError("the file did not change every article");
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Bare_UpdateFrom(benchmark::State &state)
{
    int rows = 0;
    // Uses the same factors and two decimals as BM_PrisFil. For V000001, 10001 becomes 100.01,
    // giving 80.01 as va_prisinn and 125.01 as va_prisut.
    for (auto _ : state)
        rows = db().exec(QStringLiteral(
                             "UPDATE vare v SET va_prisinn = round(p.ore::numeric / 100 * 0.8, 2), "
                             "va_prisut = round(p.ore::numeric / 100 * 1.25, 2) FROM bench_priser p "
                             "WHERE v.va_id = p.id::citext"))
                   .numRowsAffected();
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OppdaterBudsjett(benchmark::State &state)
{
    for (auto _ : state)
        g_vm->OppdaterBudsjett(kYear);
    // The rate counts every generated line, in the bare aggregate as well, so the two figures
    // share one base even though the aggregate's status filter drops some lines.
    state.counters["lines/s"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Bare_Aggregate(benchmark::State &state)
{
    for (auto _ : state) {
        // The date range is half-open, from 1 January up to but not including the next 1 January,
        // so a time late on 31 December still counts. With 50 groups and 12 months the result has
        // at most 600 rows.
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT va.va_vg_id, extract(month FROM o.or_fakturadato)::int, "
                           "trunc(sum(l.ol_levert::numeric * l.ol_pris::numeric * (100 - "
                           "l.ol_rabattprosent::numeric) / 100)) FROM ordrelinje l JOIN ordre o "
                           "ON o.or_id = l.ol_or_id JOIN vare va ON va.va_id = l.ol_va_id WHERE "
                           "o.or_status IN (4, 5) AND o.or_fakturadato >= make_date(:y, 1, 1) "
                           "AND o.or_fakturadato < make_date(:y + 1, 1, 1) GROUP BY 1, 2"),
            {{QStringLiteral("y"), kYear}});
        int n = 0;
        // Walks through the whole result so that fetching it is part of the time; DoNotOptimize
        // keeps the compiler from dropping the count.
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
}

// The budget runs come after the price runs but do not depend on them: the aggregate takes its
// prices from ordrelinje and reads just the group from vare.
BENCHMARK(BM_PrisFil)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Bare_UpdateFrom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OppdaterBudsjett)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Bare_Aggregate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Declared first in the block, so the directory with the price file outlives the modules
        // and the database.
        QTemporaryDir dir;
        TestDatabase shop(QStringLiteral("bench_prisendring"));
        TMaindatamodule dm;
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = shop.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        g_dm = &dm;
        // Created once the main module is open and published, and destroyed before it.
        TVareDatamodule vm;
        VareDatamodule = &vm;
        g_vm = &vm;
        generate(db(), dir.path());
        benchmark::RunSpecifiedBenchmarks();
        // The globals are cleared while the objects still exist, the later module first, so none
        // dangles when the block ends.
        g_vm = nullptr;
        VareDatamodule = nullptr;
        g_dm = nullptr;
        Maindatamodule = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the benchmark's shop failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
