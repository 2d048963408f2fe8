/*
 * Runs an on-screen keyboard that types into the edit control it has been assigned. Initialize
 * fills a table from button tags to characters, one per layout; SetKeyboardLayout relabels the
 * letter buttons from it, and OnButtonClick looks up the clicked button's tag in the same table,
 * so caption and typed character agree. Enter, Clear and Backspace are recognised by button
 * instead. Initialize must run before the layout can be changed. Text is mostly rewritten in the
 * control directly; key events are sent just for Enter and for Backspace in a multi-line control.
 */
#include "fraTastaturFull.h"
#include "ui_fraTastaturFull.h"

#include "platform/errors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Gives -1 for an object without a tag property, which keeps it outside the tag ranges tested
// below.
int tagOf(const QObject *o)
{
    const QVariant t = o->property("tag");
    return t.isValid() ? t.toInt() : -1;
}

// The alphabetical entries are stored as the character of code tag + 55, which puts
// "[", "\", "]" and "^" where the keyboard has Æ, Ø, Å and the dash.
QChar translateAbc(QChar c)
{
    switch (c.unicode()) {
    case '[':
        return QChar(0xC6); // Æ
    case '\\':
        return QChar(0xD8); // Ø
    case ']':
        return QChar(0xC5); // Å
    case '^':
        return QLatin1Char('-');
    default:
        return c;
    }
}

// A real key stroke: Enter waits until the control has handled it, a backspace in a
// multi-line control is only posted.
void sendKey(QWidget *to, int key, const QString &text, bool wait)
{
    // sendEvent returns after the control has handled the key, so the event can live on the stack.
    // postEvent takes ownership and delivers later, so its events must come from the heap.
    if (wait) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &release);
    } else {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(to,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

bool isMemo(const QWidget *w)
{
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// The character goes at the end of the text, wherever the cursor was. setPlainText puts the cursor
// back at the start, hence the move to the end. Other kinds of widget are left alone.
void appendToMemo(QWidget *w, QChar ch)
{
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        p->setPlainText(p->toPlainText() + ch);
        p->moveCursor(QTextCursor::End);
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        t->setPlainText(t->toPlainText() + ch);
        t->moveCursor(QTextCursor::End);
    }
}

} // namespace

// Returns the character's code, or -1 when the tag is unknown or its character is null. The loop
// runs to the end, so the last entry added for a tag wins.
int TKeyCollection::GetCharByteByTag(TKeyboardLayout AKeyboardLayout, int ATag) const
{
    int found = -1;
    for (const TKeyItem &item : m_items) {
        if (item.ButtonTag != ATag)
            continue;
        const QChar c = AKeyboardLayout == TKeyboardLayout::CharQWERTY ? item.CharQWERTY
                                                                        : translateAbc(item.CharABC);
        found = c.isNull() ? -1 : int(c.unicode());
    }
    return found;
}

TfraTastaturFull::TfraTastaturFull(QWidget *parent) : QFrame(parent), ui(new Ui::fraTastaturFull)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fraTastaturFull"));
    setFixedSize(605, 253);
    QFont big = font();
    big.setPixelSize(19);
    for (QToolButton *b : findChildren<QToolButton *>()) {
        b->setFont(big);
        // A click must not take the focus from the control being typed into.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this,
                [this, b] { platform::guarded([&] { OnButtonClick(b); }); });
    }
}

TfraTastaturFull::~TfraTastaturFull()
{
    delete ui;
}

void TfraTastaturFull::Initialize()
{
    m_keyMessageControl = nullptr;
    FKeyboardLayout = TKeyboardLayout::CharABC;
    // Starting from an empty table keeps a second call from piling up duplicate entries.
    m_keys = TKeyCollection();
    for (int tag = 0; tag <= 9; ++tag) {
        // Tags follow the key row: tag 0 gives 1, tag 8 gives 9 and tag 9 gives 0.
        const QChar digit = QLatin1Char(tag == 9 ? '0' : char('1' + tag));
        m_keys.Add(tag, digit, digit);
    }
    static const char16_t qwerty[] = u"QWERTYUIOPÅASDFGHJKLØÆZXCVBNM";
    for (int tag = 10; tag <= 41; ++tag) {
        // Tag 10 gives code 65, A, and tag 35 gives Z. Tag 41 would give 96, a backquote, so the
        // full stop is set by hand.
        const QChar abc = tag == 41 ? QLatin1Char('.') : QChar(tag + 55);
        QChar q;
        if (tag <= 38)
            q = QChar(qwerty[tag - 10]);
        else if (tag == 39)
            q = QLatin1Char('-');
        else
            q = QLatin1Char('.');
        if (q.isNull())
            throw platform::Error(
                QStringLiteral("En feil oppstod ved initialisering av tastatur, indeks %1").arg(tag));
        m_keys.Add(tag, abc, q);
    }
    m_keys.Add(tagOf(ui->sBtnSpace), QLatin1Char(' '), QLatin1Char(' '));
    // Must be set before the next call, which throws while it is false.
    fInitialized = true;
    SetKeyboardLayout(TKeyboardLayout::CharQWERTY);
}

