// The tyre hotel's location list: 5,000 shelf locations and 100,000 storage periods on
// 50,000 agreements, beside a plain grouped count of the open periods per location.
// Runs against the test cluster (MOLVEX_TEST_PGSOCKET), with the template already
// built. The goal: the list opens at no less than half the rows per second of the count.
#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using testsupport::TestDatabase;

constexpr int kLocations = 5000;

// Every agreement has last season's period (mostly invoiced) and this season's (open);
// one location in five is empty, some hold several open periods.
struct Shop
{
    TestDatabase db{QStringLiteral("bench_dhlokasjon")};
    TMaindatamodule dm;
    Shop()
    {
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) select g, 'Kunde ' || g from generate_series(1000, 20999) g;
insert into dekkhotellokasjon (dhl_id, dhl_navn)
  select 'L' || lpad(g::text, 5, '0'), 'Reol ' || g / 100 from generate_series(1, 5000) g;
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)
  select g, 1000 + g % 20000, 'AB' || g, '2025-04-01', 1 from generate_series(1, 50000) g;
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id, dhr_av_ku_id)
  select g, (g + 1) / 2, '2025-04-01',
         case when g % 2 = 1 then case when g % 10 = 1 then 3 else 4 end else g % 3 end,
         'L' || lpad((1 + (g * 7919) % 4000)::text, 5, '0'), 100
  from generate_series(1, 100000) g;
)"));
        dm.dbMain->execScript(QStringLiteral("vacuum analyze"));
    }
};

Shop &shop()
{
    static Shop s;
    return s;
}

void BM_OpenLocationList(benchmark::State &state)
{
    Shop &s = shop();
    platform::Query &l = *s.dm.tblDHLokasjon;
    int rows = 0;
    for (auto _ : state) {
        l.close();
        l.open();
        rows = l.recordCount();
        if (rows != kLocations)
            state.SkipWithError("rows missing");
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenLocationList)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_GroupedCountOfOpenPeriods(benchmark::State &state)
{
    Shop &s = shop();
    platform::Query q(s.dm.dbMain.get());
    q.setSql(QStringLiteral("select dhr_dhl_id, count(*) antall from dekkhotellreservasjon "
                            "where dhr_status < 3 group by dhr_dhl_id order by dhr_dhl_id"));
    int rows = 0;
    for (auto _ : state) {
        q.close();
        q.open();
        rows = q.recordCount();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroupedCountOfOpenPeriods)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
