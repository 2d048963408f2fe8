// One reminder tick over 1,000 appointments due tomorrow, sent to the SMS service on the
// HTTPS fake and logged on their customers, beside the bare claims of the same 1,000 from
// the same queue. Runs against the test cluster (MOLVEX_TEST_PGSOCKET), with the template
// already built. The goal: the tick runs at no less than a quarter of the claims' rate,
// which it reaches only when the messages travel side by side.
#include "documents/AutoSms.h"
#include "foundation/SmsKoer.h"
#include "httpsfake.h"
#include "platform/idletime.h"
#include "platform/data/query.h"
#include "services/SmsKlient.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <atomic>
#include <memory>

namespace {

using testsupport::FakeResponse;
using testsupport::TestDatabase;

// Both benchmarks share one Butikk, built on first use, and each round puts its appointments back
// with reset() while the timer is paused. The timed work then goes through paaEgenTraad to a
// worker thread, while the main thread runs the event loop that lets the fake answer.
// BM_BareClaims only empties the queue; BM_TickSendsAndLogs runs a whole tick and counts the rows
// it logged. The clock stands still at kNaa, so the result does not depend on the time of the run.
constexpr int kAntall = 1000;
// The appointments start on 13 January between 07:00 and 15:59, the day after this. Tick is given
// 7.0 / 24.0, which is 07:00 as a fraction of a day.
const QDateTime kNaa(QDate(2027, 1, 12), QTime(7, 30)); // a Tuesday, inside the hour

class FastKlokke : public MainTimersClock
{
public:
    QDateTime now() const override { return kNaa; }
};

struct Butikk
{
    // Members are built from the top down and destroyed in reverse, so the environment is there
    // before the database and the fake and outlives both.
    testsupport::TestEnvironment env;
    TestDatabase db{QStringLiteral("bench_autosms")};
    testsupport::HttpsFake fake;
    FastKlokke klokke;
    Butikk()
    {
        // The settings row is inserted only if there is none, so the update finds one either way.
        // Appointment g uses order 1 + g % 5000: appointment 1 gives order 2 and customer 1002,
        // appointment 1000 gives order 1001 and customer 2001, so no two share a customer.
        db.connection().execScript(QStringLiteral(R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_smskundenr = 1234, in_smspassord = 'kundepass', in_navn = 'Dekksenteret',
  in_auto_sms_tekst = 'Hei! Du har time <TIDSPUNKT> <FOR_REGNR> hos <AVDELING>.',
  in_auto_sms_vistid = 1, in_auto_sms_service = 0;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_mobil)
  select g, 'Kunde ' || g, '4' || (1000000 + g) from generate_series(1000, 5999) g;
insert into ansatt (an_id, an_navn) select g, 'Mekaniker ' || g from generate_series(1, 20) g;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato,
  or_status, or_bilregnr)
  select g, g, 1000 + g % 5000, 1000 + g % 5000, 100, '2027-01-01', 2, 'AB' || g
  from generate_series(1, 5000) g;
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_sms)
  select g, 1 + g % 20, 1 + g % 5000, timestamp '2027-01-13 07:00' + (g % 540) * interval '1 minute',
         timestamp '2027-01-13 08:00', 1, 1
  from generate_series(1, 1000) g;
)"));
        fake.answer("POST", QStringLiteral("/token"),
                    FakeResponse::text(200, "{\"access_token\":\"tok\"}", "application/json"));
        fake.answer("POST", QStringLiteral("/api/sms/send"),
                    FakeResponse::text(200, "\"OK\"", "application/json"));
    }
    void reset()
    {
        // Emptying dokument makes the count after a tick cover that tick alone.
        db.connection().execScript(
            QStringLiteral("update avtalebok set ab_sms = 1; delete from dokument;"));
        // PostgreSQL refuses VACUUM inside a transaction, and several statements sent as one text
        // form one, so this goes by itself.
        db.connection().execScript(QStringLiteral("vacuum analyze avtalebok"));
    }
};

Butikk &butikk()
{
    static Butikk b;
    return b;
}

// Runs `arbeid` on a thread of its own with a connection of its own, while this thread
// serves the fake.
template <typename F> void paaEgenTraad(Butikk &b, F arbeid)
{
    std::atomic<bool> ferdig{false};
    std::unique_ptr<QThread> t(QThread::create([&] {
        // Qt ties an SQL connection to the thread that created it, so it is made, used and closed
        // in here.
        platform::Connection c(QStringLiteral("bench"));
        c.setParameters(b.db.parameters());
        c.open();
        arbeid(c);
        c.close();
        ferdig = true;
    }));
    t->start();
    while (!ferdig)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The flag is set just before the thread ends. Waiting here keeps the QThread from being
    // destroyed while it runs, and keeps the captured references valid until then.
    t->wait();
}

void BM_BareClaims(benchmark::State &state)
{
    Butikk &b = butikk();
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        int n = 0;
        paaEgenTraad(b, [&](platform::Connection &c) {
            std::unique_ptr<platform::Query> q = LagSmsKo(SmsKo::Avtale, &c);
            for (;;) {
                q->close();
                q->setParam(QStringLiteral("nu"), kNaa);
                q->open();
                // Each open that finds something counts as one claim, so 1,000 appointments take
                // 1,001 opens, the last one empty.
                if (q->isEmpty())
                    break;
                ++n;
            }
        });
        if (n != kAntall)
            state.SkipWithError("claims missing");
    }
    state.counters["rows/s"] = benchmark::Counter(double(kAntall) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
// The work is done on another thread, so the rate has to come from wall time, not from the main
// thread's CPU time.
BENCHMARK(BM_BareClaims)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TickSendsAndLogs(benchmark::State &state)
{
    Butikk &b = butikk();
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        paaEgenTraad(b, [&](platform::Connection &c) {
            TSmsKlient k(&c, [&] {
                return TSmsInnlogging{b.fake.url(QStringLiteral("/")), QStringLiteral("u"),
                                      QStringLiteral("p")};
            });
            k.SettCaFil(testsupport::TestCa::trusted().caFile());
            k.SettKlokke(&b.klokke);
            TAutoSms(c, k, b.klokke).Tick(1, 7.0 / 24.0);
        });
        // The count is read with the timer paused, so the check does not weigh on the tick's rate.
        state.PauseTiming();
        if (b.db.connection().scalar(QStringLiteral("select count(*) from dokument")).toInt() !=
            kAntall)
            state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kAntall) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TickSendsAndLogs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
