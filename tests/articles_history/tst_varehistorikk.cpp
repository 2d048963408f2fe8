/*
 * Builds the article window on a test database and checks its history tabs: the sales chart, who
 * bought the article, purchase orders and stock movements. Apart from the date format test, each
 * test makes a Fixture, adds its own documents by SQL, selects an article and then turns to the
 * tab whose grid or chart it reads. Jumps to other windows end up as strings in a list, and
 * messages in a scripted prompt, so both can be compared as text. The datamodules are reached
 * through global pointers that the Fixture sets and clears, so two Fixtures must not overlap.
 */
#include "articles/VareDatamodule.h"
#include "articles/VareHistorikk.h"
#include "articles/frmVare.h"
#include "articles/frmVareHistorikk.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/prompt.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmVare.h"

#include <QComboBox>
#include <QDate>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QtCharts/QBarSet>

using namespace platform;

namespace {

// The expected texts hold letters such as å and ø as UTF-8 bytes. Read as Latin-1, each of them
// would become two characters and no comparison with the window's texts would hold.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Dates are written relative to this year, so that "this year" is always the test's.
QString iAar(QString sql)
{
    const int y = QDate::currentDate().year();
    // Only the marks {Y-0} to {Y-4} are replaced; a higher number would reach the database as it
    // stands. In 2026 the text '{Y-4}-03-10' becomes '2022-03-10'.
    for (int i = 0; i <= 4; ++i)
        sql.replace(QStringLiteral("{Y-%1}").arg(i), QString::number(y - i));
    return sql;
}

// A department is a customer too: 100 and 200 have a row in both kunde and avdeling, while 500 and
// 501 are customers only. Department 100 is the shop's own through in_av_ku_id. The stock is set
// by an update and not an insert, so the row for OLJE-1 in department 100 must be there by then.
// bevegelser() depends on both numbers: 9 as the current stock and 3 as the starting stock.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (200, 'Avdeling Nord'),
  (500, 'Ola Kunde'), (501, 'Kari Kunde');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1);
update innstill set in_mvasats = 25, in_av_ku_id = 100;
insert into ansatt (an_id, an_navn) values (1, 'Selger En');
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into leverandor (le_id, le_navn) values (3, 'Grossist AS');
insert into vare (va_id, va_vg_id, va_le_id, va_navn, va_prisinn, va_prisut, va_lagerstyres,
  va_aktiv, va_mvakode) values
  ('OLJE-1', 5, 3, 'Motorolje', 50, 80, 1, 1, 1),
  ('TOM-1', 5, 3, 'Uten historikk', 1, 2, 1, 1, 1);
update beholdning set bh_antall = 9, bh_siste_beholdning = 3,
  bh_siste_beholdning_dato = '{Y-1}-01-02 08:00' where bh_va_id = 'OLJE-1' and bh_av_ku_id = 100;
)";

