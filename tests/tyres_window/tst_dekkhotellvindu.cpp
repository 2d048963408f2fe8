/*
 * Qt Test cases that drive the tyre storage window as a clerk would, against a real test database,
 * and then check datasets, widgets and stored rows. The modules, main window and launcher are
 * built once and shared; a case normally begins with a call that empties the tyre tables, inserts
 * its own rows and creates the window anew in a chosen working mode. Control then goes through the
 * window's methods, the main window's actions or simulated keys. Results are read back from the
 * data module, by SQL or from the recorded launches and prompts. Teardown takes the window down
 * before the modules whose datasets it uses.
 */
#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/MainActions.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "ordretestcontext.h"
#include "programtilstand.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "tyres/frmDekkhotell.h"
#include "tyres/frmDekkhotellSok.h"
#include "ui_frmDekkhotell.h"
#include "ui_frmDekkhotellSok.h"
#include "xlsxcells.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Literals are decoded as UTF-8 so that Norwegian letters, as in the search refusal text, compare
// equal to what the program shows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Customers, articles with stock, the counters past the rows the cases add and the
// shelf locations.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_mobil, ku_epost) values
  (500, 'Ola Nordmann', '11111111', 'ola@example.no'), (501, 'Kari Hansen', null, null),
  (502, 'Per Abelsen', null, null), (900, 'Kontantkunde', null, null);
insert into vare (va_id, va_navn, va_prisut, va_enhet) values ('LAGRING', 'Dekklagring', 500, 'STK'),
  ('VASK', 'Dekkvask', 100, 'STK'), ('MONT', 'Omlegging', 400, 'STK');
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('LAGRING', 100, 0),
  ('VASK', 100, 0), ('MONT', 100, 0) on conflict do nothing;
insert into ledigid (li_navn, li_nesteid) values ('DHA_ID', 100), ('DHR_ID', 100),
  ('DHD_ID', 100), ('DHO_ID', 100) on conflict (li_navn) do update set li_nesteid = 100;
insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('A-01', 'Reol A'), ('A-05', null),
  ('A-10', null), ('B-02', null), ('C-01', null);
)");

// An agreement of a customer on a registration number with its periods
// ("id:status:location").
QString avtale(int id, int ku, const char *regnr, int status, const QStringList &perioder,
               const char *fritekst = "", const char *resTekst = "", const char *ref = "")
{
    // The values are pasted into quoted SQL literals, so a fixture text must not contain an
    // apostrophe. The script is only built here; the caller runs it, and several agreements are
    // joined with +.
    QString s = QStringLiteral("insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, "
                               "dha_status, dha_innkallingtype, dha_fritekst) values (%1, %2, '%3', "
                               "'2026-04-01', %4, 2, '%5');\n")
                    .arg(id)
                    .arg(ku)
                    .arg(T(regnr))
                    .arg(status)
                    .arg(T(fritekst));
    // "70:1:A-01" becomes period 70 with status 1 at location A-01. The id and status must be
    // present, while a missing location becomes an empty string through value(2). The texts
    // resTekst and ref are repeated on each period of the agreement, and an empty list gives an
    // agreement without periods.
    for (const QString &p : perioder) {
        const QStringList f = p.split(QLatin1Char(':'));
        s += QStringLiteral("insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, "
                            "dhr_status, dhr_dhl_id, dhr_av_ku_id, dhr_fritekst, dhr_deres_ref) "
                            "values (%1, %2, '2026-04-02', %3, '%4', 100, '%5', '%6');\n")
                 .arg(f[0])
                 .arg(id)
                 .arg(f[1])
                 .arg(f.value(2))
                 .arg(T(resTekst))
                 .arg(T(ref));
    }
    return s;
}

// Order lines and wheels go before the periods they point to, and periods before their agreements.
// Customers, articles, counters and shelf locations stay, so a case can rely on the shop rows
// without inserting them again.
const QString kTom = QStringLiteral(
    "delete from dekkhotellordrelinje; delete from dekkhotelldekk; "
    "delete from dekkhotellreservasjon; delete from dekkhotellavtale; delete from monteringsvare;");

} // namespace

