/*
 * Leads the user through choosing a database server, choosing or making a database, and entering
 * the company's details, and then records that the installation is initiated. A page's Next step
 * does its checks first and moves on through ShowPage, so an exception leaves the user on the same
 * page. A new database is filled either from the schema scripts or by pg_restore, and is dropped
 * again if the filling fails. The chosen database stays open in dbTestConnection: LoadInnstill
 * reads its settings row into the fields, and PostInnstill writes them back on the last page.
 * However the dialog ends, done() saves the login values used.
 */
#include "frmSetupWizard.h"

#include "DatabaseUpgrade.h"
#include "LoginSettings.h"
#include "LokalInnlogging.h"
#include "Maindatamodule.h"
#include "foundation/Innstill.h"
#include "Misc.h"
#include "Program.h"
#include "ShopDatabase.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/localserver.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/shoplocale.h"
#include "platform/zip.h"
#include "ui_frmSetupWizard.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <atomic>

using platform::Error;

namespace {

// Offered first in the server list, and used when no server name has been saved.
const QString kLocalServer = QStringLiteral("(lokal)");

QString connectionName(const char *what)
{
    // Each call takes the next number, so two connections made for the same purpose still get
    // different names, such as "frmSetupWizard-probe-3" and "frmSetupWizard-probe-4".
    static std::atomic<int> counter{0};
    return QStringLiteral("frmSetupWizard-%1-%2").arg(QLatin1String(what)).arg(++counter);
}

// A database name travels into CREATE/DROP DATABASE as a quoted identifier.
QString quoted(const QString &identifier)
{
    // A quote inside the name is doubled: a"b becomes "a""b". The surrounding quotes also keep the
    // letter case, which PostgreSQL would otherwise fold to lower case.
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Throws unless the name is one ASCII letter or underscore followed by at most 62 letters, digits
// or underscores, 63 characters in all. "shop_2" passes; "2shop" and "my-shop" are refused.
void checkDatabaseName(const QString &name)
{
    // PostgreSQL cuts longer names silently; the login would then look for another one.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!valid.match(name).hasMatch())
        throw Error(QStringLiteral("Databasenavnet %1 kan ikke brukes. Bruk bare bokstavene a-z, "
                                   "sifre og _, og begynn med en bokstav.")
                        .arg(name));
}

// A connection to the server's maintenance database, in place of "master".
std::unique_ptr<platform::Connection> maintenance(platform::ConnectionParameters p)
{
    // Overrides whatever database the caller named, so callers can pass parameters with an empty
    // one. A database cannot be dropped by a session connected to it, which is why such work is
    // done from here. The parameters are a copy, so the caller's own stay as they were.
    p.database = QStringLiteral("postgres");
    auto c = std::make_unique<platform::Connection>(connectionName("maintenance"));
    c->setParameters(p);
    c->open();
    return c;
}

// The comparison is exact, letter case included, unlike the lookup in existingName.
bool databaseExists(platform::Connection &c, const QString &name)
{
    return c.scalar(QStringLiteral("select count(*) from pg_database where datname = :n"),
                    {{QStringLiteral("n"), name}})
               .toInt() > 0;
}

// Throws if the name is malformed or already taken. Callers run it before their own try block, so
// that their clean-up only ever drops a database that was created here.
void createEmptyDatabase(const platform::ConnectionParameters &server, const QString &name)
{
    checkDatabaseName(name);
    auto admin = maintenance(server);
    if (databaseExists(*admin, name))
        throw Error(QStringLiteral("Databasen %1 finnes allerede på serveren.").arg(name));
    // template0: the new database holds nothing but what its script or dump puts in.
    admin->execScript(QStringLiteral("create database %1 template template0").arg(quoted(name)));
}

void dropDatabase(const platform::ConnectionParameters &server, const QString &name)
{
    // Called from catch blocks that rethrow afterwards. An exception escaping from here would
    // replace the one they are about to pass on.
    try {
        auto admin = maintenance(server);
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail. IF EXISTS lets it pass when there is nothing to drop.
        admin->execScript(
            QStringLiteral("drop database if exists %1 with (force)").arg(quoted(name)));
    } catch (const std::exception &) {
        // The failure that brought us here is the one the user needs to see.
    }
}

// A program's own database: one that holds the vehicle-register import table, or a
// settings row (the installation's own copy before its first login's upgrade).
bool isProgramDatabase(const platform::ConnectionParameters &server, const QString &name)
{
    // A table list can only be read from inside its own database, so each candidate needs a
    // connection of its own.
    platform::ConnectionParameters p = server;
    p.database = name;
    platform::Connection c(connectionName("probe"));
    c.setParameters(p);
    try {
        c.open();
        // One of the two tables is enough. Names are lowered first, so a table created with quoted
        // capitals is found as well.
        return c.scalar(QStringLiteral("select count(*) from information_schema.tables where "
                                       "lower(table_name) in ('typegodkjenning_import', "
                                       "'innstill')"))
                   .toInt() > 0;
    } catch (const platform::DatabaseError &) {
        // A database that cannot be opened or queried with these credentials counts as not the
        // program's own, so one closed database does not stop the listing of the others.
        return false;
    }
}

// Lists the databases in two passes: the names are collected over the maintenance connection,
// which is then closed, and each name is probed in turn. The time taken therefore grows with the
// number of databases on the server.
QStringList programDatabases(const platform::ConnectionParameters &server)
{
    auto admin = maintenance(server);
    QStringList names;
    {
        // The inner block destroys the query before the connection it belongs to is closed.
        // Templates, databases that refuse connections and the maintenance database itself are
        // left out.
        QSqlQuery q = admin->exec(QStringLiteral(
            "select datname from pg_database where datallowconn and not datistemplate "
            "and datname <> 'postgres' order by datname"));
        while (q.next())
            names << q.value(0).toString();
    }
    admin->close();
    QStringList own;
    for (const QString &n : names)
        if (isProgramDatabase(server, n))
            own << n;
    return own;
}

// The name as the server spells it, found without regard to letter case.
QString existingName(const QStringList &names, const QString &name)
{
    // With "ShopDB" on the server, typing "shopdb" gives "ShopDB". Without a match the result is a
    // null string, which callers detect with isEmpty().
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

// Unpacks the one dump of the archive into `folder`; returns its path.
QString unpackDump(const QString &archive, const QString &folder)
{
    const platform::ZipReader zip(archive);
    // -1 means that no dump has been found yet.
    int index = -1;
    for (int i = 0; i < zip.count(); ++i) {
        const QString entry = zip.name(i);
        if (entry.endsWith(QLatin1String(".dump"), Qt::CaseInsensitive) &&
            !entry.contains(QLatin1String(".."))) {
            // The first dump found is taken provisionally, and an entry with the standard file
            // name replaces it wherever it stands. With a.dump at 0, the standard name at 2 and
            // b.dump at 3, index goes 0, 2 and stays 2. Only the last path component is compared,
            // so the dump may lie in a folder of the archive.
            if (QFileInfo(entry).fileName().compare(QLatin1String("MolvexDB.dump"),
                                                    Qt::CaseInsensitive) == 0 ||
                index < 0)
                index = i;
        }
    }
    if (index < 0)
        throw Error(QStringLiteral("Arkivet inneholder ingen database (*.dump)."));

    // The entry's own name never decides where it is written.
    const QString target = QDir(folder).filePath(QStringLiteral("MolvexDB.dump"));
    zip.extract(index, target);
    return target;
}

// Runs one of the server's tools, waiting with the event loop so that the wizard is
// repainted meanwhile. The password travels in the environment, never on the line.
void runTool(const QString &tool, const QStringList &arguments, const QString &password)
{
    // Starts the tool from the local server's program folder and returns only when it has ended.
    // Throws if it cannot be started, crashes or returns a nonzero exit code.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    // Asks the tool for untranslated messages, since its output becomes the text of the error.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    // Error output is merged into standard output, so that one readAll() fetches both in the order
    // they arrived.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The signals are connected before the start so that an early end is not missed. errorOccurred
    // is needed as well, since a process that fails to start never emits finished.
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    p.start(QDir(platform::LocalServer::binDir()).filePath(tool), arguments);
    if (!p.waitForStarted(30000))
        throw Error(QStringLiteral("Klarte ikke å starte %1: %2").arg(tool, p.errorString()));
    // A short run may be over before waitForStarted returns. Its quit() then came before the loop
    // was running and had no effect, so entering the loop now would wait forever.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    // An error signal can end the loop before the process has finished; the exit status below is
    // valid only once it has.
    p.waitForFinished(-1);
    // The last 2000 characters are kept, because the message that explains a failure normally
    // stands at the end of the output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QString::fromLocal8Bit(p.readAll()).trimmed().right(2000));
}

QStringList toolConnection(const platform::ConnectionParameters &p, const QString &database)
{
    // Host, port and user are passed only when set; otherwise the tool falls back on its own
    // defaults.
    QStringList args;
    if (!p.host.isEmpty())
        args << QStringLiteral("--host=") + p.host;
    if (p.port > 0)
        args << QStringLiteral("--port=%1").arg(p.port);
    if (!p.user.isEmpty())
        args << QStringLiteral("--username=") + p.user;
    // The tool has no terminal here to ask on, so --no-password makes it fail at once when a
    // password is needed but was not supplied.
    args << QStringLiteral("--no-password") << QStringLiteral("--dbname=") + database;
    return args;
}

} // namespace

platform::ConnectionParameters TfrmSetupWizard::ServerParameters(const QString &server,
                                                                 const QString &user,
                                                                 const QString &password,
                                                                 const QString &database)
{
    platform::ConnectionParameters p;
    TMaindatamodule::ApplyServerName(server, p);
    p.user = user;
    // A password without a user name is dropped, so it is never sent along with a default user.
    p.password = user.isEmpty() ? QString() : password;
    p.database = database;
    return p;
}

void TfrmSetupWizard::CreateSuppliedDatabase(const platform::ConnectionParameters &server,
                                             const QString &name,
                                             const std::function<void(int, int)> &progress)
{
    // Stands outside the try block: if the name is already taken this throws, and the existing
    // database must not reach the drop below.
    createEmptyDatabase(server, name);
    try {
        platform::ConnectionParameters p = server;
        p.database = name;
        // The same path as every other database: the base schema and each upgrade step,
        // all in one transaction, so that the first login has nothing left to do.
        TMaindatamodule dm;
        // The parameters are captured by value and set on the connection as it opens, so the
        // module connects to the new database. afterConnect is cleared so that no handler runs
        // once the connection is up.
        dm.dbMain->beforeConnect = [p](platform::Connection &c) { c.setParameters(p); };
        dm.dbMain->afterConnect = nullptr;
        dm.dbMain->open();
        platform::Transaction tx(*dm.dbMain);
        CreateShopDatabase(dm, progress);
        // Needs the tables that CreateShopDatabase has just made.
        dm.ExecuteMultipleSQL(TDatabaseUpgrade::ReadScript(QStringLiteral(":/db/supplied/10_shop.sql")));
        // The employee of the login that made the database, so that the first order
        // has its salesman.
        const QString login = dm.dbMain->scalar(QStringLiteral("select session_user::text")).toString();
        // Only the displayed name is cut to 30 characters; the login is stored whole. The fixed
        // an_id 1 is the employee that the working hours below refer to.
        dm.dbMain->exec(
            QStringLiteral("insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, "
                           "an_administrasjon, an_av_ku_id, an_sql_login, an_sluttet, "
                           "an_sortering, an_stempling) "
                           "values (1, :navn, 1, 1, 1, 1, :login, 0, 1, 1)"),
            {{QStringLiteral("navn"), login.left(30)}, {QStringLiteral("login"), login}});
        // Gives employee 1 one row for each of the days 1 to 7. Days 1 and 7 start and end at the
        // same moment, a length of zero; days 2 to 6 run from 08:00 to 16:00, eight hours.
        dm.dbMain->execScript(QStringLiteral(
            "insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt) "
            "select 1, d, timestamp '1899-12-30' + case when d in (1, 7) then interval '0' "
            "else interval '8 hours' end, timestamp '1899-12-30' + case when d in (1, 7) "
            "then interval '0' else interval '16 hours' end from generate_series(1, 7) as d"));
        tx.commit();
        dm.dbMain->close();
    } catch (...) {
        // The transaction and the module were destroyed on leaving the try block, so their
        // connection no longer stands in the way of the drop.
        dropDatabase(server, name);
        throw;
    }
}

void TfrmSetupWizard::RestoreFromArchive(const platform::ConnectionParameters &server,
                                         const QString &name, const QString &archive)
{
    // The name is checked before unpacking, and the archive is unpacked before anything is
    // created. A bad name or an unreadable archive therefore leaves the server untouched.
    checkDatabaseName(name);
    // The folder and the dump in it are deleted when this object goes out of scope, so it has to
    // outlive the pg_restore run.
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(QStringLiteral("Klarte ikke å lage en midlertidig mappe for utpakkingen."));
    QString dump;
    try {
        dump = unpackDump(archive, work.path());
    } catch (const Error &e) {
        // Adds the archive's name to the reason, which on its own may not say which file it
        // concerns.
        throw Error(QStringLiteral("Feil ved utpakking av filen %1").arg(archive) +
                    QLatin1Char('\n') + e.message());
    }
    // Outside the try block for the same reason as in CreateSuppliedDatabase: a database that
    // already existed must not be dropped.
    createEmptyDatabase(server, name);
    try {
        // One transaction: a dump that fails half-way leaves nothing of itself.
        runTool(QStringLiteral("pg_restore"),
                toolConnection(server, name) + QStringList{QStringLiteral("--no-owner"),
                                                           QStringLiteral("--no-privileges"),
                                                           QStringLiteral("--single-transaction"),
                                                           QStringLiteral("--exit-on-error"), dump},
                server.password);
        // pg_restore accepts any valid dump, so the content is examined afterwards. A dump of
        // something else ends in the catch below, and its database is removed again.
        if (!isProgramDatabase(server, name))
            throw Error(
                QStringLiteral("Arkivet %1 inneholder ikke en Molvex database.").arg(archive));
        // The dump comes without its grants: the print forms' reading role gets its own.
        platform::ConnectionParameters p = server;
        p.database = name;
        platform::Connection c(connectionName("grants"));
        c.setParameters(p);
        c.open();
        LokalInnlogging::GiRapportrettigheter(c);
        c.close();
    } catch (...) {
        dropDatabase(server, name);
        throw;
    }
}

TfrmSetupWizard::TfrmSetupWizard(QWidget *parent)
    : TfrmSetupWizardBase(parent), ui(new Ui::frmSetupWizard),
      dbTestConnection(std::make_unique<platform::Connection>(connectionName("dbTestConnection"))),
      LoginSettings(std::make_unique<TLoginSettings>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSetupWizard"));

    // The handlers signal trouble by throwing, so each one runs inside platform::guarded and not
    // directly from the signal.
    connect(ui->btnNext, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnNextClick(); }); });
    connect(ui->btnPrior, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnPriorClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnCancelClick(); }); });
    connect(ui->SpeedButton1, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { SpeedButton1Click(); }); });
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { Button1Click(); }); });
    connect(ui->sBtnLocateBackupFile, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { sBtnLocateBackupFileClick(); }); });

    // Every change of an edited value may enable Next.
    auto changed = [this] { PageChanged(); };
    // findChildren searches the whole tree, so it also finds the inner line edits of combo boxes
    // and spin boxes. One change can then call PageChanged more than once, which does no harm
    // because it only recomputes the buttons from the current state.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QComboBox *c : findChildren<QComboBox *>())
        connect(c, &QComboBox::editTextChanged, this, changed);
    for (QDoubleSpinBox *s : findChildren<QDoubleSpinBox *>())
        connect(s, &QDoubleSpinBox::valueChanged, this, changed);

    m_computerName = QHostInfo::localHostName().left(32);
    const QString osUser = platform::LocalServer::currentUser();
    ui->lblServerHint->setText(
        QStringLiteral("Har du ikke en egen bruker, logger du inn som %1 uten passord.")
            .arg(osUser));

    // Has to come before the fields are filled, since they take their start values from it.
    LoginSettings->Load();
    // The program's own server on this machine is the default; its superuser is the
    // operating-system user.
    ui->dbedServerName->addItem(kLocalServer);
    // The saved name is set after addItem, so that it replaces any text the box took from its
    // first item.
    ui->dbedServerName->setEditText(
        LoginSettings->ServerName.isEmpty() ? kLocalServer : LoginSettings->ServerName);
    ui->dbcbDatabase->setEditText(LoginSettings->DatabaseName);
    ui->dbedUserName->setText(LoginSettings->UserName.isEmpty() ? osUser : LoginSettings->UserName);
    ui->dbEdPassword->setText(LoginSettings->Password);

    ui->pcWizard->setCurrentWidget(ui->tsWelcome);
    // Changing the page does not update the buttons by itself, so this is called explicitly here
    // and in ShowPage.
    PageChanged();
}

