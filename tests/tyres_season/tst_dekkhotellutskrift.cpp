/*
 * Runs the printing of a tyre-hotel agreement, its receipts and its labels against a real test
 * database, and checks both the paper and the statuses left behind. initTestCase opens the modules
 * once and writes one small report per document into a temporary folder. Each test removes the
 * shop's own forms with utenFormularer, seeds agreement 7 and period 70 anew with apne, and then
 * calls a print function with miljo as its print environment. TestMiljo turns the pages into a PDF
 * and back into text, so a test can compare route, text and rows.
 */
#include "documents/DokumentEpost.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "ordrehovedvindu.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "printjobs.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "tyres/DekkhotellSesong.h"
#include "tyres/DekkhotellUtskrift.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/report/pages.h"
#include "platform/report/report.h"
#include "platform/report/writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using DekkhotellUtskrift::Dokument;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Run once by initTestCase. Customer 500 and location A-01 must be there before avtale runs, since
// its rows refer to both and it never inserts them itself.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
insert into kunde (ku_id, ku_navn, ku_mobil, ku_epost) values
  (500, 'Ola Nordmann', '11111111', 'ola@example.no');
insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('A-01', 'Reol A');
)");

// Agreement 7 on AB12345 with period 70 at the status and delivered date given.
QString avtale(int dhaStatus, int dhrStatus, const char *datoUt)
{
    // Rows are deleted from the wheels and order lines up to the agreement and inserted in the
    // opposite order, so no row refers to a missing one at any step. datoUt goes in as raw SQL:
    // the caller passes null, or a literal with its own quotes such as '2026-05-01 10:00'.
    return QStringLiteral(
               "delete from dekkhotelldekk; delete from dekkhotellordrelinje; "
               "delete from dekkhotellreservasjon; delete from dekkhotellavtale;\n"
               "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
               "values (7, 500, 'AB12345', '2026-04-01', %1);\n"
               "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, "
               "dhr_dhl_id, dhr_av_ku_id, dhr_dato_ut) values (70, 7, '2026-04-02', %2, 'A-01', "
               "100, %3);\n")
        .arg(dhaStatus)
        .arg(dhrStatus)
        .arg(QString::fromUtf8(datoUt));
}

// Every print becomes a PDF, read back as text.
class TestMiljo : public TOrdreUtskriftMiljo
{
public:
    QString mappe;
    // Not owned. initTestCase points it at the test class's liste, which has to be filled before
    // the first print that looks for a job.
    TFormularListe *liste = nullptr;
    // One entry per print in the order they came: tekster holds the text read back, veier the
    // route, "skriv" for the printer and "vis" for the preview. apne empties both, so a test sees
    // its own prints alone.
    QStringList tekster, veier;
    TFormularListe *FormularListe() const override { return liste; }
    void Suspender(bool) override {}
    void Gjenopprett() override {}
    bool HarSkriver() const override { return true; }
    void lagre(const report::PageModel &sider)
    {
        // The number is the count of texts so far: the first print after apne gives dok0.pdf, the
        // next dok1.pdf. As apne empties the list, a later test writes over the files of an
        // earlier one, which is harmless because the text is already read.
        const QString fil = mappe + QStringLiteral("/dok%1.pdf").arg(tekster.size());
        sider.exportPdf(fil);
        tekster << testsupport::pdfToText(fil);
    }
    void Skriv(const report::PageModel &sider, const QString &, int) override
    {
        veier << T("skriv");
        lagre(sider);
    }
    void ForhandsvisOgVent(const report::PageModel &sider, const QString &,
                           const TDokumentEpostValg &) override
    {
        // Returns at once instead of waiting for somebody to close a preview, so the test can run
        // unattended.
        veier << T("vis");
        lagre(sider);
    }
};

