#pragma once

#include "MainWindowParts.h"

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

// The items the bar manager holds without a place on a designed bar, which a user may put
// on the "Buttons" bar through its context menu (stored per user and restored here).
QStringList UserButtonNames();

} // namespace MainActions
