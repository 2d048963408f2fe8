/*
 * Keeps one change list, built empty on the first call.
 */
#include "Endringsliste.h"

TEndringsliste &Endringsliste()
{
    static TEndringsliste liste;
    return liste;
}
