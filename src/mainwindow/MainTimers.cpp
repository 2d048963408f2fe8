/*
 * Runs the main window's four timers: the clock with its counters, the check for unread messages,
 * the idle lock and the unattended SMS round. InstallMainTimers sets intervals and handlers once
 * but starts nothing; StartClock starts the clock on the minute. Handlers that open dialogs or
 * process events can be re-entered, so all but the clock's stop their own timer while they work.
 * The idle handler locks through LoggInnMedAnsattkode, which sets g_locked for as long as its
 * dialog is up, and the message check stays silent meanwhile.
 */
#include "MainTimers.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Sesjon.h"

#include "shared/Generic.h"
#include "shared/SharedDialogs.h"
#include "documents/AutoSms.h"
#include "services/SmsKlient.h"
#include "foundation/Maindatamodule.h"
#include "frmAnsattkode.h"
#include "shared/frmConfirmDialog.h"
#include "frmMain.h"
#include "platform/clock.h"
#include "platform/idletime.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "workshop/Beskjeder.h"
#include "workshop/frmMeldinger.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLibrary>
#include <QPalette>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>
#include <QVector>

#if QT_CONFIG(xcb)
#include <QGuiApplication>
#endif

namespace {


// While the unlock dialog is up, nothing of the employee signed in before is shown.
bool g_locked = false;


// Stops a timer for the life of a handler and starts it again on every way out.
class StoppedWhileWorking
{
public:
    // Stopping matters because handlers may run dialogs that process events, and a new tick would
    // enter the same handler again.
    explicit StoppedWhileWorking(QTimer *t) : m_timer(t)
    {
        if (m_timer)
            m_timer->stop();
    }
    ~StoppedWhileWorking()
    {
        // start() begins a full interval, counted from the end of the work; the QPointer is null
        // if the timer was deleted meanwhile.
        if (m_timer)
            m_timer->start();
    }

private:
    QPointer<QTimer> m_timer;
};

void startIfStopped(QTimer *t)
{
    if (t && !t->isActive())
        t->start();
}

// Milliseconds from `now` to the next whole minute: 1 to 60000.
int msToNextMinute(const QDateTime &now)
{
    // At 12:34:45.250 this gives 60000 - 45250 = 14750; on the exact minute it gives 60000, never
    // 0, which would fire the timer without rest.
    const QTime t = now.time();
    return 60000 - (t.second() * 1000 + t.msec());
}

void showClock(TfrmMain &w, const QDateTime &now)
{
    if (auto *l = w.findChild<QLabel *>(QStringLiteral("dxbbClock")))
        l->setText(now.toString(QStringLiteral("hh:mm")));
}

void startClockIfStopped(TfrmMain &w)
{
    // Goes through StartClock, not a plain start(), so that the text is refreshed and the next
    // tick falls on the minute.
    if (w.tClock && !w.tClock->isActive())
        StartClock(w);
}

// Yellow and cream as the colour values 65535 and 15793151 (blue-green-red bytes).
const QColor kYellow(0xFF, 0xFF, 0x00);
// 15793151 is F0FBFF in hex: blue F0, green FB, red FF, given to QColor as red, green, blue.
const QColor kCream(0xFF, 0xFB, 0xF0);

enum class Colour { None, Yellow, Cream };

// One row of the counter table: the query, the TfrmMain string that remembers the last text, and
// the name of the label that shows it.
struct Counter
{
    QString TfrmMain::*field;
    const char *label;
    const char *sql;
    QString (*text)(int count);
    Colour colour;
};

QString blanks(int n, const char *suffix)
{
    return QStringLiteral("   ") + QString::number(n) + QString::fromUtf8(suffix);
}

// A row with NULL in a compared column is not counted, as an SQL comparison with NULL is never
// true. The one-day limit for offers uses the server's time, while :fra and :til are filled from
// the program's clock.
const Counter kCounters[] = {
    {&TfrmMain::sAntallInternordrer, "lblMarquee",
     "select count(*) from ordre where or_status = 2 and OR_INTERNFAKTURA = 1",
     [](int n) { return blanks(n, " internordre(r)!"); }, Colour::Yellow},
    {&TfrmMain::sAntallTilbud, "bsTilbud",
     "select count(*) from ordre where or_status = 1 and OR_INTERNFAKTURA = 0 and "
     "or_dato < statement_timestamp()::timestamp - interval '1 day'",
     [](int n) { return blanks(n, " tilbud!"); }, Colour::Cream},
    {&TfrmMain::sAntallNettordre, "bsNettordre",
     "select count(*) from ordre where or_status = 2 and upper(OR_TOVRIKSYSTEMID) = 'NETTORDRE'",
     [](int n) { return blanks(n, " nettordre(r)!"); }, Colour::Cream},
    {&TfrmMain::sAntallAvtaler, "bsAvtalerIDag",
     "select count(*) from avtalebok where ab_fra between :fra::timestamp and :til::timestamp",
     [](int n) { return QStringLiteral("Antall avtaler i dag: ") + QString::number(n); },
     Colour::None},
};

// One count on the fifth scratch connection's terms: a failure shows the server's text,
// pauses and counts as 0. Inside a caller's transaction it runs in a savepoint, since
// the clock may fire while other work waits with message processing.
int countOf(const char *sql, const QVariantMap &params)
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return 0;
    platform::Connection &c = *Maindatamodule->dbMain;
    int n = 0;
    try {
        platform::withSavepoint(c, [&] { n = c.scalar(QString::fromLatin1(sql), params).toInt(); });
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
        return 0;
    }
    return n;
}

