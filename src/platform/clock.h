#ifndef MOLVEX_PLATFORM_CLOCK_H
#define MOLVEX_PLATFORM_CLOCK_H

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <functional>

namespace platform {

// The one clock of the program: the shop's wall-clock time in the shop's time zone
// (Europe/Oslo unless set otherwise), whatever the workstation's own zone. The values
// are plain dates and times without a zone, like the database's timestamps, which the
// server writes in the same zone (the session's TimeZone is the shop's).
class ShopClock
{
public:
    static QByteArray defaultZoneId(); // "Europe/Oslo"
    static QTimeZone zone();
    // An unknown zone id keeps the current one and returns false.
    static bool setZone(const QByteArray &ianaId);

    // The shop's current date and time as wall-clock values (marked as local time, the
    // shop's hour and minute).
    static QDateTime now();
    static QDate today();
    static QTime time();

    // The wall clock of an instant in the shop's zone.
    static QDateTime toShopTime(const QDateTime &instant);

    // Tests pin the instant; an empty function goes back to the system clock.
    static void setInstantSource(std::function<QDateTime()> source);
};
} // namespace platform

#endif // MOLVEX_PLATFORM_CLOCK_H
