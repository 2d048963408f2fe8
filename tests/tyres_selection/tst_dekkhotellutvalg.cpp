/*
 * Tests the tyre-hotel window's selection, reports, marks, recall switch, resources and welcome
 * SMS against a real test database. The first tests call the DekkhotellUtvalg functions directly:
 * criteria become an SQL fragment with named values, and perioder runs it to see which periods
 * come out. The later ones mostly open the window through vindu, which resets the agreements and
 * the program mode, and then act through its widgets and click methods. Questions are answered in
 * advance through h->prompt, so an answer must be queued before the call that asks. Results are
 * read back both from the window's datasets and from the tables.
 */
#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "programtilstand.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "tyres/DekkhotellRapportQR.h"
#include "tyres/DekkhotellUtvalg.h"
#include "tyres/frmDekkhotell.h"
#include "ui_frmDekkhotell.h"
#include "ui_frmDekkhotellOppsett.h"
#include "ui_frmDekkhotellUtvalg.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using DekkhotellUtvalg::Kriterier;
// Lets the criteria travel through QVariant, which QTest needs to hold them in a data column and
// fetch them again.
Q_DECLARE_METATYPE(DekkhotellUtvalg::Kriterier)

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Three customers with post codes, groups and themselves as owners; a second department;
// three open agreements with one open period each and their wheels:
//   1/10 Ola, A-01, dept. 100, recall on, studded winter 205/55-16 Nokian 7 mm (two);
//   2/20 Kari, B-02, dept. 100, recall off, summer 185/65-15 O'Neil 5 mm;
//   3/30 Per, A-05, dept. 600 "Lager Nord", recall on, studless winter 225/45-17 Michelin 4 mm.
// A closed agreement 4/40 stays out of every selection.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into poststed (po_id, po_navn) values ('0150', 'OSLO'), ('5003', 'BERGEN') on conflict do nothing;
insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_fakt_eier_id, ku_mobil) values
  (500, 'Ola Nordmann', '0150', 1, 500, '41234567'), (501, 'Kari Hansen', '5003', 1, 501, null),
  (502, 'Per Abelsen', '0150', 1, 502, null), (600, 'Lager Nord', '0150', 1, 600, null),
  (900, 'Kontantkunde', '0150', 1, 900, null);
insert into avdeling (av_ku_id, av_id, av_aktiv) values (600, 2, 1);
insert into ledigid (li_navn, li_nesteid) values ('DHA_ID', 100), ('DHR_ID', 100), ('DHD_ID', 1000),
  ('AN_ID', 100) on conflict (li_navn) do update set li_nesteid = excluded.li_nesteid;
insert into dekkhotellokasjon (dhl_id) values ('A-01'), ('A-05'), ('B-02');
)");

// Run again by vindu before each window it opens, so tests may change these rows freely. Wheels go
// before periods and periods before agreements when deleting, and the other way when inserting.
// The numbers stay below those kShop puts in ledigid: agreements and periods under 100, wheels
// under 1000.
const QString kAvtaler = T(R"(
delete from dekkhotelldekk; delete from dekkhotellreservasjon; delete from dekkhotellavtale;
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, dha_innkalling,
  dha_innkallingtype, dha_biltype, dha_pigg, dha_innkalling_mobil, dha_velkomstmelding) values
  (1, 500, 'AA11111', '2026-04-01', 1, 1, 2, 1, 1, '41234567', 0),
  (2, 501, 'BB22222', '2026-04-01', 1, 0, 0, 2, 0, null, 0),
  (3, 502, 'CC33333', '2026-04-01', 1, 1, 1, 1, 0, null, 0),
  (4, 500, 'DD44444', '2026-04-01', 3, 1, 2, 1, 0, null, 0);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id,
  dhr_av_ku_id, dhr_pigg, dhr_fritekst) values
  (10, 1, '2026-04-02', 1, 'A-01', 100, 1, 'Ring før'), (20, 2, '2026-04-02', 1, 'B-02', 100, 0, null),
  (30, 3, '2026-04-02', 1, 'A-05', 600, 0, null), (40, 4, '2026-04-02', 3, 'A-01', 100, 0, null);
insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_profil, dhd_hoyde, dhd_merke,
  dhd_monster, dhd_sommer, dhd_pigg, dhd_type, dhd_lettmetall, dhd_staal) values
  (101, 10, 205, 55, 16, 'Nokian', 7, 0, 1, 'Hakka 10', 1, 0),
  (102, 10, 205, 55, 16, 'Nokian', 7, 0, 1, 'Hakka 10', 1, 0),
  (201, 20, 185, 65, 15, 'O''Neil', 5, 1, 0, 'Sport', 0, 1),
  (301, 30, 225, 45, 17, 'Michelin', 4, 0, 0, 'X-Ice', 1, 0),
  (401, 40, 205, 55, 16, 'Nokian', 7, 0, 1, 'Hakka 10', 1, 0);
)");

// Runs the criteria as a whole statement and returns the period numbers, so a test can check what
// a fragment finds and not just how it reads.
QList<int> perioder(platform::Connection &c, const Kriterier &k)
{
    const TTyreSqlCondition u = DekkhotellUtvalg::MakeSqlSelection(k, c);
    QString sql = DekkhotellUtvalg::RapporterSql(k.visMedDekk, k.dekkPaaBilen);
    // The fragment is put into the statement as text, while the values stay outside it and are
    // bound when the statement runs.
    sql.replace(T("{{utvalg}}"), u.sql);
    sql.replace(T("{{sortering}}"), DekkhotellUtvalg::MakeSqlOrder({}, {}, k.visMedDekk));
    QSqlQuery q = c.exec(sql, u.params);
    QList<int> ider;
    const int col = q.record().indexOf(T("dhr_id"));
    // With wheels shown there is a row per wheel, so period 10 comes twice, once each for wheels
    // 101 and 102, and is kept once.
    while (q.next())
        if (!ider.contains(q.value(col).toInt()))
            ider << q.value(col).toInt();
    // Sorted by number, so the expected lists don't depend on the ordering by customer name used
    // in the statement.
    std::sort(ider.begin(), ider.end());
    return ider;
}

