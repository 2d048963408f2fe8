/*
 * Checks that installing the standard forms leaves a shop's own files alone, that the work order's
 * form is found under either of its names, and that the order documents render with the right
 * texts, amounts and page breaks. The rows are built in memory: shapeLike copies column names and
 * types from a table of the test database, set appends a row, and OrderData gathers six such
 * tables and binds them to a report under the names the forms use. The render tests share one
 * path: build OrderData, load a form, bind, render, then read the page texts or an exported PDF.
 */
#include "documents/StandardForms.h"
#include "orders/Formular.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {

// A table with exactly the columns of the shop database's table, so the forms are
// checked against the real schema; `extra` adds the data module's calculated fields.
void shapeLike(MemoryTable &t, Connection &db, const QString &table, const QStringList &extra = {})
{
    // Only the field descriptions of the result are wanted, so the query asks for no rows. The
    // table name goes into the SQL text itself because an identifier cannot be a bound parameter;
    // the callers pass literals.
    Query q(&db);
    q.setSql(QStringLiteral("select * from %1 limit 0").arg(table));
    q.open();
    // The names are stored in upper case, so or_id in the database becomes OR_ID, the spelling
    // used by the rows filled in below.
    for (int i = 0; i < q.fieldCount(); ++i)
        t.addField(q.field(i).name().toUpper(), q.field(i).type());
    // The extra fields are strings whatever they hold, and they must be added before open(), which
    // ends the definition of the table.
    for (const QString &e : extra)
        t.addField(e, QMetaType(QMetaType::QString));
    t.open();
}

// Appends one row per call. A column that values does not name is left as append() made it; the
// third invoice line, for one, gets no OL_RABATTPROSENT.
void set(MemoryTable &t, const QVariantMap &values)
{
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.fieldByName(it.key()).setValue(it.value());
    t.post();
}

// Needs the pdftotext program: "-" sends the text to standard output and -layout keeps label and
// amount on one line. The wait has no time limit. If the program cannot be started the result is
// empty, so the caller's text checks fail. Norwegian number format uses a no-break space and a
// true minus sign; both are turned into their plain forms so that a literal such as "4 500,00"
// matches.
QString pdfToText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QChar(0x00A0), QLatin1Char(' '))
        .replace(QChar(0x2212), QLatin1Char('-'));
}

// The named figures the print path binds ("BELOP"), here as the program would compute them
// for the lines below: 4 x 1 250 less 10 % and 4 x 25 without VAT are parts, 1.5 h labour.
void shapeBelop(MemoryTable &t)
{
    // These are constants that must agree with each other and with the order lines: 4600 + 1200 =
    // 5800, of which 100 carries no VAT, so 25 % of 5700 gives 1425 and 5800 + 1425 = 7225.
    // SUM_RABATT is 10 % of 4 x 1250 = 500. Changing a line's price means changing them here and
    // in the invoice test too.
    const QVariantMap tall{
        {"SUM_LINJER", 5800.0},   {"SumDeler", 4600.0},      {"SumArbeid", 1200.0},
        {"OR_ARBEID", 0.0},       {"OR_FRAKT", 0.0},         {"OR_RABATT", 0.0},
        {"SUM_EKS_MVA", 5800.0},  {"SUM_PLIKTIG", 5700.0},   {"SUM_FRITT", 100.0},
        {"MVASATS", 25.0},        {"SUM_MVA_BELOP", 1425.0}, {"OREAVRUNDING", 0.0},
        {"SUM_INKL_MVA", 7225.0}, {"SALDO", 7225.0},         {"OR_SUM_INKL_MVA", 7225.0},
        {"OR_SUM_OREAVR", 0.0},   {"A_BETALE", 7225.0},      {"BETALT", 0.0},
        {"KONTANT", 0.0},         {"TILBAKE", 0.0},          {"ANNET", 0.0},
        {"SUM_RABATT", 500.0}};
    // Kept apart from the figures because the map a key stands in decides its field type: double
    // above, string here.
    const QVariantMap tekst{{"ORGNR", "Org.nr. 987 654 321 MVA"},
                            {"FORETAKSREGISTER", "Foretaksregisteret"}};
    for (auto it = tall.cbegin(); it != tall.cend(); ++it)
        t.addField(it.key(), QMetaType(QMetaType::Double));
    for (auto it = tekst.cbegin(); it != tekst.cend(); ++it)
        t.addField(it.key(), QMetaType(QMetaType::QString));
    t.open();
    // The two maps are joined so that one call of set() makes one row; a call for each would give
    // two half-filled rows.
    QVariantMap alle = tall;
    alle.insert(tekst);
    set(t, alle);
}

