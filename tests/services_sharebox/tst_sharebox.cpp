/*
 * Drives the key-cabinet client, the order window's reservation and the payment dialog against a
 * local HTTPS fake and a test database. A test builds a Fixture, registers the answers the fake is
 * to give for each path, and then makes the call, since an answer must be in place before the
 * request arrives. The outcome is read from up to four places: the return value, the requests the
 * fake recorded, the messages the scripted prompt caught, and the error log. Request bodies are
 * mostly compared as exact bytes, so key order and quoting count.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Credentials.h"
#include "httpsfake.h"
#include "shared/ErrorLog.h"
#include "orders/OrdreSharebox.h"
#include "ordretestcontext.h"
#include "payments/frmOrdrebetaling.h"
#include "platform/data/query.h"
#include "platform/secrets.h"
#include "scriptedprompt.h"
#include "services/Sharebox.h"
#include "testca.h"
#include "testenv.h"

#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// Reads the literal as UTF-8, so a letter such as ø becomes one character and compares equal to
// text from the database or the prompts.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Customer 100 owns the department and 900 is the cash customer in the settings row. Customer 500
// owns the test order, and the blanks in its mobile number are deliberate input. Rows come before
// those that refer to them: make 3 before model 31, which together give "Volvo V70" in the
// reservation name.
const char *kRader = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14)
  on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_mobil) values (500, 'Ola Nordmann', '912 34 567'),
  (900, 'Kontantkunde', null);
insert into bilmerke (bm_id, bm_navn) values (3, 'Volvo');
insert into bilmodell (bd_id, bd_bm_id, bd_navn) values (31, 3, 'V70');
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_landkode = 'NO';
)";

// These plain values are stored encrypted in the settings row, and the tests look for them again
// in recorded headers and bodies, or check that they are absent from the log.
const QString kPassord = T("skap&pass");
const QString kSesjon = T("sess-77b1");

// Gives the whole log as text, or an empty string when it can't be opened. A check that something
// is absent therefore also passes when no log was written.
QString feillogg()
{
    QFile f(ErrorLog::fileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Builds a success answer, result code 0. The extra text is spliced in before the closing brace,
// so it must bring its own leading comma, as in ",\"reservations\":[]".
QByteArray ok(const QByteArray &ekstra = {})
{
    return "{\"result_code\":\"0\",\"error_message\":\"\"" + ekstra + "}";
}

// Holds everything one test needs, with fresh state each time. Members are destroyed in reverse
// order, so the client goes before the fake server it talks to.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::OrdreTestContext ctx;
    testsupport::ScriptedPrompt prompt;
    testsupport::HttpsFake fake;
    TShareboxKlient klient;
    Fixture()
    {
        openMain(T(kRader));
        openOrdre(&ctx);
        // Runs after openMain because it needs the open database and the settings row. The address
        // stops at /api/, and the client adds v2/ and the resource name itself, which is why
        // svar() and til() use /api/v2/.
        dm->dbMain->exec(
            T("update innstill set in_sharebox_url = :u, in_sharebox_user = 'verksted', "
              "in_sharebox_password = :p, in_sharebox_session_id = :s, "
              "in_sharebox_paymenttype = 4"),
            {{T("u"), fake.url(T("/api/"))},
             {T("p"), Credentials::Encrypt(T("IN_SHAREBOX_PASSWORD"), kPassord)},
             {T("s"), Credentials::Encrypt(T("IN_SHAREBOX_SESSION_ID"), kSesjon)}});
        // The fake presents a certificate from the test authority, so the client has to be given
        // that authority's file before its first request.
        klient.SettCaFil(testsupport::TestCa::trusted().caFile());
        // Removing the old log means that feillogg() shows only what the current test caused.
        QFile::remove(ErrorLog::fileName());
    }
    // A destructor body runs before the members are destroyed, so ctx still exists while close()
    // works.
    ~Fixture() { close(); }
    void svar(const char *ressurs, const QByteArray &body)
    {
        fake.answer("POST", T("/api/v2/") + T(ressurs),
                    FakeResponse::text(200, body, "application/json"));
    }
    // Picks out the requests for one resource and keeps their recorded order. Index 0 is thus the
    // first call to that resource, whatever else was sent in between.
    QList<RecordedRequest> til(const char *ressurs) const
    {
        QList<RecordedRequest> r;
        for (const auto &q : fake.requests)
            if (q.path == T("/api/v2/") + T(ressurs))
                r << q;
        return r;
    }
    // Stores order 1 for customer 500 and makes it the current order, which OrdreSharebox and the
    // dialog then work on. A null pointer for the SMS number or the note becomes a database null,
    // not an empty string. The id is fixed, so call it once per fixture.
    void ordre(int status, const char *sms, const char *internt)
    {
        dm->dbMain->exec(
            T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
              "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, "
              "or_arbeid, or_bilregnr, or_bd_id, or_sms, or_internfritekst) values (1, 1001, 500, "
              "500, 3, 2, 100, localtimestamp, :st, 25, 1, 0, 'EK12345', 31, :sms, :int)"),
            {{T("st"), status},
             {T("sms"), sms ? QVariant(T(sms)) : QVariant(QMetaType::fromType<QString>())},
             {T("int"), internt ? QVariant(T(internt)) : QVariant(QMetaType::fromType<QString>())}});
        // On failure QVERIFY returns from this helper only. The calling test carries on, but is
        // still reported as failed.
        QVERIFY(om->LocateOrder(T("OR_ID"), 1));
    }
    QString scalar(const QString &s) { return dm->dbMain->scalar(s).toString(); }
};

} // namespace

class tst_Sharebox : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Registers the log as receiver of secrets before any fixture handles the password, as
        // errorCodeGoesIntoLineZeroAndTheLog checks that the log doesn't contain it.
        platform::setSecretSink(&ErrorLog::registerSecret);
    }

    // With two free drawers in the answer, the client returns the last, 12, as four strings in
    // fixed order: reservation, subscription, location, drawer number. The ø in "Skap Bø" is
    // expected as a single question mark, so the client narrows answers to plain ASCII.
    void availableReservationIsTheLastOne()
    {
        Fixture f;
        f.svar("sharebox_get_available_reservations",
               ok(",\"reservations\":[{\"reservation_id\":\"11\",\"subscription_id\":\"21\","
                  "\"location\":\"Skap A\",\"locker_no\":\"3\"},{\"reservation_id\":\"12\","
                  "\"subscription_id\":\"22\",\"location\":\"Skap Bø\",\"locker_no\":\"4\"}]"));
        QCOMPARE(f.klient.GetShareboxAvailableReservation(kSesjon),
                 (QStringList{T("12"), T("22"), T("Skap B?"), T("4")}));
        const auto r = f.til("sharebox_get_available_reservations");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].body, QByteArray("{\"session_id\":\"sess-77b1\"}"));
        QCOMPARE(r[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r[0].header("Authorization"),
                 "Basic " + (T("verksted:") + kPassord).toUtf8().toBase64());
        QCOMPARE(r[0].header("User-Agent"), QByteArray("Apache-HttpClient/4.5.2 (Java/12.0.1)"));
    }

    // An error keeps the four-string shape: the message takes the first place and the other three
    // are empty. At this level nothing is shown to the user, only logged; showing it is left to
    // the callers.
    void errorCodeGoesIntoLineZeroAndTheLog()
    {
        Fixture f;
        f.svar("sharebox_get_available_reservations",
               "{\"result_code\":\"3\",\"error_message\":\"Ugyldig sesjon\"}");
        QCOMPARE(f.klient.GetShareboxAvailableReservation(kSesjon),
                 (QStringList{T("Sharebox errorcode: 3, Sharebox errormessage: Ugyldig sesjon"),
                              QString(), QString(), QString()}));
        QVERIFY(feillogg().contains(T("Sharebox: ReturnCode: 3, ReturnText: Ugyldig sesjon")));
        QVERIFY(f.prompt.shown().isEmpty());
        QVERIFY(!feillogg().contains(kPassord));
    }

    // Four empty strings mean that no usable answer came, here a status 500 with an empty body.
    // Callers can tell this from a service error, where the first string has text.
    void noAnswerGivesEmptyLines()
    {
        Fixture f;
        f.fake.answer("POST", T("/api/v2/sharebox_get_available_reservations"),
                      FakeResponse::text(500, ""));
        QCOMPARE(f.klient.GetShareboxAvailableReservation(kSesjon),
                 (QStringList{QString(), QString(), QString(), QString()}));
        QVERIFY(feillogg().contains(T("Sharebox: Exception: ")));
        QVERIFY(f.prompt.shown().isEmpty());
    }

    // The reservation is made in three calls: rename the subscription, set the exchange method,
    // add the members. The last two would succeed here if sent, so a request count of 1 proves
    // that the refusal stopped the chain. Unlike the lookup, this method shows the error itself.
    void refusedFirstStepSendsNothingMore()
    {
        Fixture f;
        f.svar("sharebox_change_sub_name", "{\"result_code\":\"7\",\"error_message\":\"Nei\"}");
        f.svar("sharebox_set_reservation_exchange_method", ok());
        f.svar("sharebox_subscription_add_members", ok());
        QVERIFY(!f.klient.ReserveShareboxAvailableReservation(kSesjon, T("21"), T("11"),
                                                              T("EK12345 - Volvo - Ola"), T("in"),
                                                              T("+4791234567")));
        QCOMPARE(f.fake.requests.size(), 1);
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Sharebox errorcode: 7, Sharebox errormessage: Nei")});
        // The subscription id comes in as text but is sent as a bare number, 21 without quotes.
        QCOMPARE(f.til("sharebox_change_sub_name")[0].body,
                 QByteArray("{\"session_id\":\"sess-77b1\",\"subscription_id\":21,"
                            "\"new_name\":\"EK12345 - Volvo - Ola\"}"));
    }

    // The tax is sent as a whole number. A rate of 12.5 becomes 12, so a half is not rounded up to
    // 13.
    void paymentBodyInOrder_data()
    {
        QTest::addColumn<double>("mva");
        QTest::addColumn<int>("skatt");
        QTest::newRow("25") << 25.0 << 25;
        QTest::newRow("12,5") << 12.5 << 12;
    }
    void paymentBodyInOrder()
    {
        QFETCH(double, mva);
        QFETCH(int, skatt);
        Fixture f;
        // The client gets the order number and VAT rate through this callback, which here replaces
        // a real open order. It must be set before the call, as both values go into the payment
        // body.
        f.klient.AktivOrdre = [mva] { return TShareboxKlient::Ordre{T("1001"), mva}; };
        for (const char *r : {"sharebox_change_sub_name", "sharebox_set_reservation_exchange_method",
                              "sharebox_subscription_add_members"})
            f.svar(r, ok());
        QVERIFY(f.klient.ReserveShareboxAvailableReservationWithPayment(
            kSesjon, T("21"), T("11"), T("EK12345 - Volvo - Ola"), T("out"), T("91234567"), 4,
            1250));
        // The indexes below rely on the sending order: 0 is the rename, 1 the exchange method and
        // 2 the members with the payment.
        QCOMPARE(f.fake.requests.size(), 3);
        QCOMPARE(f.fake.requests[1].body,
                 QByteArray("{\"session_id\":\"sess-77b1\",\"reservation_id\":11,"
                            "\"exchange_method\":\"out\"}"));
        const QByteArray s = QByteArray::number(skatt);
        // The number was passed as 91234567 and goes out with +47 in front, while
        // refusedFirstStepSendsNothingMore passes one that already has the prefix. The amount 1250
        // and the tax appear twice, for the whole payment and for its single line, and must agree.
        QCOMPARE(f.fake.requests[2].body,
                 "{\"session_id\":\"sess-77b1\",\"subscription_id\":21,"
                 "\"receiving_mob_numbers\":[\"+4791234567\"],\"payment_required\":true,"
                 "\"payment_integration\":4,\"payment_reference\":\"Ordrenummer: 1001\","
                 "\"payment_amount\":1250,\"payment_currency\":\"NOK\",\"payment_tax\":" +
                     s + ",\"payment_lines\":[{\"amount\":1250,\"tax\":" + s +
                     ",\"description\":\"Sum ordre\"}]}");
    }

    // The return value is empty on success and holds a one-string list on an error, so a true
    // result means failure. The reservation id is a quoted string in this call, unlike the bare
    // number in the exchange method call.
    void resetReturnsTheErrorOnly()
    {
        Fixture f;
        f.svar("sharebox_reset_reservation", ok());
        QVERIFY(!f.klient.ResetShareboxReservation(kSesjon, T("11")));
        QCOMPARE(f.til("sharebox_reset_reservation")[0].body,
                 QByteArray("{\"session_id\":\"sess-77b1\",\"reservation_id\":\"11\"}"));
        f.svar("sharebox_reset_reservation", "{\"result_code\":\"5\",\"error_message\":\"Ukjent\"}");
        const auto feil = f.klient.ResetShareboxReservation(kSesjon, T("11"));
        QVERIFY(feil);
        QCOMPARE(*feil, QStringList{T("Sharebox errorcode: 5, Sharebox errormessage: Ukjent")});
    }

    // Tries status 0 to 8, of which just 2, 3, 4 and 5 give a button. Clearing the stored session
    // then hides it for status 2, which had passed a moment before, so both conditions must hold.
    void buttonShownForStatusTwoToFive()
    {
        Fixture f;
        for (int st = 0; st <= 8; ++st)
            QCOMPARE(OrdreSharebox::Synlig(st), st >= 2 && st <= 5);
        f.dm->dbMain->exec(T("update innstill set in_sharebox_session_id = null"));
        QVERIFY(!OrdreSharebox::Synlig(2));
    }

    // The service answers with success and an empty list, which is reported as a full cabinet with
    // a warning. The order has no SMS number, so the customer's mobile is what lets the call get
    // as far as the service.
    void fullCabinetFromTheOrderWindow()
    {
        Fixture f;
        f.ordre(2, nullptr, nullptr);
        f.svar("sharebox_get_available_reservations", ok(",\"reservations\":[]"));
        QVERIFY(!OrdreSharebox::Reserver(&f.klient));
        QCOMPARE(f.prompt.texts(), QStringList{T("Skapet er fullt!")});
        QCOMPARE(f.prompt.shown()[0].kind, platform::MessageKind::Warning);
        QCOMPARE(f.fake.requests.size(), 1);
    }

    // A dropped connection and an empty list both leave nothing to reserve, but they must give
    // different messages. Otherwise staff would believe the cabinet was full when the network was
    // down.
    void noAnswerIsNotAFullCabinet()
    {
        Fixture f;
        f.ordre(3, nullptr, nullptr);
        f.fake.answer("POST", T("/api/v2/sharebox_get_available_reservations"),
                      FakeResponse::dropConnection());
        QVERIFY(!OrdreSharebox::Reserver(&f.klient));
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Fikk ikke svar fra Sharebox. Sjekk internettforbindelsen og prøv "
                               "igjen.")});
        QVERIFY(feillogg().contains(T("Sharebox: Exception: ")));
    }

    // The payment dialog's key-cabinet payment tells a service that did not answer from a
    // full cabinet and from the service's own error; nothing is posted and the dialog
    // stays open for another way to pay.
    void paymentDialogTellsNoAnswerFromFull_data()
    {
        QTest::addColumn<int>("svar"); // 0 no answer, 1 no free drawer, 2 an error code
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<int>("kind");
        QTest::newRow("no answer")
            << 0 << T("Fikk ikke svar fra Sharebox. Sjekk internettforbindelsen og prøv igjen.")
            << int(platform::MessageKind::Error);
        QTest::newRow("full") << 1 << T("Skapet er fullt!") << int(platform::MessageKind::Warning);
        QTest::newRow("error code")
            << 2 << T("Sharebox errorcode: 3, Sharebox errormessage: Ugyldig sesjon")
            << int(platform::MessageKind::Error);
    }
    void paymentDialogTellsNoAnswerFromFull()
    {
        QFETCH(int, svar);
        QFETCH(QString, tekst);
        QFETCH(int, kind);
        Fixture f;
        f.ordre(3, "412 34 567", nullptr);
        const QString ressurs = T("/api/v2/sharebox_get_available_reservations");
        if (svar == 0)
            f.fake.answer("POST", ressurs, FakeResponse::dropConnection());
        else if (svar == 1)
            f.svar("sharebox_get_available_reservations", ok(",\"reservations\":[]"));
        else
            f.svar("sharebox_get_available_reservations",
                   "{\"result_code\":\"3\",\"error_message\":\"Ugyldig sesjon\"}");
        // Hands the dialog the fixture's client in place of its normal one. It is declared before
        // the dialog and so outlives it, and klient must be set before the button is clicked.
        struct Miljo : TOrdrebetalingMiljo
        {
            TShareboxKlient *klient = nullptr;
            TSharebox *Sharebox() override { return klient; }
        } miljo;
        Driftsmodus().bBankterminalActive = false;
        Driftsmodus().bVippsActive = false;
        miljo.klient = &f.klient;
        TfrmOrdrebetaling dlg;
        dlg.SetMiljo(&miljo);
        bool vist = false, aapen = false;
        // The handler runs while Execute() has the dialog up. It only notes what it sees, and the
        // checks follow afterwards, because QVERIFY returns without a value and this function must
        // return an int.
        f.prompt.onDialog(T("frmOrdrebetaling"), [&](QDialog &d) {
            d.show();
            auto *knapp = d.findChild<QPushButton *>(T("btnBetalAltSharbox"));
            vist = knapp && knapp->isVisible();
            if (knapp)
                QTest::mouseClick(knapp, Qt::LeftButton);
            // Has to be read after the click but before hide(), which would make it false in every
            // case.
            aapen = d.isVisible();
            d.hide();
            return int(QDialog::Rejected);
        });
        dlg.Execute();
        QVERIFY(vist);
        QCOMPARE(f.prompt.texts(), QStringList{tekst});
        QCOMPARE(int(f.prompt.shown()[0].kind), kind);
        QCOMPARE(f.scalar(T("select count(*) from betaling")), T("0"));
        QVERIFY(aapen);
        QCOMPARE(f.til("sharebox_get_available_reservations").size(), 1);
    }

    // Status 2 stands for the customer handing the key in and status 4 for handing it out. The
    // status alone decides the method sent, the question asked and the word in the note.
    void reservationNoteStandsFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("metode");
        QTest::addColumn<QString>("ord");
        QTest::newRow("innlevering") << 2 << T("in") << T("innlevering");
        QTest::newRow("utlevering") << 4 << T("out") << T("utlevering");
    }
    void reservationNoteStandsFirst()
    {
        QFETCH(int, status);
        QFETCH(QString, metode);
        QFETCH(QString, ord);
        Fixture f;
        f.ordre(status, "+46 70 123 45 67", "Tidligere notat");
        f.svar("sharebox_get_available_reservations",
               ok(",\"reservations\":[{\"reservation_id\":\"11\",\"subscription_id\":\"21\","
                  "\"location\":\"Skap A\",\"locker_no\":\"3\"}]"));
        for (const char *r : {"sharebox_change_sub_name", "sharebox_set_reservation_exchange_method",
                              "sharebox_subscription_add_members"})
            f.svar(r, ok());
        // Queued before Reserver runs, since the question comes up inside that call. Yes is what
        // lets the three reservation calls go ahead.
        f.prompt.answer(platform::Button::Yes);
        QVERIFY(OrdreSharebox::Reserver(&f.klient));
        // The order's SMS number before the customer's mobile.
        const QString m = T("+46701234567");
        QCOMPARE(f.prompt.texts().size(), 1);
        QVERIFY(f.prompt.texts()[0].startsWith(
            (status == 2 ? T("Vil du reservere plass for INNLEVERING av nøkkel fra kunde i skapet ")
                         : T("Vil du reservere plass for UTLEVERING av nøkkel til kunde i skapet ")) +
            T("\"Skap A\" i skuff nr. 3, og sende reservasjponen til: ") + m + T("?\n")));
        // The name is put together from registration number, make with model, and customer:
        // EK12345, Volvo V70, Ola Nordmann.
        QVERIFY(QString::fromUtf8(f.til("sharebox_change_sub_name")[0].body)
                    .contains(T("\"new_name\":\"EK12345 - Volvo V70 - Ola Nordmann\"")));
        QVERIFY(QString::fromUtf8(f.til("sharebox_set_reservation_exchange_method")[0].body)
                    .contains(T("\"exchange_method\":\"") + metode + T("\"")));
        QVERIFY(QString::fromUtf8(f.til("sharebox_subscription_add_members")[0].body)
                    .contains(T("[\"") + m + T("\"]")));
        const QString tekst = f.scalar(T("select or_internfritekst from ordre where or_id = 1"));
        // The new note goes in front of the old one with a line break between. It starts with the
        // current time, which a test can't predict, so the text is compared from the end and the
        // time only by its length: 10 for the date, 1 blank, 5 for the clock, 16 in all.
        const QString notat = T(" - reservasjon ") + ord +
                              T(": 11 i skap \"Skap A\" og skuff nr. 3, og sendt reservasjonen "
                                "til: ") +
                              m + T(".\r\nTidligere notat");
        QVERIFY2(tekst.endsWith(notat), qPrintable(tekst));
        QCOMPARE(tekst.size(), notat.size() + 16); // "dd.mm.yyyy hh:nn" in front
        // The open order table must show the same text as the database, or a later save from the
        // window could put the old note back.
        QCOMPARE(f.om->tblOrdre->fieldByName(T("OR_INTERNFRITEKST")).asString(), tekst);
    }

    // Neither the order nor the customer has a number here. The refusal must come before any
    // request, so that no drawer is looked up for a reservation that nobody can receive.
    void missingMobileIsRefusedBeforeTheService()
    {
        Fixture f;
        f.dm->dbMain->exec(T("update kunde set ku_mobil = null where ku_id = 500"));
        f.ordre(2, nullptr, nullptr);
        QVERIFY(!OrdreSharebox::Reserver(&f.klient));
        QCOMPARE(f.fake.requests.size(), 0);
        QCOMPARE(f.prompt.shown().size(), 1);
        QCOMPARE(f.prompt.shown()[0].kind, platform::MessageKind::Error);
    }

    // Takes the environment down within the test run instead of leaving it to the test object's
    // destructor.
    void cleanupTestCase() { env.reset(); }
};

QTEST_MAIN(tst_Sharebox)
#include "tst_sharebox.moc"
