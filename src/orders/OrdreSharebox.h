#pragma once

#include <QIcon>
#include <QString>

class TShareboxKlient;

// The order window's key-cabinet button on the current order of OrdreDataModule: a left
// click reserves a drawer (for handing the key in while the order has status 2, for
// collecting it in status 3 to 5), a right click releases a reservation by its number.
namespace OrdreSharebox {

// The button is shown exactly for status 2 to 5 when user, password and session id of
// the service are set.
bool Synlig(int status);

// The reservation with its questions and messages; after a reservation the note stands
// first in the order's internal text. True when a drawer was reserved. The client is the
// program's unless given.
bool Reserver(TShareboxKlient *klient = nullptr);

// The button's picture: a key.
QIcon Ikon();

// Asks for the reservation number and releases it; the service's answer is not shown.
void Tilbakestill(TShareboxKlient *klient = nullptr);

} // namespace OrdreSharebox
