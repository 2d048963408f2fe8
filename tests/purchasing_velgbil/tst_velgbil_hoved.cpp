#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "ordretestcontext.h"
#include "platform/data/memorytable.h"
#include "purchasing/frmVelgRomnes.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3), (900, 'Kontant', 3);
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('VOLVO', 10);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn) values ('TG1', 10, 'V70');
insert into motorvogndb.motorvogn (mv_regnr, mv_tg_id, mv_regaar) values ('AB12345', 'TG1', 2005),
  ('CD12345', 'TG1', 2006);
insert into ordre (or_id, or_ku_id, or_bileier_id, or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato,
  or_status, or_mvasats, or_mvaberegnes, or_bilregnr) values
  (1, 500, 500, 3, 2, 100, '2026-01-02', 2, 25, 1, 'AB12345');
)");

} // namespace

// The catalogue window from the main window: the navigation bar, a new order, and the
// order window's number taken over.
class tst_VelgBilHoved : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::OrdreTestModuler mods;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<testsupport::RecordingLauncher> launcher;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        launcher = std::make_unique<testsupport::RecordingLauncher>();
        mods.open(kShop);
        main = testsupport::startOrdreHovedvindu();
        Formater().RegnrLengde = 7;
    }
    void cleanupTestCase()
    {
        delete frmVelgRomnes;
        testsupport::stopOrdreHovedvindu(main, *mods.om);
        mods.close();
        prompt.reset();
    }

    void navigationBarDocksTheWindow()
    {
        QAction *a = main->ui->dxbVelgBil->defaultAction();
        QVERIFY(a);
        QCOMPARE(a->objectName(), T("actiVelgRomes"));
        QVERIFY(a->isEnabled());
        main->ui->dxbVelgBil->click();
        QVERIFY(frmVelgRomnes);
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgRomnes));
        QVERIFY(frmVelgRomnes->isVisible());
        QTRY_VERIFY(frmVelgRomnes->cbRegnr()->hasFocus() ||
                    frmVelgRomnes->cbRegnr()->lineEdit()->hasFocus());
        // Typing looks the vehicle up.
        QTest::keyClicks(frmVelgRomnes->cbRegnr()->lineEdit(), T("ab12345"));
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("AB12345"));
        QCOMPARE(frmVelgRomnes->cbRegnrTag, 500);
        QCOMPARE(frmVelgRomnes->edKunde()->text(), T("Ola Nordmann"));
    }

    void newOrderDocksTheWindow()
    {
        main->action(T("actiOrdre"))->trigger();
        QVERIFY(frmOrdre);
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmOrdre));
        QAction *ny = main->action(T("actiNewOrder"));
        QCOMPARE(ny->shortcut(), QKeySequence(T("Ctrl+F2")));
        ny->trigger();
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgRomnes));
        QTRY_VERIFY(frmVelgRomnes->cbRegnr()->hasFocus() ||
                    frmVelgRomnes->cbRegnr()->lineEdit()->hasFocus());
    }

    void orderNumberIsTakenOver()
    {
        main->action(T("actiOrdre"))->trigger();
        mods.om->tblOrdre->cancel();
        QVERIFY(mods.om->LocateOrder(T("OR_ID"), 1));
        QApplication::processEvents();
        auto *ref = frmOrdre->findChild<QComboBox *>(T("dbedKundensRef"));
        QCOMPARE(ref->currentText(), T("AB12345"));
        frmVelgRomnes->NewSearch();
        main->action(T("actiVelgRomes"))->trigger();
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("AB12345"));
        QVERIFY(prompt->texts().isEmpty());

        // Another car with chosen items: the order's customer panel is there, so the
        // selection starts afresh on the order's number.
        frmVelgRomnes->cbRegnr()->setEditText(T("CD12345"));
        frmVelgRomnes->dxmemSelected->append();
        frmVelgRomnes->dxmemSelected->post();
        main->action(T("actiOrdre"))->trigger();
        main->action(T("actiVelgRomes"))->trigger();
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("AB12345"));
        QVERIFY(frmVelgRomnes->dxmemSelected->isEmpty());
        QVERIFY(prompt->texts().isEmpty());
        // From another window nothing is taken over.
        frmVelgRomnes->cbRegnr()->setEditText(T("CD12345"));
        main->action(T("actiVelgRomes"))->trigger();
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("CD12345"));
    }
};

QTEST_MAIN(tst_VelgBilHoved)
#include "tst_velgbil_hoved.moc"
