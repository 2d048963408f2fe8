/*
 * Checks how the order module keeps the lines of an order: numbering, article lookup, prices and
 * discounts, sub-items, fixed price, deletion and the split of work between mechanics. Each test
 * builds a Fixture, which loads the shared shop rows plus the test's own SQL, opens the modules
 * and stands on order 10. The test then drives the line dataset as a form would, with append,
 * field assignment and post, and compares fields, prompts and stored rows with worked figures.
 * Scripted answers, context flags and module flags must be set before the call that uses them,
 * since the module reacts while a field is set or a row is posted.
 */
#include "ordretestcontext.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QTest>
#include <ctime>

using namespace platform;

namespace {

// Seed rows shared by the tests, and the base of the expected figures: A1 sells at 100 and costs
// 60, S sells at 10, P has no price and carries 2.5 S, and MONT sells at 650. Order 10 belongs to
// customer 500 in customer group 3, with 25 % VAT. Changing a value here shifts results in many
// tests. A Fixture runs its extra SQL after these rows, so that SQL may update innstill or order
// 10.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kundegruppe (kg_id) values (3) on conflict do nothing;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14) on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_kg_id) values (500, 'Ola Nordmann', 3, 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler'), (6, 'Arbeid');
insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_prisinn, va_enhet) values
  ('A1', 'Dekk', 5, 100, 60, 'STK'), ('P', 'Hjulsett', 5, 0, 0, 'STK'), ('S', 'Ventil', 5, 10, 2, 'STK'),
  ('MONT', 'Montering', 6, 650, 0, 'STK');
insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) values ('P', 'S', 2.5);
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
update innstill set in_mvasats = 25, in_oreavrunding = 1, in_av_ku_id = 100,
  in_velgkontaktkunde = 0, in_fast_va_id = null;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_fra_av_ku_id,
  or_dato, or_status, or_mvasats, or_mvaberegnes, or_autoarbeid, or_arbeid)
  values (10, 1010, 500, 500, 3, 100, localtimestamp, 2, 25, 1, 0, 0);
)";

// The literals hold letters such as å and ø in UTF-8, so reading them as Latin-1 would spoil both
// the SQL and the compared messages.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Answers the questions the order module puts to its surroundings, from plain members that a test
// can set, and records what it was offered.
class TestContext : public testsupport::OrdreTestContext
{
public:
    // Off unless a test turns it on, and read at each call, so a test may set it after the modules
    // are open but must do so before it makes the line.
    bool sentralpris = false;
    bool SentralPrisTilgjengelig() const override { return sentralpris; }
    // Has a price for A1 alone; another article gets a default TSentralPris. centralPrices expects
    // these figures back as discount 30, price 120 and cost 70, which all differ from A1's own 100
    // and 60, so a mix-up of sources shows.
    TSentralPris FinnKundePris(int, int, const QVariant &, const QString &vaId, double) override
    {
        TSentralPris p;
        if (vaId == QLatin1String("A1"))
            p = TSentralPris{true, 30, 120, 70};
        return p;
    }
    // The article number the picker returns; left empty it plays a clerk who closes the picker
    // without choosing.
    QString valg;
    QStringList tilbudt;
    // Adds to tilbudt without clearing it, so being asked twice for one entry would show as
    // repeated numbers in the comparison.
    QString VelgVare(const QVector<TVareKandidat> &k) override
    {
        for (const TVareKandidat &v : k)
            tilbudt << v.Varenr;
        return valg;
    }
};

// Stands in for the form: it allows ordering and counts the requests, so a test can tell that the
// module went on from the question to the order itself.
class TestView : public TOrdreView
{
public:
    int bestilt = 0;
    bool BestillEnabled() const override { return true; }
    void BestillLinje() override { ++bestilt; }
};

} // namespace

