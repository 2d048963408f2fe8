/*
 * Checks what follows when a field of an order or of its customer changes: terms, prices, VAT,
 * owner, project, departments and the table of valid work order numbers. Each test builds a
 * Fixture, which fills the database, opens the modules and locates order 10 with its lines A1 and
 * B2. Setting a field is enough to start the chain of changes, and the test then reads the cached
 * datasets, the stored rows and the recorded prompts. The context, view and panel classes supply
 * settings and note the calls they get. A change that is turned down ends in SilentAbort, which
 * the helper aborted() turns into a bool.
 */
#include "ordretestcontext.h"
#include "customers/KundeDataModule.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreKunde.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QDialog>
#include <QLocale>
#include <QMap>
#include <QSqlQuery>
#include <QTest>
#include <ctime>

using namespace platform;

namespace {

// Two customers with their own terms: Ola pays in 14 days with VAT, Fritak AS is
// VAT-exempt, pays cash on delivery and has its own price of A1 and a group discount.
const char *shopRows = R"(
insert into poststed (po_id, po_navn) values ('0150', 'Oslo'), ('5003', 'Bergen') on conflict do nothing;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt, bt_oppkrav) values
  (1, 'Kontant', 0, 0), (3, '14 dager', 14, 0), (5, 'Oppkrav', 0, 1)
  on conflict (bt_id) do update set bt_dagerkreditt = excluded.bt_dagerkreditt, bt_oppkrav = excluded.bt_oppkrav;
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kundegruppe (kg_id, kg_navn, kg_bt_id, kg_lb_id) values (3, 'Standard', 3, 1), (4, 'Bedrift', 5, 1)
  on conflict (kg_id) do update set kg_bt_id = excluded.kg_bt_id, kg_lb_id = excluded.kg_lb_id;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id) values (100, 'Avdeling Sentrum', '0150', 3, 1, 3);
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak, ku_internkunde, ku_kontaktperson)
  values (500, 'Ola Nordmann', '0150', 3, 1, 3, 0, 0, 'Per Kontakt');
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak, ku_internkunde, ku_std_prosjekt)
  values (600, 'Fritak AS', '5003', 5, 1, 4, 1, 0, 77);
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak, ku_kontaktperson, ku_std_prosjekt)
  values (700, 'Eier Bilsen', '0150', 3, 1, 4, 0, 'Kari Kontakt', 88);
insert into prosjekt (pr_id, pr_beskrivelse) values (77, 'Flåte'), (88, 'Leasing'), (99, 'Annet');
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_prisinn, va_enhet, va_mvakode) values
  ('A1', 'Dekk', 5, 100, 60, 'STK', 1), ('B2', 'Bok', 5, 200, 100, 'STK', 0);
insert into varepris_kunde (vpku_va_id, vpku_ku_id, vpku_pris) values ('A1', 600, 80);
insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (4, 5, 15);
insert into regnskapsavdeling (ra_id, ra_navn) values (1, 'Verksted'), (2, 'Butikk') on conflict do nothing;
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
insert into ansatt (an_id, an_navn, an_ra_id, an_av_ku_id) values (8, 'Lars', 2, 600), (9, 'Mona', null, null);
update innstill set in_mvasats = 25, in_oreavrunding = 1, in_av_ku_id = 100,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_kontakt_til_referanse = 1;
insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('KU_ID', 9000, 'Kundenummer')
  on conflict (li_navn) do update set li_nesteid = 9000;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_fra_av_ku_id,
  or_dato, or_status, or_mvasats, or_mvaberegnes, or_autoarbeid, or_arbeid, or_ku_kg_id,
  or_internfaktura, or_ra_id, or_lb_id, or_an_id)
  values (10, 1010, 500, 500, 3, 100, localtimestamp, 2, 25, 1, 0, 0, 3, 0, 1, 1, 7);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_bestilt, ol_pris, ol_rabattprosent, ol_linjenr, ol_mvakode) values
  (1, 10, 'A1', 1, 1, 100, 10, 5000, 1), (2, 10, 'B2', 1, 1, 200, 5, 10000, 1);
)";

// The literals hold UTF-8, among them the SQL rows with names such as Flåte, so reading them as
// Latin-1 would garble the Norwegian letters.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Supplies the settings the order code asks for and notes what it requests, so a test sets a
// member before the change and reads the records after it. The ulmaro switch used by the tests for
// central mode is inherited.
class TestContext : public testsupport::OrdreTestContext
{
public:
    // True means the customer comes from the vehicle selection, where neither the discount
    // question nor new prices are wanted.
    bool fraVelgBil = false;
    QString sentralDb;
    // High enough to leave the customers' payment terms alone unless a test lowers it.
    int maksDager = 100000;
    // The head office's credit answer.
    double tilgjengelig = 0, saldo = 0;
    // Left invalid it means that there is no oldest due date to report.
    QDateTime eldste;
    // Holds the arguments of the latest credit question; empty means that none was asked.
    QStringList kredittSpurt;
    bool avtalebokHarOrdre = false;
    int avtalebokDirty = 0;
    // One entry per call, as department, agreement and user, so repeated calls would show as extra
    // entries.
    QList<QVariantList> avtaleprodukter;

    bool FraVelgBil() const override { return fraVelgBil; }
    QString SentralDatabase() const override { return sentralDb; }
    int MaksDagerKreditt() const override { return maksDager; }
    QString LoginAnNavn() const override { return QStringLiteral("kari"); }
    // The available amount is the return value, while the balance and the oldest due date come
    // back through the references.
    double SjekkTilgjengeligKreditt(const QString &avdeling, const QString &bruker,
                                    const QString &kundeNr, double &balance,
                                    QDateTime &oldest) override
    {
        kredittSpurt = {avdeling, bruker, kundeNr};
        balance = saldo;
        // Without a date the caller's variable is left untouched, so its starting value is what
        // counts as no due date.
        if (eldste.isValid())
            oldest = eldste;
        return tilgjengelig;
    }
    void GetCustAgreeProductList(int dep, int agrId, const QString &uid) override
    {
        avtaleprodukter << QVariantList{dep, agrId, uid};
    }
    bool AvtalebokHarOrdre(int) const override { return avtalebokHarOrdre; }
    void AvtalebokIsDirty() override { ++avtalebokDirty; }
};

