/*
 * Holds the one shared TOrdreHusket, built at the first call.
 */
#include "OrdreHusket.h"

TOrdreHusket &OrdreHusket()
{
    static TOrdreHusket husket;
    return husket;
}
