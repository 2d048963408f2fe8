#pragma once

#include "platform/vcard.h"

class TfrmOrdrekunde;
struct TKatalogKort;

// The customer panel's new-customer services: the phone directory (by number or name)
// with its chooser, and the vehicle-owner search by registration number.
void SettKatalogtjenester(TfrmOrdrekunde &panel);

// A directory hit as the panel fills a new customer from it.
TKatalogKort KatalogKort(const platform::VCard &card);
