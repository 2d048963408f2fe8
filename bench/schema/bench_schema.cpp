// Times of the shop schema: a fresh database built through every upgrade step, a clone
// of the test template, and the counters under eight concurrent callers. Runs against
// the test cluster (MOLVEX_TEST_PGSOCKET), with the template already built.
#include "foundation/Maindatamodule.h"
#include "foundation/ShopDatabase.h"
#include "foundation/frmSetupWizard.h"
#include "platform/connection.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using testsupport::TestDatabase;

void connect(TMaindatamodule &dm, const QString &database)
{
    dm.sServer = TestDatabase::socketDir();
    dm.sDatabase = database;
    dm.dbMain->open();
}

void BM_BuildFreshDatabase(benchmark::State &state)
{
    testsupport::ScriptedPrompt prompt;
    auto admin = TestDatabase::admin(QStringLiteral("bench-admin-fresh"));
    const QString name = QStringLiteral("bench_fresh");
    for (auto _ : state) {
        state.PauseTiming();
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin->execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
        state.ResumeTiming();
        {
            TMaindatamodule dm;
            connect(dm, name);
            CreateShopDatabase(dm);
        }
    }
    admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}
BENCHMARK(BM_BuildFreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

// The set-up wizard's new shop database: the same schema path in one transaction, with
// the shop's base data. On a workstation's own server (wal_level minimal) it costs
// about what the fresh build above costs here; on a durable cluster with replica WAL
// every index build and table rewrite is synced to disk one by one.
void BM_WizardDatabase(benchmark::State &state)
{
    testsupport::ScriptedPrompt prompt;
    auto admin = TestDatabase::admin(QStringLiteral("bench-admin-wizard"));
    const QString name = QStringLiteral("bench_wizard");
    platform::ConnectionParameters server;
    server.host = TestDatabase::socketDir();
    for (auto _ : state) {
        state.PauseTiming();
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        state.ResumeTiming();
        TfrmSetupWizard::CreateSuppliedDatabase(server, name);
    }
    admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}
BENCHMARK(BM_WizardDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CloneTemplate(benchmark::State &state)
{
    auto admin = TestDatabase::admin(QStringLiteral("bench-admin-clone"));
    const QString name = QStringLiteral("bench_clone");
    for (auto _ : state) {
        admin->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                              .arg(name, TestDatabase::templateName()));
        state.PauseTiming();
        admin->execScript(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneTemplate)->Unit(benchmark::kMillisecond)->Iterations(20);

// Eight connections asking for the same counter 1,000 times each.
void BM_GetIdEightCallers(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_getid"));
    for (auto _ : state) {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < 8; ++w)
            threads.emplace_back(QThread::create([&] {
                try {
                    TMaindatamodule dm;
                    connect(dm, db.name());
                    for (int i = 0; i < 1000; ++i)
                        dm.GetID(QStringLiteral("BENCH_ID"), QStringLiteral("Bench"));
                } catch (const std::exception &e) {
                    qWarning("%s", e.what());
                }
            }));
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            t->wait();
    }
    state.counters["numbers/s"] =
        benchmark::Counter(8000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetIdEightCallers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
