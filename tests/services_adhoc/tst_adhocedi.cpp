/*
 * Runs the Michelin file exchange of AdHocEdi without starting a client. A fresh temporary folder
 * with settings files is made before each test; a Klient then records the command line, and its
 * callback writes the answer file at the moment the real client would have begun. The tests
 * compare the request file, the recorded start, the returned message and the pauses asked for. The
 * last ones pass answer lines straight to the functions that turn them into tables, error texts
 * and order numbers.
 */
#include "platform/pause.h"
#include "recordinglauncher.h"
#include "services/AdHocEdi.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Decodes the literal as UTF-8, so letters such as Å and ø come out whole.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Table cells are parted by tabs and rows end in a lone carriage return, without a line feed.
const QString Tab = QStringLiteral("\t");
const QString Cr = QStringLiteral("\r");
const QString IkkeLevert = T("Denne varen kan ikke leveres, eller bestilles elektronisk!!!");

// Makes the parent folders first, as the export files may lie in folders that do not exist yet.
// The default mode replaces the content, Append adds to it, and line ends are written as given. A
// failing QVERIFY leaves just this helper: the test is marked failed, but its next line still
// runs.
void skriv(const QString &fil, const QByteArray &innhold,
           QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(fil).absolutePath());
    QFile f(fil);
    QVERIFY(f.open(mode));
    f.write(innhold);
}

// A missing file reads as an empty array, so a comparison with expected content fails in the
// normal way.
QByteArray les(const QString &fil)
{
    QFile f(fil);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An inquiry answer line: item, the three deliveries, the description and the reason.
QString svarlinje(const QString &item, const QString &q1, const QString &d1, const QString &q2,
                  const QString &q3, const QString &beskrivelse, const QString &grunn = QString(),
                  const QString &grunn2 = QString())
{
    // Seventeen fields, index 0 to 16; those not set stay empty but keep their semicolons. The
    // dates of the second and third delivery are fixed, which is why the tables below show
    // 09.05.2024 and 16.05.2024.
    QStringList f(17);
    f[2] = item;
    f[7] = q1;
    f[8] = d1;
    f[9] = q2;
    f[10] = QStringLiteral("20240509");
    f[11] = q3;
    f[12] = QStringLiteral("20240516");
    f[13] = beskrivelse;
    f[15] = grunn;
    f[16] = grunn2;
    return f.join(QLatin1Char(';'));
}

// Starts nothing; what it is told to do at start stands in for the client.
class Klient : public testsupport::RecordingLauncher
{
public:
    // Runs inside start, after the exchange has removed old answers, so a file written here counts
    // as the new answer. Left empty, it plays a client that gives no answer.
    std::function<void()> ved;
    bool start(const QString &program, const QStringList &arguments, const QString &folder,
               bool wait) override
    {
        // The base class records the call before the callback runs; its return value is dropped in
        // favour of startResult, which a test can set to false.
        RecordingLauncher::start(program, arguments, folder, wait);
        if (ved)
            ved();
        return startResult;
    }
};

} // namespace

