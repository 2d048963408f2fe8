/*
 * Builds two separate certificate authorities with the openssl command line, each with a server
 * certificate, one for another host name and an expired one, for TLS tests on the local machine.
 * The first call of trusted() or foreign() makes everything in a temporary folder; later calls
 * return the same objects. These hold file paths, and the certificates and keys are read from disk
 * when asked for. A failure on the way ends the test program through qFatal, as nothing useful can
 * be tested without them.
 */
#include "testca.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

namespace {

// A configuration of our own, so the machine's openssl.cnf adds nothing.
const char opensslConfig[] = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = IP:127.0.0.1, DNS:localhost
[other_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = DNS:andre.molvex.test
[ca]
default_ca = expired_ca
[expired_ca]
database = index.txt
new_certs_dir = .
serial = serial.txt
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[any]
CN = supplied
)";

// Ends the program if the file cannot be opened, so callers need no check for that.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("test CA: cannot read %s", qPrintable(path));
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write counts as a failure too, so a cut-off key or certificate is not left for
    // openssl to stumble on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        qFatal("test CA: cannot write %s", qPrintable(path));
}

} // namespace

// Owns the folder and both authorities; the paths in them hold only as long as dir exists.
struct TestCaMaker
{
    QTemporaryDir dir;
    TestCa trusted;
    TestCa foreign;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs one openssl command to its end, for at most 120 seconds. It works in the temporary
    // folder, which is why the other methods pass bare file names; a start failure, timeout, crash
    // or exit code other than 0 is fatal.
    void openssl(const QStringList &args) const
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            qFatal("test CA: openssl %s failed: %s %s", qPrintable(args.join(QLatin1Char(' '))),
                   qPrintable(p.errorString()), p.readAllStandardError().constData());
    }

    // The keys are elliptic curve keys, which privateKey() relies on when it reads them as
    // QSsl::Ec.
    void key(const QString &file) const
    {
        openssl(
            {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", file});
    }

    // Makes a key, a signing request and a certificate signed by `ca`, whose .pem and .key must
    // already be in the folder. The name extension that decides which host matches comes from the
    // section named in `extensions`, not from the request.
    TestCertificate issue(const QString &ca, const QString &name, const QString &subject,
                          const QString &extensions) const
    {
        key(name + ".key");
        openssl({"req", "-new", "-config", "openssl.cnf", "-key", name + ".key", "-subj", subject,
                 "-out", name + ".csr"});
        openssl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                 "-CAcreateserial", "-days", "3", "-sha256", "-extfile", "openssl.cnf",
                 "-extensions", extensions, "-out", name + ".pem"});
        TestCertificate c;
        c.certificateFile = path(name + ".pem");
        c.keyFile = path(name + ".key");
        c.combinedFile = path(name + "-combined.pem");
        // Certificate first, then key, in one PEM file.
        writeFile(c.combinedFile, readFile(c.certificateFile) + readFile(c.keyFile));
        return c;
    }

    // For 127.0.0.1 by `ca`, valid only in January 2020.
    TestCertificate issueExpired(const QString &ca, const QString &name) const
    {
        key(name + ".key");
        openssl({"req", "-new", "-config", "openssl.cnf", "-key", name + ".key", "-subj",
                 "/O=Molvex tests/CN=127.0.0.1", "-out", name + ".csr"});
        // The ca command keeps its records in these two files. They are written afresh for each
        // call, so both authorities start from an empty database and serial 01.
        writeFile(path("index.txt"), QByteArray());
        writeFile(path("serial.txt"), QByteArray("01\n"));
        // Uses ca rather than x509 -days as in issue(), since it takes explicit start and end
        // dates. The period is a single day, from 1 to 2 January 2020, and the host name and
        // extensions match the good server certificate, so only the dates are wrong.
        openssl({"ca", "-batch", "-config", "openssl.cnf", "-cert", ca + ".pem", "-keyfile",
                 ca + ".key", "-in", name + ".csr", "-startdate", "20200101000000Z", "-enddate",
                 "20200102000000Z", "-extfile", "openssl.cnf", "-extensions", "server_ext",
                 "-notext", "-out", name + ".pem"});
        TestCertificate c;
        c.certificateFile = path(name + ".pem");
        c.keyFile = path(name + ".key");
        c.combinedFile = path(name + "-combined.pem");
        writeFile(c.combinedFile, readFile(c.certificateFile) + readFile(c.keyFile));
        return c;
    }

    // The self-signed certificate comes first because the three others are signed with it. File
    // names build on `name`: "trusted" gives trusted.pem, trusted-server.pem, trusted-other.pem
    // and trusted-expired.pem, so the two authorities share the folder without overwriting each
    // other's certificates.
    void make(TestCa &ca, const QString &name, const QString &commonName) const
    {
        key(name + ".key");
        openssl({"req", "-x509", "-new", "-config", "openssl.cnf", "-extensions", "ca_ext", "-key",
                 name + ".key", "-subj", "/O=Molvex tests/CN=" + commonName, "-days", "3",
                 "-sha256", "-out", name + ".pem"});
        ca.m_caFile = path(name + ".pem");
        ca.m_server = issue(name, name + "-server", "/O=Molvex tests/CN=127.0.0.1", "server_ext");
        ca.m_otherHost =
            issue(name, name + "-other", "/O=Molvex tests/CN=andre.molvex.test", "other_ext");
        ca.m_expired = issueExpired(name, name + "-expired");
    }

    TestCaMaker()
    {
        if (!dir.isValid())
            qFatal("test CA: no temporary folder");
        // Must be in place before make(), whose requests and extensions are read from it.
        writeFile(path("openssl.cnf"), opensslConfig);
        make(trusted, "trusted", "Molvex test CA");
        make(foreign, "foreign", "Molvex foreign test CA");
    }

    static const TestCaMaker &instance()
    {
        // Made once, on first use, and kept until the program ends, when the temporary folder is
        // removed with it.
        static const TestCaMaker maker;
        return maker;
    }
};

const TestCa &TestCa::trusted()
{
    return TestCaMaker::instance().trusted;
}

const TestCa &TestCa::foreign()
{
    return TestCaMaker::instance().foreign;
}

QSslCertificate TestCa::caCertificate() const
{
    return QSslCertificate(readFile(m_caFile), QSsl::Pem);
}

QSslCertificate TestCertificate::certificate() const
{
    return QSslCertificate(readFile(certificateFile), QSsl::Pem);
}

QSslKey TestCertificate::privateKey() const
{
    // The algorithm has to be named for QSslKey and must match what key() generates.
    return QSslKey(readFile(keyFile), QSsl::Ec, QSsl::Pem);
}

QSslConfiguration TestCertificate::serverConfiguration() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate());
    tls.setPrivateKey(privateKey());
    // The server asks the client for no certificate; the client's check of the server is not
    // affected.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    return tls;
}

} // namespace testsupport
