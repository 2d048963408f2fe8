/*
 * Drives the real main window and its catalogue window through Qt Test, with a database of fixture
 * rows, a fake HTTPS gateway and scripted answers to prompts. A registration number typed in the
 * catalogue fetches parts and job times from the gateway; picked rows gather in dxmemSelected and
 * are then transferred to an order. The tests share one set of windows, tables and prompt, and Qt
 * Test runs the slots in declaration order, so later tests build on the window and orders that
 * earlier ones leave behind. Checks read the window's widgets and tables, the prompt texts and the
 * database.
 */
#include "foundation/Driftsmodus.h"
#include "httpsfake.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "platform/widgets/groupedgrid.h"
#include "testca.h"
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
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Decodes literals as UTF-8, so Norwegian letters such as the å in "på" compare equal to the text
// shown in the windows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The shared workshop rows come first, then the rows these tests count on. Expected sums rest on
// the prices 100, 50 and 600, the material rate of 10 and 25 % VAT, so changing one of them
// changes the figures asserted below. Only AB12345 has an order here; CD12345 serves as a second
// car without one.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3), (900, 'Kontant', 3);
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('VOLVO', 10);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn) values ('TG1', 10, 'V70');
insert into motorvogndb.motorvogn (mv_regnr, mv_tg_id, mv_regaar) values ('AB12345', 'TG1', 2005),
  ('CD12345', 'TG1', 2006);
insert into ordre (or_id, or_ku_id, or_bileier_id, or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato,
  or_status, or_mvasats, or_mvaberegnes, or_bilregnr) values
  (1, 500, 500, 3, 2, 100, '2026-01-02', 2, 25, 1, 'AB12345');
insert into varegruppe (vg_id, vg_navn) values (1, 'Deler') on conflict do nothing;
insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_enhet) values
  ('1234567', 'Bremseskive', 1, 100, 'Stk'), ('SKI1', 'Viskerblad', 1, 50, 'Stk'),
  ('ARBT', 'Arbeid', 1, 600, 'Timer'), ('NULLPRIS', 'Uten pris', 1, 0, 'Stk');
insert into monteringsvare (mo_va_id, mo_nr) values ('ARBT', 1);
update innstill set in_materialsats = 10;
)");

