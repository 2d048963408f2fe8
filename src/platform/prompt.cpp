/*
 * Puts the program's questions and messages on screen through one replaceable service. The free
 * functions build on prompts(), which picks the installed service or else the message boxes, so a
 * replacement takes effect from the next call. guarded() sits outermost: it catches what a piece
 * of code raises and passes it through showException to the same service. The modal calls run an
 * event loop of their own, so other events can be handled before they return.
 */
#include "prompt.h"

#include "errors.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

PromptService::~PromptService() = default;

namespace {

// Not owned: whoever installs a service must keep it alive until another one, or nullptr, is set.
PromptService *g_service = nullptr;

// Must mirror fromStandard: a button added here but not there would come back as Cancel when the
// user presses it.
QMessageBox::StandardButton toStandard(Button b)
{
    switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::All: return QMessageBox::YesToAll;
    case Button::None: break;
    }
    return QMessageBox::NoButton;
}

Button fromStandard(int b)
{
    switch (b) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    case QMessageBox::Abort: return Button::Abort;
    case QMessageBox::Retry: return Button::Retry;
    case QMessageBox::Ignore: return Button::Ignore;
    case QMessageBox::YesToAll: return Button::All;
    // A result that matches no known button counts as Cancel, so a caller does not take it for
    // consent.
    default: return Button::Cancel;
    }
}

// A window shown over a disabled owner (the main window while it prints) is disabled
// with it unless it is enabled itself; one that was disabled on purpose stays so.
void usableOverDisabledParent(QWidget &w)
{
    // Qt sets WA_ForceDisabled on an explicit setEnabled(false); a widget that is disabled only
    // through its parent lacks it.
    if (!w.isEnabled() && !w.testAttribute(Qt::WA_ForceDisabled))
        w.setEnabled(true);
}

} // namespace

Button WidgetPromptService::message(MessageKind kind, const QString &text, Buttons buttons,
                                    Button defaultButton, const QString &caption)
{
    QMessageBox box(QApplication::activeWindow());
    switch (kind) {
    case MessageKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Molvex") : caption);
    box.setText(text);
    QMessageBox::StandardButtons std;
    // Tests one flag at a time and collects the matches: Yes | No (0x4 | 0x8 = 0xC) picks exactly
    // those two entries.
    for (Button b : {Button::Ok, Button::Cancel, Button::Yes, Button::No, Button::Abort,
                     Button::Retry, Button::Ignore, Button::All})
        if (buttons.testFlag(b))
            std |= toStandard(b);
    // With no button asked for, the box still gets an OK, so that the user has a way to close it.
    if (std == QMessageBox::NoButton)
        std = QMessageBox::Ok;
    box.setStandardButtons(std);
    // Comes after the buttons are set, since only a button already in the box can become the
    // default. None leaves the choice to QMessageBox.
    if (defaultButton != Button::None)
        box.setDefaultButton(toStandard(defaultButton));
    // Norwegian captions on the standard buttons.
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Cancel, "Avbryt"}, {QMessageBox::Yes, "&Ja"},  {QMessageBox::No, "&Nei"},
        {QMessageBox::Abort, "Avbryt"},  {QMessageBox::Retry, "&Prøv igjen"},
        {QMessageBox::Ignore, "&Ignorer"}, {QMessageBox::YesToAll, "Ja til &alle"}};
    // button() gives null for a button the box does not have, so the whole table can be tried on
    // each box. OK is not in it and keeps Qt's caption. The "&" marks the shortcut letter.
    for (const auto &[sb, cap] : captions)
        if (QAbstractButton *btn = box.button(sb))
            btn->setText(QString::fromUtf8(cap));
    usableOverDisabledParent(box);
    return fromStandard(box.exec());
}

bool WidgetPromptService::inputText(const QString &caption, const QString &label, QString &value,
                                    bool password)
{
    bool ok = false;
    const QString v =
        QInputDialog::getText(QApplication::activeWindow(), caption, label,
                              password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    // The caller's text changes only on OK; after a cancel it still holds what it held before.
    if (ok)
        value = v;
    return ok;
}

int WidgetPromptService::execDialog(QDialog &dialog)
{
    usableOverDisabledParent(dialog);
    return dialog.exec();
}

PromptService &prompts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static WidgetPromptService widgets;
    return g_service ? *g_service : widgets;
}

void setPromptService(PromptService *service)
{
    g_service = service;
}

void showMessage(const QString &text)
{
    prompts().message(MessageKind::Plain, text, Button::Ok, Button::Ok, QString());
}

void showInformation(const QString &text)
{
    prompts().message(MessageKind::Information, text, Button::Ok, Button::Ok, QString());
}

void showWarning(const QString &text)
{
    prompts().message(MessageKind::Warning, text, Button::Ok, Button::Ok, QString());
}

void showError(const QString &text)
{
    prompts().message(MessageKind::Error, text, Button::Ok, Button::Ok, QString());
}

bool askYesNo(const QString &text, Button defaultButton)
{
    // Only Yes gives true; No, and a Cancel from a result that fromStandard does not know, both
    // give false.
    return prompts().message(MessageKind::Confirmation, text, Button::Yes | Button::No,
                             defaultButton, QString()) == Button::Yes;
}

Button messageDlg(const QString &text, MessageKind kind, Buttons buttons, Button defaultButton)
{
    return prompts().message(kind, text, buttons, defaultButton, QString());
}

void showException(const std::exception &e)
{
    // Must come before the error text is made: a silent abort is an exception that stops the work
    // without telling the user.
    if (dynamic_cast<const SilentAbort *>(&e))
        return;
    showError(errorText(e));
}

bool guarded(const std::function<void()> &f)
{
    // The order matters: std::exception gives a text to show, and the last handler takes what is
    // left, so that nothing is thrown on into Qt. A silent abort shows nothing but still returns
    // false.
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        showException(e);
    } catch (...) {
        showError(QStringLiteral("Ukjent feil"));
    }
    return false;
}

} // namespace platform
