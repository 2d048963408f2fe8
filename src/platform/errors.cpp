#include "errors.h"

namespace platform {

void abortSilently()
{
    throw SilentAbort();
}

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

DatabaseError::DatabaseError(QString message, QString code, QString serverText, int number)
    : Error(std::move(message)), m_code(std::move(code)), m_serverText(std::move(serverText)),
      m_number(number)
{
}

QString errorText(const std::exception &e)
{
    if (auto *err = dynamic_cast<const Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

} // namespace platform
