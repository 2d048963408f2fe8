#pragma once

#include <QByteArray>
#include <QString>

// The maker's signature: the public key built into the program (resources/update-key.pem)
// and the check of a detached signature by it. Everything the program takes from the
// maker's file server and uses (the program update, the standard print forms and
// reports) is checked here first.
namespace Signatur {

// Whether `signatureFile` holds a valid signature of `file` by the maker's key. Anything
// missing or unreadable counts as invalid; `reason` gets why, in Norwegian.
bool VerifySignature(const QString &file, const QString &signatureFile, QString *reason = nullptr);
// The same for data in memory.
bool VerifyData(const QByteArray &content, const QByteArray &signature, QString *reason = nullptr);

// For tests: the public key (PEM) that takes the built-in key's place; empty restores it.
void SetPublicKeyForTests(const QByteArray &pem);

} // namespace Signatur
