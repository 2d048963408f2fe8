/*
 * Checks that a day and time keep the shop's wall-clock reading on their way through the program:
 * from the shop's clock, through the server session and bound parameters, to a date editor tied to
 * a query. The clock tests pin ShopClock to a fixed instant, which is state shared by the whole
 * process and is put back after each test. The database tests compare text formatted by the
 * server, so that a shift made by the client when writing cannot be hidden by an opposite shift
 * when reading.
 */
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/widgets/databinders.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QTest>

using namespace platform;

// Runs under several workstation time zones (see CMakeLists.txt): the shop's clock and
// the stored days and times must not move with the machine's zone.
class tst_Dates : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        qInfo() << "workstation zone" << QTimeZone::systemTimeZoneId();
    }
    // Qt Test runs this after each test function and each data row. A pinned instant left in place
    // would make serverAndClockAgree compare the server's real time with a made-up one.
    void cleanup() { ShopClock::setInstantSource({}); }

    void clockGivesTheShopsWallClock_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDateTime>("shop");
        const auto utc = [](int y, int m, int d, int h, int mi) {
            return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC);
        };
        // Made without a zone, so this is local time of the workstation; only its date and time
        // parts serve as expected values, not the instant it stands for.
        const auto wall = [](int y, int m, int d, int h, int mi) {
            return QDateTime(QDate(y, m, d), QTime(h, mi));
        };
        // Oslo is one hour ahead of UTC in winter and two in summer: 06:14 becomes 07:14 here, and
        // 05:15 becomes 07:15 in the next row.
        QTest::newRow("winter morning") << utc(2026, 12, 17, 6, 14) << wall(2026, 12, 17, 7, 14);
        QTest::newRow("summer morning") << utc(2026, 6, 17, 5, 15) << wall(2026, 6, 17, 7, 15);
        QTest::newRow("new year in Oslo first")
            << utc(2026, 12, 31, 23, 30) << wall(2027, 1, 1, 0, 30);
        QTest::newRow("late evening") << utc(2025, 3, 7, 22, 30) << wall(2025, 3, 7, 23, 30);
    }
    void clockGivesTheShopsWallClock()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QDateTime, shop);
        // The instant is captured by value because the source stays installed until cleanup, after
        // this function's locals are gone.
        ShopClock::setInstantSource([instant] { return instant; });
        // Date and time are compared apart, since comparing whole QDateTime values would compare
        // instants and bring the workstation's zone into the result.
        QCOMPARE(ShopClock::now().date(), shop.date());
        QCOMPARE(ShopClock::now().time(), shop.time());
        QCOMPARE(ShopClock::today(), shop.date());
        QCOMPARE(ShopClock::time(), shop.time());
    }

    void serverAndClockAgree()
    {
        // The session runs in the shop's zone even on a server set up otherwise.
        testsupport::TestDatabase tdb;
        // A database setting takes effect for sessions started afterwards, so the checks below
        // open new connections instead of using the one at hand.
        tdb.connection().execScript(QStringLiteral("alter database %1 set timezone to "
                                                   "'America/New_York'")
                                        .arg(tdb.name()));
        ConnectionParameters p = tdb.parameters();
        Connection plain(QStringLiteral("tz_plain"));
        plain.setParameters(p);
        plain.open();
        // Shows that the foreign default really is in force; otherwise the Oslo check further down
        // could pass without the timeZone parameter doing anything.
        QCOMPARE(plain.scalar(QStringLiteral("select current_setting('TimeZone')")).toString(),
                 QStringLiteral("America/New_York"));
        p.timeZone = QString::fromLatin1(ShopClock::zone().id());
        Connection c(QStringLiteral("tz"));
        c.setParameters(p);
        c.open();
        QCOMPARE(c.scalar(QStringLiteral("select current_setting('TimeZone')")).toString(),
                 QStringLiteral("Europe/Oslo"));
        // localtimestamp is the wall clock of the session's zone. It travels as text without an
        // offset, so no zone conversion takes place on the way.
        const QDateTime server =
            QDateTime::fromString(c.scalar(QStringLiteral("select to_char(localtimestamp, "
                                                          "'YYYY-MM-DD\"T\"HH24:MI:SS')"))
                                      .toString(),
                                  Qt::ISODate);
        // Two minutes allow for the delay between the two readings, while a zone wrong by a single
        // hour would be off by 3600 seconds.
        QVERIFY2(
            qAbs(server.secsTo(ShopClock::now())) < 120,
            qPrintable(server.toString() + QLatin1String(" / ") + ShopClock::now().toString()));
    }

    // A statement's date-time is stored as the wall clock it holds, whether it was made
    // here (local time of the workstation) or read back from a column (marked UTC), on a
    // session in the shop's zone.
    void statementsStoreTheWallClock_data()
    {
        // The three values show the same clock but need not be the same instant. Turning the one
        // marked UTC into Oslo time would store 15:05:30 instead of 14:05:30, as Oslo is an hour
        // ahead in December.
        QTest::addColumn<QDateTime>("value");
        const QDate day(2026, 12, 17);
        QTest::newRow("local time") << QDateTime(day, QTime(14, 5, 30), Qt::LocalTime);
        QTest::newRow("marked UTC") << QDateTime(day, QTime(14, 5, 30), Qt::UTC);
        QTest::newRow("the shop's clock") << QDateTime(day, QTime(14, 5, 30), ShopClock::zone());
    }
    void statementsStoreTheWallClock()
    {
        QFETCH(QDateTime, value);
        testsupport::TestDatabase tdb;
        ConnectionParameters p = tdb.parameters();
        p.timeZone = QString::fromLatin1(ShopClock::zone().id());
        Connection c(QStringLiteral("tz_wall"));
        c.setParameters(p);
        c.open();
        c.execScript(QStringLiteral("create table w (ts timestamp, d date)"));
        c.exec(QStringLiteral("insert into w (ts, d) values (:ts, :d)"),
               {{QStringLiteral("ts"), value}, {QStringLiteral("d"), value.date()}});
        // The server formats both columns itself, so the client's reading of dates plays no part
        // in the check.
        QCOMPARE(c.scalar(QStringLiteral("select to_char(ts, 'YYYY-MM-DD HH24:MI:SS') || ' ' || "
                                         "to_char(d, 'YYYY-MM-DD') from w"))
                     .toString(),
                 QStringLiteral("2026-12-17 14:05:30 2026-12-17"));
        c.close();
    }

    void bindersKeepTheStoredDayAndTime_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date at midnight") << "d"
                                          << "2025-03-07"
                                          << "dd.MM.yyyy"
                                          << "07.03.2025";
        QTest::newRow("timestamp at midnight") << "ts"
                                               << "2025-03-07 00:00:00"
                                               << "dd.MM.yyyy"
                                               << "07.03.2025";
        QTest::newRow("timestamp at 23:30") << "ts"
                                            << "2025-03-07 23:30:00"
                                            << "dd.MM.yyyy HH:mm"
                                            << "07.03.2025 23:30";
        // Clocks jump from 02:00 to 03:00 that night, so 02:30 does not exist as local time on a
        // workstation in that zone. A timestamp column without zone holds it all the same, and the
        // editor must show it.
        QTest::newRow("timestamp in the spring gap of Oslo") << "ts"
                                                             << "2025-03-30 02:30:00"
                                                             << "dd.MM.yyyy HH:mm"
                                                             << "30.03.2025 02:30";
        QTest::newRow("timestamp in the spring gap of Auckland") << "ts"
                                                                 << "2025-09-28 02:30:00"
                                                                 << "dd.MM.yyyy HH:mm"
                                                                 << "28.09.2025 02:30";
    }
    void bindersKeepTheStoredDayAndTime()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        c.execScript(QStringLiteral("create table t (id int primary key, d date, ts timestamp, "
                                    "n text)"));
        // The value goes as text and the server casts it to the column's type, so the row is
        // stored right even if the client's date binding is not.
        c.exec(QStringLiteral("insert into t (id, %1) values (1, :v::%2)")
                   .arg(column, column == QLatin1String("d") ? QLatin1String("date")
                                                             : QLatin1String("timestamp")),
               {{QStringLiteral("v"), stored}});
        // The query, the data source and the editor are declared in this order so that they are
        // destroyed in reverse, each before the one it points to.
        Query q(&c);
        q.setSql(QStringLiteral("select id, d, ts, n from t"));
        q.setUpdateTable(QStringLiteral("t"));
        q.open();
        DataSource src(&q);
        QDateTimeEdit edit;
        edit.setDisplayFormat(format);
        bindDateEdit(&edit, &src, column);
        // The query was open before the binding, so the editor must take up the current row at
        // once.
        QCOMPARE(edit.text(), shown);

        // Posting another field leaves the date as it is.
        q.edit();
        q.fieldByName(QStringLiteral("n")).setValue(QStringLiteral("x"));
        q.post();
        const QString back =
            c.scalar(QStringLiteral("select %1::text from t").arg(column)).toString();
        // A binder that wrote its own value back on this post would show here as a moved hour or
        // day.
        QCOMPARE(back, stored);

        // What the user types is what is stored.
        edit.setFocus();
        q.edit();
        // setDate changes the day and keeps the editor's time, so 07.03.2025 23:30 becomes
        // 08.03.2025 23:30.
        edit.setDate(edit.date().addDays(1));
        QVERIFY(src.dataset()->state() == DatasetState::Edit);
        // setDate does not emit editingFinished, which Qt sends on Enter or loss of focus, so the
        // test sends it before posting.
        Q_EMIT edit.editingFinished();
        q.post();
        const QString moved =
            c.scalar(QStringLiteral("select %1::text from t").arg(column)).toString();
        // One day on with the time untouched: "2025-03-07" gives "2025-03-08", and "2025-03-07
        // 23:30:00" gives "2025-03-08 23:30:00".
        const QString expected =
            column == QLatin1String("d")
                ? QDate::fromString(stored, Qt::ISODate).addDays(1).toString(Qt::ISODate)
                : QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      .addDays(1)
                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(moved, expected);
        q.close();
        // Opening again makes the editor follow the stored row rather than what was last typed;
        // the first ten characters are the date for either column type.
        q.open();
        QCOMPARE(edit.date(), QDate::fromString(expected.left(10), Qt::ISODate));
    }
};

// The binder test creates a widget, which needs the application object that a guiless main would
// not provide.
QTEST_MAIN(tst_Dates)
#include "tst_dates.moc"
