#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class Connection;
}

// The commands on one appointment or one employee without a window: the colour, the
// reminder switch, the deletion with its order, the recall deletion, the absence days,
// the planner's print title and the selections of the day's work orders and tyre-hotel
// documents. Every command that writes more than one row writes them in one transaction.
namespace Avtalebok {

// The colour C on the appointment, or on every appointment of its order.
void SettFarge(platform::Connection &c, int abId, int farge, bool heleOrdren);
// The SMS template of colour C (AF_SMS), empty when it has none.
QString FargeSms(platform::Connection &c, int farge);
// The first start of the order's appointments after `etter`; invalid when none.
QDateTime NesteAvtale(platform::Connection &c, int orId, const QDateTime &etter);

// The reminder on (AB_SMS and AB_ALARM 1) or off (both 0); a row whose AB_ALARM is 2 is
// left as it is.
void SettSmsVarsling(platform::Connection &c, int abId, bool paa);

// One deletion as the questions decided it.
struct Sletting
{
    int abId = 0;
    int orId = -1;
    int ordrenummer = 0; // 0: the appointment has no order number
    QString tekst;       // the appointment's text (its reservation id)
    bool alleOrdrensAvtaler = false;
    bool slettOrdre = false; // the order gets status 6
};
// The storage periods released, the order's appointments, the order's status and the
// appointment itself, in one transaction: a refused statement leaves all of them.
void SlettAvtale(platform::Connection &c, const Sletting &s);

// The recall id typed: a whole number, else none.
std::optional<int> Innkallingsid(const QString &svar);
// Every appointment whose text holds "Innkallings Id: " and the id, followed by a
// non-digit or the end, and the periods' booked time of the recall, in one transaction.
// Returns the appointments deleted.
int SlettInnkalling(platform::Connection &c, int innkallingsId);

// Absence kinds and their fixed text and colour.
enum class Fravaer { Ferie, Syk, Kurs };
QString FravaerTekst(Fravaer f);
int FravaerFarge(Fravaer f);
// The employee's working day: the earliest start and latest end of the rows whose start
// is after 00:00, in minutes; 08:00 to 16:00 without such a row.
void Arbeidsdag(platform::Connection &c, int anId, int &start, int &slutt);
// A date and time as typed ("dd.mm.yyyy hh:nn", also with seconds or a two-digit year);
// invalid when it is none.
QDateTime LesDatoKlokke(const QString &tekst);
struct Fravaersrad
{
    QDateTime fra, til;
};
// One row per date from `fra` to `til`: the day's start and end, the first date from the
// exact start, the last to the exact end. None when `til` lies before `fra`.
QList<Fravaersrad> Fravaersdager(const QDateTime &fra, const QDateTime &til, int dagStart, int dagSlutt);
// Writes the rows (AB_OR_ID -1, AB_ALARM 0) in one transaction; returns their ids.
QList<int> SkrivFravaer(platform::Connection &c, int anId, Fravaer f, const QList<Fravaersrad> &rader);

// The planner's print title: one employee from the shown date over the columns shown,
// or every mechanic on the shown date.
QString Utskriftstittel(bool alle, const QString &ansatt, const QDate &dato, int kolonner);

// The department filter of the day's selections: none, or the names chosen.
struct Avdelingsfilter
{
    bool alle = true;
    QStringList navn;
};
// The orders (OR_ID) with status 2 that have an appointment after the day's midnight and
// before the next, outside the holding columns, in the order of their appointments.
QList<int> DagensArbeidsordrer(platform::Connection &c, const QDate &dag, const Avdelingsfilter &avd);
// The open agreements and periods of the day's orders with status 2, as above.
struct DekkhotellPar
{
    int dhaId = 0;
    int dhrId = 0;
};
QList<DekkhotellPar> DagensDekkhotell(platform::Connection &c, const QDate &dag, const Avdelingsfilter &avd);

} // namespace Avtalebok
