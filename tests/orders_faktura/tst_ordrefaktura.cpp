/*
 * Drives the order and invoicing actions of the real main window against a test database, then
 * checks the stored order, payments, stock and printed text. A Fixture opens the database with
 * kShop plus the case's own SQL, starts the window and puts in a PdfMiljo, which turns printed
 * pages into PDF files and text. The actions work on the current order of the order data module,
 * so a test first creates or locates one. Answers and dialog handlers are scripted and must be in
 * place before the action is triggered. A few tests call the underlying functions directly.
 */
#include "articles/VareDatamodule.h"
#include "documents/Printers.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/StartupRoutine.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreFakturaAksjoner.h"
#include "orders/OrdreUtskrift.h"
#include "orders/frmOrdre.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/registry.h"
#include "platform/report/pages.h"
#include "quiethost.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <ctime>

using platform::Button;

namespace {

// Reads the literal as UTF-8, so Norwegian letters in SQL and expected messages compare correctly;
// a Latin-1 conversion would break texts such as "å fakturere".
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A1 is stock-managed with 2 in stock; customer 500 buys on 14 days' credit and 501 pays
// cash; both are real people with a postcode.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Berg Bil og Dekk AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 501,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_leveringskontroll = 0,
  in_lager_avd_advarsel_faktura = 0, in_ku_fakt_advarsel = 0, in_slette_ordrer = 0,
  in_miljo_va_id = null, in_miljo_avgift = 0, in_fakturagebyr = 0, in_vis_ordrebetaling = 0,
  in_faktfritekst_advarsel = 0, in_sentralfaktura_ku_id = null;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0), (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_po_id, ku_adresse1) values
  (500, 'Ola Nordmann', 3, '0150', 'Storgata 1'), (501, 'Kari Hansen', 1, '0150', 'Lillegata 2');
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_enhet, va_aktiv) values
  ('A1', 'Vinterdekk Nokian', 5, 1, 1, 'STK', 1);
update beholdning set bh_antall = 2 where bh_av_ku_id = 100 and bh_va_id = 'A1';
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
delete from ledigid where li_navn in ('OR_FAKTURANR', 'OR_KONTANTNR', 'OR_ORDRENUMMER');
insert into ledigid (li_navn, li_nesteid) values ('OR_FAKTURANR', 700), ('OR_KONTANTNR', 300),
  ('OR_ORDRENUMMER', 5000);
)";

using testsupport::pdfToText;

// The printers of the main window, keeping each printed page set as a PDF and its text,
// and the document type each preview would mail it as; everything else (suspending the
// window, the payment dialog) is the program's own.
class PdfMiljo : public TOrdreUtskriftMiljo
{
public:
    // Has to be set before the first print, since lagre builds its file names from it. Fixture
    // points it at its temporary folder.
    QString mappe;
    // The two lists grow together, one entry for each print or preview, so the same index in both
    // means the same print.
    QStringList tekster, filer;
    // Filled by Forhandsvis only; a case that prints without preview leaves it empty.
    QList<int> dokumenttyper;
    // Starts as true, so a test that expects false also proves that a print took place while the
    // main window was disabled. Each print overwrites it, and the last one counts.
    bool hovedvinduAktivtUnderUtskrift = true;
    // Printing and previewing both end here. The pages are exported to a real PDF and the text is
    // read back from that file, so the tests see what ends up in the document and not what the
    // page model was asked to hold.
    void lagre(const platform::report::PageModel &sider)
    {
        // The state is sampled during the print itself, because the window is enabled again by the
        // time the action returns.
        if (frmMain)
            hovedvinduAktivtUnderUtskrift = frmMain->isEnabled();
        // The number is the count before this print is added: the first file is u0.pdf, the next
        // u1.pdf. A reprint therefore never overwrites the first print of the same fixture.
        const QString fil = mappe + QStringLiteral("/u%1.pdf").arg(filer.size());
        sider.exportPdf(fil);
        filer << fil;
        tekster << pdfToText(fil);
        // Kept for a look at the pages when asked for.
        const QByteArray keep = qgetenv("MOLVEX_KEEP_PDF");
        // Here the count already includes this print, so the kept copies are numbered from 1.
        // QFile::copy does not overwrite, so a file that already has the name stays as it was.
        if (!keep.isEmpty())
            QFile::copy(fil, QString::fromLocal8Bit(keep) +
                                 QStringLiteral("/%1_%2.pdf")
                                     .arg(QString::fromLatin1(QTest::currentTestFunction()))
                                     .arg(filer.size()));
    }
    // Ignores the other arguments, so one call gives one entry in tekster whatever printer or
    // number it is called with.
    void Skriv(const platform::report::PageModel &sider, const QString &, int) override
    {
        lagre(sider);
    }
    void Forhandsvis(const platform::report::PageModel &sider, const QString &,
                     const TDokumentEpostValg &epost) override
    {
        // The document type is noted and the pages are stored, but no preview window opens, so the
        // action runs straight through without waiting for anyone.
        dokumenttyper << epost.iDocumentType;
        lagre(sider);
    }
};

// Confirms the print dialog for the order on the screen, printing rather than previewing
// unless asked to preview.
int bekreftUtskrift(QDialog &d, bool forhandsvis = false)
{
    // Both controls are looked up by object name and set only when found; without them the dialog
    // is still accepted, with its own choices.
    if (auto *c = d.findChild<QRadioButton *>(QStringLiteral("cbCurrent")))
        c->setChecked(true);
    // Set in both directions, so the outcome does not depend on how the dialog happened to start.
    if (auto *p = d.findChild<QCheckBox *>(QStringLiteral("cbPreview")))
        p->setChecked(forhandsvis);
    return QDialog::Accepted;
}

// These cases have no head office: its credit check passes.
class KredittUtenHovedkontor : public TOrdreLagringContext
{
public:
    // Says yes to every order and leaves the message argument untouched, so no test here can be
    // stopped by the credit limit.
    bool SjekkKredittgrense(const QString &, const QString &, const QString &, double, int,
                            QString &) override
    {
        return true;
    }
};

// One complete running program for one test or data row. The window holds a pointer to utskrift
// and the data modules were given lagring, so the destructor shuts both users down in its body,
// while these members still exist.
struct Fixture : testsupport::OrdreTestModuler
{
    // Constructed before the constructor body opens the database and starts the window, so it is
    // in place for anything the start-up might ask.
    testsupport::ScriptedPrompt prompt;
    KredittUtenHovedkontor lagring;
    testsupport::RecordingLauncher launcher;
    std::unique_ptr<TfrmMain> main;
    // Holds the PDFs of this fixture; the folder and its files are deleted together with it.
    QTemporaryDir dir;
    PdfMiljo utskrift;
    QStringList dialoger; // objectNames of the modal dialogs shown
    // Read when the print dialog opens, not when the handler is registered, so a test may still
    // change it after the fixture is built.
    bool forhandsvis = false; // the print dialog confirmed with its preview

