/*
 * Checks how a shop's data module behaves when it is managed from a head office: number counters,
 * connecting, prices, discount agreements, credit, purchasing and program start. A Fixture builds
 * a shop database and a separate head office database, writes the head office settings into the
 * shop and leaves the connection closed. A test then opens it with connect(), or lets the code
 * under test do so. Tests change the head office by running SQL or swapping its PostgreSQL
 * functions, then compare return values, fields, table rows and the texts collected by
 * ScriptedPrompt. An empty prompt list is itself a result: it shows that nothing was put to the
 * user.
 */
#include "centraldatabase.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "foundation/MaindatamoduleSettings.h"
#include "mainwindowhost.h"
#include "ordretestcontext.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdrekunde.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "quiethost.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "foundation/Driftsmodus.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace platform;

namespace {

// Literals with Norwegian letters go through here, because the source bytes are UTF-8 and
// fromLatin1 would turn each such letter into two wrong characters.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The local prices differ from the head office's on purpose: V1 is 250 here but 100 there, so a
// test can tell whose price a line got. FELG at 3040 with 25 % VAT comes to 3800, exactly the
// credit customer 10 has available. Department 100 and cash customer 77 are the values expected in
// the price requests. Customers, articles and terms come before order 20, which refers to them.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14)
  on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kundegruppe (kg_id, kg_navn) values (4, 'Flåte') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak, ku_status) values
  (10, 'Ola Nordmann', 3, 2, 4, 0, 1), (77, 'Kontantkunde', 3, 2, 4, 0, 1);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_prisut, va_prisinn, va_enhet) values
  ('V1', 'Dekk', 5, 0, 250, 120, 'STK'), ('V3', 'Ventil', 5, 0, 10, 2, 'STK'),
  ('FELG', 'Felg', 5, 0, 3040, 0, 'STK');
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_kontant_ku_id = 77,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_sjekk_kreditt = 0, in_oreavrunding = 0,
  in_slette_ordrer = 0;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_ku_kg_id, or_an_id)
  values (20, 2020, 10, 10, 3, 2, 100, localtimestamp, 2, 25, 1, 4, 7);
)";

// What the main data module asks of the running program: centrally managed, Kari signed in.
class TestView : public TMaindatamoduleView
{
public:
    // Can be changed after the fixture is built, since the data module holds a pointer to this
    // object and asks it again at the time of use.
    bool ulmaro = true;
    bool UlmaroStyrt() const override { return ulmaro; }
    int MaksDagerKreditt() const override { return 100000; }
    // Ignores the new value, so MaksDagerKreditt stays at 100000 whatever a test does.
    void SetMaksDagerKreditt(int) override {}
    QString LoginAnNavn() const override { return QStringLiteral("Kari"); }
    void InnstillPosted(const QString &) override {}
};

// The order module in a centrally managed shop, asking the head office itself.
class SentralContext : public testsupport::OrdreTestContext
{
public:
    // Sets the inherited flag once, so an order module opened with this context starts out as
    // centrally managed.
    SentralContext() { ulmaro = true; }
    QString LoginAnNavn() const override { return QStringLiteral("Kari"); }
};

// Storing asks the head office itself; what it shows is kept.
class SentralLagring : public testsupport::OrdreLagringTestContext
{
public:
    // The qualified call runs TOrdreLagringContext's own check, so no answer prepared in the test
    // class between them can take its place. The verdict and the text in melding are passed on
    // unchanged.
    bool SjekkKredittgrense(const QString &avdeling, const QString &bruker,
                            const QString &kundeNr, double belop, int status,
                            QString &melding) override
    {
        return TOrdreLagringContext::SjekkKredittgrense(avdeling, bruker, kundeNr, belop, status,
                                                        melding);
    }
};

// Only the fixed start of the message. The head office's or the server's own text follows it, so
// tests either append the known text or compare with startsWith.
const QString kIkkeVerifisert =
    T("Kredittgrense til  kunde kunne ikke verifiseres! Feilmelding fra server: ");
// Ending used for status 2, an order: it may be stored but not completed as a sale. It begins with
// a full stop because it follows directly after the amount.
const QString kSlutt2 = T(". Du vil få lov til å registrere ordren, men den kan ikke fullføres som "
                          "salg. NB! Ikke lever ut varer eller tjenester før dette er ordnet opp i!");
// Ending used for status 3, a sale, where the same overdraft stops the storing altogether.
const QString kSlutt3 = T(". Salget kan ikke fullføres! NB! Ikke lever ut varer eller tjenester før "
                          "dette er ordnet opp i!");
// Compared as a whole text, so a message that also carried server details or a login name would
// fail the tests.
const QString kKobling = T("Klarte ikke å koble til sentral Ulmaro database! Sjekk i Innstillinger "
                           "under fane Sentralstyring at disse er korrekte.");

} // namespace

