// The day planner on a year of appointments: 50 resources, 8 appointments per resource
// and working day, about 100,000 rows in a plain table of their own. Runs against the
// test cluster (MOLVEX_TEST_PGSOCKET).
//
// Yardsticks: the bare query (a day's rows read and their values taken, nothing else) and
// the bare paint (the day's rectangles and texts of the shown columns drawn straight onto
// an image of the view's size). The goals:
// - a day read, the model cleared, the rows added and laid out: no less than half the rows
//   per second of the bare query (counter `vs_bare`, at least 0.5);
// - the first paint of a day: no more than 1.5 times its bare paint (`vs_bare`, at most 1.5);
// - the same for one resource's week, one column per day, through the 52 weeks;
// - a scroll by one screen and a drag step on a full day: no more than one bare paint
//   (`vs_bare` at most 1.0).
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "testdatabase.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using platform::DayPlanner;
using platform::PlannerModel;

constexpr int kResources = 50;
const QDate kYear(2025, 1, 6); // a Monday
const QSize kView(1366, 700);

struct Row
{
    int id = 0;
    int resource = 0;
    QDate date;
    int start = 0;
    int end = 0;
    QString text;
    int colour = 0;
};

struct Shop
{
    testsupport::TestDatabase db{QStringLiteral("bench_planner")};
    QList<QDate> days;  // the working days of the year
    QList<QDate> weeks; // the Mondays
    Shop()
    {
        db.connection().execScript(QStringLiteral(R"(
create table planner_bench (id integer primary key, res integer not null, fra timestamp not null,
                            til timestamp not null, tekst text, farge integer);
insert into planner_bench
  select row_number() over (), r, d + make_interval(mins => 450 + s * 60 + (r % 3) * 15),
         d + make_interval(mins => 450 + s * 60 + (r % 3) * 15 + 45 + (s % 2) * 30),
         'Ordrenr. ' || (100000 + r * 1000 + s) || ' AB' || lpad((r * 37 + s)::text, 5, '0') || ' Kunde ' || r,
         (array[16777215, 11463876, 6711039, 8969207, 32768])[1 + (r + s) % 5]
  from generate_series(timestamp '2025-01-06', timestamp '2025-12-31', interval '1 day') d,
       generate_series(1, 50) r, generate_series(0, 7) s
  where extract(isodow from d) < 6;
create index on planner_bench (fra);
create index on planner_bench (res, fra);
)"));
        db.connection().execScript(QStringLiteral("vacuum analyze planner_bench"));
        for (QDate d = kYear; d.year() == 2025; d = d.addDays(1))
            if (d.dayOfWeek() < 6)
                days.append(d);
        for (QDate d = kYear; d.year() == 2025 && weeks.size() < 52; d = d.addDays(7))
            weeks.append(d);
    }
    pg_conn *pg() { return db.connection().nativeHandle(); }
};

Shop &shop()
{
    static Shop s;
    return s;
}

int minutesOf(const char *ts)
{
    // "yyyy-mm-dd hh:mm:ss"
    return ((ts[11] - '0') * 10 + (ts[12] - '0')) * 60 + (ts[14] - '0') * 10 + (ts[15] - '0');
}

// Reads the rows from `from` (inclusive) for `days` days, of one resource (0: all), and
// hands each row's values to `take`.
template<typename Take>
int readRows(pg_conn *c, const QDate &from, int days, int resource, Take take)
{
    const QByteArray a = from.toString(Qt::ISODate).toLatin1();
    const QByteArray b = from.addDays(days).toString(Qt::ISODate).toLatin1();
    const QByteArray r = QByteArray::number(resource);
    const char *values[] = {a.constData(), b.constData(), r.constData()};
    PGresult *res = PQexecParams(c,
                                 "select id, res, fra, til, tekst, farge from planner_bench "
                                 "where fra >= $1::timestamp and fra < $2::timestamp "
                                 "and ($3::integer = 0 or res = $3::integer) order by res, fra",
                                 3, nullptr, values, nullptr, nullptr, 0);
    const int n = PQntuples(res);
    Row row;
    for (int i = 0; i < n; ++i) {
        row.id = atoi(PQgetvalue(res, i, 0));
        row.resource = atoi(PQgetvalue(res, i, 1));
        const char *fra = PQgetvalue(res, i, 2);
        row.date = QDate((fra[0] - '0') * 1000 + (fra[1] - '0') * 100 + (fra[2] - '0') * 10 + (fra[3] - '0'),
                         (fra[5] - '0') * 10 + (fra[6] - '0'), (fra[8] - '0') * 10 + (fra[9] - '0'));
        row.start = minutesOf(fra);
        row.end = minutesOf(PQgetvalue(res, i, 3));
        row.text = QString::fromUtf8(PQgetvalue(res, i, 4));
        row.colour = atoi(PQgetvalue(res, i, 5));
        take(row);
    }
    PQclear(res);
    return n;
}

void setUpPlanner(DayPlanner &p, bool week)
{
    PlannerModel *m = p.model();
    if (week) {
        m->setColumnType(PlannerModel::DayColumns);
        m->setDisplayColumns(7);
    } else {
        m->setColumnType(PlannerModel::ResourceColumns);
        for (int r = 1; r <= kResources; ++r)
            m->addHeader(r, QStringLiteral("Mekaniker %1").arg(r));
    }
    p.setTimeUnits(2);
    p.setTimeRange(0, 0);
    p.setPrimeTime(480, 960);
    p.resize(kView);
    p.show();
    p.setTopTime(450);
}

// A load as the appointment book does it: read, clear, add with the item's properties.
int load(DayPlanner &p, const QDate &date, int days, int resource)
{
    PlannerModel *m = p.model();
    m->beginUpdate();
    m->setDate(date);
    m->clear();
    const int n = readRows(shop().pg(), date, days, resource, [m](const Row &r) {
        const int i = m->addItem(r.start, r.end, QString::number(r.id), r.text, r.date);
        if (i <= 0)
            return;
        m->setCode(i, r.resource);
        m->setItemData(i, QString::number(r.id));
        const QColor back = platform::colorFromWinRgb(r.colour);
        m->setBackColor(i, back);
        m->setForeColor(i, back.lightness() < 128 ? Qt::white : Qt::black);
        m->setReadOnly(i, true);
    });
    m->endUpdate();
    return n;
}

void layOut(DayPlanner &p)
{
    for (int c = p.firstVisibleColumn(); c < p.firstVisibleColumn() + p.visibleColumnCount(); ++c)
        p.model()->columnLayout(c);
}

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The bare paint: the shown columns' rectangles and texts, straight onto an image.
double barePaint(const DayPlanner &p, QImage &img)
{
    const PlannerModel *m = p.model();
    const int first = p.firstVisibleColumn(), count = p.visibleColumnCount();
    const int colW = (kView.width() - 48) / qMax(1, count);
    const int top = p.topTime();
    const int rowH = p.rowHeight(), unit = p.unitMinutes(), headH = p.headerHeight();
    const auto t0 = Clock::now();
    QPainter g(&img);
    g.fillRect(img.rect(), Qt::white);
    for (int i = 1; i <= m->count(); ++i) {
        const platform::PlannerItem &it = m->item(i);
        const int c = m->columnType() == PlannerModel::ResourceColumns ? it.code - 1
                                                                        : int(m->date().daysTo(it.date));
        if (c < first || c >= first + count)
            continue;
        const QRect r(48 + (c - first) * colW, headH + (it.start - top) * rowH / unit, colW - 4,
                      (it.end - it.start) * rowH / unit);
        if (r.bottom() < headH || r.top() > kView.height())
            continue;
        g.fillRect(r, it.backColor);
        g.setPen(Qt::black);
        g.drawRect(r);
        g.setPen(it.foreColor);
        g.drawText(r.adjusted(8, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, it.text);
    }
    g.end();
    return seconds(t0, Clock::now());
}

double viewPaint(const DayPlanner &p, QImage &img)
{
    const auto t0 = Clock::now();
    QPainter g(&img);
    p.paintView(g, img.rect());
    g.end();
    return seconds(t0, Clock::now());
}

void loadBenchmark(benchmark::State &state, bool week)
{
    Shop &s = shop();
    DayPlanner p;
    setUpPlanner(p, week);
    const int steps = week ? int(s.weeks.size()) : int(s.days.size());
    qint64 rows = 0;
    double bare = 0, ours = 0;
    int k = 0;
    for (auto _ : state) {
        const QDate d = week ? s.weeks.at(k % steps) : s.days.at(k % steps);
        const int resource = week ? 1 + k % kResources : 0;
        ++k;
        auto t0 = Clock::now();
        int sum = 0;
        readRows(s.pg(), d, week ? 7 : 1, resource, [&sum](const Row &r) { sum += r.start + int(r.text.size()); });
        benchmark::DoNotOptimize(sum);
        auto t1 = Clock::now();
        const int n = load(p, d, week ? 7 : 1, resource);
        layOut(p);
        auto t2 = Clock::now();
        rows += n;
        bare += seconds(t0, t1);
        ours += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    state.counters["rows"] = double(rows) / double(k);
    state.counters["rows_per_s"] = double(rows) / ours;
    state.counters["bare_rows_per_s"] = double(rows) / bare;
    state.counters["vs_bare"] = bare / ours; // goal: at least 0.5
}

void BM_LoadDay50Resources(benchmark::State &state)
{
    loadBenchmark(state, false);
}
BENCHMARK(BM_LoadDay50Resources)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(250);

void BM_LoadWeekOneResource(benchmark::State &state)
{
    loadBenchmark(state, true);
}
BENCHMARK(BM_LoadWeekOneResource)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(52);

void paintBenchmark(benchmark::State &state, bool week)
{
    Shop &s = shop();
    DayPlanner p;
    setUpPlanner(p, week);
    QImage img(p.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const int steps = week ? int(s.weeks.size()) : int(s.days.size());
    double bare = 0, ours = 0;
    int k = 0;
    for (auto _ : state) {
        const QDate d = week ? s.weeks.at(k % steps) : s.days.at(k % steps);
        load(p, d, week ? 7 : 1, week ? 1 + k % kResources : 0);
        ++k;
        // The first paint lays out what it shows; the bare paint is measured afterwards.
        const double t = viewPaint(p, img);
        ours += t;
        bare += barePaint(p, img);
        state.SetIterationTime(t);
    }
    state.counters["bare_ms"] = 1000 * bare / k;
    state.counters["vs_bare"] = ours / bare; // goal: at most 1.5
}

void BM_FirstPaintDay50Resources(benchmark::State &state)
{
    paintBenchmark(state, false);
}
BENCHMARK(BM_FirstPaintDay50Resources)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(250);

void BM_FirstPaintWeekOneResource(benchmark::State &state)
{
    paintBenchmark(state, true);
}
BENCHMARK(BM_FirstPaintWeekOneResource)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(52);

// One screen down (and back up at the end of the day): the scroll and the view's paint of
// what it shows then (`vs_bare`), and the same through the window system's repaint, scroll
// bar and backing store included (`vs_bare_window`, for information).
void BM_ScrollOneScreen(benchmark::State &state)
{
    Shop &s = shop();
    DayPlanner p;
    setUpPlanner(p, false);
    load(p, s.days.at(10), 1, 0);
    p.setTopTime(420);
    QImage img(p.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    viewPaint(p, img);
    const double bare = barePaint(p, img);
    double ours = 0, window = 0;
    int k = 0;
    QScrollBar *bar = p.verticalScrollBar();
    auto step = [bar] {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        step();
        QPainter g(&img);
        p.paintView(g, img.rect());
        g.end();
        const double t = seconds(t0, Clock::now());
        const auto t1 = Clock::now();
        step();
        QCoreApplication::processEvents();
        window += seconds(t1, Clock::now());
        ours += t;
        ++k;
        state.SetIterationTime(t);
    }
    state.counters["bare_ms"] = 1000 * bare;
    state.counters["vs_bare"] = ours / k / bare; // goal: at most 1.0
    state.counters["vs_bare_window"] = window / k / bare;
}
BENCHMARK(BM_ScrollOneScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// An item dragged one line at a time down the day, each step handled and painted as the
// view paints it (the parts the step changed).
void BM_DragStep(benchmark::State &state)
{
    Shop &s = shop();
    DayPlanner p;
    setUpPlanner(p, false);
    load(p, s.days.at(10), 1, 0);
    p.setTopTime(420);
    QImage img(p.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    viewPaint(p, img);
    const double bare = barePaint(p, img);
    const int index = p.itemAt(p.pointAt(3, 480)) ? p.itemAt(p.pointAt(3, 480)) : 1;
    const QPoint from = p.itemRect(index).center();
    QWidget *vp = p.viewport();
    auto send = [vp](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    double ours = 0;
    int k = 0;
    for (auto _ : state) {
        const int step = 1 + k % 12;
        const QPoint at = from + QPoint(0, step * p.rowHeight());
        const auto t0 = Clock::now();
        send(QEvent::MouseMove, at, Qt::LeftButton);
        QCoreApplication::processEvents(); // the view paints what the step asked for
        const double t = seconds(t0, Clock::now());
        ours += t;
        ++k;
        state.SetIterationTime(t);
    }
    send(QEvent::MouseButtonRelease, from, Qt::NoButton);
    state.counters["bare_ms"] = 1000 * bare;
    state.counters["vs_bare"] = ours / k / bare; // goal: at most 1.0
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
