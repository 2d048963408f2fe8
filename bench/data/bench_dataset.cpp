// Walking rows through a dataset against a bare QSqlQuery, and the first screen of
// a grid over a million rows. Uses the test cluster when MOLVEX_TEST_PGSOCKET is
// set, else a throwaway cluster of its own.
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "platform/localserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace platform;

namespace {

std::unique_ptr<LocalServer> server;
std::unique_ptr<Connection> db;
QString dbName;
ConnectionParameters adminParams;

// Leaves adminParams pointing at the maintenance database, because tearDown() needs it again to
// drop what is created here.
void setUp()
{
    const QString socket = qEnvironmentVariable("MOLVEX_TEST_PGSOCKET");
    if (!socket.isEmpty()) {
        adminParams.host = socket;
    } else {
        // The process id in the path and in the database name keeps simultaneous runs apart. The
        // base is short because Unix socket paths are limited to about a hundred bytes.
        const QString base = QStringLiteral("/tmp/mvxb-%1").arg(QCoreApplication::applicationPid());
        LocalServer::Options o;
        o.dataDir = base + QStringLiteral("/data");
        o.socketDir = base + QStringLiteral("/run");
        o.throwaway = true;
        QDir().mkpath(base);
        server = std::make_unique<LocalServer>(o);
        server->ensureRunning();
        adminParams = server->parameters(QString());
    }
    // A database cannot be dropped from a session connected to it, so both create and drop go
    // through "postgres".
    adminParams.database = QStringLiteral("postgres");
    dbName = QStringLiteral("mvx_bench_%1").arg(QCoreApplication::applicationPid());
    {
        Connection admin(QStringLiteral("bench-admin"));
        admin.setParameters(adminParams);
        admin.open();
        admin.execScript(QStringLiteral("create database %1").arg(dbName));
    }
    // A copy, so that adminParams keeps its own database name.
    ConnectionParameters p = adminParams;
    p.database = dbName;
    db = std::make_unique<Connection>(QStringLiteral("bench"));
    db->setParameters(p);
    db->open();
    // rows100k has ten columns, the number both walks read by index, so a column added here must
    // be added to their loops. The primary key on rows1m lets the server deliver rows in id order
    // without sorting the million first.
    db->execScript(QStringLiteral(
        "create table rows100k as select g as id, 'navn ' || g as navn, g * 1.25 as pris,"
        " (g % 2)::smallint as aktiv, timestamp '2026-01-01' + g * interval '1 minute' as dato,"
        " 'D-' || (g % 1000) as va_id, g % 7 as status, g * 0.5 as kost, 'tekst ' || (g % 50) as "
        "tekst,"
        " g % 3 as avd from generate_series(1, 100000) g;"
        "create table rows1m as select g as id, 'rad ' || g as navn, g * 1.5 as pris"
        " from generate_series(1, 1000000) g;"
        "alter table rows1m add primary key (id);"
        "analyze"));
}

void tearDown()
{
    // The benchmark's own session must end before its database is dropped; "with (force)" ends any
    // that remain.
    db.reset();
    // A failed drop is swallowed so that the throwaway server below is still stopped and its files
    // removed.
    try {
        Connection admin(QStringLiteral("bench-drop"));
        admin.setParameters(adminParams);
        admin.open();
        admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(dbName));
    } catch (const std::exception &) {
    }
    // Null when an existing cluster was used, which is then left running. Otherwise the parent of
    // the data directory is removed, for process 4321 /tmp/mvxb-4321, and with it the socket
    // directory.
    if (server) {
        server->stop();
        QDir(QFileInfo(server->dataDir()).path()).removeRecursively();
    }
}

void BM_BareQueryWalk(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery q(db->database());
        // Has to be set before exec. It tells the driver that rows are read once in order, so it
        // need not keep them for going back.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from rows100k order by id"));
        qint64 rows = 0;
        while (q.next()) {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
        if (rows != 100000)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_DatasetWalk(benchmark::State &state)
{
    Query ds(db.get());
    ds.setSql(QStringLiteral("select * from rows100k order by id"));
    for (auto _ : state) {
        ds.open();
        // Collected after each open and used only until the close. Looking the fields up once per
        // pass keeps the lookup out of the cost per value.
        QVector<Field *> fields;
        for (int i = 0; i < 10; ++i)
            fields << &ds.field(i);
        qint64 rows = 0;
        while (!ds.eof()) {
            for (Field *f : fields)
                benchmark::DoNotOptimize(f->value());
            ++rows;
            ds.next();
        }
        ds.close();
        if (rows != 100000)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_GridFirstScreenOfMillionRows(benchmark::State &state)
{
    Query ds(db.get());
    ds.setSql(QStringLiteral("select * from rows1m order by id"));
    // The 40 rows drawn below are well within the 200 given here, so the case measures the time to
    // a first screen and not a read of the whole table.
    ds.setFetchOnDemand(true, 200);
    DataSource src(&ds);
    for (auto _ : state) {
        ds.open();
        DatasetModel model(&src);
        // The first screen: 40 rows of every column.
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
        // Closing with most rows unread is left out here because BM_GridCloseOfMillionRows
        // measures it by itself.
        state.PauseTiming();
        ds.close();
        state.ResumeTiming();
    }
}

void BM_GridCloseOfMillionRows(benchmark::State &state)
{
    Query ds(db.get());
    ds.setSql(QStringLiteral("select * from rows1m order by id"));
    ds.setFetchOnDemand(true, 200);
    for (auto _ : state) {
        state.PauseTiming();
        ds.open();
        state.ResumeTiming();
        ds.close();
    }
}

} // namespace

// Without UseRealTime the times and rates follow this process's CPU time, so waiting for the
// server does not count in them.
BENCHMARK(BM_BareQueryWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DatasetWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GridFirstScreenOfMillionRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCloseOfMillionRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        setUp();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Called while the application object still exists, rather than leaving the connection and
    // server to the destruction of globals.
    tearDown();
    return 0;
}
