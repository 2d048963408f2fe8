#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace platform {
class Dataset;
class DataSource;
class Field;
class Query;
class Table;
class Connection;
} // namespace platform
struct TPkkUtvalg;
struct TKundebrevUtvalg;
struct TSamtykkeUtvalg;

// What the customer data module asks of the customer window. The window registers
// itself in KundeDataModule->KundeView while it exists; headless, the pointer is null
// and every window step is skipped.
class TKundeView
{
public:
    virtual ~TKundeView();
    // Gives the focus to the control of this objectName ("dbeNavn", "dbePostnr",
    // "dblcKundegr", "dblcBetbet2", "dblcLevbet"); false when it cannot take it.
    virtual bool FocusControl(const QString &objectName) = 0;
    virtual bool CanFocusControl(const QString &objectName) const = 0;
    // Empties the two owner boxes (edEierKunde, edFaktEierKunde).
    virtual void ClearOwnerBoxes() = 0;
    // The directory picture iEniro.
    virtual void SetEniroVisible(bool visible) = 0;
    virtual void iEniroClick() = 0;
    // Owner boxes and statistics brought up to the current customer.
    virtual void pcClientChange() = 0;
    // The window is the active docked window of the main window.
    virtual bool IsActiveGenericWindow() const = 0;
    // The new-postcode dialog with the code filled in; true when it stored the code.
    virtual bool NyttPoststed(const QString &poId) = 0;
};

