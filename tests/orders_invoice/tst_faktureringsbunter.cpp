/*
 * Runs five invoicing batches against a PostgreSQL test database and compares the order header,
 * the number counter and the stock before and after. Each test builds its own Shop, which loads
 * the basic rows; the test then adds orders, lines and counters, calls a batch on the Shop's
 * connection and reads the result back through it. Data rows name a batch by its index in
 * kBatches. The tests with threads give each thread a connection of its own, made from the Shop's
 * parameters, and read what the threads collected after waiting for them.
 */
#include "orders/Fakturering.h"
#include "platform/connection.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QAtomicInt>
#include <QDate>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// Two departments; A1 is stock-managed, B1 is not; both have 10 in department 100.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (200, 'Avdeling Nord');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt, bt_fri_mnd)
  values (3, '30 dager', 30, 0), (4, '30 dager fri mnd', 30, 1), (1, 'Kontant', 0, 0);
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres)
  values ('A1', 'Dekk', 5, 1), ('B1', 'Montering', 5, 0), ('C1', 'Uten lager', 5, 1);
update beholdning set bh_antall = 10 where bh_va_id in ('A1', 'B1');
delete from beholdning where bh_va_id = 'C1';
update innstill set in_mvasats = 25, in_av_ku_id = 100;
)";

using Batch = int (*)(Connection &, int);

// What the shared tests need to know about a batch: the function, the counter it takes numbers
// from and the state it leaves. A batch returns the number it gave, or 0 when it left the order
// alone.
struct BatchCase
{
    const char *name;
    Batch batch;
    // Key in ledigid.li_navn. Both internal invoices use the same counter, so code that goes
    // through the table can meet a name twice.
    const char *counter;
    // The or_status an order gets when the batch succeeds; order() creates it with 3.
    int status;
};

// The data rows below hold plain indexes into this table (0 is the invoice, 3 the cash note, 4 the
// outside cash register), so a new entry belongs at the end; one put in the middle would make
// those rows test another batch.
const BatchCase kBatches[] = {
    {"invoice", qryMakeInvoice, "OR_FAKTURANR", 4},
    {"internal invoice", qryMakeInternalInvoice, "OR_INTERNFAKTURANR", 7},
    {"internal invoice with stock", qryMakeInternalInvoice2, "OR_INTERNFAKTURANR", 7},
    {"cash note", qryMakeKontantInvoice, "OR_KONTANTNR", 4},
    {"outside cash register", qryMakeKontantEksternKasse, "OR_EKSTERN_ID", 9},
};

struct Shop
{
    testsupport::TestDatabase db;
    // Bound to the connection inside db, so db must stay declared before it: members are
    // initialised in declaration order.
    Connection &c;
    Shop() : c(db.connection()) { c.execScript(QString::fromUtf8(shopRows)); }

