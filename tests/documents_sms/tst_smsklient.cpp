/*
 * Exercises the SMS client against a local fake service, a test database and a settable clock, and
 * judges it by the requests recorded, the rows stored, the error log and the token kept. Most
 * tests build a client, push one message through `sendOgVent` and then inspect those four places;
 * the template tests call a static function on a temporary folder instead. Environment and
 * database are built once and shared, while `init` clears the document table before each test
 * function and each data row. Test data is therefore independent from row to row, apart from the
 * one customer inserted at the start.
 */
#include "smstestsupport.h"

#include "platform/net/httpclient.h"
#include "platform/secrets.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace smstest;
using testsupport::FakeResponse;

namespace {

// Compresses in a single `deflate` call: the buffer is sized for the worst case first, so
// `Z_FINISH` can complete without a loop.
QByteArray gzip(const QByteArray &data)
{
    // Zeroed allocator members make zlib use its own default allocation functions.
    z_stream z{};
    // Window bits 15 give the 32 KB window; adding 16 asks for a gzip header and trailer instead
    // of the zlib ones, matching the `Content-Encoding: gzip` sent in `answers`.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, '\0');
    // zlib's input pointer is non-const by default, but `deflate` only reads from it, so the const
    // data stays unchanged.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes produced; otherwise trailing zeros would be
    // sent as part of the body.
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

const QDateTime kAtte(QDate(2026, 3, 2), QTime(8, 0));

} // namespace

// Lets the enum be a column type in `answers_data` and be fetched again in `answers`.
Q_DECLARE_METATYPE(TSmsUtfall)

class tst_SmsKlient : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Declared after `env`, so it is destroyed before it.
    std::unique_ptr<testsupport::TestDatabase> db;

