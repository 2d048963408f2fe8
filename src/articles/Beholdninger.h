#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform {
class Connection;
struct ConnectionParameters;
} // namespace platform

// Stock of one article in the chain's other departments: in every shop database on
// the shop's own server (a shop database is one with a table salgskonto), or, for a
// centrally managed shop, in the head office's stock view.
namespace Beholdninger {

// One row of the stock dialog, whichever source filled it.
struct Rad
{
    int ik_ku_id = 0;
    QString in_navn, in_telefon, in_telefax, va_id, va_navn;
    double bh_antall = 0;
    QString bh_lokasjon, ku_navn;
    double IOrdre = 0;
    QString FraDB, Region;
    QDateTime FirstExpectedDeliveryDate;
    // Centrally managed only: ordered on the department's own open orders, and what is
    // left of the stock; a null availability is unknown ("<ukjent>").
    double HK_IOrdre = 0;
    QVariant HK_Disponibelt;
    // A shop database that should have answered and did not: in_navn names it (its
    // company name when that was read, else the database), and no figure is known.
    bool SvarerIkke = false;

    bool operator==(const Rad &o) const;
};

struct Valg
{
    bool kunMedBeholdning = true;
    bool visDisponibelt = false; // reserved quantities of the shop databases
};

// Every shop database among `databaser` on the server of `login`, each read on a
// connection of its own with that login. A database this login has no access to, or one
// that is no shop, is left out; one that refuses for another reason, or a shop whose
// tables cannot be read, gets one row marked `SvarerIkke`. Identical rows appear once;
// sorted by region and company name.
QVector<Rad> LesButikker(const platform::ConnectionParameters &login, const QStringList &databaser,
                         const QString &vaId, const Valg &valg);

// The head office's view on `sentral`; a department's own database (FraDB) is read on
// the server of `login` for what its open orders hold, but only when the name is one
// of `databaser` (the server's list), else its availability stays unknown.
QVector<Rad> LesSentralt(platform::Connection &sentral, const platform::ConnectionParameters &login,
                         const QStringList &databaser, const QString &vaId, bool kunMedBeholdning);

// Region, then company name, in the shop's collation.
void Sorter(QVector<Rad> &rader);

} // namespace Beholdninger