// Each test function builds its own Fixture, so counters, settings and credit balances start
// afresh for every data row. The environment is shared by the whole run, and init() clears its
// settings in between.
class tst_Ulmaro : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A shop pointed at a head office of its own, with the chain's sample rows.
    struct Fixture : testsupport::OrdreTestModuler
    {
        // The members are destroyed in reverse order after the destructor body has run, and before
        // the base class that holds the data modules. Whatever in the modules points at these
        // members must therefore be released in the destructor body.
        testsupport::CentralDatabase hk;
        testsupport::ScriptedPrompt prompt;
        TestView view;
        SentralContext ctx;
        SentralLagring lc;
        // The order matters: openMain has to create dm and dbMain before the view can be attached
        // and pointShop can write the head office settings into the shop's database. No connection
        // is made here, which several tests rely on. With ordre set, the order module is opened as
        // well and placed on order 20.
        explicit Fixture(bool ordre = false)
        {
            openMain(T(shopRows));
            dm->View = &view;
            hk.fillSample();
            hk.pointShop(*dm->dbMain);
            if (ordre) {
                // A missing order ends the run through qFatal. A QVERIFY here would only return
                // from the constructor, and the test would carry on with the wrong order.
                openOrdre(&ctx, &lc);
                if (!om->LocateOrder(QStringLiteral("OR_ID"), 20))
                    qFatal("order 20 missing");
            }
        }
        // dm belongs to the base class and outlives view, so the pointer is cleared first. close()
        // then runs while the contexts and the head office database still exist.
        ~Fixture()
        {
            if (dm)
                dm->View = nullptr;
            close();
        }
        void sql(const QString &s) { dm->dbMain->execScript(s); }
        QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
        // ConnectUlmaro reports a failure through the prompt and leaves dbUlmaro closed instead of
        // throwing, so the result has to be read from isOpen(). Without that check a later
        // assertion would fail for a misleading reason.
        void connect()
        {
            dm->ConnectUlmaro();
            if (!dm->dbUlmaro->isOpen())
                qFatal("no head office");
        }
        // Gives the next number to be handed out, not the last one used: after 1, 2 and 3 have
        // been given, the answer is 4.
        int sentralTeller(const QString &navn)
        {
            return hk.connection()
                .scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = :n"),
                        {{QStringLiteral("n"), navn}})
                .toInt();
        }
        // Counts counter rows, not numbers. The sample data has none, so 0 shows that no counter
        // was ever asked for at the head office.
        int sentraleTellere()
        {
            return hk.scalar(QStringLiteral("select count(*) from ledigid")).toInt();
        }
        // The head office's procedure `navn` records the arguments it is called with in
        // the table kall, then answers as before.
        void loggKall(const QString &navn, const QString &signatur, const QString &args,
                      const QString &kolonner)
        {
            // The real function is renamed with the suffix _ekte and a wrapper takes its name, so
            // callers notice nothing. signatur holds the types only, to find the existing
            // function; args holds names and types for the new one. kolonner has to match the real
            // result, since its rows are returned as they are. Use it once per function: a second
            // call would try to rename the wrapper to a name already taken.
            hk.exec(QStringLiteral("create table if not exists kall (id serial, args text);"
                                   "alter function %1(%2) rename to %1_ekte;"
                                   "create function %1(%3) returns table (%4) language plpgsql as "
                                   "$f$ begin insert into kall (args) values (concat_ws('|', %5)); "
                                   "return query select * from %1_ekte(%6); end $f$;")
                        .arg(navn, signatur, args, kolonner, argNavn(args, true),
                             argNavn(args, false)));
        }
        // Takes the first word of each argument: "p_sku text, p_qty double precision" gives
        // "p_sku, p_qty". With tekst set, each name is wrapped so that a null is written as the
        // word null; concat_ws would otherwise skip it and shift the later values. Since the text
        // is split at commas, no type may contain one.
        static QString argNavn(const QString &args, bool tekst)
        {
            QStringList navn;
            for (const QString &a : args.split(QLatin1Char(','))) {
                // Trimming comes first because the pieces after a comma start with a space, and
                // section() would then return an empty name.
                const QString n = a.trimmed().section(QLatin1Char(' '), 0, 0);
                navn << (tekst ? QStringLiteral("coalesce(%1::text, 'null')").arg(n) : n);
            }
            return navn.join(QStringLiteral(", "));
        }
        // Needs the table kall, which loggKall or the test itself creates. Sorting by the serial
        // id gives the calls in the order they were made.
        QStringList kall()
        {
            QStringList r;
            QSqlQuery q = hk.connection().exec(QStringLiteral("select args from kall order by id"));
            while (q.next())
                r << q.value(0).toString();
            return r;
        }
        Query &l() { return *om->qryOrdrelinje; }
        Field &lf(const char *n) { return l().fieldByName(QString::fromLatin1(n)); }
        Field &h(const char *n) { return om->tblOrdre->fieldByName(QString::fromLatin1(n)); }
        // Setting the article runs the order module's own handlers, which fetch the price. The row
        // is posted only if it is still being edited, as post() belongs to an open edit.
        void nyLinje(const QString &va)
        {
            l().append();
            lf("OL_VA_ID").setValue(va);
            if (l().isEditing())
                l().post();
        }
    };