    // The extra SQL is joined to the end of kShop and runs as one script. It can therefore
    // override the shop's settings and add orders for customers 500 and 501, which exist by then.
    explicit Fixture(const QString &extraSql = QString())
    {
        open(T(kShop) + extraSql, nullptr, &lagring);
        main = testsupport::startMainWindow();
        utskrift.mappe = dir.path();
        // Replaces the window's own printing surroundings; without it the actions would go to the
        // real print and preview code.
        main->OrdreUtskriftMiljo = &utskrift;
        // Registered once for the whole fixture. The tests rely on it surviving prompt.clear(),
        // which they call just before triggering an action that opens this dialog.
        prompt.onDialog(QStringLiteral("frmPrintDialog"), [this](QDialog &d) {
            dialoger << d.objectName();
            return bekreftUtskrift(d, forhandsvis);
        });
    }
    // The order matters: the order window goes first, then the main window, and the database
    // closes last, so no window outlives the data it works on. Deleting frmOrdre is harmless when
    // the test never opened it, as it is then null.
    ~Fixture()
    {
        delete frmOrdre;
        testsupport::stopMainWindow(main);
        close();
    }
    void sql(const QString &s) { dm->dbMain->execScript(s); }
    QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
    QAction *act(const char *name) { return main->action(QString::fromLatin1(name)); }
    // Reads or sets the field in the loaded order record. This can differ from the stored row,
    // which ordre() fetches; tests use one or the other depending on which side they want to
    // check.
    platform::Field &h(const char *name)
    {
        return om->tblOrdre->fieldByName(QString::fromLatin1(name));
    }
    // Follows the current record, so ordre(), status() and betalinger() all change their answer
    // when another order is located.
    int orId() { return h("OR_ID").asInteger(); }
    // The column text goes straight into the SQL, which is what allows expressions such as
    // "or_fakturadato::date"; only the id is a bound parameter.
    QVariant ordre(const char *kolonne)
    {
        return dm->dbMain->scalar(
            QStringLiteral("select %1 from ordre where or_id = :id").arg(QLatin1String(kolonne)),
            {{QStringLiteral("id"), orId()}});
    }
    // The values seen in these tests are 1 for a quote, 2 for an order, 3 for ready to be
    // invoiced, 4 for invoiced and 6 for deleted. It is read from the database, so it shows what
    // was really saved.
    int status() { return ordre("or_status").toInt(); }

    // A new order in the order window for a customer, with one tyre at 361.00 (451.25
    // with VAT), stored.
    void nyOrdre(int kunde, int btId)
    {
        act("actiOrdre")->trigger();
        // A failed check in this helper returns from the helper only. The calling test goes on,
        // already marked as failed, so later failures may just be consequences of this one.
        QVERIFY(frmOrdre);
        platform::Query &hode = *om->tblOrdre;
        // The order window may already have opened on a new order; the new-order action is
        // triggered only when it has not.
        if (hode.state() != platform::DatasetState::Insert)
            act("actiNewOrder")->trigger();
        QCOMPARE(hode.state(), platform::DatasetState::Insert);
        h("OR_KU_ID").setValue(kunde);
        h("OR_BILEIER_ID").setValue(kunde);
        h("OR_BT_ID").setValue(btId);
        h("OR_LB_ID").setValue(1);
        h("OR_AN_ID").setValue(7);
        // The mileage goes with the registration number below: an order for a car without mileage
        // raises an extra question, which most callers do not want.
        h("OR_KMSTAND").setValue(45000);
        h("OR_BILREGNR").setValue(QStringLiteral("EK12345"));
        // The header is stored before the line is added, so the line has an order to belong to.
        hode.post();
        platform::Query &l = *om->qryOrdrelinje;
        l.append();
        l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(QStringLiteral("A1"));
        l.fieldByName(QStringLiteral("OL_LEVERT")).setValue(1);
        l.fieldByName(QStringLiteral("OL_PRIS")).setValue(361.0);
        l.fieldByName(QStringLiteral("OL_RABATTPROSENT")).setValue(0);
        l.post();
        // Saves the header a second time, now that the line exists, so that the last save of the
        // order is made with its content in place.
        hode.edit();
        hode.post();
        // Asks the database and not the dataset, which proves that the line was written and is
        // tied to this order.
        QCOMPARE(
            dm->dbMain
                ->scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = :id"),
                         {{QStringLiteral("id"), orId()}})
                .toInt(),
            1);
    }

    // Types the cash amount into the real payment dialog and confirms with Enter.
    void betalKontant(const QString &belop)
    {
        // Only registers the handler, so it must be called before the action that opens the
        // payment dialog. The amount is captured by value because the handler runs after this
        // function has returned.
        prompt.onDialog(QStringLiteral("frmOrdrebetaling"), [this, belop](QDialog &d) {
            dialoger << d.objectName();
            // The handler gets the dialog unshown. It has to be visible to take the focus and for
            // the visibility check below to mean anything.
            d.show();
            auto *kontant = d.findChild<QLineEdit *>(QStringLiteral("Bet2Belop"));
            // -1 is neither Accepted (1) nor Rejected (0), so a missing field is not mistaken for
            // a user's choice.
            if (!kontant)
                return -1;
            kontant->setFocus();
            // With everything selected, the typed amount replaces a suggested one instead of being
            // added to it.
            kontant->selectAll();
            QTest::keyClicks(kontant, belop);
            QTest::keyClick(kontant, Qt::Key_Return);
            // If Enter did not close the dialog, the amount was not taken and -1 is returned.
            // Otherwise the dialog's own result is passed on, so its real confirmation code
            // decides.
            const int r = d.isVisible() ? -1 : d.result();
            d.hide();
            return r;
        });
    }
    // Gives each payment as be_bf_id and amount with two decimals, in the order they were stored.
    // A sale paid with 500 and given 49 back reads "1 500.00" and then "1 -49.00".
    QStringList betalinger()
    {
        QStringList ut;
        QSqlQuery q = dm->dbMain->exec(
            QStringLiteral("select be_bf_id, be_belop from betaling where be_or_id = :id "
                           "order by be_id"),
            {{QStringLiteral("id"), orId()}});
        while (q.next())
            ut << QStringLiteral("%1 %2")
                      .arg(q.value(0).toInt())
                      .arg(q.value(1).toDouble(), 0, 'f', 2);
        return ut;
    }
    // The stock of A1 in department 100. kShop starts it at 2, so 1.0 means one tyre was drawn and
    // 2.0 that nothing was touched. A missing row would read as 0.
    double lager()
    {
        return scalar(QStringLiteral("select bh_antall from beholdning where bh_va_id = 'A1' "
                                     "and bh_av_ku_id = 100"))
            .toDouble();
    }
};

} // namespace

