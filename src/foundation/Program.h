#pragma once

// The program's entry: application set-up, registry carry-over, the set-up gate,
// the login and the main window.
int MolvexMain(int argc, char **argv);