struct OrderData
{
    // linjer gets one row per order line and betaling none; the other four get a single row each.
    MemoryTable ordre, linjer, kunde, innstill, belop, betaling;

    // The connection is used to read column layouts, not rows. The three fixed lines are added
    // whatever lines says, so 0 to 3 give the same order, while 90 adds 87 fillers with OL_ID 4 to
    // 90.
    explicit OrderData(Connection &db, int lines)
    {
        shapeLike(ordre, db, QStringLiteral("ordre"), {QStringLiteral("KID")});
        // The print path's copy of the lines carries each line's amount as printed.
        linjer.addField(QStringLiteral("OL_BELOP"), QMetaType(QMetaType::Double));
        // Must come after OL_BELOP is added, since shapeLike opens the table when it is done.
        shapeLike(linjer, db, QStringLiteral("ordrelinje"));
        // The print path binds the order's customer query, which adds the postcode and place.
        shapeLike(kunde, db, QStringLiteral("kunde"), {QStringLiteral("PostnrOgSted")});
        shapeBelop(belop);
        // The order's payments as the print path binds them: none, the order is unpaid.
        betaling.addField(QStringLiteral("BE_ID"), QMetaType(QMetaType::Int));
        betaling.addField(QStringLiteral("BF_ID"), QMetaType(QMetaType::Int));
        betaling.addField(QStringLiteral("BF_NAVN"), QMetaType(QMetaType::QString));
        betaling.addField(QStringLiteral("BE_BELOP"), QMetaType(QMetaType::Double));
        // Opened but left without rows, which agrees with BETALT 0 and A_BETALE 7225 in the
        // totals.
        betaling.open();
        shapeLike(innstill, db, QStringLiteral("innstill"));
        set(innstill, {{"IN_NAVN", "Berg Bil og Dekk AS"},
                       {"IN_ADRESSE1", "Industriveien 12"},
                       {"IN_ADRESSE2", "3050 Mjøndalen"},
                       {"IN_TELEFON", "32 87 65 43"},
                       {"IN_ORGNR", "987 654 321"},
                       {"IN_BANKKONTO", "1503.12.34567"}});
        set(kunde, {{"KU_ID", 10021},
                    {"KU_NAVN", "Kari Nordmann"},
                    {"KU_ADRESSE1", "Storgata 5"},
                    {"KU_ADRESSE2", "Postboks 77"},
                    {"KU_PO_ID", "3015"},
                    {"PostnrOgSted", "3015 DRAMMEN"}});
        set(ordre, {{"OR_ID", 5001},
                    {"OR_ORDRENUMMER", 4711},
                    {"OR_FAKTURANR", 10234},
                    {"OR_DATO", QDateTime(QDate(2026, 12, 1), QTime(9, 30))},
                    {"OR_FAKTURADATO", QDateTime(QDate(2026, 12, 2), QTime(0, 0))},
                    {"OR_FORFALLSDATO", QDateTime(QDate(2026, 12, 16), QTime(0, 0))},
                    {"OR_BILREGNR", "EL 12345"},
                    {"OR_KMSTAND", 84500},
                    {"OR_MVABEREGNES", 1},
                    {"OR_MVASATS", 25.0},
                    {"OR_OREAVRUNDING", 0.0},
                    {"OR_STATUS", 4},
                    {"OR_FRA_AV_KU_ID", 10021},
                    {"OR_FAKTFRITEKST", "Betalingsbetingelser: 14 dager netto."},
                    {"KID", "0010234000010021"}});
        // Two fixed lines, then more to fill pages: 4 x 1 250,00 -10 % and 1.5 h labour.
        set(linjer, {{"OL_ID", 1},
                     {"OL_OR_ID", 5001},
                     {"OL_VA_ID", "MI-205/55R16"},
                     {"OL_NAVN", "Michelin Alpin 6 205/55R16"},
                     {"OL_LEVERT", 4.0},
                     {"OL_BESTILT", 4.0},
                     {"OL_PRIS", 1250.0},
                     {"OL_RABATTPROSENT", 10.0},
                     {"OL_BELOP", 4500.0},
                     {"OL_MVAKODE", 1},
                     {"OL_ENHET", "stk"}});
        set(linjer, {{"OL_ID", 2},
                     {"OL_OR_ID", 5001},
                     {"OL_VA_ID", "ARB"},
                     {"OL_NAVN", "Dekkskift og avbalansering"},
                     {"OL_LEVERT", 1.5},
                     {"OL_BESTILT", 1.5},
                     {"OL_PRIS", 800.0},
                     {"OL_RABATTPROSENT", 0.0},
                     {"OL_BELOP", 1200.0},
                     {"OL_MVAKODE", 1},
                     {"OL_ENHET", "Tim"}});
        set(linjer, {{"OL_ID", 3},
                     {"OL_OR_ID", 5001},
                     {"OL_VA_ID", "MILJO"},
                     {"OL_NAVN", "Miljøavgift dekk"},
                     {"OL_LEVERT", 4.0},
                     {"OL_BESTILT", 4.0},
                     {"OL_PRIS", 25.0},
                     {"OL_BELOP", 100.0},
                     {"OL_MVAKODE", 0},
                     {"OL_ENHET", "stk"}});
        // The fillers have price 0 and no OL_BELOP, so they lengthen the document without
        // contradicting the constant totals. The last one is named after the line count, "Vare 90"
        // for 90 lines, which the page break test looks for.
        for (int i = 4; i <= lines; ++i)
            set(linjer, {{"OL_ID", i},
                         {"OL_OR_ID", 5001},
                         {"OL_VA_ID", QStringLiteral("V%1").arg(i)},
                         {"OL_NAVN", QStringLiteral("Vare %1").arg(i)},
                         {"OL_LEVERT", 1.0},
                         {"OL_BESTILT", 1.0},
                         {"OL_PRIS", 0.0},
                         {"OL_MVAKODE", 1}});
    }

