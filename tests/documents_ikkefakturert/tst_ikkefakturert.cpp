/*
 * Tests a window that lists orders not yet invoiced, using its real widgets against a PostgreSQL
 * database filled from one SQL script. A shared fixture opens the database, sets the two global
 * data modules and shows the window. A test then sets filters, presses fetch, acts on the listed
 * rows, and checks both the list and the stored tables. Questions to the user are answered by a
 * scripted prompt, which also records the texts shown. The globals must be set before the window
 * is built. Remembered searches and the operating mode outlive a single window, so they are reset
 * before each test.
 */
#include "documents/frmOrdreIkkeFakturert.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreContext.h"
#include "orders/OrdreDataModule.h"
#include "pdftext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "shared/frmOrdreSok.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "xlsxcells.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace platform;

namespace {

// Decodes the literal as UTF-8, so that Norwegian letters in expected prompts, such as "på" and
// "låst", compare equal to what the window shows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Quotes of today and of the day before yesterday, a credit order from the web shop, an
// internal order, a cash order, an effectuated order, and two invoiced ones; with terms,
// salespeople, accounting departments, lines, mechanics' hours, payments and appointments.
const char *rows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_adresse1) values (500, 'Ola Nordmann', 'Storgata 1'),
  (501, 'Kari Hansen', 'Bakken 2');
insert into ansatt (an_id, an_navn) values (1, 'Sara Selger'), (2, 'Mons Mekaniker');
insert into regnskapsavdeling (ra_id, ra_navn) values (1, 'Verksted'), (2, 'Butikk');
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0),
  (2, '30 dager', 30);
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('Volvo', 10);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn) values ('TG1', 10, 'V70');
insert into motorvogndb.motorvogn (mv_regnr, mv_tg_id) values ('AB12345', 'TG1');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato,
  or_status, or_bt_id, or_an_id, or_ra_id, or_internfaktura, or_tovriksystemid, or_bilregnr,
  or_arbeid, or_sum_mvapliktig, or_sum_mvafritt, or_fritekst, or_tilbudfritekst) values
  (10, null, 500, 500, 100, localtimestamp, 1, 1, 1, 1, 0, null, 'AB12345', 0, 800, 0, 'Ordre ti', 'Tilbud ti'),
  (11, null, 500, 500, 100, localtimestamp - interval '2 days', 1, 1, 1, null, 0, null, null, 0, 100, 0, null, null),
  (20, 2020, 501, 501, 100, localtimestamp, 2, 2, 1, 2, 0, 'NettOrdre', null, 50, 1000, 250.5, null, null),
  (21, 2021, 500, 500, 100, localtimestamp, 2, 1, 2, null, 1, null, null, 0, 300, 0, null, null),
  (22, 2022, 500, 500, 100, localtimestamp, 2, 1, 2, null, null, 'TOVRIK', null, 0, 400, 0, null, null),
  (30, 3030, 500, 500, 100, localtimestamp, 3, null, 1, 1, 0, null, null, 25, 2000, 0, null, null),
  (40, 4040, 500, 500, 100, localtimestamp, 4, 1, 1, 1, 0, null, null, 0, 900, 0, null, null),
  (50, 5050, 500, 500, 100, localtimestamp, 5, 1, 1, 1, 0, null, null, 0, 700, 0, null, null);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_prisut, va_prisinn) values
  ('F1', 'Oljefilter', 5, 0, 200, 80), ('ARB', 'Arbeid', 5, 0, 900, 0);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_linjenr, ol_enhet) values
  (101, 10, 'F1', 'Oljefilter', 1, 1, 200, 0, 1, 1, 'stk'),
  (102, 10, 'ARB', 'Arbeid', 1, 1, 600, 0, 1, 2, 'Tim'),
  (201, 20, 'F1', 'Oljefilter', 2, 2, 200, 0, 1, 1, 'stk'),
  (301, 30, 'ARB', 'Arbeid', 2, 2, 900, 0, 1, 1, 'Tim');
insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall) values (102, 2, 1), (201, 2, 1),
  (301, 2, 2);
insert into betaling (be_or_id, be_belop, be_dato) values (10, 100, localtimestamp),
  (20, 500, localtimestamp), (30, 1000, localtimestamp);
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_farge) values
  (1, 2, 10, '2026-03-02 09:30', '2026-03-02 10:30', 255),
  (2, 2, 10, '2026-03-01 08:15', '2026-03-01 09:00', 65280),
  (3, 2, 20, '2026-03-03 12:00', '2026-03-03 13:00', 65535),
  (4, 2, 30, '2026-03-04 12:00', '2026-03-04 13:00', 255);
)";

// Stands in for the surroundings the order module expects. Opening an order only raises a counter
// here, so openOrder() can tell that the request came through, and how many times, without an
// order window.
class Context : public TOrdreContext
{
public:
    // Counts requests since the fixture was built. openOrder() expects 0 after the refusal, 1
    // after the Return key and 2 after the double-click.
    int shown = 0;
    bool StandardInstalled() const override { return true; }
    void ShowOrderWindow() override { ++shown; }
    void SetAskQuestion(bool) override {}
};

// Holds what one test needs, in dependency order. Members are destroyed in reverse order of
// declaration, so the database, declared first, outlives the modules and the window that use it.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    Context ctx;
    std::unique_ptr<TOrdreDataModule> om;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TfrmOrdreIkkeFakturert> w;
    Fixture()
    {
        // The connection settings must be in place before open(), and the rows are loaded before
        // the window is built, so whatever it reads at construction finds the data.
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(QString::fromUtf8(rows));
        // Both globals and the order context are set before the window is created further down.
        Maindatamodule = &dm;
        om = std::make_unique<TOrdreDataModule>();
        om->SetContext(&ctx);
        OrdreDataModule = om.get();
        w = std::make_unique<TfrmOrdreIkkeFakturert>();
        // The window is given a size and shown because openOrder() clicks at the centre of a cell,
        // which needs a laid-out table.
        w->resize(1200, 700);
        w->show();
    }
    ~Fixture()
    {
        // The window goes first, while both globals still point to live modules. Clearing the
        // globals afterwards keeps the next test from finding a pointer to a destroyed module.
        w.reset();
        om.reset();
        OrdreDataModule = nullptr;
        Maindatamodule = nullptr;
    }
    // The order ids the list shows, sorted.
    QList<int> ids()
    {
        QList<int> out;
        // Before the first fetch the query is not active, and the list counts as empty.
        if (!w->qryOrders->isActive())
            return out;
        QTableView *v = w->dbgOrders();
        // Reads through the table's model, where column 0 holds the order id, so the result is
        // what the user sees and not merely what the query returned.
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, 0).data().toInt();
        // The display order is left out of the comparison; the tests only check which orders are
        // listed.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Asks the database directly and not the window's fetched rows, so the helpers below see what
    // a deletion really stored. The SQL must name its parameter :id.
    QVariant scalar(const QString &sql, int id)
    {
        return dm.dbMain->scalar(sql, {{QStringLiteral("id"), id}});
    }
    int status(int id) { return scalar(T("select or_status from ordre where or_id = :id"), id).toInt(); }
    int payments(int id)
    {
        return scalar(T("select count(*) from betaling where be_or_id = :id"), id).toInt();
    }
    // Counts the mechanics' rows, not the hours in them: order 30 has one row of 2 hours, and the
    // result is 1.
    int hours(int id)
    {
        return scalar(T("select count(*) from ordrelinjemekaniker join ordrelinje on ol_id = "
                        "olm_ol_id where ol_or_id = :id"),
                      id)
            .toInt();
    }
    int appointments(int id)
    {
        return scalar(T("select count(*) from avtalebok where ab_or_id = :id"), id).toInt();
    }
    int lines(int id)
    {
        return scalar(T("select count(*) from ordrelinje where ol_or_id = :id"), id).toInt();
    }
    // Gives the order's row in the list as it stands now, or -1 if it is not listed. A new fetch
    // can move rows, so the result should not be kept across one.
    int row(int id)
    {
        QTableView *v = w->dbgOrders();
        for (int r = 0; r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data().toInt() == id)
                return r;
        return -1;
    }
    // Makes the order the current row, which is what DeleteRecord() and opening an order are
    // tested with. A missing order fails the test, but QVERIFY2 normally returns from this helper
    // only, so the caller's next lines still run.
    void focus(int id)
    {
        const int r = row(id);
        QVERIFY2(r >= 0, qPrintable(QString::number(id)));
        w->dbgOrders()->setCurrentIndex(w->dbgOrders()->model()->index(r, 0));
    }
    // Marks whole rows for SlettMerkede(). The old selection is cleared once, and each row is then
    // added with Select, without ClearAndSelect, which would leave only the last order marked.
    void select(const QList<int> &orders)
    {
        QTableView *v = w->dbgOrders();
        v->clearSelection();
        for (int id : orders) {
            const int r = row(id);
            QVERIFY2(r >= 0, qPrintable(QString::number(id)));
            v->selectionModel()->select(v->model()->index(r, 0), QItemSelectionModel::Select |
                                                                    QItemSelectionModel::Rows);
        }
    }
    // Sets the six filter boxes in the same order as the digits in filters_data(). setChecked()
    // does not emit clicked(), so callers press the fetch button afterwards; enabling() uses
    // click() instead, to test the refetch that a click causes.
    void boxes(bool ordrer, bool tilbud, bool effektuerte, bool intern, bool kontant = true,
               bool kreditt = true)
    {
        w->cbVisOrdrer()->setChecked(ordrer);
        w->cbVisTilbud()->setChecked(tilbud);
        w->cbVisEffektuert()->setChecked(effektuerte);
        w->cbInternordrer()->setChecked(intern);
        w->cbKontant()->setChecked(kontant);
        w->cbKreditt()->setChecked(kreditt);
    }
};