// Keeps the labels by index, so reading the values gives them in index order whatever order they
// were shown in. Hiding empties the map, which leaves just the labels shown since the last hide.
class TestView : public TOrdreView
{
public:
    QMap<int, QString> kreditt; // the labels shown
    int skjult = 0;
    void HideKredittLabels() override
    {
        kreditt.clear();
        ++skjult;
    }
    void ShowKredittLabel(int index, const QString &text) override { kreditt[index] = text; }
};

// Stands in for the customer panel and notes what it is told to show, focus and look up.
class TestPanel : public TOrdrekundeView
{
public:
    // The latest visibility set for each control. A control that was not touched has no entry, so
    // the tests pass the opposite of the expected value as default and an untouched control fails.
    QMap<QString, bool> synlig;
    QStringList fokus;
    QString navn;
    bool bisnode = false;
    int eniro = 0;
    QStringList nyttPoststed;
    void SetControlVisible(const QString &n, bool v) override { synlig[n] = v; }
    void FocusControl(const QString &n) override { fokus << n; }
    void ShowCustomerName(const QString &n) override { navn = n; }
    bool BisnodeKunde() const override { return bisnode; }
    void bbnEniroClick() override { ++eniro; }
    // Reports the postal place as registered but adds no row, which is enough to see that the
    // request reached the panel.
    bool NyttPoststed(const QString &po) override
    {
        nyttPoststed << po;
        return true;
    }
};

const QString kBehold =
    T("Trykk Ja dersom du ønsker å beholde eventuelle rabatter som er gitt på ordrelinjene, "
      "selv om det eventuelt ligger andre betingelser på valgt kunde/rabattavtale!");
// Asked when VAT is switched off by hand; an exempt customer or an internal invoice makes the
// order VAT-free without it.
const QString kUtenMva = T("Skal denne ordren være uten merverdiavgift ?");

} // namespace

