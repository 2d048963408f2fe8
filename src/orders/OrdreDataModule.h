#pragma once

#include "OrdreBeregning.h"
#include "OrdreContext.h"
#include "OrdreLagring.h"
#include "OrdrePurringer.h"
#include "foundation/LoginSettings.h"
#include "platform/data/dataset.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

namespace platform {
class Connection;
class Dataset;
class DataSource;
class Field;
class MemoryTable;
class Query;
} // namespace platform

class TOrdrekundeView;

// The order data module: the one current order of the workstation with its lines,
// payments and totals. Created on the data-module thread: the constructor opens and
// connects nothing; the datasets reach Maindatamodule->dbMain when first used.
class TOrdreDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TOrdreDataModule(QObject *parent = nullptr);
    ~TOrdreDataModule() override;

    // ---- state
    int Prev_Or_Id = -1;
    int Prev_Ab_Id = -1;
    int Prev_Or_Ku_Id = -1;
    int iLastKuKgId = -1;
    int LastCustomerNumber = -1;
    int LastWorkOrder = -1;
    QString DefaultCustomerName;
    bool EnableCalculation = true;
    bool AppendLine = true;
    bool InsertLine = false;
    bool DeletingItems = false;
    bool bOlInserting = false;
    bool bCalcingTotals = false;
    bool bOlHasChanged = false;
    bool bManualOrdrelinjeChange = false;
    int OrderType = 1;
    bool bCheckQty = true;
    bool OrSubItems = true;
    bool SjekkUndervareAntall = true;
    double UnderVarerAntall = 0;
    bool bCancelOrder = false;
    bool bAddFastVaId = false;
    QString OpprettVaId;
    // Told when the line rules have asked for a new article (OpprettVaId set); the order
    // window creates it once the line's own editing has unwound.
    std::function<void(const QString &vaId)> onOpprettVare;
    bool bOrdrelinjeCancel = false;
    double fBestillingsantall = 0;

    // The application context (never null; the default reads the main window) and the
    // order window when it is open.
    TOrdreContext *Context() const { return m_context; }
    void SetContext(TOrdreContext *context); // null: the default
    TOrdreView *View = nullptr;

    // ---- datasets
    platform::Query *tblOrdre = nullptr;
    platform::DataSource *dsOrdre = nullptr;
    platform::Query *qryOrdrelinje = nullptr;
    platform::DataSource *dsOrdrelinje = nullptr;
    platform::MemoryTable *memOrdreTotal = nullptr;
    platform::Query *qryOrdreBetaling = nullptr;
    platform::Query *qryPostPayment = nullptr;
    platform::Query *qryOrdreTotal = nullptr;
    platform::Query *qryAvtale = nullptr;
    platform::Query *qryAlleAvtaler = nullptr;
    platform::Query *qryStemplinger = nullptr;
    platform::Query *qryTotStemplingOrdre = nullptr;
    platform::Query *qryFalck = nullptr;
    // The order's pictures (category 6) and text messages (category 4).
    platform::Query *qryOrdreDokument = nullptr;
    platform::DataSource *dsOrdreDokument = nullptr;
    platform::Query *qryOrdreSms = nullptr;
    platform::DataSource *dsOrdreSms = nullptr;
    platform::Query *qryFiksReskontro = nullptr;
    platform::Query *qryFiksReskontroGrunnlag = nullptr;
    platform::Query *qryBilInfo = nullptr;
    platform::Query *qrySjekkOmBestilleGrunnlag = nullptr;
    platform::Query *qryOrdrelinjeMekaniker = nullptr;
    // The letters of a dunning run and the status update of those printed
    // (OrdrePurringer.cpp).
    platform::Query *qryPurringer = nullptr;
    platform::Query *qryUpdatePurringer = nullptr;
    platform::MemoryTable *memAnsattArbeid = nullptr;
    platform::DataSource *dsAnsattArbeid = nullptr;

    // ---- dunning (OrdrePurringer.cpp)
    // Opens qryPurringer with the letters of one dunning level.
    void ApnePurringer(const TPurreUtvalg &utvalg);
    // The invoices (OR_ID) of the letters qryPurringer holds, in its order.
    QVector<int> PurringerIder() const;
    // Moves exactly these invoices one level on from `kode`, in one transaction: the
    // dunning date becomes now (to the millisecond), the code one more. An invoice that
    // another run moved meanwhile is left alone. Returns the invoices moved; `fremdrift`
    // hears (done, count) as the batches go.
    int OppdaterPurrestatus(const QVector<int> &orIder, int kode,
                            const std::function<void(int, int)> &fremdrift = {});

    // ---- locating and new orders
    bool LocateOrder(const QString &sField, const QVariant &sValues, int lOptions = 0);
    // Inserts a new header (the defaults follow in tblOrdreNewRecord).
    void NyOrdre();
    // An empty order after order Fra_Or_Id's header, made current. `fyll` (new OR_ID,
    // OR_ORDRENUMMER) writes into it in the same transaction before it is read, so that
    // what it holds is read once.
    bool LagTomOrdre(int Fra_Or_Id, const std::function<void(int, int)> &fyll = {});
    // An order for a tyre-hotel reservation; the new OR_ID (the order is not made current).
    int LagTomDekkhotellOrdre(const QString &Fritekst, int Fra_DH_Res_Id, int &or_ordrenummer);
    void EditOrdreAfterInvoice();
    void UpdateAvtPnlColor();
    bool IsReadyForOrder();
    bool SjekkOppdatertAvAnnenBruker(const QString &ordreid, int orStatus);
    // Whether the order shown has a header or lines kept in memory and not yet stored
    // (what the clerk typed into a record being edited is the window's to judge).
    bool HarUlagredeRader() const;
    // Throws away what is not stored of the order shown, its lines included, and shows
    // the order as stored.
    void ForkastEndringer();
    bool IsOrdreEditable(bool Silent);
    bool IsOrdreEditable(int or_id, bool Silent);
    void EnsureOrdreEdit(platform::Dataset &ds);

    // ---- order lines
    // Fills the current line from the article register; false when the article was
    // not found (the line was then cancelled or left for correction).
    bool GetAndSetItemInfo(const QString &va_id, bool &FanntKundePris);
    void LeggTilDelvarer(const QString &vaId, int morOlId, double antall, double rabatt,
                         double pris, bool ikkeRabatt, bool ikkeDypere);
    void OppdaterPriserOrdrelinjer();
    void OppdaterPrisOrdrelinje();
    void DeleteItems();
    void SetFixedPrice(double FixedPrice);
    double CalcMountingParts();
    double CalcParts();
    double GetMountingTime(); // a fraction of a day
    void LoadOrdrelinjeMekaniker();
    // Writes the split of memAnsattArbeid, replacing the order's rows, in one unit of work.
    void PostOrdrelinjeMekaniker();

    // ---- totals
    void CalcTotals();
    // A run that reads its orders only for their totals (the collective build) reads the
    // lines without what the department's other open orders hold of their articles; when
    // it is switched off again, lines still open are read again with those figures.
    void SetLinjerUtenIOrdre(bool on);
    static double NearestKrone(double amount) { return ::NearestKrone(amount); }
    // The totals record as last computed.
    TOrdreTotal Totals() const;

    // ---- KID of the current order
    QString BeregnKID();
    QString BeregnKID2(double ku_id, double or_faktnr) { return ::BeregnKID2(ku_id, or_faktnr); }
    QString BeregnKID_Visma(double ku_id, double or_faktnr)
    {
        return ::BeregnKID_Visma(ku_id, or_faktnr);
    }
    QString BeregnKIDEgenDef(const QString &ku_id, const QString &or_faktnr);
    int DecodeKid(const QString &s1);

    // ---- payments
    void PostPaymentGeneral(const QString &sDato, int OrId, int BetType, bool bRounding);
    // Raises platform::Error when the payment could not be stored (after noting it in
    // the document folder).
    void PostPaymentFromOrdreBetaling(double fAmount, int OrId, int BetType, int KortType);
    int GetBetType(int KortType);
    // Cash is taken in whole kroner: what the payments of an order that took cash differ
    // from its exact total (less than one krone) becomes its rounding OR_SUM_OREAVR, so
    // that total, payments and balance agree. Runs in the caller's unit of work, right
    // after the payments are posted; the totals of the current order are computed again.
    void LagreKontantavrunding(int OrId);
    // The kroner a cash amount is taken in (half away from zero).
    static double Kontantbelop(double amount);
    void DeletePayment();
    void DeletePaymentOrdre(int or_id);

    // ---- stored totals
    void FiksReskontro();
    void FiksReskontroGeneral(int OrId);
    void FiksReskontroFull();

    // ---- deleting orders
    // Deletes the order's rows from the tables named, in a fixed order, as one unit of
    // work: a failing statement rolls the others back and is shown. False then.
    bool DoDirectDelete(TMolvexTables Tables, int or_id);

    // ---- leaving the order
    bool SjekkOmOrdreSkalKanselleres();

    // ---- event handlers
    void tblOrdreNewRecord(platform::Dataset &ds);
    void tblOrdreAfterOpen(platform::Dataset &ds);
    void tblOrdreCalcFields(platform::Dataset &ds);
    // Always aborts: a quote or order is marked deleted, an appointment-book order removed.
    void tblOrdreBeforeDelete(platform::Dataset &ds);
    void dsOrdreDataChange(platform::DataSource &ds, platform::Field *field);
    void qryOrdrelinjeCalcFields(platform::Dataset &ds);
    void qryOrdrelinjeBeforeEdit(platform::Dataset &ds);
    void qryOrdrelinjeBeforeInsert(platform::Dataset &ds);
    void qryOrdrelinjeNewRecord(platform::Dataset &ds);
    void qryOrdrelinjeAfterInsert(platform::Dataset &ds);
    void qryOrdrelinjeBeforePost(platform::Dataset &ds);
    void qryOrdrelinjeAfterPost(platform::Dataset &ds);
    void qryOrdrelinjeBeforeCancel(platform::Dataset &ds);
    void qryOrdrelinjeBeforeDelete(platform::Dataset &ds);
    void qryOrdrelinjeAfterDelete(platform::Dataset &ds);
    void qryOrdrelinjeBeforeClose(platform::Dataset &ds);
    void qryOrdrelinjeAfterOpen(platform::Dataset &ds);
    void qryOrdrelinjeOL_VA_IDChange(platform::Field &f);
    void qryOrdrelinjeOL_LEVERTChange(platform::Field &f);

    // ---- storing the order (OrdreLagring.cpp)
    // What storing asks of the main window and the order window (never null).
    TOrdreLagringContext *LagringContext() const { return m_lagring; }
    void SetLagringContext(TOrdreLagringContext *context); // null: the default
    void tblOrdreBeforeInsert(platform::Dataset &ds);
    void tblOrdreAfterInsert(platform::Dataset &ds);
    void tblOrdreBeforeEdit(platform::Dataset &ds);
    // The checks and completions before the header is stored; a refusal leaves it in
    // edit or insert state.
    void tblOrdreBeforePost(platform::Dataset &ds);
    // Writes header and lines as one unit of work, then what follows a store.
    void tblOrdreAfterPost(platform::Dataset &ds);
    void tblOrdreAfterCancel(platform::Dataset &ds);
    void tblOrdreAfterRefresh(platform::Dataset &ds);
    void tblOrdreBeforeScroll(platform::Dataset &ds);
    // The tyre-hotel reservation named in an order's free text; 0 when none.
    static int ReservasjonsnrFraFritekst(const QString &fritekst);

    // ---- further datasets (OrdreLagringDatasett.cpp)
    // The price sources of an article for a customer (va_id, ku_id, vg_id): KundePris,
    // KundeGruppePris, GruppeKundeRabatt, VarePris, RabattProsent.
    platform::Query *qryDiscount = nullptr;
    // The tyre label of the current line's article.
    platform::Query *qryDekkmerking = nullptr;
    void qryFalckCalcFields(platform::Dataset &ds);
    void qryDekkmerkingCalcFields(platform::Dataset &ds);

    // ---- service checklists and the parts gateway's basket (OrdreServiceDatasett.cpp)
    // The template checklist of the current order (SERVICE_HODE, calculated
    // SH_NESTE_PKK) and its points in the template's order.
    platform::Query *qryServicehode = nullptr;
    platform::DataSource *dsServicehode = nullptr;
    platform::Query *qryServiceLinjer = nullptr;
    platform::DataSource *dsServiceLinjer = nullptr;
    // The fixed checklist of the current order (SERVICE_SVENDSEN).
    platform::Query *qryServiceSvendsen = nullptr;
    platform::DataSource *dsServiceSvendsen = nullptr;
    // The gateway's suppliers that stand for a local supplier, and the open basket rows
    // of the employee in the parameter AnId at the current one (calculated AD_ENH_PRIS).
    platform::Query *qryADLev = nullptr;
    platform::DataSource *dsADLev = nullptr;
    platform::Query *qryADBestilling = nullptr;
    platform::DataSource *dsADBestilling = nullptr;
    // Set whenever a basket row was stored.
    bool bAdBestillingChanged = false;
    void qryServicehodeNewRecord(platform::Dataset &ds);
    void qryServicehodeAfterOpen(platform::Dataset &ds);
    void qryServicehodeCalcFields(platform::Dataset &ds);
    void qryServiceSvendsenNewRecord(platform::Dataset &ds);
    void qryADBestillingNewRecord(platform::Dataset &ds);
    void qryADBestillingBeforePost(platform::Dataset &ds);
    void qryADBestillingAfterPost(platform::Dataset &ds);
    void qryADBestillingAfterDelete(platform::Dataset &ds);
    void qryADBestillingBeforeOpen(platform::Dataset &ds);
    void qryADBestillingCalcFields(platform::Dataset &ds);

    // ---- received dealer invoices (OrdreFakturamottak.cpp)
    // Every ORDREIMPORT row (FaktDato as "dd.mm.yyyy"), cached; calculated KundeNavn,
    // FakturaEierNavn and Forhandler.
    platform::Query *qryFakturamottak = nullptr;
    platform::DataSource *dsFakturamottak = nullptr;
    // The ORDRELINJEIMPORT rows of the current received invoice, with the article's
    // VaregruppeId, VareprisStd and VarekostprisStd.
    platform::Query *tblFakturalinjemottak = nullptr;
    platform::DataSource *dsFakturalinjemottak = nullptr;
    void qryFakturamottakCalcFields(platform::Dataset &ds);
    void qryFakturamottakORI_KU_IDChange(platform::Field &f);
    void qryFakturamottakORI_PR_IDChange(platform::Field &f);
    void qryFakturamottakORI_OB_IDChange(platform::Field &f);
    void qryFakturamottakORI_BILEIER_IDChange(platform::Field &f);
    void tblFakturalinjemottakCalcFields(platform::Dataset &ds);
    void tblFakturalinjemottakOLI_VA_IDChange(platform::Field &f);
    // The customer prices and discounts of every received line, then back to the first.
    void LoadDiscountOrdrelinjeImportAll();
    // The received lines whose article is not in the register take the installation's
    // miscellaneous article, when it has one.
    void SetDivVaId();
    // The first customer (lowest number) whose name begins with `prefix`, compared
    // without regard to case and with LIKE's wildcards taken as text; null for an
    // empty prefix or when there is none.
    QVariant FinnKundeMedNavnstart(const QString &prefix);
    // Opens the received invoices and their lines.
    void ApneFakturamottak();
    // After the customer of the received invoice was chosen: a new customer brings its
    // invoice receiver.
    void FakturamottakKundeValgt(const QVariant &forrigeKunde);
    // Completes the current received invoice for the details page and stores it.
    void FakturamottakDetaljer();
    // Stores the current received invoice and its current line.
    void LagreFakturamottak();
    // The problems that keep the received invoice from becoming an order, one a line;
    // empty when there are none.
    QString KontrollerFakturamottak(int ordrenummer, const QString &forhandler);
    // Turns the current received invoice into an order in one unit of work and deletes
    // it; the new OR_ID. Raises with the database's message; nothing is then written.
    int OverforFakturamottakTilOrdre();
    // Deletes the current received invoice with its lines in one unit of work; raises
    // when the rows are held by someone else or the delete fails.
    void SlettFakturamottak();

    // ---- the order's customer and vehicle owner (OrdreKunde.cpp)
    platform::Query *qryOrdreKunde = nullptr;
    platform::DataSource *dsOrdreKunde = nullptr;
    platform::Query *qryOrdreBileier = nullptr;
    platform::DataSource *dsOrdreBileier = nullptr;
    // The order-customer panel when it exists.
    TOrdrekundeView *OrdrekundeView = nullptr;
    platform::DatasetState LastState = platform::DatasetState::Browse;
    bool bMobilChanged = false;
    bool OppdaterBrukerIOrdre = false;
    // Both customer datasets follow the current header.
    void ApneOrdreKunde();
    void VisSkjulSentralstyrtKreditt();
    void tblOrdreOR_KU_IDChange(platform::Field &f);
    void tblOrdreOR_KU_KG_IDChange(platform::Field &f);
    void qryOrdreKundeNewRecord(platform::Dataset &ds);
    void qryOrdreKundeBeforePost(platform::Dataset &ds);
    void qryOrdreKundeAfterPost(platform::Dataset &ds);
    void qryOrdreKundeKU_KG_IDChange(platform::Field &f);
    void qryOrdreKundeBeforeEdit(platform::Dataset &ds);
    void qryOrdreKundeAfterCancel(platform::Dataset &ds);
    void qryOrdreKundeAfterInsert(platform::Dataset &ds);
    void qryOrdreKundeAfterScroll(platform::Dataset &ds);
    void dsOrdreKundeStateChange(platform::DataSource &ds);
    void qryOrdreKundeKU_PO_IDChange(platform::Field &f);

    // ---- header field rules (OrdreHode.cpp)
    void UpdateVatCode(int kode);
    void OppdaterValidWorkOrders();
    void tblOrdreOR_MVABEREGNESChange(platform::Field &f);
    void tblOrdreOR_AUTOARBEIDChange(platform::Field &f);
    void tblOrdreOR_AN_IDChange(platform::Field &f);
    void tblOrdreOR_BILEIER_IDChange(platform::Field &f);
    void tblOrdreOR_PR_IDChange(platform::Field &f);
    void tblOrdreOR_ORDRENUMMERChange(platform::Field &f);
    void tblOrdreOR_STATUSChange(platform::Field &f);
    void tblOrdreOR_BD_IDChange(platform::Field &f);