// The base for most rows in selection_data: the selection is switched on and wheels are shown.
// Without the first flag all criteria are ignored, and without the second those on wheels are.
Kriterier medDekk()
{
    Kriterier k;
    k.utvalg = true;
    k.visMedDekk = true;
    return k;
}

} // namespace

class tst_DekkhotellUtvalg : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    QTemporaryDir priv;
    // The members are destroyed from the bottom up and before the base, so the main window goes
    // first, then the customer module, then the prompt and last the modules of the base.
    struct Host : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        std::unique_ptr<TKundeDataModule> km;
        std::unique_ptr<TfrmMain> main;
    };
    std::unique_ptr<Host> h;
    std::unique_ptr<testsupport::RecordingLauncher> launcher;

    TMaindatamodule &dm() { return *h->dm; }
    platform::Connection &db() { return *h->dm->dbMain; }
    void sql(const QString &s) { db().execScript(s); }
    QVariant scalar(const QString &s) { return db().scalar(s); }

    // Gives a new window over fresh rows. Mode 2 is the tyre program and 0 the standard one. The
    // reference is dead once frmDekkhotell is deleted, which the tests do themselves at the end.
    TfrmDekkhotell &vindu(int modus = 2)
    {
        // The old window goes before its rows are replaced. Deleting again after a test has
        // already done so relies on the pointer being null once the window is gone.
        delete frmDekkhotell;
        if (dm().tblDHAvtale->isEditing())
            dm().tblDHAvtale->cancel();
        sql(kAvtaler);
        // Number 0 belongs to none of the seeded agreements, so the window starts without one;
        // tests that need one call ApneAvtale.
        dm().ApneDekkhotellAvtale(0);
        // Set before the window is made, since it takes its tab name and hidden controls from the
        // mode.
        Driftsmodus().StandardInstalled = modus == 0;
        Driftsmodus().DekkInstalled = modus == 2;
        h->prompt.clear();
        TfrmDekkhotell &w = VisDekkhotellVindu();
        // Lets events posted while the window was being shown run before the test looks at it.
        QCoreApplication::processEvents();
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        h = std::make_unique<Host>();
        // The shop's rows come first, since the order module, the customer module and the main
        // window are all started on top of them.
        h->openMain(kShop);
        h->openOrdre();
        h->km = std::make_unique<TKundeDataModule>();
        // The global pointer only borrows the module; h->km owns it, and cleanupTestCase clears
        // the pointer before the module goes.
        KundeDataModule = h->km.get();
        h->main = testsupport::startMainWindow(1366, 768, 2);
        launcher = std::make_unique<testsupport::RecordingLauncher>();
        // The trailing slash is needed because file names are appended to the path.
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
        sql(kAvtaler);
    }
    void cleanupTestCase()
    {
        // Taken down in the opposite order of the start: the tyre window, the main window, the
        // customer module and then the data modules under them.
        delete frmDekkhotell;
        testsupport::stopOrdreHovedvindu(h->main, *h->om);
        KundeDataModule = nullptr;
        h->km.reset();
        h.reset();
        launcher.reset();
    }

    // ---- the selection

    void selection_data()
    {
        QTest::addColumn<Kriterier>("k");
        QTest::addColumn<QString>("fragment"); // "~x": the fragment holds x
        QTest::addColumn<QVariantMap>("verdier");
        QTest::addColumn<QList<int>>("ider");
        Kriterier k;
        k.visMedDekk = true;
        k.vinter = true;
        k.medInnkalling = true;
        // The winter and recall ticks are set, but the selection itself is not, so they add
        // nothing and all three open periods come out. Period 40 is missing here as in every row,
        // because its agreement is closed.
        QTest::newRow("unticked") << k << T("and 1=1") << QVariantMap() << QList<int>{10, 20, 30};
        // The same k is changed from row to row, and each row stores its state at that moment. A
        // fresh medDekk() starts a new group; without it the earlier ticks still count.
        k = medDekk();
        k.vinter = true;
        QTest::newRow("winter alone") << k << T("and 1=1 and dhd_sommer = 0") << QVariantMap()
                                      << QList<int>{10, 30};
        k.pigg = true;
        QTest::newRow("winter studded") << k << T("and 1=1 and dhd_sommer = 0 and dhd_pigg = 1")
                                        << QVariantMap() << QList<int>{10};
        // Winter and studs are still ticked. The stud condition belongs to the winter half alone,
        // so summer wheels are added beside it: period 10 by its studs and 20 as summer, but not
        // the studless 30.
        k.sommer = true;
        QTest::newRow("studded or summer")
            << k << T("and 1=1 and ((dhd_sommer = 0 and dhd_pigg = 1) or (dhd_sommer = 1 and dhd_pigg = 0))")
            << QVariantMap() << QList<int>{10, 20};
        k = medDekk();
        // An open upper end is filled with 10000, so the same pair of conditions serves both kinds
        // of input. Widths 205 and 225 pass and 185 does not.
        k.breddeFra = T("195");
        QTest::newRow("width from 195")
            << k << T("and 1=1 and dhd_bredde >= :dh_bredde_fra and dhd_bredde <= :dh_bredde_til")
            << QVariantMap{{T("dh_bredde_fra"), 195.0}, {T("dh_bredde_til"), 10000.0}} << QList<int>{10, 30};
        k = medDekk();
        // A decimal comma is read as 5.5 and the open lower end becomes 0. Treads of 5 and 4 mm
        // pass and 7 mm does not.
        k.mmTil = T("5,5");
        QTest::newRow("tread up to 5,5")
            << k << T("and 1=1 and dhd_monster >= :dh_monster_fra and dhd_monster <= :dh_monster_til")
            << QVariantMap{{T("dh_monster_fra"), 0.0}, {T("dh_monster_til"), 5.5}} << QList<int>{20, 30};
        k = medDekk();
        // The text is turned to upper case and gets a % at its end, so "nok" finds Nokian from the
        // start of the name.
        k.merke = T("nok");
        QTest::newRow("make prefix") << k << T("and 1=1 and upper(dhd_merke::text) like :dh_merke")
                                     << QVariantMap{{T("dh_merke"), T("NOK%")}} << QList<int>{10};
        k = medDekk();
        // Make and winter are set but leave no trace, since there are no wheel columns to test
        // when wheels are not shown. The location alone decides: A-01 and A-05 match, B-02 does
        // not.
        k.visMedDekk = false;
        k.merke = T("nok");
        k.vinter = true;
        k.lokasjon = T("a-");
        QTest::newRow("location, no wheels") << k << T("and 1=1 and upper(dhr_dhl_id::text) like :dh_lokasjon")
                                             << QVariantMap{{T("dh_lokasjon"), T("A-%")}} << QList<int>{10, 30};
        k = medDekk();
        // Ticking both opposites is the same as ticking neither, so just the department is left.
        // Its name is looked up and becomes the number 600.
        k.visPigg = k.visUtenPigg = true;
        k.lager = T("Lager Nord");
        QTest::newRow("both stud boxes, department") << k << T("and 1=1 and dhr_av_ku_id = :dh_lager")
                                                     << QVariantMap{{T("dh_lager"), 600}} << QList<int>{30};
        k.visUtenPigg = false;
        // visPigg is still on from the row before. Periods 10 and 20 are both in department 100,
        // and only 10 has studs.
        k.lager = T("Avdeling Sentrum");
        QTest::newRow("studded cars, department")
            << k << T("~ or dhr_pigg = 1 or dha_pigg = 1) and dhr_av_ku_id = :dh_lager")
            << QVariantMap{{T("dh_lager"), 100}} << QList<int>{10};
        k.visPigg = false;
        k.visUtenPigg = true;
        QTest::newRow("cars without studs, department")
            << k << T("~ or dhr_pigg = 0 or dhr_pigg is null) and dhr_av_ku_id = :dh_lager")
            << QVariantMap{{T("dh_lager"), 100}} << QList<int>{10, 20}; // 10: no earlier season known
        k = medDekk();
        // A name that matches no department gives no condition at all, so the list is the full one
        // and not an empty one.
        k.lager = T("Finnes ikke");
        QTest::newRow("unknown department") << k << T("and 1=1") << QVariantMap() << QList<int>{10, 20, 30};
        k = medDekk();
        // The recall boxes cancel each other like the stud boxes do; the next row clears one of
        // them and gets the condition.
        k.medInnkalling = k.utenInnkalling = true;
        QTest::newRow("both recall boxes") << k << T("and 1=1") << QVariantMap() << QList<int>{10, 20, 30};
        k.utenInnkalling = false;
        QTest::newRow("recall on") << k << T("and 1=1 and dha_innkalling = 1") << QVariantMap()
                                   << QList<int>{10, 30};
        k = medDekk();
        // Vehicle type is a position in a list and is stored one higher, so 1 becomes 2. The
        // recall type is used as it stands, and 0 is a real choice and not an unset one.
        k.biltype = 1;
        k.innkallingstype = 0;
        QTest::newRow("vehicle type, recall type")
            << k << T("and 1=1 and dha_biltype = :dh_biltype and dha_innkallingtype = :dh_innkallingtype")
            << QVariantMap{{T("dh_biltype"), 2}, {T("dh_innkallingtype"), 0}} << QList<int>{20};
    }
    void selection()
    {
        QFETCH(Kriterier, k);
        QFETCH(QString, fragment);
        QFETCH(QVariantMap, verdier);
        QFETCH(QList<int>, ider);
        const TTyreSqlCondition u = DekkhotellUtvalg::MakeSqlSelection(k, db());
        // The fixed start lets the fragment be put after an existing condition even when nothing
        // is chosen.
        QVERIFY(u.sql.startsWith(T("and 1=1")));
        if (fragment.startsWith(QLatin1Char('~')))
            QVERIFY2(u.sql.contains(fragment.mid(1)), qPrintable(u.sql));
        else
            QCOMPARE(u.sql, fragment);
        // Compares the whole map, so a value without a condition fails here just as a missing one
        // does.
        QCOMPARE(u.params, verdier);
        for (auto it = u.params.cbegin(); it != u.params.cend(); ++it)
            QVERIFY(it.key().startsWith(T("dh_")));
        QCOMPARE(perioder(db(), k), ider);
    }

    // Texts travel as values: a quote is part of the make, never of the statement.
    void makeWithApostrophe()
    {
        Kriterier k = medDekk();
        // Bound as a value, the make with its quote finds period 20.
        k.merke = T("O'Neil");
        QCOMPARE(perioder(db(), k), QList<int>{20});
        // Written into the statement, this text would make the condition true for each row. As a
        // value it is a make nobody has, and nothing is found.
        k.merke = T("x' or '1'='1");
        QCOMPARE(perioder(db(), k), QList<int>{});
    }

    void ordering()
    {
        const QStringList kol{T("Kundenr"), T("Navn"), T("Regnr"), T("dhr_id")};
        // Names are quoted as the result's columns, and the descending flag on Navn leaves no
        // trace in the text.
        QCOMPARE(DekkhotellUtvalg::MakeSqlOrder({{T("Navn"), true}, {T("Regnr"), false}}, kol, true),
                 T("\"Navn\", \"Regnr\""));
        // A field that is no column of the result gives the default.
        QCOMPARE(DekkhotellUtvalg::MakeSqlOrder({{T("ku_navn; drop table kunde"), false}}, kol, true),
                 T("kunde.ku_navn, dhr_dhl_id, DHR_ID, DHD_DHR_ID, DHD_ID"));
        // Without wheels the default is shorter, as there are no wheel columns to order by.
        QCOMPARE(DekkhotellUtvalg::MakeSqlOrder({}, kol, false), T("kunde.ku_navn, dhr_dhl_id"));
    }

    // The window's tab: ticks run the selection; the grid's sorting orders it.
    void tabRunsTheSelection()
    {
        TfrmDekkhotell &w = vindu();
        auto &u = *w.uiUtvalg;
        QCOMPARE(w.ui->pcDekkhotell->tabText(w.ui->pcDekkhotell->indexOf(w.ui->tsRapporter)),
                 T("Utvalg / rapporter / innkalling"));
        // Showing the tab is what opens the query; no button is pressed.
        w.ui->pcDekkhotell->setCurrentWidget(w.ui->tsRapporter);
        QVERIFY(w.qryRapporter->isActive());
        // Without wheels there is one row per open period: 10, 20 and 30.
        QCOMPARE(w.qryRapporter->rowCount(), 3);
        QVERIFY(u.btnEnkelRapport->isEnabled());
        QVERIFY(!u.pnlKriterier->isVisibleTo(&w));
        u.cbUtvalg->setChecked(true);
        QVERIFY(u.pnlKriterier->isVisibleTo(&w));
        // The season boxes are about wheels and stay locked until wheels are shown.
        QVERIFY(!u.cbVinter->isEnabled());
        u.cbVisMedDekk->setChecked(true);
        QCOMPARE(w.qryRapporter->rowCount(), 4); // one row per wheel
        QVERIFY(u.cbVinter->isEnabled());
        QVERIFY(!u.cbPigg->isEnabled());
        u.cbVinter->setChecked(true);
        QVERIFY(u.cbPigg->isEnabled());
        u.cbPigg->setChecked(true);
        // The two rows are wheels 101 and 102 of period 10, the only studded ones on an open
        // agreement.
        QCOMPARE(w.qryRapporter->rowCount(), 2);
        // Unticking winter unticks the studs.
        u.cbVinter->setChecked(false);
        QVERIFY(!u.cbPigg->isChecked());
        QCOMPARE(w.qryRapporter->rowCount(), 4);
        // Sorted by name descending, then registration number: the ordering carries the
        // fields, not the direction.
        w.RapportSortering = {{T("Navn"), true}, {T("Regnr"), false}};
        // Filled by the call below: condition, ordering and values, the same parts that
        // MakeSqlSelection and MakeSqlOrder give directly.
        QString sel, ord;
        QVariantMap p;
        w.MakeSqlSelection(sel, ord, p);
        QCOMPARE(ord, T("\"Navn\", \"Regnr\""));
        w.VisData();
        // Kari comes first, which shows ascending order: with the descending flag obeyed it would
        // have been Per Abelsen.
        QCOMPARE(w.qryRapporter->fieldByName(T("Navn")).asString(), T("Kari Hansen"));
        // The mail-outs' view and the customers' hook.
        QCOMPARE(dm().DekkhotellUtvalgView, static_cast<TDekkhotellUtvalgView *>(&w));
        QCOMPARE(dm().DekkhotellUtvalgView->MakeSqlSelection().rekkefolge, ord);
        QVERIFY(KundeDataModule->DekkhotellRapporter);
        QCOMPARE(KundeDataModule->DekkhotellRapporter(), static_cast<platform::Dataset *>(w.qryRapporter));
        QVERIFY(KundeDataModule->DekkhotellRapporter()->findField(T("Kundenr")));
        QVERIFY(KundeDataModule->DekkhotellRapporter()->findField(T("Regnr")));
        // The recall opens over a result; the mail-out waits for its action.
        QVERIFY(u.btnLagInnkalling->isEnabled());
        QCOMPARE(u.btnSendSms->isEnabled(), h->main->action(T("actiKundebrev"))->isEnabled());
        w.RapportSortering.clear();
        delete frmDekkhotell;
        // The window takes its view and its hook with it, so neither module is left calling into a
        // deleted window.
        QVERIFY(!dm().DekkhotellUtvalgView);
        QVERIFY(!KundeDataModule->DekkhotellRapporter);
    }

    void standardModeNamesTheTabAndHidesTheRecall()
    {
        // Mode 0 hides what has to do with recall and gives the tab and the resource box their
        // plain names.
        TfrmDekkhotell &w = vindu(0);
        QCOMPARE(w.ui->pcDekkhotell->tabText(w.ui->pcDekkhotell->indexOf(w.ui->tsRapporter)),
                 T("Utvalg og rapporter"));
        QVERIFY(w.uiUtvalg->cbVisMedInnkalling->isHidden());
        QVERIFY(w.uiUtvalg->btnLagInnkalling->isHidden());
        QVERIFY(w.uiOppsett->gbDHInnstillinger->isHidden());
        QCOMPARE(w.uiOppsett->gbRessurser->title(), T(" Tilgjengelige ressurser "));
        delete frmDekkhotell;
    }

    void exportWritesTheList()
    {
        TfrmDekkhotell &w = vindu();
        w.ui->pcDekkhotell->setCurrentWidget(w.ui->tsRapporter);
        // Emptied so that the comparison below covers this export alone.
        launcher->documents.clear();
        const QString fil = w.EksporterRapportliste();
        QCOMPARE(QFileInfo(fil).fileName(), T("dekkhotell.xlsx"));
        QVERIFY(QFile::exists(fil));
        // The path handed to the launcher must be the file that was written, and it is handed over
        // once.
        QCOMPARE(launcher->documents, QStringList{fil});
        delete frmDekkhotell;
    }

    void reports_data()
    {
        QTest::addColumn<bool>("utvidet");
        QTest::addColumn<bool>("dekk");
        QTest::newRow("simple, wheels") << false << true;
        QTest::newRow("simple, no wheels") << false << false;
        QTest::newRow("extended, wheels") << true << true;
    }
    void reports()
    {
        QFETCH(bool, utvidet);
        QFETCH(bool, dekk);
        TfrmDekkhotell &w = vindu();
        // Ticked in the same order as a user would, since the wheel box belongs to the criteria
        // that the first tick brings out.
        w.uiUtvalg->cbUtvalg->setChecked(true);
        w.uiUtvalg->cbVisMedDekk->setChecked(dekk);
        QString tekst;
        QString navn;
        // Takes the place of showing the report. It is called during SkrivRapport and writes into
        // the local variables, so they can be read as soon as that call returns.
        w.VisRapport = [&](TfrmGenericReportQR &r) {
            navn = r.objectName();
            const QString pdf = priv.filePath(T("rapport.pdf"));
            r.Prepare().exportPdf(pdf);
            tekst = testsupport::pdfToText(pdf);
        };
        w.SkrivRapport(utvidet);
        QCOMPARE(navn, utvidet ? T("frmDHRapportStorQR") : T("frmDHRapportQR"));
        QVERIFY2(tekst.contains(T("Rapport fra Dekkhotell")), qPrintable(tekst));
        for (const char *s : {"Avtalenr.", "Res.nr.", "Kundenr.", "Kundenavn", "Kunde eier", "Regnr.",
                              "Lokasjon:", "Fritekst:", "Side: ", "Skrevet ut: ", "Ola Nordmann",
                              "Kari Hansen", "Per Abelsen", "AA11111", "Ring før"})
            QVERIFY2(tekst.contains(T(s)), s);
        // The columns tell the two layouts apart: the phone number is on the simple report alone,
        // the agreement and received dates on the extended one alone.
        QCOMPARE(tekst.contains(T("Telefon")), !utvidet);
        QCOMPARE(tekst.contains(T("Avtaledato")), utvidet);
        QCOMPARE(tekst.contains(T("Mottatt dato")), utvidet);
        // Wheel texts follow the wheel tick and not the layout, so the simple report is run both
        // with and without it.
        QCOMPARE(tekst.contains(T("205/55-16")), dekk);
        QCOMPARE(tekst.contains(T("Piggfritt")), dekk);
        if (dekk) {
            QVERIFY(tekst.contains(T("Lettmetallfelg")));
            QCOMPARE(tekst.contains(T("Mønsterdybde i mm.")), utvidet);
            // The summer tyre's row carries no stud text: "Pigg" only on the two studded
            // wheels and as the column's caption.
            const int pigg = int(tekst.count(QRegularExpression(T("\\bPigg\\b"))));
            // The word boundaries keep "Piggfritt" out of the count: two studded wheels and one
            // caption make 3.
            QCOMPARE(pigg, 3);
        }
        delete frmDekkhotell;
    }

    // A long period text keeps every character; the mark follows a carriage return.
    void markKeepsTheWholeText()
    {
        const QString lang = QString(6000, QLatin1Char('x'));
        sql(kAvtaler);
        db().exec(T("update dekkhotellreservasjon set dhr_fritekst = :t where dhr_id = 20"), {{T("t"), lang}});
        TfrmDekkhotell &w = vindu();
        // Opening the window has just put the seeded rows back, so the long text is written after
        // that and before the tab runs its query.
        db().exec(T("update dekkhotellreservasjon set dhr_fritekst = :t where dhr_id = 20"), {{T("t"), lang}});
        w.ui->pcDekkhotell->setCurrentWidget(w.ui->tsRapporter);
        // With true as the last argument, MerketMed1Click marks the period on the list's current
        // row, so the row is found first.
        QVERIFY(w.qryRapporter->locate(T("dhr_id"), 20));
        // What is typed is stored, not the suggestion: the click offers choice 3, and the answer
        // replaces it.
        h->prompt.answerInput(T("Solgt inn 4 nye dekk - ring tirsdag"));
        w.MerketMed1Click(DekkhotellUtvalg::MerkeValg().at(3), true);
        QCOMPARE(h->prompt.shown().last().text, T("Merk Dekkhotell med:"));
        // All 6000 characters are still there, with a carriage return and the mark after them.
        // dhr_merket_med gets the mark alone.
        QCOMPARE(scalar(T("select dhr_fritekst from dekkhotellreservasjon where dhr_id = 20")).toString(),
                 lang + T("\rSolgt inn 4 nye dekk - ring tirsdag"));
        QCOMPARE(scalar(T("select dhr_merket_med from dekkhotellreservasjon where dhr_id = 20")).toString(),
                 T("Solgt inn 4 nye dekk - ring tirsdag"));
        // Marking changes the period behind the list, and the list must still stand on the same
        // period afterwards.
        QCOMPARE(w.qryRapporter->fieldByName(T("dhr_id")).asInteger(), 20);
        // A period without text gets the mark alone; cancelled, nothing changes.
        QVERIFY(w.qryRapporter->locate(T("dhr_id"), 30));
        // The false means the input box was cancelled, so the text of period 30 stays null and
        // does not become empty.
        h->prompt.answerInput(QString(), false);
        w.MerketMed1Click(DekkhotellUtvalg::MerkeValg().at(8), true);
        QVERIFY(scalar(T("select dhr_fritekst from dekkhotellreservasjon where dhr_id = 30")).isNull());
        h->prompt.answerInput(DekkhotellUtvalg::MerkeValg().at(8));
        w.MerketMed1Click(DekkhotellUtvalg::MerkeValg().at(8), true);
        QCOMPARE(scalar(T("select dhr_fritekst from dekkhotellreservasjon where dhr_id = 30")).toString(),
                 T("PÅ BIL: Ringt kunde - vil ikke bytte"));
        QCOMPARE(DekkhotellUtvalg::MerkeValg().size(), 16);
        // From the period's free text the mark goes on the current period.
        w.ApneAvtale(1);
        h->prompt.answerInput(DekkhotellUtvalg::MerkeValg().at(0));
        w.MerketMed1Click(DekkhotellUtvalg::MerkeValg().at(0), false);
        // The existing "Ring før" is kept, and the mark is put on a line of its own after it.
        QCOMPARE(scalar(T("select dhr_fritekst from dekkhotellreservasjon where dhr_id = 10")).toString(),
                 T("Ring før\rRingt kunde - vil ikke bytte"));
        // Read from the open table as well, since the window shows the field from there and not
        // from the database.
        QCOMPARE(dm().tblDHReservasjon->fieldByName(T("DHR_MERKET_MED")).asString(),
                 T("Ringt kunde - vil ikke bytte"));
        delete frmDekkhotell;
    }

    void recallSwitchForMarkedRows()
    {
        TfrmDekkhotell &w = vindu();
        w.ui->pcDekkhotell->setCurrentWidget(w.ui->tsRapporter);
        QTableView *g = w.uiUtvalg->dbgRapporter;
        g->selectAll();
        h->prompt.answer(platform::Button::No);
        w.SettInnkallingMarkerte(false);
        QCOMPARE(h->prompt.texts().last(),
                 T("Du er i ferd med å slå av innkalling for 3 rader. Vil du gjøre det?"));
        // After No the count is unchanged: agreements 1 and 3, and the closed 4, which is not in
        // the list.
        QCOMPARE(scalar(T("select count(*) from dekkhotellavtale where dha_innkalling = 1")).toInt(), 3);
        h->prompt.answer(platform::Button::Yes);
        w.SettInnkallingMarkerte(false);
        // The selection covered all three rows, including agreement 2 where recall was off
        // already; the question counts marked rows and not changes.
        QCOMPARE(scalar(T("select count(*) from dekkhotellavtale where dha_innkalling = 1 and dha_status < 3")).toInt(), 0);
        // The closed agreement keeps its recall, because the switch reaches the marked rows and
        // nothing else.
        QCOMPARE(scalar(T("select dha_innkalling from dekkhotellavtale where dha_id = 4")).toInt(), 1);
        g->selectRow(0);
        // The number is read from the list and not assumed, so the test does not depend on which
        // agreement comes first.
        const int nr = w.qryRapporter->valueAt(0, w.qryRapporter->fieldByName(T("Avtalenr"))).toInt();
        h->prompt.answer(platform::Button::Yes);
        w.SettInnkallingMarkerte(true);
        QCOMPARE(h->prompt.texts().last(),
                 T("Du er i ferd med å slå på innkalling for 1 rader. Vil du gjøre det?"));
        QCOMPARE(scalar(T("select string_agg(dha_id::text, ',') from dekkhotellavtale where dha_innkalling = 1 and dha_status < 3")).toString(),
                 QString::number(nr));
        delete frmDekkhotell;
    }

    // ---- resources

    void resourceAddedAndToggled()
    {
        sql(T("delete from ansatt; delete from arbeidstid; delete from avvikendearbeidstid;"));
        // The employees were deleted directly in the database, so the open table is closed and
        // opened to forget them.
        dm().tblAnsatt->close();
        dm().tblAnsatt->open();
        TfrmDekkhotell &w = vindu();
        w.VisOppsett();
        QCOMPARE(w.ui->pcDekkhotell->currentWidget(), w.ui->tsOppsettInnstillinger);
        w.btnNyRessursClick();
        // A new resource starts with a placeholder name. It is in the list of all employees at
        // once but not yet among the tyre hotel's resources.
        QVERIFY(w.qryAlleRes->locate(T("an_navn"), T("<dobbeltklikk på meg>")));
        const int id = w.qryAlleRes->fieldByName(T("an_id")).asInteger();
        QVERIFY(!w.qryDHRessurs->locate(T("an_id"), id));
        // concat_ws leaves out nulls, so six values in the string also prove that none of the six
        // columns was left unset.
        QCOMPARE(scalar(T("select concat_ws(',', an_dekkhotell_person, an_dekkhotell_vare_suv, an_dekkhotell_vare_bobil, "
                          "an_dekkhotell_last, an_stempling, an_av_ku_id) from ansatt where an_id = %1").arg(id)).toString(),
                 T("1,1,1,0,0,100"));
        // The double-click turns the resource on and off. This first one puts it among the tyre
        // hotel's resources, and the one at the end takes it out again.
        w.dbgAlleResDblClick();
        QVERIFY(w.qryDHRessurs->locate(T("an_id"), id));
        QCOMPARE(scalar(T("select an_mekaniker from ansatt where an_id = %1").arg(id)).toInt(), 0);
        // Its week: seven days, named Sunday first.
        QCOMPARE(w.qryArbeidstid->rowCount(), 7);
        w.qryArbeidstid->first();
        QCOMPARE(w.qryArbeidstid->fieldByName(T("Dagnavn")).asString(), T("Søndag"));
        // A number outside the week gets a name of its own instead of reading past the last day.
        QCOMPARE(DekkhotellUtvalg::Dagnavn(9), T("Ukjent"));
        // The slot time goes to every employee of the department.
        sql(T("insert into ansatt (an_id, an_navn, an_av_ku_id, an_sluttet) values (90, 'Løfter 2', 100, 0)"));
        w.uiOppsett->edSlottid->setValue(45);
        // Sent by hand, because setValue changes the number without telling that editing is
        // finished.
        Q_EMIT w.uiOppsett->edSlottid->editingFinished();
        QTest::qWait(200);
        QVERIFY2(h->prompt.texts().isEmpty(), qPrintable(h->prompt.texts().join(T("|"))));
        // Two employees are expected, the new one and number 90, though only one of them is
        // current. The comparison is tried again until it holds or time runs out.
        QTRY_COMPARE(scalar(T("select count(*) from ansatt where an_dekkhotell_slottid = 45")).toInt(), 2);
        QVERIFY2(h->prompt.texts().isEmpty(), qPrintable(h->prompt.texts().join(T("|"))));
        w.qryAlleRes->locate(T("an_id"), id);
        w.dbgAlleResDblClick();
        QVERIFY(!w.qryDHRessurs->locate(T("an_id"), id));
        QCOMPARE(scalar(T("select an_dekkhotell_ressurs from ansatt where an_id = %1").arg(id)).toInt(), 0);
        delete frmDekkhotell;
    }

    void deviatingRowCopiedAhead()
    {
        sql(T("delete from avvikendearbeidstid; delete from ansatt;"
              "insert into ansatt (an_id, an_navn, an_av_ku_id, an_sluttet, an_dekkhotell_ressurs, an_mekaniker) "
              "values (80, 'Løfter 1', 100, 0, 1, 1);"
              "insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) values "
              "(80, localtimestamp::date + time '10:00', localtimestamp::date + time '14:00');"));
        // Employees and deviating hours are not among the rows vindu replaces, so they can be
        // seeded before the window opens.
        TfrmDekkhotell &w = vindu();
        w.VisOppsett();
        QVERIFY(w.qryDHRessurs->locate(T("an_id"), 80));
        QCOMPARE(w.qryAvvikende->rowCount(), 1);
        // Three days ahead means three copies beside the original: today's row plus one for each
        // of the next three days, four in all.
        h->prompt.answerInput(T("3"));
        w.KopierDagerFremoverClick();
        QVERIFY(h->prompt.shown().last().text.startsWith(
            T("Angi antall dager fremover du vil kopiere den avvikende åpningstiden: ")));
        QCOMPARE(w.qryAvvikende->rowCount(), 4);
        // Each part is the distance in days from today followed by the hours, so the string shows
        // that the date moves while 10:00-14:00 stays.
        QCOMPARE(scalar(T("select string_agg((aat_tid_fra::date - localtimestamp::date)::text || ' ' || "
                          "to_char(aat_tid_fra, 'HH24:MI') || '-' || to_char(aat_tid_til, 'HH24:MI'), ',' "
                          "order by aat_tid_fra) from avvikendearbeidstid where aat_an_id = 80")).toString(),
                 T("0 10:00-14:00,1 10:00-14:00,2 10:00-14:00,3 10:00-14:00"));
        // Not a number: nothing to do.
        h->prompt.answerInput(T("mange"));
        w.KopierDagerFremoverClick();
        QCOMPARE(w.qryAvvikende->rowCount(), 4);
        // A row typed from 22:00 to 06:00 ends at 06:00 of its own day.
        w.qryAvvikende->append();
        // Ten days ahead is well beyond the copied days, so the row cannot meet any of them.
        const QDate dag = QDate::currentDate().addDays(10);
        w.qryAvvikende->fieldByName(T("aat_tid_fra")).setValue(QDateTime(dag, QTime(22, 0)));
        w.qryAvvikende->fieldByName(T("aat_tid_til")).setValue(QDateTime(dag.addDays(1), QTime(6, 0)));
        w.qryAvvikende->post();
        // The key is not given by the test and must be known to the dataset after posting.
        QVERIFY(!w.qryAvvikende->fieldByName(T("aat_id")).isNull());
        // The end was set to the next day, and posting moves it to the day of the start; the time
        // of 06:00 is kept.
        QCOMPARE(w.qryAvvikende->fieldByName(T("aat_tid_til")).asDateTime(), QDateTime(dag, QTime(6, 0)));
        delete frmDekkhotell;
    }

    void resourceWithComingAppointmentsStays()
    {
        sql(T("delete from avtalebok; delete from ansatt;"
              "insert into ansatt (an_id, an_navn, an_av_ku_id, an_sluttet, an_dekkhotell_ressurs, an_mekaniker) "
              "values (81, 'Løfter 3', 100, 0, 1, 1), (82, 'Løfter 4', 100, 0, 1, 1);"
              "insert into avtalebok (ab_id, ab_an_id, ab_fra, ab_til) select i, 81, "
              "date_trunc('hour', localtimestamp) + make_interval(days => i), "
              "date_trunc('hour', localtimestamp) + make_interval(days => i, hours => 1) "
              "from generate_series(1, 11) i;"));
        TfrmDekkhotell &w = vindu();
        w.VisOppsett();
        // The removal works on the current row of the list of all employees, so the row is chosen
        // first.
        QVERIFY(w.qryAlleRes->locate(T("an_id"), 81));
        w.btnFjernRessursClick();
        const QString m = h->prompt.texts().last();
        QVERIFY(m.startsWith(T("Det ligger fremtidige avtaler på denne ressursen som må flyttes/slettes før du kan "
                               "fjerne ressursen!\r\r")));
        // Two returns follow the heading and ten more come after that, the last one before
        // "osv...". That fits ten appointments listed out of the eleven.
        QCOMPARE(m.count(QLatin1Char('\r')), 12);
        QVERIFY(m.endsWith(T("\rosv...")));
        // The earliest appointment is taken from the database, as its hour depends on when the
        // test runs.
        const QDateTime forste = scalar(T("select min(ab_fra) from avtalebok")).toDateTime();
        QVERIFY(m.contains(forste.toString(T("dd.MM.yyyy hh:mm"))));
        // The refusal changes nothing; the employee has not been marked as quit.
        QCOMPARE(scalar(T("select an_sluttet from ansatt where an_id = 81")).toInt(), 0);
        // Without coming appointments, the question; Yes marks the employee as quit.
        QString overskrift, tekst;
        // The question comes in a dialog of its own, so it is answered by a handler. It notes
        // title and text for the comparisons below and then accepts.
        h->prompt.onDialog(T("frmConfirmDialog"), [&](QDialog &d) {
            overskrift = d.windowTitle();
            if (auto *l = d.findChild<QLabel *>(T("lblMessage")))
                tekst = l->text();
            return int(QDialog::Accepted);
        });
        QVERIFY(w.qryAlleRes->locate(T("an_id"), 82));
        w.btnFjernRessursClick();
        QCOMPARE(overskrift, T("Fjerne dekkhotell ressurs"));
        QCOMPARE(tekst, T("Vil du virkelig fjerne denne ressursen/ansatte helt (Løfter 4)?"));
        // The employee's row is kept and marked as quit, and that is enough to take it out of the
        // list.
        QCOMPARE(scalar(T("select an_sluttet from ansatt where an_id = 82")).toInt(), 1);
        QVERIFY(!w.qryAlleRes->locate(T("an_id"), 82));
        delete frmDekkhotell;
    }

    void copyToAnotherResourceIsAllOrNothing()
    {
        sql(T("delete from avvikendearbeidstid; delete from avtalebok; delete from ansatt;"
              "insert into ansatt (an_id, an_navn, an_av_ku_id, an_sluttet, an_dekkhotell_ressurs, an_mekaniker) "
              "values (83, 'Løfter 5', 100, 0, 1, 1), (84, 'Løfter 6', 100, 0, 1, 1);"
              "insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) values "
              "(83, localtimestamp::date + 1, localtimestamp::date + 1),"
              "(83, localtimestamp::date + 2 + time '10:00', localtimestamp::date + 2 + time '12:00'),"
              "(84, localtimestamp::date + 5, localtimestamp::date + 5);"));
        TfrmDekkhotell &w = vindu();
        w.VisOppsett();
        QVERIFY(w.qryDHRessurs->locate(T("an_id"), 83));
        // Copying takes two clicks. This one remembers the current resource, 83, as the source and
        // asks the user to pick a target.
        w.KopierTilAnnenRessursClick();
        QCOMPARE(h->prompt.texts().last(),
                 T("Klikk på den ressursen i listen over som du vil kopiere de avvikende arbeidstidene til."));
        QCOMPARE(w.KopierFraRessurs, 83);
        QVERIFY(w.qryDHRessurs->locate(T("an_id"), 84));
        // Queued before the click on the target, since dbgDHRessursClick asks while a source is
        // remembered.
        h->prompt.answer(platform::Button::Yes);
        w.dbgDHRessursClick();
        QCOMPARE(h->prompt.texts().last(), T("Vil du kopiere de avvikende arbeidstidene til denne ressursen?"));
        // Back to 0 when the copy is done, so the next click in the grid is an ordinary one.
        QCOMPARE(w.KopierFraRessurs, 0);
        // The target had one row and the source two. A result of 2 and not 3 shows that the old
        // rows are replaced and not added to.
        QCOMPARE(scalar(T("select count(*) from avvikendearbeidstid where aat_an_id = 84")).toInt(), 2);
        QCOMPARE(w.qryAvvikende->rowCount(), 2);
        // An insert the server refuses leaves the target's rows as they were.
        sql(T("insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) values "
              "(83, localtimestamp::date + 3, localtimestamp::date + 3);"
              "create function nekt_kopi() returns trigger language plpgsql as $$ begin "
              "if new.aat_an_id = 84 then raise exception 'nektet'; end if; return new; end $$;"
              "create trigger nekt_kopi before insert on avvikendearbeidstid for each row execute function nekt_kopi();"));
        // Called directly so that the error reaches the test. The trigger refuses the first new
        // row for 84, after the target's old rows would have been removed.
        QVERIFY_THROWS_EXCEPTION(platform::Error, DekkhotellUtvalg::KopierTilAnnenRessurs(db(), 83, 84));
        // A finished copy would have given 3 rows and a removal left standing 0, so 2 means that
        // the whole change was taken back.
        QCOMPARE(scalar(T("select count(*) from avvikendearbeidstid where aat_an_id = 84")).toInt(), 2);
        // Dropped again, or later inserts for employee 84 would be refused as well.
        sql(T("drop trigger nekt_kopi on avvikendearbeidstid; drop function nekt_kopi();"));
        delete frmDekkhotell;
    }

    // The settings window's "Flere innstillinger..." opens the window on its setup tab.
    void settingsWindowOpensTheSetupTab()
    {
        // This test does not use vindu, so the window must be gone first to show that the hook
        // makes one.
        delete frmDekkhotell;
        // The settings window reaches the tyre window through this callback, which must be set
        // even while no tyre window exists.
        QVERIFY(TfrmInnstill::VisDekkhotellOppsett);
        TfrmInnstill::VisDekkhotellOppsett();
        QVERIFY(frmDekkhotell);
        QCOMPARE(frmDekkhotell->ui->pcDekkhotell->currentWidget(), frmDekkhotell->ui->tsOppsettInnstillinger);
        QVERIFY(frmDekkhotell->qryDHRessurs->isActive());
        // The two settings are the shop's row.
        frmDekkhotell->uiOppsett->dbeKapasitet->setFocus();
        frmDekkhotell->uiOppsett->dbeKapasitet->selectAll();
        // The old number is selected first, so the typing replaces it and does not add digits to
        // it.
        QTest::keyClicks(frmDekkhotell->uiOppsett->dbeKapasitet, T("350"));
        Q_EMIT frmDekkhotell->uiOppsett->dbeKapasitet->editingFinished();
        // Reads the settings row itself, so the number has gone all the way from the field to the
        // database.
        QTRY_COMPARE(scalar(T("select in_dekkhotell_kapasitet from innstill")).toInt(), 350);
        delete frmDekkhotell;
    }

    // ---- the welcome SMS

    void welcomeCode()
    {
        // The code depends on the minute and the phone number alone, so it can be compared with a
        // fixed text. It ends in an underscore where welcomeSms puts the equals sign back before
        // decoding.
        QCOMPARE(DekkhotellUtvalg::VelkomstKode(QDateTime(QDate(2025, 1, 31), QTime(12, 5)), T("41234567")),
                 T("MjAyNTAxMzExMjA1NDEyMzQ1Njc_"));
        // Upper and lower case are treated alike, and <aa00000> is a second way to ask for the
        // registration number. Each placeholder is replaced wherever it stands.
        QCOMPARE(DekkhotellUtvalg::VelkomstTekst(T("Hei <regnr> <kode> <aa00000> <KODE>"), T("AA11111"), T("K1")),
                 T("Hei AA11111 K1 AA11111 K1"));
    }

    void welcomeSms_data()
    {
        QTest::addColumn<bool>("logget");
        QTest::newRow("logged") << true;
        QTest::newRow("refused") << false;
    }
    void welcomeSms()
    {
        QFETCH(bool, logget);
        db().exec(T("update innstill set in_dekkhotell_velkomstmelding = 'Velkommen <REGNR>: <kode>'"));
        // The settings were changed behind the open table, which has to be read again before the
        // window takes its text from there.
        dm().tblInnstill->refresh();
        TfrmDekkhotell &w = vindu();
        w.ApneAvtale(1);
        w.SetVelkomstmeldingVisible(true);
        // Kept outside the callback, so the rule can be examined after the click has returned.
        TSmsVindusregel regel;
        // Takes the place of the SMS window. It first reports a message that was not logged, which
        // must leave no trace, and in the first data row then one that was.
        w.VisSmsDialog = [&] {
            regel = w.SmsRegel();
            if (regel.logget)
                regel.logget(false);
            if (logget && regel.logget)
                regel.logget(true);
        };
        w.btnVelkomstmeldingClick();
        QVERIFY(regel.standardtekst.startsWith(T("Velkommen AA11111: ")));
        // The text before the code is 19 characters: "Velkommen" is 9, a space makes 10, AA11111
        // makes 17, and the colon and space make 19.
        const QString kode = regel.standardtekst.mid(19);
        const QByteArray klar = QByteArray::fromBase64(kode.toLatin1().replace('_', '='));
        // Twelve characters for date, hour and minute and eight for the phone number.
        QCOMPARE(klar.size(), 20);
        QVERIFY(klar.endsWith("41234567"));
        QCOMPARE(regel.kunde, std::optional<int>(500));
        // The number comes from the agreement's own recall phone.
        QCOMPARE(regel.fastNummer, std::optional<QString>(T("41234567")));
        // The prepared text is used for this one message and is empty again afterwards.
        QVERIFY(w.sDefaultTekst.isEmpty());
        QCOMPARE(scalar(T("select dha_velkomstmelding from dekkhotellavtale where dha_id = 1")).toInt(),
                 logget ? 1 : 0);
        // The button goes away with the flag, so a welcome already logged is not offered again,
        // while a refused one can be tried once more.
        QCOMPARE(w.ui->btnVelkomstmelding->isHidden(), logget);
        delete frmDekkhotell;
    }
};

QTEST_MAIN(tst_DekkhotellUtvalg)
#include "tst_dekkhotellutvalg.moc"
