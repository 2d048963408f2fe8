/*
 * Turns a message into one masked line and appends it to the log file, which is opened anew for
 * each entry. Masking works in two ways: by pattern, for pairs and URLs, and by value, for the
 * secrets known at that moment. One mutex guards both the list of registered secrets and the
 * writing of the file, and it is not recursive, so a line must be formatted before the lock for
 * writing is taken.
 */
#include "ErrorLog.h"

#include "foundation/Maindatamodule.h"
#include "foundation/Hovedvindu.h"
#include "shared/BUSpekApi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/installation.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

QMutex &logMutex()
{
    static QMutex m;
    return m;
}

// To be touched only while logMutex is held.
QStringList &secrets()
{
    static QStringList s;
    return s;
}

const QString Mask = QStringLiteral("****");

} // namespace

QString ErrorLog::fileName()
{
    return platform::installationPath(QStringLiteral("errorlog.txt"));
}

QString ErrorLog::formatLine(const QDateTime &at, const QString &message)
{
    return at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" - ") +
           sanitize(message);
}

QString ErrorLog::sanitize(const QString &message)
{
    QString s = message;
    // The pair goes first, so that a Windows line end becomes one blank and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));

    // Key-value pairs of connection strings, URLs and settings dumps.
    static const QRegularExpression pair(
        QStringLiteral("\\b(password|passwd|pwd|passord|pass|secret|token|apikey|api_key)"
                       "(\\s*[=:]\\s*)(\"[^\"]*\"|'[^']*'|[^\\s;&,]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // The key and separator stay, the value goes: "pwd=abc;db=x" becomes "pwd=****;db=x". A quoted
    // value is masked up to its closing quote, blanks included.
    s.replace(pair, QStringLiteral("\\1\\2") + Mask);
    // user:password@host in URLs.
    static const QRegularExpression userinfo(QStringLiteral("(://[^/\\s:@]+):[^@\\s/]+@"));
    s.replace(userinfo, QStringLiteral("\\1:") + Mask + QLatin1Char('@'));

    // The secrets the program holds in clear while it runs.
    QStringList known;
    if (Maindatamodule)
        known << Maindatamodule->sPassword;
    // The services' passwords and tokens are registered as their clients read them; the
    // inspection token's signature is asked of its client, since it may be replaced.
    if (const std::shared_ptr<BUSSecurityToken2> bus = buspek::Token(); bus && bus->Signature)
        known << *bus->Signature;
    // These values did not pass registerSecret, so its length limit is repeated here. An empty one
    // would match at every position of the text.
    known.removeIf([](const QString &v) { return v.size() < 3; });
    QMutexLocker lock(&logMutex());
    known << secrets();
    // Longest first, so that a secret containing another is masked whole.
    std::sort(known.begin(), known.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // With "abc" and "abcdef" known, "abcdef" becomes "****"; the shorter one first would leave
    // "****def".
    for (const QString &secret : std::as_const(known))
        s.replace(secret, Mask);
    return s;
}

void ErrorLog::write(const QString &message)
{
    write(message, platform::ShopClock::now());
}

void ErrorLog::write(const QString &message, const QDateTime &at)
{
    // Formatted before locking: sanitize takes the same mutex, and locking it twice in one thread
    // would deadlock.
    const QByteArray line = (formatLine(at, message) + QLatin1Char('\n')).toUtf8();
    QMutexLocker lock(&logMutex());
    QFile f(fileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw platform::Error(
            QStringLiteral("Kan ikke åpne feilloggen %1: %2").arg(f.fileName(), f.errorString()));
    // The write may only fill the buffer, so a full disk can show first at the flush.
    if (f.write(line) != line.size() || !f.flush())
        throw platform::Error(QStringLiteral("Kan ikke skrive til feilloggen %1: %2")
                                  .arg(f.fileName(), f.errorString()));
}

void ErrorLog::registerSecret(const QString &value)
{
    if (value.size() < 3)
        return;
    QMutexLocker lock(&logMutex());
    if (!secrets().contains(value))
        secrets().append(value);
}

// Forgets the registered values only; sanitize still looks up the SQL password and the token
// signature itself.
void ErrorLog::clearSecrets()
{
    QMutexLocker lock(&logMutex());
    secrets().clear();
}
