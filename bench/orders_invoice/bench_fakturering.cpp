// Invoicing throughput of eight workstations at once, each on its own connection,
// beside the same number of bare counter increments. Runs against the test cluster
// (MOLVEX_TEST_PGSOCKET), with the template already built.
#include "orders/Fakturering.h"
#include "platform/connection.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using platform::Connection;
using testsupport::TestDatabase;

// Measures how invoicing holds up when several threads do it at once, and sets it against threads
// that do nothing but draw numbers from one shared counter. Both benchmarks create a database of
// their own and hand a piece of work to eightWorkstations, which gives each thread a connection
// and returns when the last one is done. The invoicing side needs fresh orders before each round;
// the counter side needs no preparation.
constexpr int kWorkstations = 8;
constexpr int kPerWorkstation = 200;
constexpr int kOrders = kWorkstations * kPerWorkstation;

// Runs `work(connection, workstation)` on eight threads, each with its own connection,
// and waits for all of them.
void eightWorkstations(const TestDatabase &db, const std::function<void(Connection &, int)> &work)
{
    const platform::ConnectionParameters params = db.parameters();
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < kWorkstations; ++w)
        threads.emplace_back(QThread::create([&, w] {
            // An exception that left the thread function would end the whole process. Caught here,
            // it stops this workstation only, and the others go on.
            try {
                // Created, opened and destroyed inside the thread, because Qt ties an SQL
                // connection to the thread that made it. The number keeps the eight names apart.
                Connection c(QStringLiteral("bench-ws-%1").arg(w));
                c.setParameters(params);
                c.open();
                work(c, w);
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        }));
    for (auto &t : threads)
        t->start();
    // The threads hold references to params and work, and a QThread must not be destroyed while it
    // runs, so all are waited for before returning.
    for (auto &t : threads)
        t->wait();
}

// The shop's department, customer, payment term and three articles with stock.
void prepareShop(Connection &c)
{
    // The last statement changes existing stock rows only, so it follows the inserts of department
    // and articles. A stock of 1,000,000 is far above the 4,800 of each article that three rounds
    // order.
    c.execScript(QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt, bt_fri_mnd)
  values (3, '30 dager', 30, 0);
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Kunde', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres)
  values ('A1', 'Dekk', 5, 1), ('A2', 'Felg', 5, 1), ('B1', 'Montering', 5, 0);
update beholdning set bh_antall = 1000000 where bh_av_ku_id = 100;
)"));
}

// Effectuated orders with three lines each, two of them stock-managed articles.
void prepareOrders(Connection &c, int base)
{
    // Adds orders base + 1 to base + 1600. Line ids are g * 3 + k with k from 0 to 2, so they
    // can't collide: order 1 gets 3, 4 and 5, order 2 gets 6, 7 and 8.
    c.execScript(QStringLiteral(R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_fra_av_ku_id, or_dato,
  or_status, or_mvasats)
select g, g, 500, 3, 100, localtimestamp, 3, 25 from generate_series(%2 + 1, %2 + %1) g;
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, ol_levert, ol_pris, ol_mvakode,
  ol_linjenr)
select g * 3 + k, g, (array['A1', 'A2', 'B1'])[k + 1], 1, 1, 100, 1, k
from generate_series(%2 + 1, %2 + %1) g, generate_series(0, 2) k;
analyze ordre; analyze ordrelinje; analyze beholdning;
)")
                     .arg(kOrders)
                     .arg(base));
}

void BM_InvoicesEightWorkstations(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_invoice"));
    prepareShop(db.connection());
    int base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareOrders(db.connection(), base);
        state.ResumeTiming();
        eightWorkstations(db, [base](Connection &c, int w) {
            // The id ranges are disjoint: with base 0, workstation 2 takes orders 401 to 600. The
            // threads still meet on the same customer, department and articles.
            for (int i = 0; i < kPerWorkstation; ++i)
                if (qryMakeInvoice(c, base + w * kPerWorkstation + i + 1) == 0)
                    qWarning("order not invoiced");
        });
        // Invoiced orders stay in the database, so the next round needs new ids.
        base += kOrders;
    }
    state.counters["invoices/s"] = benchmark::Counter(double(kOrders) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
// Wall-clock time, since the server's work happens in another process and wouldn't show in this
// one's CPU time.
BENCHMARK(BM_InvoicesEightWorkstations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_CounterEightWorkstations(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_counter"));
    for (auto _ : state)
        eightWorkstations(db, [](Connection &c, int) {
            // All eight threads ask for the same counter, so they compete for it. Thread start and
            // connecting are timed here as in the invoicing benchmark, which keeps the two
            // comparable.
            for (int i = 0; i < kPerWorkstation; ++i)
                NesteTellerverdi(c, QStringLiteral("OR_FAKTURANR"),
                                 QStringLiteral("Fakturanummer"));
        });
    state.counters["numbers/s"] = benchmark::Counter(double(kOrders) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CounterEightWorkstations)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
