/*
 * Signs the user in to the shop database, upgrades its schema and later shows the same window as a
 * splash. Login fills the fields and either opens the dialog or returns at once when a user name
 * was given. The first showing starts a worker that creates the data modules; okStep waits for it
 * through DatamodulesReady and m_createFailed, then connects, takes over a local login if needed
 * and runs the upgrade. m_modal records that Login opened the dialog; without it okStep neither
 * closes the window nor are the fields stored.
 */
#include "frmLogin.h"

#include "CreateDatamodule.h"
#include "DatabaseUpgrade.h"
#include "LokalInnlogging.h"
#include "Maindatamodule.h"
#include "Misc.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/protect.h"
#include "platform/registry.h"
#include "ui_frmLogin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>

TfrmLogin *frmLogin = nullptr;

namespace {

// The login window paints the notice of the upgrade while the steps run.
class LoginUpgradeView : public TDatabaseUpgradeView
{
public:
    explicit LoginUpgradeView(Ui::frmLogin *ui) : m_ui(ui) {}
    void showNotice() override
    {
        m_ui->lOppdater->show();
        m_ui->lOppdater->raise();
        // The upgrade steps keep the GUI thread busy, so the notice would not be painted in time
        // unless pending events are handled here.
        QCoreApplication::processEvents();
    }
    void hideNotice() override { m_ui->lOppdater->hide(); }

private:
    Ui::frmLogin *m_ui;
};

} // namespace

using platform::ConnectFailure;

TfrmLogin::TfrmLogin(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmLogin), TheRegistry(std::make_unique<platform::Registry>()),
      LoginSettings(std::make_unique<TLoginSettings>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmLogin"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(475, 353);
    ui->Image1->lower();

    connect(ui->btnOKLogin, &QPushButton::clicked, this, [this] { btnOKLoginClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(ui->btnAdvanced, &QPushButton::clicked, this, [this] { btnAdvanced2Click(); });
    connect(ui->edServer, &QComboBox::editTextChanged, this, [this] { edServerChange(); });
    connect(ui->edDatabase, &QComboBox::editTextChanged, this, [this] { edServerChange(); });
    ui->lblUserName->installEventFilter(this);

    // FormCreate
    ServerType = stMSSQL;
    iRetries = 3;
    edServerChange();
    DatamodulesReady.store(false, std::memory_order_release);
    IsTerminalServer = IsTerminalServerSession();
    Misc::LastJpegRessurs(DekkInstalled ? QStringLiteral("splashdekk") : QStringLiteral("splash"),
                          ui->Image1);
}

// A worker still running is waited for before the widgets go. DatamodulesCreated nulls the pointer
// once the thread's end is handled, so a finished worker is not touched here.
TfrmLogin::~TfrmLogin()
{
    if (CreateDatamodule)
        CreateDatamodule->wait();
    delete ui;
    if (frmLogin == this)
        frmLogin = nullptr;
}

bool TfrmLogin::IsTerminalServerSession()
{
#ifdef Q_OS_WIN
    QSettings ts(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"
                                "Terminal Server"),
                 QSettings::NativeFormat);
    return !ts.allKeys().isEmpty() || !ts.childGroups().isEmpty();
#else
    return false;
#endif
}

void TfrmLogin::edServerChange()
{
    // Both names go into one arg call, which replaces the markers in a single pass: a database
    // name that itself contains %2 is left as it is.
    setWindowTitle(QStringLiteral("Adgangskontroll til database: %1 på server: %2")
                       .arg(ui->edDatabase->currentText(), ui->edServer->currentText()));
}

bool TfrmLogin::Login(const QString &Server, const QString &Database, const QString &Username,
                      const QString &Password, const QString &Parameter)
{
    ui->edServer->setEditText(Server);
    ui->edDatabase->setEditText(Database);
    sLoginUsername = Username;
    ui->edUserName->setText(Username == QLatin1String("NA") ? QString() : Username);
    ui->edPassword->setText(Password == QLatin1String("NA") ? QString() : Password);

    IsAsp = IsIntranett = IsStempling = IsStemplingTouch = false;
    // Modes are found as parts of the word in any letter case, so several can be set at once:
    // StemplingTouch becomes STEMPLINGTOUCH and sets both IsStempling and IsStemplingTouch.
    const QString word = Parameter.toUpper();
    IsAsp = word.contains(QLatin1String("ASP"));
    IsIntranett = word.contains(QLatin1String("INTRANETT"));
    IsStempling = word.contains(QLatin1String("STEMPLING"));
    IsStemplingTouch = word.contains(QLatin1String("TOUCH"));

    // True here means only that no dialog is needed; nothing is connected yet, and btnOKLoginClick
    // still has to run. NA counts as a user name too.
    if (!Username.isEmpty())
        return true;
    m_modal = true;
    const int result = platform::prompts().execDialog(*this);
    return result == QDialog::Accepted;
}

void TfrmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    platform::guarded([this] { FormShow(); });
}

