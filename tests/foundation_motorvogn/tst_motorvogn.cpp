/*
 * Runs the shop's vehicle functions against a database filled from SQL and a fake HTTPS service,
 * then compares what was requested, stored, shown and logged. A typical test scripts the service's
 * answer, builds a Fixture whose stored service address points at the fake, calls one method of
 * the main data module and reads the tables back. Dialogs are answered by callbacks that the
 * fixture's prompt runs under the dialog's name, and messages are collected there as texts. The
 * fake is declared before the fixture, so it outlives the module that talks to it. The last test
 * goes the same way through the order window and the article search.
 */
#include "articles/frmVareSok.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmMotorvognManuell.h"
#include "foundation/frmMotorvognTillegg.h"
#include "foundation/frmVisBilmodeller.h"
#include "httpsfake.h"
#include "shared/ErrorLog.h"
#include "mainwindow/frmMain.h"
#include "platform/frmProgressBar.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmOrdre.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QStringEncoder>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::RecordedRequest;

namespace {

// Decodes a narrow literal as UTF-8, so that Norwegian letters in test data and expected messages
// come out right.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two makes, one vehicle with a type approval, a note on AB12345, an order with two
// lines, and the cash customer the order window needs.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_ikke_bileier) values
  (500, 'Ola Nordmann', 3, 0), (900, 'Kontantkunde', 3, 0);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet, va_aktiv) values
  ('OLJE5W30', 'MOTOROLJE 5W-30 1L', 5, 1, 'STK', 1), ('OLJEFILTER', 'OLJEFILTER W712', 5, 1, 'STK', 1);
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet) values (7, 'Kari', 0);
insert into bilmerke (bm_navn, bm_typegodmerkeid, bm_bokstavkode) values ('Volvo', 10, 'VO'),
  ('Toyota', 20, 'TO');
insert into bilmodell (bd_id, bd_bm_id, bd_navn, bd_motorytelse, bd_effekt, bd_produsert)
  select 1, bm_id, 'V70', '2.4', '103', '2000-2007' from bilmerke where bm_typegodmerkeid = 10;
insert into bilmodell (bd_id, bd_bm_id, bd_navn, bd_motorytelse, bd_effekt, bd_produsert)
  select 2, bm_id, 'Corolla', '1.6', '81', '2002-2007' from bilmerke where bm_typegodmerkeid = 20;
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn)
  values ('TG1', 10, 'V70');
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_tg_id, mv_reg1gang, mv_regaar,
  mv_siste_eu, mv_neste_eu)
  values ('AB12345', 'YV1SW58D00W123456', 'TG1', 20080315, 2008, 20230301, 20250315);
insert into motorvogn_tillegg (mot_regnr, mot_info) values ('AB12345', 'Kunden vil ha gamle deler');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_an_id, or_internfaktura, or_autoarbeid) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'AB12345', 7, 0, 0),
  (3, 1003, 500, 500, 3, 2, 100, '2026-12-15 11:00', 2, 25, 1, 0, null, 7, 0, 0);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_enhet, ol_linjenr) values
  (100, 1, 'OLJEFILTER', 'OLJEFILTER W712', 1, 189, 0, 71, 1, 'STK', 1000);
)");

// The fields of a full vehicle answer; field 0 is not read.
QStringList fulltSvar()
{
    // Field positions matter, since tests overwrite single fields by index: 1 is the registration
    // number, 2 the chassis number, 3 to 6 the dates and year, 7 to 42 the type approval in the
    // order of kTgKolonner, 43 to 45 the make's name, number and letter code. That makes 46
    // fields; an answer with 45 is not stored.
    return {T("X"),
            T("ZX12345"),
            T("WVWZZZ1JZXW123456"),
            T("19990401"),
            T("1999"),
            T("20230310"),
            T("20250315"),
            T("TGNY1"),
            T("30"),
            T("Golf"),
            T("1J"),
            T("101"),
            T("7400"),
            T("1598"),
            T("1"),
            T("1735"),
            T("4149"),
            T("195/65R15"),
            T("205/55R16"),
            T("6Jx15"),
            T("7Jx16"),
            T("91"),
            T("94"),
            T("T"),
            T("H"),
            T("38"),
            T("40"),
            T("1513"),
            T("1494"),
            T("5"),
            T("5600"),
            T("1720"),
            T("1205"),
            T("900"),
            T("880"),
            T("A1"),
            T("V1"),
            T("WVWZZZ1JZXW000001"),
            T("Foran"),
            T("Anm vognkort"),
            T("Anm ident"),
            T("AKL"),
            T("M5"),
            T("Volkswagen"),
            T("30"),
            T("VW")};
}

// Joins the fields with semicolons and ends the line with CRLF. Nothing is escaped, so a field
// value must not contain a semicolon itself. The bytes are UTF-8; a value outside ASCII has to be
// encoded by the test, as the charset test does.
QByteArray linje(const QStringList &felt)
{
    return felt.join(QLatin1Char(';')).toUtf8() + "\r\n";
}

// The type approval's 36 columns as stored, in the answer's order.
const char *kTgKolonner =
    "tg_id, tg_merkekode, tg_modellnavn, tg_typenavn, tg_mg_id, tg_motoreffekt, tg_slagvolum, "
    "tg_drivstoffkode, tg_bredde, tg_lengde, tg_stddekkforan, tg_stddekkbak, tg_stdfelgforan, "
    "tg_stdfelgbak, tg_minliforan, tg_minlibak, tg_minhastforan, tg_minhastbak, "
    "tg_mininnpressforan, tg_mininnpressbak, tg_makssporvforan, tg_makssporvbak, tg_standdba, "
    "tg_omdreininger, tg_tillatttotalvekt, tg_egenvekt, tg_tillforakselLast, "
    "tg_tillbakakselLast, tg_variant, tg_versjon, tg_gyldigfraunr, tg_drivendehjul, "
    "tg_vognkortanm, tg_identitetanm, tg_motorkode, tg_gir";

