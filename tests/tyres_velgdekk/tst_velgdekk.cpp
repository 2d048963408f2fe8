/*
 * Checks the tyre selection window TfrmVelgDekk and the price and size rules in DekkSok behind it.
 * The rule tests are table driven and need no database. The window tests build a Fixture, which
 * loads the kButikk shop, then enter a registration number and read back the lists, the query
 * qryDekk and the grid. Mode flags, number length, image folder and saved window options are
 * shared by the whole process, so init() resets some of them before a test, and a test that
 * changes others puts them back itself.
 */
#include "centraldatabase.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "ordretestcontext.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/registry.h"
#include "platform/widgets/groupedgrid.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "tyres/DekkSok.h"
#include "tyres/frmVelgDekk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Decodes the literal as UTF-8, so Norwegian letters in expected texts and SQL survive.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// One department, a tyre stock of 205/55R16 and its neighbours, a car whose register
// says 205/55R16 91V, its owner with prices of his own, and two open tyre-hotel
// agreements of another car.
const char *kButikk = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_mvasats = 25, in_kontant_ku_id = 900,
  in_fast_va_id = null, in_bildesti = null;
insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard'), (2, 'Firma')
  on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_kg_id) values (100, 'Avdeling Sentrum', 1),
  (500, 'Ola Nordmann', 2), (900, 'Kontantkunde', 1);
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into varegruppe (vg_id, vg_navn, vg_skjul) values (20, 'Dekk', 0), (21, 'Skjult', 1);
insert into leverandor (le_id, le_navn, le_skjul) values (1, 'Dekkgrossisten', 0),
  (2, 'Gammel leverandør', 1);
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_lagerstyres, va_enhet, va_prisut,
  va_prisinn, va_stdpris_ut, va_aktiv) values
  ('D1', 'SOMMER 205/55R16 91V', 20, 1, 1, 'STK', 1000, 600, 1200, 1),
  ('D2', 'SOMMER 205/55R16 88V', 20, 1, 1, 'STK', 900, 500, 1100, 1),
  ('D3', 'SOMMER 195/55R16 87V', 20, 1, 1, 'STK', 800, 500, 1000, 1),
  ('D4', 'SOMMER 225/45R17 94W', 20, 1, 1, 'STK', 1500, 900, 1700, 1),
  ('D5', 'UTGÅTT 205/55R16 91V', 20, 1, 1, 'STK', 700, 400, 900, 0),
  ('D6', 'SKJULT LEV 205/55R16 92V', 20, 2, 1, 'STK', 950, 500, 1000, 1),
  ('D7', 'SKJULT GRUPPE 205/55R16 92V', 21, 1, 1, 'STK', 950, 500, 1000, 1),
  ('D8', 'UTGÅTT TOMT 205/55R16 91V', 20, 1, 1, 'STK', 700, 400, 900, 0);
insert into dekk (de_va_id, de_sommer, de_vinter, de_bredde, de_profil, de_hoyde,
  de_dimensjon, de_loadindex, de_hastighet, de_pris, de_plyrating, de_monster) values
  ('D1', 1, 0, 205, 55, 16, '205/55-16', '91', 'V', 0, 0, 'P1'),
  ('D2', 1, 0, 205, 55, 16, '205/55-16', '88', 'V', 0, 0, 'P1'),
  ('D3', 1, 0, 195, 55, 16, '195/55-16', '87', 'V', 0, 0, 'P1'),
  ('D4', 1, 0, 225, 45, 17, '225/45-17', '94', 'W', 0, 0, 'P2'),
  ('D5', 1, 0, 205, 55, 16, '205/55-16', '91', 'V', 0, 0, 'P1'),
  ('D6', 1, 0, 205, 55, 16, '205/55-16', '92', 'V', 0, 0, 'P1'),
  ('D7', 1, 0, 205, 55, 16, '205/55-16', '92', 'V', 0, 0, 'P1'),
  ('D8', 1, 0, 205, 55, 16, '205/55-16', '91', 'V', 0, 0, 'P1');
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values
  ('D1', 100, 8), ('D2', 100, 4), ('D3', 100, 4), ('D4', 100, 4), ('D5', 100, 2),
  ('D6', 100, 4), ('D7', 100, 4), ('D8', 100, 0)
  on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = excluded.bh_antall;
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_stddekkforan,
  tg_stddekkbak, tg_minhastforan, tg_minliforan, tg_minlibak) values
  ('TG1', 10, 'GOLF', '205/55R16', '205/55R16', 'V', '91', '91');
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)
  values ('AB12345', 'WVW1', 20150101, 2015, 'TG1');
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14)
  on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into ordre (or_id, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status,
  or_bilregnr, or_lb_id, or_bt_id, or_mvasats, or_mvaberegnes) values
  (1, 500, 500, 100, '2026-01-02', 4, 'AB12345', 2, 3, 25, 1);
insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('12', 'Reol 12'), ('14', 'Reol 14'),
  ('20', 'Reol 20');
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) values
  (1, 500, 'CD12345', '2025-10-01', 1), (2, 500, 'CD12345', '2025-10-02', 2),
  (3, 500, 'CD12345', '2024-10-01', 3);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id,
  dhr_av_ku_id) values (1, 1, '2025-04-01', 4, '20', 100), (2, 1, '2025-10-01', 2, '12', 100),
         (3, 2, '2025-10-02', 2, '14', 100), (4, 3, '2024-10-01', 2, '20', 100);
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
)";

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test of its own: it fills the table for the slot with the same name before the suffix, which
// then runs once for each row.
class tst_VelgDekk : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // One opened shop database, the scripted answers and at most one window. The window is made
    // late on purpose: a test can first change rows, global settings or the central connection,
    // and the window then starts up under those conditions.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        // Empty until the first call of vindu().
        std::unique_ptr<TfrmVelgDekk> w;
        // Number of times qryDekk has executed since the window was shown. A test compares it
        // before and after a step to prove that the step did or did not search.
        int sok = 0;
        explicit Fixture(const QString &ekstra = QString())
        {
            // ekstra is appended to the base script, so it can add rows or update the ones just
            // inserted. Many inserts in kButikk have no conflict clause, so their tables must not
            // already hold these ids when the script runs.
            open(QString::fromUtf8(kButikk) + ekstra);
        }
        ~Fixture()
        {
            // The window goes before the database it queries. Left to the member destructors, it
            // would be destroyed only after this body, and so after close().
            w.reset();
            close();
        }
        // Creates and shows the window on the first call and returns the same one afterwards.
        // Settings that should affect its start must therefore be in place before anything calls
        // vindu(), regnr(), artikler(), rad() or boks(), since they all come through here.
        TfrmVelgDekk &vindu()
        {
            if (!w) {
                w = std::make_unique<TfrmVelgDekk>();
                w->resize(1300, 760);
                w->show();
                // Every statement the tyre list runs.
                w->qryDekk->beforeExecute = [this](platform::Query &) { ++sok; };
            }
            return *w;
        }
        // Sets the whole number in one change rather than key by key. The window reacts during
        // this call, so results can be checked on the next line, and an answer to a prompt has to
        // be queued before it.
        void regnr(const QString &nr) { vindu().cbRegnr()->setEditText(nr); }
        // Article ids of the current result, sorted so that the comparison does not depend on grid
        // order. A closed query gives an empty list. The loop leaves the cursor at the end, so a
        // test has to position it again before it reads fields.
        QStringList artikler()
        {
            QStringList a;
            platform::Query &q = *vindu().qryDekk;
            if (!q.isActive())
                return a;
            for (q.first(); !q.eof(); q.next())
                a << q.fieldByName(T("de_va_id")).asString();
            a.sort();
            return a;
        }
        // Moves the cursor of qryDekk to the article and returns that same query, not a copy of
        // the row. A reference from an earlier call therefore shows the new row after the next
        // call, so read all fields of one article before asking for another.
        platform::Query &rad(const QString &va)
        {
            platform::Query &q = *vindu().qryDekk;
            // QVERIFY and QCOMPARE return without a value on failure and cannot be used in a
            // function that returns a reference. A missing row therefore ends the whole test
            // program.
            if (!q.locate(T("de_va_id"), va))
                qFatal("no row %s", qPrintable(va));
            return q;
        }
        // Looks the box up by its Qt object name, which must match the name in the window exactly;
        // findChild gives null for an unknown one.
        QCheckBox *boks(const char *navn)
        {
            return vindu().findChild<QCheckBox *>(QString::fromLatin1(navn));
        }
        // Runs extra SQL on the shop connection after the base data is in. Rows meant to influence
        // a search must be added before regnr().
        void exec(const QString &sql) { db.connection().exec(sql); }
    };

