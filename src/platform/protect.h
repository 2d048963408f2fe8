#pragma once

#include <QString>

namespace platform {

// Protection of a secret kept in the per-user settings (the stored login's password).
// In the keyring where one answers; otherwise encrypted (AES-256-GCM) with a key in a
// file that only the user can read. A value of an older installation in clear text
// is recognised and read as it stands.
namespace protect {

// The text to store in the settings. `slot` names the secret in the keyring.
QString protectSecret(const QString &slot, const QString &clear);
// The clear secret from the stored text; a value in clear is returned unchanged.
QString unprotectSecret(const QString &slot, const QString &stored);
// True when `stored` is a protected form (so that a clear value can be rewritten).
bool isProtected(const QString &stored);
// The key file (created on first use with mode 0600).
QString keyFilePath();

} // namespace protect
} // namespace platform
