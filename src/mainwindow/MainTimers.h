#pragma once

#include "MainWindowParts.h"

#include "platform/idletime.h"

#include <QString>

class TfrmMain;

// The periodic work of the main window: the status-bar clock with the counters of a
// centrally managed shop, the check for unread employee messages, the idle lock and the
// SMS reminder timer. All of it runs in the user-interface thread.

// The timer handlers (each catches what it raises; safe to call from tests).
void tClockTimer(TfrmMain &w);
void tSjekkOmProgAktivtTimer(TfrmMain &w);
void tAppOnIdleTimer(TfrmMain &w);
// The automatic SMS reminders (MainSms.cpp).
void tSmsTimer(TfrmMain &w);