private Q_SLOTS:
    // Runs once, before the first test. The environment has to exist before init() uses it.
    void initTestCase()
    {
        testsupport::useShopTime();
        env = std::make_unique<testsupport::TestEnvironment>();
    }
    // Qt Test calls this before every test function and again for every data row, so settings
    // saved by one row do not reach the next.
    void init() { env->clearSettings(); }

    // ---- counters

    void countersComeFromTheHeadOffice_data()
    {
        QTest::addColumn<QStringList>("navn");
        QTest::addColumn<QString>("sentral");
        QTest::addColumn<QString>("numre");
        // Mind the names: the shop's OR_ORDRENUMMER is served by the central OR_ID, while the
        // shop's own OR_ID is served by MVX_TILBUD_ID in the next row. Mixing them up would give
        // order numbers from the wrong series.
        QTest::newRow("order and purchase-order numbers share one counter")
            << QStringList{"OR_ORDRENUMMER", "BE_ID", "OR_ORDRENUMMER"} << "OR_ID" << "1,2,3";
        QTest::newRow("order ids") << QStringList{"OR_ID", "OR_ID"} << "MVX_TILBUD_ID" << "1,2";
        QTest::newRow("order and purchase-order lines")
            << QStringList{"OL_ID", "BL_ID"} << "MVX_OL_ID" << "1,2";
        QTest::newRow("cash notes and invoices")
            << QStringList{"OR_KONTANTNR", "OR_FAKTURANR"} << "or_fakturanummer2" << "1,2";
        QTest::newRow("internal invoices")
            << QStringList{"OR_INTERNFAKTURANR"} << "or_fakturanummer1" << "1";
        QTest::newRow("customers") << QStringList{"KU_ID"} << "KU_ID_TYPE_1" << "1";
        QTest::newRow("employees") << QStringList{"AN_ID"} << "IKA_ID" << "1";
        QTest::newRow("documents") << QStringList{"DO_ID"} << "D_ID" << "1";
        // The two names do not share a counter, hence 1 and 1 rather than 1 and 2. The counter
        // looked up afterwards is that of IB_ID, which then stands at 2.
        QTest::newRow("payments") << QStringList{"IB_ID", "IL_ID"} << "IB_ID" << "1,1";
        // The fallback rule: a name without a mapping of its own is sent with MVX_ in front, so
        // AB_ID becomes MVX_AB_ID.
        QTest::newRow("any other counter gets the prefix")
            << QStringList{"AB_ID", "AB_ID"} << "MVX_AB_ID" << "1,2";
    }
    void countersComeFromTheHeadOffice()
    {
        QFETCH(QStringList, navn);
        QFETCH(QString, sentral);
        QFETCH(QString, numre);
        Fixture f;
        // Not connected yet: the counter connects itself.
        QVERIFY(!f.dm->dbUlmaro->isOpen());
        // Counted before the calls and compared afterwards, so the test does not depend on how
        // many counters a new shop database already has.
        const int lokale = f.scalar(QStringLiteral("select count(*) from ledigid")).toInt();
        QStringList fikk;
        for (const QString &n : navn)
            fikk << QString::number(f.dm->GetID(n, QStringLiteral("Tekst")));
        QCOMPARE(fikk.join(QLatin1Char(',')), numre);
        QVERIFY(f.dm->dbUlmaro->isOpen());
        // The stored value is the next free number, so the last number given plus one is expected:
        // "1,2,3" means 4.
        QCOMPARE(f.sentralTeller(sentral), numre.split(QLatin1Char(',')).last().toInt() + 1);
        // The shop's own counters are not touched.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ledigid")).toInt(), lokale);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void settlementCounterStaysLocal()
    {
        // OR_OP_ID is the exception under central management. Two calls give 1 and 2 and leave 3
        // in the shop's own ledigid, with neither a connection nor a central counter as a result.
        Fixture f;
        QCOMPARE(f.dm->GetID(QStringLiteral("OR_OP_ID"), T("Oppgjørsnummer")), 1);
        QCOMPARE(f.dm->GetID(QStringLiteral("OR_OP_ID"), T("Oppgjørsnummer")), 2);
        QCOMPARE(
            f.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = 'OR_OP_ID'"))
                .toInt(),
            3);
        QVERIFY(!f.dm->dbUlmaro->isOpen());
        QCOMPARE(f.sentraleTellere(), 0);
    }

    void outsideCentralManagementCountersStayLocal()
    {
        Fixture f;
        // The same counter goes to the head office in the test above. Only the view's answer
        // differs here, which shows that the choice is made at each call to GetID.
        f.view.ulmaro = false;
        QCOMPARE(f.dm->GetID(QStringLiteral("OR_ID"), QStringLiteral("Ordreid")), 1);
        QVERIFY(!f.dm->dbUlmaro->isOpen());
        QCOMPARE(f.sentraleTellere(), 0);
    }

    void headOfficeCountersAreRefused_data()
    {
        // hva is the plural noun the message uses for what the counter numbers. A new refused
        // counter needs both its name and its noun here.
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QString>("hva");
        QTest::newRow("KG_ID") << "KG_ID" << "rabattavtaler";
        QTest::newRow("KT_ID") << "KT_ID" << "kundetyper";
        QTest::newRow("AV_ID") << "AV_ID" << "avdelinger";
        QTest::newRow("BF_ID") << "BF_ID" << "betalingsformer";
        QTest::newRow("BT_ID") << "BT_ID" << "betalingsbetingelser";
        QTest::newRow("LB_ID") << "LB_ID" << "leveringsbetingelser";
        QTest::newRow("LE_ID") << "LE_ID" << T("leverandører");
    }
    void headOfficeCountersAreRefused()
    {
        QFETCH(QString, navn);
        QFETCH(QString, hva);
        Fixture f;
        // Connected beforehand, so that the refusal is known to come from the rule and not from a
        // missing connection.
        f.connect();
        const int lokale = f.scalar(QStringLiteral("select count(*) from ledigid")).toInt();
        QString melding;
        // If nothing is thrown, melding stays empty and the comparison below fails. Comparing the
        // whole text also catches a wrong noun.
        try {
            f.dm->GetID(navn, QStringLiteral("Tekst"));
        } catch (const Error &e) {
            melding = e.message();
        }
        QCOMPARE(melding, T("Du har ikke lov til å opprette %1 i Molvex. Det må skje på "
                            "hovedkontor.")
                              .arg(hva));
        QCOMPARE(f.sentraleTellere(), 0);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ledigid")).toInt(), lokale);
    }

    void refusalNeedsNoConnection()
    {
        // Unlike the test above, the fixture is not connected, so a connection attempt before the
        // refusal would show as an open dbUlmaro.
        Fixture f;
        // Nothing is asked of the head office, so not even a connection is made.
        QVERIFY_THROWS_EXCEPTION(Error, f.dm->GetID(QStringLiteral("KG_ID")));
        QVERIFY(!f.dm->dbUlmaro->isOpen());
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void zeroAnswersRaiseAfterThreeCalls()
    {
        Fixture f;
        // The replacement keeps the argument and result columns of the real function, as
        // PostgreSQL does not let "create or replace" change the result type. It records each name
        // and answers 0, which GetID must not pass on as a number.
        f.hk.exec(QStringLiteral(
            "create table kall (id serial, args text);"
            "create or replace function GetID(p_attributt text) returns table "
            "(LI_NesteLedigeID int) language plpgsql as $f$ begin insert into kall (args) "
            "values (p_attributt); return query select 0; end $f$;"));
        QString melding;
        try {
            f.dm->GetID(QStringLiteral("OL_ID"));
        } catch (const Error &e) {
            melding = e.message();
        }
        // The message names the counter as the caller wrote it, OL_ID, while the recorded calls
        // carry the head office's name, MVX_OL_ID. Three identical entries show that the same
        // question is repeated and then given up.
        QCOMPARE(melding, T("Hovedkontoret ga ikke noe nytt nummer for OL_ID. Prøv igjen, eller ta "
                            "kontakt med hovedkontor."));
        QCOMPARE(f.kall(), (QStringList{"MVX_OL_ID", "MVX_OL_ID", "MVX_OL_ID"}));
    }

    void unreachableHeadOfficeGivesNoNumber()
    {
        Fixture f;
        // Points the shop at a database that does not exist. GetID must both show the connection
        // message, exactly once, and throw, so that no caller goes on without a number.
        f.sql(QStringLiteral("update innstill set in_sentral_database = 'finnes_ikke_hk'"));
        QVERIFY_THROWS_EXCEPTION(Error, f.dm->GetID(QStringLiteral("OL_ID")));
        QCOMPARE(f.prompt.texts(), QStringList{kKobling});
    }

    // ---- the connection

    void emptySettingsLeaveItClosedSilently_data()
    {
        QTest::addColumn<QString>("kolonne");
        QTest::newRow("no database") << "in_sentral_database";
        QTest::newRow("no server") << "in_sentral_server";
    }
    void emptySettingsLeaveItClosedSilently()
    {
        QFETCH(QString, kolonne);
        Fixture f;
        // Connected first, so the test also shows that ConnectUlmaro closes an open connection
        // when the settings have been emptied. The value written is two spaces: blank text counts
        // as empty too.
        f.connect();
        f.sql(QStringLiteral("update innstill set %1 = '  '").arg(kolonne));
        f.dm->ConnectUlmaro();
        QVERIFY(!f.dm->dbUlmaro->isOpen());
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void loginWithPasswordFromTheCredentialStore()
    {
        Fixture f;
        // Roles are shared by the whole PostgreSQL server, not tied to one database. The process
        // id keeps test runs going on at the same time from dropping each other's role.
        const QString rolle = QStringLiteral("hk_butikk_%1").arg(QCoreApplication::applicationPid());
        auto admin = testsupport::TestDatabase::admin(QStringLiteral("hk-role"));
        admin->execScript(QStringLiteral("drop role if exists %1; create role %1 login password "
                                         "'Riktig-passord-1'")
                              .arg(rolle));
        // Declared after f and admin, so it is destroyed before them and can still use both, also
        // when an assertion returns early. The catch is needed because an exception leaving a
        // destructor would end the program.
        struct Drop
        {
            Fixture &f;
            Connection &a;
            QString r;
            ~Drop()
            {
                f.dm->dbUlmaro->close();
                try {
                    a.execScript(QStringLiteral("drop role if exists %1").arg(r));
                } catch (...) {
                }
            }
        } drop{f, *admin, rolle};
        // Stores the password encrypted under the name IN_SENTRAL_PASSORD, the form in which the
        // data module expects to find it. Server and database stay as pointShop set them.
        auto passord = [&](const QString &p) {
            f.dm->dbMain->exec(QStringLiteral("update innstill set in_sentral_bruker = :b, "
                                              "in_sentral_passord = :p"),
                               {{QStringLiteral("b"), rolle},
                                {QStringLiteral("p"),
                                 Credentials::Encrypt(QStringLiteral("IN_SENTRAL_PASSORD"), p)}});
        };
        passord(QStringLiteral("feil"));
        f.dm->ConnectUlmaro();
        QVERIFY(!f.dm->dbUlmaro->isOpen());
        QCOMPARE(f.prompt.texts(), QStringList{kKobling});
        // The message names neither the login nor the password.
        QVERIFY(!f.prompt.texts().first().contains(rolle));
        // Drops the message from the failed attempt, so the last check speaks for the second
        // attempt alone.
        f.prompt.clear();
        passord(QStringLiteral("Riktig-passord-1"));
        f.dm->ConnectUlmaro();
        QVERIFY(f.dm->dbUlmaro->isOpen());
        // Shows that the session belongs to the new role and not to the login that pointShop had
        // set up.
        QCOMPARE(f.dm->dbUlmaro->scalar(QStringLiteral("select session_user")).toString(), rolle);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // ---- prices

    void priceRequestArguments_data()
    {
        // sendt is department, user, customer, agreement, article and quantity, joined with a bar.
        // Customer 0 or empty becomes cash customer 77, agreement -1 or 0 becomes the standard
        // agreement 1, and an empty quantity becomes 1. The comma in 2,5 is sent as the number
        // 2.5. Text that is not a whole number, such as 10.5 or x, goes as null rather than being
        // rounded or replaced by a default.
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<QString>("avtale");
        QTest::addColumn<QString>("antall");
        QTest::addColumn<QString>("sendt");
        QTest::newRow("cash customer and the standard agreement")
            << "0" << "-1" << "" << "100|Kari|77|1|V1|1";
        QTest::newRow("empty customer and agreement 0, a quantity with a comma")
            << "" << "0" << "2,5" << "100|Kari|77|1|V1|2.5";
        QTest::newRow("the customer's own agreement") << "10" << "4" << "3" << "100|Kari|10|4|V1|3";
        QTest::newRow("a number that is not whole goes as null")
            << "10.5" << "x" << "1" << "100|Kari|null|null|V1|1";
    }
    void priceRequestArguments()
    {
        QFETCH(QString, kunde);
        QFETCH(QString, avtale);
        QFETCH(QString, antall);
        QFETCH(QString, sendt);
        Fixture f;
        f.connect();
        // The argument order decides the order in the recorded text, so it has to agree with the
        // sendt column of the data.
        f.loggKall(QStringLiteral("mvx_PriceInfoGet"),
                   QStringLiteral("int, text, int, int, text, double precision"),
                   QStringLiteral("p_departmentid int, p_userid text, p_customerid int, "
                                  "p_customeragreementid int, p_sku text, p_qty double precision"),
                   QStringLiteral("Status text, ErrorMessage text, PriceBeforeDiscountExclVat "
                                  "double precision, DiscountPercentage double precision, "
                                  "AverageCostprice double precision"));
        // The result is not used, as only what reached the head office matters here.
        f.dm->FinnKundePris(QStringLiteral("100"), QStringLiteral("Kari"), kunde, avtale,
                            QStringLiteral("V1"), antall);
        QCOMPARE(f.kall(), QStringList{sendt});
    }

    // A line takes the head office's price; one the head office does not price gets 0 for
    // price, discount and cost, never the article's before it.
    void linePricedByTheHeadOffice_data()
    {
        // vist holds the messages expected once repeats are removed. An empty answer is the one
        // case in which the line becomes 0 without any message.
        QTest::addColumn<QString>("sak");
        QTest::addColumn<QStringList>("vist");
        QTest::newRow("the head office does not know the article")
            << "ukjent" << QStringList{"Ukjent varenummer V3"};
        QTest::newRow("the call fails") << "feiler" << QStringList{"Pristjenesten er nede"};
        QTest::newRow("an empty answer") << "tom" << QStringList{};
    }
    void linePricedByTheHeadOffice()
    {
        QFETCH(QString, sak);
        QFETCH(QStringList, vist);
        Fixture f(true);
        f.connect();
        // The first line shows the normal case: 100, 15 % and 60 from the head office instead of
        // the shop's own price 250 and cost 120. It also leaves a priced article behind, whose
        // values must not turn up on the next line.
        f.nyLinje(QStringLiteral("V1"));
        QCOMPARE(f.lf("OL_PRIS").asFloat(), 100.0);
        QCOMPARE(f.lf("OL_RABATTPROSENT").asFloat(), 15.0);
        QCOMPARE(f.lf("OL_KOSTPRIS").asFloat(), 60.0);
        QVERIFY(f.prompt.texts().isEmpty());
        // "ukjent" needs no preparation, since the sample data does not price V3. The other two
        // cases swap the function after V1 has been priced. For "tom" the condition "where false"
        // keeps the columns but returns no row, and the value 1 in each column would give itself
        // away if it were used.
        if (sak == QLatin1String("feiler"))
            f.hk.exec(QStringLiteral(
                "drop function mvx_PriceInfoGet; create function mvx_PriceInfoGet(int, text, "
                "int, int, text, double precision) returns table (Status text, ErrorMessage text, "
                "PriceBeforeDiscountExclVat double precision, DiscountPercentage double "
                "precision, AverageCostprice double precision) language plpgsql as $f$ begin "
                "raise exception 'Pristjenesten er nede'; end $f$;"));
        else if (sak == QLatin1String("tom"))
            f.hk.exec(QStringLiteral(
                "drop function mvx_PriceInfoGet; create function mvx_PriceInfoGet(int, text, "
                "int, int, text, double precision) returns table (Status text, ErrorMessage text, "
                "PriceBeforeDiscountExclVat double precision, DiscountPercentage double "
                "precision, AverageCostprice double precision) language sql as $f$ select "
                "null::text, null::text, 1::float8, 1::float8, 1::float8 where false $f$;"));
        // V3 has price 10 and cost 2 in the shop, so a 0 below can come neither from the shop's
        // article nor from the V1 line.
        f.nyLinje(QStringLiteral("V3"));
        QCOMPARE(f.lf("OL_VA_ID").asString(), QStringLiteral("V3"));
        QCOMPARE(f.lf("OL_PRIS").asFloat(), 0.0);
        QCOMPARE(f.lf("OL_RABATTPROSENT").asFloat(), 0.0);
        QCOMPARE(f.lf("OL_KOSTPRIS").asFloat(), 0.0);
        // The new line is priced when its article is set and again as it is completed, so
        // the head office's message may come with each request.
        QStringList vistNaa = f.prompt.texts();
        vistNaa.removeDuplicates();
        QCOMPARE(vistNaa, vist);
        // The price table must be left without rows too, or a later reader could pick up the price
        // of the article before.
        QVERIFY(f.dm->tblVarePris->isEmpty());
    }

    // ---- agreements

    void agreementsOfOneCustomer_data()
    {
        // avtaler is written as id, name, payment terms and delivery terms, with a comma between
        // agreements: "4 Flåte 3 2" has payment terms 3 and delivery terms 2. The 0s after
        // Standard stand for empty fields, which the test checks separately. Both "null" and an
        // empty customer give the standard agreement alone.
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<QString>("avtaler");
        QTest::newRow("customer 10") << "10" << T("1 Standard 0 0,4 Flåte 3 2");
        QTest::newRow("a new customer") << "null" << T("1 Standard 0 0");
        QTest::newRow("no customer: the cash customer") << "" << T("1 Standard 0 0");
    }
    void agreementsOfOneCustomer()
    {
        QFETCH(QString, kunde);
        QFETCH(QString, avtaler);
        Fixture f;
        f.connect();
        // Another customer's agreements first: they must not stay behind.
        QVERIFY(f.dm->FinnKundeAvtaler(QStringLiteral("100"), QStringLiteral("Kari"),
                                       QStringLiteral("11")));
        // Two rows have to be there first. Otherwise the expected single row for a new customer
        // would not show that the list had been emptied.
        QCOMPARE(f.dm->tblRabattavtaler->rowCount(), 2);
        QVERIFY(f.dm->FinnKundeAvtaler(QStringLiteral("100"), QStringLiteral("Kari"), kunde));
        MemoryTable &t = *f.dm->tblRabattavtaler;
        // Read before the loop moves the cursor: after filling, the table must stand on its first
        // row.
        QCOMPARE(t.recNo(), 0);
        QStringList rader;
        for (t.first(); !t.eof(); t.next())
            rader << QStringList{t.fieldByName(QStringLiteral("KG_ID")).asString(),
                                 t.fieldByName(QStringLiteral("KG_NAVN")).asString(),
                                 QString::number(t.fieldByName(QStringLiteral("KG_BT_ID")).asInteger()),
                                 QString::number(t.fieldByName(QStringLiteral("KG_LB_ID")).asInteger())}
                         .join(QLatin1Char(' '));
        QCOMPARE(rader.join(QLatin1Char(',')), avtaler);
        t.first();
        // asInteger gives 0 for an empty field, so the text compared above cannot tell null from
        // 0. This check does.
        QVERIFY(t.fieldByName(QStringLiteral("KG_BT_ID")).isNull());
    }

    void failedAgreementCallEmptiesTheList()
    {
        Fixture f;
        f.connect();
        // Fills the list first, so that finding it empty after the failed call means something.
        QVERIFY(f.dm->FinnKundeAvtaler(QStringLiteral("100"), QStringLiteral("Kari"),
                                       QStringLiteral("10")));
        f.hk.exec(QStringLiteral("drop function mvx_CustomerAgreementList"));
        QVERIFY(!f.dm->FinnKundeAvtaler(QStringLiteral("100"), QStringLiteral("Kari"),
                                        QStringLiteral("10")));
        QVERIFY(f.dm->tblRabattavtaler->isEmpty());
        QCOMPARE(f.prompt.texts().size(), 1);
        // The name is in lower case because PostgreSQL folds unquoted names, and that is how its
        // error text shows it.
        QVERIFY(f.prompt.texts().first().contains(QStringLiteral("mvx_customeragreementlist")));
    }

    void customerWindowOffersTheHeadOfficesAgreements()
    {
        Fixture f;
        f.connect();
        TKundeDataModule kunde;
        // The windows reach the customer module through this global pointer. It has to be set
        // before the window is created and cleared before kunde goes out of scope.
        KundeDataModule = &kunde;
        testsupport::RecordingLauncher launcher;
        testsupport::QuietHost host;
        host.central = true;
        setGenericHost(&host);
        // Destroyed before host, launcher and kunde, as it is declared after them. The window is
        // therefore deleted while the objects it uses still exist, also when a check fails
        // halfway.
        struct Opprydding
        {
            ~Opprydding()
            {
                delete frmKunde;
                setGenericHost(nullptr);
                KundeDataModule = nullptr;
            }
        } opprydding;
        auto *w = new TfrmKunde();
        // The global pointer is also what the cleanup deletes, so it is set at once, before
        // anything can return early.
        frmKunde = w;
        w->resize(1200, 800);
        w->show();
        kunde.LocateKunde(QStringLiteral("10"));
        auto *kg = w->findChild<QComboBox *>(QStringLiteral("dblcKundegr"));
        QVERIFY(kg);
        // A mouse press opens the list the way a user does, so whatever the window does on opening
        // takes place before the entries are read. The popup is closed again so that it does not
        // stay open during the checks.
        QTest::mousePress(kg, Qt::LeftButton);
        kg->hidePopup();
        QStringList valg;
        for (int i = 0; i < kg->count(); ++i)
            valg << kg->itemData(i).toString() + QLatin1Char(' ') + kg->itemText(i);
        QCOMPARE(valg, (QStringList{QStringLiteral("1 Standard"), T("4 Flåte")}));
        // Customer 10 has agreement 4 in the shop's database, so refilling the list must not lose
        // the selected entry.
        QCOMPARE(kg->currentText(), T("Flåte"));
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void orderPanelOffersTheHeadOfficesAgreements()
    {
        Fixture f(true);
        f.connect();
        TKundeDataModule kunde;
        KundeDataModule = &kunde;
        struct Opprydding
        {
            ~Opprydding() { KundeDataModule = nullptr; }
        } opprydding;
        QWidget host;
        host.resize(620, 360);
        auto *panel = new TfrmOrdrekunde;
        panel->Show(&host);
        host.show();
        // The panel has two boxes for agreements, one of them for this order alone. Both must
        // offer the same list and keep the current choice after it has been opened.
        for (const char *navn : {"dblcRabattAvtaleDenneOrdre", "dblcRabattAvtale"}) {
            auto *kg = panel->findChild<QComboBox *>(QString::fromLatin1(navn));
            QVERIFY(kg);
            kg->showPopup();
            kg->hidePopup();
            QStringList valg;
            for (int i = 0; i < kg->count(); ++i)
                valg << kg->itemData(i).toString() + QLatin1Char(' ') + kg->itemText(i);
            QCOMPARE(valg, (QStringList{QStringLiteral("1 Standard"), T("4 Flåte")}));
            QCOMPARE(kg->currentText(), T("Flåte"));
        }
        // Shows that the boxes read the list fetched from the head office and not the shop's own
        // kundegruppe table. The cast is there because QCOMPARE needs both sides to have the same
        // type.
        QCOMPARE(kunde.dsKundegruppe->dataset(), static_cast<Dataset *>(f.dm->tblRabattavtaler));
        QVERIFY(f.prompt.texts().isEmpty());
        // Deleted by hand while host, the customer module and the order module are still alive.
        delete panel;
    }

    void agreementProductList()
    {
        Fixture f;
        f.connect();
        Query &q = *f.dm->qryCustAgreeProduct;
        f.dm->GetCustAgreeProductList(100, 4, QStringLiteral("Kari"));
        QVERIFY(q.isActive());
        // The article is V1 but is asked for as v1, so the lookup must ignore case.
        QVERIFY(f.dm->AvtaleproduktHarVare(QStringLiteral("v1")));
        QVERIFY(!f.dm->AvtaleproduktHarVare(QStringLiteral("V3")));
        // An agreement without articles, and calls the head office is not asked for.
        f.dm->GetCustAgreeProductList(100, 1, QStringLiteral("Kari"));
        QVERIFY(!q.isActive());
        // Each set has one value missing: the department, the agreement or the user.
        for (const auto &[dep, agr, uid] :
             {std::tuple{0, 4, "Kari"}, std::tuple{100, 0, "Kari"}, std::tuple{100, 4, ""}}) {
            // Loads a valid list before each incomplete call. The inactive query afterwards is
            // then the work of that call and not left over from the one before.
            f.dm->GetCustAgreeProductList(100, 4, QStringLiteral("Kari"));
            f.dm->GetCustAgreeProductList(dep, agr, QString::fromLatin1(uid));
            QVERIFY(!q.isActive());
            QVERIFY(!f.dm->AvtaleproduktHarVare(QStringLiteral("V1")));
        }
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // ---- credit

    void creditLimit_data()
    {
        // Customer 10 has a limit of 5000 with 3800 available, so 3800.00 passes and 3800.01 does
        // not. The status changes only the ending of the message, not the verdict. Note the fourth
        // row: when the head office answers that it has no credit line for the customer, the check
        // returns true and still fills in the message, so callers cannot take a non-empty text as
        // a refusal.
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<double>("belop");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("melding");
        QTest::newRow("the whole available amount passes") << "10" << 3800.00 << 2 << true << "";
        QTest::newRow("one øre more warns on an order")
            << "10" << 3800.01 << 2 << false
            << T("Kunden har kr. 5000 i kredittgrense. Tilgjengelig saldo av denne er kr. 3800") +
                   kSlutt2;
        QTest::newRow("one øre more stops a sale")
            << "10" << 3800.01 << 3 << false
            << T("Kunden har kr. 5000 i kredittgrense. Tilgjengelig saldo av denne er kr. 3800") +
                   kSlutt3;
        QTest::newRow("a head office that says no passes with its text")
            << "11" << 10.0 << 3 << true << kIkkeVerifisert + T("Kunden 11 har ingen kredittramme");
        QTest::newRow("no customer") << "0" << 10.0 << 3 << false
                                     << T("Ugyldig kundenummer for kredittsjekk!");
    }
    void creditLimit()
    {
        QFETCH(QString, kunde);
        QFETCH(double, belop);
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(QString, melding);
        Fixture f;
        f.connect();
        // Starts with an old text, so the row that expects an empty message shows that the check
        // clears it.
        QString fikk = QStringLiteral("gammel");
        QCOMPARE(f.dm->SjekkKredittgrense(QStringLiteral("100"), QStringLiteral("Kari"), kunde,
                                          belop, status, fikk),
                 ok);
        QCOMPARE(fikk, melding);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void unreachableHeadOfficeFailsTheCheck()
    {
        Fixture f;
        f.connect();
        // The head office ends the session.
        f.hk.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where "
                                 "datname = current_database() and pid <> pg_backend_pid()"));
        QString melding;
        QVERIFY(!f.dm->SjekkKredittgrense(QStringLiteral("100"), QStringLiteral("Kari"),
                                          QStringLiteral("10"), 1, 3, melding));
        // The server's own wording varies, so the test asks only that some text follows the fixed
        // start. In contrast to a head office that answers no, one that cannot be reached makes
        // the check return false.
        QVERIFY2(melding.startsWith(kIkkeVerifisert) && melding.size() > kIkkeVerifisert.size(),
                 qPrintable(melding));
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // Storing an order on credit asks the head office.
    void storingChecksTheCredit_data()
    {
        // saldo is the balance at the head office. With a limit of 5000, 1200 leaves 3800, just
        // enough for the order; 1200.01 leaves 3799.99 and is too little. The value "borte" means
        // that the connection is closed instead. vist starts with the kind of message, and the
        // text it must contain comes after the first space.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<bool>("lagret");
        QTest::addColumn<QString>("vist");
        QTest::newRow("within the limit") << 2 << "1200" << true << "";
        QTest::newRow("over the limit, an order is stored with a warning")
            << 2 << "1200.01" << true << "advarsel: " + kSlutt2;
        QTest::newRow("over the limit, a sale is not stored")
            << 3 << "1200.01" << false << "feil: " + kSlutt3;
        QTest::newRow("the head office cannot be asked, a sale is not stored")
            << 3 << "borte" << false << "feil: " + kIkkeVerifisert;
    }
    void storingChecksTheCredit()
    {
        QFETCH(int, status);
        QFETCH(QString, saldo);
        QFETCH(bool, lagret);
        QFETCH(QString, vist);
        Fixture f;
        // One rim at 3040 before VAT: 3800.00 to pay, the whole of what is available.
        f.sql(QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, "
                             "ol_bestilt, ol_pris, ol_linjenr, ol_mvakode) values (201, 20, 'FELG', "
                             "1, 1, 3040, 1, 1)"));
        // Opened here and not by the Fixture, because the order line has to be in the database
        // before the order module reads the order.
        f.openOrdre(&f.ctx, &f.lc);
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 20));
        f.connect();
        if (saldo == QLatin1String("borte"))
            f.dm->dbUlmaro->close();
        else
            f.hk.exec(QStringLiteral("update mvx_kundesaldo set balance = %1").arg(saldo));
        f.om->tblOrdre->edit();
        f.h("OR_STATUS").setValue(status);
        // Serves as a marker: if it is found in the database afterwards, the order was really
        // stored.
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Lagret"));
        bool avbrutt = false;
        // A refused storing leaves post() as SilentAbort, whose message has already been given.
        // Other exceptions are not caught and fail the test.
        try {
            f.om->tblOrdre->post();
        } catch (const SilentAbort &) {
            avbrutt = true;
        }
        // 3040 plus 25 % VAT. The sum has to be right in the refused cases too, since it is the
        // amount the credit check is asked about.
        QCOMPARE(f.h("OR_SUM_INKL_MVA").asFloat(), 3800.0);
        QCOMPARE(!avbrutt, lagret);
        // Reads the row from the database, as the dataset may still hold the edited value after a
        // refusal. coalesce turns a missing reference into empty text for the comparison.
        QCOMPARE(f.scalar(QStringLiteral("select coalesce(or_kunderef, '') from ordre where "
                                         "or_id = 20"))
                         .toString() == QLatin1String("Lagret"),
                 lagret);
        QCOMPARE(f.lc.kredittsjekk.size(), vist.isEmpty() ? 0 : 1);
        // Splits vist at its first space: "advarsel: " must come first, while the rest may stand
        // anywhere after it, because the limit and the balance are written in between.
        if (!vist.isEmpty())
            QVERIFY2(f.lc.kredittsjekk.first().startsWith(vist.left(vist.indexOf(QLatin1Char(' ')) + 1)) &&
                         f.lc.kredittsjekk.first().contains(vist.mid(vist.indexOf(QLatin1Char(' ')) + 1)),
                     qPrintable(f.lc.kredittsjekk.first()));
        // The check's message is shown once, by storing.
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void availableCredit_data()
    {
        // dato is what the caller's variable should hold afterwards. With no open invoice it keeps
        // the date it had before the call.
        QTest::addColumn<QString>("eldste");
        QTest::addColumn<QDateTime>("dato");
        const QDateTime kaller(QDate(2026, 1, 2), QTime(0, 0));
        QTest::newRow("no open invoice keeps the caller's date") << "null" << kaller;
        QTest::newRow("the oldest open invoice")
            << "'2026-03-04'" << QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    }
    void availableCredit()
    {
        QFETCH(QString, eldste);
        QFETCH(QDateTime, dato);
        Fixture f;
        f.connect();
        f.hk.exec(QStringLiteral("update mvx_kundesaldo set oldestopeninvoice = %1").arg(eldste));
        // A value the head office does not return, so an untouched balance can be told from one
        // that was filled in.
        double saldo = -1;
        QDateTime d(QDate(2026, 1, 2), QTime(0, 0));
        // The return value is the available credit, 3500, and saldo gets the balance, 1500;
        // together they make up the limit of 5000.
        QCOMPARE(f.dm->SjekkTilgjengeligKreditt(QStringLiteral("100"), QStringLiteral("Kari"),
                                                QStringLiteral("10"), saldo, d),
                 3500.0);
        QCOMPARE(saldo, 1500.0);
        QCOMPARE(d, dato);
        // A customer the head office does not know leaves both as they were.
        double saldo2 = -1;
        // Left null, so that any date written for an unknown customer would show.
        QDateTime d2;
        QCOMPARE(f.dm->SjekkTilgjengeligKreditt(QStringLiteral("100"), QStringLiteral("Kari"),
                                                QStringLiteral("11"), saldo2, d2),
                 0.0);
        QCOMPARE(saldo2, -1.0);
        QVERIFY(d2.isNull());
    }

    // The credit-limit raise of the customer panel, as the panel calls it.
    void creditLimitRaise()
    {
        Fixture f;
        f.connect();
        // Calls the head office's function directly on the shop's connection and returns the first
        // column of its answer, or an empty string if there is no row.
        auto heve = [&](int kunde, int grense) {
            QSqlQuery q = f.dm->dbUlmaro->exec(
                QStringLiteral("select * from mvx_creditlimitupdate(:avd, :bruker, :kunde, "
                               ":grense::int, :kilde, :kommentar)"),
                {{QStringLiteral("avd"), 100},
                 {QStringLiteral("bruker"), QStringLiteral("kari")},
                 {QStringLiteral("kunde"), kunde},
                 {QStringLiteral("grense"), grense},
                 {QStringLiteral("kilde"), QStringLiteral("Bisnode")},
                 {QStringLiteral("kommentar"), T("Kari har kredittsjekket med org.nr: 1")}});
            return q.next() ? q.value(0).toString() : QString();
        };
        // The second call asks for less than the first and is still answered with OK, but the
        // limit remains 8000 in the check below. OK therefore does not mean that the requested
        // amount was stored.
        QCOMPARE(heve(10, 8000), QStringLiteral("OK"));
        QCOMPARE(heve(10, 6000), QStringLiteral("OK"));
        QCOMPARE(heve(12, 2500), QStringLiteral("OK"));
        QCOMPARE(f.hk.scalar(QStringLiteral("select string_agg(customerid || ':' || creditlimit, "
                                            "',' order by customerid) from mvx_kundesaldo"))
                     .toString(),
                 QStringLiteral("10:8000,12:2500"));
    }

    // ---- purchasing

    void purchaseChecks()
    {
        Fixture f;
        f.connect();
        f.hk.exec(T("insert into mvx_innkjopssvar values (55, 'Kan leveres fra Bergen');"
                    "insert into ordrelinje values (9, 2.5), (10, null);"));
        QCOMPARE(f.dm->SjekkOmKanLeveresInternt(QStringLiteral("100"), QStringLiteral("Kari"),
                                                QStringLiteral("55")),
                 QStringLiteral("Kan leveres fra Bergen"));
        QCOMPARE(f.dm->SjekkOmKanLeveresInternt(QStringLiteral("100"), QStringLiteral("Kari"),
                                                QStringLiteral("56")),
                 QString());
        // A quantity that is null and a line that does not exist both come back as 0, so the
        // caller cannot tell the two apart.
        QCOMPARE(f.dm->GetDeliveredUlmaro(9), 2.5);
        QCOMPARE(f.dm->GetDeliveredUlmaro(10), 0.0);
        QCOMPARE(f.dm->GetDeliveredUlmaro(11), 0.0);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // ---- the start-up (the only case with the main window)

    void startupShowsAFailedConnectionOnce()
    {
        Fixture f;
        const QString rolle = QStringLiteral("hk_start_%1").arg(QCoreApplication::applicationPid());
        auto admin = testsupport::TestDatabase::admin(QStringLiteral("hk-start-role"));
        admin->execScript(
            QStringLiteral("drop role if exists %1; create role %1 login password 'x-1'").arg(rolle));
        // The login exists but the stored password does not match it, so the connection fails at
        // the login during start-up.
        f.dm->dbMain->exec(QStringLiteral("update innstill set in_sentral_bruker = :b, "
                                          "in_sentral_passord = :p, in_dbversion = 408, "
                                          "in_landkode = 'NO', in_bildesti = null"),
                           {{QStringLiteral("b"), rolle},
                            {QStringLiteral("p"), Credentials::Encrypt(
                                                      QStringLiteral("IN_SENTRAL_PASSORD"),
                                                      QStringLiteral("galt"))}});
        // Takes away the fixture's view, whose fixed answer says that the shop is centrally
        // managed. The answer has to come from the start-up itself here.
        f.dm->View = nullptr;
        TKundeDataModule kunde;
        KundeDataModule = &kunde;
        testsupport::RecordingLauncher launcher;
        auto main = testsupport::startMainWindow(1280, 900);
        // Both states are read while the window is running and are checked only after everything
        // has been taken down. An assertion that fails returns at once and would otherwise skip
        // the cleanup.
        const bool styrt = Driftsmodus().UlmaroStyrt;
        const bool apen = f.dm->dbUlmaro->isOpen();
        testsupport::stopMainWindow(main);
        // Cleared after the window has stopped using it and before kunde is destroyed.
        KundeDataModule = nullptr;
        try {
            admin->execScript(QStringLiteral("drop role if exists %1").arg(rolle));
        } catch (...) {
        }
        // Counts this text alone, so other messages during start-up do no harm, but a second
        // attempt that repeated it would fail the test.
        QCOMPARE(f.prompt.texts().count(kKobling), 1);
        QVERIFY(!apen);
        // Without the head office the shop is not centrally managed.
        QVERIFY(!styrt);
    }
};

// Creates the QApplication that the window tests need. The moc file is included below because the
// class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_Ulmaro)
#include "tst_ulmaro.moc"
