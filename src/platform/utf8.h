#pragma once

#include <QString>

// A text of the program's own, written in UTF-8 in the source ("Vil du forkaste
// endringene?"), as a QString.
inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}
