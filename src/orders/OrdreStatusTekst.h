#pragma once

#include <QString>

// The order status `OR_STATUS` in words, as the order shows it: 0 "Servicetilbud" to
// 9 "Ekstern kasse", any other value "ukjent".
QString OrdreStatusTekst(int status);