private Q_SLOTS:
    // Runs once before the first test; the member keeps the environment alive until the test
    // object is destroyed.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Runs before each test, and for table driven tests before each row. The flags are global, so
    // a value left by one test would otherwise carry into the next.
    void init()
    {
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().TovrikInstalled = false;
        Driftsmodus().DekkInstalled = true;
        Driftsmodus().UlmaroStyrt = false;
        // Full length of a registration number. The window tests rely on it: CD12345 has 7
        // characters and is looked up, CD1 and CD1234 are not.
        Formater().RegnrLengde = 7;
        // The window stores its check boxes under this key, so without the delete the clicks of
        // one test would become the starting state of the next.
        platform::Registry().deleteKey(T("Windows\\frmVelgDekk"));
    }

    // ------------------------------------------------------------ rules

    void prices_data()
    {
        QTest::addColumn<QVariant>("kundepris");
        QTest::addColumn<QVariant>("gruppepris");
        QTest::addColumn<QVariant>("gruppeRabatt");
        QTest::addColumn<QVariant>("matrise");
        QTest::addColumn<double>("netto");
        QTest::addColumn<double>("prisinn");
        QTest::addColumn<double>("rabatt");
        QTest::addColumn<double>("prisut");
        QTest::addColumn<double>("inklEtterRabatt");
        QTest::addColumn<QVariant>("dg");
        // An invalid variant stands for "no such agreement". It is different from 0.0, which is a
        // real price or discount.
        const QVariant n;
        // The margin is taken of the net price: (800 - 600) / 800 = 25 percent. With VAT of 25
        // percent the price is 800 * 1.25 = 1000.
        QTest::newRow("customer price beats everything")
            << QVariant(800.0) << QVariant(850.0) << QVariant(10.0) << QVariant(5.0) << 1000.0
            << 600.0 << 0.0 << 800.0 << 1000.0 << QVariant(25.0);
        QTest::newRow("group price beats discounts")
            << n << QVariant(850.0) << QVariant(10.0) << QVariant(5.0) << 1000.0 << 425.0 << 0.0
            << 850.0 << 1062.5 << QVariant(50.0);
        // A discount leaves va_prisut at 1000 and is reported on its own, while an agreed price
        // replaces va_prisut and reports discount 0. Here the net is 900, with VAT 1125, and the
        // margin (900 - 450) / 900 = 50 percent.
        QTest::newRow("group discount beats matrix")
            << n << n << QVariant(10.0) << QVariant(5.0) << 1000.0 << 450.0 << 10.0 << 1000.0
            << 1125.0 << QVariant(50.0);
        QTest::newRow("matrix") << n << n << n << QVariant(20.0) << 1000.0 << 400.0 << 20.0
                                << 1000.0 << 1000.0 << QVariant(50.0);
        QTest::newRow("no agreement") << n << n << n << n << 1000.0 << 600.0 << 0.0 << 1000.0
                                      << 1250.0 << QVariant(40.0);
        // A customer price of 0 still wins over the list price of 1000. The margin would divide by
        // the net price, so it is empty rather than a number.
        QTest::newRow("net 0 has no margin")
            << QVariant(0.0) << n << n << n << 1000.0 << 600.0 << 0.0 << 0.0 << 0.0 << QVariant();
        QTest::newRow("full discount has no margin") << n << n << QVariant(100.0) << n << 1000.0
                                                     << 600.0 << 100.0 << 1000.0 << 0.0
                                                     << QVariant();
    }
    void prices()
    {
        QFETCH(QVariant, kundepris);
        QFETCH(QVariant, gruppepris);
        QFETCH(QVariant, gruppeRabatt);
        QFETCH(QVariant, matrise);
        QFETCH(double, netto);
        QFETCH(double, prisinn);
        QFETCH(double, rabatt);
        QFETCH(double, prisut);
        QFETCH(double, inklEtterRabatt);
        QFETCH(QVariant, dg);
        const DekkSok::TDekkPris p =
            DekkSok::BeregnPris(kundepris, gruppepris, gruppeRabatt, matrise, netto, prisinn, 25);
        QCOMPARE(p.Rm_Rabatt, rabatt);
        QCOMPARE(p.va_prisut, prisut);
        // This price with VAT is before discount. In the group discount row it is 1250, while the
        // price after discount is 1125.
        QCOMPARE(p.PRISUT_INKLMVA, prisut * 1.25);
        QCOMPARE(p.PrisInklMvaEtterRabatt, inklEtterRabatt);
        QCOMPARE(p.Inkl4Stk, inklEtterRabatt * 4);
        QCOMPARE(p.DGProsent.isNull() || !p.DGProsent.isValid(), dg.isNull() || !dg.isValid());
        if (dg.isValid() && !dg.isNull())
            QCOMPARE(std::round(p.DGProsent.toDouble() * 100) / 100, dg.toDouble());
    }

    void circumference_data()
    {
        QTest::addColumn<double>("bredde");
        QTest::addColumn<double>("profil");
        QTest::addColumn<double>("felg");
        QTest::addColumn<double>("refBredde");
        QTest::addColumn<double>("refProfil");
        QTest::addColumn<double>("refFelg");
        QTest::addColumn<double>("avvik");
        QTest::newRow("same size") << 205.0 << 55.0 << 16.0 << 205.0 << 55.0 << 16.0 << 0.0;
        // Rim in millimetres plus two sidewalls: 17 * 25.4 + 2 * 225 * 0.45 = 634.3 against 16 *
        // 25.4 + 2 * 205 * 0.55 = 631.9. The difference is 2.4 / 631.9 = 0.38 percent, positive
        // because the tyre is larger than the reference.
        QTest::newRow("225/45R17 for 205/55R16")
            << 225.0 << 45.0 << 17.0 << 205.0 << 55.0 << 16.0 << 0.38;
        // A size without profile is of the 82 series, for the row and the size asked for.
        QTest::newRow("155R13 for 155R13") << 155.0 << 0.0 << 13.0 << 155.0 << 0.0 << 13.0 << 0.0;
        // The reference without profile counts as 82: 330.2 + 254.2 = 584.4. The 80 profile gives
        // 330.2 + 248 = 578.2, which is 6.2 smaller, or -1.06 percent.
        QTest::newRow("155/80R13 for 155R13")
            << 155.0 << 80.0 << 13.0 << 155.0 << 0.0 << 13.0 << -1.06;
    }
    void circumference()
    {
        QFETCH(double, bredde);
        QFETCH(double, profil);
        QFETCH(double, felg);
        QFETCH(double, refBredde);
        QFETCH(double, refProfil);
        QFETCH(double, refFelg);
        QFETCH(double, avvik);
        // QCOMPARE on doubles allows only a tiny relative difference, so these two-decimal
        // expectations hold only because RulleomkretsAvvik itself rounds to two decimals.
        QCOMPARE(DekkSok::RulleomkretsAvvik(DekkSok::Rulleomkrets(bredde, profil, felg),
                                            DekkSok::Rulleomkrets(refBredde, refProfil, refFelg)),
                 avvik);
    }

    void minLoadIndex_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<int>("li");
        QTest::newRow("91") << "91" << 91;
        // With two indexes the one before the slash is used, here also the higher.
        QTest::newRow("91/88") << "91/88" << 91;
        QTest::newRow("104") << "104" << 104;
        QTest::newRow("none") << "" << 0;
        // Text without a number gives 0, a minimum that shuts out no tyre with an index.
        QTest::newRow("letters") << "XL" << 0;
    }
    void minLoadIndex()
    {
        QFETCH(QString, tekst);
        QFETCH(int, li);
        QCOMPARE(DekkSok::MinLoadIndex(tekst), li);
    }

    // ------------------------------------------------------------ the window

    void carGivesSizesAndTyres()
    {
        Fixture f;
        TfrmVelgDekk &w = f.vindu();
        QCOMPARE(w.windowTitle(), T("Valg av bil og dekk"));
        // The first profile entry means no profile; recloseRunsNoSearch() selects it by index 0.
        QCOMPARE(w.cbProfile()->itemText(0), T("<Ingen>"));
        f.regnr(T("AB12345"));
        // The register text 205/55R16 is split over the three size lists, and the speed V comes
        // from the minimum speed field of the type approval.
        QCOMPARE(w.cbWidth()->currentText(), T("205"));
        QCOMPARE(w.cbProfile()->currentText(), T("55"));
        QCOMPARE(w.cbHeight()->currentText(), T("16"));
        QCOMPARE(w.cbSpeed()->currentText(), T("V"));
        // Load index at least 91, inactive articles only while in stock, hidden suppliers
        // and article groups left out.
        QCOMPARE(f.artikler(), (QStringList{T("D1"), T("D5")}));
        QVERIFY(w.btnVelgDekk()->isEnabled());
        platform::Query &d1 = f.rad(T("D1"));
        QCOMPARE(d1.fieldByName(T("BH_ANTALL")).asFloat(), 8.0);
        // Equal to the stock because the only order in the base data has no lines that could hold
        // tyres back.
        QCOMPARE(d1.fieldByName(T("Disponibelt")).asFloat(), 8.0);
        QCOMPARE(d1.fieldByName(T("RulleomkretsAvvik")).asFloat(), 0.0);
        QCOMPARE(d1.fieldByName(T("Lager")).asString(), T("Avdeling Sentrum"));
        QCOMPARE(w.dbgDekkNy()->groupCaptions(), QStringList{T("Felg dim 16 (2)")});
        // Overall diameter of 205/55R16, 631.9 mm, shown rounded. What follows the slash is not
        // checked.
        QVERIFY(w.lHoydeRulle()->text().startsWith(T("632/")));

        // The equivalent sizes, each with its deviation.
        f.boks("cbVisAlternativ")->click();
        // D4 joins with 225/45R17 and index 94. D2 and D3 stay out in any case, as their indexes
        // 88 and 87 are below 91.
        QCOMPARE(f.artikler(), (QStringList{T("D1"), T("D4"), T("D5")}));
        QCOMPARE(f.rad(T("D4")).fieldByName(T("RulleomkretsAvvik")).asFloat(), 0.38);
        QCOMPARE(w.dbgDekkNy()->groupCaptions(),
                 (QStringList{T("Felg dim 16 (2)"), T("Felg dim 17 (1)")}));
        // Within a rim by supplier and name.
        QCOMPARE(w.dbgDekkNy()->keys().first().toString(), T("D1;Avdeling Sentrum"));
        // A car found in the register raises no question.
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void ownerPrices()
    {
        // The owner's own price of D1, and a group discount and matrix for his group.
        Fixture f(T("insert into varepris_kunde (vpku_va_id, vpku_ku_id, vpku_pris) values "
                    "('D1', 500, 880);"
                    "insert into kunderabatt_varegruppe (krvg_ku_id, krvg_vg_id, krvg_rabatt) "
                    "values (500, 20, 10);"
                    "insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) values (2, 20, 5),"
                    " (1, 20, 15);"));
        TfrmVelgDekk &w = f.vindu();
        f.regnr(T("AB12345"));
        // The register row holds no owner. Customer 500 is tied to AB12345 only through order 1,
        // where he is both customer and car owner.
        QCOMPARE(w.cbRegnrTag, 500);
        QCOMPARE(w.Kundenummer, 500);
        QCOMPARE(w.Kundegruppe, 2);
        platform::Query &d1 = f.rad(T("D1"));
        // The customer price of 880 sets the group discount of 10 aside: 880 * 1.25 = 1100, and
        // four tyres cost 4400.
        QCOMPARE(d1.fieldByName(T("Rm_Rabatt")).asFloat(), 0.0);
        QCOMPARE(d1.fieldByName(T("va_prisut")).asFloat(), 880.0);
        QCOMPARE(d1.fieldByName(T("PrisInklMvaEtterRabatt")).asFloat(), 1100.0);
        QCOMPARE(d1.fieldByName(T("Inkl4Stk")).asFloat(), 4400.0);
        platform::Query &d5 = f.rad(T("D5"));
        // D5 has no customer price, so his 10 percent on article group 20 applies before the
        // matrix value of 5: 700 * 0.9 * 1.25 = 787.5. A discount of 15 here would mean that the
        // matrix of customer group 1 had been used.
        QCOMPARE(d5.fieldByName(T("Rm_Rabatt")).asFloat(), 10.0);
        QCOMPARE(d5.fieldByName(T("va_prisut")).asFloat(), 700.0);
        QCOMPARE(d5.fieldByName(T("PrisInklMvaEtterRabatt")).asFloat(), 787.5);

        // A car the register does not know leaves the lists empty and the list closed.
        f.prompt.answer(platform::Button::No);
        f.regnr(T("ZZ12345"));
        QCOMPARE(f.prompt.texts().size(), 1); // the offer to register the car by hand
        QCOMPARE(w.cbWidth()->currentIndex(), -1);
        QVERIFY(!w.qryDekk->isActive());
    }

    void newSearchForgetsThePreviousCar()
    {
        Fixture f;
        TfrmVelgDekk &w = f.vindu();
        f.regnr(T("AB12345"));
        QVERIFY(w.qryDekk->isActive());
        QCOMPARE(w.Bildata(T("Mv_Understellsnr"))->text(), T("WVW1"));
        w.NewSearch();
        QVERIFY(!w.qryDekk->isActive());
        // Nothing of the previous car stays on the screen.
        QVERIFY(w.Bildata(T("Mv_Understellsnr"))->text().isEmpty());
        QVERIFY(w.lLokasjon()->text().isEmpty());
        // Changing a filter normally searches again. With no car or size chosen it must leave the
        // list closed.
        f.boks("cbVinter")->click();
        QVERIFY(!w.qryDekk->isActive());
        QCOMPARE(w.cbWidth()->currentIndex(), -1);
        QVERIFY(w.cbRegnr()->currentText().isEmpty());
    }

    void recloseRunsNoSearch()
    {
        Fixture f;
        TfrmVelgDekk &w = f.vindu();
        f.regnr(T("AB12345"));
        // Filling four lists from the register must end in one search, not one for each list.
        QCOMPARE(f.sok, 1);
        // The list closed again on the same item.
        Q_EMIT w.cbWidth()->activated(w.cbWidth()->currentIndex());
        Q_EMIT w.cbSpeed()->activated(w.cbSpeed()->currentIndex());
        QCOMPARE(f.sok, 1);
        // Another profile searches once.
        w.cbProfile()->setCurrentIndex(0);
        // Qt emits activated only for a choice by the user, not for setCurrentIndex(), so the test
        // emits it by hand after moving the index.
        Q_EMIT w.cbProfile()->activated(0);
        QCOMPARE(f.sok, 2);
        // Emptying all four lists closes the list.
        for (QComboBox *c : {w.cbWidth(), w.cbProfile(), w.cbHeight(), w.cbSpeed()})
            c->setCurrentIndex(-1);
        // One signal is enough: the window looks at all four lists together and closes the query
        // without executing it, so the count stays at 2.
        Q_EMIT w.cbHeight()->activated(-1);
        QVERIFY(!w.qryDekk->isActive());
        QCOMPARE(f.sok, 2);
    }

    void tyreHotelAgreements()
    {
        Fixture f;
        TfrmVelgDekk &w = f.vindu();
        f.regnr(T("CD1"));
        QCOMPARE(w.cbWidth()->currentIndex(), -1);
        QVERIFY(!w.btnDH()->isEnabled());
        QVERIFY(w.lLokasjon()->text().isEmpty());
        // CD12345 has tyre-hotel agreements but no row in the vehicle register, so the lookup asks
        // a question that needs an answer ready.
        f.prompt.answer(platform::Button::No);
        f.regnr(T("CD12345"));
        QVERIFY(w.btnDH()->isEnabled());
        // Location 20 is missing for two reasons: reservation 1 has status 4, and reservation 4
        // belongs to agreement 3, which has status 3. Only reservations 2 and 3 remain, one from
        // each open agreement.
        QCOMPARE(w.lLokasjon()->text(), T("12, 14"));
        QVERIFY(w.btnDH()->styleSheet().contains(T("red")));
        // A wrong length again: disabled, not red.
        f.regnr(T("CD1234"));
        QVERIFY(!w.btnDH()->isEnabled());
        QVERIFY(!w.btnDH()->styleSheet().contains(T("red")));
        QCOMPARE(TfrmVelgDekk::Dekkhotellokasjoner(T("AB12345")), QString());
    }

    void onlyInStock()
    {
        Fixture f;
        f.vindu();
        // Ticked before any car is entered, so the first search already runs with it.
        f.boks("cbVisMedBeh")->click();
        f.regnr(T("AB12345"));
        // Every article in stock, the hidden ones included; none without stock.
        QCOMPARE(f.artikler(), (QStringList{T("D1"), T("D5"), T("D6"), T("D7")}));
        f.boks("cbVisMedBeh")->click();
        // Without the box the usual rules return, and D6 and D7 disappear again because their
        // supplier or article group is hidden.
        QCOMPARE(f.artikler(), (QStringList{T("D1"), T("D5")}));
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void apostropheInTheNumber()
    {
        Fixture f;
        TfrmVelgDekk &w = f.vindu();
        // The apostrophe is doubled for SQL, so the stored number is AB'1234, which has the full 7
        // characters and triggers a lookup. Finding location 20 below proves that the number
        // reached the query unchanged.
        f.exec(T("insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)"
                 " values (9, 500, 'AB''1234', '2025-10-01', 1);"
                 "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status,"
                 " dhr_dhl_id, dhr_av_ku_id) values (9, 9, '2025-10-01', 2, '20', 100);"));
        f.prompt.answer(platform::Button::No);
        f.regnr(T("AB'1234"));
        QCOMPARE(w.lLokasjon()->text(), T("20"));
        QVERIFY(!w.qryDekk->isActive());
    }

    void centralStockOfTwoDepartments()
    {
        Fixture f(T("insert into kunde (ku_id, ku_navn) values (110, 'Avdeling Nord');"
                    "insert into avdeling (av_ku_id, av_id, av_aktiv) values (110, 2, 1);"
                    "insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values "
                    "('D1', 110, 1) on conflict (bh_va_id, bh_av_ku_id) do update set "
                    "bh_antall = excluded.bh_antall;"));
        testsupport::CentralDatabase hk;
        // The settings table is reopened after the shop is pointed at the central database, so
        // that it reads its rows again before ConnectUlmaro() is called.
        hk.pointShop(*f.dm->dbMain);
        f.dm->tblInnstill->close();
        f.dm->tblInnstill->open();
        Driftsmodus().UlmaroStyrt = true;
        Driftsmodus().sSentralDatabase = hk.name() + T("..");
        Driftsmodus().iRegion = 7;
        // A failing check returns from the test at once, so the settings are put back by a guard.
        // init() resets UlmaroStyrt but not the database name or the region. Declared after the
        // fixture, the guard also runs before the fixture is torn down.
        const auto tilbake = qScopeGuard([] {
            Driftsmodus().UlmaroStyrt = false;
            Driftsmodus().sSentralDatabase.clear();
            Driftsmodus().iRegion = -1;
        });
        f.dm->ConnectUlmaro();
        QVERIFY(f.dm->dbUlmaro->isOpen());
        // Two of the chain's own shops in region 7, a supplier's warehouse at home and
        // abroad.
        hk.exec(T("insert into internkunde (ik_ku_id, ik_butikktype, shopconseptid, "
                  "ik_properties) values (100, 0, null, 0), (110, 0, null, 0), (300, 3, 1, 0),"
                  " (400, 3, 2, 0);"
                  "insert into mvx_lagerstatus (departmentid, regionid, skuid, qty) values "
                  "(100, 7, 'D1', 6), (110, 7, 'D1', 3), (300, 1, 'D1', 40), (400, 2, 'D1', 100),"
                  " (100, 7, 'D5', 0);"));
        // An order of the shop that is still being worked on holds one back.
        f.exec(T("insert into ordre (or_id, or_ku_id, or_fra_av_ku_id, or_dato, or_status, "
                 "or_lb_id, or_bt_id, or_mvasats, or_mvaberegnes) values (2, 500, 100, "
                 "'2026-01-02', 2, 2, 3, 25, 1), (3, 500, 100, '2026-01-02', 3, 2, 3, 25, 1);"
                 "insert into ordrelinje (ol_id, ol_or_id, ol_linjenr, ol_va_id, ol_levert) "
                 "values (21, 2, 1, 'D1', 1), (31, 3, 1, 'D1', 2);"));
        TfrmVelgDekk &w = f.vindu();
        QVERIFY(w.Sentralt());
        f.regnr(T("AB12345"));
        QVERIFY(w.qryDekk->isActive());
        platform::Query &q = *w.qryDekk;
        // D1 now has one row for each department, so the article id alone is ambiguous. DekkNokkel
        // joins article id and department name.
        QVERIFY(q.locate(T("DekkNokkel"), T("D1;Avdeling Sentrum")));
        // The quantity comes from mvx_lagerstatus, not from the shop's own beholdning, which has 8
        // for this department.
        QCOMPARE(q.fieldByName(T("BH_ANTALL")).asFloat(), 6.0);
        // 6 + 3 from the two shops, the same for the region since both are in region 7. The
        // warehouse quantities of 40 and 100 are kept apart in the next two fields.
        QCOMPARE(q.fieldByName(T("TotBeh")).asFloat(), 9.0);
        QCOMPARE(q.fieldByName(T("RegionBeh")).asFloat(), 9.0);
        QCOMPARE(q.fieldByName(T("LevBehNor")).asFloat(), 40.0);
        QCOMPARE(q.fieldByName(T("LevBehUtl")).asFloat(), 100.0);
        // Only orders (status 2) count as on order.
        QCOMPARE(q.fieldByName(T("iordre")).asFloat(), 1.0);
        QVERIFY(q.locate(T("DekkNokkel"), T("D1;Avdeling Nord")));
        QCOMPARE(q.fieldByName(T("BH_ANTALL")).asFloat(), 3.0);
        QCOMPARE(q.fieldByName(T("TotBeh")).asFloat(), 9.0);
        // The inactive D5 has no central stock and stays out.
        QVERIFY(!f.artikler().contains(T("D5")));
        // Central mode also has to give the grid its wider set of columns.
        QVERIFY(w.dbgDekkNy()->gridColumns().size() > 24);
        // A registration number with an apostrophe still runs.
        f.prompt.answer(platform::Button::No);
        f.regnr(T("AB'1234"));
        // Whether a question is raised is left open; what matters is that the search ends without
        // an error and asks at most once.
        QVERIFY(f.prompt.texts().size() <= 1);
    }

    void registryKeepsTheOptions()
    {
        {
            // The inner scope destroys the window, so the options are stored before the registry
            // is read below.
            Fixture f;
            TfrmVelgDekk &w = f.vindu();
            f.boks("cbPigg")->click();
            f.boks("cbGruppePrProdusent")->click();
            (void)w;
        }
        platform::Registry r;
        // The fallback passed in each of these reads differs from the expected value, so a value
        // that was never written fails the test.
        QCOMPARE(r.boolOr(T("Windows\\frmVelgDekk"), T("Pigg"), true), false);
        QCOMPARE(r.boolOr(T("Windows\\frmVelgDekk"), T("GruppePrProdusent"), false), true);
        QCOMPARE(r.integerOr(T("Windows\\frmVelgDekk"), T("AvKuId"), 7), -1);
        // A second window has to start from the stored options. cbVisAlternativ was not touched
        // and stays off, and the grid groups by rim and supplier.
        Fixture f;
        f.vindu();
        QVERIFY(!f.boks("cbPigg")->isChecked());
        QVERIFY(f.boks("cbGruppePrProdusent")->isChecked());
        QVERIFY(!f.boks("cbVisAlternativ")->isChecked());
        f.regnr(T("AB12345"));
        QCOMPARE(f.vindu().dbgDekkNy()->groupCaptions(),
                 QStringList{T("Felg dim 16 - Dekkgrossisten (2)")});
    }

    void pictureOutsideTheFolderIsNotFetched()
    {
        QTemporaryDir dir;
        const QString bilder = dir.path() + T("/Bilder/");
        QVERIFY(QDir().mkpath(bilder));
        // Set up before the image path is assigned and before the window exists.
        Installasjon().TheRegistry = std::make_unique<platform::Registry>();
        Installasjon().setImagePath(bilder);
        // '../x.jpg' points one level above the picture folder, to the root of the temporary
        // directory. D5 gets an ordinary name as the contrast.
        Fixture f(T("update vare set va_bildefil = '../x.jpg' where va_id = 'D1';"
                    "update vare set va_bildefil = 'D5.jpg' where va_id = 'D5';"));
        QImage bilde(40, 30, QImage::Format_RGB32);
        bilde.fill(Qt::blue);
        QVERIFY(bilde.save(bilder + T("D5.jpg")));
        TfrmVelgDekk &w = f.vindu();
        f.regnr(T("AB12345"));
        QVERIFY(w.dbgDekkNy()->selectKey(T("D1;Avdeling Sentrum")));
        // Selecting the row must leave the picture name empty, and no file may turn up outside the
        // folder either.
        QVERIFY(w.BildeFilNavn.isEmpty());
        QVERIFY(!QFile::exists(dir.path() + T("/x.jpg")));
        QVERIFY(w.dbgDekkNy()->selectKey(T("D5;Avdeling Sentrum")));
        QCOMPARE(w.BildeFilNavn, bilder + T("D5.jpg"));
        // The path is global, so it is cleared before the temporary folder is deleted at the end
        // of the test.
        Installasjon().setImagePath(QString());
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_VelgDekk)
#include "tst_velgdekk.moc"