// Holds the window with what it needs, and the helpers the tests use to drive and read it. The
// constructor builds from the database upwards and the destructor takes it down in the opposite
// order.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    std::unique_ptr<TVareDatamodule> vm;
    std::unique_ptr<TfrmVare> w;
    testsupport::ScriptedPrompt prompt;
    QStringList hopp; // the jumps asked for
    // The window gets the address of this, so it must live as long as the window does.
    TVareVinduOppsett oppsett;

    Fixture()
    {
        // The order matters: server and name must be set before the connection opens, and the base
        // data must be in before the datasets further down are opened, or they would not hold it.
        // Each global pointer is set before the next object is built.
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(iAar(T(kButikk)));
        Maindatamodule = &dm;
        vm = std::make_unique<TVareDatamodule>();
        VareDatamodule = vm.get();
        for (Dataset *ds : std::initializer_list<Dataset *>{vm->tblVare, vm->tblLeverandor,
                                                            vm->tblVaregruppe, vm->qryBeholdning,
                                                            vm->qryVaregruppeSok})
            ds->open();
        w = std::make_unique<TfrmVare>(nullptr, &oppsett);
        // These callbacks write down what the window asks for. An action is kept as its bare name
        // and the others as name and value, so an order jump on OR_ID with 11 becomes "OR_ID=11".
        // The parameter vm in the next one is a receipt number and hides the member of the same
        // name.
        w->Tjenester.KjorHandling = [this](const QString &a) { hopp << a; };
        w->Tjenester.VisVaremottak = [this](int vm) { hopp << QStringLiteral("varemottak=%1").arg(vm); };
        h().VisOrdre = [this](const QString &felt, const QVariant &v) {
            hopp << felt + QLatin1Char('=') + v.toString();
        };
        h().VisTelling = [this](int vh) { hopp << QStringLiteral("telling=%1").arg(vh); };
        w->resize(1150, 720);
        w->show();
    }
    ~Fixture()
    {
        // The window goes first, by hand. It holds a pointer to oppsett and callbacks into hopp,
        // both declared after it, and the normal order of destruction would remove those while the
        // window still stood.
        w.reset();
        VareDatamodule = nullptr;
        vm.reset();
        Maindatamodule = nullptr;
    }
    TfrmVareHistorikk &h() { return *w->Historikk(); }
    Ui::frmVare &ui() { return *w->ui; }
    void sql(const char *s) { dm.dbMain->execScript(iAar(T(s))); }
    // A failed QCOMPARE in here leaves only this helper. The test is marked as failed but carries
    // on with the article that was current before.
    void apne(const char *id) { QCOMPARE(vm->LocateVare(QString::fromLatin1(id)), 1); }
    // The change handler is called directly, so the page is loaded even when it is already the
    // current one and the tab widget therefore signals no change.
    void side(QWidget *page)
    {
        ui().pcBottom->setCurrentWidget(page);
        w->pcBottomChange();
    }
    // Reads the text as the grid shows it and not the value behind it, so formats of dates and
    // numbers are tested too.
    static QString celle(QTableView *v, int row, int col)
    {
        return v->model()->index(row, col).data().toString();
    }
    // The grid's rows as "col|col|…" of the given columns.
    static QStringList rader(QTableView *v, std::initializer_list<int> kolonner)
    {
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            QStringList c;
            for (int k : kolonner)
                c << celle(v, r, k);
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

class tst_VareHistorikk : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // bevegelser() expects a count of 4.5 to be shown as "4,5", so the language is fixed here
        // and not left to the machine the test runs on.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    void datoTidTekst_data()
    {
        QTest::addColumn<QDateTime>("dato");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("midnight") << QDateTime(QDate(2026, 3, 2), QTime(0, 0)) << T("02.03.2026");
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 3, 2), QTime(14, 30, 5))
                                   << T("02.03.2026 14:30");
        // Only midnight hides the time. Ten o'clock also ends in 00 but must keep it, and the row
        // above shows that seconds are dropped: 14:30:05 gives 14:30.
        QTest::newRow("ten o'clock") << QDateTime(QDate(2026, 3, 2), QTime(10, 0))
                                     << T("02.03.2026 10:00");
        QTest::newRow("none") << QDateTime() << QString();
    }
    void datoTidTekst()
    {
        QFETCH(QDateTime, dato);
        QFETCH(QString, tekst);
        QCOMPARE(VareHistorikk::DatoTidTekst(dato), tekst);
    }

    // Weeks 1 and 2 of March add up in one red bar; four years back is in no series.
    void grafikk()
    {
        Fixture f;
        // Order 5 has status 2 and no invoice date, so its 50 pieces must not count, while orders
        // with status 4, 5 and 7 do. Order 4 is left out for its year alone.
        f.sql(R"(
insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_ku_id, or_status, or_dato, or_fakturadato) values
  (1, 1, 100, 500, 4, '{Y-0}-03-02', '{Y-0}-03-02'), (2, 2, 100, 500, 5, '{Y-0}-03-09', '{Y-0}-03-09'),
  (3, 3, 100, 500, 7, '{Y-1}-06-10', '{Y-1}-06-10'), (4, 4, 100, 500, 4, '{Y-4}-03-10', '{Y-4}-03-10'),
  (5, 5, 100, 500, 2, '{Y-0}-03-10', null);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_rabattprosent, ol_kostpris)
  values (1, 1, 'OLJE-1', 3, 80, 0, 50), (2, 2, 'OLJE-1', 4, 80, 0, 50),
         (3, 3, 'OLJE-1', 2, 80, 0, 50), (4, 4, 'OLJE-1', 100, 80, 0, 50),
         (5, 5, 'OLJE-1', 50, 80, 0, 50);
)");
        f.apne("OLJE-1");
        f.side(f.ui().tsStatistikk2);
        auto &s = f.h().serier;
        QCOMPARE(s[0]->label(), T("I år"));
        QCOMPARE(s[0]->color(), QColor(Qt::red));
        QCOMPARE(s[3]->label(), T("3 år siden"));
        // Months count from 0, so 2 is March, with 3 + 4 = 7 pieces, and 5 is June, with 2.
        QCOMPARE(s[0]->at(2), 7.0);
        QCOMPARE(s[1]->at(5), 2.0);
        // The sum over all series is 7 + 2 = 9. The 100 pieces from four years back or the 50 not
        // invoiced would show up here, whichever bar they had landed in.
        double rest = 0;
        for (int i = 0; i < 4; ++i)
            for (int m = 0; m < 12; ++m)
                rest += s[size_t(i)]->at(m);
        QCOMPARE(rest, 9.0);
        // Another article clears the bars.
        f.apne("TOM-1");
        QCOMPARE(s[0]->at(2), 0.0);
    }

    // The selections of "Hvem har kjøpt"; the open tyre-hotel period is an order.
    void varesalg()
    {
        Fixture f;
        // The orders are spread over the four selections: 1010 is sold, 1011 an order, 1012 an
        // offer and 1013 deleted. Order 1010 has two lines at the same price, 2 and 1 pieces,
        // which become one row of 3. Order 1014 is invoiced too, but its line delivers 0, so it
        // gets no row. Of the two tyre-hotel reservations the one with status 1 is listed and the
        // one with status 3 is not.
        f.sql(R"(
insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_ku_id, or_status, or_dato,
  or_fakturadato, or_fakturanr, or_an_id) values
  (10, 1010, 100, 500, 4, '{Y-0}-02-01', '{Y-0}-02-01', 77, 1),
  (11, 1011, 100, 501, 2, '{Y-0}-02-02', null, null, null),
  (12, 1012, 100, 500, 1, '{Y-0}-02-03', null, null, 1),
  (13, 1013, 100, 500, 6, '{Y-0}-02-04', null, null, 1),
  (14, 1014, 100, 500, 4, '{Y-0}-02-05', '{Y-0}-02-05', 78, 1);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_rabattprosent)
  values (10, 10, 'OLJE-1', 2, 80, 0), (11, 11, 'OLJE-1', 1, 80, 0), (12, 12, 'OLJE-1', 1, 80, 0),
         (13, 13, 'OLJE-1', 1, 80, 0), (14, 10, 'OLJE-1', 1, 80, 0), (15, 14, 'OLJE-1', 0, 80, 0);
insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('A1', 'Hylle A1');
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)
  values (50, 501, 'AB12345', '{Y-0}-01-01', 1), (51, 500, 'CD12345', '{Y-0}-01-01', 1);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id,
  dhr_av_ku_id) values (60, 50, '{Y-0}-01-05', 1, 'A1', 100), (61, 51, '{Y-0}-01-06', 3, 'A1', 100);
insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall, dho_pris)
  values (70, 60, 'OLJE-1', 4, 75), (71, 61, 'OLJE-1', 4, 75);
)");
        f.apne("OLJE-1");
        f.side(f.ui().tsVaresalg);
        QTableView *g = f.h().dbgVaresalg;
        QVERIFY(f.h().rbVisSolgte->isChecked());
        // One row per order and distinct line values; lines delivering nothing stay out.
        QCOMPARE(Fixture::rader(g, {0, 2, 4, 5, 8}),
                 QStringList{T("1010|77|Ola Kunde|3|Selger En")});
        // Checking the button is enough to load the new selection. For the tyre-hotel row the
        // first column holds the agreement number, 50, where the others show an order number.
        f.h().rbVisOrdrer->setChecked(true);
        QCOMPARE(Fixture::rader(g, {0, 4}),
                 (QStringList{T("1011|Kari Kunde"), T("50|Fra Dekkhotell - Kari Kunde")}));
        // A jump from the order, a notice for the tyre hotel.
        g->setCurrentIndex(g->model()->index(0, 0));
        f.h().dbgVaresalgDblClick();
        // The jump uses the order's id, 11, and not the number 1011 shown in the grid.
        QCOMPARE(f.hopp, QStringList{T("OR_ID=11")});
        g->setCurrentIndex(g->model()->index(1, 0));
        f.h().dbgVaresalgDblClick();
        QCOMPARE(f.prompt.texts().last(),
                 T("Du må gå inn i dekkhotell modulen og søke frem dekkhotell avtale: 50 for å se "
                   "på disse ordrelinjene"));
        f.h().rbVisTilbud->setChecked(true);
        QCOMPARE(Fixture::rader(g, {0}), QStringList{T("1012")});
        f.h().rbVisSlettede->setChecked(true);
        QCOMPARE(Fixture::rader(g, {0}), QStringList{T("1013")});
        // Nothing to open.
        f.apne("TOM-1");
        QCOMPARE(g->model()->rowCount(), 0);
        // Cleared so that the list below holds the new message only. guarded() must answer false,
        // as the handler gives up when the grid has no row.
        f.prompt.clear();
        QVERIFY(!guarded([&] { f.h().dbgVaresalgDblClick(); }));
        QCOMPARE(f.prompt.texts(), QStringList{T("Ingen ordre å åpne!")});
    }

    // A customer named after a tyre hotel bought over the counter: the order opens.
    void varesalgKundeMedDekkhotellINavnet()
    {
        Fixture f;
        f.sql(R"(
insert into kunde (ku_id, ku_navn) values (502, 'Dekkhotell Nord AS');
insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_ku_id, or_status, or_dato,
  or_fakturadato, or_fakturanr) values (20, 1020, 100, 502, 4, '{Y-0}-02-01', '{Y-0}-02-01', 79);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_rabattprosent)
  values (20, 20, 'OLJE-1', 1, 80, 0);
)");
        f.apne("OLJE-1");
        f.side(f.ui().tsVaresalg);
        QTableView *g = f.h().dbgVaresalg;
        // The customer's name holds the same word as the "Fra Dekkhotell - " rows of varesalg().
        // The kind of a row can therefore not be read from this column's text, or the double click
        // would give the notice instead of the jump.
        QCOMPARE(Fixture::rader(g, {0, 4}), QStringList{T("1020|Dekkhotell Nord AS")});
        g->setCurrentIndex(g->model()->index(0, 0));
        f.h().dbgVaresalgDblClick();
        QCOMPARE(f.hopp, QStringList{T("OR_ID=20")});
    }

    // A purchase order received by two receipts: one row for the order, one per receipt;
    // a receipt without an order is a "V" row.
    void bestillinger()
    {
        Fixture f;
        // The order line has 10 ordered and 6 delivered, which leaves 4. Receipts 80 and 81
        // account for 2 and 3 of the 6, so the order's own row shows the remaining 1, and the
        // three rows add up to 6 again. Receipt 82 belongs to no order (vm_be_id is 0), so its 4
        // pieces stand as both ordered and delivered, with nothing left.
        f.sql(R"(
insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_mottattdato, be_status)
  values (70, 100, 3, '{Y-0}-04-01', '{Y-0}-04-05', 1);
insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert)
  values (1, 70, 'OLJE-1', 10, 6);
