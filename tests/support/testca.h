#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace testsupport {

// A certificate with its key, issued by one of the test CAs.
struct TestCertificate
{
    QString certificateFile; // PEM
    QString keyFile;         // PEM (PKCS#8, unencrypted)
    QString combinedFile;    // the certificate, then the key: for servers that take one file

    QSslCertificate certificate() const;
    QSslKey privateKey() const;
    // For a QSslServer or QAbstractHttpServer::sslSetup(): this certificate and key,
    // TLS 1.2 or newer, no client certificate asked for.
    QSslConfiguration serverConfiguration() const;
};

// Throwaway certificate authorities for TLS fakes on 127.0.0.1. Both are made with the
// openssl tool once per test program, on first use, in a temporary folder that goes when
// the program ends; nothing is written to the build or source folders.
//
// A client under test trusts trusted().caFile() (e.g. FileServer::caFile, the registry's
// CA file value) and must then accept a server using trusted().server(), and refuse:
//   - a server using foreign().server()      (an issuer it does not trust),
//   - a server using trusted().otherHost()   (a name other than 127.0.0.1/localhost),
//   - a server using trusted().expired()     (a certificate out of date).
//
//   QSslServer server;
//   server.setSslConfiguration(testsupport::TestCa::trusted().server().serverConfiguration());
//   server.listen(QHostAddress::LocalHost);
//   client.caFile = testsupport::TestCa::trusted().caFile();
//
// A server run as its own program (Python's aiosmtpd, pyftpdlib) takes
// server().certificateFile and server().keyFile (or server().combinedFile).
// The keys are EC P-256. A failure to make them ends the test program with openssl's text.
class TestCa
{
public:
    static const TestCa &trusted();
    static const TestCa &foreign();

    const QString &caFile() const { return m_caFile; } // PEM of the CA certificate
    QSslCertificate caCertificate() const;

    // For 127.0.0.1 and localhost (subjectAltName IP:127.0.0.1, DNS:localhost).
    const TestCertificate &server() const { return m_server; }
    // For "andre.molvex.test" only: the wrong name for a server reached at 127.0.0.1.
    const TestCertificate &otherHost() const { return m_otherHost; }
    // For 127.0.0.1, but valid only in January 2020: expired.
    const TestCertificate &expired() const { return m_expired; }

private:
    friend struct TestCaMaker;
    TestCa() = default;
    QString m_caFile;
    TestCertificate m_server;
    TestCertificate m_otherHost;
    TestCertificate m_expired;
};

} // namespace testsupport
