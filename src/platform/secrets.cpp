/*
 * Keeps one process-wide sink for secrets behind a mutex that stays locked while the sink runs, so
 * a sink must not call registerSecret() itself.
 */
#include "secrets.h"

#include <mutex>

namespace platform {

namespace {

std::mutex sinkMutex;

SecretSink &sink()
{
    static SecretSink s;
    return s;
}

} // namespace

void setSecretSink(SecretSink s)
{
    std::lock_guard lock(sinkMutex);
    sink() = std::move(s);
}

void registerSecret(const QString &value)
{
    if (value.isEmpty())
        return;
    std::lock_guard lock(sinkMutex);
    if (sink())
        sink()(value);
}

} // namespace platform
