/*
 * Shows the appointment book: a day planner with one column per employee or seven days of one
 * employee, and a week view that can take its place. LoadEmployees fills the employee combo and
 * the working hours; LoadApps reads the rows around the shown date and builds the planner and week
 * items, so a change of employees shows after both have run. The date, combos and check boxes are
 * the state they read, which is why handlers set these first and reload afterwards. One timer
 * polls for changes while the window is active, another blinks appointments that were searched
 * for.
 */
#include "frmAvtale.h"
#include "ui_frmAvtale.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/weekview.h"
#include "shared/Helligdager.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// The one open book. The constructor sets it and the destructor clears it, so actiAvtaleExecute
// can tell whether to create a window.
TfrmAvtale *frmAvtale = nullptr;
// The search Find runs to get an appointment id. It may be unset, and Find then does nothing.
std::function<QVariant(const QString &)> TfrmAvtale::FindAppointment;

using namespace Avtalebok;

namespace {

QString L(const char *s) { return QString::fromUtf8(s); }

// Minutes since midnight, rounded to the nearest minute: 10:29:30 gives 630. A time from 23:59:30
// gives 1440, which is past the last minute of the day, so leggTil caps the start.
int minutter(const QDateTime &t)
{
    const QTime tid = t.time();
    return int(std::lround((tid.msecsSinceStartOfDay()) / 60000.0));
}

// Minutes since midnight with the seconds dropped, or -1 for null. Midnight gives 0, and
// LoadEmployees treats a start of 0 like a missing one.
int minuttAv(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return -1;
    const QTime t = v.toDateTime().time();
    return t.hour() * 60 + t.minute();
}

// The first entry of both department lists and of the employee combo. Index 0 therefore means no
// filter, and the side list recognises the entry by this text.
const QString kAlle = QStringLiteral("<Alle>");

} // namespace

TfrmAvtale::TfrmAvtale(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmAvtale)
{
    frmAvtale = this;
    setObjectName(QStringLiteral("frmAvtale"));
    ui->setupUi(clientArea());
    setWindowTitle(L("Avtaler"));
    // byggSkjema creates the planner, the week view and the timers that koble connects, so it has
    // to run first.
    byggSkjema();
    koble();
    byggBookingMenyer();
    byggKommandoMenyer();
    FormCreate();
    platform::guarded([this] {
        if (!harDb())
            return;
        fyllAvdelinger();
        LoadEmployees();
    });
    // This does not load anything: the date edit is connected through editingFinished, which
    // setDate does not emit. The appointments come when the window is activated.
    ui->dtpDato->setDate(QDate::currentDate());
    bFromOrder = true;
}

TfrmAvtale::~TfrmAvtale()
{
    // Cleared only when it still points here, so a newer window keeps its pointer.
    if (frmAvtale == this)
        frmAvtale = nullptr;
    delete ui;
}

bool TfrmAvtale::harDb() const
{
    return Maindatamodule && Maindatamodule->dbMain && Maindatamodule->dbMain->isOpen();
}

// Dereferences without a check, so callers test harDb() first.
platform::Connection &TfrmAvtale::db() const
{
    return *Maindatamodule->dbMain;
}

void TfrmAvtale::byggSkjema()
{
    Avtaler = new platform::DayPlanner(ui->pnlAvtaler);
    Avtaler->setObjectName(QStringLiteral("Avtaler"));
    ui->layAvtaler->addWidget(Avtaler);
    schUkeoversikt = new platform::WeekView(ui->pnlUke);
    schUkeoversikt->setObjectName(QStringLiteral("schUkeoversikt"));
    schUkeoversikt->setReadOnly(false);
    ui->layUke->addWidget(schUkeoversikt);
    ui->pnlUke->setVisible(false);

    pmKalenderFunksjoner = new QMenu(this);
    pmKalenderFunksjoner->setObjectName(QStringLiteral("pmKalenderFunksjoner"));
    pmAvtaleFarger = new QMenu(this);
    pmAvtaleFarger->setObjectName(QStringLiteral("pmAvtaleFarger"));
    Avtaler->setFreeTimeMenu(pmKalenderFunksjoner);
    Avtaler->setItemMenu(pmAvtaleFarger);

    lVisValgTid = new QLabel(Avtaler->viewport());
    lVisValgTid->setObjectName(QStringLiteral("lVisValgTid"));
    lVisValgTid->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid gray;"));
    lVisValgTid->hide();

    // The three panels hold the customer of the selected appointment, the calculated working time
    // of the open order, and the capacity of the shown day.
    for (int i = 0; i < 3; ++i) {
        sbPanel[i] = new QLabel(ui->sbAvtale);
        sbPanel[i]->setObjectName(QStringLiteral("sbAvtalePanel%1").arg(i + 1));
        sbPanel[i]->setFixedWidth(i == 2 ? 420 : 250);
        if (i > 0)
            sbPanel[i]->setStyleSheet(QStringLiteral("color: #0000ff; font-weight: bold; padding-left: 2px;"));
        ui->sbAvtale->addWidget(sbPanel[i]);
    }

    // Neither timer is started here. SettAktiv and eventFilter run the polling one, and the two
    // highlight methods start the blinking one.
    tLoadData = new QTimer(this);
    tLoadData->setObjectName(QStringLiteral("tLoadData"));
    tLoadData->setInterval(30000);
    tMarkedApp = new QTimer(this);
    tMarkedApp->setObjectName(QStringLiteral("tMarkedApp"));
    tMarkedApp->setInterval(500);

    ui->cbTimeUnits->setCurrentIndex(2);
    ui->cbAvdeling->addItem(kAlle);
    ui->lbAvdelinger->addItem(kAlle);

    // Column 6 holds the order id and column 7 the appointment date; the double-click handler in
    // koble reads both, so their positions must not change alone.
    ui->grdServiceTilbud->setColumnCount(8);
    ui->grdServiceTilbud->setHorizontalHeaderLabels(
        {L("Kunde"), L("Mobil"), L("E-post"), L("Telefon"), L("Regnr"), L("Merke og modell"),
         L("Servicetilbud"), L("Dato avtale")});
    ui->grdServiceTilbud->verticalHeader()->hide();

    if (Driftsmodus().UlmaroStyrt) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 ui->rgHvem, ui->lbAvdelinger, ui->lblAvdelinger, ui->cbAvdeling, ui->lblAvdeling,
                 ui->cbVisAvtStempling, ui->cbVisStempling})
            w->hide();
        ui->gbSentralstyrtAntAvtaler->show();
    }
    // Lets eventFilter see the mouse before the planner handles it.
    Avtaler->viewport()->installEventFilter(this);

    // The colour menu: one entry per colour of the list, in the list's order.
    platform::guarded([this] {
        if (!harDb())
            return;
        QSqlQuery q = db().exec(QStringLiteral(
            "select af_fargekode, af_fargenavn::text, af_beskrivelse::text from avtalefarger "
            "order by af_sortering"));
        while (q.next()) {
            QAction *a = pmAvtaleFarger->addAction(q.value(2).toString() + L(" (") +
                                                   q.value(1).toString() + L(")"));
            // The action carries the colour code, since its text is only the description and the
            // name.
            a->setData(q.value(0).toInt());
        }
    });

    // The clock picture of the appointments being worked on.
    QImage klokke(32, 32, QImage::Format_ARGB32);
    klokke.fill(Qt::transparent);
    {
        QPainter p(&klokke);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(3, 3, 26, 26);
        p.drawLine(16, 16, 16, 8);
        p.drawLine(16, 16, 22, 16);
    }
    Avtaler->setFirstImage(klokke);
    // leggTil sets the picture on an item only while this is true, so it is set after the planner
    // has got the image.
    bBilde1 = true;

    // Colours the lines of the time axis. An invalid QColor is returned for a line that is neither
    // lunch nor now.
    Avtaler->setTimeLineColorFunction([this](int minute) -> QColor {
        QColor c;
        const int ls = LunchStart(), le = LunchSlutt();
        // Lunch is drawn only when both ends are set, and the end itself is outside: 660 to 690
        // colours 660 but not 690.
        if (ls != 0 && le != 0 && minute >= ls && minute < le)
            c = platform::colorFromWinRgb(12713939);
        if (tCurrentTime != -1 && minute > tCurrentTime - Avtaler->unitMinutes() &&
            minute <= tCurrentTime)
            c = platform::colorFromWinRgb(8421504);
        return c;
    });
}

