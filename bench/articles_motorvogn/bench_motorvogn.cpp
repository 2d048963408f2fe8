// The vehicle rows of a register import: 200,000 staged rows, half of them registration
// numbers the register has, carried by ImporterMotorvogner (blocks, status per block)
// beside a bare UPDATE … FROM plus INSERT … SELECT of the same rows. Each run is rolled
// back, so every run starts from the same register. Runs against the test cluster with
// the template built, in a database of its own.
#include "articles/RomnesImport.h"
#include "platform/connection.h"
#include "testdatabase.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 200000;
testsupport::TestDatabase *g_db = nullptr;
TRomnesImportKjoring *g_run = nullptr;

void importer(benchmark::State &state)
{
    platform::Connection &c = g_run->Forbindelse();
    qint64 blocks = 0;
    for (auto _ : state) {
        platform::Transaction t(c); // rolled back at the end of the run
        const qint64 n = g_run->ImporterMotorvogner({}, [&](const QString &) { ++blocks; });
        if (n != kRows)
            state.SkipWithError("wrong row count");
        state.PauseTiming();
        t.rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["blocks_per_run"] = double(blocks) / double(state.iterations());
}

void bare(benchmark::State &state)
{
    platform::Connection &c = g_run->Forbindelse();
    for (auto _ : state) {
        platform::Transaction t(c);
        c.execScript(QStringLiteral(
            "UPDATE motorvogndb.motorvogn m SET mv_tg_id = i.mvi_tg_id FROM motorvogn_import i"
            " WHERE m.mv_regnr = i.mvi_regnr;"
            "INSERT INTO motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang,"
            " mv_regaar, mv_tg_id) SELECT i.mvi_regnr, i.mvi_understellsnr, i.mvi_reg1gang,"
            " i.mvi_regaar, i.mvi_tg_id FROM motorvogn_import i"
            " WHERE NOT EXISTS (SELECT 1 FROM motorvogndb.motorvogn m WHERE m.mv_regnr = i.mvi_regnr)"));
        state.PauseTiming();
        t.rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImporterMotorvogner(benchmark::State &s) { importer(s); }
void BM_Bare_UpdateInsert(benchmark::State &s) { bare(s); }

} // namespace

BENCHMARK(BM_ImporterMotorvogner)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Bare_UpdateInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    testsupport::TestDatabase db(QStringLiteral("bench_motorvogn"));
    g_db = &db;
    db.connection().execScript(QStringLiteral(
        "INSERT INTO motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_tg_id)"
        " SELECT 'B' || lpad(i::text, 6, '0'), 'VIN' || i, 'TGA' FROM generate_series(1, 100000) i;"
        "ANALYZE motorvogndb.motorvogn;"));
    TRomnesImportKjoring run(db.connection());
    run.Start();
    g_run = &run;
    run.Forbindelse().execScript(QStringLiteral(
        "INSERT INTO motorvogn_import (mvi_regnr, mvi_understellsnr, mvi_reg1gang, mvi_regaar,"
        " mvi_tg_id) SELECT 'B' || lpad(i::text, 6, '0'), 'VIN' || i, 20200101, 2020, 'TGB'"
        " FROM generate_series(1, 200000) i;"
        "ANALYZE motorvogn_import;"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run.Avslutt();
    return 0;
}
