#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TfrmMain;
class QAction;

// The action list alMain of the main window as one table: name, caption, keys, hint and
// the handler, plus the menus, bars, popups and navigation bar that show the actions.
namespace MainActions {

enum class Kind {
    Ready,    // its handler runs
    NoEffect, // enabled, does nothing (the designed form has it so)
    Pending,  // its window or operation comes later: shown where designed, disabled
    Follows,  // its handler runs; enabled only while what it acts on is there
};

struct Entry
{
    const char *name;
    const char *caption;
    const char *keys; // as QKeySequence reads them; empty: none
    const char *hint;
    Kind kind;
};

// Every action of alMain and every item with a handler of its own, in list order.
const std::vector<Entry> &Table();
const Entry *Find(const QString &name);
// Names of the actions and items that are disabled until their window exists.
QStringList PendingNames();

// Creates the actions (or takes those of the form), sets caption, keys and hint, connects
// the handlers, and fills the menus, the "Buttons" bar, the popups and the navigation bar.
void Install(TfrmMain &w);
// The start-up enables every action; those still pending are disabled again.
void KeepPendingDisabled(TfrmMain &w);
// The actions enabled by a condition (the active window, a setting) follow it.
void UpdateConditional(TfrmMain &w);

// The items the bar manager holds without a place on a designed bar, which a user may put
// on the "Buttons" bar through its context menu (stored per user and restored here).
QStringList UserButtonNames();
void InstallUserButtons(TfrmMain &w);

// The maker's and the suppliers' addresses, settings of the installation (registry key
// "Adresser"; the defaults are the maker's).
QString Address(const char *key);

} // namespace MainActions