TfrmSetupWizard::~TfrmSetupWizard()
{
    delete ui;
}

// Reads the fields afresh on each call. Credentials that Restore writes into them therefore apply
// from the next call on.
platform::ConnectionParameters TfrmSetupWizard::Parameters(const QString &database) const
{
    return ServerParameters(ui->dbedServerName->currentText(), ui->dbedUserName->text(),
                            ui->dbEdPassword->text(), database);
}

// Decides whether Next may be used on the current page, from the fields alone and without
// contacting the server.
bool TfrmSetupWizard::NextAllowed() const
{
    QWidget *page = ui->pcWizard->currentWidget();
    if (page == ui->tsServer)
        return !ui->dbedServerName->currentText().trimmed().isEmpty();
    if (page == ui->tsDatabase)
        return !ui->dbcbDatabase->currentText().trimmed().isEmpty();
    if (page == ui->tsRestoreDatabase) {
        // Empty: the installation's own copy is made; a named archive must exist.
        const QString f = ui->dbedRestoreFileName->text().trimmed();
        return f.isEmpty() || QFileInfo(f).isFile();
    }
    // The three pages share one test, so the required values still hold when the user moves
    // between them. The placeholder name is refused because NextOnDatabase takes it as the sign of
    // a database that has not been set up.
    if (page == ui->tsCompany || page == ui->tsBank || page == ui->tsOther) {
        const QString name = ui->IN_NAVN->text().trimmed();
        return !name.isEmpty() && name != QLatin1String(NoCompanyName) &&
               !ui->IN_ADRESSE1->text().trimmed().isEmpty() && ui->IN_MVASATS->value() != 0;
    }
    return true;
}