    // The defaults give an order that is ready for invoicing: status 3, no number, no invoice date
    // and payment term 3, which is 30 days. Refusal and due date tests change one of these at a
    // time.
    void order(int id, int status = 3, int bt = 3, const QString &fakturadato = QString())
    {
        // An empty fakturadato is bound as a null of string type, which the cast turns into a null
        // timestamp; PostgreSQL would reject an empty string there.
        c.exec(QStringLiteral("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, "
                              "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_fakturadato) "
                              "values (:id, :nr, 500, :bt, 100, localtimestamp, :status, 25, "
                              ":dato::timestamp)"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("nr"), 1000 + id},
                {QStringLiteral("bt"), bt},
                {QStringLiteral("status"), status},
                {QStringLiteral("dato"), fakturadato.isEmpty()
                                             ? QVariant(QMetaType::fromType<QString>())
                                             : QVariant(fakturadato)}});
    }
    // Ordered and delivered quantity get the same value, and olId also serves as line number, so
    // it must differ between all lines of a test.
    void line(int olId, int orId, const char *va, double levert)
    {
        c.exec(QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, "
                              "ol_levert, ol_pris, ol_mvakode, ol_linjenr) "
                              "values (:ol, :or, :va, :lev, :lev, 100, 1, :ol)"),
               {{QStringLiteral("ol"), olId},
                {QStringLiteral("or"), orId},
                {QStringLiteral("va"), QString::fromLatin1(va)},
                {QStringLiteral("lev"), levert}});
    }
    // Sets the number that is given out next: with 500 the batch returns 500 and leaves 501.
    // Inserts or overwrites, so it works whether or not the row exists, and a test may call it
    // twice for one name.
    void counter(const char *name, int next)
    {
        c.exec(
            QStringLiteral("insert into ledigid (li_navn, li_nesteid) values (:n, :v) "
                           "on conflict (li_navn) do update set li_nesteid = excluded.li_nesteid"),
            {{QStringLiteral("n"), QString::fromLatin1(name)}, {QStringLiteral("v"), next}});
    }
    // Null when there is no such counter row, which the refusal test uses to see that none was
    // created.
    QVariant counterValue(const char *name)
    {
        return c.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = :n"),
                        {{QStringLiteral("n"), QString::fromLatin1(name)}});
    }
    // Reads department 100, the one order() sells from. The conversion makes a missing row look
    // like 0, so the check on C1 asks for the row itself instead.
    double stock(const char *va)
    {
        return c
            .scalar(QStringLiteral("select bh_antall from beholdning where bh_va_id = :va "
                                   "and bh_av_ku_id = 100"),
                    {{QStringLiteral("va"), QString::fromLatin1(va)}})
            .toDouble();
    }
    // Columns by position: 0 status, 1 invoice number, 2 invoice date, 3 due date. The tests read
    // them by these numbers, so new columns go last.
    QSqlQuery header(int id)
    {
        QSqlQuery q = c.exec(QStringLiteral("select or_status, or_fakturanr, or_fakturadato, "
                                            "or_forfallsdato from ordre where or_id = :id"),
                             {{QStringLiteral("id"), id}});
        // Moves to the row here, so callers can use value() at once.
        q.next();
        return q;
    }
};

} // namespace

