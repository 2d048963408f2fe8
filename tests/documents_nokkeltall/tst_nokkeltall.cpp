/*
 * Checks three printed reports against one small, hand-computed shop: key figures per article
 * group, purchased articles, and mechanics' hours. Each test builds a fresh fixture that loads the
 * same rows, hands a selection to a report through Utvalg or a scripted dialog, and then compares
 * the query's rows, the subtitle or the text of an exported PDF. The expected figures are worked
 * out by hand from the inserted rows, so a change to one row can move the results of several
 * tests. Settings are cleared before each test, while the test environment and the private folder
 * last for the whole run.
 */
#include "documents/Mekanikerrapport.h"
#include "documents/NokkelTallQR.h"
#include "documents/StdUtvalg.h"
#include "documents/VarekjopQR.h"
#include "foundation/Formater.h"
#include "foundation/Installasjon.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmMekanikerrapport.h"
#include "ui_frmStdUtvalg.h"
#include "xlsxcells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <tuple>

using namespace platform;

namespace {

// Literals here hold Norwegian letters such as ø and å, so they are decoded as UTF-8 explicitly.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The shop's own department 100 and a second stock location 101; article groups with
// sales, with stock only, with an article but nothing else, and with no article; two
// mechanics and a seller; invoiced orders in and just after January 2026 with hour
// lines distributed to mechanics, shared by appointments and left to the order's
// employee; purchase orders and goods receipts in both departments.
const char *shopRows = R"(
update innstill set in_av_ku_id = 100;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (101, 'Lager Nord'),
  (500, 'Ola Nordmann'), (502, 'Per Olsen Bil AS');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (101, 2, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0),
  (2, '30 dager', 30);
insert into ansatt (an_id, an_navn, an_mekaniker, an_sluttet) values (1, 'Mek En', 1, 0),
  (2, 'Mek To', 1, 0), (3, 'Selger Tre', 0, 0);
insert into varegruppe (vg_id, vg_navn) values (10, 'Deler'), (11, 'Olje'), (12, 'Dekk'),
  (13, 'Tom'), (14, 'Uten varer'), (20, 'Arbeid');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_prisinn, va_enhet) values
  ('A1', 'Oljefilter', 10, 1, 50, 'STK'), ('A2', 'Bremsekloss', 10, 0, 100, 'STK'),
  ('B1', 'Motorolje', 11, 1, 40, 'L'), ('D1', 'Sommerdekk', 12, 1, 500, 'STK'),
  ('T1', 'Tomvare', 13, 1, 10, 'STK'), ('ARB', 'Arbeid', 20, 0, 0, 'TIM'),
  ('ARB2', 'Diagnose', 20, 0, 0, 'Timer');
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('A1', 100, 10), ('A1', 101, 4),
  ('A2', 100, 5), ('B1', 100, -3), ('D1', 100, 2)
  on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = excluded.bh_antall;
alter table ordre disable trigger all;
alter table ordrelinje disable trigger all;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_an_id,
  or_fra_av_ku_id, or_dato, or_fakturadato, or_fakturanr, or_status) values
  (1, 1001, 500, 500, 1, 3, 100, '2026-01-10', '2026-01-10 12:00', 5001, 4),
  (2, 1002, 502, 502, 2, 1, 101, '2026-01-31', '2026-01-31 23:59:59.5', 5002, 4),
  (3, 1003, 500, 500, 1, 3, 100, '2026-01-20', '2026-01-20 09:00', 5003, 4),
  (4, 1004, 502, 502, 1, 2, 100, '2026-01-15', '2026-01-15 10:00', 5004, 4),
  (5, 1005, 500, 500, 1, 1, 100, '2026-02-01', '2026-02-01 00:00', 5005, 4);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_enhet) values
  (11, 1, 'A1', 'Oljefilter', 2, 100, 10, 'STK'),
  (12, 1, 'B1', 'Motorolje', 1, 200, 0, 'L'),
  (13, 1, 'ARB', 'Arbeid', 2, 800, 0, 'TIM'),
  (21, 2, 'A1', 'Oljefilter', 1, 100, null, 'STK'),
  (22, 2, 'ARB', 'Arbeid', 3, 1000, 0, 'TIM'),
  (31, 3, 'ARB', 'Arbeid', 4, 900, 0, 'tim'),
  (41, 4, 'ARB2', 'Diagnose', 1.5, 1000, 10, 'Timer'),
  (51, 5, 'A1', 'Oljefilter', 5, 100, 0, 'STK'),
  (52, 5, 'ARB', 'Arbeid', 1, 1000, 0, 'TIM');
alter table ordre enable trigger all;
alter table ordrelinje enable trigger all;
insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall, olm_antall_faktisk) values
  (22, 1, 2, 2.5), (22, 2, 1, 1);
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values
  (1, 1, 3, '2026-01-19 08:00', '2026-01-19 10:00'),
  (2, 2, 3, '2026-01-19 10:00', '2026-01-19 12:00');
