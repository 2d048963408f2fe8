#pragma once

#include <QString>
#include <QStringList>

// What the order module remembers from one order, or one window of it, for the next, for
// the run of the program: the recently stored orders, the customer of the last one, the
// lines chosen for a new order and the few requests one window leaves for another.
// Tests reset it with OrdreHusket() = TOrdreHusket().
struct TOrdreHusket
{
    // The recently stored order ids, oldest first (kept in RecentOrders.txt).
    QStringList sRecentOrderList;
    // Line ids chosen in another order, to be moved to the next order stored.
    QStringList sValgteOrdrelinjer;
    // The customer and vehicle owner of the order stored last.
    int iLastOrKuId = -1, iLastOrBileierId = -1;
    // A new order is to be made for the customer of the last one.
    bool bMakeSameOrder = false;
    // The order's customer came from a vehicle selection.
    bool bFraVelgBil = false;
    // Credit days allowed for the order's customer; payment terms with more are hidden.
    int iMaksDagerKreditt = 100000;
    // The name typed in the customer picker, proposed for the new customer.
    QString sNyOrdreKunde;
    // The new customer is made from the order's customer panel.
    bool bNyKundeFraOrdre = true;
    // The registration number the order header sends to the purchase-order search.
    QString RegNrSokFraOrdreTilBestilling;
    // Whether closing questions are asked (off while the program ends or a check runs).
    bool AskQuestion = true;
};

TOrdreHusket &OrdreHusket();