// The gateway's parts of the car: two registered parts, one without a price, one
// that the register lacks but the catalogue lists (EKS), one in another group.
QByteArray deletekst()
{
    // Builds one semicolon-separated line of 23 fields, ended by CR LF. The unused positions stay
    // empty so that the filled ones keep their index.
    const auto linje = [](const char *gruppe, const char *nr) {
        QStringList f;
        for (int i = 0; i < 23; ++i)
            f << QString();
        // Counted from zero, field 1 carries the group, 3 the name and 6 the article number.
        f[1] = QString::fromUtf8(gruppe);
        f[3] = QStringLiteral("Del ") + QString::fromUtf8(nr);
        f[6] = QString::fromUtf8(nr);
        return f.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    // "1234-567" has a hyphen that the register's va_id 1234567 lacks; the tests later find the
    // part as 1234567, so the match must ignore the hyphen. The four lines fall in three groups.
    return (linje("bremsesystem", "1234-567") + linje("bremsesystem", "NULLPRIS") +
            linje("filter", "EKS1") + linje("belysning", "SKI1"))
        .toUtf8();
}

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
    std::unique_ptr<testsupport::HttpsFake> gateway;

    // Focuses the catalogue row of a page whose field has the value.
    static bool velgRad(platform::GroupedGrid *g, const QString &felt, const QString &verdi)
    {
        // Searching moves the grid's current row as it goes. On a match the row stays current,
        // which is what a following click on btnVelg acts on; without a match the last key tried
        // remains current. Values are compared as text.
        for (const QVariant &k : g->keys()) {
            g->selectKey(k);
            if (g->currentValues().value(felt).toString() == verdi)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment and the scripted prompt are in place before the database is opened and
        // the windows start.
        env = std::make_unique<testsupport::TestEnvironment>();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        launcher = std::make_unique<testsupport::RecordingLauncher>();
        mods.open(kShop);
        // The HTTP client reads its CA file from this registry value. Without it, the certificate
        // of the fake gateway would not be accepted.
        platform::Registry().writeString(
            QString::fromLatin1(platform::net::HttpClient::CaFileKey),
            QString::fromLatin1(platform::net::HttpClient::CaFileName),
            testsupport::TestCa::trusted().caFile());
        gateway = std::make_unique<testsupport::HttpsFake>();
        gateway->answer("GET", T("/getregnr.asp"),
                        testsupport::FakeResponse::text(200, deletekst(), "text/plain"));
        gateway->answer("GET", T("/gettecdocnr.asp"),
                        testsupport::FakeResponse::text(200, "", "text/plain"));
        // One job line, with the time 1,26 written with a decimal comma and the text "skiver
        // foran", by which the tests find the row.
        gateway->answer("GET", T("/getarbtiderregnr_redir.asp"),
                        testsupport::FakeResponse::text(
                            200, "x;y;v70;1,26;12;3;7;BREMSER;Skiver;skiver foran;Alt;Jobb\r\n",
                            "text/plain"));
        // The gateway's address is known only once it runs, so it is written to the settings row
        // here. LesInnstill must come afterwards to load it, and both come before the main window
        // starts.
        mods.db.connection().exec(T("update innstill set in_tecdoc_url = :u"),
                                  {{T("u"), gateway->url(T("/"))}});
        mods.dm->LesInnstill();
        main = testsupport::startOrdreHovedvindu();
        // Both registration numbers in the fixture have seven characters, and the tests type them
        // without a closing Enter.
        Formater().RegnrLengde = 7;
    }
    void cleanupTestCase()
    {
        // The catalogue window goes first, while the main window and data modules it works with
        // still exist. The prompt goes last, so it is still there during the shutdown.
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
        // Focus arrives through the event loop, so the check polls. An editable combo box may
        // report it on itself or on its line edit; either is accepted.
        QTRY_VERIFY(frmVelgRomnes->cbRegnr()->hasFocus() ||
                    frmVelgRomnes->cbRegnr()->lineEdit()->hasFocus());
        // Typing looks the vehicle up.
        QTest::keyClicks(frmVelgRomnes->cbRegnr()->lineEdit(), T("ab12345"));
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("AB12345"));
        // 500 is the ku_id of Ola Nordmann, the customer on order 1, which is the link from this
        // car to a name.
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
        // Triggering the new order action makes the catalogue the active window, not the order
        // form. The order begun here is cancelled by the next test.
        ny->trigger();
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgRomnes));
        QTRY_VERIFY(frmVelgRomnes->cbRegnr()->hasFocus() ||
                    frmVelgRomnes->cbRegnr()->lineEdit()->hasFocus());
    }

    void orderNumberIsTakenOver()
    {
        main->action(T("actiOrdre"))->trigger();
        // Drops the order begun by the previous test, so that the table can move to order 1.
        mods.om->tblOrdre->cancel();
        QVERIFY(mods.om->LocateOrder(T("OR_ID"), 1));
        QApplication::processEvents();
        auto *ref = frmOrdre->findChild<QComboBox *>(T("dbedKundensRef"));
        QCOMPARE(ref->currentText(), T("AB12345"));
        // Empties the number first; AB12345 found after the switch must then have come from the
        // order window and not from earlier typing.
        frmVelgRomnes->NewSearch();
        main->action(T("actiVelgRomes"))->trigger();
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("AB12345"));
            QVERIFY(prompt->texts().isEmpty());

        // Another car with chosen items: the order's customer panel is there, so the
        // selection starts afresh on the order's number.
        frmVelgRomnes->cbRegnr()->setEditText(T("CD12345"));
        // A blank row is enough to count as a selection.
        frmVelgRomnes->dxmemSelected->append();
        frmVelgRomnes->dxmemSelected->post();
        main->action(T("actiOrdre"))->trigger();
        main->action(T("actiVelgRomes"))->trigger();
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("AB12345"));
        QVERIFY(frmVelgRomnes->dxmemSelected->isEmpty());
        QVERIFY(prompt->texts().isEmpty());
        // From another window nothing is taken over.
        frmVelgRomnes->cbRegnr()->setEditText(T("CD12345"));
        // The catalogue is already the active window here, so the action has no order window to
        // take a number from and CD12345 stays.
        main->action(T("actiVelgRomes"))->trigger();
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("CD12345"));
    }

    void pickedItemsGoToANewOrder();
    void transferToTheCurrentOrNamedOrder();
    void labourArticleIsNamedWhenMissing_data();
    void labourArticleIsNamedWhenMissing();
};