void TfrmLogin::FormShow()
{
    TfrmGenericEmpty::FormShow();
    // ShowSplash shows the window again and so comes back here; m_threadStarted keeps a second
    // worker from being made, also after the first one failed.
    if (!DatamodulesReady.load(std::memory_order_acquire) && !m_threadStarted) {
        m_threadStarted = true;
        CreateDatamodule = new TCreateDatamodule();
        // The signal comes from the worker thread, but with this window as context the handler is
        // queued to the GUI thread, where widgets may be touched.
        connect(CreateDatamodule, &QThread::finished, this, [this] { DatamodulesCreated(); });
        CreateDatamodule->start();
    }
    ui->btnAdvanced->setEnabled(!IsAsp);
    // Stored values fill only fields that are still empty, so what Login was given wins: a given
    // server stays while a missing database name is loaded.
    if (sLoginUsername != QLatin1String("NA")) {
        LoginSettings->Load();
        if (ui->edServer->currentText().isEmpty())
            ui->edServer->setEditText(LoginSettings->ServerName);
        if (ui->edDatabase->currentText().isEmpty())
            ui->edDatabase->setEditText(LoginSettings->DatabaseName);
        if (ui->edUserName->text().isEmpty())
            ui->edUserName->setText(LoginSettings->UserName);
        if (ui->edPassword->text().isEmpty())
            ui->edPassword->setText(LoginSettings->Password);
    }
    edServerChange();
    // The caption test keeps the click from closing a panel that is already open. A button
    // disabled for IsAsp ignores the click.
    if ((ui->edServer->currentText().isEmpty() || ui->edDatabase->currentText().isEmpty()) &&
        ui->btnAdvanced->text() == QLatin1String("&Vis avansert"))
        ui->btnAdvanced->click();
    if (ui->edUserName->text().isEmpty())
        ui->edUserName->setFocus();
    else
        ui->edPassword->setFocus();
}

void TfrmLogin::DatamodulesCreated()
{
    TCreateDatamodule *thread = CreateDatamodule;
    if (DatamodulesReady.load(std::memory_order_acquire)) {
        ui->btnOKLogin->setEnabled(true);
    } else if (thread && thread->failed()) {
        m_createFailed = true;
        ShowCreateError();
        if (m_modal && isVisible() && !m_inOkStep)
            reject();
    }
    if (thread) {
        // The thread has ended; it frees itself.
        thread->deleteLater();
        // Cleared last, because ShowCreateError fetches the exception through this pointer.
        CreateDatamodule = nullptr;
    }
}

void TfrmLogin::ShowCreateError()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (!CreateDatamodule)
        return;
    try {
        CreateDatamodule->rethrowCreateError();
    } catch (const std::exception &e) {
        platform::showException(e);
    } catch (...) {
        platform::showError(QStringLiteral("Ukjent feil"));
    }
}

void TfrmLogin::btnAdvanced2Click()
{
    // The caption serves as the panel's state, and FormShow compares the same text, so a new
    // wording must be changed in each place.
    if (ui->btnAdvanced->text() == QLatin1String("&Vis avansert")) {
        ui->pnlServerAndDb->show();
        ui->btnAdvanced->setText(QStringLiteral("&Skjul avansert"));
    } else {
        ui->pnlServerAndDb->hide();
        ui->btnAdvanced->setText(QStringLiteral("&Vis avansert"));
    }
}

void TfrmLogin::setButtonsEnabled(bool on)
{
    ui->btnOKLogin->setEnabled(on);
    ui->btnCancel->setEnabled(on);
    ui->btnAdvanced->setEnabled(on && !IsAsp);
}

void TfrmLogin::btnOKLoginClick()
{
    // DatamodulesCreated enables the OK button while okStep may still be waiting, so the disabled
    // button alone would not stop a second run.
    if (m_inOkStep)
        return;
    // An entry from Qt: what the step raises is shown here, and the window stays.
    platform::guarded([this] { okStep(); });
}

