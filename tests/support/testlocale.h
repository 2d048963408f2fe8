#pragma once

#include <QLocale>
#include <QtGlobal>
#include <ctime>

namespace testsupport {

// Norwegian number and date formats, as the shop's workstations have them.
inline void useNorwegianLocale()
{
    QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
}

// The workstation keeps the shop's time, as the server does: dates written and compared
// by a test are the shop's local dates. Call before anything reads the clock.
inline void useShopTime()
{
    qputenv("TZ", "Europe/Oslo");
    tzset();
}

// Both of the above, for a test program's initTestCase().
inline void useNorwegianShop()
{
    useShopTime();
    useNorwegianLocale();
}

} // namespace testsupport
