/*
 * Builds small in-memory tables, binds them to report forms written as XML, renders them to pages
 * and compares the resulting texts with what a Norwegian user should read. The path is mostly the
 * same: fill a MemoryTable, parse the form with Report::fromXml, bind the table with setDataset,
 * then call render and look through the returned PageModel. Formats, hooks and visibility are set
 * on the report between parsing and rendering. The larger tests share one grouped form and one
 * fill helper, so their expected sums follow from the row count alone. Refused input is tested
 * through the Error that parsing, rendering or loading throws.
 */
#include "platform/data/memorytable.h"
#include "platform/errors.h"
#include "platform/report/report.h"

#include <QDate>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {

// Three groups of customers with ten lines each, enough rows to fill several pages.
const char *groupedReport = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<report name="Salg" title="Salg per kunde" detail="LINJER" font="Arial" size="10" margins="15,12,15,12">
  <band type="title" name="qrbTitle" height="12">
    <label name="qrlblTitle" x="0" y="0" w="120" h="8" size="16" bold="1">Salg per kunde</label>
    <label name="lblKopi" x="150" y="0" w="30" h="8" size="16" bold="1" visible="0">KOPI</label>
  </band>
  <band type="pageheader" name="qrbPageHeader" height="6">
    <label name="lblHode" x="0" y="0" w="80" h="5">Salgsliste</label>
  </band>
  <band type="columnheader" height="6">
    <label x="0" y="0" w="40" h="5" bold="1">Kunde</label>
    <label x="120" y="0" w="60" h="5" bold="1" align="right">Beløp</label>
  </band>
  <group name="grpKunde" expr="KUNDE">
    <band type="groupheader" height="7">
      <expr name="gKunde" x="0" y="0" w="100" h="6" bold="1" expr="'Kunde: ' &amp; KUNDE"/>
    </band>
    <band type="detail" height="6">
      <field name="fTekst" x="5" y="0" w="100" h="5" expr="TEKST"/>
      <field name="fBelop" x="120" y="0" w="60" h="5" align="right" expr="LINJER.BELOP" format="#,##0.00"/>
    </band>
    <band type="groupfooter" height="7">
      <expr name="gSum" x="0" y="0" w="180" h="6" align="right" bold="1"
            expr="'Sum ' &amp; KUNDE &amp; ': ' &amp; FORMAT(SUM(BELOP), '0.00') &amp; ' (' &amp; STR(COUNT()) &amp; ' linjer)'"/>
    </band>
  </group>
  <band type="summary" height="8">
    <expr name="sTotal" x="0" y="0" w="180" h="6" align="right" bold="1" expr="'Totalt: ' &amp; FORMAT(SUM(BELOP), '0.00')"/>
  </band>
  <band type="pagefooter" height="6">
    <pagenumber name="qrsysSidenr" x="80" y="0" w="30" h="5" align="center" prefix="Side "/>
  </band>
</report>
)xml";

// Defines the three fields the grouped form reads, opens the table and adds the rows group by
// group, so equal KUNDE values lie next to each other as the grouping needs. Row i has the amount
// i * 10.5, so a group of n rows sums to 10.5 * n * (n + 1) / 2. With zero groups the table is
// open and has its fields but no rows.
void fill(MemoryTable &t, int groups, int perGroup)
{
    t.addField(QStringLiteral("KUNDE"), QMetaType(QMetaType::QString));
    t.addField(QStringLiteral("TEKST"), QMetaType(QMetaType::QString));
    t.addField(QStringLiteral("BELOP"), QMetaType(QMetaType::Double));
    t.open();
    for (int g = 0; g < groups; ++g)
        for (int i = 1; i <= perGroup; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("KUNDE")).setValue(QStringLiteral("K%1").arg(g + 1));
            t.fieldByName(QStringLiteral("TEKST"))
                .setValue(QStringLiteral("Linje %1-%2").arg(g + 1).arg(i));
            t.fieldByName(QStringLiteral("BELOP")).setValue(double(i) * 10.5);
            t.post();
        }
}

