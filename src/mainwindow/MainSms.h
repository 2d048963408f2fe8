#pragma once

class TfrmMain;

// Connects the SMS notices of the document mail to the main window's senders; they
// are disconnected again when the window goes. Call once, from the window's creation.
void InstallMainSms(TfrmMain &w);
// Waits for the messages still travelling (each within its time-out): the window's end.
void SmsVentPaaSendinger(TfrmMain &w);
