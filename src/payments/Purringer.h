#pragma once
// The dunning run: prints the letters of one level through its print job and, when the
// user confirms the printout, moves exactly the printed invoices one level on.

#include "orders/OrdrePurringer.h"

class TOrdreDataModule;
class TOrdreUtskriftMiljo;

// One level: the letters of the selection, their print job ("Påminnelse", or
// "Inkassovarsel" for both later levels) with preview and dialog, then the question.
// Returns the invoices moved on (0 when nothing was printed or the answer was No).
// `miljo`: the print environment, the main window's when null.
int KjorPurring(TOrdreDataModule &om, const TPurreUtvalg &utvalg,
                TOrdreUtskriftMiljo *miljo = nullptr);

// The main window's "Utskrift purringer": the reminder letters of today's selection
// through the "Påminnelse" job, without moving any invoice on.
void SkrivPaaminnelser(TOrdreDataModule &om, TOrdreUtskriftMiljo *miljo = nullptr);