// The cases share one database and one set of modules, so state left by a case is visible to the
// next unless it is reset.
class tst_DekkhotellVindu : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Stands in for the private directory of the installation and is removed with its contents
    // when the test object is destroyed.
    QTemporaryDir priv;
    // Members are destroyed in reverse order and before the base class, so the main window goes
    // before the customer module, and both go before the order modules beneath them.
    struct Host : testsupport::OrdreTestModuler
    {
        // Answers dialogs from a script and keeps the texts shown, so no case waits for a person.
        testsupport::ScriptedPrompt prompt;
        std::unique_ptr<TKundeDataModule> km;
        std::unique_ptr<TfrmMain> main;
    };
    std::unique_ptr<Host> h;
    // Keeps the documents and URLs the program asks to have opened, for the export and mail cases
    // to read.
    std::unique_ptr<testsupport::RecordingLauncher> launcher;

    // Valid only between initTestCase and cleanupTestCase, since h is empty outside them.
    TMaindatamodule &dm() { return *h->dm; }
    void sql(const QString &s) { h->dm->dbMain->execScript(s); }
    // Reads the field on the agreement that is current at the time of the call, so the same
    // expression gives a new value after navigation.
    platform::Field &a(const char *n) { return dm().tblDHAvtale->fieldByName(T(n)); }

    // The window made anew in a working mode (0 standard, 2 tyres), over fresh rows.
    TfrmDekkhotell &vindu(int modus, const QString &rader = QString())
    {
        // The window is otherwise created once and reused, so it has to be deleted for the new
        // mode and rows to meet a fresh one.
        delete frmDekkhotell;
        // A case that stopped halfway may have left a record in edit or insert; it is dropped
        // before its row is deleted underneath it. The casts give the two tables a common pointer
        // type for the list.
        for (platform::Dataset *ds : {static_cast<platform::Dataset *>(dm().tblDHAvtale),
                                      static_cast<platform::Dataset *>(dm().tblDHLokasjon)})
            if (ds->isEditing())
                ds->cancel();
        sql(kTom + rader);
        // Opening agreement 0, an id no fixture uses, leaves the agreement dataset empty. The
        // navigation case depends on this when it checks that nothing is open.
        dm().tblDHReservasjon->setFiltered(false);
        dm().ApneDekkhotellAvtale(0);
        // Closed so that the export case can prove that turning to the location page opens the
        // table.
        dm().tblDHLokasjon->close();
        // Set before the window is created, because the pages it shows depend on them. A value
        // other than 0 or 2 would turn both flags off.
        Driftsmodus().StandardInstalled = modus == 0;
        Driftsmodus().DekkInstalled = modus == 2;
        // Forgets earlier texts, so a case that looks for a message cannot find one from a
        // previous case.
        h->prompt.clear();
        TfrmDekkhotell &w = VisDekkhotellVindu();
        QCoreApplication::processEvents();
        return w;
    }

