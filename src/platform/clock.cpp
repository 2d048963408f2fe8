/*
 * Gives the current time as the shop's wall clock shows it, whatever zone the workstation is set
 * to. now() takes an instant from the set source, or else the system's UTC clock, and toShopTime()
 * moves it to the chosen zone. Zone and source share one state behind a mutex.
 */
#include "clock.h"

#include <QMutex>

namespace platform {

namespace {

struct State
{
    QMutex mutex;
    QTimeZone zone{ShopClock::defaultZoneId()};
    std::function<QDateTime()> source;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

QByteArray ShopClock::defaultZoneId()
{
    return QByteArrayLiteral("Europe/Oslo");
}

QTimeZone ShopClock::zone()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.zone;
}

bool ShopClock::setZone(const QByteArray &ianaId)
{
    const QTimeZone z(ianaId);
    // An unknown id leaves the zone in force unchanged.
    if (!z.isValid())
        return false;
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.zone = z;
    return true;
}

void ShopClock::setInstantSource(std::function<QDateTime()> source)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.source = std::move(source);
}

QDateTime ShopClock::toShopTime(const QDateTime &instant)
{
    // The date can change too: 22:30 UTC on 1 July is 00:30 on 2 July in Oslo.
    const QDateTime there = instant.toTimeZone(zone());
    // Wall-clock values are marked as local time, as the database's timestamps do when read.
    return QDateTime(there.date(), there.time());
}

QDateTime ShopClock::now()
{
    // Copied under the lock but called after its release, since toShopTime() takes the same
    // non-recursive mutex through zone().
    std::function<QDateTime()> source;
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        source = s.source;
    }
    return toShopTime(source ? source() : QDateTime::currentDateTimeUtc());
}

// today() and time() each read the clock anew; use one now() when both must match across midnight.
QDate ShopClock::today()
{
    return now().date();
}

QTime ShopClock::time()
{
    return now().time();
}

} // namespace platform
