#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {
class Connection;
}

// Norwegian public holidays as the appointment book and the tyre hotel count them:
// Maundy Thursday, Good Friday, Easter Sunday and Monday, Ascension Day, Whit Sunday and
// Monday, and 1 January, 1 May, 17 May, 24, 25, 26 and 31 December.
namespace Helligdager {

// Easter Sunday of the Gregorian calendar.
QDate Easter(int Year);

// True when TDat falls on a holiday. The Easter-based days match only a date without a
// time of day; the fixed days match whatever the time.
bool MatchesToday(const QDateTime &TDat);

// The holidays from d up to and including d + 365.
QList<QDate> HelligdagerFra(const QDate &d);

// Blocks the holidays from d to d + 365 for every tyre-hotel resource that has not left:
// one row of deviating working time (00:00 to 00:00, closed all day) per employee and
// holiday, never a second one. Two workstations starting at the same time wait for each
// other on an advisory lock, so neither adds a row the other has just added.
void LeggInnHelligdagerForDekkhotell(platform::Connection &db, const QDate &d);

} // namespace Helligdager