void setBackground(QLabel *l, const QString &text, Colour colour)
{
    if (!l || colour == Colour::None)
        return;
    // An empty text takes the colour away again, so a count that falls to 0 leaves no coloured
    // blank.
    if (text.isEmpty()) {
        l->setAutoFillBackground(false);
        l->setPalette(QPalette());
        return;
    }
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour == Colour::Yellow ? kYellow : kCream);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}

// A failed mark is reported as the scratch statements report; the message stays unread.
void markRead(platform::Connection &c, int bskId)
{
    try {
        Beskjeder::MarkerLest(c, bskId);
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
    }
}

void showOneMessage(TfrmMain &w, platform::Connection &c, const TBeskjed &m)
{
    const QString text = Beskjeder::Tekst(m);
    bool confirmed = false;
    {
        TfrmConfirmDialog dlg(&w);
        confirmed = dlg.Execute(QStringLiteral("Bekreft melding?"), text, QString(), mrNone,
                                TMsgDlgType::mtInformation, true, true, false);
    }
    if (!confirmed)
        return; // stays unread and comes again at the next check
    // Marked before the reply question, so declining to answer does not bring the message back; a
    // failed mark does not stop the reply either.
    markRead(c, m.id);
    if (!platform::askYesNo(QStringLiteral("Vil du svare på denne meldingen?")))
        return;
    TfrmMeldinger reply(&w);
    if (m.fraAnId > 0)
        reply.SetMottaker(m.fraAnId);
    platform::prompts().execDialog(reply);
}

} // namespace


void StartClock(TfrmMain &w)
{
    if (!w.tClock)
        return;
    platform::guarded([&] {
        const QDateTime now = mainTimersClock().now();
        showClock(w, now);
        w.tClock->start(msToNextMinute(now));
    });
}

