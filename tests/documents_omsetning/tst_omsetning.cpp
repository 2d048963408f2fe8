/*
 * Tests the turnover report and the selection dialog it shares with other reports, from stored
 * settings to printed pages and an exported spreadsheet. The fixture loads a small shop, creates
 * the report on it and turns the query's rows into a sorted map that tests can compare at once.
 * Dialog tests work on the form alone and look at what the registry keeps between two instances.
 * Report tests set a selection, call Utvalg and then read the articles' rows and the separate sum
 * of workshop material. Whether the site is centrally managed is a program-wide switch, so it must
 * be set before Utvalg and is put back by the fixture.
 */
#include "documents/OmsetningIPeriodeQR.h"
#include "documents/StdUtvalg.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/registry.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmStdUtvalg.h"
#include "xlsxcells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// Decodes as UTF-8, since the texts hold Norwegian letters and a real minus sign.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two stock locations, three customers (501 under 500), two terms, a group tree
// (Filtre under Deler), articles with and without stock control, and orders in and
// around January 2026 of every status that matters.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (101, 'Lager Nord');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (101, 2, 1);
insert into kundegruppe (kg_id, kg_navn) values (1, 'Storkunde');
insert into kunde (ku_id, ku_navn, ku_kg_id) values (500, 'Ola Nordmann', 1);
insert into kunde (ku_id, ku_navn, ku_eier_id) values (501, 'Kari Hansen', 500);
insert into kunde (ku_id, ku_navn) values (502, 'Per Olsen Bil AS');
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0),
  (2, '30 dager', 30);
insert into ansatt (an_id, an_navn) values (1, 'Selger En'), (2, 'Selger To');
insert into regnskapsavdeling (ra_id, ra_navn) values (1, 'Verksted');
insert into prosjekt (pr_id, pr_beskrivelse) values (5, 'Dugnad');
insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (10, 'Deler', null),
  (11, 'Filtre', 10), (12, 'Olje', null);
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres) values
  ('A1', 'Oljefilter', 11, 1), ('A2', 'Bremsekloss', 10, 1), ('B1', 'Motorolje', 12, 0),
  ('C1', 'Vindusvisker', 12, 1), ('Z0', 'Garanti', 12, 1);
alter table ordre disable trigger all;
alter table ordrelinje disable trigger all;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_an_id,
  or_fra_av_ku_id, or_dato, or_fakturadato, or_status, or_internfaktura, or_bilregnr, or_arbeid,
  or_ra_id, or_pr_id) values
  (1, 1001, 500, 500, 1, 1, 100, '2026-01-10', '2026-01-10 12:00', 4, 0, 'AB12345', 100, 1, null),
  (2, 1002, 502, 501, 2, 2, 101, '2026-01-31 23:59:59.5', '2026-01-31 23:59:59.5', 5, 0, null, 50,
   null, null),
  (3, 1003, 502, 502, 1, 1, 100, '2026-01-15', '2026-01-15', 7, 1, '', 30, null, 5),
  (4, 1004, 500, 500, 1, 1, 100, '2026-01-20', null, 3, 0, 'AB12345', 7, null, null),
  (5, 1005, 500, 500, null, 1, 100, '2026-01-12', '2026-01-12', 4, 0, null, 11, null, null),
  (6, 1006, 500, 500, 1, 1, 100, '2026-02-01', '2026-02-01', 4, 0, null, 13, null, null),
  (7, 1007, 502, 502, 1, 1, 100, '2026-01-05', null, 2, 0, null, 0, null, null);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_pr_id) values
  (11, 1, 'A1', 'Oljefilter', 3, 33.35, 10, 20, null),
  (12, 1, 'B1', 'Motorolje', 2, 100, 0, 60, 5),
  (21, 2, 'A2', 'Bremsekloss', 1, 200, null, 150, null),
  (22, 2, 'C1', 'Vindusvisker', 1, 0, 0, 15, null),
  (23, 2, 'Z0', 'Garanti', 1, 0, 0, 0, null),
  (31, 3, 'A2', 'Bremsekloss', 2, 100, 0, 150, null),
  (41, 4, 'B1', 'Motorolje', 1, 100, 0, 60, null),
  (42, 4, 'A1', 'Oljefilter', 1, 0, 0, 0, null),
  (51, 5, 'B1', 'Motorolje', 5, 100, 0, 60, null),
  (61, 6, 'B1', 'Motorolje', 9, 100, 0, 60, null),
  (71, 7, 'A1', 'Oljefilter', 4, 30, 0, 20, null);
alter table ordre enable trigger all;
alter table ordrelinje enable trigger all;
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('A1', 100, 10), ('A1', 101, 5),
  ('A2', 100, 3)
  on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = excluded.bh_antall;
alter table dekkhotellreservasjon disable trigger all;
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, dhr_av_ku_id,
  dhr_status) values (1, 1, localtimestamp, 'X', 101, 1), (2, 1, localtimestamp, 'Y', 100, 3);