insert into leverandor (le_id, le_navn) values (10, 'Bildeler Engros AS');
alter table bestilling disable trigger all;
alter table bestillinglinje disable trigger all;
insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_mottattdato, be_status) values
  (1, 100, 10, '2026-01-05', '2026-01-12', 3),
  (2, 101, 10, '2026-01-20', null, 1),
  (3, 100, 10, '2025-12-20', '2026-02-02', 3),
  (4, 100, 10, '2026-01-31 23:59:59.5', null, 1);
insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn, bl_bestilt, bl_levert) values
  (1, 1, 'A1', 'Oljefilter', 6, 6), (2, 1, 'B1', 'Motorolje', 4, 0), (3, 1, 'D1', 'Sommerdekk', 2, 2),
  (4, 2, 'A1', 'Oljefilter', 3, 3), (5, 3, 'A1', 'Oljefilter', 9, 9), (6, 4, 'A2', 'Bremsekloss', 1, 1);
alter table bestilling enable trigger all;
alter table bestillinglinje enable trigger all;
alter table varemottakhode disable trigger all;
alter table varemottaklinje disable trigger all;
insert into varemottakhode (vm_id, vm_status, vm_be_id, vm_dato, vm_av_ku_id) values
  (1, 1, 0, '2026-01-15', 101), (2, 1, 0, '2026-01-25', 100), (3, 1, 0, '2026-02-01', 100);
insert into varemottaklinje (vml_id, vml_va_id, vml_vm_id, vml_mottak_antall) values
  (1, 'A1', 1, 4), (2, 'B1', 1, 0), (3, 'D1', 2, 1), (4, 'D1', 3, 7);
alter table varemottakhode enable trigger all;
alter table varemottaklinje enable trigger all;
)";

// Both ends are meant to be inside the period: the rows place one invoice and one purchase order
// at 23:59:59.5 on 31 January and others on 1 February, so an end date compared as plain midnight
// would lose the first two.
const QDate kFra(2026, 1, 1), kTil(2026, 1, 31);

// Loads the shop rows on construction and closes on destruction, so a test that returns early from
// a failed check still cleans up. A report declared after the fixture is destroyed before it,
// while the data it reads is still open.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    Fixture() { openMain(T(shopRows)); }
    ~Fixture() { close(); }
    // The base selection, January 2026 with no other limit set here. Tests change just the fields
    // they are about.
    static TStdUtvalgValg valg()
    {
        TStdUtvalgValg v;
        v.FraDato = kFra;
        v.TilDato = kTil;
        return v;
    }
};

// The rows of a query, one text per row of the named fields joined by "|".
QStringList rader(Query &q, const QStringList &felt)
{
    QStringList out;
    // Starts from the first row each time, so it doesn't matter where the report left the query.
    // The order of the rows is kept and thus tested too.
    for (q.first(); !q.eof(); q.next()) {
        QStringList r;
        for (const QString &f : felt) {
            const QString v = q.fieldByName(f).value().toString();
            bool tall = false;
            // Text that reads as a number is written again in its shortest form, so 2.50 from a
            // decimal column and 2.5 from a floating one compare equal. A null value becomes empty
            // text, fails the conversion and stays empty.
            const double d = v.toDouble(&tall);
            r << (tall ? QString::number(d) : v);
        }
        out << r.join(QLatin1Char('|'));
    }
    return out;
}

// Prepares the report from what its query holds at the moment, so Utvalg or Execute must have run
// first. The text is read back before the function returns, and the caller's folder needs to exist
// just for the call.
QString pdfAv(TfrmGenericReportQR &r, const QTemporaryDir &dir, const QString &navn)
{
    const QString pdf = dir.filePath(navn + T(".pdf"));
    r.Prepare().exportPdf(pdf);
    return testsupport::pdfToText(pdf);
}

// These lists fix the order of the parts in the expected texts: "Deler|2|1.5|140|500" is group,
// orders, parts per order, average sum and stock value.
const QStringList kNokkelFelt{T("Varegruppe"), T("AntOrdre"), T("AntDelerPrOrdre"),
                              T("OrdreSum"), T("LagerVerdi")};
const QStringList kKjopFelt{T("Varenummer"), T("Varegruppe"), T("Varenavn"), T("Antall"),
                            T("FraModul")};
// TestFelt tells which rule gave the mechanic the hours (A, B or C), so the tests can check the
// rule as well as the figures.
const QStringList kMekFelt{T("Navn"), T("Fakturanr"), T("Varenr"), T("Timer"), T("Faktisk"),
                           T("Totalt"), T("TestFelt")};

} // namespace

