/*
 * Runs the daily chain synchronisation and the price file export against a test database in which
 * the schema kjede plays the master. Each test builds its own Fixture, which loads the SQL script,
 * calls the data module and then compares rows, counters, prompts or file bytes with literal
 * expectations. The settings in Driftsmodus decide whether a call takes the shop's or the master's
 * steps; they outlive a test, so init() sets them back before the next one. Most expected values
 * follow from the rows in kKjede, so changing a row there means tracing the tests that read it.
 */
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "shared/ErrorLog.h"
#include "ordretestcontext.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A shop of the chain and its master, the schema "kjede" with the shop's tables and the
// master's discount groups.
const char *kKjede = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_stdaccountsalesvat = '3000';
delete from rabattmatrise;
delete from varepris_kundegruppe;
delete from prosjekt;
delete from kundegruppe;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14)
  on conflict (bt_id) do update set bt_navn = excluded.bt_navn;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes')
  on conflict (lb_id) do update set lb_navn = excluded.lb_navn;
insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id, vg_va_avgift_id) values
  (10, 'Dekk', null, 'MILJO'), (11, 'Vinterdekk', 10, null), (12, 'Sommerdekk', 10, 'EGEN');
insert into vare (va_id, va_navn, va_vg_id, va_prisut) values ('D1', 'DEKK 1', 10, 1000),
  ('D2', 'DEKK 2', 11, 1200);
insert into kundegruppe (kg_id, kg_navn, kg_bt_id, kg_lb_id) values (3, 'Vanlig', 1, 1),
  (5, 'Kjede A', 1, 1);
insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (3, 10, 7), (5, 10, 99),
  (5, 11, 50);
insert into varepris_kundegruppe (vpkg_va_id, vpkg_kg_id, vpkg_pris) values ('D1', 5, 111),
  ('D1', 3, 222);
insert into prosjekt (pr_id, pr_beskrivelse) values (1, 'Lokalt prosjekt');
insert into poststed (po_id, po_navn) values ('3901', 'Porsgrunn gammel')
  on conflict (po_id) do update set po_navn = excluded.po_navn;
insert into kunde (ku_id, ku_navn, ku_kg_id) values (8000200, 'Gammelt navn', 3);

create schema kjede;
create table kjede.betalingsbetingelse (like public.betalingsbetingelse including all);
create table kjede.leveringsbetingelse (like public.leveringsbetingelse including all);
create table kjede.kundegruppe (like public.kundegruppe including all);
create table kjede.varegruppe (like public.varegruppe including all);
create table kjede.prosjekt (like public.prosjekt including all);
create table kjede.kunde (like public.kunde including all);
create table kjede.poststed (like public.poststed including all);
create table kjede.rabattgruppe (like public.rabattgruppe including all);
create table kjede.rabattgruppe_varegruppe (like public.rabattgruppe_varegruppe including all);
create table kjede.rabattgruppe_vare (like public.rabattgruppe_vare including all);
insert into kjede.rabattgruppe values (1, 'Kjede A'), (2, 'Kjede B');
insert into kjede.rabattgruppe_varegruppe values (1, 10, 20), (1, 11, 25), (1, 99, 30), (2, 10, 5);
insert into kjede.rabattgruppe_vare values (1, 'D1', 800), (1, 'UKJENT', 1), (2, 'D2', 900);
insert into kjede.varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (10, 'Dekk sentral', null),
  (13, 'Felg', 10), (9995, 'Intern', null);
insert into kjede.prosjekt (pr_id, pr_beskrivelse) values (1, 'Sentralt'), (7, 'Kampanje'),
  (40, 'Vinter');
insert into kjede.betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (9, '14 dager', 14);
insert into kjede.leveringsbetingelse (lb_id, lb_navn) values (8, 'Hentes');
insert into kjede.kundegruppe (kg_id, kg_navn, kg_bt_id, kg_lb_id) values (21, 'Kjede A', 9, 8),
  (3, 'Vanlig sentral', 3, 2);
insert into kjede.kunde (ku_id, ku_navn, ku_kg_id, ku_bt_id, ku_lb_id, ku_telefon) values
  (8000123, 'Kjedekunde AS', 21, 9, 8, '35000000'),
  (8000200, 'Nytt navn', 99, 9, 8, null),
  (9000001, 'Utenfor kjeden', 21, 9, 8, null);
insert into kjede.poststed (po_id, po_navn) values ('3901', 'PORSGRUNN'), ('9999', 'NYTT STED');
)";