    // The report receives plain pointers to the members, so this object has to live at least until
    // render() has returned. The tests declare it before the report, which makes it the later of
    // the two to be destroyed.
    void bind(Report &r)
    {
        r.setDataset(QStringLiteral("ORDRE"), &ordre);
        r.setDataset(QStringLiteral("ORDRELINJE"), &linjer);
        r.setDataset(QStringLiteral("KUNDE"), &kunde);
        r.setDataset(QStringLiteral("INNSTILL"), &innstill);
        r.setDataset(QStringLiteral("BELOP"), &belop);
        r.setDataset(QStringLiteral("BETALING"), &betaling);
    }
};

} // namespace

class tst_Forms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected texts are in Norwegian format, such as 4 500,00, so the default locale is fixed
    // here instead of being taken from the machine. QtTest runs this slot before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    // Installs twice into the same folder: the first call has to write every form, the second
    // none, even though one of the files has been replaced in between.
    void installKeepsTheShopsOwnForms()
    {
        QTemporaryDir dir;
        // Only the parent folder exists at this point, so install() has to create "Formular"
        // itself.
        const QString folder = dir.filePath(QStringLiteral("Formular"));
        const QStringList written = StandardForms::install(folder);
        QCOMPARE(written.size(), StandardForms::names().size());
        // Spelled out instead of taken from names(), so a form missing from that list is noticed.
        // The names are UTF-8 bytes and are decoded before use, which matters for the å in
        // "Påminnelse.PAA".
        for (const char *f :
             {"Faktura.FAK", "Faktura_med_giro.FAK", "Tilbud.TIL", "Arbeidsseddel.ARB",
              "Pakkseddel.PAK", "Ordrebekreftelse.ORD", "Kassekvittering.KAS",
              "Påminnelse.PAA", "Inkassovarsel.INK"})
            QVERIFY2(QFile::exists(QDir(folder).filePath(QString::fromUtf8(f))), f);
        // Opening for writing truncates the file, so the shipped form is gone and nine bytes stand
        // in its place.
        QFile own(QDir(folder).filePath(QStringLiteral("Faktura.FAK")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("<report/>");
        // Closed before the second install() so that the bytes are on disk, and so that the same
        // object can be opened again for reading.
        own.close();
        QVERIFY(StandardForms::install(folder).isEmpty());
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("<report/>"));
    }

    // The work order's job is "Arbeidsseddel" and its form "Arbeidsseddel.ARB"; a forms
    // folder that holds the form under its older name "Arbeidsordre.ARB" keeps printing
    // it, and is not given the shipped one beside it.
    void workOrderFoundByEitherName_data()
    {
        // files are the forms lying in the folder at the start, preferred is the user's own choice
        // or empty for none, and expected is the file name the lookup has to give.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("expected");
        const QString seddel = QStringLiteral("Arbeidsseddel.ARB");
        const QString ordre = QStringLiteral("Arbeidsordre.ARB");
        QTest::newRow("new name") << QStringList{seddel} << QString() << seddel;
        QTest::newRow("old name") << QStringList{ordre} << QString() << ordre;
        QTest::newRow("both") << QStringList{seddel, ordre} << QString() << seddel;
        // With an empty folder the lookup still names the newer form, so its result is a path and
        // no sign that the file exists.
        QTest::newRow("neither") << QStringList{} << QString() << seddel;
        // A choice counts only while its file is there. Here it is not, and the other name is
        // used; in the next row both files exist and the choice wins over the newer name.
        QTest::newRow("old name chosen, new one there") << QStringList{seddel} << ordre << seddel;
        QTest::newRow("old name chosen and there") << QStringList{seddel, ordre} << ordre << ordre;
        QTest::newRow("own form") << QStringList{seddel, QStringLiteral("Egen.ARB")}
                                  << QStringLiteral("Egen.ARB") << QStringLiteral("Egen.ARB");
    }
    // The lookup is checked before install() runs, because installing may add Arbeidsseddel.ARB
    // and so change the case under test.
    void workOrderFoundByEitherName()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, preferred);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The slash is part of the folder string because the paths compared below are joined by
        // plain concatenation.
        const QString folder = dir.path() + QLatin1Char('/');
        for (const QString &f : files) {
            // The file is closed by its destructor at the end of each turn, so its content is on
            // disk before the lookup.
            QFile out(folder + f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("<report/>");
        }
        TFormularListe liste;
        // The list asks for its folder through this function, so it has to be set before
        // GetFileToUse is called.
        liste.formularPath = [folder] { return folder; };
        TFormular *job = liste.Add();
        job->JobName = QStringLiteral("Arbeidsseddel");
        job->Extention = QStringLiteral("ARB");
        job->UserPreferredFileName = preferred;
        QCOMPARE(liste.GetFileToUse(QStringLiteral("Arbeidsseddel")), folder + expected);
        const QStringList written = StandardForms::install(folder);
        // The newer form may be written only if neither name was there. In the row "old name" the
        // folder holds Arbeidsordre.ARB, so the right side is false and the form must be missing
        // from the written files.
        QCOMPARE(written.contains(folder + QStringLiteral("Arbeidsseddel.ARB")),
                 !files.contains(QStringLiteral("Arbeidsseddel.ARB")) &&
                     !files.contains(QStringLiteral("Arbeidsordre.ARB")));
        QVERIFY(!written.contains(folder + QStringLiteral("Arbeidsordre.ARB")));
        for (const QString &f : files) {
            QFile in(folder + f);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), QByteArray("<report/>"));
        }
    }

    void everyFormRendersAgainstTheSchema_data()
    {
        // The rows come from names(), so a new form is rendered here without further work unless
        // its extension is filtered out. The file name is also the row's tag, which names the form
        // in a failure.
        QTest::addColumn<QString>("file");
        // The order documents; the dunning letters print the letters of a run and the
        // service checklist the points of an order's checklist, and are checked with them,
        // the purchase order with its own print.
        for (const QString &f : StandardForms::names())
            if (!f.endsWith(QLatin1String(".PAA")) && !f.endsWith(QLatin1String(".INK")) &&
                !f.endsWith(QLatin1String(".srv"), Qt::CaseInsensitive) &&
                !f.endsWith(QLatin1String(".BES")))
                QTest::newRow(qPrintable(f)) << f;
    }

    // With three lines a document has to fit on one page. "KOPI" must be missing because nothing
    // here makes that label visible; the invoice test does so in a hook.
    void everyFormRendersAgainstTheSchema()
    {
        QFETCH(QString, file);
        testsupport::TestDatabase db;
        OrderData data(db.connection(), 3);
        // The ":/" path reads the form built into the program, so no installed copy is involved.
        auto r = Report::loadFile(QStringLiteral(":/formular/") + file);
        data.bind(*r);
        const PageModel m = r->render();
        QCOMPARE(m.pageCount(), 1);
        const QString all = m.pages[0].texts().join('\n');
        QVERIFY2(all.contains(QStringLiteral("Berg Bil og Dekk AS")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("Org.nr. 987 654 321 MVA")));
        QVERIFY(all.contains(QStringLiteral("Kari Nordmann")));
        QVERIFY(all.contains(QStringLiteral("Michelin Alpin 6 205/55R16")));
        QVERIFY(!all.contains(QStringLiteral("KOPI")));
        // The value is a path prefix and not a folder: the form's file name is added after an
        // underscore, and pdftoppm adds the page number. The exit code is ignored, so a machine
        // without pdftoppm still passes.
        const QString png = qEnvironmentVariable("MOLVEX_FORM_PNG");
        if (!png.isEmpty()) { // to look at each rendered form
            QTemporaryDir dir;
            m.exportPdf(dir.filePath(QStringLiteral("f.pdf")));
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                               dir.filePath(QStringLiteral("f.pdf")),
                               png + QLatin1Char('_') + file});
        }
    }

    // Reads the text back from an exported PDF instead of the page model, so the amounts are
    // checked as they end up in the file.
    void invoiceAmountsAndPaymentDetails()
    {
        testsupport::TestDatabase db;
        OrderData data(db.connection(), 3);
        auto r = Report::loadFile(QStringLiteral(":/formular/Faktura_med_giro.FAK"));
        data.bind(*r);
        // Has to be set before render(), which calls it with the report about to be printed. The
        // label is hidden in the form itself.
        r->beforePrint = [](Report &rep) {
            rep.element(QStringLiteral("lblKopi"))->visible = true;
        };
        const PageModel m = r->render();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("Faktura_10234.pdf"));
        m.exportPdf(pdf);
        const QString text = pdfToText(pdf);
        // 4 x 1 250 less 10 % = 4 500; 1.5 x 800 = 1 200; 4 x 25 = 100 without VAT.
        for (const QString &s : {QStringLiteral("FAKTURA"),
                                 QStringLiteral("KOPI"),
                                 QStringLiteral("4 500,00"),
                                 QStringLiteral("1 200,00"),
                                 QStringLiteral("Sum eks. MVA"),
                                 QStringLiteral("5 800,00"),
                                 QStringLiteral("Grunnlag MVA 25 %"),
                                 QStringLiteral("5 700,00"),
                                 QStringLiteral("MVA 25 %"),
                                 QStringLiteral("1 425,00"),
                                 QStringLiteral("Grunnlag uten MVA"),
                                 QStringLiteral("100,00"),
                                 QStringLiteral("Å betale"),
                                 QStringLiteral("7 225,00"),
                                 QStringLiteral("16.12.2026"),
                                 QStringLiteral("0010234000010021"),
                                 QStringLiteral("1503.12.34567"),
                                 QStringLiteral("EL 12345"),
                                 QStringLiteral("10234"),
                                 QStringLiteral("Side 1")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" in\n") + text));
        // The search above would also accept a mark printed twice, so the number is checked
        // separately.
        QCOMPARE(text.count(QStringLiteral("KOPI")), 1);
        const QString png = qEnvironmentVariable("MOLVEX_FORM_PNG");
        if (!png.isEmpty()) // to look at the rendered invoice
            QProcess::execute(
                QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), pdf, png});
    }

    void longInvoiceBreaksPagesWithTotalsOnTheLast()
    {
        testsupport::TestDatabase db;
        OrderData data(db.connection(), 90);
        auto r = Report::loadFile(QStringLiteral(":/formular/Faktura_med_giro.FAK"));
        data.bind(*r);
        const PageModel m = r->render();
        // The exact number of pages is left open, so small changes of layout do not break the
        // test.
        QVERIFY(m.pageCount() >= 2);
        for (int p = 0; p < m.pageCount(); ++p) {
            // This is a list of separate texts, so contains() compares whole entries: "Side 1"
            // does not match "Side 10".
            const QStringList t = m.pages[p].texts();
            QVERIFY(t.contains(QStringLiteral("Side %1").arg(p + 1)));
            // Comparing the two truth values checks both directions: the total has to be on the
            // last page and must be missing from the earlier ones.
            QCOMPARE(t.contains(QStringLiteral("Å betale")), p == m.pageCount() - 1);
            // The last order line has to share the page with the totals; a final page holding
            // totals alone would fail here.
            QCOMPARE(t.contains(QStringLiteral("Vare 90")), p == m.pageCount() - 1);
        }
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it or the program would not link.
QTEST_MAIN(tst_Forms)
#include "tst_forms.moc"
