// The tyre search of the tyre selection: one size with its interchangeable sizes over
// 100,000 tyres in stock (20,000 tyre articles in 5 departments), beside the bare join
// of BEHOLDNING, VARE and DEKK under the same size condition. Runs against the test
// cluster (MOLVEX_TEST_PGSOCKET), with the template already built. The goal: the search
// with its prices and calculated columns gives no less than half the rows per second of
// the bare join.
#include "foundation/Maindatamodule.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "testdatabase.h"
#include "tyres/DekkSok.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using testsupport::TestDatabase;

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// The shared setup: the members are destroyed in reverse order, so the data module with its
// connection goes before the test database it is connected to.
struct Shop
{
    TestDatabase db{QStringLiteral("bench_dekksok")};
    TMaindatamodule dm;
    Shop()
    {
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        // Articles D1 to D20000 in departments 100 to 104 give the 100,000 stock rows. Width,
        // profile and height step through 17 × 11 × 10 = 1870 sizes, so the size searched for
        // comes back every 1870 articles: D651 is 205/55/16 (651 % 17 = 5, 38 % 11 = 5, 3 % 10 =
        // 3), D2521 is the next, eleven in all. Even numbers are summer tyres in group 20, odd
        // ones winter tyres in group 21. The conflict clause on the stock rows overwrites the
        // count of a row that already exists, so it cannot stop the script.
        dm.dbMain->execScript(L(R"(
update innstill set in_mvasats = 25, in_kontant_ku_id = 100;
insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_kg_id) select g, 'Avdeling ' || g, 1 from generate_series(100, 104) g;
insert into avdeling (av_ku_id, av_id, av_aktiv) select g, g - 99, 1 from generate_series(100, 104) g;
insert into varegruppe (vg_id, vg_navn) values (20, 'Sommerdekk'), (21, 'Vinterdekk');
insert into leverandor (le_id, le_navn) select g, 'Leverandør ' || g from generate_series(1, 8) g;
insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (1, 20, 10);
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_lagerstyres, va_enhet, va_prisut,
  va_prisinn, va_stdpris_ut, va_aktiv)
  select 'D' || g, 'DEKK ' || g, 20 + g % 2, 1 + g % 8, 1, 'STK', 800 + g % 900, 500 + g % 400,
         1000 + g % 900, 1
  from generate_series(1, 20000) g;
insert into dekk (de_va_id, de_sommer, de_vinter, de_pigg, de_bredde, de_profil, de_hoyde,
  de_dimensjon, de_loadindex, de_hastighet, de_pris, de_plyrating)
  select 'D' || g, 1 - g % 2, g % 2, 0, 155 + 10 * (g % 17), 30 + 5 * ((g / 17) % 11),
         13 + (g / 187) % 10, 'dim', (75 + g % 30)::text,
         (array['H','T','V','W','Y'])[1 + g % 5], 0, 0
  from generate_series(1, 20000) g;
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall)
  select 'D' || g, d, (g + d) % 9 from generate_series(1, 20000) g, generate_series(100, 104) d
  on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = excluded.bh_antall;
)"));
        // VACUUM cannot run inside a transaction block, so it stays out of the script above. The
        // statistics it gathers let the planner choose its joins from the loaded rows.
        dm.dbMain->execScript(L("vacuum analyze"));
    }
};

// Built on the first call and then shared. Both benchmarks call it before their timed loop, so
// loading the data is not counted.
Shop &shop()
{
    static Shop s;
    return s;
}

// Both benchmarks take their conditions from this one calculator setup; changing it in one of them
// alone would make the two rates incomparable.
TTyreCalculator kalkulator()
{
    TTyreCalculator c;
    c.setShowAlternatives(true);
    TTyreDim d;
    d.Width = 205;
    d.Profile = 55;
    d.Height = d.OrgHeight = 16;
    d.Speed = L("H");
    c.setBaseTyreDim(d);
    return c;
}

