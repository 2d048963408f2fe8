/*
 * Runs cash sales from the main window's invoice action to a Duell till, against a real database
 * and an HTTPS fake, and checks what was sent, what the user was told and what was stored. One
 * fixture, with its main window and database, lives through the whole run, while the fake till is
 * made anew before each test and test row. Orders are not removed between tests, so each test or
 * row needs order ids of its own. A typical test adds an order and makes it current, queues the
 * user's answers, triggers the action, and then reads the recorded requests and the order row.
 * Others call the till, token and service book functions directly.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/InnstillKommandoer.h"
#include "foundation/Maindatamodule.h"
#include "shared/ErrorLog.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "orders/OrdreDataModule.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/net/httpclient.h"
#include "platform/net/json.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "services/DigitalServicebok.h"
#include "services/DuellKasse.h"
#include "httpsfake.h"
#include "testenv.h"

#include <QAction>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using platform::Button;
using platform::net::Json;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// Texts with Norwegian letters go through here, so that their bytes are read as UTF-8 on both
// sides of a comparison.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A cash shop whose till is the Duell system. A1 (2 in stock) is in group 5, B2 in group
// 6, whose name has Norwegian letters; VM is made by the start-up in group 5.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Berg Bil og Dekk AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 501,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_leveringskontroll = 0,
  in_lager_avd_advarsel_faktura = 0, in_ku_fakt_advarsel = 0, in_slette_ordrer = 0,
  in_miljo_va_id = null, in_miljo_avgift = 0, in_fakturagebyr = 0, in_vis_ordrebetaling = 0,
  in_faktfritekst_advarsel = 0, in_sentralfaktura_ku_id = null, in_kassasystem = 0,
  in_stdaccountsalesvat = '3000', in_kasasystem_klientnr = 'K-17',
  in_kassasystem_bruker = 'klienthemmelighet', in_epost = 'verksted@berg.no';
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0), (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into poststed (po_id, po_navn) values ('0150', 'OSLO') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_po_id, ku_adresse1, ku_mobil, ku_epost) values
  (501, 'Kari Hansen', 1, '0150', 'Lillegata 2', '912 34 567', 'kari@example.no');
insert into varegruppe (vg_id, vg_navn, vg_salgskonto) values (5, 'Deler', '3000'),
  (6, 'Hjul og dekk æøå', null);
insert into salgskonto (sk_konto, sk_navn) values ('3000', 'Salg') on conflict do nothing;
update salgskonto set sk_vatcode = '3', sk_vatpercent = 25 where sk_konto = '3000';
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_enhet, va_aktiv,
  va_prisinn, va_prisut, va_id2) values
  ('A1', 'Vinterdekk Nokian', 5, 1, 1, 'STK', 1, 200.5, 361, 'NOK-1'),
  ('B2', 'Felg 17', 6, 0, 1, 'STK', 1, 50, 100, null);
update beholdning set bh_antall = 2 where bh_av_ku_id = 100 and bh_va_id = 'A1';
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
delete from ledigid where li_navn in ('OR_EKSTERN_ID', 'OR_ORDRENUMMER');
insert into ledigid (li_navn, li_nesteid) values ('OR_EKSTERN_ID', 900), ('OR_ORDRENUMMER', 5000);
)";

// The Duell service as its answers are described: ids are handed out from counters, and
// every request is recorded by the fake beneath.
struct DuellFake
{
    // The handlers below capture this, so a DuellFake must stay where it was built; the tests hold
    // it by pointer and replace the whole object instead of assigning to it.
    testsupport::HttpsFake https;
    // The counters start far apart, so an id stored in the wrong column shows at once. In the
    // first hand-over group 5 gets 11, its account 41 and article A1 gets 61, while group 6 gets
    // 12, 42 and B2 gets 62.
    int nesteGruppe = 11, nesteKonto = 41, nesteVare = 61, ordreId = 777;
    // Any value but 200 makes the customer call answer with that HTTP status and a body that is
    // not JSON.
    int kundeStatus = 200;
    bool gruppeSvarLatin1 = false;
    QHash<QString, int> kjenteVarenr; // found by the product lookup

    // The HTTP status is 200 here even for a refusal; the service tells success from failure by
    // members in the body.
    static FakeResponse json(const Json &j)
    {
        return FakeResponse::text(200, platform::net::jsonBody(j), "application/json");
    }
    static Json kropp(const RecordedRequest &r) { return Json::parse(r.body.toStdString()); }

    // Each handler answers from the request it gets and the counters as they stand at that moment,
    // so a test may change a field such as ordreId after construction and the next call will use
    // it.
    DuellFake()
    {
        https.handle("POST", QStringLiteral("/api/getaccesstokens"), [](const RecordedRequest &) {
            return json(Json{{"status", true}, {"token", "tok-4711"}});
        });
        https.handle("PUT", QStringLiteral("/api/customer"), [this](const RecordedRequest &) {
            if (kundeStatus != 200)
                return FakeResponse::text(kundeStatus, "feil");
            return json(Json{{"code", "200"}, {"customers", 9001}});
        });
        https.handle("POST", QStringLiteral("/api/product/category/save"),
                     [this](const RecordedRequest &r) {
                         // Only rows without a category_id are new and get one, and the name is
                         // sent back beside the id so that the answer can be matched to a group. A
                         // request holding known groups only is answered with an empty data array.
                         Json data = Json::array();
                         // The parsed body is kept in a variable because the loop runs over a part
                         // of it; a temporary would be gone before the first turn.
                         const Json b = kropp(r);
                         for (const Json &o : b["category_data"])
                             if (!o.contains("category_id"))
                                 data.push_back({{"category_id", nesteGruppe++},
                                                 {"category_name", o["category_name"]}});
                         // The code is a number here but the text "200" in the other answers, so
                         // the client under test has to accept both forms.
                         return json(Json{{"code", 200}, {"data", data}});
                     });
        https.handle("POST", QStringLiteral("/api/accountcode/save"),
                     [this](const RecordedRequest &r) {
                         // A row naming a category_id creates an account and gets a key. A row
                         // that carries a key_id instead is an update of an existing account and
                         // adds nothing to the answer, so the counter does not move.
                         Json data = Json::array();
                         const Json b = kropp(r);
                         for (const Json &o : b["category_data"])
                             if (o.contains("category_id"))
                                 data.push_back({{"category_id", o["category_id"]},
                                                 {"key_id", nesteKonto++}});
                         return json(Json{{"code", "200"}, {"data", data}});
                     });
        https.handle("GET", QStringLiteral("/api/product/list"), [this](const RecordedRequest &r) {
            const QString nr = r.query.queryItemValue(QStringLiteral("filter[product_number]"));
            // An article number without an entry gives an empty product list rather than an error,
            // and that is what leads the client to create the article with the save call.
            Json produkter = Json::array();
            if (kjenteVarenr.contains(nr))
                produkter.push_back({{"product_id", kjenteVarenr.value(nr)}});
            return json(Json{{"code", "200"}, {"products", produkter}});
        });
        https.handle("POST", QStringLiteral("/api/product/save"), [this](const RecordedRequest &r) {
            // Ids are handed out in the order of the rows: A1, B2 and VM in one request become 61,
            // 62 and 63. A row without a product_number gets no id.
            Json data = Json::array();
            const Json b = kropp(r);
                         for (const Json &o : b["product_data"])
                if (o.contains("product_number"))
                    data.push_back({{"product_id", nesteVare++},
                                    {"product_number", o["product_number"]}});
            return json(Json{{"code", "200"}, {"data", data}});
        });
        https.handle("POST", QStringLiteral("/api/work/orders/save"),
                     [this](const RecordedRequest &r) {
                         const Json head = kropp(r)["orders"][0]["order_data"];
                         // The inner braces make data an array holding one object. With one pair
                         // fewer it would be an array of two name and value pairs. The reference
                         // number is sent back as received, and order_id is a fixed value, not a
                         // counter.
                         return json(Json{
                             {"code", "200"},
                             {"data", Json::array({{{"order_id", ordreId},
                                                    {"reference_order_number",
                                                     head["reference_order_number"]}}})}});
                     });
    }
    // "POST /api/customer|…": compared as one text, so that a failure shows both lists.
    QString kall() const
    {
        // The path is without its query, so the customer call, which carries its values in the
        // query, still reads "PUT /api/customer".
        QStringList ut;
        for (const RecordedRequest &r : https.requests)
            ut << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        return ut.join(QLatin1Char('|'));
    }
    QList<RecordedRequest> til(const QString &path) const
    {
        // The matches are copied, so the list stays usable after the recorded requests have been
        // cleared.
        QList<RecordedRequest> ut;
        for (const RecordedRequest &r : https.requests)
            if (r.path == path)
                ut << r;
        return ut;
    }
};

// The base supplies the database and order modules; this adds the main window, the scripted
// answers and short ways to set up and read rows.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TfrmMain> main;

    explicit Fixture(const QString &extraSql)
    {
        // The extra SQL comes after the shop's own, so its settings win: the shop sets
        // in_kassasystem to 0 and initTestCase turns it to 1. The database must be open before the
        // window starts, because the start-up reads the settings and adds article VM.
        open(T(kShop) + extraSql);
        main = testsupport::startMainWindow();
    }
    // The reverse of the constructor: the window works on the database and must be stopped before
    // it is closed.
    ~Fixture()
    {
        testsupport::stopMainWindow(main);
        close();
    }
    void sql(const QString &s) { dm->dbMain->execScript(s); }
    QVariant scalar(const QString &s, const QVariantMap &p = {}) { return dm->dbMain->scalar(s, p); }
    // Reads the row straight from the database, not from the order data set, so it shows what was
    // really stored. The column name is put into the SQL text because a name cannot be bound as a
    // parameter; the id is bound.
    QVariant ordre(int orId, const char *kolonne)
    {
        return scalar(QStringLiteral("select %1 from ordre where or_id = :id").arg(QLatin1String(kolonne)),
                      {{QStringLiteral("id"), orId}});
    }
    // Takes the part after "set", with commas between assignments and no semicolon. The settings
    // are read again afterwards, since an update by SQL alone goes past the data module.
    void innstill(const QString &set)
    {
        sql(QStringLiteral("update innstill set %1;").arg(set));
        dm->LesInnstill();
    }
    // A cash order of customer 501 with the given lines ("VA_ID;levert;pris;navn") and
    // workshop material, at the status given, made current.
    void nyOrdre(int orId, int status, const QStringList &linjer, double arbeid = 50)
    {
        // The order number is the id times 100, so order 47 is sent as "4700". The date is fixed
        // so that it can be compared as text. The work amount, 50 unless given, is what makes the
        // workshop material line: with 25 percent VAT it goes out as 62.50.
        sql(QStringLiteral(
                "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
                "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, "
                "or_an_id, or_internfaktura, or_kmstand, or_bilregnr, or_arbeid, or_kunderef, "
                "or_faktfritekst) values (%1, %2, 501, 501, 1, 1, 100, "
                "timestamp '2026-12-17 09:30:05', %3, 25, 1, 7, 0, 1000, 'EK12345', %4, "
                "'Kari', 'Takk for handelen');")
                .arg(orId)
                .arg(orId * 100)
                .arg(status)
                .arg(arbeid));
        int nr = 0;
        // Each text needs all four fields, and the name cannot hold a semicolon. Line ids are the
        // order id times 100 plus the line number, 4701 and 4702 for order 47, so they stay apart
        // between orders as long as an order has fewer than 100 lines.
        for (const QString &l : linjer) {
            const QStringList d = l.split(QLatin1Char(';'));
            ++nr;
            // The quantity is bound once and used for both ordered and delivered, so a line with 0
            // delivered is also ordered with 0.
            dm->dbMain->exec(
                QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, "
                               "ol_bestilt, ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, "
                               "ol_enhet, ol_linjenr) values (:olid, :or, :va, :navn, :lev, "
                               ":lev, :pris, 0, 1, 'STK', :nr)"),
                {{QStringLiteral("olid"), orId * 100 + nr},
                 {QStringLiteral("or"), orId},
                 {QStringLiteral("va"), d.at(0)},
                 {QStringLiteral("navn"), d.at(3)},
                 {QStringLiteral("lev"), d.at(1).toDouble()},
                 {QStringLiteral("pris"), d.at(2).toDouble()},
                 {QStringLiteral("nr"), nr}});
        }
        // The invoice action works on the current order, so the new one has to be found in the
        // data set before faktura() is called.
        QVERIFY(om->LocateOrder(QStringLiteral("OR_ID"), orId));
    }
    double lager(const char *va)
    {
        return scalar(QStringLiteral("select bh_antall from beholdning where bh_va_id = :va "
                                     "and bh_av_ku_id = 100"),
                      {{QStringLiteral("va"), QString::fromLatin1(va)}})
            .toDouble();
    }
    // "Faktura" from the main window, answered yes to the hand-over.
    void faktura()
    {
        // The answer is queued first because trigger() runs the whole command before it returns,
        // questions included. A test that expects more than one question queues its answers
        // itself.
        prompt.answer(Button::Yes);
        main->action(QStringLiteral("actiFaktura"))->trigger();
    }
};

// A member's text, as the test compares it.
QString str(const Json &j)
{
    // A value that is not text is compared by its JSON form, so the number 5 and the text "5" look
    // alike here. Where the type matters the tests compare dump() of the whole object.
    return j.is_string() ? QString::fromStdString(j.get<std::string>())
                         : QString::fromStdString(j.dump());
}

// A log file that cannot be opened counts as an empty log, which is what the tests see after
// removing the file when nothing was logged.
QString errorLog()
{
    QFile f(ErrorLog::fileName());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The closing message of a hand-over that did not go through; it comes last, after the message of
// the call that failed.
const QString kIkkeOverfort = QStringLiteral("Ordre kunne ikke overføres til kasse!");

} // namespace

// Qt runs initTestCase once, then init before each test function and each row of its data, and
// cleanupTestCase at the end. Shared state that init does not put back has to be restored by the
// test that changed it.
class tst_EksternKasse : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Starting the main window is part of building this, so it is done once for the whole class.
    std::unique_ptr<Fixture> fx;
    // Replaced in init, so each test begins with fresh counters, the standard handlers and an
    // empty request list.
    std::unique_ptr<DuellFake> duell;

    // Names the test CA's file as the one the HTTP client trusts. Without it the TLS connection to
    // the fake would be refused, just as the connection to a server of the foreign CA is refused
    // in the failure tests.
    void trustTestCa()
    {
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
    }

private Q_SLOTS:
    // The order matters: the CA must be trusted and the fake must be listening before the fixture
    // is built, because the fake's address goes into the start SQL and the main window fetches a
    // token while it starts.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        trustTestCa();
        duell = std::make_unique<DuellFake>();
        // The start-up of a Duell shop fetches the token, and the outside register is on.
        fx = std::make_unique<Fixture>(
            QStringLiteral("update innstill set in_kassasystem = 1, in_kassasystem_adr = '%1';")
                .arg(duell->https.url(QStringLiteral("/api/"))));
        // Exactly one call: starting the shop gets a token and sends nothing else.
        QCOMPARE(duell->kall(), QStringLiteral("POST /api/getaccesstokens"));
        QCOMPARE(Driftsmodus().EksternKasseType, 1);
        QCOMPARE(DuellKasse().Token(), QStringLiteral("tok-4711"));
    }
    // The fixture is taken down here, which stops the window and closes the database while the
    // test environment still stands.
    void cleanupTestCase()
    {
        duell.reset();
        fx.reset();
    }
    void init()
    {
        trustTestCa();
        // The token age test installs a clock that reads a local variable, and a failed check
        // returns before that test removes it. Clearing the clock here keeps later tests from
        // reading a variable that is gone.
        platform::ShopClock::setInstantSource({});
        duell.reset(new DuellFake);
        // The new fake may have another address, so the setting has to follow it. The service book
        // address is cleared because tests point it at servers that end with the test, and a later
        // hand-over would otherwise try to report there.
        fx->innstill(QStringLiteral("in_kassasystem = 1, in_kassasystem_adr = '%1', "
                                    "in_digital_service_url = null")
                         .arg(duell->https.url(QStringLiteral("/api/"))));
        // Ids stored by an earlier test would make the customer, groups and articles known, and
        // the create calls would be missing. The stock of A1 goes back to 2, the figure that the
        // failure tests compare with.
        fx->sql(QStringLiteral(
            "update kunde set ku_ekstern_id = null; update varegruppe set vg_ekstern_id = null, "
            "vg_ekstern_account_id = null; update vare set va_ekstern_id = null; "
            "update beholdning set bh_antall = 2 where bh_va_id = 'A1' and bh_av_ku_id = 100;"));
        Driftsmodus().EksternKasseType = 1;
        // The token lives outside the fake and would survive the change of fakes. Dropping it
        // makes the first call to the service in a test fetch a new one.
        DuellKasse().NullstillToken();
        fx->prompt.clear();
    }

    // The whole road from "Faktura": every call in order with its headers, the bodies as
    // the service reads them, and the ids, number, status and stock written back.
    void handOverFromInvoiceAction()
    {
        // A1 is in group 5 with account 3000 and B2 in group 6 with no account of its own, so one
        // order covers both the group's account and the shop's default.
        fx->nyOrdre(47, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian"),
                            QStringLiteral("B2;2;100;Felg 17")});
        duell->https.requests.clear();
        fx->faktura();
        QCOMPARE(fx->prompt.texts(),
                 QStringList{T("Vil du overføre denne kontantordren til ekstern kasse?")});
        // The work order comes last because it needs the ids from the calls before it. The groups
        // go in one request, the accounts in one request for each group, and the lookups one by
        // one for A1, B2 and VM; the articles not found are then created together.
        QCOMPARE(duell->kall(), (QStringList{"POST /api/getaccesstokens", "PUT /api/customer",
                              "POST /api/product/category/save", "POST /api/accountcode/save",
                              "POST /api/accountcode/save", "GET /api/product/list",
                              "GET /api/product/list", "GET /api/product/list",
                              "POST /api/product/save", "POST /api/work/orders/save"}.join(QLatin1Char('|'))));
        // This refers to the fake's own list, so the indexes hold only until the list is cleared
        // for the second order. Below, 2 is the groups, 3 and 4 the accounts, 5 to 7 the lookups,
        // 8 the articles and 9 the work order.
        const QList<RecordedRequest> &r = duell->https.requests;
        // The token request: a form with the client's number and token, no bearer.
        QCOMPARE(r[0].body, QByteArray("client_number=K-17&client_token=klienthemmelighet"));
        QCOMPARE(r[0].header("User-Agent"), QByteArray("Duell Api Documentation"));
        QVERIFY(r[0].header("Authorization").isEmpty());
        // Starts at 1 because request 0 fetches the token that the others carry.
        for (int i = 1; i < r.size(); ++i) {
            QCOMPARE(r[i].header("Authorization"), QByteArray("Bearer tok-4711"));
            QCOMPARE(r[i].header("User-Agent"), QByteArray("Duell Api Documentation"));
            QCOMPARE(r[i].header("Accept"), QByteArray("application/x-www-form-urlencoded"));
        }
        // A new customer: no id, phone or e-mail; an empty body.
        QCOMPARE(r[1].query.queryItemValue(QStringLiteral("customer_name"), QUrl::FullyDecoded),
                 QStringLiteral("Kari Hansen"));
        QCOMPARE(r[1].query.queryItemValue(QStringLiteral("primary_address"), QUrl::FullyDecoded),
                 QStringLiteral("Lillegata 2"));
        // The postcode has to stay text all the way; as a number it would lose its leading zero.
        QCOMPARE(r[1].query.queryItemValue(QStringLiteral("primary_zip")), QStringLiteral("0150"));
        QCOMPARE(r[1].query.queryItemValue(QStringLiteral("city")), QStringLiteral("OSLO"));
        QCOMPARE(r[1].query.queryItemValue(QStringLiteral("checkbox_terms_status")),
                 QStringLiteral("false"));
        QVERIFY(!r[1].query.hasQueryItem(QStringLiteral("customer_id")));
        QVERIFY(!r[1].query.hasQueryItem(QStringLiteral("phone")));
        QVERIFY(r[1].body.isEmpty());
        // The new groups, byte for byte; the group's key never goes.
        QCOMPARE(QString::fromUtf8(r[2].body),
                 T("{\"category_data\": [{\"category_name\": \"Deler\",\"category_type\": "
                   "\"product\",\"comments\": \"3000\",\"is_active\": true,\"is_deleted\": false},"
                   "{\"category_name\": \"Hjul og dekk æøå\",\"category_type\": \"product\","
                   "\"comments\": \"3000\",\"is_active\": true,\"is_deleted\": false}]}"));
        // Only group 5, known to the service as 11, is in this request. Group 6 goes in the next
        // one, which is why its account key further down is 42.
        QCOMPARE(QString::fromUtf8(r[3].body),
                 QStringLiteral("{ \"department\": \"1\", \"category_data\": [{\"category_type\": "
                                "\"product\",\"category_id\": \"11\",\"account_code\": \"3000\","
                                "\"vat_code\": \"3\",\"vatrate_percent\": \"25\"}]}"));
        // Product lookups by number, then the articles still unknown, prices as the data
        // set writes them.
        QCOMPARE(r[5].query.queryItemValue(QStringLiteral("filter[product_number]")),
                 QStringLiteral("A1"));
        QCOMPARE(r[5].query.queryItemValue(QStringLiteral("start")), QStringLiteral("0"));
        const Json varer = DuellFake::kropp(r[8])["product_data"];
        // The order has two lines, but the workshop material makes VM a third article to create.
        QCOMPARE(int(varer.size()), 3);
        // The price is 361 plus 25 percent, 451.25, written with a decimal comma and no padding,
        // as is the cost 200,5. The work order below writes the same price with a point and two
        // decimals. The dump is compared whole, so the order of the members counts too.
        QCOMPARE(varer[0].dump(),
                 std::string(R"({"product_name":"Vinterdekk Nokian","product_number":"A1",)"
                             R"("supplier_code":"NOK-1","category_id":"11","cost_price":"200,5",)"
                             R"("price_inc_vat":"451,25","vatrate_percent":"25"})"));
        // B2 carries the id just given to group 6, so the answer to the group call must be stored
        // before the articles are sent.
        QCOMPARE(str(varer[1]["category_id"]), T("12"));
        QCOMPARE(str(varer[2]["product_number"]), T("VM"));
        // The work order: the head, the lines in line order, the workshop material last.
        const Json ordre = DuellFake::kropp(r[9])["orders"][0];
        // The customer id is the one from the customer call a moment earlier, sent as text. The
        // reference comment joins the registration number and the customer's reference.
        QCOMPARE(ordre["order_data"].dump(),
                 std::string(R"({"customer_id":"9001","comments":"Takk for handelen",)"
                             R"("reference_comment":"EK12345 Kari","reference_order_number":"4700",)"
                             R"("order_date":"2026-12-17 09:30:05","is_pos":true})"));
        const Json linjer = ordre["product_data"];
        QCOMPARE(int(linjer.size()), 3);
        // The line points at the article by the id from the save call, 61 for A1, and takes its
        // text from the order line.
        QCOMPARE(linjer[0].dump(),
                 std::string(R"({"entity_type":"product","product_id":"61","price_inc_vat":"451.25",)"
                             R"("quantity":"1.00","vatrate_percent":"25.00",)"
                             R"("discount_percentage":"0.00","comments":"Vinterdekk Nokian"})"));
        QCOMPARE(str(linjer[1]["quantity"]), T("2.00"));
        // This is the price of one unit, 100 plus 25 percent, and not the 250 that the two units
        // cost together.
        QCOMPARE(str(linjer[1]["price_inc_vat"]), T("125.00"));
        // The work amount 50 plus VAT gives 62.50, as a single unit of article VM, whose new id is
        // 63.
        QCOMPARE(linjer[2].dump(),
                 std::string(R"({"entity_type":"product","product_id":"63","price_inc_vat":"62.50",)"
                             R"("quantity":"1.00","vatrate_percent":"25.00",)"
                             R"("discount_percentage":"0.00","comments":"Verkstedmateriell"})"));

        // Locked with the next number of its own counter; ids stored; stock lowered.
        QCOMPARE(fx->ordre(47, "or_status").toInt(), 9);
        // The counter OR_EKSTERN_ID is seeded with 900, while ordinary order numbers start at
        // 5000, so a number taken from the wrong counter would show here.
        QCOMPARE(fx->ordre(47, "or_fakturanr").toInt(), 900);
        QCOMPARE(fx->ordre(47, "or_ekstern_id").toInt(), 777);
        // The open data set must show the new status without the test refreshing it, since the
        // window goes on working from that set.
        QCOMPARE(fx->om->tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger(), 9);
        QCOMPARE(fx->scalar(QStringLiteral("select ku_ekstern_id from kunde where ku_id = 501")).toInt(),
                 9001);
        // Both groups are joined into one text, so that a failure shows the group id, the category
        // id and the account key side by side.
        QCOMPARE(fx->scalar(QStringLiteral("select string_agg(vg_id || ':' || vg_ekstern_id || ':' "
                                           "|| vg_ekstern_account_id, ' ' order by vg_id) from "
                                           "varegruppe where vg_id in (5, 6)"))
                     .toString(),
                 QStringLiteral("5:11:41 6:12:42"));
        QCOMPARE(fx->scalar(QStringLiteral("select string_agg(va_id || ':' || va_ekstern_id, ' ' "
                                           "order by va_id) from vare where va_id in ('A1', 'B2', "
                                           "'VM')"))
                     .toString(),
                 QStringLiteral("A1:61 B2:62 VM:63"));
        QCOMPARE(fx->lager("A1"), 1.0);

        // A second order of the same articles: everything is known, so only the known
        // rows go, and the known customer is sent with id, phone and e-mail.
        fx->nyOrdre(48, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian")});
        duell->https.requests.clear();
        duell->ordreId = 778;
        fx->faktura();
        // No token call, as the one from the first order is still fresh, and no account or lookup
        // calls, since no group lacks an account and no article lacks an id.
        QCOMPARE(duell->kall(), (QStringList{"PUT /api/customer", "POST /api/product/category/save",
                              "POST /api/product/save", "POST /api/work/orders/save"}.join(QLatin1Char('|'))));
        const RecordedRequest &kunde = duell->https.requests[0];
        QCOMPARE(kunde.query.queryItemValue(QStringLiteral("customer_id")), QStringLiteral("9001"));
        // The blanks in the stored mobile number 912 34 567 are taken out before it is sent.
        QCOMPARE(kunde.query.queryItemValue(QStringLiteral("phone")), QStringLiteral("91234567"));
        QCOMPARE(kunde.query.queryItemValue(QStringLiteral("email")),
                 QStringLiteral("kari@example.no"));
        QVERIFY(DuellFake::kropp(duell->https.requests[1])["category_data"][0].contains(
            "category_id"));
        QCOMPARE(fx->ordre(48, "or_status").toInt(), 9);
        QCOMPARE(fx->ordre(48, "or_fakturanr").toInt(), 901);
    }

    // A line delivered 0 (or a negative price) is refused before anything is sent, and an
    // effectuated cash order goes back to status 2 so that it can be corrected.
    void refusedLines_data()
    {
        QTest::addColumn<QString>("linje");
        QTest::newRow("delivered 0") << QStringLiteral("A1;0;361;Vinterdekk Nokian");
        QTest::newRow("negative price") << QStringLiteral("A1;1;-10;Rabatt");
    }
    void refusedLines()
    {
        QFETCH(QString, linje);
        // Both rows run against the same database, so each needs its own order id.
        const int id = QTest::currentDataTag() == QByteArray("delivered 0") ? 50 : 51;
        // Status 3 is the effectuated state, so the 2 checked below shows that the order was moved
        // back and not just left alone.
        fx->nyOrdre(id, 3, {linje});
        duell->https.requests.clear();
        fx->faktura();
        // The question about the hand-over is among the texts too, so this looks for the refusal
        // instead of comparing the whole list.
        QVERIFY(fx->prompt.texts().contains(
            T("Kontantsalg som skal overføres til Duell kan ikke inneholde ordrelinjer som har 0 "
              "i antall levert eller negative priser! Korriger ordrelinjer slik at dette ikke "
              "inntreffer!")));
        QVERIFY(duell->https.requests.isEmpty());
        QCOMPARE(fx->ordre(id, "or_status").toInt(), 2);
        QVERIFY(fx->ordre(id, "or_fakturanr").isNull());
    }

    // A failing customer call sends nothing more; the order is back at status 2.
    void customerCallFails()
    {
        fx->nyOrdre(52, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian")});
        // The fake is replaced before the next test, so this need not be set back.
        duell->kundeStatus = 500;
        duell->https.requests.clear();
        fx->faktura();
        // The customer call is tried a second time before the hand-over gives up, and no group,
        // article or order call follows.
        QCOMPARE(duell->kall(), (QStringList{"POST /api/getaccesstokens", "PUT /api/customer",
                                             "PUT /api/customer"}.join(QLatin1Char('|'))));
        const QStringList tekster = fx->prompt.texts();
        // Three texts: the question about the hand-over, the message of the failed call and the
        // closing message.
        QCOMPARE(tekster.size(), 3);
        QVERIFY2(tekster.at(1).contains(QStringLiteral("Duell")), qPrintable(tekster.at(1)));
        QCOMPARE(tekster.at(2), kIkkeOverfort);
        QCOMPARE(fx->ordre(52, "or_status").toInt(), 2);
        QVERIFY(fx->ordre(52, "or_ekstern_id").isNull());
        QCOMPARE(fx->lager("A1"), 2.0);
        QVERIFY(fx->ordre(52, "or_fakturanr").isNull());
    }

    // A work-order call that fails or is answered badly shows the call's text and the
    // failure's (or the service's message), stores no order id and no number, and the
    // order goes back to status 2.
    void workOrderFailures_data()
    {
        QTest::addColumn<int>("svar"); // 0 drop, else HTTP status with the body below
        QTest::addColumn<QByteArray>("kropp");
        QTest::addColumn<QString>("tekst");
        // Only the start of the message is compared, since what follows depends on the kind of
        // failure.
        const QString kall = T("Oppretting av ordre på ekstern kasse feilet. Overføring av ordre "
                               "kan ikke gjennomføres!''");
        QTest::newRow("HTTP error") << 500 << QByteArray("feil") << kall;
        QTest::newRow("no connection") << 0 << QByteArray() << kall;
        QTest::newRow("no JSON") << 200 << QByteArray("<html>ok</html>") << kall;
        QTest::newRow("data missing") << 200 << QByteArray(R"({"code":"200"})") << kall;
        // HTTP 200 with another code in the body is still a refusal, and then the service's own
        // message is shown instead of the general text.
        QTest::newRow("refused") << 200 << QByteArray(R"({"code":"400","message":"Ukjent kunde"})")
                                 << T("Ukjent kunde");
    }
    void workOrderFailures()
    {
        QFETCH(int, svar);
        QFETCH(QByteArray, kropp);
        QFETCH(QString, tekst);
        // Static, so that it counts on from row to row: the five rows use orders 91 to 95.
        static int neste = 90;
        const int id = ++neste;
        // Takes the place of the standard answer for this path only, so the calls before the work
        // order succeed as usual.
        duell->https.answer("POST", QStringLiteral("/api/work/orders/save"),
                            svar == 0 ? FakeResponse::dropConnection()
                                      : FakeResponse::text(svar, kropp, "application/json"));
        fx->nyOrdre(id, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian")});
        fx->faktura();
        const QStringList tekster = fx->prompt.texts();
        QVERIFY2(tekster.size() == 3, qPrintable(tekster.join(QLatin1Char('|'))));
        QVERIFY2(tekster.at(1).startsWith(tekst), qPrintable(tekster.at(1)));
        QCOMPARE(tekster.at(2), kIkkeOverfort);
        QVERIFY(fx->ordre(id, "or_ekstern_id").isNull());
        QVERIFY(fx->ordre(id, "or_fakturanr").isNull());
        QCOMPARE(fx->ordre(id, "or_status").toInt(), 2);
        // The stock is lowered only when the sale is registered, so a failed work order leaves the
        // 2 that init put there.
        QCOMPARE(fx->lager("A1"), 2.0);
    }

    // The registration fails after the work order reached the service: the order stays
    // effectuated, and the retry registers it without a second work order.
    void registrationFailsAfterWorkOrder()
    {
        fx->nyOrdre(53, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian")});
        // The trigger stops only the change to status 9. The earlier updates of the order, such as
        // storing the till's order id, still go through, so the failure falls between the
        // service's answer and the registration.
        fx->sql(QStringLiteral(
            "create function test_stopp_kasse() returns trigger language plpgsql as $$ begin "
            "raise exception 'Kassen er stengt'; end $$;"
            "create trigger test_stopp_kasse before update on ordre for each row when "
            "(new.or_status = 9) execute function test_stopp_kasse();"));
        duell->https.requests.clear();
        fx->faktura();
        QCOMPARE(duell->til(QStringLiteral("/api/work/orders/save")).size(), 1);
        QCOMPARE(fx->prompt.texts().last(), kIkkeOverfort);
        QCOMPARE(fx->ordre(53, "or_status").toInt(), 3);
        // The stored order id is what the retry goes by: the work order exists at the service and
        // must not be made twice.
        QCOMPARE(fx->ordre(53, "or_ekstern_id").toInt(), 777);
        QVERIFY(fx->ordre(53, "or_fakturanr").isNull());
        // Read after the failed attempt, so that the check at the end measures what the retry
        // alone takes from the stock.
        const double forLager = fx->lager("A1");

        // The trigger must go before the function, because PostgreSQL will not drop a function
        // that a trigger still uses.
        fx->sql(QStringLiteral("drop trigger test_stopp_kasse on ordre; "
                               "drop function test_stopp_kasse();"));
        fx->prompt.clear();
        duell->https.requests.clear();
        fx->faktura();
        // An empty text means no request at all, not even for a token.
        QCOMPARE(duell->kall(), QString());
        QCOMPARE(fx->ordre(53, "or_status").toInt(), 9);
        QVERIFY(!fx->ordre(53, "or_fakturanr").isNull());
        QCOMPARE(fx->lager("A1"), forLager - 1);
    }

    // The invoicing check asks its questions once, before anything is sent: a customer's
    // invoice warning answered Yes is not asked again when the sale is registered.
    void invoiceWarningAskedOnce()
    {
        fx->nyOrdre(57, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian")});
        const QString advarsel = QStringLiteral("Kunden skal ha faktura på e-post");
        fx->sql(QStringLiteral("update kunde set ku_fakt_advarsel = '%1' where ku_id = "
                               "(select or_ku_id from ordre where or_id = 57)")
                    .arg(advarsel));
        fx->innstill(QStringLiteral("in_ku_fakt_advarsel = 1"));
        duell->https.requests.clear();
        // The answers are given out in the order they are queued, so they must follow the order of
        // the questions. faktura() queues one answer only, so the action is triggered directly
        // here.
        fx->prompt.answer(Button::Yes); // the hand-over
        fx->prompt.answer(Button::Yes); // the warning
        fx->main->action(QStringLiteral("actiFaktura"))->trigger();
        // Set back before the checks, because a failed check leaves the function at once and init
        // resets neither the setting nor the customer's warning.
        fx->innstill(QStringLiteral("in_ku_fakt_advarsel = 0"));
        fx->sql(QStringLiteral("update kunde set ku_fakt_advarsel = null"));
        const QString spurt = advarsel + QLatin1Char('\r') + QStringLiteral("Vil du fortsette?");
        QCOMPARE(fx->prompt.texts().count(spurt), 1);
        QCOMPARE(duell->til(QStringLiteral("/api/work/orders/save")).size(), 1);
        QCOMPARE(fx->ordre(57, "or_status").toInt(), 9);
    }

    // A group named with æøå, answered in UTF-8, gets its id; the next hand-over finds it
    // known and does not create it again.
    void norwegianGroupNameMatches()
    {
        fx->nyOrdre(54, 2, {QStringLiteral("B2;1;100;Felg 17")});
        TDuellKasse &k = DuellKasse();
        // The number is the count of rows opened. Group 6 gets id 12 below because it is the
        // second of the two new groups; the first one took 11.
        QCOMPARE(k.AapneRadsett(TDuellKasse::Radsett::NyeVaregrupper, 54), 2);
        QVERIFY(k.PostProductCategories());
        QCOMPARE(fx->scalar(QStringLiteral("select vg_ekstern_id from varegruppe where vg_id = 6"))
                     .toInt(),
                 12);
        QCOMPARE(k.AapneRadsett(TDuellKasse::Radsett::NyeVaregrupper, 54), 0);
        QCOMPARE(k.AapneRadsett(TDuellKasse::Radsett::KjenteVaregrupper, 54), 1);
        // AapneRadsett leaves its rows in this shared query, standing on the first one, so the
        // name can be read here without a search.
        QCOMPARE(Maindatamodule->qryGeneral2->fieldByName(QStringLiteral("category_name")).asString(),
                 T("Hjul og dekk æøå"));
    }

    // Names with a backslash, a tab, a quote and a line break still give valid JSON: the
    // quote and the line feed go, the carriage return becomes a blank, the rest is escaped.
    void awkwardNamesGiveValidJson()
    {
        const QString navn = T("Felg \"Sport\" 17\\18\ttomme\r\nstål");
        // Bound as a parameter, so that the quotes and control characters reach the table
        // unchanged.
        fx->dm->dbMain->exec(QStringLiteral("update vare set va_navn = :n where va_id = 'B2'"),
                             {{QStringLiteral("n"), navn}});
        fx->nyOrdre(55, 2, {QStringLiteral("B2;1;100;x")});
        TDuellKasse &k = DuellKasse();
        QVERIFY(k.AapneRadsett(TDuellKasse::Radsett::NyeVarer, 55) >= 1);
        duell->https.requests.clear();
        QVERIFY(k.PostProducts());
        // The token was dropped in init, so a token request comes first; the last request is the
        // one with the articles. Parsing it is itself part of the test.
        const Json j = DuellFake::kropp(duell->https.requests.last());
        // The carriage return and line feed between the last two words end up as one blank, while
        // the backslash and the tab come back unchanged after parsing.
        QCOMPARE(QString::fromStdString(j["product_data"][0]["product_name"].get<std::string>()),
                 T("Felg Sport 17\\18\ttomme stål"));
        // init does not restore article names, and other tests use this one.
        fx->dm->dbMain->exec(QStringLiteral("update vare set va_navn = 'Felg 17' where va_id = 'B2'"));
    }

    // The literal texts true and false become JSON literals; anything else is a string;
    // floats take the shop's decimal comma; the last column never goes.
    void rowsAsJsonObjects()
    {
        platform::Query &q = *Maindatamodule->qryGeneral2;
        // The column types are cast because the writing depends on them: the float 1.5 becomes
        // "1,5", and 0.1 plus 0.2, which is not exactly 0.3 in binary, must still come out as
        // "0,3". Column k stands last and is there to be left out.
        TDuellKasse::AapneMedVerdier(
            q,
            QStringLiteral("select 'true'::text as a, 'True'::text as b, 1.5::float8 as c, "
                           "0.1::float8 + 0.2::float8 as d, 7 as e, null::text as f, 'nøkkel' as k "
                           "union all select 'false', ' x ', 2, 3, 8, 'y', 'k2'"),
            {});
        // The text True with a capital letter stays a string, blanks around x are trimmed, and
        // null becomes an empty string. The objects are joined by commas without brackets, so the
        // caller adds the array around them.
        QCOMPARE(TDuellKasse::JsonObjekter(q),
                 QStringLiteral("{\"a\": true,\"b\": \"True\",\"c\": \"1,5\",\"d\": \"0,3\",\"e\": "
                                "\"7\",\"f\": \"\"},{\"a\": false,\"b\": \"x\",\"c\": \"2\",\"d\": "
                                "\"3\",\"e\": \"8\",\"f\": \"y\"}"));
    }

    // A token fetched 47 hours ago is reused, one of 48 hours is renewed.
    void tokenAge_data()
    {
        QTest::addColumn<int>("timer");
        QTest::addColumn<int>("kall");
        // The count covers both requests for a token in the test: 1 means that the second was met
        // from the stored token, 2 that it was fetched again.
        QTest::newRow("47 hours") << 47 << 1;
        QTest::newRow("48 hours") << 48 << 2;
    }
    void tokenAge()
    {
        QFETCH(int, timer);
        const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
        QDateTime naa = start;
        // The clock reads the variable by reference, so assigning to naa below moves the time for
        // the program without any waiting.
        platform::ShopClock::setInstantSource([&naa] { return naa.toUTC(); });
        TDuellKasse &k = DuellKasse();
        QCOMPARE(k.GetValidDuellToken(), QStringLiteral("tok-4711"));
        naa = start.addSecs(qint64(timer) * 3600);
        QCOMPARE(k.GetValidDuellToken(), QStringLiteral("tok-4711"));
        // The clock must be taken away before the function ends, as it reads a local variable.
        platform::ShopClock::setInstantSource({});
        QTEST(int(duell->til(QStringLiteral("/api/getaccesstokens")).size()), "kall");
    }

    // A refusal shows the service's message and leaves no token; a server of another CA
    // is refused, logged without the client's token, and the old token stays.
    void tokenFailures()
    {
        // Replaces the standard token handler. The refusal comes with HTTP 200 and a false status,
        // so the client has to look at the body.
        duell->https.handle("POST", QStringLiteral("/api/getaccesstokens"), [](const RecordedRequest &) {
            return DuellFake::json(Json{{"status", false}, {"message", T("Ukjent klient")}});
        });
        QCOMPARE(DuellKasse().GetValidDuellToken(), QString());
        QCOMPARE(fx->prompt.texts(), QStringList{T("Ukjent klient")});
        QVERIFY(DuellKasse().Token().isEmpty());

        // The certificate comes from a CA that is not in the trusted file, so the connection
        // breaks before any request is sent, and the request list checked below stays empty.
        testsupport::HttpsFake fremmed(testsupport::TestCa::foreign().server());
        fx->innstill(QStringLiteral("in_kassasystem_adr = '%1'").arg(fremmed.url(QStringLiteral("/api/"))));
        // An invalid fetch time makes the token count as out of date, so the next call has to try
        // to fetch a new one.
        DuellKasse().SettToken(QStringLiteral("gammel-token"), QDateTime());
        fx->prompt.clear();
        QCOMPARE(DuellKasse().GetValidDuellToken(), QString());
        QVERIFY(fremmed.requests.isEmpty());
        // The caller gets an empty token for this attempt, but the stored one is kept together
        // with its invalid time.
        QCOMPARE(DuellKasse().Token(), QStringLiteral("gammel-token"));
        QVERIFY(!DuellKasse().TokenHentet().isValid());
        QCOMPARE(fx->prompt.texts().size(), 1);
        QVERIFY(fx->prompt.texts().at(0).startsWith(
            T("Autentisering mot eksternt kassasystem feilet! Du vil ikke kunne overføre "
              "kontantordrer til kasse!\r\r")));
        const QString logg = errorLog();
        QVERIFY(logg.contains(T("Autentisering mot eksternt kassasystem feilet!")));
        QVERIFY(!logg.contains(QStringLiteral("klienthemmelighet")));
    }

    // The settings window's two commands over the real client.
    void settingsWindowCommands()
    {
        int type = 0;
        // The type is passed by reference; going from 0 to 1 is how the caller learns that the
        // test succeeded.
        TestDuellKommunikasjon(type);
        QCOMPARE(type, 1);
        QCOMPARE(fx->prompt.texts(), QStringList{T("Kommunikasjon mot kasse er OK :-)")});

        // Accounts are made only for groups the service already knows, so group 5 is given an id
        // by hand. Group 6 has none and is left out.
        fx->sql(QStringLiteral("update varegruppe set vg_ekstern_id = 11 where vg_id = 5;"));
        fx->prompt.clear();
        duell->https.requests.clear();
        OverforDuellKontoplan();
        // The first call creates the account and gets key 41; the second updates the same account,
        // now named by that key instead of by the category.
        QCOMPARE(duell->kall(), (QStringList{"POST /api/accountcode/save",
                                             "POST /api/accountcode/save"}.join(QLatin1Char('|'))));
        QCOMPARE(QString::fromUtf8(duell->https.requests[1].body),
                 QStringLiteral("{ \"department\": \"1\", \"category_data\": [{\"key_id\": \"41\","
                                "\"account_code\": \"3000\",\"vat_code\": \"3\",\"vatrate_percent\": "
                                "\"25\"}]}"));
        QCOMPARE(fx->prompt.texts(), QStringList{T("Kontoplan er opprettet og oppdatert i Duells!")});

        // No group known: nothing to send.
        fx->sql(QStringLiteral("update varegruppe set vg_ekstern_id = null, vg_ekstern_account_id = null;"));
        fx->prompt.clear();
        duell->https.requests.clear();
        OverforDuellKontoplan();
        QVERIFY(duell->https.requests.isEmpty());
        QCOMPARE(fx->prompt.texts(), QStringList{T("Ingen ny kontoplan å oppdatere i Duells!")});
    }

    // The other outside cash system: locked with status 9, no number, nothing sent.
    void otherCashSystemOnlyLocks()
    {
        // The stored setting and the running mode are changed together, since the mode was set
        // when the program started. init puts both back.
        fx->innstill(QStringLiteral("in_kassasystem = 2"));
        Driftsmodus().EksternKasseType = 2;
        fx->nyOrdre(56, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian")});
        const double forLager = fx->lager("A1");
        duell->https.requests.clear();
        fx->faktura();
        QCOMPARE(fx->ordre(56, "or_status").toInt(), 9);
        QVERIFY(fx->ordre(56, "or_fakturanr").isNull());
        QVERIFY(duell->https.requests.isEmpty());
        QCOMPARE(fx->lager("A1"), forLager);
    }

    // The service book's comment from the invoice free text.
    void serviceBookComment_data()
    {
        QTest::addColumn<QString>("fritekst");
        QTest::addColumn<QString>("kommentar");
        // Everything from BAX on is dropped, along with the line break before it, so only the
        // first line is left.
        QTest::newRow("card receipt cut")
            << T("Skiftet olje\r\nBAX 0123 Kvittering\r\nBeløp 500,00") << T("'Skiftet olje'");
        // Apostrophes mark the start and end of each item in the result, so the ones in the text
        // are removed, and double quotes go too.
        QTest::newRow("apostrophes and quotes")
            << T("Sjekket 'bremser' og \"lys\"") << T("'Sjekket bremser og lys'");
        // A line break and a tab both start a new item, and empty lines give none.
        QTest::newRow("lines and tabs")
            << T("Linje 1\r\nLinje 2\tLinje 3\r\n\r\n") << T("'Linje 1','Linje 2','Linje 3'");
        // The cut is made right at the word, so the blank before it stays in the result.
        QTest::newRow("Vipps cut") << T("Betalt med Vipps 123") << T("'Betalt med '");
        // A text that begins with BAX is not cut, unlike the first row, where the word comes
        // later.
        QTest::newRow("BAX first") << T("BAX 1\r\nok") << T("'BAX 1','ok'");
        QTest::newRow("empty") << QString() << QString();
    }
    void serviceBookComment()
    {
        QFETCH(QString, fritekst);
        QTEST(digitalservicebok::Kommentar(fritekst), "kommentar");
    }

    // The document as posted, and the answers: "ok" notes the transfer, "error" anywhere
    // logs the document (the company id masked) and the answer.
    void serviceBookPost_data()
    {
        QTest::addColumn<QByteArray>("svar");
        QTest::addColumn<bool>("notert");
        QTest::newRow("ok") << QByteArray("ok") << true;
        QTest::newRow("error first") << QByteArray("error: unknown workshop") << false;
        QTest::newRow("error inside") << QByteArray("{\"status\":\"error\"}") << false;
    }
    void serviceBookPost()
    {
        QFETCH(QByteArray, svar);
        QFETCH(bool, notert);
        // The three rows use orders 61 to 63, each inserted once.
        static int neste = 60;
        const int id = ++neste;
        testsupport::HttpsFake dsb;
        dsb.answer("POST", QStringLiteral("/dsb"), FakeResponse::text(200, svar));
        fx->innstill(QStringLiteral("in_digital_service_url = '%1', in_digital_service_vat = "
                                    "'NO123456789', in_digital_service_id = 'FIRMA-4711'")
                         .arg(dsb.url(QStringLiteral("/dsb"))));
        fx->nyOrdre(id, 9, {T("A1;2;361;Dekk \"Sport\" o'neil")});
        // The order already has an internal text, so that the test can tell whether the note is
        // added to it or replaces it.
        fx->sql(QStringLiteral("update ordre set or_fakturanr = 901, or_fakturadato = "
                               "timestamp '2026-12-03 10:00', or_internfritekst = 'Gammel' "
                               "where or_id = %1")
                    .arg(id));
        // The update above went past the data set, which would otherwise still hold the row
        // without number and date.
        fx->om->tblOrdre->refreshRecord();
        // The log is kept between tests; removing it makes the checks below see only what this
        // transfer writes.
        QFile::remove(ErrorLog::fileName());
        // The result is true for all three rows, also when the answer is an error: it tells that
        // an answer came, not that the service accepted the document.
        QVERIFY(PostDigitalServiceBook(false));
        QCOMPARE(dsb.requests.size(), 1);
        const RecordedRequest &r = dsb.requests[0];
        QCOMPARE(r.header("Content-type"), QByteArray("application/json"));
        const Json doc = Json::parse(r.body.toStdString());
        // The names are gathered as they stand in the document, so the check covers their order as
        // well as their presence.
        QStringList medlemmer;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            medlemmer << QString::fromStdString(it.key());
        QCOMPARE(medlemmer.join(QLatin1Char(',')),
                 QStringLiteral("vat,unique_company_id,workshop_email,vin_number,license_plate,"
                                "country_code,km,invoice_number,invoice_date,mobile_number,"
                                "next_date,next_km,brand,model,comment,list"));
        QCOMPARE(str(doc["license_plate"]), T("EK12345"));
        QCOMPARE(str(doc["km"]), T("1000"));
        // Day, month and two digits of the year: 3 December 2026 becomes 031226.
        QCOMPARE(str(doc["invoice_date"]), T("031226"));
        // Here the number keeps its blanks, unlike in the customer call to the till.
        QCOMPARE(str(doc["mobile_number"]), T("912 34 567"));
        QCOMPARE(str(doc["vin_number"]), T(""));
        QCOMPARE(str(doc["comment"]), T("['Takk for handelen']"));
        // The list is a text inside the document, not a JSON array, with single quotes around its
        // names and values. That is why the apostrophe in the description is dropped while the
        // double quotes can stay. The amount 2 is written with a comma and four decimals.
        QCOMPARE(QString::fromStdString(doc["list"].get<std::string>()),
                 T("[{'partnumber':'A1','description':'Dekk \"Sport\" oneil','amount':'2,0000'}]"));
        QVERIFY(r.body.endsWith("]\"}"));

        const QString intern = fx->ordre(id, "or_internfritekst").toString();
        const QString logg = errorLog();
        if (notert) {
            QVERIFY2(intern.startsWith(T("Overført til Digital-Servicebok den ")), qPrintable(intern));
            // The note goes in front of the old text, with a carriage return between them.
            QVERIFY(intern.endsWith(QStringLiteral("\rGammel")));
            QVERIFY(logg.isEmpty());
            // A second transfer asks first; No sends nothing.
            fx->prompt.clear();
            // The argument true lets the function ask when the order is already marked as
            // transferred; the first call passed false and went ahead without a question.
            fx->prompt.answer(Button::No);
            QVERIFY(!PostDigitalServiceBook(true));
            QCOMPARE(fx->prompt.texts().size(), 1);
            QVERIFY(fx->prompt.texts().at(0).startsWith(
                T("Denne ordren er alt markert overført til Digital Servicebok!\r\r")));
            QCOMPARE(dsb.requests.size(), 1);
        } else {
            QCOMPARE(intern, QStringLiteral("Gammel"));
            QVERIFY2(logg.contains(QString::fromUtf8(svar)), qPrintable(logg));
            // The log keeps the document for fault finding, but the company id is replaced by
            // asterisks.
            QVERIFY2(logg.contains(QStringLiteral("\"unique_company_id\":\"*****\"")),
                     qPrintable(logg));
            QVERIFY(!logg.contains(QStringLiteral("FIRMA-4711")));
        }
        QVERIFY(fx->prompt.texts().size() <= 1);
    }

    // No answer at all: logged, the order keeps its free text, the user sees nothing.
    void serviceBookUnreachable()
    {
        // A server of the foreign CA stands in for one that cannot be reached: the connection is
        // refused and no answer comes.
        testsupport::HttpsFake fremmed(testsupport::TestCa::foreign().server());
        fx->innstill(QStringLiteral("in_digital_service_url = '%1', in_digital_service_vat = "
                                    "'NO1', in_digital_service_id = 'FIRMA-4711'")
                         .arg(fremmed.url(QStringLiteral("/dsb"))));
        fx->nyOrdre(80, 9, {QStringLiteral("A1;1;361;Dekk")});
        QFile::remove(ErrorLog::fileName());
        // False here, in contrast to an error answer, because nothing came back from the service.
        QVERIFY(!PostDigitalServiceBook(false));
        QVERIFY(fx->prompt.texts().isEmpty());
        QVERIFY(fx->ordre(80, "or_internfritekst").isNull());
        QVERIFY(errorLog().contains(T("Overføring til Digital-Servicebok feilet! ")));
    }

    // A hand-over with the service book set up reports the sale, after it is locked.
    void handOverReportsToServiceBook()
    {
        testsupport::HttpsFake dsb;
        dsb.answer("POST", QStringLiteral("/dsb"), FakeResponse::text(200, "ok"));
        fx->innstill(QStringLiteral("in_digital_service_url = '%1', in_digital_service_vat = "
                                    "'NO1', in_digital_service_id = 'FIRMA-4711'")
                         .arg(dsb.url(QStringLiteral("/dsb"))));
        // Started at status 2 and with no invoice number, so the number in the report can only
        // come from the hand-over itself.
        fx->nyOrdre(71, 2, {QStringLiteral("A1;1;361;Vinterdekk Nokian")});
        fx->faktura();
        QCOMPARE(fx->ordre(71, "or_status").toInt(), 9);
        QCOMPARE(dsb.requests.size(), 1);
        // The report carries the number given when the sale is locked, so it cannot be built
        // before the registration is done.
        QCOMPARE(str(Json::parse(dsb.requests[0].body.toStdString())["invoice_number"]),
                 fx->ordre(71, "or_fakturanr").toString());
        QVERIFY(fx->ordre(71, "or_internfritekst").toString().startsWith(
            T("Overført til Digital-Servicebok den ")));
    }
};

// Gives the program a Qt application and runs the test class. The moc file has to be included here
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_EksternKasse)
#include "tst_eksternkasse.moc"
