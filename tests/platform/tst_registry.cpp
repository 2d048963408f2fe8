/*
 * Checks how Registry stores and reads settings: strict reading of integers and booleans, defaults
 * for missing values, floats, deletion of keys and separate application roots. Where stored data
 * matters, a test writes through one Registry, calls sync() and reads through a second one, so the
 * answer does not come from what the first object holds. All tests share one TestEnvironment.
 */
#include "platform/registry.h"
#include "testenv.h"

#include <QFile>
#include <QTest>

using platform::Registry;

class tst_Registry : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Qt Test calls this before each test function and each data row, so no row sees the value V
    // left by the one before.
    void init() { env->clearSettings(); }

    void strictParsing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("intOk");
        QTest::addColumn<int>("intValue");
        QTest::addColumn<bool>("boolOk");
        QTest::addColumn<bool>("boolValue");
        QTest::newRow("one") << "1" << true << 1 << true << true;
        QTest::newRow("zero") << "0" << true << 0 << true << false;
        QTest::newRow("true") << "true" << false << 0 << true << true;
        QTest::newRow("False") << "False" << false << 0 << true << false;
        // The two readings are judged apart: "7" is an integer but no boolean, "true" a boolean
        // but no integer.
        QTest::newRow("seven") << "7" << true << 7 << false << false;
        QTest::newRow("text") << "abc" << false << 0 << false << false;
        QTest::newRow("empty") << "" << false << 0 << false << false;
        QTest::newRow("yes") << "yes" << false << 0 << false << false;
    }
    void strictParsing()
    {
        QFETCH(QString, stored);
        {
            Registry r;
            r.writeString(QStringLiteral("Windows\\frmMain"), QStringLiteral("V"), stored);
            r.sync();
        }
        Registry r; // a new object reads the file again: every value comes back as text
        // The slash form of the key must reach the value written under the backslash form.
        const auto i = r.readInteger(QStringLiteral("Windows/frmMain"), QStringLiteral("V"));
        QFETCH(bool, intOk);
        QCOMPARE(i.has_value(), intOk);
        if (intOk) {
            QFETCH(int, intValue);
            QCOMPARE(*i, intValue);
        }
        const auto b = r.readBool(QStringLiteral("Windows\\frmMain"), QStringLiteral("V"));
        QFETCH(bool, boolOk);
        QCOMPARE(b.has_value(), boolOk);
        if (boolOk) {
            QFETCH(bool, boolValue);
            QCOMPARE(*b, boolValue);
        }
        // The default also stands in for a value that is present but no integer: "abc" gives 42,
        // "7" gives 7.
        QCOMPARE(r.integerOr(QStringLiteral("Windows\\frmMain"), QStringLiteral("V"), 42),
                 intOk ? i.value() : 42);
    }

    void missingValueKeepsDefault()
    {
        Registry r;
        QCOMPARE(r.stringOr(QStringLiteral("Security"), QStringLiteral("Server"), QStringLiteral("x")),
                 QStringLiteral("x"));
        QCOMPARE(r.floatOr(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), 0.0), 0.0);
        // Asking for a value with a default must not create its key.
        QVERIFY(!r.keyExists(QStringLiteral("Db")));
    }

    void floatsAreReadInvariant()
    {
        {
            Registry r;
            r.writeFloat(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), 408.0);
            r.sync();
        }
        Registry r;
        // The fallback is 0, so a stored text that could not be read would show as 0 and not as
        // 408.
        QCOMPARE(r.floatOr(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), 0), 408.0);
    }

    void deleteKeyRemovesSubKeys()
    {
        Registry r;
        r.writeString(QStringLiteral("Windows\\frmVare"), QStringLiteral("A"), QStringLiteral("1"));
        r.writeString(QStringLiteral("Windows\\frmVare\\Grid"), QStringLiteral("B"), QStringLiteral("2"));
        r.writeString(QStringLiteral("Windows\\frmOrdre"), QStringLiteral("C"), QStringLiteral("3"));
        // Takes the value A and the subkey Grid with it; frmOrdre is a sibling, not a subkey, and
        // must survive.
        r.deleteKey(QStringLiteral("Windows\\frmVare"));
        r.sync();
        Registry again;
        QVERIFY(!again.keyExists(QStringLiteral("Windows\\frmVare")));
        QVERIFY(!again.valueExists(QStringLiteral("Windows\\frmVare\\Grid"), QStringLiteral("B")));
        QVERIFY(again.valueExists(QStringLiteral("Windows\\frmOrdre"), QStringLiteral("C")));
    }

    void oldAndCurrentRootsAreApart()
    {
        Registry old(QString::fromLatin1(Registry::OldApplication));
        old.writeString(QStringLiteral("Security"), QStringLiteral("User"), QStringLiteral("kari"));
        old.sync();
        Registry cur;
        // Key and value name are the same as above, so only the root keeps the two apart.
        QVERIFY(!cur.valueExists(QStringLiteral("Security"), QStringLiteral("User")));
    }
};

QTEST_MAIN(tst_Registry)
#include "tst_registry.moc"