void TfrmAvtale::koble()
{
    // Wraps a slot without arguments in platform::guarded. Slots that take arguments do the
    // wrapping in their own body.
    auto g = [](auto f) { return [f] { platform::guarded(f); }; };
    connect(ui->PrevAppDateBtn, &QToolButton::clicked, this, g([this] {
                // The step is a week in the week view and a day otherwise. setDate alone does not
                // reload, so LoadApps follows.
                ui->dtpDato->setDate(ShownDate().addDays(ui->cbUke->isChecked() ? -7 : -1));
                LoadApps();
            }));
    connect(ui->NextAppDateBtn, &QToolButton::clicked, this, g([this] {
                ui->dtpDato->setDate(ShownDate().addDays(ui->cbUke->isChecked() ? 7 : 1));
                LoadApps();
            }));
    connect(ui->dtpDato, &QDateEdit::editingFinished, this, g([this] { LoadApps(); }));
    connect(ui->mCalender, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        platform::guarded([&] {
            ui->dtpDato->setDate(d);
            LoadApps();
        });
    });
    connect(ui->imgLogoAvtale, &QToolButton::clicked, this, g([this] { LoadApps(); }));
    // activated comes from the user's choice and not from setCurrentIndex, so LoadEmployees,
    // GotoDate and Find can reset the combo without starting a load.
    connect(ui->cbAnsatt, qOverload<int>(&QComboBox::activated), this,
            [this](int) { platform::guarded([this] { LoadApps(); }); });
    connect(ui->cbAvdeling, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        platform::guarded([&] {
            bAllDep = i == 0;
            LoadEmployees();
            LoadApps();
        });
    });
    // The selection is gathered in bAllDep and sDepIdSelection before LoadEmployees, which builds
    // its filter from them. When <Alle> is selected together with departments, bAllDep wins and
    // there is no filter.
    connect(ui->lbAvdelinger, &QListWidget::itemSelectionChanged, this, g([this] {
                bAllDep = false;
                sDepIdSelection.clear();
                for (QListWidgetItem *it : ui->lbAvdelinger->selectedItems()) {
                    if (it->text() == kAlle)
                        bAllDep = true;
                    else
                        sDepIdSelection << it->text();
                }
                LoadEmployees();
                LoadApps();
            }));
    connect(ui->cbVisSidepanel, &QCheckBox::toggled, this, [this](bool on) {
        platform::guarded([&] {
            ui->pnlSidePanel->setVisible(on);
            ui->pnlToppPanel->setVisible(!on);
            // The department filter moves between the side list and the combo with this box, so
            // the employees must be read again even if neither selection changed.
            LoadEmployees();
            LoadApps();
            OppdaterAntall();
        });
    });
    connect(ui->rbSalgAdm, &QRadioButton::toggled, this, g([this] {
                LoadEmployees();
                LoadApps();
            }));
    for (QRadioButton *r : {ui->rbUtvalgAlle, ui->rbUtvalg7, ui->rbUtvalg30})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Going from one button to another emits toggled twice, once for each button. Acting
            // on the checked one runs the count once.
            if (on)
                platform::guarded([this] { OppdaterAntall(); });
        });
    connect(ui->cbTimeUnits, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        platform::guarded([&] {
            Avtaler->setTimeUnits(i);
            schUkeoversikt->setTimeScale(platform::DayPlanner::minutesOfUnits(i));
            // Asks the next LoadApps to scroll to the start of the working hours, as the old
            // scroll position does not fit the new line height.
            bDoTopTime = true;
            LoadApps();
        });
    });
    for (QCheckBox *c : {ui->cbUke, ui->cbVisStempling, ui->cbVisAvtStempling})
        connect(c, &QCheckBox::clicked, this, g([this] {
                    const bool uke = ui->cbUke->isChecked();
                    ui->pnlUke->setVisible(uke);
                    ui->pnlAvtaler->setVisible(!uke);
                    if (!uke)
                        schUkeoversikt->goToDate(QDate::currentDate().addDays(-50000));
                    LoadApps();
                }));
    connect(schUkeoversikt, &platform::WeekView::eventDoubleClicked, this, [this](int id) {
        platform::guarded([&] {
            const platform::WeekEvent *e = schUkeoversikt->event(id);
            if (!e)
                return;
            // setChecked does not emit clicked, so the handler above does not run and the panels
            // are switched here by hand. The event's date is read before LoadApps, which clears
            // the week events.
            for (QCheckBox *c : {ui->cbUke, ui->cbVisStempling, ui->cbVisAvtStempling})
                c->setChecked(false);
            ui->pnlUke->hide();
            ui->pnlAvtaler->show();
            ui->dtpDato->setDate(e->start.date());
            LoadApps();
        });
    });
    connect(tLoadData, &QTimer::timeout, this, g([this] { tLoadDataTimer(); }));
    connect(tMarkedApp, &QTimer::timeout, this, g([this] { tMarkedAppTimer(); }));
    connect(Avtaler, &platform::DayPlanner::itemSelected, this,
            [this](int i) { platform::guarded([&] { itemSelected(i); }); });
    connect(Avtaler, &platform::DayPlanner::itemUnselected, this,
            g([this] { itemUnselected(); }));
    connect(Avtaler, &platform::DayPlanner::clicked, this, [this](int column, int) {
        platform::guarded([&] {
            platform::PlannerModel *m = Avtaler->model();
            // With a column per employee the column number, counted from 1, finds the header whose
            // code is the employee id. With a column per day the employee is the one chosen in the
            // combo.
            if (m->columnType() == platform::PlannerModel::ResourceColumns) {
                if (column >= 1 && column <= m->headers().size())
                    CurrentEmp = m->headers().at(column - 1).code;
            } else if (const TEmployeeColumn *e = Ansattkolonne(
                           ui->cbAnsatt->currentData().toInt())) {
                CurrentEmp = e->AN_ID;
            }
            StoppTimerAndResetColor();
        });
    });
    connect(Avtaler, &platform::DayPlanner::timeSelecting, this, [this](int s, int e, int c) {
        platform::guarded([&] { AvtalerTimeSelect(s, e, c); });
    });
    connect(Avtaler, &platform::DayPlanner::timeSelected, this, [this](int s, int e, int c) {
        platform::guarded([&] {
            iSelStart = s;
            iSelEnd = e;
            CurrentCol = c;
            lVisValgTid->hide();
            // A span longer than one line, released with the mouse, is a new appointment.
            const bool slipp = m_musSlipp;
            m_musSlipp = false;
            // With 30-minute lines, 09:00 to 09:30 is a single line and does nothing, while 09:00
            // to 10:00 opens a new appointment. Index 0 means that no item is selected, since
            // items count from 1.
            if (slipp && e - s > Avtaler->unitMinutes() && Avtaler->selectedIndex() == 0)
                actNewAppointmentExecute();
        });
    });
    connect(ui->grdServiceTilbud, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        platform::guarded([&] {
            QTableWidgetItem *id = ui->grdServiceTilbud->item(row, 6);
            QTableWidgetItem *dato = ui->grdServiceTilbud->item(row, 7);
            if (!id || !dato)
                return;
            ui->cbVisStempling->setChecked(false);
            ui->cbVisAvtStempling->setChecked(false);
            // The date must be loaded before the highlight, which searches the items now in the
            // planner. The clocking views are switched off first so that the load reads
            // appointments.
            GotoDate(dato->data(Qt::UserRole).toDate());
            HighLightCurrentOrder(id->text());
        });
    });
}

