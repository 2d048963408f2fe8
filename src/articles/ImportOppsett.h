#pragma once

#include "foundation/Driftsmodus.h"

#include <QString>

// What the supplier import and the catalogue download read of the installation: its
// kind and folders stored with either separator.
namespace ImportOppsett {

inline bool Installert(bool TDriftsmodus::*flag)
{
    return Driftsmodus().*flag;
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
