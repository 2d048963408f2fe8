/*
 * Runs the payment journal against a small seeded shop and checks which payments it lists, what it
 * prints and when it marks them. Some tests build TfrmInnbetalingerQR themselves, call Velg and
 * then read Listet, FordeltPaa and the query. The others call SkrivJournal, which hands back a
 * journal with its preview open, and closing that preview ends the life of both. Every test makes
 * its own Fixture, so the status changes one test makes are not expected by the next. The shared
 * environment has to exist before the first Fixture, which is why initTestCase makes it.
 */
#include "documents/CustomPreview.h"
#include "ordretestcontext.h"
#include "payments/InnbetalingJournal.h"
#include "pdftext.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// Decodes at run time, so it also takes a const char * from a loop or a raw string, which
// QStringLiteral cannot, and keeps letters such as å intact.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Invoice 2001 (order 10), a deleted order 11 and an uninvoiced order 12. Batch 5 of
// 10.03.2026 holds payment 1; the rest were registered by hand around 12.03.2026.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) values (500, 'Ola Nordmann');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_sum_inkl_mva, or_sum_oreavr)
  values (10, 1010, 500, 100, '2026-03-01', 4, 2001, 1000, 0),
         (11, 1011, 500, 100, '2026-03-01', 6, 2002, 1000, 0),
         (12, 1012, 500, 100, '2026-03-01', 2, null, 1000, 0);
insert into innbetaling (ib_id, ib_dato, ib_status) values (5, '2026-03-10', 2);
insert into innbetalinglinje (il_id, il_ib_id, il_or_id, il_fakturanr, il_dato, il_belop)
  values (51, 5, 10, 2001, '2026-03-10', 100);
insert into betaling (be_id, be_or_id, be_bf_id, be_belop, be_dato, be_statuskode, be_il_id) values
  (1, 10, 2, 100, '2026-03-09 12:00', 1, 51),
  (2, 10, 7, 50, '2026-03-12 00:00', 0, null),
  (3, 10, 1, 30, '2026-03-12 10:00', 0, null),
  (4, 10, 7, 100, '2026-03-12 23:59:59.9', 0, null),
  (5, 10, 7, 25, '2026-03-13 00:00', 0, null),
  (6, 10, 7, 25, '2026-03-11 23:59:59.999', 0, null),
  (7, 11, 7, 40, '2026-03-12 11:00', 0, null),
  (8, 10, 7, 0, '2026-03-12 11:00', 0, null),
  (9, 12, 7, 40, '2026-03-12 11:00', 0, null),
  (10, 10, 10, 60, '2026-03-12 09:00', 0, null);
select setval(pg_get_serial_sequence('betaling', 'be_id'), 10);
)";

// The day whose edges the seed rows probe: payments 2 (00:00) and 4 (23:59:59.9) lie just inside
// it, 6 (the evening before, 23:59:59.999) and 5 (00:00 the next day) just outside.
const QDate kDag(2026, 3, 12);

// One opened shop per test: the constructor loads the seed rows through openMain and the
// destructor closes the database again. Previews a test has opened should be closed before that.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir dir;
    Fixture() { openMain(T(shopRows)); }
    ~Fixture() { close(); }
    // Sorted by be_id, and the ids run from 1 without gaps, so index i holds the status of payment
    // i + 1.
    QList<int> status()
    {
        QList<int> out;
        QSqlQuery q =
            dm->dbMain->exec(QStringLiteral("select be_statuskode from betaling order by be_id"));
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    // Renders through pages().exportPdf and not the preview's own ExportPdf, which the marking
    // tests use as a print. The file j.pdf is reused on each call within a test.
    QString text(TfrmCustomPreview &p)
    {
        const QString pdf = dir.filePath(QStringLiteral("j.pdf"));
        p.pages().exportPdf(pdf);
        return testsupport::pdfToText(pdf);
    }
};

} // namespace

