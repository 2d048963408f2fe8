/*
 * Tests what the program does with stored settings and login values as it starts: carrying the old
 * registry key over to the current one, choosing the working mode, reading the mode word at login,
 * and saving and loading the login settings. The cases share one TestEnvironment, whose settings
 * init() empties before each slot and data row, so nothing written by one case reaches the next. A
 * case that needs stored values writes and syncs them first, then runs the code under test and
 * reads the outcome back.
 */
#include "foundation/LoginSettings.h"
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "platform/protect.h"
#include "platform/registry.h"
#include "testenv.h"

#include <QFile>
#include <QTest>

using platform::Registry;

class tst_ProgramStart : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The fallback text tells a value that is absent from one stored empty. A comparison with an
    // empty QString therefore also proves that the value was written.
    static QString cur(const QString &key, const QString &name)
    {
        return Registry().stringOr(key, name, QStringLiteral("<missing>"));
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init() { env->clearSettings(); }

    void newWorkstationGetsEmptyValues()
    {
        FlyttRegistryInnstillinger();
        Registry r;
        // The optional holds a value only when one can be read, so a stored false is told from no
        // value at all; the same goes for the 0 of the version below.
        QCOMPARE(r.readBool(QString(), QStringLiteral("Initiated")), std::optional<bool>(false));
        QCOMPARE(r.readFloat(QStringLiteral("Db"), QStringLiteral("LastDbVersion")),
                 std::optional<double>(0));
        QCOMPARE(cur(QStringLiteral("Images"), QStringLiteral("Path")), QString());
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("Database")), QString());
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("Server")), QString());
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("UserName")), QString());
    }

    void oldKeyOnlyIsCarriedOver()
    {
        {
            // The block puts the old values in the store with sync() and closes this Registry
            // before the move reads them.
            Registry old(QString::fromLatin1(Registry::OldApplication));
            old.writeBool(QString(), QStringLiteral("Initiated"), true);
            old.writeFloat(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), 390);
            old.writeString(QStringLiteral("Images"), QStringLiteral("Path"), QStringLiteral("C:\\Bilder"));
            old.writeString(QStringLiteral("Security"), QStringLiteral("Database"), QStringLiteral("Verksted"));
            old.writeString(QStringLiteral("Security"), QStringLiteral("Server"), QStringLiteral("srv01"));
            old.writeString(QStringLiteral("Security"), QStringLiteral("User"), QStringLiteral("kari"));
            old.sync();
        }
        FlyttRegistryInnstillinger();
        Registry r;
        QCOMPARE(r.boolOr(QString(), QStringLiteral("Initiated"), false), true);
        QCOMPARE(r.floatOr(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), 0), 390.0);
        QCOMPARE(cur(QStringLiteral("Images"), QStringLiteral("Path")), QStringLiteral("C:\\Bilder"));
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("Database")), QStringLiteral("Verksted"));
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("Server")), QStringLiteral("srv01"));
        // The old "User" becomes "UserName".
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("UserName")), QStringLiteral("kari"));
        // The value is carried over under the new name only; the old name must not turn up in the
        // current key.
        QVERIFY(!r.valueExists(QStringLiteral("Security"), QStringLiteral("User")));
    }

    void partlyFilledCurrentKeyKeepsItsValues()
    {
        {
            // The old key is filled completely and the current one only with Server and Initiated.
            // The move decides value by value: those two stay, while Database and the user are
            // filled in from the old key.
            Registry old(QString::fromLatin1(Registry::OldApplication));
            old.writeString(QStringLiteral("Security"), QStringLiteral("Server"), QStringLiteral("gammel"));
            old.writeString(QStringLiteral("Security"), QStringLiteral("Database"), QStringLiteral("GammelDb"));
            old.writeString(QStringLiteral("Security"), QStringLiteral("User"), QStringLiteral("ola"));
            old.writeBool(QString(), QStringLiteral("Initiated"), true);
            old.sync();
            Registry r;
            r.writeString(QStringLiteral("Security"), QStringLiteral("Server"), QStringLiteral("ny"));
            r.writeBool(QString(), QStringLiteral("Initiated"), false);
            r.sync();
        }
        FlyttRegistryInnstillinger();
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("Server")), QStringLiteral("ny"));
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("Database")), QStringLiteral("GammelDb"));
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("UserName")), QStringLiteral("ola"));
        // A stored false counts as a value and is not overwritten by the old true. The fallback is
        // true, so a missing value would fail here as well.
        QCOMPARE(Registry().boolOr(QString(), QStringLiteral("Initiated"), true), false);
    }

    void unreadableOldUserBecomesSa()
    {
        {
            Registry old(QString::fromLatin1(Registry::OldApplication));
            old.sync();
        }
        // A list is not a text value.
        {
            // Written straight through QSettings, because the value has to be a list and not a
            // text.
            QSettings s(QStringLiteral("Trevask"), QStringLiteral("Molvex 2000"));
            s.setValue(QStringLiteral("Security/User"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
            s.sync();
        }
        FlyttRegistryInnstillinger();
        // An old user that is there but cannot be read as text gives sa, whereas a workstation
        // without old settings gets an empty user name.
        QCOMPARE(cur(QStringLiteral("Security"), QStringLiteral("UserName")), QStringLiteral("sa"));
    }

    void modeIndex_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected"); // 0 Standard, 1 Tovrik, 2 Dekk
        QTest::newRow("missing") << QString() << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("2") << "2" << 2;
        // A number above the last mode counts as the last one, so 7 gives the same as 2, while
        // text that is no number gives 0.
        QTest::newRow("7") << "7" << 2;
        QTest::newRow("unreadable") << "x" << 0;
    }
    void modeIndex()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // Only the null text of the row "missing" skips the write, so that row runs with no
        // ModeIndex in the registry.
        if (!stored.isNull()) {
            Registry r;
            r.writeString(QStringLiteral("Windows\\frmMain"), QStringLiteral("ModeIndex"), stored);
            r.sync();
        }
        const TWorkingMode m = TWorkingMode::FromRegistry();
        // The flags add up as 0 or 1, so a sum of 1 proves that exactly one mode is chosen.
        QCOMPARE(int(m.StandardInstalled) + int(m.TovrikInstalled) + int(m.DekkInstalled), 1);
        QCOMPARE(m.StandardInstalled, expected == 0);
        QCOMPARE(m.TovrikInstalled, expected == 1);
        QCOMPARE(m.DekkInstalled, expected == 2);
    }

    void modeWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("asp");
        QTest::addColumn<bool>("intranett");
        QTest::addColumn<bool>("stempling");
        QTest::addColumn<bool>("touch");
        QTest::newRow("none") << "" << false << false << false << false;
        // The word is searched for its parts without regard to case, so one word can set two
        // flags. The touch flag goes with asp here and with stempling in the row stemplingtouch.
        QTest::newRow("asp touch lower") << "asp-touch" << true << false << false << true;
        QTest::newRow("stempling alone") << "Stempling" << false << false << true << false;
        QTest::newRow("stemplingtouch") << "STEMPLINGTOUCH" << false << false << true << true;
        QTest::newRow("intranett") << "intranett" << false << true << false << false;
    }
    void modeWord()
    {
        QFETCH(QString, word);
        TfrmLogin login;
        // With a user name the dialog is not shown.
        QVERIFY(login.Login(QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("kari"),
                            QStringLiteral("pw"), word));
        QVERIFY(!login.isVisible());
        QTEST(login.IsAsp, "asp");
        QTEST(login.IsIntranett, "intranett");
        QTEST(login.IsStempling, "stempling");
        QTEST(login.IsStemplingTouch, "touch");
    }

    void storedPasswordIsProtected()
    {
        TLoginSettings s;
        s.ServerName = QStringLiteral("srv");
        s.UserName = QStringLiteral("kari");
        s.Password = QStringLiteral("Hemmelig-Ø1");
        s.Save();
        QFile f(env->settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Finding the user name in clear proves that the right file was read. The password is
        // searched for by its ASCII part only, since the file may write the Ø in another form.
        QVERIFY(text.contains("kari"));
        QVERIFY(!text.contains("Hemmelig"));
        // A second object has none of the values set above, so what it shows comes from the store.
        TLoginSettings again;
        again.Load();
        QCOMPARE(again.Password, QStringLiteral("Hemmelig-Ø1"));
        QCOMPARE(again.ServerName, QStringLiteral("srv"));
    }

    void clearPasswordOfOlderInstallationIsReadThenProtected()
    {
        {
            Registry r;
            r.writeString(QStringLiteral("Security"), QStringLiteral("Password"), QStringLiteral("gammelt"));
            r.sync();
        }
        TLoginSettings s;
        s.Load();
        // A password without protection is taken as it stands. Loading does not rewrite it; the
        // Save() that follows stores the protected form.
        QCOMPARE(s.Password, QStringLiteral("gammelt"));
        s.Save();
        const QString stored = Registry().stringOr(QStringLiteral("Security"), QStringLiteral("Password"), {});
        QVERIFY(platform::protect::isProtected(stored));
        QVERIFY(!stored.contains(QStringLiteral("gammelt")));
        TLoginSettings again;
        again.Load();
        QCOMPARE(again.Password, QStringLiteral("gammelt"));
    }

    void loadKeepsFieldsOfMissingValues()
    {
        TLoginSettings s;
        s.ServerName = QStringLiteral("behold");
        {
            Registry r;
            r.writeString(QStringLiteral("Security"), QStringLiteral("ServerType"), QStringLiteral("x"));
            r.sync();
        }
        s.Load();
        // The store has no server name, so Load() leaves the field as it was instead of emptying
        // it. The server type is stored but is no known type, and ends as stMSSQL.
        QCOMPARE(s.ServerName, QStringLiteral("behold"));
        QCOMPARE(s.ServerType, stMSSQL);
    }
};

QTEST_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
