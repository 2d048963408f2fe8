#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {
class Connection;
class DataSource;
class Dataset;
class Field;
class Query;
class Table;
class Transaction;
} // namespace platform
class TOrdreUtskriftMiljo;

// What the purchase-order data module asks of the purchase-order window while it is
// open; the window registers itself (none in headless use).
class IBestillingVindu
{
public:
    virtual ~IBestillingVindu() = default;
    // The window receives goods: the delivered column is editable.
    virtual bool IMottak() const = 0;
    // Ends the receipt (it sets the status of the order).
    virtual void EndMottak() = 0;
    // The line grid's editing options follow the current line and order.
    virtual void OppdaterLinjeRedigering() = 0;
    // The buttons that depend on the status and the supplier.
    virtual void OppdaterKnapper() = 0;
    // The supplier field is open for a new order of a centrally controlled tyre chain.
    virtual void LeverandorRedigerbar(bool on) = 0;
    // "Slett linje" and "Åpne vare": only with lines to act on.
    virtual void LinjeHandlinger(bool enabled) = 0;
};

// Which parts of the line grid may be changed for an order's status (the editing options).
struct TRedigeringsValg
{
    bool varenummer = true; // "Varenummer"
    bool varenavn = true;   // "Varenavn"
    bool bestilt = true;    // "Bestilt"
    bool pris = true;       // "Pris inn"
    bool levert = false;    // "Levert": only while goods are received
    bool linjer = true;     // rows may be appended, inserted and deleted
    bool grid = true;       // the grid takes edits at all (centrally managed mode)
};

// The purchase-order data module: the purchase orders (BESTILLING) and their lines
// (BESTILLINGLINJE), each row written when it is posted. Stock is kept by the
// database's triggers on the two tables.
class TBestillingDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TBestillingDataModule(QObject *parent = nullptr);
    ~TBestillingDataModule() override;

    // A new purchase order: BE_ID from Mvx_BestNr when set, else the counter "BE_ID";
    // BE_DATO now, the employee's department (else the shop's), status 0.
    // Calculated: STATUSTEKST and BestNavn (the approver in centrally managed mode).
    platform::Table *tblBestilling = nullptr;
    platform::DataSource *dsBestilling = nullptr;
    // A new line: BL_ID from "BL_ID", nothing ordered or delivered, status 0, on the
    // current purchase order; setting BL_VA_ID fills name and cost from the article.
    // Calculated: LINJESUM, Lokasjon, Beholdning and the article's fields, read once
    // each time the lines are read.
    platform::Table *tblBestillinglinje = nullptr;
    platform::DataSource *dsBestillinglinje = nullptr;

    platform::Query *qryLeverandor = nullptr; // the supplier of the current order
    platform::DataSource *dsLeverandor = nullptr;
    platform::Query *qryAvdeling = nullptr; // the departments, by name
    platform::DataSource *dsAvdeling = nullptr;
    platform::Query *qryVareInfo = nullptr;         // one article (:va_id), with the cost rule
    platform::Query *qryBestLinjeInfo = nullptr;    // the locations of the current line's article
    platform::Query *qryOpneBestillinger = nullptr; // status 0 of :le_id in :iLager
    platform::DataSource *dsOpneBestillinger = nullptr;
    platform::Query *qryOpneBestillingslinjer = nullptr; // their lines not yet received
    platform::Query *qryOppdaterPris = nullptr;          // va_prisinn = :NyPris of :VareNr
    // The purchase proposal: per stock-managed article of the supplier (:be_le_id) below
    // its minimum in the department (:Lager), va_id, va_makslager, va_minlager, IOrdre
    // (demand) and BeholdningOgBestilt (stock and what is on the way). Its slots are
    // the group restriction and the two status ranges.
    platform::Query *qryBestillingsformslag = nullptr;

    // A number a caller chose for the next new order; -1: none.
    int Mvx_BestNr = -1;
    // Centrally managed: the order's supplier is a department of the chain.
    bool IsInternalOrder = false;
    int PrevLeId = -1;
    int SaveBe_Le_Id = 0;

    // The editing options for a status, the mode and the receipt mode.
    static TRedigeringsValg RedigeringsValg(int status, bool sentralt, bool mottak);
    // The same for the current order, as the window shows it.
    TRedigeringsValg OppdaterRedigeringsValg() const;
    // The status of the current order (0 without one).
    int CurrentStatus() const;
    int CurrentBeId() const;

    // "Sett som levert": ordered = delivered on every line, and the order saved with the
    // status that follows (3), in one transaction; nothing changes when the save is
    // refused. Only at status 1.
    void SettSomLevert();
    // "Lukk bestillingen": status 3 for an order still at status 1 or 2; false when the
    // order had moved on meanwhile (nothing is changed then).
    bool LukkBestilling();

    // Sets qryBestillingsformslag for a group (-1: all; else the group and its
    // sub-groups) and for quotes counted as demand or not.
    void SettBestillingsforslag(int gruppe, bool tilbud);
    // Lines per written block of the proposal.
    int ForslagBlokk = 2000;
    // The proposal for the current order (steps 9 to 11): each proposed article with a
    // quantity above 0 becomes a line (name and cost by the article rule), written in
    // blocks, each in one statement and one transaction. `lagtTil` counts the lines
    // written as each block is committed; `fremdrift` hears of the articles done (and
    // first of the total, with done = -1) and stops the run when it returns false. A
    // refused block raises, the blocks before it stay.
    void LagBestillingsforslag(int gruppe, bool tilbud, int &lagtTil,
                               const std::function<bool(int ferdig, int totalt)> &fremdrift);

    // Ordering from a customer order. The purchase order for supplier leId in the
    // department lager (-1: the shop's): the registered orders found are offered
    // ("Velg bestilling" when there are several); 0 when a new one is to be made, -1
    // when the choice was cancelled.
    int VelgApenBestilling(int leId, int lager);
    // One article into purchase order beId (0: a new one with `fritekst`): added to
    // its line of that article when there is one (the quantity raised in one statement),
    // else a new line with the price rule (standard price through the group's factor,
    // else the order line's cost, else the article's cost). The BE_ID; nothing is
    // stored when it fails.
    int LeggVareIBestilling(int beId, int leId, int lager, const QString &fritekst,
                            const QString &vaId, const QString &navn, double antall,
                            double olKostpris, const QString &orNr);
    // Every line of customer order orId into purchase order beId (0: a new one), the
    // header and the lines in one transaction. The BE_ID; nothing is stored when it
    // fails.
    int LagBestillingAvOrdre(int beId, int leId, int lager, const QString &fritekst, int orId,
                             const QString &orNr);
    // The department of an order for lager -1.
    static int Lager(int lager);

    // The customer order number a free text refers to ("Ordrenr.: 1234 - AB12345"), empty
    // when it names none.
    static QString OrdrenrIFritekst(const QString &fritekst);

    // A terminal reading of the data file `fil` for the current order: every known
    // article number becomes a line (name and cost from the article), appended in one
    // transaction; the unknown numbers are returned in `ukjente`. False, with nothing
    // added, when the order may not take lines or the reading was refused.
    bool LesTerminalfil(const QString &fil, QStringList &ukjente);

    // The print of "Bestilling": the job's form for the current order (see the source),
    // printed and previewed where `miljo` says (null: the main window's).
    void SkrivUtBestilling(TOrdreUtskriftMiljo *miljo = nullptr);

    void SetVindu(IBestillingVindu *vindu) { m_vindu = vindu; }
    IBestillingVindu *Vindu() const { return m_vindu; }

    static QString StatusTekst(int status);
    // The status an order should have from its quantities: 3 when nothing is
    // outstanding, else 1 (3 for an internal order in centrally managed mode).
    int OppdaterStatus(int Be_Id);
    // The article's cost price after a receipt of MottattAnt at NyKostPris: the moving
    // average over the positive stock, in one statement that locks the article.
    void OppdaterKostpris(const QString &VaId, double NyKostPris, double MottattAnt);
    // The same on a given connection; raises what the server refuses.
    static void OppdaterKostpris(platform::Connection &c, const QString &VaId, double NyKostPris,
                                 double MottattAnt);
    // Puts the header in editing so that saving it saves the order as a whole.
    void EnsureBestillingEdit();
    // Fills the current line from the article of BL_VA_ID (see the source).
    void HentVareInfo();
    // Works out IsInternalOrder for the supplier (centrally managed mode).
    void SjekkInternOrdre(int leId);

    // The first receipt of the current order: every line preset as fully delivered (in
    // centrally managed mode with an internal order: what the head office delivered),
    // held in the lines' cache until the header is saved; nothing is booked before.
    void StartMottakLinjer();
    // Saving the header in receipt mode books the cached quantities, BE_MOTTATTDATO, the
    // status and the cost prices in one transaction, the order row locked first and its
    // status still the one the receipt started from. Cancelling drops the cache.
    void AvbrytMottak();
    bool MottakPaagaar() const { return m_mottakFraStatus >= 0; }
    // The head office's answer for the order (centrally managed mode): ready for receipt;
    // true when it gives no row.
    bool KlarForVaremottak(int beId);

