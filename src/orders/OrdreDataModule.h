#pragma once

#include "OrdreBeregning.h"
#include "OrdreContext.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace platform {
class Connection;
class Dataset;
class DataSource;
class Field;
class MemoryTable;
class Query;
} // namespace platform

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
    platform::Query *qryFiksReskontro = nullptr;
    platform::Query *qryFiksReskontroGrunnlag = nullptr;

    // ---- locating and new orders
    bool LocateOrder(const QString &sField, const QVariant &sValues, int lOptions = 0);
    // Inserts a new header (the defaults follow in tblOrdreNewRecord).
    void NyOrdre();
    bool LagTomOrdre(int Fra_Or_Id);
    bool IsReadyForOrder();
    bool SjekkOppdatertAvAnnenBruker(const QString &ordreid, int orStatus);
    bool IsOrdreEditable(bool Silent);
    bool IsOrdreEditable(int or_id, bool Silent);
    void EnsureOrdreEdit(platform::Dataset &ds);

    // ---- totals
    void CalcTotals();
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
    void DeletePayment();
    void DeletePaymentOrdre(int or_id);

    // ---- stored totals
    void FiksReskontro();
    void FiksReskontroGeneral(int OrId);
    void FiksReskontroFull();

    // ---- leaving the order
    bool SjekkOmOrdreSkalKanselleres();

    // ---- event handlers
    void tblOrdreNewRecord(platform::Dataset &ds);
    void tblOrdreAfterOpen(platform::Dataset &ds);
    void tblOrdreCalcFields(platform::Dataset &ds);
    void dsOrdreDataChange(platform::DataSource &ds, platform::Field *field);
    void qryOrdrelinjeCalcFields(platform::Dataset &ds);

    static QString StatusTekst(int status);

private:
    platform::Connection &db() const;
    QVariant innstilling(const char *column) const;
    void apneOrdrelinjer(const QVariant &orId, const QVariant &avKuId);
    void apneDetaljer();
    void lesOrdreIgjen();
    void skrivTotaler();
    double betalt(int orId);

    TOrdreContext m_defaultContext;
    TOrdreContext *m_context = &m_defaultContext;
    TOrdreTotal m_totals;
};

extern TOrdreDataModule *OrdreDataModule;
