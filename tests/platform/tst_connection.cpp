/*
 * Exercises a database connection against a running PostgreSQL server: the session's zone and
 * collation, how server errors become exceptions, reading rows in packets, and transactions inside
 * one another. The tests that need a server each build a TestDatabase on the stack and borrow its
 * connection by reference, so the reference is good only inside that test. The test of the cleaned
 * error text works on plain strings and needs no server.
 */
#include "platform/connection.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QTest>

using namespace platform;

class tst_Connection : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void serverIsNorwegianAndLocal()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        QCOMPARE(c.scalar(QStringLiteral("select current_setting('TimeZone')")).toString(), QStringLiteral("Europe/Oslo"));
        // Norwegian collation: "aa" sorts after "z", as "å" does.
        const QString first = c.scalar(QStringLiteral(
            "select x from (values ('aa'), ('z')) v(x) order by x limit 1")).toString();
        // The query names no collation, so the database's default decides; plain byte order would
        // put "aa" first.
        QCOMPARE(first, QStringLiteral("z"));
    }

    void errorsCarryStateAndCleanText()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        c.execScript(QStringLiteral(
            "create function mvx_refuse() returns void language plpgsql as $$ begin "
            "raise exception using errcode = 'M3006', message = 'Ordren kan ikke slettes'; end $$"));
        // QFAIL leaves the test function, so a call that does not throw fails here and the checks
        // below it are not reached.
        try {
            c.exec(QStringLiteral("select mvx_refuse()"));
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.code(), QStringLiteral("M3006"));
            // The number is not simply the digits of the code: M3006 gives 30006, not 3006.
            QCOMPARE(e.number(), 30006);
            QCOMPARE(e.message(), QStringLiteral("Ordren kan ikke slettes"));
        }
        try {
            c.exec(QStringLiteral("select * from finnes_ikke"));
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.code(), QStringLiteral("42P01"));
            // A standard state such as 42P01, undefined table, gives number 0; only code() tells
            // such errors apart.
            QCOMPARE(e.number(), 0);
            QCOMPARE(e.message(), QStringLiteral("relation \"finnes_ikke\" does not exist"));
        }
    }

    // Rows come packet by packet, the last packet short, full or empty; nulls stay
    // apart from empty text; a failure in the middle leaves the connection usable.
    void streamRowsWalksEveryPacket_data()
    {
        QTest::addColumn<int>("rows");
        // The packet size in the test is 3, so 7 rows come as 3, 3 and 1, and 6 rows fill two
        // packets exactly.
        QTest::newRow("short last packet") << 7;
        QTest::newRow("full last packet") << 6;
        QTest::newRow("no rows") << 0;
    }
    void streamRowsWalksEveryPacket()
    {
        QFETCH(int, rows);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        QStringList seen;
        streamRows(c,
                   QStringLiteral("select g, case when g % 2 = 0 then null else '' end, 'æ' || g "
                                  "from generate_series(1, %1) g")
                       .arg(rows),
                   3, [&seen](const RawRow &r) {
                       // Each row becomes one string, with the null test kept apart from the
                       // bytes: row 1 gives "1eæ1" (empty text), row 2 gives "2næ2" (null).
                       seen << QString::fromUtf8(r.value(0)) +
                                   (r.isNull(1) ? QStringLiteral("n") : QStringLiteral("e")) +
                                   QString::fromUtf8(r.value(2));
                   });
        QStringList expected;
        for (int g = 1; g <= rows; ++g)
            expected << QStringLiteral("%1%2æ%1").arg(g).arg(g % 2 == 0 ? "n" : "e");
        QCOMPARE(seen, expected);
        QVERIFY(!c.inTransaction());

        bool raised = false;
        try {
            // Packets of one row put the failure after good rows: g = 1 and 2 divide by 2 and 1, g
            // = 3 divides by zero, state 22012.
            streamRows(c, QStringLiteral("select 1 / (3 - g) from generate_series(1, 5) g"), 1,
                       [](const RawRow &) {});
        } catch (const DatabaseError &e) {
            raised = e.code() == QLatin1String("22012");
        }
        QVERIFY(raised);
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.scalar(QStringLiteral("select 42")).toInt(), 42);
    }

    void nestedTransactionsUseSavepoints()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        c.execScript(QStringLiteral("create table t (i int)"));
        {
            Transaction outer(c);
            c.exec(QStringLiteral("insert into t values (1)"));
            try {
                // 'x' is no integer, so the insert fails. PostgreSQL then refuses further
                // statements in the transaction until it is rolled back to a savepoint; without
                // that, the inserts of 2 and 3 below would fail too.
                withSavepoint(c, [&] { c.exec(QStringLiteral("insert into t values ('x')")); });
                QFAIL("no error");
            } catch (const DatabaseError &) {
            }
            {
                Transaction inner(c);
                c.exec(QStringLiteral("insert into t values (2)"));
                // leaves without commit: only the inner insert goes
            }
            // The inner scope has ended, so only the outer transaction still counts.
            QCOMPARE(c.transactionDepth(), 1);
            c.exec(QStringLiteral("insert into t values (3)"));
            outer.commit();
        }
        QCOMPARE(c.scalar(QStringLiteral("select string_agg(i::text, ',' order by i) from t")).toString(),
                 QStringLiteral("1,3"));
        {
            // An outermost transaction left without commit is rolled back: the 9 goes and the
            // count stays at 2.
            Transaction t(c);
            c.exec(QStringLiteral("insert into t values (:v)"), {{QStringLiteral("v"), 9}});
        }
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
    }

    void cleanServerText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << "ERROR:  Ordren er fakturert\n" << "Ordren er fakturert";
        // The severity word goes, and so does everything from the CONTEXT or LINE part on, the
        // code in brackets included.
        QTest::newRow("context") << "ERROR:  Kan ikke slette\nCONTEXT:  PL/pgSQL function x() line 3 at RAISE\n(M3006)"
                                 << "Kan ikke slette";
        QTest::newRow("code") << "ERROR:  syntax error at or near \"x\"\nLINE 1: x\n        ^\n(42601)"
                              << "syntax error at or near \"x\"";
        QTest::newRow("fatal") << "FATAL:  password authentication failed for user \"kari\""
                               << "password authentication failed for user \"kari\"";
    }
    void cleanServerText()
    {
        QFETCH(QString, raw);
        QFETCH(QString, clean);
        QCOMPARE(Connection::cleanServerText(raw), clean);
    }
};

QTEST_MAIN(tst_Connection)
#include "tst_connection.moc"