void TfraTastaturFull::SetKeyboardLayout(TKeyboardLayout Value)
{
    if (!fInitialized)
        throw platform::Error(
            QStringLiteral("Du kan ikke endre tastaturtype før tastaturet er initialisert"));
    FKeyboardLayout = Value;
    for (QToolButton *b : findChildren<QToolButton *>()) {
        const int tag = tagOf(b);
        // Only tags 10 to 38 change caption. Tag 20, for example, shows K in the alphabetical
        // layout and Å in QWERTY.
        if (tag < 10 || tag > 38)
            continue;
        const int c = m_keys.GetCharByteByTag(Value, tag);
        if (c < 0)
            throw platform::Error(QStringLiteral("Tastatur problem"));
        b->setText(QString(QChar(c)));
    }
}

// Blocks the letters and the dash by disabling their buttons; OnButtonClick makes no check of its
// own. The other buttons keep their state.
void TfraTastaturFull::SetNumericOnly(bool Value)
{
    fNumericOnly = Value;
    for (QToolButton *b : findChildren<QToolButton *>()) {
        const int tag = tagOf(b);
        if ((tag >= 10 && tag <= 38) || b == ui->btnDash)
            b->setEnabled(!Value);
    }
}

void TfraTastaturFull::OnButtonClick(QAbstractButton *button)
{
    QWidget *edit = m_editControl;
    auto *line = qobject_cast<QLineEdit *>(edit);
    int start = 0;
    int length = 0;
    // True only if a character stands before the cursor or selection; at position 0 Backspace
    // changes nothing.
    const bool bkspInLine = button == ui->sBtnBackSpace && line && !isMemo(edit) &&
                            (line->hasSelectedText() ? line->selectionStart()
                                                     : line->cursorPosition()) > 0;

    if (button == ui->sBtnEnter) {
        if (edit)
            sendKey(edit, Qt::Key_Return, QStringLiteral("\r"), true);
        // The host may have moved on, or freed the control, while handling the key.
        edit = m_editControl;
        line = qobject_cast<QLineEdit *>(edit);
    } else if (button == ui->sBtnClear) {
        if (line)
            line->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(edit))
            p->clear();
        else if (auto *t = qobject_cast<QTextEdit *>(edit))
            t->clear();
    } else if (button == ui->sBtnBackSpace) {
        if (isMemo(edit)) {
            sendKey(edit, Qt::Key_Backspace, QString(), false);
        } else if (bkspInLine) {
            // The character just before the cursor or selection goes; a selection stays.
            start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            length = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
            const QString t = line->text();
            // With the cursor at 3, ABCD becomes ABD and the cursor goes to 2. With BC selected, A
            // is removed and the cursor lands at 2, after C. setText moves the cursor to the end,
            // so it has to be placed again.
            line->setText(t.left(start - 1) + t.mid(start));
            line->setCursorPosition(start + length - 1);
        }
    } else {
        const int c = m_keys.GetCharByteByTag(FKeyboardLayout, tagOf(button));
        // Character keys need a control, whereas Enter, Clear and Backspace do nothing without
        // one.
        if (!edit)
            throw platform::Error(QStringLiteral("Du må tilordne EditControl en verdi"));
        if (c >= 0) {
            const QChar ch(c);
            if (line) {
                const QString t = line->text();
                const int s = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                const int l = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
                // The character replaces the selection, or is inserted at the cursor: X typed over
                // BC in ABCD gives AXD.
                line->setText(t.left(s) + ch + t.mid(s + l));
            } else {
                appendToMemo(edit, ch);
            }
        }
    }

    if (edit && edit->isVisible() && edit->isEnabled() && edit->focusPolicy() != Qt::NoFocus)
        edit->setFocus();

    // Done after setFocus, so the cursor ends here even if gaining focus moved it. After any
    // button but Backspace it goes to the end of the line, so the next character is appended.
    if (button == ui->sBtnBackSpace) {
        if (bkspInLine)
            line->setCursorPosition(start + length - 1);
    } else if (line) {
        line->deselect();
        line->setCursorPosition(int(line->text().size()));
    }
}
