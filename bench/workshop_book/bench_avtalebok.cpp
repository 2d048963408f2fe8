// The appointment book over a year: 50 mechanics with eight appointments every working
// day (about 100,000 rows), each on an order of its own with a registered vehicle model.
// Runs against the test cluster (MOLVEX_TEST_PGSOCKET), offscreen, with the template
// already built. The goals: opening a day for "<Alle>", stepping to the next day and one
// employee's week, each at no less than half the rows per second of the bare appointment
// query of the same span.
#include "foundation/Maindatamodule.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "testdatabase.h"
#include "ui_frmAvtale.h"
#include "workshop/frmAvtale.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using testsupport::TestDatabase;

// The script below starts its calendar on the same date, and the row counts expected further down
// build on it being a Monday; the two dates must be changed together.
const QDate kFirst(2027, 1, 4); // a Monday

// Owns the database, the connection and the window. They are destroyed in the opposite order:
// window, data module, database.
struct Shop
{
    TestDatabase db{QStringLiteral("bench_avtalebok")};
    TMaindatamodule dm;
    std::unique_ptr<TfrmAvtale> book;
    Shop()
    {
        Maindatamodule = &dm;
        dm.sServer = TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        // The 260 working days from 4 January to 31 December give 260 × 50 × 8 = 104,000
        // appointments. Day n, mechanic a and appointment s make the id (n - 1) * 400 + (a - 1) *
        // 8 + s, so day 2, mechanic 7, appointment 3 is 451. Order and appointment share that id,
        // which is why both statements need the same list of days. Appointments last 45 minutes,
        // the first from 08:00 and the eighth from 15:00.
        dm.dbMain->execScript(QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) select g, 'Kunde ' || g from generate_series(1000, 10999) g;
insert into bilmerke (bm_id, bm_navn) values (1, 'Volvo'), (2, 'Toyota');
insert into bilmodell (bd_id, bd_bm_id, bd_navn) values (1, 1, 'V70'), (2, 2, 'Corolla');
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet, an_sortering)
  select g, 'Mekaniker ' || g, 1, 0, 0, 0, g from generate_series(1, 50) g;
insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt)
  select a, d, '1899-12-30 07:30', '1899-12-30 15:30' from generate_series(1, 50) a, generate_series(2, 6) d;
with dager as (
  select d::date dag, row_number() over (order by d) n
    from generate_series(date '2027-01-04', date '2027-12-31', interval '1 day') d
   where extract(isodow from d) < 6)
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status,
                   or_bilregnr, or_bd_id, or_fritekst)
  select (n - 1) * 400 + (a - 1) * 8 + s, (n - 1) * 400 + (a - 1) * 8 + s, 1000 + (a * 8 + s) % 10000,
         1000 + (a * 8 + s) % 10000, 100, dag, 1, 'AB' || lpad(((a * 8 + s) % 99999)::text, 5, '0'),
         1 + s % 2, case when s % 3 = 0 then 'Service og olje' end
    from dager, generate_series(1, 50) a, generate_series(1, 8) s;
with dager as (
  select d::date dag, row_number() over (order by d) n
    from generate_series(date '2027-01-04', date '2027-12-31', interval '1 day') d
   where extract(isodow from d) < 6)
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_tekst, ab_sms, ab_farge)
  select (n - 1) * 400 + (a - 1) * 8 + s, a, (n - 1) * 400 + (a - 1) * 8 + s,
         dag + time '07:00' + s * interval '1 hour', dag + time '07:45' + s * interval '1 hour',
         0, '', 0, 16777215
    from dager, generate_series(1, 50) a, generate_series(1, 8) s;
)"));
        // Kept apart from the script because VACUUM cannot run inside a transaction block.
        dm.dbMain->execScript(QStringLiteral("vacuum analyze"));
        book = std::make_unique<TfrmAvtale>();
        book->resize(1400, 800);
        book->show();
    }
    // This body runs before the members are destroyed, so the global never points to a data module
    // that is gone.
    ~Shop() { Maindatamodule = nullptr; }
};

Shop &shop()
{
    static Shop s;
    return s;
}

