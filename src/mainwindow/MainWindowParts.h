#pragma once

#include <QString>

class TfrmMain;

// The parts of the main window kept in files of their own (its actions, timers and SMS
// reminders), as the window itself calls them; each part's own header has the rest.

namespace MainActions {

// Creates the actions (or takes those of the form), sets caption, keys and hint, connects
// the handlers, and fills the menus, the "Buttons" bar, the popups and the navigation bar.
void Install(TfrmMain &w);
// The start-up enables every action; those still pending are disabled again.
void KeepPendingDisabled(TfrmMain &w);
// The actions enabled by a condition (the active window, a setting) follow it.
void UpdateConditional(TfrmMain &w);
void InstallUserButtons(TfrmMain &w);

} // namespace MainActions

// Sets the intervals of tSms, tClock, tSjekkOmProgAktivt and tAppOnIdle and connects
// them to their handlers; they stay stopped until the start-up starts them. Call once,
// after the window has created its timers.
void InstallMainTimers(TfrmMain &w);
// Starts (or restarts) the status-bar clock: the time is shown at once and the clock then
// ticks on each whole minute of the shop's clock, so that it never shows a minute past.
void StartClock(TfrmMain &w);
// Refreshes the four counters of the status bar.
void SjekkInternOrdrerOgAvtaler(TfrmMain &w);
// In centrally managed mode shows the employee-code unlock modally with sMeldingsTekst
// and returns once a valid code was given; otherwise does nothing. Restarts the clock
// and the idle timer that were running when the dialog came up.
// TfrmMain::LoggInnMedAnsattkode forwards here.
void LoggInnMedAnsattkode(TfrmMain &w, const QString &sMeldingsTekst);

// Connects the SMS notices of the document mail to the main window's senders; they
// are disconnected again when the window goes. Call once, from the window's creation.
void InstallMainSms(TfrmMain &w);
// Waits for the messages still travelling (each within its time-out): the window's end.
void SmsVentPaaSendinger(TfrmMain &w);