insert into varemottakhode (vm_id, vm_status, vm_be_id, vm_dato, vm_av_ku_id) values
  (80, 1, 70, '{Y-0}-04-03', 100), (81, 1, 70, '{Y-0}-04-05', 100), (82, 1, 0, '{Y-0}-04-07', 100);
insert into varemottaklinje (vml_id, vml_va_id, vml_vm_id, vml_mottak_antall) values
  (1, 'OLJE-1', 80, 2), (2, 'OLJE-1', 81, 3), (3, 'OLJE-1', 82, 4);
)");
        f.apne("OLJE-1");
        f.side(f.ui().tsBestillinger);
        QTableView *g = f.h().dbgBestillinger;
        // Best.nr., Lager, Leverandør, Best.dato, Bestillt, Levert, Rest
        QCOMPARE(Fixture::rader(g, {0, 1, 2, 4, 5, 6}),
                 (QStringList{T("82|Avdeling Sentrum|Grossist AS|4|4|0"),
                              T("70|Avdeling Sentrum|Grossist AS|10|1|4"),
                              T("70|Avdeling Sentrum|Grossist AS|10|2|4"),
                              T("70|Avdeling Sentrum|Grossist AS|10|3|4")}));
        QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), T("Best.nr."));
        // The purchasing windows take the jump once they exist.
        g->setCurrentIndex(g->model()->index(0, 0));
        f.h().dbgBestillingerDblClick();
        g->setCurrentIndex(g->model()->index(1, 0));
        f.h().dbgBestillingerDblClick();
        // Row 0 is the receipt without an order and leads to the receipts; row 1 belongs to order
        // 70 and leads to the purchase orders.
        QCOMPARE(f.hopp, (QStringList{T("actiVaremottak"), T("actiBestilling")}));
        f.apne("TOM-1");
        QVERIFY(!guarded([&] { f.h().dbgBestillingerDblClick(); }));
        QCOMPARE(f.prompt.texts().last(), T("Ingen bestillinger å åpne!"));
    }

    // Every movement of the shop's own department, newest first.
    void bevegelser()
    {
        Fixture f;
        // Order 2 is sold from department 200 and must stay out of the first list. Order 1 is
        // invoiced at midnight, so its date is shown without a time, and order 3 has status 7,
        // which the list calls "Internfaktura".
        f.sql(R"(
insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_ku_id, or_status, or_dato, or_fakturadato)
  values (1, 2001, 100, 500, 4, '{Y-1}-03-02', '{Y-1}-03-02 00:00'),
         (2, 2002, 200, 500, 4, '{Y-1}-03-03', '{Y-1}-03-03 10:00'),
         (3, 2003, 100, 500, 7, '{Y-1}-03-04', '{Y-1}-03-04 11:15');
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris)
  values (1, 1, 'OLJE-1', 2, 80), (2, 2, 'OLJE-1', 5, 80), (3, 3, 'OLJE-1', 1, 80);
