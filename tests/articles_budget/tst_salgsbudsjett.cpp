/*
 * Checks the sales budget per article group: the calculated budget fields, the recalculation of
 * achieved sales from invoices, and the window that shows, edits and exports them. Invoiced lines
 * are written straight to the database, OppdaterVaregrupperSalgsbudsjett makes the budget rows of
 * a year, and OppdaterBudsjett then fills in the achieved months, so the rows must come first.
 * Results are read through tblSalgsbudsjett or the grids. Achieved figures are in hundreds: a sale
 * of 1500 shows as 15. Years are counted back from the current one so the tests do not age.
 */
#include "articles/VareDatamodule.h"
#include "articles/frmSalgsbudsjett.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/installation.h"
#include "platform/prompt.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmSalgsbudsjett.h"
#include "xlsxcells.h"

#include <QDir>
#include <QMutex>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QtCharts/QBarSet>
#include <atomic>
#include <thread>

using namespace platform;

namespace {

// Literals are read as UTF-8, so letters such as å come through unchanged.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Group 7 has no articles. It is there to show that such a group gets no budget row.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (500, 'Ola Kunde');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into varegruppe (vg_id, vg_navn) values (5, 'Bremser'), (6, 'Olje'), (7, 'Tom gruppe');
insert into vare (va_id, va_vg_id, va_navn, va_prisinn, va_prisut, va_aktiv) values
  ('B1', 5, 'Bremsekloss', 1, 1, 1), ('O1', 6, 'Olje', 1, 1, 1);
)";

// An invoiced line: order id, status, invoice date, article, quantity, price, discount.
QString faktura(int id, int status, const QString &dato, const char *va, double antall,
                double pris, double rabatt = 0)
{
    // The order and its single line share the id, so an id can be used once per database. The same
    // date serves as order date and invoice date. The call with two arguments fills %3 and %4
    // together; the others fill the lowest number left.
    return QStringLiteral(
               "insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_ku_id, or_status, "
               "or_dato, or_fakturadato) values (%1, %1, 100, 500, %2, '%3', '%3');\n"
               "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
               "ol_rabattprosent) values (%1, %1, '%4', %5, %6, %7);\n")
        .arg(id)
        .arg(status)
        .arg(dato, QString::fromLatin1(va))
        .arg(antall)
        .arg(pris)
        .arg(rabatt);
}

// A database with the main module and the article module on top of it, both reachable through
// their global pointers as the window expects.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    std::unique_ptr<TVareDatamodule> vm;
    testsupport::ScriptedPrompt prompt;

    Fixture()
    {
        // Server and database name must be set before the connection is opened. The main module's
        // pointer is set before the article module is created, so that it is there from the start.
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(T(kButikk));
        Maindatamodule = &dm;
        vm = std::make_unique<TVareDatamodule>();
        VareDatamodule = vm.get();
    }
    ~Fixture()
    {
        // Taken down in the opposite order, with each pointer cleared before or along with its
        // module. The clock is reset because hittil replaces it, and a later test would otherwise
        // still be in May.
        VareDatamodule = nullptr;
        vm.reset();
        Maindatamodule = nullptr;
        ShopClock::setInstantSource(nullptr);
    }
    Connection &c() { return *dm.dbMain; }
    QVariant verdi(const QString &sql) { return c().scalar(sql); }
    // The budget row of a group and year, opened in tblSalgsbudsjett.
    Dataset &rad(int aar, int vg)
    {
        // The query is closed so that the new year takes effect when it opens again. The same
        // dataset is returned each time, so a reference from an earlier call moves to the new row:
        // finish reading one group before asking for the next.
        Query &t = *vm->tblSalgsbudsjett;
        t.close();
        t.setParam(T("SbAar"), aar);
        t.open();
        // The helper has to return a row, so a missing one ends the run instead of giving fields
        // from another group.
        if (!t.locate(T("SB_VG_ID"), vg))
            qFatal("no budget row for group %d", vg);
        return t;
    }
};

} // namespace

