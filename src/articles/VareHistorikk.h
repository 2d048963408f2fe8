#pragma once

#include <QDateTime>
#include <QString>
#include <array>

namespace platform {
class Dataset;
}

// The article's sales and movement history: what the history pages of the article window
// show, as plain rules.
namespace VareHistorikk {

// The selections of "Hvem har kjøpt".
enum class Utvalg { Solgte, Tilbud, Ordrer, Slettede };

// The order condition and the tyre-hotel reservation condition of the sales list.
QString OrdreVilkar(Utvalg u, bool sentralstyrt);
QString ReservasjonVilkar(Utvalg u);

// "dd.mm.yyyy hh:nn", only the date at midnight.
QString DatoTidTekst(const QDateTime &dato);

// Units sold per month of this year and the three before (index 0 this year), from the
// rows of the statistics query (Vs_Aar, Vs_Mnd, Vs_Antall); the weeks of a month add up,
// older years are left out.
using Manedstall = std::array<std::array<double, 12>, 4>;
Manedstall AntallPerManed(platform::Dataset &statistikk, int iAar);

} // namespace VareHistorikk
