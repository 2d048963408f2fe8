#pragma once

// The main window's history commands: the order history docked, searched by the
// registration number the active window shows ("Historikk"), or by the current
// order's vehicle ("Bil historikk").
void actiHistorikkExecute();
void actiBilHistorikkExecute();
