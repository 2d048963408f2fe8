/*
 * Carries failures as exceptions and sorts failed connects by SQLSTATE or, failing that, by the
 * server's English wording.
 */
#include "errors.h"

namespace platform {

void abortSilently()
{
    throw SilentAbort();
}

// The UTF-8 copy is made from m_message, since `message` has been moved from by then; this needs
// m_message declared before m_utf8. what() points into that copy.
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
    // Other exceptions have only what(), read here as UTF-8.
    return QString::fromUtf8(e.what());
}

// A failed open carries no SQLSTATE through the driver, so the server's message
// (lc_messages=C) decides where the code is missing.
ConnectFailure classifyConnectFailure(const DatabaseError &e)
{
    const QString code = e.code();
    // Both texts are searched, since either may hold the server's wording.
    const QString text = e.serverText() + QLatin1Char('\n') + e.message();
    if (code == QLatin1String("3D000") ||
        (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist"))))
        return ConnectFailure::DatabaseMissing;
    // "does not exist" also ends the message for a missing database, so the word before the quote
    // decides: role "x" does not exist, without a code, passes the first test and gives
    // LoginRefused here.
    if (code == QLatin1String("28P01") || code == QLatin1String("28000") ||
        text.contains(QLatin1String("password authentication failed for user")) ||
        text.contains(QLatin1String("Peer authentication failed for user")) ||
        text.contains(QLatin1String("no password supplied")) ||
        (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist"))))
        return ConnectFailure::LoginRefused;
    if (code == QLatin1String("42501") || text.contains(QLatin1String("no pg_hba.conf entry")) ||
        text.contains(QLatin1String("permission denied for database")))
        return ConnectFailure::NoAccess;
    return ConnectFailure::Other;
}

} // namespace platform
