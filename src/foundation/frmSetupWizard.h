#pragma once

#include "shared/GenericEmpty.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class frmSetupWizard;
}
namespace platform {
class Connection;
struct ConnectionParameters;
} // namespace platform
class TLoginSettings;

using TfrmSetupWizardBase = TfrmGenericEmpty;

// The first-start wizard: finds or makes the shop database and stores the company's
// data in its settings row. OK only after Finish.
class TfrmSetupWizard : public TfrmSetupWizardBase
{
    Q_OBJECT
public:
    explicit TfrmSetupWizard(QWidget *parent = nullptr);
    ~TfrmSetupWizard() override;

    Ui::frmSetupWizard *ui;

    // The handlers of the buttons.
    void btnNextClick();
    void btnPriorClick();
    void btnCancelClick();
    void SpeedButton1Click();
    void Button1Click();
    void sBtnLocateBackupFileClick();

    // The name under which the company text of a database not yet set up stands.
    static constexpr const char *NoCompanyName = "TAST DITT FIRMANAVN";

    // Makes the database `name` as the installation's own copy would be: the schema
    // at the program's version, the shop's base data (terms, agreement, department,
    // cash customer, special articles, the employee of this login) and the settings
    // row at 25 % VAT waiting for the company data. `progress` hears how far it is.
    // A failure leaves no database behind.
    static void CreateSuppliedDatabase(const platform::ConnectionParameters &server,
                                       const QString &name,
                                       const std::function<void(int, int)> &progress = {});
    // Restores the database `name` from the installation backup archive (a zip holding
    // a PostgreSQL dump). A failure leaves no database behind and raises.
    static void RestoreFromArchive(const platform::ConnectionParameters &server,
                                   const QString &name, const QString &archive);
    // The connection parameters of a server as the login names it.
    static platform::ConnectionParameters ServerParameters(const QString &server,
                                                           const QString &user,
                                                           const QString &password,
                                                           const QString &database);

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void PageChanged();
    void ShowPage(QWidget *page);
    bool NextAllowed() const;
    void NextOnServer();
    void NextOnDatabase();
    void Restore();
    void OpenDatabase(const QString &name);
    void LoadInnstill();
    void PostInnstill();
    void FillDatabaseList();
    platform::ConnectionParameters Parameters(const QString &database) const;

    std::unique_ptr<platform::Connection> dbTestConnection;
    std::unique_ptr<TLoginSettings> LoginSettings;
    QString m_computerName;
    QString m_openDatabase;
    QString m_innstillDatabase; // the database whose settings row the pages edit
    QString m_madeHere;         // the database this wizard made
    bool m_alreadySetUp = false;
    bool m_innstillLoaded = false;
    bool m_busy = false;
};
