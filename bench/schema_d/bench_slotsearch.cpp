// Time of one recall candidate's slot booking (spCreateTireHotelReservation) in a shop
// with six tyre-hotel resources, two years of appointments behind it and the next
// month fully booked, over a 90-day search window; the placeholders of the run pile up
// as they do in a real recall. Runs against the test cluster (MOLVEX_TEST_PGSOCKET),
// with the template already built.
#include "platform/connection.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_RecallSlotPerCandidate(benchmark::State &state)
{
    testsupport::TestDatabase db(QStringLiteral("bench_slots"));
    platform::Connection &c = db.connection();
    c.execScript(QStringLiteral(
        "insert into ansatt (an_id, an_navn, an_sluttet, an_dekkhotell_ressurs, an_dekkhotellinnkalling, an_av_ku_id) "
        " select i, 'Løft ' || i, 0, 1, 1, 100 from generate_series(1, 6) i;"
        "insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt) "
        " select a, d, case when d in (1, 7) then '1899-12-30 00:00' else '1899-12-30 08:00' end::timestamp,"
        "              case when d in (1, 7) then '1899-12-30 00:00' else '1899-12-30 16:00' end::timestamp"
        "   from generate_series(1, 6) a, generate_series(1, 7) d;"
        "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) "
        " select 1000 + row_number() over (), a, -1, t, t + interval '30 minutes'"
        "   from generate_series(1, 6) a,"
        "        generate_series(timestamp '2025-01-01 08:00', timestamp '2027-02-03 15:30', interval '30 minutes') t"
        "  where t::time between '08:00' and '15:30' and extract(dow from t) between 1 and 5;"
        "insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('AB_ID', 1, 'Avtalebok') "
        " on conflict (li_navn) do update set li_nesteid = 1;"
        "analyze avtalebok"));
    for (auto _ : state) {
        c.exec(QStringLiteral(
            "select * from spcreatetirehotelreservation('2027-01-04 00:00', '2027-04-03 23:45', 30, -1, "
            "'11:30', '12:00', null, null, 1, 100)"));
    }
    state.counters["appointments"] =
        c.scalar(QStringLiteral("select count(*) from avtalebok")).toDouble();
}
BENCHMARK(BM_RecallSlotPerCandidate)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
