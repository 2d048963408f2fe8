// Rows read into a query are the values the driver itself would give, column type by
// column type, nulls and odd values included; and the øre arithmetic the long lists use
// in SQL gives the figures of the numeric rounding, amount by amount.
#include "platform/data/query.h"
#include "platform/data/sqlmoney.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace platform;

namespace {

// Every column kind the program reads, with nulls, repeats and edge values; rows in a
// fixed order.
const char *kTypes = R"(
create table typer (
  nr int primary key, i2 smallint, i4 int, i8 bigint, f8 double precision, f4 real,
  n numeric(12, 3), b boolean, t text, v varchar(20), c vc50, d date, ti time,
  ts timestamp, tz timestamptz, by bytea, o oid);
insert into typer values
  (1, 1, -2147483648, -9223372036854775808, 0.1, 1.5, 1234.567, true, 'Blåbær', 'øre', 'ÆØÅ',
   '2026-01-31', '23:59:59.999', '2026-01-31 10:15:00', '2026-01-31 10:15:00+01',
   '\x00ff10', 4294967295),
  (2, -32768, 2147483647, 9223372036854775807, 'NaN', '-Infinity', -0.001, false, '', ' ', 'a',
   '0001-01-01', '00:00', '2026-03-29 02:30:00', '2026-07-01 00:00:00.123456+02', '',
   0),
  (3, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
   null, null),
  (4, 0, 0, 0, 'Infinity', 3.4e38, 0, true, 'x', 'y', 'z', '2026-01-31', '12:00',
   '2026-01-31 10:15:00', '2026-01-31 10:15:00+01', '\x41', 1),
  (5, 7, 7, 7, -0.0, 1e-30, 99999999.999, false, 'tekst med
linjeskift', 'v', 'c', '2026-01-31', '12:00:00.5', '2026-01-31 10:15:00', '2026-10-25 02:30:00+01',
   null, 7),
  (6, 8, 8, 8, 1e300, 0.25, 1, true, 'y', 'v', 'c', '9999-12-31', '01:02:03',
   '2026-03-29 02:30:00', '2026-01-31 10:15:00+01', '\x00', 8),
  (7, 9, 9, 9, 5e-324, 0.1, 0.5, false, 'z', 'v', 'c', '1999-12-31', '23:59:59.9996',
   '1999-12-31 23:59:59.9996', '1969-07-20 20:17:40.1235+00', '\x01', 9),
  (8, 10, 10, 10, 2.5, 16777217, -99999999.999, true, 'z', 'v', 'c', '0044-03-15 BC',
   '10:00:00.123456', '2026-06-15 08:00:00.0015', '2026-06-15 08:00:00.000001+02', '\x02', 10);
)";

QVariantList driverRow(QSqlQuery &q)
{
    QVariantList out;
    for (int i = 0; i < q.record().count(); ++i)
        out << q.value(i);
    return out;
}

QString describe(const QVariant &v)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(v.metaType().name()),
             v.isNull() ? QStringLiteral("null") : QString(), v.toString());
}

bool same(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    // A time the zone skips comes from the driver as invalid; the query keeps it as
    // stored (checked on its own below).
    if (b.typeId() == QMetaType::QDateTime && !b.isNull() && !b.toDateTime().isValid())
        return a.toDateTime().isValid() && a.toDateTime().timeSpec() == Qt::UTC;
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() &&
               a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    return a == b;
}

} // namespace

