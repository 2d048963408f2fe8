#pragma once

#include "platform/prompt.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

// Answers the system's messages and questions from a script and records every text
// shown. Installed for its lifetime; the message boxes come back when it goes.
class ScriptedPrompt : public platform::PromptService
{
public:
    struct Shown
    {
        platform::MessageKind kind;
        QString text;
        platform::Buttons buttons;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // Answers for the next questions, in order; without one, the default button
    // (or OK, or the first button offered) answers.
    void answer(platform::Button b) { m_answers << b; }
    void answerInput(const QString &value, bool ok = true) { m_inputs << qMakePair(value, ok); }
    // A modal dialog of this objectName is handed to `handler`, which returns its result.
    void onDialog(const QString &objectName, std::function<int(class QDialog &)> handler)
    {
        m_dialogs[objectName] = std::move(handler);
    }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); m_answers.clear(); m_inputs.clear(); }

    platform::Button message(platform::MessageKind kind, const QString &text,
                             platform::Buttons buttons, platform::Button defaultButton,
                             const QString &caption) override;
    bool inputText(const QString &caption, const QString &label, QString &value,
                   bool password) override;
    int execDialog(QDialog &dialog) override;

private:
    QList<Shown> m_shown;
    QList<platform::Button> m_answers;
    QList<QPair<QString, bool>> m_inputs;
    QMap<QString, std::function<int(QDialog &)>> m_dialogs;
};

} // namespace testsupport
