// Saving the discount matrix: 1,000 article groups × 100 customer groups with every
// cell changed, through the window's save (one transaction), beside one bare upsert of
// the same 100,000 cells made by the server itself. Runs against the test cluster
// (MOLVEX_TEST_PGSOCKET) with the template built; the shop is a fresh clone each run.
#include "articles/Rabattmatrise.h"
#include "platform/connection.h"
#include "testdatabase.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using testsupport::TestDatabase;

// These two counts fix the size of everything below: generate() makes groups 50001 to 51000 and
// customer groups 5001 to 5100, and BareUpsert rebuilds the same ids from the same counts.
constexpr int kVaregrupper = 1000;
constexpr int kKundegrupper = 100;
constexpr int kCeller = kVaregrupper * kKundegrupper;

platform::Connection *g_shop = nullptr;

// Clears the template's customer groups first, so that the matrix has exactly kKundegrupper
// columns. SaveThroughWindow stops if the product of rows and columns is not 100,000.
void generate(platform::Connection &c)
{
    // QString::arg fills the lowest-numbered marker first, so the 1,000 goes to %1 although %2
    // stands earlier in the text.
    c.execScript(
        QStringLiteral(
            "DELETE FROM kundegruppe;"
            "INSERT INTO kundegruppe (kg_id, kg_navn) SELECT 5000 + k, 'RABATTAVTALE ' || k"
            "  FROM generate_series(1, %2) k;"
            "INSERT INTO varegruppe (vg_id, vg_navn, vg_skjul) SELECT 50000 + g, 'GRUPPE ' || g, 0"
            "  FROM generate_series(1, %1) g;"
            "INSERT INTO vare (va_id, va_navn, va_vg_id) SELECT 'RM' || g, 'VARE ' || g, 50000 + g"
            "  FROM generate_series(1, %1) g;"
            "ANALYZE;")
            .arg(kVaregrupper)
            .arg(kKundegrupper));
}

void SaveThroughWindow(benchmark::State &state)
{
    Rabattmatrise::Matrise m = Rabattmatrise::Les(*g_shop, Rabattmatrise::Filter{});
    if (m.rader() * m.kolonner() != kCeller) {
        state.SkipWithError("unexpected matrix size");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The quarter is added in odd rounds only, so two successive rounds of one call never
        // agree in a cell: cell (0, 0) gets 2.25 in round 1 and 3.0 in round 2.
        ++round;
        // Every cell gets a value it did not have.
        for (int r = 0; r < m.rader(); ++r)
            for (int k = 0; k < m.kolonner(); ++k)
                m.verdier[r][k] = double((r + k + round) % 50 + 1) + 0.25 * (round % 2);
        state.ResumeTiming();
        Rabattmatrise::Lagre(*g_shop, m);
    }
    state.SetItemsProcessed(state.iterations() * kCeller);
}

void BareUpsert(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        ++round;
        // QString::arg has no escape for a doubled percent sign, so the last replace turns it into
        // SQL's modulo. With g, k and round all 1 the discount is 3 % 50 + 1 = 4.
        g_shop->execScript(
            QStringLiteral(
                "INSERT INTO rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt)"
                " SELECT 5000 + k, 50000 + g, ((g + k + %1) %% 50 + 1)::float8"
                "   FROM generate_series(1, %2) g, generate_series(1, %3) k"
                " ON CONFLICT (rm_kg_id, rm_vg_id) DO UPDATE SET rm_rabatt = excluded.rm_rabatt")
                .arg(round)
                .arg(kVaregrupper)
                .arg(kKundegrupper)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    state.SetItemsProcessed(state.iterations() * kCeller);
}

// Real time is needed because the server works in another process, whose CPU time this one does
// not see.
BENCHMARK(SaveThroughWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BareUpsert)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        TestDatabase db(QStringLiteral("bench_rabattmatrise"));
        generate(db.connection());
        // Borrowed from db, so it is valid only inside this block and is cleared before db goes.
        g_shop = &db.connection();
        benchmark::RunSpecifiedBenchmarks();
        g_shop = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the benchmark's shop failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
