/*
 * Checks the Nedlasting helpers against local servers: XML answers are fetched over HTTPS, saved
 * in the user's private folder and read back node by node, and pictures are copied from an FTP
 * server into the picture folder. initTestCase sets the installation paths, which the other slots
 * share through prog and bilder. Settings travel through the registry, so a test writes them
 * before its first call: trustTestCa for HTTPS, the FileServer values for FTP. Those values and
 * the fetched pictures outlast the slot that made them.
 */
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "httpsfake.h"
#include "shared/Nedlasting.h"
#include "netservers.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "testca.h"
#include "testenv.h"
#include "testfiles.h"
#include "testlocale.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTest>
#include <QTimer>

using testsupport::FakeResponse;

namespace {

// Decodes the literal as UTF-8, so that "Ærø" or "€ 5" compares as letters and not as single
// bytes.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

using testsupport::readBytes;
using testsupport::writeBytes;

// An XML answer of the gateway, padded past the 100 characters that count as an answer.
QByteArray gatewayXml(const QByteArray &declaration)
{
    // The escapes are the UTF-8 bytes of "Ærø" and "€ 5". The euro sign matters because ISO-8859-1
    // has no byte for it. An empty declaration gives an answer that starts right at <ordre>.
    return declaration +
           "<ordre><ordrehead><kundenr>\xc3\x86r\xc3\xb8</kundenr>"
           "<rekvnr>\xe2\x82\xac 5</rekvnr></ordrehead>"
           "<fyll>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</fyll></ordre>";
}

} // namespace