class tst_RowReading : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::TestDatabase> db;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        db = std::make_unique<testsupport::TestDatabase>();
        db->connection().execScript(QString::fromUtf8(kTypes));
    }

    void rowsAreTheDriversValues_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("bound");
        const QString all = QStringLiteral("select * from typer order by nr");
        QTest::newRow("sent as it stands") << all << false;
        QTest::newRow("kept prepared")
            << QStringLiteral("select * from typer where nr >= :fra order by nr") << true;
        // The same text of a day and time, and the same words, again and again, from
        // several columns; short words and long ones.
        QTest::newRow("repeated values")
            << QStringLiteral("select a.ts, a.tz, a.d, a.ti, a.t, a.v, a.c, repeat(a.t, 20) as "
                              "lang, b.nr from typer a cross join generate_series(1, 50) b(nr) "
                              "order by b.nr, a.nr")
            << false;
        QTest::newRow("repeated values, kept prepared")
            << QStringLiteral("select a.ts, a.tz, a.d, a.ti, a.t, a.v, a.c, repeat(a.t, 20) as "
                              "lang, a.n, a.f4, b.nr from typer a cross join generate_series(1, "
                              "50) b(nr) where a.nr >= :fra order by b.nr, a.nr")
            << true;
        // Whole numbers beyond a double's, fractions of every length, signs, both ends.
        QTest::newRow("numbers, kept prepared")
            << QStringLiteral("select x::numeric as n, x::numeric(44, 10) as n10, "
                              "(x::numeric * 1e-9) as small, (x::numeric * 1e20) as big, "
                              "-x::numeric as neg from unnest(array[0, 1, 0.1, 0.0001, 12345.6789, "
                              "9999.9999, 10000, 100000000.5, 1e-30, 123456789012345678901234567890, "
                              "0.30000000000000004]::numeric[]) x where :fra >= 0")
            << true;
    }

    void rowsAreTheDriversValues()
    {
        QFETCH(QString, sql);
        QFETCH(bool, bound);
        Connection &c = db->connection();
        Query q(&c);
        q.setSql(sql);
        if (bound)
            q.setParam(QStringLiteral("fra"), 0);
        q.open();
        // Bound statements are read without the driver, in the server's binary form.
        if (bound)
            QVERIFY(c.scalar(QStringLiteral("select count(*) from pg_prepared_statements "
                                            "where left(name, 5) = 'mvx_s'"))
                        .toInt() > 0);

        QSqlQuery d(c.database());
        d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        QVERIFY(d.prepare(QString(sql).replace(QStringLiteral(":fra"), QStringLiteral("0"))));
        QVERIFY(d.exec());
        int rows = 0;
        for (q.first(); !q.eof(); q.next(), ++rows) {
            QVERIFY(d.next());
            const QVariantList want = driverRow(d);
            QCOMPARE(q.fieldCount(), int(want.size()));
            for (int i = 0; i < want.size(); ++i) {
                const QVariant got = q.field(i).value();
                if (!same(got, want.at(i)))
                    QFAIL(qPrintable(
                        QStringLiteral("row %1, column %2: %3, driver: %4")
                            .arg(rows)
                            .arg(q.field(i).name(), describe(got), describe(want.at(i)))));
            }
        }
        QVERIFY(!d.next());
        QVERIFY(rows > 0);
    }

    // A wall-clock time the workstation's zone skips (summer time starting) is kept as
    // it was stored, not read as empty, every time it comes.
    void skippedLocalTimeKeptEachTime()
    {
        Query q(&db->connection());
        q.setSql(QStringLiteral("select ts from typer where nr in (2, 6) order by nr"));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        for (q.first(); !q.eof(); q.next()) {
            const QDateTime t = q.fieldByName(QStringLiteral("ts")).asDateTime();
            QVERIFY(t.isValid());
            QCOMPARE(t.time(), QTime(2, 30));
            QCOMPARE(t.date(), QDate(2026, 3, 29));
        }
    }

    // The øre arithmetic against the numeric rounding, over amounts whole in øre, with
    // parts of an øre, halves on either side, near the guard, negative, and many spread
    // ones.
    void oreMatchesNumericRounding()
    {
        Connection &c = db->connection();
        c.execScript(QStringLiteral(R"(
create table belop (x double precision);
insert into belop values (0), ('-0'), (0.01), (0.1 + 0.2), (0.285), (2.675), (-2.675), (1.005),
  (100.004), (100.005), (-100.005), (1234567.895), (99999999999.995), (999999999999.99),
  (1e12), (-1e12), (1e12 + 0.5), (123456789012.345), (0.005), (-0.005), (0.015), (1e-10),
  (4503599627370.495), (9.995), (19.99 * 3), (0.07 * 100), (1.1 * 1.1);
insert into belop select (g - 500000) / 100.0 from generate_series(0, 1000000, 7) g;
insert into belop select (g - 50000) / 1000.0 from generate_series(0, 100000, 3) g;
select setseed(0.42);
insert into belop select (random() - 0.5) * 1e7 from generate_series(1, 20000);
insert into belop select round(((random() - 0.5) * 1e9)::numeric, 2)::float8
  from generate_series(1, 20000);
)"));
        const QString ore = sqlOre(QStringLiteral("x"));
        const QVariant feil =
            c.scalar(QStringLiteral("select count(*) from belop where %1 is distinct from "
                                    "(round(x::numeric, 2) * 100)::bigint")
                         .arg(ore));
        QCOMPARE(feil.toInt(), 0);
        // Back to kroner as the numeric would give them, to the last bit.
        const QVariant kroner =
            c.scalar(QStringLiteral("select count(*) from belop where %1 is distinct from "
                                    "round(x::numeric, 2)::double precision")
                         .arg(sqlKroner(ore)));
        QCOMPARE(kroner.toInt(), 0);
        // A sum of øre is the sum of the rounded amounts.
        const QVariant sum =
            c.scalar(QStringLiteral("select (select sum(%1) from belop) = "
                                    "(select sum(round(x::numeric, 2)) * 100 from belop)")
                         .arg(ore));
        QVERIFY(sum.toBool());
    }

    // Rows put in order on the client come in the order the server's ORDER BY gives:
    // ascending by each column in turn, nulls last, whole numbers up to bigint's limits,
    // rows of equal keys as the statement sent them; a statement kept prepared too.
    void clientOrderIsTheServersOrder_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("sent as it stands") << false;
        QTest::newRow("kept prepared") << true;
    }

    void clientOrderIsTheServersOrder()
    {
        QFETCH(bool, bound);
        const QString rows = QStringLiteral(
            "select g as nr, case when g % 17 = 0 then null when g % 19 = 0 then "
            "-9223372036854775808 when g % 23 = 0 then 9223372036854775807 "
            "else (g * 7919) % 13 - 6 end::bigint as a,"
            " case when g % 5 = 0 then null else (g * 31) % 4 end as b, 'rad ' || g as t"
            " from generate_series(1, 3000) g where g >= %1");
        Connection &c = db->connection();
        Query q(&c);
        q.setSql(rows.arg(bound ? QStringLiteral(":fra") : QStringLiteral("1")) +
                 QStringLiteral(" order by g desc"));
        if (bound)
            q.setParam(QStringLiteral("fra"), 1);
        q.setClientOrder({QStringLiteral("A"), QStringLiteral("b")});
        q.open();
        QSqlQuery d = c.exec(rows.arg(1) + QStringLiteral(" order by a, b, g desc"));
        int n = 0;
        for (q.first(); !q.eof(); q.next(), ++n) {
            QVERIFY(d.next());
            QCOMPARE(q.fieldByName(QStringLiteral("nr")).asInteger(), d.value(0).toInt());
            QCOMPARE(q.fieldByName(QStringLiteral("t")).asString(), d.value(3).toString());
        }
        QCOMPARE(n, 3000);
        QVERIFY(!d.next());

        // A column the statement does not have is the caller's fault, told as such; so
        // is an order asked of rows read in packets, which would come unsorted.
        q.close();
        q.setClientOrder({QStringLiteral("finnesikke")});
        QVERIFY_THROWS_EXCEPTION(platform::Error, q.open());
        // A new statement comes in the server's order again.
        q.setSql(rows.arg(QStringLiteral("2990")) + QStringLiteral(" order by g desc"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("nr")).asInteger(), 3000);
        Query pakker(&c);
        pakker.setSql(rows.arg(QStringLiteral("1")));
        pakker.setFetchOnDemand(true, 100);
        pakker.setClientOrder({QStringLiteral("a")});
        QVERIFY_THROWS_EXCEPTION(platform::Error, pakker.open());
    }

    // Columns the workstation works out as each row is read: fields like the others,
    // of their own types, filled from the row's values, usable for the client order; a
    // new statement comes without them.
    void derivedColumns_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("sent as it stands") << false;
        QTest::newRow("kept prepared") << true;
    }

    void derivedColumns()
    {
        QFETCH(bool, bound);
        Query q(&db->connection());
        q.setSql(QStringLiteral("select g as nr, g * 0.25::float8 as x from generate_series(1, "
                                "200) g where g >= %1")
                     .arg(bound ? QStringLiteral(":fra") : QStringLiteral("1")));
        if (bound)
            q.setParam(QStringLiteral("fra"), 1);
        QStringList given;
        q.setDerivedColumns({{QStringLiteral("dobbel"), QMetaType::fromType<double>()},
                             {QStringLiteral("omvendt"), QMetaType::fromType<int>()},
                             {QStringLiteral("tekst"), QMetaType::fromType<QString>()}},
                            [&](const QStringList &columns) {
                                given = columns;
                                const int x = int(columns.indexOf(QStringLiteral("x")));
                                const int nr = int(columns.indexOf(QStringLiteral("nr")));
                                return [=](QVector<QVariant> &row) {
                                    row[2] = row.at(x).toDouble() * 2;
                                    row[3] = 1000 - row.at(nr).toInt();
                                    row[4] = QStringLiteral("rad %1").arg(row.at(nr).toInt());
                                };
                            });
        q.setClientOrder({QStringLiteral("omvendt")});
        q.open();
        QCOMPARE(given, (QStringList{QStringLiteral("nr"), QStringLiteral("x")}));
        QCOMPARE(q.fieldCount(), 5);
        QCOMPARE(q.recordCount(), 200);
        QCOMPARE(q.fieldByName(QStringLiteral("dobbel")).value().metaType(),
                 QMetaType::fromType<double>());
        int rows = 0;
        for (q.first(); !q.eof(); q.next(), ++rows) {
            const int nr = q.fieldByName(QStringLiteral("nr")).asInteger();
            QCOMPARE(nr, 200 - rows);
            QCOMPARE(q.fieldByName(QStringLiteral("dobbel")).asFloat(), nr * 0.5);
            QCOMPARE(q.fieldByName(QStringLiteral("omvendt")).asInteger(), 1000 - nr);
            QCOMPARE(q.fieldByName(QStringLiteral("tekst")).asString(),
                     QStringLiteral("rad %1").arg(nr));
        }
        q.setSql(QStringLiteral("select 1 as nr"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("nr")).asInteger(), 1);
        QVERIFY(q.fieldByName(QStringLiteral("tekst")).value().isNull());
    }

    // Values bound as the driver binds them: a null text, bytes, day or time goes as
    // null, an empty text as text; and what the statement reads back is the same on
    // every path.
    void boundValuesAsTheDriverBindsThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("null text") << QVariant(QString()) << true;
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << false;
        QTest::newRow("null bytes") << QVariant(QByteArray()) << true;
        QTest::newRow("null day and time") << QVariant(QDateTime()) << true;
        QTest::newRow("null day") << QVariant(QDate()) << true;
        QTest::newRow("null time") << QVariant(QTime()) << true;
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<int>(), nullptr) << true;
        QTest::newRow("invalid") << QVariant() << true;
        QTest::newRow("day") << QVariant(QDate(2026, 3, 12)) << false;
        QTest::newRow("false") << QVariant(false) << false;
    }

    void boundValuesAsTheDriverBindsThem()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, isNull);
        Connection &c = db->connection();
        for (const bool packets : {false, true}) {
            Query q(&c);
            q.setSql(QStringLiteral("select (:x)::text is null as tom, g from generate_series(1, "
                                    "3) g"));
            q.setParam(QStringLiteral("x"), value);
            q.setFetchOnDemand(packets, 2);
            q.open();
            QCOMPARE(q.fieldByName(QStringLiteral("tom")).asBoolean(), isNull);
        }
        QSqlQuery d(c.database());
        QVERIFY(d.prepare(QStringLiteral("select (?)::text is null")));
        d.addBindValue(bindable(value));
        QVERIFY(d.exec() && d.next());
        QCOMPARE(d.value(0).toBool(), isNull);
    }

    // A statement that fails after some of its rows, and a derived column that fails
    // on a row, read nothing, say what went wrong, and leave the connection free for
    // the next statement; a statement whose columns changed under it is prepared afresh.
    void failuresLeaveTheConnectionFree()
    {
        Connection &c = db->connection();
        Query q(&c);
        q.setSql(QStringLiteral(
            "select g, 10 / (g - 700) as k from generate_series(1, 1000) g where g >= :fra"));
        q.setParam(QStringLiteral("fra"), 1);
        bool raised = false;
        try {
            q.open();
        } catch (const DatabaseError &e) {
            raised = true;
            QVERIFY2(e.message().contains(QStringLiteral("division by zero")) ||
                         e.message().contains(QStringLiteral("divisjon")),
                     qPrintable(e.message()));
        }
        QVERIFY(raised);
        QVERIFY(!q.isActive());
        QCOMPARE(c.scalar(QStringLiteral("select 41 + :en"), {{QStringLiteral("en"), 1}}).toInt(),
                 42);

        q.setSql(QStringLiteral("select g from generate_series(1, 1000) g where g >= :fra"));
        q.setParam(QStringLiteral("fra"), 1);
        q.setDerivedColumns({{QStringLiteral("feil"), QMetaType::fromType<int>()}},
                            [](const QStringList &) {
                                return [](QVector<QVariant> &row) {
                                    if (row.at(0).toInt() == 10)
                                        throw Error(QStringLiteral("rad 10"));
                                    row[1] = 0;
                                };
                            });
        QVERIFY_THROWS_EXCEPTION(platform::Error, q.open());
        QVERIFY(!q.isActive());
        QCOMPARE(c.scalar(QStringLiteral("select 41 + :en"), {{QStringLiteral("en"), 1}}).toInt(),
                 42);

        c.execScript(QStringLiteral("create table skifter (nr int); insert into skifter values (1);"));
        Query s(&c);
        s.setSql(QStringLiteral("select * from skifter where nr >= :fra"));
        s.setParam(QStringLiteral("fra"), 0);
        s.open();
        QCOMPARE(s.fieldCount(), 1);
        s.close();
        c.execScript(QStringLiteral("alter table skifter add column navn text default 'ny'"));
        s.open();
        QCOMPARE(s.fieldCount(), 2);
        QCOMPARE(s.fieldByName(QStringLiteral("navn")).asString(), QStringLiteral("ny"));
        c.execScript(QStringLiteral("drop table skifter"));
    }
};

QTEST_GUILESS_MAIN(tst_RowReading)
#include "tst_rowreading.moc"
