// The employee statistics of the settings window: hours per month, per employee over
// four years, or per mechanic for one year.

#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstillPrivate.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmInnstill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace {

using platform::guarded;

// Hours and turnover per employee, year, month and week of the invoice date, from the
// invoiced orders: the hours split per mechanic; else the lines in hours of an order
// with an appointment, for the appointment's mechanic; else those of an order without
// one, for the order's mechanic. One statement in place of a temporary table.
const char *const kAnsattStatistikk = R"(
with kilde as (
  select a.an_navn as ansatt, o.or_fakturadato as dato, m.olm_antall as timer,
         m.olm_antall * coalesce(l.ol_pris, 0) * (1 - coalesce(l.ol_rabattprosent, 0) / 100) as omsatt
    from ordrelinjemekaniker m
    join ordrelinje l on l.ol_id = m.olm_ol_id
    join ordre o on o.or_id = l.ol_or_id
    join ansatt a on a.an_id = m.olm_an_id
   where o.or_fakturadato is not null and (:kunmekaniker::int = 0 or a.an_mekaniker = 1)
  union all
  select a.an_navn, o.or_fakturadato, l.ol_levert,
         l.ol_levert * coalesce(l.ol_pris, 0) * (1 - coalesce(l.ol_rabattprosent, 0) / 100)
    from ordrelinje l
    join ordre o on o.or_id = l.ol_or_id
    join avtalebok b on b.ab_or_id = o.or_id
    join ansatt a on a.an_id = b.ab_an_id and a.an_mekaniker = 1
   where o.or_fakturadato is not null and upper(l.ol_enhet::text) like 'TIM%'
     and coalesce(l.ol_levert, 0) <> 0
     and not exists (select 1 from ordrelinjemekaniker m where m.olm_ol_id = l.ol_id)
  union all
  select a.an_navn, o.or_fakturadato, l.ol_levert,
         l.ol_levert * coalesce(l.ol_pris, 0) * (1 - coalesce(l.ol_rabattprosent, 0) / 100)
    from ordrelinje l
    join ordre o on o.or_id = l.ol_or_id
    join ansatt a on a.an_id = o.or_an_id and a.an_mekaniker = 1
   where o.or_fakturadato is not null and upper(l.ol_enhet::text) like 'TIM%'
     and coalesce(l.ol_levert, 0) <> 0
     and not exists (select 1 from avtalebok b where b.ab_or_id = o.or_id)
     and not exists (select 1 from ordrelinjemekaniker m where m.olm_ol_id = l.ol_id))
select ansatt::text as Ansatt, extract(year from dato)::int as Aar,
       extract(month from dato)::int as Mnd, extract(week from dato)::int as Uke,
       sum(timer)::float8 as AntTimer, sum(omsatt)::float8 as SumOmsatt
  from kilde
 where :aar::int is null or extract(year from dato)::int = :aar::int
 group by 1, 2, 3, 4
 order by 1, 2, 3, 4)";

// The names are Norwegian whatever the system's language, and their order gives January position
// 0, the x value monthSeries uses for it.
QStringList shortMonths()
{
    QStringList m;
    const QLocale nb(QLocale::NorwegianBokmal);
    for (int i = 1; i <= 12; ++i)
        m << nb.monthName(i, QLocale::ShortFormat);
    return m;
}

// Every series gets twelve points starting at 0, under the month names.
void setUpAxes(QChart *chart)
{
    // Call this once the series are in the chart and their hours are added: the axes are attached
    // to the series present now, and the height is taken from their points.
    auto *x = new QBarCategoryAxis(chart);
    x->append(shortMonths());
    auto *y = new QValueAxis(chart);
    y->setLabelFormat(QStringLiteral("%g"));
    // The axes must belong to the chart before a series can be attached to them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    qreal top = 0;
    for (QAbstractSeries *s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
        // The cast is unchecked, so the chart may hold line series only, as monthSeries makes
        // them.
        for (const QPointF &p : static_cast<QLineSeries *>(s)->points())
            top = std::max(top, p.y());
    }
    // Leaves a tenth of air above the highest point: 200 hours give 0 to 220, before
    // applyNiceNumbers rounds the range. With no hours the range is 0 to 1, as a range of no
    // height could not be drawn.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->applyNiceNumbers();
}

QLineSeries *monthSeries(QChart *chart, const QString &name)
{
    auto *s = new QLineSeries(chart);
    s->setName(name);
    // The zero points make a month without hours show as 0 and give addHours a point to replace
    // for each month.
    for (int m = 0; m < 12; ++m)
        s->append(m, 0);
    chart->addSeries(s);
    return s;
}

// Adds to what the month already holds, because the statement returns one row per week. March with
// rows of 10 and 5 hours ends as the point (2, 15). A missing series or a month outside 1 to 12 is
// ignored.
void addHours(QLineSeries *s, int month, double hours)
{
    if (!s || month < 1 || month > 12)
        return;
    s->replace(month - 1, month - 1, s->at(month - 1).y() + hours);
}

} // namespace

