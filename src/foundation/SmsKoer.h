#pragma once

#include <QString>
#include <memory>

namespace platform {
class Connection;
class Query;
} // namespace platform

// The reminder queues of Maindatamodule (qryNesteAvtaleSms, qryNesteDekkhotellSms,
// qryNesteServiceSMS) on a connection of the caller's, for a reminder runner of its own.
enum class SmsKo { Avtale, Dekkhotell, Service };

// A new, unopened queue; parameter nu as on the module's own.
std::unique_ptr<platform::Query> LagSmsKo(SmsKo ko, platform::Connection *c);
// Puts a claimed reminder back in its queue; false when it is pending already or gone.
bool FrigiSmsPaaminnelse(platform::Connection &c, SmsKo ko, int id);

// The next number of a shop counter (LEDIGID) on `c`, as TMaindatamodule::GetID gives it
// outside centrally managed mode.
int NesteLedigId(platform::Connection &c, const QString &sName, const QString &sDisplayname);
// A block of nAntall consecutive numbers of the counter; returns the first.
int NesteLedigIder(platform::Connection &c, const QString &sName, const QString &sDisplayname,
                   int nAntall);
