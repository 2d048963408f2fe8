#pragma once

#include <vector>

// One row of the standard message layout: a category (datterId 0) or a message under
// the category whose id is datterId. Texts are UTF-8.
struct TStandardBeskjed
{
    int id;
    const char *tekst;
    int datterId;
};

const std::vector<TStandardBeskjed> &StandardBeskjedoppsett();
