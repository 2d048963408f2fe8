/*
 * Tests the Misc helpers for dates, text, files, databases and display formats. Qt Test calls
 * initTestCase once and then the slots, feeding a slot the rows its _data partner defines. The
 * text and date cases compare plain return values, while each database case makes a TestDatabase
 * of its own and hands over its connection. Display formats are set on a parent object and read
 * back from the fields of the query it owns.
 */
#include "foundation/Misc.h"
#include "platform/data/query.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_Misc : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void dagGrense()
    {
        // The time of day is dropped and the flag picks the limit: 10:15 becomes 23:59:59 with
        // false and 00:00 of the same date with true.
        const QDateTime d(QDate(2024, 3, 14), QTime(10, 15));
        QCOMPARE(Misc::DagGrense(false, d), QDateTime(QDate(2024, 3, 14), QTime(23, 59, 59)));
        QCOMPARE(Misc::DagGrense(true, d), QDateTime(QDate(2024, 3, 14), QTime(0, 0)));
    }

    void erAlleSiffer_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<bool>("expected");
        // No character is wrong in an empty text, yet it must not pass as a number.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("0042") << "0042" << true;
        QTest::newRow("trailing blank") << "42 " << false;
        QTest::newRow("minus") << "-1" << false;
        // QChar::isDigit accepts this character, so the row holds the check to the digits 0 to 9.
        QTest::newRow("arabic-indic") << QString(QChar(0x0663)) << false;
    }
    void erAlleSiffer()
    {
        QFETCH(QString, s);
        QTEST(Misc::ErAlleSiffer(s), "expected");
    }

    void erstattTekst_data()
    {
        QTest::addColumn<QString>("finn");
        QTest::addColumn<QString>("erstatt");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma") << "," << "." << "1,5" << "1.5";
        QTest::newRow("absent") << "," << "." << "15" << "15";
        QTest::newRow("all") << "," << "." << "1,2,3" << "1.2.3";
        // The search starts over after a replacement: aaaa, aaa, aa, a. One pass from left to
        // right would stop at aa.
        QTest::newRow("search again from start") << "aa" << "a" << "aaaa" << "a";
        // A replacement that holds the searched text would never end: once each.
        QTest::newRow("self containing") << "a" << "aa" << "bab" << "baab";
        QTest::newRow("empty search") << "" << "x" << "abc" << "abc";
    }
    void erstattTekst()
    {
        QFETCH(QString, finn);
        QFETCH(QString, erstatt);
        QFETCH(QString, s);
        QTEST(Misc::ErstattTekst(finn, erstatt, s), "expected");
    }

    void erstattTekstKeeps500AfterEachOccurrence()
    {
        // The 602 characters given come back as 502: the text up to the comma, its replacement,
        // and 500 of the 600 that follow.
        const QString tail(600, QLatin1Char('x'));
        QCOMPARE(Misc::ErstattTekst(QStringLiteral(","), QStringLiteral("."), QStringLiteral("1,") + tail),
                 QStringLiteral("1.") + tail.left(500));
    }

    void filStorrelse()
    {
        QTemporaryDir dir;
        // -1 stands for a file that is not there, which keeps it apart from the size 0 of an empty
        // file below.
        QCOMPARE(Misc::FilStorrelse(dir.filePath(QStringLiteral("mangler.txt"))), qint64(-1));
        QFile f(dir.filePath(QStringLiteral("tom.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(Misc::FilStorrelse(f.fileName()), qint64(0));
    }

    void databaseFinnesIgnoresCase()
    {
        testsupport::TestDatabase db;
        platform::Connection &c = db.connection();
        QVERIFY(Misc::DatabaseFinnes(c, db.name().toUpper(), false));
        QVERIFY(!Misc::DatabaseFinnes(c, QStringLiteral("finnes_ikke_db"), false));
        // Own databases carry the vehicle-register import table.
        c.execScript(QStringLiteral("create table if not exists typegodkjenning_import (x int)"));
        // The table must exist before this call, and before the calls with true, which ask for own
        // databases only.
        QVERIFY(Misc::ErEgenDatabase(c, db.name()));
        QVERIFY(Misc::DatabaseFinnes(c, db.name(), true));
        QStringList list;
        QVERIFY(Misc::HentDatabaser(c, list, true));
        QVERIFY(list.contains(db.name()));
    }

    void displayFormatsByFieldType()
    {
        testsupport::TestDatabase db;
        QObject module;
        // The module owns the query. It is declared after db and so destroyed first, which deletes
        // the query while its connection still lives.
        auto *q = new platform::Query(&db.connection(), &module);
        q->setSql(QStringLiteral("select 1.5::float8 as f, localtimestamp::timestamp as d, 'x'::text as s, 2 as i"));
        q->open();
        q->fieldByName(QStringLiteral("s")).setDisplayFormat(QStringLiteral("keep"));
        Misc::SettVisningsformater(module, QStringLiteral("#,##0.00"), QStringLiteral("dd.mm.yyyy"));
        // The select names the column f; looking it up as F shows that field names ignore case.
        QCOMPARE(q->fieldByName(QStringLiteral("F")).displayFormat(), QStringLiteral("#,##0.00"));
        QCOMPARE(q->fieldByName(QStringLiteral("d")).displayFormat(), QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(q->fieldByName(QStringLiteral("s")).displayFormat(), QStringLiteral("keep"));
        QCOMPARE(q->fieldByName(QStringLiteral("i")).displayFormat(), QString());
    }

    // Without the shop's number format a float field keeps a format of its own (the
    // article's margin), and one without any stays unformatted.
    void blankNumberFormatKeepsAFieldsOwn()
    {
        testsupport::TestDatabase db;
        QObject module;
        auto *q = new platform::Query(&db.connection(), &module);
        q->setSql(QStringLiteral("select 49.685534591194966::float8 as db, 1.5::float8 as f"));
        // Declared before open() so that the field has its own format when the shop's formats are
        // applied.
        q->declareField(QStringLiteral("db"), platform::FieldKind::Data,
                        QMetaType(QMetaType::Double))
            .setDisplayFormat(QStringLiteral("0.##"));
        q->open();
        // Takes the current default locale, to be put back at the end; the Norwegian one set next
        // gives displayText its decimal comma.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        Misc::SettVisningsformater(module, QString(), QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(q->fieldByName(QStringLiteral("db")).displayText(), QStringLiteral("49,69"));
        QCOMPARE(q->fieldByName(QStringLiteral("f")).displayFormat(), QString());
        // A shop format that is not blank replaces the field's own: 0.## gave 49,69 and 0.000
        // gives 49,686.
        Misc::SettVisningsformater(module, QStringLiteral("0.000"), QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(q->fieldByName(QStringLiteral("db")).displayText(), QStringLiteral("49,686"));
        QLocale::setDefault(before);
    }

    void serverFacts()
    {
        testsupport::TestDatabase db;
        QVERIFY(Misc::FinnServerversjon(db.connection()).startsWith(QLatin1String("PostgreSQL")));
        QVERIFY(Misc::FinnSqlDatakatalog(db.connection()).endsWith(QLatin1Char('/')));
        QVERIFY(Misc::FinnTempkatalog().endsWith(QLatin1Char('/')));
    }
};

QTEST_MAIN(tst_Misc)
#include "tst_misc.moc"
