/*
 * Checks how running numbers are handed out, first through the data module's GetID on a shop
 * database and then through the SQL functions of the head office's database. Each row in ledigid
 * holds the next free number of one counter; a call returns that number and moves the row on by
 * one. The tests cover new and seeded counters, spelling of names, transactions, and many callers
 * at once. Each test builds its own database, so counters start fresh every time.
 */
#include "centraldatabase.h"
#include "foundation/ShopDatabase.h"
#include "schemafixture.h"
#include "testenv.h"

#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <vector>

class tst_Counters : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // The environment is set up before the first fixture and kept as a member, so it lasts through
    // all the tests.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void newCounterStartsAtOneWithItsDescription()
    {
        SchemaFixture f;
        // The first call creates the counter with its description. The second gives another text,
        // which is ignored: the row ends with 3 as the next number and the first description.
        QCOMPARE(f.dm->GetID(QStringLiteral("XX_ID"), QStringLiteral("Prøveteller")), 1);
        QCOMPARE(f.dm->GetID(QStringLiteral("XX_ID"), QStringLiteral("Annen tekst")), 2);
        QCOMPARE(f.scalar(QStringLiteral("select li_nesteid || ' ' || li_forklaring from ledigid "
                                         "where li_navn = 'XX_ID'"))
                     .toString(),
                 QStringLiteral("3 Prøveteller"));
    }

    void seededCounterHandsOutItsNumber()
    {
        SchemaFixture f;
        f.exec(QStringLiteral("insert into ledigid (li_navn, li_nesteid, li_forklaring) values "
                              "('OR_ID', 1, 'Ordreid')"));
        // The stored value is the next number to give, not the last one given: a seed of 1 hands
        // out 1 and leaves 2.
        QCOMPARE(f.dm->GetID(QStringLiteral("OR_ID"), QStringLiteral("Ordreid")), 1);
        QCOMPARE(f.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = 'OR_ID'"))
                     .toInt(),
                 2);
    }

    void namesAreCaseInsensitive()
    {
        SchemaFixture f;
        QCOMPARE(f.dm->GetID(QStringLiteral("AB_ID"), QStringLiteral("Avtalebok")), 1);
        QCOMPARE(f.dm->GetID(QStringLiteral("Ab_ID"), QStringLiteral("Avtalebok")), 2);
        // Two spellings must share one row. The name is compared as upper-case text, so a second
        // row under the other spelling would be counted too.
        QCOMPARE(f.scalar(QStringLiteral(
                              "select count(*) from ledigid where upper(li_navn::text) = 'AB_ID'"))
                     .toInt(),
                 1);
    }

    void worksInsideAnOpenTransaction()
    {
        SchemaFixture f;
        {
            // The second call sees the counter the first one created, although nothing has been
            // committed yet.
            platform::Transaction tx(f.c());
            QCOMPARE(f.dm->GetID(QStringLiteral("KU_ID"), QStringLiteral("Kundenummer")), 1);
            QCOMPARE(f.dm->GetID(QStringLiteral("KU_ID"), QStringLiteral("Kundenummer")), 2);
            tx.commit();
        }
        {
            // Rolled back with the work that asked for it.
            platform::Transaction tx(f.c());
            // The block ends without a commit, so leaving it rolls the transaction back and 3
            // becomes free again. The next call outside hands out 3 once more.
            QCOMPARE(f.dm->GetID(QStringLiteral("KU_ID"), QStringLiteral("Kundenummer")), 3);
        }
        QCOMPARE(f.dm->GetID(QStringLiteral("KU_ID"), QStringLiteral("Kundenummer")), 3);
    }

    void badNamesAreRefusedAndTrailingBlanksIgnored()
    {
        SchemaFixture f;
        // 51 characters are one too many, while the name of 50 at the end is accepted. A name of
        // blanks alone counts as empty.
        QVERIFY_THROWS_EXCEPTION(platform::Error, f.dm->GetID(QString(51, QLatin1Char('X'))));
        QVERIFY_THROWS_EXCEPTION(platform::Error, f.dm->GetID(QStringLiteral("  ")));
        QCOMPARE(f.dm->GetID(QStringLiteral("OB_ID"), QStringLiteral("Objektnummer")), 1);
        // The blanks at the end are dropped, so this continues the counter OB_ID with 2 instead of
        // starting a new one at 1.
        QCOMPARE(f.dm->GetID(QStringLiteral("OB_ID  "), QStringLiteral("Objektnummer")), 2);
        QCOMPARE(f.dm->GetID(QString(50, QLatin1Char('Y'))), 1);
    }

    // The head office's counters and answers, on a database of its own.
    void centralDatabaseHandsOutNumbersAndAnswers()
    {
        testsupport::CentralDatabase hk;
        {
            platform::Connection &c = hk.connection();
            // The head office has its own GetID, called in SQL. It too starts at 1 and treats
            // upper and lower case alike, as the second call shows by giving 2.
            QCOMPARE(
                c.scalar(QStringLiteral("select LI_NesteLedigeID from GetID('MVX_OL_ID')")).toInt(),
                1);
            QCOMPARE(
                c.scalar(QStringLiteral("select LI_NesteLedigeID from GetID('mvx_ol_id')")).toInt(),
                2);
            // The counters need no data, but the customer, price and agreement answers below do,
            // so the sample goes in first.
            hk.fillSample();
            QCOMPARE(c.scalar(QStringLiteral("select Status || ' ' || AvailableCredit from "
                                             "mvx_CustomerBalance(1, 'ola', 10)"))
                         .toString(),
                     QStringLiteral("OK 3800"));
            // A customer without a credit limit gives an ordinary row with an error status, not a
            // failed query, so the caller has to look at Status.
            QCOMPARE(c.scalar(QStringLiteral("select Status || ': ' || ErrorMessage from "
                                             "mvx_CustomerBalance(1, 'ola', 11)"))
                         .toString(),
                     QStringLiteral("FEIL: Kunden 11 har ingen kredittramme"));
            QCOMPARE(
                c.scalar(QStringLiteral(
                             "select Status || ' ' || PriceBeforeDiscountExclVat || ' ' || "
                             "DiscountPercentage from mvx_PriceInfoGet(1, 'ola', 10, 4, 'v1', 1)"))
                    .toString(),
                QStringLiteral("OK 100 15"));
            QCOMPARE(c.scalar(QStringLiteral("select string_agg(CustomerAgreementId::text, ',') "
                                             "from mvx_CustomerAgreementList(1, 'ola', 10)"))
                         .toString(),
                     QStringLiteral("1,4"));
        }
    }

    // Eight workstations at once, each with its own connection, asking for the same new
    // counter: every number once, none missing.
    void concurrentCallersGetDistinctNumbersWithoutGaps()
    {
        SchemaFixture f;
        constexpr int workers = 8;
        constexpr int calls = 1000;
        // Sized before any thread starts, and each thread fills only its own entry, so the lists
        // need no lock.
        std::vector<std::vector<int>> got(workers);
        std::atomic<int> failures{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < workers; ++w) {
            // w is copied into the thread because the loop variable has moved on by the time it
            // runs; the rest is shared by reference.
            threads.emplace_back(QThread::create([&, w] {
                // An exception leaving the thread would end the whole program, so it is counted
                // here and checked after the threads are done.
                try {
                    // Created and opened inside the thread, so each worker asks through a
                    // connection of its own, as separate workstations would.
                    TMaindatamodule dm;
                    dm.sServer = testsupport::TestDatabase::socketDir();
                    dm.sDatabase = f.db.name();
                    dm.dbMain->open();
                    got[w].reserve(calls);
                    for (int i = 0; i < calls; ++i)
                        got[w].push_back(
                            dm.GetID(QStringLiteral("PAR_ID"), QStringLiteral("Parallell")));
                } catch (const std::exception &) {
                    ++failures;
                }
            }));
        }
        // Started only after all are created, which lets the calls overlap, also the first ones
        // that compete to create the counter.
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            QVERIFY(t->wait());
        // Checked before the numbers, so a failed connection shows up as such and not as a short
        // list.
        QCOMPARE(failures.load(), 0);
        std::vector<int> all;
        for (const auto &g : got) {
            QCOMPARE(int(g.size()), calls);
            // Sorting order alone would allow equal neighbours; repeated numbers are caught by the
            // check over all lists.
            QVERIFY(std::is_sorted(g.begin(), g.end())); // each caller sees its numbers rise
            all.insert(all.end(), g.begin(), g.end());
        }
        std::sort(all.begin(), all.end());
        // The 8 × 1000 numbers must be exactly 1 to 8000. A repeat or a gap shifts what follows:
        // 1, 2, 2 fails at index 2, where 3 is expected.
        for (int i = 0; i < workers * calls; ++i)
            QCOMPARE(all[size_t(i)], i + 1);
        // The stored next number is 8001, so no call has used up a number without returning it.
        QCOMPARE(f.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = 'PAR_ID'"))
                     .toInt(),
                 workers * calls + 1);
    }
};

QTEST_MAIN(tst_Counters)
#include "tst_counters.moc"
