/*
 * Runs the SMS reminders against a real database and a fake HTTPS service, and judges them by
 * three traces: the requests that reached the service, the rows in dokument and the flag ab_sms on
 * the booking. A booking waits with ab_sms 1 and is claimed by setting it to 0; it stays 0 after a
 * sent or refused message and returns to 1 when the connection was dropped. The Butikk fixture
 * ties database, service, client and clock together, and the hand-set clock makes the outcome
 * independent of the real date.
 */
#include "smstestsupport.h"

#include "documents/AutoSms.h"
#include "foundation/Credentials.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "platform/connection.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "platform/secrets.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

using namespace smstest;
using testsupport::FakeResponse;

namespace {

// A shop: its department, a customer with a mobile number (in the form people type
// it), one without, an employee, and an order of each customer.
const char *const kButikk = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_smskundenr = 1234, in_smspassord = 'kundepass', in_navn = 'Dekksenteret',
  in_auto_sms_tekst = 'Hei! Du har time <TIDSPUNKT> <FOR_REGNR> hos <AVDELING>.',
  in_auto_sms_vistid = 1, in_auto_sms_service = 0;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_mobil) values (500, 'Ola Nordmann', '+47 412 34 567'),
  (502, 'Uten Mobil', null);
insert into ansatt (an_id, an_navn) values (7, 'Per Mekaniker');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato,
  or_status, or_bilregnr, or_sms) values
  (1, 1001, 500, 500, 100, '2025-05-01', 2, 'AB12345', null),
  (2, 1002, 502, 502, 100, '2025-05-01', 2, 'CD67890', null);
)";

// 07:00 as the start-up reads IN_AUTO_SMS_START.
const double kSju = 7.0 / 24.0;
// A Friday, five minutes into the window that opens at kSju. Seen from here 2025-05-10 is
// tomorrow, and 2025-05-12 is the Monday that Friday's run also covers.
const QDateTime kFredag(QDate(2025, 5, 9), QTime(7, 5));

// A body that is not a JSON object, or has no string "Message", gives an empty string, so the
// comparison fails without a crash.
QString melding(const testsupport::RecordedRequest &r)
{
    return QJsonDocument::fromJson(r.body).object().value(T("Message")).toString();
}

} // namespace

