/*
 * Drives the commands behind the settings window, first as free functions on a database made for
 * the test and then through TfrmInnstill with its controls. A test seeds rows, queues answers in a
 * scripted prompt, runs one command, and then compares the rows, texts, files or recorded calls it
 * left behind. The web server, till, bank terminal and document launcher are replaced by fakes
 * that record what reaches them. Some commands find their surroundings through process-wide hooks:
 * Maindatamodule, setDuellKasse and setBankterminal. Tests that use these point them at a local
 * object before the command runs and set them back to null afterwards, so the order of those steps
 * matters.
 */
#include "articles/VareDatamodule.h"
#include "foundation/DatabaseUpgrade.h"
#include "foundation/InnstillKommandoBeskjedoppsett.h"
#include "foundation/InnstillKommandoer.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "httpsfake.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrlQuery>
#include <atomic>
#include <sys/stat.h>

using platform::Connection;

namespace {

// Shared by the calls of uniqueName in this process; atomic, so two calls cannot draw the same
// number.
std::atomic<int> g_names{0};

// A role name of its own per test: roles belong to the whole cluster.
QString uniqueName(const char *stem)
{
    // The process id keeps apart test programs that run at the same time on one cluster, and the
    // counter keeps apart names within this program. Stem "ola" in process 4711 gives "ola4711x1"
    // on the first call. The "x" stops the two numbers from running together: process 12 with
    // count 3 and process 1 with count 23 would otherwise both end in 123.
    return QStringLiteral("%1%2x%3")
        .arg(QString::fromLatin1(stem))
        .arg(QCoreApplication::applicationPid())
        .arg(++g_names);
}

// Signs in to `db` as `user`; raises when the server refuses.
std::unique_ptr<Connection> signIn(const testsupport::TestDatabase &db, const QString &user,
                                   const QString &password)
{
    // Numbers the connections ("login-1", "login-2"), so one that is opened while an earlier one
    // still lives does not take over its name.
    static std::atomic<int> n{0};
    auto c = std::make_unique<Connection>(QStringLiteral("login-%1").arg(++n));
    // Starts from the parameters of `db`, so that just the user and password differ from the
    // superuser's own connection and the same database is reached.
    platform::ConnectionParameters p = db.parameters();
    p.user = user;
    p.password = password;
    c->setParameters(p);
    c->open();
    return c;
}

// The connection from signIn is dropped at once; only whether it opened counts. A DatabaseError of
// whatever cause is read as a refusal, while other exceptions pass on to the calling test.
bool canSignIn(const testsupport::TestDatabase &db, const QString &user, const QString &password)
{
    try {
        signIn(db, user, password);
        return true;
    } catch (const platform::DatabaseError &) {
        return false;
    }
}

// Records the heading of each message as well, which the scripted prompt does not.
class CaptionPrompt : public testsupport::ScriptedPrompt
{
public:
    // Headings in the order the messages came. An empty heading is kept as an empty entry, so the
    // list has one entry for each call of message.
    QStringList captions;
    platform::Button message(platform::MessageKind kind, const QString &text,
                             platform::Buttons buttons, platform::Button defaultButton,
                             const QString &caption) override
    {
        // Noted before the base class answers, so the heading is kept whatever that call does.
        captions << caption;
        return ScriptedPrompt::message(kind, text, buttons, defaultButton, caption);
    }
};

// Writes both kinds of call into one list, so a test sees their order as well as their number:
// ZOppgjor(1) followed by Frigi(1) gives "Z1", "frigi1".
struct RecordingTerminal : IBankterminalZOppgjor
{
    QStringList calls;
    void ZOppgjor(int type) override { calls << QStringLiteral("Z%1").arg(type); }
    void Frigi(int type) override { calls << QStringLiteral("frigi%1").arg(type); }
};

// Returns preset results and logs each call by a short name. With the defaults there is no token
// and both account calls report false, so a test sets just the results it needs.
struct FakeDuell : IDuellKasse
{
    QString token;
    bool post = false, update = false;
    QStringList calls;
    // Leaves `token` as it is, so the preset value is still what GetValidDuellToken returns
    // afterwards.
    void NullstillToken() override { calls << QStringLiteral("nullstill"); }
    QString GetValidDuellToken() override
    {
        calls << QStringLiteral("token");
        return token;
    }
    bool PostProductCategoriesAccounts(const QString &) override
    {
        calls << QStringLiteral("post");
        return post;
    }
    bool UpdateProductCategoriesAccounts() override
    {
        calls << QStringLiteral("update");
        return update;
    }
};

// Item groups 10 > 11, 12 and the chain's agreements in the schema "kjede".
const char *kRabattRader = R"(
insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (10, 'Dekk', null), (11, 'Vinterdekk', 10), (12, 'Felg', null);
insert into kundegruppe (kg_id, kg_navn) values (1, 'Lokal'), (2, 'Annen');
insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (1, 10, 3), (1, 12, 7), (2, 10, 9);
create schema kjede;
create table kjede.rabattgruppe (like public.rabattgruppe including all);
create table kjede.rabattgruppe_varegruppe (like public.rabattgruppe_varegruppe including all);
insert into kjede.rabattgruppe values (1, 'Kjede A'), (2, 'Kjede B');
insert into kjede.rabattgruppe_varegruppe values (1, 10, 20), (1, 11, 25), (1, 99, 30), (2, 10, 5);
)";

// Puts the whole discount matrix into one sorted string of "customer group/item group=discount",
// which lets a test compare every row at once, including rows that should not have changed. The
// rows of kRabattRader give "1/10=3 1/12=7 2/10=9". Going through a double drops trailing zeros,
// so 20.00 reads as 20.
QString rabatter(Connection &c)
{
    QStringList rows;
    QSqlQuery q = c.exec(
        QStringLiteral("select rm_kg_id, rm_vg_id, rm_rabatt from rabattmatrise order by 1, 2"));
    while (q.next())
        rows << QStringLiteral("%1/%2=%3")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toInt())
                    .arg(q.value(2).toDouble());
    return rows.join(QLatin1Char(' '));
}

// Splits at CR LF only, so a file written with bare line feeds comes back as one long line and
// fails the comparison. A file that cannot be opened gives the single line "<missing>", which sets
// it apart from an empty file with no lines.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString all = QString::fromLatin1(f.readAll());
    QStringList lines = all.split(QStringLiteral("\r\n"));
    // Text that ends in a line break leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b"
    // and "". Just one such piece is removed, so an extra blank line at the end of a file still
    // shows.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Returns 0 when the file cannot be examined, which no expected mode here equals, so a missing
// file fails the comparison.
unsigned modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Keeps the nine permission bits and drops the file type: a regular file with mode 0100600
    // gives 0600.
    return unsigned(st.st_mode) & 0777u;
}

} // namespace