class tst_Journal : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Qt Test runs this slot once before the tests, and env lives as long as the test object, so
    // it outlasts each Fixture.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    void batch()
    {
        Fixture f;
        TfrmInnbetalingerQR j(*f.dm->dbMain);
        // The third argument picks the batch. Null dates leave the period open, and the subtitle
        // then names the batch number instead of a date range.
        j.Velg(0, 0, 5, QDate(), QDate());
        QCOMPARE(j.qrlblSubTitle->text, QStringLiteral("Buntnummer: 5"));
        QCOMPARE(j.Listet(), QVector<int>{1});
        QCOMPARE(j.qryInnbetalinger->fieldByName(QStringLiteral("IB_ID")).value().toInt(), 5);
        // Payment 1 was paid on 09.03 but belongs to a batch of 10.03. The journal date follows
        // the batch, not be_dato.
        QCOMPARE(j.qryInnbetalinger->fieldByName(QStringLiteral("JOURNALDATO")).value().toDate(),
                 QDate(2026, 3, 10));
        QVERIFY(!j.bMerkVedUtskrift);
    }

    // From the first moment of the first day to the last of the last, 23:59:59.9
    // included; deleted orders, uninvoiced orders and amounts of 0 never.
    void oneDayRange()
    {
        Fixture f;
        TfrmInnbetalingerQR j(*f.dm->dbMain);
        j.Velg(0, 0, 0, kDag, kDag);
        QCOMPARE(j.qrlblSubTitle->text,
                 QStringLiteral("Fra og med 12.03.2026 til og med 12.03.2026"));
        // Listed by time of payment, not by id: 00:00, 09:00, 10:00, 23:59:59.9. Left out are 5
        // and 6 (other days), 7 (deleted order 11), 8 (amount 0) and 9 (order 12 without an
        // invoice number).
        QCOMPARE(j.Listet(), (QVector<int>{2, 10, 3, 4}));
        QCOMPARE(j.FordeltPaa().size(), 3);
        QCOMPARE(j.FordeltPaa().at(0).navn, QStringLiteral("Bank/Post"));
        // Sums are whole øre: payments 2 and 4 give 50 + 100 kroner = 15000. The groups stand
        // alphabetically here; neither their form ids (7, 1, 10) nor their sums (150, 30, 60) are
        // in sequence.
        QCOMPARE(j.FordeltPaa().at(0).ore, 15000);
        QCOMPARE(j.FordeltPaa().at(1).navn, QStringLiteral("Kontant"));
        QCOMPARE(j.FordeltPaa().at(1).ore, 3000);
        QCOMPARE(j.FordeltPaa().at(2).navn, QStringLiteral("OCR/Kid"));

        // Velg may be called again on the same journal and replaces the earlier selection. Form 7
        // drops payments 10 and 3.
        j.Velg(0, 7, 0, kDag, kDag);
        QCOMPARE(
            j.qrlblSubTitle->text,
            QStringLiteral("Fra og med 12.03.2026 til og med 12.03.2026 Betalingsform: Bank/Post"));
        QCOMPARE(j.Listet(), (QVector<int>{2, 4}));
    }

    // A payment registered by hand: batch 0, its own date as the journal date.
    void withoutBatch()
    {
        Fixture f;
        TfrmInnbetalingerQR j(*f.dm->dbMain);
        j.Velg(0, 7, 0, kDag, kDag);
        // Moves the query to payment 2, the earliest of the two selected, before its fields are
        // read.
        j.qryInnbetalinger->first();
        QCOMPARE(j.qryInnbetalinger->fieldByName(QStringLiteral("IB_ID")).value().toInt(), 0);
        QCOMPARE(j.qryInnbetalinger->fieldByName(QStringLiteral("JOURNALDATO")).value(),
                 j.qryInnbetalinger->fieldByName(QStringLiteral("BE_DATO")).value());
    }

    // The printed page: columns, the batch sum, the total and the sums per form.
    void printedPage()
    {
        Fixture f;
        TfrmInnbetalingerQR *j = SkrivJournal(0, 0, 0, kDag, kDag);
        QVERIFY(j && j->preview());
        const QString text = f.text(*j->preview());
        // 240,00 is 50 + 60 + 30 + 100, the four payments of the day; the sums per form below it
        // add up to the same amount.
        for (const char *s :
             {"Innbetalingsjournal", "Fra og med 12.03.2026 til og med 12.03.2026", "Buntnr.",
              "Kundenr./kundenavn", "Fakturanr.", "Betalingsmåte", "500 Ola Nordmann", "2001",
              "Sum bunt:", "240,00", "Sum totalt:", "Fordelt på:", "Bank/Post", "150,00", "Kontant",
              "30,00", "OCR/Kid", "60,00"})
            QVERIFY2(text.contains(T(s)), s);
        j->preview()->close();
    }

    // Closing the preview unprinted marks nothing; printing marks exactly the payments
    // it listed, not what came in after.
    void marksOnlyWhenPrinted()
    {
        Fixture f;
        const QList<int> before = f.status();
        {
            QPointer<TfrmInnbetalingerQR> j = SkrivJournal(0, 0, 0, kDag, kDag);
            QVERIFY(j);
            QPointer<TfrmCustomPreview> p = j->preview();
            p->close();
            // The QPointers turn null when their objects are destroyed. QTRY_VERIFY keeps the
            // event loop running while it waits, so a deletion that is put off until then still
            // counts.
            QTRY_VERIFY(p.isNull());
            QTRY_VERIFY(j.isNull());
        }
        QCOMPARE(f.status(), before);

        QPointer<TfrmInnbetalingerQR> j = SkrivJournal(0, 0, 0, kDag, kDag);
        // This row falls inside the period but arrives after the selection. It gets be_id 11,
        // since the seed script set the sequence to 10, and would be marked too if printing
        // selected afresh.
        f.dm->dbMain->exec(QStringLiteral(
            "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) "
            "values (10, 7, 5, '2026-03-12 15:00', 0)"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(f.dir.filePath(QStringLiteral("print.pdf")));
        j->preview()->PrintTo(printer, 0, 0, 1);
        // Payment 1 had status 1 from the start; 2, 3, 4 and 10 are the ones listed. Payment 11,
        // the last value, stays 0.
        QCOMPARE(f.status(), (QList<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}));
        // A second print marks nothing more.
        f.dm->dbMain->exec(QStringLiteral("update betaling set be_statuskode = 0 where be_id = 2"));
        // Payment 2 was just set back to 0, so a second marking would show as a 1 at index 1.
        j->preview()->ExportPdf(f.dir.filePath(QStringLiteral("igjen.pdf")));
        QCOMPARE(f.status().at(1), 0);
        j->preview()->close();
    }

    // A batch or OCR journal marks nothing, printed or not.
    void batchPrintMarksNothing()
    {
        Fixture f;
        // The first argument is the lowest payment id to take, which makes it an OCR journal.
        // Payment 10 is the last seeded row and has the OCR/Kid form.
        QPointer<TfrmInnbetalingerQR> j = SkrivJournal(10, 0, 0, QDate(), QDate());
        QCOMPARE(j->qrlblSubTitle->text, QStringLiteral("OCR inbetalinger"));
        QCOMPARE(j->Listet(), QVector<int>{10});
        j->preview()->ExportPdf(f.dir.filePath(QStringLiteral("ocr.pdf")));
        QCOMPARE(f.status().at(9), 0);
        j->preview()->close();
    }

    // The selection dialog: the batch prefilled, the date range with its form.
    void selectionDialog()
    {
        Fixture f;
        QPointer<TfrmInnbetalingerQR> laget;
        // The handler plays the user and its return value is the dialog's result. QVERIFY cannot
        // be used inside, as its bare return does not fit a lambda returning int, so a mismatch
        // returns -1 and leaves laget null for the check after Execute.
        f.prompt.onDialog(QStringLiteral("frmInnbetalingPrintUtvalg"), [&](QDialog &d) {
            auto &u = static_cast<TfrmInnbetalingPrintUtvalg &>(d);
            d.show();
            auto *bunt = d.findChild<QLineEdit *>(QStringLiteral("edBuntnummer"));
            auto *rbBunt = d.findChild<QRadioButton *>(QStringLiteral("rbBuntnummer"));
            auto *rbDato = d.findChild<QRadioButton *>(QStringLiteral("rbDatointervall"));
            auto *bf = d.findChild<QComboBox *>(QStringLiteral("cbBetalingsform"));
            Q_ASSERT(bunt && rbBunt && rbDato && bf);
            if (bunt->text() != QStringLiteral("5") || !rbDato->isChecked() || bunt->isEnabled())
                return -1;
            // Choosing the batch swaps which inputs are open: the batch number is enabled and the
            // payment form disabled.
            rbBunt->setChecked(true);
            if (!bunt->isEnabled() || bf->isEnabled())
                return -1;
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            // Picked up after the click, since it is OK that makes the journal. The journal must
            // still live when the dialog has finished, as the checks below read it.
            laget = u.journal;
            return d.result();
        });
        TfrmInnbetalingPrintUtvalg dlg;
        QVERIFY(dlg.Execute(5));
        QVERIFY(laget);
        QCOMPARE(laget->qrlblSubTitle->text, QStringLiteral("Buntnummer: 5"));
        laget->preview()->close();
    }
};

// Supplies main() with the application object that the widgets need. The moc include must follow
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_Journal)
#include "tst_journal.moc"