    // Sends one message and waits for its outcome.
    static TSmsUtfall sendOgVent(TSmsKlient &k, const QString &melding,
                                 const std::optional<TSmsDokument> &d = std::nullopt,
                                 const QString &passord = T("kundepass"))
    {
        // Filled by the callback through a reference to this local, so the wait must come before
        // the return. A send refused at once and a callback that never ran both come out as
        // `IkkeBedomt`.
        std::optional<TSmsUtfall> utfall;
        if (!k.SendEnSMS_Api(T("1234"), passord, T("41234567"), melding, d,
                             [&](TSmsUtfall u) { utfall = u; }))
            return TSmsUtfall::IkkeBedomt;
        k.VentPaaSendinger();
        return utfall.value_or(TSmsUtfall::IkkeBedomt);
    }
    int dokumenter() { return db->connection().scalar(T("select count(*) from dokument")).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        platform::setSecretSink(&ErrorLog::registerSecret);
        db = std::make_unique<testsupport::TestDatabase>(T("smsklient"));
        // The customer that the document in `answers` refers to with `kuId` 500. `init` leaves
        // this row alone.
        db->connection().execScript(T("insert into kunde (ku_id, ku_navn) values (500, 'Ola');"));
    }
    void init()
    {
        tomFeillogg();
        db->connection().execScript(T("delete from dokument"));
        // Puts back the cap that `silentPeerTimesOut` changes, since the setting is static and
        // would carry over to later tests.
        platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(0));
    }

    // Exactly the two requests of the service: the password grant as a form in its
    // order, then the message as four JSON members in theirs.
    void requestsOnTheWire()
    {
        Tjeneste t;
        Klokke klokke(kAtte);
        auto k = t.klient(&db->connection(), klokke);
        // The two blanks at each end are missing from the body expected below, while the quotes
        // and the line break inside must survive as JSON escapes.
        QCOMPARE(sendOgVent(*k, T("  Hei \"Ola\"\nHilsen æøå  ")), TSmsUtfall::Akseptert);
        // A failed `QCOMPARE` returns from the function, so the indexing below is not reached with
        // fewer than two requests.
        QCOMPARE(t.fake.requests.size(), 2);
        const auto &token = t.fake.requests[0];
        QCOMPARE(token.requestLine, QByteArray("POST /token HTTP/1.1"));
        QCOMPARE(token.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(token.body, QByteArray("grant_type=password&username=q7xk%7Czv2031LMS"
                                        "&password=~%3AVp%7B%293k9%2AWn%3Ec%5DE"));
        QVERIFY(token.header("Authorization").isEmpty());
        const auto &sms = t.fake.requests[1];
        QCOMPARE(sms.requestLine, QByteArray("POST /api/sms/send HTTP/1.1"));
        QCOMPARE(sms.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sms.header("Authorization"), "Bearer " + kToken);
        QCOMPARE(sms.body, T("{\"CustomerId\":\"1234\",\"Password\":\"kundepass\","
                             "\"PhoneNumber\":\"41234567\","
                             "\"Message\":\"Hei \\\"Ola\\\"\\nHilsen æøå\"}")
                               .toUtf8());
        for (const auto &r : {token, sms}) {
            QCOMPARE(r.header("Accept-Encoding"), QByteArray("gzip,deflate"));
            QCOMPARE(r.header("User-Agent"), QByteArray("Apache-HttpClient/4.5.2 (Java/12.0.1)"));
        }
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("gzipped");
        QTest::addColumn<TSmsUtfall>("utfall");
        QTest::newRow("quoted OK") << 200 << QByteArray("\"OK\"") << false << TSmsUtfall::Akseptert;
        QTest::newRow("member OK") << 200 << QByteArray("{\"s\":\"OK\"}") << false
                                   << TSmsUtfall::Akseptert;
        // An answer with status 200 that is not the accepted form counts as a refusal, unlike the
        // 401 and 500 rows, where the message is not judged at all.
        QTest::newRow("lower case") << 200 << QByteArray("\"ok\"") << false << TSmsUtfall::Avvist;
        QTest::newRow("bare OK") << 200 << QByteArray("OK") << false << TSmsUtfall::Avvist;
        QTest::newRow("gzip OK") << 200 << QByteArray("\"OK\"") << true << TSmsUtfall::Akseptert;
        QTest::newRow("401") << 401 << QByteArray("{\"message\":\"expired\"}") << false
                             << TSmsUtfall::IkkeBedomt;
        // The body alone would be an acceptance; the status must outweigh it.
        QTest::newRow("500") << 500 << QByteArray("\"OK\"") << false << TSmsUtfall::IkkeBedomt;
    }
    // Only the quoted OK is an acceptance; only an acceptance stores the row.
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, gzipped);
        QFETCH(TSmsUtfall, utfall);
        Tjeneste t;
        t.svar = FakeResponse::text(status, gzipped ? gzip(body) : body, "application/json");
        if (gzipped)
            t.svar.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        Klokke klokke(kAtte);
        auto k = t.klient(&db->connection(), klokke);
        TSmsDokument d;
        d.kuId = 500;
        d.beskrivelse = T("Sendt til: 41234567");
        d.tekst = T("Hei");
        QCOMPARE(sendOgVent(*k, T("Hei"), d), utfall);
        // Holds as 0 or 1 because `init` empties the table before each row and `sendOgVent` has
        // waited for the outcome.
        QCOMPARE(dokumenter(), utfall == TSmsUtfall::Akseptert ? 1 : 0);
        // Expected for refused and unjudged messages alike, so the log must not carry lines over
        // from an earlier row.
        const bool logget = feillogg().contains(T("Sending av SMS via API til 41234567 feilet!''"));
        QCOMPARE(logget, utfall != TSmsUtfall::Akseptert);
        // A refused token is not used again.
        QCOMPARE(k->Token().isEmpty(), status == 401);
    }

    // 0.9 day: a token of 08:00 serves until 05:36 the next morning.
    void tokenLifetime()
    {
        // 0.9 of 24 hours is 21 h 36 min, and 08:00 plus that is 05:36. At 05:35 the token is 21 h
        // 35 min old and is reused; at exactly 05:36 it is fetched anew, so the limit itself is
        // already too old.
        Tjeneste t;
        Klokke klokke(kAtte);
        auto k = t.klient(&db->connection(), klokke);
        QCOMPARE(sendOgVent(*k, T("1")), TSmsUtfall::Akseptert);
        klokke.sett(QDateTime(QDate(2026, 3, 3), QTime(5, 35)));
        QCOMPARE(sendOgVent(*k, T("2")), TSmsUtfall::Akseptert);
        QCOMPARE(t.til("/token").size(), 1);
        klokke.sett(QDateTime(QDate(2026, 3, 3), QTime(5, 36)));
        QCOMPARE(sendOgVent(*k, T("3")), TSmsUtfall::Akseptert);
        QCOMPARE(t.til("/token").size(), 2);
        QCOMPARE(t.til("/api/sms/send").size(), 3);
    }

    void tokenWithoutAccessToken()
    {
        Tjeneste t;
        t.fake.answer("POST", T("/token"),
                      FakeResponse::text(400, "{\"error\":\"invalid_grant\"}", "application/json"));
        t.svar = FakeResponse::text(401, "{\"message\":\"no token\"}", "application/json");
        Klokke klokke(kAtte);
        auto k = t.klient(&db->connection(), klokke);
        QCOMPARE(sendOgVent(*k, T("Hei")), TSmsUtfall::IkkeBedomt);
        // The log masks whatever follows "token: ", the answer included.
        QVERIFY2(feillogg().contains(T("Feil med uthenting av SMS token: ")), qPrintable(feillogg()));
        // The message still goes, with an empty bearer, and the service's refusal is logged.
        QCOMPARE(t.til("/api/sms/send").size(), 1);
        // Checks only the scheme, since a blank at the end of a header value need not survive
        // parsing.
        QVERIFY(t.til("/api/sms/send")[0].header("Authorization").startsWith("Bearer"));
        QVERIFY(k->Token().isEmpty());
    }

    // Builds the client by hand because the login must point at a server that does not answer. The
    // failure is logged with "Problem med", where an answer without a token gives "Feil med".
    void silentPeerTimesOut()
    {
        testsupport::SilentServer stille;
        platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(1500));
        Klokke klokke(kAtte);
        // The lambda holds `stille` by reference, so the server must be declared before the client
        // and outlive it.
        TSmsKlient k(&db->connection(), [&] {
            return TSmsInnlogging{stille.url(T("/")), kBruker, kPassord};
        });
        k.SettCaFil(testsupport::TestCa::trusted().caFile());
        k.SettKlokke(&klokke);
        QCOMPARE(sendOgVent(k, T("Hei")), TSmsUtfall::IkkeBedomt);
        const QString logg = feillogg();
        QVERIFY2(logg.contains(T("Problem med uthenting av SMS token: ")), qPrintable(logg));
        QVERIFY2(logg.contains(T("Error: ")), qPrintable(logg));
        QCOMPARE(dokumenter(), 0);
    }

    void plainHttpSendsNothing()
    {
        Tjeneste t;
        Klokke klokke(kAtte);
        TSmsKlient k(&db->connection(), [&] {
            return TSmsInnlogging{t.fake.url(T("/")).replace(T("https:"), T("http:")), kBruker,
                                  kPassord};
        });
        k.SettKlokke(&klokke);
        // Called directly, as `sendOgVent` would turn the false return into `IkkeBedomt` and hide
        // that the send was refused at once.
        QVERIFY(!k.SendEnSMS_Api(T("1234"), T("kundepass"), T("41234567"), T("Hei")));
        // Runs the event loop for 200 ms so that a stray request would have time to be recorded;
        // without it the zero count could merely be early.
        QTest::qWait(200);
        QCOMPARE(t.fake.requests.size(), 0);
        QVERIFY2(feillogg().contains(T("Sending av SMS via API til 41234567 feilet!''")),
                 qPrintable(feillogg()));
    }

    // Answers that echo the requests: neither password nor the token reaches the log,
    // in clear, form-encoded or JSON-escaped.
    void noSecretInTheLog()
    {
        Tjeneste t;
        t.fake.handle("POST", T("/api/sms/send"), [](const testsupport::RecordedRequest &r) {
            return FakeResponse::text(400, r.header("Authorization") + " " + r.body);
        });
        Klokke klokke(kAtte);
        auto k = t.klient(&db->connection(), klokke);
        // The quote and the backslash make the JSON form differ from the clear one, so the log has
        // to mask both.
        const QString kundepassord = T("kunde\"pa\\ss");
        // Must come before the `/token` handler is replaced, as this send needs a real token for
        // the service to echo.
        QCOMPARE(sendOgVent(*k, T("Hei"), std::nullopt, kundepassord), TSmsUtfall::Avvist);
        // The token request echoes its form.
        t.fake.handle("POST", T("/token"), [](const testsupport::RecordedRequest &r) {
            return FakeResponse::text(400, r.body);
        });
        QVERIFY(k->GetSMSToken().isEmpty());
        const QString logg = feillogg();
        // Proves that both failures were logged; on an empty log the checks below would pass
        // without showing anything.
        QVERIFY2(logg.contains(T("feilet!''")) && logg.contains(T("Feil med uthenting")),
                 qPrintable(logg));
        for (const QString &hemmelig :
             {kPassord, QString::fromLatin1(QUrl::toPercentEncoding(kPassord)), kundepassord,
              T("kunde\\\"pa\\\\ss"), QString::fromLatin1(kToken)})
            QVERIFY2(!logg.contains(hemmelig), qPrintable(hemmelig));
    }

    void templates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("existing"); // "file=bytes" (one), empty: none
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("written"); // the file `name` afterwards; "-": none
        const QString dm = T("Hei! Vi har i hele januar supertilbud på oljeskift på alle "
                             "bilmerker! Kontak oss på 22 33 44 55 for bestilling av time. Mvh "
                             "Dekksenteret");
        // The file gets a final CR LF that the returned text lacks.
        QTest::newRow("default written in Windows-1252")
            << "DM" << "SMS_DM_Mal.txt" << QByteArray() << dm
            << QByteArray(QStringEncoder("windows-1252").encode(dm + T("\r\n")));
        QTest::newRow("html consent escapes its placeholder")
            << "Samtykke" << "MAIL_Samtykke_Mal.html" << QByteArray()
            << T("Hei, vi trenger å få revidert dine samtykker hos oss slik at vi kan gi deg "
                 "best mulig oppfølging og service. Gå til link &lt;SAMTYKKE&gt; og rediger "
                 "disse der. Mvh. Dekksenteret")
            << QByteArray();
        QTest::newRow("unknown kind") << "SMS" << "SMS_X_Mal.txt" << QByteArray() << QString()
                                      << QByteArray("-");
        // Differs from the accepted `PKK` only in case, and must neither return a text nor create
        // a file.
        QTest::newRow("kinds are exact") << "pkk" << "SMS_PKK_Mal.txt" << QByteArray()
                                         << QString() << QByteArray("-");
        QTest::newRow("two lines CR LF") << "PKK" << "SMS_PKK_Mal.txt"
                                         << QByteArray("SMS_PKK_Mal.txt=a\r\nb\r\n") << T("a\r\nb")
                                         << QByteArray("a\r\nb\r\n");
        // The returned text gets CR LF between lines whatever the file uses, while the file keeps
        // its own bytes.
        QTest::newRow("two lines LF") << "PKK" << "SMS_PKK_Mal.txt"
                                      << QByteArray("SMS_PKK_Mal.txt=a\nb") << T("a\r\nb")
                                      << QByteArray("a\nb");
        // A lone F8 byte is not valid UTF-8, so the text must be read as Windows-1252. The next
        // row holds the same letter as C3 B8, which is valid UTF-8 and must not become two
        // characters.
        QTest::newRow("Windows-1252 ø") << "DEKKHOTELL" << "SMS_Mal.txt"
                                        << QByteArray("SMS_Mal.txt=Hj\xF8l") << T("Hjøl")
                                        << QByteArray("Hj\xF8l");
        QTest::newRow("UTF-8 ø") << "DEKKHOTELL" << "SMS_Mal.txt"
                                 << QByteArray("SMS_Mal.txt=Hj\xC3\xB8l") << T("Hjøl")
                                 << QByteArray("Hj\xC3\xB8l");
        // The missing HTML file is made from the `.txt` of the same base name: angle brackets are
        // escaped, line breaks kept, and Å written as the single byte C5.
        QTest::newRow("html from the older text")
            << "PKK" << "MAIL_PKK_Mal.html"
            << QByteArray("MAIL_PKK_Mal.txt=Hei <AA00000>\r\nfra <MND \xC5R>\r\n")
            << T("Hei &lt;AA00000&gt;\r\nfra &lt;MND ÅR&gt;")
            << QByteArray("Hei &lt;AA00000&gt;\r\nfra &lt;MND \xC5R&gt;\r\n");
    }
    void templates()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QByteArray, existing);
        QFETCH(QString, expected);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString mappe = dir.path() + QLatin1Char('/');
        QString fra;
        if (!existing.isEmpty()) {
            // Splits at the first `=`, so the content may hold more of them. For
            // `SMS_Mal.txt=Hj\xF8l` the index is 11: the name is the first 11 bytes and the
            // content starts at byte 12.
            const int i = existing.indexOf('=');
            fra = QString::fromLatin1(existing.left(i));
            // Closed and flushed at the end of this block, before `mal` reads the folder.
            QFile f(mappe + fra);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(existing.mid(i + 1));
        }
        const auto mal = [&] {
            return TSmsKlient::GetSMSMal(mappe, kind, name, T("22 33 44 55"), T("Dekksenteret"));
        };
        QCOMPARE(mal(), expected);
        QFile f(mappe + name);
        if (written == "-") {
            QVERIFY(!f.exists());
            // Counts the files as well, so that a template written under some other name would
            // also be caught.
            QCOMPARE(QDir(mappe).entryList(QDir::Files).size(), existing.isEmpty() ? 0 : 1);
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            // An empty column means that the bytes are not compared; the file must still exist and
            // open.
            if (!written.isEmpty())
                QCOMPARE(f.readAll(), written);
            // Read back, the same text.
            QCOMPARE(mal(), expected);
        }
        if (!fra.isEmpty())
            QVERIFY(QFile::exists(mappe + fra)); // the older file stays
    }
};

QTEST_MAIN(tst_SmsKlient)
#include "tst_smsklient.moc"