// Brings the Prior and Next buttons into line with the current page and its fields. It changes no
// data and may be called at any time.
void TfrmSetupWizard::PageChanged()
{
    const int index = ui->pcWizard->currentIndex();
    ui->btnPrior->setVisible(index > 0);
    // Page indexes start at 0, so the last one is count() - 1; with five pages that is index 4.
    ui->btnNext->setText(index == ui->pcWizard->count() - 1 ? QStringLiteral("&Fullfør")
                                                            : QStringLiteral("&Neste >>"));
    // Restore has disabled the buttons while it works, and it writes to the user and password
    // fields. Without this return, those changes would enable Next in the middle of the run.
    if (m_busy)
        return;
    const bool allowed = NextAllowed();
    ui->btnNext->setEnabled(allowed);
    ui->btnNext->setDefault(allowed);
}

void TfrmSetupWizard::ShowPage(QWidget *page)
{
    ui->pcWizard->setCurrentWidget(page);
    PageChanged();
    // The first control of the page that takes the keyboard (its labels do not); a tab
    // focus selects the text, so typing replaces "TAST DITT FIRMANAVN".
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        // The focus chain runs through the whole window. The first widget outside the page means
        // that the page has no more candidates.
        if (!page->isAncestorOf(w))
            break;
        // isVisibleTo(page) only asks whether the widget is hidden within the page, so it gives
        // the right answer even before the dialog is on screen.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->selectAll();
            break;
        }
    }
}

