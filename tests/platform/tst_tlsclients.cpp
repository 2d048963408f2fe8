/*
 * Drives outgoing clients against a local HTTPS fake and checks what they report for four server
 * certificates. Two tables hold one callable per client; it points the client at the fake, makes a
 * call and hands back the failure text, or an empty string where nothing was reported. The first
 * table serves clients that get their address from the test, the second those that read it from a
 * shop database and answer through dialogs or the error log. Each table has a data method that
 * crosses it with the certificates and a test method that looks the client up by index.
 * initTestCase has to run first, because it registers the CA behind the trusted certificate.
 */
#include "httpsfake.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"
#include "platform/registry.h"
#include "foundation/Installasjon.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "services/Sharebox.h"
#include "ordretestcontext.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "services/Bilvision.h"
#include "services/SmsKlient.h"
#include "shared/ErrorLog.h"
#include "payments/gateway/ApiClient.h"
#include "services/AutoDataGateway.h"
#include "services/EdiWheel.h"
#include "shared/Nedlasting.h"
#include "services/GSBildelerService.h"
#include "services/EniroSearch.h"
#include "testca.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Every client of the system against a server it must not trust: a certificate of an
// unknown CA, an expired one and one for another host name. Each call fails with a
// Norwegian message and the server gets no request after the handshake; the trusted
// certificate gets it (so that each row reaches the server it names).
using platform::net::HttpClient;
using platform::net::HttpRequest;
using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::TestCa;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

using Call = std::function<QString(HttpsFake &, const QString &folder)>; // the message

// Gives the message of a platform::Error, or an empty string when f returns normally. Another kind
// of exception passes through to the test. In a refused row the empty string fails the later
// search for the certificate text, so a call that wrongly succeeds is noticed.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::Error &e) {
        return e.message();
    }
    return QString();
}

// The list is a function static: built at the first call and alive to the end of the program, so
// the reference may be kept. The data method stores positions in it and the test method looks them
// up in the same list, so the order of entries is free.
const QList<std::pair<const char *, Call>> &clients()
{
    static const QList<std::pair<const char *, Call>> list{
        {"web service (layer)",
         [](HttpsFake &fake, const QString &) {
             return failureOf([&] {
                 HttpRequest r;
                 r.service = T("Testtjenesten");
                 r.url = QUrl(fake.url(T("/x")));
                 HttpClient().send(r);
             });
         }},
        {"SOAP service",
         [](HttpsFake &fake, const QString &) {
             return failureOf([&] {
                 platform::net::SoapService s;
                 s.name = T("Lager");
                 s.namespaceUri = T("urn:lager");
                 s.operations = {{T("Ping"), T("urn:lager/Ping"), {{"Tekst"}}, {{"PingResult"}}}};
                 HttpClient http;
                 platform::net::SoapClient c(s, http);
                 c.endpoint.url = QUrl(fake.url(T("/x")));
                 platform::net::SoapValue p = platform::net::SoapValue::structure();
                 p["Tekst"] = platform::net::SoapValue(T("hei"));
                 c.call(T("Ping"), p);
             });
         }},
        {"SOAP service (GS Bildeler)",
         [](HttpsFake &fake, const QString &) {
             return failureOf([&] {
                 HttpClient http;
                 ServiceSoap service(fake.url(T("/x")), http);
                 service.Login(T("butikk"), T("hemmelig"));
             });
         }},
        {"phone directory",
         [](HttpsFake &fake, const QString &) {
             // This client reports by return value and LastError() instead of an exception, so it
             // needs no failureOf.
             TEniroSearch s(fake.url(T("/x")), T("molvex"), T("hemmelig"));
             return s.SearchByName(T("Hansen")) ? QString() : s.LastError();
         }},
        {"tyre supplier (EDI-Wheel)",
         [](HttpsFake &fake, const QString &) {
             EdiWheel::Konto k;
             k.baseUrl = fake.url(T("/x"));
             k.user = T("butikk");
             k.password = T("hemmelig");
             k.customerNo = T("K1");
             k.levNavn = T("Dekkgrossisten");
             // The answer comes as lines even when the call fails. The first two are skipped and
             // the rest joined as the message; with two lines or fewer mid(2) is empty and so is
             // the message.
             const QStringList lines =
                 EdiWheel::GetStockEdiWheel(k, false, {T("1")}, {T("4")});
             return lines.mid(2).join(QLatin1Char('\n'));
         }},
        {"payment gateway",
         [](HttpsFake &fake, const QString &) {
             return failureOf([&] {
                 apiclient::TapiHttpClient c({fake.url(T("/")), T("butikk"), T("hemmelig")});
                 c.Get("x");
             });
         }},
        {"wholesalers' stock (AutoData)",
         [](HttpsFake &fake, const QString &) {
             // The address is not an argument of the query but a setting, so it must be written
             // before get() runs.
             Installasjon().sAutoDataUrl = fake.url(T("/"));
             return failureOf([&] {
                 AutoDataGateway::get(AutoDataGateway::stockQuery(T("1"), T("9700"), T("K1")), {});
             });
         }},
        {"web download (XML answer)",
         [](HttpsFake &fake, const QString &) {
             return failureOf([&] {
                 QString fil;
                 Nedlasting::GetXmlDocument(fake.url(T("/x")), T("a.xml"), fil);
             });
         }},
        {"file server (https)",
         [](HttpsFake &fake, const QString &folder) {
             return failureOf([&] {
                 platform::net::FileServer s;
                 s.protocol = platform::net::FileServer::Protocol::Https;
                 s.host = T("127.0.0.1");
                 s.port = fake.port();
                 s.timeoutSeconds = 10;
                 // Here the CA file is given with the server itself, next to host and port,
                 // besides the registry value that initTestCase writes.
                 s.caFile = TestCa::trusted().caFile();
                 platform::net::FileClient c;
                 c.download(s, T("/x"), QDir(folder).filePath(T("x.txt")));
             });
         }},
    };
    return list;
}