QString errorLog()
{
    QFile f(ErrorLog::fileName());
    // A log that cannot be opened reads as empty, so "nothing logged" holds both for an absent and
    // for an empty log.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The environment is shared by the whole run, while the database belongs to the Fixture a test
// creates. Qt Test calls init and cleanup around each test function and each of its data rows, so
// settings, log and clock start afresh for every row.
class tst_Motorvogn : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The main data module over a database of its own, the vehicle service's address
    // pointing at the fake, and the test CA trusted.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        explicit Fixture(const QString &url, const QString &extraSql = QString())
        {
            // The extra SQL runs after kShop and can therefore refer to its rows, such as customer
            // 500 or make 10. The service address is written afterwards because it updates a row
            // that must already exist.
            openMain(kShop + extraSql);
            settUrl(url);
        }
        // The body runs before the members are destroyed, so the prompt is still there while the
        // modules close.
        ~Fixture() { close(); }
        void settUrl(const QString &url)
        {
            // The address is a bound value, and with no where clause it applies to the whole
            // settings table.
            db.connection().exec(QStringLiteral("update innstill set in_tecdoc_url = :u"),
                                 {{QStringLiteral("u"), url}});
        }
        QVariant scalar(const QString &sql) { return db.connection().scalar(sql); }
        // Returns the first row as text, column by column. SQL null becomes "<null>", which keeps
        // it apart from an empty string, and a query without rows gives an empty list. Rows after
        // the first are ignored, so the query must select exactly the row that is meant.
        QStringList rad(const QString &sql)
        {
            QSqlQuery q = db.connection().exec(sql);
            QStringList out;
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            return out;
        }
        // The table name is pasted into the statement, which allows a schema prefix such as
        // motorvogndb.motorvogn. Pass constant names here.
        int antall(const char *tabell)
        {
            return scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabell))
                .toInt();
        }
    };

    // Full decoding reads the percent escapes as UTF-8. It gives back ASCII numbers exactly, but
    // not Norwegian letters that were sent as single Latin-1 bytes.
    static QString regnrSendt(const RecordedRequest &r)
    {
        return r.query.queryItemValue(QStringLiteral("regnr"), QUrl::FullyDecoded);
    }

