#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace platform {
class Connection;
}

// Booking and moving appointments without a window: the rows written, the rules of the
// end of the day and of the working time, the move guard, the confirmation of a central
// booking and the booked time of the car's tyre-hotel storage periods. Each command
// writes its appointment and what follows from it in one transaction.
namespace Avtalebok {

// The end minute of an appointment that holds `minutter` working minutes from minute
// `start`: the minutes of the lunch break [lunchStart, lunchSlutt) that fall inside are
// added (0 and 0: no lunch).
int ArbeidstidSlutt(int start, int minutter, int lunchStart, int lunchSlutt);

// The end as stored: when its time of day is not after the start's (a move that would
// end at midnight or on the next day), the start's day at 23:59:59.
QDateTime DagensSlutt(const QDateTime &fra, const QDateTime &til);

// The SMS template with its placeholders filled, every occurrence and in any case:
// "<ordretotal>", "<regnr>", "<klokken>", "<avtaledato>". With `medAlias` also
// "<AA00000>", "<00:00>" and "<00.00.0000>", and "<ukjent>" for time and date when
// there is no appointment (`neste` invalid).
QString FyllAvtaleMal(QString mal, double ordretotal, const QString &regnr, const QDateTime &neste,
                      bool medAlias);

// A new row of the book.
struct NyAvtale
{
    int anId = 0;
    int orId = -1;
    QDateTime fra, til;
    int alarm = 0;
    QString tekst;
    QVariant sms = 0; // null: left empty
    int farge = 16777215;
};
// Takes a number from the counter "AB_ID" and writes the row; returns the number.
int SettInnAvtale(platform::Connection &c, const NyAvtale &a);

// The earliest start of the order's appointments; invalid when it has none.
QDateTime FirstAppointmentOfOrder(platform::Connection &c, int orId);
// The storage periods of the order number are booked at `fra` (recall id -1).
void BookLagringsperioder(platform::Connection &c, int ordrenummer, const QDateTime &fra);
// After a move: the storage period named by the appointment's reservation id, else the
// periods of its order, get the appointment's start and the SMS mark (1 without order,
// 0 with one).
void Lagringsoppfolging(platform::Connection &c, int abId);
// Centrally managed: an unconfirmed booking becomes confirmed by the employee signed in
// at the shop's time.
void ConfirmApp(platform::Connection &c, int abId);

// The move guard. Sets start and end to the appointment's current times. Always true in
// centrally managed mode and without an order or a delivery time; with a delivery time
// only a change of the end (checkStart and the same start) is allowed, otherwise the
// delivery-time message is shown and false returned.
bool CanMoveApp(platform::Connection &c, int abId, bool checkStart, QDateTime &start,
                QDateTime &end, const QDateTime &newStart);

// A drag or resize as written: times, employee, SMS mark and colour, the colour to all
// the order's appointments when `fargeTilAlle`, the end of the day, the storage periods
// and the confirmation, in one transaction.
struct Flytting
{
    int abId = 0;
    int anId = 0;
    QDateTime fra, til;
    int sms = 0;
    int farge = 16777215;
    bool fargeTilAlle = false;
};
void SkrivFlytting(platform::Connection &c, const Flytting &f);

// A pasted appointment: the employee, the start and the same length from there; the end
// of the day, the storage periods and the confirmation. Returns the new start and end
// (invalid when the row is gone).
bool LimInn(platform::Connection &c, int abId, int anId, const QDateTime &fra, QDateTime &nyFra,
            QDateTime &nyTil);
// Moved to `til` keeping its length (whole seconds); then as a paste.
bool FlyttTil(platform::Connection &c, int abId, const QDateTime &til);
// N copies one day after another; their numbers in one draw from the counter.
QList<int> KopierFremover(platform::Connection &c, int abId, int antall);
// A free-text appointment becomes the order's: its text after the order's free text
// (kept by the caller), its order, and the order's storage periods booked at its start.
void KnyttTilOrdre(platform::Connection &c, int abId, int orId, int ordrenummer);
// The text of a free-text appointment; the reminder off.
void SkrivTekst(platform::Connection &c, int abId, const QString &tekst);

// The e-mail address an appointment of the order is offered to: the order's, else the
// vehicle owner's; empty when neither holds an "@".
QString AvtaleEpostadresse(platform::Connection &c, int orId);

} // namespace Avtalebok
