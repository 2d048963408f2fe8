#include "httpsfake.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"
#include "platform/registry.h"
#include "services/EdiWheel.h"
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

QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::Error &e) {
        return e.message();
    }
    return QString();
}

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
             const QStringList lines =
                 EdiWheel::GetStockEdiWheel(k, false, {T("1")}, {T("4")});
             return lines.mid(2).join(QLatin1Char('\n'));
         }},
        {"file server (https)",
         [](HttpsFake &fake, const QString &folder) {
             return failureOf([&] {
                 platform::net::FileServer s;
                 s.protocol = platform::net::FileServer::Protocol::Https;
                 s.host = T("127.0.0.1");
                 s.port = fake.port();
                 s.timeoutSeconds = 10;
                 s.caFile = TestCa::trusted().caFile();
                 platform::net::FileClient c;
                 c.download(s, T("/x"), QDir(folder).filePath(T("x.txt")));
             });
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
        // Every web service trusts the test CA, as a shop trusts its own.
        platform::Registry r;
        r.writeString(QString::fromLatin1(HttpClient::CaFileKey),
                      QString::fromLatin1(HttpClient::CaFileName), TestCa::trusted().caFile());
        r.sync();
    }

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
        const testsupport::TestCertificate &cert =
            certificate == QLatin1String("foreign")     ? TestCa::foreign().server()
            : certificate == QLatin1String("expired")   ? TestCa::trusted().expired()
            : certificate == QLatin1String("otherHost") ? TestCa::trusted().otherHost()
                                                        : TestCa::trusted().server();
        HttpsFake fake(cert);
        fake.answer(QByteArray(), T("/x"), FakeResponse::text(200, "ok"));
        const QString message = clients().at(client).second(fake, dir.path());
        if (certificate == QLatin1String("trusted")) {
            // The call reached the server it names (what it made of the answer aside).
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
