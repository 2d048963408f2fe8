/*
 * Fits the button captions of a toolbox into a bar of one fixed width. FitNavigationBar first
 * finds the widest single word, sets the width from it, and only then lets wrapped() break each
 * caption, since the breaking needs the final room. Buttons whose text is not under the icon keep
 * their caption.
 */
#include "NavigationBar.h"

#include <QScrollArea>
#include <QToolBox>
#include <QToolButton>

namespace {

// Room for a caption inside the bar: its frame, the group's margins and the button's.
constexpr int kChrome = 18;

QString wrapped(const QString &caption, const QFontMetrics &fm, int room)
{
    QStringList lines;
    QString line;
    for (const QString &word : caption.simplified().split(QLatin1Char(' '))) {
        const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The first word of a line is taken even when it is too wide, so no empty line arises.
        // With room 60, words of 40 and 30 and a blank of 4 make 74 and give two lines.
        if (line.isEmpty() || fm.horizontalAdvance(tried) <= room) {
            line = tried;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void FitNavigationBar(QToolBox &bar)
{
    const QList<QToolButton *> buttons = bar.findChildren<QToolButton *>();
    // The present maximum is the least width the bar gets, so the caller must have set one; Qt's
    // huge default would otherwise become the fixed width.
    int width = bar.maximumWidth();
    for (QToolButton *b : buttons) {
        if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            continue;
        for (const QString &word : b->text().split(QLatin1Char(' ')))
            width = std::max(width, b->fontMetrics().horizontalAdvance(word) + kChrome);
    }
    bar.setMinimumWidth(width);
    bar.setMaximumWidth(width);
    for (QToolButton *b : buttons) {
        if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            continue;
        const QString caption = b->text().simplified();
        b->setText(wrapped(caption, b->fontMetrics(), width - kChrome));
        if (b->toolTip().isEmpty() || b->toolTip() == caption)
            b->setToolTip(caption);
        // The minimum is only lowered: in a bar of 100 it becomes at most 92.
        b->setMinimumWidth(std::min(b->minimumWidth(), width - 8));
    }
    for (QScrollArea *s : bar.findChildren<QScrollArea *>())
        s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
