/*
 * Keeps the registered main window pointer, clearing it on destruction.
 */
#include "Hovedvindu.h"

THovedvindu *Hovedvindu = nullptr;

THovedvindu::~THovedvindu()
{
    if (Hovedvindu == this)
        Hovedvindu = nullptr;
}
