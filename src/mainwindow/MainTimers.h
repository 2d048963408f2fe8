#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

class TfrmMain;

// The periodic work of the main window: the status-bar clock with the counters of a
// centrally managed shop, the check for unread employee messages, the idle lock and the
// SMS reminder timer. All of it runs in the user-interface thread.

// Sets the intervals of tSms, tClock, tSjekkOmProgAktivt and tAppOnIdle and connects
// them to their handlers; they stay stopped until the start-up starts them. Call once,
// after the window has created its timers.
void InstallMainTimers(TfrmMain &w);

// Starts (or restarts) the status-bar clock: the time is shown at once and the clock then
// ticks on each whole minute of the shop's clock, so that it never shows a minute past.
void StartClock(TfrmMain &w);

// The timer handlers (each catches what it raises; safe to call from tests).
void tClockTimer(TfrmMain &w);
void tSjekkOmProgAktivtTimer(TfrmMain &w);
void tAppOnIdleTimer(TfrmMain &w);
// The automatic SMS reminders (MainSms.cpp).
void tSmsTimer(TfrmMain &w);
// Refreshes the four counters of the status bar.
void SjekkInternOrdrerOgAvtaler(TfrmMain &w);

// In centrally managed mode shows the employee-code unlock modally with sMeldingsTekst
// and returns once a valid code was given; otherwise does nothing. Restarts the clock
// and the idle timer that were running when the dialog came up.
// TfrmMain::LoggInnMedAnsattkode forwards here.
void LoggInnMedAnsattkode(TfrmMain &w, const QString &sMeldingsTekst);

// Where the timers take the time from: the wall clock for the status bar and today's
// appointments, and a millisecond tick for the idle time. Tests install their own.
class MainTimersClock
{
public:
    virtual ~MainTimersClock();
    virtual QDateTime now() const;
    // Milliseconds of a monotonic counter.
    virtual qint64 tickCount() const;
    // The tick of the last keyboard or mouse input on the desktop (the X11 screen-saver
    // extension where it answers, else the last input event this application saw).
    virtual qint64 lastInputTick() const;
};

// Installs a clock (not owned); nullptr restores the system clock.
void setMainTimersClock(MainTimersClock *clock);
MainTimersClock &mainTimersClock();

// Whole seconds since the last input: (tick count - last input tick) div 1000.
qint64 IdleSeconds();
