#pragma once

#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"

#include <QString>

// What the supplier import and the catalogue download read of the installation: its
// kind, a column of the settings row, and folders stored with either separator.
namespace ImportOppsett {

inline bool Installert(bool TDriftsmodus::*flag)
{
    return Driftsmodus().*flag;
}

// The text of a settings column; empty without a database. Raises when it cannot be read.
inline QString Innstilling(const char *column)
{
    if (!Maindatamodule)
        return {};
    return Maindatamodule->Innstilling(QString::fromLatin1(column)).value().toString();
}

// A folder stored with backslashes reads with either separator.
inline QString Mappe(QString s)
{
#ifndef Q_OS_WIN
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return s;
}

} // namespace ImportOppsett
