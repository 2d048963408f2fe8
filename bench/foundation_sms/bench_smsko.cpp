// The appointment reminder queue: 1,000 claims out of a book of 200,000 appointments,
// beside plain indexed selects of the same rows with the same columns. Runs against the
// test cluster (MOLVEX_TEST_PGSOCKET), with the template already built. The goal: the
// claims run at no less than half the rate of the selects.
#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using testsupport::TestDatabase;

constexpr int kClaims = 1000;
// The workstations' first tick: a Tuesday morning. Each day the queue runs dry, the
// clock moves on a day, so the claims cover the reminders of Wednesday to the weekend.
const QDateTime kStart(QDate(2027, 1, 12), QTime(10, 0));

// Two years of appointments, about 274 booked a day for a day up to a month ahead,
// between 07:00 and 16:00, on 20,000 orders: every coming one still to be reminded, one
// in forty of the past ones never sent.
struct Shop
{
    TestDatabase db{QStringLiteral("bench_smsko")};
    TMaindatamodule dm;
    Shop()
    {
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_mobil, ku_bruker_mobil)
  select g, 'Kunde ' || g, '4' || g, null from generate_series(1000, 5999) g;
insert into ansatt (an_id, an_navn) select g, 'Mekaniker ' || g from generate_series(1, 20) g;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato,
  or_status, or_bilregnr)
  select g, g, 1000 + g % 5000, 1000 + g % 5000, 100, '2026-01-01', 2, 'AB' || g
  from generate_series(1, 20000) g;
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_sms)
  select g, 1 + g % 20, 1 + g % 20000, f, f + interval '1 hour', 1,
         case when f >= timestamp '2027-01-12' or g % 40 = 0 then 1 else 0 end
  from (select g, timestamp '2026-01-12 07:00' + (g / 274) * interval '1 day'
                  + ((g * 7919) % 30) * interval '1 day' + (g % 9) * interval '1 hour'
                  + (g % 60) * interval '1 minute' f
        from generate_series(1, 200000) g) a;
)"));
        reset();
    }
    void reset()
    {
        dm.dbMain->execScript(QStringLiteral(
            "drop table if exists mvx_bench_sendt; create table mvx_bench_sendt (ab_id int);"
            "update avtalebok set ab_sms = 1 where ab_sms = 0 and ab_fra >= '2027-01-12'"));
        // VACUUM runs on its own, outside the implicit transaction of a multi-statement text.
        dm.dbMain->execScript(QStringLiteral("vacuum analyze avtalebok"));
    }
};

Shop &shop()
{
    static Shop s;
    return s;
}

void BM_ClaimReminders(benchmark::State &state)
{
    Shop &s = shop();
    platform::Query &q = *s.dm.qryNesteAvtaleSms;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        QDateTime nu = kStart;
        QList<int> claimed;
        while (claimed.size() < kClaims) {
            q.close();
            q.setParam(QStringLiteral("nu"), nu);
            q.open();
            if (q.isEmpty())
                nu = nu.addDays(1);
            else
                claimed << q.fieldByName(QStringLiteral("AB_ID")).asInteger();
        }
        state.PauseTiming();
        // The rows the selects read.
        QStringList ids;
        for (int id : claimed)
            ids << QString::number(id);
        s.dm.dbMain->execScript(QStringLiteral("insert into mvx_bench_sendt select unnest('{%1}'::int[])")
                                    .arg(ids.join(QLatin1Char(','))));
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kClaims) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClaimReminders)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SelectSameRows(benchmark::State &state)
{
    Shop &s = shop();
    QList<int> ids;
    {
        QSqlQuery r = s.dm.dbMain->exec(QStringLiteral("select ab_id from mvx_bench_sendt order by ab_id"));
        while (r.next())
            ids << r.value(0).toInt();
    }
    platform::Query q(s.dm.dbMain.get());
    q.setSql(QStringLiteral(R"(select ab.ab_id AB_ID, o.or_bileier_id ku_id, o.or_bilregnr::text or_bilregnr,
  o.or_id, an.an_navn::text an_navn, ab.ab_fra AB_FRA, ab.ab_til AB_TIL,
  k.ku_bruker_mobil::text BrukerMobil, k.ku_mobil::text Mobil
from avtalebok ab join ordre o on o.or_id = ab.ab_or_id join ansatt an on an.an_id = ab.ab_an_id
left join kunde k on k.ku_id = o.or_bileier_id
where ab.ab_id = :id)"));
    for (auto _ : state) {
        int read = 0;
        for (int id : ids) {
            q.close();
            q.setParam(QStringLiteral("id"), id);
            q.open();
            read += q.recordCount();
        }
        if (read != kClaims)
            state.SkipWithError("rows missing");
    }
    state.counters["rows/s"] = benchmark::Counter(double(kClaims) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SelectSameRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