// Qt Test runs initTestCase before the other private slots, and runs a test once for each row that
// its _data twin adds. The environment is a member, so it outlives the Fixtures, which live for
// one test run.
class tst_OrdreLinjer : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // One opened set of modules standing on order 10, with short helpers for its line dataset.
    struct Fixture : testsupport::OrdreTestModuler
    {
        TestContext ctx;
        testsupport::ScriptedPrompt prompt;
        // The ulmaro flag goes into the context before open(), so the modules see it from the
        // start. A missing order ends the whole run through qFatal, because a failed QVERIFY would
        // only return from this constructor and let the test go on without an order.
        explicit Fixture(const QString &extra = QString(), bool ulmaro = false)
        {
            ctx.ulmaro = ulmaro;
            open(T(shopRows) + extra, &ctx);
            if (!om->LocateOrder(QStringLiteral("OR_ID"), 10))
                qFatal("order 10 missing");
        }
        // Closing here, in the destructor body, means ctx and prompt still exist while the modules
        // shut down; by the time the base class destructor runs they are gone.
        ~Fixture() { close(); }
        Query &l() { return *om->qryOrdrelinje; }
        // Looks the field up in the row that is current at the time of the call, so the same name
        // gives another line's value after first(), next() or locate().
        Field &f(const char *name) { return l().fieldByName(QString::fromLatin1(name)); }
        // Setting OL_VA_ID runs the article lookup, which may raise a prompt or throw SilentAbort.
        // The row is posted only if the dataset is still in edit or insert after that. For an
        // article with sub-items more than one row is added, so callers move with first() or
        // locate() before they read.
        void nyLinje(const QString &va)
        {
            l().append();
            f("OL_VA_ID").setValue(va);
            if (l().isEditing())
                l().post();
        }
        int nr() { return f("OL_LINJENR").asInteger(); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useShopTime();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // Numbers go up in steps of 5000 when lines are appended, which leaves room between them: a
    // line inserted above the first one gets the middle of 0 and 5000, that is 2500.
    void lineNumbersByPosition()
    {
        Fixture fx;
        fx.nyLinje(QStringLiteral("A1"));
        QCOMPARE(fx.nr(), 5000);
        fx.nyLinje(QStringLiteral("A1"));
        QCOMPARE(fx.nr(), 10000);
        fx.l().first();
        // The two flags choose between appending and inserting and must be set before insert(),
        // because the number is given as the new row opens, before any post. Afterwards the module
        // has put them back to appending, so an insert has to be asked for each time.
        fx.om->AppendLine = false;
        fx.om->InsertLine = true;
        fx.l().insert();
        QCOMPARE(fx.nr(), 2500);
        QVERIFY(fx.om->AppendLine);
        QVERIFY(!fx.om->InsertLine);
        fx.l().cancel();
    }

    // Two lines share number 5000, so no number lies between them. The inserted line must then
    // land below 5000, not repeat it; the exact number is left open.
    void insertBetweenEqualNumbersGoesBelow()
    {
        Fixture fx(QStringLiteral(
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_linjenr) "
            "values (1, 10, 'A1', 1, 100, 5000), (2, 10, 'A1', 1, 100, 5000);"));
        QCOMPARE(fx.l().recordCount(), 2);
        fx.l().last();
        fx.om->AppendLine = false;
        fx.om->InsertLine = true;
        fx.l().insert();
        QVERIFY(fx.nr() < 5000);
        fx.l().cancel();
    }

    // Posting a line with no article throws SilentAbort and removes the row without asking the
    // user, and bOrdrelinjeCancel tells that the line was given up empty.
    void lineWithoutArticleIsDroppedAndCancelNoted()
    {
        Fixture fx;
        fx.l().append();
        bool aborted = false;
        try {
            fx.l().post();
        } catch (const SilentAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(fx.l().state(), DatasetState::Browse);
        QCOMPARE(fx.l().recordCount(), 0);
        QVERIFY(fx.om->bOrdrelinjeCancel);
        QVERIFY(fx.prompt.texts().isEmpty());

        // The flag stays set until someone clears it. Clearing it here shows that cancelling a
        // line with an article leaves it false, while cancelling an empty line sets it again.
        fx.om->bOrdrelinjeCancel = false;
        fx.l().append();
        fx.f("OL_VA_ID").setValue(QStringLiteral("A1"));
        fx.l().cancel();
        QVERIFY(!fx.om->bOrdrelinjeCancel);
        fx.l().append();
        fx.l().cancel();
        QVERIFY(fx.om->bOrdrelinjeCancel);
    }

    // P carries 2.5 S, so three P need 7.5 S. In the sentralstyrt case the fraction is dropped:
    // 2.5 becomes 2 for one P and 7.5 becomes 7 for three. Multiplying the already cut 2 by three
    // would give 6 and fail.
    void subItemQuantityFollowsParent_data()
    {
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<double>("forventet");
        QTest::newRow("lokal") << false << 7.5;
        QTest::newRow("sentralstyrt") << true << 7.0;
    }
    void subItemQuantityFollowsParent()
    {
        QFETCH(bool, sentral);
        QFETCH(double, forventet);
        Fixture fx(QString(), sentral);
        fx.nyLinje(QStringLiteral("P"));
        QCOMPARE(fx.l().recordCount(), 2);
        fx.l().first();
        const int mor = fx.f("OL_ID").asInteger();
        QCOMPARE(fx.f("OL_VA_ID").asString(), QStringLiteral("P"));
        fx.l().next();
        QCOMPARE(fx.f("OL_VA_ID").asString(), QStringLiteral("S"));
        QCOMPARE(fx.f("OL_MOR_OL_ID").asInteger(), mor);
        QCOMPARE(fx.f("OL_LEVERT").asFloat(), sentral ? 2.0 : 2.5);

        // The quantity is set without an explicit post. The check on OL_ID just after it demands
        // that the cursor is still on the parent, although the sub-line is to be changed as well.
        fx.l().first();
        fx.l().edit();
        fx.f("OL_LEVERT").setValue(3);
        QCOMPARE(fx.f("OL_ID").asInteger(), mor);
        fx.l().locate(QStringLiteral("OL_VA_ID"), QStringLiteral("S"));
        QCOMPARE(fx.f("OL_LEVERT").asFloat(), forventet);
    }

    void repricingEveryLine()
    {
        Fixture fx(QStringLiteral(
            "insert into varepris_kunde (vpku_va_id, vpku_ku_id, vpku_pris) values ('A1', 500, 80);"
            "insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (3, 5, 10);"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
            "ol_rabattprosent, "
            "ol_linjenr) values (1, 10, 'A1', 1, 100, 5, 5000), (2, 10, 'S', 1, 9, 0, 10000);"));
        fx.l().last();
        fx.om->OppdaterPriserOrdrelinjer();
        QCOMPARE(fx.f("OL_ID").asInteger(), 2); // the line the user stood on
        QCOMPARE(fx.f("OL_PRIS").asFloat(), 10.0);
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), 10.0);
        fx.l().first();
        QCOMPARE(fx.f("OL_PRIS").asFloat(), 80.0);
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), 0.0);
    }

    void deletingAllLines()
    {
        Fixture fx(QStringLiteral(
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_linjenr) "
            "values (1, 10, 'A1', 1, 100, 5000), (2, 10, 'S', 1, 9, 10000);"));
        // The order row is already loaded when this SQL changes it, so it has to be refreshed, or
        // the module would go on with or_arbeid 0 and the check for zero would prove nothing.
        fx.dm->dbMain->execScript(
            QStringLiteral("update ordre set or_autoarbeid = 1, or_arbeid = 30 where or_id = 10;"));
        fx.om->tblOrdre->refreshRecord();
        fx.om->DeleteItems();
        QCOMPARE(fx.l().recordCount(), 0);
        QCOMPARE(fx.om->tblOrdre->fieldByName(QStringLiteral("OR_ARBEID")).asFloat(), 0.0);
        // DeleteItems must leave DeletingItems false, since a flag left on would carry over to
        // later deletes. No question is asked for the individual lines, unlike a single delete by
        // hand.
        QVERIFY(!fx.om->DeletingItems);
        QVERIFY(fx.prompt.texts().isEmpty());

        // With status 4 the delete is refused with an error that names the status, and the line
        // must still be there afterwards.
        Fixture fakturert(QStringLiteral(
            "update ordre set or_status = 4 where or_id = 10;"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_linjenr) "
            "values (1, 10, 'A1', 1, 100, 5000);"));
        QString feil;
        try {
            fakturert.om->DeleteItems();
        } catch (const Error &e) {
            feil = e.message();
        }
        QCOMPARE(feil, QStringLiteral("Kan ikke slette ordrelinjer fra en ordre med status 4"));
        QCOMPARE(fakturert.l().recordCount(), 1);
    }

    // These lines are stored without OL_MOR_OL_ID, so position decides what belongs to P. Setting
    // P to 2 takes the S right below it from 2.5 to 5. The S above P and the one that follows A1
    // are not part of the set and keep 1.
    void subItemQuantityOnlyBelowTheParent()
    {
        Fixture fx(QStringLiteral(
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_linjenr) "
            "values (1, 10, 'S', 1, 10, 1000), (2, 10, 'P', 1, 0, 2000), (3, 10, 'S', 2.5, 10, "
            "3000), "
            "(4, 10, 'A1', 1, 100, 4000), (5, 10, 'S', 1, 10, 5000);"));
        fx.l().locate(QStringLiteral("OL_ID"), 2);
        fx.l().edit();
        fx.f("OL_LEVERT").setValue(2);
        fx.l().post();
        QCOMPARE(fx.l().lookup(QStringLiteral("OL_ID"), 3, QStringLiteral("OL_LEVERT")).toDouble(),
                 5.0);
        QCOMPARE(fx.l().lookup(QStringLiteral("OL_ID"), 1, QStringLiteral("OL_LEVERT")).toDouble(),
                 1.0);
        QCOMPARE(fx.l().lookup(QStringLiteral("OL_ID"), 5, QStringLiteral("OL_LEVERT")).toDouble(),
                 1.0);
    }

    // The S line outlives its parent and loses its OL_MOR_OL_ID, so it does not point at a line
    // that is gone.
    void deletingParentKeepsSubLines()
    {
        Fixture fx;
        fx.nyLinje(QStringLiteral("P"));
        fx.l().first();
        // The answer must be scripted before deleteRecord(), which asks its question during the
        // call.
        fx.prompt.answer(Button::Yes);
        fx.l().deleteRecord();
        QCOMPARE(fx.prompt.texts(),
                 QStringList{QStringLiteral("Vil du slette denne linjen (Varenr P)")});
        QCOMPARE(fx.l().recordCount(), 1);
        QCOMPARE(fx.f("OL_VA_ID").asString(), QStringLiteral("S"));
        QVERIFY(fx.f("OL_MOR_OL_ID").isNull());
    }

    void cyclicSubItemsStop()
    {
        // The shared rows make S a part of P; this row makes P a part of S as well and closes the
        // circle.
        Fixture fx(QStringLiteral("insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) "
                                  "values ('S', 'P', 1);"));
        fx.nyLinje(QStringLiteral("P"));
        // P, its S, and P once more below S: the walk does not go round again.
        QCOMPARE(fx.l().recordCount(), 3);
    }

    // The rows run from the strongest source to the weakest. The matrix discount of 10 % is
    // present in the first three, so the first two show that it gives way: to a customer price,
    // which stands with no discount, and to the customer's own 15 % for the article group.
    void priceAndDiscountPrecedence_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<double>("pris");
        QTest::addColumn<double>("rabatt");
        const QString matrise = QStringLiteral(
            "insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (3, 5, 10);");
        QTest::newRow("kundepris")
            << matrise + QStringLiteral("insert into varepris_kunde (vpku_va_id, vpku_ku_id, "
                                        "vpku_pris) values ('A1', 500, 80);")
            << 80.0 << 0.0;
        QTest::newRow("egen varegrupperabatt")
            << matrise +
                   QStringLiteral("insert into kunderabatt_varegruppe (krvg_ku_id, krvg_vg_id, "
                                  "krvg_rabatt) values (500, 5, 15);")
            << 100.0 << 15.0;
        QTest::newRow("rabattmatrise") << matrise << 100.0 << 10.0;
        QTest::newRow("ingen") << QString() << 100.0 << 0.0;
    }
    void priceAndDiscountPrecedence()
    {
        QFETCH(QString, extra);
        QFETCH(double, pris);
        QFETCH(double, rabatt);
        Fixture fx(extra);
        fx.nyLinje(QStringLiteral("A1"));
        QCOMPARE(fx.f("OL_PRIS").asFloat(), pris);
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), rabatt);
        // Cost and name come from the article whichever source won the price.
        QCOMPARE(fx.f("OL_KOSTPRIS").asFloat(), 60.0);
        QCOMPARE(fx.f("OL_NAVN").asString(), QStringLiteral("Dekk"));
    }

    // For S the central lookup finds nothing, and the line then gets zeros. It does not fall back
    // on the local list price 10, the cost 2 or the 10 % that the matrix holds for its group.
    void centralPrices_data()
    {
        QTest::addColumn<QString>("va");
        QTest::addColumn<double>("pris");
        QTest::addColumn<double>("rabatt");
        QTest::addColumn<double>("kost");
        QTest::newRow("sentral pris") << QStringLiteral("A1") << 120.0 << 30.0 << 70.0;
        QTest::newRow("uten sentral pris") << QStringLiteral("S") << 0.0 << 0.0 << 0.0;
    }
    void centralPrices()
    {
        QFETCH(QString, va);
        QFETCH(double, pris);
        QFETCH(double, rabatt);
        QFETCH(double, kost);
        Fixture fx(
            QStringLiteral(
                "insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (3, 5, 10);"),
            true);
        fx.ctx.sentralpris = true;
        fx.nyLinje(va);
        QCOMPARE(fx.f("OL_PRIS").asFloat(), pris);
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), rabatt);
        QCOMPARE(fx.f("OL_KOSTPRIS").asFloat(), kost);
    }

    // An article sold by the hour without a price of its own takes the 650 of MONT, the article
    // named in monteringsvare. A price of its own, here 500, stands.
    void mountingTime_data()
    {
        QTest::addColumn<double>("listepris");
        QTest::addColumn<double>("pris");
        QTest::newRow("uten pris") << 0.0 << 650.0;
        QTest::newRow("med pris") << 500.0 << 500.0;
    }
    void mountingTime()
    {
        QFETCH(double, listepris);
        QFETCH(double, pris);
        Fixture fx(
            QStringLiteral("insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_enhet, "
                           "va_monteringstid) values ('ARB', 'Arbeid', 6, %1, 'Timer', 1.5);"
                           "insert into monteringsvare (mo_va_id, mo_nr) values ('MONT', 1);")
                .arg(listepris));
        fx.nyLinje(QStringLiteral("ARB"));
        // The quantity is taken from va_monteringstid, 1.5 hours. GetMountingTime answers in days,
        // so the same time comes back as 1.5 / 24 = 0.0625.
        QCOMPARE(fx.f("OL_LEVERT").asFloat(), 1.5);
        QCOMPARE(fx.f("OL_PRIS").asFloat(), pris);
        QCOMPARE(fx.om->GetMountingTime(), 1.5 / 24);
    }

    // The fixed price includes VAT: 700 / 1.25 = 560. NR may not be discounted and keeps its 160,
    // which leaves 400 for A1's 640, a discount of 1 - 400 / 640 = 37.5 %. This replaces the 12 %
    // the line had before.
    void fixedPrice()
    {
        Fixture fx(QStringLiteral(
            "insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_ikke_rabatt) values "
            "('NR', 'Gebyr', 5, 160, 1);"
            "update innstill set in_timevare_med_i_fastpris = 0;"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
            "ol_rabattprosent, "
            "ol_mvakode, ol_enhet, ol_linjenr) values (1, 10, 'A1', 1, 640, 12, 1, 'STK', 5000), "
            "(2, 10, 'NR', 1, 160, 0, 1, 'STK', 10000);"));
        fx.om->SetFixedPrice(700);
        fx.l().locate(QStringLiteral("OL_VA_ID"), QStringLiteral("A1"));
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), 37.5);
        QCOMPARE(fx.f("OL_FASTPRISID").asInteger(), 1);
        fx.l().locate(QStringLiteral("OL_VA_ID"), QStringLiteral("NR"));
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), 0.0);
    }

    // A new line carries its article's columns as the line read from the database does,
    // so "Gi fastpris..." leaves a never-discounted article alone on a line just typed.
    void newLineCarriesTheArticleFlags()
    {
        Fixture fx(QStringLiteral(
            "insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_ikke_rabatt, "
            "va_ikke_verkstedmateriell, va_ikke_miljoavgift, va_tilleggsinfo) values "
            "('NR', 'Gebyr', 5, 160, 1, 1, 1, 'Fast gebyr');"
            "update innstill set in_timevare_med_i_fastpris = 0;"
            "delete from ordrelinje where ol_or_id = 10;"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        fx.nyLinje(QStringLiteral("A1"));
        fx.nyLinje(QStringLiteral("NR"));
        // The first six are also compared with literal values below; va_id and vareaktiv are
        // compared only between the new line and the line read back.
        const char *kolonner[] = {"va_ikke_rabatt",
                                  "va_ikke_verkstedmateriell",
                                  "va_ikke_miljoavgift",
                                  "vgnavn",
                                  "ol_vg_id",
                                  "va_tilleggsinfo",
                                  "va_id",
                                  "vareaktiv"};
        QStringList ny;
        for (const char *k : kolonner)
            ny << fx.f(k).asString();
        QCOMPARE(ny.mid(0, 6),
                 (QStringList{T("1"), T("1"), T("1"), T("Deler"), T("5"), T("Fast gebyr")}));
        // The same line read again from the database.
        fx.l().applyUpdates();
        fx.l().commitUpdates();
        fx.l().close();
        // Opening again replaces the rows in memory with what the query reads, so the changes have
        // to be written before the close. The cursor is lost too, hence the locate that follows.
        fx.l().open();
        QVERIFY(fx.l().locate(QStringLiteral("OL_VA_ID"), QStringLiteral("NR")));
        QStringList lest;
        for (const char *k : kolonner)
            lest << fx.f(k).asString();
        QCOMPARE(ny, lest);
    }

    // 100 and 160 never discounted, with VAT 125 + 200; at 275 the 100 get 40 %.
    void fixedPriceOnNewLinesSparesTheNeverDiscounted()
    {
        Fixture ny2(QStringLiteral(
            "insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_ikke_rabatt) values "
            "('NR', 'Gebyr', 5, 160, 1);"
            "update innstill set in_timevare_med_i_fastpris = 0, in_oreavrunding = 0;"
            "delete from ordrelinje where ol_or_id = 10;"));
        QVERIFY(ny2.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        ny2.nyLinje(QStringLiteral("A1"));
        ny2.nyLinje(QStringLiteral("NR"));
        // 275 / 1.25 = 220, and the 160 of NR come off first, so 60 is left for an article at 100.
        // Both lines are fresh, so this works only if the new NR line already carries
        // va_ikke_rabatt.
        ny2.om->SetFixedPrice(275);
        QVERIFY(ny2.l().locate(QStringLiteral("OL_VA_ID"), QStringLiteral("A1")));
        QCOMPARE(ny2.f("OL_RABATTPROSENT").asFloat(), 40.0);
        QVERIFY(ny2.l().locate(QStringLiteral("OL_VA_ID"), QStringLiteral("NR")));
        QCOMPARE(ny2.f("OL_RABATTPROSENT").asFloat(), 0.0);
        // Adding up again must hit the asked price: 60 and 160 with 25 % VAT make 75 + 200 = 275.
        QCOMPARE(ny2.om->Totals().SUM_INKL_MVA, 275.0);
    }

    // What the clerk typed on a new line before leaving it stands when the line is posted;
    // the price lookup fills only what was left as the article gave it.
    void typedPriceAndDiscountStand_data()
    {
        QTest::addColumn<QString>("pris"); // typed after the article; empty: not typed
        QTest::addColumn<QString>("rabatt");
        QTest::addColumn<bool>("forVaren"); // the price typed before the article
        QTest::addColumn<double>("nyPris");
        QTest::addColumn<double>("nyRabatt");
        QTest::newRow("nothing typed") << QString() << QString() << false << 100.0 << 10.0;
        QTest::newRow("price typed") << T("85") << QString() << false << 85.0 << 10.0;
        QTest::newRow("discount typed") << QString() << T("25") << false << 100.0 << 25.0;
        QTest::newRow("both typed") << T("85") << T("25") << false << 85.0 << 25.0;
        // A typed 0 counts as typed and is not taken for a missing price, so the lookup must not
        // put 100 in its place.
        QTest::newRow("price 0 typed") << T("0") << QString() << false << 0.0 << 10.0;
        // Choosing the article gives the line that article's price, so a price entered earlier is
        // overwritten.
        QTest::newRow("price typed before the article")
            << T("85") << QString() << true << 100.0 << 10.0;
    }
    void typedPriceAndDiscountStand()
    {
        QFETCH(QString, pris);
        QFETCH(QString, rabatt);
        QFETCH(bool, forVaren);
        Fixture fx(QStringLiteral(
            "insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (3, 5, 10);"));
        fx.l().append();
        if (forVaren)
            fx.f("OL_PRIS").setValue(pris.toDouble());
        fx.f("OL_VA_ID").setValue(QStringLiteral("A1"));
        // An empty text means that the clerk typed nothing. The test is on the text and not on the
        // number, so "0" is still entered.
        if (!forVaren && !pris.isEmpty())
            fx.f("OL_PRIS").setValue(pris.toDouble());
        if (!rabatt.isEmpty())
            fx.f("OL_RABATTPROSENT").setValue(rabatt.toDouble());
        fx.l().post();
        // QTEST compares with the named column of the current data row, which is why nyPris and
        // nyRabatt are not fetched above.
        QTEST(fx.f("OL_PRIS").asFloat(), "nyPris");
        QTEST(fx.f("OL_RABATTPROSENT").asFloat(), "nyRabatt");
        // The next line starts afresh.
        fx.nyLinje(QStringLiteral("A1"));
        QCOMPARE(fx.f("OL_PRIS").asFloat(), 100.0);
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), 10.0);
    }

    // The only line is worth 160, or 200 with VAT, and may not be discounted, so 100 cannot be
    // reached. The call must fail with a message the user can read and leave the discount at 0.
    void fixedPriceWithNothingToDiscountIsRefused()
    {
        Fixture fx(QStringLiteral(
            "insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_ikke_rabatt) values "
            "('NR', 'Gebyr', 5, 160, 1);"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_mvakode, "
            "ol_enhet, ol_linjenr) values (2, 10, 'NR', 1, 160, 1, 'STK', 10000);"));
        bool refused = false;
        try {
            fx.om->SetFixedPrice(100);
        } catch (const Error &e) {
            refused = !e.message().isEmpty();
        }
        QVERIFY(refused);
        QCOMPARE(fx.f("OL_RABATTPROSENT").asFloat(), 0.0);
    }

    // The clerk leaves out the blank in the article number. The line must take the number as it is
    // stored, ABC 123, and not as it was typed.
    void articleFoundWithBlankAfterThirdCharacter()
    {
        Fixture fx(QStringLiteral("insert into vare (va_id, va_navn, va_vg_id, va_prisut) values "
                                  "('ABC 123', 'Filter', 5, 90);"));
        fx.nyLinje(QStringLiteral("ABC123"));
        QCOMPARE(fx.l().recordCount(), 1);
        QCOMPARE(fx.f("OL_VA_ID").asString(), QStringLiteral("ABC 123"));
        QCOMPARE(fx.f("OL_PRIS").asFloat(), 90.0);
    }

    // Three outcomes: answering no keeps the new row open for another number, answering yes drops
    // the row and remembers the number in OpprettVaId, and the sentralstyrt case drops the row
    // without offering to create the article.
    void unknownArticle_data()
    {
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<bool>("opprett");
        QTest::newRow("nei") << false << false;
        QTest::newRow("ja") << false << true;
        QTest::newRow("sentralstyrt") << true << false;
    }
    void unknownArticle()
    {
        QFETCH(bool, sentral);
        QFETCH(bool, opprett);
        Fixture fx(QString(), sentral);
        // The first answer closes the notice and the second settles the question. The sentralstyrt
        // case shows the notice alone, so the second answer stays unused there.
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(opprett ? Button::Yes : Button::No);
        fx.l().append();
        bool aborted = false;
        try {
            fx.f("OL_VA_ID").setValue(QStringLiteral("XYZ"));
        } catch (const SilentAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        const QString ikke = QStringLiteral("Varenummer XYZ finnes ikke i databasen.\n");
        if (sentral) {
            QCOMPARE(
                fx.prompt.texts(),
                QStringList{ikke + T("Varer kan kun opprettes sentralt. Ta kontakt med "
                                     "hovedkontor dersom denne varen bør finnes i sortimentet.")});
            QCOMPARE(fx.l().state(), DatasetState::Browse);
            return;
        }
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{
                     ikke + T("Du må registrere varen i varearkivet før du bruker den på en ordre"),
                     T("Vil du opprette en vare i varearkivet med varenummer XYZ nå?")}));
        QCOMPARE(fx.l().state(), opprett ? DatasetState::Browse : DatasetState::Insert);
        QCOMPARE(fx.om->OpprettVaId, opprett ? QStringLiteral("XYZ") : QString());
        // A row still in insert counts as a record, so "nei" gives 1 although nothing has been
        // posted.
        QCOMPARE(fx.l().recordCount(), opprett ? 0 : 1);
    }

    // AA is reached by the alias BB and BB by the alias AA, so following aliases alone would never
    // end. The search must stop and finish like an unknown article, with the notice, the question
    // and SilentAbort.
    void aliasesLeadingRoundEndTheSearch()
    {
        Fixture fx(QStringLiteral(
            "insert into vare (va_id, va_navn, va_vg_id, va_prisut) values ('AA', 'En', 5, 1), "
            "('BB', 'To', 5, 1);"
            "insert into varealias (vr_va_id, vr_alias) values ('AA', 'BB'), ('BB', 'AA');"
            "delete from beholdning where bh_va_id in ('AA', 'BB');"));
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::No);
        fx.l().append();
        bool aborted = false;
        try {
            fx.f("OL_VA_ID").setValue(QStringLiteral("AA"));
        } catch (const SilentAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(fx.prompt.texts().size(), 2);
        // Only the start of the notice is checked, which leaves open the number in the circle that
        // it names.
        QVERIFY(fx.prompt.texts().first().startsWith(QStringLiteral("Varenummer ")));
    }

    void severalArticlesOfferThePicker_data()
    {
        QTest::addColumn<QString>("valg");
        QTest::newRow("valgt") << QStringLiteral("Y2");
        QTest::newRow("avbrutt") << QString();
    }
    // Both articles share FELLES as their second number, so the module has to ask. The choice Y2
    // goes on with its own number and price 22, while an empty choice ends the entry with
    // SilentAbort and leaves no row behind.
    void severalArticlesOfferThePicker()
    {
        QFETCH(QString, valg);
        Fixture fx(
            QStringLiteral("insert into vare (va_id, va_id2, va_navn, va_vg_id, va_prisut) values "
                           "('Y1', 'FELLES', 'En', 5, 11), ('Y2', 'FELLES', 'To', 5, 22);"));
        fx.ctx.valg = valg;
        fx.l().append();
        bool aborted = false;
        try {
            fx.f("OL_VA_ID").setValue(QStringLiteral("FELLES"));
        } catch (const SilentAbort &) {
            aborted = true;
        }
        QCOMPARE(fx.ctx.tilbudt, (QStringList{QStringLiteral("Y1"), QStringLiteral("Y2")}));
        QCOMPARE(aborted, valg.isEmpty());
        if (valg.isEmpty()) {
            QCOMPARE(fx.l().state(), DatasetState::Browse);
            QCOMPARE(fx.l().recordCount(), 0);
        } else {
            QCOMPARE(fx.f("OL_VA_ID").asString(), valg);
            QCOMPARE(fx.f("OL_PRIS").asFloat(), 22.0);
        }
    }

    // K lists S, AVG-P and P once each, and the multiplier 4 gives each added line quantity 4.
    // AVG-P is left out because in_fjern_avg_p is 1. P comes without its own parts because its
    // delvare row says so; otherwise a second S would appear.
    void subItemsWithMultiplierFeesAndNoDeeper()
    {
        Fixture fx(QStringLiteral(
            "insert into vare (va_id, va_navn, va_vg_id, va_prisut) values ('K', 'Sett', 5, 0), "
            "('AVG-P', 'Avgift', 5, 5);"
            "insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall, dv_ikketameddelvarer) "
            "values "
            "('K', 'S', 1, 0), ('K', 'AVG-P', 1, 0), ('K', 'P', 1, 1);"
            "update innstill set in_fjern_avg_p = 1;"));
        // The multiplier is used while the article's parts are added, so it has to be in place
        // before the line is made.
        fx.om->UnderVarerAntall = 4;
        fx.nyLinje(QStringLiteral("K"));
        fx.l().first();
        const int mor = fx.f("OL_ID").asInteger();
        QStringList sub;
        for (fx.l().next(); !fx.l().eof(); fx.l().next()) {
            sub << fx.f("OL_VA_ID").asString();
            QCOMPARE(fx.f("OL_MOR_OL_ID").asInteger(), mor);
            QCOMPARE(fx.f("OL_LEVERT").asFloat(), 4.0);
        }
        // Sorted because the order of the sub-lines is not part of what is checked.
        sub.sort();
        QCOMPARE(sub, (QStringList{QStringLiteral("P"), QStringLiteral("S")}));
    }

    // Labour is 5 hours at 600, that is 3000, and 5 % of it is 150. The limit cuts that to 100,
    // and a null limit lets it stand. Without automatic calculation the 42 already on the order is
    // returned untouched. The limit is a text because it is put into the SQL unquoted, where null
    // becomes a real null.
    void workshopMaterial_data()
    {
        QTest::addColumn<bool>("auto_");
        QTest::addColumn<QString>("maks");
        QTest::addColumn<double>("forventet");
        QTest::newRow("med grense") << true << QStringLiteral("100") << 100.0;
        QTest::newRow("uten grense") << true << QStringLiteral("null") << 150.0;
        QTest::newRow("ikke automatisk") << false << QStringLiteral("100") << 42.0;
    }
    void workshopMaterial()
    {
        QFETCH(bool, auto_);
        QFETCH(QString, maks);
        QFETCH(double, forventet);
        Fixture fx(
            QStringLiteral(
                "insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_enhet, "
                "va_ikke_miljoavgift) values "
                "('T1', 'Arbeid', 6, 600, 'Timer', 0);"
                "update innstill set in_materialsats = 5, in_maks_arbeid = %1, in_miljo_avgift = 2;"
                "update ordre set or_autoarbeid = %2, or_arbeid = 42 where or_id = 10;"
                "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
                "ol_mvakode, "
                "ol_enhet, ol_linjenr) values (1, 10, 'T1', 5, 600, 1, 'Timer', 5000), "
                "(2, 10, 'A1', 2, 100, 1, 'STK', 10000);")
                .arg(maks)
                .arg(auto_ ? 1 : 0));
        QCOMPARE(fx.om->CalcMountingParts(), forventet);
        // 2 % of the two A1 at 100 gives 4. The labour line stays out; with its 3000 the sum would
        // be 64.
        QCOMPARE(fx.om->CalcParts(), 4.0);
        QCOMPARE(fx.om->GetMountingTime(), 5.0 / 24);
    }

    void previewAndSupplierNumber()
    {
        Fixture fx(QStringLiteral(
            "update vare set va_tilleggsinfo = 'Sommer', va_fritekst = ' ' "
            "where va_id = 'A1';"
            "insert into varealias (vr_va_id, vr_alias, vr_navn) values ('A1', 'L-77', 'LEVNR');"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_linjenr) "
            "values (1, 10, 'A1', 1, 100, 5000);"));
        fx.l().first();
        // The blank va_fritekst adds nothing to the preview, so the text holds the article's extra
        // information alone.
        QCOMPARE(fx.f("OL_PREVIEW").asString(), QStringLiteral("Info: Sommer"));
        QCOMPARE(fx.f("LevVaId").asString(), QString());
    }

    // The stock is counted after the 2 on this line. 6 - 2 = 4 is below the minimum of 5, so the
    // question comes; 10 - 2 = 8 is not. With minimum and maximum both 5 the question is left out
    // even though 4 is below 5.
    void reorderQuestion_data()
    {
        QTest::addColumn<double>("lager");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("maks");
        QTest::addColumn<bool>("spurt");
        QTest::newRow("under minimum") << 6.0 << 5.0 << 10.0 << true;
        QTest::newRow("min lik maks") << 6.0 << 5.0 << 5.0 << false;
        QTest::newRow("nok på lager") << 10.0 << 5.0 << 10.0 << false;
    }
    void reorderQuestion()
    {
        QFETCH(double, lager);
        QFETCH(double, min);
        QFETCH(double, maks);
        QFETCH(bool, spurt);
        // arg() fills the lowest numbered place first, so lager goes to %1 although that stands
        // last in the SQL. The update works on a beholdning row for R that is expected to exist
        // once the article has been inserted.
        Fixture fx(QStringLiteral("insert into vare (va_id, va_navn, va_vg_id, va_prisut, "
                                  "va_lagerstyres, va_minlager, va_makslager) values "
                                  "('R', 'Olje', 5, 50, 1, %2, %3);"
                                  "update beholdning set bh_antall = %1 where bh_va_id = 'R';")
                       .arg(lager)
                       .arg(min)
                       .arg(maks));
        TestView view;
        fx.om->View = &view;
        // Scripted in every case; where no question comes the answer is simply left over, and the
        // count of prompts below tells the cases apart.
        fx.prompt.answer(Button::Yes);
        fx.l().append();
        fx.f("OL_VA_ID").setValue(QStringLiteral("R"));
        fx.f("OL_LEVERT").setValue(2);
        try {
            fx.l().post();
        } catch (const Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        // view was declared after fx and is destroyed before it, so the module must let go of the
        // pointer before the Fixture closes.
        fx.om->View = nullptr;
        QCOMPARE(fx.prompt.texts().size(), spurt ? 1 : 0);
        QCOMPARE(view.bestilt, spurt ? 1 : 0);
        if (spurt) {
            QCOMPARE(fx.prompt.texts().first(),
                     T("Disponibelt for varen: R er mindre enn minimumslager! Vil du bestille den "
                       "opp til maksimumslager?"));
            // Ordering up to the maximum: 10 - (6 - 2) = 6.
            QCOMPARE(fx.om->fBestillingsantall, maks - (lager - 2));
        }
    }

    void mechanicsSplitIsWrittenAsOneUnit()
    {
        Fixture fx(QStringLiteral(
            "insert into ansatt (an_id, an_navn) values (8, 'Per');"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_linjenr) "
            "values (1, 10, 'A1', 1, 100, 5000), (2, 10, 'A1', 1, 100, 10000);"
            "insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall, "
            "olm_antall_faktisk) "
            "values (1, 7, 1, 1.5), (2, 8, 2, 2);"));
        // Deleting a line takes its mechanics out of the split only; the stored rows stay
        // until the order is stored, so cancelling brings both back together.
        fx.l().first();
        // With DeletingItems set the line goes without the question that a single delete puts to
        // the user, so no answer is scripted here.
        fx.om->DeletingItems = true;
        fx.l().deleteRecord();
        fx.om->DeletingItems = false;
        QCOMPARE(fx.om->memAnsattArbeid->rowCount(), 1);
        QCOMPARE(fx.dm->dbMain->scalar(QStringLiteral("select count(*) from ordrelinjemekaniker"))
                     .toInt(),
                 2);
        // The split loaded again for the next delete keeps the first line's rows out.
        fx.om->LoadOrdrelinjeMekaniker();
        QCOMPARE(fx.om->memAnsattArbeid->rowCount(), 1);

        // A failing insert leaves the stored rows as they were.
        fx.om->memAnsattArbeid->append();
        fx.om->memAnsattArbeid->fieldByName(QStringLiteral("An_Id")).setValue(999);
        fx.om->memAnsattArbeid->fieldByName(QStringLiteral("Ol_Id")).setValue(2);
        fx.om->memAnsattArbeid->fieldByName(QStringLiteral("An_Antall")).setValue(1);
        fx.om->memAnsattArbeid->post();
        bool failed = false;
        try {
            fx.om->PostOrdrelinjeMekaniker();
        } catch (const DatabaseError &) {
            failed = true;
        }
        QVERIFY(failed);
        // Two rows left means that the removal of the old rows was undone together with the failed
        // insert.
        QCOMPARE(fx.dm->dbMain->scalar(QStringLiteral("select count(*) from ordrelinjemekaniker"))
                     .toInt(),
                 2);

        fx.om->memAnsattArbeid->last();
        fx.om->memAnsattArbeid->deleteRecord();
        fx.om->PostOrdrelinjeMekaniker();
        QCOMPARE(fx.dm->dbMain->scalar(QStringLiteral("select count(*) from ordrelinjemekaniker"))
                     .toInt(),
                 1);
        QCOMPARE(fx.dm->dbMain
                     ->scalar(QStringLiteral("select olm_antall_faktisk from ordrelinjemekaniker"))
                     .toDouble(),
                 2.0);
    }
};

// Supplies main() for the test class. Because a Q_OBJECT class is defined in this source file, its
// generated moc code has to be included here, after the class.
QTEST_MAIN(tst_OrdreLinjer)
#include "tst_ordrelinjer.moc"