void TfrmAvtale::fyllAvdelinger()
{
    QSqlQuery q = db().exec(QStringLiteral(
        "select ra_navn::text from regnskapsavdeling where ra_aktiv = 1 order by ra_navn"));
    while (q.next()) {
        ui->cbAvdeling->addItem(q.value(0).toString());
        ui->lbAvdelinger->addItem(q.value(0).toString());
    }
    ui->cbAvdeling->setCurrentIndex(0);
}

QDate TfrmAvtale::ShownDate() const
{
    return ui->dtpDato->date();
}

bool TfrmAvtale::AlleValgt() const
{
    return ui->cbAnsatt->currentIndex() <= 0;
}

// Finds the working hours by employee id, or returns null. The pointer goes into m_ansatte and
// must not be kept past a LoadEmployees, which rebuilds the list.
const TEmployeeColumn *TfrmAvtale::Ansattkolonne(int anId) const
{
    for (const TEmployeeColumn &e : m_ansatte)
        if (e.AN_ID == anId)
            return &e;
    return nullptr;
}

// Gives the order id, the part of itemData before the first '|', or an empty string for an invalid
// index. An appointment without an order gives "-1". The appointment's own id is the item's key.
QString TfrmAvtale::GetAppId(int index) const
{
    if (!Avtaler->model()->isValidIndex(index))
        return QString();
    return Avtaler->model()->item(index).itemData.section(QLatin1Char('|'), 0, 0);
}

// With the combo on its first entry this returns <Alle> as if it were a department, so ask
// harAvdelingsfilter first.
QStringList TfrmAvtale::valgteAvdelinger() const
{
    if (ui->cbVisSidepanel->isChecked())
        return sDepIdSelection;
    return {ui->cbAvdeling->currentText()};
}

// Follows whichever department control is in use: the side list needs at least one department and
// no <Alle>, the combo any entry but the first.
bool TfrmAvtale::harAvdelingsfilter() const
{
    if (ui->cbVisSidepanel->isChecked())
        return !bAllDep && !sDepIdSelection.isEmpty();
    return ui->cbAvdeling->currentIndex() > 0;
}