// The customer register's data module: the current customer (tblKunde) and what hangs
// on it, the group and type tables, the reminder and marketing lists, and the rules
// every customer change passes. Created on the data-module worker: the constructor
// opens nothing, the datasets reach Maindatamodule->dbMain when they open.
class TKundeDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TKundeDataModule(QObject *parent = nullptr);
    ~TKundeDataModule() override;

    // Makes customer sKuId current; the number of rows (0 or 1). A text that is no
    // customer number finds nothing.
    int LocateKunde(const QString &sKuId);
    // Makes the customers of the list current as one dataset, in the list's order, for a
    // run over many customers (one read instead of one per customer); LocateKunde goes
    // back to one. The number of rows.
    int LocateKunder(const QList<int> &kuIds);
    // The checks of a customer row on any dataset with the KU_ columns; tells the user
    // and returns false when the row may not be stored.
    bool CustomerDataValid(platform::Dataset &ADataset);

    // Set by the customer window.
    bool OppdaterBruker = false;
    bool bMobilChanged = false;
    TKundeView *KundeView = nullptr;

    // Neighbours whose modules do not hold these operations yet. Each default does
    // what the program does today; tests replace them.
    // The workshop installation setting of the main window (true without a window).
    std::function<bool()> StandardInstalled;
    // Offers a changed mobile number to the customer's open tyre-hotel agreements.
    std::function<void(int kuId, const QString &mobil)> SjekkOmMobilSkalOppdateresDekkhotell;
    // Closes and reopens the order module's customer queries that are open.
    std::function<void()> ReopenOrderCustomers;
    // The tyre-hotel window's report list (columns Kundenr, Regnr), or null.
    std::function<platform::Dataset *()> DekkhotellRapporter;

    // Datasets and their data sources.
    platform::Query *tblKunde = nullptr;
    platform::DataSource *dsKunde = nullptr;
    platform::Table *tblKundegruppe = nullptr;
    platform::DataSource *dsKundegruppe = nullptr;
    platform::Query *qryKundegruppe = nullptr;
    platform::DataSource *dsKundegruppeQry = nullptr;
    platform::Query *qryKundeOrdre = nullptr;
    platform::DataSource *dsKundeOrdre = nullptr;
    platform::Query *qryStatistikk = nullptr;
    platform::Query *qryDokument = nullptr;
    platform::DataSource *dsDokument = nullptr;
    platform::Query *qryKundeTyper = nullptr;
    platform::DataSource *dsKundetyper = nullptr;
    platform::Query *qryKundeKundetyper = nullptr;
    platform::DataSource *dsKundeKundetyper = nullptr;
    platform::Table *tblKundePrisGruppe = nullptr;
    platform::DataSource *dsKundePrisGruppe = nullptr;
    platform::Table *tblVareprisKunde = nullptr;
    platform::DataSource *dsVareprisKunde = nullptr;
    platform::Table *tblVareprisKundegruppe = nullptr;
    platform::DataSource *dsVareprisKundegruppe = nullptr;
    platform::Table *tblRabattmatrise = nullptr;
    platform::DataSource *dsRabattmatrise = nullptr;
    platform::Query *qryVaregrupper = nullptr;
    platform::Query *qryKundePkkDokument = nullptr;
    platform::DataSource *dsKundePkkDokument = nullptr;
    platform::Query *qryKundePkkDokumentLast = nullptr;
    platform::Query *qryKundeDmDokument = nullptr;
    platform::DataSource *dsKundeDmDokument = nullptr;

    // The base statements of the mailing lists, for users that restore them.
    static QString PkkDokumentSql(bool heavy);
    static QString DmDokumentSql();
    static QString SamtykkeDokumentSql();
    static QString DekkhotellDokumentSql(bool dekkPaaBilen);

    // The mail-out window's selections (KundeUtvalg.h): the statement of the kind with
    // the conditions in its slot and their values bound, opened. The inspection list is
    // qryKundePkkDokument or, for heavy vehicles, qryKundePkkDokumentLast; letters and
    // consent requests are qryKundeDmDokument.
    platform::Query *LagPkkUtvalg(const TPkkUtvalg &u);
    platform::Query *LagKundebrevUtvalg(const TKundebrevUtvalg &u);
    platform::Query *LagSamtykkeUtvalg(const TSamtykkeUtvalg &u);
    // The conditions alone (each beginning " and"), with the values they bind.
    static QString PkkVilkar(const TPkkUtvalg &u, QVariantMap &verdier);
    static QString KundebrevVilkar(const TKundebrevUtvalg &u, QVariantMap &verdier);
    static QString SamtykkeVilkar(const TSamtykkeUtvalg &u, QVariantMap &verdier);
    // A number (or an address) corrected in a send list, written back to the customer
    // and the vehicle user in one statement.
    void LagreUtsendelseKontakt(int kuId, const QString &verdi, bool epost);
    // Whether the article exists; the id of the article group of that name (the highest),
    // -1 when none; the model names of a make, in order.
    bool VareFinnes(const QString &vaId);
    int VaregruppeId(const QString &navn);
    QStringList BilmodellNavn(int bmId);
    // No more inspection reminders (pkk) or customer letters for the customer.
    void StoppUtsendelse(int kuId, bool pkk);

    // The name of customer kuId; an invalid QVariant when there is no such customer.
    QVariant KundeNavn(int kuId);
    // Links or unlinks a customer type and the current customer, in one statement each;
    // a negative type id does nothing. The linked types are read again.
    void LinkKundetype(int ktId);
    void UnlinkKundetype(int ktId);
    // The consents of all customers were fetched: the settings row says when.
    void SamtykkerOppdatert();
    // Erasure on request: the current customer's consents, mobile number and e-mail
    // address go, reminders and marketing stop and the customer is inactive; stored
    // through the save rules. What the accounting law requires stays.
    void SlettKundedata();
    // The same changes on a row in editing, without storing it.
    static void SettKundedataSlettet(platform::Dataset &k);

    // Event handlers.
    void tblKundeNewRecord(platform::Dataset &DataSet);
    void tblKundeBeforePost(platform::Dataset &DataSet);
    void tblKundeAfterPost(platform::Dataset &DataSet);
    void tblKundeAfterCancel(platform::Dataset &DataSet);
    void tblKundeBeforeDelete(platform::Dataset &DataSet);
    void tblKundeDeleteError(platform::Dataset &DataSet, const std::exception &E, bool &Abort);
    void tblKundeBeforeOpen(platform::Dataset &DataSet);
    void tblKundeAfterRefresh(platform::Dataset &DataSet);
    void dsKundeDataChange(platform::DataSource &Sender, platform::Field *Field);
    void tblKundeKU_STATUSChange(platform::Field &Sender);
    void qryKundeOrdreCalcFields(platform::Dataset &DataSet);
    void qryDokumentCalcFields(platform::Dataset &DataSet);
    void qryKundeTyperNewRecord(platform::Dataset &DataSet);
    bool qryKundeDmDokumentFilterRecord(platform::Dataset &DataSet);
    void DataModuleCreate();
    // New rows of the discount and price tables belong to the current customer or to
    // its discount agreement.
    void DetailNewRecord(platform::Dataset &DataSet, const char *detailField,
                         const char *masterField);

private:
    platform::Connection &db() const;
    void onOpen(platform::Dataset &ds);
    bool postcodeExists(const QString &postcode);
    int nextFreeCustomerNumber();
    void focus(const QString &control);

    int Prev_Ku_Id = -1;
};

extern TKundeDataModule *KundeDataModule;