void TfrmInnstill::buildStatistikk()
{
    auto *page = findChild<QWidget *>(QStringLiteral("tsAnsattStatistikk"));
    // Without the page d->statistikk stays null, and both drawing methods then return at once.
    if (!page)
        return;
    auto *l = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    auto *alle = new QCheckBox(QStringLiteral("Vis alle ansatte for år:"), page);
    alle->setObjectName(QStringLiteral("cbVisAlleAnsatte"));
    auto *aar = new QComboBox(page);
    aar->setObjectName(QStringLiteral("cbStatistikkAar"));
    const int year = platform::ShopClock::today().year();
    // Six entries, this year first: in 2024 they run from 2024 to 2019. The year is also stored as
    // the entry's data, where LagGrafikkAlle reads it.
    for (int y = year; y >= year - 5; --y)
        aar->addItem(QString::number(y), y);
    auto *avd = new QComboBox(page);
    avd->setObjectName(QStringLiteral("cbStatistikkAvdeling"));
    avd->setMinimumWidth(180);
    auto *skrivUt = new QPushButton(QStringLiteral("Skriv ut..."), page);
    skrivUt->setObjectName(QStringLiteral("btnSkrivUtStatistikk"));
    // Both lists start closed because the check box starts unticked; they matter only to the chart
    // of all employees.
    aar->setEnabled(false);
    avd->setEnabled(false);
    row->addWidget(alle);
    row->addWidget(aar);
    row->addWidget(avd);
    row->addStretch(1);
    row->addWidget(skrivUt);
    l->addLayout(row);
    auto *view = new QChartView(page);
    view->setObjectName(QStringLiteral("chAnsattStatistikk"));
    view->setRenderHint(QPainter::Antialiasing);
    l->addWidget(view, 1);
    d->statistikk = view;

    // Without the data module there is no query, and the drawing methods leave the chart as it is.
    if (Maindatamodule) {
        auto *q = new platform::Query(Maindatamodule->dbMain.get(), this);
        q->setObjectName(QStringLiteral("qryAnsattStatistikk"));
        q->setSql(QString::fromUtf8(kAnsattStatistikk));
        d->qryStatistikk = q;
    }

    connect(alle, &QCheckBox::toggled, this, [this, aar, avd](bool on) {
        guarded([&] {
            aar->setEnabled(on);
            avd->setEnabled(on);
            TegnStatistikk();
        });
    });
    // The activated signal comes from the user's choice only, so filling the lists from code does
    // not redraw the chart.
    for (QComboBox *c : {aar, avd})
        connect(c, &QComboBox::activated, this, [this] { guarded([&] { TegnStatistikk(); }); });
    connect(skrivUt, &QPushButton::clicked, this, [this] {
        guarded([&] {
            QPrinter printer;
            printer.setPageOrientation(QPageLayout::Landscape);
            QPrintDialog dialog(&printer, this);
            if (platform::prompts().execDialog(dialog) != QDialog::Accepted)
                return;
            // The painter is made after the dialog is accepted, since opening it on the printer
            // starts the print job. render scales the view to the page and keeps its proportions.
            QPainter painter(&printer);
            d->statistikk->render(&painter);
        });
    });
}

void TfrmInnstill::FyllStatistikkLister()
{
    auto *avd = findChild<QComboBox *>(QStringLiteral("cbStatistikkAvdeling"));
    if (!avd || !Maindatamodule)
        return;
    platform::Table *ra = Maindatamodule->tblRegnskapsavdeling;
    if (!ra->isActive())
        ra->open();
    // The choice is remembered by name, because a department's position may change when the list
    // is refilled. Entry 0 stands for all departments and is remembered as an empty text.
    const QString chosen = avd->currentIndex() > 0 ? avd->currentText() : QString();
    const QSignalBlocker block(avd);
    avd->clear();
    avd->addItem(QStringLiteral("Alle avdelinger"));
    const platform::Field &navn = ra->fieldByName(QStringLiteral("RA_NAVN"));
    for (int r = 0; r < ra->rowCount(); ++r)
        avd->addItem(ra->valueAt(r, navn).toString());
    // A department no longer found gives -1, which is raised to 0, so the list falls back to all
    // departments.
    avd->setCurrentIndex(std::max(0, avd->findText(chosen)));
}

void TfrmInnstill::TegnStatistikk()
{
    auto *alle = findChild<QCheckBox *>(QStringLiteral("cbVisAlleAnsatte"));
    if (alle && alle->isChecked())
        LagGrafikkAlle();
    else
        LagGrafikk();
}

// The chart of all employees does not depend on the current row of tblAnsatt, so nothing is
// redrawn while the box is ticked.
void TfrmInnstill::TegnStatistikkForAnsatt()
{
    auto *alle = findChild<QCheckBox *>(QStringLiteral("cbVisAlleAnsatte"));
    if (!alle || !alle->isChecked())
        LagGrafikk();
}