// Rebuilds m_ansatte and the employee combo for the chosen departments. The combo ends on <Alle>,
// so a LoadApps that follows shows everyone.
void TfrmAvtale::LoadEmployees()
{
    if (!harDb())
        return;
    // The choice of sellers and administration counts only while the side panel is open; otherwise
    // mechanics are listed.
    const bool salg = ui->cbVisSidepanel->isChecked() && ui->rbSalgAdm->isChecked();
    QString sql = QStringLiteral(
        "select an_id, an_navn::text from ansatt where coalesce(an_sluttet, 0) = 0 and ");
    sql += salg ? QStringLiteral("(an_selger = 1 or an_administrasjon = 1)")
                : QStringLiteral("an_mekaniker = 1");
    QVariantMap p;
    if (harAvdelingsfilter() && !bAllDep) {
        const QString liste = AvdelingsListe(valgteAvdelinger());
        // The names travel as one string that the SQL splits at chr(31), and case is ignored. If
        // none of them exists as a department, the filter is left out and the employees of all
        // departments are listed.
        const QVariant finnes = db().scalar(
            QStringLiteral("select count(*) from regnskapsavdeling where lower(ra_navn::text) = "
                           "any(string_to_array(lower(:avd::text), chr(31)))"),
            {{QStringLiteral("avd"), liste}});
        if (finnes.toInt() > 0) {
            sql += QStringLiteral(
                " and an_ra_id in (select ra_id from regnskapsavdeling where lower(ra_navn::text) "
                "= any(string_to_array(lower(:avd::text), chr(31))))");
            p.insert(QStringLiteral("avd"), liste);
        }
    }
    sql += QStringLiteral(" order by an_sortering, an_navn");

    // The working hours: of each employee, or the widest of all rows.
    int minStart = -1, maxSlutt = -1;
    QHash<int, TEmployeeColumn> egne;
    {
        QSqlQuery q = db().exec(QStringLiteral(
            "select at_an_id, at_dag, at_start, at_slutt from arbeidstid"));
        while (q.next()) {
            const int an = q.value(0).toInt();
            const int dag = q.value(1).toInt();
            int s = minuttAv(q.value(2));
            const int e = minuttAv(q.value(3));
            // A start of midnight or null is skipped, and an end counts only together with a real
            // start. Rows of 07:00-15:00 and 08:00-17:00 give the widest span 420 to 1020.
            if (s > 0 && (minStart < 0 || s < minStart))
                minStart = s;
            if (s > 0 && e > maxSlutt)
                maxSlutt = e;
            // The day is an index into Start and Slutt, which are used from 1 to 7. A row outside
            // that range has still counted in the widest span above.
            if (dag < 1 || dag > 7)
                continue;
            // A day without a usable start is stored as starting at noon.
            if (s <= 0)
                s = 12 * 60;
            TEmployeeColumn &c = egne[an];
            c.AN_ID = an;
            c.Start[dag] = s;
            c.Slutt[dag] = e;
        }
    }
    // Must be read before the combo is cleared below, because AlleValgt looks at its current
    // index.
    const bool egneTider = !bAllDep && !AlleValgt();
    m_ansatte.clear();
    ui->cbAnsatt->clear();
    ui->cbAnsatt->addItem(kAlle, 0);
    QSqlQuery q = db().exec(sql, p);
    while (q.next()) {
        TEmployeeColumn c;
        c.AN_ID = q.value(0).toInt();
        if (egneTider) {
            // Copying the stored hours replaces the whole struct, so the id is set again
            // afterwards. An employee without rows keeps the default hours of TEmployeeColumn.
            if (egne.contains(c.AN_ID))
                c = egne.value(c.AN_ID);
            c.AN_ID = q.value(0).toInt();
        } else {
            for (int d = 1; d <= 7; ++d) {
                c.Start[d] = minStart;
                c.Slutt[d] = maxSlutt;
            }
        }
        m_ansatte << c;
        ui->cbAnsatt->addItem(q.value(1).toString(), c.AN_ID);
    }
    ui->cbAnsatt->setCurrentIndex(0);
}

// What the rows are read as. If both boxes are checked, the clockings alone win.
Visning TfrmAvtale::visning() const
{
    if (ui->cbVisStempling->isChecked())
        return Visning::Stemplinger;
    if (ui->cbVisAvtStempling->isChecked())
        return Visning::Begge;
    return Visning::Avtaler;
}