// Gives the text of one page, counted from 1, by running pdftotext with the same first and last
// page and "-" to write to standard output. If the tool can't be started the result is empty, and
// a search for any text in it fails.
QString pdfText(const QString &pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // -1 waits without a time limit; the default limit of 30 seconds could cut off a slow run.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from the "Pages:" line that pdfinfo prints. Without such a line, as when
// the tool is not installed, the result is -1, which no rendered page count can equal.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(-1);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Brings printed numbers and extracted PDF text to one plain form, so expected values can be typed
// with ordinary spaces and hyphens. Runs of spaces and line breaks also become one space, which
// undoes the column padding of pdftotext.
QString squeeze(QString s)
{
    // Norwegian numbers group with a no-break space and sign with a true minus.
    return s.replace(QChar(0x00A0), QLatin1Char(' '))
        .replace(QChar(0x2212), QLatin1Char('-'))
        .simplified();
}

// Finds the first page that holds the text as one whole item, not as part of a longer one. The
// result counts from 1, so 0 can mean not found; subtract 1 before using it as an index into
// pages.
int pageOf(const PageModel &m, const QString &text)
{
    for (int p = 0; p < m.pageCount(); ++p)
        if (m.pages[p].texts().contains(text))
            return p + 1;
    return 0;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class tst_Report : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The expected texts have decimal commas and Norwegian grouping,
    // so without this default they would depend on the machine's own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    void groupsAndSummaryOnTheirPages()
    {
        MemoryTable t;
        // The groups take 3 * (7 + 30 * 6 + 7) = 582 mm and the summary 8 more, so 590 mm of bands
        // can't fit on two pages of 273 mm. Fewer rows could leave the page break checks with
        // nothing to test.
        fill(t, 3, 30);
        auto r = Report::fromXml(groupedReport, QStringLiteral("salg.xml"));
        // The form says LINJER and the table is bound in lower case, so the checks below also need
        // dataset names to match regardless of case.
        r->setDataset(QStringLiteral("linjer"), &t);
        const PageModel m = r->render();
        // 90 rows of 6 mm with headers on 273 mm pages: three pages at least.
        QVERIFY(m.pageCount() >= 3);
        // The title band belongs to the first page only; the loop further down checks that its
        // text is on none of the others.
        QCOMPARE(pageOf(m, QStringLiteral("Salg per kunde")), 1);
        QCOMPARE(pageOf(m, QStringLiteral("Kunde: K1")), 1);
        // sum of 10.5 * (1..30) = 4882.5 per customer
        const QString sum1 = QStringLiteral("Sum K1: 4882,50 (30 linjer)");
        const QString sum3 = QStringLiteral("Sum K3: 4882,50 (30 linjer)");
        QVERIFY(pageOf(m, sum1) > 0);
        // The sum of the first group may share a page with the next group's header or come on an
        // earlier page, but never on a later one.
        QVERIFY(pageOf(m, sum1) < pageOf(m, QStringLiteral("Kunde: K2")) ||
                pageOf(m, sum1) == pageOf(m, QStringLiteral("Kunde: K2")));
        // 3 * 4882.5 = 14647.5. The total must cover all groups, not just the last, and stand on
        // the last page together with the last group's sum.
        QCOMPARE(pageOf(m, QStringLiteral("Totalt: 14647,50")), m.pageCount());
        QCOMPARE(pageOf(m, sum3), m.pageCount());
        // Footer sums come before the next group's header on the same page.
        const int p2 = pageOf(m, QStringLiteral("Kunde: K2")) - 1;
        const QStringList texts2 = m.pages[p2].texts();
        // The order can only be compared when a page break hasn't parted the two texts; texts() is
        // expected to list them in print order.
        if (texts2.contains(sum1))
            QVERIFY(texts2.indexOf(sum1) < texts2.indexOf(QStringLiteral("Kunde: K2")));
        for (int p = 0; p < m.pageCount(); ++p) {
            // The page number is the prefix "Side " plus a count from 1, so index 0 must carry
            // "Side 1".
            QVERIFY(m.pages[p].texts().contains(QStringLiteral("Side %1").arg(p + 1)));
            QVERIFY(m.pages[p].texts().contains(QStringLiteral("Salgsliste")));
            QCOMPARE(m.pages[p].texts().count(QStringLiteral("Salg per kunde")), p == 0 ? 1 : 0);
        }
        // The last row of each group is on a page before or with its footer.
        QVERIFY(pageOf(m, QStringLiteral("Linje 1-30")) <= pageOf(m, sum1));
        QCOMPARE(pageOf(m, QStringLiteral("314,00")) > 0, false); // 31 * 10.5 never occurs
        // 315,00 is the amount of row 30 in a group, 30 * 10.5, so this shows that the last detail
        // row was printed and formatted.
        QCOMPARE(pageOf(m, QStringLiteral("315,00")) > 0, true);
        // Nothing of the page overlaps the footer: every detail item ends above it.
        for (const Page &pg : m.pages)
            for (const PageItem &it : pg.items)
                if (it.element == QLatin1String("fTekst"))
                    QVERIFY(it.rect.bottom() <= 297 - 12 - 6 + 0.001);
    }

    // Exports one rendered model in two ways, to PDF and to the saved-report format, and compares
    // both with that same model, so a difference comes from the export and not from a second
    // rendering.
    void pdfHasTheSamePages()
    {
        MemoryTable t;
        fill(t, 3, 30);
        auto r = Report::fromXml(groupedReport, QStringLiteral("salg.xml"));
        r->setDataset(QStringLiteral("LINJER"), &t);
        const PageModel m = r->render();
        // The directory and the files in it are removed when this object goes out of scope, so it
        // has to outlive the reading of both files.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("salg.pdf"));
        m.exportPdf(pdf);
        QCOMPARE(pdfPages(pdf), m.pageCount());
        for (int p = 0; p < m.pageCount(); ++p) {
            // Both sides go through squeeze, since the model has no-break spaces and true minus
            // signs while the extracted text is padded with spaces to keep its columns.
            const QString text = squeeze(pdfText(pdf, p + 1));
            for (const QString &s : m.pages[p].texts())
                QVERIFY2(text.contains(squeeze(s)),
                         qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(s)));
        }
        // The saved-report format gives back the same pages.
        const QString saved = dir.filePath(QStringLiteral("salg.mvr"));
        m.save(saved);
        const PageModel back = PageModel::load(saved);
        QCOMPARE(back.pageCount(), m.pageCount());
        for (int p = 0; p < m.pageCount(); ++p)
            QCOMPARE(back.pages[p].texts(), m.pages[p].texts());
        // Page ranges count from 1 and include both ends: 2 to 3 gives two pages, and the first of
        // them is m.pages[1]. This needs a report of at least three pages, which the 90 rows give.
        const PageModel two = m.range(2, 3);
        QCOMPARE(two.pageCount(), 2);
        QCOMPARE(two.pages[0].texts(), m.pages[1].texts());
    }

    // Switches a label in the title band on and off from the beforePrint hook and counts how often
    // it is printed over all pages.
    void reprintCarriesKopiOnce()
    {
        MemoryTable t;
        fill(t, 2, 40);
        auto r = Report::fromXml(groupedReport, QStringLiteral("salg.xml"));
        r->setDataset(QStringLiteral("LINJER"), &t);
        bool reprint = false;
        // The hook holds reprint by reference and sets the label on every print, both on and off,
        // so the value at the time of render decides. The variable must live as long as the report
        // is rendered.
        r->beforePrint = [&](Report &rep) {
            rep.element(QStringLiteral("lblKopi"))->visible = reprint;
        };
        auto count = [](const PageModel &m) {
            int n = 0;
            for (const Page &p : m.pages)
                n += int(p.texts().count(QStringLiteral("KOPI")));
            return n;
        };
        QCOMPARE(count(r->render()), 0);
        reprint = true;
        const PageModel m = r->render();
        QVERIFY(m.pageCount() > 1);
        // The form has several pages but the label sits in the title band, so the copy mark comes
        // once and on page 1.
        QCOMPARE(count(m), 1);
        QCOMPARE(pageOf(m, QStringLiteral("KOPI")), 1);
        // Rendering again gives the same: no state is carried from one print to the next.
        QCOMPARE(count(r->render()), 1);
        // 40 rows sum to 10.5 * 820 = 8610 per customer, and two customers give 17220. A sum
        // carried over from the earlier prints would make this larger.
        QCOMPARE(pageOf(r->render(), QStringLiteral("Totalt: 17220,00")), m.pageCount());
    }

    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("floatFormat");
        QTest::addColumn<QString>("expected");
        // The real output has no-break spaces between the digit groups; the test passes it through
        // squeeze, so ordinary spaces are expected here.
        QTest::newRow("amount grouped") << QVariant(1234567.5) << "#,##0.00"
                                        << ""
                                        << "1 234 567,50";
        QTest::newRow("amount rounded") << QVariant(10.005) << "0.00"
                                        << ""
                                        << "10,01";
        QTest::newRow("negative") << QVariant(-42.0) << "0.00"
                                  << ""
                                  << "-42,00";
        QTest::newRow("report float format") << QVariant(3.5) << ""
                                             << "0.000"
                                             << "3,500";
        // With both formats given, the field's own wins: 3.5 becomes 3,5 and not 3,500.
        QTest::newRow("own format wins") << QVariant(3.5) << "0.0"
                                         << "0.000"
                                         << "3,5";
        QTest::newRow("date") << QVariant(QDate(2026, 3, 7)) << "dd.mm.yyyy"
                              << ""
                              << "07.03.2026";
        // In these patterns mm is the month and nn the minutes, so 14:05 in March needs hh:nn for
        // the time and mm for the 03.
        QTest::newRow("date-time")
            << QVariant(QDateTime(QDate(2026, 3, 7), QTime(14, 5))) << "dd.mm.yy hh:nn"
            << ""
            << "07.03.26 14:05";
        // A null amount prints as nothing, not as 0,00, even though the field has a number format.
        QTest::newRow("null amount") << QVariant() << "0.00"
                                     << ""
                                     << "";
    }

    void displayFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, floatFormat);
        QFETCH(QString, expected);
        MemoryTable t;
        // Date values keep their own type for the column. The rest use Double, which also gives
        // the null row a real column type, since an empty QVariant has none to offer.
        const bool isDate =
            value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
        t.addField(QStringLiteral("V"), isDate ? value.metaType() : QMetaType(QMetaType::Double));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("V")).setValue(value);
        t.post();
        // Both formats are put in by one arg call, so a percent sign in the first could not be
        // taken for the place of the second.
        const QByteArray xml =
            QStringLiteral(
                "<report detail='T' floatFormat='%1'><band type='detail' height='6'>"
                "<field name='f' x='0' y='0' w='50' h='5' expr='V' format='%2'/></band></report>")
                .arg(floatFormat, format)
                .toUtf8();
        auto r = Report::fromXml(xml, QStringLiteral("t.xml"));
        r->setDataset(QStringLiteral("T"), &t);
        const PageModel m = r->render();
        QString got;
        for (const PageItem &i : m.pages[0].items)
            if (i.element == QLatin1String("f"))
                got = i.text;
        QCOMPARE(squeeze(got), expected);
    }

    // A form's numeric expression: a float takes the report's float format, an integer
    // (an invoice number, a count) prints as the integer it is, unless the report asks
    // for the float format on integers too (the design-time reports).
    void integerExpressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("onIntegers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invoice number") << "T.NR" << false << "10234";
        // Arithmetic on integers alone stays an integer, so the result gets no decimals although
        // the report has a float format.
        QTest::newRow("negative integer") << "0 - T.NR" << false << "-10234";
        QTest::newRow("integer arithmetic") << "T.NR + 1" << false << "10235";
        QTest::newRow("count") << "COUNT()" << false << "1";
        QTest::newRow("float") << "T.BELOP" << false << "12,50";
        // The type decides and not the value: 12.5 * 2 is exactly 25 but is still a float, and so
        // prints as 25,00.
        QTest::newRow("whole float") << "T.BELOP * 2" << false << "25,00";
        // ROUND to no decimals turns 12.5 into 13, away from zero, and the result remains a float
        // with the report's two decimals.
        QTest::newRow("rounded float") << "ROUND(T.BELOP, 0)" << false << "13,00";
        // The test looks for this row's name to add a format of its own to the element; with the
        // name changed, the plain 10234 would be printed.
        QTest::newRow("own format") << "T.NR" << false << "10 234,0";
        QTest::newRow("design-time report") << "T.NR" << true << "10234,00";
        QTest::newRow("design-time count") << "COUNT()" << true << "1,00";
    }
    void integerExpressions()
    {
        QFETCH(QString, expr);
        QFETCH(bool, onIntegers);
        QFETCH(QString, expected);
        MemoryTable t;
        t.addField(QStringLiteral("NR"), QMetaType(QMetaType::Int));
        t.addField(QStringLiteral("BELOP"), QMetaType(QMetaType::Double));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("NR")).setValue(10234);
        t.fieldByName(QStringLiteral("BELOP")).setValue(12.5);
        t.post();
        const QString format =
            QLatin1String(QTest::currentDataTag()) == QLatin1String("own format")
                ? QStringLiteral(" format='#,##0.0'")
                : QString();
        // COUNT goes in the summary band and the other expressions in the detail band. The band
        // not used is left empty, so one element named e is printed, and the single row makes the
        // count 1.
        const bool summary = expr.startsWith(QLatin1String("COUNT"));
        const QByteArray xml =
            QStringLiteral("<report detail='T'><band type='detail' height='6'>%1</band>"
                           "<band type='summary' height='6'>%2</band></report>")
                .arg(summary ? QString()
                             : QStringLiteral("<expr name='e' expr='%1'%2/>").arg(expr, format),
                     summary ? QStringLiteral("<expr name='e' expr='%1'/>").arg(expr)
                             : QString())
                .toUtf8();
        auto r = Report::fromXml(xml, QStringLiteral("t.FAK"));
        r->setDataset(QStringLiteral("T"), &t);
        // Formats can be set on the report after parsing, as long as it is before render.
        r->floatFormat = QStringLiteral("0.00");
        r->floatFormatOnIntegers = onIntegers;
        QString got;
        const PageModel m = r->render();
        for (const PageItem &i : m.pages[0].items)
            if (i.element == QLatin1String("e"))
                got = i.text;
        QCOMPARE(squeeze(got), expected);
    }

    // Float and date-time fields follow the report's formats; integer fields keep theirs,
    // and on a design-time report a numeric expression gets the float format too.
    void formatsFollowFieldTypes()
    {
        MemoryTable t;
        t.addField(QStringLiteral("F"), QMetaType(QMetaType::Double));
        // This integer has a display format of its own, so it must print as 7,0 in both rounds
        // below, whatever the report's float format is.
        t.addField(QStringLiteral("I"), QMetaType(QMetaType::Int))
            .setDisplayFormat(QStringLiteral("0.0"));
        t.addField(QStringLiteral("D"), QMetaType(QMetaType::QDateTime));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("F")).setValue(2.0);
        t.fieldByName(QStringLiteral("I")).setValue(7);
        t.fieldByName(QStringLiteral("D")).setValue(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
        t.post();
        auto r = Report::fromXml("<report detail='T'><band type='detail' height='6'>"
                                 "<field name='f' expr='F'/><field name='i' expr='I'/>"
                                 "<field name='d' expr='D'/><expr name='n' expr='COUNT() + 1'/>"
                                 "</band><band type='summary' height='6'><expr name='c' "
                                 "expr='COUNT()'/></band></report>",
                                 QStringLiteral("t.xml"));
        r->setDataset(QStringLiteral("T"), &t);
        // Renders anew on each call and collects the texts by element name. A name printed more
        // than once would keep its last text; with one row each element comes once.
        auto texts = [&] {
            QMap<QString, QString> out;
            for (const Page &p : r->render().pages)
                for (const PageItem &i : p.items)
                    out[i.element] = i.text;
            return out;
        };
        r->floatFormat = QStringLiteral("0.00");
        r->dateFormat = QStringLiteral("dd.mm.yyyy");
        r->floatFormatOnIntegers = true;
        auto a = texts();
        QCOMPARE(a["f"], QStringLiteral("2,00"));
        QCOMPARE(a["i"], QStringLiteral("7,0"));
        QCOMPARE(a["d"], QStringLiteral("02.01.2026"));
        QCOMPARE(a["c"], QStringLiteral("1,00"));
        // A change of the formats shows in the next print.
        r->floatFormat = QStringLiteral("0.0");
        r->dateFormat = QStringLiteral("yyyy-mm-dd hh:nn");
        a = texts();
        QCOMPARE(a["f"], QStringLiteral("2,0"));
        QCOMPARE(a["i"], QStringLiteral("7,0"));
        QCOMPARE(a["d"], QStringLiteral("2026-01-02 03:04"));
    }

    // Each row pairs an expression with a part of the message it must give, so a refusal for the
    // wrong reason also fails the test.
    void expressionsThatAreRefused_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("why");
        // The expression language has no statements: the first word is read as a field name, and
        // it is refused because the dataset has no such field.
        QTest::newRow("sql") << "DELETE FROM ORDRE"
                             << "feltet «DELETE» finnes ikke";
        // V is a real field here, so the refusal comes at the semicolon and not at the name before
        // it.
        QTest::newRow("statement list") << "V; DROP TABLE ORDRE"
                                        << "uventet tegn «;»";
        QTest::newRow("script call") << "system('rm -rf /')"
                                     << "funksjonen «system» er ikke tillatt";
        QTest::newRow("exec") << "EXEC('x')"
                              << "funksjonen «EXEC» er ikke tillatt";
        QTest::newRow("assignment") << "V := 1"
                                    << "uventet tegn «:»";
        QTest::newRow("shell") << "`ls`"
                               << "uventet tegn «`»";
        QTest::newRow("unknown field") << "PASSORD"
                                       << "feltet «PASSORD» finnes ikke i datasettet «T»";
        // A field of another dataset can be named only if that dataset is bound to the report, and
        // here only T is.
        QTest::newRow("other dataset") << "INNSTILL.IN_PASSWORD"
                                       << "datasettet «INNSTILL» finnes ikke";
        QTest::newRow("open string") << "'abc"
                                     << "anførselstegn";
        QTest::newRow("nested sum") << "SUM(SUM(V))"
                                    << "en sum kan ikke stå inne i en annen";
        QTest::newRow("arity") << "IF(V)"
                               << "feil antall argumenter til IF";
    }

    void expressionsThatAreRefused()
    {
        QFETCH(QString, expr);
        QFETCH(QString, why);
        MemoryTable t;
        t.addField(QStringLiteral("V"), QMetaType(QMetaType::Double));
        // The table stays empty, so the refusal must come without any data row to print.
        t.open();
        // toHtmlEscaped turns <, >, & and double quotes into entities but leaves single quotes
        // alone, so the attribute has to be in double quotes for string literals such as 'x' to
        // pass.
        QString xml = QStringLiteral("<report detail='T'><band type='detail' height='6'><expr "
                                     "name='x' expr=\"%1\"/></band></report>")
                          .arg(expr.toHtmlEscaped());
        // Parsing stands outside the try block: a bad expression must get through fromXml as plain
        // attribute text and be refused by render.
        auto r = Report::fromXml(xml.toUtf8(), QStringLiteral("t.xml"));
        r->setDataset(QStringLiteral("T"), &t);
        try {
            r->render();
            QFAIL("the expression was accepted");
        } catch (const Error &e) {
            // The message has to quote the expression as it was written, without the XML escapes,
            // so that the user can find it in the form.
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Uttrykket «%1» i rapporten kan ikke brukes: ").arg(expr)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        }
    }

    void expressionsThatWork_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // V is 11 in the one row of the test: 11 * 2 + 1 = 23. The next row needs the parentheses,
        // (11 + 1) * 2 = 24, as 11 + 1 * 2 would be 13.
        QTest::newRow("arithmetic") << "V * 2 + 1"
                                    << "23";
        QTest::newRow("precedence") << "(V + 1) * 2"
                                    << "24";
        QTest::newRow("if") << "IF(V > 10, 'stor', 'liten')"
                            << "stor";
        QTest::newRow("logic") << "IF(NOT (V = 11) OR V < 0, 'a', 'b')"
                               << "b";
        // COPY counts characters from 1 and takes a length: from position 2 of Molvex, three
        // characters give olv.
        QTest::newRow("text") << "UPPER(TRIM('  ab ')) & COPY('Molvex', 2, 3)"
                              << "ABolv";
        QTest::newRow("null coalesce") << "ISNULL(N, 'tom')"
                                       << "tom";
        // Division by zero gives an empty text; it does not stop the report with an error.
        QTest::newRow("division by zero") << "V / 0"
                                          << "";
        QTest::newRow("round") << "FORMAT(ROUND(2.345, 2), '0.00')"
                               << "2,35";
    }

    void expressionsThatWork()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        MemoryTable t;
        t.addField(QStringLiteral("V"), QMetaType(QMetaType::Int));
        t.addField(QStringLiteral("N"), QMetaType(QMetaType::QString));
        t.open();
        t.append();
        // Only V gets a value. N is left null, which is what the ISNULL row needs.
        t.fieldByName(QStringLiteral("V")).setValue(11);
        t.post();
        const QString xml =
            QStringLiteral("<report detail='T'><band type='detail' height='6'><expr name='x' "
                           "expr=\"%1\"/></band></report>")
                .arg(expr.toHtmlEscaped());
        auto r = Report::fromXml(xml.toUtf8(), QStringLiteral("t.xml"));
        r->setDataset(QStringLiteral("T"), &t);
        const PageModel m = r->render();
        QCOMPARE(m.pages[0].items.value(0).text, expected);
    }

    void missingFormIsNamed()
    {
        QTemporaryDir dir;
        try {
            // The folder is new and empty, so the form can't be found. The message must give the
            // full path, built from the folder, the name and the extension.
            loadForm(dir.path(), QStringLiteral("Faktura"), QStringLiteral("FAK"));
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Finner ikke formularet «%1».")
                                      .arg(dir.filePath(QStringLiteral("Faktura.FAK"))));
        }
        // A name cannot lead out of the form folder.
        QVERIFY_THROWS_EXCEPTION(
            Error, loadForm(dir.path(), QStringLiteral("../x"), QStringLiteral("FAK")));
    }

    void malformedFormIsNamed()
    {
        try {
            // The XML comes from the literal; the path is the name by which the error refers to
            // the form. An unknown band type is refused during parsing, before anything is
            // rendered.
            Report::fromXml("<report><band type='bogus'/></report>", QStringLiteral("/x/Feil.FAK"));
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("«/x/Feil.FAK»")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("ukjent båndtype «bogus»")));
        }
        // Own SQL may only read.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 Report::fromXml("<report><dataset name='X'><sql>SELECT 1; DELETE "
                                                 "FROM ordre</sql></dataset></report>",
                                                 QStringLiteral("x")));
        // The SQL above begins with SELECT and is refused for the statement after the semicolon;
        // this one is a single statement and is refused as well, so both cases have to be covered.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 Report::fromXml("<report><dataset name='X'><sql>UPDATE ordre SET "
                                                 "or_id = 1</sql></dataset></report>",
                                                 QStringLiteral("x")));
        // Pictures only from the form folder.
        QVERIFY_THROWS_EXCEPTION(
            Error,
            Report::fromXml("<report><band type='title'><image src='/etc/passwd'/></band></report>",
                            QStringLiteral("x")));
    }

    void emptyDatasetStillPrints()
    {
        MemoryTable t;
        // The fields exist though there are no rows, so the expressions of the form can still be
        // resolved.
        fill(t, 0, 0);
        auto r = Report::fromXml(groupedReport, QStringLiteral("salg.xml"));
        r->setDataset(QStringLiteral("LINJER"), &t);
        const PageModel m = r->render();
        QCOMPARE(m.pageCount(), 1);
        // The sum over no rows is a formatted zero, not a blank, and the summary band still
        // prints.
        QVERIFY(m.pages[0].texts().contains(QStringLiteral("Totalt: 0,00")));
        // Joining the texts makes this a search for part of a text, so it catches a group footer
        // for any customer.
        QVERIFY(!m.pages[0].texts().join(' ').contains(QStringLiteral("Sum ")));
    }

    // A summary band over a dataset of its own prints once per row of it, in order, with
    // its condition asked of each row; no rows, no band. The dataset keeps its place.
    void summaryBandPerRow_data()
    {
        // Each input is a name and an amount with a decimal point, divided at the first space; the
        // expected texts have the decimal comma of the print.
        QTest::addColumn<QStringList>("rader");
        QTest::addColumn<QStringList>("trykt");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{QStringLiteral("Bankkort 451.25")}
                             << QStringList{QStringLiteral("Bankkort 451,25")};
        QTest::newRow("several, one left out")
            << QStringList{QStringLiteral("Visa 100.1"), QStringLiteral("Kontant 200"),
                           QStringLiteral("Instabank 151.15")}
            << QStringList{QStringLiteral("Visa 100,10"), QStringLiteral("Instabank 151,15")};
    }
    void summaryBandPerRow()
    {
        QFETCH(QStringList, rader);
        QFETCH(QStringList, trykt);
        MemoryTable linjer, bet;
        fill(linjer, 1, 2);
        bet.addField(QStringLiteral("NAVN"), QMetaType(QMetaType::QString));
        bet.addField(QStringLiteral("BELOP"), QMetaType(QMetaType::Double));
        bet.open();
        for (const QString &r : std::as_const(rader)) {
            bet.append();
            bet.fieldByName(QStringLiteral("NAVN")).setValue(r.section(QLatin1Char(' '), 0, 0));
            bet.fieldByName(QStringLiteral("BELOP")).setValue(r.section(QLatin1Char(' '), 1).toDouble());
            bet.post();
        }
        // Puts the cursor on the last row before printing. The band goes through the whole table,
        // and the check after render wants the cursor back on this row.
        if (!rader.isEmpty())
            bet.last();
        // Two summary bands follow each other: one repeated over BET and filtered by printWhen,
        // then a plain one that prints once. Slutt must therefore come last, also when BET has no
        // rows.
        auto r = Report::fromXml(R"xml(<report detail="LINJER">
  <band type="detail" height="5"><field x="0" y="0" w="50" h="5" expr="TEKST"/></band>
  <band type="summary" height="5" dataset="BET" printWhen="BET.NAVN &lt;&gt; 'Kontant'">
    <expr x="0" y="0" w="80" h="5" expr="BET.NAVN &amp; ' ' &amp; FORMAT(BET.BELOP, '0.00')"/>
  </band>
  <band type="summary" height="5"><label x="0" y="0" w="50" h="5">Slutt</label></band>
</report>)xml",
                                 QStringLiteral("kvittering.xml"));
        r->setDataset(QStringLiteral("LINJER"), &linjer);
        r->setDataset(QStringLiteral("BET"), &bet);
        const PageModel m = r->render();
        QCOMPARE(m.pageCount(), 1);
        const QStringList tekster = m.pages[0].texts();
        QStringList betalt;
        // Takes away the detail rows and the closing label, so only the texts of the repeated band
        // are left, in print order.
        for (const QString &t : tekster)
            if (t != QStringLiteral("Slutt") && !t.startsWith(QStringLiteral("Linje")))
                betalt << t;
        QCOMPARE(betalt, trykt);
        QCOMPARE(tekster.last(), QStringLiteral("Slutt"));
        if (!rader.isEmpty())
            QCOMPARE(bet.fieldByName(QStringLiteral("NAVN")).value().toString(),
                     rader.last().section(QLatin1Char(' '), 0, 0));
        // A band over a dataset that is not bound is named.
        auto feil = Report::fromXml(
            "<report><band type='summary' dataset='MANGLER'><label>x</label></band></report>",
            QStringLiteral("x.xml"));
        // Datasets are bound after parsing, so a missing one can't be reported until render.
        QVERIFY_THROWS_EXCEPTION(Error, feil->render());
    }

    void bandSwitchedOff()
    {
        MemoryTable t;
        fill(t, 2, 3);
        auto r = Report::fromXml(groupedReport, QStringLiteral("salg.xml"));
        r->setDataset(QStringLiteral("LINJER"), &t);
        // Visibility is set on the parsed band before printing. The header text must then be
        // missing from every page, which pageOf shows with 0.
        r->band(QStringLiteral("qrbPageHeader"))->visible = false;
        const PageModel m = r->render();
        QCOMPARE(pageOf(m, QStringLiteral("Salgsliste")), 0);
    }
};

// Generates the main function that runs the tests. The moc include is needed because a class with
// Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_Report)
#include "tst_report.moc"
