#include "platform/data/memorytable.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "testdatabase.h"

#include <QLocale>
#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {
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
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    void ownSqlWithParameters()
    {
        testsupport::TestDatabase db;
        auto r = Report::fromXml(ownSql, QStringLiteral("rader.xml"));
        r->setConnection(&db.connection());
        r->setParameter(QStringLiteral("antall"), 3);
        PageModel m = r->render();
        QCOMPARE(m.pages[0].texts(), (QStringList{"Rad 1", "Rad 2", "Rad 3"}));
        // Rich text holds its expressions' values, escaped as text.
        QString rich;
        for (const PageItem &i : m.pages[0].items)
            if (i.kind == PageItem::RichText)
                rich = i.text;
        QCOMPARE(rich, QStringLiteral("<b>Antall:</b> 3 Rad 3"));
        // A value that looks like SQL stays a value.
        r->setParameter(QStringLiteral("antall"), QStringLiteral("1; drop table ordre"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, r->render());
        r->setParameter(QStringLiteral("antall"), 2);
        QCOMPARE(r->render().pages[0].texts().size(), 2);
    }

    void boundDatasetWinsAndParametersAreNeeded()
    {
        testsupport::TestDatabase db;
        auto r = Report::fromXml(ownSql, QStringLiteral("rader.xml"));
        r->setConnection(&db.connection());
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
        r->setDataset(QStringLiteral("RADER"), &t);
        const PageModel m = r->render();
        QCOMPARE(m.pages[0].texts(), QStringList{QStringLiteral("<fra minnet>")});
        for (const PageItem &i : m.pages[0].items)
            if (i.kind == PageItem::RichText)
                QCOMPARE(i.text, QStringLiteral("<b>Antall:</b> 1 &lt;fra minnet&gt;"));
    }
};

QTEST_MAIN(tst_ReportSql)
#include "tst_reportsql.moc"
