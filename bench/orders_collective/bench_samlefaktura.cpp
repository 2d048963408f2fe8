// The collective build of 2,000 effectuated orders of 10 lines over 200 customers, in
// order lines per second, beside the bare set statements that move and copy the same
// lines (one UPDATE of the lines' order, one INSERT … SELECT of their copies). Runs
// against the test cluster (MOLVEX_TEST_PGSOCKET), with the template already built.
#include "orders/Samlefaktura.h"
#include "ordretestcontext.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Each benchmark opens its own shop and, with the timer paused, adds a fresh batch of orders
// before every round. BM_Samlefaktura runs the collective build on the batch, checks that there is
// one collector per customer and then takes the finished orders out of the next round's way.
// BM_BareSetninger copies and moves the lines of such a batch with two plain statements. Batches
// never overlap, because neste remembers the last order number written.
constexpr int kKunder = 200;
constexpr int kOrdrer = 2000;
constexpr int kLinjer = 10;

// The placeholder takes the number of customers. They get ids 1001 to 1200, the same range that
// ordrer() computes with 1001 + g % 200.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '30 dager', 30);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
-- A shop's range: the lines of one article are a few of the open ones, as in a shop.
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode)
select 'A' || a, 'Artikkel ' || a, 5, 0, 1 from generate_series(1, 500) a;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id) values (7, 'Kari', 100);
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_fakturagebyr = 0;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_samlefaktura)
select 1000 + k, 'Kunde ' || k, 3, 1 from generate_series(1, %1) k;
-- The program's own keys start beyond the ones written here.
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 500000000), ('OL_ID', 500000000),
  ('OR_ORDRENUMMER', 500000000)
  on conflict (li_navn) do update set li_nesteid = excluded.li_nesteid;
-- Statistics as a shop's server keeps them: the range and its stock rows are no longer new.
analyze vare; analyze beholdning; analyze kunde;
)";

// Effectuated credit orders, `kLinjer` lines each, spread evenly over the customers.
QString ordrer(int fra)
{
    return QStringLiteral(R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_arbeid, or_sum_eks_mva, or_bilregnr, or_kmstand)
select g, g, 1001 + g % %3, 1001 + g % %3, 3, 1, 100, localtimestamp, 3, 25, 1, 7, 0, 10, 1000,
  'AB' || g, g from generate_series(%1 + 1, %1 + %2) g;
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_linjenr)
select g * %4 + k, g, 'A' || (1 + (g * %4 + k) % 500), 'Artikkel', 1, 1, 100, 0, 1, k
from generate_series(%1 + 1, %1 + %2) g, generate_series(0, %4 - 1) k;
analyze ordre; analyze ordrelinje;
)")
        .arg(fra)
        .arg(kOrdrer)
        .arg(kKunder)
        .arg(kLinjer);
}

struct Butikk : testsupport::OrdreTestModuler
{
    testsupport::OrdreTestContext ctx;
    int neste = 0;
    // ctx is already constructed when this body runs and is destroyed only after the destructor
    // has called close(), so it is there for as long as the modules are open.
    Butikk() { open(QString::fromLatin1(kButikk).arg(kKunder), &ctx); }
    ~Butikk() { close(); }
    void nyeOrdrer()
    {
        dm->dbMain->execScript(ordrer(neste));
        neste += kOrdrer;
    }
};

void BM_Samlefaktura(benchmark::State &state)
{
    Butikk b;
    for (auto _ : state) {
        state.PauseTiming();
        b.nyeOrdrer();
        state.ResumeTiming();
        TSamlefaktura bygg(*b.om);
        bygg.Bygg(0);
        if (bygg.samlefakturaer.size() != kKunder)
            state.SkipWithError("not every customer got a collector");
        // The bulk run would invoice the collectors; left effectuated, the next build
        // would gather them too.
        state.PauseTiming();
        // This has to happen before the next nyeOrdrer(), whose orders also get status 3 and would
        // otherwise be closed along with the old ones.
        b.dm->dbMain->execScript(QStringLiteral("update ordre set or_status = 4 where or_status = 3"));
        state.ResumeTiming();
    }
    // Two rounds of 2,000 orders with 10 lines count as 40,000 lines.
    state.counters["lines/s"] =
        benchmark::Counter(double(kOrdrer) * kLinjer * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Samlefaktura)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same lines copied and moved by two statements alone.
void BM_BareSetninger(benchmark::State &state)
{
    Butikk b;
    // The lines are moved to this order, so it must exist first. Its number lies far above those
    // of the batches.
    b.dm->dbMain->execScript(QStringLiteral(
        "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_fra_av_ku_id, "
        "or_dato, or_status, or_mvasats) values (900000000, 900000000, 1001, 3, 100, "
        "localtimestamp, 2, 25);"));
    for (auto _ : state) {
        state.PauseTiming();
        // Read before nyeOrdrer() moves neste on: the first round then selects orders 1 to 2000,
        // the second 2001 to 4000.
        const int fra = b.neste;
        b.nyeOrdrer();
        state.ResumeTiming();
        const QString utvalg = QStringLiteral("ol_or_id > %1 and ol_or_id <= %2")
                                   .arg(fra)
                                   .arg(fra + kOrdrer);
        // OL_ID is left out because the copies need keys of their own. OL_OR_ID is included, so
        // the copies stay on the original orders.
        const QString kolonner = QStringLiteral(
            "OL_MOR_OL_ID, OL_OR_ID, OL_VA_ID, OL_NAVN, OL_BESTILT, OL_LEVERT, OL_KOSTPRIS, "
            "OL_PRIS, OL_RABATTPROSENT, OL_NETTOPRIS, OL_LINJENR, OL_MVAKODE, OL_ENHET, "
            "OL_FASTPRISID, OL_OB_ID, OL_PR_ID, OL_PLUKKET");
        b.dm->dbMain->execScript(
            QStringLiteral("insert into ordrelinje (OL_ID, %2) select OL_ID + 100000000, %2 "
                           "from ordrelinje where %1;"
                           "update ordrelinje set ol_or_id = 900000000 where %1 and "
                           "ol_id < 100000000;")
                .arg(utvalg, kolonner));
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kOrdrer) * kLinjer * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareSetninger)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers need an application object, and each shop is opened while its benchmark
    // runs, so this must come first.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