class tst_AdHocEdi : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Replaced before each test. The new folder is made before the old one is removed, so two
    // tests do not get the same path.
    std::unique_ptr<QTemporaryDir> dir;
    AdHocEdi::Stier s;

    // The ids come back in the expected requests: ZZ and 4711 in the head line, EN on the item
    // lines. Both exchanges get the same content, and the 30 seconds of Response_time are what the
    // waiting test counts on.
    void settingsFiles()
    {
        skriv(s.iniParams, "[Setup]\r\nQualifyer_Customer_Id=ZZ\r\nCustomer_Id=4711\r\n"
                           "EAN_Qualifyer_Id=EN\r\n");
        for (const QString &f : {s.iniInquiry, s.iniOrder})
            skriv(f, "URL=https://example.invalid/MichelinSCEBE/AdhocA2Servlet\r\nUser=u\r\n"
                     "Password=p\r\nResponse_time=30\r\nRequest_time=30\r\n");
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // The paths must point into the new folder before settingsFiles writes through them.
        s = AdHocEdi::Stier::under(dir->path());
        settingsFiles();
        // With scale 0 a pause takes no real time, but the time asked for is still summed. Without
        // the reset, a long wait in an earlier test could satisfy the lower bounds checked later.
        platform::Pause::setScale(0);
        platform::Pause::resetTotal();
    }

    void inquiryRequestAndLaunch()
    {
        Klient k;
        // A head line alone is enough of an answer for the exchange to return Ok.
        k.ved = [this] { skriv(s.exportInquiry, "hode\r\n"); };
        const QString r = AdHocEdi::GetAdHocEdiA2(
            s, 1, QStringLiteral("Inquery"), QStringLiteral("X"), QString(), QString(), QString(),
            {QStringLiteral("3528701234567;4"), T("ÅBC 1;2"), QStringLiteral("99;1")});
        QCOMPARE(r, QStringLiteral("Ok"));
        QCOMPARE(les(s.ediFolder + QStringLiteral("import/ItemInquiry.req")),
                 QByteArray("1;ZZ;4711;Inquery;;X\r\n"
                            "1;EN;3528701234567;;;4;\r\n"
                            "2;EN;\xC5"
                            "BC 1;;;2;\r\n"
                            "3;EN;99;;;1;\r\n"));
        QCOMPARE(k.started.size(), 1);
        QCOMPARE(k.started[0].program, s.ediFolder + QStringLiteral("jre/bin/java"));
        // The class path and settings file are given as native paths, the request by its bare
        // name.
        QCOMPARE(k.started[0].arguments,
                 (QStringList{QStringLiteral("-cp"), QDir::toNativeSeparators(s.erpediPath),
                              QStringLiteral("ERPEDI"), QDir::toNativeSeparators(s.iniInquiry),
                              QStringLiteral("ItemInquiry.req")}));
        QCOMPARE(k.started[0].workingFolder,
                 QDir::toNativeSeparators(dir->path() + QStringLiteral("/AdHocEdiA2")));
        // The start does not block; waiting for the answer is left to the exchange, which can then
        // give up after its own time.
        QVERIFY(!k.started[0].wait);
    }

    void orderRequestHeader()
    {
        Klient k;
        k.ved = [this] { skriv(s.exportOrder, "a;b;c;d;REF9\r\n"); };
        const QString r = AdHocEdi::GetAdHocEdiA2(
            s, 2, QStringLiteral("42"), QString(), QStringLiteral("B"), QStringLiteral("20240601"),
            QStringLiteral("20240602"), {QStringLiteral("3528701234567;4")});
        QCOMPARE(r, QStringLiteral("Ok"));
        // The two dates part ways: 20240602, the last one passed, goes in the head line, while
        // 20240601 ends the item line. In an inquiry the sixth head field holds the fourth
        // argument instead.
        QCOMPARE(les(s.ediFolder + QStringLiteral("import/ItemOrder.req")),
                 QByteArray("2;ZZ;4711;42;;20240602;;B\r\n1;EN;3528701234567;;;4;20240601\r\n"));
        QCOMPARE(k.started[0].arguments.value(3), QDir::toNativeSeparators(s.iniOrder));
        QCOMPARE(k.started[0].arguments.value(4), QStringLiteral("ItemOrder.req"));
    }

    // Semicolons part the fields and line breaks the lines, so either one inside a value would
    // shift what follows. The first semicolon of an item divides it from its quantity: "1;4;5"
    // gives the quantity "4;5", which is refused.
    void valuesTheFileCannotCarryAreRefused_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("item");
        QTest::newRow("semicolon in the reference") << "A;B"
                                                    << "1;4";
        QTest::newRow("line break in the reference") << "A\nB"
                                                     << "1;4";
        QTest::newRow("semicolon in the quantity") << "Inquery"
                                                   << "1;4;5";
        QTest::newRow("carriage return in the item") << "Inquery"
                                                     << "1\r;4";
    }
    void valuesTheFileCannotCarryAreRefused()
    {
        QFETCH(QString, ref);
        QFETCH(QString, item);
        Klient k;
        const QString r =
            AdHocEdi::GetAdHocEdiA2(s, 1, ref, QStringLiteral("X"), {}, {}, {}, {item});
        QVERIFY2(r.contains(T("kan ikke sendes til Michelin")), qPrintable(r));
        // The refusal comes before the client is started and leaves no request behind.
        QVERIFY(k.started.isEmpty());
        QVERIFY(!QFile::exists(s.ediFolder + QStringLiteral("import/ItemInquiry.req")));
    }

    void oldAnswerIsDeletedAndNoAnswerWaitsTheClientsTime()
    {
        // Both old answers must go, though just an inquiry is made; otherwise a stale file could
        // be taken for the new answer.
        skriv(s.exportInquiry, "gammelt svar\r\n");
        skriv(s.exportOrder, "gammelt svar\r\n");
        Klient k;
        const QString r =
            AdHocEdi::GetAdHocEdiA2(s, 1, QStringLiteral("Inquery"), QStringLiteral("X"), {}, {},
                                    {}, {QStringLiteral("1;4")});
        QCOMPARE(r, T("Fikk ikke svar fra Michelin sin server. Prøv igjen!"));
        QVERIFY(!QFile::exists(s.exportInquiry));
        QVERIFY(!QFile::exists(s.exportOrder));
        // The client's own 30 s and its start.
        QVERIFY2(platform::Pause::totalRequested() >= (30 + AdHocEdi::OppstartSekunder) * 1000,
                 qPrintable(QString::number(platform::Pause::totalRequested())));
    }

    void aLongerResponseTimeIsWaitedFor()
    {
        // Replaces the whole settings file. The wait must now reach 90 seconds plus the start-up
        // time, counted in milliseconds.
        skriv(s.iniInquiry, "Response_time=90\r\n");
        Klient k;
        k.startResult = false; // no client: the wait runs out all the same
        AdHocEdi::GetAdHocEdiA2(s, 1, QStringLiteral("Inquery"), QStringLiteral("X"), {}, {}, {},
                                {QStringLiteral("1;4")});
        QVERIFY(platform::Pause::totalRequested() >= (90 + AdHocEdi::OppstartSekunder) * 1000);
    }

    void aGrowingAnswerIsReadWhole()
    {
        Klient k;
        k.ved = [this] {
            // The first part stops in the middle of a line. The timer fires when events are
            // processed, so the rest arrives during the wait; an exchange that settled for the
            // first bytes it saw would end with half a line.
            skriv(s.exportInquiry, "hode\r\n;;1;");
            // The client finishes writing while the exchange waits.
            QTimer::singleShot(0, [this] {
                skriv(s.exportInquiry, ";;;;4;20240502;0;;0;;Pilot Sport\r\n", QIODevice::Append);
            });
        };
        QCOMPARE(AdHocEdi::GetAdHocEdiA2(s, 1, QStringLiteral("Inquery"), QStringLiteral("X"), {},
                                         {}, {}, {QStringLiteral("1;4")}),
                 QStringLiteral("Ok"));
        // Whole when the exchange ends, before anything else had a chance to run.
        QCOMPARE(les(s.exportInquiry),
                 QByteArray("hode\r\n;;1;;;;;4;20240502;0;;0;;Pilot Sport\r\n"));
        const auto linjer = AdHocEdi::ReadMichelin(s, s.exportInquiry);
        QVERIFY(linjer);
        QCOMPARE(*linjer, QStringList{QStringLiteral(";;1;;;;;4;20240502;0;;0;;Pilot Sport")});
    }

    void oneExchangeAtATime()
    {
        // The lock file cannot be created without its folder.
        QDir().mkpath(s.ediFolder);
        // A second lock object on the same file name stands in for another running exchange.
        QLockFile other(s.ediFolder + QStringLiteral("molvex-utveksling.lock"));
        QVERIFY(other.tryLock(0));
        Klient k;
        const QString r =
            AdHocEdi::GetAdHocEdiA2(s, 1, QStringLiteral("Inquery"), QStringLiteral("X"), {}, {},
                                    {}, {QStringLiteral("1;4")});
        QVERIFY2(r.contains(T("En annen utveksling")), qPrintable(r));
        QVERIFY(k.started.isEmpty());
        other.unlock();
    }

    // ------------------------------------------------------------ reading answers

    void readMichelin()
    {
        // A file that is not there gives a result that tests false, unlike one that was read.
        QVERIFY(!AdHocEdi::ReadMichelin(s, s.exportInquiry));
        skriv(s.exportInquiry, "hode\r\nen;to\r\n");
        skriv(s.exportOrder, "a\r\nb\r\n");
        // The inquiry answer loses its head line, while the order answer keeps its first line.
        QCOMPARE(*AdHocEdi::ReadMichelin(s, s.exportInquiry), QStringList{QStringLiteral("en;to")});
        QCOMPARE(*AdHocEdi::ReadMichelin(s, s.exportOrder),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // No exchange runs here, so these two seconds were asked for by the reads themselves.
        QVERIFY(platform::Pause::totalRequested() >= 2000);
    }

    // The quantities decide the rows: a third delivery brings all three, even with 0 in the
    // second; otherwise a second one brings two. When nothing can be delivered, the reason
    // replaces quantity, date and description. Dates are turned round, 20240502 to 02.05.2024.
    void inquiryTable_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("rows");
        const QString h = QStringLiteral("3528701234567") + Tab + Tab;
        QTest::newRow("one delivery") << svarlinje(QStringLiteral("3528701234567"), "4", "20240502",
                                                   "0", "0", "Pilot Sport 4")
                                      << h + "4" + Tab + "02.05.2024" + Tab + "Pilot Sport 4" + Cr;
        QTest::newRow("two deliveries")
            << svarlinje(QStringLiteral("3528701234567"), "4", "20240502", "2", "0",
                         "Pilot Sport 4")
            << h + "4" + Tab + "02.05.2024" + Tab + "Pilot Sport 4" + Cr + h + "2" + Tab +
                   "09.05.2024" + Tab + "Pilot Sport 4" + Cr;
        QTest::newRow("three deliveries, whatever the second")
            << svarlinje(QStringLiteral("3528701234567"), "4", "20240502", "0", "6",
                         "Pilot Sport 4")
            << h + "4" + Tab + "02.05.2024" + Tab + "Pilot Sport 4" + Cr + h + "0" + Tab +
                   "09.05.2024" + Tab + "Pilot Sport 4" + Cr + h + "6" + Tab + "16.05.2024" + Tab +
                   "Pilot Sport 4" + Cr;
        QTest::newRow("cannot be delivered") << svarlinje(QStringLiteral("3528701234567"), "0", "",
                                                          "0", "0", "Pilot", "E12", "Utgått")
                                             << h + IkkeLevert + T(" (E12 Utgått)") + Cr;
    }
    void inquiryTable()
    {
        QFETCH(QString, line);
        QFETCH(QString, rows);
        const QStringList l = AdHocEdi::MichelinInqueryStringList({line});
        // One entry for the headings and one for the answer line, however many rows that line
        // makes.
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[0], QStringLiteral("Varenummer") + Tab + Tab + "Antall" + Tab + "Levering" +
                           Tab + "Artikkel" + Cr);
        QCOMPARE(l[1], rows);
    }

    void errorRows()
    {
        const QStringList svar{
            svarlinje(QStringLiteral("111"), "4", "20240502", "0", "0", "Pilot"),
            svarlinje(QStringLiteral("222"), "0", "", "0", "0", "X", "E12", "Utgått"),
            svarlinje(QStringLiteral("333"), "0", "", "0", "0", "Y", "E7", "")};
        // The return comes before a row here, not after it, and item 111, which can be delivered,
        // adds nothing. An empty second reason still leaves its blank, as in "(E7 )".
        QCOMPARE(AdHocEdi::MichelinInqueryStringError(svar),
                 Cr + "222" + Tab + Tab + IkkeLevert + T(" (E12 Utgått)") + Cr + "333" + Tab + Tab +
                     IkkeLevert + T(" (E7 )"));
        QCOMPARE(AdHocEdi::MichelinInqueryStringError({svar[0]}), QString());
    }

    void orderNumbers()
    {
        QString order, ref;
        // The reference is the fifth field of the first line, the order number the thirteenth of
        // the second.
        AdHocEdi::MichelinGetOrderNoAndRefNo(
            {QStringLiteral("a;b;c;d;REF9;f"), QStringLiteral("0;1;2;3;4;5;6;7;8;9;10;11;ORD77")},
            order, ref);
        QCOMPARE(ref, QStringLiteral("REF9"));
        QCOMPARE(order, QStringLiteral("ORD77"));
        // The same variables are passed again: without a second line the old ORD77 must be
        // cleared, not left standing.
        AdHocEdi::MichelinGetOrderNoAndRefNo({QStringLiteral("a;b;c;d;REF9")}, order, ref);
        QCOMPARE(order, QString());
    }
};

// Also creates the application object, whose event handling the zero timer above depends on.
QTEST_MAIN(tst_AdHocEdi)
#include "tst_adhocedi.moc"