// Qt Test runs the private slots without parameters, and runs a slot once per row when a slot of
// the same name with "_data" exists. Helpers among the slots that take parameters are not run on
// their own.
class tst_InnstillKommandoer : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Runs once before the tests. The environment is held by the test object, so it stays in place
    // until that object is destroyed.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // The web services' CA file of the registry names the test CA.
    static void trustTestCa()
    {
        // Tests call this before the command makes its request, so that the client can check the
        // certificate of the fake server against this CA.
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
    }

    // ---- logins

    void loginNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits") << "Ola99" << true;
        QTest::newRow("points hyphens underscore blank") << "ola.n-o_r d" << true;
        // This check looks at the characters alone, so an empty name has nothing wrong with it.
        // LagSqlLogin refuses blank names separately, as loginQuestions shows.
        QTest::newRow("empty passes") << "" << true;
        // Letters outside the English alphabet are refused, here "ø" and further down "é",
        // although they are ordinary letters in a Norwegian name.
        QTest::newRow("o slash") << QStringLiteral("bjørn") << false;
        QTest::newRow("apostrophe") << "o'neil" << false;
        QTest::newRow("quote") << "ola\"x" << false;
        QTest::newRow("semicolon") << "a;drop" << false;
        QTest::newRow("accented") << QStringLiteral("josé") << false;
    }
    void loginNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(ErGyldigLoginNavn(name), valid);
    }

    // Follows a new login through its use: the superuser creates it, it signs in through the data
    // module, passes the upgrade check, reads the register and creates a table that a second login
    // can then change. Neither login may have superuser rights at any point checked.
    void createdLoginSignsInUpgradesAndReadsRegister()
    {
        testsupport::TestDatabase db;
        testsupport::ScriptedPrompt prompt;
        const QString user = uniqueName("ola");
        // Puts in a row to read, since the count further down would otherwise be 0 even when the
        // rights are in order. A row T1 that is already there is left alone.
        db.connection().exec(QStringLiteral("insert into motorvogndb.typegodkjenning (tg_id) "
                                            "values ('T1') on conflict do nothing"));
        const SqlLoginRoller roller =
            OpprettSqlLogin(db.connection(), user, QStringLiteral("Hemmelig1"));
        QVERIFY(!roller.eier.isEmpty());
        QVERIFY(!roller.leser.isEmpty());

        // The program's own way in: the main data module, the upgrade check and the
        // scripts every login runs.
        TMaindatamodule dm;
        // Server, database, user and password have to be in place before dbMain is opened, since
        // the connection is made with them.
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.sUserName = user;
        dm.sPassword = QStringLiteral("Hemmelig1");
        dm.dbMain->open();
        Connection &c = *dm.dbMain;
        // session_user is the login itself, while current_user can be a role it has taken on. Both
        // are therefore looked up in pg_roles below, so superuser rights gained either way would
        // show.
        QCOMPARE(c.scalar(QStringLiteral("select session_user")).toString(), user);
        QVERIFY(
            !c.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = session_user"))
                 .toBool());
        QVERIFY(
            !c.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user"))
                 .toBool());
        TDatabaseUpgrade up(dm, nullptr);
        up.UpgradeDatabase();
        // An empty list means the upgrade went through without asking or reporting anything to the
        // new login.
        QCOMPARE(prompt.texts(), QStringList());
        QVERIFY(
            c.scalar(QStringLiteral("select count(*) from motorvogndb.typegodkjenning")).toInt() >=
            1);
        // What the login creates belongs to the owner role, in reach of the next login.
        c.execScript(QStringLiteral("create table ny_tabell (x int)"));
        QCOMPARE(
            c.scalar(QStringLiteral(
                         "select tableowner::text from pg_tables where tablename = 'ny_tabell'"))
                .toString(),
            roller.eier);
        const QString second = uniqueName("kari");
        // The second login is made when the database already has its owner and reader roles, so
        // this also shows that OpprettSqlLogin can be repeated on one database.
        OpprettSqlLogin(db.connection(), second, QStringLiteral("Annet2"));
        auto c2 = signIn(db, second, QStringLiteral("Annet2"));
        // PostgreSQL lets only the owner of a table, a member of the owning role or a superuser
        // alter it. Success here therefore shows that the second login shares the owner role,
        // given that the next check rules out a superuser.
        c2->execScript(QStringLiteral("alter table ny_tabell add column y int"));
        QVERIFY(!c2->scalar(
                       QStringLiteral("select rolsuper from pg_roles where rolname = current_user"))
                     .toBool());
        // Neither may become a superuser by taking on a role.
        QCOMPARE(c2->scalar(QStringLiteral("select count(*) from pg_roles r where r.rolsuper and "
                                           "pg_has_role(session_user, r.oid, 'MEMBER')"))
                     .toInt(),
                 0);
    }

    // For a name that already has a role, OpprettSqlLogin changes the password instead of failing,
    // and the tables that role owns stay with it. The table is given a row first, so that its
    // content can be checked along with its owner.
    void existingRoleKeepsItsObjects()
    {
        testsupport::TestDatabase db;
        const QString user = uniqueName("per");
        Connection &a = db.connection();
        a.execScript(QStringLiteral("create role %1 login password 'Gammelt1'").arg(user));
        a.execScript(
            QStringLiteral("create table pers_tabell (x int); insert into pers_tabell values (7); "
                           "alter table pers_tabell owner to %1")
                .arg(user));
        OpprettSqlLogin(a, user, QStringLiteral("Nytt2"));
        QCOMPARE(
            a.scalar(QStringLiteral(
                         "select tableowner::text from pg_tables where tablename = 'pers_tabell'"))
                .toString(),
            user);
        QCOMPARE(a.scalar(QStringLiteral("select x from pers_tabell")).toInt(), 7);
        // The new password must work and the old one must not. The second half needs a server that
        // really checks passwords: if it let local users in without one, the old password would
        // seem to be valid still.
        QVERIFY(canSignIn(db, user, QStringLiteral("Nytt2")));
        QVERIFY(!canSignIn(db, user, QStringLiteral("Gammelt1")));
    }

    // The whole of OpprettSqlLogin has to take effect or none of it. The error comes late on
    // purpose, and then each thing the command could have changed is compared: password, table
    // owner, reader role and membership.
    void failureMidChangeLeavesRolesAsTheyWere()
    {
        testsupport::TestDatabase db;
        Connection &a = db.connection();
        const QString user = uniqueName("liv");
        // PostgreSQL names hold at most 63 bytes. The suffix "_eier" takes 5, which leaves 58 for
        // the database name. The test repeats the rule by which the command names the role, so the
        // two have to be changed together; otherwise the set-up would prepare a role the command
        // does not use.
        const QString eier = db.name().left(58) + QStringLiteral("_eier");
        // The owner role is already a member of the login, so making the login a member
        // of the owner role fails after its password has been changed.
        a.execScript(
            QStringLiteral("create role %1 login password 'Gammelt1'; create role %2 nologin; "
                           "grant %1 to %2")
                .arg(user, eier));
        // Read before the command runs, since the ownership of the program's own tables must be
        // the same after the failure.
        const QString ownerBefore =
            a.scalar(QStringLiteral(
                         "select tableowner::text from pg_tables where tablename = 'innstill'"))
                .toString();
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                                 OpprettSqlLogin(a, user, QStringLiteral("Nytt2")));
        // The password change came before the failing step, so the old password works again only
        // if the change was rolled back.
        QVERIFY(canSignIn(db, user, QStringLiteral("Gammelt1")));
        QVERIFY(!canSignIn(db, user, QStringLiteral("Nytt2")));
        QCOMPARE(
            a.scalar(QStringLiteral(
                         "select tableowner::text from pg_tables where tablename = 'innstill'"))
                .toString(),
            ownerBefore);
        // The reader role's suffix "_motorvogn_les" is 14 characters long, so 49 characters of the
        // database name fit within 63. A count of 0 shows that no such role was left behind.
        QCOMPARE(a.scalar(QStringLiteral("select count(*) from pg_roles where rolname = :n"),
                          {{"n", db.name().left(49) + QStringLiteral("_motorvogn_les")}})
                     .toInt(),
                 0);
        // Counts the members of the owner role. The grant in the set-up goes the other way, with
        // the login as roleid and the owner role as its member, so it does not count here.
        QCOMPARE(
            a.scalar(
                 QStringLiteral(
                     "select count(*) from pg_auth_members m join pg_roles r on r.oid = m.roleid "
                     "where r.rolname = :n"),
                 {{"n", eier}})
                .toInt(),
            0);
    }

    // The three kinds of name OpprettSqlLogin must refuse. The column picks how
    // superuserNamesRefused builds the name, since the names depend on the server and database and
    // are not known when the rows are made.
    void superuserNamesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the superuser signed in") << "self";
        QTest::newRow("member of a superuser") << "member";
        QTest::newRow("the owner role") << "owner";
    }
    void superuserNamesRefused()
    {
        QFETCH(QString, kind);
        testsupport::TestDatabase db;
        Connection &a = db.connection();
        // Without a change below, this is the "self" case: the very superuser whose connection is
        // in use.
        QString name = a.scalar(QStringLiteral("select current_user")).toString();
        if (kind == QLatin1String("member")) {
            name = uniqueName("adm");
            // The role is not a superuser itself but could become one through its membership.
            // quote_ident is needed because the superuser's name goes into the statement as text
            // and may hold characters that require quotes.
            a.execScript(
                QStringLiteral("create role %1 login password 'Gammelt1'; grant %2 to %1")
                    .arg(name,
                         a.scalar(QStringLiteral("select quote_ident(current_user)")).toString()));
        } else if (kind == QLatin1String("owner")) {
            // No role is created here first: the name alone must be enough for a refusal, since
            // the database's tables are to belong to a role of that name.
            name = db.name().left(58) + QStringLiteral("_eier");
        }
        const int members =
            a.scalar(QStringLiteral("select count(*) from pg_auth_members")).toInt();
        // Expects the wider platform::Error, so a refusal by the command itself and one by the
        // server both count.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 OpprettSqlLogin(a, name, QStringLiteral("Nytt1")));
        // A refused call must not have taken superuser rights from the role in use, nor added or
        // removed a membership.
        QVERIFY(
            a.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user"))
                .toBool());
        QCOMPARE(a.scalar(QStringLiteral("select count(*) from pg_auth_members")).toInt(), members);
        // The old password is known just for the role created in this test, so the check that it
        // still works is limited to that row.
        if (kind == QLatin1String("member"))
            QVERIFY(canSignIn(db, name, QStringLiteral("Gammelt1")));
    }

    void loginQuestions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("o slash")
            << QStringLiteral("bjørn") << "x"
            << "Brukernavnet inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn.";
        QTest::newRow("apostrophe")
            << "o'neil"
            << "x"
            << "Brukernavnet inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn.";
        QTest::newRow("empty name") << ""
                                    << "x"
                                    << "Brukernavn kan ikke være blankt!";
        // A blank is among the characters ErGyldigLoginNavn permits, so this row needs the
        // separate check for names made up of blanks alone.
        QTest::newRow("blank name") << "   "
                                    << "x"
                                    << "Brukernavn kan ikke være blankt!";
        QTest::newRow("password quote")
            << "ola"
            << "a'b"
            << "Passord inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn.";
        QTest::newRow("empty password") << "ola"
                                        << ""
                                        << "Passordet kan ikke være blankt!";
    }
    // Each row goes through LagSqlLogin, which must raise an Error with exactly the given text and
    // create no role.
    void loginQuestions()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        testsupport::TestDatabase db;
        testsupport::ScriptedPrompt prompt;
        // The answers are taken in the order they were queued, name first and password second.
        // Both are queued in every row, also where the name alone is enough to stop the command.
        prompt.answerInput(name);
        prompt.answerInput(password);
        // Other test programs make roles in the same cluster meanwhile, so
        // only the roles this name could have become are counted.
        const QString rolesOfName = QStringLiteral(
            "select count(*) from pg_roles where rolname in (:n, lower(btrim(:n)), btrim(:n))");
        // The name is bound as a parameter, so that rows such as "o'neil" do not break the query
        // that counts them.
        const QVariantMap byName{{QStringLiteral("n"), name}};
        // Compared with the count afterwards and not with 0, since a role with a plain name such
        // as "ola" may already exist in the cluster.
        const int rolesBefore = db.connection().scalar(rolesOfName, byName).toInt();
        try {
            LagSqlLogin(db.connection());
            QFAIL("accepted");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(db.connection().scalar(rolesOfName, byName).toInt(), rolesBefore);
    }

    void loginThroughQuestions()
    {
        testsupport::TestDatabase db;
        testsupport::ScriptedPrompt prompt;
        // The point and the hyphen are permitted in a login name but not in an unquoted SQL
        // identifier, so this succeeds only when the command quotes the name.
        const QString user = uniqueName("ada.n-");
        prompt.answerInput(user);
        prompt.answerInput(QStringLiteral("Pw9"));
        LagSqlLogin(db.connection());
        // Only the last text is compared, since the questions for name and password are recorded
        // before it.
        QCOMPARE(prompt.texts().last(),
                 (QStringLiteral(
                     "Ny login er opprettet. Logg ut av Molvex, logg in med ny login, og knytt "
                     "ny login med rett ansatt via knappen \"Mitt sql navn...\"")));
        QVERIFY(canSignIn(db, user, QStringLiteral("Pw9")));
    }

    // A login made by the command itself is used for the attempt, as it has a role that owns
    // tables but is no superuser. The answers are queued in case the command asks before it
    // checks.
    void onlySuperuserMakesLogins()
    {
        testsupport::TestDatabase db;
        const QString user = uniqueName("eva");
        OpprettSqlLogin(db.connection(), user, QStringLiteral("Pw1"));
        auto c = signIn(db, user, QStringLiteral("Pw1"));
        testsupport::ScriptedPrompt prompt;
        prompt.answerInput(QStringLiteral("mallory"));
        prompt.answerInput(QStringLiteral("pw"));
        try {
            LagSqlLogin(*c);
            QFAIL("accepted");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral(
                         "Du må være logget inn med brukerkode sa (system administrator) for og "
                         "opprette nye brukere på Sql-Serveren!"));
        }
        // Looked up through the superuser's connection, apart from the one on which the command
        // was refused.
        QCOMPARE(
            db.connection()
                .scalar(QStringLiteral("select count(*) from pg_roles where rolname = 'mallory'"))
                .toInt(),
            0);
    }

    void scramVerifierSignsIn()
    {
        // A verifier of a password the server never saw in clear still admits it.
        const QString v = ScramVerifier(QStringLiteral("abc"));
        // This is the form in which PostgreSQL takes a ready-made verifier in place of a password:
        // the mechanism, then the iteration count 4096, then the salt after the colon.
        QVERIFY(v.startsWith(QStringLiteral("SCRAM-SHA-256$4096:")));
        QVERIFY(!v.contains(QStringLiteral("abc")));
        // The same password must give a new string on each call, which follows from a fresh random
        // salt. Code must therefore not compare two verifiers to see whether the passwords are
        // equal.
        QVERIFY(ScramVerifier(QStringLiteral("abc")) != v);
    }

    // ---- central agreements

    void centralAgreementCopiesExistingGroupsOnly()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QString::fromUtf8(kRabattRader));
        testsupport::ScriptedPrompt prompt;
        QStringList offered;
        // Runs in place of the dialog being shown to a user, and its return value becomes the
        // dialog's result. The list of choices is copied here because the dialog is gone once the
        // command returns.
        prompt.onDialog(QStringLiteral("frmVelgKundegruppeRabattKlient"), [&](QDialog &d) {
            auto *cb = d.findChild<QComboBox *>(QStringLiteral("dblcKundegruppe"));
            for (int i = 0; i < cb->count(); ++i)
                offered << cb->itemText(i);
            // Chosen by its text, so the test does not depend on where the entry stands in the
            // list.
            cb->setCurrentIndex(cb->findText(QStringLiteral("Kjede A")));
            return int(QDialog::Accepted);
        });
        // Answers the question that follows the choice of agreement; without a Yes the discounts
        // are not copied, as centralAgreementStops shows.
        prompt.answer(platform::Button::Yes);
        QTemporaryDir dir;
        const QString upd = dir.filePath(QStringLiteral("upd.txt")),
                      local = dir.filePath(QStringLiteral("local.txt"));
        QFile f(upd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ny");
        f.close();
        // The master is given as "Kjede" while the schema is called "kjede", so the command has to
        // fold the name to lower case. The flag and the two paths make it copy the update file to
        // the local one as well.
        SentralRabattKontekst k{
            QStringLiteral("Kjede"), 1, QStringLiteral("Lokal"), true, upd, local};
        LesInnSentralRabattavtale(c, k);
        QCOMPARE(offered, (QStringList{QStringLiteral("Kjede A"), QStringLiteral("Kjede B")}));
        // Agreement 1 gives 10=20, 11=25 and 99=30. For customer group 1 the discount on 10 goes
        // from 3 to 20 and 11 is added, while 99 is left out because no such item group exists.
        // The discount of 7 on 12 stays, as the agreement does not mention it, and customer group
        // 2 is not touched.
        QCOMPARE(rabatter(c), QStringLiteral("1/10=20 1/11=25 1/12=7 2/10=9"));
        QCOMPARE(prompt.texts(),
                 (QStringList{QStringLiteral("Vil du lese inn Kjede A sin sentralrabatt avtale på "
                                             "din lokale rabattavtale Lokal?"),
                              QStringLiteral("Sentral rabattavtale på Kjede A er nå lest inn på "
                                             "din lokale rabattavtale Lokal!")}));
        // Shows that the content of the update file has reached the local file, which did not
        // exist before.
        QCOMPARE(fileLines(local), QStringList{QStringLiteral("ny")});
    }

    // The two places where the user can back out. In the "cancelled" row a Yes is queued all the
    // same, so it is the cancelled dialog alone that must stop the command.
    void centralAgreementStops_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("yes");
        QTest::newRow("cancelled") << false << true;
        QTest::newRow("answered no") << true << false;
    }
    void centralAgreementStops()
    {
        QFETCH(bool, accept);
        QFETCH(bool, yes);
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QString::fromUtf8(kRabattRader));
        testsupport::ScriptedPrompt prompt;
        prompt.onDialog(QStringLiteral("frmVelgKundegruppeRabattKlient"), [&](QDialog &d) {
            d.findChild<QComboBox *>(QStringLiteral("dblcKundegruppe"))->setCurrentIndex(0);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        prompt.answer(yes ? platform::Button::Yes : platform::Button::No);
        // With the flag false and both paths empty, the discounts are the only thing the command
        // could change here.
        LesInnSentralRabattavtale(
            c, {QStringLiteral("kjede"), 1, QStringLiteral("Lokal"), false, {}, {}});
        // These are the rows of kRabattRader exactly as they were put in.
        QCOMPARE(rabatter(c), QStringLiteral("1/10=3 1/12=7 2/10=9"));
    }

    void centralAgreementFailedCopyKeepsLocalDiscounts()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QString::fromUtf8(kRabattRader));
        // A discount the local matrix cannot take fails the copy after the deletion.
        c.execScript(QStringLiteral(
            "alter table kjede.rabattgruppe_varegruppe alter column rvg_rabatt type text"));
        testsupport::ScriptedPrompt prompt;
        prompt.onDialog(QStringLiteral("frmVelgKundegruppeRabattKlient"), [&](QDialog &d) {
            d.findChild<QComboBox *>(QStringLiteral("dblcKundegruppe"))->setCurrentIndex(0);
            return int(QDialog::Accepted);
        });
        prompt.answer(platform::Button::Yes);
        // PostgreSQL does not convert a text column to a number by itself on insert, so the copy
        // raises an error although the values look like numbers.
        QVERIFY_THROWS_EXCEPTION(
            platform::DatabaseError,
            LesInnSentralRabattavtale(
                c, {QStringLiteral("kjede"), 1, QStringLiteral("Lokal"), false, {}, {}}));
        // The discount 1/10=3 is one the command deletes before it copies. That it is still here
        // shows that deletion and copy are one transaction.
        QCOMPARE(rabatter(c), QStringLiteral("1/10=3 1/12=7 2/10=9"));
        QCOMPARE(prompt.texts().size(), 1); // the question, no success
    }

    void centralAgreementMasterNameIsAnIdentifier()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QString::fromUtf8(kRabattRader));
        testsupport::ScriptedPrompt prompt;
        // The master's name must end up as one quoted schema name. Read that way it names a schema
        // that does not exist, so the server reports an error and the text after the semicolon is
        // not run as a statement. No dialog or answer is scripted, as the command fails before it
        // needs one.
        QVERIFY_THROWS_EXCEPTION(
            platform::DatabaseError,
            LesInnSentralRabattavtale(
                c, {QStringLiteral("kjede.rabattgruppe; delete from rabattmatrise; --"),
                    1,
                    QStringLiteral("Lokal"),
                    false,
                    {},
                    {}}));
        QCOMPARE(rabatter(c), QStringLiteral("1/10=3 1/12=7 2/10=9"));
    }

    void centralAgreementRemovalKeepsLocalGroups()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        // The rows lie on both sides of the limit 9999, with one exactly on it, and one belongs to
        // another customer group.
        c.execScript(QStringLiteral("update innstill set in_max_sentral_vg_id = 9999; "
                                    "insert into rabattmatrise values (1, 10, 1), (1, 9998, 2), "
                                    "(1, 9999, 3), (1, 10000, 4), (2, 10, 5)"));
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::Yes);
        SlettSentralRabattavtale(c, 1, QStringLiteral("Lokal"));
        // Item groups below the limit are removed and the limit itself is kept: 10 and 9998 go,
        // 9999 and 10000 stay. The row 2/10 is below the limit too, but it belongs to customer
        // group 2.
        QCOMPARE(rabatter(c), QStringLiteral("1/9999=3 1/10000=4 2/10=5"));
        QCOMPARE(prompt.texts(),
                 (QStringList{
                     QStringLiteral("Denne rutinen vil nullstille alle rabatter i rabattmatrisen "
                                    "på rabattavtale Lokal! Vil du gjøre dette?"),
                     QStringLiteral("Rabattmatrise på rabattavtale Lokal er nå slettet!")}));
        // Forgets the first round's texts and answers, so that the No below belongs to the second
        // call.
        prompt.clear();
        prompt.answer(platform::Button::No);
        SlettSentralRabattavtale(c, 2, QStringLiteral("Annen"));
        QCOMPARE(rabatter(c), QStringLiteral("1/9999=3 1/10000=4 2/10=5"));
    }

    // ---- item groups

    void labourFactor_data()
    {
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<QString>("times");
        // Articles A, B and C start with 2, 1 and 4. A and B are in group 10 and are halved to 1
        // and 0.5. C is in subgroup 11 and keeps its 4, as this command does not go down into
        // subgroups.
        QTest::newRow("half") << QVariant(0.5) << "1 0.5 4";
        QTest::newRow("double") << QVariant(2.0) << "4 2 4";
        // A null value of type double, as an empty number field would give. The times must stay as
        // they were.
        QTest::newRow("no factor") << QVariant(QMetaType::fromType<double>()) << "2 1 4";
    }
    void labourFactor()
    {
        QFETCH(QVariant, factor);
        QFETCH(QString, times);
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QStringLiteral("insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values "
                                    "(10, 'Dekk', null), (11, 'Sub', 10); "
                                    "insert into vare (va_id, va_vg_id, va_monteringstid) values "
                                    "('A', 10, 2), ('B', 10, 1), ('C', 11, 4)"));
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::Yes);
        // An error is accepted only for the null factor and must then carry a text. With a real
        // factor, an Error fails the first check in the handler.
        try {
            OppdaterArbeidstid(c, 10, QStringLiteral("Dekk"), factor);
        } catch (const platform::Error &e) {
            QVERIFY(factor.isNull());
            QVERIFY(!e.message().isEmpty());
        }
        QStringList got;
        QSqlQuery q = c.exec(QStringLiteral("select va_monteringstid from vare order by va_id"));
        while (q.next())
            got << QString::number(q.value(0).toDouble());
        QCOMPARE(got.join(QLatin1Char(' ')), times);
        // The question comes first also when the factor is null, so this line holds for every row.
        QCOMPARE(prompt.texts().first(),
                 QStringLiteral("Vil du oppdatere arbeidstiden på varer i varegruppe Dekk"));
    }

    // The command works on a row that is being edited: it needs the new accounts to hand out and
    // the old ones to tell which subgroups followed them. The groups below are chosen so that each
    // rule decides at least one account.
    void salesAccountsOfSubgroups()
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        // Set before the item module is created and cleared only after it has been destroyed, so
        // the module has a main module for the whole of its life.
        Maindatamodule = &dm;
        Connection &c = *dm.dbMain;
        c.execScript(QStringLiteral("insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id, "
                                    "vg_salgskonto, vg_salgskonto_fritt) values "
                                    "(10, 'Dekk', null, '3000', '3100'), (11, 'Sub', 10, '3000', "
                                    "null), (12, 'Sub2', 11, '3500', '3100'), "
                                    "(13, 'Annen', null, '3000', '3100')"));
        {
            // The inner block ends the module's life before the rows are read back, so nothing it
            // holds open can affect what the query sees.
            TVareDatamodule v;
            testsupport::ScriptedPrompt prompt;
            prompt.answer(platform::Button::Yes);
            v.tblVaregruppe->open();
            // The command takes the group from the row the table stands on, so the row has to be
            // found before the edit.
            QVERIFY(v.tblVaregruppe->locate(QStringLiteral("VG_ID"), 10));
            v.tblVaregruppe->edit();
            // Left unposted on purpose. While the edit is open the old accounts 3000 and 3100 can
            // still be had, and the command compares the subgroups with them.
            v.tblVaregruppe->fieldByName(QStringLiteral("VG_SALGSKONTO"))
                .setValue(QStringLiteral("3010"));
            v.tblVaregruppe->fieldByName(QStringLiteral("VG_SALGSKONTO_FRITT"))
                .setValue(QStringLiteral("3110"));
            OppdaterKontoerUndergrupper(v);
            QCOMPARE(
                prompt.texts().first(),
                QStringLiteral(
                    "Vil du oppdater alle undergrupper av varegruppe \"Dekk\" med salgskontoene: "
                    "3010/3110?\n"
                    "Dette vil da gjelde alle varegrupper som ikke har fått tildelt noen "
                    "salgskonto ennå, "
                    "og de som hadde samme salgskonto som denne salgskontoen hadde tidligere!"));
            // The command must leave the table on the group the user was working with, even though
            // it has changed others.
            QCOMPARE(v.tblVaregruppe->fieldByName(QStringLiteral("VG_ID")).asInteger(), 10);
        }
        QStringList got;
        QSqlQuery q = c.exec(QStringLiteral(
            "select vg_id, vg_salgskonto, vg_salgskonto_fritt from varegruppe order by vg_id"));
        while (q.next())
            got << QStringLiteral("%1:%2/%3")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        // The two accounts are judged separately. Group 11 had the old 3000 and no second account,
        // so both are set. Group 12 lies two levels down; its own 3500 stays, while 3100 matched
        // the old value and becomes 3110. Group 13 has the old accounts but is not below 10, so it
        // keeps them. The edited row 10 is stored too.
        QCOMPARE(got,
                 (QStringList{"10:3010/3110", "11:3010/3110", "12:3500/3110", "13:3000/3100"}));
        Maindatamodule = nullptr;
    }

    void feeArticleOfSubgroups_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("subArticles");
        // Groups 10 and 11 get the new fee article, and articles A and B in them get it as a
        // sub-article beside GAMMEL, which stays. Group 12 is outside the tree, so it and its
        // article C are unchanged.
        QTest::newRow("set") << "MILJO"
                             << "Vil du oppdater alle varer i denne varegruppe og undergrupper av "
                                "varegruppe \"Dekk\" med miljøavgift varenr.: MILJO?"
                             << "10:MILJO 11:MILJO 12:GAMMEL"
                             << "A>GAMMEL A>MILJO B>GAMMEL B>MILJO C>ANNEN";
        // An empty fee clears the field in groups 10 and 11 and removes the sub-articles of A and
        // B altogether. C keeps ANNEN, being in group 12.
        QTest::newRow("cleared") << ""
                                 << "Vil du fjerne alle undervarer på varer i denne varegruppen og "
                                    "alle eventuelle undergrupper?"
                                 << "10: 11: 12:GAMMEL"
                                 << "C>ANNEN";
    }
    void feeArticleOfSubgroups()
    {
        QFETCH(QString, fee);
        QFETCH(QString, question);
        QFETCH(QString, groups);
        QFETCH(QString, subArticles);
        // The work is in feeArticleBody so that an exception from it can be caught here and shown
        // with its own text as the reason for the failure.
        try {
            feeArticleBody(fee, question, groups, subArticles);
        } catch (const std::exception &e) {
            QFAIL(qPrintable(platform::errorText(e)));
        }
    }
    // Has parameters, so Qt Test does not run it by itself. It sets up the groups and articles,
    // runs the command on group 10 and compares the groups and sub-articles as joined strings.
    void feeArticleBody(const QString &fee, const QString &question, const QString &groups,
                        const QString &subArticles)
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        Connection &c = *dm.dbMain;
        c.execScript(QStringLiteral(
            "insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id, vg_va_avgift_id) values "
            "(10, 'Dekk', null, 'GAMMEL'), (11, 'Sub', 10, 'GAMMEL'), (12, 'Annen', null, "
            "'GAMMEL'); "
            "insert into vare (va_id, va_vg_id) values ('MILJO', null), ('GAMMEL', null), "
            "('ANNEN', null), "
            "('A', 10), ('B', 11), ('C', 12); "
            "insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) values ('A', 'GAMMEL', "
            "1), ('B', 'GAMMEL', 1), ('C', 'ANNEN', 1)"));
        {
            TVareDatamodule v;
            testsupport::ScriptedPrompt prompt;
            prompt.answer(platform::Button::Yes);
            v.tblVaregruppe->open();
            QVERIFY(v.tblVaregruppe->locate(QStringLiteral("VG_ID"), 10));
            v.tblVaregruppe->edit();
            // An empty fee has to become a null value, since that is how a cleared field looks to
            // the command; the empty string of the data row just marks the case.
            v.tblVaregruppe->fieldByName(QStringLiteral("VG_VA_AVGIFT_ID"))
                .setValue(fee.isEmpty() ? QVariant() : QVariant(fee));
            // Called with the edit still open, as a user would start it from the field just
            // changed.
            OppdaterMiljoavgiftUndergrupper(v);
            QCOMPARE(prompt.texts().first(), question);
        }
        QStringList g, d;
        QSqlQuery q =
            c.exec(QStringLiteral("select vg_id, vg_va_avgift_id from varegruppe order by vg_id"));
        while (q.next())
            g << QStringLiteral("%1:%2").arg(q.value(0).toString(), q.value(1).toString());
        q = c.exec(
            QStringLiteral("select dv_mor_va_id, dv_datter_va_id from delvare order by 1, 2"));
        while (q.next())
            d << QStringLiteral("%1>%2").arg(q.value(0).toString(), q.value(1).toString());
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the pointer aimed at a module that no longer exists.
        Maindatamodule = nullptr;
        QCOMPARE(g.join(QLatin1Char(' ')), groups);
        QCOMPARE(d.join(QLatin1Char(' ')), subArticles);
    }

    void newFeeArticleWithoutQuestions()
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        Connection &c = *dm.dbMain;
        c.execScript(QStringLiteral(
            "insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id, vg_va_avgift_id) values "
            "(10, 'Dekk', null, 'GAMMEL'), (11, 'Sub', 10, 'GAMMEL'); "
            "insert into vare (va_id, va_vg_id) values ('MILJO', null), ('GAMMEL', null), ('A', "
            "10), ('B', 11); "
            "insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) values ('A', 'GAMMEL', "
            "1)"));
        {
            TVareDatamodule v;
            testsupport::ScriptedPrompt prompt;
            // Takes the group's id and the article directly, so no table has to be opened or
            // placed first. No answers are queued, and the empty list of texts shows that nothing
            // was asked.
            SettNyAvgiftId(v, 10, QStringLiteral("MILJO"));
            QCOMPARE(prompt.texts(), QStringList());
        }
        Maindatamodule = nullptr;
        QCOMPARE(
            c.scalar(QStringLiteral(
                         "select string_agg(vg_va_avgift_id, ',' order by vg_id) from varegruppe"))
                .toString(),
            QStringLiteral("MILJO,MILJO"));
        // A had GAMMEL and now has MILJO in its place, whereas OppdaterMiljoavgiftUndergrupper
        // keeps the old sub-article beside the new. B, in the subgroup, had none and gets MILJO as
        // well.
        QCOMPARE(
            c.scalar(QStringLiteral("select string_agg(dv_mor_va_id || '>' || dv_datter_va_id, ' ' "
                                    "order by dv_mor_va_id, dv_datter_va_id) from delvare"))
                .toString(),
            QStringLiteral("A>MILJO B>MILJO"));
    }

    void messageStructurePicture()
    {
        QTemporaryDir dir;
        testsupport::RecordingLauncher launcher;
        // The folder is still empty, so the command must return without opening anything.
        VisStandardBeskjedstruktur(dir.path());
        QCOMPARE(launcher.documents, QStringList());
        QFile f(dir.filePath(QStringLiteral("Beskjedoppsett.jpg")));
        // An empty file is enough: the command checks that the picture is there, and the launcher
        // only notes the path.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        VisStandardBeskjedstruktur(dir.path());
        QCOMPARE(launcher.documents,
                 QStringList{dir.filePath(QStringLiteral("Beskjedoppsett.jpg"))});
    }

    // ---- the standard message layout

    void standardMessageLayout()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        // Leaves one known row, so it is easy to see whether the old messages were kept or
        // replaced.
        c.execScript(QStringLiteral(
            "delete from beskjed; insert into beskjed (bs_beskjed) values ('Gammel')"));
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::No);
        // A No gives false and leaves the old message in place. The caller can tell from the
        // result whether the layout was read in.
        QVERIFY(!LesInnStandardBeskjedoppsett(c));
        QCOMPARE(
            c.scalar(QStringLiteral("select string_agg(bs_beskjed, ',') from beskjed")).toString(),
            QStringLiteral("Gammel"));
        prompt.answer(platform::Button::Yes);
        QVERIFY(LesInnStandardBeskjedoppsett(c));
        // The 94 rows are 12 headings, with ids 100000 to 100011, and 82 messages, with ids 200000
        // to 200081. The old message is gone, as the count would otherwise be 95.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from beskjed")).toInt(), 94);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from beskjed where bs_datter_id is null "
                                         "and bs_mor_id between 100000 and 100011"))
                     .toInt(),
                 12);
        // bs_mor_id is the row's own id here and bs_datter_id points to the heading above it,
        // which is the reverse of what the names suggest. The join counts messages whose heading
        // exists and is itself at the top, so a message with a dangling link would lower the
        // count.
        QCOMPARE(
            c
                .scalar(QStringLiteral(
                    "select count(*) from beskjed b join beskjed k on k.bs_mor_id = b.bs_datter_id "
                    "where b.bs_mor_id between 200000 and 200081 and k.bs_datter_id is null"))
                .toInt(),
            82);
        // The texts are compared letter for letter, spelling and trailing blank included, so
        // tidying up the layout's texts means changing these lines as well.
        QCOMPARE(c.scalar(QStringLiteral("select bs_beskjed from beskjed where bs_mor_id = 200013"))
                     .toString(),
                 QStringLiteral("Skiftet hånsbremssko"));
        // The last message belongs under the last heading, which would show a shift in the
        // numbering.
        QCOMPARE(
            c.scalar(QStringLiteral("select bs_datter_id from beskjed where bs_mor_id = 200081"))
                .toInt(),
            100011);
        QCOMPARE(c.scalar(QStringLiteral("select bs_beskjed from beskjed where bs_mor_id = 200012"))
                     .toString(),
                 QStringLiteral("Skiftet bremsesko h/v side "));
        // A message added afterwards gets an id of its own.
        QVERIFY(c.scalar(QStringLiteral(
                             "insert into beskjed (bs_beskjed) values ('Ny') returning bs_mor_id"))
                    .toInt() > 200081);
    }

    // ---- Michelin files

    void michelinFiles()
    {
        QTemporaryDir dir;
        const QString params = dir.filePath(QStringLiteral("config/Params.ini"));
        const QString inquiry = dir.filePath(QStringLiteral("config/Params_Inquiry.ini"));
        const QString order = dir.filePath(QStringLiteral("config/Params_Order.ini"));
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        {
            // An older file with mode 0644 is put where the inquiry file goes. It shows that
            // existing content is replaced and that the permissions are tightened, which merely
            // writing into the file would not do.
            QFile old(inquiry);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("Password=old\r\n");
            old.close();
            QFile::setPermissions(inquiry, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
        }
        // The password holds a line break followed by what looks like a setting of its own.
        // Written unchanged, it would add a second With_proxy line to the file.
        const MichelinInnstillinger m{QStringLiteral("91"), QStringLiteral("12345"),
                                      QStringLiteral("https://mich.example/servlet"),
                                      QStringLiteral("bruker"),
                                      QStringLiteral("hemmelig\r\nWith_proxy=1")};
        SkrivMichelinFiler(m, params, inquiry, order);
        // The files can hold a password, so only the owner may read and write them. This covers
        // the two new files and the one that was readable by others.
        for (const QString &f : {params, inquiry, order})
            QCOMPARE(modeOf(f), 0600u);
        QCOMPARE(fileLines(params), (QStringList{"[Setup]", "Qualifyer_Customer_Id=91",
                                                 "Customer_Id=12345", "EAN_Qualifyer_Id=EN"}));
        // The part that the inquiry and order files share, in the order it is written. In the
        // file, the Message_file line has two backslashes in a row, as each pair in the source
        // stands for one.
        const QStringList common{"Message_format=TXT",
                                 "Import_directory=import",
                                 "Export_directory=export",
                                 "Error_directory=error",
                                 "Response_time=30",
                                 "Request_time=30",
                                 "Message_file=config\\\\message_f.file",
                                 "Log_directory=log",
                                 "Log_level=1",
                                 "With_proxy=0",
                                 "Proxy_address=",
                                 "Proxy_port="};
        // The line break is taken out and the rest of the password is kept, so everything stays on
        // the Password line and With_proxy=0 among the common lines is the only such setting.
        QCOMPARE(fileLines(inquiry),
                 (QStringList{"URL=https://mich.example/servlet", "User=bruker",
                              "Password=hemmeligWith_proxy=1", "Version=Inquiry_A2"} +
                  common));
        QCOMPARE(fileLines(order),
                 (QStringList{"URL=https://mich.example/servlet", "User=bruker",
                              "Password=hemmeligWith_proxy=1", "Version=Order_A2"} +
                  common));
        // Exactly the three files remain, so writing them leaves no temporary file in the folder.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("config"))).entryList(QDir::Files).size(), 3);
    }

    // The files are written in the order parameters, inquiry, order, and the first failure stops
    // the rest. The error has to name the file, as that is how the user learns which one it was.
    void michelinFileThatCannotBeWritten()
    {
        QTemporaryDir dir;
        const QString params = dir.filePath(QStringLiteral("Params.ini"));
        const QString inquiry = dir.filePath(QStringLiteral("Params_Inquiry.ini"));
        QDir().mkpath(inquiry); // a folder where the file should be
        try {
            SkrivMichelinFiler({}, params, inquiry,
                               dir.filePath(QStringLiteral("Params_Order.ini")));
            QFAIL("written");
        } catch (const platform::Error &e) {
            QVERIFY(e.message().contains(QStringLiteral("Params_Inquiry.ini")));
        }
        // The first file was finished before the failure and is not taken back, while the third
        // was not begun.
        QCOMPARE(fileLines(params).first(), QStringLiteral("[Setup]"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Params_Order.ini"))));
    }

    // ---- Bilvision

    void bilvisionTestSendsCredentialsInTheAddress()
    {
        testsupport::HttpsFake server;
        trustTestCa();
        server.handle("GET", QStringLiteral("/bv/Teknikfraga"),
                      [](const testsupport::RecordedRequest &req) {
                          // An answer that echoes the request.
                          return testsupport::FakeResponse::text(
                              200, QByteArray("Regnr AXP029: Volvo. ") +
                                       req.query.query(QUrl::FullyDecoded).toUtf8());
                      });
        // Both values hold characters that have a meaning in an address: "&" and "=" part the
        // fields, "#" starts the fragment, and a blank would end the address in the request line.
        const QString user = QStringLiteral("ola&Regnr=X"),
                      password = QStringLiteral("p@ss w&Password=2#");
        const QString answer = TestBilvision(server.url(QStringLiteral("/bv/")), user, password);
        QCOMPARE(server.requests.size(), 1);
        const testsupport::RecordedRequest &seen = server.requests.first();
        QCOMPARE(seen.path, QStringLiteral("/bv/Teknikfraga"));
        // Compares the request line as it was sent, before any decoding. "&" has become %26, "="
        // %3D, "@" %40, the blank %20 and "#" %23, so each value stays within its own field.
        QCOMPARE(seen.requestLine,
                 QByteArray("GET /bv/Teknikfraga?Regnr=AXP029&UserID=ola%26Regnr%3DX"
                            "&Password=p%40ss%20w%26Password%3D2%23 HTTP/1.1"));
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("Regnr"), QUrl::FullyDecoded),
                 QStringLiteral("AXP029"));
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("UserID"), QUrl::FullyDecoded), user);
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("Password"), QUrl::FullyDecoded),
                 password);
        // The "&Regnr=X" inside the user name must not count as a field: there is one Regnr, the
        // fixed one.
        QCOMPARE(seen.query.allQueryItemValues(QStringLiteral("Regnr")).size(), 1);
        QVERIFY(answer.startsWith(QStringLiteral("Regnr AXP029: Volvo.")));
        // The server sent the decoded password back in its answer, so the command has to remove it
        // from the text before returning it.
        QVERIFY(!answer.contains(password));
    }

    void bilvisionFailuresHideTheSecret_data()
    {
        // Above 0 it is the HTTP status the server answers with, 0 means that nothing listens at
        // the address, and -1 means an address with plain http.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error")
            << 500 << "Bilvision (127.0.0.1) svarte med en feil på tjeneren (HTTP 500).";
        QTest::newRow("refused") << 0 << "Fikk ikke kontakt med Bilvision (127.0.0.1).";
        // The password travels in the query: never over plain http.
        QTest::newRow("plain http")
            << -1 << "Tjenesten Bilvision krever en sikker (https) adresse.";
    }
    void bilvisionFailuresHideTheSecret()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        testsupport::HttpsFake server;
        trustTestCa();
        // In the rows with 0 and -1 this answer is not meant to be fetched; the 500 there just
        // gives the fake a valid status.
        server.answer("GET", QStringLiteral("/Teknikfraga"),
                      testsupport::FakeResponse::text(status > 0 ? status : 500, "feil"));
        QString base = server.url();
        if (status == 0) {
            // A port nobody listens on any more.
            QTcpServer probe;
            // The system picks a free port. `probe` goes out of scope at the end of this branch
            // and closes it, so the address points to a port that was free a moment ago.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            base = QStringLiteral("https://127.0.0.1:%1/").arg(probe.serverPort());
        } else if (status < 0) {
            // The port is that of the running server, so a request sent in spite of the address
            // would have something to reach.
            base = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        }
        const QString password = QStringLiteral("TopSecret9");
        try {
            TestBilvision(base, QStringLiteral("ola"), password);
            QFAIL("no error");
        } catch (const platform::Error &e) {
            // The service and its host, never the address with the credentials.
            QCOMPARE(e.message(), message);
            QVERIFY(!e.message().contains(password));
        }
        // The plain http address must be refused before anything is sent: the server has seen no
        // request at all.
        if (status < 0)
            QVERIFY(server.requests.isEmpty());
    }

    // ---- Duell

    void duellCommunication_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("token") << "abc" << 1 << QStringList{"Kommunikasjon mot kasse er OK :-)"};
        QTest::newRow("none") << "" << 0 << QStringList();
    }
    void duellCommunication()
    {
        QFETCH(QString, token);
        QFETCH(int, type);
        QFETCH(QStringList, texts);
        FakeDuell d;
        d.token = token;
        // The hook holds a plain pointer to a local object. It is set back to null before the
        // comparisons, since a failing one returns at once and `d` is then gone.
        setDuellKasse(&d);
        testsupport::ScriptedPrompt prompt;
        // Passed by reference and changed by the command. It starts at 1, so the row without a
        // token shows that it is set to 0, while the row with one shows that it is left at 1.
        int kasse = 1;
        TestDuellKommunikasjon(kasse);
        setDuellKasse(nullptr);
        QCOMPARE(kasse, type);
        QCOMPARE(prompt.texts(), texts);
        // The stored token is cleared before a new one is asked for, so the test of the connection
        // does not pass on an old token.
        QCOMPARE(d.calls, (QStringList{"nullstill", "token"}));
    }

    void duellAccounts_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("both") << true << true << "Kontoplan er opprettet og oppdatert i Duells!"
                              << QStringList{"post", "update"};
        // The accounts were sent, but there was nothing to update. The user gets the same text as
        // when sending fails; the list of calls tells the two apart.
        QTest::newRow("nothing to update")
            << true << false << "Ingen ny kontoplan å oppdatere i Duells!"
            << QStringList{"post", "update"};
        // The fake would report a successful update, yet "update" is missing from the calls: the
        // second step is not tried once the first has failed.
        QTest::newRow("post fails")
            << false << true << "Ingen ny kontoplan å oppdatere i Duells!" << QStringList{"post"};
    }
    void duellAccounts()
    {
        QFETCH(bool, post);
        QFETCH(bool, update);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        FakeDuell d;
        d.post = post;
        d.update = update;
        setDuellKasse(&d);
        testsupport::ScriptedPrompt prompt;
        OverforDuellKontoplan();
        setDuellKasse(nullptr);
        QCOMPARE(prompt.texts(), QStringList{text});
        QCOMPARE(d.calls, calls);
    }

    // ---- the external till

    void tillSwitch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("opId");
        QTest::addColumn<int>("bfId");
        QTest::addColumn<int>("beOpId");
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("allowed");
        // The basic case that blocks the switch: an order with status 4 without a settlement, paid
        // 100 with payment form 1, also without a settlement. The rows after it change one thing
        // at a time to show which parts of the rule matter.
        QTest::newRow("unsettled cash sale") << 4 << QVariant() << 1 << 0 << 1 << false;
        QTest::newRow("cash note status 5") << 5 << QVariant() << 6 << 0 << 2 << false;
        // Payment forms above 99 count as till payments. Form 100 blocks here and form 99 is let
        // through further down, which fixes the limit.
        QTest::newRow("till form above 99") << 4 << QVariant() << 100 << 0 << 1 << false;
        // Entry 0 is the choice of no external till, so the unsettled sale from the first row does
        // not matter.
        QTest::newRow("back to none") << 4 << QVariant() << 1 << 0 << 0 << true;
        // A settlement on either side is enough: on the payment in this row, on the order in the
        // next.
        QTest::newRow("payment settled") << 4 << QVariant() << 1 << 3 << 1 << true;
        QTest::newRow("order settled") << 4 << QVariant(12) << 1 << 0 << 1 << true;
        QTest::newRow("invoice payment form") << 4 << QVariant() << 7 << 0 << 1 << true;
        QTest::newRow("form 99") << 4 << QVariant() << 99 << 0 << 1 << true;
        QTest::newRow("not invoiced") << 3 << QVariant() << 1 << 0 << 1 << true;
    }
    void tillSwitch()
    {
        QFETCH(int, status);
        QFETCH(QVariant, opId);
        QFETCH(int, bfId);
        QFETCH(int, beOpId);
        QFETCH(int, entry);
        QFETCH(bool, allowed);
        testsupport::TestDatabase db;
        CaptionPrompt prompt;
        Connection &c = db.connection();
        // The cast gives the parameter a type even when it is null, as it is in the rows without a
        // settlement on the order.
        c.exec(QStringLiteral(
                   "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_op_id) "
                   "values (1, 1, localtimestamp, :s, :op::int)"),
               {{"s", status}, {"op", opId}});
        c.exec(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_op_id) "
                              "values (1, :bf, 100, :op)"),
               {{"bf", bfId}, {"op", beOpId}});
        QCOMPARE(KanBytteKassasystem(c, entry), allowed);
        if (allowed) {
            QCOMPARE(prompt.texts(), QStringList());
        } else {
            // The texts are compared with the carriage return in the middle, which is part of the
            // message.
            QCOMPARE(prompt.texts(),
                     QStringList{QStringLiteral(
                         "Det ligger kontantsalg i Molvex som ikke er tatt oppgjør på.\rDu må ta "
                         "oppgjør i Molvex på alt eksisterende kontantsalg før du kan bytte over "
                         "til ekstern integrert kasse!")});
            QCOMPARE(prompt.captions,
                     QStringList{QStringLiteral("Kan ikke bytte til integrert kasse")});
            QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Error);
            QCOMPARE(prompt.shown().first().buttons, platform::Buttons(platform::Button::Ok));
        }
    }

    // ---- through the window

    void windowRefusesTillSwitch_data()
    {
        QTest::addColumn<bool>("unsettled");
        QTest::newRow("unsettled cash sale") << true;
        QTest::newRow("all settled") << false;
    }
    void windowRefusesTillSwitch()
    {
        QFETCH(bool, unsettled);
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        CaptionPrompt prompt;
        Connection &c = *dm.dbMain;
        // Starts from entry 0, so a refused choice has a known entry to go back to. The order
        // matches the blocked case of tillSwitch.
        c.execScript(QStringLiteral("update innstill set in_kassasystem = 0; "
                                    "insert into ordre (or_id, or_fra_av_ku_id, or_dato, "
                                    "or_status) values (1, 1, localtimestamp, 4)"));
        // The value 0 marks the payment as not settled, and 8 stands for some settlement, which is
        // all the rule looks at.
        c.exec(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_op_id) "
                              "values (1, 1, 100, :op)"),
               {{"op", unsettled ? 0 : 8}});
        {
            TfrmInnstill w;
            w.resize(1000, 700);
            w.show();
            // The window has already installed its commands when it was made, so this second call
            // must not connect them twice.
            installInnstillKommandoer(w);
            auto *box = w.findChild<QComboBox *>(QStringLiteral("rgKassasystem"));
            QVERIFY(box);
            auto *duell = w.findChild<QWidget *>(QStringLiteral("gbDuell"));
            // As a user's choice: the index changes, then the entry is activated.
            box->setCurrentIndex(1);
            Q_EMIT box->activated(1);
            if (unsettled) {
                // The refusal has to undo the choice in the box, leave the settings row out of
                // edit mode and keep the till's own fields hidden.
                QCOMPARE(box->currentIndex(), 0);
                QCOMPARE(prompt.captions,
                         QStringList{QStringLiteral("Kan ikke bytte til integrert kasse")});
                QVERIFY(!dm.tblInnstill->isEditing());
                if (duell)
                    QVERIFY(duell->isHidden());
            } else {
                QCOMPARE(box->currentIndex(), 1);
                QCOMPARE(prompt.texts(), QStringList());
                if (duell)
                    QVERIFY(!duell->isHidden());
                // An accepted choice may still wait in an open edit. It is posted here so that the
                // query after the window is gone reads the stored value.
                if (dm.tblInnstill->isEditing())
                    dm.tblInnstill->post();
            }
        }
        QCOMPARE(c.scalar(QStringLiteral("select in_kassasystem from innstill")).toInt(),
                 unsettled ? 0 : 1);
        Maindatamodule = nullptr;
    }

    void windowMakesLogin()
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        testsupport::ScriptedPrompt prompt;
        const QString user = uniqueName("gui");
        prompt.answerInput(user);
        prompt.answerInput(QStringLiteral("Pw5"));
        {
            TfrmInnstill w;
            w.show();
            installInnstillKommandoer(w);
            auto *btn = w.findChild<QAbstractButton *>(QStringLiteral("btnLagSqlLogin"));
            QVERIFY(btn);
            // The click runs the command before it returns, so both questions are answered and the
            // login exists when the window is destroyed.
            btn->click();
        }
        Maindatamodule = nullptr;
        // One login, made once, though the window installs its commands itself.
        QCOMPARE(prompt.texts().size(), 3);
        QVERIFY(prompt.texts().last().startsWith(QStringLiteral("Ny login er opprettet.")));
        QVERIFY(canSignIn(db, user, QStringLiteral("Pw5")));
    }

    void windowBilvisionTestShowsNoSecret()
    {
        testsupport::HttpsFake server;
        trustTestCa();
        // Declared outside the handler, which fills it through a reference, so that the query can
        // be checked after the window has closed.
        QUrlQuery seen;
        server.handle("GET", QStringLiteral("/Teknikfraga"),
                      [&](const testsupport::RecordedRequest &req) {
                          seen = req.query;
                          // Sends the query back with the password in it, so the check on the
                          // shown text has something to find if the command does not remove it.
                          return testsupport::FakeResponse::text(
                              200, QByteArray("AXP029 Volvo ") + req.query.query().toUtf8());
                      });
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        const QString password = QStringLiteral("Hemmelig9");
        testsupport::ScriptedPrompt prompt;
        QString shown;
        // The answer may come in this dialog or in a text field of the window itself. Both ways
        // fill `shown`, so the checks at the end do not depend on which is used.
        prompt.onDialog(QStringLiteral("frmBilvisionSvar"), [&](QDialog &d) {
            shown = d.findChild<QTextBrowser *>(QStringLiteral("wbOnline"))->toPlainText();
            return int(QDialog::Accepted);
        });
        {
            TfrmInnstill w;
            w.show();
            installInnstillKommandoer(w);
            platform::Table *t = dm.tblInnstill;
            t->edit();
            t->fieldByName(QStringLiteral("IN_URL_BILVISION")).setValue(server.url());
            t->fieldByName(QStringLiteral("IN_BRUKER_BILVISION")).setValue(QStringLiteral("ola"));
            // Stored while the row is being edited, between edit and post, so that it is saved
            // with the address and the user.
            dm.SetCredential(QStringLiteral("IN_PASSORD_BILVISION"), password);
            t->post();
            // Reads the column directly, past the data module: the stored value must not hold the
            // password in clear text.
            QVERIFY(!db.connection()
                         .scalar(QStringLiteral("select in_passord_bilvision from innstill"))
                         .toString()
                         .contains(password));
            auto *btn = w.findChild<QAbstractButton *>(QStringLiteral("btnTestBilvision"));
            QVERIFY(btn);
            btn->click();
            // Read while the window still exists. If the window has a field of this name, its text
            // replaces what the dialog gave.
            if (auto *inWindow = w.findChild<QTextBrowser *>(QStringLiteral("wbOnline")))
                shown = inWindow->toPlainText();
        }
        Maindatamodule = nullptr;
        QCOMPARE(seen.queryItemValue(QStringLiteral("UserID")), QStringLiteral("ola"));
        // The password has to arrive whole at the service, although it is hidden in the stored
        // column, the shown answer and the prompts.
        QCOMPARE(seen.queryItemValue(QStringLiteral("Password")), password);
        QVERIFY(shown.startsWith(QStringLiteral("AXP029 Volvo")));
        QVERIFY(!shown.contains(password));
        for (const QString &t : prompt.texts())
            QVERIFY(!t.contains(password));
    }

    void windowCentralAgreementFromPopup()
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        Connection &c = *dm.dbMain;
        // Without a chain master the shop's own agreement tables are read.
        c.execScript(QStringLiteral(
            "insert into varegruppe (vg_id, vg_navn) values (10, 'Dekk'), (11, 'Felg'); "
            "insert into kundegruppe (kg_id, kg_navn) values (1, 'Lokal'), (2, 'Annen'); "
            "insert into rabattmatrise values (2, 10, 1), (2, 11, 2); "
            "insert into rabattgruppe values (1, 'Kjede A'); "
            "insert into rabattgruppe_varegruppe values (1, 10, 20), (1, 12, 30)"));
        testsupport::ScriptedPrompt prompt;
        prompt.onDialog(QStringLiteral("frmVelgKundegruppeRabattKlient"), [&](QDialog &d) {
            d.findChild<QComboBox *>(QStringLiteral("dblcKundegruppe"))->setCurrentIndex(0);
            return int(QDialog::Accepted);
        });
        prompt.answer(platform::Button::Yes);
        {
            TfrmInnstill w;
            w.show();
            installInnstillKommandoer(w);
            platform::Table *g = dm.tblKundegruppe;
            if (!g->isActive())
                g->open();
            // The command takes the customer group from the row this table stands on. Group 2 is
            // chosen, so a command that simply used the first row would change the wrong group.
            QVERIFY(g->locate(QStringLiteral("KG_ID"), 2));
            auto *a = w.findChild<QAction *>(QStringLiteral("pmLesinnsentralrabattavtale"));
            QVERIFY(a);
            a->trigger();
        }
        Maindatamodule = nullptr;
        // The agreement gives 10=20 and 12=30. For group 2 the discount on 10 goes from 1 to 20,
        // the 2 on item group 11 stays because the agreement does not mention it, and 12 is left
        // out since no such item group exists.
        QCOMPARE(rabatter(c), QStringLiteral("2/10=20 2/11=2"));
        QCOMPARE(prompt.texts().last(),
                 QStringLiteral("Sentral rabattavtale på Kjede A er nå lest inn på din lokale "
                                "rabattavtale Annen!"));
    }

    // ---- the terminal's Z report

    void zReport_data()
    {
        // Types 1 and 2 get a Z report and are then released, types 3 and 4 get the report alone,
        // and 0 and 5 lead to no call. The type number is passed on unchanged in both calls.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("none") << 0 << QStringList();
        QTest::newRow("point") << 1 << QStringList{"Z1", "frigi1"};
        QTest::newRow("paypoint") << 2 << QStringList{"Z2", "frigi2"};
        QTest::newRow("baxi stays") << 3 << QStringList{"Z3"};
        QTest::newRow("baxi.net stays") << 4 << QStringList{"Z4"};
        QTest::newRow("unknown") << 5 << QStringList();
    }
    void zReport()
    {
        QFETCH(int, type);
        QFETCH(QStringList, calls);
        RecordingTerminal t;
        setBankterminal(&t);
        AvstemBankterminal(type);
        // Takes the hook away before the comparison, so a failure there does not leave it pointing
        // to `t`. The next test also relies on no terminal being set.
        setBankterminal(nullptr);
        QCOMPARE(t.calls, calls);
    }

    // Type 3 is one that needs the terminal, so the command cannot just return as it does for type
    // 0. With no terminal set it must raise an Error that has a text, and not pass as if the
    // report had been made.
    void zReportWithoutTerminalLayerSaysSo()
    {
        try {
            AvstemBankterminal(3);
            QFAIL("no error");
        } catch (const platform::Error &e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
};

// Supplies main with an application object, which the window tests need before a widget can be
// created. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(tst_InnstillKommandoer)
#include "tst_innstillkommandoer.moc"
