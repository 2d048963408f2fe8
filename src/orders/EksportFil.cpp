/*
 * Holds the shared steps for writing text files: formatting amounts and fields, encoding the text
 * and writing lines that take effect at commit. Skriv passes its lines through a Linjeskriver,
 * which encodes text with Koder and ends in one commit. Periodeslutt and LagreTidspunkt handle the
 * period through the database connection of Maindatamodule, which must exist when they are called.
 */
#include "orders/EksportFil.h"

#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <cmath>

namespace EksportFil {

QString Belop(double v, QChar desimaltegn)
{
    double r = std::round(v * 100.0) / 100.0;
    if (r == 0.0)
        r = 0.0; // no "-0.00"
    QString s = QString::number(r, 'f', 2);
    s.replace(QLatin1Char('.'), desimaltegn);
    return s;
}

QChar Desimaltegn()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QLatin1Char(',') : p.at(0);
}

QString Felt(const QString &s, QChar skilletegn, QChar erstatning)
{
    QString t = s;
    t.replace(skilletegn, erstatning);
    // The pair is replaced before the single characters, so one Windows line break becomes one
    // blank and not two.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

void Skriv(const QString &fil, const QStringList &linjer)
{
    Linjeskriver w(fil);
    // If a line fails, the exception skips the commit and the writer's destructor drops the new
    // file.
    for (const QString &l : linjer)
        w.Linje(l);
    w.commit();
}

QByteArray Koder(const QString &tekst, Kodetabell tabell)
{
    // Single-byte code pages map each character on its own, so the table is filled as
    // characters are met.
    thread_local QHash<char16_t, char> tabeller[2];
    QHash<char16_t, char> &t = tabeller[tabell == Kodetabell::Oem850 ? 1 : 0];
    QByteArray ut;
    ut.reserve(tekst.size());
    for (const QChar c : tekst) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            ut += char(u);
            continue;
        }
        auto it = t.constFind(u);
        if (it == t.cend()) {
            char b = '?';
            if (!c.isSurrogate()) {
                QStringEncoder enc(tabell == Kodetabell::Oem850 ? "IBM850" : "windows-1252");
                const QByteArray e = enc.encode(QString(c));
                if (!enc.hasError() && e.size() == 1 && e != "?")
                    b = e.at(0);
            }
            it = t.insert(u, b);
        }
        ut += *it;
    }
    return ut;
}

Linjeskriver::Linjeskriver(const QString &fil, Kodetabell tabell)
    : m_fil(fil), m_tabell(tabell), m_f(std::make_unique<QSaveFile>(fil))
{
    if (!m_f->open(QIODevice::WriteOnly))
        feil();
}

Linjeskriver::~Linjeskriver()
{
    // After a successful commit the file is closed, so this acts on a writer that was dropped
    // early.
    if (m_f && m_f->isOpen())
        m_f->cancelWriting();
}

void Linjeskriver::Linje(const QString &linje)
{
    Linje(Koder(linje, m_tabell));
}

void Linjeskriver::Linje(const QByteArray &linje)
{
    const QByteArray data = linje + QByteArrayLiteral("\r\n");
    if (!m_f->isOpen() || m_f->write(data) != data.size())
        feil();
    // Counted after the whole line was accepted; a failed write raises before this.
    ++m_linjer;
}

void Linjeskriver::commit()
{
    if (!m_f->commit())
        feil();
}

void Linjeskriver::feil() const
{
    throw platform::Error(QStringLiteral("Kan ikke skrive filen %1: %2")
                              .arg(QDir::toNativeSeparators(m_fil), m_f->errorString()));
}

QDateTime Periodeslutt()
{
    QDateTime t = platform::ShopClock::now();
    QSqlQuery q =
        Maindatamodule->dbMain->exec(QStringLiteral("select statement_timestamp()::timestamp"));
    if (q.next()) {
        const QDateTime server = q.value(0).toDateTime();
        // The earlier clock wins: shop 10:05 and server 10:03 give 10:03. Without a valid server
        // time the shop's stands.
        if (server.isValid() && server < t)
            t = server;
    }
    return t;
}

void LagreTidspunkt(const char *kolonne, const QDateTime &t)
{
    // The column name is the program's own, never input.
    Maindatamodule->dbMain->exec(
        QStringLiteral("update innstill set %1 = :t").arg(QString::fromLatin1(kolonne)),
        {{QStringLiteral("t"), t}});
    Maindatamodule->LesInnstill();
}

} // namespace EksportFil