// The clients that read their address and account from the shop's settings and tell
// the user (or the error log) themselves: the message is what they showed or logged.
struct Butikk : testsupport::OrdreTestModuler
{
    // A member is constructed before the constructor body, so dialogs shown while openMain runs
    // are caught too.
    testsupport::ScriptedPrompt prompt;
    Butikk() { openMain(T("update innstill set in_landkode = 'NO'")); }
    // Binds the address as :u, so the statement must hold that placeholder. It has to run before
    // the client is called, since the client finds its server in this row.
    void sett(const QString &sql, const QString &url)
    {
        db.connection().exec(sql, {{T("u"), url}});
    }
    QString vist() const { return prompt.texts().join(QLatin1Char('\n')); }
};

// Returns the whole log, or an empty string when the file cannot be opened, as when nothing has
// been logged. The test removes the file before a row starts, so the text belongs to that row.
QString feilloggen()
{
    QFile f(ErrorLog::fileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

using ButikkCall = std::function<QString(HttpsFake &, Butikk &)>;

// Works as clients() does, but the callable also gets the open shop. An entry puts its address and
// account in place, calls the client, and gathers the message from where that client leaves it.
const QList<std::pair<const char *, ButikkCall>> &butikkClients()
{
    static const QList<std::pair<const char *, ButikkCall>> list{
        {"vehicle register (Norway)",
         [](HttpsFake &fake, Butikk &b) {
             b.sett(T("update innstill set in_tecdoc_url = :u"), fake.url(T("/")));
             // It shows nothing (a lookup on the way of the order); the log tells.
             b.dm->LastNedOgOpprettMV(T("AB12345"), true);
             return b.vist() + feilloggen();
         }},
        {"vehicle register (Sweden)",
         [](HttpsFake &fake, Butikk &b) {
             b.sett(T("update innstill set in_landkode = 'SE', in_bruker_bilvision = 'butikk', "
                      "in_passord_bilvision = 'hemmelig', in_url_bilvision = :u"),
                    fake.url(T("/bv/")));
             Bilvision::FinnRegnrBilvision(T("ABC123"), T("Teknikfraga"));
             return b.vist();
         }},
        {"key cabinet (Sharebox)",
         [](HttpsFake &fake, Butikk &b) {
             // Two values are bound here, so sett() does not fit. The password is stored
             // encrypted, with the column name as the first argument to Encrypt, while the test
             // later searches the message for the plain word.
             b.db.connection().exec(
                 T("update innstill set in_sharebox_url = :u, in_sharebox_user = 'verksted', "
                   "in_sharebox_password = :p"),
                 {{T("u"), fake.url(T("/api/"))},
                  {T("p"), Credentials::Encrypt(T("IN_SHAREBOX_PASSWORD"), T("hemmelig"))}});
             TShareboxKlient k;
             const QStringList svar = k.GetShareboxAvailableReservation(T("sesjon"));
             // Answer, dialogs and log are joined, so the certificate text may turn up in one of
             // the three, and the search for the password covers them together.
             return svar.join(QLatin1Char(' ')) + b.vist() + feilloggen();
         }},
        {"SMS service",
         [](HttpsFake &fake, Butikk &b) {
             const QString url = fake.url(T("/"));
             // The login is asked for through a callback. It captures the address by value and so
             // does not depend on the local variable.
             TSmsKlient k(&b.db.connection(),
                          [url] { return TSmsInnlogging{url, T("butikk"), T("hemmelig")}; });
             // An empty token is this client's sign of failure, and the reason is then read from
             // the log.
             return k.GetSMSToken().isEmpty() ? feilloggen() : QString();
         }},
    };
    return list;
}

} // namespace

class tst_TlsClients : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        // QTemporaryDir gives its path without a closing slash, so one is added.
        Installasjon().PrivPath = dir.path() + QLatin1Char('/');
        // Every web service trusts the test CA, as a shop trusts its own.
        platform::Registry r;
        r.writeString(QString::fromLatin1(HttpClient::CaFileKey),
                      QString::fromLatin1(HttpClient::CaFileName), TestCa::trusted().caFile());
        r.sync();
    }

    // Nine clients times four certificates give 36 rows, named like "SOAP service/expired". The
    // row carries the position in the list because a plain int needs no metatype for the callable.
    void everyClientRefusesAServerItCannotVerify_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("certificate");
        for (int i = 0; i < clients().size(); ++i)
            for (const char *c : {"trusted", "foreign", "expired", "otherHost"})
                QTest::addRow("%s/%s", clients().at(i).first, c) << i << QString::fromLatin1(c);
    }

    void everyClientRefusesAServerItCannotVerify()
    {
        QFETCH(int, client);
        QFETCH(QString, certificate);
        // The foreign certificate differs from the good one in its CA; the expired and otherHost
        // ones come from the trusted CA and so must be refused for another reason. A name not
        // listed here falls through to the good certificate.
        const testsupport::TestCertificate &cert =
            certificate == QLatin1String("foreign")     ? TestCa::foreign().server()
            : certificate == QLatin1String("expired")   ? TestCa::trusted().expired()
            : certificate == QLatin1String("otherHost") ? TestCa::trusted().otherHost()
                                                        : TestCa::trusted().server();
        HttpsFake fake(cert);
        // "ok" is no valid SOAP or XML answer, so a client may well report an error in the trusted
        // row. That is why that row looks at the recorded requests and not at the message.
        fake.answer(QByteArray(), T("/x"), FakeResponse::text(200, "ok"));
        const QString message = clients().at(client).second(fake, dir.path());
        if (certificate == QLatin1String("trusted")) {
            // The call reached the server it names (what it made of the answer aside).
            QVERIFY2(!fake.requests.isEmpty(), qPrintable(message));
            return;
        }
        QVERIFY2(fake.requests.isEmpty(), qPrintable(message));
        // Without its first letter the word matches at the start of a sentence as well as inside
        // one. An empty message fails here, so a client that gives up silently does not pass.
        QVERIFY2(message.contains(T("ertifikat")), qPrintable(message));
        QVERIFY2(!message.contains(T("hemmelig")), qPrintable(message));
    }

    void everyShopClientRefusesAServerItCannotVerify_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("certificate");
        for (int i = 0; i < butikkClients().size(); ++i)
            for (const char *c : {"trusted", "foreign", "expired", "otherHost"})
                QTest::addRow("%s/%s", butikkClients().at(i).first, c) << i << QString::fromLatin1(c);
    }

    void everyShopClientRefusesAServerItCannotVerify()
    {
        QFETCH(int, client);
        QFETCH(QString, certificate);
        const testsupport::TestCertificate &cert =
            certificate == QLatin1String("foreign")     ? TestCa::foreign().server()
            : certificate == QLatin1String("expired")   ? TestCa::trusted().expired()
            : certificate == QLatin1String("otherHost") ? TestCa::trusted().otherHost()
                                                        : TestCa::trusted().server();
        // A certificate text left by the row before would satisfy the check below for a client
        // that logged nothing. The file goes before Butikk is built, so what is logged while the
        // shop opens still counts.
        QFile::remove(ErrorLog::fileName());
        HttpsFake fake(cert);
        // Declared after the fake and therefore destroyed before it, while the server still
        // stands.
        Butikk butikk;
        const QString message = butikkClients().at(client).second(fake, butikk);
        if (certificate == QLatin1String("trusted")) {
            QVERIFY2(!fake.requests.isEmpty(), qPrintable(message));
            return;
        }
        QVERIFY2(fake.requests.isEmpty(), qPrintable(message));
        QVERIFY2(message.contains(T("ertifikat")), qPrintable(message));
        QVERIFY2(!message.contains(T("hemmelig")), qPrintable(message));
    }
};

QTEST_MAIN(tst_TlsClients)
#include "tst_tlsclients.moc"
