/*
 * Drives the order history window against a test database and checks what it lists, colours,
 * deletes, opens and exports. A test that needs the window builds a Fixture, which loads the same
 * rows, sets the global data modules and shows the window. Then search() types a criterion and
 * presses Enter, and ids() reads the order list back. Questions to the user go to a scripted
 * prompt and password requests to a Context, so their answers have to be set before the call that
 * asks. Many expectations rest on the ids, statuses and names in the shared rows, so a change
 * there can affect several tests.
 */
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/HistorikkAction.h"
#include "orders/frmHistorikk.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/zip.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace platform;

namespace {

// For literals with letters outside ASCII, such as å: the bytes are decoded as UTF-8, so the
// source has to keep that encoding.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Three owners in two places, two vehicles of two makes, an invoice, an order, a quote,
// a deleted order and a credit note.
const char *rows = R"(
insert into poststed (po_id, po_navn) values ('0150', 'Oslo'), ('5003', 'Bergen')
  on conflict do nothing;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_po_id) values (500, 'Ola Nordmann', '0150'),
  (501, 'Kari O''Brien', '5003'), (502, 'Per Hansen', '5003');
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('Volvo', 10), ('Toyota', 20);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_drivstoffkode)
  values ('TG1', 10, 'V70', 2), ('TG2', 20, 'Corolla', 1);
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)
  values ('AB12345', 'YV1SW58D', 20050312, 0, 'TG1'), ('CD6789', 'JTDBR32E', 0, 2012, 'TG2');
insert into ordre (or_id, or_ordrenummer, or_fakturanr, or_ku_id, or_bileier_id, or_fra_av_ku_id,
  or_dato, or_status, or_bilregnr, or_kunderef, or_fritekst, or_kmstand) values
  (1, 1001, 5001, 500, 500, 100, '2026-03-02', 4, 'AB12345', 'Flåte Nord', 'Service 60 000 km', 60000),
  (2, 1002, null, 501, 501, 100, '2026-04-02', 2, 'CD6789', null, 'Bremser', 120000),
  (3, null, null, 502, 502, 100, '2026-05-02', 1, null, 'O''Hara', null, null),
  (4, 1004, null, 500, 500, 100, '2026-06-02', 6, 'AB12345', null, null, null),
  (5, 1005, 5005, 500, 500, 100, '2026-07-02', 4, 'AB12345', null, 'Kreditnota', null);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_prisut) values
  ('F1', 'Oljefilter', 5, 0, 200), ('O5', 'Motorolje', 5, 0, 100),
  ('B1', 'Bremseklosser', 5, 0, 900), ('D1', 'Vinterdekk', 5, 0, 1000);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_linjenr) values
  (11, 1, 'F1', 'Oljefilter', 1, 1, 200, 0, 1, 1),
  (12, 1, 'O5', 'Motorolje 5W30', 4, 4, 100, 0, 1, 2),
  (21, 2, 'B1', 'Bremseklosser foran', 1, 1, 900, 0, 1, 1),
  (31, 3, 'D1', 'Vinterdekk', 4, 4, 1000, 0, 1, 1),
  (51, 5, 'F1', 'Oljefilter', -1, -1, 200, 0, 1, 1);
update innstill set in_slette_ordrer = 0;
-- The totals as the program stores them with each order.
update ordre o set or_sum_inkl_mva = v.ordresuminklmva from vordretotal v where v.or_id = o.or_id;
)";

// Plays the part of the surrounding program and remembers what the order module asked of it. The
// module is given its address through SetContext(), so a Context has to outlive the module that
// uses it.
class Context : public TOrdreContext
{
public:
    // A count and not a flag, so that an order window opened twice by one double click shows up as
    // 2.
    int shown = 0;
    // The reply SystemPasswordOk() gives. It starts as refused, so a test that expects a guarded
    // delete to succeed has to set it first.
    bool password = false;
    QStringList passwordTexts;
    bool SystemPasswordOk(const QString &extra) override
    {
        // Stored before the reply is given, so a refused request leaves its text behind as well.
        passwordTexts << extra;
        return password;
    }
    bool StandardInstalled() const override { return true; }
    void ShowOrderWindow() override { ++shown; }
    void SetAskQuestion(bool) override {}
};