private Q_SLOTS:
    // The order matters: environment, locale and program state come first, then the database and
    // order modules, then the customer module with its global pointer, and the main window last.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        h = std::make_unique<Host>();
        // The shop rows are loaded once here; later cases replace only the tyre rows.
        h->openMain(kShop);
        h->openOrdre();
        h->km = std::make_unique<TKundeDataModule>();
        KundeDataModule = h->km.get();
        h->main = testsupport::startMainWindow(1366, 768, 2);
        launcher = std::make_unique<testsupport::RecordingLauncher>();
        // The path ends in a slash so that a file name can be appended directly.
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
    }
    // Takes things down in the opposite direction from the setup. The global customer pointer is
    // cleared before its module is freed, so it never points at a deleted object.
    void cleanupTestCase()
    {
        delete frmDekkhotell;
        testsupport::stopOrdreHovedvindu(h->main, *h->om);
        KundeDataModule = nullptr;
        h->km.reset();
        h.reset();
        launcher.reset();
    }

    // ---- reaching the window

    void f11OpensTheWindow()
    {
        delete frmDekkhotell;
        // The action must have a handler of its own and not be among those still listed as
        // pending.
        QVERIFY(!MainActions::PendingNames().contains(T("dxbbDekkhotell")));
        QAction *act = h->main->action(T("dxbbDekkhotell"));
        QVERIFY(act);
        QCOMPARE(act->shortcut(), QKeySequence(Qt::Key_F11));
        act->trigger();
        QVERIFY(frmDekkhotell);
        QCOMPARE(h->main->AktivtDokkvindu(), static_cast<QWidget *>(frmDekkhotell));
        QCOMPARE(frmDekkhotell->dsourceMain, dm().dsDHAvtale);
        // Five pages in their order; the reports and settings pages empty here.
        QTabWidget *pc = frmDekkhotell->ui->pcDekkhotell;
        QCOMPARE(pc->count(), 5);
        QCOMPARE(pc->widget(0)->objectName(), T("tsDekkhotellDekk"));
        QCOMPARE(pc->widget(1)->objectName(), T("tsDekkhotellVerksted"));
        QCOMPARE(pc->tabText(2), T("Lokasjonsregister"));
        QCOMPARE(pc->widget(3)->objectName(), T("tsRapporter"));
        QCOMPARE(pc->widget(4)->objectName(), T("tsOppsettInnstillinger"));
        // Created once.
        TfrmDekkhotell *first = frmDekkhotell;
        // A second trigger must give the same pointer, not another window.
        act->trigger();
        QCOMPARE(frmDekkhotell, first);
        QVERIFY(frmDekkhotell->findChild<QLineEdit *>(T("dbeRegnr2")));
    }

    // ---- from an order

    void fromAnOrderWithoutAgreementStartsOne()
    {
        // Agreement id 0 means the order has none. The registration number and customer are then
        // filled into a new record that stays in insert, and the row reaches the database only
        // with the post below.
        TfrmDekkhotell &w = vindu(2);
        w.VisFraOrdre(0, T("AB12345"), 500);
        QCOMPARE(dm().tblDHAvtale->state(), platform::DatasetState::Insert);
        QCOMPARE(a("DHA_REGNR").asString(), T("AB12345"));
        QCOMPARE(a("DHA_KU_ID").asInteger(), 500);
        QCOMPARE(w.ui->pcDekkhotell->currentWidget(), w.ui->tsDekkhotellDekk);
        // Focus is compared after the waiting events have run, as the move to the customer field
        // may be among them.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.ui->dbeKundenr));
        dm().tblDHAvtale->post();
        QCOMPARE(h->dm->dbMain->scalar(T("select dha_ku_id from dekkhotellavtale where dha_regnr = 'AB12345'")).toInt(), 500);
    }

    // A new agreement's "-" gives way to the number the clerk types into the field.
    void typedNumberReplacesTheNewAgreementsDash()
    {
        // Append puts "-" in the number field. The typed text must replace it, giving "EK12345"
        // and not "-EK12345".
        TfrmDekkhotell &w = vindu(2);
        dm().tblDHAvtale->append();
        QCOMPARE(w.ui->dbeRegnr2->text(), T("-"));
        w.activateWindow();
        // Key clicks go to the focused field, and focus takes effect only in an active window,
        // hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        w.ui->dbeRegnr2->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(w.ui->dbeRegnr2, T("EK12345"));
        QCOMPARE(w.ui->dbeRegnr2->text(), T("EK12345"));
        dm().tblDHAvtale->cancel();
    }

    // The order passes customer 500, but the agreement belongs to 501. The existing agreement must
    // be shown unchanged, in browse, with its period 70 current.
    void fromAnOrderWithAnOpenAgreementOpensIt()
    {
        TfrmDekkhotell &w = vindu(2, avtale(7, 501, "AB12345", 1, {T("70:1:A-01")}));
        // Finds the agreement id from the registration number among those with status below 3,
        // giving 7 here.
        const int aktiv = h->dm->dbMain
                              ->scalar(T("select dha_id from dekkhotellavtale where dha_status < 3 "
                                         "and dha_regnr = 'AB12345'"))
                              .toInt();
        w.VisFraOrdre(aktiv, T("AB12345"), 500);
        QCOMPARE(dm().tblDHAvtale->state(), platform::DatasetState::Browse);
        QCOMPARE(a("DHA_ID").asInteger(), 7);
        QCOMPARE(a("DHA_KU_ID").asInteger(), 501);
        QCOMPARE(dm().tblDHReservasjon->fieldByName(T("DHR_ID")).asInteger(), 70);
    }

    // ---- wheels

    void nextWheelLocation_data()
    {
        // The wheels run HF, VF, HB, VB. VB is the end and repeats itself, and an unknown code
        // such as X also gives VB.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty") << QString() << T("HF");
        QTest::newRow("HF") << T("HF") << T("VF");
        QTest::newRow("VF") << T("VF") << T("HB");
        QTest::newRow("HB") << T("HB") << T("VB");
        QTest::newRow("VB") << T("VB") << T("VB");
        QTest::newRow("X") << T("X") << T("VB");
    }
    void nextWheelLocation()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QCOMPARE(Dekkhotell::GetNextWheelLocation(current), next);
    }

    // Entering the empty grid starts a wheel at HF. Once that is posted, each copy takes the
    // location after the last one: HF gives VF, VF gives HB, HB gives VB. Ordering by dhd_id shows
    // the sequence in which they were made.
    void emptyWheelGridOfASavedPeriodGetsOneWheelAtHF()
    {
        TfrmDekkhotell &w = vindu(2, avtale(7, 500, "AB12345", 1, {T("70:1:A-01")}));
        w.ApneAvtale(7);
        QVERIFY(w.ui->pnlDekk->isEnabled());
        QVERIFY(dm().tblDHDekk->isEmpty());
        w.dbgDekkEnter();
        QCOMPARE(dm().tblDHDekk->state(), platform::DatasetState::Insert);
        QCOMPARE(dm().tblDHDekk->fieldByName(T("DHD_PLASSERING")).asString(), T("HF"));
        dm().tblDHDekk->post();
        // "Kopier linje" three times gives the four wheels of the car.
        for (int i = 0; i < 3; ++i)
            w.btnKopierLinjeClick();
        QCOMPARE(h->dm->dbMain->scalar(T("select string_agg(dhd_plassering, ',' order by dhd_id) "
                                         "from dekkhotelldekk where dhd_dhr_id = 70")).toString(),
                 T("HF,VF,HB,VB"));
    }

    // An appended period has no location yet, so neither wheels nor order lines may be entered on
    // it.
    void periodWithoutLocationLeavesTheGridsDisabled()
    {
        TfrmDekkhotell &w = vindu(2, avtale(7, 500, "AB12345", 1, {}));
        w.ApneAvtale(7);
        dm().tblDHReservasjon->append();
        QCoreApplication::processEvents();
        QVERIFY(!w.ui->pnlDekk->isEnabled());
        QVERIFY(!w.ui->pnlOrdrelinje->isEnabled());
        dm().tblDHReservasjon->cancel();
    }

    // ---- mounting buttons

    void mountingButtonsWrap_data()
    {
        // The first button starts at 60, and each next one starts where the previous ends: 60 + 60
        // = 120, 120 + 90 = 210. Rows are 22 apart, so three rows of height 21 end at 45 + 21 =
        // 66, within a panel of 70. A second row would end at 23 + 21 = 44, too much for a panel
        // of 30.
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<QList<int>>("tops");
        // Widths 50, 80 and 100: buttons 60, 90 and 110 wide.
        QTest::newRow("wide") << 600 << 70 << QList<int>{60, 120, 210} << QList<int>{1, 1, 1};
        // 60 + 80 + 20 > 200 - 65: the second starts a new row, and so does the third.
        QTest::newRow("narrow") << 200 << 70 << QList<int>{60, 60, 60} << QList<int>{1, 23, 45};
        // 60 + 80 + 20 fits in 230 - 65; 90 + 100 + 20 does not.
        QTest::newRow("middle") << 230 << 70 << QList<int>{60, 120, 60} << QList<int>{1, 1, 23};
        // Without room for another row the buttons stay on the first.
        QTest::newRow("low panel") << 200 << 30 << QList<int>{60, 120, 210} << QList<int>{1, 1, 1};
    }
    void mountingButtonsWrap()
    {
        QFETCH(int, scroll);
        QFETCH(int, panel);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, tops);
        // The list holds text widths; the function adds 10 to each, which is why the last button
        // measures 110.
        const auto k = Dekkhotell::Monteringsknapper({50, 80, 100}, scroll, panel);
        QCOMPARE(int(k.size()), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(k[size_t(i)].left, lefts[i]);
            QCOMPARE(k[size_t(i)].top, tops[i]);
            QCOMPARE(k[size_t(i)].height, 21);
        }
        QCOMPARE(k[2].width, 110);
    }

    // MONT has mo_vis_dekkhotell 0 and gets no button. The number in a button's name is its index
    // in MountingList, so btnMontering1 stands for VASK, and clicking it stores one VASK line with
    // quantity 1 on period 70.
    void mountingButtonAppendsALine()
    {
        TfrmDekkhotell &w = vindu(2, avtale(7, 500, "AB12345", 1, {T("70:1:A-01")}) + T(R"(
insert into monteringsvare (mo_va_id, mo_nr, mo_navn, mo_vis_dekkhotell) values
  ('LAGRING', 1, 'Lagring', 1), ('VASK', 2, '', 1), ('MONT', 3, 'Ikke her', 0);
)"));
        // The agreement is opened first so that there is a current period for the new line to
        // belong to.
        w.ApneAvtale(7);
        w.ByggMonteringsknapper();
        QCOMPARE(w.MountingList, (QStringList{T("LAGRING"), T("VASK")}));
        auto *b0 = w.findChild<QPushButton *>(T("btnMontering0"));
        auto *b1 = w.findChild<QPushButton *>(T("btnMontering1"));
        QVERIFY(b0 && b1);
        QCOMPARE(b0->text(), T("Lagring"));
        QCOMPARE(b0->height(), 21);
        QCOMPARE(b0->width(), b0->fontMetrics().horizontalAdvance(b0->text()) + 10);
        QCOMPARE(b0->x(), 60);
        b1->click();
        QCOMPARE(h->dm->dbMain->scalar(T("select concat(dho_va_id, ';', dho_antall, ';', dho_sesongvare) "
                                         "from dekkhotellordrelinje where dho_dhr_id = 70")).toString(),
                 T("VASK;1;1"));
    }

    // ---- record navigation

    void navigationStepsByLocation()
    {
        // The steps follow the shelf locations A-01, A-10 and B-02, which here give the agreements
        // 1, 2 and 3. The main window's actions must reach the tyre window, and Naviger returns
        // false when it cannot move.
        TfrmDekkhotell &w = vindu(2, avtale(1, 500, "AB12345", 1, {T("10:1:A-01")}) +
                                         avtale(2, 501, "CD12345", 1, {T("11:1:A-10")}) +
                                         avtale(3, 502, "EF12345", 1, {T("12:2:B-02")}));
        // Nothing open: nothing changes.
        QVERIFY(!Dekkhotell::Naviger(Dekkhotell::Steg::Neste));
        QVERIFY(dm().tblDHAvtale->isEmpty());
        w.ApneAvtale(1);
        h->main->action(T("actiNext"))->trigger();
        QCOMPARE(a("DHA_ID").asInteger(), 2);
        h->main->action(T("actiLast"))->trigger();
        QCOMPARE(a("DHA_ID").asInteger(), 3);
        h->main->action(T("actiPrior"))->trigger();
        QCOMPARE(a("DHA_ID").asInteger(), 2);
        h->main->action(T("actiFirst"))->trigger();
        QCOMPARE(a("DHA_ID").asInteger(), 1);
        // Past the last nothing changes.
        w.ApneAvtale(3);
        QVERIFY(!Dekkhotell::Naviger(Dekkhotell::Steg::Neste));
        QCOMPARE(a("DHA_ID").asInteger(), 3);
    }

    // ---- the search

    void search_data()
    {
        // Without closed periods the expected result is one row per agreement with status 0,
        // whatever its periods hold: agreement 4, with periods of status 3 and 2, gives "4:0".
        // With them, each closed period is a row with its own status, "4:2,4:3".
        QTest::addColumn<QString>("felt");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<bool>("avsluttede");
        QTest::addColumn<QString>("funnet"); // "id:status" rows, sorted
        // XAB1234 contains AB but does not begin with it, so agreement 2 stays out.
        QTest::newRow("regnr from the start") << T("edRegnr") << T("AB") << false << T("1:0");
        QTest::newRow("regnr lower case") << T("edRegnr") << T("ab1") << false << T("1:0");
        QTest::newRow("name") << T("edKundenavn") << T("nordmann") << false << T("1:0,4:0");
        QTest::newRow("agreement text") << T("edKundenavn") << T("Sigrid") << false << T("3:0");
        QTest::newRow("period text") << T("edKundenavn") << T("Berit") << false << T("2:0");
        QTest::newRow("reference") << T("edKundenavn") << T("Knut") << false << T("2:0");
        // Spaces around the number are ignored.
        QTest::newRow("number") << T("edAvtalenummer") << T(" 3 ") << false << T("3:0");
        QTest::newRow("number injected") << T("edAvtalenummer") << T("1 or 1=1") << false << QString();
        QTest::newRow("location") << T("edLokasjon") << T("b-") << false << T("3:0");
        // Both agreements of customer 500 match on the mobile number. CD11111 also contains 1111,
        // but a registration number does not count in this field.
        QTest::newRow("telephone") << T("edTelefon") << T("1111") << false << T("1:0,4:0");
        QTest::newRow("closed ones") << T("edRegnr") << T("GH") << true << T("4:2,4:3");
        QTest::newRow("closed ones left out") << T("edRegnr") << T("GH") << false << T("4:0");
    }
    void search()
    {
        // felt is the object name of the edit field, which lets one body serve all the rows.
        QFETCH(QString, felt);
        QFETCH(QString, tekst);
        QFETCH(bool, avsluttede);
        QFETCH(QString, funnet);
        vindu(2, avtale(1, 500, "AB12345", 1, {T("10:1:A-01")}) +
                     avtale(2, 501, "XAB1234", 1, {T("11:1:A-10")}, "", "Hentes av Berit", "Firma Knut") +
                     avtale(3, 502, "CD11111", 1, {T("12:1:B-02")}, "Levert av Sigrid") +
                     avtale(4, 500, "GH22222", 1, {T("13:3:C-01"), T("14:2:A-05")}) +
                     avtale(5, 502, "IJ33333", 1, {}));
        TfrmDekkhotellSok sok;
        sok.findChild<QLineEdit *>(felt)->setText(tekst);
        sok.crit->cbAvsluttede->setChecked(avsluttede);
        // PrepareSql takes the criteria from the fields, so it must come after they are set. The
        // query is closed and reopened to run with the new text.
        sok.PrepareSql();
        sok.qryFind->close();
        sok.qryFind->open();
        QStringList rader;
        for (sok.qryFind->first(); !sok.qryFind->eof(); sok.qryFind->next())
            rader << sok.qryFind->fieldByName(T("dha_id")).asString() + QLatin1Char(':') +
                         sok.qryFind->fieldByName(T("dhr_status")).asString();
        // Sorted as text so that the comparison does not depend on the order the query returns.
        rader.sort();
        QCOMPARE(rader.join(QLatin1Char(',')), funnet);
        if (avsluttede) {
            // The delivered period's row is greyed.
            for (int r = 0; r < sok.qryFind->rowCount(); ++r) {
                // Only status 3 gets a foreground colour; the period with status 2 in the same
                // result must have none.
                const bool levert =
                    sok.qryFind->valueAt(r, sok.qryFind->fieldByName(T("dhr_status"))).toInt() == 3;
                QCOMPARE(sok.RowStyle(r, Qt::ForegroundRole).isValid(), levert);
            }
        }
        // The injected number changed nothing.
        QCOMPARE(h->dm->dbMain->scalar(T("select count(*) from dekkhotellavtale")).toInt(), 5);
    }

    void searchRemembersFourTextsNotTheTelephone()
    {
        vindu(2, avtale(1, 500, "AB12345", 1, {T("10:1:A-01")}));
        {
            // The inner scope destroys the first dialog, so the second can only get its texts from
            // what was remembered on closing. Even a rejected dialog must store them when
            // cbHuskSiste is ticked.
            TfrmDekkhotellSok sok;
            sok.show();
            sok.crit->edAvtalenummer->setText(T("1"));
            sok.crit->edKundenavn->setText(T("Ola"));
            sok.crit->edRegnr->setText(T("AB"));
            sok.crit->edLokasjon->setText(T("A-"));
            sok.crit->edTelefon->setText(T("1111"));
            sok.crit->cbHuskSiste->setChecked(true);
            sok.reject();
        }
        TfrmDekkhotellSok sok;
        sok.show();
        QCOMPARE(sok.crit->edAvtalenummer->text(), T("1"));
        QCOMPARE(sok.crit->edKundenavn->text(), T("Ola"));
        QCOMPARE(sok.crit->edRegnr->text(), T("AB"));
        QCOMPARE(sok.crit->edLokasjon->text(), T("A-"));
        QCOMPARE(sok.crit->edTelefon->text(), QString());
        QVERIFY(sok.crit->cbHuskSiste->isChecked());
        // The search ran at once.
        QVERIFY(sok.qryFind->isActive());
        // The remembered texts together match agreement 1, so the list is filled without the clerk
        // pressing search.
        QCOMPARE(sok.qryFind->rowCount(), 1);
        // Unticked before closing, so that later dialogs do not start with these criteria.
        sok.crit->cbHuskSiste->setChecked(false);
        sok.reject();
    }

    void findOpensTheChosenAgreement()
    {
        TfrmDekkhotell &w = vindu(2, avtale(1, 500, "AB12345", 1, {T("10:1:A-01")}) +
                                         avtale(2, 501, "CD12345", 1, {T("11:1:A-10")}));
        // Plays the clerk while the dialog is up: types, searches and picks the row found. Find
        // then opens that agreement when the dialog returns Accepted.
        h->prompt.onDialog(T("frmDekkhotellSok"), [](QDialog &d) {
            auto &sok = static_cast<TfrmDekkhotellSok &>(d);
            sok.crit->edRegnr->setText(T("CD"));
            sok.Search();
            sok.PickRow();
            return int(QDialog::Accepted);
        });
        w.Find();
        QCOMPARE(a("DHA_ID").asInteger(), 2);
        // Refused while the agreement is being edited.
        dm().tblDHAvtale->edit();
        w.Find();
        QVERIFY(h->prompt.texts().contains(
            T("Du må enten lagre eller forkaste endringene du har gjort før du kan søke!")));
        dm().tblDHAvtale->cancel();
        // Replaces the script with an empty one, so that this one does not answer search dialogs
        // in later cases.
        h->prompt.onDialog(T("frmDekkhotellSok"), {});
    }

    // ---- the compact page

    void compactPageFiltersOnEveryChange()
    {
        // In the standard mode the workshop page is the current one and the first tab is hidden.
        // No search button is pressed: each change of the field, typed or set from code, filters
        // the list again.
        TfrmDekkhotell &w = vindu(0, avtale(1, 500, "AB12345", 1, {T("10:1:A-01")}) +
                                         avtale(2, 502, "CD12345", 1, {T("11:1:A-10")}) +
                                         avtale(3, 501, "EF12345", 1, {T("12:1:B-02")}));
        QCOMPARE(w.ui->pcDekkhotell->currentWidget(), w.ui->tsDekkhotellVerksted);
        QVERIFY(!w.ui->pcDekkhotell->isTabVisible(0));
        QCOMPARE(w.qryDekkhotellListe->rowCount(), 3);
        // "ab" is in AB12345 and in "Per Abelsen".
        QTest::keyClicks(w.ui->edSok, T("ab"));
        QStringList ids;
        for (int r = 0; r < w.qryDekkhotellListe->rowCount(); ++r)
            ids << w.qryDekkhotellListe->valueAt(r, w.qryDekkhotellListe->fieldByName(T("dha_id"))).toString();
        ids.sort();
        QCOMPARE(ids, (QStringList{T("1"), T("2")}));
        // Matches only location B-02, which belongs to agreement 3; clearing the field brings all
        // three back.
        w.ui->edSok->setText(T("b-0"));
        QCOMPARE(w.qryDekkhotellListe->rowCount(), 1);
        w.ui->edSok->clear();
        QCOMPARE(w.qryDekkhotellListe->rowCount(), 3);
    }

    // Tries the setting both ways, ending with it off. The update goes around tblInnstill, so an
    // open table must be refreshed to see it, and BeforeActivate is called directly to make the
    // window apply it.
    void seasonalColumnHiddenWhenAllLinesAreCopied()
    {
        for (int kopi : {1, 0}) {
            sql(QStringLiteral("update innstill set in_dekkhotell_ordrelinje_kopi = %1").arg(kopi));
            if (dm().tblInnstill && dm().tblInnstill->isActive())
                dm().tblInnstill->refresh();
            TfrmDekkhotell &w = vindu(2);
            w.BeforeActivate(nullptr);
            QCOMPARE(w.ui->dbgOrdrelinjeDBTableView1->isColumnHidden(0), kopi == 1);
        }
    }

    // ---- the location register

    void locationsExportToTheSpreadsheet()
    {
        // Row 1 holds the headings and the five locations follow in name order, so A-01 is row 2,
        // B-02 row 5 and C-01 row 6. Column E shows the customer's name when a location holds one
        // period, and a count when it holds more, as with periods 11 and 12 at B-02.
        TfrmDekkhotell &w = vindu(2, avtale(1, 500, "AB12345", 1, {T("10:1:A-01")}) +
                                         avtale(2, 501, "CD12345", 1, {T("11:1:B-02"), T("12:1:B-02")}));
        w.ui->pcDekkhotell->setCurrentWidget(w.ui->tsLokasjoner);
        QVERIFY(dm().tblDHLokasjon->isActive());
        // Emptied so that the comparison sees only the document this export opens.
        launcher->documents.clear();
        const QString path = w.EksporterLokasjoner();
        QCOMPARE(QFileInfo(path).fileName(), T("lokasjoner.xlsx"));
        QCOMPARE(launcher->documents, QStringList{path});
        const QMap<QString, QString> c = testsupport::xlsxCells(path);
        QCOMPARE(c.value(T("A1")), T("Lokasjon"));
        QCOMPARE(c.value(T("A2")), T("A-01"));
        QCOMPARE(c.value(T("B2")), T("Reol A"));
        QCOMPARE(c.value(T("E2")), T("Ola Nordmann"));
        QCOMPARE(c.value(T("A5")), T("B-02"));
        QCOMPARE(c.value(T("E5")), T("2 dekkhotell på denne lokasjonen"));
        QCOMPARE(c.value(T("A6")), T("C-01"));
    }

    // The address comes from the customer of the open agreement, so the agreement must be opened
    // first. value(0) gives an empty URL when nothing was launched, which makes the comparison
    // fail instead of reading past the list.
    void sendMailOpensMailto()
    {
        TfrmDekkhotell &w = vindu(2, avtale(1, 500, "AB12345", 1, {T("10:1:A-01")}));
        w.ApneAvtale(1);
        launcher->urls.clear();
        w.SendEpost();
        QCOMPARE(launcher->urls.value(0).toString(), T("mailto:ola@example.no"));
    }
};

// Provides main with an application object and runs the slots in the order they are declared. The
// moc output is included below because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(tst_DekkhotellVindu)
#include "tst_dekkhotellvindu.moc"
