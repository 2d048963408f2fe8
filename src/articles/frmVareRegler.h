#pragma once

#include <QString>
#include <QVariant>

namespace platform {
class Connection;
}

// The statements and sums behind the article window's commands, apart from the window so
// that they run (and are tested) without it. Every value goes in as a bound parameter.
namespace VareVinduRegler {

// True when an article has this number (in any letter case, as the shop's numbers are).
bool VareFinnes(platform::Connection &db, const QString &vaId);

// Copies the article `gml` to the new number `ny`: the article row, its sub-articles,
// its tyre row and its rim row, one statement after the other, each only when the one
// before succeeded. A failing statement shows the server's text and ends the copy;
// what was already copied stays. True when all four ran.
bool KopierVare(platform::Connection &db, const QString &gml, const QString &ny);

// The number of articles in a group.
int AntallVarerIGruppe(platform::Connection &db, const QVariant &vgId);
// Every article of the group that does not have the sub-article gets it, `antall` times;
// the sub-article itself is left out, as an article cannot contain itself.
void SettUndervareForGruppe(platform::Connection &db, const QVariant &vgId,
                            const QString &undervare, const QVariant &antall);
// Removes the sub-article from every article of the group.
void SlettUndervareForGruppe(platform::Connection &db, const QVariant &vgId,
                             const QString &undervare);

// The sales price excluding VAT for a price including VAT: the inverse of the price
// shown including VAT, not rounded.
double PrisUtFraInklMva(double inklMva, int mvaKode, double mvaSats);

} // namespace VareVinduRegler