alter table dekkhotellreservasjon enable trigger all;
alter table dekkhotellordrelinje disable trigger all;
insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall) values
  (1, 1, 'A1', 2), (2, 2, 'A1', 5);
alter table dekkhotellordrelinje enable trigger all;
)";

// Order 2 is invoiced at 23:59:59.5 on the last day and order 6 at midnight the day after, so this
// period tests the end limit from both sides.
const QDate kFra(2026, 1, 1), kTil(2026, 1, 31);

// Owns the open shop and the report on it. The report is kept by pointer so that it can be created
// after the data is loaded and removed before the shop is closed.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TfrmOmsetningIPeriodeQR> r;
    Fixture()
    {
        openMain(T(shopRows));
        // Comes after openMain, so the report is created with the shop's data in place.
        r = std::make_unique<TfrmOmsetningIPeriodeQR>();
    }
    ~Fixture()
    {
        // Members are destroyed after this body has run, so without the explicit reset the report
        // and its queries would still exist when the shop is closed.
        r.reset();
        // The switch is shared by the whole program; a test that turned it on would otherwise
        // change the results of those after it.
        Driftsmodus().UlmaroStyrt = false;
        close();
    }
    // January with no filter and no grouping, the base that the tests change field by field.
    static TStdUtvalgValg valg()
    {
        TStdUtvalgValg v;
        v.FraDato = kFra;
        v.TilDato = kTil;
        return v;
    }
    // The rows as "party|regnr|article" -> "turnover/quantity/cost/available".
    QMap<QString, QString> rader(const TStdUtvalgValg &v)
    {
        // Runs the selection first, so the returned rows and the sum read by verkstedmatr belong
        // to the same run.
        r->Utvalg(v);
        // The map sorts by key, so these tests don't check the order of the rows. If two rows had
        // the same key, the later one would replace the earlier one.
        QMap<QString, QString> out;
        Query &q = *r->qryData;
        for (q.first(); !q.eof(); q.next()) {
            // A null quantity is shown as "-", which keeps "not calculated" apart from an
            // available stock of 0.
            const QVariant disp = q.fieldByName(T("Disp")).value();
            out[q.fieldByName(T("Kundenavn")).asString() + T("|") +
                q.fieldByName(T("or_bilregnr")).asString() + T("|") +
                q.fieldByName(T("ol_va_id")).asString()] =
                QStringLiteral("%1/%2/%3/%4")
                    .arg(q.fieldByName(T("Omsetning")).value().toDouble(), 0, 'f', 2)
                    .arg(q.fieldByName(T("Levert")).value().toDouble())
                    .arg(q.fieldByName(T("Varekost")).value().toDouble())
                    .arg(disp.isNull() ? T("-") : QString::number(disp.toDouble()));
        }
        return out;
    }
    // Reads the row its query stands on, so rader or Utvalg must have been called first. The sum
    // comes from or_arbeid on the orders, not from their lines.
    double verkstedmatr()
    {
        return r->qryVerkstedmatr->fieldByName(T("Verkstedmatr")).value().toDouble();
    }
};

using Rader = QMap<QString, QString>;

} // namespace