// Compared whole with the prompt that the data module shows, so a change of wording there must be
// made here too.
const char *kRabattFeil =
    "Feil ved oppretting av rabattavtaler fra sentral database! Ta kontakt med systemansvarlig!";

} // namespace

class tst_Kjede : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The script creates the schema kjede without an existence check, so a Fixture needs a
    // database that does not have it yet. The destructor also runs when a failed QCOMPARE returns
    // early from a test, so the modules are closed then as well.
    struct Fixture : testsupport::OrdreTestModuler
    {
        // As a member it exists before the constructor body opens the database and until after
        // close() in the destructor, so prompts raised during either are still received.
        testsupport::ScriptedPrompt prompt;
        // The extra SQL comes after the whole base script and can therefore alter the tables and
        // rows that the script has just made.
        explicit Fixture(const QString &extraSql = QString()) { openMain(T(kKjede) + extraSql); }
        ~Fixture() { close(); }
        // Turns each row into one string with the columns joined by '|', so a whole result can be
        // compared with a list. Null is written as <null> to keep it apart from an empty text.
        // Rows come in the order of the query, so a query for several rows needs an order by.
        QStringList rader(const QString &sql)
        {
            QSqlQuery q = db.connection().exec(sql);
            QStringList out;
            while (q.next()) {
                QStringList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                out << r.join(QLatin1Char('|'));
            }
            return out;
        }
        // Reads the next free id that the table ledigid holds under this name. A counter without a
        // value is expected as an empty string, which the failing discount test relies on for
        // PR_ID.
        QString teller(const char *navn)
        {
            return db.connection()
                .scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = :n"),
                        {{QStringLiteral("n"), QString::fromLatin1(navn)}})
                .toString();
        }
        // Rows read as customer group, article group, discount: "5|10|20" gives group 5 a discount
        // of 20 on article group 10.
        QStringList rabatter()
        {
            return rader(QStringLiteral("select rm_kg_id, rm_vg_id, rm_rabatt from rabattmatrise "
                                        "order by 1, 2"));
        }
        // Rows read as article, customer group, price: "D1|3|222" is the price 222 on D1 for group
        // 3.
        QStringList gruppepriser()
        {
            return rader(QStringLiteral("select vpkg_va_id, vpkg_kg_id, vpkg_pris from "
                                        "varepris_kundegruppe order by 1, 2"));
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianShop();
        testsupport::nullstillProgramtilstand();
    }
    // Qt Test calls this before each test function. Two tests leave IsMasterDatabase true; without
    // the reset a following shop test would run the master's steps instead.
    void init()
    {
        env->clearSettings();
        QFile::remove(ErrorLog::fileName());
        // The script names the schema kjede in lower case, so the synchronising tests also cover a
        // configured name whose letters differ in case.
        Driftsmodus().MasterDatabase = QStringLiteral("Kjede");
        Driftsmodus().IsMasterDatabase = false;
    }

    // The master's name is the shop's own database in other letters: nothing to do.
    void theMasterItselfSynchronisesNothing()
    {
        Fixture fx;
        // Has to come after the Fixture, which supplies the database name, and replaces the name
        // that init() set.
        Driftsmodus().MasterDatabase = fx.db.name().toUpper();
        const QStringList grupper =
            fx.rader(QStringLiteral("select * from kundegruppe order by 1"));
        fx.dm->SynkroniserDatabase(true);
        // The second call covers the other role: even as a master installation the database must
        // not synchronise with itself.
        Driftsmodus().IsMasterDatabase = true;
        fx.dm->SynkroniserDatabase(true);
        QCOMPARE(fx.rader(QStringLiteral("select * from kundegruppe order by 1")), grupper);
        // The three matrix rows from the script, none deleted or replaced.
        QCOMPARE(fx.rabatter().size(), 3);
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
    }

    void shopTakesDiscountsGroupsAndProjects()
    {
        Fixture fx;
        // The second round expects exactly the same rows and counters as the first, so a step that
        // adds duplicates or moves a counter on each run fails here.
        for (int runde = 0; runde < 2; ++runde) {
            fx.dm->SynkroniserDatabase(true);
            // A discount group named like a customer group is not added again, by the
            // second run either.
            QCOMPARE(fx.rader(QStringLiteral("select kg_id, kg_navn, kg_bt_id, kg_lb_id from "
                                             "kundegruppe order by 1")),
                     (QStringList{"3|Vanlig|1|1", "5|Kjede A|1|1", "7|Kjede B|1|1"}));
            // The highest id was 5, yet Kjede B is expected as 7, leaving 6 unused. The counter
            // stands one above the highest id in use, and the second round must not move it.
            QCOMPARE(fx.teller("KG_ID"), T("8"));
            // Its matrix rows are replaced; other groups' stay; unknown groups are skipped.
            QCOMPARE(fx.rabatter(), (QStringList{"3|10|7", "5|10|20", "5|11|25", "7|10|5"}));
            // The master's discount group numbers are translated to customer groups by name: its
            // group 1, Kjede A, is 5 here and its group 2, Kjede B, is 7. So the price 800
            // replaces 111 for D1 in group 5, and D2 gets 900 in group 7. The article UKJENT does
            // not exist here and leaves no row.
            QCOMPARE(fx.gruppepriser(), (QStringList{"D1|3|222", "D1|5|800", "D2|7|900"}));
            // Existing groups keep their own names: 10 stays Dekk although the master says Dekk
            // sentral. Group 13 is new and arrives with both flags set, while 9995 is left out.
            // The fee is inherited from the parent where a group has none: 11 and 13 get MILJO
            // from 10, but 12 keeps EGEN.
            QCOMPARE(fx.rader(QStringLiteral("select vg_id, vg_navn, vg_mor_vg_id, "
                                             "vg_va_avgift_id, vg_ostrivek, vg_beskyttet from "
                                             "varegruppe where vg_id between 10 and 9999 order "
                                             "by 1")),
                     (QStringList{"10|Dekk|<null>|MILJO|0|0", "11|Vinterdekk|10|MILJO|0|0",
                                  "12|Sommerdekk|10|EGEN|0|0", "13|Felg|10|MILJO|1|1"}));
            // Project 1 exists in both places and keeps the local text; only the missing 7 and 40
            // are added.
            QCOMPARE(fx.rader(QStringLiteral("select pr_id, pr_beskrivelse from prosjekt order "
                                             "by 1")),
                     (QStringList{"1|Lokalt prosjekt", "7|Kampanje", "40|Vinter"}));
            // The expected counter is 1000 above the highest project id, 40, and stays there in
            // the second round.
            QCOMPARE(fx.teller("PR_ID"), T("1040"));
        }
        // The master's own steps do not run for a shop.
        QCOMPARE(fx.rader(QStringLiteral("select count(*) from kunde where ku_id = 8000123")),
                 QStringList{"0"});
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
    }

    // A failure between the delete and the new rows leaves the discounts as they were;
    // the article groups, a part of their own, still come.
    void failingDiscountStepChangesNothing()
    {
        // The column must become text before it can hold a word. The row for article group 11 then
        // has no usable number, while the row for group 10 is still good, so a partly written
        // result would show up in the comparison of the matrix.
        Fixture fx(QStringLiteral(
            "alter table kjede.rabattgruppe_varegruppe alter column rvg_rabatt type text;\n"
            "update kjede.rabattgruppe_varegruppe set rvg_rabatt = 'mye' where rvg_vg_id = 11;"));
        // Projects share the fate of the discounts: 7 and 40 must not arrive, and PR_ID must not
        // get a value.
        const QStringList prosjekter =
            fx.rader(QStringLiteral("select * from prosjekt order by 1"));
        fx.dm->SynkroniserDatabase(true);
        // Exactly one message is expected, so a failure may not be reported again by the steps
        // that follow.
        QCOMPARE(fx.prompt.texts(), QStringList{T(kRabattFeil)});
        QCOMPARE(fx.rabatter(), (QStringList{"3|10|7", "5|10|99", "5|11|50"}));
        QCOMPARE(fx.gruppepriser(), (QStringList{"D1|3|222", "D1|5|111"}));
        QCOMPARE(fx.rader(QStringLiteral("select * from prosjekt order by 1")), prosjekter);
        QCOMPARE(fx.teller("PR_ID"), QString());
        QCOMPARE(fx.rader(QStringLiteral("select vg_navn from varegruppe where vg_id = 13")),
                 QStringList{"Felg"});
        // The customer groups of the first part are in.
        QCOMPARE(fx.teller("KG_ID"), T("8"));
    }

    void masterInstallationTakesCustomersAndPostcodes()
    {
        Fixture fx;
        Driftsmodus().IsMasterDatabase = true;
        fx.dm->SynkroniserDatabase(true);
        // Payment and delivery terms and customer groups missing here come; the shared
        // group takes the master's values.
        QCOMPARE(fx.rader(QStringLiteral("select bt_id, bt_navn from betalingsbetingelse where "
                                         "bt_id in (3, 9) order by 1")),
                 (QStringList{"3|14 dager", "9|14 dager"}));
        // Groups are matched by id, not by name. Group 3 is overwritten, 5 is unknown to the
        // master and stays, and 21 is added although its name is already taken, which leaves two
        // groups called Kjede A.
        QCOMPARE(fx.rader(QStringLiteral("select kg_id, kg_navn, kg_bt_id, kg_lb_id from "
                                         "kundegruppe order by 1")),
                 (QStringList{"3|Vanlig sentral|3|2", "5|Kjede A|1|1", "21|Kjede A|9|8"}));
        // The chain's customers: groups and terms mapped by name to the lowest id here,
        // 1 without one; customers outside the chain's range stay out.
        const QString kunder = QStringLiteral(
            "select ku_id, ku_navn, ku_kg_id, ku_bt_id, ku_lb_id, ku_telefon from kunde where "
            "ku_id >= 8000000 order by 1");
        // The master's customer 8000123 has group 21, payment term 9 and delivery term 8. Their
        // names are Kjede A, 14 dager and Hentes, whose lowest ids here are 5, 3 and 2. Customer
        // 8000200 points to group 99, which has no name to look up, and so gets 1. Its old row is
        // updated, not duplicated.
        QCOMPARE(fx.rader(kunder), (QStringList{"8000123|Kjedekunde AS|5|3|2|35000000",
                                                "8000200|Nytt navn|1|3|2|<null>"}));
        // Postcode 3901 existed and takes the master's spelling, while 9999 is new.
        QCOMPARE(fx.rader(QStringLiteral("select po_id, po_navn from poststed where po_id in "
                                         "('3901', '9999') order by 1")),
                 (QStringList{"3901|PORSGRUNN", "9999|NYTT STED"}));
        // Discounts are the shops' steps.
        QCOMPARE(fx.rabatter().size(), 3);

        // The next day the master's changes reach the customer.
        fx.db.connection().execScript(QStringLiteral(
            "update kjede.kunde set ku_navn = 'Kjedekunde Nytt AS', ku_telefon = '35111111' "
            "where ku_id = 8000123; update kjede.kunde set ku_navn = 'Fortsatt utenfor' where "
            "ku_id = 9000001; insert into kunde (ku_id, ku_navn) values (9000001, 'Egen kunde');"));
        // Customer 9000001 now exists on both sides. The local row must keep its name and its
        // nulls, which shows that an id outside the range is neither updated nor mapped.
        fx.dm->SynkroniserDatabase(true);
        QCOMPARE(fx.rader(kunder), (QStringList{"8000123|Kjedekunde Nytt AS|5|3|2|35111111",
                                                "8000200|Nytt navn|1|3|2|<null>",
                                                "9000001|Egen kunde|<null>|<null>|<null>|<null>"}));
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
    }

    // The daily run: one workstation a day moves the date and runs it.
    void oneWorkstationADay()
    {
        Fixture fx;
        platform::Connection &c = fx.db.connection();
        // One step of the table: the SQL to run first, and whether the call after it should be
        // given the day's run.
        struct Steg
        {
            const char *oppsett;
            bool kjorer;
        };
        // The steps build on each other and must stay in this order: "select 1" changes nothing,
        // so the second call meets the date left by the first. The limit lies between 23 and 25
        // hours. The last step shows that a missing date is not enough when in_synk_aktiv is 0.
        const Steg steg[] = {
            {"update innstill set in_synk_aktiv = 1, in_synkdato = null", true},
            {"select 1", false}, // the second workstation the same day
            {"update innstill set in_synkdato = localtimestamp - interval '23 hours'", false},
            {"update innstill set in_synkdato = localtimestamp - interval '25 hours'", true},
            {"update innstill set in_synk_aktiv = 0, in_synkdato = null", false},
        };
        for (const Steg &s : steg) {
            c.execScript(QString::fromLatin1(s.oppsett));
            // The call both answers and stores the date, so it must be made just once for each
            // step.
            QCOMPARE(fx.dm->TaDagensSynkronisering(), s.kjorer);
        }
        // A refused call while the synchronisation is switched off must leave the date empty;
        // otherwise switching it on later the same day would have no effect until the next.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from innstill where in_synkdato is null"))
                     .toInt(),
                 1);
        c.execScript(QStringLiteral("update innstill set in_synk_aktiv = 1"));
        QVERIFY(fx.dm->TaDagensSynkronisering());
        // The date is stored as midnight, without the time of day. A kept time would let a late
        // run one day delay the run of the next.
        QCOMPARE(c.scalar(QStringLiteral("select in_synkdato = localtimestamp::date from innstill"))
                     .toBool(),
                 true);
    }

    // ------------------------------------------------------------ the price file

    void vismaFileGolden()
    {
        // Replaces the articles, customers and discounts of the base script with rows picked for
        // edge cases: halves on both sides of zero, a double quote in an id and in names, letters
        // outside ASCII, a missing price and a missing article group.
        Fixture fx(QStringLiteral(R"(
delete from varepris_kundegruppe;
delete from rabattmatrise;
delete from beholdning;
delete from vare;
delete from kunde;
insert into kunde (ku_id, ku_navn, ku_kg_id) values (8000123, 'A', 5), (100, 'B', null);
update varegruppe set vg_salgskonto = '3010' where vg_id = 10;
update varegruppe set vg_salgskonto = '' where vg_id = 11;
insert into vare (va_id, va_navn, va_vg_id, va_prisut) values
  ('SKJ-1', 'Skjærgård', 10, 2.5), ('D16"', 'Dekk 16" Vinter', 11, -2.5),
  ('INGEN', 'Uten gruppe', null, null), ('F17', 'Felg 17" 5€', 10, 0.49);
insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (5, 10, 12.5), (5, 11, 12.4);
insert into varepris_kundegruppe (vpkg_va_id, vpkg_kg_id, vpkg_pris) values ('SKJ-1', 5, 999.5);
)"));
        QTemporaryDir dir;
        // Neither Til_Visma nor butikk exists in the new temporary directory, so the file can be
        // opened below only if the export creates both.
        Installasjon().VismaFilePath = dir.filePath(QStringLiteral("Til_Visma/butikk")) + '/';
        fx.dm->MakeVismaFiles();
        QFile f(dir.filePath(QStringLiteral("Til_Visma/butikk/TilVisma.txt")));
        // Opened without QIODevice::Text so that the CRLF line ends reach the comparison
        // unchanged.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Bytes and not a QString, because the encoding is part of the format: E6, E5 and 80 are
        // æ, å and € in Windows-1252. Amounts are rounded to whole numbers with halves away from
        // zero: 2.5 gives 3, -2.5 gives -3, 12.4 gives 12 and 999.5 gives 1000. A missing price
        // becomes 0, and a double quote becomes two apostrophes since it also delimits the fields.
        // INGEN has no article group and gets the account 3000 from in_stdaccountsalesvat.
        const QByteArray golden =
            "@Actor (=CustNo, CustPrG2, CAcSet)\r\n"
            "\"8000123\" \"5\" \"1\"\r\n"
            "\"100\" \"\" \"1\"\r\n"
            "@Prod (=ProdNo, ProdPrG2, Descr, ProdGr, ProcMt, ExcPrint, EditPref, Free1)\r\n"
            "\"SKJ-1\" \"10\" \"Skj\xE6rg\xE5rd\" \"3010\" \"8192\" \"16384\" \"1024\" \"3\" \r\n"
            "\"D16''\" \"11\" \"Dekk 16'' Vinter\" \"3000\" \"8192\" \"16384\" \"1024\" \"-3\" \r\n"
            "\"INGEN\" \"\" \"Uten gruppe\" \"3000\" \"8192\" \"16384\" \"1024\" \"0\" \r\n"
            "\"F17\" \"10\" \"Felg 17'' 5\x80\" \"3010\" \"8192\" \"16384\" \"1024\" \"0\" \r\n"
            "@PrDcMat (=ProdNo, =CustPrG2, SalePr)\r\n"
            "\"SKJ-1\" \"\" \"3\" \r\n"
            "\"D16''\" \"\" \"-3\" \r\n"
            "\"INGEN\" \"\" \"0\" \r\n"
            "\"F17\" \"\" \"0\" \r\n"
            "@PrDcMat (=CustPrG2, =ProdPrG2, SaleDcP)\r\n"
            "\"5\" \"10\" \"13\" \r\n"
            "\"5\" \"11\" \"12\" \r\n"
            "@PrDcMat (=ProdNo, =CustPrG2, SalePr, Fixed)\r\n"
            "\"SKJ-1\" \"5\" \"1000\" \"3\"\r\n";
        // The whole file is compared, so section order, row order and the space before some line
        // ends count too. Rows are expected in the order they were inserted: customer 8000123
        // comes before 100.
        QCOMPARE(f.readAll(), golden);
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc file has to be included after the class
// definition.
QTEST_MAIN(tst_Kjede)
#include "tst_kjede.moc"
