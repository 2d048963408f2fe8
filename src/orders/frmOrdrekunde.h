#pragma once

#include "OrdreKunde.h"
#include "shared/GenericEmpty.h"
#include "shared/SharedDialogs.h"
#include "platform/vcard.h"
#include "services/BisnodeBileier.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class QToolButton;
namespace Ui {
class frmOrdrekunde;
class frmVelgOrdrekunde;
} // namespace Ui
namespace platform {
class DataSource;
class DatasetModel;
class Query;
} // namespace platform

enum TDisplayResult { drSelected, drNew, drCancel };

// The customer picker: the drop-down of the order panel's customer field, also used by
// the vehicle selections and the customer window. It lists active customers by name,
// mobile, phone or number while the user types, optionally only those with orders on a
// registration number.
class TfrmVelgOrdrekunde : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmVelgOrdrekunde(QWidget *parent = nullptr);
    ~TfrmVelgOrdrekunde() override;

    TDisplayResult DisplayResult = drCancel;
    int SelectedCustomerID = -1;
    int SelectedCustomerInvoiceID = -1;
    QString SelectedCustomerName;
    // Search at once on every change instead of two timer ticks after the last one.
    bool OverrideTimer = false;

    // Opens as a drop-down below `anchor`; closed() follows when it goes away.
    void Popup(QWidget *anchor);
    void CloseUp();
    bool isOpen() const { return m_open; }

    void BuildCustomerList(const QString &sNavn);
    void actiPickCustomerExecute();
    void actiNewCustomerExecute();
    void sbtnCancelClick();
    void sBtnVelgKontantKundeClick();
    void timSearchTimer();

    QLineEdit *edNavn = nullptr;
    QLineEdit *edRegNr = nullptr;
    QTableView *dbgKunde = nullptr;
    QLabel *sbBottom = nullptr;
    QToolButton *sbtnCancel = nullptr;
    QToolButton *sBtnVelgKontantKunde = nullptr;
    QToolButton *sbtnVelg = nullptr;
    QToolButton *sbtnNy = nullptr;
    QAction *actiPickCustomer = nullptr;
    QAction *actiNewCustomer = nullptr;
    QTimer *timSearch = nullptr;
    platform::Query *qryKunde = nullptr;
    platform::DataSource *dsKunde = nullptr;

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void searchChanged();
    void syncGridRow();
    Ui::frmVelgOrdrekunde *ui;
    int TimeSinceKeypress = -1;
    bool m_open = false;
    platform::DatasetModel *m_model = nullptr;
};

// A card of the phone directory with what a new customer takes from it.
struct TKatalogTelefon
{
    QString Number;
    bool Home = false, Work = false, Preferred = false, Voice = false, Fax = false,
         Cellular = false;
};
struct TKatalogKort
{
    TVCard Card;                   // names and postal codes, as the duplicate check reads them
    platform::VCard VCard;         // the card as the directory gave it, for the chooser
    QString Street, PostOfficeBox; // of the first address
    QList<TKatalogTelefon> Phones;
    QStringList Emails;
};


// The customer side of the current order, docked into the order window: the vehicle
// owner with the order's own terms, and the invoice customer edited in place. Every
// storage rule is the order module's; the panel switches modes and calls services.
class TfrmOrdrekunde : public TfrmGenericEmpty, public TOrdrekundeView
{
    Q_OBJECT
public:
    explicit TfrmOrdrekunde(QWidget *parent = nullptr);
    ~TfrmOrdrekunde() override;

    // Docks the panel into ParentControl, filling it.
    void Show(QWidget *ParentControl);

    TfrmVelgOrdrekunde *AVelgOrdrekunde() const { return m_velg.get(); }
    // Before either agreement list opens: centrally managed, the head office's
    // agreements of the order's invoice customer become the lists' choices.
    void RabattavtalerInitPopup();
    bool bBisnodeKunde = false;

    // Outside services: the phone directory, its chooser and the vehicle-owner search
    // (OrdrekundeKatalog.h sets them); unset, a lookup finds nothing and a request counts
    // as failed. A failed directory request raises platform::Error.
    std::function<QList<TKatalogKort>(const QString &query, bool byNumber)> EniroSok;
    // Which of several cards the user takes; -1 none.
    std::function<int(const QList<TKatalogKort> &cards)> VelgKort;
    std::function<bool(const QString &regnr, TBisnodeKunde &kunde)> OpprettBisNodeKunde;
    // The credit the service allows for an organisation number (-1: no answer) and
    // its rating.
    std::function<double(const QString &orgnr, int &rating)> GetBisnodeRating;
    // The credit-check notice by mail; set to the shop's mail routine.
    std::function<bool(const QString &text)> SendKredittsjekkEpost;
    // The head office's credit-limit update: its first returned value ("OK" or why
    // not). Unset: the procedure on the central connection.
    std::function<QString(const QVariantList &args)> CreditLimitUpdate;
    std::function<bool(int kuId, const QString &mobil, const QString &navn)> BeOmKundeSamtykke;
    std::function<void(int kind, int id)> SmsShow;
    // What SmsShow of a new panel starts as: the main window's, once that exists.
    static std::function<void(int kind, int id)> StandardSmsShow;
    // The customer search: the chosen KU_ID, or an invalid value.
    // Unset: the customer search dialog.
    std::function<QVariant(const QString &idField)> FindCustomer;
    // The customer window on the customer register's current customer; unset: the main
    // window's customer action.
    std::function<void()> VisKunde;

    // Handlers.
    void dblcOrdreKundePropertiesInitPopup();
    void dblcOrdreKundePropertiesCloseUp();
    void dblcOrdreKundeTextEdited(const QString &text);
    void sbtnNewCustomerClick();
    void sbtnEditCustomerClick();
    void bbtnSaveCustomerClick();
    void bbtnCancelCustomerClick();
    void sbtnFindCustomerClick();
    void btnBisnodeKundeClick();
    void btnKredittsjekkClick();
    void btnSamtykkeClick(bool owner);
    // The free text of the invoice customer or of the owner in a window of its own.
    void lblFritekstClick(bool owner);
    void sbSMSClick();
    void btnSendEpostClick(bool owner);
    void dblcPoststedChange();
    void dbtKundeClick();
    // The owner's name and place in the web directory's search.
    QString NettkatalogUrl() const;
    void iEniroClick();

    // TOrdrekundeView
    void SetControlVisible(const QString &objectName, bool visible) override;
    void FocusControl(const QString &objectName) override;
    void ShowCustomerName(const QString &name) override;
    bool BisnodeKunde() const override { return bBisnodeKunde; }
    void bbnEniroClick() override;
    bool NyttPoststed(const QString &poId) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::frmOrdrekunde *ui;
    struct Private;
    std::unique_ptr<Private> d;
    std::unique_ptr<TfrmVelgOrdrekunde> m_velg;
    void build();
    void applySettings();
    void fillLists();
    // The agreement lists' choices: in centrally managed mode the head office's last
    // answer, else the shop's customer groups.
    void fillAvtaler();
    void scrollTop();
    void visPoststeder();
    void markKunKontant();
};

// Created once with the order window (or the first caller that needs it).
extern TfrmOrdrekunde *frmOrdrekunde;