// Rebuilds the planner, and the week view when it is shown, from the date, the combos and the
// check boxes. It keeps the horizontal position, so the reload by the timer does not move the user
// sideways.
void TfrmAvtale::LoadApps()
{
    // Stops a load from starting inside another one, which would clear m_rader and the model while
    // they are being filled.
    if (m_loading || !harDb())
        return;
    m_loading = true;
    // Resets the flag on every way out, an exception included; otherwise no later load would run.
    const auto done = qScopeGuard([this] { m_loading = false; });
    platform::PlannerModel *m = Avtaler->model();
    const int horz = Avtaler->horzPosition();
    const QDate dato = ShownDate();
    m->setDate(dato);
    {
        const QSignalBlocker b(ui->mCalender);
        ui->mCalender->setSelectedDate(dato);
    }
    const bool uke = ui->cbUke->isChecked();
    const bool stempling = visning() != Visning::Avtaler;
    schUkeoversikt->goToDate(dato);

    const int prime = Innstill().IN_AVTALEBOK_BAKGRUNNSFARGE().intOr(0);
    Avtaler->setNonPrimeColor(platform::colorFromWinRgb(15132390));
    // A setting of 0 or null means the built-in background colour.
    Avtaler->setPrimeTimeColor(platform::colorFromWinRgb(prime == 0 ? 0xD5FFFF : prime));
    const bool alle = AlleValgt();
    m->beginUpdate();
    m->clear();
    m->setColumnType(alle ? platform::PlannerModel::ResourceColumns
                          : platform::PlannerModel::DayColumns);

    // The period depends on the view. For 10 March, all employees read up to 11 March 00:00, and
    // one employee reads seven days, up to 17 March 00:00. The week view and the clocking views
    // read from 3 March to 18 March 00:00, and that last choice overrides the others.
    QDateTime fra(dato, QTime(0, 0));
    QDateTime til = fra.addDays(1);
    if (uke || stempling) {
        fra = QDateTime(schUkeoversikt->firstDate(), QTime(0, 0));
        til = fra.addDays(schUkeoversikt->dayCount());
    }
    // The query takes a range of employee ids: wide open for everyone, or the same id at both ends
    // for one employee.
    int fraAn = -1, tilAn = 9999999;
    if (!alle) {
        m->setDisplayColumns(7);
        fraAn = tilAn = ui->cbAnsatt->currentData().toInt();
        til = QDateTime(dato.addDays(7), QTime(0, 0));
    }
    Avtaler->setVirtualColumns(0);
    m->clearHeaders();
    Avtaler->setHeaderLineBreak(false);
    if (alle) {
        // Starts at 1 to skip <Alle>, so combo index and planner column are the same number, which
        // itemSelected uses for CurrentCol. The column count below is at least 1 even with no
        // employees.
        for (int i = 1; i < ui->cbAnsatt->count(); ++i)
            m->addHeader(ui->cbAnsatt->itemData(i).toInt(), ui->cbAnsatt->itemText(i));
        m->setDisplayColumns(std::max(1, ui->cbAnsatt->count() - 1));
    }
    if (uke || stempling) {
        fra = QDateTime(dato.addDays(-7), QTime(0, 0));
        til = QDateTime(dato.addDays(8), QTime(0, 0));
    }

    if (alle) {
        // The capacity is narrowed to a department only when the combo chose it. With the side
        // panel open the name stays empty, and for a single employee the panel is cleared.
        const QString avd = harAvdelingsfilter() && !ui->cbVisSidepanel->isChecked()
                                ? ui->cbAvdeling->currentText()
                                : QString();
        sbPanel[2]->setText(KapasitetTekst(DagKapasitet(db(), dato, avd)));
    } else {
        sbPanel[2]->clear();
    }

    // Emptied along with the model, because the two are matched by position.
    m_rader.clear();
    // Kept prepared: the book asks the same every 30 seconds and on every step.
    QSqlQuery &q = db().runKept(AvtaleSql(visning()), {{QStringLiteral("fraDato"), fra},
                                                    {QStringLiteral("tilDato"), til},
                                                    {QStringLiteral("FraAnId"), fraAn},
                                                    {QStringLiteral("TilAnId"), tilAn}});
    QList<platform::WeekEvent> events;
    const QSqlRecord rec = q.record();
    // These two are looked up by name and may be absent from the result. The index is then -1, and
    // the row gets an empty location and counts as not clocked in.
    const int iLok = rec.indexOf(QStringLiteral("lokasjon"));
    const int iInn = rec.indexOf(QStringLiteral("innstemplet"));
    while (q.next()) {
        AvtaleRad r;
        r.abId = q.value(0).toInt();
        r.anId = q.value(1).toInt();
        // An order id of -1 means no order. leggTil and itemSelected treat -10 the same way.
        r.orId = q.value(2).isNull() ? -1 : q.value(2).toInt();
        r.fra = q.value(3).toDateTime();
        r.til = q.value(4).toDateTime();
        r.alarm = q.value(5).toInt();
        r.tekst = q.value(6).toString();
        r.sms = q.value(7).toInt();
        r.farge = q.value(8).isNull() ? 16777215 : q.value(8).toInt();
        r.anNavn = q.value(9).toString();
        r.regnr = q.value(10).toString();
        r.kuNavn = q.value(11).toString();
        r.ordrenummer = q.value(12).isNull() ? QString() : q.value(12).toString();
        r.fakturanr = q.value(13);
        r.levdato = q.value(14).toDateTime();
        r.status = q.value(15).isNull() ? 0 : q.value(15).toInt();
        r.fritekst = q.value(16).toString();
        r.tilbudFritekst = q.value(17).toString();
        r.bilInfo = q.value(18).toString();
        r.lokasjon = iLok >= 0 ? q.value(iLok).toString() : QString();
        r.innstemplet = iInn >= 0 && q.value(iInn).toBool();
        if (uke) {
            platform::WeekEvent e;
            e.id = r.abId;
            e.start = r.fra;
            e.finish = r.til;
            e.resource = r.anId;
            e.caption = r.kuNavn;
            e.location = r.regnr;
            e.message = AppointmentTekst(r, GjeldendeModus(), LunchStart(), LunchSlutt());
            // The first test must come first, as -10 is also below 3: in the combined view such a
            // row gets the fixed colour, in other views its own. From status 3 the colour is fixed
            // again.
            e.labelColor = platform::colorFromWinRgb(
                r.status == -10 && visning() == Visning::Begge ? 6545406
                : r.status < 3                                  ? r.farge
                                                                : 32768);
            e.status = r.status;
            events << e;
        }
        leggTil(r);
    }
    // Releases the result but keeps the statement prepared for the next load.
    q.finish();
    m->endUpdate();
    if (uke) {
        QList<platform::WeekResource> res;
        for (int i = 1; i < ui->cbAnsatt->count(); ++i) {
            platform::WeekResource w;
            w.id = ui->cbAnsatt->itemData(i).toInt();
            w.name = ui->cbAnsatt->itemText(i);
            // Each employee is passed on, but only the chosen one is visible unless <Alle> is
            // selected.
            w.visible = alle || i == ui->cbAnsatt->currentIndex();
            res << w;
        }
        schUkeoversikt->setResources(res);
        schUkeoversikt->setEvents(events);
    } else {
        schUkeoversikt->clearEvents();
    }
    // Sets the planner's working hours, which the scrolling below reads, so it has to come before
    // it.
    SetPrimeTimeAndColors();
    if (uke) // the overview opens at the working hours
        schUkeoversikt->verticalScrollBar()->setValue(Avtaler->primeTimeStart() /
                                                      schUkeoversikt->timeScale());
    Avtaler->setHorzPosition(horz);
    // Done once per request, so the regular reloads leave the vertical position where the user put
    // it.
    if (bDoTopTime) {
        Avtaler->setTopTime(Avtaler->primeTimeStart());
        bDoTopTime = false;
    }
    IsDirty = false;
    if (Driftsmodus().UlmaroStyrt && ui->cbVisSidepanel->isChecked())
        OppdaterAntall();
}

