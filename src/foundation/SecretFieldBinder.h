#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
namespace platform {
class DataSource;
class FieldBinder;
} // namespace platform

// The passwords the employees keep for the suppliers' web shops, stored encrypted in
// their rows like the settings row's credentials (the column name bound in).
namespace Credentials {
const QStringList &EmployeeSecretColumns();
// The clear value of such a column; empty when it cannot be opened.
QString EmployeeSecret(const QString &column, const QVariant &stored);
} // namespace Credentials

// Ties a masked line edit to a column that holds an encrypted secret: the editor shows
// the clear value (echo mode decides whether it is seen) and what is typed is stored
// encrypted. Owned by the editor.
platform::FieldBinder *bindSecretLineEdit(QLineEdit *edit, platform::DataSource *source,
                                          const QString &fieldName);
