// Order financing through the payment gateway, from the order window's Instabank button
// against a fake gateway: the request as it goes on the wire, the reference and the
// credit recorded with the order, and every failure shown and logged without the
// password.

#include "documents/StandardForms.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "httpsfake.h"
#include "shared/ErrorLog.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "ordretestcontext.h"
#include "payments/gateway/ConectoApi.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "printjobs.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// Decodes the literal as UTF-8, so that æ, ø and å in messages, SQL and JSON compare equal to what
// the program produces.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Stored as the gateway credential in initTestCase and expected inside the Authorization header.
// cleanup looks for this exact text in every message and in the log, so it must not resemble any
// ordinary wording.
const char *const Passord = "Hemmelig-pass0rd";

// Order 1 (two lines, cash terms) is the sale to finance; order 2 is a credit note of a
// financed sale of 500 kroner; order 3 has a customer without a mobile number; 4 is a
// quote.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Bø Bilverksted AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_sjekk_kreditt = 0,
  in_vis_ordrebetaling = 1, in_conecto_bruker = 'butikk';
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into poststed (po_id, po_navn) values ('0150', 'OSLO') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_ikke_bileier, ku_mobil, ku_po_id) values
  (500, 'Ola Nordmann', 1, 0, '912 34 567', '0150'), (502, 'Uten Mobil', 1, 0, null, '0150'),
  (900, 'Kontantkunde', 1, 0, null, null);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet, an_av_ku_id) values (7, 'Kari', 0, 100);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode) values
  ('B1', 'Ventil', 5, 0, 1), ('H1', 'Hjulmutter', 5, 0, 1);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_an_id,
  or_internfaktura, or_autoarbeid, or_fritekst) values
  (1, 1001, 500, 500, 1, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 7, 0, 0, null),
  (2, 1002, 500, 500, 1, 2, 100, '2026-12-14 10:00', 2, 25, 1, 0, 7, 0, 0,
   'Instabank ordrereferanse: REF-1'),
  (3, 1003, 502, 502, 1, 2, 100, '2026-12-14 11:00', 2, 25, 1, 0, 7, 0, 0, null),
  (4, null, 500, 500, 1, 2, 100, '2026-12-14 12:00', 1, 25, 1, 0, 7, 0, 0, null);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values
  (90001, 1, 'B1', 'Ventil', 2, 2, 493.8271, 0, 1, 'STK', 1),
  (90002, 1, 'H1', 'Hjulmutter sølv', 1.5, 1.5, 0, 0, 1, 'STK', 2),
  (90003, 2, 'B1', 'Ventil', -1, -1, 400, 0, 1, 'STK', 1);
)";

// These are the bare paths that answers are registered under. The recorded target also has the
// query part, which is why the tests compare with a trailing "?" even where there are no
// parameters.
const QByteArray InitiatePath = "/conecto/v1/initiateorderrequest";
const QByteArray StatusPath = "/conecto/v1/getorderrequeststatus";
const QByteArray RefundPath = "/conecto/v1/refundorder";

// The status can be set apart from the body, so a test can send valid JSON with an HTTP error,
// such as "{}" with 500.
FakeResponse json(const QByteArray &body, int status = 200)
{
    return FakeResponse::text(status, body, "application/json; charset=utf-8");
}

// Invoicing prints the shop's standard cash receipt, to nowhere.
class StilleUtskrift : public TOrdreUtskriftMiljo
{
public:
    int skrevet = 0;
    // Folder of the installed forms. initTestCase gives it a closing slash because it is handed on
    // as a path prefix.
    QString formularer;
    // Borrowed, not owned: it points at the list handed to SettFormularListe and is valid only
    // until cleanupTestCase replaces that list with null.
    TFormularListe *liste = nullptr;
    TFormularListe *FormularListe() const override { return liste; }
    void Skriv(const platform::report::PageModel &, const QString &, int) override { ++skrevet; }
    void Forhandsvis(const platform::report::PageModel &, const QString &,
                     const TDokumentEpostValg &) override
    {
        ++skrevet;
    }
    void Suspender(bool) override {}
    void Gjenopprett() override {}
    // Answers the payment dialog as cancelled, so a payment row found after invoicing was not
    // entered through that dialog.
    int VisOrdrebetaling(TOrdreDataModule &) override { return QDialog::Rejected; }
};