private Q_SLOTS:
    // Runs once before the tests. The environment must exist before init, which uses it to clear
    // the settings.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianShop();
    }
    void init()
    {
        // Clear first, then write: the other way round the CA setting would be wiped, and the
        // client would have no reason to accept the fake's certificate.
        env->clearSettings();
        platform::Registry().writeString(
            QString::fromLatin1(platform::net::HttpClient::CaFileKey),
            QString::fromLatin1(platform::net::HttpClient::CaFileName),
            testsupport::TestCa::trusted().caFile());
        // Tests count the lines of the log or expect it empty, so entries from an earlier test
        // must not remain.
        QFile::remove(ErrorLog::fileName());
    }
    // Removes the fixed clock that the inspection date test installs. It belongs here and not at
    // the end of that test, because a failed QCOMPARE returns early and would leave the clock
    // fixed for the tests that follow.
    void cleanup() { platform::ShopClock::setInstantSource(nullptr); }

    // ------------------------------------------------------------ fetching a vehicle

    void knownVehicleSendsNoRequestUnlessForced()
    {
        HttpsFake fake;
        QStringList felt = fulltSvar();
        felt[1] = T("AB12345");
        // The chassis number differs from the stored one, so the column shows whether the answer
        // was used.
        felt[2] = T("YV1NYTT000W999999");
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("AB12345"), false);
        QCOMPARE(fake.requests.size(), 0);
        // No where clause is needed, as kShop holds a single vehicle.
        QCOMPARE(fx.scalar(QStringLiteral("select mv_understellsnr from motorvogn")).toString(),
                 QStringLiteral("YV1SW58D00W123456"));

        // The vehicle button forces the update.
        fx.dm->LastNedOgOpprettMV(QStringLiteral("AB12345"), true);
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].path, QStringLiteral("/getmveu.asp"));
        QCOMPARE(regnrSendt(fake.requests[0]), QStringLiteral("AB12345"));
        QCOMPARE(fx.scalar(QStringLiteral("select mv_understellsnr from motorvogn")).toString(),
                 QStringLiteral("YV1NYTT000W999999"));
        // Still one row: the forced fetch updated the vehicle and did not insert a second one.
        QCOMPARE(fx.antall("motorvogn"), 1);
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
    }

    // One answer fills three tables: the make from fields 43 to 45, the type approval from 7 to 42
    // and the vehicle from 1 to 7. Field 7 is both the key of the type approval and the vehicle's
    // reference to it.
    void fullAnswerCreatesMakeTypeApprovalAndVehicle()
    {
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/getmveu.asp"),
                    FakeResponse::text(200, linje(fulltSvar())));
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        QCOMPARE(fake.requests.size(), 1);
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));

        QCOMPARE(fx.rad(QStringLiteral("select bm_navn, bm_bokstavkode from bilmerke where "
                                       "bm_typegodmerkeid = 30")),
                 (QStringList{"Volkswagen", "VW"}));
        // Two makes come from kShop, and the third is Volkswagen.
        QCOMPARE(fx.antall("bilmerke"), 3);

        const QStringList tg = fx.rad(QStringLiteral("select %1 from motorvogndb.typegodkjenning "
                                                     "where tg_id = 'TGNY1'")
                                          .arg(QString::fromLatin1(kTgKolonner)));
        // Checks that the row was found and the column list is whole before the contents are
        // compared.
        QCOMPARE(tg.size(), 36);
        const QStringList felt = fulltSvar();
        // Column n of the type approval is field 7 + n of the answer: tg_motoreffekt is column 5
        // and holds field 12, "7400". Both sides are compared as text.
        QCOMPARE(tg, felt.mid(7, 36));

        QCOMPARE(fx.rad(QStringLiteral("select mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, "
                                       "mv_siste_eu, mv_neste_eu, mv_tg_id from motorvogndb.motorvogn "
                                       "where mv_regnr = 'ZX12345'")),
                 (QStringList{"ZX12345", "WVWZZZ1JZXW123456", "19990401", "1999", "20230310",
                              "20250315", "TGNY1"}));
        // Read through the shop's view as the rest of the program does.
        QCOMPARE(fx.scalar(QStringLiteral("select tg_modellnavn from motorvogn join "
                                          "typegodkjenning on tg_id = mv_tg_id where mv_regnr = "
                                          "'ZX12345'"))
                     .toString(),
                 QStringLiteral("Golf"));
    }

    // Fields of the answer that would change a statement or a pattern are stored as the
    // text they are (an apostrophe as the register's readers have always written it, a
    // hyphen), and nothing else is written or gone.
    void hostileAnswerFieldsAreStoredAsText_data()
    {
        QTest::addColumn<QString>("value");
        // Would close the string and add a condition that is true if the value were pasted into a
        // statement between apostrophes.
        QTest::newRow("apostrophes") << T("O'B' or '1'='1");
        // The text is c:\t\' with single backslashes. The last one stands right before the
        // apostrophe, where a reader that treats backslash as an escape would misjudge the end of
        // the string.
        QTest::newRow("backslash") << T("c:\\t\\'");
        // Percent sign and underscore are the wildcards of LIKE and must come through as ordinary
        // characters.
        QTest::newRow("wildcards") << T("50% a_b");
        QTest::newRow("comments") << T("a -- b /* c");
    }
    void hostileAnswerFieldsAreStoredAsText()
    {
        QFETCH(QString, value);
        // Only apostrophes change on the way in: "O'B' or '1'='1" is expected as "O-B- or -1-=-1".
        // The other values are expected unchanged.
        const QString lagret = QString(value).replace(QLatin1Char('\''), QLatin1Char('-'));
        QStringList felt = fulltSvar();
        // Guards the three indexes: if fields are added to fulltSvar, this fails here instead of
        // putting the value into the wrong column.
        QCOMPARE(felt[9], T("Golf"));
        QCOMPARE(felt[39], T("Anm vognkort"));
        QCOMPARE(felt[43], T("Volkswagen"));
        felt[9] = value;
        felt[39] = value;
        felt[43] = value;
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
        Fixture fx(fake.url(QStringLiteral("/")));
        // Counted before the fetch, so that the later comparison shows that a table with nothing
        // to do with vehicles was left alone.
        const int kunder = fx.antall("kunde");
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        QCOMPARE(fx.rad(QStringLiteral("select tg_modellnavn, tg_vognkortanm from "
                                       "motorvogndb.typegodkjenning where tg_id = 'TGNY1'")),
                 (QStringList{lagret, lagret}));
        QCOMPARE(fx.rad(QStringLiteral("select bm_navn from bilmerke where bm_typegodmerkeid = 30")),
                 QStringList{lagret});
        QCOMPARE(fx.antall("bilmerke"), 3);
        QCOMPARE(fx.antall("kunde"), kunder);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from motorvogndb.motorvogn where "
                                          "mv_regnr = 'ZX12345'"))
                     .toInt(),
                 1);
    }

    // The answer is read in the charset it names, else in ISO-8859-1 (the service's own):
    // Æ, Ø and Å arrive either way.
    void answerIsReadInItsCharset_data()
    {
        // The first column is the charset the body is encoded in, the second the header the server
        // sends. The two have to agree in each row, and where no charset is named the body is
        // ISO-8859-1.
        QTest::addColumn<QByteArray>("kodeside");
        QTest::addColumn<QByteArray>("innholdstype");
        QTest::newRow("UTF-8 named") << QByteArray("UTF-8") << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("ISO-8859-1 named")
            << QByteArray("ISO-8859-1") << QByteArray("text/plain; charset=ISO-8859-1");
        // The charset name stands in quotes here, which the reader of the header must strip.
        QTest::newRow("windows-1252 named")
            << QByteArray("windows-1252") << QByteArray("text/html; charset=\"windows-1252\"");
        QTest::newRow("none named") << QByteArray("ISO-8859-1") << QByteArray("text/plain");
        QTest::newRow("no content type") << QByteArray("ISO-8859-1") << QByteArray();
    }
    void answerIsReadInItsCharset()
    {
        QFETCH(QByteArray, kodeside);
        QFETCH(QByteArray, innholdstype);
        QStringList felt = fulltSvar();
        felt[9] = T("Golf ÆØÅ æøå");
        // The encoder has to know the charset, or the body would be wrong before the code under
        // test sees it.
        QStringEncoder enc(kodeside.constData());
        QVERIFY(enc.isValid());
        const QByteArray body = enc.encode(felt.join(QLatin1Char(';')) + QStringLiteral("\r\n"));
        HttpsFake fake;
        // An empty type is not the same as no header, so for that row the Content-Type header is
        // taken out of the answer altogether.
        FakeResponse svar = FakeResponse::text(200, body, innholdstype);
        if (innholdstype.isEmpty())
            svar.headers.removeIf([](const auto &h) { return h.first.toLower() == "content-type"; });
        fake.answer("GET", QStringLiteral("/getmveu.asp"), svar);
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        QCOMPARE(fx.scalar(QStringLiteral("select tg_modellnavn from motorvogndb.typegodkjenning "
                                          "where tg_id = 'TGNY1'"))
                     .toString(),
                 T("Golf ÆØÅ æøå"));
    }

    // Answers that are no vehicle store nothing and say nothing.
    void answersThatStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("OK") << QByteArray("OK");
        QTest::newRow("empty") << QByteArray();
        // Blanks and line end around "OK" do not turn it into a vehicle.
        QTest::newRow("blanks around two characters") << QByteArray("  OK \r\n");
        QStringList kort = fulltSvar();
        kort.removeLast();
        // One field short of the 46, with the registration number, type approval and make name in
        // place, so a partial answer is dropped as a whole.
        QTest::newRow("45 fields") << linje(kort);
        QTest::newRow("three fields") << QByteArray("X;ZX12345;WVW");
    }
    void answersThatStoreNothing()
    {
        QFETCH(QByteArray, body);
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, body));
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        // The service was asked, so the unchanged tables below are due to the answer and not to a
        // request that never went out.
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fx.antall("bilmerke"), 2);
        QCOMPARE(fx.antall("motorvogndb.typegodkjenning"), 1);
        QCOMPARE(fx.antall("motorvogndb.motorvogn"), 1);
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // A make is recognised by its type approval number, here 10, and not by its name. Name and
    // letter code follow the answer, while the row stays the same.
    void knownMakeIsRenamed()
    {
        HttpsFake fake;
        QStringList felt = fulltSvar();
        felt[43] = T("Volvo Cars");
        felt[44] = T("10");
        felt[45] = T("VC");
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
        Fixture fx(fake.url(QStringLiteral("/")));
        // The key is read before the fetch, because bilmodell refers to it through bd_bm_id.
        // Replacing the row instead of updating it would cut the make off from its models.
        const int bmId =
            fx.scalar(QStringLiteral("select bm_id from bilmerke where bm_typegodmerkeid = 10"))
                .toInt();
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        QCOMPARE(fx.antall("bilmerke"), 2);
        QCOMPARE(fx.rad(QStringLiteral("select bm_id, bm_navn, bm_bokstavkode from bilmerke where "
                                       "bm_typegodmerkeid = 10")),
                 (QStringList{QString::number(bmId), "Volvo Cars", "VC"}));
        // The update must hit make 10 alone.
        QCOMPARE(fx.rad(QStringLiteral("select bm_navn from bilmerke where bm_typegodmerkeid = 20")),
                 QStringList{"Toyota"});
    }

    // Empty inspection dates are 0; other empty or unreadable numbers are null; quotes go,
    // apostrophes become "-"; blanks inside a field stay.
    void fieldsAreCleanedAndChecked()
    {
        HttpsFake fake;
        QStringList felt = fulltSvar();
        // An empty field and a field of blanks count alike for the two inspection dates, and both
        // give 0. The empty year in field 4 gives null instead.
        felt[5] = QString();
        felt[6] = T("  ");
        felt[4] = QString();
        // Neither "ca. 74" nor "17x0" is a whole number. They must give null, not the digits that
        // can be picked out, such as 74 or 17.
        felt[12] = T("ca. 74");
        felt[31] = T("17x0");
        // Expected back as "Eier O-Brien fast kunde": the apostrophe becomes a hyphen and the
        // double quotes vanish without leaving a blank.
        felt[39] = T("Eier O'Brien \"fast\" kunde");
        // The blanks at both ends of a text field are kept, unlike those around a whole answer.
        felt[9] = T(" Golf GTI ");
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        QCOMPARE(fx.rad(QStringLiteral("select mv_siste_eu, mv_neste_eu, mv_regaar from motorvogn "
                                       "where mv_regnr = 'ZX12345'")),
                 (QStringList{"0", "0", "<null>"}));
        QCOMPARE(fx.rad(QStringLiteral("select tg_motoreffekt, tg_tillatttotalvekt, tg_vognkortanm, "
                                       "tg_modellnavn from motorvogndb.typegodkjenning where tg_id "
                                       "= 'TGNY1'")),
                 (QStringList{"<null>", "<null>", "Eier O-Brien fast kunde", " Golf GTI "}));
    }

    // A make without its number could never be found again: no row, the rest is stored.
    void makeWithoutNumberIsNotStored()
    {
        HttpsFake fake;
        QStringList felt = fulltSvar();
        // The make number is the key a make is looked up by, so text in its place leaves nothing
        // to find it with.
        felt[44] = T("ukjent");
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        // The second fetch is forced, since the vehicle is now known. Had the first stored a make,
        // or failed to find its own rows again, the counts below would be higher.
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), true);
        QCOMPARE(fx.antall("bilmerke"), 2);
        // One from kShop and one from the answer, after two fetches.
        QCOMPARE(fx.antall("motorvogndb.typegodkjenning"), 2);
        QCOMPARE(fx.antall("motorvogndb.motorvogn"), 2);
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // A statement the server refuses is shown; the others are still stored.
    void refusedStatementIsShownAndTheRestStored()
    {
        HttpsFake fake;
        QStringList felt = fulltSvar();
        felt[8] = T("99999"); // beyond the make code's column
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), false);
        // One refused statement gives one message. The largest smallint is 32767, so 99999 fails
        // in the database, whose error text names the type.
        QCOMPARE(fx.prompt.texts().size(), 1);
        QVERIFY2(fx.prompt.texts().first().contains(QLatin1String("smallint")),
                 qPrintable(fx.prompt.texts().first()));
        // The type approval is the refused statement, so only the one from kShop remains.
        QCOMPARE(fx.antall("motorvogndb.typegodkjenning"), 1);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from bilmerke where bm_typegodmerkeid = "
                                          "30"))
                     .toInt(),
                 1);
        // The vehicle is stored with its reference TGNY1 even though that type approval has no
        // row. Code that joins the two tables will not find such a vehicle.
        QCOMPARE(fx.scalar(QStringLiteral("select mv_tg_id from motorvogn where mv_regnr = "
                                          "'ZX12345'"))
                     .toString(),
                 QStringLiteral("TGNY1"));
    }

    // What is typed goes as one value of the one parameter.
    void numberIsEscaped_data()
    {
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QByteArray>("wire");
        // The ampersand must be escaped, or the rest would become a second parameter x. The equals
        // sign may stay, because the first one in the pair already ends the name.
        QTest::newRow("ampersand") << T("AB&x=1") << QByteArray("regnr=AB%26x=1");
        // A bare number sign would end the query. The percent sign becomes %25, so "%41" arrives
        // as typed and is not decoded to the letter A.
        QTest::newRow("number sign and percent") << T("A#B%41") << QByteArray("regnr=A%23B%2541");
        // A bare plus is commonly read as a blank, so plus goes as %2B and blank as %20, which
        // keeps the two apart.
        QTest::newRow("plus and blank") << T("A+B 1") << QByteArray("regnr=A%2BB%201");
        // One byte for each letter: Æ goes as %C6, where UTF-8 would give %C3%86.
        QTest::newRow("Norwegian letters in Latin-1") << T("ÆØÅæøå1") << QByteArray("regnr=%C6%D8%C5%E6%F8%E51");
    }
    void numberIsEscaped()
    {
        QFETCH(QString, regnr);
        QFETCH(QByteArray, wire);
        HttpsFake fake;
        // The answer "OK" stores nothing, so the request is what this test is about.
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, "OK"));
        Fixture fx(fake.url(QStringLiteral("/")));
        fx.dm->LastNedOgOpprettMV(regnr, false);
        QCOMPARE(fake.requests.size(), 1);
        const RecordedRequest &r = fake.requests[0];
        QCOMPARE(r.requestLine, QByteArray("GET /getmveu.asp?") + wire + " HTTP/1.1");
        // A single parameter shows that nothing typed has split the query.
        QCOMPARE(r.query.queryItems().size(), 1);
        // Latin-1 escapes do not decode as UTF-8, so the row with Norwegian letters is judged by
        // the request line alone.
        if (regnr.front().unicode() < 128)
            QCOMPARE(regnrSendt(r), regnr);
    }

    // A failed request leaves the vehicle as it was, shows nothing and is logged.
    void failedRequestLeavesVehicle_data()
    {
        QTest::addColumn<int>("kind"); // 0 refused, 1 foreign CA, 2 redirect to http, 3 status 500
        QTest::newRow("refused connection") << 0;
        QTest::newRow("server of another CA") << 1;
        QTest::newRow("redirect from https to http") << 2;
        QTest::newRow("server error") << 3;
    }
    void failedRequestLeavesVehicle()
    {
        QFETCH(int, kind);
        QStringList felt = fulltSvar();
        felt[1] = T("AB12345");
        std::unique_ptr<HttpsFake> fake;
        // Port 1 on the local machine, where no service is expected to listen, so the connection
        // is refused at once. Other tests use the same address when the service should play no
        // part.
        QString url = QStringLiteral("https://127.0.0.1:1/");
        if (kind == 1) {
            // The certificate comes from a CA that is not the one written in init. The scripted
            // answer is a valid one, so if the client did accept the server, the chassis number
            // would change.
            fake = std::make_unique<HttpsFake>(testsupport::TestCa::foreign().server());
            fake->answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
            url = fake->url(QStringLiteral("/"));
        } else if (kind >= 2) {
            fake = std::make_unique<HttpsFake>();
            // The redirect leads to the same port over plain http. Following it would send the
            // registration number unencrypted.
            fake->answer("GET", QStringLiteral("/getmveu.asp"),
                         kind == 2 ? FakeResponse::redirect(
                                         QStringLiteral("http://127.0.0.1:%1/getmveu.asp?regnr=AB12345")
                                             .arg(fake->port()))
                                   : FakeResponse::text(500, "feil"));
            url = fake->url(QStringLiteral("/"));
        }
        Fixture fx(url);
        // Forced, since AB12345 is already stored and would otherwise not be asked for.
        fx.dm->LastNedOgOpprettMV(QStringLiteral("AB12345"), true);
        QCOMPARE(fx.rad(QStringLiteral("select mv_understellsnr, mv_neste_eu from motorvogn")),
                 (QStringList{"YV1SW58D00W123456", "20250315"}));
        QCOMPARE(fx.antall("bilmerke"), 2);
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        const QString log = errorLog();
        // One line for each failed request, and it names the vehicle. The count relies on init
        // having removed the old log.
        QCOMPARE(log.count(QLatin1Char('\n')), 1);
        QVERIFY2(log.contains(QLatin1String("AB12345")), qPrintable(log));
        // The handshake fails before any HTTP is sent, so the server never sees the number that
        // was asked for.
        if (fake && kind == 1)
            QCOMPARE(fake->requests.size(), 0);
    }

    // A shop without the service's address asks nobody and logs nothing.
    void noServiceAddressAsksNobody()
    {
        // Braces are needed: with parentheses, fx(QString()) would be read as the declaration of a
        // function.
        Fixture fx{QString()};
        // Writes a plain SQL null, so the case does not depend on how a null QString is bound.
        fx.db.connection().exec(QStringLiteral("update innstill set in_tecdoc_url = null"));
        fx.dm->LastNedOgOpprettMV(QStringLiteral("ZX12345"), true);
        // The refresh of inspection dates must also stop without an address, although AB12345 has
        // an order and an old date.
        fx.dm->OppdaterEuAlleRegnr();
        QCOMPARE(fx.antall("motorvogndb.motorvogn"), 1);
        QVERIFY(fx.prompt.texts().isEmpty());
        QCOMPARE(errorLog(), QString());
    }

    // ------------------------------------------------------------ inspection dates

    void inspectionDatesOfOrdersAndAgreements()
    {
        // Fixes today as 17 December 2026, from which the limits below are counted. The time zone
        // is given so that the date does not depend on the machine's own.
        platform::ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone("Europe/Oslo")); });
        // 300 days ahead: 13.10.2027; 400 days back: 12.11.2025.
        const QString extra = T(R"(
insert into motorvogndb.motorvogn (mv_regnr, mv_neste_eu) values
  ('AA11111', null), ('AA22222', 20260601), ('AA33333', 20271012), ('AA44444', 20271013),
  ('AA55555', 20251112), ('AA56666', 20251113), ('AB123', null), ('AA66666', null),
  ('AA88888', null);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_an_id, or_internfaktura, or_autoarbeid)
  select 10 + n, 2000 + n, 500, 500, 3, 2, 100, '2026-12-01', 2, 25, 1, 0, r, 7, 0, 0
  from (values (1, 'AA11111'), (2, 'AA22222'), (3, 'AA44444'), (4, 'AA55555'), (5, 'AA56666'),
               (6, 'AB123'), (7, 'AA77777'), (8, 'AA88888'), (9, 'AA22222')) v(n, r);