// Data-driven tests for the three reports; Qt runs each test once per row that its _data function
// adds.
class tst_Nokkeltall : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Stands in for the user's private folder. It is deleted with the test object, so the exported
    // spreadsheet doesn't outlive the run.
    QTemporaryDir priv;

private Q_SLOTS:
    // Runs once before the tests. The Norwegian settings come first, since the expected texts have
    // a decimal comma and Norwegian wording.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        // The slash is added because QTemporaryDir gives its path without one; the spreadsheet
        // test later expects its file directly in this folder.
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
    }
    // Runs before each test and each data row, so a dialog never starts with dates or ticks kept
    // by an earlier one.
    void init() { env->clearSettings(); }

    // ---- key figures

    // Per group: orders, parts per order, average order sum, stock value of the own
    // department's stock-controlled articles. A group with stock only prints with zeros;
    // a group with an article but nothing else, or with no article, is left out.
    void keyFigures_data()
    {
        // A short word that keyFigures turns into a filter; empty text leaves the January
        // selection as it is.
        QTest::addColumn<QString>("utvalg");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("subtitle");
        // Arbeid: 10.5 hours on 4 orders (2.625 to 2.63), 9550 kr (2387.50 to 2388).
        // Deler: A1 only in the own department; A2 is not stock-controlled. Olje's stock
        // is negative.
        QTest::newRow("alt salg")
            << "" << QStringList{"Arbeid|4|2.63|2388|0", "Olje|1|1|200|0", "Deler|2|1.5|140|500",
                                 "Dekk|0|0|0|1000"}
            << "Gjelder alt salg i perioden f.o.m. 01.01.2026 t.o.m. 31.01.2026";
        // Only order 2 is on credit; Olje has neither sales nor stock then.
        QTest::newRow("kun kredittsalg")
            << "kreditt" << QStringList{"Arbeid|1|3|3000|0", "Deler|1|1|100|500", "Dekk|0|0|0|1000"}
            << "Gjelder kredittsalg i perioden f.o.m. 01.01.2026 t.o.m. 31.01.2026";
        // Orders 1 and 3 are this customer's in January; order 5 falls on 1 February. Arbeid is (2
        // + 4) / 2 = 3 hours and (1600 + 3600) / 2 = 2600 kr. Deler is two filters at 100 less 10
        // %, which is 180.
        QTest::newRow("kunde 500")
            << "kunde" << QStringList{"Arbeid|2|3|2600|0", "Olje|1|1|200|0", "Deler|1|2|180|500",
                                      "Dekk|0|0|0|1000"}
            << "Gjelder alt salg i perioden f.o.m. 01.01.2026 t.o.m. 31.01.2026 for kunde: 500";
        // Another location: its sales; a group without sales there keeps no stock value.
        QTest::newRow("lager nord")
            << "lager" << QStringList{"Arbeid|1|3|3000|0", "Deler|1|1|100|500"}
            << "Gjelder alt salg i perioden f.o.m. 01.01.2026 t.o.m. 31.01.2026 for Lager Nord";
        // No order falls in March, so what is left comes from stock alone: two tyres at 500 and
        // ten filters at 50. Olje drops out, since its negative stock is shown as 0 and it has no
        // sales.
        QTest::newRow("uten salg")
            << "mars" << QStringList{"Dekk|0|0|0|1000", "Deler|0|0|0|500"}
            << "Gjelder alt salg i perioden f.o.m. 01.03.2026 t.o.m. 31.03.2026";
    }
    void keyFigures()
    {
        QFETCH(QString, utvalg);
        QFETCH(QStringList, rows);
        QFETCH(QString, subtitle);
        Fixture f;
        TfrmNokkelTallQR r;
        auto v = Fixture::valg();
        // One filter at a time is tried, so a wrong row points to one condition.
        if (utvalg == QLatin1String("kreditt"))
            v.KunKreditt = true;
        else if (utvalg == QLatin1String("kunde"))
            v.Kundenummer = T(" 500");
        else if (utvalg == QLatin1String("lager")) {
            // The location limits the sales but not the stock value: Deler still shows 10 × 50 =
            // 500 from department 100, not the 4 × 50 = 200 that lies at Lager Nord.
            v.AvKuId = 101;
            v.Lagernavn = T("Lager Nord");
        } else if (utvalg == QLatin1String("mars")) {
            // The rows hold nothing dated in March, so the averages have no orders to divide by.
            v.FraDato = QDate(2026, 3, 1);
            v.TilDato = QDate(2026, 3, 31);
        }
        // Runs the query and builds the subtitle without opening the dialog. The customer number
        // is given with a leading space, and the expected subtitle shows it without.
        r.Utvalg(v);
        // The rows are compared in the report's own order. In the cases with sales the average
        // order sum falls from row to row, as with 2388, 200, 140 and 0.
        QCOMPARE(rader(*r.qryNokkeltall, kNokkelFelt), rows);
        QCOMPARE(r.qrlblSubTitle->text, subtitle);
    }

    // The printed report: the heads, the rows, the summary and the note; without sales
    // the averages of the summary are 0.
    void keyFiguresPrinted_data()
    {
        QTest::addColumn<bool>("medSalg");
        // A regular expression for the summary line; it ends at the line break, so a further
        // figure after the stock value would fail.
        QTest::addColumn<QString>("sum");
        // 7 orders; (2.63 + 1 + 1.5 + 0) / 4 parts; (2388 + 200 + 140) / 7 = 389.71 kr.
        QTest::newRow("januar") << true << "Sum\\s+7\\s+1,28\\s+390\\s+1 500\\s*\\n";
        // The stock value isn't bound to the period, so it stays 500 + 1000 = 1 500 while the
        // three sales figures are 0.
        QTest::newRow("uten salg") << false << "Sum\\s+0\\s+0,00\\s+0\\s+1 500\\s*\\n";
    }
    void keyFiguresPrinted()
    {
        QFETCH(bool, medSalg);
        QFETCH(QString, sum);
        Fixture f;
        TfrmNokkelTallQR r;
        auto v = Fixture::valg();
        // Moves the period to a month without orders, so that the zero case goes through the same
        // printing code.
        if (!medSalg) {
            v.FraDato = QDate(2026, 3, 1);
            v.TilDato = QDate(2026, 3, 31);
        }
        r.Utvalg(v);
        QTemporaryDir dir;
        const QString text = pdfAv(r, dir, T("nokkeltall"));
        QVERIFY2(text.contains(T("Nøkkeltallsrapport")), qPrintable(text));
        // Long column heads are split over two lines on the page, so their parts are looked for
        // one by one.
        for (const char *h : {"Varegruppe", "Ant. ordrer på", "denne varegruppen", "Ant. deler",
                              "Gjennomsnitt", "Ordresum", "Lagerverdi"})
            QVERIFY2(text.contains(T(h)), h);
        // The group's printed figures are the rounded ones: 2.625 hours as 2,63 and 2387.50 kr as
        // 2 388.
        if (medSalg)
            QVERIFY2(text.contains(QRegularExpression(T("Arbeid\\s+4\\s+2,63\\s+2 388\\s+0\\s*\\n"))),
                     qPrintable(text));
        // Checked in both months, as a group with stock and no sales prints the same line whatever
        // the period.
        QVERIFY2(text.contains(QRegularExpression(T("Dekk\\s+0\\s+0,00\\s+0\\s+1 000\\s*\\n"))),
                 qPrintable(text));
        // Tom has an article without stock or sales and Uten varer has no article, so neither may
        // reach the page.
        QVERIFY(!text.contains(T("Tom")) && !text.contains(T("Uten varer")));
        QVERIFY2(text.contains(QRegularExpression(sum)), qPrintable(text));
        QVERIFY(text.contains(T("Merk: Det er kun varer som har kryss på \"Lagerstyres\" i "
                                "varearkivet som blir med i lagerverdien.")));
        // A division by zero orders would show up as one of these words in the printed text.
        QVERIFY(!text.contains(T("nan")) && !text.contains(T("inf")));
    }

    // The dialog shows only period, credit sales, customer number and location; Cancel
    // ends the report without a word.
    void keyFiguresDialog()
    {
        Fixture f;
        // The shop's format, as a new database has it ("mm" is the month there).
        Formater().sDateFormat = T("dd.mm.yyyy");
        // The format object is shared by the whole program. The guard puts the defaults back even
        // when a failed comparison leaves the test early, so later tests don't inherit this date
        // format.
        const auto tilbake = qScopeGuard([] { Formater() = TFormater(); });
        TfrmNokkelTallQR r;
        // Counts the previews, which shows whether Execute got as far as printing.
        int previews = 0;
        r.onPreview = [&](TfrmNokkelTallQR &) { ++previews; };
        QStringList synlige;
        // The handler runs in place of the user when a dialog of this name opens, and what it
        // returns is taken as the dialog's result.
        f.prompt.onDialog(T("frmStdUtvalg"), [&](QDialog &d) {
            // A child widget counts as visible only once its window is shown, so without this the
            // list below would be empty.
            d.show();
            // The search goes through all levels of children, so the filter keeps named controls
            // that sit directly on the dialog. Labels, buttons and Qt's own inner widgets, such as
            // the edit field inside a date box, are left out.
            for (QWidget *w : d.findChildren<QWidget *>())
                if (w->isVisible() && !qobject_cast<QLabel *>(w) &&
                    !qobject_cast<QPushButton *>(w) && !w->objectName().isEmpty() &&
                    !w->objectName().startsWith(QLatin1String("qt_")) &&
                    w->parentWidget() == &d)
                    synlige << w->objectName();
            return int(QDialog::Rejected);
        });
        r.Execute();
        // The child widgets come in the order they were created, so sorting makes the comparison
        // independent of the form's layout.
        synlige.sort();
        QCOMPARE(synlige, (QStringList{"cbKunKreditt", "cbStorageLocation", "dtpFraDato",
                                       "dtpTilDato", "edKundenummer"}));
        // After Cancel there is no preview and no message, and the query hasn't been opened.
        QCOMPARE(previews, 0);
        QVERIFY(f.prompt.texts().isEmpty());
        QVERIFY(!r.qryNokkeltall->isActive());

        // The second run uses the same report object, which also shows that a cancelled run leaves
        // it usable.
        f.prompt.onDialog(T("frmStdUtvalg"), [&](QDialog &d) {
            // The cast relies on the dialog's name: a dialog registered under it is taken to be a
            // TfrmStdUtvalg.
            auto &u = *static_cast<TfrmStdUtvalg &>(d).form();
            u.dtpFraDato->setDate(kFra);
            u.dtpTilDato->setDate(kTil);
            u.cbKunKreditt->setChecked(true);
            u.edKundenummer->setText(T("502"));
            // A click goes through the dialog's own OK handling, and its result is passed on, so a
            // refused selection would not count as accepted.
            u.btnOK->click();
            return d.result();
        });
        r.Execute();
        QCOMPARE(previews, 1);
        QCOMPARE(r.qrlblSubTitle->text,
                 T("Gjelder kredittsalg i perioden f.o.m. 01.01.2026 t.o.m. 31.01.2026 for kunde: 502"));
        // Customer 502 has orders 2 and 4 in January, but order 4 is on cash terms, so order 2
        // alone remains. The figures match those of the credit sales without a customer.
        QCOMPARE(rader(*r.qryNokkeltall, kNokkelFelt),
                 (QStringList{"Arbeid|1|3|3000|0", "Deler|1|1|100|500", "Dekk|0|0|0|1000"}));
    }

    // ---- item purchases

    // A purchase order counts in its own department only, by its received date or else
    // its order date (to the end of the last day); a goods receipt counts whatever the
    // location; the group limits both.
    void itemPurchases_data()
    {
        // A null location means all departments; a number means that one.
        QTest::addColumn<QVariant>("lager");
        QTest::addColumn<int>("gruppe");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("subtitle");
        const QString periode = T("Gjelder varekjøp i perioden f.o.m. 01.01.2026 t.o.m. 31.01.2026");
        // A1 is 6 from order 1 plus 3 from order 2. Order 3 also has 9, but it was received on 2
        // February and is out. B1 was delivered and received with quantity 0 and gives no row. The
        // 7 tyres received on 1 February are out as well.
        QTest::newRow("alle") << QVariant() << 0
                              << QStringList{"A2|Deler|Bremsekloss|1|Fra bestilling",
                                             "A1|Deler|Oljefilter|9|Fra bestilling",
                                             "A1|Deler|Oljefilter|4|Fra varemottak",
                                             "D1|Dekk|Sommerdekk|2|Fra bestilling",
                                             "D1|Dekk|Sommerdekk|1|Fra varemottak"}
                              << periode;
        // A1 from purchase orders falls from 9 to 6, as order 2 belongs to Lager Nord. The goods
        // receipts stay the same, even the 4 filters received at Lager Nord.
        QTest::newRow("sentrum") << QVariant(100) << 0
                                 << QStringList{"A2|Deler|Bremsekloss|1|Fra bestilling",
                                                "A1|Deler|Oljefilter|6|Fra bestilling",
                                                "A1|Deler|Oljefilter|4|Fra varemottak",
                                                "D1|Dekk|Sommerdekk|2|Fra bestilling",
                                                "D1|Dekk|Sommerdekk|1|Fra varemottak"}
                                 << periode + T(" til Avdeling Sentrum");
        // Order 2 alone belongs here and gives 3 filters. The tyre received in department 100 is
        // still listed, since receipts aren't limited by location.
        QTest::newRow("nord") << QVariant(101) << 0
                              << QStringList{"A1|Deler|Oljefilter|3|Fra bestilling",
                                             "A1|Deler|Oljefilter|4|Fra varemottak",
                                             "D1|Dekk|Sommerdekk|1|Fra varemottak"}
                              << periode + T(" til Lager Nord");
        // The group limits orders and receipts alike, but it isn't named in the subtitle.
        QTest::newRow("dekk") << QVariant() << 12
                              << QStringList{"D1|Dekk|Sommerdekk|2|Fra bestilling",
                                             "D1|Dekk|Sommerdekk|1|Fra varemottak"}
                              << periode;
    }
    void itemPurchases()
    {
        QFETCH(QVariant, lager);
        QFETCH(int, gruppe);
        QFETCH(QStringList, rows);
        QFETCH(QString, subtitle);
        Fixture f;
        TfrmVarekjopQR r;
        auto v = Fixture::valg();
        v.AvKuId = lager;
        // The name is filled in even when no location is chosen, and the subtitle must then leave
        // it out: it depends on AvKuId, not on the name being empty.
        v.Lagernavn = lager.toInt() == 100 ? T("Avdeling Sentrum") : T("Lager Nord");
        // Group number 0 stands for no group and leaves VgId unset.
        if (gruppe) {
            v.VgId = gruppe;
            v.Varegruppe = T("Dekk");
        }
        r.Utvalg(v);
        // Sorted by group and article number.
        QStringList sortert = rader(*r.qryVarekjop, kKjopFelt);
        QStringList vent = rows;
        // Sorts the expected rows by group, article number and source, and leaves the report's
        // rows alone, so the report's own order is tested. D1 in Dekk thus comes before A1 in
        // Deler, though the table above lists them the other way.
        std::sort(vent.begin(), vent.end(), [](const QString &a, const QString &b) {
            const QStringList x = a.split(QLatin1Char('|')), y = b.split(QLatin1Char('|'));
            return std::tie(x[1], x[0], x[4]) < std::tie(y[1], y[0], y[4]);
        });
        QCOMPARE(sortert, vent);
        QCOMPARE(r.qrlblSubTitle->text, subtitle);
    }

    // Takes the whole way from the dialog to the page, where the test before it sets the selection
    // directly.
    void itemPurchasesPrinted()
    {
        Fixture f;
        Formater().sDateFormat = T("dd.mm.yyyy");
        const auto tilbake = qScopeGuard([] { Formater() = TFormater(); });
        TfrmVarekjopQR r;
        QStringList synlige;
        // The preview does nothing here; the PDF is made after Execute, from the selection the
        // dialog left in the report.
        r.onPreview = [&](TfrmVarekjopQR &) {};
        f.prompt.onDialog(T("frmStdUtvalg"), [&](QDialog &d) {
            d.show();
            auto &u = *static_cast<TfrmStdUtvalg &>(d).form();
            // The casts give the list one element type. The names are gathered in the order of
            // this list, so the comparison below needs no sorting.
            for (QWidget *w : {static_cast<QWidget *>(u.dtpFraDato), static_cast<QWidget *>(u.peVaregruppe),
                               static_cast<QWidget *>(u.cbStorageLocation),
                               static_cast<QWidget *>(u.edKundenummer),
                               static_cast<QWidget *>(u.cbKunKreditt)})
                if (w->isVisible())
                    synlige << w->objectName();
            u.dtpFraDato->setDate(kFra);
            u.dtpTilDato->setDate(kTil);
            // Chosen by name, not by position, so the test doesn't depend on how the locations are
            // sorted.
            u.cbStorageLocation->setCurrentIndex(u.cbStorageLocation->findText(T("Lager Nord")));
            u.btnOK->click();
            return d.result();
        });
        r.Execute();
        // Customer number and credit sales have no meaning for purchases and must be hidden.
        QCOMPARE(synlige, (QStringList{"dtpFraDato", "peVaregruppe", "cbStorageLocation"}));
        QTemporaryDir dir;
        const QString text = pdfAv(r, dir, T("varekjop"));
        QVERIFY2(text.contains(T("Varekjøp")), qPrintable(text));
        QVERIFY(text.contains(T("Gjelder varekjøp i perioden f.o.m. 01.01.2026 t.o.m. 31.01.2026 til Lager Nord")));
        for (const char *h : {"Varenummer", "Varegruppe", "Varenavn", "Antall", "Fra modul"})
            QVERIFY2(text.contains(T(h)), h);
        // The 3 filters come from purchase order 2, the one that belongs to Lager Nord.
        QVERIFY2(text.contains(QRegularExpression(T("A1\\s+Deler\\s+Oljefilter\\s+3\\s+Fra bestilling"))),
                 qPrintable(text));
        // This receipt was made in department 100, and it is printed although Lager Nord was
        // chosen.
        QVERIFY(text.contains(QRegularExpression(T("D1\\s+Dekk\\s+Sommerdekk\\s+1\\s+Fra varemottak"))));
    }

    // ---- the mechanic report

    // A: the distribution; B: an undistributed hour line shared by the order's two
    // appointments; C: the order's employee when a mechanic. An order without
    // appointments whose employee is no mechanic gives nothing; the invoice of the last
    // day at 23:59:59.5 is in; the one of the next midnight is not.
    void mechanicRows_data()
    {
        QTest::addColumn<QDate>("fra");
        QTest::addColumn<QDate>("til");
        QTest::addColumn<QString>("mekaniker");
        QTest::addColumn<int>("niva");
        QTest::addColumn<QStringList>("rows");
        // Order 2's three hours are split 2 and 1 by the distribution, at 1000 each. Order 3's
        // four hours are halved to 2 × 900 = 1800. Order 4 gives 1.5 × 1000 less 10 % = 1350.
        // Their units are written TIM, tim and Timer, and each counts as hours.
        QTest::newRow("alle") << kFra << kTil << "" << 2
                              << QStringList{"Mek En|5002|ARB|2|2.5|2000|A",
                                             "Mek En|5003|ARB|2|2|1800|B",
                                             "Mek To|5002|ARB|1|1|1000|A",
                                             "Mek To|5003|ARB|2|2|1800|B",
                                             "Mek To|5004|ARB2|1.5|1.5|1350|C"};
        // With the same date at both ends the whole day is covered, so invoice 5002 from just
        // before midnight is found.
        QTest::newRow("siste dag") << kTil << kTil << "" << 1
                                   << QStringList{"Mek En|5002|ARB|2|2.5|2000|A",
                                                  "Mek To|5002|ARB|1|1|1000|A"};
        // The mechanic is chosen by name. The three cases also use different levels, which change
        // the printing but not the rows.
        QTest::newRow("en mekaniker") << kFra << kTil << "Mek To" << 3
                                      << QStringList{"Mek To|5002|ARB|1|1|1000|A",
                                                     "Mek To|5003|ARB|2|2|1800|B",
                                                     "Mek To|5004|ARB2|1.5|1.5|1350|C"};
    }
    void mechanicRows()
    {
        QFETCH(QDate, fra);
        QFETCH(QDate, til);
        QFETCH(QString, mekaniker);
        QFETCH(int, niva);
        QFETCH(QStringList, rows);
        Fixture f;
        TfrmMekanikerRapportQR r;
        // The selection is filled in by position: from, to, mechanic and level. An empty name
        // means all mechanics.
        r.Utvalg({fra, til, mekaniker, niva});
        QCOMPARE(rader(*r.qryData, kMekFelt), rows);
        QCOMPARE(r.qrlblSubTitle->text,
                 T("For perioden ") + fra.toString(T("dd.MM.yyyy")) + T(" til ") +
                     til.toString(T("dd.MM.yyyy")));
    }

    // The three levels: only the sums, the rows under a heading per mechanic, and the
    // rows per article number with its sums; "Sum alle:" under all of them.
    void mechanicLevels_data()
    {
        // In the second column the texts are regular expressions; in the third they are plain
        // text.
        QTest::addColumn<int>("niva");
        QTest::addColumn<QStringList>("has");
        QTest::addColumn<QStringList>("hasNot");
        // Mek En has 2 + 2 = 4 hours, 2000 + 1800 = 3800 kr and 2.5 + 2 = 4.5 actual hours. Mek To
        // has 1 + 2 + 1.5 = 4.5 hours and 1000 + 1800 + 1350 = 4150 kr. The column heads still
        // print at this level, but no invoice number does.
        QTest::newRow("1") << 1
                           << QStringList{"Sum Mek En:\\s+4,00\\s+3800,00\\s+4,50",
                                          "Sum Mek To:\\s+4,50\\s+4150,00\\s+4,50",
                                          "Selger\\s+Fakturanr/dato\\s+Varenr\\s+Timer"}
                           << QStringList{"5002", "Varenr:"};
        // A detail row reads hours, hourly price, total and actual hours: 2 × 1000 = 2000, with
        // 2.5 actually worked. "Varenr:" with the colon belongs to level 3, while the column head
        // is without it.
        QTest::newRow("2") << 2
                           << QStringList{"Mek En\\s+5002\\s+31\\.01\\.2026\\s+ARB\\s+2,00\\s+"
                                          "1000,00\\s+2000,00\\s+2,50",
                                          "Sum Mek To:\\s+4,50\\s+4150,00\\s+4,50"}
                           << QStringList{"Varenr:"};
        // Mek To's hours are split by article: 1 + 2 = 3 on ARB and 1.5 on ARB2.
        QTest::newRow("3") << 3
                           << QStringList{"Varenr: ARB2", "Sum: ARB, Mek To:\\s+3,00\\s+3,00",
                                          "Sum: ARB2, Mek To:\\s+1,50\\s+1,50",
                                          "Mek To\\s+5004\\s+15\\.01\\.2026\\s+ARB2\\s+1,50"}
                           << QStringList{};
    }
    void mechanicLevels()
    {
        QFETCH(int, niva);
        QFETCH(QStringList, has);
        QFETCH(QStringList, hasNot);
        Fixture f;
        TfrmMekanikerRapportQR r;
        r.Utvalg({kFra, kTil, QString(), niva});
        QTemporaryDir dir;
        const QString text = pdfAv(r, dir, T("mekaniker"));
        QVERIFY2(text.contains(T("Mekanikerrapport")), qPrintable(text));
        QVERIFY(text.contains(T("For perioden 01.01.2026 til 31.01.2026")));
        for (const QString &h : has)
            QVERIFY2(text.contains(QRegularExpression(h)), qPrintable(h + T("\n") + text));
        for (const QString &h : hasNot)
            QVERIFY2(!text.contains(h), qPrintable(h + T("\n") + text));
        // The grand total is the same at each level: 4 + 4.5 hours, 3800 + 4150 kr and 4.5 + 4.5
        // actual hours.
        QVERIFY2(text.contains(QRegularExpression(T("Sum alle:\\s+8,50\\s+7950,00\\s+9,00"))),
                 qPrintable(text));
    }

    // The window: last week by default, the mechanics to pick from; Ok previews, and
    // with the box ticked the report's rows go to a spreadsheet opened by the shell.
    void mechanicWindow()
    {
        Fixture f;
        // Records the documents the program asks to have opened, so the test can find the
        // spreadsheet.
        testsupport::RecordingLauncher launcher;
        TfrmMekanikerrapport d;
        Ui::frmMekanikerrapport &u = *d.form();
        QCOMPARE(d.windowTitle(), T("Mekanikerrapporter"));
        QCOMPARE(u.dtpFra->date(), ShopClock::today().addDays(-7));
        QCOMPARE(u.dtpTil->date(), ShopClock::today());
        // The empty first entry stands for all mechanics. Selger Tre is missing, as that employee
        // isn't marked as a mechanic.
        QStringList navn;
        for (int i = 0; i < u.cbMekaniker->count(); ++i)
            navn << u.cbMekaniker->itemText(i);
        QCOMPARE(navn, (QStringList{"", "Mek En", "Mek To"}));
        QVERIFY(u.rbKunTotal->isChecked());
        QVERIFY(!u.cbExcel->isChecked());

        QTemporaryDir dir;
        QString text;
        // The report exists while the handler runs, so its text is taken out here and kept for the
        // checks.
        d.onPreview = [&](TfrmMekanikerRapportQR &r) { text = pdfAv(r, dir, T("vindu")); };
        u.dtpFra->setDate(kFra);
        u.dtpTil->setDate(kTil);
        // Entry 1 is Mek En, after the empty one.
        u.cbMekaniker->setCurrentIndex(1);
        u.rbDetaljer->setChecked(true);
        u.btnOk->click();
        QVERIFY2(text.contains(QRegularExpression(T("Sum Mek En:\\s+4,00\\s+3800,00\\s+4,50"))),
                 qPrintable(text));
        QVERIFY(!text.contains(T("Mek To")));
        // With the box unticked, nothing may be handed over for opening.
        QVERIFY(launcher.documents.isEmpty());

        // Second run in the same window, now for all mechanics and with the spreadsheet.
        u.cbMekaniker->setCurrentIndex(0);
        u.cbExcel->setChecked(true);
        u.btnOk->click();
        // Exactly one document: the first run added none and this run adds a single file.
        QCOMPARE(launcher.documents.size(), 1);
        const QString xlsx = launcher.documents.first();
        QCOMPARE(QFileInfo(xlsx).fileName(), T("Mekanikerrapport.xlsx"));
        QCOMPARE(QFileInfo(xlsx).absolutePath(), QFileInfo(priv.path()).absoluteFilePath());
        const auto cells = testsupport::xlsxCells(xlsx);
        QStringList heads;
        // Row 1 holds the column names in the order of the query.
        for (const char *c : {"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1", "I1", "J1"})
            heads << cells.value(T(c));
        QCOMPARE(heads, (QStringList{"Ansattnr", "Navn", "Fakturanr", "Fakturadato", "Timer",
                                     "Faktisk", "Timepris", "Varenr", "Totalt", "TestFelt"}));
        QStringList rad;
        // Five data rows are expected, in rows 2 to 6. Row 7 is read as well and must be empty,
        // which shows that nothing follows them.
        for (int r = 2; r <= 7; ++r)
            rad << cells.value(QStringLiteral("B%1").arg(r)) + T("|") +
                       cells.value(QStringLiteral("C%1").arg(r)) + T("|") +
                       cells.value(QStringLiteral("J%1").arg(r));
        QCOMPARE(rad, (QStringList{"Mek En|5002|A", "Mek En|5003|B", "Mek To|5002|A",
                                   "Mek To|5003|B", "Mek To|5004|C", "||"}));
        // The fifth data row is invoice 5004, where the total is 1.5 × 1000 less 10 %.
        QCOMPARE(cells.value(T("I6")), T("1350"));
        QVERIFY(f.prompt.texts().isEmpty());
    }
};

// Supplies main with an application object, which the dialogs need. The moc output is included
// below because the test class is declared in this source file.
QTEST_MAIN(tst_Nokkeltall)
#include "tst_nokkeltall.moc"