insert into varetellinghode (vh_id, vh_dato, vh_av_ku_id, vh_dato_oppdatert)
  values (40, '{Y-1}-02-01', 100, '{Y-1}-02-01 14:30');
insert into varetellinglinje (vl_va_id, vl_va_navn, vl_vh_id, vl_teoretisk_antall, vl_faktisk_antall)
  values ('OLJE-1', 'Motorolje', 40, 4.5, 6);
insert into varemottakhode (vm_id, vm_status, vm_be_id, vm_dato, vm_av_ku_id) values
  (82, 1, 0, '{Y-1}-01-20 09:00', 100);
insert into varemottaklinje (vml_id, vml_va_id, vml_vm_id, vml_mottak_antall) values
  (3, 'OLJE-1', 82, 4);
)");
        f.apne("OLJE-1");
        QComboBox *lager = f.h().lcLager;
        f.side(f.ui().tsBevegelser);
        // The empty selector takes the shop's own department.
        QCOMPARE(lager->currentData().toInt(), 100);
        QTableView *g = f.h().dbgBevegelser;
        const QString naa = QDate::currentDate().toString(T("dd.MM.yyyy"));
        const QStringList r = Fixture::rader(g, {0, 1, 2, 3, 4});
        // The current stock, two invoices, the count, the receipt and the starting stock make six
        // rows.
        QCOMPARE(r.size(), 6);
        // The first row carries the time of the query, which cannot be known here, so only its
        // date and its end are compared.
        QVERIFY2(r[0].startsWith(naa + QLatin1Char(' ')), qPrintable(r[0]));
        QVERIFY(r[0].endsWith(T("||9|Nåværende beholdning")));
        const QString y = QString::number(QDate::currentDate().year() - 1);
        QCOMPARE(r.mid(1), (QStringList{T("04.03.%1 11:15|Internfaktura|2003|1|").arg(y),
                                        T("02.03.%1|Eksternfaktura|2001|2|").arg(y),
                                        T("01.02.%1 14:30|Varetelling|40|6|Endret fra: 4,5").arg(y),
                                        T("20.01.%1 09:00|Varemottak|82|4|").arg(y),
                                        T("02.01.%1 08:00|||3|Ny startbeholdning!").arg(y)}));
        // The count and the starting stock stand out; the current stock does not.
        QVERIFY(!g->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(g->model()->index(3, 0).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(g->model()->index(5, 4).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        // The jumps by document type.
        for (int row : {2, 3, 4, 1}) {
            // Row 1, the "Internfaktura", is clicked last and gives no jump: four double clicks
            // leave three entries. The invoice is looked up by OR_ORDRENUMMER here, while the
            // sales grid uses OR_ID.
            g->setCurrentIndex(g->model()->index(row, 0));
            f.h().dbgBevegelserDblClick();
        }
        QCOMPARE(f.hopp, (QStringList{T("OR_ORDRENUMMER=2001"), T("telling=40"),
                                      T("varemottak=82")}));
        // Another department.
        lager->setCurrentIndex(lager->findData(200));
        const QStringList nord = Fixture::rader(g, {1, 2, 3});
        // The list of department 200 has other rows as well, so the test only asks that its own
        // invoice is there and that the one from department 100 is gone.
        QVERIFY2(nord.contains(T("Eksternfaktura|2002|5")) && !nord.contains(T("Eksternfaktura|2001|2")),
                 qPrintable(nord.join(T("; "))));
    }
};

QTEST_MAIN(tst_VareHistorikk)
#include "tst_varehistorikk.moc"
