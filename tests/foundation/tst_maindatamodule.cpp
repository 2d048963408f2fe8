/*
 * Runs the main data module's SQL helpers against a live PostgreSQL database and checks their
 * return values, which query object holds the rows, and how failures are reported. Tests that need
 * the database make a Fixture, which signs in and creates the table mvx_t; those expecting
 * messages, or none, add a ScriptedPrompt to record them. The batch splitting and the text
 * functions are static and are tested without a database.
 */
#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "platform/pause.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QTest>

class tst_Maindatamodule : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A main data module signed in to a database of its own.
    struct Fixture
    {
        // Declared before dm, so the data module is destroyed while the test database object still
        // exists.
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        Fixture()
        {
            // Server and database must be set before open(). No user or password is given here.
            dm.sServer = testsupport::TestDatabase::socketDir();
            dm.sDatabase = db.name();
            dm.dbMain->open();
            // The primary key is there so that a test can provoke a duplicate.
            dm.dbMain->execScript(QStringLiteral("create table mvx_t (i int primary key, s text)"));
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void queryWithoutRowsIsOpenAndEmpty()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        // With true as second argument the answer is the number of rows. A failed query also gives
        // 0, so the active query and the absence of a message are what show that this one
        // succeeded.
        QCOMPARE(f.dm.PerformSQL(QStringLiteral("select * from mvx_t"), true), 0);
        QVERIFY(f.dm.qryGeneral->isActive());
        QVERIFY(f.dm.qryGeneral->eof());
        QVERIFY(prompt.shown().isEmpty());
    }

    void rowsStayInTheirOwnQuery()
    {
        Fixture f;
        // A statement answers 0 for success, not the two rows it inserted.
        QCOMPARE(f.dm.PerformSQL(QStringLiteral("insert into mvx_t values (1, 'a'), (2, 'b')"), false), 0);
        QCOMPARE(f.dm.PerformSQL(QStringLiteral("select s from mvx_t order by i"), true), 2);
        // One row comes back, holding the count 2. It lands in qryGeneral2, so the rows PerformSQL
        // left in qryGeneral can still be read afterwards. The column s is found as "S", without
        // regard to case.
        QCOMPARE(f.dm.PerformSQL2(QStringLiteral("select count(*) from mvx_t"), true), 1);
        QCOMPARE(f.dm.qryGeneral->fieldByName(QStringLiteral("S")).asString(), QStringLiteral("a"));
        QCOMPARE(f.dm.qryGeneral2->field(0).asInteger(), 2);
    }

    // The return value on failure depends on the variant and on the cursor flag: PerformSQL gives
    // -1 for a statement but 0 for a query, and PerformSQL3 gives 0 even for a statement. A caller
    // cannot take 0 as success everywhere.
    void failures_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("cursor");
        QTest::addColumn<int>("expected");
        QTest::newRow("PerformSQL statement") << 1 << false << -1;
        QTest::newRow("PerformSQL query") << 1 << true << 0;
        QTest::newRow("PerformSQL3 statement") << 3 << false << 0;
        QTest::newRow("PerformSQL6 query") << 6 << true << 0;
    }
    void failures()
    {
        QFETCH(int, variant);
        QFETCH(bool, cursor);
        QFETCH(int, expected);
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        // The total is kept across calls, so it is zeroed to measure this failure alone.
        platform::Pause::resetTotal();
        const QString sql = cursor ? QStringLiteral("select * from finnes_ikke")
                                   : QStringLiteral("update finnes_ikke set x = 1");
        // Any variant other than 1 and 3 ends up in PerformSQL6, so a new row with another number
        // needs a branch here.
        const int r = variant == 1 ? f.dm.PerformSQL(sql, cursor) : variant == 3
                                         ? f.dm.PerformSQL3(sql, cursor)
                                         : f.dm.PerformSQL6(sql, cursor);
        QCOMPARE(r, expected);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("relation \"finnes_ikke\" does not exist")});
        QCOMPARE(platform::Pause::totalRequested(), 1000LL);
        QVERIFY(!f.dm.qryGeneral->isActive());
    }

    void failureInsideTransactionKeepsIt()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        {
            // PostgreSQL refuses further statements in a transaction after an error, unless it is
            // rolled back to a savepoint. For the last insert to work, each failure must be undone
            // by itself while the first insert is kept.
            platform::Transaction tx(*f.dm.dbMain);
            QCOMPARE(f.dm.PerformSQL(QStringLiteral("insert into mvx_t values (1, 'før')"), false), 0);
            // Key 1 is already taken, so this gives -1 and a message; the missing table below
            // gives 0 and the second message.
            QCOMPARE(f.dm.PerformSQL(QStringLiteral("insert into mvx_t values (1, 'dobbel')"), false), -1);
            QCOMPARE(f.dm.PerformSQL(QStringLiteral("select * from finnes_ikke"), true), 0);
            QCOMPARE(f.dm.PerformSQL(QStringLiteral("insert into mvx_t values (2, 'etter')"), false), 0);
            tx.commit();
        }
        QCOMPARE(prompt.shown().size(), 2);
        QCOMPARE(f.dm.dbMain->scalar(QStringLiteral("select string_agg(s, ',' order by i) from mvx_t")).toString(),
                 QStringLiteral("før,etter"));
    }

    void colonIsPlainText()
    {
        Fixture f;
        // ":tid" looks like a named parameter and "::x" like a cast; both must reach the table
        // unchanged.
        QCOMPARE(f.dm.PerformSQL(QStringLiteral("insert into mvx_t values (1, 'kl :tid og ::x')"), false), 0);
        QCOMPARE(f.dm.dbMain->scalar(QStringLiteral("select s from mvx_t")).toString(),
                 QStringLiteral("kl :tid og ::x"));
    }

    // A line holding only GO, in any case and with blanks around it, ends a batch. The lines of a
    // batch are joined with a newline and keep their indentation, and a batch without content is
    // left out, so two GO in a row add nothing.
    void batches_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("batches");
        QTest::newRow("four lines") << QStringList{"create table a (i int)", "GO", "", "insert into a values (1)"}
                                    << QStringList{"create table a (i int)", "insert into a values (1)"};
        QTest::newRow("go between blanks") << QStringList{"select 1", "  go  ", "select 2"}
                                           << QStringList{"select 1", "select 2"};
        QTest::newRow("GO; is not a separator") << QStringList{"select 1", "GO;", "select 2"}
                                                << QStringList{"select 1\nGO;\nselect 2"};
        QTest::newRow("lines kept as they are") << QStringList{"  select", "    1", "GO", "GO"}
                                                << QStringList{"  select\n    1"};
        QTest::newRow("empty") << QStringList{"", "GO", " "} << QStringList{};
    }
    void batches()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, batches);
        QCOMPARE(TMaindatamodule::SplitSqlBatches(lines), batches);
    }

    void scriptRunsBatchesAndStopsAtFailure()
    {
        Fixture f;
        QVERIFY(f.dm.ExecuteMultipleSQL({QStringLiteral("create table mvx_a (i int)"), QStringLiteral("GO"), QString(),
                                         QStringLiteral("insert into mvx_a values (1)")}));
        QCOMPARE(f.dm.dbMain->scalar(QStringLiteral("select count(*) from mvx_a")).toInt(), 1);
        // Unlike PerformSQL, a failure here is thrown to the caller. The five lines make three
        // batches, and the second one fails.
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                                 f.dm.ExecuteMultipleSQL({QStringLiteral("insert into mvx_a values (2)"), QStringLiteral("go"),
                                                          QStringLiteral("insert into finnes_ikke values (1)"),
                                                          QStringLiteral("GO"), QStringLiteral("insert into mvx_a values (3)")}));
        // The batch before the failure stays done, the one after it never ran.
        QCOMPARE(f.dm.dbMain->scalar(QStringLiteral("select string_agg(i::text, ',' order by i) from mvx_a")).toString(),
                 QStringLiteral("1,2"));
    }

    void identityInsertSetsTheSequencePast()
    {
        Fixture f;
        f.dm.dbMain->execScript(QStringLiteral("create table mvx_id (id int generated by default as identity, s text)"));
        // The name is given in upper case although PostgreSQL folded the unquoted table name to
        // lower case when it was created.
        f.dm.SetIdentityInsert(QStringLiteral("MVX_ID"), true);
        f.dm.dbMain->execScript(QStringLiteral("insert into mvx_id (id, s) values (41, 'kopi')"));
        // An explicit id does not move the sequence, which would otherwise hand out 1 next.
        // Switching off moves it past the highest id, so after 41 the next row gets 42.
        f.dm.SetIdentityInsert(QStringLiteral("MVX_ID"), false);
        f.dm.dbMain->execScript(QStringLiteral("insert into mvx_id (s) values ('ny')"));
        QCOMPARE(f.dm.dbMain->scalar(QStringLiteral("select id from mvx_id where s = 'ny'")).toInt(), 42);
    }

    void textFunctions()
    {
        // The first symbol is replaced by the second, and blanks and letters are dropped: "1
        // 234,50" becomes 1234.50 and "-3,0 kr" becomes -3.0. Text that already has the wanted
        // symbol keeps it.
        QCOMPARE(TMaindatamodule::FiksDesSym(QStringLiteral("1 234,50"), QStringLiteral(","), QStringLiteral(".")),
                 QStringLiteral("1234.50"));
        QCOMPARE(TMaindatamodule::FiksDesSym(QStringLiteral("12.5"), QStringLiteral(","), QStringLiteral(".")),
                 QStringLiteral("12.5"));
        QCOMPARE(TMaindatamodule::FiksDesSym(QStringLiteral("-3,0 kr"), QStringLiteral(","), QStringLiteral(".")),
                 QStringLiteral("-3.0"));
        QCOMPARE(TMaindatamodule::FloatToSqlStr(2.5), QStringLiteral("2.5"));
        QCOMPARE(TMaindatamodule::FloatToSqlStr(1.0 / 3.0), QStringLiteral("0.333333333333333"));
        // Letters outside ASCII become one Latin-1 byte each, so Æ is %C6; UTF-8 would give two
        // bytes, %C3%86. The hyphen stays as it is.
        QCOMPARE(TMaindatamodule::FiksOE(QStringLiteral("A Æb-ø")), QStringLiteral("A%20%C6b-%F8"));
        QCOMPARE(TMaindatamodule::FiksOE(QStringLiteral("Åå")), QStringLiteral("%C5%E5"));
        // Apostrophes are removed, not doubled, so the text itself is changed.
        QCOMPARE(TMaindatamodule::FiksFnutt(QStringLiteral("O'Neil's")), QStringLiteral("ONeils"));
    }
};

QTEST_MAIN(tst_Maindatamodule)
#include "tst_maindatamodule.moc"
