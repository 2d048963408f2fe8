/*
 * Drives the setup wizard and the login window against a PostgreSQL test cluster that plays the
 * workstation's own server, and checks which role ends up owning the database and signing in.
 * initTestCase points the program at that cluster through two environment variables, and init
 * clears the stored settings before each test. The wizard and takeover tests compare what the
 * program stored in the registry with what the server's catalogs say, asked over a separate
 * administrator connection. The last test leaves the windows out and opens a report's own SQL,
 * once as superuser and once as an ordinary role. The program's data modules are global and hold a
 * connection, so they are destroyed before a database is dropped.
 */
#include "foundation/CreateDatamodule.h"
#include "foundation/InnstillUtskrift.h"
#include "foundation/LokalInnlogging.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "foundation/frmSetupWizard.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/localserver.h"
#include "platform/registry.h"
#include "platform/report/report.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmLogin.h"
#include "ui_frmSetupWizard.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using platform::Registry;

namespace {

// Reads the literal as UTF-8, since some of them hold Norwegian letters or «X», which a Latin-1
// conversion would turn into other characters.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The process id keeps runs on the same cluster apart, and the counter keeps names apart within a
// run: the first call with "ny" in process 4711 gives mvx_lokal_ny_4711_1. Tags should be lower
// case, because dropDatabase puts the name into its SQL without quotes.
QString uniqueName(const char *tag)
{
    static int n = 0;
    return QStringLiteral("mvx_lokal_%1_%2_%3")
        .arg(QLatin1String(tag))
        .arg(QCoreApplication::applicationPid())
        .arg(++n);
}

// The data modules go first so that the program's own session has ended, and "with (force)" then
// ends other sessions still in the database. Errors are swallowed because this also runs from
// DropLater's destructor, where an escaping exception would end the whole process.
void dropDatabase(const QString &name)
{
    DestroyDatamodules();
    try {
        auto admin = testsupport::TestDatabase::admin(QStringLiteral("drop-") + name);
        admin->execScript(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    } catch (const std::exception &) {
    }
}

// Drops the database at the end of the scope, also when a failing QVERIFY or QCOMPARE returns from
// the test early. Declare it first in a test: it is then destroyed last, after the connections and
// windows declared below it.
struct DropLater
{
    QString name;
    ~DropLater() { dropDatabase(name); }
};

// As the cluster's administrator.
QVariant adminScalar(const QString &database, const QString &sql, const QVariantMap &p = {})
{
    // Only host and database are filled in; user and password stay at their defaults, unlike in
    // storedLogin. The answer comes over a connection of its own, so a check does not depend on
    // the rights of the role being checked.
    platform::ConnectionParameters params;
    params.host = testsupport::TestDatabase::socketDir();
    params.database = database;
    platform::Connection c(QStringLiteral("admin-") + database);
    c.setParameters(params);
    c.open();
    return c.scalar(sql, p);
}

// The stored login, signed in to `database` on the workstation's own server.
std::unique_ptr<platform::Connection> storedLogin(const QString &database)
{
    // The user name is read straight from the registry and the password through TLoginSettings, so
    // the stored pair is tried against the server without the login window in between.
    Registry r;
    platform::ConnectionParameters p;
    p.host = testsupport::TestDatabase::socketDir();
    p.database = database;
    p.user = r.stringOr(QStringLiteral("Security"), QStringLiteral("UserName"), {});
    TLoginSettings s;
    s.Load();
    p.password = s.Password;
    auto c = std::make_unique<platform::Connection>(QStringLiteral("stored-") + database);
    c->setParameters(p);
    c->open();
    return c;
}

std::unique_ptr<platform::report::Report> ownSqlReport(const QString &sql)
{
    // The detail band prints X.A, which is why the queries under test name their result column a.
    QString xml = QStringLiteral(R"(<report name="R" detail="X"><dataset name="X"><sql></sql></dataset>
      <band type="detail" height="6"><field name="n" x="0" y="0" w="80" h="5" expr="X.A"/></band></report>)");
    // The SQL is placed inside XML, where a bare less-than sign or ampersand would break the
    // markup.
    QString escaped = sql.toHtmlEscaped();
    xml.replace(QStringLiteral("<sql></sql>"), QStringLiteral("<sql>") + escaped + QStringLiteral("</sql>"));
    return platform::report::Report::fromXml(xml.toUtf8(), QStringLiteral("R.QR2"));
}

} // namespace

// env is made once for the whole class, while the tests make and drop their own databases. The
// login role is shared: it belongs to the cluster and stays there until cleanupTestCase.
class tst_LokalInnlogging : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Signs in through the login window to the workstation's own server.
    static bool login(testsupport::ScriptedPrompt &prompt, TfrmLogin &w, const QString &database,
                      const QString &user, const QString &password)
    {
        // The handler must be in place before w.Login below, since that call brings up the dialog
        // it answers. It holds references to the window and the texts, so it must not run after
        // they are gone.
        prompt.onDialog(QStringLiteral("frmLogin"), [&](QDialog &dlg) {
            dlg.show();
            w.ui->edServer->setEditText(QStringLiteral("(lokal)"));
            w.ui->edDatabase->setEditText(database);
            w.ui->edUserName->setText(user);
            w.ui->edPassword->setText(password);
            QTest::mouseClick(w.ui->btnOKLogin, Qt::LeftButton);
            // A successful login closes the dialog itself. One that is still open after the click
            // has turned the login down, and rejecting it gives the test a result instead of a
            // waiting window.
            if (dlg.isVisible())
                dlg.reject();
            return dlg.result();
        });
        // The arguments stay empty, so the values being tried are the ones the handler types into
        // the fields.
        return w.Login(QString(), QString(), QString(), QString(), QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // The workstation's own server is the test cluster here.
        const QString socket = testsupport::TestDatabase::socketDir();
        // The data directory is expected beside the socket directory: with /tmp/pg/socket,
        // cleanPath folds the ".." and gives /tmp/pg/data.
        const QString data = QDir::cleanPath(socket + QStringLiteral("/../data"));
        // PostgreSQL keeps a PG_VERSION file at the top of a data directory, so finding it shows
        // that the derived path is right. A wrong path stops the run here and not as an odd login
        // failure later.
        QVERIFY2(QFileInfo::exists(data + QStringLiteral("/PG_VERSION")), qPrintable(data));
        qputenv("MOLVEX_PGSOCKET", socket.toLocal8Bit());
        qputenv("MOLVEX_PGDATA", data.toLocal8Bit());
    }
    // Only the settings are cleared. The role made by an earlier test is still in the cluster, so
    // a later test can meet an existing role with no stored password.
    void init() { env->clearSettings(); }
    void cleanupTestCase()
    {
        // A role belongs to the cluster and not to one database, so it outlives the dropped
        // databases. It has to go last, because PostgreSQL refuses to drop a role that still owns
        // something. An error in this tidying does not fail the run.
        try {
            auto admin = testsupport::TestDatabase::admin(QStringLiteral("drop-role"));
            admin->execScript(QStringLiteral("drop role if exists ") + LokalInnlogging::Rolle());
        } catch (const std::exception &) {
        }
    }

    // The wizard on the workstation's own server makes the shop's database as the shop's
    // login role, which the login window then uses: never a superuser.
    void theWizardsDatabaseBelongsToALoginThatIsNoSuperuser()
    {
        const DropLater drop{uniqueName("ny")};
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::Yes); // make the database
        prompt.onDialog(QStringLiteral("frmSetupWizard"), [&](QDialog &dlg) {
            auto &w = static_cast<TfrmSetupWizard &>(dlg);
            dlg.show();
            auto next = [&] { QTest::mouseClick(w.ui->btnNext, Qt::LeftButton); };
            next();
            // On failure QCOMPARE leaves the function with a plain return, which does not fit a
            // handler that returns a result. The small void lambda gives it something to return
            // from; a mismatch is still recorded, but the wizard goes on.
            [&] { QCOMPARE(w.ui->dbedServerName->currentText(), T("(lokal)")); }();
            next();
            w.ui->dbcbDatabase->setEditText(drop.name);
            next(); // the database page: make it
            next(); // no archive: the installation's own copy
            w.ui->IN_NAVN->setText(T("Dekk og Felg AS"));
            w.ui->IN_ADRESSE1->setText(T("Storgata 1"));
            // Walks through the remaining pages without naming them, so a page added in between
            // does not break the test. It also stops when Next is disabled, since clicking on
            // would then never reach the last page. The click after the loop finishes the wizard.
            while (w.ui->pcWizard->currentWidget() != w.ui->tsFinal && w.ui->btnNext->isEnabled())
                next();
            next();
            return dlg.result();
        });
        QVERIFY(KjorOppsettVeiviser());
        const QString role = LokalInnlogging::Rolle();
        QCOMPARE(Registry().stringOr(T("Security"), T("UserName"), {}), role);
        QCOMPARE(adminScalar(drop.name, T("select pg_get_userbyid(datdba)::text from pg_database "
                                          "where datname = current_database()"))
                     .toString(),
                 role);
        // A table is checked as well, because owning a database in PostgreSQL does not make a role
        // the owner of tables that others created in it.
        QCOMPARE(adminScalar(drop.name, T("select pg_get_userbyid(relowner)::text from pg_class "
                                          "where relname = 'innstill'"))
                     .toString(),
                 role);
        // The right to create databases is expected, as the role makes the shop's database itself.
        // The two flags that reach beyond its own databases, superuser and creating roles, must be
        // off.
        QVERIFY(adminScalar(drop.name, T("select rolcreatedb and not rolsuper and not "
                                         "rolcreaterole from pg_roles where rolname = :r"),
                            {{T("r"), role}})
                    .toBool());

        auto c = storedLogin(drop.name);
        QCOMPARE(c->scalar(T("select current_user::text")).toString(), role);
        QCOMPARE(c->scalar(T("select rolsuper from pg_roles where rolname = current_user")).toBool(),
                 false);
        // Exactly one row: zero would mean that no employee is tied to the role, and two that it
        // was tied twice.
        QCOMPARE(c->scalar(T("select count(*) from ansatt where an_sql_login = current_user"))
                     .toInt(),
                 1);
        // The trusted extensions were made by the owner.
        QCOMPARE(c->scalar(T("select count(*) from pg_extension where extname in ('citext', "
                             "'pg_trgm')"))
                     .toInt(),
                 2);
        c->close();

        // And the login window signs in with it, the database at the program's version.
        testsupport::ScriptedPrompt loginPrompt;
        TfrmLogin w;
        TLoginSettings s;
        s.Load();
        // Name and password come from the stored settings, so the window is given what the wizard
        // saved and not something the test knows beforehand.
        QVERIFY(login(loginPrompt, w, drop.name, s.UserName, s.Password));
        QCOMPARE(Maindatamodule->dbMain->scalar(T("select rolsuper from pg_roles where rolname = "
                                                  "current_user"))
                     .toBool(),
                 false);
        // session_user is the role that signed in, while current_user follows a later "set role".
        // Comparing the former rules out a session opened as administrator and then switched over.
        QCOMPARE(Maindatamodule->dbMain->scalar(T("select session_user::text")).toString(), role);
        QVERIFY2(loginPrompt.shown().isEmpty(), qPrintable(loginPrompt.texts().join('|')));

        // The settings row the print forms get names the company's data, and no
        // credential column of the row.
        platform::Query *innstill = InnstillUtskrift();
        QVERIFY(innstill && innstill->isActive());
        QCOMPARE(innstill->fieldByName(T("in_navn")).asString(), T("Dekk og Felg AS"));
        // Matches anywhere in a name and in either case, so in_sms_api_passord is caught by
        // "passord".
        static const QRegularExpression legitimasjon(
            T("passord|password|secret|token|nokkel|apikey"), QRegularExpression::CaseInsensitiveOption);
        QStringList navn;
        for (int i = 0; i < innstill->fieldCount(); ++i)
            navn << innstill->field(i).name();
        // Without this the loop below would pass on an empty field list, with nothing tested.
        QVERIFY(navn.size() > 100);
        for (const QString &n : navn)
            QVERIFY2(!legitimasjon.match(n).hasMatch(), qPrintable(n));
    }

