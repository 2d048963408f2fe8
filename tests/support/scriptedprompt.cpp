/*
 * Takes the place of the prompt service so that no window opens: each call uses up the next
 * scripted reply or falls back to a fixed one. Messages and input questions are recorded before
 * they are answered; dialogs are not recorded.
 */
#include "scriptedprompt.h"

#include <QDialog>

namespace testsupport {

ScriptedPrompt::ScriptedPrompt()
{
    platform::setPromptService(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    platform::setPromptService(nullptr);
}

QStringList ScriptedPrompt::texts() const
{
    QStringList t;
    for (const auto &s : m_shown)
        t << s.text;
    return t;
}

platform::Button ScriptedPrompt::message(platform::MessageKind kind, const QString &text,
                                         platform::Buttons buttons, platform::Button defaultButton,
                                         const QString &)
{
    m_shown.append({kind, text, buttons});
    // A scripted answer is returned even when its button is not among those offered.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (defaultButton != platform::Button::None)
        return defaultButton;
    if (buttons.testFlag(platform::Button::Ok) || buttons == platform::Buttons())
        return platform::Button::Ok;
    // Yes and No offered without a default gives Yes.
    for (auto b : {platform::Button::Yes, platform::Button::No, platform::Button::Cancel})
        if (buttons.testFlag(b))
            return b;
    return platform::Button::Ok;
}

bool ScriptedPrompt::inputText(const QString &, const QString &label, QString &value, bool)
{
    m_shown.append({platform::MessageKind::Plain, label, platform::Button::Ok});
    if (m_inputs.isEmpty())
        return false;
    const auto [v, ok] = m_inputs.takeFirst();
    // A cancelled or unscripted input leaves the caller's value as it was.
    if (ok)
        value = v;
    return ok;
}

int ScriptedPrompt::execDialog(QDialog &dialog)
{
    // Handlers are kept by clear() and serve repeated openings.
    auto it = m_dialogs.find(dialog.objectName());
    if (it == m_dialogs.end())
        return QDialog::Rejected;
    return it.value()(dialog);
}

} // namespace testsupport
