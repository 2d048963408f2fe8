/*
 * Drives the header part of the order window with simulated keys, clicks and right clicks, and
 * checks what the clerk would see and what ends up in the order. Each test body builds a Fixture,
 * which loads the seeded shop and starts the main window; vindu() then opens the order window and
 * swaps in services that only record their calls. Results are read from the widgets, the order
 * dataset, the database, or the recorded calls, questions and opened addresses. Answers and dialog
 * handlers have to be registered before the action that raises the question, because the action
 * does not return until it is answered.
 */
#include "tyres/frmDekkhotell.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/StartupRoutine.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmMotorvogn.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdreHodeKontroller.h"
#include "orders/frmOrdrekunde.h"
#include "ordretestcontext.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "quiethost.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmOrdre.h"
#include "ui_frmStemplingNy.h"
#include "workshop/frmStemplingNy.h"
#include "foundation/Driftsmodus.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include "ui_frmAvtale.h"
#include "workshop/frmAvtale.h"

#include <QTreeWidget>
#include <QUrlQuery>

using platform::DatasetState;

namespace {

// Decodes a literal as UTF-8. It is needed wherever a text holds letters such as ø or Å, since
// QLatin1String would turn each of them into two wrong characters.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Customers 500 and 501 own their cars, 502 is a leasing firm (no owner), 900 is the
// cash customer. AB12345 has a note, a chassis number and an open tyre-hotel agreement
// stored at R2; EF11111's latest owner-customer order is Kari's.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_ikke_bileier) values
  (500, 'Ola Nordmann', 3, 0), (501, 'Kari O''Brien', 3, 0), (502, 'Leasing AS', 3, 1),
  (900, 'Kontantkunde', 3, 0);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet, va_aktiv) values
  ('OLJE5W30', 'MOTOROLJE 5W-30 1L', 5, 1, 'STK', 1), ('OLJEFILTER', 'OLJEFILTER W712', 5, 1, 'STK', 1);
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet) values (7, 'Kari', 0), (8, 'Per', 1), (9, 'Åse', 0);
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('Volvo', 10), ('Toyota', 20);
insert into motorvogngrp (mg_id, mg_navn) values (101, 'PERSONBIL') on conflict do nothing;
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_typenavn,
  tg_mg_id, tg_motoreffekt, tg_slagvolum, tg_stddekkforan, tg_stddekkbak, tg_tillatttotalvekt)
  values ('TG1', 10, 'V70', 'SW', 101, 11000, '2435', '205/55R16', '205/55R16', 2100),
         ('TG2', 20, 'Corolla', 'E12', 101, 8100, '1598', '195/65R15', '195/65R15', 1650);
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_tg_id, mv_reg1gang, mv_regaar)
  values ('AB12345', 'YV1SW58D00W123456', 'TG1', 20080315, 0),
         ('EF11111', 'JTDBR32E30012345', 'TG2', 20120601, 2012),
         ('GH22222', null, 'TG2', 20150101, 2015);
insert into motorvogn_tillegg (mot_regnr, mot_info) values ('AB12345', 'Kunden vil ha gamle deler');
insert into dekkhotellokasjon (dhl_id) values ('R1'), ('R2') on conflict do nothing;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_an_id, or_internfaktura, or_autoarbeid) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'AB12345', 7, 0, 0),
  (2, 1002, 501, 501, 3, 2, 100, '2026-12-10 10:00', 2, 25, 1, 0, 'EF11111', 7, 0, 0),
  (3, 1003, 500, 500, 3, 2, 100, '2026-12-15 11:00', 2, 25, 1, 0, null, 7, 0, 0),
  (4, 1004, 900, 900, 3, 2, 100, '2026-12-15 12:00', 2, 25, 1, 0, null, 7, 0, 0),
  (5, 1005, 500, 500, 3, 2, 100, '2026-12-15 13:00', 4, 25, 1, 0, 'GH22222', 7, 0, 0),
  (6, 1006, 500, 500, 3, 2, 100, '2026-12-01 08:00', 2, 25, 1, 0, 'GH22222', 7, 0, 0);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_enhet, ol_linjenr) values
  (100, 1, 'OLJE5W30', 'MOTOROLJE 5W-30 1L', 5, 129, 0, 62, 1, 'STK', 1000),
  (101, 1, 'OLJEFILTER', 'OLJEFILTER W712', 1, 189, 0, 71, 1, 'STK', 2000);
insert into dekkhotellavtale (dha_id, dha_regnr, dha_status, dha_ku_id, dha_dato)
  values (40, 'AB12345', 1, 500, '2026-04-01');
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dhl_id, dhr_av_ku_id, dhr_dato_inn)
  values (60, 40, 'R1', 100, '2025-10-01'), (61, 40, 'R2', 100, '2026-04-01');
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values
  (1, 7, 1, '2099-12-18 09:00', '2099-12-18 10:30'), (2, 7, 1, '2099-12-21 13:15', '2099-12-21 14:00'),
  (3, 9, 2, '2099-12-18 11:00', '2099-12-18 12:00');
)");

// The window's own services, with the vehicle register and the inspection date recorded.
class Tjenester : public TOrdreVinduTjenester
{
public:
    using TOrdreVinduTjenester::TOrdreVinduTjenester;
    // The calls in the order they were made, as a short word followed by the arguments. vindu()
    // empties it, so a test sees only what its own actions caused.
    QStringList kall;
    void LastNedOgOpprettMV(const QString &r, bool tving) override
    {
        // The suffix keeps a forced fetch apart from an ordinary one: "MV AB12345 tving" against
        // "MV AB12345". vehicleInformation() expects the forced form, and registrationTyped()
        // would fail on it.
        kall << QStringLiteral("MV ") + r + (tving ? QStringLiteral(" tving") : QString());
    }
    QString FinnPkk(const QString &r, bool &rod) override
    {
        kall << QStringLiteral("PKK ") + r;
        // One number is flagged and the others are not, so the tests get both colours of the
        // inspection label. The date is the same for all, which leaves the chassis suffix as the
        // only difference in the text.
        rod = r == QLatin1String("AB12345");
        return QStringLiteral("31.03.2027");
    }
    void BusPekNyKontroll(const QString &r) override { kall << QStringLiteral("BUSPek ") + r; }
    void VisAvtalebok(const QDate &d, int orId) override
    {
        // The first appointment of order 1 is recorded as "Avtalebok 18.12.2099 1": the date the
        // book is to show, then the order's id, not its order number.
        kall << QStringLiteral("Avtalebok %1 %2")
                    .arg(d.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(orId);
    }
};

} // namespace