insert into dekkhotellavtale (dha_id, dha_regnr, dha_status, dha_ku_id, dha_dato)
  values (40, 'AA33333', 1, 500, '2026-04-01');
)");
        HttpsFake fake;
        QList<int> steg;
        // Stays at -1 if the progress window is never seen during a request, and then cannot equal
        // the expected 5.
        int maks = -1;
        // The handler runs while the refresh is waiting for its answer, which is the moment the
        // progress window can be observed. It looks among the top-level widgets because the test
        // holds no pointer to that window.
        fake.handle("GET", QStringLiteral("/getmvonlyeu.asp"), [&](const RecordedRequest &r) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TfrmProgressBar *>(w); p && p->isVisible()) {
                    // The value is read before the current vehicle is done, so the first request
                    // sees 0 and the fifth sees 4.
                    steg << p->ProgressBar1->value();
                    maks = p->ProgressBar1->maximum();
                    if (p->lProgress->text() != T("Oppdaterer EU kontrolldata - vennligst vent!"))
                        maks = -2;
                }
            const QString nr = regnrSendt(r);
            if (nr == QLatin1String("AA88888"))
                return FakeResponse::text(500, "feil");
            // The second field is the last inspection and the third is the next. Here the last one
            // is empty and must be stored as 0, while the next is stored as usual.
            if (nr == QLatin1String("AA22222"))
                return FakeResponse::text(200, "x;;20281201\r\n");
            return FakeResponse::text(200, "x;20261201;20281201\r\n");
        });
        Fixture fx(fake.url(QStringLiteral("/")), extra);
        fx.dm->OppdaterEuAlleRegnr();

        QStringList spurt;
        for (const RecordedRequest &r : fake.requests)
            spurt << regnrSendt(r);
        // Asked are vehicles with an order or tyre agreement and either no date or one strictly
        // between the limits: AA33333 and AA56666 lie one day inside, AA44444 and AA55555 on the
        // limits and are left out. AA22222 has two orders but is asked once. AB123 has an order
        // and no date, but is not asked; AA66666 has neither order nor agreement, and AA77777 has
        // no vehicle row.
        QCOMPARE(spurt, (QStringList{"AA11111", "AA22222", "AA33333", "AA56666", "AA88888"}));
        QCOMPARE(steg, (QList<int>{0, 1, 2, 3, 4}));
        // The bar's maximum is the number of vehicles to ask about, which is known before the
        // first request.
        QCOMPARE(maks, 5);
        // A hidden window may still exist here, so only visibility is checked.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<TfrmProgressBar *>(w) && w->isVisible()));

        // Null is written as "-", to keep it apart from the stored 0. The "C" collation sorts by
        // byte value; a Norwegian collation can sort AA as Å, after the rest of the alphabet, and
        // the expected order would then depend on the server.
        QSqlQuery q = fx.db.connection().exec(QStringLiteral(
            "select mv_regnr, coalesce(mv_siste_eu::text, '-'), coalesce(mv_neste_eu::text, '-') "
            "from motorvogndb.motorvogn where mv_regnr like 'AA%' or mv_regnr = 'AB123' order by mv_regnr::text collate \"C\""));
        QStringList rader;
        while (q.next())
            rader << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() +
                         QLatin1Char(' ') + q.value(2).toString();
        // The asked vehicles have new dates, except AA88888, whose request failed and which keeps
        // its nulls. The vehicles that were not asked keep what they had.
        QCOMPARE(rader, (QStringList{"AA11111 20261201 20281201", "AA22222 0 20281201",
                                     "AA33333 20261201 20281201", "AA44444 - 20271013",
                                     "AA55555 - 20251112", "AA56666 20261201 20281201",
                                     "AA66666 - -", "AA88888 - -", "AB123 - -"}));
        QVERIFY2(errorLog().contains(QLatin1String("AA88888")), qPrintable(errorLog()));
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    void noVehicleToRefreshShowsNoWindow()
    {
        HttpsFake fake;
        Fixture fx(fake.url(QStringLiteral("/")));
        // Moves the only vehicle far beyond the 300 days, so none is left to ask about.
        fx.db.connection().exec(QStringLiteral("update motorvogndb.motorvogn set mv_neste_eu = 20400101"));
        fx.dm->OppdaterEuAlleRegnr();
        QCOMPARE(fake.requests.size(), 0);
        // Stricter than in the test above: no progress window may exist at all, not even a hidden
        // one.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfrmProgressBar *>(w));
    }

    // ------------------------------------------------------------ next inspection

    void nextInspection_data()
    {
        QTest::addColumn<QString>("neste"); // SQL value
        QTest::addColumn<QDate>("idag");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<bool>("rod");
        // The date turns red from the first day of the month it falls in: for 15.03.2025 that is 1
        // March, while 28 February still gives the normal colour. It stays red after the deadline.
        QTest::newRow("first day of the month") << "20250315" << QDate(2025, 3, 1) << "15.03.2025?" << true;
        QTest::newRow("the day before") << "20250315" << QDate(2025, 2, 28) << "15.03.2025?" << false;
        QTest::newRow("past the deadline") << "20250315" << QDate(2025, 4, 2) << "15.03.2025?" << true;
        // 0 is what an empty date in an answer is stored as, so it must read like no date and not
        // be formatted.
        QTest::newRow("stored as 0") << "0" << QDate(2025, 3, 1) << "" << false;
        QTest::newRow("no date") << "null" << QDate(2025, 3, 1) << "" << false;
    }
    void nextInspection()
    {
        QFETCH(QString, neste);
        QFETCH(QDate, idag);
        QFETCH(QString, tekst);
        QFETCH(bool, rod);
        Fixture fx(QStringLiteral("https://127.0.0.1:1/"));
        // The value is pasted in as SQL, which lets a row pass the word null as well as a number.
        fx.db.connection().exec(
            QStringLiteral("update motorvogndb.motorvogn set mv_neste_eu = %1").arg(neste));
        QColor farge;
        QCOMPARE(fx.dm->FinnPkk(QStringLiteral("AB12345"), farge, idag), tekst);
        QCOMPARE(farge, rod ? QColor(255, 0, 0) : QColor(0, 0, 0x80));
        // An unknown vehicle must set the colour back too. The variable may still be red from the
        // call above, and a method that left it alone would show an empty text in the wrong
        // colour.
        QCOMPARE(fx.dm->FinnPkk(QStringLiteral("ZZ99999"), farge, idag), QString());
        QCOMPARE(farge, QColor(0, 0, 0x80));
    }

    // ------------------------------------------------------------ car models of a part

    void carModels_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty with refused: the service is down
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("messages");
        // Blanks around fields are trimmed, and the last field ends at <br>: "AKL<br>rest" gives
        // AKL. The Passat line has no <br>, so its engine code comes out empty although ADP stands
        // there.
        QTest::newRow("three lines")
            << QByteArray(" Golf IV ; 1998-2003 ;74; 1J ;AKL<br>rest\r\n"
                          "Bora;1999-2005;85;1J;APE <br>\r\nPassat;1996-2000;74;3B;ADP\r\n")
            << false
            << QStringList{"Golf IV|1998-2003|74|1J|AKL", "Bora|1999-2005|85|1J|APE",
                           "Passat|1996-2000|74|3B|"}
            << QStringList{};
        // The line is complete, but as the whole answer it counts as no models: the user gets a
        // message and no dialog opens.
        QTest::newRow("one line") << QByteArray("Golf IV;1998-2003;74;1J;AKL<br>") << false
                                  << QStringList{}
                                  << QStringList{T("Det finnes dessverre ikke noe informasjon om "
                                                   "hvilke bilmodeller denne delen passer til!")};
        QTest::newRow("refused connection") << QByteArray() << true << QStringList{}
                                            << QStringList{T("Feil ved tilkobling til webtjeneste! "
                                                             "Sjekk din internettforbindelse.")};
    }
    void carModels()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, messages);
        HttpsFake fake;
        fake.answer("GET", QStringLiteral("/getCarModelByItem.asp"), FakeResponse::text(200, body));
        // When the connection is to be refused the fake still exists, but the address points
        // elsewhere.
        Fixture fx(refused ? QStringLiteral("https://127.0.0.1:1/") : fake.url(QStringLiteral("/")));
        QStringList vist;
        QString tittel;
        bool ventemarkor = false;
        // The callback runs in place of the user's work in the dialog. The cast relies on the
        // name: only TfrmVisBilmodeller may be registered as frmVisBilmodeller.
        fx.prompt.onDialog(QStringLiteral("frmVisBilmodeller"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmVisBilmodeller &>(d);
            tittel = dlg.windowTitle();
            QAbstractItemModel *m = dlg.cxGrid1->model();
            QStringList overskrift;
            for (int c = 0; c < m->columnCount(); ++c)
                overskrift << m->headerData(c, Qt::Horizontal).toString();
            // The headings become the first entry and the data rows follow, so the checks below
            // split the list with first() and mid(1). If the dialog never opens, the list stays
            // empty.
            vist << overskrift.join(QLatin1Char('|'));
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList celler;
                for (int c = 0; c < m->columnCount(); ++c)
                    celler << m->index(r, c).data().toString();
                vist << celler.join(QLatin1Char('|'));
            }
            // The wait cursor must be gone already when the dialog opens, not just after it
            // closes, or the user would work in the dialog under an hourglass.
            ventemarkor = QApplication::overrideCursor() != nullptr;
            return int(QDialog::Accepted);
        });
        // Blank and ampersand in the part number must be escaped, giving DEL%201%262 as one value.
        fx.dm->GetAndShowCarModelsByItem(T("DEL 1&2"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!ventemarkor);
        if (!refused) {
            QCOMPARE(fake.requests.size(), 1);
            QCOMPARE(fake.requests[0].requestLine,
                     QByteArray("GET /getCarModelByItem.asp?ItemNo=DEL%201%262 HTTP/1.1"));
        }
        const QStringList texts = fx.prompt.texts();
        if (refused) {
            // The error's own text first, then the advice.
            QCOMPARE(texts.size(), 2);
            QVERIFY(!texts.first().isEmpty());
            QCOMPARE(texts.last(), messages.first());
        } else {
            QCOMPARE(texts, messages);
        }
        // Without models the dialog must not open at all, not even with an empty grid.
        if (rows.isEmpty()) {
            QVERIFY(vist.isEmpty());
        } else {
            QCOMPARE(tittel, T("Bilmodeller denne delen passer til"));
            QCOMPARE(vist.first(), QStringLiteral("Bilmodell|Produsert|Effekt|Serie|Motorkode"));
            QCOMPARE(vist.mid(1), rows);
        }
    }

    // ------------------------------------------------------------ vehicle notes

    void notes_data()
    {
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QString>("typed"); // replaces the memo's text
        QTest::addColumn<QString>("stored"); // "<none>": no row
        QTest::addColumn<QString>("before");
        // Two blanks count as an empty note, so the row goes instead of being stored as blanks.
        QTest::newRow("emptied note deletes the row")
            << "AB12345" << "  " << "<none>" << "Kunden vil ha gamle deler";
        QTest::newRow("changed note") << "AB12345" << "Bytt bremser" << "Bytt bremser"
                                      << "Kunden vil ha gamle deler";
        QTest::newRow("new note") << "CD67890" << "Ny kunde" << "Ny kunde" << "";
        // Opening the dialog for a new number prepares a row, which must not be left behind when
        // nothing was written.
        QTest::newRow("nothing typed on a new number") << "CD67890" << "" << "<none>" << "";
    }
    void notes()
    {
        QFETCH(QString, regnr);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, before);
        Fixture fx(QStringLiteral("https://127.0.0.1:1/"));
        QString tittel, vist;
        fx.prompt.onDialog(QStringLiteral("frmMotorvognTillegg"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmMotorvognTillegg &>(d);
            tittel = dlg.windowTitle();
            vist = dlg.dbmInfo->toPlainText();
            // The dialog is shown first so that focus and key presses reach the memo as they would
            // for a user. Typing over the selection also marks the field as changed, which setting
            // its text directly might not do.
            dlg.show();
            dlg.dbmInfo->setFocus();
            dlg.dbmInfo->selectAll();
            QTest::keyClick(dlg.dbmInfo, Qt::Key_Delete);
            QTest::keyClicks(dlg.dbmInfo, typed);
            // Escape closes it, as the window's close button does.
            QTest::keyClick(&dlg, Qt::Key_Escape);
            return dlg.result();
        });
        fx.dm->Motorvogn_Tillegg(regnr, true);
        QCOMPARE(tittel, QStringLiteral("Tilleggsinfo for regnr: ") + regnr);
        QCOMPARE(vist, before);
        const QVariant v = fx.scalar(
            QStringLiteral("select coalesce(mot_info, '<null>') from motorvogn_tillegg where "
                           "mot_regnr = '%1'")
                .arg(regnr));
        QCOMPARE(v.isValid() ? v.toString() : QStringLiteral("<none>"), stored);
        // The other vehicle's note is left alone.
        if (regnr != QLatin1String("AB12345"))
            QCOMPARE(fx.antall("motorvogn_tillegg"), stored == QLatin1String("<none>") ? 1 : 2);
    }

    // Without the dialog the row is made ready for the order window's notes field.
    void notesRowWithoutDialog()
    {
        Fixture fx(QStringLiteral("https://127.0.0.1:1/"));
        // An empty number opens nothing, so the order window has no row to edit for an order
        // without a vehicle.
        fx.dm->Motorvogn_Tillegg(QString(), false);
        QVERIFY(!fx.dm->tblMotorvognInfo->isActive());
        fx.dm->Motorvogn_Tillegg(QStringLiteral("CD67890"), false);
        platform::Query &t = *fx.dm->tblMotorvognInfo;
        // For an unknown number the dataset holds a new row with the number filled in, waiting to
        // be written. The table count below is still 1, because nothing has been posted.
        QCOMPARE(t.state(), platform::DatasetState::Insert);
        QCOMPARE(t.fieldByName(QStringLiteral("MOT_REGNR")).asString(), QStringLiteral("CD67890"));
        QCOMPARE(fx.antall("motorvogn_tillegg"), 1);
        // Moving on to a known number has to leave the unfinished row and open the stored note for
        // browsing, on the same dataset object.
        fx.dm->Motorvogn_Tillegg(QStringLiteral("AB12345"), false);
        QCOMPARE(t.state(), platform::DatasetState::Browse);
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(t.fieldByName(QStringLiteral("MOT_INFO")).asString(),
                 QStringLiteral("Kunden vil ha gamle deler"));
    }

    // ------------------------------------------------------------ hand-entered vehicle

    void manualVehicleNeedsItsFields()
    {
        Fixture fx(QStringLiteral("https://127.0.0.1:1/"));
        // Notes what the dialog showed at each step, in order, for a single comparison after it
        // has closed.
        QStringList underveis;
        fx.prompt.onDialog(QStringLiteral("frmMotorvognManuell"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmMotorvognManuell &>(d);
            dlg.show();
            underveis << dlg.windowTitle() << dlg.dbeRegnr->text();
            auto *lagre = dlg.findChild<QPushButton *>(QStringLiteral("btnLagre"));
            underveis << lagre->text();
            lagre->click();
            // A refused save leaves the result at 0 and the dialog open, so nothing already typed
            // is lost.
            underveis << QString::number(dlg.result()) << QString::number(dlg.isVisible());
            // The make chosen lists its models.
            dlg.dblcMerke->setCurrentIndex(dlg.dblcMerke->findText(QStringLiteral("Toyota")));
            // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal
            // that makes the dialog list the models is sent by hand.
            Q_EMIT dlg.dblcMerke->activated(dlg.dblcMerke->currentIndex());
            // Toyota has one model in kShop, Corolla. A count of 2 would mean the list was not
            // limited to the chosen make.
            underveis << QString::number(dlg.dblcModell->count());
            dlg.dblcModell->setCurrentIndex(0);
            Q_EMIT dlg.dblcModell->activated(0);
            QTest::keyClicks(dlg.dbeSlagvolum, QStringLiteral("1598"));
            dlg.dbdReg1Gang->setDate(QDate(2004, 5, 6));
            // Second attempt: make, model, engine volume and date are filled in, but the year is
            // not, so it is refused with the same message.
            lagre->click();
            underveis << QString::number(dlg.result());
            QTest::keyClicks(dlg.dbeRegAar, QStringLiteral("2004"));
            QTest::keyClicks(dlg.dbeChassinr, QStringLiteral("JT1234"));
            // Third attempt, with the year in place. The model supplement is left empty and must
            // not stop the save.
            lagre->click();
            return dlg.result();
        });
        fx.dm->Motorvogn_Manuell(QStringLiteral("MN12345"));
        const QString melding =
            T("Alle felt må fylles ut bortsett fra Modell tillegg, Chassisnr og Diverse!");
        // The two zeros are the refused saves and the ones between them the dialog still being
        // visible and the single model. The button text has a double ampersand because Qt takes a
        // single one as a shortcut mark.
        QCOMPARE(underveis, (QStringList{"Manuelt Bilregister", "MN12345", "Lukk && lagre", "0",
                                         "1", "1", "0"}));
        QCOMPARE(fx.prompt.texts(), (QStringList{melding, melding}));
        // The make is stored by its type approval number, 20, and not by bm_id, while the model is
        // stored by its own key, 2.
        QCOMPARE(fx.rad(QStringLiteral("select mom_regnr, mom_merke, mom_modell, mom_slagvolum, "
                                       "to_char(mom_reg1gang, 'DD.MM.YYYY'), mom_regaar, "
                                       "mom_chassinr, coalesce(mom_tillegg, '') from "
                                       "motorvogn_manuell")),
                 (QStringList{"MN12345", "20", "2", "1598", "06.05.2004", "2004", "JT1234", ""}));
        // The dataset must not be left in edit or insert, where a later close or move could act on
        // a half-finished row.
        QCOMPARE(fx.dm->tblMotorvognManuell->state(), platform::DatasetState::Browse);
    }

    void manualVehicleCancelKeepsTheRow()
    {
        // An existing row, with make 10 and model 1, which the dialog should show by name as Volvo
        // and V70.
        Fixture fx(QStringLiteral("https://127.0.0.1:1/"),
                   T("insert into motorvogn_manuell (mom_regnr, mom_merke, mom_modell, "
                     "mom_slagvolum, mom_reg1gang, mom_regaar) values ('MN12345', 10, 1, '2435', "
                     "'2003-01-02', '2003');"));
        QString merke, modell;
        fx.prompt.onDialog(QStringLiteral("frmMotorvognManuell"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmMotorvognManuell &>(d);
            dlg.show();
            merke = dlg.dblcMerke->currentText();
            modell = dlg.dblcModell->currentText();
            dlg.dbeSlagvolum->selectAll();
            QTest::keyClicks(dlg.dbeSlagvolum, QStringLiteral("9999"));
            // Cancel has to throw away the 9999 typed into the field and also end the edit, which
            // the stored 2435 and the Browse state confirm below.
            dlg.findChild<QPushButton *>(QStringLiteral("btnAvbryt"))->click();
            return dlg.result();
        });
        fx.dm->Motorvogn_Manuell(QStringLiteral("MN12345"));
        QCOMPARE(merke, QStringLiteral("Volvo"));
        QCOMPARE(modell, QStringLiteral("V70"));
        QCOMPARE(fx.scalar(QStringLiteral("select mom_slagvolum from motorvogn_manuell")).toString(),
                 QStringLiteral("2435"));
        QCOMPARE(fx.dm->tblMotorvognManuell->state(), platform::DatasetState::Browse);
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // ------------------------------------------------------------ from the windows

    // The order window fetches a typed number and shows its inspection deadline; the
    // line menu and the article search show the car models of a part.
    void fromTheWindows()
    {
        HttpsFake fake;
        QStringList felt = fulltSvar();
        felt[1] = T("ZX12345");
        fake.answer("GET", QStringLiteral("/getmveu.asp"), FakeResponse::text(200, linje(felt)));
        // Two lines, because an answer of a single line counts as no models and would give a
        // message instead of the dialog.
        fake.answer("GET", QStringLiteral("/getCarModelByItem.asp"),
                    FakeResponse::text(200, "Golf;1998;74;1J;AKL<br>\r\nBora;1999;85;1J;APE<br>\r\n"));
        // Adds the order module and the main window to the plain fixture. Opening goes from
        // database to modules to window, and the destructor goes the other way.
        struct VinduFixture : Fixture
        {
            std::unique_ptr<TfrmMain> main;
            explicit VinduFixture(const QString &url) : Fixture(url)
            {
                openOrdre();
                main = testsupport::startOrdreHovedvindu();
            }
            ~VinduFixture()
            {
                // The windows use the order module and the database, so they are taken down before
                // close(). The base destructor calls close() once more, so it must bear being
                // called twice.
                testsupport::stopOrdreHovedvindu(main, *om);
                close();
            }
        } fx(fake.url(QStringLiteral("/")));
        QStringList modeller;
        fx.prompt.onDialog(QStringLiteral("frmVisBilmodeller"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmVisBilmodeller &>(d);
            modeller << QString::number(dlg.cxGrid1->model()->rowCount());
            return int(QDialog::Accepted);
        });

        fx.main->action(QStringLiteral("actiOrdre"))->trigger();
        QVERIFY(frmOrdre);
        // Ends any edit the new window has begun, so that moving to another order does not try to
        // save it.
        fx.om->tblOrdre->cancel();
        // Order 3 has no vehicle, so the number typed below is the first one it gets.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 3));
        QApplication::processEvents();
        QLineEdit *e = frmOrdre->ui->dbedKundensRef->lineEdit();
        e->setFocus();
        e->selectAll();
        // Empties the field with real key presses, so that the window's own handling of typing
        // runs as for a user.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QStringLiteral("ZX12345"));
        QApplication::processEvents();
        // Seven characters were typed but one request was sent, so the parts of a number are not
        // looked up on the way.
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(regnrSendt(fake.requests[0]), QStringLiteral("ZX12345"));
        QCOMPARE(fx.scalar(QStringLiteral("select mv_tg_id from motorvogn where mv_regnr = "
                                          "'ZX12345'"))
                     .toString(),
                 QStringLiteral("TGNY1"));
        // The date comes from field 6 of the answer, and 3456 matches the last four digits of the
        // chassis number in field 2. The label is therefore filled from the newly stored vehicle.
        QCOMPARE(frmOrdre->ui->lNestePKK->text(), QStringLiteral("PKK: 15.03.2025? (3456)"));
        QVERIFY(frmOrdre->ui->lNestePKK->styleSheet().contains(QLatin1String("red")));

        // The line menu of an order with a line.
        fx.om->tblOrdre->cancel();
        // Order 1 has a line with OLJEFILTER, and the menu item takes its part number from the
        // current line.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 1));
        QApplication::processEvents();
        QAction *bilmodeller = frmOrdre->findChild<QAction *>(QStringLiteral("miBilmodeller"));
        QVERIFY(bilmodeller);
        bilmodeller->trigger();
        QCOMPARE(fake.requests.size(), 2);
        QCOMPARE(fake.requests[1].query.queryItemValue(QStringLiteral("ItemNo")),
                 QStringLiteral("OLJEFILTER"));

        // The article search's pop-up item.
        TfrmVareSok sok;
        sok.setConnection(fx.dm->dbMain.get());
        sok.show();
        sok.findChild<QLineEdit *>(QStringLiteral("edVarenummer"))->setText(QStringLiteral("OLJE5W30"));
        // Runs the search, so that the result list has a current row for the menu item to take its
        // number from.
        sok.bbtnOK()->click();
        QVERIFY(sok.qryFind->locate(QStringLiteral("va_id"), QStringLiteral("OLJE5W30")));
        // Called directly in place of a right click. It prepares the menu, so it must run before
        // the item's visibility is checked.
        sok.pmSoklistePopup();
        QAction *vis = sok.findChild<QAction *>(QStringLiteral("actVisBilmodeller"));
        QVERIFY(vis && vis->isVisible() && vis->isEnabled());
        vis->trigger();
        QCOMPARE(fake.requests.size(), 3);
        QCOMPARE(fake.requests[2].query.queryItemValue(QStringLiteral("ItemNo")),
                 QStringLiteral("OLJE5W30"));
        // The dialog opened twice, once from each window, with two models each time.
        QCOMPARE(modeller, (QStringList{"2", "2"}));
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
    }
};

// Supplies a main function with an application object, which the widgets in these tests need. The
// moc output is included below because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_MAIN(tst_Motorvogn)
#include "tst_motorvogn.moc"
