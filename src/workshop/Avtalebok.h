#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace platform {
class Connection;
}

// The appointment book's rules that need no window: the hours of an appointment, the
// day's capacity, the recall's reservation id, the change signal, the appointment's text
// and the two blocks of the appointment query.
namespace Avtalebok {

// The hours between minute S and minute E of a day, less the minutes of the lunch break
// [lunchStart, lunchSlutt) that lie between them (all in minutes since midnight).
double AvtaleTimer(int start, int end, int lunchStart, int lunchSlutt);
// The same as shown: "0.00".
QString AvtaleTimerTekst(int start, int end, int lunchStart, int lunchSlutt);
// The lunch break of the session in minutes since midnight (0 and 0: none).
int LunchStart();
int LunchSlutt();

// The id between "Reservasjon: " and ", Innkallings Id: "; none when either marker is
// missing or what lies between them is no integer.
std::optional<int> Reservasjonsid(const QString &tekst);

// Holding columns: their appointments are shown on whatever day the book shows.
bool ErVentekolonne(const QString &ansattNavn);

// The day's capacity of the mechanics (weekday of the date; a department by name, empty
// for all). A working-hour row of 5 hours or more counts half an hour less.
struct Kapasitet
{
    double total = 0;
    double brukt = 0;
    double ledig() const { return total - brukt; }
};
Kapasitet DagKapasitet(platform::Connection &c, const QDate &dag, const QString &avdeling);
QString KapasitetTekst(const Kapasitet &k);

// The weekday as the working-hour rows number it: Sunday 1 ... Saturday 7.
int AtDag(const QDate &d);

// The change signal other workstations leave: the counter "AB_ID" and the highest
// clock-in. Check() reads both and says whether either has grown since the last check;
// a value that cannot be read counts as unchanged.
class Endringssignal
{
public:
    int iMaksAbId = -1;
    int iMaksStId = -1;
    bool Sjekk(platform::Connection &c);
};
// The server's minute of the day, -1 when it gives no answer.
int ServerMinutt(platform::Connection &c);

// One row of the appointment query, as the text rule reads it.
struct AvtaleRad
{
    int abId = 0;
    int anId = 0;
    int orId = -1;
    QDateTime fra, til;
    int alarm = 0;
    QString tekst;
    int sms = 0;
    int farge = 16777215;
    QString anNavn;
    QString regnr;
    QString kuNavn;
    QString ordrenummer;
    QVariant fakturanr;
    QDateTime levdato;
    int status = 0;
    QString fritekst;
    QString tilbudFritekst;
    QString bilInfo;
    QString lokasjon;       // the storage location of the car's tyre-hotel period
    bool innstemplet = false; // someone is clocked in on the order
};

enum class Modus { Standard, Dekk, Tovrik };
// The working mode the text rule follows (tyres before the parts catalogue).
Modus GjeldendeModus();

// The text the planner shows of an appointment.
QString AppointmentTekst(const AvtaleRad &r, Modus modus, int lunchStart, int lunchSlutt);

// The query's blocks with named parameters :fraDato, :tilDato (the day is half-open: up
// to the next midnight), :FraAnId and :TilAnId.
QString AvtaleBlokk();
QString StemplingBlokk();
enum class Visning { Avtaler, Stemplinger, Begge };
QString AvtaleSql(Visning v);

// Separator of the bound list of department names.
QString AvdelingsListe(const QStringList &navn);

// The counts of the centrally managed side panel over the next `dager` days.
struct Antall
{
    int totalt = 0;
    int ubekreftede = 0;
    int bekreftede = 0;
    int web = 0;
};
Antall SentralAntall(platform::Connection &c, int dager);

} // namespace Avtalebok