void InstallMainTimers(TfrmMain &w)
{
    // Repeating the steps below would stop running timers and leave them stopped.
    if (w.property("molvexTimersInstalled").toBool())
        return;
    w.setProperty("molvexTimersInstalled", true);
    watchApplicationInput();

    // In milliseconds: five minutes, one minute, 30 and 10 seconds. The clock's value is replaced
    // as soon as StartClock runs.
    const struct
    {
        QTimer *timer;
        int interval;
    } intervals[] = {
        {w.tSms, 300000}, {w.tClock, 60000}, {w.tSjekkOmProgAktivt, 30000}, {w.tAppOnIdle, 10000}};
    for (const auto &i : intervals) {
        if (!i.timer)
            continue;
        i.timer->stop();
        i.timer->setInterval(i.interval);
        // These handlers are the timers' only work.
        QObject::disconnect(i.timer, &QTimer::timeout, nullptr, nullptr);
    }
    // The clock's minute changes on the minute, not up to a coarse timer's slack later.
    if (w.tClock)
        w.tClock->setTimerType(Qt::PreciseTimer);
    // The window is the connections' context object, so Qt drops them when it goes and pw is not
    // used afterwards.
    TfrmMain *pw = &w;
    if (w.tClock)
        QObject::connect(w.tClock, &QTimer::timeout, &w, [pw] { tClockTimer(*pw); });
    if (w.tSjekkOmProgAktivt)
        QObject::connect(w.tSjekkOmProgAktivt, &QTimer::timeout, &w,
                         [pw] { tSjekkOmProgAktivtTimer(*pw); });
    if (w.tAppOnIdle)
        QObject::connect(w.tAppOnIdle, &QTimer::timeout, &w, [pw] { tAppOnIdleTimer(*pw); });
    if (w.tSms)
        QObject::connect(w.tSms, &QTimer::timeout, &w, [pw] { tSmsTimer(*pw); });
}

void tClockTimer(TfrmMain &w)
{
    platform::guarded([&] {
        // One reading serves both the text and the next interval: an early tick at 12:34:59.900
        // shows 12:34 and sets 100 ms.
        const QDateTime now = mainTimersClock().now();
        showClock(w, now);
        // The next tick falls on the next whole minute again, however late this one came
        // (an early one comes again at the minute).
        if (w.tClock && w.tClock->isActive())
            w.tClock->setInterval(msToNextMinute(now));
        if (Driftsmodus().UlmaroStyrt)
            SjekkInternOrdrerOgAvtaler(w);
        QCoreApplication::processEvents();
    });
}

void SjekkInternOrdrerOgAvtaler(TfrmMain &w)
{
    platform::guarded([&] {
        // Read once, so the counters of one round work with the same date even if midnight passes.
        const QDateTime now = mainTimersClock().now();
        const QDate today = now.date();
        for (const Counter &k : kCounters) {
            QString &field = w.*k.field;
            const QString before = field;
            QVariantMap params;
            const QString sql = QString::fromLatin1(k.sql);
            if (sql.contains(QLatin1String(":fra"))) {
                params.insert(QStringLiteral("fra"), QDateTime(today, QTime(0, 0)));
                params.insert(QStringLiteral("til"), QDateTime(today, QTime(23, 59)));
            }
            const int n = countOf(k.sql, params);
            field = n > 0 ? k.text(n) : QString();
            auto *label = w.findChild<QLabel *>(QString::fromLatin1(k.label));
            // The label's text is set only on a change, which spares a redraw; the background is
            // settled each round.
            if (field != before) {
                if (label)
                    label->setText(field);
                QCoreApplication::processEvents();
            }
            setBackground(label, field, k.colour);
        }
    });
}

void tSjekkOmProgAktivtTimer(TfrmMain &w)
{
    // Kept stopped while messages are answered, or the next tick would show the still unread ones
    // a second time.
    StoppedWhileWorking pause(w.tSjekkOmProgAktivt);
    platform::guarded([&] {
        if (g_locked || Sesjon().LoginAnId <= 0 || !Maindatamodule || !Maindatamodule->dbMain)
            return;
        platform::Connection &c = *Maindatamodule->dbMain;
        QVector<TBeskjed> rows;
        try {
            platform::withSavepoint(c, [&] { rows = Beskjeder::Uleste(c, Sesjon().LoginAnId); });
        } catch (const std::exception &e) {
            platform::showMessage(platform::errorText(e));
            platform::Pause::wait(1000);
            return;
        }
        // The rows were read in full above, so the dialogs run outside that savepoint.
        for (const TBeskjed &m : rows)
            showOneMessage(w, c, m);
    });
}

