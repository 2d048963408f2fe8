#pragma once

// What the fixed-width accounting files share: the walk that hands on an invoice once all
// its rows are read, and the builder of the formats that post sales as credits.

#include "accounting/Accounts.h"

#include <QSqlRecord>
#include <QString>
#include <functional>
#include <vector>

class TEksportDriver;
struct TEksportFormat;
struct TKolonner;
class TKontantbetalinger;

// The rows of one invoice are gathered and handed to `faktura` when its last row has been
// read, so a format that must know every account of an invoice before its first line sees
// them all. `start` runs once before the first invoice (also for an empty selection),
// `slutt` after the last.
using TFakturaRader = std::function<void(TEksportDriver &, const std::vector<QSqlRecord> &,
                                         const TKolonner &, const TKontantbetalinger &)>;
void Fakturavis(TEksportFormat &format, const TFakturaRader &faktura,
                const std::function<void(TEksportDriver &)> &start,
                const std::function<void(TEksportDriver &)> &slutt);

// The accounts the negated-sales formats put into empty ones for the run: cash and card
// "1910", rounding "3099", workshop material "3050", freight "3090", discount "3080",
// sales "3010".
void NegertSalgKontoer(TKontoOppsett &k);

// The postings of one row with the sales negated (credits): on the first row the cash
// payments (VAT code "0"), the rounding negated and, when above 0.10 in absolute value,
// workshop material and freight negated and the order discount as it stands; on every row
// the sales of the row's article group negated, without a name. Department, project and
// object of the row go with every posting.
void BuildNegatedSalesPostings(const QSqlRecord &rad, const TKolonner &k, bool bFirstRecordInOrder,
                               const TKontantbetalinger &betalinger, TAccounts &bilag);

// The posting that the file leaves out as the debtor's (the customer lines stand for it):
// one on the debtor account. When no debtor account is set, only the debtor posting
// itself, so postings without an account are not lost with it.
bool ErDebitorpost(const TAccountItem &p, const QString &debitor);
