// A consent answer of 70,000 elements for 10,000 customers (seven consents each, grouped
// by customer as the service sends them) applied through the customer module's save
// rules, beside one bare UPDATE per customer of the same seven columns. Runs against the
// test cluster (MOLVEX_TEST_PGSOCKET), with the template already built. The goal: the
// answer is applied to no fewer than a tenth of the bare UPDATEs' customers per second.
#include "customers/KundeDataModule.h"
#include "programtilstand.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "services/KundeSamtykke.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using testsupport::TestDatabase;

// The SQL in Butikk's constructor writes this range out as 1001 to 11000, so a change to either
// constant must be made there too.
constexpr int kKunder = 10000;
constexpr int kFoerste = 1001;

// Members are destroyed in reverse order, so both data modules go before the database they are
// connected to.
struct Butikk
{
    testsupport::TestEnvironment env;
    TestDatabase db{QStringLiteral("bench_samtykke")};
    testsupport::FriskProgramtilstand friskTilstand;
    std::unique_ptr<TMaindatamodule> main;
    std::unique_ptr<TKundeDataModule> kunde;
    QString svar;
    Butikk()
    {
        db.connection().execScript(QStringLiteral(R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN');
insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard');
insert into betalingsbetingelse (bt_id, bt_navn) values (1, 'Kontant') on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (4, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id, ku_mobil, ku_status)
  select g, 'Kunde ' || g, '3001', 1, 1, 4, '9' || (1000000 + g), 1
  from generate_series(1001, 11000) g;
analyze kunde;
)"));
        // The global is set and the connection opened before TKundeDataModule is built, so that
        // module starts with a usable Maindatamodule.
        main = std::make_unique<TMaindatamodule>();
        Maindatamodule = main.get();
        main->sServer = TestDatabase::socketDir();
        main->sDatabase = db.name();
        main->dbMain->open();
        kunde = std::make_unique<TKundeDataModule>();
        KundeDataModule = kunde.get();
        QStringList e;
        e.reserve(kKunder * 7);
        // A consent is true when customer number plus type is odd: customer 1001 gets false for
        // type 1 and true for type 2. BM_BareUpdates binds the same pattern, so both write the
        // same amount of change.
        for (int k = kFoerste; k < kFoerste + kKunder; ++k)
            for (int t = 1; t <= 7; ++t)
                e << QStringLiteral("{\"customerNumber\":\"%1\",\"orgNumber\":\"912345678\","
                                    "\"type\":\"%2\",\"consent\":\"%3\"}")
                         .arg(k)
                         .arg(t)
                         .arg((k + t) % 2 ? QStringLiteral("true") : QStringLiteral("false"));
        // The text is made once here, so building it is never part of a measured time.
        svar = QLatin1Char('[') + e.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Puts all seven consents back to 0, so that each iteration has real changes to write and
    // endret() cannot count rows left from the one before.
    void reset()
    {
        db.connection().execScript(QStringLiteral(
            "update kunde set ku_samtykke_pkk_sms = 0, ku_samtykke_pkk_epost = 0, "
            "ku_samtykke_serv_sms = 0, ku_samtykke_serv_epost = 0, ku_samtykke_nyh_sms = 0, "
            "ku_samtykke_nyh_epost = 0, ku_samtykke_some = 0"));
        // Sent separately because PostgreSQL refuses VACUUM inside a transaction block, and
        // several statements in one string form one. It clears the dead row versions left by the
        // updates, so iterations start from a comparable table.
        db.connection().execScript(QStringLiteral("vacuum analyze kunde"));
    }
    // One column stands for the whole result. Its value alternates with the customer number, so
    // exactly half of the 10,000 customers, 5,000, must have it set after a full run.
    int endret()
    {
        return db.connection()
            .scalar(QStringLiteral("select count(*) from kunde where ku_samtykke_pkk_epost = 1"))
            .toInt();
    }
};

// Built on the first call, which comes from a benchmark before its timed loop and after main has
// made the application object. Both benchmarks then share the one shop.
Butikk &butikk()
{
    static Butikk b;
    return b;
}

void BM_BareUpdates(benchmark::State &state)
{
    Butikk &b = butikk();
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        QSqlQuery q(b.main->dbMain->database());
        q.prepare(QStringLiteral(
            "update kunde set ku_samtykke_pkk_sms = ?, ku_samtykke_pkk_epost = ?, "
            "ku_samtykke_serv_sms = ?, ku_samtykke_serv_epost = ?, ku_samtykke_nyh_sms = ?, "
            "ku_samtykke_nyh_epost = ?, ku_samtykke_some = ? where ku_id = ?"));
        // No transaction is opened around this loop. The result of each exec is not looked at
        // here; a failed update shows up in the count below.
        for (int k = kFoerste; k < kFoerste + kKunder; ++k) {
            // Positions 0 to 6 are the consents for types 1 to 7, and position 7 is the key.
            for (int t = 1; t <= 7; ++t)
                q.bindValue(t - 1, (k + t) % 2);
            q.bindValue(7, k);
            q.exec();
        }
        state.PauseTiming();
        if (b.endret() != kKunder / 2)
            state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
    // A rate counter is divided by the total time, so it needs the customers of all iterations:
    // three iterations give 30,000.
    state.counters["kunder/s"] = benchmark::Counter(double(kKunder) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareUpdates)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AnswerThroughTheCustomerRules(benchmark::State &state)
{
    Butikk &b = butikk();
    TKundeSamtykke klient;
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        klient.OppdaterKundeSamtykker(b.svar);
        state.PauseTiming();
        // Half is the right count whichever parity the column's type has, since the customer
        // numbers are consecutive and even in number.
        if (b.endret() != kKunder / 2)
            state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
    state.counters["kunder/s"] = benchmark::Counter(double(kKunder) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnswerThroughTheCustomerRules)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
