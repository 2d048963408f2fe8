#pragma once

#include <QString>
#include <QVariant>

namespace platform {
class Connection;
class Dataset;
class Query;
} // namespace platform

class TOrdreDataModule;

// ---- the invoicing batches
//
// Each batch is one unit of work on the connection given: it numbers, dates and
// closes one order and lowers the department's stock, or changes nothing at all. The
// number comes from the counter row in the same transaction, by the one locking
// counter statement, so two workstations never share a number and a batch that fails
// uses none. A missing counter row is created (starting at 1). They act only on an
// order with status 3, no invoice number and a payment term; the result is the number
// given, or 0 when the order did not qualify (nothing was changed then).
// They touch no data module, so any thread with its own connection may run them.

// Invoice: "OR_FAKTURANR", status 4; stock lowered for every article.
int qryMakeInvoice(platform::Connection &c, int orId);
// Internal invoice: "OR_INTERNFAKTURANR", status 7; stock untouched.
int qryMakeInternalInvoice(platform::Connection &c, int orId);
// Internal invoice that lowers the stock of stock-managed articles.
int qryMakeInternalInvoice2(platform::Connection &c, int orId);
// Cash note: "OR_KONTANTNR", status 4; stock lowered for every article.
int qryMakeKontantInvoice(platform::Connection &c, int orId);
// Handed to an outside cash register: "OR_EKSTERN_ID", status 9; stock lowered.
int qryMakeKontantEksternKasse(platform::Connection &c, int orId);

// The next number of a counter by the locking statement; a missing row is created.
int NesteTellerverdi(platform::Connection &c, const QString &navn, const QString &forklaring);

// The environmental fee: the percentage amount, capped when the maximum is above 0.
double BegrensMiljoavgift(double belop, double maks);

// ---- what invoicing needs of the main window and the order window
//
// Beyond the application context of the order module: the time clocks, the outside
// cash register, the order window's internal-invoice box, the card terminal, the
// digital service book and the roadside-assistance dialog. The defaults read the main
// window when there is one; without it they answer as a headless run does.
class TFaktureringMiljo
{
public:
    virtual ~TFaktureringMiljo() = default;
    // The order window's check box cbInternfaktura (no window: not checked).
    virtual bool InternfakturaValgt() const;
    // A card terminal is active (the back order then leaves the invoice text behind).
    virtual bool KortterminalAktiv() const { return false; }
    // The main window's actions actiStemplingTouch and actiStempling.
    virtual void StemplingTouch();
    virtual void Stempling();
    // Reports the order to the digital service book; spor: ask before a second transfer.
    virtual void PostDigitalServiceBook(bool spor);
    // Shows the roadside-assistance dialog on the query's current row; true on OK.
    // Without a main window nothing is shown and the answer is no.
    virtual bool VisFalckRegistrering(platform::Query &qryFalck);
};

// The invoicing checks and the invoice data of the current order of the module.
class TFakturering
{
public:
    explicit TFakturering(TOrdreDataModule &om, TFaktureringMiljo *miljo = nullptr);

    bool IsReadyForInvoicing();
    bool CanDeliverAllItems(int or_id);
    bool RegistrerFalckRecord();
    void SjekkMvaSats();
    void SjekkMiljoavgift();
    void SjekkFakturagebyr();
    void UpdateInvoiceData(const QString &JobName);
    // The back order of the undelivered rest; the new order's id.
    int LagRestordre();

    // Posts the header and the line being edited and writes the cached lines: the
    // store of the current order as the checks need it before they read the tables.
    void LagreOrdre();

    // The employee given by the code in the last effectuation check (0: none).
    int AnsattFraKode() const { return m_kodeAnId; }

private:
    platform::Connection &db() const;
    bool harLinjeMedVare(const QString &vaId);
    void leggTilLinje(const QString &vaId, const QVariant &pris);
    void nyFalckRad(platform::Dataset &ds);

    TOrdreDataModule &m_om;
    TFaktureringMiljo m_standardMiljo;
    TFaktureringMiljo *m_miljo;
    int m_kodeAnId = 0;
};
