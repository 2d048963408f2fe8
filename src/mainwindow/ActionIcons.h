#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace ActionIcons {

// The program's own icon of an action (16, 24 and 32 pixels from the resources), or a
// null icon when the action has none.
QIcon For(const QString &actionName);

// Gives every action under owner that has an icon of its own that icon.
void Apply(QWidget &owner);

} // namespace ActionIcons
