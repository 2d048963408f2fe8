#pragma once

#include <QString>
#include <functional>

class TMaindatamodule;
class TOrdreDataModule;

// The season change of the tyre hotel: a storage period ended, the next one opened with
// the wheels and seasonal lines carried over, and the period's lines turned into a quote
// or an order in the order module.
namespace DekkhotellSesong {

// What the next copy of a period copies: the source period ("-1" is the current one),
// the location (empty: the source's own) and whether the wheels come along.
struct Kopitilstand
{
    QString kilde = QStringLiteral("-1");
    QString lokasjon;
    bool hjul = true;
};

// Writes the next period of the source in one transaction (the period, its wheels and
// its lines, or nothing); the source goes back to "-1". The new period's number.
int KopierReservasjon(TMaindatamodule &m, Kopitilstand &k);

// The buttons that end a period without an order.
enum class Avslutning { ByttUtenOverfor, AvsluttUtenOverfor, AvsluttEllerBytt };
// Ends the current period without an order, with a season change or closing the
// agreement as the button says. False when the clerk said no.
bool AvsluttUtenOrdre(TMaindatamodule &m, Kopitilstand &k, Avslutning hva);

// The transfer of the current period to the order module: 0 quote, 1 season change,
// 2 make or open the customer's order. `visOrdre` shows the order window. False when
// the clerk said no or the order module refused the order.
bool OverforTilOrdre(TMaindatamodule &m, TOrdreDataModule &om, Kopitilstand &k, int modus,
                     bool sporsmal, const std::function<void()> &visOrdre = {});

// The previous period's order lines appended to the current period's.
void KopierForrigeOrdrelinjer(TMaindatamodule &m);

// The current period (and, when confirmed, every period of its recall) freed for a new
// recall: its coming appointments deleted, its recall number and time cleared.
void TilbakestillInnkalling(TMaindatamodule &m);

} // namespace DekkhotellSesong
