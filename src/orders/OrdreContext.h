#pragma once

#include "OrdreBeregning.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

// The head office's price of an article for a customer (centrally managed mode).
struct TSentralPris
{
    bool Funnet = false;
    double DiscountPercentage = 0;
    double PriceBeforeDiscountExclVat = 0;
    double AverageCostprice = 0;
};

// An article offered by the picker "Velg Vare" when a number fits several.
struct TVareKandidat
{
    QString Varenr, Varenr2, Varenavn;
    double Innpris = 0, Utpris = 0;
    QString Leverandor;
};

// What the order data module needs of the running program: the application context
// the main window keeps (working mode, the employee signed in, the KID layout) and the
// few things it asks of the order window. The module reaches them only through this,
// so it runs headless; the default reads the main window when there is one.
class TOrdreContext
{
public:
    virtual ~TOrdreContext() = default;

    virtual bool StandardInstalled() const;
    virtual bool DekkInstalled() const;
    virtual bool TovrikInstalled() const;
    virtual bool UlmaroStyrt() const;
    virtual int LoginAnId() const;
    virtual int LoginRaId() const;
    virtual int LoginAvKuId() const;
    // The installation's number for miscellaneous articles (empty: none).
    virtual QString DivVaId() const;
    // The main window asks for a new order for the customer of the last one.
    virtual bool MakeSameOrder() const;
    virtual void ClearMakeSameOrder();
    virtual int LastOrKuId() const;
    virtual int LastOrBileierId() const;
    // The document folder (DokPath), where a payment that could not be stored is noted.
    virtual QString DokPath() const;
    // The own KID layout read at start ("KID.txt"); empty: the built-in layouts.
    virtual bool KidEgenDef() const;
    virtual QVector<TKidElement> KidLayout() const;
    // The order module's AskQuestion flag (OrdreHusket).
    virtual void SetAskQuestion(bool on);
    // Brings the order window forward (actiOrdre).
    virtual void ShowOrderWindow();
    // The dialog for changing an invoiced order; true when the user confirmed it.
    // Without the dialog nothing is changed.
    virtual bool EndreOrdreEtterFaktura();
    // The picker "Velg Vare": the chosen Varenr, empty when the user did not choose.
    virtual QString VelgVare(const QVector<TVareKandidat> &kandidater);
    // The central agreement's product list (SKU) holds the article.
    virtual bool AvtaleproduktHarVare(const QString &vaId) const;
    // The administrator password with the extra text of the caller; without the
    // dialog nothing protected by it may happen.
    virtual bool SystemPasswordOk(const QString &extra)
    {
        (void)extra;
        return false;
    }
    // The reason dialog of the centrally managed mode for cancelling an order; -1 when
    // cancelled (and without the dialog).
    virtual int OppgiOrdreGrunnKanseller(int orId)
    {
        (void)orId;
        return -1;
    }
    // The appointment book reloads when it is shown again.
    virtual void AvtalebokIsDirty();
    // The head office's price service (its connection is open); without one the shop's
    // own prices stay.
    virtual bool SentralPrisTilgjengelig() const;
    // The head office's price for the employee signed in; not found when it gave none.
    virtual TSentralPris FinnKundePris(int avKuId, int bileierId, const QVariant &kgId,
                                       const QString &vaId, double antall);

    // The order's customer came from a vehicle selection (bFraVelgBil).
    virtual bool FraVelgBil() const;
    // The name of the head office's database (sSentralDatabase); empty when none.
    virtual QString SentralDatabase() const;
    // Credit days allowed for the order's customer (iMaksDagerKreditt).
    virtual int MaksDagerKreditt() const;
    // The name of the employee signed in (LoginAnNavn).
    virtual QString LoginAnNavn() const;
    // Reloads the head office's article list of a customer agreement.
    virtual void GetCustAgreeProductList(int dep, int agrId, const QString &uid);
    // The head office's credit figures of a customer: the available credit; balance and
    // oldest open invoice stay as they are without an answer.
    virtual double SjekkTilgjengeligKreditt(const QString &avdeling, const QString &bruker,
                                            const QString &kundeNr, double &balance,
                                            QDateTime &oldestOpenInvoice);
    // The appointment book is open and shows an appointment of the order.
    virtual bool AvtalebokHarOrdre(int orId) const;
};

// What the module sets in the order window when it is open (null otherwise).
class TOrdreView
{
public:
    virtual ~TOrdreView() = default;
    // After the totals: the labour labels lArbeid and lFakturertTimer.
    virtual void TotalsChanged(double /*hours*/) {}
    // A new order is being inserted: location label, text page and focus.
    virtual void NewOrderStarted() {}
    // Another order became current: menu items, panels and buttons follow it.
    virtual void CurrentOrderChanged() {}
    // The appointment panel pnlAvtaleFarge: the header panel's colour (pnlOrdreHodeInfo)
    // and the panel's own colour and skin.
    virtual int HeaderPanelColor() const { return 0; }
    virtual void SetAvtalePanel(bool headerSkin, int color)
    {
        (void)headerSkin;
        (void)color;
    }
    // The order button sbBestill, the action actiBestillLinje and the last-used list.
    virtual bool BestillEnabled() const { return false; }
    virtual void BestillLinje() {}
    virtual void AddToLastUsedVare(const QString &vaId) { (void)vaId; }
    // The grid's column of the ordered quantity is hidden.
    virtual bool BestiltColumnHidden() const { return false; }
    // The article-number column of the line grid takes the focus.
    virtual void FocusArticleColumn() {}
    // The three credit labels of the customer panel: 0 available credit, 1 open balance,
    // 2 oldest due date.
    virtual void HideKredittLabels() {}
    virtual void ShowKredittLabel(int index, const QString &text)
    {
        (void)index;
        (void)text;
    }
};