void tst_VelgBilHoved::pickedItemsGoToANewOrder()
{
    // Earlier texts are cleared because the checks below count prompts from zero.
    prompt->clear();
    mods.dm->bNewSearchEngineRomnes = true;
    // The old window is deleted after the flag is set, so the action opens a new one that starts
    // with the flag on. The reference is bound only after that.
    delete frmVelgRomnes;
    main->action(T("actiVelgRomes"))->trigger();
    TfrmVelgRomnes &w = *frmVelgRomnes;
    w.NewSearch();
    QTest::keyClicks(w.cbRegnr()->lineEdit(), T("ab12345"));
    QCOMPARE(w.edKunde()->text(), T("Ola Nordmann"));
    // The parts page lists what the register sells, and the catalogue's own numbers.
    QVERIFY(w.pgcTecdoc()->isTabVisible(TfrmVelgRomnes::tsRomnesDeler));
    w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsRomnesDeler);
    // Four lines came from the gateway, but NULLPRIS with its price of 0 is left out. That leaves
    // 1234567, EKS1 and SKI1.
    QCOMPARE(w.memDeler->recordCount(), 3);
    QCOMPARE(w.dbgDeler()->rowsLoaded(), 3);
    // Typed in lower case, the number reaches the gateway in capitals.
    QCOMPARE(gateway->requests.last().query.queryItemValue(T("regnr")), T("AB12345"));
    // A group button shows its group alone; "ALLE DELER" all again.
    w.findChild<QToolButton *>(T("btnGruppe2"))->click();
    // With NULLPRIS gone, each of the three groups has a single part, so one row remains.
    QCOMPARE(w.dbgDeler()->rowsLoaded(), 1);
    w.findChild<QToolButton *>(T("btnAlleDeler"))->click();
    QCOMPARE(w.dbgDeler()->rowsLoaded(), 3);

    // One part three times, a wiper pair, and an unregistered number refused.
    auto *velg = w.findChild<QPushButton *>(T("btnVelg"));
    QVERIFY(velgRad(w.dbgDeler(), T("de_varenr"), T("1234567")));
    QVERIFY(velg->isEnabled());
    // Picking the same part again raises Antall on its row instead of adding a row: three clicks
    // give one row with 3 pieces at 100, a Pakkepris of 300.
    for (int i = 0; i < 3; ++i)
        velg->click();
    QVERIFY(velgRad(w.dbgDeler(), T("de_varenr"), T("SKI1")));
    velg->click();
    velg->click();
    QVERIFY(velgRad(w.dbgDeler(), T("de_varenr"), T("EKS1")));
    velg->click();
    // The five accepted clicks raise no prompt; the single text comes from EKS1, which also leaves
    // no row behind.
    QCOMPARE(prompt->texts().size(), 1);
    QVERIFY(prompt->texts().last().startsWith(T("Denne varen finnes ikke i varearkivet ditt!")));
    QCOMPARE(w.dxmemSelected->recordCount(), 2);
    QVERIFY(w.dxmemSelected->locate(T("va_id"), T("1234567")));
    QCOMPARE(w.dxmemSelected->fieldByName(T("Antall")).asFloat(), 3.0);
    QCOMPARE(w.dxmemSelected->fieldByName(T("Pakkepris")).asFloat(), 300.0);
    QVERIFY(w.dxmemSelected->locate(T("va_id"), T("SKI1")));
    QCOMPARE(w.dxmemSelected->fieldByName(T("Antall")).asFloat(), 2.0);

    // A job of 1.26 hours at 600 an hour: 1.3 hours, 780, and 10 % material.
    w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsArbeidstider);
    QCOMPARE(w.memArbTider->recordCount(), 1);
    QVERIFY(velgRad(w.dbgArbTider(), T("arb_itemcattext"), T("skiver foran")));
    velg->click();
    QVERIFY(w.dxmemSelected->locate(T("va_id"), T("ARBT")));
    QCOMPARE(w.dxmemSelected->fieldByName(T("va_navn")).asString(), T("Skifte skiver foran"));
    // 1.26 hours is rounded to 1.3, and 1.3 x 600 = 780. Ten per cent of that is 78. Pakkepris
    // stays 0 for a job, which keeps labour out of the parts sum.
    QCOMPARE(w.dxmemSelected->fieldByName(T("Monteringspris")).asFloat(), 780.0);
    QCOMPARE(w.dxmemSelected->fieldByName(T("Materiellpris")).asFloat(), 78.0);
    QCOMPARE(w.dxmemSelected->fieldByName(T("Pakkepris")).asFloat(), 0.0);
    // The sums with 25 % VAT in whole kroner.
    QCOMPARE(w.findChild<QLabel *>(T("lSumDeler"))->text(), T("500"));
    QCOMPARE(w.findChild<QLabel *>(T("lSumJobb"))->text(), T("975"));
    QCOMPARE(w.findChild<QLabel *>(T("lVerkstedmateriell"))->text(), T("98"));
    QCOMPARE(w.findChild<QLabel *>(T("lSumTotal"))->text(), T("1573"));

    // "Fjern" takes the current row away.
    w.dxmemSelected->locate(T("va_id"), T("SKI1"));
    w.findChild<QPushButton *>(T("btnFjern"))->click();
    QCOMPARE(w.dxmemSelected->recordCount(), 2);

    // The current order is the same car's: the clerk declines it; there are open
    // orders, and an empty answer makes a new order.
    mods.om->tblOrdre->cancel();
    QVERIFY(mods.om->LocateOrder(T("OR_ID"), 1));
    prompt->clear();
    // Answers are queued before the click, since the prompts run inside it. No goes to the
    // question about the current order, the empty text to the input box that follows.
    prompt->answer(platform::Button::No);
    prompt->answerInput(QString());
    w.findChild<QPushButton *>(T("bbtnLeggTilOrdre"))->click();
    QCOMPARE(prompt->texts().size(), 2);
    QVERIFY(prompt->texts()[0].startsWith(T("Vil du legge til valgte varer på gjeldende ordre ")));
    QVERIFY(prompt->texts()[1].startsWith(T("Det er åpne ordre(r) mot AB12345. ")));
    QVERIFY(w.dxmemSelected->isEmpty());
    QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmOrdre));
    // After the transfer the order table stands on the new order, so its id is read from there.
    const int orId = mods.om->tblOrdre->fieldByName(T("OR_ID")).asInteger();
    QVERIFY(orId != 1);
    QCOMPARE(mods.om->tblOrdre->fieldByName(T("OR_BILREGNR")).asString(), T("AB12345"));
    QCOMPARE(mods.om->tblOrdre->fieldByName(T("OR_KU_ID")).asInteger(), 500);
    platform::Query &l = *mods.om->qryOrdrelinje;
    QCOMPARE(l.recordCount(), 2);
    QVERIFY(l.locate(T("OL_VA_ID"), T("1234567")));
    QCOMPARE(l.fieldByName(T("OL_LEVERT")).asFloat(), 3.0);
    QCOMPARE(l.fieldByName(T("OL_BESTILT")).asFloat(), 3.0);
    QCOMPARE(l.fieldByName(T("OL_PRIS")).asFloat(), 100.0);
    QVERIFY(l.locate(T("OL_VA_ID"), T("ARBT")));
    // The line gets the rounded time as its quantity and the hourly price as its price: 1.3 x 600
    // gives the same 780 as in the selection.
    QCOMPARE(l.fieldByName(T("OL_LEVERT")).asFloat(), 1.3);
    QCOMPARE(l.fieldByName(T("OL_NAVN")).asString(), T("Skifte skiver foran"));
    QCOMPARE(l.fieldByName(T("OL_PRIS")).asFloat(), 600.0);
}