    // A database made before the role existed (owned by the cluster's administrator) is
    // given to the role at the first login as the administrator, once; from then on the
    // stored login is the role's.
    void anOlderDatabaseIsTakenOverAtItsNextLogin()
    {
        testsupport::TestDatabase db(QStringLiteral("overta"));
        const QString superuser = platform::LocalServer::currentUser();
        // Ties the employee with the lowest number to the administrator, so the takeover has a row
        // to move over to the role. The count after the login looks for that row under the role's
        // name.
        db.connection().exec(T("update ansatt set an_sql_login = :l where an_id = "
                               "(select min(an_id) from ansatt)"),
                             {{T("l"), superuser}});
        // Leaves no session of the test's own in the database while the login changes who owns it.
        db.connection().close();
        const QString role = LokalInnlogging::Rolle();
        {
            testsupport::ScriptedPrompt prompt;
            TfrmLogin w;
            // The administrator's name is typed, yet the checks below find the role in the
            // session. The takeover therefore happens inside this one login, and without showing a
            // message.
            QVERIFY(login(prompt, w, db.name(), superuser, QString()));
            QVERIFY2(prompt.shown().isEmpty(), qPrintable(prompt.texts().join('|')));
            platform::Connection &c = *Maindatamodule->dbMain;
            QCOMPARE(c.scalar(T("select session_user::text")).toString(), role);
            QCOMPARE(c.scalar(T("select rolsuper from pg_roles where rolname = current_user"))
                         .toBool(),
                     false);
            QCOMPARE(c.scalar(T("select count(*) from ansatt where an_sql_login = current_user"))
                         .toInt(),
                     1);
            // The handler typed the administrator's name here, so finding the role shows that the
            // window changed the field itself.
            QCOMPARE(w.ui->edUserName->text(), role);
            DestroyDatamodules();
        }
        QCOMPARE(adminScalar(db.name(), T("select pg_get_userbyid(datdba)::text from pg_database "
                                          "where datname = current_database()"))
                     .toString(),
                 role);
        // Nothing of the shop's schema is left with a superuser.
        QCOMPARE(adminScalar(db.name(), T("select count(*) from pg_class c join pg_namespace n on "
                                          "n.oid = c.relnamespace join pg_roles r on r.oid = "
                                          "c.relowner where r.rolsuper and n.nspname = 'public' "
                                          "and c.relkind in ('r', 'v')"))
                     .toInt(),
                 0);
        QCOMPARE(Registry().stringOr(T("Security"), T("UserName"), {}), role);

        // The next login is the role's own; nothing more is taken over.
        TLoginSettings s;
        s.Load();
        testsupport::ScriptedPrompt prompt;
        TfrmLogin w;
        QVERIFY(login(prompt, w, db.name(), s.UserName, s.Password));
        QCOMPARE(Maindatamodule->dbMain->scalar(T("select session_user::text")).toString(), role);
        // The field was filled from s, so an equal value shows that this login did not put another
        // password in its place.
        QCOMPARE(s.Password, w.ui->edPassword->text());
        DestroyDatamodules();
        // The role owns this database now, and cleanupTestCase can drop the role only when it owns
        // nothing.
        dropDatabase(db.name());
    }

