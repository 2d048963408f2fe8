/*
 * Works out the Norwegian holidays and books them as closed days for the tyre-hotel staff. Control
 * runs one way: the booking asks for a list of dates, the list tests day by day, and the test
 * computes Easter for the year of the day at hand, so a span across New Year is handled. Nothing
 * is kept between calls.
 */
#include "Helligdager.h"

#include "platform/connection.h"

#include <QStringList>

namespace Helligdager {

namespace {

// Any fixed key shared by every workstation of the shop database.
constexpr qint64 kLaasNokkel = 0x4d6f6c48656c6c; // "MolHell"

} // namespace

QDate Easter(int Year)
{
    const int a = Year % 19 + 1;
    const int b = Year / 100;
    const int c = (8 * b + 88) / 25;
    // For 2024: a = 11, b = 20, c = 9 and f = 115 % 30 = 25, so the full moon falls on 25 March, a
    // Monday. The weekday is then 2, and 8 - 2 = 6 days later is 31 March.
    const int f = (c + b / 4 + 11 * a - b) % 30;
    QDate fullmoon = QDate(Year, 4, 19).addDays(-f);
    if (fullmoon == QDate(Year, 4, 19))
        fullmoon = QDate(Year, 4, 18);
    else if (fullmoon == QDate(Year, 4, 18) && a > 11)
        fullmoon = QDate(Year, 4, 17);
    // The weekday number counts Sunday as 1; Qt counts Monday as 1 and Sunday as 7.
    const int weekday = fullmoon.dayOfWeek() % 7 + 1;
    // A full moon on a Sunday has weekday 1 and moves a whole week on, never to the same day.
    return fullmoon.addDays(8 - weekday);
}

bool MatchesToday(const QDateTime &TDat)
{
    const QDate day = TDat.date();
    const QDate easter = Easter(day.year());
    if (TDat.time() == QTime(0, 0)) {
        for (const int k : {-3, -2, 0, 1, 39, 49, 50}) {
            if (day == easter.addDays(k))
                return true;
        }
    }
    const QString ddmm = day.toString(QStringLiteral("dd.MM"));
    for (const char *fast : {"01.01", "01.05", "17.05", "24.12", "25.12", "26.12", "31.12"}) {
        if (ddmm == QLatin1String(fast))
            return true;
    }
    return false;
}

QList<QDate> HelligdagerFra(const QDate &d)
{
    QList<QDate> days;
    // Both ends count, so a fixed holiday can occur twice: from 1 January 2025 the span ends on 1
    // January 2026.
    for (QDate t = d; t <= d.addDays(365); t = t.addDays(1)) {
        if (MatchesToday(QDateTime(t, QTime(0, 0))))
            days << t;
    }
    return days;
}

void LeggInnHelligdagerForDekkhotell(platform::Connection &db, const QDate &d)
{
    QStringList days;
    for (const QDate &t : HelligdagerFra(d))
        days << t.toString(QStringLiteral("yyyy-MM-dd"));
    if (days.isEmpty())
        return;
    platform::Transaction tr(db);
    // The lock belongs to the transaction and must be taken before the insert looks for existing
    // rows.
    db.exec(QStringLiteral("select pg_advisory_xact_lock(:k)"), {{QStringLiteral("k"), kLaasNokkel}});
    // A statement started after the lock sees every row the other workstation committed.
    db.exec(QStringLiteral(
                "insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) "
                "select a.an_id, h.dag, h.dag "
                "from ansatt a cross join unnest(:dager::date[]) as h(dag) "
                "where a.an_dekkhotell_ressurs = 1 and a.an_sluttet = 0 "
                "and not exists (select 1 from avvikendearbeidstid x "
                "where x.aat_an_id = a.an_id and x.aat_tid_fra = h.dag)"),
            {{QStringLiteral("dager"),
              QStringLiteral("{%1}").arg(days.join(QLatin1Char(',')))}});
    tr.commit();
}

} // namespace Helligdager
