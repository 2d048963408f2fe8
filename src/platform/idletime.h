#pragma once

#include <QDateTime>
#include <QtGlobal>

// The program's periodic work takes its time from here: the wall clock for the status
// bar and today's appointments, and a millisecond tick for the idle time.

// Tests install their own clock.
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

// Counts the application's own key and mouse input from now on (for desktops without the
// screen-saver extension). Call once the application object exists; later calls do nothing.
void watchApplicationInput();
// The input just taken (the unlock dialog's) counts as the last input.
void NoteInputNow();