class tst_OrdreKunde : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Everything one test needs: the database, the customer and order modules, the context and the
    // scripted prompt. The order and main modules come from the base class.
    struct Fixture : testsupport::OrdreTestModuler
    {
        TestContext ctx;
        std::unique_ptr<TKundeDataModule> km;
        testsupport::ScriptedPrompt prompt;
        explicit Fixture(const QString &extra = QString())
        {
            // The extra SQL follows the shop rows in the same script, before the order is loaded.
            // Its changes are therefore starting values and do not run the handlers that setting a
            // field would. Each piece must end with a semicolon, since some tests join several.
            openMain(T(shopRows) + extra);
            km = std::make_unique<TKundeDataModule>();
            // The global pointer is set before the order module opens, so the order code finds the
            // customer module from the start.
            KundeDataModule = km.get();
            openOrdre(&ctx);
            // Stops the whole program. A QVERIFY in a constructor would merely return, and the
            // test would go on without an order.
            if (!om->LocateOrder(QStringLiteral("OR_ID"), 10))
                qFatal("order 10 missing");
        }
        // The order module is owned by the base class, whose members outlive those declared here.
        // It must be reset by hand, or it would still exist after the context it was opened with
        // and the customer module are gone. The database is closed last.
        ~Fixture()
        {
            om.reset();
            km.reset();
            close();
        }
        // A field of the order header; k() below does the same for the order's customer.
        Field &h(const char *name) { return om->tblOrdre->fieldByName(QString::fromLatin1(name)); }
        Field &k(const char *name)
        {
            return om->qryOrdreKunde->fieldByName(QString::fromLatin1(name));
        }
        // Price and discount of the cached line of an article.
        QPair<double, double> linje(const char *va)
        {
            // Locating moves the current row of the shared line dataset. An article that is not on
            // the order gives -1 and -1, which matches no expected price and so fails the
            // comparison.
            Query &l = *om->qryOrdrelinje;
            if (!l.locate(QStringLiteral("OL_VA_ID"), QString::fromLatin1(va)))
                return {-1, -1};
            return {l.fieldByName(QStringLiteral("OL_PRIS")).asFloat(),
                    l.fieldByName(QStringLiteral("OL_RABATTPROSENT")).asFloat()};
        }
        // The article must be on the order, because the code is read from whatever row is current
        // after the locate.
        int mvakode(const char *va)
        {
            Query &l = *om->qryOrdrelinje;
            l.locate(QStringLiteral("OL_VA_ID"), QString::fromLatin1(va));
            return l.fieldByName(QStringLiteral("OL_MVAKODE")).asInteger();
        }
        // Reads the database itself, which tells a stored change from one that exists in the
        // datasets alone.
        QVariant sql(const QString &s) { return dm->dbMain->scalar(s); }
    };

    // Tells whether the call ended in SilentAbort. Other exceptions pass through and fail the
    // test, so an ordinary error is not mistaken for a refused change.
    static bool aborted(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const SilentAbort &) {
            return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // Nothing is changed here: locating the order must by itself fill the customer and owner
    // datasets, including the calculated postal code and place.
    void datasetsFollowTheOrder()
    {
        Fixture fx;
        QCOMPARE(fx.k("KU_NAVN").asString(), QStringLiteral("Ola Nordmann"));
        QCOMPARE(fx.k("PostnrOgSted").asString(), QStringLiteral("0150 Oslo"));
        QCOMPARE(fx.om->qryOrdreBileier->fieldByName(QStringLiteral("ku_kontaktperson")).asString(),
                 QStringLiteral("Per Kontakt"));
        // The main module's payment-term limits read the order's customer.
        QCOMPARE(fx.dm->OrdreKundeBtId().toInt(), 3);
    }

    void customerChangeKeepsOrRepricesLines_data()
    {
        QTest::addColumn<bool>("behold");
        QTest::addColumn<double>("prisA1");
        QTest::addColumn<double>("rabattA1");
        QTest::addColumn<double>("prisB2");
        QTest::addColumn<double>("rabattB2");
        // Yes keeps every line as it was; No prices A1 by the new customer's own price
        // and B2 by the discount matrix of its group.
        QTest::newRow("ja beholder") << true << 100.0 << 10.0 << 200.0 << 5.0;
        // A1 goes from 100 less 10 percent to the customer's own price of 80 with no discount on
        // top, although its article group has one in the matrix. B2 has no such price, so it keeps
        // 200 and gets the 15 percent of group 4.
        QTest::newRow("nei prisen paa nytt") << false << 80.0 << 0.0 << 200.0 << 15.0;
    }
    void customerChangeKeepsOrRepricesLines()
    {
        QFETCH(bool, behold);
        Fixture fx;
        // With the order in the appointment book, the change of customer must mark the book as
        // changed exactly once.
        fx.ctx.avtalebokHarOrdre = true;
        fx.prompt.answer(behold ? Button::Yes : Button::No);
        fx.h("OR_KU_ID").setValue(600);
        QCOMPARE(fx.ctx.avtalebokDirty, 1);

        // The exact list also shows that no VAT question was asked for the exempt customer.
        QCOMPARE(fx.prompt.texts(), QStringList{kBehold});
        QFETCH(double, prisA1);
        QFETCH(double, rabattA1);
        QFETCH(double, prisB2);
        QFETCH(double, rabattB2);
        QCOMPARE(fx.linje("A1"), qMakePair(prisA1, rabattA1));
        QCOMPARE(fx.linje("B2"), qMakePair(prisB2, rabattB2));
        // The order takes the customer's terms; a VAT-exempt customer makes it VAT-free
        // without asking, and every line follows.
        QCOMPARE(fx.k("KU_NAVN").asString(), QStringLiteral("Fritak AS"));
        QCOMPARE(fx.h("OR_BT_ID").asInteger(), 5);
        // Follows from payment term 5, which is stored with bt_oppkrav 1.
        QCOMPARE(fx.h("OR_OPPKRAV").asInteger(), 1);
        QCOMPARE(fx.h("OR_LB_ID").asInteger(), 1);
        QCOMPARE(fx.h("OR_MVABEREGNES").asInteger(), 0);
        QCOMPARE(fx.mvakode("A1"), 0);
        QCOMPARE(fx.mvakode("B2"), 0);
        // The order already had owner 500, so the new invoice customer does not replace it. The
        // agreement comes with the owner, which is why the last agreement is still 3.
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), 500);
        QCOMPARE(fx.om->iLastKuKgId, 3);
    }

    // The first three rows leave the lines alone: the vehicle selection, an order without an
    // agreement, and central mode without a central database. With a central database the lines
    // are priced anew, still without the question.
    void repricingWithoutQuestion_data()
    {
        QTest::addColumn<bool>("fraVelgBil");
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<QString>("sentralDb");
        QTest::addColumn<QVariant>("kgId");
        QTest::addColumn<bool>("prises");
        QTest::newRow("fra kjoretoyvalg") << true << false << QString() << QVariant(3) << false;
        // The empty QVariant stands for an order whose agreement is null in the database.
        QTest::newRow("uten rabattavtale") << false << false << QString() << QVariant() << false;
        QTest::newRow("sentralstyrt") << false << true << QString() << QVariant(3) << false;
        QTest::newRow("sentral database")
            << false << true << QStringLiteral("Kjede") << QVariant(3) << true;
    }
    void repricingWithoutQuestion()
    {
        QFETCH(bool, fraVelgBil);
        QFETCH(bool, ulmaro);
        QFETCH(QString, sentralDb);
        QFETCH(QVariant, kgId);
        QFETCH(bool, prises);
        // The agreement is emptied in the starting data, because clearing the field on the open
        // order would run its handler.
        Fixture fx(kgId.isNull() ? QStringLiteral("update ordre set or_ku_kg_id = null;")
                                 : QString());
        fx.ctx.fraVelgBil = fraVelgBil;
        fx.ctx.ulmaro = ulmaro;
        fx.ctx.sentralDb = sentralDb;
        fx.h("OR_KU_ID").setValue(600);
        // Only the discount question is ruled out here; another prompt would not fail this test.
        QVERIFY(!fx.prompt.texts().contains(kBehold));
        // Without the head office's price service the shop's own prices apply.
        QCOMPARE(fx.linje("A1"), prises ? qMakePair(80.0, 0.0) : qMakePair(100.0, 10.0));
    }

    void centralAgreementChangeReprices_data()
    {
        QTest::addColumn<int>("sist");
        QTest::addColumn<int>("ny");
        QTest::addColumn<bool>("prises");
        // In central mode a move from agreement 3 to 4 prices the lines again. The next two rows
        // do not: one has the same agreement as last time, and the other has -1, meaning that no
        // earlier agreement is known.
        QTest::newRow("ny avtale") << 3 << 4 << true;
        QTest::newRow("samme avtale") << 4 << 4 << false;
        QTest::newRow("foerste avtale paa ny ordre") << -1 << 4 << false;
    }
    void centralAgreementChangeReprices()
    {
        QFETCH(int, sist);
        QFETCH(int, ny);
        QFETCH(bool, prises);
        Fixture fx;
        fx.ctx.ulmaro = true;
        // Overwrites the agreement remembered when the order was loaded, so each row can choose
        // what the new one is compared with.
        fx.om->iLastKuKgId = sist;
        fx.h("OR_KU_KG_ID").setValue(ny);
        QVERIFY(fx.prompt.texts().isEmpty());
        // The shop's list price of A1 for customer 500, who has no discount on it.
        QCOMPARE(fx.linje("A1"), prises ? qMakePair(100.0, 0.0) : qMakePair(100.0, 10.0));
        // New prices need the product list of the agreement, fetched once for department 100,
        // agreement 4 and the logged-in user. Without repricing the list must stay unfetched.
        QList<QVariantList> ventet;
        if (prises)
            ventet << QVariantList{100, 4, QStringLiteral("kari")};
        QCOMPARE(fx.ctx.avtaleprodukter, ventet);
        // Here the remembered agreement moves on together with the repricing: 3 becomes 4, while
        // -1 stays -1.
        QCOMPARE(fx.om->iLastKuKgId, prises ? ny : sist);
    }

    // The same move from 3 to 4 as above, but without central mode: the lines keep price and
    // discount and no product list is fetched.
    void agreementChangeOutsideCentralModeRepricesNothing()
    {
        Fixture fx;
        fx.h("OR_KU_KG_ID").setValue(4);
        QCOMPARE(fx.linje("A1"), qMakePair(100.0, 10.0));
        QVERIFY(fx.ctx.avtaleprodukter.isEmpty());
    }

    void customerGroupBringsItsTerms_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<double>("rabattB2");
        QTest::newRow("beholder rabattene") << int(Button::Yes) << 5.0;
        // The stored customer is still in group 3, which has no row in the discount matrix. B2
        // therefore drops from 5 percent to 0 and not to the 15 percent of group 4.
        QTest::newRow("prises paa nytt") << int(Button::No) << 0.0;
    }
    void customerGroupBringsItsTerms()
    {
        QFETCH(int, svar);
        QFETCH(double, rabattB2);
        Fixture fx;
        fx.om->qryOrdreKunde->edit();
        fx.prompt.answer(Button(svar));
        fx.k("KU_KG_ID").setValue(4);
        // Group 4 is stored with payment term 5 and delivery term 1, and choosing it copies both
        // to the customer.
        QCOMPARE(fx.k("KU_BT_ID").asInteger(), 5);
        QCOMPARE(fx.k("KU_LB_ID").asInteger(), 1);
        QCOMPARE(fx.prompt.texts(), QStringList{kBehold});
        // Priced again from the stored customer, whose group is stored only with the row.
        QCOMPARE(fx.linje("B2").second, rabattB2);
    }

    void ownerAndCustomerFromVehicle()
    {
        Fixture fx;
        fx.ctx.fraVelgBil = true;
        fx.om->tblOrdre->edit();
        // The owner is set before the customer. With an owner in place, customer 600 brings its
        // payment terms but not its project 77, so the order keeps 88 from the owner.
        fx.h("OR_BILEIER_ID").setValue(700);
        fx.h("OR_KU_ID").setValue(600);
        QVERIFY(fx.prompt.texts().isEmpty());
        // The owner brings project, reference and agreement; the invoice customer its terms.
        QCOMPARE(fx.h("OR_PR_ID").asInteger(), 88);
        QCOMPARE(fx.h("OR_KUNDEREF").asString(), QStringLiteral("Kari Kontakt"));
        QCOMPARE(fx.h("OR_KU_KG_ID").asInteger(), 4);
        // The agreement moved from 3 to 4 with the owner and is remembered as such, yet the lines
        // below are still at 100 and 10 percent.
        QCOMPARE(fx.om->iLastKuKgId, 4);
        QCOMPARE(fx.h("OR_BT_ID").asInteger(), 5);
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), 700);
        QCOMPARE(fx.om->qryOrdreBileier->fieldByName(QStringLiteral("ku_navn")).asString(),
                 QStringLiteral("Eier Bilsen"));
        QCOMPARE(fx.k("KU_ID").asInteger(), 600);
        QCOMPARE(fx.linje("A1"), qMakePair(100.0, 10.0));
    }

    void customerWithoutOwnerBecomesOwner()
    {
        // Both values must be in the stored row from the start: the missing owner makes the
        // customer take that role, and the reference is there to be kept.
        Fixture fx(QStringLiteral("update ordre set or_bileier_id = null, or_kunderef = 'Egen' "
                                  "where or_id = 10;"));
        fx.prompt.answer(Button::Yes);
        fx.h("OR_KU_ID").setValue(600);
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), 600);
        // As owner the customer also brings its project 77 and agreement 4, neither of which it
        // does when the order has an owner already.
        QCOMPARE(fx.h("OR_PR_ID").asInteger(), 77);
        QCOMPARE(fx.h("OR_KU_KG_ID").asInteger(), 4);
        // A reference already given is never replaced.
        QCOMPARE(fx.h("OR_KUNDEREF").asString(), QStringLiteral("Egen"));
    }

    void customerWithoutPostalCodeKeepsItsTerms()
    {
        // The customer is stored without a postal code, so a lookup that demanded a matching
        // postal place would lose the whole row and with it the terms.
        Fixture fx(
            QStringLiteral("insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id, ku_kg_id) "
                           "values (900, 'Uten Adresse', 5, 1, 3);"));
        fx.prompt.answer(Button::Yes);
        fx.h("OR_KU_ID").setValue(900);
        QCOMPARE(fx.k("KU_NAVN").asString(), QStringLiteral("Uten Adresse"));
        // The place is null, while the name above and the terms below still arrive.
        QVERIFY(fx.k("PostSted").isNull());
        QCOMPARE(fx.h("OR_BT_ID").asInteger(), 5);
        QCOMPARE(fx.h("OR_LB_ID").asInteger(), 1);
        QCOMPARE(fx.h("OR_OPPKRAV").asInteger(), 1);
    }

    void centralShortCreditGetsCashTerms_data()
    {
        QTest::addColumn<int>("maksDager");
        QTest::addColumn<int>("btId");
        // The limit decides between two terms: at 9 days the customer's term 3 gives way to cash,
        // term 1, and at 10 days term 3 stays.
        QTest::newRow("ni dager") << 9 << 1;
        QTest::newRow("ti dager") << 10 << 3;
    }
    void centralShortCreditGetsCashTerms()
    {
        QFETCH(int, maksDager);
        QFETCH(int, btId);
        // The customer has the same payment term as the order, so a changed OR_BT_ID can come from
        // the limit alone.
        Fixture fx(
            QStringLiteral("insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, "
                           "ku_kg_id) values (800, 'Kreditt', '0150', 3, 1, 3);"));
        fx.ctx.ulmaro = true;
        fx.ctx.maksDager = maksDager;
        fx.h("OR_KU_ID").setValue(800);
        QCOMPARE(fx.h("OR_BT_ID").asInteger(), btId);
    }

    // An internal invoice in central mode is tied to its customer. The attempt shows one dialog
    // and is aborted, and field, customer dataset and lines stay as they were.
    void internalInvoiceKeepsCustomer()
    {
        Fixture fx(QStringLiteral("update ordre set or_internfaktura = 1 where or_id = 10;"));
        fx.ctx.ulmaro = true;
        int dialoger = 0;
        // Dialogs are answered by name. The handler counts its calls and accepts, so the test
        // neither waits for a user nor misses a second dialog.
        fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&dialoger](QDialog &) {
            ++dialoger;
            return int(QDialog::Accepted);
        });
        QVERIFY(aborted([&] { fx.h("OR_KU_ID").setValue(600); }));
        QCOMPARE(dialoger, 1);
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), 500);
        QCOMPARE(fx.k("KU_ID").asInteger(), 500);
        QCOMPARE(fx.linje("A1"), qMakePair(100.0, 10.0));
    }

    // Follows a new customer from the empty row to the stored one: appending fills in defaults and
    // opens the panel for entry, and posting stores the customer and makes it the order's customer
    // and owner.
    void newCustomerFromOrder()
    {
        Fixture fx;
        TestPanel panel;
        // The panel has to be attached before the append, since that is when the controls are
        // switched and focus is given.
        fx.om->OrdrekundeView = &panel;
        fx.om->DefaultCustomerName = QStringLiteral("Ny kunde");
        Query &k = *fx.om->qryOrdreKunde;
        k.append();
        QCOMPARE(fx.k("KU_NAVN").asString(), QStringLiteral("Ny kunde"));
        QCOMPARE(fx.k("KU_KG_ID").asInteger(), 3);
        QCOMPARE(fx.k("KU_STATUS").asInteger(), 1);
        QCOMPARE(panel.fokus, QStringList{QStringLiteral("dbedKundeNavn")});
        QVERIFY(panel.synlig.value(QStringLiteral("dbedKundeNavn")));
        // The default true makes the check fail if the control was not hidden explicitly.
        QVERIFY(!panel.synlig.value(QStringLiteral("dblcOrdreKunde"), true));
        QVERIFY(panel.synlig.value(QStringLiteral("bbtnSaveCustomer")));
        QVERIFY(!panel.synlig.value(QStringLiteral("sbtnNewCustomer"), true));

        fx.k("KU_NAVN").setValue(QStringLiteral("Nils Ny"));
        fx.k("KU_ADRESSE1").setValue(QStringLiteral("Storgata 1"));
        fx.k("KU_PO_ID").setValue(QStringLiteral("5003"));
        fx.k("KU_MOBIL").setValue(QStringLiteral("91234567"));
        // Becoming the order's customer asks about the lines' discounts, as any change of
        // customer does; the default answer keeps them.
        k.post();

        QCOMPARE(fx.prompt.texts(), QStringList{kBehold});
        QCOMPARE(fx.linje("A1"), qMakePair(100.0, 10.0));
        QCOMPARE(k.state(), DatasetState::Browse);
        // The next free KU_ID is set to 9000 by the shop rows, so this is the number the first new
        // customer gets.
        const int id = 9000;
        // Read from the database, because the dataset alone would not show that the copies in the
        // ku_bruker columns and the two owner numbers were stored.
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select ku_navn, ku_bruker_navn, ku_bruker_adr1, ku_bruker_po_id, ku_bruker_mobil, "
            "ku_eier_id, ku_fakt_eier_id, ku_eksport_dm, ku_ny_endret from kunde where ku_id = "
            "9000"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Nils Ny"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Nils Ny"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Storgata 1"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("5003"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("91234567"));
        // A new customer is its own owner and its own invoice owner.
        QCOMPARE(q.value(5).toInt(), id);
        QCOMPARE(q.value(6).toInt(), id);
        QCOMPARE(q.value(7).toInt(), 1);
        QCOMPARE(q.value(8).toInt(), 1);
        // The new customer is the order's invoice customer and vehicle owner.
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), id);
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), id);
        QCOMPARE(fx.om->qryOrdreBileier->fieldByName(QStringLiteral("ku_navn")).asString(),
                 QStringLiteral("Nils Ny"));
        // The customer is stored by now, but the order's reference to it waits in an edit that the
        // user has yet to save.
        QVERIFY(fx.om->tblOrdre->isEditing());
        // Back to show mode.
        QVERIFY(!panel.synlig.value(QStringLiteral("dbedKundeNavn"), true));
        QVERIFY(panel.synlig.value(QStringLiteral("dblcOrdreKunde")));
        QVERIFY(panel.synlig.value(QStringLiteral("sbtnNewCustomer")));
    }

    void panelButtonsFollowTheCustomerState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("rediger");
        QTest::addColumn<bool>("nyOgFinn");
        QTest::newRow("ordre vises") << 2 << false << true;
        QTest::newRow("ordre redigeres") << 2 << true << false;
        QTest::newRow("fakturert vises") << 4 << false << false;
    }
    void panelButtonsFollowTheCustomerState()
    {
        QFETCH(int, status);
        QFETCH(bool, rediger);
        QFETCH(bool, nyOgFinn);
        Fixture fx(QStringLiteral("update ordre set or_status = %1;").arg(status));
        TestPanel panel;
        fx.om->OrdrekundeView = &panel;
        // The panel is attached after the order was opened, so a change of state is needed to set
        // the controls. The show cases therefore enter edit and cancel again.
        fx.om->qryOrdreKunde->edit();
        if (!rediger)
            fx.om->qryOrdreKunde->cancel();
        // These controls belong to editing and must follow rediger; those in the next loop are the
        // exact opposite.
        for (const char *n : {"bbtnSaveCustomer", "bbnEniro", "btnBisnodeKunde",
                              "bbtnCancelCustomer", "dbedKundeNavn", "pnlFakturamottaker"})
            QCOMPARE(panel.synlig.value(QString::fromLatin1(n), !rediger), rediger);
        for (const char *n : {"sbtnEditCustomer", "dblcOrdreKunde", "pnlKunde"})
            QCOMPARE(panel.synlig.value(QString::fromLatin1(n), rediger), !rediger);
        // New and find need more than show mode: they are visible for status 2 and hidden for the
        // invoiced status 4.
        for (const char *n : {"sbtnNewCustomer", "sbtnFindCustomer"})
            QCOMPARE(panel.synlig.value(QString::fromLatin1(n), !nyOgFinn), nyOgFinn);
    }

    // Name and postal code match stored customer 500. Answering No aborts the post and drops the
    // new row instead of leaving it in insert, and the order keeps its customer.
    void duplicateNewCustomerIsDropped()
    {
        Fixture fx;
        Query &k = *fx.om->qryOrdreKunde;
        k.append();
        fx.k("KU_NAVN").setValue(QStringLiteral("Ola Nordmann"));
        fx.k("KU_PO_ID").setValue(QStringLiteral("0150"));
        fx.prompt.answer(Button::No);
        QVERIFY(aborted([&] { k.post(); }));
        QCOMPARE(fx.prompt.texts().size(), 1);
        QVERIFY(fx.prompt.texts().first().contains(QStringLiteral("Ola Nordmann")));
        QCOMPARE(k.state(), DatasetState::Browse);
        // Counted in the database: one row means that just the original customer is stored.
        QCOMPARE(fx.sql(QStringLiteral("select count(*) from kunde where ku_navn = 'Ola Nordmann'"))
                     .toInt(),
                 1);
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), 500);
    }

    void directoryLookupOfNewCustomer_data()
    {
        QTest::addColumn<int>("automatisk");
        QTest::addColumn<bool>("bisnode");
        QTest::addColumn<int>("oppslag");
        QTest::newRow("automatisk") << 1 << false << 1;
        // A customer that comes from the credit information service is not looked up in the
        // directory, even when the automatic lookup is on.
        QTest::newRow("fra kredittopplysning") << 1 << true << 0;
        QTest::newRow("ikke automatisk") << 0 << false << 0;
    }
    void directoryLookupOfNewCustomer()
    {
        QFETCH(int, automatisk);
        QFETCH(bool, bisnode);
        QFETCH(int, oppslag);
        Fixture fx(QStringLiteral("update innstill set in_auto_eniro = %1;").arg(automatisk));
        TestPanel panel;
        panel.bisnode = bisnode;
        fx.om->OrdrekundeView = &panel;
        fx.om->qryOrdreKunde->append();
        QCOMPARE(panel.eniro, oppslag);
        // The panel counts the lookup without filling in anything, so the address must still be
        // empty.
        QVERIFY(fx.k("KU_ADRESSE1").isNull());
        fx.om->qryOrdreKunde->cancel();
        QCOMPARE(fx.om->qryOrdreKunde->state(), DatasetState::Browse);
    }

    void automaticLabourFollowsHourLines()
    {
        // T1 is counted in hours, unit TIM, unlike A1 and B2. The order starts with 20 in labour,
        // a value the automatic calculation cannot produce from these lines.
        Fixture fx(QStringLiteral(
            "insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_enhet, va_mvakode) values "
            "('T1', 'Arbeid', 5, 1000, 'TIM', 1);"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_bestilt, ol_pris, "
            "ol_rabattprosent, ol_linjenr, ol_mvakode, ol_enhet) values (3, 10, 'T1', 1, 1, 1000, "
            "0, "
            "15000, 1, 'TIM');"
            "update innstill set in_materialsats = 5, in_maks_arbeid = null;"
            "update ordre set or_arbeid = 20;"));
        fx.h("OR_AUTOARBEID").setValue(1);
        // 5 percent of the single hour line of 1 x 1000 gives 50; the amounts of A1 and B2 are
        // left out.
        QCOMPARE(fx.h("OR_ARBEID").asFloat(), 50.0);
        // Switching the automatic calculation off keeps the last amount and does not bring back
        // the 20.
        fx.h("OR_AUTOARBEID").setValue(0);
        QCOMPARE(fx.h("OR_ARBEID").asFloat(), 50.0);
    }

    void postalCodeCheck()
    {
        Fixture fx;
        TestPanel panel;
        fx.om->OrdrekundeView = &panel;
        Query &k = *fx.om->qryOrdreKunde;
        k.edit();
        bool refused = false;
        // An empty postal code raises an error with a message, not a SilentAbort, so the text is
        // compared here instead of using aborted().
        try {
            // Two spaces count as empty, and the field must keep 0150 after the refusal.
            fx.k("KU_PO_ID").setValue(QStringLiteral("  "));
        } catch (const Error &e) {
            refused = e.message() == T("Du må taste inn et postnummer før du kan lagre kunden");
        }
        QVERIFY(refused);
        QCOMPARE(fx.k("KU_PO_ID").asString(), QStringLiteral("0150"));

        fx.prompt.answer(Button::Yes);
        // 9999 is not in the postal table, so the user is asked, and after Yes the number is
        // handed to the panel for registration.
        fx.k("KU_PO_ID").setValue(QStringLiteral("9999"));
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Postnummer 9999 eksisterer ikke i postnummer tabellen.\r\n"
                               "Vil du registrere dette nå ?")});
        QCOMPARE(panel.nyttPoststed, QStringList{QStringLiteral("9999")});

        // Clears the recorded question, so that the next check sees only what the known code 5003
        // brings up, which is nothing.
        fx.prompt.clear();
        fx.k("KU_PO_ID").setValue(QStringLiteral("5003"));
        QVERIFY(fx.prompt.texts().isEmpty());
        // Cancelling must put the panel back in show mode, where the customer list is visible
        // again.
        k.cancel();
        QVERIFY(panel.synlig.value(QStringLiteral("dblcOrdreKunde")));
    }

    void creditLabels_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("medDato");
        QTest::addColumn<QStringList>("labels");
        // The thousands separator is a no-break space, so an ordinary space in the expected text
        // would not match.
        const QChar sp(0x00A0);
        const QChar minus(0x2212); // the Norwegian minus sign of the shop's number format
        const QStringList alle = {QStringLiteral("Tilgjengelig: ") + minus + QStringLiteral("1") +
                                      sp + QStringLiteral("234,50"),
                                  T("Tot. utestående: 25") + sp + QStringLiteral("000,00"),
                                  QStringLiteral("Eldste forfall: 01.10.2026")};
        QTest::newRow("over grensen") << QString() << true << alle;
        // Without a due date the third label is left out and the first two stay.
        QTest::newRow("uten forfall") << QString() << false << alle.mid(0, 2);
        // From here on the labels must stay hidden although credit figures are available: for an
        // internal order, an effectuated order and one with cash terms.
        QTest::newRow("internordre")
            << QStringLiteral("update ordre set or_internfaktura = 1;") << true << QStringList();
        QTest::newRow("effektuert")
            << QStringLiteral("update ordre set or_status = 3;") << true << QStringList();
        QTest::newRow("kontant") << QStringLiteral("update ordre set or_bt_id = 1;") << true
                                 << QStringList();
    }
    void creditLabels()
    {
        QFETCH(QString, extra);
        QFETCH(bool, medDato);
        QFETCH(QStringList, labels);
        Fixture fx(extra);
        TestView view;
        fx.om->View = &view;
        fx.ctx.ulmaro = true;
        // A negative amount means that the limit is exceeded; -1234.5 is shown with two decimals
        // and a grouped thousand.
        fx.ctx.tilgjengelig = -1234.5;
        fx.ctx.saldo = 25000;
        if (medDato)
            fx.ctx.eldste = QDateTime(QDate(2026, 10, 1), QTime(0, 0));
        fx.om->VisSkjulSentralstyrtKreditt();
        // The labels are hidden once per call in all cases, and those that apply are shown
        // afterwards, so no old label is left behind.
        QCOMPARE(view.skjult, 1);
        QCOMPARE(view.kreditt.values(), labels);
        // The question concerns department 100, the logged-in user and the order's customer 500.
        // It is checked only where labels are expected.
        if (!labels.isEmpty())
            QCOMPARE(fx.ctx.kredittSpurt,
                     (QStringList{QStringLiteral("100"), QStringLiteral("kari"),
                                  QStringLiteral("500")}));
    }

    // Outside central mode old labels are still removed, but the head office is not asked about
    // credit.
    void creditLabelsHiddenOutsideCentralMode()
    {
        Fixture fx;
        TestView view;
        fx.om->View = &view;
        fx.om->VisSkjulSentralstyrtKreditt();
        QCOMPARE(view.skjult, 1);
        QVERIFY(view.kreditt.isEmpty());
        QVERIFY(fx.ctx.kredittSpurt.isEmpty());
    }

    void vatMode_data()
    {
        QTest::addColumn<QString>("extra");
        // The order's VAT setting before the change and the one tried; mva further down is what it
        // ends up as.
        QTest::addColumn<int>("fra");
        QTest::addColumn<int>("til");
        QTest::addColumn<int>("svar");
        QTest::addColumn<bool>("spurt");
        QTest::addColumn<int>("mva");
        QTest::addColumn<int>("kodeA1");
        QTest::addColumn<int>("kodeB2");
        const int ja = int(Button::Yes), nei = int(Button::No);
        // Yes makes the order VAT-free and sets both line codes to 0. No in the next row aborts,
        // so the setting and both codes stay at 1.
        QTest::newRow("uten mva, ja") << QString() << 1 << 0 << ja << true << 0 << 0 << 0;
        QTest::newRow("uten mva, nei") << QString() << 1 << 0 << nei << true << 1 << 1 << 1;
        // The scripted answer is No here and in the next row, so the order could not become
        // VAT-free if the question were asked.
        QTest::newRow("fritatt kunde") << QStringLiteral("update ordre set or_ku_id = 600;") << 1
                                       << 0 << nei << false << 0 << 0 << 0;
        QTest::newRow("internfaktura") << QStringLiteral("update ordre set or_internfaktura = 1;")
                                       << 1 << 0 << nei << false << 0 << 0 << 0;
        // Switching VAT on: only the article that never carries VAT keeps code 0.
        QTest::newRow("med mva") << QStringLiteral("update ordrelinje set ol_mvakode = 0;") << 0
                                 << 1 << nei << false << 1 << 1 << 0;
    }
    void vatMode()
    {
        QFETCH(QString, extra);
        QFETCH(int, fra);
        QFETCH(int, til);
        QFETCH(int, svar);
        QFETCH(bool, spurt);
        QFETCH(int, mva);
        QFETCH(int, kodeA1);
        QFETCH(int, kodeB2);
        // The starting value is written by SQL so that its own handler does not run and change the
        // lines beforehand.
        Fixture fx(extra + QStringLiteral("update ordre set or_mvaberegnes = %1;").arg(fra));
        fx.prompt.answer(Button(svar));
        const bool avbrutt = aborted([&] { fx.h("OR_MVABEREGNES").setValue(til); });
        QCOMPARE(fx.prompt.texts().contains(kUtenMva), spurt);
        // The change is aborted just when the question was asked and not answered with Yes.
        QCOMPARE(avbrutt, spurt && svar != int(Button::Yes));
        QCOMPARE(fx.h("OR_MVABEREGNES").asInteger(), mva);
        QCOMPARE(fx.mvakode("A1"), kodeA1);
        QCOMPARE(fx.mvakode("B2"), kodeB2);
        // The totals must follow at once: there is a VAT amount only when the order calculates VAT
        // and line A1 carries code 1.
        QCOMPARE(fx.om->Totals().SUM_MVA_BELOP != 0, mva == 1 && kodeA1 == 1);
    }

    void departmentsFromEmployee_data()
    {
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<int>("anId");
        QTest::addColumn<int>("raId");
        QTest::addColumn<int>("avKuId");
        // Employee 8 is stored with accounting department 2 and department 600, and the order
        // takes both over from its own 1 and 100.
        QTest::newRow("egne avdelinger") << false << 8 << 2 << 600;
        // Employee 9 has null in both columns, which must not empty the order's departments.
        QTest::newRow("uten avdelinger") << false << 9 << 1 << 100;
        // In central mode the same employee 8 leaves the order's departments alone.
        QTest::newRow("sentralstyrt") << true << 8 << 1 << 100;
    }
    void departmentsFromEmployee()
    {
        QFETCH(bool, ulmaro);
        QFETCH(int, anId);
        QFETCH(int, raId);
        QFETCH(int, avKuId);
        Fixture fx;
        fx.ctx.ulmaro = ulmaro;
        fx.h("OR_AN_ID").setValue(anId);
        QCOMPARE(fx.h("OR_RA_ID").asInteger(), raId);
        QCOMPARE(fx.h("OR_FRA_AV_KU_ID").asInteger(), avKuId);
    }

    void projectToLines_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("svar");
        QTest::addColumn<bool>("spurt");
        QTest::addColumn<int>("linjeProsjekt");
        QTest::newRow("annet prosjekt, ja")
            << QStringLiteral("update ordrelinje set ol_pr_id = 77;") << int(Button::Yes) << true
            << 99;
        QTest::newRow("annet prosjekt, nei")
            << QStringLiteral("update ordrelinje set ol_pr_id = 77;") << int(Button::No) << true
            << 77;
        // The lines already have project 99, so there is nothing to ask about.
        QTest::newRow("samme prosjekt") << QStringLiteral("update ordrelinje set ol_pr_id = 99;")
                                        << int(Button::Yes) << false << 99;
    }
    void projectToLines()
    {
        QFETCH(QString, extra);
        QFETCH(int, svar);
        QFETCH(bool, spurt);
        QFETCH(int, linjeProsjekt);
        Fixture fx(extra);
        fx.prompt.answer(Button(svar));
        fx.h("OR_PR_ID").setValue(99);
        QCOMPARE(
            fx.prompt.texts().contains(T("Vil du også endre prosjektkoden på alle ordrelinjene?")),
            spurt);
        // Both lines of the order are counted in the database, which shows that the answer is
        // carried out at once, without the order being posted.
        QCOMPARE(fx.sql(QStringLiteral("select count(*) from ordrelinje where ol_pr_id = %1")
                            .arg(linjeProsjekt))
                     .toInt(),
                 2);
        // The cached lines must agree with the stored ones, or a later save of a line could bring
        // the old project back.
        Query &l = *fx.om->qryOrdrelinje;
        for (l.first(); !l.eof(); l.next())
            QCOMPARE(l.fieldByName(QStringLiteral("OL_PR_ID")).asInteger(), linjeProsjekt);
    }

    // The table holds the numbers that may be worked on. Taking status 2 adds the order's number,
    // and leaving it for effectuated or deleted removes it.
    void validWorkOrderNumbers_data()
    {
        QTest::addColumn<QString>("fra"); // rows present before, "" none
        QTest::addColumn<int>("status");  // the order's stored status
        QTest::addColumn<QString>("felt");
        QTest::addColumn<QVariant>("verdi");
        QTest::addColumn<QStringList>("etter");
        const QStringList nr = {QStringLiteral("1010")};
        QTest::newRow("ordre effektueres")
            << "1010" << 2 << "OR_STATUS" << QVariant(3) << QStringList();
        QTest::newRow("tilbud blir ordre") << "" << 1 << "OR_STATUS" << QVariant(2) << nr;
        QTest::newRow("ordre forblir ordre") << "1010" << 2 << "OR_STATUS" << QVariant(2) << nr;
        QTest::newRow("ordre slettes")
            << "1010" << 2 << "OR_STATUS" << QVariant(6) << QStringList();
        // Giving a number is enough to add it, even while the order still has status 1.
        QTest::newRow("nummer paa tilbud")
            << "" << 1 << "OR_ORDRENUMMER" << QVariant(2020) << QStringList{QStringLiteral("2020")};
        // Setting a number that is already in the table must not give a second row.
        QTest::newRow("nummer finnes") << "1010" << 2 << "OR_ORDRENUMMER" << QVariant(1010) << nr;
        QTest::newRow("uten nummer") << "" << 1 << "OR_ORDRENUMMER" << QVariant() << QStringList();
    }
    void validWorkOrderNumbers()
    {
        QFETCH(QString, fra);
        QFETCH(int, status);
        QFETCH(QString, felt);
        QFETCH(QVariant, verdi);
        QFETCH(QStringList, etter);
        QString extra = QStringLiteral("update ordre set or_status = %1;").arg(status);
        if (!fra.isEmpty())
            extra += QStringLiteral("insert into validworkordernumbers values ('%1');").arg(fra);
        Fixture fx(extra);
        // An empty number is set with clear(), so the field becomes null and no row may appear for
        // it.
        if (felt == QLatin1String("OR_ORDRENUMMER") && verdi.isNull())
            fx.h("OR_ORDRENUMMER").clear();
        else
            fx.h(felt.toLatin1().constData()).setValue(verdi);
        QStringList rows;
        // The rows are read straight after the field was set, with no post in between, and sorted
        // so that the list can be compared as it is.
        QSqlQuery q = fx.dm->dbMain->exec(
            QStringLiteral("select workorder from validworkordernumbers order by workorder"));
        while (q.next())
            rows << q.value(0).toString();
        QCOMPARE(rows, etter);
    }

    // Setting status 2 would normally add the order's number. With a null number there is nothing
    // to add, and no empty row may be left in the table.
    void statusWithoutNumberChangesNothing()
    {
        Fixture fx(QStringLiteral("update ordre set or_ordrenummer = null;"));
        fx.h("OR_STATUS").setValue(2);
        QCOMPARE(fx.sql(QStringLiteral("select count(*) from validworkordernumbers")).toInt(), 0);
    }
};

QTEST_MAIN(tst_OrdreKunde)
#include "tst_ordrekunde.moc"
