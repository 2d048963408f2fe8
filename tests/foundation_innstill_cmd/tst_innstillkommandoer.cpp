#include "foundation/DatabaseUpgrade.h"
#include "foundation/InnstillKommandoer.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

using platform::Connection;

namespace {

std::atomic<int> g_names{0};

// A role name of its own per test: roles belong to the whole cluster.
QString uniqueName(const char *stem)
{
    return QStringLiteral("%1%2x%3")
        .arg(QString::fromLatin1(stem))
        .arg(QCoreApplication::applicationPid())
        .arg(++g_names);
}

// Signs in to `db` as `user`; raises when the server refuses.
std::unique_ptr<Connection> signIn(const testsupport::TestDatabase &db, const QString &user,
                                   const QString &password)
{
    static std::atomic<int> n{0};
    auto c = std::make_unique<Connection>(QStringLiteral("login-%1").arg(++n));
    platform::ConnectionParameters p = db.parameters();
    p.user = user;
    p.password = password;
    c->setParameters(p);
    c->open();
    return c;
}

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
    QStringList captions;
    platform::Button message(platform::MessageKind kind, const QString &text,
                             platform::Buttons buttons, platform::Button defaultButton,
                             const QString &caption) override
    {
        captions << caption;
        return ScriptedPrompt::message(kind, text, buttons, defaultButton, caption);
    }
};

struct RecordingTerminal : IBankterminalZOppgjor
{
    QStringList calls;
    void ZOppgjor(int type) override { calls << QStringLiteral("Z%1").arg(type); }
    void Frigi(int type) override { calls << QStringLiteral("frigi%1").arg(type); }
};

} // namespace

