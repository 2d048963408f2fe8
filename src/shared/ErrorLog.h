#pragma once

#include <QDateTime>
#include <QString>

// The program's error log, "errorlog.txt" in the installation folder: one line per
// entry, "dd.mm.yyyy hh:nn:ss - text". Any subsystem may write to it.
//
// No secret reaches the file: values registered as secrets (the SQL password, proxy
// and service passwords once read) are masked wherever they occur, as are the values
// of "password=…"-style pairs of connection strings and URLs. Line breaks of a message
// become blanks, so that an entry stays one line.
class ErrorLog
{
public:
    static QString fileName();
    // The line written for `message` at `at` (without the line end).
    static QString formatLine(const QDateTime &at, const QString &message);
    // The message as it is written: secrets masked, one line.
    static QString sanitize(const QString &message);

    // Appends one line; the file is created when missing and closed on every way out.
    // A failure to open or write raises platform::Error.
    static void write(const QString &message);
    static void write(const QString &message, const QDateTime &at);

    // A clear value that must never appear in the log (values shorter than 3 characters
    // are not masked, lest every "a" of a message go).
    static void registerSecret(const QString &value);
    static void clearSecrets();
};
