#pragma once

#include <QString>
#include <functional>

namespace platform {

// Values that must never be written anywhere in the clear (passwords, tokens). The
// platform layer hands each secret it is given to a sink that the program start sets:
// the error log, which masks them. Without a sink, secrets are only dropped.
using SecretSink = std::function<void(const QString &value)>;

void setSecretSink(SecretSink sink);

// Tells the sink of a secret; empty values are ignored. Safe from any thread.
void registerSecret(const QString &value);

} // namespace platform