// A report listing `felt` of the dataset's rows after a caption.
void lagRapport(const QString &fil, const QString &dataset, const QString &tittel,
                const QStringList &felt)
{
    report::Report r;
    r.detailDataset = dataset;
    auto title = std::make_unique<report::ReportBand>();
    title->type = report::BandType::Title;
    title->height = 15;
    auto label = std::make_unique<report::ReportElement>();
    label->text = tittel;
    label->rect = QRectF(0, 0, 120, 8);
    title->elements.push_back(std::move(label));
    r.bands.push_back(std::move(title));
    auto detail = std::make_unique<report::ReportBand>();
    detail->type = report::BandType::Detail;
    detail->height = 8;
    for (int i = 0; i < felt.size(); ++i) {
        auto e = std::make_unique<report::ReportElement>();
        e->kind = report::ReportElement::DataField;
        e->expression = felt[i];
        // Columns start 45 apart and are 44 wide, so neighbours never touch: field 0 covers 0 to
        // 44 and field 1 covers 45 to 89. That keeps the registration number and the name apart in
        // the text read back.
        e->rect = QRectF(i * 45, 0, 44, 7);
        detail->elements.push_back(std::move(e));
    }
    r.bands.push_back(std::move(detail));
    report::saveFile(r, fil);
}

} // namespace

