#pragma once

#include "frmVareSok.h"

#include <QString>

namespace platform {
class Connection;
}

// The EAN under which a supplier knows an article: its alternative number whose alias
// name begins with "EAN", else its second number, else the article number itself (also
// when there is no such article).
QString FinnEan(platform::Connection &c, const QString &sVaId);

// The supplier's EDI-Wheel settings (empty when the supplier is not found); the name of
// the supplier is its le_navn.
TfrmVareSok::EdiWheelSettings LesEdiWheelInnstillinger(platform::Connection &c, int leId);
