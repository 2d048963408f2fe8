#pragma once
// The letters of a dunning run: the overdue invoices due for the next level of
// reminder, collection notice and collection list.

#include <QString>

#include <functional>

// The three dunning levels a run can print ("Varseltype:"), in their order.
enum class TVarseltype { Paaminnelse = 0, Inkassovarsel = 1, Inkasso = 2 };

// The caption of a level, and the print job its letters go through: the reminder has
// its own, both later levels print on the collection notice.
QString VarseltypeTekst(TVarseltype type);
QString VarseltypeJobb(TVarseltype type);

// One run's selection: the invoices with the level's code whose dunning date (or due
// date when there is none) lies more than `dager` days back, time of day included.
struct TPurreUtvalg
{
    TVarseltype type = TVarseltype::Paaminnelse;
    int dager = 0;
    double gebyr = 0; // the fee of each letter's invoice, in kroner
    int kunde = 0;    // only this customer (KU_ID), 0: every customer
    int bilag = 0;    // only this invoice (OR_ID), 0: every invoice
};

namespace platform {
class Connection;
}

// The dunning parameters: the one row of PURREPARAMETER (PU_ID 1).
struct TPurreParametere
{
    int forfall1Purring = 0;  // PU_FORFALL_1PURRING: from the due date to the reminder
    int purring1Purring2 = 0; // PU_1PURRING_2PURRING: from the reminder to the notice
    int purring2Inkasso = 0;  // PU_2PURRING_INKASSO: from the notice to the collection list
    double purregebyr = 0;    // PU_PURREGEBYR, kroner
};
// Reads the row, creating it when it is missing.
TPurreParametere LesPurreparametere(platform::Connection &db);
void LagrePurreparametere(platform::Connection &db, const TPurreParametere &p);
// The selection of a level with these parameters, every customer and invoice.
TPurreUtvalg PurreUtvalg(const TPurreParametere &p, TVarseltype type);
