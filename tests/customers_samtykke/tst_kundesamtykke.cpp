/*
 * Runs the consent client against a fake HTTPS service and a test database, checking both the
 * requests it sends and what it writes to customer rows and settings. A test builds its own
 * Fixture, which fills the database, points the service address in innstill at the fake and lends
 * the client two fields for the token and its expiry. Tests that are not about tokens plant one
 * with gyldigToken, so no token request gets in the way. Answers must be scripted before the
 * client call that needs them; the recorded requests, the rows and the error log are read
 * afterwards.
 */
#include "../documents_sms/smstestsupport.h"

#include "customers/KundeDataModule.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "platform/frmProgressBar.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/net/httpclient.h"
#include "platform/secrets.h"
#include "scriptedprompt.h"
#include "services/KundeSamtykke.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace smstest;
using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::RecordedRequest;

namespace {

// The ampersand shows whether the form body is encoded: it must arrive as hemmelig%26pass, since a
// bare & would end the password field and start another.
const QString kSamtykkePassord = QStringLiteral("hemmelig&pass");
const QString kSamtykkeToken = QStringLiteral("sam-tok-5f2c9e");

// The expiry is pasted in as plain text and need not be a date; one test passes "snart" to get an
// expiry that cannot be read.
QByteArray tokenSvar(const QString &utlop)
{
    return (QStringLiteral("{\"token\":\"") + kSamtykkeToken + QStringLiteral("\",\"expiration\":\"") +
            utlop + QStringLiteral("\"}"))
        .toUtf8();
}

// Qt::ISODate writes whole seconds, so an expiry read back from the answer can be up to a second
// earlier than the one the test holds.
QString iso(const QDateTime &t)
{
    return t.toString(Qt::ISODate);
}

// One element of a consent answer; an empty value leaves the pair out.
QString element(const QString &kunde, const QString &type, const QString &samtykke)
{
    // orgNumber is always written, whichever of the other pairs are left out. For example 501, an
    // empty type and "true" give
    // {"customerNumber":"501","orgNumber":"912345678","consent":"true"}. Types and consents are
    // sent as JSON strings, not as numbers or booleans.
    QStringList par;
    if (!kunde.isEmpty())
        par << QStringLiteral("\"customerNumber\":\"%1\"").arg(kunde);
    par << QStringLiteral("\"orgNumber\":\"912345678\"");
    if (!type.isEmpty())
        par << QStringLiteral("\"type\":\"%1\"").arg(type);
    if (!samtykke.isEmpty())
        par << QStringLiteral("\"consent\":\"%1\"").arg(samtykke);
    return QLatin1Char('{') + par.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString liste(const QStringList &elementer)
{
    return QLatin1Char('[') + elementer.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Searches the application's top-level windows instead of relying on a pointer to the progress
// window. One that exists but is hidden does not count.
bool fremdriftVises()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmProgressBar *>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

// One environment serves the whole run, while the connection, module, fake and client belong to a
// Fixture made anew in each test, so no test sees the token or requests of another.
class tst_KundeSamtykke : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A shop database with three valid customers, the consent service on the HTTPS fake
    // and the customer module over it.
    struct Fixture
    {
        // Members are built in this order and destroyed in reverse, so the database outlasts the
        // connection in main, and the client goes before the fake and the modules.
        testsupport::TestDatabase db;
        testsupport::FriskProgramtilstand friskTilstand;
        TMaindatamodule main;
        TKundeDataModule kunde;
        testsupport::ScriptedPrompt prompt;
        HttpsFake fake;
        TKundeSamtykke klient;
        // The client reads and writes these two through the pointers given to BrukTokenFelt, so a
        // test can plant a token here or see what the client stored.
        QString token;
        QDateTime utloper;

        Fixture()
        {
            main.sServer = testsupport::TestDatabase::socketDir();
            main.sDatabase = db.name();
            main.dbMain->open();
            // The globals point at members of this fixture, so only one Fixture can be in use at a
            // time.
            Maindatamodule = &main;
            KundeDataModule = &kunde;
            // Customers 501 to 503 get mobile numbers 91234561 to 91234563, and the rows they
            // refer to are inserted before them. Their consents start as 0,1,1,1,0,0,0 in the
            // order samtykker() lists them; later comparisons start from that.
            sql("insert into innstill (in_id) select 1 where not exists (select 1 from innstill);"
                "insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN');"
                "insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard');"
                "insert into betalingsbetingelse (bt_id, bt_navn) values (1, 'Kontant');"
                "insert into leveringsbetingelse (lb_id, lb_navn) values (4, 'Hentes');"
                "insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id, "
                "ku_mobil, ku_epost, ku_status) select n, 'Kunde ' || n, '3001', 1, 1, 4, "
                "'9123456' || (n - 500), 'k' || n || '@x.no', 1 from generate_series(501, 503) n;"
                "update kunde set ku_samtykke_pkk_sms = 0, ku_samtykke_pkk_epost = 1, "
                "ku_samtykke_serv_sms = 1, ku_samtykke_serv_epost = 1, ku_samtykke_nyh_sms = 0, "
                "ku_samtykke_nyh_epost = 0, ku_samtykke_some = 0, ku_stop_pkk = 0, "
                "ku_stop_dm = 0, ku_ikke_bileier = 0;");
            // The organisation number is stored with spaces while the expected queries have
            // 912345678, so those comparisons also check that the spaces are removed. The password
            // is stored encrypted under the name of its setting. An SMS account of 0 means that
            // the link query carries no SmsAccount.
            main.dbMain->exec(
                QStringLiteral("update innstill set in_samtykke_url = :u, in_samtykke_bruker = "
                               "'verksted', in_samtykke_passord = :p, in_orgnr = '912 345 678', "
                               "in_smskundenr = 0"),
                {{QStringLiteral("u"), fake.url(QStringLiteral("/"))},
                 {QStringLiteral("p"),
                  Credentials::Encrypt(QStringLiteral("IN_SAMTYKKE_PASSORD"), kSamtykkePassord)}});
            klient.BrukTokenFelt(&token, &utloper);
            klient.SettCaFil(testsupport::TestCa::trusted().caFile());
            // Both callbacks read dekk when they are called and answer opposite values, so a test
            // can change the kind of installation after the fixture is built, as answerApplied
            // does halfway.
            klient.DekkInstalled = [this] { return dekk; };
            klient.StandardInstalled = [this] { return !dekk; };
            tomFeillogg();
        }
        ~Fixture()
        {
            // This body runs before the members are destroyed, so nothing can reach a module
            // through the globals while it is being taken down.
            KundeDataModule = nullptr;
            Maindatamodule = nullptr;
        }
        bool dekk = false;
        void sql(const char *s) { main.dbMain->execScript(QString::fromUtf8(s)); }
        QVariant scalar(const QString &s) { return main.dbMain->scalar(s); }
        // A token the service handed out, good for an hour.
        void gyldigToken()
        {
            token = kSamtykkeToken;
            utloper = platform::ShopClock::now().addSecs(3600);
        }
        // One scripted answer serves repeated requests; the renewal test relies on this when the
        // client asks twice.
        void svarToken(const QDateTime &utlop)
        {
            fake.answer("POST", QStringLiteral("/samtykke/token/create"),
                        FakeResponse::text(200, tokenSvar(iso(utlop)), "application/json"));
        }
        // The path is compared without its query, so a request is found whatever parameters it
        // carried. The order of recording is kept.
        QList<RecordedRequest> til(const char *sti) const
        {
            QList<RecordedRequest> r;
            for (const auto &q : fake.requests)
                if (q.path == QLatin1String(sti))
                    r << q;
            return r;
        }
        // Gives the seven consents as one string, such as 0,1,1,1,0,0,0. concat_ws skips nulls, so
        // a consent set to null would shorten the string and fail the comparison.
        QString samtykker(int kuId)
        {
            return scalar(QStringLiteral(
                              "select concat_ws(',', ku_samtykke_pkk_sms, ku_samtykke_pkk_epost, "
                              "ku_samtykke_serv_sms, ku_samtykke_serv_epost, ku_samtykke_nyh_sms, "
                              "ku_samtykke_nyh_epost, ku_samtykke_some) from kunde where ku_id = ") +
                          QString::number(kuId))
                .toString();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Done before any Fixture is made, so the link to the error log is in place when the first
        // password or token is handled.
        platform::setSecretSink(&ErrorLog::registerSecret);
    }

    // Calls GetSamtykkeToken directly, which asks the service even when a usable token is stored;
    // that is why the second round gets its new answer although the first token has hours left.
    void tokenRequestIsAFormAndItsExpiryIsRead()
    {
        Fixture f;
        const QDateTime utlop = platform::ShopClock::now().addSecs(3 * 3600);
        f.svarToken(utlop);
        QCOMPARE(f.klient.GetSamtykkeToken(), kSamtykkeToken);
        const auto r = f.til("/samtykke/token/create");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].method, QByteArray("POST"));
        QCOMPARE(r[0].body, QByteArray("username=verksted&password=hemmelig%26pass"));
        QVERIFY(r[0].header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        // User name and password travel in the body only; a token request has no Authorization
        // header.
        QCOMPARE(r[0].header("Authorization"), QByteArray());
        QCOMPARE(r[0].header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        // Used until a few minutes before the stated expiry.
        QCOMPARE(f.utloper.secsTo(utlop), 300);

        // No readable expiry: the token lives 72 minutes from its request.
        f.fake.answer("POST", QStringLiteral("/samtykke/token/create"),
                      FakeResponse::text(200, tokenSvar(QStringLiteral("snart")),
                                         "application/json"));
        const QDateTime foer = platform::ShopClock::now();
        QCOMPARE(f.klient.GetSamtykkeToken(), kSamtykkeToken);
        // 72 minutes are 4320 seconds, with two seconds allowed for the call itself. The
        // 300-second margin is not taken off this fallback.
        QVERIFY(qAbs(foer.secsTo(f.utloper) - 72 * 60) <= 2);
        // The unreadable expiry is logged although the token is accepted, and the log line must
        // not quote the answer it came from.
        QVERIFY(feillogg().contains(
            T("Ugyldig tekst i JSON frå uthenting av samtykketoken. ")));
        QVERIFY(!feillogg().contains(kSamtykkePassord));
        QVERIFY(!feillogg().contains(kSamtykkeToken));
    }

    // With 60 seconds left, the 300-second margin puts the stored expiry 240 seconds in the past,
    // so the second call asks again. With 3600 left, 3300 remain and the stored token is reused.
    void tokenRenewedBeforeItsExpiry_data()
    {
        QTest::addColumn<int>("sekunderIgjen");
        QTest::addColumn<int>("foresporsler");
        QTest::newRow("ett minutt igjen: fornyes") << 60 << 2;
        QTest::newRow("en time igjen: brukes") << 3600 << 1;
    }
    void tokenRenewedBeforeItsExpiry()
    {
        QFETCH(int, sekunderIgjen);
        QFETCH(int, foresporsler);
        Fixture f;
        f.svarToken(platform::ShopClock::now().addSecs(sekunderIgjen));
        // The fixture starts without a token, so this first call makes a request in both cases;
        // only the second one differs.
        QCOMPARE(f.klient.GetValidSamtykkeToken(), kSamtykkeToken);
        QCOMPARE(f.klient.GetValidSamtykkeToken(), kSamtykkeToken);
        QCOMPARE(f.til("/samtykke/token/create").size(), foresporsler);
    }

    // The planted token ran out ten seconds ago, so the client has to ask. The refusal must leave
    // an empty token behind, not the old one.
    void failedTokenRequestClearsTheToken()
    {
        Fixture f;
        f.token = QStringLiteral("utgaatt");
        f.utloper = platform::ShopClock::now().addSecs(-10);
        f.fake.answer("POST", QStringLiteral("/samtykke/token/create"),
                      FakeResponse::text(401, "nei"));
        QCOMPARE(f.klient.GetValidSamtykkeToken(), QString());
        QCOMPARE(f.token, QString());
        QVERIFY(feillogg().contains(T("Uthenting av samtykketoken feilet. ")));
        QCOMPARE(f.klient.GetKundeSamtykkeUrl(T("91234567"), T("501"), T("Ola")), QString());
        // Without a token the link is given up before its own request is sent, and the caller gets
        // an empty address.
        QCOMPARE(f.til("/samtykke/token/getusertoken").size(), 0);
    }

    void linkQuery_data()
    {
        QTest::addColumn<QString>("kontakt");
        QTest::addColumn<int>("smsKonto");
        QTest::addColumn<bool>("dekk");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("mobil, verksted")
            << T("91234567") << 0 << false
            << QByteArray("phonenumber=91234567&OrgNumber=912345678&customernumber=501&"
                          "customername=%C3%98ystein%20%26%20S%C3%B8nn&"
                          "DeliveringSystem=MolvexVerksted");
        QTest::newRow("e-post, dekk, SMS-konto")
            << T("ola@x.no") << 4321 << true
            << QByteArray("email=ola@x.no&OrgNumber=912345678&customernumber=501&"
                          "customername=%C3%98ystein%20%26%20S%C3%B8nn&"
                          "DeliveringSystem=MolvexDekk&SmsAccount=4321");
    }
    void linkQuery()
    {
        QFETCH(QString, kontakt);
        QFETCH(int, smsKonto);
        QFETCH(bool, dekk);
        QFETCH(QByteArray, query);
        Fixture f;
        f.dekk = dekk;
        f.gyldigToken();
        f.main.dbMain->exec(QStringLiteral("update innstill set in_smskundenr = :n"),
                            {{QStringLiteral("n"), smsKonto}});
        f.fake.answer("GET", QStringLiteral("/samtykke/token/getusertoken"),
                      FakeResponse::text(200, "{\"url\":\"https://samtykke.example/s/ab12\"}",
                                         "application/json"));
        QCOMPARE(f.klient.GetKundeSamtykkeUrl(kontakt, T("501"), T("Øystein & Sønn")),
                 T("https://samtykke.example/s/ab12"));
        const auto r = f.til("/samtykke/token/getusertoken");
        QCOMPARE(r.size(), 1);
        // The whole request line is compared, so the order of the parameters is fixed as well as
        // their values.
        QCOMPARE(r[0].requestLine,
                 "GET /samtykke/token/getusertoken?" + query + " HTTP/1.1");
        QCOMPARE(r[0].header("Authorization"), "Bearer " + kSamtykkeToken.toUtf8());
        // The planted token is good for an hour, so it must be used without asking for a new one.
        QCOMPARE(f.til("/samtykke/token/create").size(), 0);
    }

    // Mixes usable elements with ones that must be skipped. The last element is a usable one, to
    // show that the skipped ones before it do not stop the rest of the list.
    void answerApplied()
    {
        Fixture f;
        QCOMPARE(f.kunde.LocateKunde(T("503")), 1); // the customer on screen
        const QString svar = liste({
            element(T("501"), T("1"), T("true")),
            element(T("501"), T("2"), T("TRUE")),
            element(T("501"), T("3"), T("false")),
            element(T("501"), T("4"), T("0")),
            element(T("501"), T("8"), T("false")), // a workshop: ignored
            element(T("999"), T("5"), T("true")),  // not a customer here
            element(QString(), T("5"), T("true")), // no customer: not the previous one's
            element(T("501"), QString(), T("true")),
            element(T("501"), T("7"), QString()),
            element(T("502"), T("-1"), T("true")),
            element(T("501"), T("6"), T("true")),
        });
        f.klient.OppdaterKundeSamtykker(svar);
        // Types 1 to 4 fill the first four places and type 6 the sixth. Only the exact text "true"
        // gives 1: "TRUE" for type 2 turns the second place from 1 to 0, as does "0" for type 4
        // with the fourth.
        QCOMPARE(f.samtykker(501), T("1,0,0,0,0,1,0"));
        // Unchanged, though this customer was current when the element without a customer number
        // was handled.
        QCOMPARE(f.samtykker(503), T("0,1,1,1,0,0,0"));
        // Type -1 withdraws everything for the customer, even though its consent value is "true".
        QCOMPARE(f.samtykker(502), T("0,0,0,0,0,0,0"));
        // The withdrawal also empties mobile and e-mail, sets both stop marks, sets the status to
        // 0 with today's date and marks the customer as not a car owner. A null and an empty
        // contact both show as "-".
        QCOMPARE(f.scalar(T("select concat_ws(',', coalesce(nullif(ku_mobil, ''), '-'), "
                            "coalesce(nullif(ku_epost, ''), '-'), ku_stop_pkk, ku_stop_dm, ku_status, ku_ikke_bileier, "
                            "ku_status_dato::date = current_date) from kunde where ku_id = 502"))
                     .toString(),
                 T("-,-,1,1,0,1,t"));
        // The update works on other customers' rows but must leave the module on the customer it
        // found there, with no edit open.
        QCOMPARE(f.kunde.tblKunde->fieldByName(T("KU_ID")).asInteger(), 503);
        QVERIFY(!f.kunde.tblKunde->isEditing());

        // In a tyre installation 8 and 9 are the PKK consents.
        f.dekk = true;
        // From 1,0,0,0,0,1,0 the false for 8 clears the first place and the true for 9 sets the
        // second; the other five stay.
        f.klient.OppdaterKundeSamtykker(
            liste({element(T("501"), T("8"), T("false")), element(T("501"), T("9"), T("true"))}));
        QCOMPARE(f.samtykker(501), T("0,1,0,0,0,1,0"));
    }

    // The limit lies between these two: 30 elements show no window, 31 do.
    void progressWindowOnlyForLongAnswers_data()
    {
        QTest::addColumn<int>("antall");
        QTest::addColumn<bool>("vises");
        QTest::newRow("30") << 30 << false;
        QTest::newRow("31") << 31 << true;
    }
    void progressWindowOnlyForLongAnswers()
    {
        QFETCH(int, antall);
        QFETCH(bool, vises);
        Fixture f;
        QStringList e;
        // Types run from 1 to 7 and start over, so even 30 elements set each consent at least four
        // times, and the customer ends with seven ones in both cases.
        for (int i = 0; i < antall; ++i)
            e << element(T("501"), QString::number(i % 7 + 1), T("true"));
        bool sett = false;
        QTimer::singleShot(0, [&] { sett = fremdriftVises(); });
        f.klient.OppdaterKundeSamtykker(liste(e));
        QCOMPARE(sett, vises);
        // The window must be gone when the call returns, also after a long answer.
        QVERIFY(!fremdriftVises());
        QCOMPARE(f.samtykker(501), T("1,1,1,1,1,1,1"));
    }

    // A date that was never set is sent as 1899-12-30, and an empty customer leaves CustomerNumber
    // out. The time of day is dropped: 2026-03-04 17:30 is sent as 2026-03-04.
    void fetchAsksFromTheLastDate_data()
    {
        QTest::addColumn<QString>("dato");
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("aldri hentet")
            << QString() << QString() << QByteArray("OrgNumber=912345678&From=1899-12-30");
        QTest::newRow("en kunde")
            << T("2026-03-04 17:30") << T("501")
            << QByteArray("OrgNumber=912345678&From=2026-03-04&CustomerNumber=501");
    }
    void fetchAsksFromTheLastDate()
    {
        QFETCH(QString, dato);
        QFETCH(QString, kunde);
        QFETCH(QByteArray, query);
        Fixture f;
        f.gyldigToken();
        // The missing date is bound as a typed null, because casting an empty string to a
        // timestamp is an error in PostgreSQL.
        f.main.dbMain->exec(
            QStringLiteral("update innstill set in_samtykke_dato = cast(:d as timestamp)"),
            {{QStringLiteral("d"), dato.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                  : QVariant(dato)}});
        f.fake.answer("GET", QStringLiteral("/samtykke/consent/getconsent"),
                      FakeResponse::text(200, liste({element(T("501"), T("5"), T("true"))})
                                                  .toUtf8(),
                                         "application/json"));
        QVERIFY(f.klient.Oppdatersamtykker(kunde));
        const auto r = f.til("/samtykke/consent/getconsent");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].requestLine, "GET /samtykke/consent/getconsent?" + query + " HTTP/1.1");
        QCOMPARE(r[0].header("Authorization"), "Bearer " + kSamtykkeToken.toUtf8());
        // Type 5 turns the fifth place from 0 to 1; the rest is as the fixture set it.
        QCOMPARE(f.samtykker(501), T("0,1,1,1,1,0,0"));
    }

    // Status 200 and well-formed JSON are not enough: an object where a list is expected fails and
    // is logged like any other failed fetch.
    void answerThatIsNoListFails()
    {
        Fixture f;
        f.gyldigToken();
        f.fake.answer("GET", QStringLiteral("/samtykke/consent/getconsent"),
                      FakeResponse::text(200, "{\"feil\":\"x\"}", "application/json"));
        QVERIFY(!f.klient.Oppdatersamtykker(QString()));
        QVERIFY(feillogg().contains(T("Uthenting av samtykker feilet. ")));
    }

    void timeOutIsLoggedWithoutSecrets()
    {
        Fixture f;
        testsupport::SilentServer stille;
        f.main.dbMain->exec(QStringLiteral("update innstill set in_samtykke_url = :u"),
                            {{QStringLiteral("u"), stille.url(QStringLiteral("/"))}});
        f.gyldigToken();
        // The cap is shared by the HTTP clients of the program. It is put back before the first
        // check, since a failing QVERIFY returns at once and would leave it in force for later
        // tests.
        platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(400));
        const bool ok = f.klient.Oppdatersamtykker(QString());
        platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(0));
        QVERIFY(!ok);
        const QString logg = feillogg();
        QVERIFY2(logg.contains(T("Uthenting av samtykker feilet. ")), qPrintable(logg));
        QVERIFY(!logg.contains(kSamtykkeToken));
        QVERIFY(!logg.contains(kSamtykkePassord));
        // The path of the request must stay out of the log too, not just the token and the
        // password.
        QVERIFY(!logg.contains(T("getconsent")));
    }

    // Status 200 counts as success only with an empty body; a text in the answer means that
    // nothing was erased.
    void erasure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("tom 200") << 200 << QByteArray() << true;
        QTest::newRow("tekst i svaret") << 200 << QByteArray("Customer not found") << false;
        QTest::newRow("feilstatus") << 500 << QByteArray() << false;
    }
    void erasure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        Fixture f;
        f.gyldigToken();
        f.fake.answer("POST", QStringLiteral("/samtykke/consent/deleteuser"),
                      FakeResponse::text(status, body));
        QCOMPARE(f.klient.DeleteSamtykkeUser(T("501")), ok);
        const auto r = f.til("/samtykke/consent/deleteuser");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].requestLine,
                 QByteArray("POST /samtykke/consent/deleteuser?deliveringsystem=Molvex&"
                            "OrgNumber=912345678&CustomerNumber=501 HTTP/1.1"));
        // The customer is named in the query alone, so the POST goes out with an empty body.
        QCOMPARE(r[0].body, QByteArray());
        QCOMPARE(r[0].header("Authorization"), "Bearer " + kSamtykkeToken.toUtf8());
    }

    // A fetch is made only when the last one is from an earlier day and the shop is not centrally
    // run. flyttet is both the expected result and whether the stored date moves; after a failure
    // it stays, so the next fetch asks from the same day again.
    void startUpFetch_data()
    {
        QTest::addColumn<int>("dagerSiden");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<bool>("flyttet");
        QTest::addColumn<int>("foresporsler");
        QTest::newRow("to dager gammel") << 2 << 200 << false << true << 1;
        QTest::newRow("to dager gammel, feiler") << 2 << 500 << false << false << 1;
        QTest::newRow("hentet i dag") << 0 << 200 << false << false << 0;
        QTest::newRow("sentralstyrt") << 2 << 200 << true << false << 0;
    }
    void startUpFetch()
    {
        QFETCH(int, dagerSiden);
        QFETCH(int, status);
        QFETCH(bool, sentral);
        QFETCH(bool, flyttet);
        QFETCH(int, foresporsler);
        Fixture f;
        f.gyldigToken();
        f.main.dbMain->exec(QStringLiteral("update innstill set in_samtykke_dato = "
                                           "localtimestamp - make_interval(days => :d)"),
                            {{QStringLiteral("d"), dagerSiden}});
        // Read back from the database, so that the unmoved date can be compared exactly with the
        // stored value.
        const QDateTime foer = f.scalar(T("select in_samtykke_dato from innstill")).toDateTime();
        // An empty list is a valid answer, so with status 200 the date moves even though no
        // consent came.
        f.fake.answer("GET", QStringLiteral("/samtykke/consent/getconsent"),
                      FakeResponse::text(status, "[]", "application/json"));
        QCOMPARE(f.klient.OppdaterVedOppstart(*f.main.dbMain, sentral), flyttet);
        QCOMPARE(f.til("/samtykke/consent/getconsent").size(), foresporsler);
        const QDateTime etter = f.scalar(T("select in_samtykke_dato from innstill")).toDateTime();
        // A moved date is the time of the fetch, not midnight; two minutes are allowed for a slow
        // run.
        if (flyttet)
            QVERIFY(etter.secsTo(platform::ShopClock::now()) < 120);
        else
            QCOMPARE(etter, foer);
        if (status != 200)
            QVERIFY(feillogg().contains(T("Uthenting av samtykker feilet. ")));
    }

    // Both answers come with status 200, so it is the text that decides. Only the accepted message
    // gets a document row.
    void smsRequestWithItsDocumentRow_data()
    {
        QTest::addColumn<QByteArray>("smsSvar");
        QTest::addColumn<int>("rader");
        QTest::newRow("akseptert") << QByteArray("\"OK\"") << 1;
        QTest::newRow("avvist") << QByteArray("\"NEI\"") << 0;
    }
    void smsRequestWithItsDocumentRow()
    {
        QFETCH(QByteArray, smsSvar);
        QFETCH(int, rader);
        Fixture f;
        f.gyldigToken();
        QTemporaryDir maler;
        // The file name is added straight to this path, so it must end with a slash.
        Installasjon().SmsMalPath = maler.path() + QLatin1Char('/');
        {
            // The inner block closes the file, so the template is on disk before the client reads
            // it.
            QFile mal(Installasjon().SmsMalPath + T("Samtykke_Mal.txt"));
            QVERIFY(mal.open(QIODevice::WriteOnly));
            // The padding makes the finished message 352 characters, longer than the 255 kept in
            // the document row.
            mal.write(QByteArray("Hei! Oppdater samtykkene dine: <samtykke> ") +
                      QByteArray(300, 'x'));
        }
        f.main.dbMain->exec(QStringLiteral("update innstill set in_smskundenr = 1234, "
                                           "in_smspassord = :p"),
                            {{QStringLiteral("p"),
                              Credentials::Encrypt(QStringLiteral("In_SMSPassord"), T("smspass"))}});
        f.fake.answer("GET", QStringLiteral("/samtykke/token/getusertoken"),
                      FakeResponse::text(200, "{\"url\":\"https://s.example/ab\"}",
                                         "application/json"));
        Tjeneste sms;
        sms.svar = FakeResponse::text(200, smsSvar, "application/json");
        Klokke klokke(platform::ShopClock::now());
        auto sender = sms.klient(f.main.dbMain.get(), klokke);
        // sender keeps ownership and hands out a bare pointer, so it must live until
        // BeOmKundeSamtykke has returned. The SMS goes to a fake of its own, apart from the
        // consent service.
        f.klient.Utsender = [&sender]() -> TSmsUtsender * { return sender.get(); };

        QCOMPARE(f.klient.BeOmKundeSamtykke(501, T("+47 912 34 567"), T("Kunde 501")), rader == 1);

        const auto lenke = f.til("/samtykke/token/getusertoken");
        QCOMPARE(lenke.size(), 1);
        // "+47 912 34 567" must be cut down to 91234567, both here and in the description of the
        // document row.
        QVERIFY(lenke[0].requestLine.startsWith(
            "GET /samtykke/token/getusertoken?phonenumber=91234567&OrgNumber=912345678&"
            "customernumber=501&customername=Kunde%20501&"));
        const auto sendt = sms.til("/api/sms/send");
        // The message is sent in both cases; a refusal shows only in the result and the missing
        // row.
        QCOMPARE(sendt.size(), 1);
        const QString tekst = T("Hei! Oppdater samtykkene dine: https://s.example/ab ") +
                              QString(300, QLatin1Char('x'));
        QVERIFY(QString::fromUtf8(sendt[0].body).contains(T("https://s.example/ab")));
        // Reads the whole table without a filter, so a stray row for another customer would also
        // fail the count below.
        QSqlQuery q = f.main.dbMain->exec(
            T("select do_ku_id, do_dk_id, do_beskrivelse, do_filnavn from dokument"));
        int n = 0;
        while (q.next()) {
            ++n;
            QCOMPARE(q.value(0).toInt(), 501);
            QCOMPARE(q.value(1).toInt(), 4);
            QCOMPARE(q.value(2).toString(), T("Bedt om samtykke til: 91234567"));
            // The row keeps the first 255 characters of the text as sent, with the link already
            // filled in for <samtykke>.
            QCOMPARE(q.value(3).toString(), tekst.left(255));
        }
        QCOMPARE(n, rader);
    }

    void cleanupTestCase() { env.reset(); }
};

QTEST_MAIN(tst_KundeSamtykke)
#include "tst_kundesamtykke.moc"