void TfrmLogin::okStep()
{
    m_inOkStep = true;
    setButtonsEnabled(false);
    // Restores on every way out, exceptions included, so that a failed sign-in can be tried again.
    struct Restore
    {
        TfrmLogin *w;
        ~Restore()
        {
            w->setButtonsEnabled(true);
            w->m_inOkStep = false;
        }
    } restore{this};

    // The completion handler runs in this loop; after a failed run it has told the
    // user, and the start ends.
    platform::Pause::processUntil(
        [this] { return DatamodulesReady.load(std::memory_order_acquire) || m_createFailed; });
    if (!DatamodulesReady.load(std::memory_order_acquire)) {
        if (m_modal && isVisible())
            reject();
        return;
    }

    // Counts the attempts that got past the wait: 3 becomes 2, 1 and then 0, so a third attempt
    // that ends in the last handler below closes the dialog.
    --iRetries;
    Maindatamodule->sUserName = ui->edUserName->text();
    Maindatamodule->sPassword = ui->edPassword->text();
    Maindatamodule->sServer = ui->edServer->currentText();
    Maindatamodule->sDatabase = ui->edDatabase->currentText();

    try {
        if (!Maindatamodule->dbMain->isOpen())
            Maindatamodule->dbMain->open();
        // Comes before the upgrade, so that the upgrade runs as the role and what it creates
        // belongs to that role.
        if (LokalInnlogging::ErLokalServer(Maindatamodule->sServer))
            TaOverLokalInnlogging();
        UpgradeDatabase();
        if (m_modal && isVisible())
            accept();
    } catch (const platform::DatabaseError &e) {
        // Left open, the connection would pass the isOpen test and the next attempt would ignore
        // the newly typed login. What is thrown from here skips the handlers below and reaches the
        // guard in btnOKLoginClick.
        Maindatamodule->dbMain->close();
        // The login tells only these two apart; no access counts as any other failure.
        switch (platform::classifyConnectFailure(e)) {
        case ConnectFailure::DatabaseMissing:
            throw platform::Error(QStringLiteral("Ingen database ble funnet"));
        case ConnectFailure::LoginRefused:
            throw platform::Error(QStringLiteral("Feil brukernavn eller passord"));
        case ConnectFailure::NoAccess:
        case ConnectFailure::Other:
            throw;
        }
    } catch (const platform::SilentAbort &) {
        Maindatamodule->dbMain->close();
        throw;
    } catch (const std::exception &e) {
        Maindatamodule->dbMain->close();
        platform::showInformation(QStringLiteral("Feil brukernavn eller passord.\r") +
                                  platform::errorText(e));
        if (iRetries <= 0 && m_modal && isVisible())
            reject();
    }
}

void TfrmLogin::TaOverLokalInnlogging()
{
    // On the workstation's own server the operating-system user is the cluster's
    // superuser; the program signs in with the shop's login role instead. A database made
    // before the role existed is given to it here, once.
    platform::Connection &c = *Maindatamodule->dbMain;
    if (!c.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = session_user"))
             .toBool())
        return;
    // Read before the reconnection below, after which session_user names the role instead.
    const QString superbruker = c.scalar(QStringLiteral("select session_user::text")).toString();
    LokalInnlogging::Innlogging login;
    bool overtatt = false;
    {
        // The role, the takeover and the employee's new login take effect together at the commit.
        // The login is stored only afterwards, so the settings do not name a role from a failed
        // transaction.
        platform::Transaction tx(c);
        login = LokalInnlogging::OpprettRolle(c);
        overtatt = LokalInnlogging::OverTaDatabase(c, login.bruker);
        // The employee of the old login is the employee of the role.
        c.exec(QStringLiteral("update ansatt set an_sql_login = :ny where an_sql_login = :gammel"),
               {{QStringLiteral("ny"), login.bruker}, {QStringLiteral("gammel"), superbruker}});
        tx.commit();
    }
    if (overtatt)
        qInfo("Databasen %s er overtatt av innloggingen %s; superbrukeren %s logger ikke "
              "lenger inn.",
              qPrintable(Maindatamodule->sDatabase), qPrintable(login.bruker),
              qPrintable(superbruker));
    // The stored login holds the role from now on, whatever happens next.
    ui->edUserName->setText(login.bruker);
    // FormClose writes these fields to the registry, so they must hold the role or the superuser
    // would be stored again. Save below covers a sign-in without the dialog, where FormClose does
    // not run.
    ui->edPassword->setText(login.passord);
    Maindatamodule->sUserName = login.bruker;
    Maindatamodule->sPassword = login.passord;
    LoginSettings->ServerName = ui->edServer->currentText();
    LoginSettings->DatabaseName = ui->edDatabase->currentText();
    LoginSettings->UserName = login.bruker;
    LoginSettings->Password = login.passord;
    LoginSettings->Save();
    // The open session still belongs to the superuser, so the connection is made again with the
    // role.
    c.close();
    c.open();
}

