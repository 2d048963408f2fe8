/*
 * Runs reports whose datasets carry their own SQL against a real PostgreSQL test database. Each
 * test loads a form, gives it a connection and any parameters, renders it, and reads the page
 * items or the error that comes back. Between them they cover values passed as parameters, a
 * dataset bound by the caller in place of the SQL, and the refusal of SQL that changes data. Every
 * test makes its own database, so rows inserted by one are not seen by another.
 */
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "testdatabase.h"

#include <QLocale>
#include <QtTest>
#include <optional>

using namespace platform;
using namespace platform::report;

namespace {
// Gives as many rows as the parameter antall says, one detail line for each. The summary mixes
// markup with two bracketed expressions, a count and a field.
const char *ownSql = R"xml(<report detail="RADER">
  <dataset name="RADER"><sql>
    select g as nr, 'Rad ' || g as tekst from generate_series(1, :antall::int) g order by g
  </sql></dataset>
  <band type="detail" height="6">
    <field name="t" expr="TEKST"/>
  </band>
  <band type="summary" height="6">
    <richtext name="r" x="0" y="0" w="100" h="6">&lt;b&gt;Antall:&lt;/b&gt; [COUNT()] [RADER.TEKST]</richtext>
  </band>
</report>)xml";
} // namespace

class tst_ReportSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before the tests and sets the default locale for the whole process, so results do not
    // depend on the machine's language.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    void ownSqlWithParameters()
    {
        testsupport::TestDatabase db;
        auto r = Report::fromXml(ownSql, QStringLiteral("rader.xml"));
        r->setConnection(&db.connection());
        r->setParameter(QStringLiteral("antall"), 3);
        PageModel m = r->render();
        // The list holds the detail lines only; rich text is not in it and has to be picked out of
        // the items by kind.
        QCOMPARE(m.pages[0].texts(), (QStringList{"Rad 1", "Rad 2", "Rad 3"}));
        // Rich text holds its expressions' values, escaped as text.
        QString rich;
        for (const PageItem &i : m.pages[0].items)
            if (i.kind == PageItem::RichText)
                rich = i.text;
        // The summary comes after the last row, so the count is 3 and the field still shows that
        // row's text, Rad 3.
        QCOMPARE(rich, QStringLiteral("<b>Antall:</b> 3 Rad 3"));
        // A value that looks like SQL stays a value.
        r->setParameter(QStringLiteral("antall"), QStringLiteral("1; drop table ordre"));
        // The text reaches the server as a value for the ::int cast, which fails. The render with
        // 2 that follows shows that report and connection still work after the error.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, r->render());
        r->setParameter(QStringLiteral("antall"), 2);
        QCOMPARE(r->render().pages[0].texts().size(), 2);
    }

    void boundDatasetWinsAndParametersAreNeeded()
    {
        testsupport::TestDatabase db;
        auto r = Report::fromXml(ownSql, QStringLiteral("rader.xml"));
        r->setConnection(&db.connection());
        // With nothing bound, the form's SQL has to run, and it stops at the parameter that was
        // not set.
        try {
            r->render();
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Rapporten mangler verdien av parameteren «antall»."));
        }
        MemoryTable t;
        t.addField(QStringLiteral("TEKST"), QMetaType(QMetaType::QString));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("TEKST")).setValue(QStringLiteral("<fra minnet>"));
        t.post();
        // The table replaces the form's SQL under the same name, so antall is no longer asked for.
        // It is passed by address and has to live until the render is done.
        r->setDataset(QStringLiteral("RADER"), &t);
        const PageModel m = r->render();
        // Plain text keeps its angle brackets; the rich text below must have them escaped, or they
        // would be read as a tag.
        QCOMPARE(m.pages[0].texts(), QStringList{QStringLiteral("<fra minnet>")});
        for (const PageItem &i : m.pages[0].items)
            if (i.kind == PageItem::RichText)
                QCOMPARE(i.text, QStringLiteral("<b>Antall:</b> 1 &lt;fra minnet&gt;"));
    }

    // A form's own SQL runs read-only: what the one-SELECT rule lets through is refused
    // by the server, and a caller's transaction around it can still write afterwards.
    void ownSqlIsReadOnly_data()
    {
        QTest::addColumn<QString>("sql");
        // Each of these statements starts as a query and returns rows, so its form alone does not
        // reveal the write.
        QTest::newRow("delete in a WITH")
            << "with x as (delete from poststed where po_id = '9999' returning *) select * from x";
        QTest::newRow("update in a WITH")
            << "with x as (update poststed set po_navn = 'BORTE' where po_id = '9999' "
               "returning po_navn) select * from x";
        QTest::newRow("a function that writes")
            << "select nextval(pg_get_serial_sequence('betaling', 'be_id')) as n";
    }
    void ownSqlIsReadOnly()
    {
        QFETCH(QString, sql);
        testsupport::TestDatabase db;
        // The row the first two statements aim at. Its name at the end shows whether either of
        // them got through.
        db.connection().execScript(
            QStringLiteral("insert into poststed (po_id, po_navn) values ('9999', 'IGJEN')"));
        // The SQL is placed inside XML, so characters such as < and & have to be escaped first.
        const QString xml = QStringLiteral(R"(<report detail="X"><dataset name="X"><sql>%1</sql>
            </dataset><band type="detail" height="6"/></report>)")
                                .arg(sql.toHtmlEscaped());
        auto r = Report::fromXml(xml.toUtf8(), QStringLiteral("x.xml"));
        r->setConnection(&db.connection());
        for (bool inTransaction : {false, true}) {
            // Left empty in the first pass, so the render runs without a surrounding transaction;
            // the second pass opens one.
            std::optional<Transaction> outer;
            if (inTransaction)
                outer.emplace(db.connection());
            // A raw server error fails the test even though the write was stopped: the user should
            // get the message that names the dataset.
            try {
                r->render();
                QFAIL("rendered");
            } catch (const DatabaseError &) {
                QFAIL("the server's error, not ours");
            } catch (const Error &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Datasettet «X» prøver å endre")),
                         qPrintable(e.message()));
            }
            // In PostgreSQL a failed statement normally blocks the rest of its transaction. That
            // this insert and the commit succeed shows the refusal did not spoil the caller's
            // work.
            if (inTransaction) {
                db.connection().execScript(
                    QStringLiteral("insert into poststed (po_id, po_navn) values ('9998', 'NY')"));
                outer->commit();
            }
        }
        // Sorted by po_id: NY is the 9998 row committed in the second pass, and IGJEN is the 9999
        // row, neither deleted nor renamed.
        QCOMPARE(db.connection()
                     .scalar(QStringLiteral("select string_agg(po_navn, ',' order by po_id) from "
                                            "poststed where po_id in ('9998', '9999')"))
                     .toString(),
                 QStringLiteral("NY,IGJEN"));
        // A plain SELECT still reads.
        auto ok = Report::fromXml(R"(<report detail="X"><dataset name="X"><sql>select po_navn
            from poststed where po_id = '9999'</sql></dataset><band type="detail" height="6">
            <field name="f" expr="PO_NAVN"/></band></report>)",
                                  QStringLiteral("y.xml"));
        ok->setConnection(&db.connection());
        QCOMPARE(ok->render().pages[0].texts(), QStringList{QStringLiteral("IGJEN")});
    }
};

QTEST_MAIN(tst_ReportSql)
#include "tst_reportsql.moc"
