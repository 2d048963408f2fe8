#pragma once

// The payments journal: the payments of a batch, of a date range or of one OCR import,
// with sums per batch, in total and per payment form.

#include "shared/GenericReportQR.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QVector>
#include <memory>

namespace platform {
class Connection;
class Query;
} // namespace platform
namespace Ui {
class frmInnbetalingPrintUtvalg;
}
class TfrmCustomPreview;

class TfrmInnbetalingerQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmInnbetalingerQR(platform::Connection &db, QWidget *parent = nullptr);
    ~TfrmInnbetalingerQR() override;

    // The journal's rows (payments of invoiced orders, amount not 0).
    platform::Query *qryInnbetalinger;

    // One of the three selections, as SkrivJournal takes them: a batch number, else
    // both dates (with a payment form, 0: all), else the first payment of an OCR import.
    // Sets the subtitle, opens the rows and fills "Fordelt på:".
    void Velg(int forsteBeId, int bfId, int buntNr, const QDate &fra, const QDate &til);

    // The payments the journal lists, in its order.
    const QVector<int> &Listet() const { return m_listet; }
    // Per payment form name, its sum in øre, sorted by name.
    struct Fordeling
    {
        QString navn;
        qint64 ore = 0;
    };
    const QVector<Fordeling> &FordeltPaa() const { return m_fordeling; }

    // A date-range journal marks what it listed as journalled once it has been printed
    // or saved as PDF, not before.
    bool bMerkVedUtskrift = false;
    // Marks the listed payments that are still new (status 0) as journalled; once.
    void MerkJournalfort();
    bool merket() const { return m_merket; }

    // Opens the preview; the report lives as long as the preview.
    TfrmCustomPreview *Vis();
    TfrmCustomPreview *preview() const;

private:
    void lagFordeltPaa();
    platform::Connection &m_db;
    QVector<int> m_listet, m_nye;
    QVector<Fordeling> m_fordeling;
    bool m_merket = false;
    platform::report::ReportBand *m_summary = nullptr;
    QPointer<TfrmCustomPreview> m_preview;
};

// The journal for one of the three selections, previewed. Returns the report (it goes
// with its preview), or null when it could not be made (the user has been told).
TfrmInnbetalingerQR *SkrivJournal(int forsteBeId, int bfId, int buntNr, const QDate &fra,
                                  const QDate &til);

// "Utskrift innbetalingsjournal": which journal to print.
class TfrmInnbetalingPrintUtvalg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInnbetalingPrintUtvalg(QWidget *parent = nullptr);
    ~TfrmInnbetalingPrintUtvalg() override;

    // Shows the dialog with the batch prefilled; "Ok" prints the journal chosen.
    // True when it printed.
    bool Execute(int buntNr);
    // "Ok": the journal of the choice; the dialog closes when it was made.
    void btnOkClick();

    // The journal "Ok" made last (null before), for whoever wants to look at it.
    QPointer<TfrmInnbetalingerQR> journal;

private:
    void oppdaterValg();
    std::unique_ptr<Ui::frmInnbetalingPrintUtvalg> ui;
};