private:
    platform::Connection &db() const;
    int nyBestilling(int leId, int lager, const QString &fritekst);
    void sjekkApen(int beId);
    void visLagret(int beId);
    void tblBestillingNewRecord(platform::Dataset &ds);
    void tblBestillingBeforePost(platform::Dataset &ds);
    void tblBestillingAfterPost(platform::Dataset &ds);
    void tblBestillingBeforeEdit(platform::Dataset &ds);
    void tblBestillingBeforeCancel(platform::Dataset &ds);
    void tblBestillingBeforeDelete(platform::Dataset &ds);
    void tblBestillingCalcFields(platform::Dataset &ds);
    void dsBestillingDataChange();
    void tblBestillinglinjeNewRecord(platform::Dataset &ds);
    void tblBestillinglinjeBeforePost(platform::Dataset &ds);
    void tblBestillinglinjeBeforeDelete(platform::Dataset &ds);
    void tblBestillinglinjeAfterOpen(platform::Dataset &ds);
    void tblBestillinglinjeCalcFields(platform::Dataset &ds);
    void BL_LEVERTChange(platform::Field &f);
    void LesVareInfo();
    void LesLinjeInfo();

    struct VareInfo
    {
        QString lokasjon, vgNavn, ean, levVaId;
        QVariant vgId;
        double beholdning = 0, minlager = 0, makslager = 0, stdPrisUt = 0, levListepris = 0;
        bool lagerstyrt = false;
        int aktiv = 1;
    };
    QHash<QString, VareInfo> m_vareInfo;
    IBestillingVindu *m_vindu = nullptr;
    bool m_iHentVareInfo = false;
    // The order's status when the receipt began; -1: no receipt.
    int m_mottakFraStatus = -1;
    std::unique_ptr<platform::Transaction> m_mottakTx;
    void mottakForLagring(platform::Dataset &ds);
    void mottakLagret();
    void mottakFeilet();
    void avsluttMottak();
};

extern TBestillingDataModule *BestillingDataModule;