    // A form's own SQL reads the shop's tables; what reaches the server's files, another
    // role's rights or runs too long is refused with a Norwegian message, also when the
    // session is a superuser's.
    void aFormsOwnSqlOnlyReads_data()
    {
        QTest::addColumn<QString>("sql");
        // Holds a piece of the expected message. The test looks for it with contains, so the words
        // around it are free to change.
        QTest::addColumn<QString>("message"); // empty: the dataset opens
        QTest::newRow("tabell") << T("select in_navn as a from innstill") << QString();
        QTest::newRow("visning") << T("select count(*) as a from pg_tables") << QString();
        // No credential column, not even encrypted; the rest of the row reads.
        QTest::newRow("passord") << T("select in_sms_api_passord as a from innstill")
                                 << T("ikke har tilgang til");
        QTest::newRow("sesjon") << T("select in_sharebox_session_id as a from innstill")
                                << T("ikke har tilgang til");
        // The star takes in the credential columns tried above, and one refused column is enough
        // to refuse the whole query.
        QTest::newRow("hele raden") << T("select * from innstill") << T("ikke har tilgang til");
        // The password column is used only in the condition and not returned; that counts as
        // reading it too.
        QTest::newRow("ansattes passord")
            << T("select count(*) as a from ansatt where an_nds_passord is not null")
            << T("ikke har tilgang til");
        QTest::newRow("ansatt uten passord") << T("select an_navn as a from ansatt") << QString();
        QTest::newRow("pg_read_file")
            << T("select pg_read_file('postgresql.conf') as a") << T("ikke har tilgang til");
        QTest::newRow("pg_ls_dir") << T("select pg_ls_dir('.') as a") << T("ikke har tilgang til");
        QTest::newRow("pg_stat_file")
            << T("select (pg_stat_file('postgresql.conf')).size as a") << T("ikke har tilgang til");
        // Looks only for the dataset's name, X from ownSqlReport, so this row proves a refusal
        // that names the dataset but not its cause.
        QTest::newRow("lo_import") << T("select lo_import('/etc/passwd') as a")
                                   << T("Datasettet «X»");
        // Setting role to none returns a session to the rights it signed in with, and the file is
        // read in the same select. Refusing only the file function would not cover this order of
        // steps.
        QTest::newRow("tilbake til innloggingen")
            << T("select set_config('role', 'none', true) as b, pg_read_file('postgresql.conf') as a")
            << T("prøver å endre innstillingene");
        // The statement begins with "with" and returns a row, so neither its first word nor its
        // shape tells that it deletes.
        QTest::newRow("skrive") << T("with x as (delete from kunde returning ku_id) select count(*) "
                                     "as a from x")
                                << T("prøver å endre data");
        // nextval looks like a read but moves the sequence on, and PostgreSQL refuses it in a
        // read-only transaction.
        QTest::newRow("nextval") << T("select nextval(pg_get_serial_sequence('betaling', "
                                      "'be_id')) as a")
                                 << T("prøver å endre data");
        // Sleeps five seconds against the limit of one that the test sets on the report.
        QTest::newRow("tidsavbrudd") << T("select pg_sleep(5)::text as a")
                                     << T("brukte mer enn 1 sekunder");
    }
    void aFormsOwnSqlOnlyReads()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // PostgreSQL's grants do not bind a superuser, so the same outcome in both passes shows
        // that a refusal does not rest on the rights of the session that opens the report.
        for (bool asSuperuser : {true, false}) {
            testsupport::TestDatabase db(QStringLiteral("rapport"));
            // Stays empty in the superuser pass, where c borrows db's connection. In the other
            // pass it owns the connection c points to, so c must not be used after the reset
            // below.
            std::unique_ptr<platform::Connection> owned;
            platform::Connection *c = &db.connection();
            if (!asSuperuser) {
                const QString role = QStringLiteral("mvx_rapport_%1").arg(
                    QCoreApplication::applicationPid());
                // The drop in front is there because roles outlive databases, and a check that
                // fails returns before the drop at the end. Membership in molvex_rapport is the
                // only right the new role is given here.
                db.connection().execScript(
                    QStringLiteral("drop role if exists %1; create role %1 login password "
                                   "'x'; grant molvex_rapport to %1")
                        .arg(role));
                platform::ConnectionParameters p = db.parameters();
                p.user = role;
                p.password = QStringLiteral("x");
                owned = std::make_unique<platform::Connection>(QStringLiteral("rapportrolle"));
                owned->setParameters(p);
                owned->open();
                c = owned.get();
            }
            auto r = ownSqlReport(sql);
            r->setConnection(c);
            r->ownSqlTimeoutSeconds = 1;
            QString shown;
            try {
                auto q = r->openOwnDataset(QStringLiteral("X"));
                QVERIFY(q->isActive());
            } catch (const platform::Error &e) {
                shown = e.message();
            }
            // shown is still empty if the dataset opened. A row that expects a message then fails
            // too, since an empty string does not contain it.
            if (message.isEmpty())
                QVERIFY2(shown.isEmpty(), qPrintable(shown));
            else
                QVERIFY2(shown.contains(message), qPrintable(shown));
            // The session is the caller's own again.
            QCOMPARE(c->scalar(T("select current_user = session_user")).toBool(), true);
            // Zero is PostgreSQL's value for no limit. The one second set for the report must be
            // gone, also after a refused query, or it would cut off the caller's later statements.
            QCOMPARE(c->scalar(T("select current_setting('statement_timeout')")).toString(),
                     T("0"));
            if (owned) {
                // The order matters: the role's session ends, "drop owned" removes its objects and
                // privileges in this database, and only then will the server drop the role.
                owned->close();
                owned.reset();
                db.connection().execScript(
                    QStringLiteral("drop owned by mvx_rapport_%1; drop role mvx_rapport_%1")
                        .arg(QCoreApplication::applicationPid()));
            }
        }
    }
};

QTEST_MAIN(tst_LokalInnlogging)
#include "tst_lokalinnlogging.moc"