void tst_VelgBilHoved::transferToTheCurrentOrNamedOrder()
{
    // Uses the window left open by the previous test, whose transfer emptied the selection. The
    // count of 2 in the helper below depends on that empty start.
    TfrmVelgRomnes &w = *frmVelgRomnes;
    auto *leggTil = w.findChild<QPushButton *>(T("bbtnLeggTilOrdre"));
    const auto velgDelOgJobb = [&] {
        main->action(T("actiVelgRomes"))->trigger();
        // Switching windows may already have brought the number over from the order, so it is read
        // after the action, and typed only when it differs.
        if (w.cbRegnr()->currentText() != T("AB12345")) {
            w.NewSearch();
            QTest::keyClicks(w.cbRegnr()->lineEdit(), T("ab12345"));
        }
        w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsRomnesDeler);
        QVERIFY(velgRad(w.dbgDeler(), T("de_varenr"), T("1234567")));
        w.actiSelectExecute();
        w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsArbeidstider);
        QVERIFY(velgRad(w.dbgArbTider(), T("arb_itemcattext"), T("skiver foran")));
        w.actiSelectExecute();
        QCOMPARE(w.dxmemSelected->recordCount(), 2);
    };
    // Counts in the database itself, so the result does not depend on what the open order line
    // query has loaded.
    const auto linjer = [&](int orId, const char *va) {
        return mods.db.connection()
            .scalar(T("select count(*) from ordrelinje where ol_or_id = :o and ol_va_id = :v"),
                    {{T("o"), orId}, {T("v"), T(va)}})
            .toInt();
    };

    // The current order of the car, taken: its lines get the part and the job.
    mods.db.connection().exec(
        T("insert into ansatt (an_id, an_navn) values (7, 'Kari') on conflict do nothing; "
          "update ordre set or_ordrenummer = 1001, or_an_id = 7 where or_id = 1"));
    velgDelOgJobb();
    mods.om->tblOrdre->cancel();
    QVERIFY(mods.om->LocateOrder(T("OR_ID"), 1));
    prompt->clear();
    prompt->answer(platform::Button::Yes);
    leggTil->click();
    QCOMPARE(prompt->texts().size(), 1);
    QCOMPARE(prompt->texts()[0],
             T("Vil du legge til valgte varer på gjeldende ordre 1001, AB12345, Ola Nordmann?"));
    QCOMPARE(mods.om->tblOrdre->fieldByName(T("OR_ID")).asInteger(), 1);
    QCOMPARE(linjer(1, "1234567"), 1);
    QCOMPARE(linjer(1, "ARBT"), 1);

    // Again: the part is on the order already and named in the notice; the job comes
    // every time.
    velgDelOgJobb();
    prompt->clear();
    prompt->answer(platform::Button::Yes);
    leggTil->click();
    QCOMPARE(prompt->texts().size(), 2);
    QCOMPARE(prompt->texts()[1],
             T("Disse varene finnes allerede på ordren og ble ikke lagt til: 1234567"));
    // The part is still on one line, while ARBT has gone from one to two: the duplicate check
    // applies to the part and not to the job.
    QCOMPARE(linjer(1, "1234567"), 1);
    QCOMPARE(linjer(1, "ARBT"), 2);
    QVERIFY(w.dxmemSelected->isEmpty());

    // An order number that is not among them ends the transfer; the list stays.
    velgDelOgJobb();
    prompt->clear();
    prompt->answer(platform::Button::No);
    // Three texts are expected: the declined question, the input box and the refusal.
    prompt->answerInput(T("999999"));
    leggTil->click();
    QCOMPARE(prompt->texts().size(), 3);
    QCOMPARE(prompt->texts()[2], T("Ugyldig ordrenummer. Overføring avbrytes!"));
    QCOMPARE(w.dxmemSelected->recordCount(), 2);
    // Cancelling the input box ends it silently.
    prompt->clear();
    prompt->answer(platform::Button::No);
    // The false marks the box as cancelled. An empty text that is accepted makes a new order, as
    // in the previous test, so the two must be told apart. The selection kept from the refused
    // number is used again here.
    prompt->answerInput(QString(), false);
    leggTil->click();
    QCOMPARE(prompt->texts().size(), 2);
    QCOMPARE(w.dxmemSelected->recordCount(), 2);

    // Nothing chosen: the question, and No ends it.
    w.TomValgte();
    prompt->clear();
    prompt->answer(platform::Button::No);
    leggTil->click();
    QCOMPARE(prompt->texts(),
             QStringList{T("Du har ikke valgt noe. Vil du likevel gå over i ordrevinduet ?")});
}

