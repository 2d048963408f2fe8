#ifndef MOLVEX_PLATFORM_PROMPT_H
#define MOLVEX_PLATFORM_PROMPT_H

#include <QFlags>
#include <QString>
#include <exception>
#include <functional>

class QDialog;
class QWidget;

namespace platform {

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

enum class Button {
    None = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    All = 0x80,
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

// Every message box, question, small input and modal dialog of the system goes
// through this one service, so that tests can answer them and read the exact texts.
class PromptService
{
public:
    virtual ~PromptService();
    virtual Button message(MessageKind kind, const QString &text, Buttons buttons,
                           Button defaultButton, const QString &caption) = 0;
    // A one-line input ("InputQuery"); false when cancelled.
    virtual bool inputText(const QString &caption, const QString &label, QString &value,
                           bool password) = 0;
    // Shows a modal dialog and returns its result (QDialog::Accepted / Rejected).
    virtual int execDialog(QDialog &dialog) = 0;
};

// The message-box implementation used by the program.
class WidgetPromptService : public PromptService
{
public:
    Button message(MessageKind kind, const QString &text, Buttons buttons, Button defaultButton,
                   const QString &caption) override;
    bool inputText(const QString &caption, const QString &label, QString &value,
                   bool password) override;
    int execDialog(QDialog &dialog) override;
};

PromptService &prompts();
// Installs a service (not owned); nullptr restores the message boxes.
void setPromptService(PromptService *service);

// The shorthands the system uses.
void showMessage(const QString &text);                         // plain box, OK
void showInformation(const QString &text);                     // information, OK
void showWarning(const QString &text);                         // warning, OK
void showError(const QString &text);                           // error, OK
bool askYesNo(const QString &text, Button defaultButton = Button::Yes); // confirmation
Button messageDlg(const QString &text, MessageKind kind, Buttons buttons,
                  Button defaultButton = Button::None);
// Shows an exception as the application shows errors; a silent abort shows nothing.
void showException(const std::exception &e);

// Runs `f` and shows whatever it raises; for every entry from Qt into our code.
// Returns false when something was raised.
bool guarded(const std::function<void()> &f);

} // namespace platform

#endif // MOLVEX_PLATFORM_PROMPT_H