// Adds one row as a planner item and to m_rader. Times are minutes of the start day, and colours,
// locks and text follow from the status and the order.
void TfrmAvtale::leggTil(const AvtaleRad &r)
{
    platform::PlannerModel *m = Avtaler->model();
    // A start in the last minute of the day stays on its day.
    int s = std::min(minutter(r.fra), 24 * 60 - 1);
    // An appointment that ends on a later day is cut at midnight, 1440. One that ends at or before
    // its start becomes one minute long, so that the item has a length.
    int e = r.til.date() > r.fra.date() ? 24 * 60 : minutter(r.til);
    e = std::max(e, s + 1);
    const int i = m->addItem(s, e, QString::number(r.abId), L("Ordrenr. ") + r.ordrenummer,
                             r.fra.date());
    if (i <= 0)
        return;
    // Added only after the planner has accepted the item, because itemSelected finds the row of
    // item i at m_rader index i - 1.
    m_rader << r;
    m->setCode(i, r.anId);
    const bool harOrdre = r.orId != -1 && r.orId != -10;
    m->setTaskBarColor(i, platform::colorFromWinRgb(harOrdre && r.innstemplet ? 255 : 16711680));
    // GetAppId reads the part before the first '|' and itemSelected everything after it, so a
    // customer name may itself contain the sign.
    m->setItemData(i, QString::number(r.orId) + L("|") + r.kuNavn);
    m->setReadOnly(i, true);
    // From status 3 an appointment can be moved neither in time nor to another column. The time
    // lock also makes itemSelected turn off deletion.
    if (r.status >= 3) {
        m->setBackColor(i, platform::colorFromWinRgb(32768));
        m->setForeColor(i, Conversions::InvertColor(platform::colorFromWinRgb(32768)));
        m->setLockTimes(i, true);
        m->setHorzLock(i, true);
    } else {
        QColor back = platform::colorFromWinRgb(r.farge);
        if (visning() == Visning::Begge && r.status == -10)
            back = platform::colorFromWinRgb(9427183);
        m->setBackColor(i, back);
        m->setForeColor(i, Conversions::InvertColor(platform::colorFromWinRgb(r.farge)));
        m->setLockTimes(i, false);
        m->setHorzLock(i, false);
    }
    m->setText(i, AppointmentTekst(r, GjeldendeModus(), LunchStart(), LunchSlutt()));
    m->setRemindIcon(i, r.alarm == 1 && r.sms == 1);
    if (bBilde1 && harOrdre && r.innstemplet)
        m->setImage1(i, true);
}

// Sets the working hours and the holiday colours of the planner. One chosen employee gives the
// hours of the shown weekday, while <Alle> gives the earliest start and the latest end over all
// employees and days.
void TfrmAvtale::SetPrimeTimeAndColors()
{
    int start = -1, slutt = -1;
    const QDate dato = ShownDate();
    if (!AlleValgt()) {
        if (const TEmployeeColumn *e = Ansattkolonne(ui->cbAnsatt->currentData().toInt())) {
            const int d = AtDag(dato);
            if (e->Start[d] > 0)
                start = e->Start[d];
            if (e->Slutt[d] > 0)
                slutt = e->Slutt[d];
        }
    } else {
        for (const TEmployeeColumn &e : m_ansatte)
            for (int d = 1; d <= 7; ++d) {
                if (e.Start[d] > 0 && (start < 0 || e.Start[d] < start))
                    start = e.Start[d];
                if (e.Slutt[d] > 0 && e.Slutt[d] > slutt)
                    slutt = e.Slutt[d];
            }
    }
    // Without usable hours the day runs from 480 to 960, that is 08:00 to 16:00. Each end falls
    // back on its own.
    Avtaler->setPrimeTime(start < 0 ? 480 : start, slutt < 0 ? 960 : slutt);

    // Saturdays and Sundays count as days off, as do the dates Helligdager knows.
    const bool fri = dato.dayOfWeek() >= 6 || Helligdager::MatchesToday(QDateTime(dato, QTime(0, 0)));
    const bool perAnsatt = Avtaler->model()->columnType() == platform::PlannerModel::ResourceColumns;
    if (fri) {
        Avtaler->setColumnSepColor(platform::colorFromWinRgb(perAnsatt ? 255 : 16777215));
        Avtaler->setHeaderBackColor(platform::colorFromWinRgb(perAnsatt ? 255 : 12639424));
        ui->dtpDato->setStyleSheet(QStringLiteral("QDateEdit { background: #ff0000; color: white; }"));
    } else {
        Avtaler->setColumnSepColor(platform::colorFromWinRgb(16777215));
        Avtaler->setHeaderBackColor(platform::colorFromWinRgb(12639424));
        ui->dtpDato->setStyleSheet(QString());
    }
    Avtaler->viewport()->update();
}

void TfrmAvtale::GotoDate(const QDate &AnDate)
{
    // Back to <Alle>, so that the appointments of every listed employee on that date are loaded.
    ui->cbAnsatt->setCurrentIndex(0);
    ui->dtpDato->setDate(AnDate);
    LoadApps();
}

// Calls f with each item that is being searched for: by order id while bFromOrder is true,
// otherwise by appointment id. An empty order id matches nothing. The items are looked up anew
// each time, so the blinking goes on after a reload has replaced them.
void TfrmAvtale::merkede(const std::function<void(int)> &f) const
{
    platform::PlannerModel *m = Avtaler->model();
    for (int i = 1; i <= m->count(); ++i) {
        const bool ja = bFromOrder ? GetAppId(i) == m_merkOrdre && !m_merkOrdre.isEmpty()
                                   : m->item(i).key == sFoundAbId;
        if (ja)
            f(i);
    }
}

// Blinks the loaded appointments of an order and returns whether there were any. It does not load,
// so the right date must already be shown.
bool TfrmAvtale::HighLightCurrentOrder(const QString &Or_Id)
{
    bFromOrder = true;
    m_merkOrdre = Or_Id.trimmed();
    bool funnet = false;
    merkede([&](int i) {
        // The colour is taken before the timer starts, since the first tick already paints over
        // it.
        m_savedColor = Avtaler->model()->item(i).backColor;
        funnet = true;
    });
    if (funnet)
        tMarkedApp->start();
    return funnet;
}

// Looks only among the rows of the latest LoadApps, not in the database.
bool TfrmAvtale::IsOrderLoaded(int Or_Id) const
{
    for (const AvtaleRad &r : m_rader)
        if (r.orId == Or_Id)
            return true;
    return false;
}

