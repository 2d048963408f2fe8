// The receivables overview over 100 000 invoices with 200 000 payments, beside a bare
// query of the same invoices with their payment sums. Runs against the test cluster,
// with the template already built; main() is bench_ocr.cpp's.
#include "payments/Reskontro.h"
#include "payments/frmReskontro.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/widgets/groupedgrid.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using platform::Connection;
using testsupport::TestDatabase;

// Times the receivables overview in two stages, the query alone and the query plus filling the
// grid, against a hand-written sum over the same tables. Each benchmark creates and fills its own
// database before the loop, with identical data from prepare(). The first two build their query
// through ByggOversikt with the fixed selection from alle(), while the third bypasses it and walks
// a plain result set. All three check that the full number of invoices came back.
constexpr int kInvoices = 100000;

void prepare(Connection &c)
{
    // Payment g goes to order 1 + g % 100000, so over 200,000 payments each order gets exactly
    // two. They are 100 to 149 each, at most 298 together, against invoice sums of 1000 to 1096,
    // so none is paid in full. Order 1 belongs to customer 501, is dated 2026-01-02 and falls due
    // on 2026-01-16.
    c.execScript(QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) select 500 + g, 'Kunde ' || g from generate_series(0, 999) g;
insert into purreparameter (pu_id, pu_forfall_1purring, pu_1purring_2purring, pu_2purring_inkasso)
  values (1, 14, 14, 14) on conflict do nothing;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr,
  or_internfaktura, or_purrekode)
select g, g, 500 + g % 1000, 100, '2026-01-01', 4, 100000 + g,
  date '2026-01-01' + g % 60, date '2026-01-15' + g % 60, 1000 + g % 97, 0, 0, g % 3
from generate_series(1, %1) g;
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode)
select 1 + g % %1, case when g % 11 = 0 then 9 else 7 end, 100 + g % 50,
  date '2026-02-01' + g % 40, 0
from generate_series(1, 2 * %1) g;
analyze ordre; analyze betaling; analyze kunde;
)")
                     .arg(kInvoices));
}

TReskontroValg alle()
{
    TReskontroValg v;
    // Fixed instead of today's date, so the result doesn't shift with the day of the run. It is
    // the date of the latest payments; a few invoices, due 13 to 15 March, are not yet due.
    v.dato = QDate(2026, 3, 12);
    v.fraDato = QDate(2025, 1, 1);
    return v;
}

void BM_Oversikt(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_reskontro"));
    prepare(db.connection());
    platform::Query q(&db.connection());
    for (auto _ : state) {
        ByggOversikt(q, alle());
        q.open();
        if (q.recordCount() != kInvoices)
            state.SkipWithError("not every invoice came back");
        // Closed so that the next round reads from the server again.
        q.close();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kInvoices) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Oversikt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();


// The overview as the window shows it: read, then laid into its grouped grid with the
// window's columns, grouped by age.
void BM_OversiktIGrid(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_reskontro_grid"));
    prepare(db.connection());
    platform::Query q(&db.connection());
    platform::GroupedGrid g;
    const auto S = [](const char *s) { return QString::fromUtf8(s); };
    // Key, columns and grouping are set once, ahead of the first load, and stay outside the
    // timing.
    g.setKeyField(S("or_id"));
    g.setColumns(TfrmReskontro::oversiktKolonner());
    g.setGroupField(S("alder"));
    for (auto _ : state) {
        ByggOversikt(q, alle());
        q.open();
        g.load(q);
        // The count is the same in each round, so a load has to replace the rows of the one
        // before, not add to them.
        if (g.rowsLoaded() != kInvoices)
            state.SkipWithError("not every invoice came back");
        q.close();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kInvoices) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OversiktIGrid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: the invoices with their payment sums, walked forward-only and read.
void BM_BareSummer(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_reskontro_bare"));
    prepare(db.connection());
    for (auto _ : state) {
        QSqlQuery q(db.connection().database());
        // Has to be set before exec(); it spares Qt from keeping rows already passed.
        q.setForwardOnly(true);
        // The left join with coalesce keeps invoices without payments, with sum 0. Grouping by
        // or_id alone is enough for the other order columns because it is the table's key.
        q.exec(QStringLiteral(
            "select o.or_id, o.or_fakturanr, o.or_sum_inkl_mva, coalesce(sum(b.be_belop), 0) "
            "from ordre o left join betaling b on b.be_or_id = o.or_id group by o.or_id"));
        int n = 0;
        double sum = 0;
        while (q.next()) {
            // Taking the values makes their conversion part of the cost, and DoNotOptimize keeps
            // the compiler from dropping the sum.
            sum += q.value(2).toDouble() + q.value(3).toDouble() + q.value(0).toInt();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != kInvoices)
            state.SkipWithError("not every invoice came back");
    }
    state.counters["rows/s"] = benchmark::Counter(double(kInvoices) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareSummer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
