#pragma once

class TfrmMain;

// Hands the supplier stock lookups to the article search (its column "Lev., Beh." and
// the double click on it). Call once the action list exists.
void InstallLevBeh(TfrmMain &w);
