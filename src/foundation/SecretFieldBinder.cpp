/*
 * Lets a line edit show and change a column whose stored value is encrypted. Loading goes through
 * show, which decrypts the field's value into the editor; leaving the editor commits, and read
 * supplies the newly encrypted text. The upper-case column name goes into both directions, so a
 * value opens only under the column it was encrypted for.
 */
#include "SecretFieldBinder.h"

#include "Credentials.h"
#include "platform/data/field.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"

#include <QLineEdit>

namespace Credentials {

const QStringList &EmployeeSecretColumns()
{
    static const QStringList columns = {QStringLiteral("AN_NBK_PASSORD"),
                                        QStringLiteral("AN_ROMNES_PASSORD"),
                                        QStringLiteral("AN_MECA_PASSORD"),
                                        QStringLiteral("AN_NDS_PASSORD")};
    return columns;
}

QString EmployeeSecret(const QString &column, const QVariant &stored)
{
    // NULL and a value that cannot be decrypted both come out as an empty string, so callers
    // cannot tell them apart.
    if (stored.isNull())
        return QString();
    return Decrypt(column.toUpper(), stored.toString()).value_or(QString());
}

} // namespace Credentials

namespace {

class SecretBinder : public platform::FieldBinder
{
public:
    SecretBinder(QLineEdit *e, platform::DataSource *s, const QString &n)
        : FieldBinder(e, s, n), m_edit(e), m_column(n.toUpper())
    {
        // textEdited fires only for the user's typing, not for setText, so filling the editor in
        // show does not count as an edit.
        connect(e, &QLineEdit::textEdited, this, [this] { userEdited(); });
        connect(e, &QLineEdit::editingFinished, this, [this] { commit(); });
        // Called here and not in the base constructor, where the override of show would not yet be
        // in effect.
        refresh();
    }

protected:
    void show(platform::Field *f) override
    {
        m_edit->setText(f ? Credentials::EmployeeSecret(m_column, f->value()) : QString());
        m_edit->setReadOnly(f && f->isReadOnly());
    }
    // Without a key nothing is stored: the stored value stays and the user is told.
    QVariant read() const override
    {
        try {
            return Credentials::Encrypt(m_column, m_edit->text());
        } catch (const platform::Error &e) {
            platform::showError(e.message());
        }
        platform::Field *f = field();
        return f ? f->value() : QVariant();
    }

private:
    QLineEdit *m_edit;
    QString m_column;
};

} // namespace

platform::FieldBinder *bindSecretLineEdit(QLineEdit *edit, platform::DataSource *source,
                                          const QString &fieldName)
{
    return new SecretBinder(edit, source, fieldName);
}