void BM_TyreSearchWithAlternatives(benchmark::State &state)
{
    Shop &s = shop();
    const TTyreCalculator c = kalkulator();
    DekkSok::TSokevalg v;
    v.Kundenummer = 100;
    const DekkSok::TDekkSok sok = DekkSok::LagDekkSok(c, v);
    platform::Query q(s.dm.dbMain.get());
    q.setReadOnly(true);
    q.setSqlLines(DekkSok::DekkSqlLinjer());
    for (auto it = sok.slots.begin(); it != sok.slots.end(); ++it)
        q.setSlot(it.key(), it.value().toString());
    for (auto it = sok.params.begin(); it != sok.params.end(); ++it)
        q.setParam(it.key(), it.value());
    // The window's calculated columns, read for every row as its grid reads them.
    for (const char *f : {"va_prisut", "PrisInklMvaEtterRabatt", "Inkl4Stk", "DGProsent",
                          "RulleomkretsAvvik"})
        q.declareField(L(f), platform::FieldKind::Calculated, QMetaType(QMetaType::Double));
    // Worked out once and captured by value, as it is the same for every row. It must describe the
    // same size as kalkulator().
    const double referanse = DekkSok::Rulleomkrets(205, 55, 16);
    // Fills the five declared columns from the fields of the current row. The lookups by name
    // belong to the measured cost. The last argument, 25, repeats in_mvasats from the script.
    q.onCalcFields = [referanse](platform::Dataset &ds) {
        const auto f = [&ds](const char *n) -> platform::Field & { return ds.fieldByName(L(n)); };
        const DekkSok::TDekkPris p = DekkSok::BeregnPris(
            f("KundePris").value(), f("KundeGruppePris").value(), f("GruppeKundeRabatt").value(),
            f("StdRabatt").value(), f("NettoVeilEks").asFloat(), f("va_prisinn").asFloat(), 25);
        f("va_prisut").setValue(p.va_prisut);
        f("PrisInklMvaEtterRabatt").setValue(p.PrisInklMvaEtterRabatt);
        f("Inkl4Stk").setValue(p.Inkl4Stk);
        f("DGProsent").setValue(p.DGProsent);
        f("RulleomkretsAvvik")
            .setValue(DekkSok::RulleomkretsAvvik(
                DekkSok::Rulleomkrets(f("de_bredde").asFloat(), f("de_profil").asFloat(),
                                      f("de_hoyde").asFloat()),
                referanse));
    };
    int rows = 0;
    // Building the statement and declaring the fields happen once outside the loop; closing and
    // opening again makes each pass run the query anew.
    for (auto _ : state) {
        q.close();
        q.open();
        rows = 0;
        double sum = 0;
        for (q.first(); !q.eof(); q.next()) {
            sum += q.fieldByName(L("Inkl4Stk")).asFloat() +
                   q.fieldByName(L("RulleomkretsAvvik")).asFloat();
            ++rows;
        }
        // Keeps the compiler from dropping the sum, and with it the reads of the calculated
        // columns.
        benchmark::DoNotOptimize(sum);
        // An empty result would otherwise pass as a very fast search.
        if (rows == 0)
            state.SkipWithError("no rows");
    }
    state.counters["rows"] = rows;
    // The rows of the last pass times the passes, which kIsRate divides by the elapsed time: 55
    // rows in 10 passes over 0.5 seconds would show 1100 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Much of the work happens in the database server, a process of its own whose time the CPU clock
// of this one does not see; hence wall-clock time.
BENCHMARK(BM_TyreSearchWithAlternatives)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The yardstick: it fetches and counts the rows without reading a field or calculating a column.
void BM_BareJoin(benchmark::State &state)
{
    Shop &s = shop();
    const TTyreCalculator c = kalkulator();
    // The two conditions are joined as one object, so the text in k.sql and the values in k.params
    // stay together.
    const TTyreSqlCondition k = c.MakeDimensionSQLSelection() + L(" and ") +
                                c.MakeSpeedSQLSelection(false);
    platform::Query q(s.dm.dbMain.get());
    q.setReadOnly(true);
    q.setSql(L("select b.bh_va_id, b.bh_av_ku_id, b.bh_antall, vare.va_navn, vare.va_prisut, "
               "de_bredde, de_profil, de_hoyde, de_hastighet from beholdning b join vare on "
               "vare.va_id = b.bh_va_id join dekk on de_va_id = vare.va_id where ") +
             k.sql);
    for (auto it = k.params.begin(); it != k.params.end(); ++it)
        q.setParam(it.key(), it.value());
    int rows = 0;
    for (auto _ : state) {
        q.close();
        q.open();
        rows = 0;
        for (q.first(); !q.eof(); q.next())
            ++rows;
    }
    state.counters["rows"] = rows;
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareJoin)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