class tst_DekkhotellUtskrift : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    struct Host : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::OrdreTestContext ctx;
    };
    // Held by pointer because it can be built only after env, and cleanupTestCase lets it go while
    // env, the folder and the form list still exist.
    std::unique_ptr<Host> h;
    QTemporaryDir dir;
    TFormularListe liste;
    TestMiljo miljo;
    // Ends in a slash, since the file names are appended to it directly.
    QString formularer;

    TMaindatamodule &dm() { return *h->dm; }
    void sql(const QString &s) { dm().dbMain->execScript(s); }
    QVariant sc(const char *s) { return dm().dbMain->scalar(T(s)); }

    void apne(int dhaStatus, int dhrStatus, const char *datoUt = "null")
    {
        // Reseeding deletes the agreement's row directly in the database, so an edit still open on
        // it from the previous test has to be dropped first.
        if (dm().tblDHAvtale->isActive() && dm().tblDHAvtale->isEditing())
            dm().tblDHAvtale->cancel();
        sql(avtale(dhaStatus, dhrStatus, datoUt));
        h->prompt.clear();
        miljo.tekster.clear();
        miljo.veier.clear();
        // As the window opens them.
        for (Dataset *ds : {static_cast<Dataset *>(dm().tblDHLokasjon),
                            static_cast<Dataset *>(dm().tblDHReservasjon),
                            static_cast<Dataset *>(dm().tblDHDekk),
                            static_cast<Dataset *>(dm().tblDHOrdrelinje)})
            if (!ds->isActive())
                ds->open();
        // Comes after the SQL and the opened tables, so that the modules read the new rows and not
        // those of the last test.
        dm().ApneDekkhotellAvtale(7, true);
        // Makes period 70 the current one, which the print functions work on. A failure here
        // leaves apne but not the test that called it; that test is still reported as failed.
        QVERIFY(dm().tblDHReservasjon->locate(T("DHR_ID"), 70));
    }
    void utenFormularer()
    {
        // Removes the file Formularfil names for each document, so that the plain reports from
        // initTestCase are used. A file that isn't there is no error.
        for (Dokument d : {Dokument::Avtale, Dokument::Mottak, Dokument::Utlevering,
                           Dokument::Merkelapper})
            QFile::remove(formularer + DekkhotellUtskrift::Formularfil(d));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment, the locale and the cleared program state come before Host, because the
        // modules are built on top of them.
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        h = std::make_unique<Host>();
        h->openMain(kShop);
        h->openOrdre(&h->ctx);
        formularer = dir.filePath(T("Formular")) + QLatin1Char('/');
        QDir().mkpath(formularer);
        Installasjon().FormularPath = formularer;
        // A callback and not a copied path, so the list asks for the folder at the moment it needs
        // it.
        liste.formularPath = [this] { return formularer; };
        miljo.mappe = dir.path();
        miljo.liste = &liste;
        // The caption differs from document to document and is what the tests recognise the print
        // by. Receipt and delivery receipt read the same dataset, so the caption alone tells those
        // two apart.
        lagRapport(formularer + T("DekkhotellAvtale.qr2"), T("qryDHAvtale"), T("Avtale"),
                   {T("DHA_REGNR"), T("KU_NAVN")});
        lagRapport(formularer + T("DekkhotellMottak.qr2"), T("qryDHMottak"), T("Mottak"),
                   {T("DHA_REGNR"), T("KU_NAVN")});
        lagRapport(formularer + T("DekkhotellUtlevering.qr2"), T("qryDHMottak"), T("Utlevering"),
                   {T("DHA_REGNR"), T("KU_NAVN")});
        lagRapport(formularer + T("DekkhotellMerkelapper.qr2"), T("tblDHReservasjon"),
                   T("Merkelapp"), {T("DHR_DHL_ID")});
        // Used by printFormFileGoesThroughThePrintJob. The job exists during the other tests too,
        // but its file DekkhotellMottak.DHM does not.
        testsupport::leggTilUtskriftsjobb(liste, "DekkhotellMottak", "DHM",
                                          "DekkhotellMottak.DHM");
        h->prompt.onDialog(T("frmPrintDialog"), [](QDialog &) { return int(QDialog::Accepted); });
    }
    void cleanupTestCase() { h.reset(); }

    void agreementIsStampedAndPrinted()
    {
        utenFormularer();
        apne(1, 1);
        h->prompt.answer(Button::Yes);
        DekkhotellUtskrift::SkrivAvtale(dm(), *h->om, false, &miljo);
        // One string checks both columns: status 1 has become 2, and the database writes a true
        // comparison as t when the written date is less than an hour old.
        QCOMPARE(sc("select concat(dha_status, ';', dha_dato_skrevet > now() - interval '1 hour') "
                    "from dekkhotellavtale where dha_id = 7").toString(), T("2;t"));
        QCOMPARE(miljo.veier, QStringList{T("skriv")});
        QVERIFY2(miljo.tekster.value(0).contains(T("AB12345")), qPrintable(miljo.tekster.value(0)));
        QVERIFY(miljo.tekster.value(0).contains(T("Ola Nordmann")));
        QVERIFY(dm().EndretAvbruker);
    }

    void closedAgreementIsRefused()
    {
        utenFormularer();
        // Status 3 is a closed agreement. No answer is queued, as the refusal must come as a
        // message and not as a question.
        apne(3, 1);
        DekkhotellUtskrift::SkrivAvtale(dm(), *h->om, false, &miljo);
        QCOMPARE(h->prompt.texts(), QStringList{T("Avtalen er avsluttet, den kan ikke skrives ut!")});
        QVERIFY(miljo.tekster.isEmpty());
    }

    void agreementDeclinedPrintsNothing()
    {
        utenFormularer();
        apne(1, 1);
        h->prompt.answer(Button::No);
        DekkhotellUtskrift::SkrivAvtale(dm(), *h->om, false, &miljo);
        // Still 1: the status is moved only after a Yes, so declining leaves the agreement as it
        // was.
        QCOMPARE(sc("select dha_status from dekkhotellavtale where dha_id = 7").toInt(), 1);
        QVERIFY(miljo.tekster.isEmpty());
    }

    void receipt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("etter");
        QTest::addColumn<bool>("skrevet");
        // Period status before and after: 1 moves to 2, 2 stays at 2 and prints again, and 3 stays
        // at 3 without a print.
        QTest::newRow("registered") << 1 << 2 << true;
        QTest::newRow("received prints again") << 2 << 2 << true;
        QTest::newRow("delivered is refused") << 3 << 3 << false;
    }
    void receipt()
    {
        QFETCH(int, status);
        QFETCH(int, etter);
        QFETCH(bool, skrevet);
        utenFormularer();
        apne(1, status);
        // The true sends the pages to the preview, hence "vis" below; the tests that pass false
        // expect "skriv".
        DekkhotellUtskrift::SkrivMottak(dm(), *h->om, true, &miljo);
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), etter);
        // Stops the test on a mismatch, so that tekster[0] below is read only when a print exists.
        QCOMPARE(!miljo.tekster.isEmpty(), skrevet);
        if (skrevet) {
            QCOMPARE(miljo.veier, QStringList{T("vis")});
            QVERIFY(miljo.tekster[0].contains(T("Mottak")));
            QVERIFY(miljo.tekster[0].contains(T("AB12345")));
        } else {
            QCOMPARE(h->prompt.texts(),
                     QStringList{T("Denne reservasjonen er allerede utlevert/fakturert, og kan "
                                   "ikke benyttes som nytt mottak. Du må opprette en ny "
                                   "reservasjon!!")});
        }
    }

    void deliveryReceipt_data()
    {
        QTest::addColumn<QString>("datoUt");
        QTest::addColumn<bool>("beholdt");
        // The date is a piece of SQL for avtale, so the second row carries quotes inside the
        // string.
        QTest::newRow("first delivery") << T("null") << false;
        QTest::newRow("second keeps the date") << T("'2026-05-01 10:00'") << true;
    }
    void deliveryReceipt()
    {
        QFETCH(QString, datoUt);
        QFETCH(bool, beholdt);
        utenFormularer();
        apne(1, 2, datoUt.toUtf8().constData());
        DekkhotellSesong::Kopitilstand k;
        DekkhotellUtskrift::SkrivUtlevering(dm(), *h->om, k, false, false, &miljo);
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 3);
        // Read as text so that the stamp can be compared to the second. A null date comes back as
        // an empty string, which is how the first delivery shows that a date was set.
        const QString ut = sc("select dhr_dato_ut::text from dekkhotellreservasjon where dhr_id = 70").toString();
        if (beholdt)
            QCOMPARE(ut, T("2026-05-01 10:00:00"));
        else
            QVERIFY(!ut.isEmpty());
        // Delivering also fills k with the period and its location, here 70 and A-01, kept as
        // text.
        QCOMPARE(k.kilde, T("70"));
        QCOMPARE(k.lokasjon, T("A-01"));
        QVERIFY(miljo.tekster.value(0).contains(T("Utlevering")));
    }

    void deliveryReceiptAsksWhenAsked()
    {
        utenFormularer();
        apne(1, 2);
        h->prompt.answer(Button::No);
        DekkhotellSesong::Kopitilstand k;
        // The first flag asks before anything is changed. After No the period keeps status 2 and
        // nothing is printed.
        DekkhotellUtskrift::SkrivUtlevering(dm(), *h->om, k, true, false, &miljo);
        QCOMPARE(h->prompt.texts(), QStringList{T("Vil du skrive ut kvittering for utleverte dekk?")});
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 2);
        QVERIFY(miljo.tekster.isEmpty());
    }

    void labelsPrintThePeriod()
    {
        utenFormularer();
        apne(1, 2);
        DekkhotellUtskrift::SkrivMerkelapper(dm(), *h->om, false, &miljo);
        QVERIFY2(miljo.tekster.value(0).contains(T("A-01")), qPrintable(miljo.tekster.value(0)));
        // Labels are no step in the period's life: the status is 2 both before and after.
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 2);
    }

    void missingReportFileIsTold()
    {
        utenFormularer();
        apne(1, 1);
        QFile::rename(formularer + T("DekkhotellMottak.qr2"), formularer + T("x.qr2"));
        bool feil = false;
        try {
            DekkhotellUtskrift::SkrivMottak(dm(), *h->om, false, &miljo);
        } catch (const Error &e) {
            feil = e.message().contains(T("Finner ikke utskriftsfilen"));
        }
        // Put back before the checks, since a failing QVERIFY returns at once and would leave the
        // later tests without the report.
        QFile::rename(formularer + T("x.qr2"), formularer + T("DekkhotellMottak.qr2"));
        QVERIFY(feil);
        // The status set before printing stays.
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 2);
    }

    void printFormFileGoesThroughThePrintJob()
    {
        utenFormularer();
        // The form has a caption of its own, "Skjema mottak", so the text shows that it was
        // printed and not the plain report captioned "Mottak".
        lagRapport(formularer + T("DekkhotellMottak.DHM"), T("qryDHMottak"), T("Skjema mottak"),
                   {T("DHA_REGNR")});
        QVERIFY(DekkhotellUtskrift::HarFormular(Dokument::Mottak));
        apne(1, 1);
        DekkhotellUtskrift::SkrivMottak(dm(), *h->om, false, &miljo);
        QCOMPARE(miljo.veier.value(0), T("skriv"));
        QVERIFY2(miljo.tekster.value(0).contains(T("Skjema mottak")), qPrintable(miljo.tekster.value(0)));
        QVERIFY(miljo.tekster.value(0).contains(T("AB12345")));
        // The form would otherwise stay in the folder and take over the receipt in whatever runs
        // next.
        utenFormularer();
    }
};

QTEST_MAIN(tst_DekkhotellUtskrift)
#include "tst_dekkhotellutskrift.moc"