void TfrmSetupWizard::btnNextClick()
{
    // A disabled button sends no clicks, so this covers direct calls of the method.
    if (!ui->btnNext->isEnabled())
        return;
    QWidget *page = ui->pcWizard->currentWidget();
    if (page == ui->tsFinal) {
        // The row is written before the installation is marked as initiated. If the update throws,
        // the mark is not set and the wizard stays open. It also has to precede accept(), which
        // ends in done() and closes the connection.
        PostInnstill();
        platform::Registry r;
        r.writeBool(QString(), QStringLiteral("Initiated"), true);
        r.sync();
        accept();
        return;
    }
    if (page == ui->tsServer) {
        NextOnServer();
        return;
    }
    if (page == ui->tsDatabase) {
        NextOnDatabase();
        return;
    }
    if (page == ui->tsRestoreDatabase) {
        Restore();
        return;
    }
    // The remaining pages have no work of their own and follow their order in pcWizard.
    ShowPage(ui->pcWizard->widget(ui->pcWizard->currentIndex() + 1));
}

void TfrmSetupWizard::NextOnServer()
{
    // Opening this connection is the test of the server name and the login: if it fails, the
    // exception leaves the user on the server page.
    auto c = maintenance(Parameters(QString()));
    const QString version = Misc::FinnServerversjon(*c);
    // The schema relies on version 15 (ICU collations per database, MERGE, …).
    const int number =
        c->scalar(QStringLiteral("select current_setting('server_version_num')::int")).toInt();
    c->close();
    // The number is the major version times 10000 plus the minor: 14.11 gives 140011 and is
    // refused, 15.4 gives 150004 and is accepted.
    if (number < 150000)
        throw Error(
            QStringLiteral("Molvex kan ikke kjøres på versjon %1 av SQL Server").arg(version));
    FillDatabaseList();
    ShowPage(ui->tsDatabase);
}

