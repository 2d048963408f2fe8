#pragma once

#include "shared/Generic.h"
#include "shared/GenericReportQR.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTableView;
class TOrdreDataModule;
class TfrmCustomPreview;
namespace Ui {
class frmOrdreIkkeFakturert;
}
namespace platform {
class DataSource;
class DatasetModel;
class Query;
} // namespace platform

// What the open-orders list selects.
struct TIkkeFakturertUtvalg
{
    bool visOrdrer = true, visTilbud = false, visEffektuerte = true, internordrer = false;
    bool tilbudAktiv = true, effektuerteAktiv = true; // enabled boxes
    bool kontant = true, kreditt = true;
    bool sentralstyrt = false;
    bool gamleTilbud = false; // from the old-quote counter
    bool nettordre = false;
    int selger = 0;   // 0: all
    int avdeling = 0; // 0: all
    int farge = -1;   // appointment colour; -1: "Alle"
};

// The conditions of the selection (after "where true") with their parameters.
QString IkkeFakturertVilkaar(const TIkkeFakturertUtvalg &u, QVariantMap &params);

// What became of one order of a delete.
enum class TIkkeFakturertSletting { Slettet, Avvist, Feilet };

// Marks one quote or order as deleted (status 6) and removes its payments, the
// mechanics' hours of its lines and its appointments, as one unit of work. The status
// is read again under a row lock: a quote, or an order when `kunTilbud` is off, goes;
// anything else is refused with the user told which order number. A removal the
// database refuses leaves the order as it was.
TIkkeFakturertSletting SlettIkkeFakturertOrdre(TOrdreDataModule &om, int orId, bool kunTilbud);

// The printed list over the window's dataset.
class TfrmOrdreIkkeFakturertQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmOrdreIkkeFakturertQR(platform::Query &liste, QWidget *parent = nullptr);
    ~TfrmOrdreIkkeFakturertQR() override;
    void Execute() override;
};

// "Ordrer som ikke er fakturert": quotes, orders and effectuated orders not invoiced yet.
class TfrmOrdreIkkeFakturert : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmOrdreIkkeFakturert(QWidget *parent = nullptr);
    ~TfrmOrdreIkkeFakturert() override;

    platform::Query *qryOrders = nullptr;
    platform::DataSource *dsOrders = nullptr;
    platform::Query *qryOrdrelinjer = nullptr;
    platform::DataSource *dsOrdrelinjer = nullptr;

    // The next fetch shows web orders only; cleared by it.
    bool bDoNettordreSok = false;

    // "Hent data...": `fraTilbudsteller` when the main window's old-quote counter asks.
    void btnHentDataClick(bool fraTilbudsteller = false);
    void btnVisOrdreClick();
    void btnSkrivUtClick();
    // "Eksporter til Excel": the file written.
    QString EksporterTilExcel();
    // "Slett merkede poster..."
    void SlettMerkede();
    // The main window's Delete: the focused order.
    void DeleteRecord() override;
    void BindOwnCommands(TGenericHost &host) override;

    TIkkeFakturertUtvalg Utvalg() const;

    // Opens the preview of the print; tests replace it.
    std::function<void(TfrmOrdreIkkeFakturertQR &)> onPreview;

    QCheckBox *cbVisOrdrer() const;
    QCheckBox *cbVisTilbud() const;
    QCheckBox *cbVisEffektuert() const;
    QCheckBox *cbInternordrer() const;
    QCheckBox *cbKontant() const;
    QCheckBox *cbKreditt() const;
    QCheckBox *cbVisFritekst() const;
    QComboBox *lcSelger() const;
    QComboBox *lcAvdeling() const;
    QComboBox *lcAvtaletyper() const;
    QTableView *dbgOrders() const;
    QTableView *dbgOrdrelinjer() const;
    QPushButton *btnHentData() const;
    QPushButton *btnVisOrdre() const;
    QPushButton *btnSkrivUt() const;
    QMenu *pmOrders = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fillLists();
    void oppdaterAktivering();
    void oppdaterKnapper();
    void visFritekst();
    void meldSletting();
    void loadLayout();
    void saveLayout();
    bool harRader() const;
    Ui::frmOrdreIkkeFakturert *ui;
    platform::DatasetModel *m_model = nullptr;
    platform::DatasetModel *m_linjeModel = nullptr;
    bool m_fyller = false;
};

extern TfrmOrdreIkkeFakturert *frmOrdreIkkeFakturert;

// The main window's "Ordrer som ikke er fakturert": docks the list, takes one pending
// request of the status-bar counters, presets the boxes for it and fetches.
void actiOrdreIkkeFakturertExecute();