// The gateway's XML answers over HTTPS (the test CA's fake) and the tyre and rim
// pictures from the maker's file server (a real FTP server on 127.0.0.1).
class tst_Nedlasting : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Ends with a slash, as does bilder, because file names are appended directly.
    QString prog;
    QString bilder;

    // Puts the path of the test CA's file in the setting that HttpClient names for it. It has to
    // run before a request: without it the fake's certificate has no known issuer.
    void trustTestCa()
    {
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        prog = platform::installationFolder() + QLatin1Char('/');
        Installasjon().ProgramPath = prog;
        Installasjon().PrivPath = prog + T("Users/ola/");
        bilder = prog + T("Bilder/");
        QDir().mkpath(bilder);
    }

    // Pins the limit from both sides: 100 characters are refused and 101 accepted. A refusal is a
    // false return with an empty file name, not an exception.
    void shortAnswerIsNoAnswer()
    {
        trustTestCa();
        testsupport::HttpsFake fake;
        fake.answer("GET", T("/molvex/kort.php"),
                    FakeResponse::text(200, QByteArray(100, 'x'), "text/xml"));
        fake.answer("GET", T("/molvex/lang.php"),
                    FakeResponse::text(200, QByteArray(101, 'x'), "text/xml"));
        // Filled beforehand, so that the empty check proves the call cleared it and did not just
        // leave it alone.
        QString fil = T("fra før");
        QVERIFY(!Nedlasting::GetXmlDocument(fake.url(T("/molvex/kort.php")), T("a.xml"), fil));
        QVERIFY(fil.isEmpty());
        fil = T("fra før");
        QVERIFY(!Nedlasting::GetXmlDocumentAD(fake.url(T("/molvex/kort.php")), T("b.xml"), fil));
        QVERIFY(fil.isEmpty());
        QVERIFY(Nedlasting::GetXmlDocument(fake.url(T("/molvex/lang.php")), T("a.xml"), fil));
        QCOMPARE(fil, prog + T("Users/ola/a.xml"));
        // The AutoData call names its content type.
        QCOMPARE(fake.requests.size(), 3);
        // Index 1 is the GetXmlDocumentAD call: the requests arrive as short, short through AD,
        // long.
        QCOMPARE(fake.requests[1].header("Content-Type"),
                 QByteArray("text/xml; charset=iso-8859-1"));
    }

    // The fake shows a certificate of another CA. The refusal comes as platform::Error, and the
    // empty request list shows that the connection broke off before the address or its parameters
    // were sent.
    void untrustedServerIsRefused()
    {
        trustTestCa();
        testsupport::HttpsFake fake(testsupport::TestCa::foreign().server());
        fake.answer("GET", T("/x"), FakeResponse::text(200, gatewayXml(""), "text/xml"));
        QString fil;
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Nedlasting::GetXmlDocument(fake.url(T("/x")), T("c.xml"), fil));
        QVERIFY(fake.requests.isEmpty());
    }

    void utf8AnswerKeepsItsLetters_data()
    {
        QTest::addColumn<bool>("ad");
        QTest::addColumn<QByteArray>("declaration");
        QTest::newRow("GetXmlDocument")
            << false << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        QTest::newRow("GetXmlDocumentAD")
            << true << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        QTest::newRow("AD, lower-case declaration")
            << true << QByteArray("<?xml version='1.0' encoding='utf-8' standalone='yes'?>");
        QTest::newRow("AD, no declaration") << true << QByteArray();
    }
    // Sends the same UTF-8 order through both calls and expects the same letters back. The AD rows
    // also look at the saved bytes, since that call rewrites the answer to ISO-8859-1 before
    // GetXmlNode reads it.
    void utf8AnswerKeepsItsLetters()
    {
        QFETCH(bool, ad);
        QFETCH(QByteArray, declaration);
        trustTestCa();
        testsupport::HttpsFake fake;
        fake.answer("GET", T("/molvex/get_ordre.php"),
                    // The AutoData gateway's answers come with blanks around them.
                    FakeResponse::text(200,
                                       ad ? "\r\n" + gatewayXml(declaration) + "\r\n"
                                          : gatewayXml(declaration),
                                       "text/xml; charset=utf-8"));
        QString fil;
        const QString url = fake.url(T("/molvex/get_ordre.php?frm_butikk=123&frm_ordrenr=9"));
        QVERIFY(ad ? Nedlasting::GetXmlDocumentAD(url, T("ADBestilling.xml"), fil)
                   : Nedlasting::GetXmlDocument(url, T("ADBestilling.xml"), fil));
        QDomDocument doc;
        QCOMPARE(Nedlasting::GetXmlNode(doc, fil, T("ordrehead"), T("kundenr")), T("Ærø"));
        QCOMPARE(Nedlasting::GetXmlNode(doc, fil, T("ordrehead"), T("rekvnr")), T("€ 5"));
        // With an empty parent name the node is looked up by its own name; 56 is the length of the
        // filler text.
        QCOMPARE(Nedlasting::GetXmlNode(doc, fil, QString(), T("fyll")).size(), 56);
        // A node that does not exist gives an empty string, not an error.
        QCOMPARE(Nedlasting::GetXmlNode(doc, fil, T("ordrehead"), T("finnes_ikke")), QString());
        if (ad) {
            const QByteArray saved = readBytes(fil);
            // Holds for the three AD rows alike: the leading line break is gone, and a UTF-8
            // declaration in either spelling, or none, ends up as this one declaration directly
            // before <ordre>.
            QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ordre>"));
            // Æ and ø in the code page, € as a reference.
            QVERIFY(saved.contains("<kundenr>\xc6r\xf8</kundenr>"));
            // The euro sign is U+20AC, which is 8364 in decimal.
            QVERIFY(saved.contains("<rekvnr>&#8364; 5</rekvnr>"));
        }
    }

    void isoAnswerIsSavedAsItCame()
    {
        const QByteArray iso =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b>\xc6r\xf8</b></a>";
        QCOMPARE(Nedlasting::IsoXml(iso, "text/xml; charset=iso-8859-1"), iso);
        // No declaration, but the answer names its code page.
        const QByteArray bare = "<a><b>\xc6r\xf8</b></a>";
        // The bytes C6 72 are not valid UTF-8, so decoding this answer as UTF-8 would lose the
        // letter. The charset is in capitals here, and its case must not matter.
        QCOMPARE(Nedlasting::IsoXml(bare, "text/xml; charset=ISO-8859-1"), bare);
    }

    // The body and html tags are left open, so the parser rejects the file. GetXmlNode reports
    // that by throwing, unlike a missing node, which gives an empty string.
    void notXml()
    {
        QVERIFY(writeBytes(prog + T("Users/ola/feil.xml"), "<html><body>Feil 500"));
        QDomDocument doc;
        QVERIFY_THROWS_EXCEPTION(
            platform::Error,
            Nedlasting::GetXmlNode(doc, prog + T("Users/ola/feil.xml"), QString(), T("x")));
    }

    void pictures()
    {
        testsupport::FtpTestServer ftp;
        QVERIFY2(ftp.start(T("molvex"), T("bilde-passord")), qPrintable(ftp.error()));
        const QString remote = ftp.folder() + Nedlasting::BildeMappe();
        QVERIFY(writeBytes(remote + T("MICHELIN_ALPIN6.jpg"), "JPEG-1"));
        // The file exists on the server, so the refusals below cannot pass merely because there
        // was nothing to fetch.
        QVERIFY(writeBytes(remote + T("x.jpg"), "utenfor"));
        QVERIFY(writeBytes(remote + T("STOR.jpg"), QByteArray(2 * 1024 * 1024, 'j')));
        QVERIFY(writeBytes(remote + T("ANDRE.jpg"), "JPEG-2"));
        platform::Registry r;
        r.writeString(T("FileServer"), T("Host"), T("127.0.0.1"));
        r.writeInteger(T("FileServer"), T("Port"), ftp.port());
        r.writeString(T("FileServer"), T("User"), T("molvex"));
        r.writeString(T("FileServer"), T("Password"), T("bilde-passord"));
        // Set up after the values are written, so the download reads its server, port and login
        // from them.
        Installasjon().TheRegistry = std::make_unique<platform::Registry>();
        Installasjon().setImagePath(bilder);

        // A listed file is fetched.
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("MICHELIN_ALPIN6.jpg"));
        QCOMPARE(readBytes(bilder + T("MICHELIN_ALPIN6.jpg")), QByteArray("JPEG-1"));
        // A missing one gives nothing, and leaves no file behind.
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("FINNES_IKKE.jpg"));
        QVERIFY(!QFile::exists(bilder + T("FINNES_IKKE.jpg")));
        // Compares the whole folder, so a partial or temporary file under another name would show
        // up too.
        QCOMPARE(QDir(bilder).entryList(QDir::Files), QStringList{T("MICHELIN_ALPIN6.jpg")});
        // A name that leads out of the picture folder is refused.
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("../x.jpg"));
        QVERIFY(!QFile::exists(prog + T("x.jpg")));
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("sub/x.jpg"));
        QVERIFY(!QFile::exists(bilder + T("sub/x.jpg")));
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("*.jpg"));
        // The server has several names matching the pattern; an unchanged folder shows it was not
        // expanded.
        QCOMPARE(QDir(bilder).entryList(QDir::Files), QStringList{T("MICHELIN_ALPIN6.jpg")});

        // A second call while a download runs does nothing: it comes from the event loop
        // the transfer waits in.
        bool asked = false;
        // Queued before the transfer starts, so it fires as soon as the transfer lets the event
        // loop run.
        QTimer::singleShot(0, [&] {
            asked = true;
            Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("ANDRE.jpg"));
        });
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("STOR.jpg"));
        // Without this, the missing ANDRE.jpg below could also mean that the nested call was not
        // made.
        QVERIFY(asked);
        QCOMPARE(QFileInfo(bilder + T("STOR.jpg")).size(), qint64(2 * 1024 * 1024));
        QVERIFY(!QFile::exists(bilder + T("ANDRE.jpg")));
        // Afterwards the next call works again.
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("ANDRE.jpg"));
        QCOMPARE(readBytes(bilder + T("ANDRE.jpg")), QByteArray("JPEG-2"));
    }

    void unreachableServerGivesNothing()
    {
        platform::Registry r;
        r.writeString(T("FileServer"), T("Host"), T("127.0.0.1"));
        // Nothing is expected to listen on this port, so the connection fails. The call must
        // return without throwing, since the test catches nothing.
        r.writeInteger(T("FileServer"), T("Port"), 1);
        Installasjon().TheRegistry = std::make_unique<platform::Registry>();
        Installasjon().setImagePath(bilder);
        Nedlasting::SjekkOmFinnesFtpOgLastNed(bilder + T("INGEN.jpg"));
        QVERIFY(!QFile::exists(bilder + T("INGEN.jpg")));
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's code for it has to be included
// here as well.
QTEST_MAIN(tst_Nedlasting)
#include "tst_nedlasting.moc"
