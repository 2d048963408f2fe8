/*
 * Exercises the order data module against a test database, checking what it stores, what its
 * datasets show and what it asks the user. Each case builds a fresh Fixture on the same shop rows;
 * most then write orders and lines directly with SQL, bring an order in with LocateOrder or start
 * one with NyOrdre, and call the method under test. Stored results are read back with SQL, while
 * the current order is read through the module's own datasets. Answers to questions are queued on
 * the scripted prompt before the call that asks them, so their order must match the order of the
 * questions.
 */
#include "ordretestcontext.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreStatusTekst.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

using namespace platform;

namespace {

// Many expected numbers below rest on these rows. Customer 500 has terms 3 (14 days), the VAT rate
// is 25, and amounts are rounded to whole kroner. A1 is stock-controlled with 10 in department
// 100, FAST is not stock-controlled, and UTEN has its stock row deleted and no group. Employees
// are cleared first so that 7 is the only one. Adding an employee or changing a price rule here
// shifts results in several cases.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (200, 'Avdeling Nord');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0), (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3), (900, 'Kontantkunde', 1);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres) values ('A1', 'Dekk', 5, 1), ('FAST', 'Miljøgebyr', 5, 0);
insert into vare (va_id, va_navn) values ('UTEN', 'Uten gruppe og lager');
update beholdning set bh_antall = 10 where bh_va_id = 'A1' and bh_av_ku_id = 100;
delete from beholdning where bh_va_id = 'UTEN';
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
insert into kortutsteder (ko_id, ko_navn, ko_bf_id) values (91, 'Kort fire', 4), (92, 'Kort uten', null), (93, 'Kort en', 1)
  on conflict (ko_id) do update set ko_navn = excluded.ko_navn, ko_bf_id = excluded.ko_bf_id;
update innstill set in_mvasats = 25, in_oreavrunding = 1, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = 'FAST';
)";

// Decodes as UTF-8 because some of the literals hold Norwegian letters, which a Latin-1 reading
// would garble.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The application context as a test sets it: nobody signed in unless a case says so.
class TestContext : public testsupport::OrdreTestContext
{
public:
    // With the department left at zero, a new order takes department 100 from the settings row;
    // newOrderDefaultsByMode relies on this.
    TestContext()
    {
        anId = 0;
        avKuId = 0;
    }
};

// Compared as a whole and as the only entry in the prompt's list, so both a changed word and a
// second message fail the cases that use it.
const QString kOppdatert = QStringLiteral(
    "Denne posten er oppdatert av en annen bruker i mellomtiden, dine endringer vil bli "
    "forkastet, og den andre brukeren sine endringer vil vises!");

} // namespace

// The environment is shared by the whole run, whereas database rows, context and prompt belong to
// each Fixture. A case can therefore alter settings, or even a table's constraints, through its
// own fixture.
class tst_OrdreDataModule : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Order of lifetime matters here: the base part is built before ctx and prompt and destroyed
    // after them, while the modules are opened with a pointer to ctx.
    struct Fixture : testsupport::OrdreTestModuler
    {
        TestContext ctx;
        testsupport::ScriptedPrompt prompt;
        Fixture() { open(T(shopRows), &ctx); }
        // Closing must happen in this body, where ctx and prompt still exist. Left to the base
        // destructor, it would run after both members were gone.
        ~Fixture() { close(); }
        // Reads the record tblOrdre stands on at the moment of the call, so the same expression
        // gives another order's value after a LocateOrder or NyOrdre.
        Field &h(const char *name) { return om->tblOrdre->fieldByName(QString::fromLatin1(name)); }
        QVariant scalar(const QString &sql) { return dm->dbMain->scalar(sql); }
        // An order written straight to the table, as another workstation leaves one.
        void ordre(int id, int status, const QString &extra = QString())
        {
            // An order from status 2 upwards gets number 1000 + id, so order 21 is number 1021,
            // while a quote (status 1) gets null. The extra SQL is appended after the placeholders
            // are filled and runs in the same script, so it can update the row just inserted.
            dm->dbMain->execScript(
                QStringLiteral("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, "
                               "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats) "
                               "values (%1, %2, 500, 3, 2, 100, localtimestamp, %3, 25);")
                    .arg(id)
                    .arg(status >= 2 ? QString::number(1000 + id) : QStringLiteral("null"))
                    .arg(status) +
                extra);
        }
        // Price is before VAT: 2 of A1 at 100 gives 250 with VAT. The line number is set equal to
        // the line's key.
        void linje(int olId, int orId, const QString &va, double levert, double pris,
                   double rabatt = 0, int mva = 1, const QString &enhet = QStringLiteral("STK"))
        {
            dm->dbMain->exec(
                QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, "
                               "ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                               "values (:id, :or, :va, :lev, :pris, :rab, :mva, :enh, :id)"),
                {{QStringLiteral("id"), olId},
                 {QStringLiteral("or"), orId},
                 {QStringLiteral("va"), va},
                 {QStringLiteral("lev"), levert},
                 {QStringLiteral("pris"), pris},
                 {QStringLiteral("rab"), rabatt},
                 {QStringLiteral("mva"), mva},
                 {QStringLiteral("enh"), enhet}});
        }
        // Totals of the current order only, as the module last worked them out; nothing is read
        // from the database here.
        double total(const char *name)
        {
            return om->memOrdreTotal->fieldByName(QString::fromLatin1(name)).asFloat();
        }
    };

