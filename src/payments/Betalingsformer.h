#pragma once

#include "foundation/Maindatamodule.h"

#include <QString>
#include <QVector>

namespace platform {
class Connection;
}

// The payment forms of BETALINGSFORM by name, for the payment windows' lists.
QVector<TBetFormItem> Betalingsformer(platform::Connection &db);
// The name of one payment form; empty when there is none of that id.
QString BetalingsformNavn(platform::Connection &db, int bfId);