class tst_AutoSms : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // One shop for each test that makes one, so bookings and counts do not carry over. The client
    // k is declared last because it is given the database, the service and the clock: members are
    // destroyed in reverse order, so it goes before what it uses.
    struct Butikk
    {
        testsupport::TestDatabase db{T("autosms")};
        Tjeneste t;
        // Starts inside the sending window, which matters to the tests that do not call tick() and
        // so leave the clock where it is.
        Klokke klokke{kFredag};
        std::unique_ptr<TSmsKlient> k;
        Butikk()
        {
            db.connection().execScript(T(kButikk));
            k = t.klient(&db.connection(), klokke);
        }
        platform::Connection &c() { return db.connection(); }
        QVariant sql(const QString &s) { return c().scalar(s); }
        // Queues a one-hour booking with employee 7. Order 1, the default, belongs to the customer
        // with a mobile number and carries the registration number AB12345 that the expected texts
        // mention.
        void avtale(int id, const char *fra, int orId = 1)
        {
            c().exec(T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_sms) "
                       "values (:id, 7, :o, :fra, :fra::timestamp + interval '1 hour', 1)"),
                     {{T("id"), id}, {T("o"), orId}, {T("fra"), T(fra)}});
        }
        // Sets the clock before the run and makes a new TAutoSms each time, so what one tick
        // leaves for the next has to lie in the database or in the client. The tests count
        // requests straight after it returns.
        void tick(const QDateTime &naa)
        {
            klokke.sett(naa);
            TAutoSms(c(), *k, klokke).Tick(1, kSju);
        }
        // Counts attempts, not successes: a refused message and a dropped connection are included.
        int sendt() const { return int(t.til("/api/sms/send").size()); }
        // Takes all rows of dokument, which works because the shop's script inserts none. A row
        // thus stands for a message logged on a customer.
        int rader() { return sql(T("select count(*) from dokument")).toInt(); }
        int flagg(int abId)
        {
            return sql(T("select ab_sms from avtalebok where ab_id = %1").arg(abId)).toInt();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        platform::setSecretSink(&ErrorLog::registerSecret);
    }
    // The error log is a file that outlives a test, so it is emptied to keep an earlier test's
    // lines from satisfying a check on its contents.
    void init() { tomFeillogg(); }

    // Strictly inside the hour after the start.
    void dailyWindow()
    {
        Butikk b;
        b.avtale(1, "2025-05-10 09:30");
        // Both ends lie outside the window: exactly 07:00 and exactly 08:00 send nothing and leave
        // the booking queued.
        b.tick(QDateTime(QDate(2025, 5, 9), QTime(7, 0)));
        b.tick(QDateTime(QDate(2025, 5, 9), QTime(8, 0)));
        QCOMPARE(b.sendt(), 0);
        QCOMPARE(b.flagg(1), 1);
        // The clock steps back from 08:00 to 07:05. The two idle ticks must not have marked the
        // day as done, or this one would send nothing.
        b.tick(QDateTime(QDate(2025, 5, 9), QTime(7, 5)));
        QCOMPARE(b.sendt(), 1);
        QCOMPARE(melding(b.t.til("/api/sms/send")[0]),
                 T("Hei! Du har time i morgen kl. 09:30 for AB12345 hos Avdeling Sentrum."));
    }

    // On a Friday Monday is reminded, by its weekday; the row is the customer's.
    void fridayCoversMonday()
    {
        Butikk b;
        b.avtale(1, "2025-05-12 09:30");
        b.tick(kFredag);
        QCOMPARE(b.sendt(), 1);
        const auto r = b.t.til("/api/sms/send")[0];
        // Beyond tomorrow the text gives weekday and date and drops the "kl." of the "i morgen"
        // form.
        const QString tekst = T("Hei! Du har time mandag 12.05 09:30 for AB12345 hos Avdeling Sentrum.");
        QCOMPARE(melding(r), tekst);
        // The customer is stored with '+47 412 34 567'; country code and spaces are gone in what
        // is sent.
        QCOMPARE(QJsonDocument::fromJson(r.body).object().value(T("PhoneNumber")).toString(),
                 T("41234567"));
        // toString() gives an empty string for a JSON number, so this also checks that the
        // customer number is sent as text.
        QCOMPARE(QJsonDocument::fromJson(r.body).object().value(T("CustomerId")).toString(),
                 T("1234"));
        // In SQL one null makes the whole concatenation null, so the comparison also shows that
        // each joined column is filled. The time 07:05 is that of the test's clock, not of the
        // database server.
        QCOMPARE(b.sql(T("select do_ku_id || '|' || do_dk_id || '|' || do_beskrivelse || '|' || "
                         "do_filnavn || '|' || do_or_id || '|' || to_char(do_dato, "
                         "'YYYY-MM-DD HH24:MI') from dokument"))
                     .toString(),
                 T("500|4|Sendt til: 41234567|") + tekst + T("|1|2025-05-09 07:05"));
        QCOMPARE(b.flagg(1), 0);
        // Claimed once: the next tick sends nothing more.
        b.tick(kFredag.addSecs(300));
        QCOMPARE(b.sendt(), 1);
    }

    void reminderText_data()
    {
        QTest::addColumn<QString>("mal");
        QTest::addColumn<QDateTime>("fra");
        QTest::addColumn<bool>("visTid");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QString>("ventet");
        // The dates are relative to 9 May 2025, which reminderText() passes as today: one day
        // ahead gives "i morgen", three days ahead the weekday form.
        const QDateTime iMorgen(QDate(2025, 5, 10), QTime(9, 30));
        const QDateTime mandag(QDate(2025, 5, 12), QTime(9, 30));
        QTest::newRow("tomorrow with time") << "Time <TIDSPUNKT>." << iMorgen << true << ""
                                            << "Time i morgen kl. 09:30.";
        QTest::newRow("tomorrow") << "Time <tidspunkt>." << iMorgen << false << ""
                                  << "Time i morgen.";
        QTest::newRow("weekday without time") << "Time <TIDSPUNKT>." << mandag << false << ""
                                              << "Time mandag 12.05.";
        // Without a registration number the placeholder goes together with one of the spaces
        // around it, leaving "Time hos" with a single space.
        QTest::newRow("no number inside") << "Time <FOR_REGNR> hos <ANSATT>" << iMorgen << false
                                          << "" << "Time hos Per";
        // At the end of the text the space before the placeholder goes too, so no trailing blank
        // is sent. The lower-case tag is recognised as well.
        QTest::newRow("no number at the end") << "Time <TIDSPUNKT> <for_regnr>" << iMorgen
                                              << false << "" << "Time i morgen";
        // The placeholder brings its own "for": with a number <FOR_REGNR> becomes "for AB12345",
        // so a template must not write the word itself.
        QTest::newRow("number") << "Time <FOR_REGNR>, <AVDELING>" << iMorgen << false
                                << "AB12345" << "Time for AB12345, Sentrum";
    }
    void reminderText()
    {
        QFETCH(QString, mal);
        QFETCH(QDateTime, fra);
        QFETCH(bool, visTid);
        QFETCH(QString, regnr);
        QFETCH(QString, ventet);
        // Called on the class with no database or client, since the text depends on the arguments
        // alone.
        QCOMPARE(TAutoSms::Paaminnelsestekst(mal, fra, QDate(2025, 5, 9), visTid, T("Per"), regnr,
                                             T("Sentrum")),
                 ventet);
    }

    // A tyre-change reminder has no order: its department is the shop's name.
    void tyreChangeWithoutOrder()
    {
        Butikk b;
        // The reservation is queued by dhr_innkalling_sms, while the registration number in the
        // message comes from the agreement it points to. Its dhr_av_ku_id names department 100,
        // yet the expected text has the shop's name from innstill.
        b.c().execScript(T(R"(
insert into dekkhotellokasjon (dhl_id) values ('A1');
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, dha_innkalling_mobil)
  values (1, 500, 'EF11111', '2025-01-01', 1, '41234567');
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id,
  dhr_innkalling_tid, dhr_innkalling_sms, dhr_av_ku_id)
  values (10, 1, '2025-01-01', 1, 'A1', '2025-05-10 08:00', 1, 100);
)"));
        b.tick(kFredag);
        QCOMPARE(b.sendt(), 1);
        QCOMPARE(melding(b.t.til("/api/sms/send")[0]),
                 T("Hei! Du har time i morgen kl. 08:00 for EF11111 hos Dekksenteret."));
        QCOMPARE(b.sql(T("select do_or_id is null from dokument")).toBool(), true);
    }

    // Workstations share the queue: each booking goes once, from one of them.
    void twoRunners()
    {
        Butikk b;
        for (int i = 1; i <= 5; ++i)
            b.avtale(i, "2025-05-10 10:00");
        std::atomic<int> ferdige{0};
        std::vector<std::unique_ptr<QThread>> traader;
        for (int n = 0; n < 2; ++n) {
            traader.emplace_back(QThread::create([&b, &ferdige, n] {
                // Each thread opens a connection of its own under its own name, as two
                // workstations would, and leaves the fixture's connection to the main thread.
                platform::Connection c(T("runner%1").arg(n));
                c.setParameters(b.db.parameters());
                c.open();
                {
                    // The inner block ends the runner and the client before c.close(), as both
                    // work on that connection.
                    auto k = b.t.klient(&c, b.klokke);
                    TAutoSms(c, *k, b.klokke).Tick(1, kSju);
                }
                c.close();
                ++ferdige;
            }));
            traader.back()->start();
        }
        // Waits with the main thread's event loop running. Calling wait() right away would block
        // that loop while the runners are still sending.
        QTRY_COMPARE_WITH_TIMEOUT(ferdige.load(), 2, 60000);
        // ferdige is raised inside the thread function, so a thread may still be winding down when
        // the count reaches 2.
        for (auto &t : traader)
            t->wait();
        // Ten requests would mean that both runners had sent every booking; fewer than five that
        // one was claimed and not sent.
        QCOMPARE(b.sendt(), 5);
        QCOMPARE(b.rader(), 5);
        QCOMPARE(b.sql(T("select count(*) from avtalebok where ab_sms = 0")).toInt(), 5);
    }

    void refusalStaysClaimed()
    {
        Butikk b;
        // The HTTP status is still 200, so the refusal can be told only from the body.
        b.t.svar = FakeResponse::text(200, "\"FEIL\"", "application/json");
        b.avtale(1, "2025-05-10 09:30");
        b.tick(kFredag);
        QCOMPARE(b.sendt(), 1);
        QCOMPARE(b.rader(), 0);
        // Unlike a dropped connection, a refusal is a final answer: the flag stays 0 and later
        // ticks do not try the message again.
        QCOMPARE(b.flagg(1), 0);
        QVERIFY2(feillogg().contains(T("Sending av SMS via API til 41234567 feilet!''\"FEIL\"")),
                 qPrintable(feillogg()));
    }

    // The account's password stored encrypted is opened from the connection's own row:
    // the worker has no data module to ask.
    void encryptedAccountPassword()
    {
        Butikk b;
        b.c().exec(T("update innstill set in_smspassord = :p"),
                   {{T("p"), Credentials::Encrypt(T("IN_SMSPASSORD"), T("konto-hemmelig"))}});
        // Makes sure the column does not hold the plain text. Otherwise the check on the sent
        // password would also pass without any decryption.
        QVERIFY(!b.sql(T("select in_smspassord from innstill")).toString().contains(T("konto")));
        b.avtale(1, "2025-05-10 09:30");
        b.tick(kFredag);
        QCOMPARE(b.sendt(), 1);
        QCOMPARE(QJsonDocument::fromJson(b.t.til("/api/sms/send")[0].body)
                     .object()
                     .value(T("Password"))
                     .toString(),
                 T("konto-hemmelig"));
    }

    // A message the service never judged goes back in the queue for the next tick.
    void droppedConnectionIsSentAgain()
    {
        Butikk b;
        b.t.svar = FakeResponse::dropConnection();
        b.avtale(1, "2025-05-10 09:30");
        b.tick(kFredag);
        // The fake records the request before it drops the connection, so the attempt counts
        // although no answer came back.
        QCOMPARE(b.sendt(), 1);
        QCOMPARE(b.flagg(1), 1);
        QCOMPARE(b.rader(), 0);
        b.t.svar = FakeResponse::text(200, "\"OK\"", "application/json");
        // Five minutes later is 07:10, still inside the window; a retry after 08:00 would send
        // nothing.
        b.tick(kFredag.addSecs(300));
        QCOMPARE(b.sendt(), 2);
        QCOMPARE(b.flagg(1), 0);
        QCOMPARE(b.rader(), 1);
    }

    void invoiceNote()
    {
        Butikk b;
        // The first argument is an order's id: 1 leads to customer 500, who has a mobile number,
        // while 2 further down leads to customer 502, who has none.
        QVERIFY(TAutoSms(b.c(), *b.k, b.klokke)
                    .SendEnFakturaMeldingSMS(1, T("10234"), T("ola@x.no")));
        // The sending has to be waited for before anything is counted, as the call may return
        // before the message has gone.
        b.k->VentPaaSendinger();
        QCOMPARE(b.sendt(), 1);
        QCOMPARE(melding(b.t.til("/api/sms/send")[0]),
                 T("Til info: Dekksenteret har sendt deg faktura med fakturanr. 10234 til e-post "
                   "adresse ola@x.no."));
        // coalesce turns the missing order into '-', since a bare null would make the whole joined
        // string null.
        QCOMPARE(b.sql(T("select do_ku_id || '|' || do_beskrivelse || '|' || "
                         "coalesce(do_or_id::text, '-') from dokument"))
                     .toString(),
                 T("500|Melding om faktura sendt til: 41234567|-"));
        // No number: nothing goes, nothing is logged on the customer.
        QVERIFY(!TAutoSms(b.c(), *b.k, b.klokke).SendEnTilbudMeldingSMS(2, T("7"), T("a@b.no")));
        b.k->VentPaaSendinger();
        QCOMPARE(b.sendt(), 1);
        QCOMPARE(b.rader(), 1);
    }

    // As the program runs it: the settings' account, the main window's tSms.
    void mainWindowTimer()
    {
        Butikk b;
        b.avtale(1, "2025-05-10 09:30");
        TMaindatamodule dm;
        // A global pointer to a local object, so it is set back to null before dm goes out of
        // scope.
        Maindatamodule = &dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = b.db.name();
        dm.dbMain->open();
        // The first call writes the account and reports true; the second finds it in place and
        // reports false, so it does not overwrite existing settings.
        QVERIFY(TSmsKlient::SkrivStandardInnlogging(*dm.dbMain));
        QVERIFY(!TSmsKlient::SkrivStandardInnlogging(*dm.dbMain)); // once
        dm.dbMain->exec(T("update innstill set in_sms_api_url = :u"), {{T("u"), b.t.fake.url(T("/"))}});
        // Only inequality is checked: the password must not lie in the table as plain text. That
        // it can still be read back shows in the token request below.
        QVERIFY(dm.dbMain->scalar(T("select in_sms_api_passord from innstill")).toString() !=
                kPassord);
        // The window makes its own client, out of reach of SettCaFil(), so the test's certificate
        // authority is made known through the registry. Without it the fake's certificate would
        // not be accepted.
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
        setMainTimersClock(&b.klokke);
        {
            // The inner block destroys the window while the data module and the clock it uses are
            // still there.
            TfrmMain w;
            // The same two values that tick() passes directly, here read from the global settings
            // when the timer fires.
            Driftsmodus().AutoSms = 1;
            Driftsmodus().AutoSmsTid = kSju;
            // A short interval brings the first tick quickly. Several may follow before stop(),
            // but the booking is claimed by the first that sends it, so one row remains the right
            // count.
            w.tSms->setInterval(10);
            w.tSms->start();
            QTRY_COMPARE_WITH_TIMEOUT(b.rader(), 1, 20000);
            w.tSms->stop();
            // The token is kept by the main window's SMS client.
            QCOMPARE(w.SmsKlient().Token().toUtf8(), kToken);
            // The body is form-encoded, so reserved characters arrive as percent codes, for
            // example "|" as %7C. An unescaped "&" or "=" in a password would otherwise split the
            // fields.
            QCOMPARE(b.t.til("/token")[0].body,
                     QByteArray("grant_type=password&username=q7xk%7Czv2031LMS"
                                "&password=~%3AVp%7B%293k9%2AWn%3Ec%5DE"));
        }
        // The clock belongs to b, which ends with this function, so the global pointer to it is
        // taken back first.
        setMainTimersClock(nullptr);
        Maindatamodule = nullptr;
    }
};

QTEST_MAIN(tst_AutoSms)
#include "tst_autosms.moc"
