/*
 * Keeps the throw out of the template, so that Nullable.h needs no platform/errors.h.
 */
#include "payments/gateway/Nullable.h"

#include "platform/errors.h"

namespace apimodel {

void throwNoValue()
{
    throw platform::Error(QStringLiteral("Invalid operation, TNullable type has no value"));
}

} // namespace apimodel