// Like HighLightCurrentOrder, but finds the appointment by its own id, which is the item's key.
void TfrmAvtale::HiglightFoundApp(const QString &sAbId)
{
    sFoundAbId = sAbId;
    bFromOrder = false;
    bool funnet = false;
    merkede([&](int i) {
        m_savedColor = Avtaler->model()->item(i).backColor;
        funnet = true;
    });
    if (funnet)
        tMarkedApp->start();
}

void TfrmAvtale::visBlinkfarge(bool blink)
{
    merkede([&](int i) {
        Avtaler->model()->setBackColor(i, blink ? platform::colorFromWinRgb(6545406) : m_savedColor);
    });
}

void TfrmAvtale::tMarkedAppTimer()
{
    m_blink = !m_blink;
    visBlinkfarge(m_blink);
}

void TfrmAvtale::StoppTimerAndResetColor()
{
    // The saved colour is put back only if a blink was going on; otherwise it may belong to an
    // earlier search.
    if (tMarkedApp->isActive() || m_blink) {
        tMarkedApp->stop();
        m_blink = false;
        visBlinkfarge(false);
    }
    // Must come after the colour is restored: merkede uses this flag to find the blinking items.
    bFromOrder = true;
}

void TfrmAvtale::tLoadDataTimer()
{
    if (!harDb())
        return;
    // The appointments are read again only when the signal reports a change, while the current
    // time is fetched on each tick.
    if (Signal.Sjekk(db()))
        LoadApps();
    // If the server cannot be asked, the value stays at -1 and the time axis shows no current time
    // instead of an old one.
    tCurrentTime = -1;
    tCurrentTime = ServerMinutt(db());
}

// Starts and stops the polling as the window becomes active or inactive, so a hidden book does not
// query the database.
void TfrmAvtale::SettAktiv(bool aktiv)
{
    if (aktiv) {
        FormActivateAvtale();
        tLoadData->start();
    } else {
        tLoadData->stop();
    }
}

// Brings the book to today and takes the customer and the calculated working time from the open
// order, if there is one, before it loads.
void TfrmAvtale::FormActivateAvtale()
{
    if (!harDb())
        return;
    ui->dtpDato->setDate(QDate::currentDate());
    CurrentApp.clear();
    if (OrdreDataModule && OrdreDataModule->tblOrdre && OrdreDataModule->tblOrdre->isActive() &&
        !OrdreDataModule->tblOrdre->isEmpty())
        CurrentApp = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID")).asString();
    CurrentSmsStatus = -1;
    CurrentAppId.clear();
    double tid = 0;
    if (OrdreDataModule && OrdreDataModule->tblOrdre && OrdreDataModule->tblOrdre->isActive() &&
        !OrdreDataModule->tblOrdre->isEmpty())
        platform::guarded([&] { tid = OrdreDataModule->GetMountingTime(); });
    // The time is a fraction of a day: 0.0625 * 1440 is 90, shown as "1 time og 30 minutter", and
    // 120 minutes becomes "2 timer". Zero, which is also the value without an open order, reads
    // "ukjent".
    const int totalt = int(std::lround(tid * 1440));
    const int timer = totalt / 60, min = totalt % 60;
    QString t = L("Beregnet arb.tid er ");
    if (totalt == 0) {
        t += L("ukjent");
    } else {
        if (timer > 0)
            t += QString::number(timer) + L(" time") + (timer > 1 ? L("r") : QString());
        if (timer > 0 && min > 0)
            t += L(" og ");
        if (min > 0)
            t += QString::number(min) + L(" minutter");
    }
    sbPanel[1]->setText(t);
    Avtaler->setTimeRange(Innstill().IN_PRIMETIME_START().intOr(0),
                          Innstill().IN_PRIMETIME_END().intOr(0));
    // Applying the interval reloads.
    Avtaler->setTimeUnits(ui->cbTimeUnits->currentIndex());
    schUkeoversikt->setTimeScale(platform::DayPlanner::minutesOfUnits(ui->cbTimeUnits->currentIndex()));
    bDoTopTime = true;
    LoadApps();
    LesServicetilbud();
}

