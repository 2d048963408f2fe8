#include "orders/EksportFil.h"

#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QLocale>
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
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

void Skriv(const QString &fil, const QStringList &linjer)
{
    QStringEncoder enc("windows-1252");
    QByteArray data;
    for (const QString &l : linjer) {
        data += enc.encode(l);
        data += "\r\n";
    }
    QFile f(fil);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() ||
        !f.flush())
        throw platform::Error(QStringLiteral("Kan ikke skrive filen %1: %2")
                                  .arg(QDir::toNativeSeparators(fil), f.errorString()));
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw platform::Error(QStringLiteral("Kan ikke skrive filen %1: %2")
                                  .arg(QDir::toNativeSeparators(fil), f.errorString()));
}

QDateTime Periodeslutt()
{
    QDateTime t = platform::ShopClock::now();
    QSqlQuery q =
        Maindatamodule->dbMain->exec(QStringLiteral("select statement_timestamp()::timestamp"));
    if (q.next()) {
        const QDateTime server = q.value(0).toDateTime();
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
