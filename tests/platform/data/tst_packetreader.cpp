// The reader of big grids (fetch on demand): one connection of its own for the life of
// its query, rows waiting on the server until the grid asks, set up as the query's
// connection is, and signing in again when the server has ended it.
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QTest>
#include <new>

using namespace platform;

namespace {

// The rows of a search: their number, a tag telling the searches apart, and the reader's
// server process, read on the rows themselves.
const char *const kRows = "select g as id, :tag::text as tag, pg_backend_pid() as pid"
                          " from generate_series(1, :n) g";

// The same rows read in pages: each packet a statement of its own after the last row's
// key (two columns, so that pages also break between rows of the same first key).
const char *const kPagedRows =
    "select g as id, g / 3 as grp, g % 3 as sub, :tag::text as tag, pg_backend_pid() as pid"
    " from generate_series(1, :n) g where true {{packetafter}}"
    " order by g / 3, g % 3 {{packetlimit}}";

void pageByGroup(Query &q)
{
    q.setSql(QString::fromLatin1(kPagedRows));
    q.setPacketKeys({{QStringLiteral("g / 3"), QStringLiteral("grp")},
                     {QStringLiteral("g % 3"), QStringLiteral("sub")}});
}

void search(Query &q, const QString &tag, int n)
{
    q.close();
    q.setParam(QStringLiteral("tag"), tag);
    q.setParam(QStringLiteral("n"), n);
    q.open();
}

int readerPid(Query &q)
{
    return q.fieldByName(QStringLiteral("pid")).asInteger();
}

// What the server says the reader's session is doing.
QString sessionState(Connection &c, int pid)
{
    return c
        .scalar(QStringLiteral("select coalesce(state, '') from pg_stat_activity"
                               " where pid = :p"),
                {{QStringLiteral("p"), pid}})
        .toString();
}

int sessions(Connection &c)
{
    return c
        .scalar(QStringLiteral("select count(*) from pg_stat_activity"
                               " where datname = current_database()"
                               " and backend_type = 'client backend'"))
        .toInt();
}

// Every row read, in order: ids 1..n, all of the one tag.
void verifyRows(Query &q, const QString &tag, int n)
{
    q.last();
    QCOMPARE(q.recordCount(), n);
    int expected = 1;
    for (q.first(); !q.eof(); q.next(), ++expected) {
        QCOMPARE(q.fieldByName(QStringLiteral("id")).asInteger(), expected);
        QCOMPARE(q.fieldByName(QStringLiteral("tag")).asString(), tag);
    }
}

} // namespace