// Gives an empty string when the log cannot be opened. Since init deletes the file, an empty
// result in a test means that nothing was logged since the test began.
QString errorLog()
{
    QFile f(ErrorLog::fileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// All tests share one database, one fake gateway and one main window. init clears what was
// recorded but does not restore the order rows, so a test that needs a certain reference, status
// or set of payments must write it first. The credit tests, for instance, all reuse order 2.
class tst_Conecto : public QObject
{
    Q_OBJECT

    struct Fixture : testsupport::OrdreTestModuler
    {
        // Declared before main, so it is constructed before the window and destroyed after it.
        testsupport::ScriptedPrompt prompt;
        std::unique_ptr<TfrmMain> main;
        Fixture()
        {
            // The shop's rows must be in the database before the main window starts and begins to
            // read them.
            open(T(kShop));
            main = testsupport::startOrdreHovedvindu();
        }
        ~Fixture()
        {
            // The window goes first, while the order module it is given still exists; only then
            // are the modules closed.
            testsupport::stopOrdreHovedvindu(main, *om);
            close();
        }
    };

    // cleanupTestCase resets these three in the reverse of the order initTestCase makes them, so
    // the environment outlives both the gateway and the windows.
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::HttpsFake> fake;
    std::unique_ptr<Fixture> fx;
    StilleUtskrift utskrift;
    QTemporaryDir mappe;
    // Pressing "Avbryt" this many ms after the wait dialog shows; -1: never.
    int avbrytEtter = -1;
    // Counted by the handler for frmApiWaitDialog and set to zero before each test.
    int ventedialoger = 0;
    QStringList bekreftelser; // the texts of the confirmation dialogs

    // The update goes straight to the database, past the data module, so LesInnstill must read the
    // settings again before the new address counts.
    void settUrl(const QString &url)
    {
        fx->dm->dbMain->exec(T("update innstill set in_conecto_url = :u"), {{T("u"), url}});
        fx->dm->LesInnstill();
    }
    // Opens the order window on first use, reuses it afterwards and makes the given order the
    // current one. The gateway functions called directly take no order id, so tests call this
    // first to choose the order. Failures end the run with qFatal because QVERIFY can only be used
    // in functions returning void.
    TfrmOrdre &vindu(int orId)
    {
        if (!frmOrdre)
            fx->main->action(QStringLiteral("actiOrdre"))->trigger();
        if (!frmOrdre)
            qFatal("no order window");
        frmOrdre->FinansieringUtskrift = &utskrift;
        // An edit left over from an earlier test is dropped before the move, so that it is not
        // carried along or saved to its row.
        if (fx->om->tblOrdre->isEditing())
            fx->om->tblOrdre->cancel();
        if (!fx->om->LocateOrder(QStringLiteral("OR_ID"), orId))
            qFatal("no order %d", orId);
        // The test changes the rows behind the window's back.
        fx->om->tblOrdre->refreshRecord();
        // Lets the window handle events already queued by the move before the test looks at its
        // buttons.
        QApplication::processEvents();
        return *frmOrdre;
    }
    // The clerk picks an item of the Instabank button's menu.
    void velg(int orId, const char *item)
    {
        // Everything goes through the real menu action. A failed QVERIFY here returns from this
        // helper only, so the test that called it goes on to its own checks.
        TfrmOrdre &w = vindu(orId);
        auto *b = w.findChild<QToolButton *>(T("btnInstabank"));
        QVERIFY(b);
        QVERIFY(b->isVisibleTo(&w));
        QAction *a = w.findChild<QAction *>(T(item));
        QVERIFY(a);
        // The action is found by name anywhere in the window, and trigger would run it even if it
        // were in no menu. This check ties it to the button.
        QVERIFY(b->menu()->actions().contains(a));
        // trigger calls the connected slots directly, wait dialog included, so the results can be
        // checked as soon as velg returns.
        a->trigger();
    }
    QVariant kolonne(int orId, const char *c)
    {
        // A column name cannot be a bound parameter, so it is put into the text; callers pass only
        // literals. Reading from the database rather than the window's table shows what was really
        // saved.
        return fx->dm->dbMain->scalar(
            T("select %1 from ordre where or_id = :id").arg(QLatin1String(c)), {{T("id"), orId}});
    }
    // Writes past the window's table. Call it before velg or vindu, which refresh the record and
    // so pick up the new sums.
    void settSum(int orId, double inklMva, double oreavr)
    {
        fx->dm->dbMain->exec(T("update ordre set or_sum_inkl_mva = :a, or_sum_oreavr = :b "
                               "where or_id = :id"),
                             {{T("a"), inklMva}, {T("b"), oreavr}, {T("id"), orId}});
    }
    // One text per payment in the order they were made, as form and amount with two decimals: form
    // 120 and minus 500 kroner gives "120 -500.00".
    QStringList betalinger(int orId)
    {
        QStringList out;
        QSqlQuery q = fx->dm->dbMain->exec(
            T("select be_bf_id, be_belop from betaling where be_or_id = :id order by be_id"),
            {{T("id"), orId}});
        while (q.next())
            out << T("%1 %2").arg(q.value(0).toInt()).arg(q.value(1).toDouble(), 0, 'f', 2);
        return out;
    }
    QByteArray golden(const char *name)
    {
        QFile f(T(MOLVEX_SOURCE_DIR "/tests/payments_conecto/") + T(name));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no golden file %s", name);
        // Trimmed so that a newline at the end of the golden file does not count; everything
        // inside it is compared byte for byte.
        return f.readAll().trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Points the HTTP client's CA setting at the test CA, so that https requests to the local
        // fake can be verified. It is done before any request is made.
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
        fake = std::make_unique<testsupport::HttpsFake>();
        fx = std::make_unique<Fixture>();
        fx->dm->tblInnstill->refresh();
        // The credential belongs to the settings row, so it is set between edit and post. The user
        // name that goes with it, in_conecto_bruker, comes from the shop script.
        fx->dm->tblInnstill->edit();
        fx->dm->SetCredential(T("IN_CONECTO_PASSORD"), T(Passord));
        fx->dm->tblInnstill->post();
        settUrl(fake->url(T("/")));
        utskrift.formularer = mappe.filePath(T("Formular")) + QLatin1Char('/');
        StandardForms::install(utskrift.formularer);
        Installasjon().FormularPath = utskrift.formularer;
        const QString folder = utskrift.formularer;
        SettFormularListe(std::make_unique<TFormularListe>());
        // The list has been moved into SettFormularListe, so it is reached again through
        // FormularListe. The reference and utskrift.liste both point to that one object.
        TFormularListe &jobber = *FormularListe();
        // The folder is captured by value, so the callback does not depend on utskrift or on this
        // function's locals.
        jobber.formularPath = [folder] { return folder; };
        testsupport::leggTilUtskriftsjobb(jobber, "Kassekvittering", "KAS", "Kassekvittering.KAS");
        testsupport::leggTilUtskriftsjobb(jobber, "Faktura", "FAK", "Faktura.FAK");
        utskrift.liste = &jobber;
        Installasjon().FormularPath = folder;
        fx->prompt.onDialog(T("frmApiWaitDialog"), [this](QDialog &d) {
            ++ventedialoger;
            // The timer is started before exec and fires inside the dialog's own event loop. The
            // button is its context object, so if the dialog is gone before the time is up, the
            // click is dropped.
            if (avbrytEtter >= 0)
                QTimer::singleShot(avbrytEtter, d.findChild<QPushButton *>(T("OKBtn")),
                                   &QPushButton::click);
            // Runs the real dialog, so it ends as it would for the clerk: by the gateway's answer
            // or by the button.
            return d.exec();
        });
        // Each confirmation is accepted, so a menu action runs to its end without a clerk.
        fx->prompt.onDialog(T("frmConfirmDialog"),
                            [](QDialog &) { return int(QDialog::Accepted); });
    }
    // Runs before every test and every data row. Only recordings, counters and the log are reset;
    // order rows and payments stay as the previous test left them.
    void init()
    {
        fake->requests.clear();
        fx->prompt.clear();
        avbrytEtter = -1;
        ventedialoger = 0;
        bekreftelser.clear();
        QFile::remove(ErrorLog::fileName());
    }
    // Runs after every test and data row, so the password check covers the successful and the
    // failing paths without each test repeating it.
    void cleanup()
    {
        // The password reaches no message and no line of the error log.
        for (const QString &t : fx->prompt.texts())
            QVERIFY2(!t.contains(T(Passord)), qPrintable(t));
        QVERIFY(!errorLog().contains(T(Passord)));
    }
    void cleanupTestCase()
    {
        // The list is taken away first; then the windows close while the gateway and the
        // environment are still there.
        SettFormularListe(nullptr);
        fx.reset();
        fake.reset();
        env.reset();
    }

    // The total is the sum with VAT plus the rounding, to two decimals, with exact halves going to
    // the even digit. The rows sit on or near halves, where binary doubles and decimals can
    // differ.
    void orderTotal_data()
    {
        QTest::addColumn<double>("inklMva");
        QTest::addColumn<double>("oreavr");
        QTest::addColumn<double>("total");
        QTest::newRow("four decimals") << 1234.5678 << 0.0 << 1234.57;
        // 1234.56 + 0.0078 = 1234.5678, which gives 1234.57. Without the rounding part it would be
        // 1234.56.
        QTest::newRow("with the rounding") << 1234.56 << 0.0078 << 1234.57;
        // 0.125 is a half between 0.12 and 0.13; 2 is even, so it stays at 0.12. In the next row
        // 0.135 goes up to 0.14, since 3 is odd.
        QTest::newRow("half to even, down") << 0.125 << 0.0 << 0.12;
        QTest::newRow("half to even, up") << 0.135 << 0.0 << 0.14;
        // 1.015 lies just below as a binary double; as the stored decimal it is a half.
        QTest::newRow("decimal half") << 1.015 << 0.0 << 1.02;
        // 99.994 + 0.001 = 99.995, a half that exists only after adding. The last digit 9 is odd,
        // so it goes up to 100.00; rounding the parts one by one would give 99.99.
        QTest::newRow("decimal sum is a half") << 99.994 << 0.001 << 100.0;
        QTest::newRow("credit note") << -500.0 << 0.0 << -500.0;
        // The same rule below zero: -2.345 lies between -2.34 and -2.35, and 4 is even.
        QTest::newRow("negative half") << -2.345 << 0.0 << -2.34;
        QTest::newRow("whole") << 450.0 << 0.2 << 450.2;
    }
    void orderTotal()
    {
        QFETCH(double, inklMva);
        QFETCH(double, oreavr);
        QFETCH(double, total);
        // QCOMPARE allows doubles a tiny relative difference, far less than one øre at these
        // amounts.
        QCOMPARE(ConectoOrdreTotal(inklMva, oreavr), total);
    }

    void buttonShownOnlyWithAnAddress()
    {
        TfrmOrdre &w = vindu(1);
        auto *b = w.findChild<QToolButton *>(T("btnInstabank"));
        QVERIFY(b && b->isVisibleTo(&w));
        // Beside the header's other order buttons.
        auto *dh = w.findChild<QToolButton *>(T("btnDH"));
        // The search takes in nested layouts as well, so it does not depend on how deep in the
        // header the row of buttons sits.
        bool together = false;
        for (QBoxLayout *l : dh->parentWidget()->findChildren<QBoxLayout *>())
            together = together || (l->indexOf(dh) >= 0 && l->indexOf(b) == l->indexOf(dh) - 1);
        QVERIFY(together);
        QStringList items;
        for (QAction *a : b->menu()->actions())
            items << a->text();
        // Compares the whole list, so a new, renamed or moved menu item must be changed here too.
        QCOMPARE(items,
                 (QStringList{T("Send ordre til Instabank for godkjenning"),
                              T("Sjekk status hos Instabank"), T("Fullfør godkjent Instabank-salg"),
                              T("Krediter hos Instabank")}));
    }

    void initiateSendsTheOrderAndKeepsTheReference()
    {
        // The same amounts as the "with the rounding" row of orderTotal, for which the total is
        // 1234.57.
        settSum(1, 1234.56, 0.0078);
        fake->answer("POST", T(InitiatePath),
                     json(R"({"orderReference":"REF-77","result":{"resultCode":0}})"));
        velg(1, "miInstabankSend");
        QCOMPARE(fake->requests.size(), 1); // Basic on the first request: no 401 round trip
        const RecordedRequest &r = fake->requests[0];
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target(), QByteArray("/conecto/v1/initiateorderrequest?"));
        // Compared as bytes, so the order of the members and the way numbers are written count,
        // not just the values.
        QCOMPARE(r.body, golden("initiate.json"));
        // The header is "Basic " and the base64 of user name, colon and password; "butikk" is the
        // shop's in_conecto_bruker.
        QCOMPARE(r.header("Authorization"),
                 "Basic " + (QByteArray("butikk:") + Passord).toBase64());
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(ventedialoger, 1);
        // Order 1 starts without free text, so the reference line is all the field holds.
        QCOMPARE(kolonne(1, "or_fritekst").toString(), T("Instabank ordrereferanse: REF-77"));
        QVERIFY(fx->prompt.texts().join(T("|")).contains(T("Ordrereferanse: REF-77")));
        QCOMPARE(errorLog(), QString());
    }

    void initiateRefusedShowsAndLogsTheFailureLine()
    {
        // The test before this one may have left a reference. It is removed so that an empty field
        // at the end shows that the refused request saved none.
        fx->dm->dbMain->exec(T("update ordre set or_fritekst = null where or_id = 1"));
        // The refusal still carries a reference, "X". The result code decides, so that reference
        // must not reach the order.
        fake->answer("POST", T(InitiatePath),
                     json(R"({"orderReference":"X","result":{"resultCode":7,)"
                          R"("resultCodeDescription":"Kunden er ikke godkjent"}})"));
        velg(1, "miInstabankSend");
        // Shown as code, colon and description. The log line has the same text after " - ".
        QCOMPARE(fx->prompt.texts(), QStringList{T("7: Kunden er ikke godkjent")});
        QVERIFY(errorLog().contains(T(" - 7: Kunden er ikke godkjent")));
        QVERIFY(kolonne(1, "or_fritekst").toString().isEmpty());
    }

    void initiateDirectlyGivesAnEmptyReferenceOnFailure()
    {
        // An answer with a reference but no result part counts as a failure: the function returns
        // an empty string and shows one message, which is logged too.
        fake->answer("POST", T(InitiatePath), json(R"({"orderReference":"X"})"));
        vindu(1);
        QCOMPARE(ConectoOrderRequest(), QString());
        QCOMPARE(fx->prompt.texts().size(), 1);
        QVERIFY(errorLog().contains(fx->prompt.texts().first()));
    }

    void customerWithoutMobileIsNotSent()
    {
        // Order 3 belongs to customer 502, whose ku_mobil is null. The check comes before any
        // traffic, so the fake has recorded nothing.
        velg(3, "miInstabankSend");
        QVERIFY(fake->requests.isEmpty());
        QCOMPARE(fx->prompt.texts(),
                 QStringList{T("Kunden på ordren mangler mobilnummer. Legg inn kundens "
                               "mobilnummer før ordren sendes til Instabank.")});
    }

    void quoteIsNotSent()
    {
        // Order 4 has or_status 1, while the other three orders have 2.
        velg(4, "miInstabankSend");
        QVERIFY(fake->requests.isEmpty());
        QCOMPARE(fx->prompt.texts(),
                 QStringList{T("Et tilbud kan ikke sendes til Instabank. Gjør tilbudet om til "
                               "ordre først.")});
    }

    void statusSendsTheEncodedReference()
    {
        // The reference stands on a line of its own below another note, so it must be picked out
        // of the free text rather than taken as the whole field.
        fx->dm->dbMain->exec(
            T("update ordre set or_fritekst = 'Notat\nInstabank ordrereferanse: REF 1/ø' "
              "where or_id = 1"));
        fake->answer("GET", T(StatusPath),
                     json(R"({"orderStatus":"2","result":{"resultCode":0}})"));
        velg(1, "miInstabankStatus");
        QCOMPARE(fake->requests.size(), 1);
        QCOMPARE(fake->requests[0].method, QByteArray("GET"));
        // Form encoding of the UTF-8 bytes: the space becomes "+", "/" becomes %2F and ø becomes
        // %C3%B8. Each parameter ends with "&", the last one too.
        QCOMPARE(
            fake->requests[0].target(),
            QByteArray("/conecto/v1/getorderrequeststatus?orderReferenceNumber=REF+1%2F%C3%B8&"));
        QCOMPARE(fx->prompt.texts(),
                 QStringList{T("Status hos Instabank for ordrereferanse REF 1/ø: 2")});
    }

    // The text argument goes both in and out. It starts as "før" and is replaced only when the
    // answer has a description; the status is returned as it came, even with a failing result
    // code.
    void statusKeepsTheCallersTextWithoutDescription_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("code 0 without description")
            << QByteArray(R"({"orderStatus":"1","result":{"resultCode":0}})") << "1"
            << "før"
            << "";
        QTest::newRow("code 0 with description")
            << QByteArray(R"({"orderStatus":"100","result":{"resultCode":0,)"
                          R"("resultCodeDescription":"Godkjent"}})")
            << "100"
            << "Godkjent"
            << "";
        QTest::newRow("failure code is logged, not shown")
            << QByteArray(R"({"orderStatus":"53","result":{"resultCode":4,)"
                          R"("resultCodeDescription":"Utløpt"}})")
            << "53"
            << "Utløpt"
            << "4: Utløpt";
    }
    void statusKeepsTheCallersTextWithoutDescription()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        fake->answer("GET", T(StatusPath), json(answer));
        vindu(1);
        QString sResultTekst = T("før");
        QCOMPARE(ConectoOrderStatus(T("REF-1"), sResultTekst), status);
        QCOMPARE(sResultTekst, text);
        // Called directly, the function shows no message even for code 4; that failure is only
        // logged, and the caller gets the text.
        QCOMPARE(fx->prompt.texts(), QStringList());
        if (logged.isEmpty())
            QCOMPARE(errorLog(), QString());
        else
            QVERIFY(errorLog().contains(logged));
    }

    void creditAcceptedInvoicesTheCreditNote()
    {
        // Matches the order's line: -1 at 400 kroner is -400, and 25 percent VAT makes it -500.
        settSum(2, -500, 0);
        fake->answer("POST", T(RefundPath),
                     json(R"({"result":{"resultCode":0,"resultCodeDescription":"OK"}})"));
        velg(2, "miInstabankKrediter");
        QCOMPARE(fake->requests.size(), 1);
        QCOMPARE(fake->requests[0].target(), QByteArray("/conecto/v1/refundorder?"));
        // The credit note's -500 is sent as a positive return amount, without decimals since it is
        // whole, together with the reference from the order's free text.
        QCOMPARE(fake->requests[0].body,
                 QByteArray(R"({"orderNumber":"REF-1","totalReturnGrossAmount":500})"));
        QVERIFY2(kolonne(2, "or_status").toInt() >= 4,
                 qPrintable((fx->prompt.texts() + bekreftelser).join('|')));
        // The payment recorded on the credit note keeps its minus sign, unlike the amount sent to
        // the gateway.
        QCOMPARE(betalinger(2), QStringList{T("120 -500.00")});
        // The financing mode is shared by the whole program, so it must be off again once the
        // invoicing is done.
        QVERIFY(!Driftsmodus().bConectoSalg);
    }

    void creditRefusedIsRecorded()
    {
        // creditAcceptedInvoicesTheCreditNote invoices this order and records a payment, so its
        // status, reference and payments are set back first.
        fx->dm->dbMain->exec(T("update ordre set or_status = 2, or_fritekst = "
                               "'Instabank ordrereferanse: REF-2' where or_id = 2"));
        fx->dm->dbMain->exec(T("delete from betaling where be_or_id = 2"));
        settSum(2, -500, 0);
        fake->answer("POST", T(RefundPath),
                     json(R"({"result":{"resultCode":3,"resultCodeDescription":"Avvist"}})"));
        velg(2, "miInstabankKrediter");
        // The refusal is added on a new line below the reference, which must stay readable for a
        // later attempt.
        QCOMPARE(kolonne(2, "or_fritekst").toString(),
                 T("Instabank ordrereferanse: REF-2\nInstabank kreditering: Kode: 3 - Avvist"));
        QCOMPARE(kolonne(2, "or_status").toInt(), 2);
        QVERIFY(betalinger(2).isEmpty());
        QVERIFY(errorLog().contains(T("3: Avvist")));
    }

    // "Avbryt" while the gateway is slow: nothing is credited, and the answer that comes
    // later changes nothing.
    void creditCancelledIsNotAccepted()
    {
        // Replaces the free text as a whole, so the refusal line from the test before is gone and
        // the comparison at the end is exact.
        fx->dm->dbMain->exec(T("update ordre set or_status = 2, or_fritekst = "
                               "'Instabank ordrereferanse: REF-3' where or_id = 2"));
        settSum(2, -500, 0);
        // The answer comes after 2000 ms and the cancel after 100, so the clerk's choice comes
        // well before the gateway's.
        fake->answer("POST", T(RefundPath),
                     FakeResponse::later(2000, json(R"({"result":{"resultCode":0}})")));
        avbrytEtter = 100;
        // lateAnswers keeps counting across requests, so the test waits for one more than the
        // value read here.
        const int late = fake->lateAnswers;
        velg(2, "miInstabankKrediter");
        QCOMPARE(fx->prompt.texts(), QStringList{T("Avbrutt av operatør")});
        QVERIFY(errorLog().contains(T("Avbrutt av operatør")));
        QCOMPARE(kolonne(2, "or_status").toInt(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(fake->lateAnswers, late + 1, 20000);
        // The counter tells only that the fake has answered. Running the event loop a little
        // longer gives the program time to react, so the checks below would catch a late change.
        QTest::qWait(200);
        QCOMPARE(kolonne(2, "or_status").toInt(), 2);
        QVERIFY(betalinger(2).isEmpty());
        QCOMPARE(fx->prompt.texts(), QStringList{T("Avbrutt av operatør")});
        QCOMPARE(kolonne(2, "or_fritekst").toString(), T("Instabank ordrereferanse: REF-3"));
    }

    // No result part, a body that is not JSON, and an HTTP error: in none of them does the gateway
    // give a result code, so there is no 0 that could mean accepted.
    void creditFailuresNeverReadAsAccepted_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("no result part") << QByteArray(R"({})") << 200;
        QTest::newRow("not json") << QByteArray("<html/>") << 200;
        QTest::newRow("server error") << QByteArray("{}") << 500;
    }
    void creditFailuresNeverReadAsAccepted()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        fake->answer("POST", T(RefundPath), json(answer, status));
        vindu(2);
        // Starts at 0, the value for accepted, so the check below holds only if the function
        // itself sets a failure code.
        int code = 0;
        QCOMPARE(ConectoCancelOrderRequest(T("REF-1"), code), QString());
        QVERIFY(code != 0);
        QCOMPARE(fx->prompt.texts().size(), 1);
        QVERIFY(errorLog().contains(fx->prompt.texts().first()));
    }

    void refusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("no address") << ""
                                    << "Finner ikke url til api service";
        QTest::newRow("plain http") << "http://127.0.0.1:9/"
                                    << "Adressen til betalingstjenesten må være en gyldig sikker "
                                       "(https) adresse. Kontroller innstillingen.";
    }
    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        settUrl(url);
        vindu(1);
        QString s;
        QCOMPARE(ConectoOrderStatus(T("REF-1"), s), QString());
        // The working address is put back before the checks, because a failed QCOMPARE returns at
        // once and the tests after this one would run with the bad address.
        settUrl(fake->url(T("/")));
        QCOMPARE(fx->prompt.texts(), QStringList{message});
        QVERIFY(errorLog().contains(message));
        QVERIFY(fake->requests.isEmpty());
    }

    void wrongCredentialsGiveTheLibrarysText()
    {
        // The body is valid JSON, but the HTTP status decides: the message names the host and the
        // 401 instead of a missing result.
        fake->answer("GET", T(StatusPath), json("{}", 401));
        vindu(1);
        QString s;
        QCOMPARE(ConectoOrderStatus(T("REF-1"), s), QString());
        const QString expected = T("Betalingstjenesten (127.0.0.1) avviste innloggingen (HTTP "
                                   "401). Kontroller brukernavn og passord.");
        QCOMPARE(fx->prompt.texts(), QStringList{expected});
        QVERIFY(errorLog().contains(expected));
    }

    void approvedSaleIsInvoicedWithTheFinancingForm()
    {
        // Order 1 still has status 2 from the shop script, since no earlier test invoices it. Only
        // the reference and the payments need setting.
        fx->dm->dbMain->exec(T("update ordre set or_fritekst = 'Instabank ordrereferanse: "
                               "REF-77' where or_id = 1"));
        fx->dm->dbMain->exec(T("delete from betaling where be_or_id = 1"));
        velg(1, "miInstabankFullfor");
        QVERIFY2(kolonne(1, "or_status").toInt() >= 4,
                 qPrintable((fx->prompt.texts() + bekreftelser).join('|')));
        const QStringList b = betalinger(1);
        QCOMPARE(b.size(), 1);
        // The space after 120 closes the number, so a form such as 1200 would not pass. The amount
        // is not checked here.
        QVERIFY(b.first().startsWith(T("120 ")));
        QVERIFY(!Driftsmodus().bConectoSalg);
        // Completing an approved sale is done within the shop alone, with no call to the gateway.
        QVERIFY(fake->requests.isEmpty());
    }
};

// Creates a QApplication, which the real windows, menus and dialogs in these tests need; a main
// without a GUI would not do.
QTEST_MAIN(tst_Conecto)
#include "tst_conecto.moc"
