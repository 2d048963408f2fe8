/*
 * Lets the main window's shortcuts win over a focused text editor, except for the keys the editor
 * needs. One Router on the application sees Qt's ShortcutOverride event, sent before a key press
 * to ask whether the focused control claims the key. Accepting the event sends the key to the
 * control, ignoring it leaves the key to the shortcuts. Esc is settled first, in any window; the
 * other keys only for editors inside the main window.
 */
#include "MainShortcuts.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace MainShortcuts {

namespace {

bool isTextEditor(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// The keys an editor does its own work with.
bool editorsOwnKey(QKeyEvent *ke)
{
    static const QKeySequence::StandardKey own[] = {
        QKeySequence::Copy,
        QKeySequence::Cut,
        QKeySequence::Paste,
        QKeySequence::Undo,
        QKeySequence::SelectAll,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
    };
    for (QKeySequence::StandardKey k : own)
        if (ke->matches(k))
            return true;
    // Redo keeps its second key (Ctrl+Shift+Z); Ctrl+Y belongs to the window.
    const QKeyCombination c = ke->keyCombination();
    return c == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

// A list, calendar or completer that is open, or a grid cell being edited, takes Esc.
bool somethingOpenTakesEscape(QWidget *focus)
{
    // A menu or combo list normally opens as a popup, so this catches it wherever the focus is.
    if (QApplication::activePopupWidget())
        return true;
    // Climbs from the focused widget to its window, since the open list or the grid may belong to
    // any parent.
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (auto *combo = qobject_cast<QComboBox *>(w);
            combo && combo->view() && combo->view()->isVisible())
            return true;
        // A cell editor lives on the grid's viewport.
        if (auto *view = qobject_cast<QAbstractItemView *>(w);
            view && w != focus && view->viewport()->isAncestorOf(focus))
            return true;
        // Parents beyond this point belong to another window, whose open lists do not concern this
        // key.
        if (w->isWindow())
            break;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && edit->completer() &&
                                                       edit->completer()->popup() &&
                                                       edit->completer()->popup()->isVisible())
        return true;
    return false;
}

// Application-wide event filter, owned by the main window; destroying the window deletes it, and
// Qt then drops it from the filter list.
class Router : public QObject
{
public:
    explicit Router(QWidget &main) : QObject(&main), m_main(&main) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !m_main)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Escape && ke->modifiers() == Qt::NoModifier) {
            if (somethingOpenTakesEscape(w)) {
                // The control gets the key as a key press and closes what is open.
                ke->accept();
                return true;
            }
            // Nothing is open, so Esc takes its normal way, such as closing a dialog.
            return false;
        }
        // Other windows, dialogs included, keep Qt's normal key handling.
        if (w->window() != m_main || !isTextEditor(w) || editorsOwnKey(ke))
            return false;
        const QKeySequence pressed(ke->keyCombination());
        // Exact match on a single key combination: a disabled action or one with WidgetShortcut
        // context is passed over, and the editor keeps its claim to the key if no other action has
        // it.
        for (QAction *a : m_main->actions()) {
            if (a->isEnabled() && a->shortcutContext() != Qt::WidgetShortcut &&
                a->shortcuts().contains(pressed)) {
                // Left unaccepted, the key goes on to the window's action.
                ke->ignore();
                return true;
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_main;
};

} // namespace

void Install(QWidget &w)
{
    qApp->installEventFilter(new Router(w));
}

} // namespace MainShortcuts