// Members are destroyed in reverse order of declaration, so the database at the top goes last,
// after the data module that is connected to it. Keep db above dm, and ctx above om.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    Context ctx;
    std::unique_ptr<TOrdreDataModule> om;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TfrmHistorikk> w;
    // The order of the steps matters: server and database name are set before the connection
    // opens, the rows are loaded before the window can read them, and each global pointer is set
    // before the object built after it, which may look it up.
    Fixture()
    {
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(QString::fromUtf8(rows));
        Maindatamodule = &dm;
        om = std::make_unique<TOrdreDataModule>();
        om->SetContext(&ctx);
        OrdreDataModule = om.get();
        w = std::make_unique<TfrmHistorikk>();
        // The window has to be shown: isVisible() is false for the fields of a hidden window, and
        // the simulated clicks need rows that are laid out.
        w->resize(1100, 700);
        w->show();
    }
    ~Fixture()
    {
        // Taken down in the opposite order of the constructor: the window goes while both data
        // modules still exist, and the globals are cleared last so that the next Fixture starts
        // without stale pointers.
        w.reset();
        om.reset();
        OrdreDataModule = nullptr;
        Maindatamodule = nullptr;
    }
    // Fields are found by object name, so renaming one in the window breaks these tests at run
    // time and not when compiling. A name that isn't there gives null.
    QLineEdit *ed(const QString &name) { return w->findChild<QLineEdit *>(name); }
    QCheckBox *cb(const QString &name) { return w->findChild<QCheckBox *>(name); }
    // Types into the criterion and presses Enter, as the clerk does.
    void search(const QString &field, const QString &text)
    {
        // The typed text is added to what the field already holds, so a second search in the same
        // field needs a clear() first. A failed check here returns from search() only; the calling
        // test goes on.
        QLineEdit *e = ed(field);
        QVERIFY2(e, qPrintable(field));
        e->setFocus();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The order ids the order list shows, in its order.
    QStringList ids()
    {
        auto *view = w->findChild<QTableView *>(QStringLiteral("dbgOrdreNyDBTableView1"));
        // A closed query, an absent view and a search without hits all end as an empty list. A
        // test that expects no rows therefore checks isActive() as well.
        QStringList out;
        if (!view || !w->qryHistorikk->isActive())
            return out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, 0).data().toString();
        return out;
    }
    int status(int id)
    {
        // Read straight from the table, so the result doesn't depend on what the window has
        // loaded.
        return dm.dbMain
            ->scalar(QStringLiteral("select or_status from ordre where or_id = :id"),
                     {{QStringLiteral("id"), id}})
            .toInt();
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once for each row with a new Fixture where it declares one.
class tst_Historikk : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the environment and the first Fixture are built, so that code asking for HOME
        // later gets the temporary directory and not the user's own.
        qputenv("HOME", home.path().toLocal8Bit());
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    void criteria_data()
    {
        // The expected ids are joined by commas in sorted order. Order 4 has status 6 and turns up
        // only in the row that ticks the box for deleted orders.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full registration number, other case") << "edRegnr"
                                                              << "ab12345" << false << "1,5";
        QTest::newRow("registration prefix") << "edRegnr"
                                             << "cd6" << false << "2";
        // Five characters, matched against the start of YV1SW58D. That is the chassis number of
        // AB12345, so the orders of that vehicle come back.
        QTest::newRow("chassis number prefix") << "edRegnr"
                                               << "yv1sw" << false << "1,5";
        // A value of the registration number's length is read as one, not as a chassis number.
        QTest::newRow("chassis prefix of full length") << "edRegnr"
                                                       << "YV1SW58" << false << "";
        QTest::newRow("deleted shown when asked") << "edRegnr"
                                                  << "AB12345" << true << "1,4,5";
        QTest::newRow("order number") << "edOrdrenummer"
                                      << "1002" << false << "2";
        QTest::newRow("invoice number") << "edFakturanr"
                                        << "5001" << false << "1";
        QTest::newRow("customer number") << "edKundenr"
                                         << "500" << false << "1,5";
        QTest::newRow("name, any case") << "edKundeNavn"
                                        << "NORDMANN" << false << "1,5";
        // The apostrophe has to reach the database as part of the text; taken as the end of an SQL
        // string it would break the query.
        QTest::newRow("name with apostrophe") << "edKundeNavn"
                                              << "o'brien" << false << "2";
        // The name field also searches the customer reference: "Flåte Nord" stands on order 1,
        // while its customer is Ola Nordmann.
        QTest::newRow("customer reference") << "edKundeNavn"
                                            << "flåte" << false << "1";
        QTest::newRow("reference with apostrophe") << "edKundeNavn"
                                                   << "O'Hara" << false << "3";
        // Found in the name Kari O'Brien on order 2 and in the reference O'Hara on order 3.
        QTest::newRow("apostrophe alone is text") << "edKundeNavn"
                                                  << "'" << false << "2,3";
        QTest::newRow("make") << "edMerke"
                              << "volvo" << false << "1,5";
        QTest::newRow("model") << "edModell"
                               << "coro" << false << "2";
        // Matches Bergen, the place of customers 501 and 502, who own orders 2 and 3.
        QTest::newRow("postal place") << "edPoststed"
                                      << "BERG" << false << "2,3";
        QTest::newRow("nothing found") << "edKundeNavn"
                                       << "Ingen slik" << false << "";
    }
    void criteria()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, deleted);
        QFETCH(QString, expected);
        Fixture f;
        f.cb(QStringLiteral("cbVisSlettet"))->setChecked(deleted);
        f.search(field, text);
        QStringList got = f.ids();
        // Only the set of hits counts here; orderedByLastCriterion() checks the sequence.
        std::sort(got.begin(), got.end());
        QCOMPARE(got.join(QLatin1Char(',')), expected);
        // Tells a search that ran and found nothing from one that never ran, which matters for the
        // rows that expect an empty list.
        QVERIFY(f.w->qryHistorikk->isActive());
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void emptyCriteriaLeaveListsClosed()
    {
        Fixture f;
        // Blanks alone count as no criterion. Otherwise Enter in an empty form would list every
        // order.
        f.search(QStringLiteral("edRegnr"), QStringLiteral("   "));
        QVERIFY(!f.w->qryHistorikk->isActive());
        QVERIFY(!f.w->qryOrdreArbeid->isActive());
    }

    void numberThatIsNoNumber()
    {
        Fixture f;
        // The text starts with a digit but is refused as a whole. Neither the leading 1 nor the
        // rest may reach the query, which stays closed, and the message repeats the input
        // unchanged.
        f.search(QStringLiteral("edKundenr"), QStringLiteral("1 or 1=1"));
        QVERIFY(!f.w->qryHistorikk->isActive());
        QCOMPARE(f.prompt.texts(), QStringList{T("Kundenr. må være et heltall: 1 or 1=1")});
    }

    void onlyQuotesAndOrders()
    {
        Fixture f;
        f.cb(QStringLiteral("cbVisTilbudOrdrer"))->setChecked(true);
        f.search(QStringLiteral("edPoststed"), QStringLiteral("e"));
        QStringList got = f.ids();
        std::sort(got.begin(), got.end());
        QCOMPARE(got.join(QLatin1Char(',')), QStringLiteral("2,3"));
    }

    // The list is ordered by the column of the criterion typed last.
    void orderedByLastCriterion()
    {
        Fixture f;
        f.search(QStringLiteral("edKundeNavn"), QStringLiteral("a"));
        // All three customer names contain an "a", so the sequence is by name: Kari (2), Ola (5
        // and 1), Per (3). Of Ola's two orders the later one comes first. The ids are left
        // unsorted here on purpose of the check.
        QCOMPARE(f.ids().join(QLatin1Char(',')), QStringLiteral("2,5,1,3"));
    }

    void linesOfCurrentOrder()
    {
        Fixture f;
        f.search(QStringLiteral("edFakturanr"), QStringLiteral("5001"));
        QCOMPARE(f.w->qryOrdrelinje->rowCount(), 2);
        auto *lines = f.w->findChild<QTableView *>(QStringLiteral("dbgHistorikkOrdrelinjer"));
        // Row 1, column 1 is the name stored on the line. The item itself is called just
        // "Motorolje", so a name taken from the item table would fail.
        QCOMPARE(lines->model()->index(1, 1).data().toString(), QStringLiteral("Motorolje 5W30"));
        // The vehicle's make, model and model year from the register.
        QCOMPARE(f.w->qryHistorikk->fieldByName(QStringLiteral("Bilmodell")).asString(),
                 QStringLiteral("Volvo V70"));
        // The register has 0 as the model year of this vehicle, so the year comes from the first
        // registration date: 20050312 gives 2005.
        QCOMPARE(f.w->qryHistorikk->fieldByName(QStringLiteral("Aarsmodell")).asInteger(), 2005);
    }

    void lineViewByFreeText()
    {
        Fixture f;
        f.cb(QStringLiteral("cbVisOrdrelinje"))->setChecked(true);
        // Ticking the box swaps the criteria at once, before any search: the free text field
        // appears and the customer name field goes away.
        QVERIFY(f.ed(QStringLiteral("edFritekst"))->isVisible());
        QVERIFY(!f.ed(QStringLiteral("edKundeNavn"))->isVisible());
        f.search(QStringLiteral("edFritekst"), QStringLiteral("oljefilter"));
        auto *tree = f.w->findChild<QTreeWidget *>(QStringLiteral("dbgOrdreArbeid"));
        QCOMPARE(tree->topLevelItemCount(), 2);
        // Order 5 comes before order 1. It has no odometer reading, which leaves nothing between
        // the comma and "km.", hence the two spaces.
        QCOMPARE(tree->topLevelItem(0)->text(0),
                 T("Tilbudnr. 5, Ordrenr. 1005, Dato: 02.07.2026, AB12345,  km., Ola Nordmann, "
                   "Fritekst: Kreditnota"));
        // Order 5 has a quantity of -1, so its total is negative and the heading is red.
        QCOMPARE(tree->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
        // Order 1 has two lines, but only the one that matches the text is shown beneath it.
        QCOMPARE(tree->topLevelItem(1)->childCount(), 1);
        // The order's free text matches as well.
        f.ed(QStringLiteral("edFritekst"))->clear();
        // Only the free text of order 2 contains "bremser"; its line reads "Bremseklosser foran".
        // The field was emptied first, since search() adds to the old text.
        f.search(QStringLiteral("edFritekst"), QStringLiteral("BREMSER"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QVERIFY(tree->topLevelItem(0)->text(0).startsWith(QStringLiteral("Tilbudnr. 2,")));
    }

    // The list shows what each order was charged: the stored total with its rounding to
    // whole kroner, as the receipt prints it.
    void chargedFigure_data()
    {
        QTest::addColumn<double>("inklMva");
        QTest::addColumn<double>("oreavrunding");
        QTest::addColumn<QString>("vist");
        // The figure shown is the stored total plus its rounding, here 397.50 + 0.50 = 398.00. For
        // the credit note both parts are negative: -397.50 - 0.50 = -398.00.
        QTest::newRow("cash sale rounded up") << 397.50 << 0.50 << QStringLiteral("398,00");
        QTest::newRow("rounded down") << 2937.40 << -0.40 << QStringLiteral("2 937,00");
        QTest::newRow("whole kroner") << 1000.0 << 0.0 << QStringLiteral("1 000,00");
        QTest::newRow("credit note") << -397.50 << -0.50 << QStringLiteral("-398,00");
    }
    void chargedFigure()
    {
        QFETCH(double, inklMva);
        QFETCH(double, oreavrunding);
        QFETCH(QString, vist);
        // A default-constructed QLocale takes the current default, so it has to be made before the
        // Norwegian one is set.
        const QLocale forrige;
        testsupport::useNorwegianLocale();
        // The default locale belongs to the whole process. The guard puts it back even when a
        // failing check leaves the function early, so later tests aren't affected.
        const auto tilbake = qScopeGuard([&forrige] { QLocale::setDefault(forrige); });
        Fixture f;
        // A cash sale of one line at 318.00 with 25 % VAT: 397.50 worked out from the line.
        f.dm.dbMain->exec(
            QStringLiteral(
                "insert into ordre (or_id, or_ordrenummer, or_fakturanr, or_ku_id, or_bileier_id, "
                "or_fra_av_ku_id, or_dato, or_status, or_bt_id, or_mvasats, or_mvaberegnes, "
                "or_sum_inkl_mva, or_sum_oreavr) values (6, 1006, 5006, 502, 502, 100, "
                "'2026-08-03', 4, 1, 25, 1, :inkl, :avr);"),
            {{QStringLiteral("inkl"), inklMva}, {QStringLiteral("avr"), oreavrunding}});
        // The line is the same for each data row and works out at 318 * 1.25 = 397.50. With a
        // stored total of 2937.40 the list still has to show 2 937,00, which proves that it
        // doesn't add up the lines.
        f.dm.dbMain->execScript(
            QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, "
                           "ol_bestilt, ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, "
                           "ol_linjenr) values (61, 6, 'F1', 'Oljefilter', 1, 1, 318, 0, 1, 1);"));
        f.search(QStringLiteral("edFakturanr"), QStringLiteral("5006"));
        QCOMPARE(f.ids(), QStringList{QStringLiteral("6")});
        auto *view = f.w->findChild<QTableView *>(QStringLiteral("dbgOrdreNyDBTableView1"));
        // The column is looked up by its heading, so moving columns doesn't break the test; -1
        // means that no heading matched.
        int kolonne = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() ==
                QLatin1String("Sum inkl. mva"))
                kolonne = c;
        QVERIFY(kolonne >= 0);
        QString tekst = view->model()->index(0, kolonne).data().toString();
        // Locale data may group thousands with a no-break space or a narrow one, and may write a
        // minus sign that isn't the ASCII hyphen. They are turned into plain characters so that
        // the text can be compared.
        tekst.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
        tekst.replace(QChar(0x2212), QLatin1Char('-'));
        QCOMPARE(tekst, vist);
        // The database does the addition for the expected value, so the field is compared with the
        // stored figures and not with the text on screen.
        QCOMPARE(f.w->qryHistorikk->fieldByName(QStringLiteral("OrdreSumInklMva")).asFloat(),
                 f.dm.dbMain
                     ->scalar(QStringLiteral(
                         "select or_sum_inkl_mva + or_sum_oreavr from ordre where or_id = 6"))
                     .toDouble());
        // A credit note is red by its charged figure.
        QCOMPARE(view->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
                 inklMva < 0 ? QColor(Qt::red) : QColor(Qt::black));
    }

    void colours_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("total");
        QTest::addColumn<QColor>("colour");
        // A negative total gives red whatever a status of 4 would otherwise give: chargedFigure()
        // expects black for the same status with a positive total.
        QTest::newRow("credit note") << 4 << -250.0 << QColor(Qt::red);
        QTest::newRow("deleted") << 6 << 10.0 << QColor(0x80, 0x80, 0x80);
        QTest::newRow("collective invoice") << 8 << 10.0 << QColor(0, 0, 0xFF);
        QTest::newRow("quote") << 1 << 0.0 << QColor(0x80, 0x80, 0);
        QTest::newRow("order") << 2 << 10.0 << QColor(Qt::black);
    }
    void colours()
    {
        QFETCH(int, status);
        QFETCH(double, total);
        QFETCH(QColor, colour);
        QCOMPARE(TfrmHistorikk::RowColor(status, total), colour);
    }

    void deleting_data()
    {
        // An order is kept in the table and gets status 6, while a quote is removed altogether,
        // which -1 stands for.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("statusAfter"); // -1: gone
        QTest::newRow("order marked deleted")
            << 2 << "Vil du slette ordre nr. 1002" << int(Button::Yes) << 6;
        QTest::newRow("order kept on No")
            << 2 << "Vil du slette ordre nr. 1002" << int(Button::No) << 2;
        QTest::newRow("quote removed")
            << 3 << "Vil du slette tilbud nr. 3" << int(Button::Yes) << -1;
    }
    void deleting()
    {
        QFETCH(int, id);
        QFETCH(QString, question);
        QFETCH(int, answer);
        QFETCH(int, statusAfter);
        Fixture f;
        f.search(QStringLiteral("edPoststed"), QStringLiteral("bergen"));
        // DeleteRecord() works on the current record, so the wanted order is made current among
        // the two Bergen hits, 2 and 3.
        QVERIFY(f.w->qryHistorikk->locate(QStringLiteral("or_id"), id));
        // The reply has to be ready beforehand, because the question is asked inside
        // DeleteRecord().
        f.prompt.answer(Button(answer));
        f.w->DeleteRecord();
        QCOMPARE(f.prompt.texts(), QStringList{question});
        if (statusAfter == -1) {
            QCOMPARE(
                f.dm.dbMain->scalar(QStringLiteral("select count(*) from ordre where or_id = 3"))
                    .toInt(),
                0);
            QCOMPARE(
                f.dm.dbMain
                    ->scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 3"))
                    .toInt(),
                0);
        } else {
            QCOMPARE(f.status(id), statusAfter);
        }
        // The search ran again: a deleted order is no longer listed.
        QCOMPARE(f.ids().contains(QString::number(id)), statusAfter == 2);
    }

    // With deleting guarded, an order goes only after the administrator password.
    void deletingNeedsPassword_data()
    {
        QTest::addColumn<bool>("password");
        QTest::addColumn<int>("statusAfter");
        QTest::newRow("refused") << false << 2;
        QTest::newRow("given") << true << 6;
    }
    void deletingNeedsPassword()
    {
        QFETCH(bool, password);
        QFETCH(int, statusAfter);
        Fixture f;
        // The shared rows set this to 0, which is why deleting() is never asked for a password.
        f.dm.dbMain->execScript(QStringLiteral("update innstill set in_slette_ordrer = 1"));
        f.ctx.password = password;
        f.search(QStringLiteral("edOrdrenummer"), QStringLiteral("1002"));
        f.prompt.answer(Button::Yes);
        f.w->DeleteRecord();
        QCOMPARE(f.ctx.passwordTexts, QStringList{T(" for å slette ordre")});
        QCOMPARE(f.status(2), statusAfter);
        // The password comes before the question: when it is refused, the user isn't asked to
        // confirm and the reply above stays unused.
        QCOMPARE(f.prompt.texts().size(), password ? 1 : 0);
    }

    // Another workstation invoiced the order after it was listed: nothing is changed.
    void deletingOrderMovedOn()
    {
        Fixture f;
        f.search(QStringLiteral("edOrdrenummer"), QStringLiteral("1002"));
        f.dm.dbMain->execScript(QStringLiteral("update ordre set or_status = 4 where or_id = 2"));
        // The list still holds status 2 from the search, so DeleteRecord() has to look at the
        // stored status before it changes anything. The one text recorded shows that the user is
        // told.
        f.w->DeleteRecord();
        QCOMPARE(f.status(2), 4);
        QCOMPARE(f.prompt.texts().size(), 1);
    }

    void openOrderAndReturnToIt()
    {
        Fixture f;
        f.search(QStringLiteral("edKundeNavn"), QStringLiteral("a"));
        auto *view = f.w->findChild<QTableView *>(QStringLiteral("dbgOrdreNyDBTableView1"));
        // The search gives 2, 5, 1, 3, so row 2 is order 1. It is neither the first nor the last,
        // so a return to either end by default can't pass as success.
        const QModelIndex row = view->model()->index(2, 0);
        QCOMPARE(row.data().toString(), QStringLiteral("1"));
        // visualRect() gives a usable place to click only for a row inside the visible part of the
        // view.
        view->scrollTo(row);
        // A real double click begins with a click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        QCOMPARE(f.ctx.shown, 1);
        QCOMPARE(f.om->tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger(), 1);
        // Searching again reloads the list, which would normally lose the position; the order
        // opened last has to be current afterwards.
        f.w->Find();
        QVERIFY(f.w->bFoundLastRec);
        QCOMPARE(f.w->qryHistorikk->fieldByName(QStringLiteral("or_id")).asInteger(), 1);
    }

    // "Bil historikk" searches the current order's vehicle with the other criteria cleared.
    void vehicleHistoryOfCurrentOrder_data()
    {
        QTest::addColumn<int>("orId");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("AB12345, deleted left out") << 1 << QStringList{"1", "5"};
        QTest::newRow("CD6789") << 2 << QStringList{"2"};
    }
    void vehicleHistoryOfCurrentOrder()
    {
        QFETCH(int, orId);
        QFETCH(QStringList, found);
        Fixture f;
        // The action reaches the window through this global, so it has to point at the Fixture's
        // window during the call and is cleared before that window is destroyed.
        frmHistorikk = f.w.get();
        // Left in place, this name would rule out both vehicles, as Hansen's only order has no
        // registration number. The action has to empty the field.
        f.ed(QStringLiteral("edKundeNavn"))->setText(QStringLiteral("Hansen"));
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), orId));
        actiBilHistorikkExecute();
        QVERIFY(f.ed(QStringLiteral("edKundeNavn"))->text().isEmpty());
        QStringList ids = f.ids();
        ids.sort();
        QCOMPARE(ids, found);
        frmHistorikk = nullptr;
    }

    void exportWritesWorkbook()
    {
        Fixture f;
        testsupport::RecordingLauncher launcher;
        f.search(QStringLiteral("edKundenr"), QStringLiteral("500"));
        const QString path = f.w->ExportOrdreliste();
        QVERIFY(path.endsWith(QStringLiteral("Historikk.xlsx")));
        // An .xlsx workbook is a ZIP archive of XML parts, so its content can be checked without a
        // spreadsheet program.
        ZipReader zip(path);
        QString strings;
        bool sheet = false;
        QTemporaryDir tmp;
        for (int i = 0; i < zip.count(); ++i) {
            if (zip.name(i) == QLatin1String("xl/worksheets/sheet1.xml"))
                sheet = true;
            // Text cells are kept in this part and the sheet refers to them by index, so names and
            // headings are looked for here and not in sheet1.xml.
            if (zip.name(i) == QLatin1String("xl/sharedStrings.xml")) {
                const QString out = tmp.filePath(QStringLiteral("s.xml"));
                zip.extract(i, out);
                QFile file(out);
                QVERIFY(file.open(QIODevice::ReadOnly));
                strings = QString::fromUtf8(file.readAll());
            }
        }
        QVERIFY(sheet);
        QVERIFY(strings.contains(QStringLiteral("Ola Nordmann")));
        QVERIFY(strings.contains(QStringLiteral("Volvo V70")));
        QVERIFY(strings.contains(QStringLiteral("Regnr.")));
        QVERIFY(strings.contains(QStringLiteral("AB12345")));
    }
};

QTEST_MAIN(tst_Historikk)
#include "tst_historikk.moc"
