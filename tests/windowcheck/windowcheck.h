#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace windowcheck {

// What a clerk would stumble over in a shown window, one line per fault, each naming
// the widget by its objectName path:
// - two visible sibling widgets that overlap (stacked pages, scroll-area and compound
//   widget internals excepted),
// - a label, button, check box, radio button, group box title, combo box text or grid
//   column header that does not fit its width,
// - a number or date in a grid's visible rows that is cut off,
// - a grid header that shows a raw column name (a lower-case database identifier),
// - a top-level window larger than its screen's available area.
QStringList Faults(QWidget *window);

// True when a header text looks like a database column name rather than a caption.
bool IsRawColumnName(const QString &text);

} // namespace windowcheck