class tst_PacketReader : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void newerSearchShowsOnlyItsRows_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("rows of the first still pending") << 300000 << 250;
        QTest::newRow("first read to its end") << 40 << 250;
        QTest::newRow("newer one also pending") << 300000 << 300000;
        QTest::newRow("newer one finds nothing") << 300000 << 0;
    }

    // A new search neither waits for nor shows the rows of the one before, and runs
    // on the same session.
    void newerSearchShowsOnlyItsRows()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setSql(QString::fromLatin1(kRows));
        q.setFetchOnDemand(true, 100);
        DataSource src(&q);
        DatasetModel model(&src);

        search(q, QStringLiteral("eldre"), first);
        QCOMPARE(q.recordCount(), std::min(first, 100));
        QCOMPARE(q.canFetchMore(), first > 100);
        const int pid = readerPid(q);
        // Between packets the rows wait in the reader's open cursor.
        QCOMPARE(sessionState(c, pid),
                 first > 100 ? QStringLiteral("idle in transaction") : QStringLiteral("idle"));

        search(q, QStringLiteral("nyere"), second);
        QCOMPARE(model.rowCount(), std::min(second, 100));
        if (second > 0)
            QCOMPARE(readerPid(q), pid);
        // The cursor of the older search is gone with its rows.
        q.close();
        QCOMPARE(sessionState(c, pid), QStringLiteral("idle"));
        QCOMPARE(sessions(c), 2);

        search(q, QStringLiteral("nyere"), second);
        if (second <= 5000) {
            verifyRows(q, QStringLiteral("nyere"), second);
        } else {
            model.fetchMore(QModelIndex());
            QVERIFY(q.locate(QStringLiteral("id"), 4321));
            QCOMPARE(q.fieldByName(QStringLiteral("tag")).asString(), QStringLiteral("nyere"));
            QCOMPARE(q.recordCount(), model.rowCount());
        }
        QCOMPARE(sessions(c), 2); // the main connection and the one reader
    }

    void readerEndedByTheServerReadsAgain_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("closedFirst");
        QTest::newRow("ended while idle") << false << true;
        QTest::newRow("ended with rows pending, then closed") << true << false;
    }

    // The server ends the reader's session (restart, timeout, an administrator): the
    // next search signs in again by itself and shows its rows.
    void readerEndedByTheServerReadsAgain()
    {
        QFETCH(bool, pending);
        QFETCH(bool, closedFirst);
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setSql(QString::fromLatin1(kRows));
        q.setFetchOnDemand(true, 100);
        search(q, QStringLiteral("før"), pending ? 300000 : 80);
        const int pid = readerPid(q);
        if (closedFirst)
            q.close();
        QVERIFY(c.scalar(QStringLiteral("select pg_terminate_backend(:p, 10000)"),
                         {{QStringLiteral("p"), pid}})
                    .toBool());
        search(q, QStringLiteral("etter"), 350);
        QVERIFY(readerPid(q) != pid);
        verifyRows(q, QStringLiteral("etter"), 350);
        QCOMPARE(sessions(c), 2);
    }

    // Ended in the middle of reading: the next packet fails with the server's text,
    // the rows read stay, and the next search reads again.
    void readerEndedWhileScrollingFailsThatPacket()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setSql(QString::fromLatin1(kRows));
        q.setFetchOnDemand(true, 100);
        search(q, QStringLiteral("før"), 300000);
        const int pid = readerPid(q);
        QVERIFY(c.scalar(QStringLiteral("select pg_terminate_backend(:p, 10000)"),
                         {{QStringLiteral("p"), pid}})
                    .toBool());
        bool raised = false;
        try {
            q.fetchMore(100);
        } catch (const DatabaseError &e) {
            raised = true;
            QVERIFY2(!QString::fromUtf8(e.what()).isEmpty(), e.what());
        }
        QVERIFY(raised);
        QCOMPARE(q.recordCount(), 100);
        QVERIFY(q.isActive());
        search(q, QStringLiteral("etter"), 120);
        verifyRows(q, QStringLiteral("etter"), 120);
    }

    void connectHookSettingsHoldOnTheReader_data()
    {
        QTest::addColumn<bool>("bySql");
        QTest::newRow("set by the connect hook's own statement") << true;
        QTest::newRow("the zone among the parameters the hook sets") << false;
    }

    // What the query's connection sets on the server when it signs in (the shop's time
    // zone) is set on the reader too, and again when the connection signs in anew.
    void connectHookSettingsHoldOnTheReader()
    {
        QFETCH(bool, bySql);
        testsupport::TestDatabase db;
        QString zone = QStringLiteral("Pacific/Auckland");
        Connection c(QStringLiteral("hooked-") + db.name());
        const ConnectionParameters base = db.parameters();
        c.beforeConnect = [&](Connection &self) {
            ConnectionParameters p = base;
            if (!bySql)
                p.timeZone = zone;
            self.setParameters(p);
        };
        c.afterConnect = [&](Connection &self) {
            if (bySql)
                self.execScript(QStringLiteral("SET TimeZone = '%1'").arg(zone));
        };
        c.open();
        // Not the server's own zone (the shop's), or the check would prove nothing.
        QVERIFY(db.connection()
                    .scalar(QStringLiteral("select current_setting('TimeZone')"))
                    .toString() != zone);

        Query q(&c);
        q.setSql(QStringLiteral("select current_setting('TimeZone') as tz,"
                                " (timestamptz '2026-06-01 12:00:00+00')::timestamp as lokal,"
                                " g as id from generate_series(1, :n) g"));
        q.setParam(QStringLiteral("n"), 1000);
        q.setFetchOnDemand(true, 100);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("tz")).asString(), zone);
        QCOMPARE(q.fieldByName(QStringLiteral("lokal")).value().toDateTime().toString(Qt::ISODate),
                 QStringLiteral("2026-06-02T00:00:00"));
        q.close();

        // The connection signs in again with another zone: so does the reader.
        zone = QStringLiteral("Asia/Tokyo");
        c.open();
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("tz")).asString(), zone);
        QCOMPARE(q.fieldByName(QStringLiteral("lokal")).value().toDateTime().toString(Qt::ISODate),
                 QStringLiteral("2026-06-01T21:00:00"));
        q.last();
        QCOMPARE(q.recordCount(), 1000);
        q.close();
    }

    void pagesReadEveryRowInOrder_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("none") << 0;
        QTest::newRow("less than a packet") << 99;
        QTest::newRow("exactly a packet") << 100;
        QTest::newRow("one over") << 101;
        QTest::newRow("several packets") << 350;
    }

    // Read in pages, every row comes once and in order, on the one reader, with no
    // transaction left open between the packets.
    void pagesReadEveryRowInOrder()
    {
        QFETCH(int, n);
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        pageByGroup(q);
        q.setFetchOnDemand(true, 100);
        search(q, QStringLiteral("side"), n);
        QCOMPARE(q.recordCount(), std::min(n, 100));
        if (n > 0) {
            const int pid = readerPid(q);
            QCOMPARE(sessionState(c, pid), QStringLiteral("idle"));
            verifyRows(q, QStringLiteral("side"), n);
            QCOMPARE(readerPid(q), pid);
        } else {
            QVERIFY(q.isEmpty());
            QVERIFY(!q.canFetchMore());
        }
        QCOMPARE(sessions(c), 2);
    }

    // A newer search in pages shows only its own rows.
    void pagesOfANewerSearchOnly()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        pageByGroup(q);
        q.setFetchOnDemand(true, 100);
        DataSource src(&q);
        DatasetModel model(&src);
        search(q, QStringLiteral("eldre"), 300000);
        QVERIFY(q.canFetchMore());
        search(q, QStringLiteral("nyere"), 250);
        QCOMPARE(model.rowCount(), 100);
        verifyRows(q, QStringLiteral("nyere"), 250);
        QCOMPARE(model.rowCount(), 250);
    }

    // The server ends the reader between two pages: the next page signs in again and
    // goes on after the last row read, with no row lost or repeated.
    void pagesGoOnWhenTheServerEndedTheReader()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        pageByGroup(q);
        q.setFetchOnDemand(true, 100);
        search(q, QStringLiteral("før"), 350);
        const int pid = readerPid(q);
        QVERIFY(c.scalar(QStringLiteral("select pg_terminate_backend(:p, 10000)"),
                         {{QStringLiteral("p"), pid}})
                    .toBool());
        q.fetchMore(100);
        QCOMPARE(q.recordCount(), 200);
        q.last();
        QVERIFY(readerPid(q) != pid);
        verifyRows(q, QStringLiteral("før"), 350);
        QCOMPARE(sessions(c), 2);
    }

    // A query made later (the next search window) takes the reader the one before gave
    // back, signed in and warm; two queries reading at once have one each.
    void readersAreHandedOn()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        int pid = 0;
        {
            Query first(&c);
            first.setSql(QString::fromLatin1(kRows));
            first.setFetchOnDemand(true, 100);
            search(first, QStringLiteral("første"), 300000);
            pid = readerPid(first);
        }
        QCOMPARE(sessionState(c, pid), QStringLiteral("idle"));
        Query next(&c);
        next.setSql(QString::fromLatin1(kRows));
        next.setFetchOnDemand(true, 100);
        search(next, QStringLiteral("neste"), 300000);
        QCOMPARE(readerPid(next), pid);
        QCOMPARE(sessions(c), 2);

        Query other(&c);
        pageByGroup(other);
        other.setFetchOnDemand(true, 100);
        search(other, QStringLiteral("annen"), 250);
        QVERIFY(readerPid(other) != pid);
        QCOMPARE(sessions(c), 3);
        verifyRows(other, QStringLiteral("annen"), 250);
        next.fetchMore(100);
        QCOMPARE(next.recordCount(), 200);
        QCOMPARE(readerPid(next), pid);
    }

    // Another connection made where an ended one lived (the same address) is not taken
    // for it: the reader is set up from the new one's session.
    void anotherConnectionAtTheSameAddress()
    {
        testsupport::TestDatabase db;
        alignas(Connection) unsigned char place[sizeof(Connection)];
        auto make = [&](const QString &zone) {
            auto *c = new (place) Connection(QStringLiteral("samme-") + db.name() + zone);
            ConnectionParameters p = db.parameters();
            p.timeZone = zone;
            c->setParameters(p);
            c->open();
            return c;
        };
        Query q;
        q.setSql(QStringLiteral("select current_setting('TimeZone') as tz, g as id"
                                " from generate_series(1, 300) g"));
        q.setFetchOnDemand(true, 100);
        Connection *a = make(QStringLiteral("Pacific/Auckland"));
        q.setConnection(a);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("tz")).asString(), QStringLiteral("Pacific/Auckland"));
        q.close();
        a->~Connection();
        Connection *b = make(QStringLiteral("Asia/Tokyo"));
        QCOMPARE(static_cast<void *>(b), static_cast<void *>(a));
        q.setConnection(b);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("tz")).asString(), QStringLiteral("Asia/Tokyo"));
        q.close();
        q.setFetchOnDemand(false);
        b->~Connection();
    }

    // Values go to the reader bound, by type, never as text of the statement.
    void boundValuesReachTheReader()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setSql(QStringLiteral(
            "select :tekst::text as tekst, :tall::double precision * 2 as dobbel,"
            " :heltall::int + 1 as neste, :dato::date + 1 as dagen, :tom::text is null as tom,"
            " g from generate_series(1, 300) g -- a comment with :ikke"));
        q.setParam(QStringLiteral("tekst"), QStringLiteral("O'Brien; drop table vare --"));
        q.setParam(QStringLiteral("tall"), 0.1);
        q.setParam(QStringLiteral("heltall"), 41);
        q.setParam(QStringLiteral("dato"), QDate(2026, 2, 28));
        q.setParam(QStringLiteral("tom"), QVariant(), QMetaType(QMetaType::QString));
        q.setFetchOnDemand(true, 100);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("tekst")).asString(),
                 QStringLiteral("O'Brien; drop table vare --"));
        QCOMPARE(q.fieldByName(QStringLiteral("dobbel")).asFloat(), 0.2);
        QCOMPARE(q.fieldByName(QStringLiteral("neste")).asInteger(), 42);
        QCOMPARE(q.fieldByName(QStringLiteral("dagen")).value().toDate(), QDate(2026, 3, 1));
        QVERIFY(q.fieldByName(QStringLiteral("tom")).value().toBool());
        q.last();
        QCOMPARE(q.recordCount(), 300);
    }

    // A statement the server refuses raises its text, and the reader is usable after.
    void refusedStatementLeavesTheReaderUsable()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setFetchOnDemand(true, 100);
        q.setSql(QStringLiteral("select 1 / (g - 5) as x from generate_series(1, 10) g"));
        bool raised = false;
        try {
            q.open();
        } catch (const DatabaseError &e) {
            raised = true;
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("division by zero")),
                     e.what());
        }
        QVERIFY(raised);
        QVERIFY(!q.isActive());
        q.setSql(QString::fromLatin1(kRows));
        search(q, QStringLiteral("igjen"), 150);
        verifyRows(q, QStringLiteral("igjen"), 150);
        QCOMPARE(sessions(c), 2);
    }
};

QTEST_MAIN(tst_PacketReader)
#include "tst_packetreader.moc"
