#pragma once

// The two journals of an export run: the invoice journal (one line per invoice with its
// VAT split, payment reference and paid amount) and the posting journal (one line per
// posting of the run). Both read what the export dialog selected and posted.

#include "accounting/Accounts.h"
#include "shared/GenericReportQR.h"

#include <QSqlRecord>
#include <functional>
#include <vector>

namespace platform {
class MemoryTable;
}

// Where a journal goes when it is not previewed: the default printer. Tests put their
// own here.
using TJournalSkriver = std::function<void(const platform::report::PageModel &)>;
TJournalSkriver &JournalSkriver();

class TfrmFakturajournalQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmFakturajournalQR(QWidget *parent = nullptr);
    ~TfrmFakturajournalQR() override;

    // Fills the journal from the selection's rows: one line per invoice, from the first row
    // of its order. `medGruppe`: the heading "Type:" before each run of cash or credit
    // invoices (the sorting with cash sales first); `sparebank1`: the customer column
    // carries the address and organisation number.
    void Fyll(const std::vector<QSqlRecord> &rader, bool medGruppe, bool sparebank1);
    // Previews the journal when bPreview, else prints it.
    using TfrmGenericReportQR::Execute;
    void Execute(bool bPreview);

    int RecCount = 0;
    double BetaltSum = 0, FrittSum = 0, PliktigSum = 0, MvaSum = 0, InklMvaSum = 0, OreSum = 0;

    platform::MemoryTable *qryJournal = nullptr;
    platform::MemoryTable *qrySum = nullptr;
    platform::report::ReportBand *qrbType = nullptr;
};

class TfrmPosteringsjournalQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmPosteringsjournalQR(QWidget *parent = nullptr);
    ~TfrmPosteringsjournalQR() override;

    // One line per posting, in the order of the list.
    void Fyll(const TAccounts &accounts);
    using TfrmGenericReportQR::Execute;
    void Execute(bool bPreview);

    double DebitSum = 0, CreditSum = 0, EksMvaSum = 0, MvaSum = 0;

    platform::MemoryTable *qryPosteringer = nullptr;
    platform::MemoryTable *qrySum = nullptr;
};

// The side a posting prints on: an atCash posting above 0 and any other posting below 0
// are debit; everything else (exactly 0 too) is credit.
bool ErDebet(const TAccountItem &p);
