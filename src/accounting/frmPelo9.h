#pragma once

// "Utskrift av faktura- og posteringsjournal": which invoices leave for the accounting
// system, a factoring company or a bank, where the file goes, and the run that selects,
// posts, writes, reports and marks them.

#include "accounting/Accounts.h"
#include "accounting/EksportKjoring.h"
#include "shared/GenericEmpty.h"

#include <QSqlRecord>
#include <functional>
#include <memory>

namespace platform {
class Connection;
class Query;
} // namespace platform
namespace Ui {
class frmPelo9;
}
class QPushButton;

// What one target adds to the common run: how it walks the rows and what it writes.
struct TEksportFormat
{
    bool bAllCustomers = true; // false: only customers marked for transfer
    bool startsExport = true;  // an accounting target (sets bExportStarted)
    bool marks = true;         // offers to mark what it wrote as exported
    // Per row of the selection; reports each invoice it wrote to the driver.
    TEksportDriver::Rad perRad;
    // After the last row: what is pending (the last order, totals, a trailer).
    std::function<void(TEksportDriver &)> etterSiste;
    // Commits the files written (QSaveFile); raises when one cannot be committed.
    std::function<void()> commitFiler;
};

class TfrmPelo9 : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmPelo9(QWidget *parent = nullptr);
    ~TfrmPelo9() override;

    // The main window's action: the dialog shown modally into frmPelo9.
    static void Vis(QWidget *parent = nullptr);

    // Handlers.
    void FormCreate();
    void FillOcrFileList();
    void FakturaRGClick();
    void cbFakturajournalClick();
    void OpenDlgSBClick();
    void ExportFilEditChange();
    void cbEpostAdrChange();
    void sbLeggTilAdrClick();
    void sbSlettAdrClick();
    void OkBtnClick();

    // The selection of the page "Utvalgskriterier" into the two queries.
    void BuildExportSelection(bool bAllCustomers);
    TEksportValg Valg() const;
    // The accounts of the page "Konto oppsett" as they stand now.
    TKontoOppsett KontoOppsett() const;
    // The frame of every run; false when it ended on an error (shown).
    bool KjorEksport(const TEksportFormat &format);
    // The question and the marking of what the run wrote.
    void MarkInvoicesExported(const TEksportDriver &driver);

    // Closing the selection of a run: the basis of the journals offered as a spreadsheet.
    void qryPelo9OrdreBeforeClose(const std::vector<QSqlRecord> &rader);

    // The export buttons; each waits for its format.
    static QStringList Eksportknapper();

    platform::Query *qryPelo9Ordre = nullptr;
    platform::Query *qryKunder = nullptr;
    std::unique_ptr<TAccounts> Accounts;
    std::unique_ptr<TAccounts> AccountsVisma;
    bool isSparebank1Factoring = false;
    bool bFirstRecordInOrder = false;
    bool bLastRecordInOrder = false;
    QString FilterDescription;
    QString EksportfilPath;

protected:
    void done(int r) override;

private:
    platform::Connection &db() const;
    void lagreKontoer();
    std::unique_ptr<Ui::frmPelo9> ui;
};

// Valid while the dialog is shown.
extern TfrmPelo9 *frmPelo9;
// Set as soon as "Ok" or an accounting export starts.
extern bool bExportStarted;
// The voucher number the current run took (0: none).
extern int ExportVoucherNumber;
