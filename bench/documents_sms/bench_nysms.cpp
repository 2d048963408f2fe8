// Opening the "Send ny SMS" dialog with no customer chosen, over a shop of 100,000
// customers with mobiles (and 50,000 vehicle users with theirs), beside a bare read of the
// same recipient query. Runs against the test cluster (MOLVEX_TEST_PGSOCKET), with the
// template already built. The goal: the dialog opens at no less than half the bare read's
// rate. A third case reads the whole list through the dialog, as a user scrolling to its
// end (or a typed number looked up at sending).
#include "documents/frmNySMS.h"
#include "platform/data/query.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using testsupport::TestDatabase;

constexpr int kKunder = 100000;
constexpr int kRader = kKunder + kKunder / 2;

struct Butikk
{
    testsupport::TestEnvironment env;
    TestDatabase db{QStringLiteral("bench_nysms")};
    Butikk()
    {
        db.connection().execScript(QStringLiteral(R"(
insert into kunde (ku_id, ku_navn, ku_mobil, ku_bruker_navn, ku_bruker_mobil)
  select g, 'Kunde ' || g, '4' || (1000000 + g),
         case when g % 2 = 0 then 'Bruker ' || g end,
         case when g % 2 = 0 then '9' || (1000000 + g) end
  from generate_series(1, 100000) g;
)"));
        // VACUUM runs on its own, outside the implicit transaction of a multi-statement text.
        db.connection().execScript(QStringLiteral("vacuum analyze kunde"));
    }
};

Butikk &butikk()
{
    static Butikk b;
    return b;
}

QString sql()
{
    // The dialog's own statement, read from a dialog made once.
    static const QString s = [] {
        TfrmNySMS d;
        return d.qryGeneral->sql();
    }();
    return s;
}

void BM_BareRead(benchmark::State &state)
{
    Butikk &b = butikk();
    for (auto _ : state) {
        QSqlQuery q(b.db.connection().database());
        q.setForwardOnly(true);
        q.prepare(sql());
        q.bindValue(QStringLiteral(":p1"), 0);
        q.bindValue(QStringLiteral(":p2"), 999999999);
        if (!q.exec())
            state.SkipWithError("query failed");
        int n = 0;
        while (q.next())
            ++n;
        if (n != kRader)
            state.SkipWithError("rows missing");
    }
    state.counters["opens/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_OpenCompose(benchmark::State &state)
{
    Butikk &b = butikk();
    for (auto _ : state) {
        TfrmNySMS d;
        d.qryGeneral->setConnection(&b.db.connection());
        d.ApneMottagere(0, 999999999);
        if (d.qryGeneral->rowCount() < 5 || d.lcMottagerList->currentIndex() != 0)
            state.SkipWithError("list not opened");
    }
    state.counters["opens/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenCompose)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_OpenComposeWholeList(benchmark::State &state)
{
    Butikk &b = butikk();
    for (auto _ : state) {
        TfrmNySMS d;
        d.qryGeneral->setConnection(&b.db.connection());
        d.ApneMottagere(0, 999999999);
        while (d.qryGeneral->canFetchMore())
            d.qryGeneral->fetchMore(1000);
        if (d.qryGeneral->rowCount() != kRader)
            state.SkipWithError("rows missing");
    }
    state.counters["opens/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenComposeWholeList)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