// env is created once and outlives the Fixtures, which are local to the test functions. A test
// with data rows therefore builds and tears down its Fixture once per row, and nothing a row
// changes in the window carries over to the next.
class tst_OrdreVinduHode : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The prompt and the launcher are members, so they exist before the constructor body starts
    // the main window.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        std::unique_ptr<TfrmMain> main;
        // Not owned here: vindu() hands the object to the order window. It is null before vindu()
        // and must not be used once a test has replaced HodeTjenester, since that destroys the
        // recorder.
        Tjenester *tj = nullptr;
        // The extra SQL is appended to the seed, so it can change seeded rows, as
        // internalInvoice() does with order 1, or create tables a single row of test data needs.
        explicit Fixture(const QString &extraSql = QString())
        {
            // The data is loaded before the main window starts, so whatever the program reads
            // while starting already includes the extra SQL.
            open(kShop + extraSql);
            main = testsupport::startOrdreHovedvindu();
        }
        ~Fixture()
        {
            // The window is stopped while the data modules are still open, since the call is
            // handed *om; close() may only come after it.
            testsupport::stopOrdreHovedvindu(main, *om);
            close();
        }
        // Asks the database itself, unlike h(), and so shows whether a change has really been
        // stored.
        QVariant scalar(const QString &sql) { return db.connection().scalar(sql); }
        // The window on a stored order (or on its new one), with recorded services.
        TfrmOrdre &vindu(int orId = 0)
        {
            // Goes through the main window's own action, as a user would, and relies on it setting
            // the global frmOrdre. Without a window no test can go on, hence the abort instead of
            // an ordinary failure.
            main->action(QStringLiteral("actiOrdre"))->trigger();
            if (!frmOrdre)
                qFatal("no order window");
            auto eget = std::make_unique<Tjenester>(frmOrdre);
            // The raw pointer is taken before the move, because the unique_ptr is empty
            // afterwards.
            tj = eget.get();
            frmOrdre->HodeTjenester = std::move(eget);
            if (orId) {
                // The window comes up on a new order in Insert state. For a stored order that
                // insert is dropped first, so that moving to another record does not happen with
                // an unfinished order pending; with orId 0 the new order is kept.
                om->tblOrdre->cancel();
                if (!om->LocateOrder(QStringLiteral("OR_ID"), orId))
                    qFatal("no order %d", orId);
            }
            // Lets queued reactions to opening the window and changing record run now. Their calls
            // are then thrown away by the clear; in the opposite order they would turn up among
            // the calls of the test.
            QApplication::processEvents();
            tj->kall.clear();
            return *frmOrdre;
        }
        // Reads the current record of the order dataset, including values not stored yet.
        // ownerOffered() depends on that, as its order is still being inserted.
        QVariant h(const char *name)
        {
            return om->tblOrdre->fieldByName(QString::fromLatin1(name)).value();
        }
        // Types into the registration box as the clerk does.
        void skriv(TfrmOrdre &w, const QString &tekst)
        {
            // Everything is selected and deleted first, then the keys are sent one by one, so the
            // window reacts to every partial number on the way: A, AB, AB1 and so on up to
            // AB12345. An empty text only clears the box.
            QLineEdit *e = w.ui->dbedKundensRef->lineEdit();
            e->setFocus();
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, tekst);
        }
        // Opens a pop-up menu through a right click on the control; the menu shown.
        QMenu *hoyreklikk(QWidget *w, QMenu *menu)
        {
            // The event carries both the local and the global position, as a real right click
            // does. It is sent, not posted, so the control has handled it when sendEvent returns.
            // A menu that did not appear gives null, which the caller's QVERIFY(m) reports; the
            // caller also hides the menu.
            QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(4, 4),
                                 w->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(w, &ev);
            QApplication::processEvents();
            return menu->isVisible() ? menu : nullptr;
        }
    };

    // Looks items up by object name because some captions change with the order, such as the
    // search item that includes the number. Only the top level is searched; entries of a submenu
    // are reached through the item's menu().
    static QAction *punkt(QMenu *m, const char *name)
    {
        for (QAction *a : m->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to exist before the first Fixture; Qt Test runs this function once, ahead of all
        // tests.
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
    }
    // Qt Test calls this before each test function and each data row, so settings saved by one row
    // do not affect the next.
    void init() { env->clearSettings(); }

    // Typing the number: the lookups only at its full length; the tyre-hotel button
    // follows every text.
    void registrationTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        // "!!!" is expected for a vehicle with a note and "...." for one without, or for a number
        // that is not complete.
        QTest::addColumn<QString>("bilInfo");
        QTest::addColumn<bool>("bilInfoRed");
        QTest::addColumn<QString>("pkk"); // empty: as before
        QTest::addColumn<bool>("pkkRed");
        QTest::addColumn<bool>("dhEnabled");
        QTest::addColumn<bool>("dhRed");
        QTest::addColumn<QString>("lokasjon");
        // The bracket holds the last four characters of the chassis number: YV1SW58D00W123456
        // gives (3456), and JTDBR32E30012345 gives (2345) for EF11111. GH22222 has none, so its
        // bracket is dropped. The location is R2, the newer of the two reservations on agreement
        // 40, not the older R1.
        QTest::newRow("noted vehicle with a tyre-hotel agreement")
            << "AB12345" << QStringList{"MV AB12345", "PKK AB12345"} << "!!!" << true
            << "PKK: 31.03.2027 (3456)" << true << true << true << "R2";
        // Turning the letters into upper case changes the text a second time, and that must not
        // start a second lookup; the call list holds each lookup once.
        QTest::newRow("lower case is typed as upper case, looked up once")
            << "ab12345" << QStringList{"MV AB12345", "PKK AB12345"} << "!!!" << true
            << "PKK: 31.03.2027 (3456)" << true << true << true << "R2";
        QTest::newRow("vehicle without note or agreement")
            << "EF11111" << QStringList{"MV EF11111", "PKK EF11111"} << "...." << false
            << "PKK: 31.03.2027 (2345)" << false << true << false << "";
        QTest::newRow("no chassis number: no suffix")
            << "GH22222" << QStringList{"MV GH22222", "PKK GH22222"} << "...." << false
            << "PKK: 31.03.2027" << false << true << false << "";
        // Six characters instead of seven. The tyre-hotel button is enabled by any text at all,
        // but turns red and gets a location only when the number has an agreement.
        QTest::newRow("one short: no lookup, the tyre hotel still follows")
            << "AB1234" << QStringList{} << "...." << false << "" << false << true << false << "";
    }
    void registrationTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        QFETCH(QString, bilInfo);
        QFETCH(bool, bilInfoRed);
        QFETCH(QString, pkk);
        QFETCH(bool, pkkRed);
        QFETCH(bool, dhEnabled);
        QFETCH(bool, dhRed);
        QFETCH(QString, lokasjon);
        Fixture fx;
        // Order 3 has a customer but no number, so the box starts empty and no question about the
        // owner can come up.
        TfrmOrdre &w = fx.vindu(3);
        // Read before typing, as the row with the short number expects this very text to remain.
        const QString pkkFoer = w.ui->lNestePKK->text();
        fx.skriv(w, typed);
        QCOMPARE(w.ui->dbedKundensRef->currentText(), typed.toUpper());
        // Only the two register lookups are compared, in their order: first the vehicle, then the
        // inspection date. Other services may be called without failing the test. The underscore
        // is there because register is a reserved word.
        QStringList register_;
        for (const QString &k : fx.tj->kall)
            if (k.startsWith(QLatin1String("MV ")) || k.startsWith(QLatin1String("PKK ")))
                register_ << k;
        QCOMPARE(register_, calls);
        QCOMPARE(w.ui->sbBilInfo->text(), bilInfo);
        QCOMPARE(w.ui->sbBilInfo->styleSheet().contains(QLatin1String("background-color: red")),
                 bilInfoRed);
        // A short number leaves the inspection label as it was.
        QCOMPARE(w.ui->lNestePKK->text(), pkk.isEmpty() ? pkkFoer : pkk);
        // The colour belongs to a finished lookup, so it is not checked in the row that makes
        // none.
        if (!pkk.isEmpty())
            QCOMPARE(w.ui->lNestePKK->styleSheet().contains(QLatin1String("red")), pkkRed);
        QCOMPARE(w.ui->btnDH->isEnabled(), dhEnabled);
        QCOMPARE(w.ui->btnDH->styleSheet().contains(QLatin1String("red")), dhRed);
        QCOMPARE(w.ui->lLokasjon->text(), lokasjon);
        // The order had a customer: no owner is offered.
        QCOMPARE(fx.prompt.texts(), QStringList());
        // Emptying the number disables the tyre-hotel button.
        fx.skriv(w, QString());
        QVERIFY(!w.ui->btnDH->isEnabled());
        QCOMPARE(w.ui->lLokasjon->text(), QString());
        QCOMPARE(w.ui->sbBilInfo->text(), QStringLiteral("...."));
    }

    // A click on the next inspection opens the road authority's page for the number shown.
    void inspectionLabelOpensPage()
    {
        Fixture fx;
        // Order 1 is used because it is stored with AB12345, so the label has a number to act on
        // from the start.
        TfrmOrdre &w = fx.vindu(1);
        // The window's own service, not the recorder's.
        w.HodeTjenester = std::make_unique<TOrdreVinduTjenester>(&w);
        QTest::mouseClick(w.ui->lNestePKK, Qt::LeftButton);
        QCOMPARE(fx.launcher.urls.size(), 1);
        // The address is checked in parts: scheme, end of the path, and the number as a query
        // value. The launcher keeps the address instead of starting a browser.
        const QUrl u = fx.launcher.urls.first();
        QCOMPARE(u.scheme(), QStringLiteral("https"));
        QVERIFY(u.path().endsWith(QLatin1String("/eu-kontroll/kontrollfrist/")));
        QCOMPARE(QUrlQuery(u).queryItemValue(QStringLiteral("registreringsnummer")),
                 QStringLiteral("AB12345"));
        // No number, nothing opened.
        fx.skriv(w, QString());
        QTest::mouseClick(w.ui->lNestePKK, Qt::LeftButton);
        // Still one: the second click, made with an empty number, added nothing to the list.
        QCOMPARE(fx.launcher.urls.size(), 1);
    }

    // A new order without customer: the vehicle's owner is offered.
    void ownerOffered_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes takes the owner") << true;
        QTest::newRow("No leaves the customer empty") << false;
    }
    void ownerOffered()
    {
        QFETCH(bool, yes);
        Fixture fx;
        TfrmOrdre &w = fx.vindu();
        // These two checks make sure the precondition holds: a new order without a customer. With
        // a customer already set the owner would not be offered.
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        QVERIFY(fx.h("OR_KU_ID").isNull());
        // The answer is queued before the typing, because the question comes up in the middle of
        // the key presses.
        fx.prompt.answer(yes ? platform::Button::Yes : platform::Button::No);
        // The owner is found through earlier orders: order 2 is the one with EF11111, and its
        // customer is 501.
        fx.skriv(w, QStringLiteral("EF11111"));
        QStringList spurt;
        for (const QString &t : fx.prompt.texts())
            if (t.startsWith(QLatin1String("Vil du benytte")))
                spurt << t;
        // Comparing the whole list also proves that the question came once, although seven keys
        // were pressed. The apostrophe in the name has to come through unchanged.
        QCOMPARE(spurt, QStringList{T("Vil du benytte Kari O'Brien som kunde på denne ordren?")});
        if (yes) {
            // Yes fills both the customer and the car owner with 501. After No the customer stays
            // null, and in both cases the typed number is kept.
            QCOMPARE(fx.h("OR_KU_ID").toInt(), 501);
            QCOMPARE(fx.h("OR_BILEIER_ID").toInt(), 501);
        } else {
            QVERIFY(fx.h("OR_KU_ID").isNull());
        }
        QCOMPARE(w.ui->dbedKundensRef->currentText(), QStringLiteral("EF11111"));
    }

    // The list offers the customer's vehicles; the choice is cut to the number.
    void registrationListChosen()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(3);
        QComboBox *c = w.ui->dbedKundensRef;
        // The list is empty until it is opened, and is emptied again when it closes, which the
        // same check further down confirms.
        QCOMPARE(c->count(), 0);
        // The press lands six pixels from the right edge, on the arrow. In an editable box a press
        // in the middle would only place the cursor in the text.
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(c->width() - 6, c->height() / 2));
        QApplication::processEvents();
        QVERIFY(c->view()->isVisible());
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        // Customer 500 is the latest owner of both; GH22222's latest order is 500's too.
        QCOMPARE(items, (QStringList{"AB12345 - Volvo V70", "GH22222 - Toyota Corolla"}));
        // Row 1 is the second entry, "GH22222 - Toyota Corolla". Return on the view chooses it as
        // the keyboard would, and the box is left with "GH22222".
        c->view()->setCurrentIndex(c->view()->model()->index(1, 0));
        QTest::keyClick(c->view(), Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(!c->view()->isVisible());
        QCOMPARE(c->currentText(), QStringLiteral("GH22222"));
        QCOMPARE(c->count(), 0);
        QCOMPARE(fx.h("OR_BILREGNR").toString(), QStringLiteral("GH22222"));
        // The choice has been written to the record but not stored; saving is left to the user.
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Edit);
        // The handler ran on the number alone.
        QVERIFY(fx.tj->kall.contains(QStringLiteral("MV GH22222")));
    }

    // pmEndreOrdre's items follow the order and the number.
    void numberMenu_data()
    {
        QTest::addColumn<int>("orId");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<bool>("endreRegnr");
        QTest::addColumn<bool>("autoData");
        // True for the orders with a number and false for the two without. autoData and euroMek
        // need more than a number: they are true only in the row that fills in the access
        // settings.
        QTest::addColumn<bool>("busPek");
        QTest::addColumn<bool>("euroMek");
        QTest::addColumn<QString>("sokTekst");         // empty: hidden
        QTest::addColumn<QStringList>("kundensBiler"); // empty: hidden
        QTest::newRow("stored order with a number")
            << 1 << false << "" << true << false << true << false
            << T("Søk i bestillinger på: AB12345") << QStringList{};
        QTest::newRow("being edited: no change of number")
            << 1 << true << "" << false << false << true << false
            << T("Søk i bestillinger på: AB12345") << QStringList{};
        // The SQL fills in user and password for one service, and id, user and password for the
        // other. Without these the items stay visible but disabled, as in the other rows.
        QTest::newRow("inspection services set up")
            << 1 << false
            << "update innstill set in_autodata_ku_ident = 'x', in_autodata_ku_passord = 'y', "
               "in_euromek_ku_id = '1', in_euromek_ku_bruker = 'u', in_euromek_ku_passord = 'p';"
            << true << true << true << true << T("Søk i bestillinger på: AB12345") << QStringList{};
        QTest::newRow("customer without number: the customer's vehicles")
            << 3 << false << "" << true << false << false << false << ""
            << QStringList{"AB12345 - Volvo V70", "GH22222 - Toyota Corolla"};
        QTest::newRow("cash customer: no vehicle list")
            << 4 << false << "" << true << false << false << false << "" << QStringList{};
    }
    void numberMenu()
    {
        QFETCH(int, orId);
        QFETCH(bool, edit);
        QFETCH(QString, extraSql);
        QFETCH(bool, endreRegnr);
        QFETCH(bool, autoData);
        QFETCH(bool, busPek);
        QFETCH(bool, euroMek);
        QFETCH(QString, sokTekst);
        QFETCH(QStringList, kundensBiler);
        Fixture fx(extraSql);
        TfrmOrdre &w = fx.vindu(orId);
        if (edit)
            fx.om->tblOrdre->edit();
        // The same menu hangs on two controls, the number box and dbeKm, and its items must be
        // brought up to date whichever of them opens it.
        for (QWidget *kilde : std::initializer_list<QWidget *>{
                 w.ui->dbedKundensRef->lineEdit(), static_cast<QWidget *>(w.ui->dbeKm)}) {
            QMenu *m = fx.hoyreklikk(kilde, w.pmEndreOrdre);
            QVERIFY(m);
            QCOMPARE(punkt(m, "miEndreRegnr")->isVisible(), true);
            QCOMPARE(punkt(m, "miEndreRegnr")->isEnabled(), endreRegnr);
            QCOMPARE(punkt(m, "pmiPkk")->isEnabled(), autoData);
            QCOMPARE(punkt(m, "pmiBUSpek")->isEnabled(), busPek);
            QCOMPARE(punkt(m, "EuroMekPKK1")->isEnabled(), euroMek);
            // No AutoFrontal program and no parts catalogue here.
            QVERIFY(!punkt(m, "pmiAutoFrontal")->isEnabled());
            QVERIFY(!punkt(m, "pmiNBK")->isEnabled());
            // Enabled in every row, also for orders 3 and 4, which have no number to copy.
            QVERIFY(punkt(m, "miKopierRegnr")->isEnabled());
            QCOMPARE(punkt(m, "mSokIBest")->isVisible(), !sokTekst.isEmpty());
            if (!sokTekst.isEmpty())
                QCOMPARE(punkt(m, "mSokIBest")->text(), sokTekst);
            QAction *biler = punkt(m, "miRegnrPaaKunden");
            QCOMPARE(biler->isVisible(), !kundensBiler.isEmpty());
            QStringList tekster;
            for (QAction *a : biler->menu()->actions())
                tekster << a->text();
            // The entries matter only when the submenu is shown. For a hidden one nothing is
            // required of them.
            if (!kundensBiler.isEmpty())
                QCOMPARE(tekster, kundensBiler);
            // Hidden before the next round, as hoyreklikk() judges by visibility and would
            // otherwise accept the menu left open from the first control.
            m->hide();
        }
        // Opening the menu must not raise a question or a message by itself.
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    // The catalogue and inspection items belong to a Standard installation that is not
    // centrally managed; "Endre regnr" is hidden only when centrally managed.
    void numberMenuByInstallation_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("central");
        QTest::addColumn<bool>("services");
        QTest::addColumn<bool>("endreRegnr");
        QTest::newRow("Standard") << true << false << true << true;
        QTest::newRow("tyre shop") << false << false << false << true;
        QTest::newRow("Standard, centrally managed") << true << true << false << false;
    }
    void numberMenuByInstallation()
    {
        QFETCH(bool, standard);
        QFETCH(bool, central);
        QFETCH(bool, services);
        QFETCH(bool, endreRegnr);
        Fixture fx;
        // The mode is shared by the whole program, so it is set before vindu() opens the order
        // window and the menu is shown. The two installation flags are always opposites here,
        // leaving central management to be varied on its own.
        Driftsmodus().StandardInstalled = standard;
        Driftsmodus().DekkInstalled = !standard;
        Driftsmodus().UlmaroStyrt = central;
        TfrmOrdre &w = fx.vindu(1);
        QMenu *m = fx.hoyreklikk(w.ui->dbedKundensRef->lineEdit(), w.pmEndreOrdre);
        QVERIFY(m);
        // The item's name is passed as the message, so a failure tells which of the five items was
        // wrong.
        for (const char *n : {"pmiAutoFrontal", "pmiNBK", "pmiPkk", "pmiBUSpek", "EuroMekPKK1"})
            QVERIFY2(punkt(m, n)->isVisible() == services, n);
        QCOMPARE(punkt(m, "miEndreRegnr")->isVisible(), endreRegnr);
        m->hide();
    }

    // The items that act: the customer's vehicle, copying the number, the inspection
    // service through the services.
    void numberMenuItems()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(3);
        QMenu *m = fx.hoyreklikk(w.ui->dbedKundensRef->lineEdit(), w.pmEndreOrdre);
        QVERIFY(m);
        QMenu *biler = punkt(m, "miRegnrPaaKunden")->menu();
        // The first entry is AB12345, in the same order as numberMenu() checks it. Order 3 has no
        // number beforehand, which is why the submenu is available.
        biler->actions().at(0)->trigger();
        m->hide();
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Edit);
        QCOMPARE(fx.h("OR_BILREGNR").toString(), QStringLiteral("AB12345"));
        // The dataset field is set at once, but the box and the note button are checked only after
        // pending events have run.
        QApplication::processEvents();
        QCOMPARE(w.ui->dbedKundensRef->currentText(), QStringLiteral("AB12345"));
        QCOMPARE(w.ui->sbBilInfo->text(), QStringLiteral("!!!"));
        // The menu is opened again because its items are set when it opens: now that the order has
        // a number, the inspection item is enabled and can be triggered.
        m = fx.hoyreklikk(w.ui->dbeKm, w.pmEndreOrdre);
        QVERIFY(m);
        punkt(m, "miKopierRegnr")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("AB12345"));
        punkt(m, "pmiBUSpek")->trigger();
        m->hide();
        QVERIFY(fx.tj->kall.contains(QStringLiteral("BUSPek AB12345")));
    }

    // The buttons to windows that are not part of the program yet say so; the time
    // clock stores the header first; the tyre hotel opens, remembering the order's number.
    void buttonsToOtherWindows_data()
    {
        QTest::addColumn<QString>("button");
        // The text the button is expected to show; empty means that no question or message may
        // come up.
        QTest::addColumn<QString>("message");
        QTest::newRow("time clock") << "sbStempling" << "";
        QTest::newRow("tyre hotel") << "btnDH" << "";
    }
    void buttonsToOtherWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        Fixture fx;
        TfrmOrdre &w = fx.vindu(1);
        w.HodeTjenester = std::make_unique<TOrdreVinduTjenester>(&w);
        fx.om->tblOrdre->edit();
        // An unsaved change, made so that it can be seen afterwards whether the button stored the
        // header.
        fx.om->tblOrdre->fieldByName(QStringLiteral("OR_KUNDEREF")).setValue(QStringLiteral("Per"));
        // The time clock opens on the order's lines with the order preset.
        bool klokke = false, linjer = false, fraOrdre = false;
        QString ordre;
        // The handler stands in for the user while the dialog is open. It copies out what is
        // needed, since the dialog may be gone once the click returns, and rejects it so that no
        // time is recorded. The cast relies on the registered name belonging to that class.
        fx.prompt.onDialog(QStringLiteral("frmStemplingNy"), [&](QDialog &d) {
            auto &s = static_cast<TfrmStemplingNy &>(d);
            klokke = true;
            linjer = !s.StempleKnappeJobber;
            fraOrdre = s.FraOrdre;
            ordre = s.ui->edOrdre->text();
            return int(QDialog::Rejected);
        });
        auto *b = w.findChild<QToolButton *>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(fx.prompt.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (button == QLatin1String("sbStempling")) {
            QVERIFY(klokke);
            QVERIFY(linjer);
            QVERIFY(fraOrdre);
            QCOMPARE(ordre, QString::number(fx.h("OR_ORDRENUMMER").toInt()));
            // Browse shows that the edit was ended, and the query shows that it was stored and not
            // cancelled. The last check makes sure that storing did not move the dataset to
            // another order.
            QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Browse);
            QCOMPARE(fx.scalar(QStringLiteral("select or_kunderef from ordre where or_id = 1"))
                         .toString(),
                     QStringLiteral("Per"));
            QCOMPARE(fx.h("OR_ID").toInt(), 1);
        }
        if (button == QLatin1String("btnDH")) {
            // It is the order number 1001 that is remembered, not the id 1.
            QCOMPARE(Maindatamodule->iDHOrdrenr, 1001);
            QVERIFY(frmDekkhotell);
            // An edit the tyre hotel has begun on its agreements is dropped before the window is
            // deleted, so no half-made agreement is left pending when the Fixture closes the data
            // modules.
            if (Maindatamodule->tblDHAvtale->isEditing())
                Maindatamodule->tblDHAvtale->cancel();
            delete frmDekkhotell;
        }
    }

    // The appointment button shows the book on the day of the order's first appointment,
    // the order's appointments blinking.
    void appointmentButtonShowsTheBook()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(1);
        w.HodeTjenester = std::make_unique<TOrdreVinduTjenester>(&w);
        w.ui->tbtnAvtale->click();
        QVERIFY(fx.prompt.texts().isEmpty());
        QVERIFY(frmAvtale);
        // Order 1 has appointments on 18 and 21 December; the book has to open on the earlier one.
        QCOMPARE(frmAvtale->ShownDate(), QDate(2099, 12, 18));
        QVERIFY(frmAvtale->AlleValgt());
        QVERIFY(frmAvtale->IsOrderLoaded(1));
        // The running timer is what shows that the order's appointments are being marked.
        QVERIFY(frmAvtale->tMarkedApp->isActive());
        QVERIFY(!frmAvtale->ui->cbVisStempling->isChecked());
        delete frmAvtale;
        // The global has to become null together with the window, so that it can be used to tell
        // whether the book is open.
        QVERIFY(!frmAvtale);
    }

    // "Endre regnr" opens the change-after-invoicing dialog on the invoiced order.
    void changeNumberAfterInvoicing()
    {
        Fixture fx;
        // Order 5 is seeded with status 4 and GH22222, while the other orders have status 2.
        TfrmOrdre &w = fx.vindu(5);
        QString vist;
        // Only the number shown is taken out, and the dialog is rejected so the order stays as it
        // was. Should the field not be found, vist stays empty and the comparison at the end
        // fails.
        fx.prompt.onDialog(QStringLiteral("frmEndreOrdre"), [&vist](QDialog &d) {
            if (auto *e = d.findChild<QLineEdit *>(QStringLiteral("edBilregnr")))
                vist = e->text();
            return int(QDialog::Rejected);
        });
        QMenu *m = fx.hoyreklikk(w.ui->dbedKundensRef->lineEdit(), w.pmEndreOrdre);
        QVERIFY(m);
        QAction *endre = punkt(m, "miEndreRegnr");
        QVERIFY(endre->isEnabled());
        endre->trigger();
        m->hide();
        QCOMPARE(vist, QStringLiteral("GH22222"));
    }

    // The appointment button: its hint lists the order's appointments; a click shows
    // the book at the first one.
    void appointmentHint()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(1);
        // The hint is made when the pointer enters the button. The event is sent by hand so the
        // test does not depend on where the real pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(w.ui->tbtnAvtale, &enter);
        // One line for each appointment in order of time, with the date given only at the start
        // since both end on the same day.
        QCOMPARE(
            w.ui->tbtnAvtale->toolTip(),
            QStringLiteral("Fra: 18.12.2099 09:00 til: 10:30\nFra: 21.12.2099 13:15 til: 14:00"));
        QTest::mouseClick(w.ui->tbtnAvtale, Qt::LeftButton);
        QVERIFY(fx.tj->kall.contains(QStringLiteral("Avtalebok 18.12.2099 1")));
        // The list of the order's appointments; an item shows the book at its date.
        QMenu *m = fx.hoyreklikk(w.ui->tbtnAvtale, w.pmAlleAvtaler);
        QVERIFY(m);
        QStringList tekster;
        for (QAction *a : m->actions())
            tekster << a->text();
        QCOMPARE(tekster,
                 (QStringList{"18.12.2099 09:00 til 10:30", "21.12.2099 13:15 til 14:00"}));
        // The second entry belongs to 21 December. The last call is compared because the click on
        // the button has already recorded one for 18 December.
        m->actions().at(1)->trigger();
        m->hide();
        QCOMPARE(fx.tj->kall.last(), QStringLiteral("Avtalebok 21.12.2099 1"));
        // An order without appointments has an empty hint.
        fx.om->LocateOrder(QStringLiteral("OR_ID"), 3);
        // The pointer has to enter again, because changing order does not by itself show what the
        // hint would be for order 3.
        QApplication::sendEvent(w.ui->tbtnAvtale, &enter);
        QCOMPARE(w.ui->tbtnAvtale->toolTip(), QString());
    }

    // A colour chosen in pmAvtaleFarger goes to every appointment of the order, and to
    // none of another's.
    void appointmentColour()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(1);
        QMenu *m = fx.hoyreklikk(w.ui->pnlAvtaleFarge, w.pmAvtaleFarger);
        QVERIFY(m);
        QStringList tekster;
        for (QAction *a : m->actions())
            tekster << a->text();
        // Only the first and the third caption are compared in full, so the menu may have more
        // colours than the five required here.
        QVERIFY(tekster.size() >= 5);
        QCOMPARE(tekster.at(0), QStringLiteral("Normal tidsbestemt avtale (Hvit)"));
        QCOMPARE(tekster.at(2), T("Bilen er påbegynt i hallen (Rød)"));
        m->actions().at(2)->trigger();
        m->hide();
        // Packs the three appointments into one text. The red item stores 255 on appointments 1
        // and 2 of order 1, while 3 belongs to order 2 and stays null. The coalesce turns that
        // null into -1; joined with a null the whole element would be null, and string_agg would
        // leave it out.
        QCOMPARE(
            fx.scalar(QStringLiteral("select string_agg(ab_id || ':' || coalesce(ab_farge, -1), "
                                     "',' order by ab_id) from avtalebok"))
                .toString(),
            QStringLiteral("1:255,2:255,3:-1"));
    }

    // The internal-invoice box: ticked on an open order the lines lose their VAT.
    void internalInvoice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("startTicked");
        QTest::addColumn<int>("mvakode");
        QTest::addColumn<int>("mvaberegnes");
        QTest::newRow("ticked on an order") << 2 << false << 0 << 0;
        // The seeded lines already have code 1, so this row shows that removing the tick leaves
        // the codes and the VAT flag untouched.
        QTest::newRow("unticked keeps the VAT codes") << 2 << true << 1 << 1;
        QTest::newRow("effectuated: nothing") << 3 << false << 1 << 1;
    }
    void internalInvoice()
    {
        QFETCH(int, status);
        QFETCH(bool, startTicked);
        QFETCH(int, mvakode);
        QFETCH(int, mvaberegnes);
        Fixture fx(QStringLiteral(
                       "update ordre set or_status = %1, or_internfaktura = %2 where or_id = 1;")
                       .arg(status)
                       .arg(startTicked ? 1 : 0));
        TfrmOrdre &w = fx.vindu(1);
        QCOMPARE(w.ui->cbInternfaktura->isChecked(), startTicked);
        // The box may be disabled for some statuses. The click is then left out, and the expected
        // codes are compared all the same.
        if (w.ui->cbInternfaktura->isEnabled())
            QTest::mouseClick(w.ui->cbInternfaktura, Qt::LeftButton);
        platform::Dataset &l = *fx.om->qryOrdrelinje;
        QStringList koder;
        for (l.first(); !l.eof(); l.next())
            koder << l.fieldByName(QStringLiteral("OL_MVAKODE")).asString();
        // Two copies of the code, one for each of the order's two lines. A missing or extra line
        // would also make the comparison fail.
        QCOMPARE(koder, QStringList(2, QString::number(mvakode)));
        QCOMPARE(fx.h("OR_MVABEREGNES").toInt(), mvaberegnes);
    }

    // "Autom. beregning" makes the workshop material read-only.
    void workshopMaterialSwitch()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(1);
        // The order is seeded with the automatic calculation off, so the field can be written to
        // at first.
        QVERIFY(!w.ui->dbeArbeid->isReadOnly());
        QTest::mouseClick(w.ui->dbcbAutoArbeid, Qt::LeftButton);
        QVERIFY(w.ui->dbcbAutoArbeid->isChecked());
        QVERIFY(w.ui->dbeArbeid->isReadOnly());
        QCOMPARE(fx.h("OR_AUTOARBEID").toInt(), 1);
        QTest::mouseClick(w.ui->dbcbAutoArbeid, Qt::LeftButton);
        QVERIFY(!w.ui->dbeArbeid->isReadOnly());
    }

    // While the employee list is open, those who have left are not offered.
    void employeeListOpen()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(1);
        QComboBox *c = w.ui->dblcOR_AN_ID;
        // Collects the names whose rows are hidden in the drop-down. Those who have left remain in
        // the combo box itself and are hidden only in its view, which must be a QListView for the
        // row check to work.
        auto skjult = [c] {
            QStringList navn;
            auto *v = static_cast<QListView *>(c->view());
            for (int i = 0; i < c->count(); ++i)
                if (v->isRowHidden(i))
                    navn << c->itemText(i);
            return navn;
        };
        QTest::mousePress(c, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(c->view()->isVisible());
        QCOMPARE(skjult(), QStringList{"Per"});
        // The filter sits on the employee table shared through Maindatamodule. It must be lifted
        // when the list closes, or other users of the table would miss the employees who have
        // left.
        QVERIFY(Maindatamodule->tblAnsatt->isFiltered());
        c->hidePopup();
        QApplication::processEvents();
        QCOMPARE(skjult(), QStringList());
        QVERIFY(!Maindatamodule->tblAnsatt->isFiltered());
        // Activating the window removes a filter left behind.
        Maindatamodule->tblAnsatt->setFilter(QStringLiteral("AN_SLUTTET=0"));
        Maindatamodule->tblAnsatt->setFiltered(true);
        w.FormActivate();
        QVERIFY(!Maindatamodule->tblAnsatt->isFiltered());
        // The seed has three employees, Per among them, so the full list holds one entry beyond
        // those three.
        QCOMPARE(c->count(), 4);
    }

    // The vehicle information: the details dialog (or the vehicle card when the
    // register has one) edits the note; emptied, the note goes and "!!!" becomes "....".
    void vehicleInformation_data()
    {
        QTest::addColumn<bool>("kort");
        QTest::addColumn<QString>("merknad");
        QTest::addColumn<QString>("knapp");
        // How many note rows the vehicle has afterwards. An emptied note is deleted, not stored as
        // an empty text, so the count goes to 0.
        QTest::addColumn<int>("notater");
        QTest::newRow("details: note removed") << false << ""
                                               << "...." << 0;
        QTest::newRow("details: blanks only remove it") << false << "  \n "
                                                        << "...." << 0;
        QTest::newRow("details: note changed") << false << "Ny merknad"
                                               << "!!!" << 1;
        QTest::newRow("vehicle card: note removed") << true << ""
                                                    << "...." << 0;
        QTest::newRow("vehicle card: note kept") << true << "Kunden vil ha gamle deler"
                                                 << "!!!" << 1;
    }
    void vehicleInformation()
    {
        QFETCH(bool, kort);
        QFETCH(QString, merknad);
        QFETCH(QString, knapp);
        QFETCH(int, notater);
        // The table motorvogn_komplett with a row for AB12345 is what makes the button open the
        // vehicle card. Without the table the same click opens the details dialog.
        Fixture fx(
            kort ? QStringLiteral(
                       "create table motorvogndb.motorvogn_komplett (mvk_regnr vc7 primary key, "
                       "mvk_farge text, mvk_neste_eu date, mvk_lengde int, mvk_co2_utslipp int, "
                       "mvk_motorkode text, mvk_dekk_aksel1 text);"
                       "insert into motorvogndb.motorvogn_komplett values ('AB12345', 'SVART', "
                       "'2027-03-31', 4710, 172, 'B5244S', '205/55R16 91V');")
                 : QString());
        TfrmOrdre &w = fx.vindu(1);
        QCOMPARE(w.ui->sbBilInfo->text(), QStringLiteral("!!!"));
        QString vist;
        QStringList kategorier;
        QString dialog =
            kort ? QStringLiteral("frmMotorvogn_Komplett") : QStringLiteral("frmMotorvognDetaljer");
        // The old note is read before the new one is put in, or vist would hold the test's own
        // text. Accepting the dialog is what saves the note.
        fx.prompt.onDialog(dialog, [&](QDialog &d) {
            if (kort) {
                auto &k = static_cast<TfrmMotorvogn_Komplett &>(d);
                vist = k.mMotorvognMerknad->toPlainText();
                // The card shows its data in two trees: a heading at the top level, with the value
                // in column 1 of its children. They are flattened to "heading=value", so the
                // vehicle's year of colour and length need no caption of their own.
                for (QTreeWidget *t : {k.vgVognkort1, k.vgVognkort2})
                    for (int i = 0; i < t->topLevelItemCount(); ++i) {
                        QTreeWidgetItem *top = t->topLevelItem(i);
                        for (int j = 0; j < top->childCount(); ++j)
                            kategorier << top->text(0) + QLatin1Char('=') + top->child(j)->text(1);
                    }
                k.mMotorvognMerknad->setPlainText(merknad);
            } else {
                auto &k = static_cast<TfrmMotorvognDetaljer &>(d);
                vist = k.dbmInfo->toPlainText();
                k.dbmInfo->setPlainText(merknad);
            }
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(w.ui->sbBilInfo, Qt::LeftButton);
        QCOMPARE(vist, QStringLiteral("Kunden vil ha gamle deler"));
        // The inserted row has seven columns and all seven come back, each under its heading, with
        // the date turned from 2027-03-31 into 31.03.2027.
        if (kort)
            QCOMPARE(kategorier,
                     (QStringList{"EU-Kontroll=31.03.2027", "Registreringsdata=AB12345",
                                  "Registreringsdata=SVART", T("Mål og vekt=4710"),
                                  T("Utslipp / miljø=172"), T("Motor/kraftoverføring=B5244S"),
                                  "Dekk og felg=205/55R16 91V"}));
        QCOMPARE(w.ui->sbBilInfo->text(), knapp);
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from motorvogn_tillegg where mot_regnr = "
                                     "'AB12345'"))
                .toInt(),
            notater);
        // The vehicle is fetched again with force when the button is used, whichever dialog opened
        // and whether or not the note was changed.
        QVERIFY(fx.tj->kall.contains(QStringLiteral("MV AB12345 tving")));
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    // The details dialog shows the register's data, or the hand-entered vehicle.
    void vehicleDetails_data()
    {
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::newRow("make and model") << "AB12345"
                                        << "Merke/mod."
                                        << "Volvo V70";
        // The register keeps the date as a whole number: 20080315 becomes 15.03.2008. As the model
        // year of AB12345 is 0, the next row takes 2008 from the same date.
        QTest::newRow("first registration") << "AB12345"
                                            << "Reg. 1. gang"
                                            << "15.03.2008";
        QTest::newRow("model year 0: the first registration's year")
            << "AB12345" << T("Reg. år") << "2008";
        QTest::newRow("model year given") << "EF11111" << T("Reg. år") << "2012";
        // The type approval holds 11000, which is shown as 110 kW, so the stored number is divided
        // by 100.
        QTest::newRow("power in kW") << "AB12345"
                                     << "Motoreffekt"
                                     << "110 kW";
        QTest::newRow("displacement") << "AB12345"
                                      << "Slagvolum"
                                      << "2435 ccm.";
        QTest::newRow("chassis") << "AB12345"
                                 << "Understellsnr"
                                 << "YV1SW58D00W123456";
        QTest::newRow("group") << "AB12345" << T("Kjøretøygruppe") << "101 PERSONBIL";
        QTest::newRow("tyres front and rear") << "AB12345"
                                              << "Dekk dim. f/b"
                                              << "205/55R16 205/55R16";
        // Put together from three parts: the make Volvo, the name of model 240 found through its
        // id, and the addition GL.
        QTest::newRow("hand-entered vehicle") << "MN33333"
                                              << "Merke/mod."
                                              << "Volvo 240 GL";
        QTest::newRow("hand-entered chassis") << "MN33333"
                                              << "Understellsnr"
                                              << "VIN240";
        // A number found in neither place gives an empty value and no error.
        QTest::newRow("unknown vehicle") << "ZZ99999"
                                         << "Merke/mod."
                                         << "";
    }
    void vehicleDetails()
    {
        QFETCH(QString, regnr);
        QFETCH(QString, caption);
        QFETCH(QString, value);
        // MN33333 is entered only in motorvogn_manuell, not in the register, so its rows test the
        // fallback. The make's id is fetched by name, because the seed inserts the makes without
        // giving ids.
        Fixture fx(QStringLiteral(
            "insert into bilmodell (bd_id, bd_bm_id, bd_navn) values (240, 1, '240');"
            "insert into motorvogn_manuell (mom_regnr, mom_merke, mom_modell, mom_tillegg, "
            "mom_slagvolum, mom_reg1gang, mom_regaar, mom_chassinr) select 'MN33333', bm_id, 240, "
            "'GL', '2300', '1988-05-01', '1988', 'VIN240' from bilmerke where bm_navn = 'Volvo';"));
        // The dialog needs only the database and a number, so it is built directly, without an
        // order window. Verdi() finds a value by the caption beside it.
        TfrmMotorvognDetaljer d(*Maindatamodule->dbMain, regnr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Motorvogn detaljer"));
        QCOMPARE(d.Verdi(caption), value);
    }

    // The header of a real order, looked at.
    void headerShot()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu(1);
        // The number is typed again although the order already has it, so that the lookups run and
        // the inspection label and the buttons are filled in for the picture.
        fx.skriv(w, QStringLiteral("AB12345"));
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral("shots"));
        // Only the saving is tested; the picture itself is for a person to look at. The folder is
        // relative to the working directory.
        QVERIFY(w.ui->pcOrdrehode->grab().save(QStringLiteral("shots/frmOrdre_hode.png")));
        TfrmMotorvognDetaljer d(*Maindatamodule->dbMain, QStringLiteral("AB12345"));
        d.dbmInfo->setPlainText(QStringLiteral("Kunden vil ha gamle deler"));
        d.show();
        QApplication::processEvents();
        QVERIFY(d.grab().save(QStringLiteral("shots/frmMotorvognDetaljer.png")));
        // The table is made here, after the details dialog has been drawn. Its columns lack the
        // mvk_ prefix used in vehicleInformation(), and Open() is expected to read this form as
        // well. One value is null, so the card also has to cope with a missing one.
        fx.db.connection().execScript(QStringLiteral(
            "create table motorvogndb.motorvogn_komplett (regnr vc7 primary key, farge text, "
            "personlig_kjennemerke text, understellsnr text, siste_eu date, neste_eu date, "
            "lengde int, bredde int, egenvekt int, tillatt_totalvekt int, euroklasse text, "
            "co2_utslipp int, motorkode text, motoreffekt_kw int, slagvolum int, girkasse text, "
            "drivstoff text, dekk_aksel1 text, felg_aksel1 text, dekk_aksel2 text);"
            "insert into motorvogndb.motorvogn_komplett values ('AB12345', 'SVART', null, "
            "'YV1SW58D00W123456', '2025-03-02', '2027-03-31', 4710, 1860, 1580, 2100, 'EURO 4', "
            "172, 'B5244S', 125, 2435, 'MANUELL', 'BENSIN', '205/55R16 91V', '6.5Jx16', "
            "'205/55R16 91V');"));
        TfrmMotorvogn_Komplett k;
        QVERIFY(k.Open(*Maindatamodule->dbMain, QStringLiteral("AB12345")));
        k.mMotorvognMerknad->setPlainText(QStringLiteral("Kunden vil ha gamle deler"));
        k.show();
        QApplication::processEvents();
        QVERIFY(k.grab().save(QStringLiteral("shots/frmMotorvogn_Komplett.png")));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after the
// class because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(tst_OrdreVinduHode)
#include "tst_ordrevinduhode.moc"