void TfrmSetupWizard::FillDatabaseList()
{
    // Saved first, because clear() also empties the edit text.
    const QString typed = ui->dbcbDatabase->currentText();
    const QStringList list = programDatabases(Parameters(QString()));
    ui->dbcbDatabase->clear();
    ui->dbcbDatabase->addItems(list);
    if (list.isEmpty())
        ui->dbcbDatabase->setEditText(QStringLiteral("MolvexDB"));
    else {
        // A typed name that exists is shown in the server's spelling. One that does not exist is
        // kept as typed, since it may be the name of a database to be made.
        const QString found = existingName(list, typed);
        if (!found.isEmpty())
            ui->dbcbDatabase->setCurrentText(found);
        else
            ui->dbcbDatabase->setEditText(typed);
    }
}

// Moves the shared connection to another database. The old connection is closed before the new one
// is tried, so a failure leaves none open.
void TfrmSetupWizard::OpenDatabase(const QString &name)
{
    dbTestConnection->close();
    dbTestConnection->setParameters(Parameters(name));
    dbTestConnection->open();
    // Set only after a successful open. After a failure the earlier name remains while the
    // connection is closed, so isOpen() has to be tested together with the name.
    m_openDatabase = name;
}

void TfrmSetupWizard::NextOnDatabase()
{
    const QString typed = ui->dbcbDatabase->currentText().trimmed();
    const QString name = existingName(programDatabases(Parameters(QString())), typed);
    if (!name.isEmpty()) {
        ui->dbcbDatabase->setEditText(name);
        if (m_openDatabase != name || !dbTestConnection->isOpen())
            OpenDatabase(name);
        // Any company name other than the placeholder means that the database is in use. The
        // company pages are then skipped and the wizard goes straight to its last page.
        const QString company = InnstillLagret(dbTestConnection.get()).IN_NAVN().text().trimmed();
        m_alreadySetUp = company != QLatin1String(NoCompanyName);
        if (m_alreadySetUp) {
            ShowPage(ui->tsFinal);
        } else {
            // The row is being edited already: back and on again keeps what was typed.
            if (!m_innstillLoaded || m_innstillDatabase != name)
                LoadInnstill();
            ShowPage(ui->tsCompany);
        }
        return;
    }
    m_alreadySetUp = false;
    // Asked both when the name is unknown and when it belongs to a database without the program's
    // tables. In the second case a yes still does not touch that database, because
    // createEmptyDatabase refuses a name that is taken.
    if (!platform::askYesNo(
            QStringLiteral(
                "Databasen %1 finnes ikke, eller så er det ikke en gyldig Molvex database.")
                .arg(typed) +
            QLatin1Char('\n') +
            QStringLiteral("Vil du opprette Molvex databasen nå (en ny standard database, eller "
                           "fra en sikkerhetskopi) ?")))
        throw Error(QStringLiteral(
            "Kan ikke fullføre installasjonsveiviseren før du har valgt en database"));
    // Checked here, while the user is still on the page where the name can be corrected.
    checkDatabaseName(typed);
    ShowPage(ui->tsRestoreDatabase);
}