class tst_Salgsbudsjett : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Taken from the machine's real clock; hittil puts the shop clock in May of this same year.
    const int iAar = QDate::currentDate().year();

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // A fixed locale keeps texts and numbers the same on machines with other settings.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        testsupport::nullstillProgramtilstand();
        // The path ends in a slash because file names are appended to it directly. The folder is
        // created since the export writes there.
        Installasjon().ProgramPath = platform::installationFolder() + QLatin1Char('/');
        QDir().mkpath(Installasjon().ProgramPath);
    }

    // Budget so far: up to the current month in the current year, the whole of another.
    void hittil_data()
    {
        QTest::addColumn<int>("bakover");   // years before this
        QTest::addColumn<int>("oppnadd");   // achieved in January
        QTest::addColumn<int>("budHittil");
        QTest::addColumn<QVariant>("prosent");
        // In May five months of 10 give a budget so far of 50, and 45 of 50 is 90 per cent. For
        // last year all twelve count: 60 of 120 is 50 per cent.
        QTest::newRow("this year, May") << 0 << 45 << 50 << QVariant(90);
        QTest::newRow("last year") << 1 << 60 << 120 << QVariant(50);
    }
    void hittil()
    {
        QFETCH(int, bakover);
        QFETCH(int, oppnadd);
        QFETCH(int, budHittil);
        QFETCH(QVariant, prosent);
        Fixture f;
        // Noon in the shop's own time zone, well away from midnight, so the date is 15 May. It is
        // set before the row is opened, as the calculated fields depend on the current month.
        const QDateTime mai(QDate(iAar, 5, 15), QTime(12, 0), ShopClock::zone());
        ShopClock::setInstantSource([mai] { return mai; });
        const int aar = iAar - bakover;
        // Group 5 has 10 in each month. Group 6 has a budget of 0 but 7 achieved, which would mean
        // dividing by zero.
        f.c().exec(T("insert into salgsbudsjett (sb_vg_id, sb_aar, sb_jan, sb_feb, sb_mar, sb_apr, "
                     "sb_mai, sb_jun, sb_jul, sb_aug, sb_sep, sb_okt, sb_nov, sb_des, sb_oppn_jan) "
                     "values (5, :aar, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, :o), "
                     "(6, :aar, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7)"),
                   {{T("aar"), aar}, {T("o"), oppnadd}});
        Dataset &r = f.rad(aar, 5);
        QCOMPARE(r.fieldByName(T("TOTALT")).asInteger(), 120);
        QCOMPARE(r.fieldByName(T("BUD_HITTIL")).asInteger(), budHittil);
        QCOMPARE(r.fieldByName(T("OPPN_TOTALT")).asInteger(), oppnadd);
        QCOMPARE(r.fieldByName(T("OPPN_PROSENT")).value().toInt(), prosent.toInt());
        // Against a budget of 0 there is no percentage.
        QVERIFY(f.rad(aar, 6).fieldByName(T("OPPN_PROSENT")).isNull());
    }

    // The month's sum with its decimals cut, then rounded to hundreds; internal invoices,
    // open orders and other years do not count.
    void oppnadd()
    {
        Fixture f;
        const int y = iAar - 1;
        const QString mars = QStringLiteral("%1-03-10").arg(y);
        // Statuses 4 and 5 count, 7 and 2 do not, and the fifth invoice lies a year too early. The
        // sixth is one minute before the year ends and must still count. The 100000 ones are large
        // enough to be noticed if they slip in.
        f.c().execScript(faktura(1, 4, mars, "B1", 1, 12345.67) +
                         faktura(2, 5, mars, "O1", 2, 6175) +
                         faktura(3, 7, mars, "B1", 1, 100000) +
                         faktura(4, 2, mars, "B1", 1, 100000) +
                         faktura(5, 4, QStringLiteral("%1-03-10").arg(y - 1), "B1", 1, 50000) +
                         faktura(6, 4, QStringLiteral("%1-12-31 23:59").arg(y), "O1", 4, 100, 50));
        // Two groups have articles, so two rows are made.
        QCOMPARE(f.vm->OppdaterVaregrupperSalgsbudsjett(QString::number(y)), 2);
        f.vm->OppdaterBudsjett(y);
        // 12345.67 is cut to 12345, which is 123.45 hundreds and rounds to 123.
        QCOMPARE(f.rad(y, 5).fieldByName(T("SB_OPPN_MAR")).asInteger(), 123);
        QCOMPARE(f.rad(y, 5).fieldByName(T("OPPN_TOTALT")).asInteger(), 123);
        // 2 x 6175 = 12350, which is 123.5 hundreds; the half is rounded up to 124.
        QCOMPARE(f.rad(y, 6).fieldByName(T("SB_OPPN_MAR")).asInteger(), 124);
        // 4 x 100 less 50 per cent is 200, or 2 hundreds.
        QCOMPARE(f.rad(y, 6).fieldByName(T("SB_OPPN_DES")).asInteger(), 2);
        QVERIFY(!f.rad(y, 6).fieldByName(T("SB_SISTOPPDATERT")).isNull());
        // A second run gives the same figures.
        f.vm->OppdaterBudsjett(y);
        QCOMPARE(f.rad(y, 5).fieldByName(T("SB_OPPN_MAR")).asInteger(), 123);
        QVERIFY(f.verdi(T("select count(*) from salgsbudsjett where sb_vg_id = 7")).toInt() == 0);
    }

    // Two workstations recalculating two years at the same time each get their own figures.
    void toArbeidsstasjoner()
    {
        Fixture f;
        f.c().execScript(faktura(1, 4, QStringLiteral("%1-02-01").arg(iAar - 1), "B1", 1, 1000) +
                         faktura(2, 4, QStringLiteral("%1-02-01").arg(iAar - 2), "B1", 1, 2000));
        // The rows of both years are made and in place before the threads start, so these only
        // recalculate.
        for (int y : {iAar - 1, iAar - 2})
            f.vm->OppdaterVaregrupperSalgsbudsjett(QString::number(y));
        // Counts the threads that have come as far as the recalculation; both wait for it to reach
        // 2.
        std::atomic<int> klare{0};
        QStringList feil;
        QMutex laas;
        auto arbeid = [&](int aar, int nr) {
            try {
                // Each thread has its own connection under its own name, so that two transactions
                // can be open at the same time.
                Connection c(QStringLiteral("stasjon%1").arg(nr));
                c.setParameters(f.db.parameters());
                c.open();
                Transaction tx(c);
                TVareDatamodule::OppdaterBudsjett(c, aar);
                // Both have recalculated before either commits.
                ++klare;
                // Holding both transactions open here makes them overlap each time instead of by
                // chance. If one had to wait for the other's commit inside the recalculation,
                // neither would get past this point.
                while (klare.load() < 2)
                    std::this_thread::yield();
                tx.commit();
            } catch (const std::exception &e) {
                QMutexLocker l(&laas);
                feil << QString::fromUtf8(e.what());
                // Counted on failure too, or the other thread would wait for ever.
                ++klare;
            }
        };
        std::thread a(arbeid, iAar - 1, 1), b(arbeid, iAar - 2, 2);
        // Both threads must be finished before the errors are read without the lock, and before
        // the variables they refer to go away.
        a.join();
        b.join();
        QVERIFY2(feil.isEmpty(), qPrintable(feil.join(T("; "))));
        // 1000 gives 10 and 2000 gives 20, so figures mixed between the years would show.
        QCOMPARE(f.rad(iAar - 1, 5).fieldByName(T("SB_OPPN_FEB")).asInteger(), 10);
        QCOMPARE(f.rad(iAar - 2, 5).fieldByName(T("SB_OPPN_FEB")).asInteger(), 20);
    }

    // The window: a year without rows is offered, then every group with articles has one;
    // the report sums and the export.
    void vindu()
    {
        Fixture f;
        const int y = iAar - 3;
        f.c().execScript(faktura(1, 4, QStringLiteral("%1-04-01").arg(y), "B1", 1, 1500) +
                         faktura(2, 4, QStringLiteral("%1-04-02").arg(y), "O1", 1, 2500));
        // Takes the place of the program that would open the spreadsheet and notes the path
        // instead, so it must exist before the export.
        testsupport::RecordingLauncher launcher;
        TfrmSalgsbudsjett w;
        w.resize(1100, 600);
        w.show();
        // Setting the year asks the question at once, so the answer is queued first.
        f.prompt.answer(Button::Yes);
        w.ui->edAar->setValue(y);
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Det er ikke laget budsjett/statistikk for året %1. Vil du gjøre "
                               "dette nå ?")
                                 .arg(y)});
        QCOMPARE(f.verdi(QStringLiteral("select string_agg(sb_vg_id::text, ',' order by "
                                        "sb_vg_id) from salgsbudsjett where sb_aar = %1")
                             .arg(y))
                     .toString(),
                 T("5,6"));
        // Column 7 is April in the report, with December in 15 and the total in 16. The sales of
        // 1500 and 2500 make 40 hundreds, and with no other month the total is the same.
        QTableView *g = w.grdSalgsrapport;
        QCOMPARE(g->model()->rowCount(), 2);
        QCOMPARE(g->model()->headerData(7, Qt::Horizontal).toString(), T("Apr"));
        QCOMPARE(w.grdSalgsrapportSum->model()->index(0, 7).data().toString(), T("40"));
        QCOMPARE(w.grdSalgsrapportSum->model()->index(0, 16).data().toString(), T("40"));
        // A budget typed in the grid is stored at once and summed.
        QTableView *b = w.grdSalgsbudsjett;
        // In the budget grid April is column 4. Row 0 is group 5, as the query below confirms.
        QVERIFY(b->model()->setData(b->model()->index(0, 4), 25));
        QCOMPARE(f.verdi(QStringLiteral("select sb_apr from salgsbudsjett where sb_vg_id = 5 and "
                                        "sb_aar = %1")
                             .arg(y))
                     .toInt(),
                 25);
        QCOMPARE(w.grdSalgsbudsjettSum->model()->index(0, 4).data().toString(), T("25"));
        QCOMPARE(g->model()->index(0, 2).data().toInt(), 25); // the whole past year
        QCOMPARE(g->model()->index(0, 3).data().toInt(), 60); // 15 of 25
        // The report to a spreadsheet in the installation folder, opened.
        w.EksporterTilExcel(g, T("Salgsbudsjett.xlsx"));
        const QString fil = Installasjon().ProgramPath + T("Salgsbudsjett.xlsx");
        QCOMPARE(launcher.documents, QStringList{fil});
        const auto celler = testsupport::xlsxCells(fil);
        QCOMPARE(celler.value(T("A1")), T("Varegruppe"));
        QCOMPARE(celler.value(T("A2")), T("Bremser"));
        // Row 4 is the sum, after the heading and the two groups, and H is the eighth column,
        // April again.
        QCOMPARE(celler.value(T("H4")), T("40"));
        // Three years per month in the chart.
        f.prompt.clear();
        // Changing page fills the chart. The series at index 2 is the chosen year, and the months
        // count from 0, so 3 is April.
        w.ui->pcMain->setCurrentWidget(w.ui->tsSalgsstatistikk);
        QCOMPARE(w.serier[2]->label(), QString::number(y));
        QCOMPARE(w.serier[2]->at(3), 40.0);
        QCOMPARE(w.grdSalgsstatistikk->model()->rowCount(), 1);
        // "Oppdater" on that page recalculates the year and the two before it.
        f.prompt.answer(Button::Yes);
        // Only the chosen year had rows until now. One question covers all three years, and the
        // two earlier ones get their rows here.
        w.ui->sbtnOppdater->click();
        QCOMPARE(f.prompt.texts(), QStringList{T("Vil du oppdaterere statistikken nå ?")});
        QCOMPARE(f.verdi(QStringLiteral("select count(distinct sb_aar) from salgsbudsjett")).toInt(),
                 3);
    }
};

// Supplies main() with the application object the widgets need and runs the slots.
QTEST_MAIN(tst_Salgsbudsjett)
#include "tst_salgsbudsjett.moc"