// Turns the ids into text such as "20,22,30", so a failed comparison prints both lists in full.
QString idText(const QList<int> &ids)
{
    QStringList s;
    for (int i : ids)
        s << QString::number(i);
    return s.join(QLatin1Char(','));
}

} // namespace

// Functions ending in _data supply the rows for the test of the same name. Most tests build their
// own Fixture, so changes to orders in one do not rest on objects kept from another; counters()
// sets up its modules itself because it tests the action that creates the window.
class tst_IkkeFakturert : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Lives as long as the test object and is removed with it, so files written under the home
    // directory during the run go away too.
    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase()
    {
        // HOME is redirected before the environment and the first window exist, so anything that
        // looks up the home directory from then on gets the temporary one.
        qputenv("HOME", home.path().toLocal8Bit());
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }
    // Qt Test calls this before each test function and again before each data row. Without it, a
    // remembered search or a centrally managed mode from one test would change what the next
    // window lists.
    void init()
    {
        TfrmOrdreSok::Husket() = TfrmOrdreSok::THusket();
        Driftsmodus().UlmaroStyrt = false;
    }

    // An empty salesperson or department and a colour of -1 mean that the control is left as it
    // is. Orders 40 and 50, with status 4 and 5, appear in none of the expected lists.
    void filters_data()
    {
        QTest::addColumn<QString>("boxes"); // ordrer, tilbud, effektuerte, intern, kontant, kreditt
        QTest::addColumn<QString>("selger");
        QTest::addColumn<QString>("avdeling");
        QTest::addColumn<int>("farge");
        QTest::addColumn<QString>("expected");
        // Order 21 is left out because it is marked internal, while 22, whose internal mark is
        // null, counts as an ordinary order.
        QTest::newRow("at start: orders and effectuated") << "101011" << "" << "" << -1 << "20,22,30";
        QTest::newRow("only quotes") << "010011" << "" << "" << -1 << "10,11";
        QTest::newRow("only effectuated") << "001011" << "" << "" << -1 << "30";
        // With orders, quotes and effectuated all unchecked, the status filter falls away instead
        // of giving an empty list; internal order 21 still stays out.
        QTest::newRow("no box of the first three") << "000011" << "" << "" << -1 << "10,11,20,22,30";
        // With only the internal box checked the list narrows to internal orders; together with
        // the orders box, as in the next row, they are added to the ordinary ones.
        QTest::newRow("only internal orders") << "000111" << "" << "" << -1 << "21";
        QTest::newRow("internal and other orders") << "100111" << "" << "" << -1 << "20,21,22";
        // Order 30 has no payment terms and is listed as cash. Order 20, with 30 days of credit,
        // is the one that drops out, and the only one left in the next row.
        QTest::newRow("cash alone") << "101010" << "" << "" << -1 << "22,30";
        QTest::newRow("credit alone") << "101001" << "" << "" << -1 << "20";
        // Orders 21 and 22 both belong to this salesperson, but 21 is internal, so the filters
        // together leave 22.
        QTest::newRow("salesperson") << "101011" << "Mons Mekaniker" << "" << -1 << "22";
        // Orders without a department pass whatever department is chosen.
        QTest::newRow("department") << "101011" << "" << "Butikk" << -1 << "20,22";
        // Order 20 has an appointment in this colour, while 22 has no appointment at all and 30
        // has one in another colour.
        QTest::newRow("appointment colour") << "101011" << "" << "" << 65535 << "20";
        QTest::newRow("appointment colour, any appointment") << "010011" << "" << "" << 65280 << "10";
    }
    void filters()
    {
        QFETCH(QString, boxes);
        QFETCH(QString, selger);
        QFETCH(QString, avdeling);
        QFETCH(int, farge);
        QFETCH(QString, expected);
        Fixture f;
        // Reads one digit of the box string: in "101011" position 1 is '0', so quotes are off.
        auto on = [&](int i) { return boxes.at(i) == QLatin1Char('1'); };
        f.boxes(on(0), on(1), on(2), on(3), on(4), on(5));
        if (!selger.isEmpty())
            f.w->lcSelger()->setCurrentIndex(f.w->lcSelger()->findText(selger));
        if (!avdeling.isEmpty())
            f.w->lcAvdeling()->setCurrentIndex(f.w->lcAvdeling()->findText(avdeling));
        // The colours are looked up by the data stored with each entry, not by its visible text,
        // as the two choices above are.
        if (farge != -1)
            f.w->lcAvtaletyper()->setCurrentIndex(f.w->lcAvtaletyper()->findData(farge));
        f.w->btnHentData()->click();
        // An ordinary fetch must not ask or report anything; a recorded text means that an error
        // was shown, and it becomes the failure message.
        QVERIFY2(f.prompt.texts().isEmpty(), qPrintable(f.prompt.texts().join('|')));
        QCOMPARE(idText(f.ids()), expected);
    }

    // Internal orders without other orders leave no room for quotes or effectuated ones.
    void enabling()
    {
        Fixture f;
        QVERIFY(f.w->cbVisTilbud()->isEnabled());
        // The window starts with orders and effectuated checked. This click turns orders off, and
        // the next turns internal orders on.
        f.w->cbVisOrdrer()->click();
        f.w->cbInternordrer()->click();
        QVERIFY(!f.w->cbVisTilbud()->isEnabled());
        QVERIFY(!f.w->cbVisEffektuert()->isEnabled());
        // Each click fetched again.
        QCOMPARE(idText(f.ids()), T("21"));
        // Effectuated was disabled but kept its check mark, so order 30 comes back along with 20
        // and 22 once orders are shown again.
        f.w->cbVisOrdrer()->click();
        QVERIFY(f.w->cbVisTilbud()->isEnabled());
        QCOMPARE(idText(f.ids()), T("20,21,22,30"));
    }

    // The row's columns: make, earliest appointment, hidden colour, preview text.
    void columns()
    {
        Fixture f;
        f.boxes(false, true, false, false);
        f.w->btnHentData()->click();
        f.focus(10);
        Query &q = *f.w->qryOrders;
        QCOMPARE(q.fieldByName(T("Merke")).asString(), T("Volvo"));
        // Order 10 has appointments on 2 March at 09:30 and 1 March at 08:15, inserted with the
        // later one first, so this fails if the first stored row is taken instead of the earliest.
        QCOMPARE(q.fieldByName(T("Avtalestart")).displayText(), T("01.03.2026 08:15"));
        QCOMPARE(q.fieldByName(T("Farge")).asInteger(), 65280);
        QCOMPARE(q.fieldByName(T("Selger")).asString(), T("Sara Selger"));
        QCOMPARE(q.fieldByName(T("PreviewField")).asString(),
                 T("Tilbud fritekst: Tilbud ti\n\nOrdrefritekst: Ordre ti"));
        // Order 10 has one part at 200 and one hour of labour at 600, which must be kept apart.
        // The cost of goods is 80 from the part, as the labour article has a cost price of 0.
        QCOMPARE(q.fieldByName(T("SumDeler")).asFloat(), 200.0);
        QCOMPARE(q.fieldByName(T("SumArbeid")).asFloat(), 600.0);
        QCOMPARE(q.fieldByName(T("Varekost")).asFloat(), 80.0);
        // The colour is never shown; the preview only when asked for.
        QTableView *v = f.w->dbgOrders();
        // The columns are found by heading, since hidden columns remain in the model and their
        // positions may change.
        int fargeKol = -1, tekstKol = -1;
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            const QString h = v->model()->headerData(c, Qt::Horizontal).toString();
            if (h == T("Farge"))
                fargeKol = c;
            if (h == T("Tilbud/ordrefritekst"))
                tekstKol = c;
        }
        QVERIFY(v->isColumnHidden(fargeKol));
        QVERIFY(v->isColumnHidden(tekstKol));
        f.w->cbVisFritekst()->setChecked(true);
        QVERIFY(!v->isColumnHidden(tekstKol));
        // The row is painted in its appointment's colour.
        const QVariant bg = v->model()->index(f.row(10), 0).data(Qt::BackgroundRole);
        // 65280 is 0x00FF00, which has only the green byte set, so the background must be pure
        // green.
        QCOMPARE(bg.value<QColor>(), QColor(0, 255, 0));
        // The lines of the focused order.
        QCOMPARE(f.w->dbgOrdrelinjer()->model()->rowCount(), 2);
        QCOMPARE(f.w->dbgOrdrelinjer()->model()->index(0, 1).data().toString(), T("F1"));
    }

    void counters_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("expected");
        // A quote of today is not old; one of the day before yesterday is.
        QTest::newRow("old quotes") << "tilbud"
                                    << "11";
        QTest::newRow("web orders, any case") << "nettordre"
                                              << "20,23";
        QTest::newRow("internal orders") << "intern"
                                         << "21";
    }
    void counters()
    {
        QFETCH(QString, flag);
        QFETCH(QString, expected);
        // The prompt is in place before the window is opened, so it can record messages from the
        // opening itself.
        testsupport::ScriptedPrompt prompt;
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(QString::fromUtf8(rows));
        // Order 23 spells its web shop mark in lower case where order 20 has "NettOrdre", so a
        // case-sensitive search would miss one of them.
        dm.dbMain->execScript(
            T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, "
              "or_fra_av_ku_id, or_dato, or_status, or_tovriksystemid) values (23, 2023, 500, "
              "500, 100, localtimestamp, 2, 'nettordre')"));
        Maindatamodule = &dm;
        // Runs even when a check returns early. It is declared after the database and the module,
        // so it deletes the window before either of them is destroyed.
        auto cleanup = qScopeGuard([] {
            delete frmOrdreIkkeFakturert;
            Maindatamodule = nullptr;
        });
        TfrmOrdreSok::THusket &h = TfrmOrdreSok::Husket();
        (flag == "tilbud" ? h.bDoTilbudSok : flag == "nettordre" ? h.bDoNettordreSok
                                                                  : h.bDoInternordreSok) = true;
        // Opens the window through its action and lets it fetch by itself. The flag set above is
        // consumed on the way: the checks below expect all three to be false again, so a search
        // requested once is not repeated at the next opening.
        actiOrdreIkkeFakturertExecute();
        QVERIFY(frmOrdreIkkeFakturert);
        QVERIFY(!h.bDoTilbudSok && !h.bDoNettordreSok && !h.bDoInternordreSok);
        QVERIFY(!frmOrdreIkkeFakturert->bDoNettordreSok);
        QList<int> ids;
        for (int r = 0; r < frmOrdreIkkeFakturert->qryOrders->rowCount(); ++r)
            ids << frmOrdreIkkeFakturert->qryOrders
                       ->valueAt(r, frmOrdreIkkeFakturert->qryOrders->fieldByName(T("or_id")))
                       .toInt();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(idText(ids), expected);
        // The next fetch is an ordinary one again.
        if (flag == "nettordre") {
            // An ordinary fetch gives three rows where the web order search gave two, which shows
            // that the search no longer narrows the list.
            frmOrdreIkkeFakturert->btnHentData()->click();
            QCOMPARE(frmOrdreIkkeFakturert->qryOrders->rowCount(), 3);
        }
    }

    void deleteSelection()
    {
        Fixture f;
        f.w->btnHentData()->click(); // orders and effectuated
        f.boxes(true, true, true, false);
        f.w->btnHentData()->click();
        QCOMPARE(idText(f.ids()), T("10,11,20,22,30"));
        f.select({10, 30});
        // One answer is enough although two texts are expected: the second is a refusal, not a
        // question.
        f.prompt.answer(platform::Button::Yes);
        // Triggers the menu action found by its object name, so its connection to the deletion is
        // tested as well.
        f.w->findChild<QAction *>(T("mnuSlettMerkede"))->trigger();
        QCOMPARE(f.prompt.texts(),
                 QStringList({T("Er du sikker på at du vil slette de merkede postene?"),
                              T("Kan ikke slette ordrenummer: 3030! Det er kun tilbud og ordrer "
                                "som kan slettes!")}));
        // The quote keeps header and lines, marked deleted, without payments, hours and
        // appointments.
        QCOMPARE(f.status(10), 6);
        // Order 10 started with two lines, one payment, one mechanic's row and two appointments;
        // only the lines remain.
        QCOMPARE(f.lines(10), 2);
        QCOMPARE(f.payments(10), 0);
        QCOMPARE(f.hours(10), 0);
        QCOMPARE(f.appointments(10), 0);
        // The effectuated order is untouched.
        QCOMPARE(f.status(30), 3);
        QCOMPARE(f.payments(30), 1);
        QCOMPARE(f.hours(30), 1);
        QCOMPARE(f.appointments(30), 1);
        // Fetched again.
        QCOMPARE(idText(f.ids()), T("11,20,22,30"));
    }

    // In a centrally managed shop only quotes go.
    void deleteSelectionCentrallyManaged()
    {
        // The mode is set before the fixture because the window is already expected to have hidden
        // the effectuated box and changed the menu text when it is first shown.
        Driftsmodus().UlmaroStyrt = true;
        Fixture f;
        QVERIFY(f.w->cbVisEffektuert()->isHidden());
        QCOMPARE(f.w->findChild<QAction *>(T("mnuSlettMerkede"))->text(),
                 T("Slett merkede tilbud..."));
        f.boxes(true, true, false, false);
        f.w->btnHentData()->click();
        f.select({11, 20});
        f.prompt.answer(platform::Button::Yes);
        f.w->SlettMerkede();
        // Set back before the comparisons, as a failing one leaves the function at once; init()
        // also resets it before the next test.
        Driftsmodus().UlmaroStyrt = false;
        QCOMPARE(f.status(11), 6);
        // Order 20 has status 2 and can be deleted in an ordinary shop, as mainDelete() shows.
        // Here it keeps its status and payment, and the last message names its number, 2020.
        QCOMPARE(f.status(20), 2);
        QCOMPARE(f.payments(20), 1);
        QVERIFY(f.prompt.texts().last().contains(T("2020")));
    }

    // Another workstation invoices the order after the list was fetched.
    void deleteInvoicedMeanwhile()
    {
        Fixture f;
        f.w->btnHentData()->click();
        f.focus(20);
        // A second connection with its own name acts as the other workstation.
        Connection other(T("d03_other"));
        other.openLike(*f.dm.dbMain);
        {
            // The change must be committed before the deletion starts, or the window's own
            // connection would not see it.
            Transaction t(other);
            other.exec(T("update ordre set or_status = 4, or_fakturanr = 9001 where or_id = 20"));
            t.commit();
        }
        f.prompt.answer(platform::Button::Yes);
        // The list has not been fetched again and still holds the order as it was. The refusal
        // therefore requires the deletion to check the status in the database.
        f.w->DeleteRecord();
        QCOMPARE(f.prompt.texts(),
                 QStringList({T("Vil du slette ordren(e) ?"),
                              T("Kan ikke slette ordrenummer: 2020! Det er kun tilbud og ordrer "
                                "som kan slettes!")}));
        QCOMPARE(f.status(20), 4);
        QCOMPARE(f.payments(20), 1);
        QCOMPARE(f.appointments(20), 1);
    }

    void mainDelete_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("payments");
        // Status 6 marks a deleted order. A No leaves the status at 2 and the payment in place.
        QTest::newRow("order, yes") << 20 << true << 6 << 0;
        QTest::newRow("order, no") << 20 << false << 2 << 1;
        QTest::newRow("effectuated order is refused") << 30 << true << 3 << 1;
    }
    void mainDelete()
    {
        QFETCH(int, order);
        QFETCH(bool, yes);
        QFETCH(int, status);
        QFETCH(int, payments);
        Fixture f;
        f.w->btnHentData()->click();
        f.focus(order);
        if (yes)
            f.prompt.answer(platform::Button::Yes);
        else
            f.prompt.answer(platform::Button::No);
        f.w->DeleteRecord();
        QCOMPARE(f.status(order), status);
        QCOMPARE(f.payments(order), payments);
        QCOMPARE(f.prompt.texts().first(), T("Vil du slette ordren(e) ?"));
        // Order 30 gives the question and then the refusal; the other rows give only the question.
        QCOMPARE(f.prompt.texts().size(), order == 30 ? 2 : 1);
    }

    // A removal the database refuses leaves status and payments as they were.
    void failingRemoval()
    {
        Fixture f;
        f.dm.dbMain->exec(T("create function d03_refuse() returns trigger language plpgsql as "
                            "$$ begin raise exception 'Betalingen er låst'; end $$"));
        // The trigger fires for each appointment row about to be deleted. Order 10 has two, so its
        // removal is bound to fail; an order without appointments would never reach it.
        f.dm.dbMain->exec(T("create trigger d03_refuse before delete on avtalebok for each row "
                            "execute function d03_refuse()"));
        f.boxes(false, true, false, false);
        f.w->btnHentData()->click();
        f.select({10});
        f.prompt.answer(platform::Button::Yes);
        f.w->SlettMerkede();
        // The counts match the inserted rows, so anything removed before the error has to be
        // rolled back with it.
        QCOMPARE(f.status(10), 1);
        QCOMPARE(f.payments(10), 1);
        QCOMPARE(f.hours(10), 1);
        QCOMPARE(f.appointments(10), 2);
        QVERIFY2(f.prompt.texts().join('|').contains(T("Betalingen er låst")),
                 qPrintable(f.prompt.texts().join('|')));
    }

    void openOrder()
    {
        Fixture f;
        // The button is enabled by hand and its handler called directly, so that the answer to an
        // empty list is tested before any fetch.
        f.w->btnVisOrdre()->setEnabled(true);
        f.w->btnVisOrdreClick();
        QCOMPARE(f.prompt.texts(), QStringList{T("Det er ingen ordre å vise")});
        QCOMPARE(f.ctx.shown, 0);
        f.w->btnHentData()->click();
        f.focus(22);
        QVERIFY(f.w->btnVisOrdre()->isEnabled());
        QTest::keyClick(f.w->dbgOrders(), Qt::Key_Return);
        QCOMPARE(f.ctx.shown, 1);
        QCOMPARE(f.om->tblOrdre->fieldByName(T("OR_ID")).asInteger(), 22);
        f.focus(20);
        const QModelIndex i = f.w->dbgOrders()->model()->index(f.row(20), 2);
        const QPoint at = f.w->dbgOrders()->visualRect(i).center();
        // The click makes the row current before the double-click opens it, as with a real mouse.
        QTest::mouseClick(f.w->dbgOrders()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.w->dbgOrders()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.ctx.shown, 2);
        QCOMPARE(f.om->tblOrdre->fieldByName(T("OR_ID")).asInteger(), 20);
    }

    // The summary prints the sums of the listed rows.
    void print()
    {
        Fixture f;
        f.w->btnHentData()->click();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(T("liste.pdf"));
        // Takes the place of the preview and writes the report to a PDF. It must run before
        // click() returns, since the file is read straight afterwards.
        f.w->onPreview = [&](TfrmOrdreIkkeFakturertQR &qr) { qr.Prepare().exportPdf(pdf); };
        f.w->btnSkrivUt()->click();
        const QString text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(T("Ordrer som ikke er fakturert")), qPrintable(text));
        QVERIFY(text.contains(T("Avtaledato/tid")));
        QVERIFY(text.contains(T("03.03.2026 12:00")));
        // Order totals 1 250,50 + 400 + 2 000; workshop material 50 + 25; labour 1 800.
        QVERIFY2(text.contains(T("3 650,50")), qPrintable(text));
        QVERIFY(text.contains(T("75,00")));
        // The labour sum is order 30's single line, 2 hours at 900.
        QVERIFY(text.contains(T("1 800,00")));
        double listed = 0;
        Query &q = *f.w->qryOrders;
        for (int r = 0; r < q.rowCount(); ++r)
            listed += q.valueAt(r, q.fieldByName(T("SumOrdre"))).toDouble();
        QCOMPARE(listed, 3650.5);
    }

    void exportToExcel()
    {
        Fixture f;
        // Must exist before the export, so that the request to open the workbook is recorded here
        // and can be compared with the returned path.
        testsupport::RecordingLauncher launcher;
        f.w->btnHentData()->click();
        const QString path = f.w->EksporterTilExcel();
        QVERIFY(path.endsWith(T("search_result.xlsx")));
        QCOMPARE(launcher.documents, QStringList{path});
        const auto cells = testsupport::xlsxCells(path);
        QCOMPARE(cells.value(T("A1")), T("Tilbudsnr."));
        QStringList first;
        // Row 1 holds the headings, so the three orders listed at start take rows 2 to 4. They are
        // sorted because their order in the sheet is not tested.
        for (int r = 2; r <= 4; ++r)
            first << cells.value(QStringLiteral("A%1").arg(r));
        first.sort();
        QCOMPARE(first, QStringList({T("20"), T("22"), T("30")}));
        QFile::remove(path);
    }
};

// Supplies main() and runs the test class. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(tst_IkkeFakturert)
#include "tst_ikkefakturert.moc"
