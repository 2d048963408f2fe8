/*
 * Reads answers as ASCII, logs without raising and finds an exception's text, for clients that
 * must carry on after a failure.
 */
#include "JsonTjeneste.h"

#include "shared/ErrorLog.h"
#include "platform/errors.h"

namespace jsontjeneste {

QByteArray somAscii(const QByteArray &body)
{
    const QString t = QString::fromUtf8(body);
    QByteArray a;
    a.reserve(t.size());
    // Works on UTF-16 units, so a character outside the basic plane, such as an emoji, becomes two
    // question marks.
    for (QChar c : t)
        a += c.unicode() < 128 ? char(c.unicode()) : '?';
    return a;
}

void logg(const QString &tekst)
{
    try {
        ErrorLog::write(tekst);
    } catch (const std::exception &) {
    }
}

QString feiltekst(const std::exception &e)
{
    if (const auto *p = dynamic_cast<const platform::Error *>(&e))
        return p->message();
    return QString::fromUtf8(e.what());
}

} // namespace jsontjeneste