void tst_VelgBilHoved::labourArticleIsNamedWhenMissing_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("varenr");
    // The cases differ in which button ends the dialog and in whether the number exists. The
    // second enters a valid number and still cancels, showing that the text alone saves nothing.
    QTest::newRow("existing article, OK") << true << T("ARBT");
    QTest::newRow("Avbryt") << false << T("ARBT");
    QTest::newRow("unknown number, then Avbryt") << false << T("FINNESIKKE");
}
void tst_VelgBilHoved::labourArticleIsNamedWhenMissing()
{
    QFETCH(bool, ok);
    QFETCH(QString, varenr);
    platform::Connection &c = mods.db.connection();
    // Without a row here no labour article is set, so picking a job has to ask for one.
    c.exec(T("delete from monteringsvare"));
    TfrmVelgRomnes &w = *frmVelgRomnes;
    main->action(T("actiVelgRomes"))->trigger();
    w.TomValgte();
    int vist = 0;
    prompt->clear();
    // The handler runs during actiSelectExecute below and captures locals by reference, which is
    // why it is replaced before the function ends.
    prompt->onDialog(T("frmVelgMonteringsVare"), [&](QDialog &d) {
        ++vist;
        d.findChild<QLineEdit *>(T("dbedMO_VA_ID"))->setText(varenr);
        // OK with an unknown number must give a message and no saved article; the cancel button is
        // then clicked to end the dialog.
        if (varenr == T("FINNESIKKE"))
            d.findChild<QPushButton *>(T("btnOK"))->click();
        if (ok)
            d.findChild<QPushButton *>(T("btnOK"))->click();
        else
            d.findChild<QPushButton *>(T("btnAvbryt"))->click();
        return d.result();
    });
    w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsArbeidstider);
    QVERIFY(velgRad(w.dbgArbTider(), T("arb_itemcattext"), T("skiver foran")));
    w.actiSelectExecute();
    QVERIFY(vist >= 1);
    // Found by time because va_id is empty when the dialog was cancelled. The selection keeps the
    // unrounded 1.26; only the price uses 1.3.
    QVERIFY(w.dxmemSelected->locate(T("Monteringstid"), 1.26));
    if (ok) {
        // One aggregated string checks several things at once: a second row or another mo_nr would
        // change "ARBT:1".
        QCOMPARE(c.scalar(T("select string_agg(mo_va_id || ':' || mo_nr, ',') from monteringsvare"))
                     .toString(),
                 T("ARBT:1"));
        QCOMPARE(w.dxmemSelected->fieldByName(T("va_id")).asString(), T("ARBT"));
        QCOMPARE(w.dxmemSelected->fieldByName(T("Monteringspris")).asFloat(), 780.0);
    } else {
        // Cancelling saves no article, yet the job is still in the selection, with an empty number
        // and a price of 0.
        QCOMPARE(c.scalar(T("select count(*) from monteringsvare")).toInt(), 0);
        QCOMPARE(w.dxmemSelected->fieldByName(T("va_id")).asString(), QString());
        QCOMPARE(w.dxmemSelected->fieldByName(T("Monteringspris")).asFloat(), 0.0);
    }
    if (varenr == T("FINNESIKKE"))
        QVERIFY(prompt->texts().contains(
            T("Varenummeret finnes ikke i vareregisteret. Velg en vare som finnes.")));
    // Replaces the handler that refers to this function's locals; a later dialog is simply
    // rejected.
    prompt->onDialog(T("frmVelgMonteringsVare"), [](QDialog &) { return int(QDialog::Rejected); });
    w.TomValgte();
    // Restores the labour article from the fixture, so what runs next finds ARBT as number 1
    // again.
    c.exec(T("delete from monteringsvare; insert into monteringsvare (mo_va_id, mo_nr) values ('ARBT', 1)"));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_VelgBilHoved)
#include "tst_velgbil_hoved.moc"
