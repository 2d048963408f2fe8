#pragma once

#include <QString>

// Sends the current order's vehicle and customer to the inspection service as a new
// inspection ("BUSPek ny kontroll"); `regnr` is the registration number as the order
// window shows it. Tells the user the outcome.
void OrdreBusPekNyKontroll(const QString &regnr);
