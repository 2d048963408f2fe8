#pragma once

// "Utskrift av faktura- og posteringsjournal": which invoices leave for the accounting
// system, a factoring company or a bank, where the file goes, and the run that selects,
// posts, writes, reports and marks them.

#include "accounting/Accounts.h"
#include "accounting/EksportKjoring.h"
#include "shared/GenericEmpty.h"

#include <QSet>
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
namespace EksportFil {
class Linjeskriver;
}
class QPushButton;
struct TKolonner;
class TKontantbetalinger;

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
    // The format's mail of what it wrote, when an address is chosen.
    std::function<void()> epost;
    // The invoice journal lists only the invoices the format wrote (one it left out has
    // nothing in the file, the postings or the journals).
    bool journalSkrevne = false;
    // Defaults the format puts into empty accounts; they hold for this run only.
    std::function<void(TKontoOppsett &)> kontoer;
};
struct TBilagsformat;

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

    // Both journals of the run: previewed when "Forhåndsvisning" is ticked, else printed;
    // the invoice journal also as "journal.pdf" in the export folder.
    void PrintExportJournals(const std::vector<QSqlRecord> &rader);
    // The PDF of the invoice journal: "journal.pdf" in the folder of the export file;
    // empty when the export file names no folder.
    QString JournalPdfPath() const;

    // The dialog's settings under "Windows\frmPelo9". The period and the number range
    // are stored only after a completed run (`medPeriode`), the rest on every close.
    void LoadExportSettings();
    void SaveExportSettings(bool medPeriode);
    // The export file must be one that can be written; else "journal.txt" in the program
    // folder.
    void CheckExportFile();

    // The mails of a run (to the address of "Send til epost-adresse:"). Each checks the
    // shop's mail settings first and tells what is missing; false when nothing was sent.
    // WithJournal takes "journal.pdf" only when this run printed it.
    bool SendExportMail(const QString &FileName, bool WithJournal, bool WithOcrFiles,
                        const QString &Target);
    bool SendFactoringMail(const QString &File1, const QString &File2, const QString &File3,
                           bool ClientSubject);
    bool SendAppointmentOverview(const QString &FileName);
    // Closing in a Tovrik shop: the overview of the appointments of the next three days,
    // offered by mail.
    void FormClose();
    static QStringList AvtaleKolonner();
    // "Journalen er for perioden: …" or "Journalen er i fakturanummerintervall: …".
    QString PeriodeTekst() const;
    // Moves the OCR files the mail carried to the old OCR folder; a file already there
    // is not overwritten, and a file that could not be copied stays.
    void MoveOcrFilesToOld(const QStringList &filer);
    // The ticked files of the OCR list that exist, as full paths.
    QStringList AvkryssedeOcrFiler() const;

    // The export buttons; each waits for its format.
    static QStringList Eksportknapper();
    // The buttons whose format is built.
    static QStringList FerdigeEksportknapper();

    // The exports that write one voucher per invoice.
    void btnVismaGlobalClick();
    void btnVismaAvendoClick();
    void btnTilRubiconClick();
    void btnArgoClick();
    // The run of a voucher format into the export file; the dialog closes after it.
    void KjorBilagsformat(const TBilagsformat &bilagsformat,
                          const std::function<void(TKontoOppsett &)> &kontoer,
                          const std::function<void()> &commitFil);
    // The fixed-width files. Pelo9: a customer line per invoice (two for a paid cash
    // sale), the run's postings summed after the last; an invoice whose customer number
    // or an account does not fit is left out with a notice.
    void btnPelo9Click();
    void BuildPelo9Postings(EksportFil::Linjeskriver &fil, TEksportDriver &d,
                            const std::vector<QSqlRecord> &rader, const TKolonner &k,
                            const TKontantbetalinger &betalinger);
    void WritePelo9Line(EksportFil::Linjeskriver &fil, const QSqlRecord &rad, bool debet,
                        const QString &kundenr, const QString &konto, QChar mva,
                        const QString &avdeling, const QString &prosjekt, double belop);
    // Visma Scenario and Zirius (the same file): a voucher per invoice, balanced against
    // its total with the øre rounding; `program` names the target in the notices.
    void btnScenarioClick(const QString &program);
    void BuildScenarioPostings(EksportFil::Linjeskriver &fil, TEksportDriver &d,
                               const std::vector<QSqlRecord> &rader, const TKolonner &k,
                               const TKontantbetalinger &betalinger, const QString &program);
    void WriteScenarioLine(EksportFil::Linjeskriver &fil, const QSqlRecord &rad, bool debet,
                           const QString &konto, const QString &kundenr, QChar mva,
                           const QString &avdeling, const QString &bilagstype, double belop);
    // DI-Systemer: customer records, the batch header, the posting pairs; the sales are
    // posted as credits. An invoice the file cannot take is left out with a notice.
    void btnTilDiClick();
    QSet<int> DiUtelatte(const std::vector<QSqlRecord> &rader);
    void WriteDiCustomers(EksportFil::Linjeskriver &fil, const std::vector<QSqlRecord> &rader,
                          const QSet<int> &utelatte);
    void WriteDiBatchHeader(EksportFil::Linjeskriver &fil, const std::vector<QSqlRecord> &rader,
                            const QSet<int> &utelatte);
    void BuildDiPostings(EksportFil::Linjeskriver &fil, TEksportDriver &d,
                         const std::vector<QSqlRecord> &rader, const TKolonner &k,
                         const TKontantbetalinger &betalinger);
    void WriteDiPosting(EksportFil::Linjeskriver &fil, const QString &avdeling, double belop,
                        const QString &fakturanr, const QString &fakturadato, const QString &tekst,
                        const QString &konto, const QString &mva, const QString &forfall,
                        const QString &kid, bool kundepar);
    void WriteDiInvoicePosting(EksportFil::Linjeskriver &fil, double belop,
                               const QString &fakturanr, const QString &fakturadato,
                               const QString &tekst, const QString &konto, const QString &forfall,
                               const QString &kid);
    // InfoEasy: an "8J" customer record per invoice, then its "7" lines, in one batch.
    void btnInfoEasyClick();
    void WriteInfoEasyCustomers(EksportFil::Linjeskriver &fil,
                                const std::vector<QSqlRecord> &rader);
    void BuildInfoEasyPostings(EksportFil::Linjeskriver &fil, TEksportDriver &d, int bunt,
                               const std::vector<QSqlRecord> &rader, const TKolonner &k,
                               const TKontantbetalinger &betalinger);
    void WriteInfoEasyLine(EksportFil::Linjeskriver &fil, int bunt, double belop, bool kundelinje,
                           const QDate &fakturadato, QChar mva, const QString &avdeling,
                           const QString &fakturanr, const QString &bilagstype,
                           const QString &konto, const QDate &forfall, const QString &tekst);
    // The export file as a path of this system (a name with backslashes is one too).
    QString EksportfilNavn() const;

    platform::Query *qryPelo9Ordre = nullptr;
    platform::Query *qryKunder = nullptr;
    std::unique_ptr<TAccounts> Accounts;
    std::unique_ptr<TAccounts> AccountsVisma;
    bool isSparebank1Factoring = false;
    bool bFirstRecordInOrder = false;
    bool bLastRecordInOrder = false;
    QString FilterDescription;
    QString EksportfilPath;
    QString sNyKonto;
    // The journals of the last run were printed (and "journal.pdf" written).
    bool bJournalSkrevet = false;
    // A run went through to its end (its period is stored when the dialog closes).
    bool bKjoringFullfort = false;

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
