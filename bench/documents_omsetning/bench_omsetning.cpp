// The turnover report's data over 200,000 invoiced lines of 20,000 articles, with
// today's available quantity, beside the bare grouped select of the same lines. Runs
// against the test cluster (MOLVEX_TEST_PGSOCKET) with the template built, on a database
// cloned for the run. Goal: the report's data at least half the bare select's lines/s.
#include "documents/OmsetningIPeriodeQR.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using testsupport::TestDatabase;

// The generated line formula depends on these counts: 7 shares no factor with 20,000, so for each
// line position the 20,000 orders hit every article exactly once. Each article thus stands on ten
// lines, which the row checks in both benchmarks rely on.
constexpr int kArticles = 20000;
constexpr int kOrders = 20000;
constexpr int kLinesPerOrder = 10; // 200,000 lines
// Borrowed from main, which sets it before generate() and clears it after the run; db() must not
// be called outside that span.
TMaindatamodule *g_dm = nullptr;

platform::Connection &db()
{
    return *g_dm->dbMain;
}

// Fills the clone in order of dependence, with customers before departments and articles before
// stock. Invoiced orders are 1 to 20,000 with status 4 or 5 and dates from 1 to 28 January, so
// both benchmarks' periods take in all of them. The 500 open orders follow from 20,001 with status
// 2 and no invoice date, so the bare select leaves them out.
void generate(platform::Connection &c)
{
    c.execScript(QStringLiteral(
        "INSERT INTO kunde (ku_id, ku_navn) VALUES (100, 'Avdeling') ON CONFLICT DO NOTHING;"
        "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) VALUES (100, 1, 1);"
        "INSERT INTO kunde (ku_id, ku_navn) SELECT 1000 + i, 'KUNDE ' || i"
        "  FROM generate_series(1, 500) i;"
        "INSERT INTO betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) VALUES (1, 'Kontant', 0),"
        "  (2, '30 dager', 30);"
        "INSERT INTO varegruppe (vg_id, vg_navn) SELECT g, 'GRUPPE ' || g"
        "  FROM generate_series(1, 50) g;"
        "INSERT INTO vare (va_id, va_navn, va_lagerstyres, va_aktiv, va_vg_id)"
        "  SELECT 'V' || lpad(i::text, 6, '0'), 'VARE ' || i, 1, 1, 1 + i % 50"
        "  FROM generate_series(1, %1) i;"
        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
        "  SELECT va_id, 100, 5 FROM vare ON CONFLICT DO NOTHING;"
        "ALTER TABLE ordre DISABLE TRIGGER ALL;"
        "ALTER TABLE ordrelinje DISABLE TRIGGER ALL;"
        "INSERT INTO ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id,"
        "  or_fra_av_ku_id, or_dato, or_fakturadato, or_status, or_internfaktura, or_arbeid)"
        "  SELECT i, i, 1001 + i % 500, 1001 + i % 500, 1 + i % 2, 100,"
        "    timestamp '2026-01-01' + (i % 28) * interval '1 day',"
        "    timestamp '2026-01-01' + (i % 28) * interval '1 day', 4 + (i % 2), 0, 10"
        "  FROM generate_series(1, %2) i;"
        // A few open orders that hold stock.
        "INSERT INTO ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id,"
        "  or_fra_av_ku_id, or_dato, or_status) SELECT %2 + i, %2 + i, 1001, 1001, 1, 100,"
        "  timestamp '2026-01-02', 2 FROM generate_series(1, 500) i;"
        "INSERT INTO ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris,"
        "  ol_rabattprosent, ol_kostpris)"
        "  SELECT o * %3 + l, o, 'V' || lpad((1 + (o * 7 + l * 2003) % %1)::text, 6, '0'), 'VARE',"
        "    1 + l % 3, 100 + l, (l % 4) * 5, 60"
        "  FROM generate_series(1, %2) o, generate_series(0, %3 - 1) l;"
        "INSERT INTO ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris)"
        "  SELECT 10000000 + i, %2 + i, 'V' || lpad(i::text, 6, '0'), 'VARE', 1, 100"
        "  FROM generate_series(1, 500) i;"
        "ALTER TABLE ordre ENABLE TRIGGER ALL;"
        "ALTER TABLE ordrelinje ENABLE TRIGGER ALL;"
        "ANALYZE;")
                     .arg(kArticles)
                     .arg(kOrders)
                     .arg(kLinesPerOrder));
}

constexpr double kLines = double(kOrders) * kLinesPerOrder;

// range(0): with today's available quantity (1) or without (0).
void BM_Rapportdata(benchmark::State &state)
{
    testsupport::ScriptedPrompt prompt;
    TfrmOmsetningIPeriodeQR r;
    TStdUtvalgValg v;
    // The report is given the last day itself, while the bare select uses an open end at 1
    // February. No generated invoice is later than 28 January, so both cover the same lines.
    v.FraDato = QDate(2026, 1, 1);
    v.TilDato = QDate(2026, 1, 31);
    v.Disp = state.range(0) != 0;
    v.PrFakturamottaker = false;
    int rows = 0;
    for (auto _ : state) {
        r.Utvalg(v);
        rows = r.qryData->rowCount();
        // Every row's available quantity, as the report reads it.
        double sum = 0;
        // Disp is read in both variants, so the two differ in how the data is made and not in how
        // it is walked.
        for (r.qryData->first(); !r.qryData->eof(); r.qryData->next())
            sum += r.qryData->fieldByName(QStringLiteral("Disp")).value().toDouble();
        benchmark::DoNotOptimize(sum);
    }
    // A missing article would make the report look faster than it is, so a short result fails the
    // case.
    if (rows != kArticles)
        state.SkipWithError("the report did not list every article");
    // This kind of counter is multiplied by the iterations before it is divided by time, so it
    // takes the lines of one pass.
    state.counters["lines/s"] =
        benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Bare_GroupedSelect(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state) {
        // An article belongs to one group, so grouping by both columns still gives one row per
        // article. The join on payment terms loses no lines, as orders use only terms 1 and 2,
        // which generate() inserts.
        QSqlQuery q = db().exec(QStringLiteral(
            "select va_vg_id, ol_va_id, sum(ol_levert * ol_pris), sum(ol_levert),"
            " sum(ol_kostpris * ol_levert) from ordre join ordrelinje on ol_or_id = or_id"
            " join vare on va_id = ol_va_id join betalingsbetingelse on bt_id = or_bt_id"
            " where or_fakturadato >= :fra and or_fakturadato < :til and or_status in (4, 5, 7)"
            " group by va_vg_id, ol_va_id order by va_vg_id, ol_va_id"),
            {{QStringLiteral("fra"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
             {QStringLiteral("til"), QDateTime(QDate(2026, 2, 1), QTime(0, 0))}});
        // Stepping through the result makes the fetching of every row part of the measured time.
        rows = 0;
        while (q.next())
            ++rows;
    }
    if (rows != kArticles)
        state.SkipWithError("the select did not list every article");
    state.counters["lines/s"] =
        benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}

// Five fixed passes for each case, in real time because the grouping is done in the server's
// process.
BENCHMARK(BM_Bare_GroupedSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Rapportdata)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin when QApplication is constructed, so this must come first for
    // a run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Declared before dm, so dm and its connection are destroyed before the database clone.
        TestDatabase shop(QStringLiteral("bench_omsetning"));
        TMaindatamodule dm;
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = shop.name();
        dm.dbMain->open();
        // Both pointers are set once the connection is open and before generate(), which reaches
        // it through db().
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