void tAppOnIdleTimer(TfrmMain &w)
{
    StoppedWhileWorking pause(w.tAppOnIdle);
    platform::guarded([&] {
        int limit = 30;
        const QVariant v = Innstill().IN_ANT_SEK_AUTOUTLOGGING().value();
        bool ok = false;
        const int stored = v.toInt(&ok);
        // A null or non-numeric setting keeps the default of 30 seconds.
        if (!v.isNull() && ok)
            limit = stored;
        const qint64 idle = IdleSeconds();
        // Reaching the limit does not lock yet: with 30, an idle time of 30 returns here and 31
        // goes on.
        if (limit >= 0 && idle <= limit) {
            startClockIfStopped(w);
            return;
        }
        if (!Driftsmodus().UlmaroStyrt) {
            // Nothing is locked outside centrally managed mode.
            startClockIfStopped(w);
            return;
        }
        // With the clock stopped, no tick queries the counters or reports their errors during the
        // unlock dialog.
        if (w.tClock)
            w.tClock->stop();
        LoggInnMedAnsattkode(w, QStringLiteral("Scan eller skriv inn ansattkode for å låse "
                                               "opp Molvex"));
        // The caption follows the employee now signed in.
        if (TfrmGeneric *g = w.ActiveGenericWindow())
            g->FormActivate();
        startClockIfStopped(w);
    });
}

void tSmsTimer(TfrmMain &w)
{
    StoppedWhileWorking pause(w.tSms);
    try {
        // No open connection is a quiet skip, with nothing logged; the timer tries again after a
        // full interval.
        if (!Maindatamodule || !Maindatamodule->dbMain ||
            !Maindatamodule->dbMain->isOpen())
            return;
        TSmsUtsender &sender = SmsUtsender() ? *SmsUtsender() : w.SmsKlient();
        TAutoSms(*Maindatamodule->dbMain, sender, mainTimersClock())
            .Tick(Driftsmodus().AutoSms, Driftsmodus().AutoSmsTid);
    } catch (const std::exception &e) {
        // Unattended work: the error log, never a message box; the next tick tries again.
        try {
            // Writing the log can fail too, and an exception must not escape from a timer's slot.
            SharedDialogs::WriteToErrorLog(platform::errorText(e));
        } catch (const std::exception &) {
        }
    }
}

void LoggInnMedAnsattkode(TfrmMain &w, const QString &sMeldingsTekst)
{
    if (!Driftsmodus().UlmaroStyrt)
        return;
    // When tAppOnIdleTimer calls, both timers are already stopped, so both flags are false and
    // that handler restarts them itself.
    const bool clockWasRunning = w.tClock && w.tClock->isActive();
    const bool idleWasRunning = w.tAppOnIdle && w.tAppOnIdle->isActive();
    {
        TfrmAnsattkode dlg(&w);
        dlg.setWindowTitle(QStringLiteral("Lås opp for bruk av Molvex"));
        dlg.setPrompt(sMeldingsTekst);
        struct Locked
        {
            // The former value is put back, not false, so a nested call does not end the outer
            // lock.
            bool before = g_locked;
            Locked() { g_locked = true; }
            ~Locked() { g_locked = before; }
        } locked;
        platform::prompts().execDialog(dlg);
    }
    // The input that unlocked counts as the last input.
    NoteInputNow();
    if (clockWasRunning)
        startClockIfStopped(w);
    if (idleWasRunning)
        startIfStopped(w.tAppOnIdle);
}
