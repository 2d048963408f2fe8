/*
 * Checks the import of OCR payment files, from fixed-width text to stored payments. TOcr::Les
 * turns the text into a Forsendelse of assignments and transactions, LagreOcrBetalinger stores
 * these by way of a function from KID to invoice number, and TOcrInnlesing::Kjor wraps both in a
 * question, an archive copy, an error list and a journal. Tests call the layer they are about: the
 * parser alone, the storing alone, or the whole run through Innlesing, which redirects folders and
 * dialogs. Answers to questions are queued on the prompt before Kjor is called, because Kjor asks
 * while it runs.
 */
#include "documents/CustomPreview.h"
#include "ocrfile.h"
#include "orders/OrdreBeregning.h"
#include "ordretestcontext.h"
#include "payments/InnbetalingJournal.h"
#include "payments/Ocr.h"
#include "payments/OcrInnlesing.h"
#include "pdftext.h"
#include "platform/data/query.h"
#include "platform/pause.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace platform;
using testsupport::OcrTrans;

namespace {

// Expected texts hold Norwegian letters, so they are decoded as UTF-8; the digits in KIDs and
// references go through fromLatin1 instead.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// An amount record of 80 characters. Counted from 1: type 30 at 7-8, transaction number 0000001 at
// 9-15, date 310119 at 16-21, reference 0131100001 at 22-31, amount in øre at 33-49, then the KID
// right-aligned with blanks in front, ending at 74.
const char *kLinje =
    "NY09103000000013101190131100001000000000000012550               0000123452000000";

// Invoice 12345 (order 10) and 12346 (order 11), status 4.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) values (500, 'Ola Nordmann');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_sum_inkl_mva, or_sum_oreavr)
  values (10, 1010, 500, 100, '2019-01-02', 4, 12345, 125.5, 0),
         (11, 1011, 500, 100, '2019-01-02', 4, 12346, 300, 0);
)";

// The headings of kid_error.txt. The tests compare that file as a whole, so the wording here has
// to match the program's to the letter.
const QString kDuplikatHode = T("Følgende transaksjoner er allerede lest inn tidligere, og er "
                                "forkastet (Fakturanr / KID nummer / Dato / Beløp):");
const QString kIkkeFunnetHode =
    T("Følgende transaksjoner er ikke lest inn da fakturanummeret i "
      "KID feltet ikke finnes (Fakturanr / KID nummer / Dato / Beløp):");

// The amount is in øre. Both strings are copied, so a caller may pass constData() of a temporary
// QByteArray, which lives until the full call expression is done.
OcrTrans trans(const char *kid, qint64 ore, const char *ref)
{
    OcrTrans t;
    t.kid = QString::fromLatin1(kid);
    t.ore = ore;
    t.ref = QString::fromLatin1(ref);
    return t;
}

// The run as the program makes it, with its folders, journal and KID layout the test's.
class Innlesing : public TOcrInnlesing
{
public:
    // Stand in for the program's archive and private folders; Fixture points them into its
    // temporary directory before a run.
    QString arkiv, priv;
    // One entry per journal the run asked for, holding the first payment id it was given. An empty
    // list means no journal was asked for.
    QList<int> journaler;
    bool egenDef = false;
    QVector<TKidElement> layout;
    QString OcrFilPathNew() const override { return arkiv; }
    QString PrivPath() const override { return priv; }
    bool ekteJournal = false; // the program's own journal and preview
    // Notes the call in either case, but opens a real preview only when ekteJournal is set, so
    // most runs leave no window behind.
    void SkrivJournal(int forsteBeId) override
    {
        journaler << forsteBeId;
        if (ekteJournal)
            TOcrInnlesing::SkrivJournal(forsteBeId);
    }
    bool KidEgenDef() const override { return egenDef; }
    // The :: is needed: without it the name would find this member, which hides the free function
    // and takes a different set of arguments.
    int DecodeKid(const QString &kid) override { return ::DecodeKid(layout, kid); }
    // Answers as a user who cancels the file choice, so a run with a missing file ends there and
    // no dialog waits for input.
    QString VelgFil() override { return QString(); }
};

