#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The credentials of outside services in the settings row, kept encrypted, and the
// salted hash of the administrator password.
//
// The key lives outside the database, in "credentials.key" in the installation
// folder: a copy of the database (a backup sent for support, a restored dump) then
// carries no usable secret, while every workstation of the shop that shares the
// installation folder (or gets a copy of the file) reads the same values.
// Created on first use, readable by its owner only.
//
// Nothing here logs, shows or puts a secret into an error text.
namespace Credentials {

// The columns of INNSTILL that hold a secret, as the schema spells them.
const QStringList &SecretColumns();
bool IsSecretColumn(const QString &column);

// The stored form of a secret of `column` (AES-256-GCM, the column name bound in).
// An empty secret stays empty. Raises platform::Error when no key can be had.
QString Encrypt(const QString &column, const QString &clear);
// The clear secret. A value stored in clear by an older installation is returned as
// it stands; an encrypted value that this key cannot open gives no value.
std::optional<QString> Decrypt(const QString &column, const QString &stored);
bool IsEncrypted(const QString &stored);
QString KeyFilePath();

// The administrator password (IN_ADM_PASSORD).
const QString AdminPasswordColumn = QStringLiteral("IN_ADM_PASSORD");
// The password that guards ordering from Autodata (IN_AUTODATA_PASSORD), stored encrypted.
const QString AutodataPasswordColumn = QStringLiteral("IN_AUTODATA_PASSORD");
// A salted PBKDF2-SHA256 hash in one text: "pbkdf2-sha256$<rounds>$<salt>$<hash>".
QString HashAdminPassword(const QString &clear);
bool IsAdminPasswordHash(const QString &stored);
// True when `entered` is the password `stored`: hashed with its salt and compared,
// or, for a value stored in clear by an older installation, compared directly (the
// caller then stores HashAdminPassword(entered)).
bool AdminPasswordMatches(const QString &entered, const QString &stored);

} // namespace Credentials
