#pragma once

#include "MainWindowParts.h"

class TfrmMain;

// The SMS account window for order OrId (-1 none), running its button btn first: 0
// balance, 1 outbox, 2 sent, 3 and 4 a new SMS, 5 the sign-up page (also whenever the
// shop's SMS account is not filled in); shown unless a new SMS was cancelled.
void SmsShow(TfrmMain &w, int btn, int OrId);
// The SMS menu, the exclusion list of the mail-outs, and SmsShow handed to the windows
// that open it. Call once the action list exists.
void InstallSmsHandlinger(TfrmMain &w);