// The environment is shared by all the tests, while each test builds its own Fixture, so orders
// and number series start afresh every time.
class tst_OrdreFaktura : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        // Gives the program a fixed printer list, so the print dialog does not depend on what is
        // installed on the machine running the tests.
        Printers::setInstalledForTesting({QStringLiteral("Skranke")}, QStringLiteral("Skranke"));
    }
    // Qt calls this before each test function and again for each data row, so settings saved by
    // one row do not reach the next.
    void init() { env->clearSettings(); }

    // The main road: a new order on credit, "Faktura" from the main window, and the printed
    // invoice with the next number, the due date and KID; the stock goes down.
    void invoiceFromTheMainWindow()
    {
        Fixture fx;
        QAction *faktura = fx.act("actiFaktura");
        QVERIFY(faktura->isEnabled());
        QCOMPARE(faktura->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
        QCOMPARE(faktura->toolTip(), T("Utskrift av faktura"));
        fx.nyOrdre(500, 3);
        // Only asks that the order has not been made ready or invoiced yet; whether it starts as a
        // quote or an order makes no difference to this test.
        QVERIFY(fx.status() < 3);
        // Drops what was said while the order was made, so the check after the action covers the
        // invoicing alone.
        fx.prompt.clear();
        faktura->trigger();
        // The order has a registration number and a mileage of 45000, so not even the mileage
        // question is due.
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(fx.dialoger, QStringList{T("frmPrintDialog")});
        QCOMPARE(fx.status(), 4);
        // 700 is the next number kShop puts in the series OR_FAKTURANR. Cash sales draw from
        // OR_KONTANTNR instead, which starts at 300.
        QCOMPARE(fx.ordre("or_fakturanr").toInt(), 700);
        QCOMPARE(fx.ordre("or_fakturadato::date").toDate(), QDate::currentDate());
        QCOMPARE(fx.ordre("or_forfallsdato::date").toDate(), QDate::currentDate().addDays(14));
        QCOMPARE(fx.lager(), 1.0);
        QCOMPARE(fx.utskrift.tekster.size(), 1);
        const QString tekst = fx.utskrift.tekster.at(0);
        QVERIFY2(tekst.contains(QStringLiteral("FAKTURA")), qPrintable(tekst));
        QVERIFY2(tekst.contains(QStringLiteral("700")), qPrintable(tekst));
        // 361.00 with 25 percent VAT is 361 x 1.25 = 451.25, printed with a decimal comma.
        QVERIFY2(tekst.contains(QStringLiteral("451,25")), qPrintable(tekst));
        QVERIFY2(tekst.contains(QStringLiteral("Ola Nordmann")), qPrintable(tekst));
        // Taken from the loaded record and then looked for on the paper, so the order on the
        // screen and the printed invoice must agree.
        const QString kid = fx.h("KID").asString();
        QVERIFY(!kid.isEmpty());
        QVERIFY2(tekst.contains(kid), qPrintable(tekst));
        // The window was disabled while printing and is back afterwards.
        QVERIFY(!fx.utskrift.hovedvinduAktivtUnderUtskrift);
        QVERIFY(fx.main->isEnabled());
        // The flag sits on the data module and outlasts the action, so it has to be on when
        // invoicing is over; otherwise later orders would be handled without it.
        QVERIFY(fx.om->bCheckQty);

        // Invoiced again: the same number, printed once more.
        faktura->trigger();
        QCOMPARE(fx.ordre("or_fakturanr").toInt(), 700);
        QCOMPARE(fx.utskrift.tekster.size(), 2);
        // Still 2 - 1 = 1: the goods leave the stock at the first invoicing and not again for each
        // print.
        QCOMPARE(fx.lager(), 1.0);
    }

    // A cash sale: 451.25 paid with 500 in the payment dialog asks about the change,
    // stores the 500 and the change in whole kroner, and prints the receipt; a reprint
    // takes no payment and carries "KOPI".
    void cashReceiptWithChangeAndReprint()
    {
        // kShop has in_vis_ordrebetaling off; the payment dialog this case types into needs it on.
        Fixture fx(T("update innstill set in_vis_ordrebetaling = 1;"));
        fx.nyOrdre(501, 1);
        fx.prompt.clear();
        // The single answer is meant for the question about the change, which comes while the
        // payment is being confirmed.
        fx.prompt.answer(Button::Yes);
        fx.betalKontant(QStringLiteral("500"));
        fx.act("actiFaktura")->trigger();
        // 500 - 451.25 = 48.75, which is rounded to whole kroner and asked about as 49,00.
        QVERIFY2(fx.prompt.texts().contains(T("Vil du utbetale kr. 49,00 i kontanter til kunde?")),
                 qPrintable(fx.prompt.texts().join(QLatin1Char('\n'))));
        // The order is part of the check: the print dialog is confirmed first, and the payment is
        // taken afterwards.
        QCOMPARE(fx.dialoger, (QStringList{T("frmPrintDialog"), T("frmOrdrebetaling")}));
        // The amount received and the change are two rows with opposite signs, leaving 500 - 49 =
        // 451 in the till for a sale of 451.25.
        QCOMPARE(fx.betalinger(), (QStringList{T("1 500.00"), T("1 -49.00")}));
        QCOMPARE(fx.status(), 4);
        QCOMPARE(fx.ordre("or_fakturanr").toInt(), 300);
        QCOMPARE(fx.lager(), 1.0);
        QCOMPARE(fx.utskrift.tekster.size(), 1);
        QVERIFY2(fx.utskrift.tekster.at(0).contains(QStringLiteral("KVITTERING")),
                 qPrintable(fx.utskrift.tekster.at(0)));
        QVERIFY(!fx.utskrift.tekster.at(0).contains(QStringLiteral("KOPI")));

        // Only the dialog names and prompts are reset. The printed texts are kept, which is why
        // the reprint is found at index 1 below.
        fx.dialoger.clear();
        fx.prompt.clear();
        fx.act("actiFaktura")->trigger();
        QCOMPARE(fx.dialoger, QStringList{T("frmPrintDialog")});
        QCOMPARE(fx.betalinger(), (QStringList{T("1 500.00"), T("1 -49.00")}));
        QCOMPARE(fx.utskrift.tekster.size(), 2);
        QVERIFY2(fx.utskrift.tekster.at(1).contains(QStringLiteral("KOPI")),
                 qPrintable(fx.utskrift.tekster.at(1)));
        QCOMPARE(fx.ordre("or_fakturanr").toInt(), 300);
    }

    // A cash payment cancelled in the dialog prints nothing, and the order on cash terms
    // is an order again.
    void cancelledPaymentPutsTheOrderBack()
    {
        Fixture fx(T("update innstill set in_vis_ordrebetaling = 1;"));
        fx.nyOrdre(501, 1);
        // Answers for the user without showing the dialog, so no amount is ever entered.
        fx.prompt.onDialog(QStringLiteral("frmOrdrebetaling"),
                           [](QDialog &) { return int(QDialog::Rejected); });
        fx.act("actiFaktura")->trigger();
        // Status 2 means the cancelled sale is neither left as ready (3) or invoiced (4) nor
        // turned into a quote.
        QCOMPARE(fx.status(), 2);
        QCOMPARE(fx.betalinger(), QStringList());
        QVERIFY(fx.utskrift.tekster.isEmpty());
        // The order carries no receipt number either, so it can be completed later like any other
        // order.
        QVERIFY(fx.ordre("or_fakturanr").isNull());
        QVERIFY(fx.main->isEnabled());
    }

    // The quote prints through its action and stays a quote.
    void quotePrintsWithoutChangingTheStatus()
    {
        // The quote is written directly to the database with status 1 and no order number, so any
        // number found afterwards must have come from the print action.
        Fixture fx(T("insert into ordre (or_id, or_ku_id, or_bileier_id, or_bt_id, or_lb_id, "
                     "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
                     "or_internfaktura, or_kmstand) values (40, 500, 500, 3, 1, 100, "
                     "localtimestamp, 1, 25, 1, 7, 0, 1000);"
                     "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                     "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                     "values (94001, 40, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);"));
        // Makes order 40 the current record. No order window is opened here: the print action
        // works from the data module alone.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 40));
        fx.act("actiTilbud")->trigger();
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(fx.status(), 1);
        // An order number is given when a quote becomes an order, so a null here confirms the
        // quote was left alone in more than its status.
        QVERIFY(fx.ordre("or_ordrenummer").isNull());
        QCOMPARE(fx.utskrift.tekster.size(), 1);
        QVERIFY2(fx.utskrift.tekster.at(0).contains(QStringLiteral("TILBUD")),
                 qPrintable(fx.utskrift.tekster.at(0)));
        QCOMPARE(fx.lager(), 2.0);
    }

    // The order documents print through their actions on the job's form, with the
    // document type a mail from the preview is logged as. All but the quote are printed
    // only for an order: a quote becomes one first.
    void documentActions_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("tittel");
        QTest::addColumn<int>("dokumenttype");
        QTest::addColumn<int>("status"); // of the quote afterwards
        QTest::newRow("work order") << T("actiArbSeddel") << T("ARBEIDSORDRE") << -1 << 2;
        QTest::newRow("packing slip") << T("actiPakkseddel") << T("PAKKSEDDEL") << 3 << 2;
        QTest::newRow("confirmation")
            << T("actiordrebekreftelse") << T("ORDREBEKREFTELSE") << 2 << 2;
        QTest::newRow("quote") << T("actiTilbud") << T("TILBUD") << 1 << 1;
    }
    void documentActions()
    {
        QFETCH(QString, handling);
        QFETCH(QString, tittel);
        QFETCH(int, dokumenttype);
        QFETCH(int, status);
        Fixture fx;
        fx.nyOrdre(500, 3);
        // Pins down the starting point: a new credit order is stored as a quote. The rows that end
        // in status 2 therefore show a real change.
        QCOMPARE(fx.status(), 1);
        fx.prompt.clear();
        // The preview route is chosen because only Forhandsvis records a document type. Setting it
        // this late works, as the handler reads the flag when the dialog opens.
        fx.forhandsvis = true;
        fx.main->action(handling)->trigger();
        // Turning the quote into an order on the way to a document happens silently, unlike
        // actiTilbutTilOrdre, which asks first.
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(fx.dialoger, QStringList{T("frmPrintDialog")});
        QCOMPARE(fx.utskrift.tekster.size(), 1);
        QVERIFY2(fx.utskrift.tekster.at(0).contains(tittel), qPrintable(fx.utskrift.tekster.at(0)));
        QVERIFY2(fx.utskrift.tekster.at(0).contains(T("Vinterdekk Nokian")),
                 qPrintable(fx.utskrift.tekster.at(0)));
        QCOMPARE(fx.status(), status);
        QVERIFY(fx.ordre("or_fakturanr").isNull());
        // Printing a document, a packing slip included, does not draw from the stock; only
        // invoicing does.
        QCOMPARE(fx.lager(), 2.0);
        QVERIFY(fx.main->isEnabled());
        QCOMPARE(fx.utskrift.dokumenttyper, QList<int>{dokumenttype});
    }

    // Without a customer or a seller nothing prints.
    void documentNeedsCustomerAndSeller_data()
    {
        QTest::addColumn<QString>("oppsett");
        QTest::addColumn<QString>("tekst");
        // Each row takes one thing away from an otherwise complete order, so the message can only
        // come from that gap.
        QTest::newRow("no seller") << T("update ordre set or_an_id = null where or_id = 46;")
                                   << T("Du må angi en selger og lagre før du kan fortsette!");
        QTest::newRow("no customer")
            << T("update ordre set or_ku_id = null where or_id = 46;")
            << T("Du må gi ordren en kunde og lagre før du kan fortsette!");
    }
    void documentNeedsCustomerAndSeller()
    {
        QFETCH(QString, oppsett);
        QFETCH(QString, tekst);
        Fixture fx(T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, "
                     "or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, "
                     "or_mvaberegnes, or_an_id, or_internfaktura, or_kmstand) values (46, 4600, "
                     "500, 500, 3, 1, 100, localtimestamp, 2, 25, 1, 7, 0, 1000);") +
                   oppsett);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 46));
        fx.act("actiArbSeddel")->trigger();
        // The whole list is compared, so there is exactly one message and no further question
        // after it.
        QCOMPARE(fx.prompt.texts(), QStringList{tekst});
        // The stop comes before the print dialog, so the user is not asked to choose a printer for
        // nothing.
        QVERIFY(fx.dialoger.isEmpty());
        QVERIFY(fx.utskrift.tekster.isEmpty());
    }

    // An order that fails the invoicing check keeps its status and prints nothing.
    void refusedInvoicingCheckPrintsNothing()
    {
        // The delivery check is off in kShop and is turned on here, since it is the rule that
        // should refuse the order.
        Fixture fx(T("update innstill set in_leveringskontroll = 1;"));
        fx.nyOrdre(500, 3);
        // Asks for 3 tyres with only 2 in stock. There is no where clause, which works because
        // this fixture holds a single order line.
        fx.sql(QStringLiteral("update ordrelinje set ol_levert = 3, ol_bestilt = 3;"));
        // The line was changed behind the data module's back, so the order is located again before
        // the action runs.
        fx.om->LocateOrder(QStringLiteral("OR_ID"), fx.orId());
        fx.act("actiFaktura")->trigger();
        QVERIFY(fx.status() < 3);
        QVERIFY(fx.ordre("or_fakturanr").isNull());
        QVERIFY(fx.utskrift.tekster.isEmpty());
        QCOMPARE(fx.lager(), 2.0);
        QVERIFY(fx.prompt.texts().contains(
            T("Ordren kan ikke faktureres, fordi alle varene kan ikke leveres")));
        QVERIFY(fx.main->isEnabled());
    }

    // The checks before anything is invoiced; each stops the action with its text.
    void invoiceStops_data()
    {
        QTest::addColumn<QString>("oppsett"); // SQL on order 41 before the action
        QTest::addColumn<int>("svar");        // the answer to the one question (0: none)
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("vindu"); // the order window shows the order
        // The expected status is 6, the value the row itself sets: the refused action must leave a
        // deleted order as deleted.
        QTest::newRow("deleted") << T("update ordre set or_status = 6 where or_id = 41;") << 0
                                 << T("Ordren er markert som slettet") << 6 << false;
        // The registration number is set as well, because mileage is only asked for when the order
        // concerns a car.
        QTest::newRow("without mileage, no")
            << T("update ordre set or_kmstand = 0, or_bilregnr = 'EK12345' where or_id = 41;")
            << int(Button::No)
            << T("Du har ikke fylt ut kilometerstand på denne ordren! Vil du likevel fortsette å "
                 "fakturere den?")
            << 2 << false;
        // The only row that changes the shop's settings instead of the order; it depends on the
        // refresh of tblInnstill in the test body.
        QTest::newRow("empty invoice text, no")
            << T("update innstill set in_faktfritekst_advarsel = 1;") << int(Button::No)
            << T("Du har ikke fyllt ut noe tekst i Faktura fritekst feltet, vil du fortsette?") << 2
            << false;
        QTest::newRow("financing reference")
            << T("update ordre set or_fritekst = 'Instabank ordrereferanse 77' where or_id = 41;")
            << 0
            << T("Denne ordren har referanse til Instabank og må fullføres med Instabank "
                 "knappen! Hvis ordren skal fullføres på annen måte, må du først fjerne all "
                 "tekst referanse til Instabank i ordrefriteksten!")
            << 2 << false;
        // Customer 502 does have a postcode, so it is the name "Kontantsalg" alone that makes the
        // customer anonymous.
        QTest::newRow("anonymous cash customer")
            << T("update ordre set or_ku_id = 502, or_bt_id = 1 where or_id = 41;") << 0
            << T("For å fullføre en \"anonym\" kontantordre må man ha et produkterklært "
                 "kassasystem, ellers må kontantordren identifiseres med en reell person eller "
                 "et firma! Molvex er ikke et kassasystem men et ordre/faktura system, så en "
                 "slik ordre vil ikke kunne fullføres i Molvex etter 01.01.2019!")
            << 2 << false;
        // The only row with the order window open, where the test first makes sure that the box
        // for internal invoice is ticked.
        QTest::newRow("internal invoice, no")
            << T("update ordre set or_internfaktura = 1 where or_id = 41;") << int(Button::No)
            << T("Det er krysset av for internfaktura! Vil du fortsette?") << 2 << true;
    }
    void invoiceStops()
    {
        QFETCH(QString, oppsett);
        QFETCH(int, svar);
        QFETCH(QString, tekst);
        QFETCH(int, status);
        QFETCH(bool, vindu);
        // Order 41 is complete and would pass on its own: status 2, mileage 1000, a named customer
        // and one tyre in stock. The row's SQL is added last and introduces the one obstacle.
        Fixture fx(
            T("insert into kunde (ku_id, ku_navn, ku_bt_id, ku_po_id) values "
              "(502, 'Kontantsalg', 1, '0150');"
              "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
              "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, "
              "or_an_id, or_internfaktura, or_kmstand) values (41, 4100, 500, 500, 3, 1, 100, "
              "localtimestamp, 2, 25, 1, 7, 0, 1000);"
              "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
              "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values "
              "(94101, 41, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);") +
            oppsett);
        // The settings may have been loaded before the row's SQL changed them, so they are read
        // again before the action.
        fx.dm->tblInnstill->refresh();
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        if (vindu) {
            fx.act("actiOrdre")->trigger();
            QVERIFY(frmOrdre);
            QVERIFY(
                frmOrdre->findChild<QCheckBox *>(QStringLiteral("cbInternfaktura"))->isChecked());
        }
        // The warning in the confirmation dialog: closed with OK.
        fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&fx](QDialog &d) {
            // Some of the stops appear in this dialog and not as a plain message. Its text is
            // passed to the prompt as if it were one, so the same check on prompt.texts() covers
            // both kinds.
            if (auto *l = d.findChild<QLabel *>(QStringLiteral("lblMessage")))
                fx.prompt.message(platform::MessageKind::Warning, l->text(), Button::Ok, Button::Ok,
                                  QString());
            return int(QDialog::Accepted);
        });
        // Zero means that the row expects no question, so no answer is queued.
        if (svar)
            fx.prompt.answer(Button(svar));
        fx.act("actiFaktura")->trigger();
        QVERIFY2(fx.prompt.texts().contains(tekst),
                 qPrintable(fx.prompt.texts().join(QLatin1Char('\n'))));
        QCOMPARE(fx.status(), status);
        QVERIFY(fx.utskrift.tekster.isEmpty());
        // Holds the names of print and payment dialogs only; the confirmation dialog above is not
        // entered in it. Empty therefore means the action stopped before either of them.
        QVERIFY(fx.dialoger.isEmpty());
        QVERIFY(fx.ordre("or_fakturanr").isNull());
    }

    // Orders that are not printed here: a cash order goes to the outside cash register
    // when one is configured (whatever the answer), and a centrally managed shop hands
    // its invoices to the head office.
    void handedElsewhere_data()
    {
        QTest::addColumn<int>("btId");
        QTest::addColumn<int>("ekstern");
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<int>("svar");
        QTest::addColumn<QStringList>("tekster");
        QTest::addColumn<int>("status");
        const QString ekstern = T("Vil du overføre denne kontantordren til ekstern kasse?");
        const QString hk = T("Ordren vil låses for videre redigering, og legges klar for "
                             "fakturering fra hovedkontor! Er du sikker på at ordren er helt "
                             "klar for fakturering?");
        // No cash system chosen in the settings: nothing is handed over or locked.
        QTest::newRow("outside cash register, yes")
            << 1 << 1 << false << int(Button::Yes) << QStringList{ekstern} << 2;
        QTest::newRow("outside cash register, no")
            << 1 << 1 << false << int(Button::No) << QStringList{ekstern} << 2;
        // Credit terms (3) with central management on. Yes moves the order to status 3, and no
        // leaves it at 2.
        QTest::newRow("head office, yes")
            << 3 << 0 << true << int(Button::Yes) << QStringList{hk} << 3;
        QTest::newRow("head office, no")
            << 3 << 0 << true << int(Button::No) << QStringList{hk} << 2;
    }
    void handedElsewhere()
    {
        QFETCH(int, btId);
        QFETCH(int, ekstern);
        QFETCH(bool, ulmaro);
        QFETCH(int, svar);
        // The order belongs to employee 8 while employee 7 is signed in below, so a change of
        // seller can be told apart from an untouched order.
        Fixture fx(QStringLiteral(
                       "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, "
                       "or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, "
                       "or_mvaberegnes, or_an_id, or_internfaktura, or_kmstand, or_bilregnr) "
                       "values (47, 4700, 501, 501, %1, 1, 100, localtimestamp, 2, 25, 1, 8, "
                       "0, 1000, 'EK12345');"
                       "insert into ansatt (an_id, an_navn) values (8, 'Per');"
                       "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                       "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                       "values (94701, 47, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);")
                       .arg(btId));
        // The operating mode and the session are reached through global functions and not through
        // the fixture. They are set after the window has started and before the action reads them.
        Driftsmodus().EksternKasseType = ekstern;
        Driftsmodus().UlmaroStyrt = ulmaro;
        Sesjon().LoginAnId = 7;
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 47));
        fx.prompt.clear();
        fx.prompt.answer(Button(svar));
        fx.act("actiFaktura")->trigger();
        // QTEST compares with the column of that name in the current row, which is why tekster and
        // status are not fetched above.
        QTEST(fx.prompt.texts(), "tekster");
        QTEST(fx.status(), "status");
        // Handed to the head office by the employee signed in.
        QCOMPARE(fx.ordre("or_an_id").toInt(), fx.status() == 3 ? 7 : 8);
        QVERIFY(fx.dialoger.isEmpty());
        QVERIFY(fx.utskrift.tekster.isEmpty());
        QVERIFY(fx.ordre("or_fakturanr").isNull());
        // Even an order accepted for the head office leaves the stock at 2, as nothing has been
        // invoiced here.
        QCOMPARE(fx.lager(), 2.0);
    }

    // The anonymous-customer warning closed without OK stops the invoicing as well.
    void anonymousWarningClosedWithoutOk()
    {
        // Customer 503 is invalid twice over, by the name "Kunde" and by the missing postcode, so
        // the warning is certain to come.
        Fixture fx(T("insert into kunde (ku_id, ku_navn, ku_bt_id) values (503, 'Kunde', 1);"
                     "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, "
                     "or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, "
                     "or_mvaberegnes, or_an_id, or_internfaktura, or_kmstand) values (42, 4200, "
                     "503, 503, 1, 1, 100, localtimestamp, 2, 25, 1, 7, 0, 1000);"
                     "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                     "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                     "values (94201, 42, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 42));
        // Counts the showings, so a warning that came back after being closed, or never came,
        // fails the test.
        int vist = 0;
        fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&vist](QDialog &) {
            ++vist;
            return int(QDialog::Rejected);
        });
        fx.act("actiFaktura")->trigger();
        QCOMPARE(vist, 1);
        QCOMPARE(fx.status(), 2);
        QVERIFY(fx.dialoger.isEmpty());
        QVERIFY(fx.utskrift.tekster.isEmpty());
        QCOMPARE(fx.betalinger(), QStringList());
    }

    // Quote to order through its action: the question, then the order number and status 2.
    void quoteToOrder_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<int>("status");
        QTest::newRow("yes") << int(Button::Yes) << 2;
        QTest::newRow("no") << int(Button::No) << 1;
    }
    void quoteToOrder()
    {
        QFETCH(int, svar);
        // The quote has neither lines nor an order number: the conversion must work on an empty
        // quote, and a number found later must come from it.
        Fixture fx(T("insert into ordre (or_id, or_ku_id, or_bileier_id, or_bt_id, or_lb_id, "
                     "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
                     "or_internfaktura) values (43, 500, 500, 3, 1, 100, localtimestamp, 1, 25, "
                     "1, 7, 0);"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 43));
        fx.prompt.answer(Button(svar));
        fx.act("actiTilbutTilOrdre")->trigger();
        QCOMPARE(fx.prompt.texts(), QStringList{T("Vil du gjøre om dette tilbudet til en ordre?")});
        QTEST(fx.status(), "status");
        // Compares the loaded record with the stored row, so the screen does not go on showing the
        // old status after the action.
        QCOMPARE(fx.h("OR_STATUS").asInteger(), fx.status());
        // The two sides match in both rows: "no" must leave the number null, and "yes" must have
        // filled it in.
        QCOMPARE(fx.ordre("or_ordrenummer").isNull(), svar == int(Button::No));
    }

    // Effectuation: only an order on credit terms in status 1 or 2 that is not being
    // edited; its questions; status 3 in the end.
    void effectuate_data()
    {
        QTest::addColumn<int>("btId");
        QTest::addColumn<int>("kmstand");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<bool>("redigeres");
        QTest::addColumn<QList<int>>("svar");
        QTest::addColumn<QStringList>("tekster");
        QTest::addColumn<int>("status");
        // The three questions come in a fixed sequence: whether to effectuate, the action's own
        // about mileage, and the one from the invoicing check. A row lists just those that should
        // appear before the action ends.
        const QString sporsmal = T("Vil du effektuere ordren slik at den er klar for fakturering?");
        const QString km = T("Du har ikke fylt ut kilometerstand på denne ordren! Vil du likevel "
                             "fortsette å effektuere den og klargjøre den for fakturering?");
        // The invoicing check asks once more for a car without mileage.
        const QString km2 =
            T("Det er ikke fylt ut kilometerstand på denne ordren! Vil du fortsette?");
        const int ja = int(Button::Yes), nei = int(Button::No);
        const QString bil = QStringLiteral("EK12345");
        QTest::newRow("effectuated")
            << 3 << 1000 << bil << false << QList<int>{ja} << QStringList{sporsmal} << 3;
        QTest::newRow("answered no")
            << 3 << 1000 << bil << false << QList<int>{nei} << QStringList{sporsmal} << 2;
        // All three questions are asked and each needs its own yes; the next row says no to the
        // second, so the third never comes.
        QTest::newRow("no mileage, go on") << 3 << 0 << bil << false << QList<int>{ja, ja, ja}
                                           << QStringList{sporsmal, km, km2} << 3;
        QTest::newRow("no mileage, stop")
            << 3 << 0 << bil << false << QList<int>{ja, nei} << QStringList{sporsmal, km} << 2;
        QTest::newRow("no car, no mileage")
            << 3 << 0 << QString() << false << QList<int>{ja} << QStringList{sporsmal} << 3;
        // No question is expected in this row or the next: the action gives up before its first
        // one.
        QTest::newRow("cash sale")
            << 1 << 1000 << bil << false << QList<int>{} << QStringList{} << 2;
        QTest::newRow("being edited")
            << 3 << 1000 << bil << true << QList<int>{} << QStringList{} << 2;
    }
    void effectuate()
    {
        QFETCH(int, btId);
        QFETCH(int, kmstand);
        QFETCH(QString, regnr);
        QFETCH(bool, redigeres);
        QFETCH(QList<int>, svar);
        // An empty registration number is stored as null through nullif, so "no car" looks as it
        // would for an order that never had one.
        Fixture fx(QStringLiteral(
                       "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, "
                       "or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, "
                       "or_mvaberegnes, or_an_id, or_internfaktura, or_kmstand, or_bilregnr) "
                       "values (44, 4400, 500, 500, %1, 1, 100, localtimestamp, 2, 25, 1, 7, 0, "
                       "%2, nullif('%3', ''));"
                       "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                       "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                       "values (94401, 44, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);")
                       .arg(btId)
                       .arg(kmstand)
                       .arg(regnr));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 44));
        // Only puts the dataset in edit mode. No field is changed, so the open edit alone must
        // hold the action back.
        if (redigeres)
            fx.om->tblOrdre->edit();
        // Answers are used in the order they are queued, so the list follows the sequence of the
        // questions.
        for (int s : svar)
            fx.prompt.answer(Button(s));
        fx.act("actiEffektuer")->trigger();
        QTEST(fx.prompt.texts(), "tekster");
        QTEST(fx.status(), "status");
        QVERIFY(fx.ordre("or_fakturanr").isNull());
        QVERIFY(fx.utskrift.tekster.isEmpty());
    }

    // The mileage is asked for only where the order is for a car: a counter sale without
    // a registration number is invoiced, sold for cash or effectuated without the question.
    void mileageOnlyForACar_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<int>("btId");
        QTest::addColumn<int>("kunde");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QString>("sporsmal"); // the mileage question of the action
        QTest::addColumn<bool>("stilt");
        QTest::addColumn<int>("status");
        const QString faktura = T("Du har ikke fylt ut kilometerstand på denne ordren! Vil du "
                                  "likevel fortsette å fakturere den?");
        const QString effektuer = T("Du har ikke fylt ut kilometerstand på denne ordren! Vil "
                                    "du likevel fortsette å effektuere den og klargjøre den for "
                                    "fakturering?");
        const QString bil = QStringLiteral("EK12345");
        // The rows come in pairs that differ only in the registration number. Both reach the same
        // status, so the question is the only difference between them.
        QTest::newRow("invoice, counter sale")
            << T("actiFaktura") << 3 << 500 << QString() << faktura << false << 4;
        QTest::newRow("invoice, car")
            << T("actiFaktura") << 3 << 500 << bil << faktura << true << 4;
        QTest::newRow("cash sale, counter sale")
            << T("actiFaktura") << 1 << 501 << QString() << faktura << false << 4;
        QTest::newRow("cash sale, car")
            << T("actiFaktura") << 1 << 501 << bil << faktura << true << 4;
        QTest::newRow("effectuate, counter sale")
            << T("actiEffektuer") << 3 << 500 << QString() << effektuer << false << 3;
        QTest::newRow("effectuate, car")
            << T("actiEffektuer") << 3 << 500 << bil << effektuer << true << 3;
    }
    void mileageOnlyForACar()
    {
        QFETCH(QString, handling);
        QFETCH(int, btId);
        QFETCH(int, kunde);
        QFETCH(QString, regnr);
        QFETCH(QString, sporsmal);
        QFETCH(bool, stilt);
        QFETCH(int, status);
        Fixture fx;
        // Creates the order with a car and a mileage of 45000; the update below then takes away
        // what the row needs gone.
        fx.nyOrdre(kunde, btId);
        fx.dm->dbMain->exec(QStringLiteral("update ordre set or_kmstand = 0, or_bilregnr = "
                                           "nullif(:regnr, '') where or_id = :id"),
                            {{QStringLiteral("regnr"), regnr}, {QStringLiteral("id"), fx.orId()}});
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), fx.orId()));
        // The order was already current with its old values, so the record is read again. Without
        // this the action could see the old mileage and never ask.
        fx.om->tblOrdre->refreshRecord();
        QCOMPARE(fx.h("OR_BILREGNR").asString(), regnr);
        fx.prompt.clear();
        // More answers than a row may need, so no row halts on some other question. Only the
        // presence of the mileage question is checked afterwards.
        for (int i = 0; i < 4; ++i)
            fx.prompt.answer(Button::Yes);
        // Registered for every row, the credit orders included; a row that never opens the payment
        // dialog leaves the handler unused.
        fx.betalKontant(QStringLiteral("500"));
        fx.main->action(handling)->trigger();
        QCOMPARE(fx.prompt.texts().contains(sporsmal), stilt);
        QCOMPARE(fx.status(), status);
    }

    // Which customers are not good enough for a cash order, and the text given.
    void invalidCashCustomer_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QString>("postnr");
        QTest::addColumn<QString>("mobil");
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<bool>("ugyldig");
        QTest::newRow("real person")
            << T("Ola Nordmann") << T("0150") << QString() << false << false;
        // The odd capitals show that the name is compared without regard to case.
        QTest::newRow("Kunde") << T("kUnDe") << T("0150") << QString() << false << true;
        QTest::newRow("contains kontant")
            << T("Diverse Kontantsalg") << T("0150") << QString() << false << true;
        QTest::newRow("lower-case kontant")
            << T("kontantkunde sentrum") << T("0150") << QString() << false << true;
        QTest::newRow("drop-in") << T("Dropin verksted") << T("0150") << QString() << false << true;
        // The name is eight characters with its spaces and four without, so the blanks are removed
        // before the length is judged. Four is too short.
        QTest::newRow("four characters")
            << T("  Berg  ") << T("0150") << QString() << false << true;
        // The shortest name that passes. The last letter takes two bytes in UTF-8, but the name is
        // still five characters.
        QTest::newRow("five characters") << T("Bergø") << T("0150") << QString() << false << false;
        QTest::newRow("no postcode")
            << T("Ola Nordmann") << QString() << QString() << false << true;
        QTest::newRow("postcode 0000")
            << T("Ola Nordmann") << T("0000") << QString() << false << true;
        // The same customer as in the first row, valid there. With central management on, a phone
        // number is required too, and the next row supplies one.
        QTest::newRow("central, no phone")
            << T("Ola Nordmann") << T("0150") << QString() << true << true;
        QTest::newRow("central, mobile")
            << T("Ola Nordmann") << T("0150") << T("99887766") << true << false;
    }
    void invalidCashCustomer()
    {
        QFETCH(QString, navn);
        QFETCH(QString, postnr);
        QFETCH(QString, mobil);
        QFETCH(bool, ulmaro);
        QFETCH(bool, ugyldig);
        // Needs no main window or prompt: the check takes an order id and looks up the customer in
        // the database, so the data modules are enough.
        testsupport::OrdreTestModuler moduler;
        moduler.openMain(T(kShop));
        TMaindatamodule &dm = *moduler.dm;
        // Empty test values are stored as null, as for a customer where the field was never filled
        // in.
        dm.dbMain->exec(QStringLiteral("insert into kunde (ku_id, ku_navn, ku_po_id, ku_mobil) "
                                       "values (600, :navn, :po, :mobil)"),
                        {{QStringLiteral("navn"), navn},
                         {QStringLiteral("po"), postnr.isEmpty() ? QVariant() : postnr},
                         {QStringLiteral("mobil"), mobil.isEmpty() ? QVariant() : mobil}});
        dm.dbMain->execScript(QStringLiteral(
            "insert into ordre (or_id, or_ku_id, or_bileier_id, or_bt_id, or_lb_id, "
            "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
            "or_internfaktura) values (60, 600, 600, 1, 1, 100, localtimestamp, 2, 25, 1, 7, 0);"));
        // A marker text: a valid customer must leave the argument exactly as it was, while an
        // invalid one replaces it.
        QString s = QStringLiteral("uendret");
        QCOMPARE(TOrdreFakturaAksjoner::ErUgyldigKunde(60, s, ulmaro), ugyldig);
        if (!ugyldig)
            QCOMPARE(s, QStringLiteral("uendret"));
        else if (ulmaro)
            QVERIFY(s.startsWith(T("Kontantordren kan ikke fullføres pga. mangelfulle")));
        else
            QVERIFY(s.startsWith(T("For å fullføre en \"anonym\" kontantordre")));
        // An order without a customer row is invalid as well.
        QVERIFY(TOrdreFakturaAksjoner::ErUgyldigKunde(61, s, ulmaro));
        moduler.close();
    }

    // The special items exist once, however often they are made sure of.
    void specialItemsCreatedOnce()
    {
        Fixture fx;
        // The start-up made them already.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare where va_id in ('-', 'VM')"))
                     .toInt(),
                 2);
        // The stock rows are deleted before the items they refer to. Afterwards the shop has
        // neither item, so the calls below really have to create them.
        fx.sql(QStringLiteral("delete from beholdning where bh_va_id in ('-', 'VM');"
                              "delete from vare where va_id in ('-', 'VM');"));
        // The first round creates the items and the second finds them there. A second copy would
        // show up as an extra row in the list below.
        for (int i = 0; i < 2; ++i) {
            OpprettFritekstVare();
            OpprettVerkstedmateriellVare();
        }
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select va_id, va_navn, va_vg_id, va_lagerstyres, va_aktiv, va_prisut from vare "
            "where va_id in ('-', 'VM') order by va_id"));
        QStringList rader;
        while (q.next())
            rader << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(q.value(0).toString(), q.value(1).toString())
                         .arg(q.value(2).toInt())
                         .arg(q.value(3).toInt())
                         .arg(q.value(4).toInt())
                         .arg(q.value(5).toDouble());
        // Looked up and not assumed to be kShop's group 5, since the items are placed in the group
        // with the lowest id and the start-up may have added others.
        const int minGruppe =
            fx.scalar(QStringLiteral("select min(vg_id) from varegruppe")).toInt();
        // The free-text article is never stock-controlled.
        QCOMPARE(rader,
                 (QStringList{QStringLiteral("- Fritekst %1 0 1 0").arg(minGruppe),
                              QStringLiteral("VM Verkstedmateriell %1 1 1 0").arg(minGruppe)}));
        // Only a lower limit, as the number of stock rows may depend on how many departments there
        // are.
        QVERIFY(fx.scalar(QStringLiteral("select count(*) from beholdning where bh_va_id = 'VM'"))
                    .toInt() >= 1);
        // The prompt was never cleared in this test, so the check covers the start-up as well as
        // the calls above.
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    // A shop without a supplier yet: the free-text item still gets its stock rows at
    // start-up, without a word to the user, and an order takes a free-text line.
    void freeTextItemWithoutSupplierGetsItsStockRows()
    {
        Fixture fx;
        // The test is only worth something without a supplier, so this makes sure that neither
        // kShop nor the start-up has added one.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from leverandor")).toInt(), 0);
        // As in a database whose item was made before its first department.
        fx.sql(QStringLiteral("delete from beholdning where bh_va_id = '-'"));
        // The creation works through the global VareDatamodule, which is given a local module for
        // this test. It must be reset before the local one goes away.
        TVareDatamodule vm;
        VareDatamodule = &vm;
        fx.prompt.clear();
        OpprettFritekstVare();
        QCOMPARE(fx.prompt.texts(), QStringList());
        // Exactly one row for department 100: the item already existed, so only its missing stock
        // row was added.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from beholdning where bh_va_id = '-' "
                                          "and bh_av_ku_id = 100"))
                     .toInt(),
                 1);

        fx.nyOrdre(500, 3);
        platform::Query &l = *fx.om->qryOrdrelinje;
        l.append();
        l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(QStringLiteral("-"));
        // The free-text item gets its wording from the line itself, so the name is typed in and
        // not taken from the article.
        l.fieldByName(QStringLiteral("OL_NAVN")).setValue(QStringLiteral("Vask av bil"));
        l.fieldByName(QStringLiteral("OL_PRIS")).setValue(100.0);
        l.post();
        fx.om->tblOrdre->edit();
        fx.om->tblOrdre->post();
        // Nothing has been cleared since before the item was completed, so creating the order and
        // saving the free-text line must be silent too.
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje where ol_va_id = '-'"))
                     .toInt(),
                 1);
        // The local module is destroyed when the function ends; the global must not be left
        // pointing at it.
        VareDatamodule = nullptr;
    }

    // The inspection-deadline page of a registration number; none for an empty one.
    void inspectionDeadlinePage()
    {
        // Takes the place of the browser and collects the addresses, so nothing is opened on the
        // machine running the tests.
        testsupport::RecordingLauncher launcher;
        OpneVegvesenData(QString());
        QVERIFY(launcher.urls.isEmpty());
        OpneVegvesenData(QStringLiteral("EK12345"));
        QCOMPARE(launcher.urls.size(), 1);
        const QUrl url = launcher.urls.at(0);
        QCOMPARE(url.path(),
                 QStringLiteral("/kjoretoy/eie-og-vedlikeholde/eu-kontroll/kontrollfrist/"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("registreringsnummer")),
                 QStringLiteral("EK12345"));
        // A number cannot add parameters of its own.
        OpneVegvesenData(QStringLiteral("AB1&x=y"));
        const QUrlQuery q(launcher.urls.at(1));
        // Full decoding is asked for because the default form keeps an encoded "&" as %26, which
        // would not match the text that was sent in.
        QCOMPARE(q.queryItemValue(QStringLiteral("registreringsnummer"), QUrl::FullyDecoded),
                 QStringLiteral("AB1&x=y"));
        QVERIFY(!q.hasQueryItem(QStringLiteral("x")));
    }
};

// Supplies main() with a full application object, as the tests use widgets. The moc file is
// included after it because the test class is declared in this source file and not in a header.
QTEST_MAIN(tst_OrdreFaktura)
#include "tst_ordrefaktura.moc"
