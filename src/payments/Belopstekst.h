#pragma once

#include "platform/data/field.h"

#include <QString>
#include <QVariant>
#include <cmath>

// An amount in kroner as the shop shows money everywhere: rounded to the øre, the
// locale's decimal and group separators and two decimals ("1 670,00"). A rounded -0 shows
// as 0,00.
inline QString Belopstekst(double kroner)
{
    const double ore = std::round(kroner * 100) / 100 + 0.0;
    return platform::formatValue(QVariant(ore), QStringLiteral("#,##0.00"));
}
