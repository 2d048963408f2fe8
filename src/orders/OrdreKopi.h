#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace platform {
class Connection;
}

class TOrdreDataModule;

// The three ways of making a new order from the one on the screen.
enum class TOrdreKopiType {
    Kopi,       // actiKopierOrdre "Kopier ordre..."
    Tilbud,     // actiKopierTilNyttTilbud "Kopier til nytt tilbud"
    Kreditnota, // actiLagKreditnota "Lag kreditnota (evt faktura hvis kreditnota)..."
};

// A line marked in the order-line grid.
struct TValgtOrdrelinje
{
    int OlId = 0;
    QString Navn;
};

// Copies, credit notes and service orders of the current order of the order module,
// and moving marked lines to a new order.
//
// A copy is one unit of work on the connection given: the new ids are taken from the
// counters by the locking counter statement first, then the header, lines, mechanics
// rows, appointments and numbers are written from the stored source rows, and the
// new order's stored totals follow. A failure anywhere leaves no row and no counter
// step behind; the database's error passes on to the caller.
//
// The order window calls:
//   actiKopierOrdreExecute(KopiTypeForAction(sender()->objectName()))   for its three actions;
//   Flyttmarkerteordrelinjertilnyordre1Click(<the grid's selected lines>) from the line menu;
//   KopierTilServiceOrdre(...) is called by the service-schedule form.
class TOrdreKopi
{
public:
    TOrdreKopi(TOrdreDataModule &om, platform::Connection &c);

    // The kind of copy an action stands for, by the action's objectName.
    static TOrdreKopiType KopiTypeForAction(const QString &actionName);

    // The handler of the three actions: asks, copies and offers to show the copy.
    // The new OR_ID; 0 when the user declined (nothing was made).
    int actiKopierOrdreExecute(TOrdreKopiType type);

    // The copy itself, without questions; the new OR_ID. `nyttOrdrenummer` gets the
    // number given (0 when none).
    int Kopier(TOrdreKopiType type, int *nyttOrdrenummer = nullptr);

    // "Flytt markerte ordrelinjer til ny ordre...": after the confirmation a new
    // header is appended; storing it moves the lines and brings the source order's
    // workshop material and stored totals up to date. False when refused or declined.
    bool Flyttmarkerteordrelinjertilnyordre1Click(const QVector<TValgtOrdrelinje> &valgte);

    // A service order booked into the appointment book from `fra` to `til`, status 0,
    // no order number; not shown. The new OR_ID. `ServiceDato` is not used.
    int KopierTilServiceOrdre(const QDateTime &ServiceDato, const QDateTime &fra,
                              const QDateTime &til);

private:
    TOrdreDataModule &m_om;
    platform::Connection &m_c;
};
