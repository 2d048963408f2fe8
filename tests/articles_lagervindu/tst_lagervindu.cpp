/*
 * Starts the program once on a small shop database and drives it through its actions, as a user
 * would. The tests open windows from the main window, pick the article or order they need and
 * trigger the menu item or button in question. The stock dialog is answered by a handler that
 * init() registers, which notes article and module in a list for the tests to compare. Since the
 * tests share one running program, windows and selections left by one are still there for the
 * next; only the prompt and the list start afresh.
 */
#include "articles/VareDatamodule.h"
#include "articles/frmBeholdninger.h"
#include "articles/frmRabattmatrise.h"
#include "articles/frmVare.h"
#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "ordretestcontext.h"
#include "programvert.h"
#include "platform/data/query.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QTest>

namespace {

// Order 1 has a single line, on OLJEFILTER, because the order window test expects that article
// from it. The settings row is inserted only into an empty table and then updated, so the values
// hold either way. in_is_master = 0 is what the last test relies on.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Testverkstedet AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_adm_passord = null, in_is_master = 0;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3),
  (900, 'Kontantkunde', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into kundegruppe (kg_id, kg_navn) values (4, 'Flåte') on conflict do nothing;
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet, va_aktiv) values
  ('OLJEFILTER', 'OLJEFILTER W712', 5, 1, 'STK', 1);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sql_login) values (7, 'Kari', session_user);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'EK12345');
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_linjenr)
  values (11, 1, 'OLJEFILTER', 1, 100, 5000);
)";

} // namespace

// The stock dialog and the discount matrix as the running program reaches them: the
// windows that offer the stock dialog get it from the main window.
class tst_LagerVindu : public QObject, private testsupport::ProgramIHovedvindu
{
    Q_OBJECT
    QStringList opened; // "article/module" of every stock dialog shown

    QAction *act(const char *n) { return main->action(QString::fromLatin1(n)); }

private Q_SLOTS:
    void initTestCase()
    {
        startProgram(kShop, 1280, 860);
    }
    void cleanupTestCase()
    {
        // An edit still open in the order table is dropped first, so that shutdown does not meet a
        // pending change.
        if (mods.om->tblOrdre->isActive() && mods.om->tblOrdre->isEditing())
            mods.om->tblOrdre->cancel();
        stopProgram();
    }
    void init()
    {
        prompt->clear();
        opened.clear();
        // Registered anew before each test, since the prompt has just been cleared. The returned
        // Rejected becomes the dialog's answer. The cast relies on the name alone, so only a
        // TfrmBeholdninger may come under it.
        prompt->onDialog(QStringLiteral("frmBeholdninger"), [this](QDialog &d) {
            auto &b = static_cast<TfrmBeholdninger &>(d);
            opened << b.sVa_id + QLatin1Char('/') + QString::number(b.iFraModul);
            return int(QDialog::Rejected);
        });
    }

    void fromTheArticleWindow()
    {
        act("actiVare")->trigger();
        QVERIFY(frmVare);
        QVERIFY(VareDatamodule->LocateVare(QStringLiteral("OLJEFILTER")));
        auto *item = frmVare->findChild<QAction *>(QStringLiteral("pmiVisBeholdningerAndre"));
        QVERIFY(item);
        // Called directly, so that the check below does not depend on when the window system
        // activates the window.
        frmVare->FormActivate();
        QVERIFY(item->isEnabled());
        item->trigger();
        // The part after the slash tells the callers apart: 2 from the article window, 0 from the
        // order window.
        QCOMPARE(opened, QStringList{"OLJEFILTER/2"});
    }

    void fromTheOrderWindow()
    {
        act("actiOrdre")->trigger();
        QVERIFY(frmOrdre);
        QVERIFY(mods.om->LocateOrder(QStringLiteral("OR_ID"), 1));
        // The article comes from the current order line, so an order without lines would give the
        // dialog nothing to show.
        QVERIFY(mods.om->qryOrdrelinje->isActive() && !mods.om->qryOrdrelinje->isEmpty());
        auto *item = frmOrdre->findChild<QAction *>(QStringLiteral("miVisBeholdninger"));
        QVERIFY(item);
        item->trigger();
        // "Bestill int." of a centrally managed shop opens the same.
        auto *knapp = frmOrdre->findChild<QAbstractButton *>(QStringLiteral("btnBestillInternt"));
        QVERIFY(knapp);
        knapp->click();
        QCOMPARE(opened, (QStringList{"OLJEFILTER/0", "OLJEFILTER/0"}));
    }

    void oneMatrixWindow()
    {
        QVERIFY(act("actiRabattmatrise")->isEnabled());
        act("actiRabattmatrise")->trigger();
        // Kept for comparison after the order window has been in front: the second trigger must
        // bring back this same window, with the count still 1, and not create another.
        TfrmRabattmatrise *w = frmRabattmatrise;
        QVERIFY(w);
        QCOMPARE(TfrmRabattmatrise::RabattMatriseCount, 1);
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(w));
        QVERIFY(w->Matrise().vgNavn.contains(QStringLiteral("Deler")));
        act("actiOrdre")->trigger();
        act("actiRabattmatrise")->trigger();
        QCOMPARE(frmRabattmatrise, w);
        QCOMPARE(TfrmRabattmatrise::RabattMatriseCount, 1);
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(w));
    }

    // Only the chain's master database keeps central agreements.
    void centralAgreementsOnlyInTheMaster()
    {
        QVERIFY(!Driftsmodus().IsMasterDatabase);
        QVERIFY(!act("dxBarButton3")->isVisible());
        // Triggering the hidden action must not bring up a message either.
        act("dxBarButton3")->trigger();
        QVERIFY(prompt->texts().isEmpty());
    }
};

QTEST_MAIN(tst_LagerVindu)
#include "tst_lagervindu.moc"
