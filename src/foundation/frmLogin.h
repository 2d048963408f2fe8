#pragma once

#include "LoginSettings.h"
#include "shared/GenericEmpty.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmLogin;
}
namespace platform {
class Registry;
class Query;
}
class TCreateDatamodule;

// The login window: signs in to the shop database while a worker creates the data
// modules, runs the schema upgrade, and then serves as the splash window.
class TfrmLogin : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    // Prefills from the command line; true when a user name was given (no dialog) or
    // when the dialog closed with OK.
    bool Login(const QString &Server, const QString &Database, const QString &Username,
               const QString &Password, const QString &Parameter);
    // The OK step; also run directly by the program start and by Enter.
    void btnOKLoginClick();
    void btnCancelClick();
    void btnAdvanced2Click();
    void edServerChange();
    void ShowSplash();
    void UpdateProgress();
    static void RunStatement(platform::Query &query, const QString &sql);
    // The schema upgrade of the database just connected.
    void UpgradeDatabase();

    // True when the data modules could not be made: the start ends.
    bool createFailed() const { return m_createFailed; }

    TServerType ServerType = stMSSQL;
    bool IsTerminalServer = false;
    bool AskForDownload = false;
    // The login has decided that the program ends (a database newer than the program
    // and no update wanted); the start goes no further.
    bool TerminateRequested = false;
    bool IsAsp = false;
    bool IsIntranett = false;
    bool IsStempling = false;
    bool IsStemplingTouch = false;
    int ResetMenues = -2;
    double CurrentDbVersion = 0;
    // The working mode of this run, known before the login (splash picture, upgrade).
    bool StandardInstalled = true;
    bool DekkInstalled = false;

    Ui::frmLogin *ui;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs the dialog base's layout memory first.
    void FormShow() override;
    void FormClose();
    void DatamodulesCreated();
    void ShowCreateError();
    void lblUserNameDblClick();
    void okStep();
    void TaOverLokalInnlogging();
    bool IsTerminalServerSession();
    void setButtonsEnabled(bool on);

    std::unique_ptr<platform::Registry> TheRegistry;
    int iRetries = 3;
    TCreateDatamodule *CreateDatamodule = nullptr;
    bool m_threadStarted = false;
    bool m_createFailed = false;
    bool m_modal = false;
    bool m_inOkStep = false;
    int m_pictureTag = 0;
    std::unique_ptr<TLoginSettings> LoginSettings;
    QString sLoginUsername;
};

extern TfrmLogin *frmLogin;
