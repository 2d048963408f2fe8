/*
 * Takes the program from process start to its end. MolvexMain sets up the application, carries old
 * registry settings over, and lets an uninitiated workstation through only when the set-up wizard
 * succeeds. LoggInnOgStartHovedvindu then signs in through the global frmLogin, checks that the
 * datamodules and the database are ready, and hands over to the main window. The wizard and the
 * main window are reached through ProgramHooks, which must be filled before MolvexMain gets to
 * them.
 */
#include "Program.h"

#include "CreateDatamodule.h"
#include "IconHint.h"
#include "Maindatamodule.h"
#include "frmLogin.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/shoplocale.h"
#include "ui_frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

using platform::Registry;

// Each flag gets its own comparison, so the default of StandardInstalled is overwritten too: 1
// gives only Tovrik, and 7 or -1 gives only Dekk.
TWorkingMode TWorkingMode::FromIndex(int modeIndex)
{
    TWorkingMode m;
    m.StandardInstalled = modeIndex == 0;
    m.TovrikInstalled = modeIndex == 1;
    m.DekkInstalled = modeIndex != 0 && modeIndex != 1;
    return m;
}

// The registry is read anew on each call, so a changed ModeIndex is seen by the next caller but
// not by holders of an earlier result.
TWorkingMode TWorkingMode::FromRegistry()
{
    Registry r;
    return FromIndex(
        r.integerOr(QStringLiteral("Windows\\frmMain"), QStringLiteral("ModeIndex"), 0));
}

TProgramHooks &ProgramHooks()
{
    // Created on first use, so a hook can be filled during static initialisation without depending
    // on the order of source files. A hook nobody filled is empty, and calling an empty
    // std::function throws, hence the tests before each call.
    static TProgramHooks hooks;
    return hooks;
}

// The old key is only read. Values missing in both places are written with their defaults, so
// after the first run each name exists under the current key and later runs change nothing.
void FlyttRegistryInnstillinger()
{
    const Registry old(QString::fromLatin1(Registry::OldApplication));
    Registry cur;

    // Old values first, each with its default when the key or value is missing.
    const bool initiated = old.boolOr(QString(), QStringLiteral("Initiated"), false);
    const double lastDbVersion =
        old.floatOr(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), 0);
    // The path stays empty when the old key has none; the program's folder is used only when the
    // value exists but cannot be read as a string.
    QString path;
    if (old.keyExists(QStringLiteral("Images"))) {
        if (old.valueExists(QStringLiteral("Images"), QStringLiteral("Path")))
            path = old.readString(QStringLiteral("Images"), QStringLiteral("Path"))
                       .value_or(QCoreApplication::applicationDirPath());
    }
    const QString security = QStringLiteral("Security");
    const QString database = old.stringOr(security, QStringLiteral("Database"), QString());
    const QString server = old.stringOr(security, QStringLiteral("Server"), QString());
    QString user;
    if (old.valueExists(security, QStringLiteral("User")))
        user = old.readString(security, QStringLiteral("User")).value_or(QStringLiteral("sa"));

    // A value already present under the current key is never changed.
    auto fillString = [&](const QString &key, const QString &name, const QString &value) {
        if (!cur.valueExists(key, name))
            cur.writeString(key, name, value);
    };
    if (!cur.valueExists(QString(), QStringLiteral("Initiated")))
        cur.writeBool(QString(), QStringLiteral("Initiated"), initiated);
    if (!cur.valueExists(QStringLiteral("Db"), QStringLiteral("LastDbVersion")))
        cur.writeFloat(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), lastDbVersion);
    fillString(QStringLiteral("Images"), QStringLiteral("Path"), path);
    fillString(security, QStringLiteral("Database"), database);
    fillString(security, QStringLiteral("Server"), server);
    // The value changes name on the way: "User" under the old key becomes "UserName" under the
    // current one.
    fillString(security, QStringLiteral("UserName"), user);
    cur.sync();
}

bool KjorOppsettVeiviser()
{
    if (ProgramHooks().runSetupWizard)
        return ProgramHooks().runSetupWizard();
    platform::showInformation(QStringLiteral(
        "Denne arbeidsstasjonen er ikke satt opp for Molvex ennå, og oppsettsveiviseren "
        "finnes ikke i denne versjonen av programmet. Programmet avsluttes."));
    return false;
}

