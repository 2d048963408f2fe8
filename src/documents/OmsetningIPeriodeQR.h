#pragma once
// "Omsetning i en periode": turnover, quantity, cost and contribution per article
// within article groups, optionally per party and registration number, with the
// workshop material of the period and today's available quantity on request.

#include "documents/StdUtvalg.h"
#include "shared/GenericReportQR.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {
class Dataset;
class Query;
} // namespace platform

class TfrmOmsetningIPeriodeQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmOmsetningIPeriodeQR(QWidget *parent = nullptr);
    ~TfrmOmsetningIPeriodeQR() override;

    // The dialog, the queries, the preview and the offer of a spreadsheet; Cancel in the
    // dialog ends it without a word.
    void Execute() override;
    // Steps 2 to 9 of the run and the opening of both queries, from the dialog's choices.
    void Utvalg(const TStdUtvalgValg &valg);
    // Every field of the data query as "PeriodevisOmsetning.xlsx" in the user's folder,
    // opened with the shell; returns the file written.
    QString ExportToExcel();

    // The available-quantity query for a list of articles (the parameter `ids`, a JSON
    // array of article numbers): one row per stock-controlled article, column Disp.
    // With a stock location (`lagerKuId`) the stock counts there only (parameter `lager`).
    static QString GetAvailableAmountSql(bool sentralstyrt, const QString &lagerKuId);

    bool bShowDisp = false;
    std::unique_ptr<platform::Query> qryData;
    std::unique_ptr<platform::Query> qryVerkstedmatr;

    // Opens the preview; tests replace it.
    std::function<void(TfrmOmsetningIPeriodeQR &)> onPreview;

private:
    struct Linjer;
    void BuildCustomerSql(bool regnr, bool ekstern, bool intern);
    void BuildInvoiceRecipientSql(bool regnr, bool ekstern, bool intern);
    void BuildSellerSql(bool regnr, bool ekstern, bool intern);
    void BuildTotalSql(bool regnr, bool ekstern, bool intern);
    void bygg(int parti, bool regnr, bool ekstern, bool intern);
    void lesDisp();
    void qryDataCalcFields(platform::Dataset &ds);
    void qrReportBeforePrint(platform::report::Report &report);
    void byggRapport();
    void settSynlighet(const TStdUtvalgValg &valg);

    QString DispSql;
    QVariant m_dispLager;
    QHash<QString, QVariant> m_disp;
    struct Baand;
    std::unique_ptr<Baand> b;
};

// The main window's "Periodevis omsetning".
void actiOmsetningIPeriodeExecute();
