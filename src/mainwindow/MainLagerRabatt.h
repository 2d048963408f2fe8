#pragma once

class TfrmMain;

// Hands the stock dialog of the chain's other departments to the windows that offer it
// (the article search, the order window, the article window). Call once the action
// list exists.
void InstallLagerRabatt(TfrmMain &w);