private:
    QString iOrdreSql() const;
    bool skalLinjerPrises(bool kgTest);
    platform::Connection &db() const;
    void apneOrdrelinjer(const QVariant &orId, const QVariant &avKuId);
    void apneDetaljer();
    void lesOrdreIgjen();
    void visIngenOrdre();
    void skrivTotaler();
    double betalt(int orId);
    void settBilInfoModus();
    bool sentralPris();
    void linjeTekster(platform::Dataset &ds);
    void linjeVakt(bool aapneHode);
    void fjernMekanikerForLinje(int olId);
    void sjekkBestilling();
    void koblerLosUnderlinjer(int olId);
    void settPrisOgRabatt(const QVariant &kuId, const QVariant &vgId);
    void initLinjer();

    // The line numbers around the insert position, the remembered current line while
    // the lines are closed, and the sub-item walk.
    bool m_linjerUtenIOrdre = false;
    int m_linjeNrA = 0;
    int m_linjeNrB = 0;
    int m_huskOlId = -1;
    int m_oppslagDybde = 0;
    // Set while the article fill or the price lookup writes a line's price and discount,
    // so that only the clerk's own changes count as typed.
    bool m_fyllerLinje = false;
    struct TLinjeTastet
    {
        bool pris = false, rabatt = false;
    };
    TLinjeTastet m_linjeTastet; // of the line being inserted, since its article was set
    int DelvareLevel = 0;
    bool DelvareFlag = false;
    QSet<QString> m_delvareSti;
    bool m_leverUnderlinjer = false;
    QVector<int> m_slettetMekaniker;

    void initLagring();
    void initPurringer();
    void initLagringDatasett();
    void initServiceDatasett();
    void initFakturamottak();
    void linjeprisFakturamottak();
    bool m_divVaIdPaagaar = false; // the article change rule of the received lines is off
    void lagreHodeOgLinjer();
    void sjekkLokalKredittgrense(int kuId);
    void lesHodeIgjen(int orId);
    TOrdreLagringContext m_defaultLagring;
    TOrdreLagringContext *m_lagring = &m_defaultLagring;
    bool m_gjenoppretter = false;

    TOrdreContext m_defaultContext;
    TOrdreContext *m_context = &m_defaultContext;
    TOrdreTotal m_totals;
};

extern TOrdreDataModule *OrdreDataModule;
