#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class Connection;
class Query;
}

class TOrdreDataModule;

// The service checklist of the current order of OrdreDataModule: the fixed chain
// checklist in the Tovrik mode, a checklist copied from one of the shop's service
// templates otherwise, and the booking of the next service in the appointment book.
namespace ServiceSkjema {

// The installation's checklist query: qryServiceSvendsen in a Tovrik installation,
// qryServicehode in a Standard one, null in any other.
platform::Query *Skjemaquery(TOrdreDataModule &om);

// The order window's "Service skjema" button: reopens the checklist query and gives the
// refusal's text, or an empty text when the window may open. `ingen` is set when the
// installation has no checklist at all (nothing happens then).
QString Kontroller(TOrdreDataModule &om, bool *ingen = nullptr);

// What making the checklist on opening came to.
enum class Opprettet {
    Fantes,   // the order had one (or may not get one): nothing was written
    Ny,       // a checklist was made
    Avbrutt,  // the template choice was cancelled: nothing is left of it
};

// Makes the checklist of the order when it has none and its status is 2; in the Tovrik
// mode a checklist above status 2 becomes read-only. A new template checklist is its head
// and its copied points in one unit of work. `velgMal` asks for the template when the shop
// has two or more and returns its SE_ID, 0 when cancelled.
Opprettet Opprett(TOrdreDataModule &om, const std::function<int()> &velgMal);

// The coming service booking of a car (a service quote, status 0, whose appointment starts
// after now), the earliest one.
struct Serviceavtale
{
    int orId = 0;
    QDateTime fra;
};
std::optional<Serviceavtale> KommendeServiceavtale(platform::Connection &c,
                                                   const QString &regnr);

// Moves the booking to `fra`..`til` in one statement; raises "Serviceavtalen er endret av
// en annen bruker." when it has been moved or deleted since it was read.
void FlyttServiceavtale(platform::Connection &c, const Serviceavtale &avtale,
                        const QDateTime &fra, const QDateTime &til);

// After a next-service date was chosen: the notice when the customer wants no call-in,
// otherwise (when confirmed) a service quote with an appointment from `dato` to one hour
// later, or the car's coming booking moved there. True when a booking was made or moved.
bool NesteService(TOrdreDataModule &om, const QDateTime &dato);

} // namespace ServiceSkjema