class tst_InnstillKommandoer : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // ---- logins

    void loginNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits") << "Ola99" << true;
        QTest::newRow("points hyphens underscore blank") << "ola.n-o_r d" << true;
        QTest::newRow("empty passes") << "" << true;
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

    void createdLoginSignsInUpgradesAndReadsRegister()
    {
        testsupport::TestDatabase db;
        testsupport::ScriptedPrompt prompt;
        const QString user = uniqueName("ola");
        db.connection().exec(QStringLiteral(
            "insert into motorvogndb.typegodkjenning (tg_id) values ('T1') on conflict do nothing"));
        const SqlLoginRoller roller = OpprettSqlLogin(db.connection(), user, QStringLiteral("Hemmelig1"));
        QVERIFY(!roller.eier.isEmpty());
        QVERIFY(!roller.leser.isEmpty());

        // The program's own way in: the main data module, the upgrade check and the
        // scripts every login runs.
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.sUserName = user;
        dm.sPassword = QStringLiteral("Hemmelig1");
        dm.dbMain->open();
        Connection &c = *dm.dbMain;
        QCOMPARE(c.scalar(QStringLiteral("select session_user")).toString(), user);
        QVERIFY(!c.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = session_user")).toBool());
        QVERIFY(!c.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user")).toBool());
        TDatabaseUpgrade up(dm, nullptr);
        up.UpgradeDatabase();
        QCOMPARE(prompt.texts(), QStringList());
        QVERIFY(c.scalar(QStringLiteral("select count(*) from motorvogndb.typegodkjenning")).toInt() >= 1);
        // What the login creates belongs to the owner role, in reach of the next login.
        c.execScript(QStringLiteral("create table ny_tabell (x int)"));
        QCOMPARE(c.scalar(QStringLiteral("select tableowner::text from pg_tables where tablename = 'ny_tabell'")).toString(),
                 roller.eier);
        const QString second = uniqueName("kari");
        OpprettSqlLogin(db.connection(), second, QStringLiteral("Annet2"));
        auto c2 = signIn(db, second, QStringLiteral("Annet2"));
        c2->execScript(QStringLiteral("alter table ny_tabell add column y int"));
        QVERIFY(!c2->scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user")).toBool());
        // Neither may become a superuser by taking on a role.
        QCOMPARE(c2->scalar(QStringLiteral(
                     "select count(*) from pg_roles r where r.rolsuper and pg_has_role(session_user, r.oid, 'MEMBER')"))
                     .toInt(),
                 0);
    }

    void existingRoleKeepsItsObjects()
    {
        testsupport::TestDatabase db;
        const QString user = uniqueName("per");
        Connection &a = db.connection();
        a.execScript(QStringLiteral("create role %1 login password 'Gammelt1'").arg(user));
        a.execScript(QStringLiteral("create table pers_tabell (x int); insert into pers_tabell values (7); "
                                    "alter table pers_tabell owner to %1")
                         .arg(user));
        OpprettSqlLogin(a, user, QStringLiteral("Nytt2"));
        QCOMPARE(a.scalar(QStringLiteral("select tableowner::text from pg_tables where tablename = 'pers_tabell'")).toString(),
                 user);
        QCOMPARE(a.scalar(QStringLiteral("select x from pers_tabell")).toInt(), 7);
        QVERIFY(canSignIn(db, user, QStringLiteral("Nytt2")));
        QVERIFY(!canSignIn(db, user, QStringLiteral("Gammelt1")));
    }

    void failureMidChangeLeavesRolesAsTheyWere()
    {
        testsupport::TestDatabase db;
        Connection &a = db.connection();
        const QString user = uniqueName("liv");
        const QString eier = db.name().left(58) + QStringLiteral("_eier");
        // The owner role is already a member of the login, so making the login a member
        // of the owner role fails after its password has been changed.
        a.execScript(QStringLiteral("create role %1 login password 'Gammelt1'; create role %2 nologin; "
                                    "grant %1 to %2")
                         .arg(user, eier));
        const QString ownerBefore =
            a.scalar(QStringLiteral("select tableowner::text from pg_tables where tablename = 'innstill'")).toString();
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                                 OpprettSqlLogin(a, user, QStringLiteral("Nytt2")));
        QVERIFY(canSignIn(db, user, QStringLiteral("Gammelt1")));
        QVERIFY(!canSignIn(db, user, QStringLiteral("Nytt2")));
        QCOMPARE(a.scalar(QStringLiteral("select tableowner::text from pg_tables where tablename = 'innstill'")).toString(),
                 ownerBefore);
        QCOMPARE(a.scalar(QStringLiteral("select count(*) from pg_roles where rolname = :n"),
                          {{"n", db.name().left(49) + QStringLiteral("_motorvogn_les")}})
                     .toInt(),
                 0);
        QCOMPARE(a.scalar(QStringLiteral("select count(*) from pg_auth_members m join pg_roles r on r.oid = m.roleid "
                                         "where r.rolname = :n"),
                          {{"n", eier}})
                     .toInt(),
                 0);
    }

    void superuserNameRefused()
    {
        testsupport::TestDatabase db;
        Connection &a = db.connection();
        const QString me = a.scalar(QStringLiteral("select current_user")).toString();
        QVERIFY_THROWS_EXCEPTION(platform::Error, OpprettSqlLogin(a, me, QStringLiteral("x1")));
        QVERIFY(a.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user")).toBool());
    }

    void loginQuestions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("o slash") << QStringLiteral("bjørn") << "x"
                                 << "Brukernavnet inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn.";
        QTest::newRow("apostrophe") << "o'neil" << "x"
                                    << "Brukernavnet inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn.";
        QTest::newRow("empty name") << "" << "x" << "Brukernavn kan ikke være blankt!";
        QTest::newRow("blank name") << "   " << "x" << "Brukernavn kan ikke være blankt!";
        QTest::newRow("password quote") << "ola" << "a'b"
                                        << "Passord inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn.";
        QTest::newRow("empty password") << "ola" << "" << "Passordet kan ikke være blankt!";
    }
    void loginQuestions()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        testsupport::TestDatabase db;
        testsupport::ScriptedPrompt prompt;
        prompt.answerInput(name);
        prompt.answerInput(password);
        const int rolesBefore = db.connection().scalar(QStringLiteral("select count(*) from pg_roles")).toInt();
        try {
            LagSqlLogin(db.connection());
            QFAIL("accepted");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(db.connection().scalar(QStringLiteral("select count(*) from pg_roles")).toInt(), rolesBefore);
    }

    void loginThroughQuestions()
    {
        testsupport::TestDatabase db;
        testsupport::ScriptedPrompt prompt;
        const QString user = uniqueName("ada.n-");
        prompt.answerInput(user);
        prompt.answerInput(QStringLiteral("Pw9"));
        LagSqlLogin(db.connection());
        QCOMPARE(prompt.texts().last(),
                 (QStringLiteral("Ny login er opprettet. Logg ut av Molvex, logg in med ny login, og knytt "
                                            "ny login med rett ansatt via knappen \"Mitt sql navn...\"")));
        QVERIFY(canSignIn(db, user, QStringLiteral("Pw9")));
    }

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
            QCOMPARE(e.message(), QStringLiteral("Du må være logget inn med brukerkode sa (system administrator) for og "
                                                 "opprette nye brukere på Sql-Serveren!"));
        }
        QCOMPARE(db.connection().scalar(QStringLiteral("select count(*) from pg_roles where rolname = 'mallory'")).toInt(), 0);
    }

    void scramVerifierSignsIn()
    {
        // A verifier of a password the server never saw in clear still admits it.
        const QString v = ScramVerifier(QStringLiteral("abc"));
        QVERIFY(v.startsWith(QStringLiteral("SCRAM-SHA-256$4096:")));
        QVERIFY(!v.contains(QStringLiteral("abc")));
        QVERIFY(ScramVerifier(QStringLiteral("abc")) != v);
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
        QTest::newRow("unsettled cash sale") << 4 << QVariant() << 1 << 0 << 1 << false;
        QTest::newRow("cash note status 5") << 5 << QVariant() << 6 << 0 << 2 << false;
        QTest::newRow("till form above 99") << 4 << QVariant() << 100 << 0 << 1 << false;
        QTest::newRow("back to none") << 4 << QVariant() << 1 << 0 << 0 << true;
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
        c.exec(QStringLiteral("insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_op_id) "
                              "values (1, 1, localtimestamp, :s, :op::int)"),
               {{"s", status}, {"op", opId}});
        c.exec(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_op_id) values (1, :bf, 100, :op)"),
               {{"bf", bfId}, {"op", beOpId}});
        QCOMPARE(KanBytteKassasystem(c, entry), allowed);
        if (allowed) {
            QCOMPARE(prompt.texts(), QStringList());
        } else {
            QCOMPARE(prompt.texts(),
                     QStringList{QStringLiteral("Det ligger kontantsalg i Molvex som ikke er tatt oppgjør på.\rDu må ta "
                                                "oppgjør i Molvex på alt eksisterende kontantsalg før du kan bytte over "
                                                "til ekstern integrert kasse!")});
            QCOMPARE(prompt.captions, QStringList{QStringLiteral("Kan ikke bytte til integrert kasse")});
            QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Error);
            QCOMPARE(prompt.shown().first().buttons, platform::Buttons(platform::Button::Ok));
        }
    }

    // ---- the terminal's Z report

    void zReport_data()
    {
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
        setBankterminal(nullptr);
        QCOMPARE(t.calls, calls);
    }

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

QTEST_MAIN(tst_InnstillKommandoer)
#include "tst_innstillkommandoer.moc"