class tst_Faktureringsbunter : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Qt Test calls this once before the first test. The environment is a member so that it lasts
    // through all of them.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // Each batch numbers from its own counter, sets its status and lowers the stock of
    // the order's department by its own rule.
    void batchNumbersStatusAndStock_data()
    {
        // Index into kBatches.
        QTest::addColumn<int>("batch");
        QTest::addColumn<double>("stockA1");
        // Both articles start at 10. Where the batch lowers them, A1 ends at 10 - 2 = 8 and B1 at
        // 10 - 3 = 7; a 10 means that the batch must leave that article alone.
        QTest::addColumn<double>("stockB1");
        // A1 (stock-managed) sells 2, B1 (not stock-managed) 3, C1 has no stock row.
        QTest::newRow("invoice: every article") << 0 << 8.0 << 7.0;
        QTest::newRow("internal invoice: stock left alone") << 1 << 10.0 << 10.0;
        QTest::newRow("internal invoice with stock: stock-managed only") << 2 << 8.0 << 10.0;
        QTest::newRow("cash note: every article") << 3 << 8.0 << 7.0;
        QTest::newRow("outside cash register: every article") << 4 << 8.0 << 7.0;
    }
    void batchNumbersStatusAndStock()
    {
        QFETCH(int, batch);
        QFETCH(double, stockA1);
        QFETCH(double, stockB1);
        const BatchCase &b = kBatches[batch];
        Shop s;
        // All counters start at 300 and the batch's own is then moved to 500, in this order. A
        // number taken from the wrong counter would come out as 300 and leave a 301 behind.
        for (const BatchCase &o : kBatches)
            s.counter(o.counter, 300);
        s.counter(b.counter, 500);
        s.order(10);
        // A1 is split over two lines on purpose: the batch has to add them up. An update joined to
        // the lines that used just one of them would leave 9 instead of 8.
        s.line(1, 10, "A1", 1);
        s.line(2, 10, "A1", 1);
        s.line(3, 10, "B1", 3);
        s.line(4, 10, "C1", 4);
        QCOMPARE(b.batch(s.c, 10), 500);
        QSqlQuery h = s.header(10);
        QCOMPARE(h.value(0).toInt(), b.status);
        QCOMPARE(h.value(1).toInt(), 500);
        // The order was created without an invoice date, so the batch must have filled it in.
        QVERIFY(!h.value(2).isNull());
        QCOMPARE(s.counterValue(b.counter).toInt(), 501);
        // Compares names, not indexes, because the two internal invoices share a counter: after
        // one of them has run, the other's counter is rightly 501, not 300.
        for (const BatchCase &o : kBatches)
            if (QLatin1String(o.counter) != QLatin1String(b.counter))
                QCOMPARE(s.counterValue(o.counter).toInt(), 300);
        QCOMPARE(s.stock("A1"), stockA1);
        QCOMPARE(s.stock("B1"), stockB1);
        // C1 is stock-managed but has no stock row; selling it must neither fail nor create one.
        QVERIFY(
            s.c.scalar(QStringLiteral("select 1 from beholdning where bh_va_id = 'C1'")).isNull());
        // A second run finds the order numbered and changes nothing.
        QCOMPARE(b.batch(s.c, 10), 0);
        QCOMPARE(s.counterValue(b.counter).toInt(), 501);
        QCOMPARE(s.stock("A1"), stockA1);
    }

    // Only an effectuated order without a number and with a payment term is invoiced;
    // otherwise nothing changes and no number is used.
    void batchRefusesOrdersNotReady_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bt");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("an open order") << 2 << 3 << false;
        QTest::newRow("invoiced already") << 4 << 3 << true;
        // Status is right here, so it is the number alone that must stop the batch.
        QTest::newRow("effectuated with a number") << 3 << 3 << true;
        // No row in betalingsbetingelse has id 99, so there is no due date to work out.
        QTest::newRow("no such payment term") << 3 << 99 << false;
    }
    void batchRefusesOrdersNotReady()
    {
        QFETCH(int, status);
        QFETCH(int, bt);
        QFETCH(bool, numbered);
        Shop s;
        s.counter("OR_FAKTURANR", 70);
        s.order(10, status, bt);
        if (numbered)
            s.c.execScript(QStringLiteral("update ordre set or_fakturanr = 5 where or_id = 10"));
        s.line(1, 10, "A1", 2);
        // This counter is not set by the test, so whatever it holds now, null included, is what it
        // must hold afterwards.
        const QVariant intern = s.counterValue("OR_INTERNFAKTURANR");
        // All five run in turn on the same order. That works because a refusal leaves the order
        // unchanged for the next one.
        for (const BatchCase &b : kBatches)
            QCOMPARE(b.batch(s.c, 10), 0);
        QSqlQuery h = s.header(10);
        QCOMPARE(h.value(0).toInt(), status);
        QCOMPARE(h.value(1).isNull(), !numbered);
        QCOMPARE(s.counterValue("OR_FAKTURANR").toInt(), 70);
        QCOMPARE(s.counterValue("OR_INTERNFAKTURANR"), intern);
        // The test gives the cash note counter no value, so a null shows that the refused batch
        // neither created nor advanced it.
        QVERIFY(s.counterValue("OR_KONTANTNR").isNull());
        QCOMPARE(s.stock("A1"), 10.0);
    }

    // A counter row that is not there yet is created; the first number is 1.
    void missingCounterRowStartsAtOne()
    {
        Shop s;
        // Removes the rows in case the database came with them.
        s.c.execScript(QStringLiteral("delete from ledigid where li_navn in ('OR_FAKTURANR', "
                                      "'OR_INTERNFAKTURANR')"));
        // Two orders, since an order that has a number is refused by the next batch.
        s.order(10);
        s.order(11);
        QCOMPARE(qryMakeInvoice(s.c, 10), 1);
        QCOMPARE(qryMakeInternalInvoice(s.c, 11), 1);
        // The created row already holds the following number: 1 was given out, so 2 is next.
        QCOMPARE(s.counterValue("OR_FAKTURANR").toInt(), 2);
        QCOMPARE(s.counterValue("OR_INTERNFAKTURANR").toInt(), 2);
        // A row the batch creates gets its explanation text too, not just the name and the number.
        QCOMPARE(s.c.scalar(QStringLiteral("select li_forklaring from ledigid where "
                                           "li_navn = 'OR_FAKTURANR'"))
                     .toString(),
                 QStringLiteral("Fakturanummer"));
    }

    void dueDates_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("bt");
        QTest::addColumn<QDate>("due");
        // All rows start from 15 March 2027. Sixteen days lead to 31 March and fourteen more to 14
        // April.
        QTest::newRow("30 days") << 0 << 3 << QDate(2027, 4, 14);
        // Term 4 has bt_fri_mnd set: 30 days from the end of March, the 31st, is 30 April.
        QTest::newRow("30 days, current month free") << 0 << 4 << QDate(2027, 4, 30);
        // Term 1 gives 0 days of credit, so the order is due on the invoice date.
        QTest::newRow("cash on delivery") << 0 << 1 << QDate(2027, 3, 15);
        // The same term 4 as above, but this batch ignores the free month and lands on 14 April
        // rather than the 30th.
        QTest::newRow("internal invoice: days only") << 1 << 4 << QDate(2027, 4, 14);
        QTest::newRow("cash note: days only") << 3 << 3 << QDate(2027, 4, 14);
    }
    void dueDates()
    {
        QFETCH(int, batch);
        QFETCH(int, bt);
        QFETCH(QDate, due);
        Shop s;
        // A fixed date keeps the expected due dates independent of the day the test runs.
        s.order(10, 3, bt, QStringLiteral("2027-03-15 10:30"));
        // No counter is set here, so the number itself is unknown; above 0 is enough to show that
        // the order was invoiced.
        QVERIFY(kBatches[batch].batch(s.c, 10) > 0);
        QSqlQuery h = s.header(10);
        // A date that is already on the order must be kept, time of day included, not replaced by
        // the current time.
        QCOMPARE(h.value(2).toDateTime(), QDateTime(QDate(2027, 3, 15), QTime(10, 30)));
        QCOMPARE(h.value(3).toDate(), due);
    }

    void invoiceWithoutDateIsDatedToday()
    {
        Shop s;
        s.order(10, 3, 3);
        s.order(11, 3, 3);
        QVERIFY(qryMakeInvoice(s.c, 10) > 0);
        QVERIFY(qryMakeKontantEksternKasse(s.c, 11) > 0);
        // Asks the database for the date, as its time zone may differ from that of the test
        // process.
        const QDate today = s.c.scalar(QStringLiteral("select localtimestamp::date")).toDate();
        QSqlQuery h = s.header(10);
        QCOMPARE(h.value(2).toDate(), today);
        QCOMPARE(h.value(3).toDate(), today.addDays(30));
        QSqlQuery e = s.header(11);
        QCOMPARE(e.value(2).toDate(), today);
        // Both orders have the 30-day term, yet the outside cash register makes its order due the
        // same day.
        QCOMPARE(e.value(3).toDate(), today);
    }

    // Eight workstations, each on its own connection, invoice 50 orders each at once:
    // 400 different numbers without a gap, and every sale taken from stock.
    void eightWorkstationsGetConsecutiveNumbers()
    {
        Shop s;
        s.counter("OR_FAKTURANR", 1000);
        // 400 orders sell one each, so 1000 leaves 600 at the end; the usual 10 would go below
        // zero.
        s.c.execScript(
            QStringLiteral("update beholdning set bh_antall = 1000 where bh_va_id = 'A1'"));
        // Order g gets line g, with ids from 1 to 400, which lets the threads work out their
        // orders from the loop counters.
        s.c.execScript(QStringLiteral(
            "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_fra_av_ku_id, "
            "or_dato, or_status, or_mvasats) "
            "select g, 1000 + g, 500, 3, 100, localtimestamp, 3, 25 from generate_series(1, 400) g;"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, ol_levert, ol_pris, "
            "ol_mvakode, ol_linjenr) select g, g, 'A1', 1, 1, 100, 1, 1 "
            "from generate_series(1, 400) g;"));
        const ConnectionParameters params = s.db.parameters();
        QAtomicInt failures = 0;
        // One list per thread, all made before the threads start. Each thread writes to its own
        // list and the vector never grows, so no lock is needed.
        std::vector<QVector<int>> numbers(8);
        std::vector<std::unique_ptr<QThread>> threads;
        // w is captured by value because it changes while the threads are being made. The rest is
        // captured by reference and stays alive, since the test waits for the threads before it
        // ends.
        for (int w = 0; w < 8; ++w)
            threads.emplace_back(QThread::create([&, w] {
                // An exception that left the thread function would end the whole program, so it is
                // counted and checked in the main thread.
                try {
                    // Qt's SQL connections belong to the thread that made them, hence a separate
                    // one here, with a name of its own.
                    Connection c(QStringLiteral("workstation-%1").arg(w));
                    c.setParameters(params);
                    c.open();
                    // Thread w takes the orders w * 50 + 1 to w * 50 + 50: the first 1 to 50, the
                    // last 351 to 400. No two threads share an order.
                    for (int i = 0; i < 50; ++i)
                        numbers[size_t(w)] << qryMakeInvoice(c, w * 50 + i + 1);
                } catch (const std::exception &e) {
                    qWarning("%s", e.what());
                    failures.ref();
                }
            }));
        for (auto &t : threads)
            t->start();
        // The lists may be read only after this.
        for (auto &t : threads)
            t->wait();
        QCOMPARE(failures.loadRelaxed(), 0);
        // The set drops duplicates. 400 different values with 1000 as the lowest and 1399 as the
        // highest leave no room for a gap.
        QSet<int> all;
        for (const QVector<int> &n : numbers) {
            QCOMPARE(n.size(), 50);
            for (int x : n)
                all.insert(x);
        }
        QCOMPARE(all.size(), 400);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1000);
        QCOMPARE(*std::max_element(all.begin(), all.end()), 1399);
        QCOMPARE(s.counterValue("OR_FAKTURANR").toInt(), 1400);
        // What the batch returned must also be what was stored on the orders.
        QCOMPARE(s.c.scalar(QStringLiteral("select count(distinct or_fakturanr) from ordre "
                                           "where or_status = 4"))
                     .toInt(),
                 400);
        QCOMPARE(s.stock("A1"), 600.0);
    }

    // Eight workstations invoicing the same 50 orders at once: each order is numbered
    // once, and no number is used for an order another workstation got first.
    void raceOnTheSameOrdersNumbersEachOnce()
    {
        Shop s;
        s.counter("OR_FAKTURANR", 1);
        // Each order sells 0.1 of B1, so 50 orders take 5 of the 10. An order charged to stock
        // twice would leave less than 5.
        s.c.execScript(QStringLiteral(
            "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_fra_av_ku_id, "
            "or_dato, or_status, or_mvasats) "
            "select g, 1000 + g, 500, 3, 100, localtimestamp, 3, 25 from generate_series(1, 50) g;"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, ol_levert, ol_pris, "
            "ol_mvakode, ol_linjenr) select g, g, 'B1', 0.1, 0.1, 100, 1, 1 "
            "from generate_series(1, 50) g;"));
        const ConnectionParameters params = s.db.parameters();
        QAtomicInt failures = 0;
        std::vector<QVector<int>> numbers(8);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < 8; ++w)
            threads.emplace_back(QThread::create([&, w] {
                try {
                    Connection c(QStringLiteral("racer-%1").arg(w));
                    c.setParameters(params);
                    c.open();
                    // Every thread goes through the same orders in the same sequence, to make them
                    // collide. A return of 0 means that another thread got the order first, and is
                    // not kept.
                    for (int i = 1; i <= 50; ++i)
                        if (const int nr = qryMakeInvoice(c, i))
                            numbers[size_t(w)] << nr;
                } catch (const std::exception &e) {
                    qWarning("%s", e.what());
                    failures.ref();
                }
            }));
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            t->wait();
        QCOMPARE(failures.loadRelaxed(), 0);
        QSet<int> all;
        // Counts the numbers with duplicates, while the set counts them without. Both being 50
        // means that no order was numbered twice and no number was given twice.
        int given = 0;
        for (const QVector<int> &n : numbers) {
            given += n.size();
            for (int x : n)
                all.insert(x);
        }
        QCOMPARE(given, 50);
        QCOMPARE(all.size(), 50);
        // 50 different positive numbers with 50 as the highest are exactly 1 to 50, so losing a
        // race cost no number.
        QCOMPARE(*std::max_element(all.begin(), all.end()), 50);
        QCOMPARE(s.counterValue("OR_FAKTURANR").toInt(), 51);
        QCOMPARE(s.stock("B1"), 5.0);
    }

    // A batch whose connection is killed while it waits in the middle (its stock
    // already lowered in its transaction, the counter next) leaves order, counter and
    // stock as they were.
    void killedBatchChangesNothing_data()
    {
        QTest::addColumn<int>("batch");
        QTest::newRow("invoice") << 0;
        QTest::newRow("cash note") << 3;
        QTest::newRow("outside cash register") << 4;
    }
    void killedBatchChangesNothing()
    {
        QFETCH(int, batch);
        const BatchCase &b = kBatches[batch];
        Shop s;
        s.counter(b.counter, 40);
        s.order(10);
        s.line(1, 10, "A1", 2);
        s.line(2, 10, "B1", 1);

        // Another workstation holds the counter row, so the batch stops just before it.
        Connection locker(QStringLiteral("locker"));
        locker.setParameters(s.db.parameters());
        locker.open();
        // A row lock lasts as long as its transaction, so the transaction has to begin before the
        // select. The pointer allows it to be ended at a chosen point.
        auto lock = std::make_unique<Transaction>(locker);
        // The row must exist to be locked; s.counter() above made sure of it.
        locker.exec(QStringLiteral("select 1 from ledigid where li_navn = :n for update"),
                    {{QStringLiteral("n"), QString::fromLatin1(b.counter)}});

        const ConnectionParameters params = s.db.parameters();
        // Tells the main thread which server process to kill; 0 means that the thread has not
        // connected yet.
        QAtomicInt pid = 0;
        QString error;
        // No batch result looks like this, so it still being -1 shows that the call never
        // returned. Like error, it is read only after the thread has ended.
        int result = -1;
        std::unique_ptr<QThread> t(QThread::create([&] {
            try {
                Connection c(QStringLiteral("killed"));
                c.setParameters(params);
                c.open();
                // Has to be stored before the batch starts, because the batch then blocks on the
                // counter row.
                pid.storeRelease(c.scalar(QStringLiteral("select pg_backend_pid()")).toInt());
                result = b.batch(c, 10);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        }));
        t->start();
        QTRY_VERIFY_WITH_TIMEOUT(pid.loadAcquire() != 0, 30000);
        // Asks the server, over the Shop's connection, whether that process is waiting for a lock.
        auto waiting = [&] {
            return s.c
                .scalar(QStringLiteral("select 1 from pg_stat_activity where pid = :pid and "
                                       "wait_event_type = 'Lock'"),
                        {{QStringLiteral("pid"), pid.loadAcquire()}})
                .isValid();
        };
        // Killing before the batch waits would prove nothing, as it might not have changed
        // anything yet.
        QTRY_VERIFY_WITH_TIMEOUT(waiting(), 30000);
        // Ends the server process, and PostgreSQL rolls back its open transaction.
        s.c.exec(QStringLiteral("select pg_terminate_backend(:pid)"),
                 {{QStringLiteral("pid"), pid.loadAcquire()}});
        // Wait first and release afterwards: with the lock gone too early the batch might still
        // get the counter row. The release must come before the last batch call, which needs the
        // same row.
        t->wait();
        lock.reset();

        QCOMPARE(result, -1); // the batch raised: a failure is never reported as done
        QVERIFY(!error.isEmpty());
        QSqlQuery h = s.header(10);
        QCOMPARE(h.value(0).toInt(), 3);
        QVERIFY(h.value(1).isNull());
        QVERIFY(h.value(2).isNull());
        QCOMPARE(s.counterValue(b.counter).toInt(), 40);
        QCOMPARE(s.stock("A1"), 10.0);
        QCOMPARE(s.stock("B1"), 10.0);
        // The order is invoiced normally afterwards, with the number that was not used.
        QCOMPARE(b.batch(s.c, 10), 40);
    }
};

// The class is declared in this source file, so its moc output has to be included here, after it.
QTEST_MAIN(tst_Faktureringsbunter)
#include "tst_faktureringsbunter.moc"
