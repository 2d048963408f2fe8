#ifndef MOLVEX_PLATFORM_ERRORS_H
#define MOLVEX_PLATFORM_ERRORS_H

#include <QString>
#include <exception>
#include <string>

namespace platform {

// Raised where the user has already been told, or has cancelled: ends the
// operation and shows nothing.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

[[noreturn]] void abortSilently();

// An operation that cannot go on, with its Norwegian message for the user.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A failure reported by the database server. `code()` is the SQLSTATE (our own
// trigger refusals use codes such as "M3002"); `number()` is the error number the
// system knows the refusal by (30002 …), 0 when the server gave none.
class DatabaseError : public Error
{
public:
    DatabaseError(QString message, QString code, QString serverText, int number = 0);
    const QString &code() const noexcept { return m_code; }
    const QString &serverText() const noexcept { return m_serverText; }
    int number() const noexcept { return m_number; }

private:
    QString m_code;
    QString m_serverText;
    int m_number;
};

// Text of any exception, as it is shown to the user.
QString errorText(const std::exception &e);

// Why opening a connection failed, as far as the caller needs to tell: the database is
// not there, the login was refused (wrong or unknown user, no password), or the server
// lets this login nowhere near that database (no entry in its access rules, no CONNECT).
enum class ConnectFailure { DatabaseMissing, LoginRefused, NoAccess, Other };
ConnectFailure classifyConnectFailure(const DatabaseError &e);

} // namespace platform

#endif // MOLVEX_PLATFORM_ERRORS_H