void TfrmInnstill::LagGrafikk()
{
    if (!d->statistikk || !d->qryStatistikk || !Maindatamodule)
        return;
    platform::Table *ansatt = Maindatamodule->tblAnsatt;
    // The name comes from the table's current row; with a closed or empty table it is empty and
    // the title ends without one.
    const QString navn = ansatt->isActive() && !ansatt->isEmpty()
                             ? ansatt->fieldByName(QStringLiteral("AN_NAVN")).asString()
                             : QString();
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Antall timer pr. mnd pr. år. for ") + navn);
    const int year = platform::ShopClock::today().year();
    const QColor colours[] = {Qt::red, Qt::green, Qt::yellow, Qt::blue};
    std::map<int, QLineSeries *> byYear;
    // The colours follow the years, oldest first: in 2024 red is 2021 and blue is 2024. The array
    // must have as many entries as the loop has turns.
    for (int i = 0; i < 4; ++i) {
        QLineSeries *s = monthSeries(chart, QString::number(year - 3 + i));
        s->setColor(colours[i]);
        byYear[year - 3 + i] = s;
    }
    platform::Query *q = d->qryStatistikk;
    // Both charts share this query, so it is closed and both parameters are set anew before each
    // run; otherwise the other chart's values would still apply.
    q->close();
    // With 0, hours split per mechanic count for any employee. The statement's other two parts ask
    // for an_mekaniker = 1 in either case.
    q->setParam(QStringLiteral("kunmekaniker"), 0);
    // A null that still carries the int type: the statement then takes all years, and those
    // outside the four are dropped below.
    q->setParam(QStringLiteral("aar"), QVariant(QMetaType::fromType<int>()));
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        // The statement has no employee parameter, so rows for everyone come back and are sorted
        // out here by name.
        if (q->fieldByName(QStringLiteral("Ansatt")).asString() != navn)
            continue;
        // find is used because indexing the map with an unknown year would add an empty entry to
        // it.
        auto it = byYear.find(q->fieldByName(QStringLiteral("Aar")).asInteger());
        if (it != byYear.end())
            addHours(it->second, q->fieldByName(QStringLiteral("Mnd")).asInteger(),
                     q->fieldByName(QStringLiteral("AntTimer")).asFloat());
    }
    setUpAxes(chart);
    // The view lets go of its old chart when it gets a new one, so the old pointer is fetched
    // first and deleted here.
    QChart *old = d->statistikk->chart();
    d->statistikk->setChart(chart);
    delete old;
}

void TfrmInnstill::LagGrafikkAlle()
{
    if (!d->statistikk || !d->qryStatistikk || !Maindatamodule)
        return;
    auto *aar = findChild<QComboBox *>(QStringLiteral("cbStatistikkAar"));
    auto *avd = findChild<QComboBox *>(QStringLiteral("cbStatistikkAvdeling"));
    const int year = aar->currentData().toInt();
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Antall timer pr. måned pr. ansatt for år ") +
                    QString::number(year));
    // Serves only to find a series by name; the order in the chart is the order in which the
    // series are created below.
    std::map<QString, QLineSeries *> byName;
    {
        platform::Query mekanikere(Maindatamodule->dbMain.get());
        // Entry 0 means all departments. Otherwise the department is matched by its name, since
        // the list holds no id.
        if (avd && avd->currentIndex() > 0) {
            mekanikere.setSql(QStringLiteral(
                "select a.* from ansatt a join regnskapsavdeling r on r.ra_id = a.an_ra_id\n"
                " where a.an_mekaniker = 1 and r.ra_navn = :navn order by a.an_sortering, "
                "a.an_navn"));
            mekanikere.setParam(QStringLiteral("navn"), avd->currentText());
        } else {
            mekanikere.setSql(QStringLiteral(
                "select * from ansatt where an_mekaniker = 1 order by an_sortering, an_navn"));
        }
        mekanikere.open();
        for (mekanikere.first(); !mekanikere.eof(); mekanikere.next()) {
            const QString navn = mekanikere.fieldByName(QStringLiteral("AN_NAVN")).asString();
            // A series is made before any hours are read, so a mechanic without hours still gets a
            // line at 0. Mechanics with the same name share one series, as the statement also
            // groups by name.
            if (!byName.count(navn))
                byName[navn] = monthSeries(chart, navn);
        }
    }
    platform::Query *q = d->qryStatistikk;
    q->close();
    q->setParam(QStringLiteral("kunmekaniker"), 1);
    // The year limits the statement itself here, so the rows need no test of Aar.
    q->setParam(QStringLiteral("aar"), year);
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        // The statement knows nothing of the department: hours of mechanics outside the chosen one
        // find no series and are left out.
        auto it = byName.find(q->fieldByName(QStringLiteral("Ansatt")).asString());
        if (it != byName.end())
            addHours(it->second, q->fieldByName(QStringLiteral("Mnd")).asInteger(),
                     q->fieldByName(QStringLiteral("AntTimer")).asFloat());
    }
    setUpAxes(chart);
    // Same exchange as in LagGrafikk: the replaced chart is no longer the view's and must be
    // deleted here.
    QChart *old = d->statistikk->chart();
    d->statistikk->setChart(chart);
    delete old;
}