// Lists the orders with status 0 whose first appointment is at most 14 days ahead, past ones
// included. The lateral min gives one row per order, and orders without such an appointment drop
// out. The car's owner is shown before the order's customer.
void TfrmAvtale::LesServicetilbud()
{
    QTableWidget *g = ui->grdServiceTilbud;
    g->setRowCount(0);
    if (!harDb())
        return;
    QSqlQuery q = db().exec(QStringLiteral(
        "select k.ku_navn::text, k.ku_mobil::text, k.ku_epost::text, k.ku_telefon::text,\n"
        "  o.or_bilregnr::text, trim(coalesce(bm.bm_navn::text, '') || ' ' || coalesce(bd.bd_navn::text, '')),\n"
        "  o.or_id, a.ab_fra\n"
        "from ordre o\n"
        "  join lateral (select min(ab_fra) ab_fra from avtalebok where ab_or_id = o.or_id\n"
        "                  and ab_fra <= statement_timestamp()::timestamp + interval '14 days') a on a.ab_fra is not null\n"
        "  left join kunde k on k.ku_id = coalesce(o.or_bileier_id, o.or_ku_id)\n"
        "  left join bilmodell bd on bd.bd_id = o.or_bd_id\n"
        "  left join bilmerke bm on bm.bm_id = bd.bd_bm_id\n"
        "where o.or_status = 0\n"
        "order by a.ab_fra"));
    while (q.next()) {
        const int r = g->rowCount();
        g->insertRow(r);
        for (int c = 0; c < 7; ++c)
            g->setItem(r, c, new QTableWidgetItem(q.value(c).toString()));
        auto *d = new QTableWidgetItem(q.value(7).toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        // The date is stored beside the formatted text, so the double click need not parse it.
        d->setData(Qt::UserRole, q.value(7).toDateTime().date());
        g->setItem(r, 7, d);
    }
    ui->gbServiceTilbud->setVisible(g->rowCount() > 0);
}

void TfrmAvtale::OppdaterAntall()
{
    if (!Driftsmodus().UlmaroStyrt || !harDb())
        return;
    // With neither 7 nor 30 chosen the limit is so large that it works as no limit.
    const int dager = ui->rbUtvalg7->isChecked() ? 7 : ui->rbUtvalg30->isChecked() ? 30 : 99999;
    const Antall a = SentralAntall(db(), dager);
    ui->lblTotaltAntall->setText(L("Totalt antall avtaler: ") + QString::number(a.totalt));
    ui->lblUbekreftede->setText(L("Antall ubekreftede: ") + QString::number(a.ubekreftede));
    ui->lblBekreftede->setText(L("Antall bekreftede: ") + QString::number(a.bekreftede));
    ui->lblWeb->setText(L("Antall best. på web: ") + QString::number(a.web));
}

// Makes the clicked appointment the current one: it fills the Current fields that the menus and
// the SMS window work from, and shows who is clocked in on its order.
void TfrmAvtale::itemSelected(int index)
{
    platform::PlannerModel *m = Avtaler->model();
    // Items count from 1 and m_rader from 0, so an index equal to the size is still valid.
    if (!m->isValidIndex(index) || index > m_rader.size() || !harDb())
        return;
    const AvtaleRad &r = m_rader.at(index - 1);
    CurrentApp.clear();
    if (r.orId != -1 && r.orId != -10) {
        const QVariant k = db().scalar(
            QStringLiteral("select coalesce(or_bileier_id, or_ku_id) from ordre where or_id = :id"),
            {{QStringLiteral("id"), r.orId}});
        if (k.isValid() && !k.isNull())
            CurrentApp = k.toString();
    }
    CurrentAppId = m->item(index).key;
    CurrentSmsStatus = r.sms;
    iRemembered = r.farge;
    CurrentAppEmp = AlleValgt() ? m->item(index).code : ui->cbAnsatt->currentData().toInt();
    // The combo index equals the planner column when all employees are shown. An employee missing
    // from the combo gives -1, which becomes 0.
    CurrentCol = std::max(0, ui->cbAnsatt->findData(CurrentAppEmp));
    QStringList navn;
    if (r.orId != -1 && r.orId != -10 && !r.ordrenummer.isEmpty()) {
        QSqlQuery q = db().exec(
            QStringLiteral("select distinct an.an_navn::text from stempling s join ansatt an on "
                           "an.an_id = s.st_an_id where s.st_stopp is null and s.st_or_id = :nr"),
            {{QStringLiteral("nr"), r.ordrenummer.toInt()}});
        while (q.next())
            navn << q.value(0).toString();
    }
    const QString tekst = m->item(index).text;
    m->setHint(index, navn.isEmpty() ? tekst
                                     : L("Innstemplet på ordre: ") + navn.join(L(", ")) + L("\r") + tekst);
    sbPanel[0]->setText(m->item(index).itemData.section(QLatin1Char('|'), 1));
    // A locked appointment cannot be deleted. Without a host there is no button to set.
    if (TGenericHost *h = genericHost())
        h->SetDeleteEnabled(!m->item(index).lockTimes);
}

void TfrmAvtale::itemUnselected()
{
    if (TGenericHost *h = genericHost())
        h->SetDeleteEnabled(false);
    sbPanel[0]->clear();
    ui->sbAvtale->clearMessage();
}

// Runs the search, goes to the date of the appointment found and blinks it. An unset search, a
// null result or -1 leaves the book as it was.
void TfrmAvtale::Find()
{
    const QDate forrige = ShownDate();
    if (!harDb())
        return;
    const QVariant id = FindAppointment ? FindAppointment(QStringLiteral("Ab_Id")) : QVariant();
    if (!id.isValid() || id.isNull() || id.toInt() == -1)
        return;
    sFoundAbId = id.toString();
    const QVariant fra = db().scalar(QStringLiteral("select ab_fra from avtalebok where ab_id = :id"),
                                     {{QStringLiteral("id"), id.toInt()}});
    // The appointment may belong to anyone, so the employee choice is reset before loading.
    ui->cbAnsatt->setCurrentIndex(0);
    if (fra.isValid() && !fra.isNull()) {
        bFromOrder = false;
        ui->dtpDato->setDate(fra.toDateTime().date());
        LoadApps();
        // Comes after LoadApps, as it searches the items just loaded.
        HiglightFoundApp(sFoundAbId);
    } else {
        // The appointment has no start or no longer exists, so the previous date is loaded again.
        ui->dtpDato->setDate(forrige);
        LoadApps();
    }
}

void TfrmAvtale::CleanWindow()
{
    actNewAppointmentExecute();
}

// Gives the SMS window its customer and default text. An empty CurrentApp does not convert to a
// number, and the customer is then left unset. The text is handed out once and cleared, so it does
// not follow into the next message.
TSmsVindusregel TfrmAvtale::SmsRegel()
{
    TSmsVindusregel r;
    bool ok = false;
    const int k = CurrentApp.toInt(&ok);
    if (ok)
        r.kunde = k;
    r.standardtekst = sDefaultTekst;
    sDefaultTekst.clear();
    return r;
}

bool TfrmAvtale::eventFilter(QObject *o, QEvent *e)
{
    if (o == Avtaler->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            m_musSlipp = false;
            // A reload while the button is down would replace the items under the user's drag, so
            // polling waits for the release.
            tLoadData->stop();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            // Set before the planner sees the release, so its timeSelected can tell a finished
            // left-button drag from other selections.
            m_musSlipp = static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
            lVisValgTid->hide();
            if (isVisible())
                tLoadData->start();
        }
    }
    // The event is passed on, because the planner still has to do its own selecting and dragging.
    return TfrmGeneric::eventFilter(o, e);
}

void actiAvtaleExecute()
{
    // Created without a parent: docking it reparents it into the dock, which it then fills.
    if (!frmAvtale)
        new TfrmAvtale(nullptr);
    // Opens on appointments even if the clockings were shown last; setChecked does not trigger the
    // reload tied to clicked.
    frmAvtale->ui->cbVisStempling->setChecked(false);
    frmAvtale->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
}

void actiFindAppointmentExecute()
{
    actiAvtaleExecute();
    // The search starts only if the book really became the active docked window, or if there is no
    // main window to dock in.
    if (frmAvtale && (!Hovedvindu || Hovedvindu->AktivtDokkvindu() == frmAvtale))
        frmAvtale->Find();
}