// A shop with two invoiced orders plus a run that writes only below dir. The prompt and launcher
// are declared before run and therefore exist when it is constructed.
struct Fixture : testsupport::OrdreTestModuler
{
    QTemporaryDir dir;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingLauncher launcher;
    Innlesing run;
    // The extra SQL runs after the shop rows, so it may refer to the seeded orders or put triggers
    // on the tables.
    Fixture(const QString &extra = QString())
    {
        openMain(T(shopRows) + extra);
        run.arkiv = dir.filePath(QStringLiteral("OcrFiler"));
        run.priv = dir.filePath(QStringLiteral("priv"));
        // Only the private folder is made here. The archive folder is left missing on purpose of
        // the tests that import into it: the run has to create it.
        QDir().mkpath(run.priv);
    }
    ~Fixture() { close(); }
    // Truncates an earlier file of that name. The QFile closes when it goes out of scope, so the
    // content is on disk before the path reaches Kjor.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString f = dir.filePath(name);
        QFile out(f);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(data);
        return f;
    }
    // The payments as "or_id bf belop dato tekst status".
    QStringList payments()
    {
        // One string per payment in the order of be_id. The amount is always given two decimals,
        // so 125.5 reads as 125.50 however the column returns it.
        QStringList out;
        QSqlQuery q = dm->dbMain->exec(
            QStringLiteral("select be_or_id, be_bf_id, be_belop, be_dato, be_tekst, be_statuskode "
                           "from betaling order by be_id"));
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toDouble(), 0, 'f', 2)
                       .arg(q.value(3).toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")))
                       .arg(q.value(4).toString())
                       .arg(q.value(5).toInt());
        return out;
    }
    // A folder that does not exist gives an empty list, so this also serves the tests where
    // nothing may be archived.
    QStringList archive() { return QDir(run.arkiv).entryList(QDir::Files, QDir::Name); }
    // A missing list and an empty one both come back as an empty string.
    QString kidError()
    {
        QFile f(QDir(run.priv).filePath(QStringLiteral("kid_error.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

class tst_Ocr : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        // Takes the waiting out of the program's pauses. The time asked for is still added up,
        // which importsTheCheckedLine reads from totalRequested.
        Pause::setScale(0);
    }

    // The checked line, field by field, as the record layout places it.
    void readsTheRecords()
    {
        const OcrTrans t = trans("0000123452", 12550, "0131100001");
        // Ties the helper that builds the test files to the literal line first. If the helper
        // drifted, the parser checks below would prove nothing about that line.
        QCOMPARE(testsupport::rec30(1, t), QString::fromLatin1(kLinje));
        TOcr ocr;
        ocr.Les(testsupport::ocrText(testsupport::ocrLines({t})));
        QVERIFY(ocr.Loaded);
        // Identifiers are compared as text because their leading zeros belong to them.
        QCOMPARE(ocr.Forsendelse.StartRecord.DataAvsender.toString(), QStringLiteral("00008080"));
        QCOMPARE(ocr.Forsendelse.StartRecord.ForsendelsesNr.toString(), QStringLiteral("0170604"));
        QCOMPARE(ocr.Forsendelse.Oppdrag.size(), 1);
        const TOppdragItem &o = ocr.Forsendelse.Oppdrag.first();
        QCOMPARE(o.StartRecord.AvtaleID.toString(), QStringLiteral("001234567"));
        QCOMPARE(o.StartRecord.OppdragsKonto.toString(), QStringLiteral("99991234567"));
        // The count is of transactions, not records: the 30 and the 31 together make one.
        QCOMPARE(o.SluttRecord.AntallTranser, 1);
        QCOMPARE(o.SluttRecord.SumBelopOre, 12550);
        QCOMPARE(o.Transaksjoner.size(), 1);
        const TTransaksjon &x = o.Transaksjoner.first();
        QCOMPARE(x.BelopPost1.TransType, TTransaksjonstype::ttGiroBelastetKonto);
        QCOMPARE(x.BelopPost1.TransNr.toString(), QStringLiteral("0000001"));
        QCOMPARE(x.BelopPost1.BbsDato, QDate(2019, 1, 31));
        QCOMPARE(x.BelopPost1.BelopOre, 12550);
        // Belop() is the amount in kroner, 12550 / 100. The value 125.5 is exact in binary, so
        // comparing doubles is sound here.
        QCOMPARE(x.BelopPost1.Belop(), 125.5);
        // The KID field keeps the blanks that pad it in the record, hence the trim before
        // comparing.
        QCOMPARE(x.BelopPost1.Kid.trimmed(), QStringLiteral("0000123452"));
        QCOMPARE(x.Referanse().toString(), QStringLiteral("0131100001"));
        QCOMPARE(x.BelopPost2.BankDato, QDate(2019, 1, 31));
        QCOMPARE(x.BelopPost2.DebetKonto.toString(), QStringLiteral("12345678903"));
    }

    // Only the first transmission record counts; the assignments after a second one
    // still join it. Records of other types are passed over.
    void secondTransmissionJoinsTheFirst()
    {
        QStringList a = testsupport::ocrLines({trans("0000123452", 100, "0131100001")});
        QStringList b = testsupport::ocrLines({trans("0000123460", 200, "0131100002")});
        // Gives the second start record a number of its own, at positions 17-23, so it shows which
        // of the two was kept.
        b[0].replace(16, 7, QStringLiteral("0999999"));
        // Drops the first end record (89), so that the text runs straight on into the second start
        // record.
        a.removeLast();
        QStringList all = a + b;
        // Index 3 lies between the 30 and the 31 of the first transaction. The unknown type 99
        // must be skipped without breaking that pair.
        all.insert(3, testsupport::pad(QStringLiteral("NY091099"), 80));
        TOcr ocr;
        ocr.Les(testsupport::ocrText(all));
        QCOMPARE(ocr.Forsendelse.StartRecord.ForsendelsesNr.toString(), QStringLiteral("0170604"));
        QCOMPARE(ocr.Forsendelse.Oppdrag.size(), 2);
        QCOMPARE(ocr.Forsendelse.Oppdrag.at(1).Transaksjoner.first().BelopPost1.BelopOre, 200);
    }

    // Past the 32-bit limit of 21 474 836.47 kroner, to the øre.
    void largeAmountExact()
    {
        TOcr ocr;
        ocr.Les(testsupport::ocrText(
            testsupport::ocrLines({trans("0000123452", 2147483648LL, "0131100001")})));
        // 2147483648 is 2^31, one more than a signed 32-bit integer can hold.
        QCOMPARE(ocr.Forsendelse.Oppdrag.first().Transaksjoner.first().BelopPost1.BelopOre,
                 2147483648LL);
        Fixture f;
        const TOcrResultat r =
            LagreOcrBetalinger(*f.dm->dbMain, ocr.Forsendelse,
                               [](const QString &kid) { return FakturanrFraKid(kid, false, {}); });
        QCOMPARE(r.importertOre, 2147483648LL);
        // Has the server format the amount as text, so no double on the test's side can round the
        // last øre away.
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select be_belop::numeric(12,2)::text "
                                             "from betaling"))
                     .toString(),
                 QStringLiteral("21474836.48"));
    }

    // Qt Test calls this before kid() and then runs kid() once per row. Column names and types
    // must match the QFETCH lines there. An empty nr means the KID holds no invoice number.
    void kid_data()
    {
        QTest::addColumn<QString>("kid");
        QTest::addColumn<bool>("egenDef");
        QTest::addColumn<QString>("nr");
        // The last 2 goes and 000012345 is left, which loses its leading zeros and becomes 12345.
        QTest::newRow("10 digits: all but the check digit") << "0000123452" << false << "12345";
        QTest::newRow("short") << "123455" << false << "12345";
        // Positions 8-14 are 0012345. Dropping only the check digit would have given
        // 10005000012345, so the length decides which rule applies.
        QTest::newRow("15 digits: positions 8-14") << "100050000123458" << false << "12345";
        QTest::newRow("blanks around") << "   0000123452  " << false << "12345";
        QTest::newRow("empty") << "" << false << "";
        // "9", four digits of customer, six of invoice, check digit.
        QTest::newRow("own layout") << "9050001234563" << true << "12345";
        // Letters where the invoice number should stand give an empty result, not the digits that
        // happen to be found.
        QTest::newRow("own layout, no number there") << "9 0500ABCDEF3" << true << "";
    }
    void kid()
    {
        QFETCH(QString, kid);
        QFETCH(bool, egenDef);
        QFETCH(QString, nr);
        // The elements are laid out one after another by length: the fixed 9 at position 1, the
        // customer at 2-5 and the invoice at 6-11, which in the first of the two rows reads
        // 012345.
        const QVector<TKidElement> layout{{KidFastVerdi, QStringLiteral("9"), 1},
                                          {KidKundenummer, QString(), 4},
                                          {KidFakturanummer, QString(), 6}};
        // The decoder is handed in as a function and matters for egenDef rows; with the flag false
        // it may be left empty, as largeAmountExact does.
        QCOMPARE(
            FakturanrFraKid(kid, egenDef, [&](const QString &k) { return DecodeKid(layout, k); }),
            nr);
    }

    // The own layout finds the invoice through the order module's decoding.
    void ownLayoutImport()
    {
        Fixture f;
        f.run.egenDef = true;
        // The same layout both builds the KID below and decodes it during the run, so this is a
        // round trip: customer 500 and invoice 12346 go in, and the payment must land on order 11.
        f.run.layout = {{KidFastVerdi, QStringLiteral("9"), 1},
                        {KidKundenummer, QString(), 4},
                        {KidFakturanummer, QString(), 6}};
        const QString kid =
            BeregnKIDEgenDef(f.run.layout, QStringLiteral("500"), QStringLiteral("12346"));
        const QString fil = f.write(QStringLiteral("egen.txt"),
                                    testsupport::ocrText(testsupport::ocrLines(
                                        {trans(kid.toLatin1().constData(), 30000, "0131100009")})));
        f.prompt.answer(Button::Yes);
        QVERIFY(f.run.Kjor(fil));
        QCOMPARE(f.payments(), QStringList{QStringLiteral("11 10 300.00 31.01.2019 00:00 "
                                                          "0131100009 0")});
    }

    // The checked line in a whole file: stored on invoice 12345, journalled from it,
    // archived as the first OCR file, no error list.
    void importsTheCheckedLine()
    {
        Fixture f;
        const QString fil =
            f.write(QStringLiteral("bank.txt"), testsupport::ocrText(testsupport::ocrLines(
                                                    {trans("0000123452", 12550, "0131100001")})));
        f.prompt.answer(Button::Yes);
        TOcrResultat r;
        QVERIFY(f.run.Kjor(fil, &r));
        // Two texts in this order: the question, then the totals. Amounts are right-aligned to
        // eight characters, which accounts for the runs of blanks before 125,50 and 0,00.
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Vil du lese inn innbetalingsfilen ") + fil + T(" nå?"),
                              T("Det er importert totalt   125,50 og forkastet totalt     0,00")}));
        QCOMPARE(f.payments(),
                 QStringList{QStringLiteral("10 10 125.50 31.01.2019 00:00 0131100001 0")});
        const int beId = f.dm->dbMain->scalar(QStringLiteral("select be_id from betaling")).toInt();
        QCOMPARE(r.forsteBeId, beId);
        QCOMPARE(f.run.journaler, QList<int>{beId});
        // The archive name is a running number, an underscore and the name of the file that was
        // read.
        QCOMPARE(f.archive(), QStringList{QStringLiteral("1_bank.txt")});
        QVERIFY(f.kidError().isEmpty());
        // The launcher records documents the program opens. With nothing rejected there is no
        // error list to open.
        QVERIFY(f.launcher.documents.isEmpty());
        QVERIFY(Pause::totalRequested() >= 2000);

        // The journal of that import lists it under its own subtitle.
        TfrmInnbetalingerQR j(*f.dm->dbMain);
        j.Velg(r.forsteBeId, 0, 0, QDate(), QDate());
        QCOMPARE(j.qrlblSubTitle->text, QStringLiteral("OCR inbetalinger"));
        QCOMPARE(j.Listet(), QVector<int>{beId});
    }

    // The journal the run shows is the program's own: the OCR payments from the first one
    // stored, in the preview.
    void showsTheJournal()
    {
        // An older OCR payment on order 11. It has the same payment form, so only the starting id
        // can keep its 77,00 out of the journal.
        Fixture f(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, "
                                 "be_statuskode, be_tekst) values (11, 10, 77, '2019-01-02', 0, "
                                 "'0131000099');"));
        f.run.ekteJournal = true;
        const QString fil =
            f.write(QStringLiteral("bank.txt"), testsupport::ocrText(testsupport::ocrLines(
                                                    {trans("0000123452", 12550, "0131100001")})));
        f.prompt.answer(Button::Yes);
        QVERIFY(f.run.Kjor(fil));
        // Kjor does not hand out the preview, so it is looked up among the application's top-level
        // windows.
        TfrmCustomPreview *p = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TfrmCustomPreview *>(w))
                p = x;
        QVERIFY(p);
        const QString pdf = f.dir.filePath(QStringLiteral("ocr.pdf"));
        p->pages().exportPdf(pdf);
        const QString text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(QStringLiteral("OCR inbetalinger")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("125,50")));
        QVERIFY(!text.contains(QStringLiteral("77,00"))); // stored before this import
        p->close();
    }

    // Every line ends as stored, not found or duplicate (also within the file); the
    // same file again stores nothing; the sums cover all; the list names each.
    void unknownAndDuplicates()
    {
        Fixture f;
        // In turn: stored, unknown invoice 99999, stored, and a repeat of the third with the same
        // reference.
        const QList<OcrTrans> t{
            trans("0000123452", 12550, "0131100001"), trans("0000999993", 12550, "0131100002"),
            trans("0000123460", 10000, "0131100003"), trans("0000123460", 10000, "0131100003")};
        const QString fil =
            f.write(QStringLiteral("b.txt"), testsupport::ocrText(testsupport::ocrLines(t)));
        f.prompt.answer(Button::Yes);
        TOcrResultat r;
        QVERIFY(f.run.Kjor(fil, &r));
        // Stored is 125,50 + 100,00 and rejected is 125,50 + 100,00 as well; the two totals are
        // equal only because of the amounts chosen.
        QCOMPARE(f.prompt.texts().last(),
                 T("Det er importert totalt   225,50 og forkastet totalt   225,50"));
        QCOMPARE(f.payments().size(), 2);
        // Duplicates come first, then a blank line, then the invoices not found. Lines end in
        // CRLF.
        QCOMPARE(f.kidError(),
                 kDuplikatHode + T("\r\n12346 / 0000123460 / 31.01.2019 / 100,00\r\n") + T("\r\n") +
                     kIkkeFunnetHode + T("\r\n99999 / 0000999993 / 31.01.2019 / 125,50\r\n"));
        QCOMPARE(f.launcher.documents,
                 QStringList{QDir(f.run.priv).filePath(QStringLiteral("kid_error.txt"))});

        // The same file again: nothing stored, every line rejected, a second archive.
        f.prompt.clear();
        f.prompt.answer(Button::Yes);
        QVERIFY(f.run.Kjor(fil, &r));
        QCOMPARE(r.antallLagret, 0);
        QCOMPARE(f.payments().size(), 2);
        // 125,50 + 125,50 + 100,00 + 100,00 = 451,00.
        QCOMPARE(f.prompt.texts().last(),
                 T("Det er importert totalt     0,00 og forkastet totalt   451,00"));
        // The file holds only this run's rejections, so it was written anew and not added to.
        // Invoice 12346 stands twice because both of its lines are now duplicates.
        QCOMPARE(f.kidError(),
                 kDuplikatHode + T("\r\n12345 / 0000123452 / 31.01.2019 / 125,50\r\n") +
                     T("12346 / 0000123460 / 31.01.2019 / 100,00\r\n") +
                     T("12346 / 0000123460 / 31.01.2019 / 100,00\r\n") + T("\r\n") +
                     kIkkeFunnetHode + T("\r\n99999 / 0000999993 / 31.01.2019 / 125,50\r\n"));
        QCOMPARE(f.run.journaler.size(), 1); // nothing stored: no journal
        QCOMPARE(f.archive(), (QStringList{QStringLiteral("1_b.txt"), QStringLiteral("2_b.txt")}));
    }

    // An archive copy never replaces a file that is there; the import stands all the same.
    void archiveNeverOverwrites()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.run.arkiv));
        {
            // Takes the name that the first import would use. The inner block closes the file
            // before the run starts.
            QFile gammel(QDir(f.run.arkiv).filePath(QStringLiteral("1_bank.txt")));
            QVERIFY(gammel.open(QIODevice::WriteOnly));
            gammel.write("gammel");
        }
        const QString fil = f.write(QStringLiteral("bank.txt"),
                                    testsupport::ocrText(testsupport::ocrLines(
                                        {trans("0000123452", 12550, "0131100001")})));
        f.prompt.answer(Button::Yes);
        // Still true: failing to archive does not undo or fail the import.
        QVERIFY(f.run.Kjor(fil));
        QFile gammel(QDir(f.run.arkiv).filePath(QStringLiteral("1_bank.txt")));
        QVERIFY(gammel.open(QIODevice::ReadOnly));
        QCOMPARE(gammel.readAll(), QByteArray("gammel"));
        QCOMPARE(f.payments().size(), 1);
    }

    // Declining the question reads nothing.
    void declined()
    {
        Fixture f;
        const QString fil =
            f.write(QStringLiteral("n.txt"), testsupport::ocrText(testsupport::ocrLines(
                                                 {trans("0000123452", 12550, "0131100001")})));
        f.prompt.answer(Button::No);
        // Kjor gives false both for a declined question and for a refused file, so the table and
        // the archive are checked as well.
        QVERIFY(!f.run.Kjor(fil));
        QVERIFY(f.payments().isEmpty());
        QVERIFY(f.archive().isEmpty());
    }

    // The edit number picks a case in malformed(), which damages one otherwise correct file; line
    // is the line the message must name, counted from 1 after the damage.
    void malformed_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        // Lines: 1 "10", 2 "20", 3 "30", 4 "31", 5 "30", 6 "31", 7 "88", 8 "89".
        QTest::newRow("letter in the amount") << 0 << 5 << T("feltet Belop (posisjon 33-49)");
        QTest::newRow("impossible date")
            << 1 << 5 << T("feltet BbsDato (posisjon 16-21) er ingen gyldig dato");
        QTest::newRow("line too short") << 2 << 5 << T("linjen er for kort for feltet Belop");
        QTest::newRow("30 before any 20") << 3 << 2 << T("beløpspost 1 (30) utenfor et oppdrag");
        QTest::newRow("31 without its 30") << 4 << 3 << T("beløpspost 2 (31) uten beløpspost 1");
        QTest::newRow("88 count") << 5 << 7 << T("sluttrecorden oppgir 3 transaksjoner");
        QTest::newRow("88 sum") << 6 << 7 << T("sluttrecorden oppgir summen 225,51");
        QTest::newRow("no 88") << 7 << 2 << T("oppdraget mangler slutt på oppdrag (88)");
        QTest::newRow("30 without 31")
            << 8 << 4 << T("beløpspost 1 på linje 3 mangler beløpspost 2");
        QTest::newRow("31 of another transaction")
            << 9 << 6 << T("beløpspost 2 har transaksjonsnummer 0000009");
        QTest::newRow("letters in the reference") << 10 << 5 << T("feltet LopeNr");
        QTest::newRow("no start of transmission")
            << 11 << 1 << T("start på oppdrag (20) før start på forsendelse");
        QTest::newRow("line without a record type")
            << 12 << 5 << T("linjen er for kort til å ha en posttype");
    }
    // A malformed file is refused naming its line: nothing stored, archived or counted.
    void malformed()
    {
        QFETCH(int, edit);
        QFETCH(int, line);
        QFETCH(QString, reason);
        QStringList l = testsupport::ocrLines(
            {trans("0000123452", 12550, "0131100001"), trans("0000123460", 10000, "0131100002")});
        switch (edit) {
        case 0:
            l[4][40] = QLatin1Char('X');
            break;
        case 1:
            // 30 February 2019: six digits, so only a check of the calendar can refuse it.
            l[4].replace(15, 6, QStringLiteral("300219"));
            break;
        case 2:
            l[4] = l[4].left(40);
            break;
        case 3:
            l.removeAt(1);
            break;
        case 4:
            l.removeAt(2);
            break;
        case 5:
            l[6].replace(8, 8, QStringLiteral("00000003"));
            break;
        case 6:
            // One øre more than the two transactions, 12550 + 10000 = 22550.
            l[6].replace(24, 17, QStringLiteral("00000000000022551"));
            break;
        case 7:
            l = l.mid(0, 6);
            break;
        case 8:
            l.removeAt(3);
            break;
        case 9:
            l[5].replace(8, 7, QStringLiteral("0000009"));
            break;
        case 10:
            // Position 31, the last character of the reference.
            l[4][30] = QLatin1Char('A');
            break;
        case 11:
            l.removeFirst();
            break;
        case 12:
            l[4] = QStringLiteral("NY09");
            break;
        }
        Fixture f;
        const QString fil = f.write(QStringLiteral("feil.txt"), testsupport::ocrText(l));
        f.prompt.answer(Button::Yes);
        QVERIFY(!f.run.Kjor(fil));
        const QStringList texts = f.prompt.texts();
        // The question and the refusal, and no message of totals after them.
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.last().startsWith(T("Linje %1 i OCR-filen er ugyldig: ").arg(line)),
                 qPrintable(texts.last()));
        QVERIFY2(texts.last().contains(reason), qPrintable(texts.last()));
        QVERIFY(f.payments().isEmpty());
        QVERIFY(f.archive().isEmpty());
        QVERIFY(f.kidError().isEmpty());
        QVERIFY(f.run.journaler.isEmpty());
        // No ocr_id row in the number table: a refused file has not drawn a number from it.
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select count(*) from ledigid where "
                                             "lower(li_navn) = 'ocr_id'"))
                     .toInt(),
                 0);
    }

    // The server refusing the third payment leaves none of them stored.
    void databaseRefusalStoresNothing()
    {
        // The trigger raises an error for one reference only, so the failure comes from the server
        // in the middle of the storing and not from any check in the program.
        Fixture f(QStringLiteral(R"(
create function ikke_tredje() returns trigger language plpgsql as $$
begin
  if new.be_tekst = '0131100003' then
    raise exception 'tredje betaling avvist';
  end if;
  return new;
end $$;
create trigger t_ikke_tredje before insert on betaling for each row execute function ikke_tredje();
)"));
        // Two good payments come before the refused one and one after it. Saving them one by one
        // would leave the first two behind; the empty table shows that they stand or fall
        // together.
        const QString fil = f.write(
            QStringLiteral("tre.txt"),
            testsupport::ocrText(testsupport::ocrLines(
                {trans("0000123452", 100, "0131100001"), trans("0000123452", 200, "0131100002"),
                 trans("0000123452", 300, "0131100003"), trans("0000123452", 400, "0131100004")})));
        f.prompt.answer(Button::Yes);
        QVERIFY(!f.run.Kjor(fil));
        QVERIFY2(f.prompt.texts().last().contains(QStringLiteral("tredje betaling avvist")),
                 qPrintable(f.prompt.texts().last()));
        QVERIFY(f.payments().isEmpty());
        QVERIFY(f.archive().isEmpty());
        QVERIFY(f.run.journaler.isEmpty());
    }

    // A big file is stored in packets, each told to the progress bar.
    void progressInPackets()
    {
        QList<OcrTrans> t;
        for (int i = 0; i < 12000; ++i)
            t << trans("0000123452", 100, testsupport::digits(i + 1, 10).toLatin1().constData());
        TOcr ocr;
        ocr.Les(testsupport::ocrText(testsupport::ocrLines(t)));
        Fixture f;
        QList<int> steg;
        const TOcrResultat r = LagreOcrBetalinger(
            *f.dm->dbMain, ocr.Forsendelse,
            [](const QString &kid) { return FakturanrFraKid(kid, false, {}); },
            [&](int n, int av) {
                QCOMPARE(av, 12000);
                steg << n;
            });
        QCOMPARE(r.antallLagret, 12000);
        // At least two reports means that the storing was split up. The numbers are running
        // totals, never falling, and the last equals the whole.
        QVERIFY(steg.size() >= 2);
        QCOMPARE(steg.last(), 12000);
        QVERIFY(std::is_sorted(steg.cbegin(), steg.cend()));
        QCOMPARE(f.dm->dbMain->scalar(QStringLiteral("select count(*) from betaling")).toInt(),
                 12000);
        QCOMPARE(f.dm->dbMain->scalar(QStringLiteral("select min(be_id) from betaling")).toInt(),
                 r.forsteBeId);
    }

    // A database made before the invoice-number index (and the dunning run's index of
    // invoice references) gets them at login, once.
    void loginScriptMakesTheIndex()
    {
        Fixture f;
        // Puts the database in the state from before the indexes existed.
        f.dm->dbMain->execScript(
            QStringLiteral("drop index ix_ordre_fakturanr; drop index ix_ordre_fakt_ref"));
        QFile script(QStringLiteral(":/db/login/lbReskontroIndekser.sql"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString sql = QString::fromUtf8(script.readAll());
        f.dm->dbMain->execScript(sql);
        // Stands for a second login: the script has to accept that the indexes are already there.
        f.dm->dbMain->execScript(sql);
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select count(*) from pg_indexes "
                                             "where indexname in ('ix_ordre_fakturanr', "
                                             "'ix_ordre_fakt_ref')"))
                     .toInt(),
                 2);
    }

    // A file that is not there asks for one; no choice reads nothing.
    void missingFileAsks()
    {
        Fixture f;
        f.prompt.answer(Button::Yes);
        QVERIFY(!f.run.Kjor(f.dir.filePath(QStringLiteral("finnes-ikke.txt"))));
        QVERIFY(f.payments().isEmpty());
    }
};

// The QApplication made here is also what showsTheJournal searches for the open preview.
QTEST_MAIN(tst_Ocr)
#include "tst_ocr.moc"
