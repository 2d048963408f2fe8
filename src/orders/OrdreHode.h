#pragma once

class TOrdreDataModule;

// Gives the header's fields their change rules and creates the customer datasets;
// called once by the module's constructor, after the header dataset exists.
void installOrdreHodeRules(TOrdreDataModule &m);