// The steps depend on each other: the working mode goes into the login form before Login runs, and
// the main window is made only once the datamodules exist and the database is open.
bool LoggInnOgStartHovedvindu(const QStringList &arguments)
{
    const TWorkingMode mode = TWorkingMode::FromRegistry();

    frmLogin = new TfrmLogin();
    frmLogin->StandardInstalled = mode.StandardInstalled;
    frmLogin->DekkInstalled = mode.DekkInstalled;
    frmLogin->ui->btnHentFraKopi->hide();
    frmLogin->ui->btnHentMvFraKopi->hide();

    // Element 0 is the program itself, so the parameters start at 1. Missing ones become empty
    // strings: with two parameters given, arg(3) to arg(5) are empty.
    auto arg = [&](int i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    if (!frmLogin->Login(arg(1), arg(2), arg(3), arg(4), arg(5)))
        return false;

    // With a first parameter the sign-in is started from here instead of by a click, and its
    // outcome is checked at once.
    if (!arg(1).isEmpty()) {
        frmLogin->show();
        frmLogin->btnOKLoginClick();
        if (frmLogin->createFailed() || !Maindatamodule || !Maindatamodule->dbMain->isOpen())
            return false;
    }
    // This check serves both ways of signing in. The flag is read first, with acquire order, so
    // the module pointer is not looked at ahead of it.
    if (!DatamodulesReady.load(std::memory_order_acquire) || !Maindatamodule ||
        !Maindatamodule->dbMain->isOpen())
        return false;
    if (frmLogin->TerminateRequested)
        return false;

    // The event loop is not running yet, so the splash is painted by hand before the creation of
    // the main window occupies the thread.
    frmLogin->ShowSplash();
    frmLogin->repaint();
    QCoreApplication::processEvents();

    if (!ProgramHooks().createMainWindow) {
        // The main window of this build is not yet part of it: the login is all it does.
        frmLogin->hide();
        // Both texts go into one arg call, which fills the places in a single pass, so a database
        // name containing "%2" is not itself replaced.
        platform::showInformation(
            QStringLiteral("Innlogget på database %1 på server %2.")
                .arg(Maindatamodule->sDatabase, Maindatamodule->sServer.isEmpty()
                                                    ? QStringLiteral("(lokal)")
                                                    : Maindatamodule->sServer));
        return true;
    }
    if (!ProgramHooks().createMainWindow(*frmLogin, mode))
        return false;
    // Blocks until the application quits. The loop's exit code is not used, so a normal end gives
    // 0 from MolvexMain.
    QApplication::exec();
    return true;
}

int MolvexMain(int argc, char **argv)
{
    platform::pinSystemLocale();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(Registry::Organisation));
    QApplication::setApplicationName(QString::fromLatin1(Registry::Application));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/molvex.png")));
    // Norwegian formats and Qt's texts in Bokmål, whatever the machine's locale.
    platform::installShopLocale();
    InstallIconHint();
    // The program's shared state, filled by the start-up and read by every subsystem.
    // The help file is the program's name with ".hlp".
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // completeBaseName drops only the last suffix, so a program file "a.b.exe" gives "a.b.hlp".
    app.setProperty("helpFile", exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() +
                                    QStringLiteral(".hlp"));

    int rc = 0;
    platform::guarded([&] {
        FlyttRegistryInnstillinger();
        // Read after the carry-over, so a workstation initiated under the old key does not meet
        // the wizard again.
        const bool initiated = Registry().boolOr(QString(), QStringLiteral("Initiated"), false);
        if (!initiated && !KjorOppsettVeiviser()) {
            // Leaving the wizard is a normal end with code 0; only a failed or cancelled login
            // gives 1.
            rc = 0;
            return;
        }
        if (!LoggInnOgStartHovedvindu(QCoreApplication::arguments()))
            rc = 1;
    });
    // Widgets must be gone before app is destroyed at the end of this function. The login form
    // goes first, while the datamodules still exist.
    delete frmLogin;
    DestroyDatamodules();
    return rc;
}
