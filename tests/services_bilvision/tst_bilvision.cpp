/*
 * Follows a Swedish vehicle lookup from request to stored rows. A local HTTPS server plays the
 * register and returns XML built by svar; FinnRegnrBilvision fetches and reads it, and the tests
 * then query the database for the vehicle and its type approval. The server has to exist before
 * the Fixture, which writes the server's address into the shop's settings and collects the
 * messages shown. Other tests call the functions for derived values directly, and the last one
 * reaches the lookup through the order window's command.
 */
#include "programtilstand.h"
#include "foundation/Formater.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "httpsfake.h"
#include "orders/OrdreHodeKommando.h"
#include "orders/frmOrdreHodeKontroller.h"
#include "ordretestcontext.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "services/Bilvision.h"
#include "testca.h"
#include "testenv.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::HttpsFake;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The settings row is added just when there is none, so the update has a row to work on. The
// values are picked to show up in the results: the & in the password must be encoded in the
// address, the code VO matches the start of model VO123 and gives make 10, and the next number 500
// makes the key SE500 with database name SE.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'SE', in_bruker_bilvision = 'butikk',
  in_passord_bilvision = 'pw&1', in_tecdoc_url = null;
insert into bilmerke (bm_navn, bm_typegodmerkeid, bm_bokstavkode) values ('Volvo', 10, 'VO');
insert into ledigid (li_navn, li_nesteid) values ('TG_ID', 500)
  on conflict (li_navn) do update set li_nesteid = 500;
)";

// The defaults describe a complete vehicle, so a test changes just the field it is about. The
// model year is empty by default and is stored as 0.
struct Bil
{
    QString chassi = QStringLiteral("YV1SW58D00W123456");
    QString modell = QStringLiteral("VO123");
    QString fabrikat = QStringLiteral("VOLVO V70 2.4");
    QString armod;
    QString dackbak = QStringLiteral("195/65R15 91H");
};

// The five values are filled in by one arg call, so a percent sign followed by a digit inside a
// value is not taken for a placeholder. The remaining elements are fixed, and there is none for
// the engine volume, which is why that column is expected to be empty. The bytes are UTF-8, as the
// declaration says.
QByteArray svar(const Bil &b)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><fordon>"
                          "<chassi>%1</chassi><registrbes>20050315</registrbes>"
                          "<armod>%2</armod><modell>%3</modell><fabrikat>%4</fabrikat>"
                          "<fslag>PB</fslag><effekt>103</effekt><drivmedel>Bensin</drivmedel>"
                          "<bredd>1860</bredd><langd>4710</langd><dackbak>%5</dackbak>"
                          "<totalvikt>2190</totalvikt><tjenstevikt>1500</tjenstevikt></fordon>")
        .arg(b.chassi, b.armod, b.modell, b.fabrikat, b.dackbak)
        .toUtf8();
}

// The full text the user gets when a lookup fails; tests compare against it word for word, number
// included.
QString ikkeFunnet(const char *regnr)
{
    return T("Finner ikke %1 hos Bilvision, eller feil i tekniske data på bilen. Sjekk at det er "
             "skrevet korrekt!")
        .arg(QString::fromLatin1(regnr));
}

} // namespace