// Takes the rows of one iteration: 400 rows in 20 iterations count as 8000, divided by the elapsed
// time.
void rate(benchmark::State &state, double rows)
{
    state.counters["rows/s"] =
        benchmark::Counter(rows * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Fetches every row and returns the count. The end time is exclusive, so midnight of the following
// day closes a span without taking in that day; both employee limits are inclusive.
int bareQuery(Shop &s, const QDateTime &fra, const QDateTime &til, int fraAn, int tilAn)
{
    QSqlQuery q = s.dm.dbMain->exec(
        QStringLiteral("select * from avtalebok where ab_fra >= :fra and ab_fra < :til "
                       "and ab_an_id between :a and :b"),
        {{QStringLiteral("fra"), fra}, {QStringLiteral("til"), til},
         {QStringLiteral("a"), fraAn}, {QStringLiteral("b"), tilAn}});
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// Tuesday 5 January, the day BM_OpenDayForAll opens. The limits -1 and 9999999 take in all 50
// mechanics while keeping the same statement as the week's query.
void BM_BareQueryOfADay(benchmark::State &state)
{
    Shop &s = shop();
    int rows = 0;
    for (auto _ : state)
        rows = bareQuery(s, QDateTime(kFirst.addDays(1), QTime(0, 0)),
                         QDateTime(kFirst.addDays(2), QTime(0, 0)), -1, 9999999);
    rate(state, rows);
}
BENCHMARK(BM_BareQueryOfADay)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_OpenDayForAll(benchmark::State &state)
{
    Shop &s = shop();
    int rows = 0;
    for (auto _ : state) {
        s.book->GotoDate(kFirst.addDays(1));
        rows = s.book->Avtaler->model()->count();
    }
    // 50 mechanics with 8 appointments each. Any other count is reported as an error, so an
    // incomplete day cannot pass as a fast one.
    if (rows != 400)
        state.SkipWithError("rows missing");
    rate(state, rows);
}
BENCHMARK(BM_OpenDayForAll)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Every step shows a day not shown in the step before, unlike BM_OpenDayForAll, which goes to one
// date over and over.
void BM_NextDay(benchmark::State &state)
{
    Shop &s = shop();
    s.book->GotoDate(kFirst);
    QDate d = kFirst;
    int rows = 0;
    for (auto _ : state) {
        // From Friday (5) three days on to Monday, otherwise one. Twenty steps from 4 January end
        // on Monday 1 February, well within the loaded year, and each lands on a working day.
        d = d.addDays(d.dayOfWeek() == 5 ? 3 : 1);
        s.book->ui->dtpDato->setDate(d);
        s.book->LoadApps();
        rows = s.book->Avtaler->model()->count();
    }
    rate(state, rows);
}
BENCHMARK(BM_NextDay)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Monday up to, not including, the next Monday, for mechanic 7 alone: 5 days × 8 appointments = 40
// rows.
void BM_BareQueryOfAWeek(benchmark::State &state)
{
    Shop &s = shop();
    int rows = 0;
    for (auto _ : state)
        rows = bareQuery(s, QDateTime(kFirst, QTime(0, 0)), QDateTime(kFirst.addDays(7), QTime(0, 0)),
                         7, 7);
    rate(state, rows);
}
BENCHMARK(BM_BareQueryOfAWeek)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_WeekOfOneEmployee(benchmark::State &state)
{
    Shop &s = shop();
    s.book->GotoDate(kFirst);
    // The employee is chosen before the timed loop, so only LoadApps is measured.
    s.book->ui->cbAnsatt->setCurrentIndex(s.book->ui->cbAnsatt->findText(QStringLiteral("Mekaniker 7")));
    int rows = 0;
    for (auto _ : state) {
        s.book->LoadApps();
        rows = s.book->Avtaler->model()->count();
    }
    if (rows != 40)
        state.SkipWithError("rows missing");
    rate(state, rows);
    // The window is shared by the benchmarks. Left on one mechanic, it would spoil a later run
    // that expects the appointments of everyone.
    s.book->ui->cbAnsatt->setCurrentIndex(0);
}
BENCHMARK(BM_WeekOfOneEmployee)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, since its constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