// Makes the database, from the scripts when no archive is named and otherwise from the archive,
// then opens it and loads its settings row. The login fields may change on the way.
void TfrmSetupWizard::Restore()
{
    const QString name = ui->dbcbDatabase->currentText().trimmed();
    const QString archive = ui->dbedRestoreFileName->text().trimmed();

    // Set before any event is processed: it keeps PageChanged from enabling Next and closeEvent
    // from offering to cancel.
    m_busy = true;
    for (QWidget *w :
         {static_cast<QWidget *>(ui->btnCancel), static_cast<QWidget *>(ui->btnPrior),
          static_cast<QWidget *>(ui->btnNext), static_cast<QWidget *>(ui->sBtnLocateBackupFile)})
        w->setEnabled(false);
    ui->lblRestoreProgress->show();
    ui->aniRestore->show();
    repaint();
    // Lets the progress controls appear before the long work begins.
    QCoreApplication::processEvents();

    // The destructor runs on success and on an exception alike, so the buttons come back either
    // way.
    struct Finally
    {
        TfrmSetupWizard *w;
        ~Finally()
        {
            // Has to be cleared before PageChanged below, which otherwise returns early and leaves
            // Next disabled. The call that ShowPage makes at the end of Restore still falls within
            // the busy time, so this later one sets the button.
            w->m_busy = false;
            w->ui->btnCancel->setEnabled(true);
            w->ui->btnPrior->setEnabled(true);
            w->ui->sBtnLocateBackupFile->setEnabled(true);
            w->ui->lblRestoreProgress->hide();
            w->ui->aniRestore->hide();
            // A range of 0 to 0 makes the bar show activity without a percentage, which suits a
            // restore of unknown length.
            w->ui->aniRestore->setRange(0, 0);
            w->ui->aniRestore->setTextVisible(false);
            w->PageChanged();
        }
    } finally{this};

    // On the workstation's own server the wizard signs in as the cluster's administrator;
    // the database is made by, and belongs to, the shop's login role, which the login
    // then uses.
    if (LokalInnlogging::ErLokalServer(ui->dbedServerName->currentText())) {
        auto admin = maintenance(Parameters(QString()));
        // Only a superuser session creates the role. Anyone else keeps the credentials that were
        // entered.
        if (admin->scalar(QStringLiteral("select rolsuper from pg_roles where rolname = "
                                         "session_user"))
                .toBool()) {
            // The new credentials go into the fields, from which Parameters reads them just below,
            // so the database is created by this role. done() later saves the same values for the
            // login.
            const LokalInnlogging::Innlogging login = LokalInnlogging::OpprettRolle(*admin);
            ui->dbedUserName->setText(login.bruker);
            ui->dbEdPassword->setText(login.passord);
        }
    }
    // The database is made under the name entered on the database page, which the
    // login then uses; a failed restore is reported and leaves nothing behind.
    const platform::ConnectionParameters server = Parameters(QString());
    if (archive.isEmpty()) {
        ui->aniRestore->setTextVisible(true);
        // The total arrives with each step, so the range is set every time. Clicks and keys are
        // held back while events are processed, so nothing can be started half-way through the
        // script.
        CreateSuppliedDatabase(server, name, [this](int done, int total) {
            ui->aniRestore->setRange(0, total);
            ui->aniRestore->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // Not set for a restored archive, so PostInnstill leaves that database's own department
        // row alone.
        m_madeHere = name;
    } else {
        RestoreFromArchive(server, name, archive);
    }
    // The order matters: LoadInnstill reads through the connection opened here, and the company
    // page shows what it loaded.
    OpenDatabase(name);
    LoadInnstill();
    ShowPage(ui->tsCompany);
}

void TfrmSetupWizard::LoadInnstill()
{
    // Takes the row with the lowest in_id, the same one that PostInnstill updates.
    QSqlQuery q = dbTestConnection->exec(QStringLiteral(
        "select in_navn, in_adresse1, in_adresse2, in_adresse3, in_telefon, in_telefax, in_orgnr, "
        "in_bank, in_bankkonto, in_postkonto, in_mvasats, in_materialsats from innstill "
        "order by in_id limit 1"));
    if (!q.next())
        throw Error(
            QStringLiteral("Databasen %1 mangler innstillingene sine.").arg(m_openDatabase));
    // The order must match the first ten columns of the select, as the position in the list is the
    // column number. The two numeric columns follow as 10 and 11.
    const QList<QLineEdit *> edits{
        ui->IN_NAVN,    ui->IN_ADRESSE1, ui->IN_ADRESSE2, ui->IN_ADRESSE3,  ui->IN_TELEFON,
        ui->IN_TELEFAX, ui->IN_ORGNR,    ui->IN_BANK,     ui->IN_BANKKONTO, ui->IN_POSTKONTO};
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(q.value(i).toString().trimmed());
    ui->IN_MVASATS->setValue(q.value(10).toDouble());
    ui->IN_MATERIALSATS->setValue(q.value(11).toDouble());
    // Recorded with the database's name, so that NextOnDatabase can tell whether the fields
    // already hold this database's row or must be loaded again.
    m_innstillLoaded = true;
    m_innstillDatabase = m_openDatabase;
}

void TfrmSetupWizard::PostInnstill()
{
    // Unless LoadInnstill has filled the fields, they hold no row's values, and writing them would
    // overwrite stored settings.
    if (!m_innstillLoaded || !dbTestConnection->isOpen())
        return;
    auto text = [](QLineEdit *e) { return QVariant(e->text().trimmed()); };
    dbTestConnection->exec(
        QStringLiteral("update innstill set in_navn = :navn, in_adresse1 = :a1, in_adresse2 = :a2, "
                       "in_adresse3 = :a3, in_telefon = :tlf, in_telefax = :fax, in_orgnr = :org, "
                       "in_bank = :bank, in_bankkonto = :konto, in_postkonto = :post, "
                       "in_mvasats = :mva, in_materialsats = :mat "
                       "where in_id = (select min(in_id) from innstill)"),
        {{QStringLiteral("navn"), text(ui->IN_NAVN)},
         {QStringLiteral("a1"), text(ui->IN_ADRESSE1)},
         {QStringLiteral("a2"), text(ui->IN_ADRESSE2)},
         {QStringLiteral("a3"), text(ui->IN_ADRESSE3)},
         {QStringLiteral("tlf"), text(ui->IN_TELEFON)},
         {QStringLiteral("fax"), text(ui->IN_TELEFAX)},
         {QStringLiteral("org"), text(ui->IN_ORGNR)},
         {QStringLiteral("bank"), text(ui->IN_BANK)},
         {QStringLiteral("konto"), text(ui->IN_BANKKONTO)},
         {QStringLiteral("post"), text(ui->IN_POSTKONTO)},
         {QStringLiteral("mva"), ui->IN_MVASATS->value()},
         {QStringLiteral("mat"), ui->IN_MATERIALSATS->value()}});
    // True only when the open database was made from the scripts in this run of the wizard.
    if (m_madeHere == m_openDatabase) {
        // The shop's own department of the database made here carries the company's
        // name and address, as the department pickers show it.
        dbTestConnection->exec(
            QStringLiteral("update kunde set ku_navn = :navn, ku_adresse1 = :a1, "
                           "ku_adresse2 = :a2, ku_telefon = :tlf, ku_orgnr = :org "
                           "where ku_id = (select in_av_ku_id from innstill "
                           "where in_id = (select min(in_id) from innstill))"),
            {{QStringLiteral("navn"), text(ui->IN_NAVN)},
             {QStringLiteral("a1"), text(ui->IN_ADRESSE1)},
             {QStringLiteral("a2"), text(ui->IN_ADRESSE2)},
             {QStringLiteral("tlf"), text(ui->IN_TELEFON)},
             {QStringLiteral("org"), text(ui->IN_ORGNR)}});
    }
    // A second call then writes nothing until LoadInnstill has run again.
    m_innstillLoaded = false;
}

void TfrmSetupWizard::btnPriorClick()
{
    QWidget *page = ui->pcWizard->currentWidget();
    // By index, the page before this may be the one for restoring, whose work is already done.
    // Going to the database page skips it, and the refreshed list includes a database that was
    // just made.
    if (page == ui->tsCompany) {
        FillDatabaseList();
        ShowPage(ui->tsDatabase);
        return;
    }
    // The company pages were skipped on the way here, so they are skipped on the way back too.
    if (page == ui->tsFinal && m_alreadySetUp) {
        ShowPage(ui->tsDatabase);
        return;
    }
    if (ui->pcWizard->currentIndex() > 0)
        ShowPage(ui->pcWizard->widget(ui->pcWizard->currentIndex() - 1));
}

void TfrmSetupWizard::btnCancelClick()
{
    // On a yes, reject() leads to done(), which saves the login values even for a cancelled
    // wizard.
    if (platform::askYesNo(QStringLiteral("Vil du avslutte installasjonsveiviseren ?")))
        reject();
}

void TfrmSetupWizard::SpeedButton1Click()
{
    // No scan of the network: the program's own server and the servers typed so far.
    const QString typed = ui->dbedServerName->currentText();
    // Rebuilds the list without duplicates, ignoring letter case: with "srv1" listed, typing
    // "SRV1" adds nothing. The local entry comes first.
    QStringList servers{kLocalServer};
    for (int i = 0; i < ui->dbedServerName->count(); ++i)
        if (!servers.contains(ui->dbedServerName->itemText(i), Qt::CaseInsensitive))
            servers << ui->dbedServerName->itemText(i);
    if (!typed.trimmed().isEmpty() && !servers.contains(typed.trimmed(), Qt::CaseInsensitive))
        servers << typed.trimmed();
    ui->dbedServerName->clear();
    ui->dbedServerName->addItems(servers);
    // Puts back what the user had typed, since clear() and addItems() change the edit text.
    ui->dbedServerName->setEditText(typed);
    ui->dbedServerName->showPopup();
}

// Tries the server with the values now in the fields by opening and closing a maintenance
// connection. A failure shows itself as the exception from open().
void TfrmSetupWizard::Button1Click()
{
    // Only the program's own server can be started from here; another is tried.
    auto c = maintenance(Parameters(QString()));
    c->close();
}

void TfrmSetupWizard::sBtnLocateBackupFileClick()
{
    QFileDialog dlg(this, QStringLiteral("Velg en Molvex database"));
    dlg.setObjectName(QStringLiteral("dlgLocateBackupFile"));
    dlg.setNameFilter(QStringLiteral("Molvex database (*.zip *.ZIP)"));
    dlg.setDefaultSuffix(QStringLiteral("ZIP"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDirectory(platform::dialogStartFolder());
    // When the dialog is cancelled, the field keeps the path it had.
    if (platform::prompts().execDialog(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        ui->dbedRestoreFileName->setText(QDir::toNativeSeparators(dlg.selectedFiles().first()));
}

void TfrmSetupWizard::closeEvent(QCloseEvent *event)
{
    // The title bar's close is a cancel and asks the same question.
    event->ignore();
    // The event has been refused, so the window closes only through reject() after a yes. While a
    // database is being made, the request is dropped without a question.
    if (!m_busy)
        platform::guarded([this] { btnCancelClick(); });
}

// Both accept() and reject() end here, which makes it the one place where the values are saved.
void TfrmSetupWizard::done(int r)
{
    // However the wizard closes, the login window then shows what was used here.
    platform::guarded([this] {
        // Saving runs in a guarded call of its own, apart from the closing steps that follow it.
        LoginSettings->ServerName = ui->dbedServerName->currentText().trimmed();
        LoginSettings->DatabaseName = ui->dbcbDatabase->currentText().trimmed();
        LoginSettings->UserName = ui->dbedUserName->text();
        LoginSettings->Password = ui->dbEdPassword->text();
        LoginSettings->Save();
    });
    dbTestConnection->close();
    TfrmSetupWizardBase::done(r);
}

namespace {

// Returns true only when the last page was completed; a cancelled wizard gives false.
bool runSetupWizard()
{
    TfrmSetupWizard wizard;
    return platform::prompts().execDialog(wizard) == QDialog::Accepted;
}

// The initializer runs at program start and puts the function into ProgramHooks, so a caller can
// start the wizard without knowing this class. The variable exists only for that effect and is
// never read.
[[maybe_unused]] const bool registered = [] {
    ProgramHooks().runSetupWizard = runSetupWizard;
    return true;
}();

} // namespace