class tst_Bilvision : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // One folder for the whole run, not emptied between tests; the lookup leaves bilvision.xml
    // here.
    QTemporaryDir priv;

    // An open database with the shop's data and a recorder for prompts. Declare it after the
    // HttpsFake: it needs the server's address, and it is then closed before the server goes away.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        explicit Fixture(const QString &url)
        {
            openMain(T(kShop));
            // The type approval's id is the database name and a number, 11 characters in
            // all.
            dm->sDatabase = QStringLiteral("SE");
            // Has to follow openMain, whose script makes sure the settings row is there. The
            // address is bound as a parameter, so it needs no quoting.
            db.connection().exec(QStringLiteral("update innstill set in_url_bilvision = :u"),
                                 {{QStringLiteral("u"), url}});
        }
        ~Fixture() { close(); }
        QVariant scalar(const QString &sql) { return db.connection().scalar(sql); }
        // Returns the first row as texts. A database null becomes "<null>", so it cannot be
        // mistaken for an empty string, and a query without rows gives an empty list.
        QStringList rad(const QString &sql)
        {
            QSqlQuery q = db.connection().exec(sql);
            QStringList out;
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            return out;
        }
        // Tests compare this count before and after a lookup, so rows that were there already do
        // not matter.
        int typegodkjenninger()
        {
            return scalar(QStringLiteral("select count(*) from motorvogndb.typegodkjenning"))
                .toInt();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        // The path carries its closing slash, and the tests look for the saved answer directly in
        // this folder.
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
    }
    void cleanupTestCase()
    {
    }
    void init()
    {
        // Clear first, then write: the other way round the certificate setting would be lost. It
        // makes the client accept the test server's certificate, without which the HTTPS lookups
        // would fail.
        env->clearSettings();
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
    }

    // ------------------------------------------------------------ derived values

    void derivedValues()
    {
        // The first word, the make, is dropped. A name without a blank is kept but cut to 20
        // characters, so the 26 letters end at T.
        QCOMPARE(Bilvision::Modellnavn(T("VOLVO V70 2.4")), T("V70 2.4"));
        QCOMPARE(Bilvision::Modellnavn(T("ABCDEFGHIJKLMNOPQRSTUVWXYZ")), T("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(Bilvision::Kjoretoyslag(T("PB")), 101);
        QCOMPARE(Bilvision::Kjoretoyslag(T("LB")), 320);
        QCOMPARE(Bilvision::Kjoretoyslag(T("BUSS")), 211);
        QCOMPARE(Bilvision::Kjoretoyslag(T("X")), 801);
        QCOMPARE(Bilvision::Drivstoffkode(T("Bensin")), 1);
        QCOMPARE(Bilvision::Drivstoffkode(T("Diesel")), 2);
    }

    // What is cut depends on what follows the size. "195/65R15 91H" loses its load and speed, but
    // with "(M+S)" behind it just the bracket goes and 91H stays. A blank inside the size is
    // closed up, a load index of three digits is handled like one of two, and text in front, REINF
    // and a closing comma are removed.
    void tyreSize_data()
    {
        QTest::addColumn<QString>("dackbak");
        QTest::addColumn<QString>("size");
        QTest::newRow("load and speed") << "195/65R15 91H"
                                        << "195/65R15";
        QTest::newRow("blank in the size") << "195/65 R15"
                                           << "195/65R15";
        QTest::newRow("bracket") << "195/65R15 91H (M+S)"
                                 << "195/65R15 91H";
        QTest::newRow("load index of 100") << "235/35R19 100Y"
                                           << "235/35R19";
        QTest::newRow("text before the size") << "Dack: 205/55R16 91V"
                                              << "205/55R16";
        QTest::newRow("REIN") << "205/55R16 REINF"
                              << "205/55R16";
        QTest::newRow("closing comma") << "205/55R16,"
                                       << "205/55R16";
    }
    void tyreSize()
    {
        QFETCH(QString, dackbak);
        QFETCH(QString, size);
        QCOMPARE(Bilvision::Dekkdimensjon(dackbak), size);
    }

    // ------------------------------------------------------------ the lookup

    void fetchedVehicleIsStoredWithItsTypeApproval()
    {
        HttpsFake fake;
        Bil b;
        // The path is the base address from the settings followed by the name of the query, so the
        // address handed to the Fixture ends in a slash.
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"),
                    FakeResponse::text(200, svar(b), "text/xml"));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        QVERIFY(
            Bilvision::FinnRegnrBilvision(QStringLiteral("ABC123"), QStringLiteral("Teknikfraga")));
        // A lookup that succeeds is silent; the second argument prints whatever messages did come.
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        QCOMPARE(fake.requests.size(), 1);
        // Every value encoded on its own.
        QCOMPARE(fake.requests[0].requestLine,
                 QByteArray("GET /bv/Teknikfraga?Regnr=ABC123&UserID=butikk&Password=pw%261 "
                            "HTTP/1.1"));
        QVERIFY(QFile::exists(priv.filePath(QStringLiteral("bilvision.xml"))));

        // Traced from the answer: PB gives group 101, the effect 103 is stored as 10300, and
        // Bensin gives fuel code 1. The rear tyre size, without load and speed, is stored for the
        // front as well. Fields expected as "" hold an empty value, not a null.
        QCOMPARE(fx.rad(QStringLiteral(
                     "select tg_id, tg_merkekode, tg_modellnavn, tg_typenavn, tg_mg_id, "
                     "tg_motoreffekt, tg_slagvolum, tg_drivstoffkode, tg_bredde, tg_lengde, "
                     "tg_stddekkforan, tg_stddekkbak, tg_stdfelgforan, tg_tillatttotalvekt, "
                     "tg_egenvekt, tg_tillforakselLast, tg_identitetanm "
                     "from motorvogndb.typegodkjenning where tg_id = 'SE500'")),
                 (QStringList{"SE500", "10", "V70 2.4", "V70 2.4", "101", "10300", "", "1", "1860",
                              "4710", "195/65R15", "195/65R15", "", "2190", "1500", "0", ""}));
        // The vehicle points to its type approval by SE500; the year is 0 because the answer's
        // model year is empty.
        QCOMPARE(fx.rad(QStringLiteral("select mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, "
                                       "mv_tg_id from motorvogn where mv_regnr = 'ABC123'")),
                 (QStringList{"ABC123", "YV1SW58D00W123456", "20050315", "0", "SE500"}));
    }

    // The answer is read in the charset it names (its Content-Type first, then its XML
    // declaration), else in ISO-8859-1: Æ, Ø and Å arrive either way.
    void answerIsReadInItsCharset_data()
    {
        QTest::addColumn<QByteArray>("kodeside");     // the bytes' encoding
        QTest::addColumn<QByteArray>("innholdstype"); // the answer's Content-Type
        QTest::addColumn<QByteArray>("erklaering");   // its XML declaration
        const QByteArray utf8Erkl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const QByteArray isoErkl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
        QTest::newRow("UTF-8 named by the header")
            << QByteArray("UTF-8") << QByteArray("text/xml; charset=utf-8") << QByteArray();
        QTest::newRow("ISO-8859-1 named by the header")
            << QByteArray("ISO-8859-1") << QByteArray("text/xml; charset=ISO-8859-1")
            << QByteArray();
        // The quotes round the charset name are not part of it and have to be taken off before the
        // name is looked up.
        QTest::newRow("windows-1252 named by the header, quoted")
            << QByteArray("windows-1252") << QByteArray("text/xml; charset=\"windows-1252\"")
            << QByteArray();
        // The two disagree on purpose: the bytes are ISO-8859-1, as the header says, so following
        // the declaration would spoil the letters.
        QTest::newRow("header over a declaration")
            << QByteArray("ISO-8859-1") << QByteArray("text/xml; charset=iso-8859-1") << utf8Erkl;
        QTest::newRow("UTF-8 named by the declaration")
            << QByteArray("UTF-8") << QByteArray("text/xml") << utf8Erkl;
        QTest::newRow("ISO-8859-1 named by the declaration")
            << QByteArray("ISO-8859-1") << QByteArray("text/xml") << isoErkl;
        // A declaration without an encoding counts as naming none. Strict XML would assume UTF-8
        // here, but the lookup falls back to ISO-8859-1.
        QTest::newRow("none named") << QByteArray("ISO-8859-1") << QByteArray("text/xml")
                                    << QByteArray("<?xml version=\"1.0\"?>");
        QTest::newRow("none named, no declaration")
            << QByteArray("ISO-8859-1") << QByteArray("text/xml") << QByteArray();
    }
    void answerIsReadInItsCharset()
    {
        QFETCH(QByteArray, kodeside);
        QFETCH(QByteArray, innholdstype);
        QFETCH(QByteArray, erklaering);
        Bil b;
        // The make goes first and is dropped, leaving just the six special letters as the model
        // name to compare.
        b.fabrikat = T("VOLVO ÆØÅæøå");
        b.chassi = T("YV1ÅØÆ");
        QString xml = QString::fromUtf8(svar(b));
        // svar puts its own UTF-8 declaration first; it must go, so that the row's declaration, or
        // none at all, is what the lookup sees.
        xml.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QStringEncoder enc(kodeside.constData());
        // Stops if Qt has no encoder for the row's charset, as the body would then not be in the
        // encoding the row promises.
        QVERIFY(enc.isValid());
        // The declaration is plain ASCII and has the same bytes in all three charsets, so it can
        // be joined on without encoding.
        const QByteArray body = erklaering + QByteArray(enc.encode(xml));
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"),
                    FakeResponse::text(200, body, innholdstype));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        QVERIFY(
            Bilvision::FinnRegnrBilvision(QStringLiteral("ABC123"), QStringLiteral("Teknikfraga")));
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        QCOMPARE(fx.rad(QStringLiteral("select tg_modellnavn from motorvogndb.typegodkjenning "
                                       "where tg_id = 'SE500'")),
                 QStringList{T("ÆØÅæøå")});
        QCOMPARE(fx.rad(QStringLiteral("select mv_understellsnr from motorvogn "
                                       "where mv_regnr = 'ABC123'")),
                 QStringList{T("YV1ÅØÆ")});
    }

    // A database name of any length makes a type-approval key that fits.
    void longDatabaseNameMakesAKeyThatFits()
    {
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"),
                    FakeResponse::text(200, svar(Bil()), "text/xml"));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        // Set after the Fixture, which puts in SE, and before the lookup, which builds the key
        // from it.
        fx.dm->sDatabase = QStringLiteral("molvex_dekkhuset_goteborg_vast");
        QVERIFY(
            Bilvision::FinnRegnrBilvision(QStringLiteral("ABC123"), QStringLiteral("Teknikfraga")));
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        // The name has 30 characters and the key 33. The subquery counts type approvals with
        // exactly the vehicle's key, so 1 shows that both tables hold the same uncut value.
        QCOMPARE(fx.rad(QStringLiteral("select mv_tg_id, (select count(*) from "
                                       "motorvogndb.typegodkjenning t where t.tg_id = mv_tg_id) "
                                       "from motorvogn where mv_regnr = 'ABC123'")),
                 (QStringList{"molvex_dekkhuset_goteborg_vast500", "1"}));
    }

    void unknownMakeAndOddValues()
    {
        HttpsFake fake;
        Bil b;
        // No make in the shop's data has a code that fits ZZ9, so the make is stored as 0 and the
        // vehicle is still accepted.
        b.modell = QStringLiteral("ZZ9");
        b.armod = QStringLiteral("2005");
        b.dackbak = QStringLiteral("235/35R19 100Y");
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"),
                    FakeResponse::text(200, svar(b), "text/xml"));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        QVERIFY(
            Bilvision::FinnRegnrBilvision(QStringLiteral("ABC124"), QStringLiteral("Teknikfraga")));
        QCOMPARE(
            fx.rad(QStringLiteral("select tg_merkekode, tg_stddekkbak, mv_regaar from motorvogn "
                                  "join motorvogndb.typegodkjenning on tg_id = mv_tg_id")),
            (QStringList{"0", "235/35R19", "2005"}));
    }

    void knownVehicleWritesNothing()
    {
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"),
                    FakeResponse::text(200, svar(Bil()), "text/xml"));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        // The chassis number differs from the one in the answer, so an overwritten row would show.
        fx.db.connection().exec(QStringLiteral("insert into motorvogndb.motorvogn (mv_regnr, "
                                               "mv_understellsnr) values ('ABC123', 'GAMMEL')"));
        const int before = fx.typegodkjenninger();
        QVERIFY(
            Bilvision::FinnRegnrBilvision(QStringLiteral("ABC123"), QStringLiteral("Teknikfraga")));
        // The lookup reports success, yet adds no type approval and leaves the stored vehicle as
        // it was.
        QCOMPARE(fx.typegodkjenninger(), before);
        QCOMPARE(fx.scalar(QStringLiteral("select mv_understellsnr from motorvogn where mv_regnr = "
                                          "'ABC123'"))
                     .toString(),
                 QStringLiteral("GAMMEL"));
        // The number is drawn all the same.
        QCOMPARE(fx.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = 'TG_ID'"))
                     .toInt(),
                 501);
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    void answersThatAreNoVehicle_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Text that is not XML comes in two lengths: 100 characters here, and in the last row a
        // sentence of 41 bytes repeated to 164, so that refusal cannot rest on shortness alone.
        QTest::newRow("100 characters") << QByteArray(100, 'x');
        Bil b;
        b.chassi.clear();
        QTest::newRow("no chassis") << svar(b);
        // Starts again from a complete vehicle, so this row lacks the model and nothing else.
        b = Bil();
        b.modell.clear();
        QTest::newRow("no model") << svar(b);
        QTest::newRow("no XML")
            << QByteArray("Fel: ogiltig användare eller lösenord. ").repeated(4);
    }
    void answersThatAreNoVehicle()
    {
        QFETCH(QByteArray, body);
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"), FakeResponse::text(200, body));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        const int before = fx.typegodkjenninger();
        QVERIFY(!Bilvision::FinnRegnrBilvision(QStringLiteral("ABC123"),
                                               QStringLiteral("Teknikfraga")));
        // One message and no more: a refused answer must not also bring a database error.
        QCOMPARE(fx.prompt.texts(), QStringList{ikkeFunnet("ABC123")});
        QCOMPARE(fx.typegodkjenninger(), before);
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from motorvogn where mv_regnr = 'ABC123'"))
                .toInt(),
            0);
    }

    void failedVehicleInsertLeavesNoTypeApproval()
    {
        HttpsFake fake;
        Bil b;
        // 21 characters where the default has 17, so the answer itself is accepted and the failure
        // comes from the database.
        b.chassi = QStringLiteral("YV1SW58D00W1234567890"); // longer than the column
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"),
                    FakeResponse::text(200, svar(b), "text/xml"));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        const int before = fx.typegodkjenninger();
        QVERIFY(!Bilvision::FinnRegnrBilvision(QStringLiteral("ABC123"),
                                               QStringLiteral("Teknikfraga")));
        // The two rows stand or fall together: a vehicle that cannot be stored must not leave a
        // type approval that nothing refers to.
        QCOMPARE(fx.typegodkjenninger(), before);
        const QStringList shown = fx.prompt.texts();
        QCOMPARE(shown.size(), 2); // the database's error, then the lookup's message
        QCOMPARE(shown.last(), ikkeFunnet("ABC123"));
    }

    void plainHttpIsRefused()
    {
        HttpsFake fake;
        // Uses the port of the running server, so the lookup cannot fail merely because nobody
        // listens there. What is tested is the scheme.
        Fixture fx(QStringLiteral("http://127.0.0.1:%1/bv/").arg(fake.port()));
        QVERIFY(!Bilvision::FinnRegnrBilvision(QStringLiteral("ABC123"),
                                               QStringLiteral("Teknikfraga")));
        QVERIFY(fake.requests.isEmpty());
        // Looks at the last message alone, leaving open whether others came before it.
        QCOMPARE(fx.prompt.texts().last(), ikkeFunnet("ABC123"));
    }

    // The order window's registration number asks the register in a Swedish tyre shop.
    void orderHeaderFetchesASwedishNumber()
    {
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/bv/Teknikfraga"),
                    FakeResponse::text(200, svar(Bil()), "text/xml"));
        Fixture fx(fake.url(QStringLiteral("/bv/")));
        testsupport::OrdreTestContext ctx;
        // Together with the country code SE from the shop's data, these two make the order window
        // that of a Swedish tyre shop.
        ctx.standard = false;
        ctx.dekk = true;
        fx.openOrdre(&ctx);
        // Matches the six characters of ABC123.
        Formater().RegnrLengde = 6;
        TOrdreVinduTjenester tj(nullptr);
        // Takes the order module from the Fixture by reference, so openOrdre must have run and
        // closeOrdre must wait until the command is done.
        TOrdreHodeKommando k(*fx.om, fx.db.connection(), &tj);
        // Calls the handler for a changed reference field directly, with no window open.
        k.dbedKundensRefChange(QStringLiteral("ABC123"));
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(
            fx.scalar(QStringLiteral("select mv_tg_id from motorvogn where mv_regnr = 'ABC123'"))
                .toString(),
            QStringLiteral("SE500"));
        // Known now: the second time nobody is asked.
        k.dbedKundensRefChange(QStringLiteral("ABC123"));
        QCOMPARE(fake.requests.size(), 1);
        // ctx was declared after fx and is destroyed before it, so the order is closed here while
        // its context still exists.
        fx.closeOrdre();
    }
};

QTEST_MAIN(tst_Bilvision)
#include "tst_bilvision.moc"
