/*
 * Checks the wheel data client by letting it call a local HTTPS fake and reading what it puts in
 * the main module's memory tables. A test registers a JSON answer for a path, calls one of the Get
 * methods, and compares the recorded request line and the table rows. The client finds its key in
 * the settings row, its address in the registry and its tables through the global Maindatamodule,
 * so the Fixture sets up all three first. RimOffsets needs none of this and is tested alone.
 */
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "httpsfake.h"
#include "shared/ErrorLog.h"
#include "platform/data/memorytable.h"
#include "platform/registry.h"
#include "platform/secrets.h"
#include "scriptedprompt.h"
#include "services/WheelSize.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QFile>
#include <QTest>

using testsupport::FakeResponse;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The ampersand is there to test escaping: it must be sent as %26, or the server would read the
// key as ending after "key".
const QString kNokkel = T("key&9f1c");

// The database is declared first and so is destroyed last, after the module whose connection uses
// it.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule main;
    testsupport::ScriptedPrompt prompt;
    testsupport::HttpsFake fake;
    TWheelSize ws;
    Fixture()
    {
        main.sServer = testsupport::TestDatabase::socketDir();
        main.sDatabase = db.name();
        main.dbMain->open();
        Maindatamodule = &main;
        // The update below would change nothing in an empty table, so a settings row is added if
        // there is none.
        main.dbMain->execScript(
            T("insert into innstill (in_id) select 1 where not exists (select 1 from innstill)"));
        main.dbMain->exec(T("update innstill set in_wheelsize_api_key = :k"),
                          {{T("k"), Credentials::Encrypt(T("IN_WHEELSIZE_API_KEY"), kNokkel)}});
        // The client builds its paths on this address, so /ws here turns into /ws/v1/makes/ in a
        // request.
        platform::Registry().writeString(T(TWheelSize::RegistryKey), T(TWheelSize::RegistryValue),
                                         fake.url(T("/ws")));
        ws.SettCaFil(testsupport::TestCa::trusted().caFile());
    }
    // Clears the global pointer before main itself is destroyed, so it never points at a dead
    // module.
    ~Fixture() { Maindatamodule = nullptr; }
    void svar(const char *sti, const QByteArray &body, int status = 200)
    {
        fake.answer("GET", T(sti), FakeResponse::text(status, body, "application/json"));
    }
    // Turns each record into one string with the fields joined by a bar. A null field leaves an
    // empty place, as in "45||45". The table is left on its first record, and wheelData relies on
    // that.
    QStringList rader(platform::MemoryTable &t, const QStringList &felt)
    {
        QStringList r;
        t.first();
        while (!t.eof()) {
            QStringList v;
            for (const QString &f : felt)
                v << t.fieldByName(f).asString();
            r << v.join(QLatin1Char('|'));
            t.next();
        }
        t.first();
        return r;
    }
};

// Builds one vehicle around the given wheels. The bolt count is inserted as raw JSON, so 5.5 can
// be tried too. The later key stud_holes_after holds 9, a value that must not end up as the bolt
// count.
QByteArray bil(const QByteArray &hjul, const QByteArray &bolter = "5")
{
    return "{\"slug\":\"x\",\"generation\":{\"name\":\"Mk7\",\"start_year\":2012,\"end_year\":2019},"
           "\"stud_holes\":" +
           bolter +
           ",\"pcd\":112,\"centre_bore\":57.1,\"lock_type\":\"bolt\",\"lock_text\":\"M14 x 1.5\","
           "\"bolt_pattern\":\"5x112\",\"power\":{\"kW\":110,\"PS\":150},\"wheels\":[" +
           hjul + "],\"stud_holes_after\":9}";
}

// The offsets are inserted unquoted, so "null" becomes a JSON null and "40" a number.
QByteArray hjul(const char *foran, const char *bak)
{
    return QByteArray("{\"front\":{\"rim_offset\":") + foran + "},\"rear\":{\"rim_offset\":" +
           bak + "}}";
}

} // namespace

