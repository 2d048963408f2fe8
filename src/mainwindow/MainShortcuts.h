#pragma once

class QWidget;

namespace MainShortcuts {

// The main window's keys reach it from any control of the window: a focused editor
// keeps only the keys it needs itself (copy, cut, paste, undo, select all, moving and
// deleting by word or line). Esc first closes an open list or cell editor and goes no
// further. Installed once for the main window `w`.
void Install(QWidget &w);

} // namespace MainShortcuts