// Covers the dialog, the report's rows and filters, and the printed and exported result. Each
// report test makes its own fixture, so no rows are shared between tests.
class tst_Omsetning : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // The exported spreadsheet ends up here and is removed together with the test object.
    QTemporaryDir priv;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        // The path is given a slash at its end, because QTemporaryDir leaves it out.
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
    }
    // Without this, the from-date and ticks stored by one dialog test would be the defaults of the
    // next.
    void init() { env->clearSettings(); }

    // ---- the dialog

    // First use: grouped per invoice recipient, both dates today, the rest unticked.
    void dialogFirstUse()
    {
        testsupport::ScriptedPrompt prompt;
        // The settings have just been cleared, so the form shows its built-in defaults.
        TfrmStdUtvalg d;
        Ui::frmStdUtvalg &u = *d.form();
        QCOMPARE(d.windowTitle(), T("Oppgi ønskede utvalg"));
        QCOMPARE(u.dtpFraDato->date(), ShopClock::today());
        QCOMPARE(u.dtpTilDato->date(), ShopClock::today());
        QVERIFY(u.cbPrFakturamottaker->isChecked());
        // Goes through the form's boxes instead of a fixed list, so a new box that starts ticked
        // would be noticed.
        for (QCheckBox *cb : d.findChildren<QCheckBox *>())
            if (cb != u.cbPrFakturamottaker)
                QVERIFY2(!cb->isChecked(), qPrintable(cb->objectName()));
        QVERIFY(u.btnOK->isDefault());
    }

    // OK keeps the from-date and the three remembered boxes; the to-date is always today,
    // the other boxes start unticked again; Cancel stores nothing.
    void dialogRemembers()
    {
        testsupport::ScriptedPrompt prompt;
        {
            TfrmStdUtvalg d;
            Ui::frmStdUtvalg &u = *d.form();
            // This box starts ticked, so the click unticks it; the unticked state must be
            // remembered too.
            u.cbPrFakturamottaker->click();
            u.cbDisp->setChecked(true);
            u.cbRegnr->setChecked(true);
            // Ticked although it isn't among the remembered boxes, to show below that a new dialog
            // starts without it.
            u.cbKunKreditt->setChecked(true);
            u.cbVisVareKost->setChecked(true);
            // The dates are set while the dialog is open, since Execute puts the to-date to today
            // before it shows the form and would overwrite an earlier value.
            prompt.onDialog(T("frmStdUtvalg"), [&](QDialog &) {
                u.dtpFraDato->setDate(QDate(2025, 3, 1));
                u.dtpTilDato->setDate(QDate(2025, 3, 31));
                u.btnOK->click();
                return d.result();
            });
            QVERIFY(d.Execute());
        }
        const Registry reg;
        const QString key = TfrmStdUtvalg::RegistryKey();
        QCOMPARE(key, T("Windows\\frmStdUtvalg"));
        QCOMPARE(reg.stringOr(key, T("sVersion"), QString()), T("1.0"));
        // The credit box is written to the registry as well; it is at loading that its value is
        // left out, as the last part of this test shows.
        QCOMPARE(reg.boolOr(key, T("cbKunKreditt"), false), true);
        {
            // A new object, because the stored values are read when the form is created.
            TfrmStdUtvalg d;
            Ui::frmStdUtvalg &u = *d.form();
            prompt.onDialog(T("frmStdUtvalg"), [&](QDialog &) {
                // Cancel after changes: nothing of them is kept.
                u.dtpFraDato->setDate(QDate(2024, 1, 1));
                u.cbDisp->setChecked(false);
                return int(QDialog::Rejected);
            });
            // Checked before Execute: both stored dates are loaded when the form is created, the
            // to-date included.
            QCOMPARE(u.dtpFraDato->date(), QDate(2025, 3, 1));
            QCOMPARE(u.dtpTilDato->date(), QDate(2025, 3, 31));
            QVERIFY(!d.Execute());
            // Execute has replaced the loaded to-date with today, even though the dialog was
            // cancelled.
            QCOMPARE(u.dtpTilDato->date(), ShopClock::today());
        }
        // A third form shows what is stored now. From-date and Disp are still those of the first
        // OK, so the cancelled changes were not written.
        TfrmStdUtvalg d;
        Ui::frmStdUtvalg &u = *d.form();
        QCOMPARE(u.dtpFraDato->date(), QDate(2025, 3, 1));
        QVERIFY(!u.cbPrFakturamottaker->isChecked());
        QVERIFY(u.cbDisp->isChecked());
        QVERIFY(u.cbRegnr->isChecked());
        QVERIFY(!u.cbKunKreditt->isChecked());
        QVERIFY(!u.cbVisVareKost->isChecked());
    }

    // A stored value that cannot be read keeps its default; the others still load.
    void dialogUnreadableValues()
    {
        Registry reg;
        const QString key = TfrmStdUtvalg::RegistryKey();
        // Each value tests one kind of content: text that is no date, a word that is no yes or no,
        // a number other than 0 and 1, a valid "true" and a valid ISO date.
        reg.writeString(key, T("dtpFraDato"), T("i fjor"));
        reg.writeString(key, T("cbPrFakturamottaker"), T("kanskje"));
        reg.writeString(key, T("cbDisp"), T("2"));
        reg.writeString(key, T("cbRegnr"), T("true"));
        reg.writeString(key, T("dtpTilDato"), T("2025-06-30"));
        // Writes the values out before the form is created and reads them.
        reg.sync();
        TfrmStdUtvalg d;
        Ui::frmStdUtvalg &u = *d.form();
        QCOMPARE(u.dtpFraDato->date(), ShopClock::today());
        // A readable date after an unreadable one still loads, so one bad value doesn't stop the
        // rest.
        QCOMPARE(u.dtpTilDato->date(), QDate(2025, 6, 30));
        QVERIFY(u.cbPrFakturamottaker->isChecked());
        // "2" doesn't count as ticked, so the box keeps its unticked default.
        QVERIFY(!u.cbDisp->isChecked());
        QVERIFY(u.cbRegnr->isChecked());
    }

    void dialogExclusiveBoxes_data()
    {
        QTest::addColumn<QStringList>("clicks");
        // The names expected to be ticked at the end, in alphabetical order, as the test sorts
        // what it finds.
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("ekstern after intern") << QStringList{"cbKunIntern", "cbKunEkstern"}
                                              << QStringList{"cbKunEkstern"};
        QTest::newRow("intern after ekstern") << QStringList{"cbKunEkstern", "cbKunIntern"}
                                              << QStringList{"cbKunIntern"};
        // The same box is clicked twice, on and then off. Unticking it must not tick the opposite
        // box.
        QTest::newRow("unticking leaves the other")
            << QStringList{"cbKunEkstern", "cbKunEkstern"} << QStringList{};
        QTest::newRow("pr. kunde") << QStringList{"cbPrKunde"} << QStringList{"cbPrKunde"};
        // Customer, invoice recipient and seller are alternative groupings, so choosing one takes
        // the tick from another.
        QTest::newRow("pr. selger after kunde") << QStringList{"cbPrKunde", "cbPrSelger"}
                                                << QStringList{"cbPrSelger"};
        QTest::newRow("unticking a grouping unticks the others")
            << QStringList{"cbPrSelger", "cbPrSelger"} << QStringList{};
        // Internal invoices and a grouping belong to different sets of boxes and can be ticked
        // together, and Disp belongs to neither.
        QTest::newRow("the other boxes are free")
            << QStringList{"cbKunIntern", "cbPrKunde", "cbDisp"}
            << QStringList{"cbDisp", "cbKunIntern", "cbPrKunde"};
    }
    void dialogExclusiveBoxes()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, ticked);
        testsupport::ScriptedPrompt prompt;
        TfrmStdUtvalg d;
        // The invoice recipient is ticked by default; it is cleared so that the result comes from
        // the clicks alone.
        d.form()->cbPrFakturamottaker->setChecked(false);
        // Uses clicks rather than setChecked, so the form reacts as it does to a user. A name in
        // the table must match a box on the form, since the result of the search is used directly.
        for (const QString &n : clicks)
            d.findChild<QCheckBox *>(n)->click();
        QStringList on;
        for (QCheckBox *cb : d.findChildren<QCheckBox *>())
            if (cb->isChecked())
                on << cb->objectName();
        on.sort();
        QCOMPARE(on, ticked);
    }

    // A report that needs less hides controls with their labels.
    void dialogHidesByName()
    {
        testsupport::ScriptedPrompt prompt;
        TfrmStdUtvalg d;
        // A control on a window that isn't shown counts as not visible, so without this the checks
        // for hidden controls would prove nothing.
        d.show();
        // The last name matches no control and must be passed over without harm. The label of the
        // customer number isn't listed, but it follows its field.
        d.SkjulKontroller({T("edKundenummer"), T("cbDisp"), T("finnesIkke")});
        QVERIFY(!d.form()->edKundenummer->isVisible());
        QVERIFY(!d.form()->lblKundenummer->isVisible());
        QVERIFY(!d.form()->cbDisp->isVisible());
        // A control that wasn't named stays, which shows that the hiding is selective.
        QVERIFY(d.form()->cbRegnr->isVisible());
    }

    // ---- the rows

    void rowsTotal()
    {
        Fixture f;
        // Orders 1, 2 and 3 count, with status 4, 5 and 7. Order 4 has status 3 and order 7 status
        // 2, order 5 has no payment terms and order 6 falls in February. A2 is 200 from order 2
        // plus 2 × 100 from order 3.
        const Rader r = f.rader(Fixture::valg());
        // 3 × 33.35 less 10 % is 90.045: 90.05 to the øre. A2: an external invoice with no
        // discount given and an internal one. C1 has cost only; Z0 nothing and is left out.
        QCOMPARE(r, (Rader{{T("||A1"), T("90.05/3/60/-")},
                           {T("||A2"), T("400.00/3/450/-")},
                           {T("||B1"), T("200.00/2/120/-")},
                           {T("||C1"), T("0.00/1/15/-")}}));
        // The or_arbeid amounts of the same three orders: 100 + 50 + 30.
        QCOMPARE(f.verkstedmatr(), 180.0);
    }

    // Order 2 has a null registration number and order 3 an empty one. Both go under the same
    // placeholder, so their A2 lines are added together to 400.
    void rowsPerRegnr()
    {
        Fixture f;
        auto v = Fixture::valg();
        v.Regnr = true;
        const Rader r = f.rader(v);
        QCOMPARE(r, (Rader{{T("|<ukjent regnr.>|A2"), T("400.00/3/450/-")},
                           {T("|<ukjent regnr.>|C1"), T("0.00/1/15/-")},
                           {T("|AB12345|A1"), T("90.05/3/60/-")},
                           {T("|AB12345|B1"), T("200.00/2/120/-")}}));
    }

    void rowsPerParty_data()
    {
        QTest::addColumn<int>("grouping"); // 1 customer, 2 invoice recipient, 3 seller
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<QStringList>("keys");
        // The customer is the owner of the vehicle: order 2 is invoiced to 502 but listed under
        // Kari Hansen, who owns the car.
        QTest::newRow("kunde") << 1 << ""
                               << QStringList{"Kari Hansen||A2", "Kari Hansen||C1",
                                              "Ola Nordmann||A1", "Ola Nordmann||B1",
                                              "Per Olsen Bil AS||A2"};
        // By invoice recipient, orders 2 and 3 both belong to 502, so A2 is one row here where the
        // customer grouping gives two.
        QTest::newRow("fakturamottaker")
            << 2 << ""
            << QStringList{"Ola Nordmann||A1", "Ola Nordmann||B1", "Per Olsen Bil AS||A2",
                           "Per Olsen Bil AS||C1"};
        // Order 2 was sold by Selger To and orders 1 and 3 by Selger En, which puts A2 under both.
        QTest::newRow("selger") << 3 << ""
                                << QStringList{"Selger En||A1", "Selger En||A2", "Selger En||B1",
                                               "Selger To||A2", "Selger To||C1"};
        // Customer 500 and those under it: as invoice recipient only order 1, as vehicle
        // owner also order 2 (owner 501, under 500).
        QTest::newRow("fakturamottaker 500")
            << 2 << "500" << QStringList{"Ola Nordmann||A1", "Ola Nordmann||B1"};
        // The space before the number is accepted, and the subtitle still ends in a plain 500.
        QTest::newRow("kunde 500") << 1 << " 500"
                                   << QStringList{"Kari Hansen||A2", "Kari Hansen||C1",
                                                  "Ola Nordmann||A1", "Ola Nordmann||B1"};
        // With the seller grouping the number is matched against the vehicle owner, as for
        // customers, so order 2 is included through owner 501.
        QTest::newRow("selger, eier 500") << 3 << "500"
                                          << QStringList{"Selger En||A1", "Selger En||B1",
                                                         "Selger To||A2", "Selger To||C1"};
        // Text that isn't a whole number sets no filter: the rows are those without a customer,
        // and the subtitle mentions none.
        QTest::newRow("12a is no number")
            << 2 << "12a"
            << QStringList{"Ola Nordmann||A1", "Ola Nordmann||B1", "Per Olsen Bil AS||A2",
                           "Per Olsen Bil AS||C1"};
    }
    void rowsPerParty()
    {
        QFETCH(int, grouping);
        QFETCH(QString, kunde);
        QFETCH(QStringList, keys);
        Fixture f;
        auto v = Fixture::valg();
        // Exactly one of the three groupings is true in each case.
        v.PrKunde = grouping == 1;
        v.PrFakturamottaker = grouping == 2;
        v.PrSelger = grouping == 3;
        v.Kundenummer = kunde;
        // Just the keys are compared, since this test is about which rows are chosen and under
        // which name. They come sorted from the map.
        QCOMPARE(f.rader(v).keys(), keys);
        const bool nummer = !kunde.isEmpty() && kunde != QLatin1String("12a");
        QCOMPARE(f.r->qrlblSubTitle->text.endsWith(T(" for kunde: 500")), nummer);
    }

    void siteAndPeriod_data()
    {
        // The five switches for a case come first, then what is expected of B1, A2 and the
        // workshop material.
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<bool>("kreditt");
        QTest::addColumn<bool>("ekstern");
        QTest::addColumn<bool>("intern");
        QTest::addColumn<QDate>("til");
        QTest::addColumn<QString>("b1");   // B1's row, or "" when not listed
        QTest::addColumn<QString>("a2");   // A2's row
        QTest::addColumn<double>("verksted");
        // Status 3 (order 4) only at a centrally managed site; order 5 has no terms and
        // order 6 falls after the period at either site.
        QTest::newRow("butikk") << false << false << false << false << kTil << "200.00/2/120/-"
                                << "400.00/3/450/-" << 180.0;
        // Order 4 adds one B1 at 100 with cost 60 and 7 in workshop material. It has no invoice
        // date, but its order date, 20 January, is inside the period.
        QTest::newRow("sentral") << true << false << false << false << kTil << "300.00/3/180/-"
                                 << "400.00/3/450/-" << 187.0;
        // Order 2 is the one on 30 days' credit. It has no B1, so that row is missing, and its
        // or_arbeid is 50.
        QTest::newRow("kredittsalg") << false << true << false << false << kTil << ""
                                     << "200.00/1/150/-" << 50.0;
        // Leaves out order 3, the internal invoice: A2 drops from 400 to 200 and the workshop
        // material from 180 to 150.
        QTest::newRow("ekstern") << false << false << true << false << kTil << "200.00/2/120/-"
                                 << "200.00/1/150/-" << 150.0;
        // Order 3 alone: two A2 sold for 200 at a cost of 2 × 150 = 300.
        QTest::newRow("intern") << false << false << false << true << kTil << ""
                                << "200.00/2/300/-" << 30.0;
        // The same as for a shop, since order 4, which a centrally managed site adds, isn't
        // internal.
        QTest::newRow("sentral intern") << true << false << false << true << kTil << ""
                                        << "200.00/2/300/-" << 30.0;
        // Orders 1, 2 and 4 give 100 + 50 + 7 = 157 in workshop material.
        QTest::newRow("sentral ekstern") << true << false << true << false << kTil
                                         << "300.00/3/180/-" << "200.00/1/150/-" << 157.0;
        // Order 2 is invoiced at 23:59:59.5 on the last day.
        QTest::newRow("siste dag") << false << false << false << false << QDate(2026, 1, 30)
                                   << "200.00/2/120/-" << "200.00/2/300/-" << 130.0;
    }
    void siteAndPeriod()
    {
        QFETCH(bool, sentral);
        QFETCH(bool, kreditt);
        QFETCH(bool, ekstern);
        QFETCH(bool, intern);
        QFETCH(QDate, til);
        QFETCH(QString, b1);
        QFETCH(QString, a2);
        QFETCH(double, verksted);
        Fixture f;
        // Must come after the fixture is made and before the rows are read; the fixture turns it
        // off again when the test ends.
        Driftsmodus().UlmaroStyrt = sentral;
        auto v = Fixture::valg();
        v.TilDato = til;
        v.KunKreditt = kreditt;
        v.KunEkstern = ekstern;
        v.KunIntern = intern;
        const Rader r = f.rader(v);
        // An article that isn't listed gives an empty string from the map, which equals the "" in
        // the table.
        QCOMPARE(r.value(T("||B1")), b1);
        QCOMPARE(r.value(T("||A2")), a2);
        QCOMPARE(f.verkstedmatr(), verksted);
        // Compares the start of the subtitle only, as the end date varies between the cases.
        QVERIFY(f.r->qrlblSubTitle->text.startsWith(
            kreditt ? T("Omsetning kredittsalg i perioden f.o.m. 01 jan 2026 t.o.m. ")
                    : T("Omsetning totalt i perioden f.o.m. 01 jan 2026 t.o.m. ")));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("keys");
        // Checked beside the rows because some filters work on order lines and others on whole
        // orders, and the workshop material belongs to the order.
        QTest::addColumn<double>("verksted");
        QTest::addColumn<QString>("tail"); // of the subtitle
        // A2 is in Deler itself and A1 in Filtre below it. The workshop material stays at 180, as
        // an article group says nothing about an order's own amount.
        QTest::newRow("varegruppe med undergrupper")
            << "vg" << QStringList{"||A1", "||A2"} << 180.0 << " / Deler";
        // Order 1 is the one booked on this accounting department, so its lines and its 100
        // remain.
        QTest::newRow("avdeling") << "ra" << QStringList{"||A1", "||B1"} << 100.0 << " / Verksted";
        // The line's project for the articles, the order's for the workshop material.
        QTest::newRow("prosjekt") << "pr" << QStringList{"||B1"} << 30.0 << " / Dugnad";
        // Customer 500 is in this group, which leaves order 1. Neither 501 nor 502 has a group,
        // and the group of 501's parent isn't used for order 2.
        QTest::newRow("rabattavtale") << "kg" << QStringList{"||A1", "||B1"} << 100.0
                                      << " / Storkunde";
        // Order 2 is the one sold from Lager Nord. The location is added with "for", while the
        // other filters follow a slash.
        QTest::newRow("lager") << "av" << QStringList{"||A2", "||C1"} << 50.0
                               << " for Lager Nord";
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, keys);
        QFETCH(double, verksted);
        QFETCH(QString, tail);
        Fixture f;
        auto v = Fixture::valg();
        if (filter == QLatin1String("vg")) {
            // The name is for the subtitle and the number for the query, so both must be set for a
            // filter to show and to work.
            v.Varegruppe = T("Deler");
            v.VgId = 10;
        } else if (filter == QLatin1String("ra")) {
            v.RaId = 1;
            v.RaNavn = T("Verksted");
        } else if (filter == QLatin1String("pr")) {
            v.PrId = 5;
            v.PrBeskrivelse = T("Dugnad");
        } else if (filter == QLatin1String("kg")) {
            v.KgId = 1;
            v.KgNavn = T("Storkunde");
        } else {
            // The remaining case, "av".
            v.AvKuId = 101;
            v.Lagernavn = T("Lager Nord");
        }
        QCOMPARE(f.rader(v).keys(), keys);
        QCOMPARE(f.verkstedmatr(), verksted);
        QVERIFY2(f.r->qrlblSubTitle->text.endsWith(tail), qPrintable(f.r->qrlblSubTitle->text));
    }

    // Stock at the chosen location (or all), less what open orders and active tyre-hotel
    // periods hold anywhere; nothing for an article without stock control.
    void available_data()
    {
        QTest::addColumn<bool>("sentral");
        // Null means the stock of all locations; a number also limits the sales to that location.
        QTest::addColumn<QVariant>("lager");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("a2");
        QTest::addColumn<QString>("b1");
        // Orders of status 2 and 3 hold stock in a shop, those of status 2 at a centrally
        // managed site (where status 3 is sold): A1 has 15 in stock, 4 on order 7 (status
        // 2), 1 on order 4 (status 3) and 2 in an active tyre-hotel period.
        QTest::newRow("alle lagre") << false << QVariant() << "90.05/3/60/8" << "400.00/3/450/3"
                                    << "200.00/2/120/-";
        // Only 10 of A1 lie here, but the 2 in the tyre hotel at location 101 are subtracted all
        // the same: 10 − 4 − 1 − 2 = 3. A2 loses order 2's sale, as that order belongs to Lager
        // Nord.
        QTest::newRow("lager 100") << false << QVariant(100) << "90.05/3/60/3" << "200.00/2/300/3"
                                   << "200.00/2/120/-";
        // Order 4 now counts as sold, so it no longer holds stock: 15 − 4 − 2 = 9. Its A1 line has
        // price and cost 0, which raises the quantity to 4 while turnover and cost stay.
        QTest::newRow("sentral") << true << QVariant() << "90.05/4/60/9" << "400.00/3/450/3"
                                 << "300.00/3/180/-";
    }
    void available()
    {
        QFETCH(bool, sentral);
        QFETCH(QVariant, lager);
        QFETCH(QString, a1);
        QFETCH(QString, a2);
        QFETCH(QString, b1);
        Fixture f;
        Driftsmodus().UlmaroStyrt = sentral;
        auto v = Fixture::valg();
        // Without this choice the quantity is null for each article, which the other tests see as
        // "-".
        v.Disp = true;
        v.AvKuId = lager;
        v.Lagernavn = T("Avdeling Sentrum");
        const Rader r = f.rader(v);
        QCOMPARE(r.value(T("||A1")), a1);
        QCOMPARE(r.value(T("||A2")), a2);
        QCOMPARE(r.value(T("||B1")), b1);
    }

    // ---- the whole run from the dialog, the printed report and the spreadsheet

    void cancelStopsSilently()
    {
        Fixture f;
        int previews = 0;
        f.r->onPreview = [&](TfrmOmsetningIPeriodeQR &) { ++previews; };
        // No answer is prepared for a question, and none may be asked: the run must end right
        // after Cancel.
        f.prompt.onDialog(T("frmStdUtvalg"), [](QDialog &) { return int(QDialog::Rejected); });
        f.r->Execute();
        QCOMPARE(previews, 0);
        QCOMPARE(f.prompt.texts(), QStringList{});
        // The query isn't opened either, so a cancelled dialog costs no search.
        QVERIFY(!f.r->qryData->isActive());
    }

    void printedAndExported()
    {
        Fixture f;
        testsupport::RecordingLauncher launcher;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(T("omsetning.pdf"));
        // The PDF is written inside the preview, while the run is still going on, and its text is
        // read when Execute has returned.
        f.r->onPreview = [&](TfrmOmsetningIPeriodeQR &r) { r.Prepare().exportPdf(pdf); };
        f.prompt.onDialog(T("frmStdUtvalg"), [&](QDialog &d) {
            auto &u = *static_cast<TfrmStdUtvalg &>(d).form();
            u.dtpFraDato->setDate(kFra);
            u.dtpTilDato->setDate(kTil);
            // A click on a box that starts ticked: the report is printed without grouping.
            u.cbPrFakturamottaker->click();
            u.cbVisVareKost->setChecked(true);
            u.cbKunIntern->setChecked(true);
            u.cbDisp->setChecked(true);
            u.btnOK->click();
            return d.result();
        });
        // The answer to the question about Excel must be ready before Execute, which asks it
        // during the run.
        f.prompt.answer(Button::Yes);
        f.r->Execute();
        const QString text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(T("Omsetning i en periode")), qPrintable(text));
        QVERIFY(text.contains(T("Omsetning totalt i perioden f.o.m. 01 jan 2026 t.o.m. 31 jan 2026")));
        // "Varekost", "DB" and "%" are printed because the cost was asked for, and "Disp." because
        // of the stock box.
        for (const char *head : {"Varegr.", "Varenummer", "Varenavn", "Antall", "Omsetning",
                                 "Varekost", "DB", "%", "Disp."})
            QVERIFY2(text.contains(T(head)), head);
        // Internal invoices only: A2 of order 3, and its workshop material alone.
        QVERIFY2(text.contains(QRegularExpression(
                     T("A2\\s+Bremsekloss\\s+2,0\\s+200,00\\s+300,00\\s+−100,00\\s+−50,0\\s+3\\s*\\n"))),
                 qPrintable(text));
        QVERIFY(text.contains(T("Totalt alle varegrupper")));
        // The 30 of order 3, the one internal invoice in the period.
        QVERIFY(text.contains(QRegularExpression(T("Sum verkstedmateriell i perioden:\\s+30,00"))));
        QCOMPARE(f.prompt.texts(), QStringList{T("Vil du ha rapportgrunnlaget over i Excel også?")});

        // Answering Yes hands exactly one file over for opening.
        QCOMPARE(launcher.documents.size(), 1);
        const QString xlsx = launcher.documents.first();
        QCOMPARE(QFileInfo(xlsx).fileName(), T("PeriodevisOmsetning.xlsx"));
        const auto cells = testsupport::xlsxCells(xlsx);
        QStringList heads;
        // The heads are compared in lower case, so the test holds whatever case the query gives
        // its column names.
        for (const char *c : {"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1", "I1", "J1", "K1"})
            heads << cells.value(T(c)).toLower();
        QCOMPARE(heads, (QStringList{"kundenr", "kundenavn", "vg_id", "or_bilregnr", "vg_navn",
                                     "ol_va_id", "ol_navn", "omsetning", "levert", "varekost",
                                     "disp"}));
        // Row 2 is the first row below the heads; F, H and K are article number, turnover and
        // available stock.
        QCOMPARE(cells.value(T("F2")), T("A2"));
        QCOMPARE(cells.value(T("H2")), T("200"));
        QCOMPARE(cells.value(T("K2")), T("3"));
    }

    // Cost but no turnover: the % stays empty in the row, its footer and the summary.
    void zeroTurnoverPrintsNoShare()
    {
        // Group Olje and invoice recipient 502 together leave C1 on order 2, with turnover 0 and
        // cost 15. Z0 on the same order has neither turnover nor cost and isn't listed.
        Fixture f;
        auto v = Fixture::valg();
        v.VisVareKost = true;
        v.Varegruppe = T("Olje");
        v.VgId = 12;
        v.PrFakturamottaker = true;
        v.Kundenummer = T("502");
        f.r->Utvalg(v);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(T("null.pdf"));
        f.r->Prepare().exportPdf(pdf);
        const QString text = testsupport::pdfToText(pdf);
        // The line must end right after the contribution of −15,00, which shows that the
        // percentage column is blank and not 0.
        QVERIFY2(text.contains(QRegularExpression(T("C1\\s+Vindusvisker\\s+1,0\\s+0,00\\s+15,00\\s+−15,00\\s*\\n"))),
                 qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(T("Totalt alle varegrupper\\s+1,0\\s+0,00\\s+15,00\\s+−15,00\\s*\\n"))));
        // A contribution divided by a turnover of 0 would print one of these words.
        QVERIFY(!text.contains(T("nan")) && !text.contains(T("inf")));
    }

    // Per registration number: lines without one under "<ukjent regnr.>", and the
    // registration number's sums show cost and contribution even without "Vis Varekost".
    void printedPerRegnr()
    {
        Fixture f;
        auto v = Fixture::valg();
        v.Regnr = true;
        f.r->Utvalg(v);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(T("regnr.pdf"));
        f.r->Prepare().exportPdf(pdf);
        const QString text = testsupport::pdfToText(pdf);
        // A2 and C1 together: 3 + 1 pieces, 400 kr and a cost of 450 + 15 = 465. The contribution
        // of −65 is −16.25 % of the turnover, printed as −16,3.
        QVERIFY2(text.contains(QRegularExpression(
                     T("<ukjent regnr.>\\s+4,0\\s+400,00\\s+465,00\\s+−65,00\\s+−16,3\\s*\\n"))),
                 qPrintable(text));
        // Order 1's lines: 90.05 + 200 in turnover and 60 + 120 in cost. 110.05 of 290.05 is 37.9
        // %.
        QVERIFY(text.contains(QRegularExpression(
            T("AB12345\\s+5,0\\s+290,05\\s+180,00\\s+110,05\\s+37,9\\s*\\n"))));
        // The cost column has no head as it wasn't asked for, and the total below ends with the
        // turnover.
        QVERIFY(!text.contains(T("Varekost")));
        QVERIFY(text.contains(QRegularExpression(T("Totalt alle varegrupper\\s+9,0\\s+690,05\\s*\\n"))));
    }

    // Only the sums: no detail rows, the party's sums with a party grouping.
    void totalsOnly()
    {
        Fixture f;
        auto v = Fixture::valg();
        // Rows are still fetched per article; the choice changes what is printed of them.
        v.VisTotaler = true;
        v.PrSelger = true;
        f.r->Utvalg(v);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(T("tot.pdf"));
        f.r->Prepare().exportPdf(pdf);
        const QString text = testsupport::pdfToText(pdf);
        // Article names belong to the detail rows, so their absence shows that those are left out,
        // while the seller's and the groups' names remain on the sums.
        QVERIFY(!text.contains(T("Oljefilter")));
        QVERIFY(text.contains(T("Selger En")));
        QVERIFY(text.contains(T("Filtre")));
        // Without "Vis Varekost" no cost column.
        QVERIFY(!text.contains(T("Varekost")));
    }
};

// Supplies main with the application object that the forms need; the moc output follows because
// the test class is declared in this source file.
QTEST_MAIN(tst_Omsetning)
#include "tst_omsetning.moc"