class tst_WheelSize : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        platform::setSecretSink(&ErrorLog::registerSecret);
    }

    // Offsets are sorted as numbers with duplicates removed, so 40, 35, 40, 45 gives 35/40/45. As
    // text, 10 would come before 9. A single value fills only the maximum and leaves the minimum
    // unset, and an empty list leaves both unset.
    void rimOffsetsAsNumbers_data()
    {
        QTest::addColumn<QStringList>("verdier");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QVariant>("min");
        QTest::addColumn<QVariant>("maks");
        QTest::newRow("40 35 40 45") << QStringList{T("40"), T("35"), T("40"), T("45")}
                                     << T("35/40/45") << QVariant(35.0) << QVariant(45.0);
        QTest::newRow("45 alene") << QStringList{T("45")} << T("45") << QVariant() << QVariant(45.0);
        QTest::newRow("9 og 10") << QStringList{T("10"), T("9")} << T("9/10") << QVariant(9.0)
                                 << QVariant(10.0);
        QTest::newRow("ingen") << QStringList{} << QString() << QVariant() << QVariant();
    }
    void rimOffsetsAsNumbers()
    {
        QFETCH(QStringList, verdier);
        QFETCH(QString, tekst);
        QFETCH(QVariant, min);
        QFETCH(QVariant, maks);
        const TWheelSize::Innpress i = TWheelSize::RimOffsets(verdier);
        QCOMPARE(i.tekst, tekst);
        QCOMPARE(i.min, min);
        QCOMPARE(i.maks, maks);
    }

    void makesFilledAndTrue()
    {
        Fixture f;
        // The name holds the lone byte C5, which is not valid UTF-8 before a k. It is expected as
        // one question mark, and the rest of the name is kept. The unknown key x is ignored.
        f.svar("/ws/v1/makes/", "[{\"slug\":\"vw\",\"name\":\"Volkswagen\",\"x\":1},"
                                "{\"slug\":\"skoda\",\"name\":\"\xc5koda\"}]");
        QVERIFY(f.ws.GetWheelSizeMake());
        QCOMPARE(f.rader(*f.main.memWheelSizeMake, {T("slug"), T("name")}),
                 (QStringList{T("vw|Volkswagen"), T("skoda|?koda")}));
        QCOMPARE(f.fake.requests.size(), 1);
        QCOMPARE(f.fake.requests[0].requestLine,
                 QByteArray("GET /ws/v1/makes/?user_key=key%269f1c HTTP/1.1"));
        QCOMPARE(f.fake.requests[0].header("Accept-Encoding"), QByteArray("UTF8"));
    }

    // A blank in a value is sent as a plus sign. The method takes the year first, but the query
    // has make, model and year in that order.
    void modelWithABlankSentWithPlus()
    {
        Fixture f;
        f.svar("/ws/v1/trims/", "[{\"slug\":\"1-4-tsi\",\"name\":\"1.4 TSI\"}]");
        QVERIFY(f.ws.GetWheelSizeTrim(T("2015"), T("volkswagen"), T("golf plus")));
        QCOMPARE(f.fake.requests[0].requestLine,
                 QByteArray("GET /ws/v1/trims/?user_key=key%269f1c&make=volkswagen&"
                            "model=golf+plus&year=2015 HTTP/1.1"));
        QCOMPARE(f.rader(*f.main.memWheelSizeTrim, {T("slug"), T("name")}),
                 QStringList{T("1-4-tsi|1.4 TSI")});
    }

    void wheelData()
    {
        Fixture f;
        // Three vehicles cover the offset cases. The first has two wheels with 40/35 and 40/45,
        // giving 35/40/45; the second has 45 and a null, giving 45 alone; the third has 10 and 9,
        // giving 9/10. The bolt count 5.5 in the second is stored as 0. Horsepower is taken from
        // PS, 150, not from kW.
        f.svar("/ws/v1/vehicles/",
               "[" + bil(hjul("40", "35") + "," + hjul("40", "45")) + "," +
                   bil(hjul("45", "null"), "5.5") + "," + bil(hjul("10", "9")) + "]");
        QVERIFY(f.ws.GetWheelSizeRim(T("2015"), T("volkswagen"), T("golf"), T("1-4-tsi")));
        QCOMPARE(f.fake.requests[0].requestLine,
                 QByteArray("GET /ws/v1/vehicles/?user_key=key%269f1c&make=volkswagen&model=golf&"
                            "year=2015&trim=1-4-tsi HTTP/1.1"));
        platform::MemoryTable &t = *f.main.memWheelSizeRim;
        QCOMPARE(f.rader(t, {T("generation"), T("start_year"), T("end_year"), T("stud_holes"),
                             T("bolt_sirkel"), T("centre_bore"), T("lock_type"), T("lock_text"),
                             T("hestekrefter"), T("bolt_pattern"), T("rim_offset"),
                             T("rim_offset_min"), T("rim_offset_maks")}),
                 (QStringList{T("Mk7|2012|2019|5|112|57.1|bolt|M14 x 1.5|150|5x112|35/40/45|35|45"),
                              T("Mk7|2012|2019|0|112|57.1|bolt|M14 x 1.5|150|5x112|45||45"),
                              T("Mk7|2012|2019|5|112|57.1|bolt|M14 x 1.5|150|5x112|9/10|9|10")}));
        // rader() shows a null and an empty text alike, so the field itself is asked. The first
        // record has a minimum, and the second, with its single offset, has none.
        QVERIFY(t.fieldByName(T("rim_offset_min")).isNull() == false);
        t.next();
        QVERIFY(t.fieldByName(T("rim_offset_min")).isNull());
        t.first();
        QVERIFY(t.fieldByName(T("FrendlyName")).asString().startsWith(T("5x112 CB ")));
    }

    // Covers a refused key, valid JSON that is not a list, and a list cut off after one complete
    // entry. In the last case even the complete entry must not be kept.
    void failureLeavesTheTableEmpty_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ugyldig nøkkel") << 401 << QByteArray("{\"error\":\"bad key\"}");
        QTest::newRow("ikke en liste") << 200 << QByteArray("{\"slug\":\"vw\"}");
        QTest::newRow("avbrutt liste") << 200 << QByteArray("[{\"slug\":\"vw\"},");
    }
    void failureLeavesTheTableEmpty()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.svar("/ws/v1/models/", "[{\"slug\":\"golf\",\"name\":\"Golf\"}]");
        // This first call succeeds and leaves one row. The zero count after the second call then
        // proves that old data was cleared, not just that nothing was added.
        QVERIFY(f.ws.GetWheelSizeModels(T("2015"), T("volkswagen")));
        QCOMPARE(f.main.memWheelSizeModels->recordCount(), 1);
        f.svar("/ws/v1/models/", body, status);
        QVERIFY(!f.ws.GetWheelSizeModels(T("2015"), T("volkswagen")));
        QCOMPARE(f.main.memWheelSizeModels->recordCount(), 0);
        // One message in total also shows that the successful call was silent. The text must hold
        // neither the key nor the parameter name user_key, so the request address can't be part of
        // it.
        QCOMPARE(f.prompt.shown().size(), 1);
        QVERIFY(f.prompt.texts()[0].startsWith(T("Henting av hjuldata fra Wheel-Size feilet: ")));
        QVERIFY(!f.prompt.texts()[0].contains(kNokkel));
        QVERIFY(!f.prompt.texts()[0].contains(T("user_key")));
    }

    void cleanupTestCase() { env.reset(); }
};

QTEST_MAIN(tst_WheelSize)
#include "tst_wheelsize.moc"