private Q_SLOTS:
    // Qt Test runs this once before the first case, so the environment exists before any Fixture
    // opens its modules.
    void initTestCase()
    {
        testsupport::useShopTime();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // The three modes differ in whether OrderType counts. Standard mode gives status 1 even with
    // OrderType 2, Tovrik mode gives status 2 even with OrderType 1, and tyre mode copies it: 2
    // gives 2 and 1 gives 1.
    void newOrderDefaultsByMode_data()
    {
        QTest::addColumn<bool>("tovrik");
        QTest::addColumn<bool>("dekk");
        QTest::addColumn<int>("orderType");
        QTest::addColumn<int>("status");
        QTest::newRow("standard: a quote") << false << false << 2 << 1;
        QTest::newRow("Tovrik: an order") << true << false << 1 << 2;
        QTest::newRow("tyres: as the caller set") << false << true << 2 << 2;
        QTest::newRow("tyres: nothing set") << false << true << 1 << 1;
    }
    void newOrderDefaultsByMode()
    {
        QFETCH(bool, tovrik);
        QFETCH(bool, dekk);
        QFETCH(int, orderType);
        QFETCH(int, status);
        Fixture fx;
        fx.ctx.tovrik = tovrik;
        fx.ctx.dekk = dekk;
        // Must be set before NyOrdre, which reads it in tyre mode.
        fx.om->OrderType = orderType;
        fx.om->NyOrdre();
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        QCOMPARE(fx.h("OR_STATUS").asInteger(), status);
        // OrderType is good for one new order: it falls back to 1, so a request for an order does
        // not carry over to the next new one.
        QCOMPARE(fx.om->OrderType, 1);
        QVERIFY(fx.h("OR_ID").asInteger() > 0);
        QCOMPARE(fx.h("OR_FRA_AV_KU_ID").asInteger(), 100);
        QCOMPARE(fx.h("OR_MVASATS").asFloat(), 25.0);
        QCOMPARE(fx.h("OR_MVABEREGNES").asInteger(), 1);
        // No customer is filled in because in_velgkontaktkunde is 0 in the shop rows; the next
        // case sets it to 1 and gets the cash customer.
        QVERIFY(fx.h("OR_KU_ID").isNull());
        QCOMPARE(fx.h("OR_AN_ID").asInteger(), 7); // the only employee
        QVERIFY(fx.h("OR_VARE_ALLTID_MED").asBoolean());
        QCOMPARE(fx.h("StatusTekst").asString(), OrdreStatusTekst(status));
        const int id = fx.h("OR_ID").asInteger();
        // What storing asks of every order.
        fx.h("OR_KU_ID").setValue(500);
        fx.h("OR_LB_ID").setValue(2);
        fx.h("OR_BT_ID").setValue(3);
        fx.om->tblOrdre->post();
        // Read from the table rather than the dataset, to show that posting kept the status chosen
        // by the mode.
        QCOMPARE(fx.scalar(QStringLiteral("select or_status from ordre where or_id = %1").arg(id))
                     .toInt(),
                 status);
    }

    void newOrderTakesSignedInEmployeeDepartmentAndCashCustomer()
    {
        Fixture fx;
        // A second employee removes the only-one rule that picked 7 in the case above, and the
        // setting makes new orders start with cash customer 900.
        fx.dm->dbMain->execScript(
            QStringLiteral("insert into ansatt (an_id, an_navn) values (8, 'Per');"
                           "update innstill set in_velgkontaktkunde = 1;"));
        fx.ctx.avKuId = 200;
        fx.om->NyOrdre();
        // The context's department wins over the 100 in the settings row.
        QCOMPARE(fx.h("OR_FRA_AV_KU_ID").asInteger(), 200);
        QVERIFY(fx.h("OR_AN_ID").isNull()); // several employees, nobody signed in
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), 900);
        // The customer filled in by default also becomes the vehicle owner.
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), 900);
        // Drops the unsaved order so that the second NyOrdre starts from browsing, now with an
        // employee signed in.
        fx.om->tblOrdre->cancel();
        fx.ctx.anId = 8;
        fx.om->NyOrdre();
        QCOMPARE(fx.h("OR_AN_ID").asInteger(), 8);
    }

    // The order is reached through a chain: reservation 4 points to agreement 1, whose customer
    // 601 is invoiced through 500. Customer and terms must come from 500 (terms 3, not 601's 1),
    // the vehicle owner stays 601, and the department is the reservation's 200 rather than the
    // default 100.
    void tyreHotelOrderForTheInvoiceOwner()
    {
        Fixture fx;
        fx.dm->dbMain->execScript(
            T("update ansatt set an_sluttet = 0;"
              "insert into kunde (ku_id, ku_navn, ku_bt_id, ku_fakt_eier_id) values (601, "
              "'Sjåfør', 1, 500);"
              "insert into dekkhotellokasjon (dhl_id) values ('L1');"
              "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, "
              "  dha_deres_ref, dha_innkalling_mobil) values (1, 601, 'AB12345', localtimestamp, "
              "0, 'Ref 9', '99887766');"
              "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, "
              "dhr_av_ku_id) "
              "  values (4, 1, localtimestamp, 'L1', 200);"));
        int nr = 0;
        // The quotes inside the text check that it reaches the column unchanged and does not break
        // the SQL. The order number comes back through nr, the key as the return value.
        const int id = fx.om->LagTomDekkhotellOrdre(T("Bytt 'dekk'"), 4, nr);
        QVERIFY(id > 0);
        QVERIFY(nr > 0);
        QSqlQuery q = fx.dm->dbMain->exec(
            QStringLiteral("select or_ku_id, or_bileier_id, or_bt_id, or_fra_av_ku_id, or_status, "
                           "or_fritekst, or_tovriksystemid, or_ordrenummer, or_an_id, or_bilregnr, "
                           "or_kunderef, or_sms from ordre where or_id = :id"),
            {{QStringLiteral("id"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 500);
        QCOMPARE(q.value(1).toInt(), 601);
        QCOMPARE(q.value(2).toInt(), 3); // the invoice owner's terms
        QCOMPARE(q.value(3).toInt(), 200);
        QCOMPARE(q.value(4).toInt(), 2);
        QCOMPARE(q.value(5).toString(), QStringLiteral("Bytt 'dekk'"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("ONLINE"));
        QCOMPARE(q.value(7).toInt(), nr);
        QCOMPARE(q.value(8).toInt(), 7);
        QCOMPARE(q.value(9).toString(), QStringLiteral("AB12345"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("Ref 9"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("99887766"));
        // The order is made behind the scenes: the module's current order, if there is one, must
        // not have moved to it.
        QVERIFY(!fx.om->tblOrdre->isActive() || fx.h("OR_ID").asInteger() != id);

        // With every employee marked as having left, there is nobody to put on the order and the
        // call must throw. If it does not, feil stays empty and the comparison fails.
        fx.dm->dbMain->execScript(QStringLiteral("update ansatt set an_sluttet = 1;"));
        QString feil;
        try {
            fx.om->LagTomDekkhotellOrdre(QString(), 4, nr);
        } catch (const Error &e) {
            feil = e.message();
        }
        QCOMPARE(feil, T("Får ikke opprettet ordrer fordi det ikke ligger noen ansatte i "
                         "ansattlisten som ikke har sluttet!"));
    }

    // Make and model come from one of two places, chosen by or_tovriksystemid. Order 31 has
    // 'online', which finds the row 'ONLINE' in spite of the letter case and gives Saab 9-5.
    // Orders 30 (no id) and 32 ('EKSKLUDERT') use the model key or_bd_id and give Volvo V70.
    void vehicleInformationBySource()
    {
        Fixture fx;
        fx.dm->dbMain->execScript(T(
            "insert into bilmerke (bm_id, bm_navn) values (1, 'Volvo');"
            "insert into bilmodell (bd_id, bd_bm_id, bd_navn) values (11, 1, 'V70');"
            "insert into tovrik (system_id, carmake, cartype) values ('ONLINE', 'Saab', '9-5');"));
        fx.ordre(30, 2, T("update ordre set or_bd_id = 11 where or_id = 30;"));
        fx.ordre(
            31, 2,
            T("update ordre set or_bd_id = 11, or_tovriksystemid = 'online' where or_id = 31;"));
        fx.ordre(32, 2,
                 T("update ordre set or_bd_id = 11, or_tovriksystemid = 'EKSKLUDERT' where or_id = "
                   "32;"));
        struct Case
        {
            int id;
            const char *merke, *modell;
        };
        // Order 30 comes round again at the end, to prove that the lookup switches back after it
        // has used the other source.
        for (const Case &c : {Case{30, "Volvo", "V70"}, Case{31, "Saab", "9-5"},
                              Case{32, "Volvo", "V70"}, Case{30, "Volvo", "V70"}}) {
            QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), c.id));
            QCOMPARE(fx.om->qryBilInfo->recordCount(), 1);
            QCOMPARE(fx.om->qryBilInfo->fieldByName(QStringLiteral("BM_Navn")).asString(),
                     T(c.merke));
            QCOMPARE(fx.om->qryBilInfo->fieldByName(QStringLiteral("Bd_Navn")).asString(),
                     T(c.modell));
        }
    }

    // Precedence of the panel colour, where 0x123456 is the header's own. An ongoing stamping
    // gives 255 over the appointment's 500, status 3 gives 0x8000 over the same 500, and an
    // appointment colour of 1 is replaced by the header's. A status of -1 in the table means that
    // no appointment is written.
    void appointmentPanelColour_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("farge");
        QTest::addColumn<bool>("stemplet");
        QTest::addColumn<bool>("hodeskinn");
        QTest::addColumn<int>("forventet");
        QTest::newRow("uten avtale") << -1 << 0 << false << true << 0x123456;
        QTest::newRow("effektuert") << 3 << 500 << false << false << 0x8000;
        QTest::newRow("avtalens farge") << 2 << 500 << false << false << 500;
        QTest::newRow("hvit blir hodets") << 2 << 1 << false << false << 0x123456;
        QTest::newRow("stempling pågår") << 2 << 500 << true << false << 255;
    }
    void appointmentPanelColour()
    {
        QFETCH(int, status);
        QFETCH(int, farge);
        QFETCH(bool, stemplet);
        QFETCH(bool, hodeskinn);
        QFETCH(int, forventet);
        struct View : TOrdreView
        {
            bool skin = false;
            // No row expects -1, so a case fails if SetAvtalePanel is never called, even where the
            // expected skin flag is false.
            int color = -1;
            int HeaderPanelColor() const override { return 0x123456; }
            void SetAvtalePanel(bool s, int c) override
            {
                skin = s;
                color = c;
            }
        } view;
        Fixture fx;
        // The row without an appointment still needs an order, so it gets an ordinary one with
        // status 2.
        fx.ordre(40, status < 0 ? 2 : status);
        if (status >= 0)
            fx.dm->dbMain->execScript(
                QStringLiteral("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, "
                               "ab_farge) values (1, 7, 40, localtimestamp, localtimestamp, %1);")
                    .arg(farge));
        // A stamping refers to the order by its number, 1040, not by its key 40. It has no stop
        // time, which is what makes it ongoing.
        if (stemplet)
            fx.dm->dbMain->execScript(QStringLiteral(
                "insert into stempling (st_id, st_or_id, st_an_id, st_start) values (1, 1040, 7, "
                "localtimestamp);"));
        // The view has to be attached before locating, since arriving at the order is what sets
        // the panel. It is detached straight afterwards so that closing the fixture cannot change
        // the captured values.
        fx.om->View = &view;
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 40));
        fx.om->View = nullptr;
        QCOMPARE(view.skin, hodeskinn);
        QCOMPARE(view.color, forventet);
    }

    void locateOrder()
    {
        Fixture fx;
        fx.ordre(10, 2);
        fx.ordre(11, 4, QStringLiteral("update ordre set or_fakturanr = 555 where or_id = 11;"));
        // The field name may be given in either letter case.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("or_ordrenummer"), 1010));
        QCOMPARE(fx.h("OR_ID").asInteger(), 10);
        // A search without a hit returns false and leaves the module on the order it was showing.
        QVERIFY(!fx.om->LocateOrder(QStringLiteral("OR_FAKTURANR"), 999));
        QCOMPARE(fx.h("OR_ID").asInteger(), 10);
        // The value may be text even though the column is numeric.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_FAKTURANR"), QStringLiteral("555")));
        QCOMPARE(fx.h("OR_ID").asInteger(), 11);
        // The credit days are looked up through the order's terms: terms 3 gives 14.
        QCOMPARE(fx.h("ANTDAGER_KREDITT").asInteger(), 14);
        QVERIFY(!fx.om->LocateOrder(QStringLiteral("OR_ID"), 77));
    }

    void detailDatasetsFollowTheOrder()
    {
        Fixture fx;
        fx.ordre(21, 2);
        fx.ordre(22, 2);
        fx.linje(1, 21, QStringLiteral("A1"), 2, 100);
        // The stampings use order number 1021. They last 1.5 and 0.5 hours, hence 1.5 on the first
        // row and 2.0 in total.
        fx.dm->dbMain->execScript(QStringLiteral(
            "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
            "(1, 7, 21, '2020-01-01 08:00', '2020-01-01 09:30');"
            "insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp) values "
            "(1, 1021, 7, '2020-01-01 08:00', '2020-01-01 09:30'), (2, 1021, 7, '2020-01-02 "
            "08:00', '2020-01-02 08:30');"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 21));
        // qryAvtale is read without being opened here, because LocateOrder has already done it;
        // the five queries in the loop below have to be opened by the caller.
        QCOMPARE(fx.om->qryAvtale->recordCount(), 1);
        QCOMPARE(fx.om->qryAvtale->fieldByName(QStringLiteral("sortering")).asString(),
                 QStringLiteral("B"));
        QCOMPARE(fx.om->qryAvtale->fieldByName(QStringLiteral("tidsrom")).asString(),
                 QStringLiteral("08:00-09:30"));
        QCOMPARE(fx.om->qryAvtale->fieldByName(QStringLiteral("an_navn")).asString(),
                 QStringLiteral("Kari"));
        for (Query *q : {fx.om->qryOrdreTotal, fx.om->qryAlleAvtaler, fx.om->qryStemplinger,
                         fx.om->qryTotStemplingOrdre, fx.om->qryFalck})
            q->open();
        // 2 x 100 with 25 % VAT.
        QCOMPARE(fx.om->qryOrdreTotal->fieldByName(QStringLiteral("ordresuminklmva")).asFloat(),
                 250.0);
        QCOMPARE(fx.om->qryAlleAvtaler->recordCount(), 1);
        QCOMPARE(fx.om->qryStemplinger->recordCount(), 2);
        QCOMPARE(fx.om->qryStemplinger->fieldByName(QStringLiteral("tottid")).asFloat(), 1.5);
        QCOMPARE(fx.om->qryTotStemplingOrdre->fieldByName(QStringLiteral("tottid")).asFloat(), 2.0);
        QVERIFY(fx.om->qryFalck->isEmpty());
        // Nothing is reopened after this move. The queries opened for order 21 must follow the
        // current order by themselves and show that 22 has no appointments, stampings or amounts.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 22));
        QVERIFY(fx.om->qryAvtale->isEmpty());
        QVERIFY(fx.om->qryStemplinger->isEmpty());
        QCOMPARE(fx.om->qryOrdreTotal->fieldByName(QStringLiteral("ordresuminklmva")).asFloat(),
                 0.0);
    }

    // UTEN has neither stock row nor article group, so a join that demanded either would lose its
    // line from both the list and the sums.
    void linesWithoutStockOrGroupAreShownAndCounted()
    {
        Fixture fx;
        fx.ordre(20, 2);
        fx.linje(1, 20, QStringLiteral("A1"), 1, 100);
        fx.linje(2, 20, QStringLiteral("UTEN"), 2, 50);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 20));
        QCOMPARE(fx.om->qryOrdrelinje->recordCount(), 2);
        // 1 x 100 + 2 x 50, before VAT.
        QCOMPARE(fx.total("SUM_PLIKTIG"), 200.0);
        const double view =
            fx.scalar(QStringLiteral("select ordresuminklmva from vordretotal where or_id = 20"))
                .toDouble();
        // The module's own sum must agree with the database view. Both lines count in each, and
        // 250 is already whole kroner, so rounding cannot hide a difference.
        QCOMPARE(fx.total("SUM_INKL_MVA"), view);
        QCOMPARE(fx.om->qryOrdrelinje->fieldByName(QStringLiteral("LINJESUM")).asFloat(), 100.0);
        // The stock of 10 less the 1 that this open order holds.
        QCOMPARE(fx.om->qryOrdrelinje->fieldByName(QStringLiteral("Disponibelt")).asFloat(), 9.0);
    }

    // What the department's open orders hold of a stock-controlled article, and the line's
    // place among the order's lines (by key, whatever the line numbers say).
    void linesCarryWhatOpenOrdersHoldAndTheirPlace()
    {
        // The quantities of A1 are 2, 1, 4, 8 and 16, so a wrong sum tells which line slipped in:
        // 15 would mean the invoiced order 32 was counted, 23 the order of department 200.
        Fixture fx;
        fx.ordre(30, 2);
        fx.ordre(31, 3);
        fx.ordre(32, 4); // invoiced: holds nothing any more
        fx.ordre(33, 2, QStringLiteral("update ordre set or_fra_av_ku_id = 200 where or_id = 33;"));
        fx.linje(5, 30, QStringLiteral("A1"), 2, 100);
        fx.linje(3, 30, QStringLiteral("a1"), 1, 100); // the article's number in other letters
        fx.linje(4, 30, QStringLiteral("FAST"), 1, 10);
        fx.linje(6, 31, QStringLiteral("A1"), 4, 100);
        fx.linje(7, 31, QStringLiteral("FAST"), 5, 10);
        fx.linje(8, 32, QStringLiteral("A1"), 8, 100);
        fx.linje(9, 33, QStringLiteral("A1"), 16, 100);
        fx.dm->dbMain->execScript(QStringLiteral("update ordrelinje set ol_linjenr = 100 - ol_id;"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 30));
        Query &l = *fx.om->qryOrdrelinje;
        QCOMPARE(l.recordCount(), 3);
        QHash<int, QPair<double, int>> seen;
        for (l.first(); !l.eof(); l.next()) {
            QCOMPARE(l.fieldByName(QStringLiteral("antalllinjer")).asInteger(), 3);
            seen.insert(l.fieldByName(QStringLiteral("OL_ID")).asInteger(),
                        qMakePair(l.fieldByName(QStringLiteral("iordre")).asFloat(),
                                  l.fieldByName(QStringLiteral("linjeteller")).asInteger()));
        }
        // A1 in the department's open orders 30 and 31: 2 + 1 + 4; FAST is not stock-controlled.
        QCOMPARE(seen.value(3), qMakePair(7.0, 1));
        // FAST stands on two of the open orders with 1 and 5, yet shows 0 held.
        QCOMPARE(seen.value(4), qMakePair(0.0, 2));
        QCOMPARE(seen.value(5), qMakePair(7.0, 3));
        // One line read again keeps its place among all of them.
        QVERIFY(l.locate(QStringLiteral("OL_ID"), 5));
        // Only this one row is read again, so a place or count worked out over the fetched rows
        // alone would come back as 1.
        l.refreshRecord();
        QCOMPARE(l.fieldByName(QStringLiteral("linjeteller")).asInteger(), 3);
        QCOMPARE(l.fieldByName(QStringLiteral("antalllinjer")).asInteger(), 3);
        QCOMPARE(l.fieldByName(QStringLiteral("iordre")).asFloat(), 7.0);
    }

    // The inclusive total already contains the rounding: 179.52 + 44.88 = 224.40, less 0.40, gives
    // 224.
    void totalsOfTheCurrentOrder_data()
    {
        QTest::addColumn<double>("levert");
        QTest::addColumn<double>("pris");
        QTest::addColumn<double>("rabatt");
        QTest::addColumn<QString>("tovrik");
        QTest::addColumn<int>("mvaberegnes");
        QTest::addColumn<double>("mva");
        QTest::addColumn<double>("oreavrunding");
        QTest::addColumn<double>("inklMva");
        // The discount comes off before VAT: 200 less 10 % is 180, VAT is 45 and the total is 225
        // with nothing to round.
        QTest::newRow("2 x 100 at 10 %")
            << 2.0 << 100.0 << 10.0 << QString() << 1 << 45.0 << 0.0 << 225.0;
        QTest::newRow("179.52") << 1.0 << 179.52 << 0.0 << QString() << 1 << 44.88 << -0.40
                                << 224.0;
        // 179.60 + 44.90 = 224.50, exactly half a krone. It must go up to 225; rounding halves to
        // the even number would give 224.
        QTest::newRow("179.60") << 1.0 << 179.60 << 0.0 << QString() << 1 << 44.90 << 0.50 << 225.0;
        // 1604.40 + 401.10 = 2005.50, which goes up to 2006.
        QTest::newRow("3 x 534.80")
            << 3.0 << 534.80 << 0.0 << QString() << 1 << 401.10 << 0.50 << 2006.0;
        // An order with the id NETTORDRE keeps its øre, so the total stays at 224.40.
        QTest::newRow("web order")
            << 1.0 << 179.52 << 0.0 << QStringLiteral("NETTORDRE") << 1 << 44.88 << 0.0 << 224.40;
        // Rounding applies without VAT too: 179.52 goes up by 0.48 to 180.
        QTest::newRow("VAT-free") << 1.0 << 179.52 << 0.0 << QString() << 0 << 0.0 << 0.48 << 180.0;
    }
    void totalsOfTheCurrentOrder()
    {
        QFETCH(double, levert);
        QFETCH(double, pris);
        QFETCH(double, rabatt);
        QFETCH(QString, tovrik);
        QFETCH(int, mvaberegnes);
        Fixture fx;
        fx.ordre(
            30, 2,
            QStringLiteral(
                "update ordre set or_tovriksystemid = %1, or_mvaberegnes = %2 where or_id = 30;")
                .arg(tovrik.isEmpty() ? QStringLiteral("null")
                                      : QLatin1Char('\'') + tovrik + QLatin1Char('\''))
                .arg(mvaberegnes));
        fx.linje(1, 30, QStringLiteral("A1"), levert, pris, rabatt);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 30));
        // Compares whole øre, since sums such as 179.52 + 44.88 need not be exact as doubles.
        // llround also handles the negative roundings, so -0.40 becomes -40.
        auto cents = [](double v) { return std::llround(v * 100); };
        QCOMPARE(cents(fx.total("SUM_MVA_BELOP")), cents(QTest_fetch("mva")));
        QCOMPARE(cents(fx.total("OREAVRUNDING")), cents(QTest_fetch("oreavrunding")));
        QCOMPARE(cents(fx.total("SUM_INKL_MVA")), cents(QTest_fetch("inklMva")));
        // No payment is written, so the balance equals the full total.
        QCOMPARE(cents(fx.total("SALDO")), cents(QTest_fetch("inklMva")));
    }

    // Age and number vary separately. An older quote has its date moved to today and the old date
    // noted in its text; a quote that already has a number keeps it instead of drawing a new one.
    void quoteToOrder_data()
    {
        QTest::addColumn<int>("dagerSiden");
        QTest::addColumn<bool>("harNummer");
        QTest::newRow("yesterday's quote") << 1 << false;
        QTest::newRow("today's quote") << 0 << false;
        QTest::newRow("quote with a number") << 0 << true;
    }
    void quoteToOrder()
    {
        QFETCH(int, dagerSiden);
        QFETCH(bool, harNummer);
        Fixture fx;
        const QDateTime naa = QDateTime::currentDateTime();
        fx.ordre(40, 1);
        // A quote without a number is bound as a typed null, so the column is really null and not
        // 0.
        fx.dm->dbMain->exec(
            QStringLiteral("update ordre set or_dato = :d, or_tilbudfritekst = 'Tekst', "
                           "or_ordrenummer = :nr where or_id = 40"),
            {{QStringLiteral("d"), naa.addDays(-dagerSiden)},
             {QStringLiteral("nr"),
              harNummer ? QVariant(4711) : QVariant(QMetaType::fromType<int>())}});
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 40));
        // Kept before the conversion, because IsReadyForOrder overwrites the date of an older
        // quote, and the text must quote the original one.
        const QDateTime dato = fx.h("OR_DATO").asDateTime();
        QVERIFY(fx.om->IsReadyForOrder());
        QCOMPARE(fx.scalar(QStringLiteral("select or_status from ordre where or_id = 40")).toInt(),
                 2);
        const int nr =
            fx.scalar(QStringLiteral("select or_ordrenummer from ordre where or_id = 40")).toInt();
        if (harNummer)
            QCOMPARE(nr, 4711);
        else
            QCOMPARE(fx.dm->GetID(QStringLiteral("OR_ORDRENUMMER")), nr + 1);
        const QString tekst =
            fx.scalar(QStringLiteral("select or_tilbudfritekst from ordre where or_id = 40"))
                .toString();
        const QDate lagret =
            fx.scalar(QStringLiteral("select or_dato from ordre where or_id = 40")).toDate();
        if (dagerSiden > 0) {
            // The old date goes on the end of the existing text, after a carriage return and not a
            // newline.
            QCOMPARE(tekst, QStringLiteral("Tekst\rTilbudsdato: ") +
                                dato.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
            QCOMPARE(lagret, QDate::currentDate());
        } else {
            QCOMPARE(tekst, QStringLiteral("Tekst"));
        }
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // The status in the table is the sign that an order has moved on: the module compares it with
    // the one it holds before it lets the user edit.
    void changedByAnotherWorkstation()
    {
        Fixture fx;
        fx.ordre(50, 2);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 50));
        QVERIFY(fx.om->IsOrdreEditable(true));
        // The other workstation effectuates the order on a connection of its own.
        fx.db.connection().exec(QStringLiteral("update ordre set or_status = 3 where or_id = 50"));
        // Editing finds it moved on: the user is told and the order is read again.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, fx.om->tblOrdre->edit());
        QCOMPARE(fx.prompt.texts(), QStringList{kOppdatert});
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Browse);
        QCOMPARE(fx.h("OR_STATUS").asInteger(), 3);
        fx.prompt.clear();
        // True means changed: the table holds 3 and the caller believed 2. The same call with 3
        // gives false further down, and so does an empty key, which names no order to compare
        // with.
        QVERIFY(fx.om->SjekkOppdatertAvAnnenBruker(QStringLiteral("50"), 2));
        QCOMPARE(fx.prompt.texts(), QStringList{kOppdatert});
        // The flag decides how a refusal is told: true just returns false, and false throws an
        // Error. The overload that takes an order key throws SilentAbort even with true.
        QVERIFY(!fx.om->IsOrdreEditable(true));
        QVERIFY_THROWS_EXCEPTION(Error, fx.om->IsOrdreEditable(false));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, fx.om->IsOrdreEditable(50, true));
        QVERIFY(!fx.om->SjekkOppdatertAvAnnenBruker(QStringLiteral("50"), 3));
        QVERIFY(!fx.om->SjekkOppdatertAvAnnenBruker(QString(), 1));
    }

    void quoteMovedOnElsewhereIsNotConverted()
    {
        Fixture fx;
        fx.ordre(51, 1);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 51));
        fx.db.connection().exec(
            QStringLiteral("update ordre set or_status = 2, or_ordrenummer = 99 where or_id = 51"));
        // The conversion must stop before it writes. Had it gone on, it would have treated the
        // order as an unnumbered quote; instead the other user's status 2 and number 99 are read
        // in.
        QVERIFY(!fx.om->IsReadyForOrder());
        QCOMPARE(fx.prompt.texts(), QStringList{kOppdatert});
        QCOMPARE(fx.h("OR_STATUS").asInteger(), 2);
        QCOMPARE(fx.h("OR_ORDRENUMMER").asInteger(), 99);
    }

    // The new order takes customer and terms from order 60 but has its own key, a number and
    // status 2, even though 60 is at status 4. The module stands on the new order afterwards.
    void emptyOrderForCollectiveInvoice()
    {
        Fixture fx;
        fx.ordre(60, 4);
        QVERIFY(fx.om->LagTomOrdre(60));
        const int id = fx.h("OR_ID").asInteger();
        QVERIFY(id != 60);
        QCOMPARE(fx.h("OR_STATUS").asInteger(), 2);
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), 500);
        // The source order was written without a vehicle owner, so the new one gets its customer
        // in that place.
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), 500);
        QCOMPARE(fx.h("OR_BT_ID").asInteger(), 3);
        QVERIFY(!fx.h("OR_ORDRENUMMER").isNull());
        // A key without an order gives false rather than an exception.
        QVERIFY(!fx.om->LagTomOrdre(12345));
    }

    // 179.52 with VAT is 224.40, paid as 224 with rounding and as it stands without. Three at
    // 534.80 come to 2005.50 with VAT, which rounds up to 2006.
    void postPaymentGeneral_data()
    {
        QTest::addColumn<double>("pris");
        QTest::addColumn<int>("antall");
        QTest::addColumn<bool>("avrunding");
        QTest::addColumn<double>("belop");
        QTest::newRow("224.40 rounded") << 179.52 << 1 << true << 224.0;
        QTest::newRow("224.40 to the øre") << 179.52 << 1 << false << 224.40;
        QTest::newRow("2005.50 rounds up") << 534.80 << 3 << true << 2006.0;
    }
    void postPaymentGeneral()
    {
        QFETCH(double, pris);
        QFETCH(int, antall);
        QFETCH(bool, avrunding);
        QFETCH(double, belop);
        Fixture fx;
        fx.ordre(70, 3);
        fx.linje(1, 70, QStringLiteral("A1"), antall, pris);
        // The time is written with dots here and with colons in the next case; the dotted form
        // must be read as 14:25:30.
        fx.om->PostPaymentGeneral(QStringLiteral("2026-12-16 14.25.30"), 70, 1, avrunding);
        QCOMPARE(fx.scalar(QStringLiteral("select be_belop from betaling where be_or_id = 70"))
                     .toDouble(),
                 belop);
        QCOMPARE(fx.scalar(QStringLiteral("select be_dato from betaling where be_or_id = 70"))
                     .toDateTime(),
                 QDateTime(QDate(2026, 12, 16), QTime(14, 25, 30)));
        // The shared query is left without SQL, so no payment statement stays behind for a later
        // use.
        QVERIFY(fx.om->qryPostPayment->sql().isEmpty());
    }
    // An order without payment terms is passed over: no row is written and no exception is thrown.
    void postPaymentGeneralWithoutTermsWritesNothing()
    {
        Fixture fx;
        fx.ordre(71, 3, QStringLiteral("update ordre set or_bt_id = null where or_id = 71;"));
        fx.om->PostPaymentGeneral(QStringLiteral("2026-12-16 14:25:30"), 71, 7, true);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from betaling")).toInt(), 0);
    }

    // The stored form may differ from the one passed in. Issuer 91 has form 4, which replaces the
    // 2. Issuers 92 (no form) and 93 (form 1) both end as 2, although 3 was passed. With ulmaro
    // set the caller's 3 is kept even for 91. Form 1 without a card is stored in whole kroner, so
    // 99.50 becomes 100.
    void postPaymentFromOrdreBetaling_data()
    {
        QTest::addColumn<int>("betType");
        QTest::addColumn<int>("kort");
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<int>("form");
        QTest::addColumn<double>("belop");
        QTest::newRow("card issuer with its form") << 2 << 91 << false << 4 << 99.50;
        QTest::newRow("issuer without a form") << 3 << 92 << false << 2 << 99.50;
        QTest::newRow("issuer with form 1") << 3 << 93 << false << 2 << 99.50;
        QTest::newRow("centrally managed keeps the form") << 3 << 91 << true << 3 << 99.50;
        QTest::newRow("cash in whole kroner") << 1 << -1 << false << 1 << 100.0;
    }
    void postPaymentFromOrdreBetaling()
    {
        QFETCH(int, betType);
        QFETCH(int, kort);
        QFETCH(bool, ulmaro);
        Fixture fx;
        fx.ctx.ulmaro = ulmaro;
        fx.ordre(72, 2);
        fx.om->PostPaymentFromOrdreBetaling(99.50, 72, betType, kort);
        QSqlQuery q = fx.dm->dbMain->exec(
            QStringLiteral("select be_bf_id, be_belop, be_ko_id, be_statuskode from betaling"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), QTest_fetchInt("form"));
        QCOMPARE(q.value(1).toDouble(), QTest_fetch("belop"));
        // The card issuer is stored as given, including the -1 used when there is none.
        QCOMPARE(q.value(2).toInt(), kort);
        QCOMPARE(q.value(3).toInt(), 0);
        // Exactly one payment must have been written.
        QVERIFY(!q.next());
    }
    void paymentThatCannotBeStoredIsReportedAsFailed()
    {
        Fixture fx;
        QTemporaryDir dok;
        // The statement that fails is saved as a file in this folder, which is temporary and
        // removed along with its contents when the case ends.
        fx.ctx.dokPath = dok.path();
        fx.ordre(73, 2);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 73));
        // Makes the database itself refuse the 5000 below, so the failure comes from the insert
        // and not from a check in the module. The 500 at the end stays within the limit.
        fx.dm->dbMain->execScript(QStringLiteral(
            "alter table betaling add constraint tst_grense check (be_belop < 1000)"));
        QVERIFY_THROWS_EXCEPTION(Error, fx.om->PostPaymentFromOrdreBetaling(5000, 73, 2, -1));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from betaling")).toInt(), 0);
        // The file name carries the order number 1073, not the key 73.
        const QStringList files =
            QDir(dok.path()).entryList({QStringLiteral("Betaling_kl_*_Ordrenr_1073.txt")});
        QCOMPARE(files.size(), 1);
        // The wildcard above accepts anything in the place of the time; this pins it to six
        // digits.
        QVERIFY(QRegularExpression(QStringLiteral("^Betaling_kl_\\d{6}_Ordrenr_1073\\.txt$"))
                    .match(files.first())
                    .hasMatch());
        QFile f(dok.filePath(files.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("insert into betaling")));
        QVERIFY(text.contains(QStringLiteral("\n\n")));
        // The connection is still usable afterwards.
        fx.om->PostPaymentFromOrdreBetaling(500, 73, 2, -1);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from betaling")).toInt(), 1);
    }

    void deletePayments()
    {
        Fixture fx;
        fx.ordre(74, 2);
        fx.ordre(75, 2);
        fx.dm->dbMain->execScript(
            QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_tekst) values "
                           "(74, 1, 10, null), (74, 1, 20, 'Forskudd'), (75, 1, 30, null);"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 74));
        // The order has no lines, so its two payments of 10 and 20 put the balance 30 below zero.
        QCOMPARE(fx.total("SALDO"), -30.0);
        // DeletePayment takes the payment without a text (10) and keeps 'Forskudd' (20), leaving
        // 20 + 30 = 50. DeletePaymentOrdre then removes what is left on order 74, and the 30 on
        // order 75 is untouched by both.
        fx.om->DeletePayment();
        QCOMPARE(fx.scalar(QStringLiteral("select sum(be_belop) from betaling")).toDouble(), 50.0);
        fx.om->DeletePaymentOrdre(74);
        QCOMPARE(fx.scalar(QStringLiteral("select sum(be_belop) from betaling")).toDouble(), 30.0);
    }

    // The stored total is kept before rounding, with the rounding in a column of its own: 224.40
    // and -0.40. The total shown on screen for the same order would be 224, so the two must not be
    // compared directly.
    void storedTotals()
    {
        Fixture fx;
        fx.ordre(80, 2);
        fx.ordre(81, 4, QStringLiteral("update ordre set or_fakturanr = 8100 where or_id = 81;"));
        fx.linje(1, 80, QStringLiteral("A1"), 1, 179.52);
        fx.linje(2, 81, QStringLiteral("A1"), 1, 100);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 80));
        fx.om->FiksReskontro();
        QSqlQuery q =
            fx.dm->dbMain->exec(QStringLiteral("select or_sum_eks_mva, or_sum_mva, or_sum_inkl_mva, "
                                              "or_sum_oreavr from ordre where or_id = 80"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 179.52);
        QCOMPARE(q.value(1).toDouble(), 44.88);
        QCOMPARE(q.value(2).toDouble(), 224.40);
        QCOMPARE(q.value(3).toDouble(), -0.40);

        // Repairs an order other than the current one; the module must still stand on 80
        // afterwards.
        fx.om->FiksReskontroGeneral(81);
        QCOMPARE(fx.h("OR_ID").asInteger(), 80);
        QCOMPARE(fx.scalar(QStringLiteral("select or_sum_inkl_mva from ordre where or_id = 81"))
                     .toDouble(),
                 125.0);

        // The full run finds the invoiced order whose stored total is off.
        fx.dm->dbMain->execScript(
            QStringLiteral("update ordre set or_sum_inkl_mva = 1 where or_id = 81"));
        // The full run asks first. No leaves the wrong 1 in place, and Yes works it out again from
        // the lines as 125.
        fx.prompt.answer(Button::No);
        fx.om->FiksReskontroFull();
        QCOMPARE(fx.scalar(QStringLiteral("select or_sum_inkl_mva from ordre where or_id = 81"))
                     .toDouble(),
                 1.0);
        fx.prompt.answer(Button::Yes);
        fx.om->FiksReskontroFull();
        QCOMPARE(fx.scalar(QStringLiteral("select or_sum_inkl_mva from ordre where or_id = 81"))
                     .toDouble(),
                 125.0);
        QCOMPARE(fx.prompt.texts().last(), QStringLiteral("Oppdatering er ferdig!"));
        // Unlike the single repair, the full run moves the module and leaves it on the last order
        // it repaired.
        QCOMPARE(fx.h("OR_ID").asInteger(), 81);
    }

    // The full repair moves from order to order: an order being edited is first stored by
    // the clerk (Yes: back to it, the repair waits) or discarded by choice (No: the repair
    // runs), never dropped without a word.
    void fullRepairWithAnOrderBeingEdited_data()
    {
        QTest::addColumn<bool>("lagre");
        QTest::newRow("back to the order to store it") << true;
        QTest::newRow("discard it") << false;
    }
    void fullRepairWithAnOrderBeingEdited()
    {
        QFETCH(bool, lagre);
        Fixture fx;
        fx.ordre(85, 2,
                 QStringLiteral("update ordre set or_bilregnr = 'AB12345', "
                                "or_bileier_id = 500 where or_id = 85;"));
        fx.ordre(86, 4,
                 QStringLiteral("update ordre set or_fakturanr = 8600, or_sum_inkl_mva = 1 "
                                "where or_id = 86;"));
        fx.linje(3, 85, QStringLiteral("A1"), 1, 100);
        fx.linje(4, 86, QStringLiteral("A1"), 1, 100);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 85));
        // Changing a line puts the order itself into editing, which is what makes the repair stop
        // and ask. Posting the line does not settle the change: it lasts only once the order is
        // posted too.
        fx.om->qryOrdrelinje->edit();
        fx.om->qryOrdrelinje->fieldByName(QStringLiteral("OL_LEVERT")).setValue(3);
        fx.om->qryOrdrelinje->post();
        QVERIFY(fx.om->tblOrdre->isEditing());
        // The first answer agrees to the repair, the second belongs to the question about the open
        // order. There Yes means going back to it; it does not store anything by itself.
        fx.prompt.answer(Button::Yes);
        fx.prompt.answer(lagre ? Button::Yes : Button::No);
        fx.om->FiksReskontroFull();
        QCOMPARE(fx.prompt.texts().value(1),
                 QStringLiteral("Du holder på med å redigere et tilbud/ordre! Vil du lagre det "
                                "først? (AB12345, Ola Nordmann)"));
        const double repaired =
            fx.scalar(QStringLiteral("select or_sum_inkl_mva from ordre where or_id = 86"))
                .toDouble();
        if (lagre) {
            // The order is shown with the change still there, for the clerk to store.
            QCOMPARE(fx.ctx.shown, 1);
            QCOMPARE(fx.h("OR_ID").asInteger(), 85);
            QVERIFY(fx.om->tblOrdre->isEditing());
            QCOMPARE(fx.om->qryOrdrelinje->fieldByName(QStringLiteral("OL_LEVERT")).asFloat(), 3.0);
            QCOMPARE(repaired, 1.0);
            // Just the two questions and no closing message, so the repair never ran.
            QCOMPARE(fx.prompt.texts().size(), 2);
            // Storing the order is what finally carries the line's 3 to the table.
            fx.om->tblOrdre->post();
            QCOMPARE(fx.scalar(QStringLiteral("select ol_levert from ordrelinje where ol_id = 3"))
                         .toDouble(),
                     3.0);
        } else {
            // Discarded as chosen; the repair then ran to its end.
            QCOMPARE(fx.ctx.shown, 0);
            // The table still has the quantity from before the edit, although the line had been
            // posted in its dataset.
            QCOMPARE(fx.scalar(QStringLiteral("select ol_levert from ordrelinje where ol_id = 3"))
                         .toDouble(),
                     1.0);
            QCOMPARE(repaired, 125.0);
            QCOMPARE(fx.prompt.texts().last(), QStringLiteral("Oppdatering er ferdig!"));
        }
    }

    void storedTotalsPassThroughSixDecimals()
    {
        Fixture fx;
        fx.ordre(82, 4);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 82));
        // Planting totals in memory works because FiksReskontro stores what is there instead of
        // adding up the lines again; this order has none. It takes the rounding out of the total:
        // 1235 - 0.4321099 = 1234.5678901, which at six decimals is 1234.56789. The rounding
        // itself becomes 0.43211.
        fx.om->memOrdreTotal->fieldByName(QStringLiteral("SUM_INKL_MVA")).setValue(1235.00);
        fx.om->memOrdreTotal->fieldByName(QStringLiteral("OREAVRUNDING")).setValue(0.4321099);
        fx.om->FiksReskontro();
        QSqlQuery q = fx.dm->dbMain->exec(
            QStringLiteral("select or_sum_inkl_mva, or_sum_oreavr from ordre where or_id = 82"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 1234.56789);
        QCOMPARE(q.value(1).toDouble(), 0.43211);
    }

    void newOrderStartsWithEmptyTotals()
    {
        Fixture fx;
        fx.ordre(83, 2);
        fx.linje(1, 83, QStringLiteral("A1"), 1, 100);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 83));
        QCOMPARE(fx.total("SUM_INKL_MVA"), 125.0);
        fx.om->NyOrdre();
        // Totals and lines of the order shown before must not linger on the new one.
        QCOMPARE(fx.total("SUM_INKL_MVA"), 0.0);
        QCOMPARE(fx.om->qryOrdrelinje->recordCount(), 0);
        fx.om->tblOrdre->cancel();
        // Cancelling returns to the order that was shown earlier and brings its lines back.
        QCOMPARE(fx.h("OR_ID").asInteger(), 83);
        QCOMPARE(fx.om->qryOrdrelinje->recordCount(), 1);
    }

    void leavingAnUntouchedNewOrder()
    {
        Fixture fx;
        // The new order starts with the cash customer already filled in. That default must not
        // count as work by the user, so leaving needs no question.
        fx.dm->dbMain->execScript(QStringLiteral("update innstill set in_velgkontaktkunde = 1"));
        fx.om->NyOrdre();
        // False means the caller may go on and the unsaved order is gone; true means the user
        // wants to stay with it.
        QVERIFY(!fx.om->SjekkOmOrdreSkalKanselleres());
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Browse);
        QVERIFY(fx.prompt.texts().isEmpty());
        QVERIFY(fx.ctx.askQuestion);
        // With nothing being edited the answer is the same, and still no question is asked.
        QVERIFY(!fx.om->SjekkOmOrdreSkalKanselleres());
    }

    void locatingStopsWhileTheUserGoesBackToTheNewOrder()
    {
        Fixture fx;
        fx.ordre(84, 2);
        fx.om->NyOrdre();
        // A customer chosen by hand makes the order worth asking about.
        fx.h("OR_KU_ID").setValue(500);
        fx.prompt.answer(Button::Yes);
        // Locating checks for unsaved work before it moves. Yes aborts it, and the new order must
        // survive in insert state; after No, the same call drops it and finds 84.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, fx.om->LocateOrder(QStringLiteral("OR_ID"), 84));
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        fx.prompt.answer(Button::No);
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 84));
        QCOMPARE(fx.h("OR_ID").asInteger(), 84);
    }

    void leavingAnOrderBeingEdited_data()
    {
        QTest::addColumn<bool>("lagre");
        QTest::newRow("go back to it") << true;
        QTest::newRow("discard") << false;
    }
    void leavingAnOrderBeingEdited()
    {
        QFETCH(bool, lagre);
        Fixture fx;
        fx.om->NyOrdre();
        // A customer given to an order without vehicle owner owns the vehicle too.
        fx.h("OR_KU_ID").setValue(500);
        fx.h("OR_BILREGNR").setValue(QStringLiteral("AB12345"));
        fx.prompt.answer(lagre ? Button::Yes : Button::No);
        // The result follows the answer: Yes returns true, and the caller must stop and leave the
        // order on screen.
        QCOMPARE(fx.om->SjekkOmOrdreSkalKanselleres(), lagre);
        // The question names the registration number and the customer, so the user can tell which
        // order is meant.
        QCOMPARE(fx.prompt.texts(),
                 QStringList{QStringLiteral(
                     "Du holder på med å redigere et tilbud/ordre! Vil du lagre det først? "
                     "(AB12345, Ola Nordmann)")});
        QCOMPARE(fx.ctx.shown, lagre ? 1 : 0);
        QCOMPARE(fx.om->tblOrdre->state(), lagre ? DatasetState::Insert : DatasetState::Browse);
        QVERIFY(fx.ctx.askQuestion);
    }

private:
    // Gives an expected value inside an expression, where QFETCH would need a variable of its own.
    // The column must have been added as double, because the cell is reached through an untyped
    // pointer and cast.
    static double QTest_fetch(const char *name)
    {
        return *static_cast<double *>(QTest::qData(name, qMetaTypeId<double>()));
    }
    // The same for columns added as int; reading a double column through it would misread the
    // cell.
    static int QTest_fetchInt(const char *name)
    {
        return *static_cast<int *>(QTest::qData(name, qMetaTypeId<int>()));
    }
};

// The test class is declared in a source file and uses Q_OBJECT, so the generated moc code has to
// be included below it.
QTEST_MAIN(tst_OrdreDataModule)
#include "tst_ordredatamodule.moc"