void TfrmLogin::UpgradeDatabase()
{
    LoginUpgradeView view(ui);
    TDatabaseUpgrade up(*Maindatamodule, &view);
    up.StandardInstalled = StandardInstalled;
    up.DekkInstalled = DekkInstalled;
    up.ProgramFolder = platform::installationFolder() + QLatin1Char('/');
    // Copies the results back in its destructor, so the window gets them even when the upgrade
    // throws. Declared after up, it is destroyed first, while up still exists.
    struct Copy
    {
        TfrmLogin *w;
        TDatabaseUpgrade &up;
        ~Copy()
        {
            w->CurrentDbVersion = up.CurrentDbVersion;
            w->ResetMenues = up.ResetMenues;
            w->AskForDownload = up.AskForDownload;
            w->TerminateRequested = up.TerminateRequested;
        }
    } copy{this, up};
    up.UpgradeDatabase();
}

void TfrmLogin::RunStatement(platform::Query &query, const QString &sql)
{
    query.close();
    query.setSql(sql);
    query.execSql();
    query.setSql(QString());
}

void TfrmLogin::btnCancelClick()
{
    reject();
}

// Enter and Escape are accepted even when their button is disabled or hidden. Passed on to
// QDialog, Escape would close the window in the middle of okStep or during the splash.
void TfrmLogin::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ui->btnOKLogin->isEnabled() && ui->btnOKLogin->isVisible())
            btnOKLoginClick();
        e->accept();
        return;
    case Qt::Key_Escape:
        if (ui->btnCancel->isEnabled() && ui->btnCancel->isVisible())
            btnCancelClick();
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Both accept and reject end here, so a cancelled dialog stores its fields too. A failure in
// storing is held by guarded and does not keep the dialog open.
void TfrmLogin::done(int r)
{
    if (m_modal)
        platform::guarded([this] { FormClose(); });
    QDialog::done(r);
}

void TfrmLogin::FormClose()
{
    const QString key = QString::fromLatin1(TLoginSettings::Key);
    TheRegistry->writeString(key, QStringLiteral("Server"), ui->edServer->currentText());
    TheRegistry->writeString(key, QStringLiteral("Database"), ui->edDatabase->currentText());
    TheRegistry->writeString(key, QStringLiteral("UserName"), ui->edUserName->text());
    TheRegistry->writeString(
        key, QStringLiteral("Password"),
        platform::protect::protectSecret(QString::fromLatin1(TLoginSettings::PasswordSlot),
                                         ui->edPassword->text()));
    TheRegistry->writeFloat(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), CurrentDbVersion);
    TheRegistry->sync();
}

// Changing the window flags hides the window, so the final show is needed. The first call takes
// 475 by 353 down to 465 by 331, which puts the bar at y 301 with a width of 433; another call
// would shrink it again.
void TfrmLogin::ShowSplash()
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(width() - 10, height() - 22);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->btnOKLogin, ui->btnCancel, ui->lblUserName, ui->lblPassword, ui->edUserName,
             ui->edPassword, ui->btnAdvanced, ui->pnlServerAndDb, ui->frmCard})
        w->hide();
    ui->Image1->setGeometry(0, 0, width(), height());
    ui->pbProgress->setGeometry(16, height() - 30, width() - 32, 14);
    ui->pbProgress->show();
    show();
}

void TfrmLogin::UpdateProgress()
{
    // Capped because QProgressBar ignores a value above its maximum: with a maximum of 100, 98
    // goes to 100, while 103 would leave the bar where it was.
    ui->pbProgress->setValue(std::min(ui->pbProgress->maximum(), ui->pbProgress->value() + 5));
    QCoreApplication::processEvents();
}

void TfrmLogin::lblUserNameDblClick()
{
    ui->Image1->clear();
    // The tag goes 0, 1, 2 and back to 0, one step for each double click.
    switch (m_pictureTag) {
    case 0:
        Misc::LastJpegRessurs(QStringLiteral("splashdekk2"), ui->Image1);
        m_pictureTag = 1;
        break;
    case 1:
        Misc::LastJpegRessurs(QStringLiteral("splashdekk3"), ui->Image1);
        m_pictureTag = 2;
        break;
    default:
        Misc::LastJpegRessurs(QStringLiteral("splashdekk"), ui->Image1);
        m_pictureTag = 0;
        break;
    }
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // QLabel has no double-click signal, so the event is caught by the filter installed in the
    // constructor; returning true ends its delivery.
    if (watched == ui->lblUserName && event->type() == QEvent::MouseButtonDblClick) {
        lblUserNameDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
