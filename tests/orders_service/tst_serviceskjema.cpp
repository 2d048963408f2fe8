/*
 * Drives the service checklist of an order through the running main window and checks the
 * messages, database rows and printouts that result. A test moves to an order with vindu(), puts
 * what it wants done in the window into iVinduet, presses the order window's button with klikk(),
 * and then checks the recorded texts and the tables. The dialogs are answered by handlers
 * registered once in initTestCase(), which also count how often they were shown. All tests share
 * one fixture and one database that init() does not restore, so a later test can rest on rows an
 * earlier one left.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "orders/ServiceSvendsenQR.h"
#include "platform/report/report.h"
#include "orders/frmOrdre.h"
#include "orders/frmServiceSvendsen.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmServiceSvendsen.h"
#include "ui_frmVelgService.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Reads the literal as UTF-8 so that letters such as æ, ø and å survive. The file-level constants
// below call it, so it has to stand before them.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The message constants are compared as whole strings, so a change to a single character in the
// program's text fails the tests that use them.
const QString kIkkeEffektuert = T("Du kan ikke opprette et service skjema på en ordre som er "
                                  "effektuert eller fakturert!");
const QString kIngenRegnr =
    T("Det må være angitt et regnr på ordren før du kan opprette et service skjema!");
const QString kStatus = T("Ordren må ha status \"Ordre\", og være lagret før du kan opprette "
                          "eller redigere et service-skjema på den!");
// Looked up with QStringList::contains, which matches whole entries; a message that merely
// includes this text would not count.
const QString kInnkalling =
    T("Du har krysste av for at kunden vil ha innkalling til neste service. Det blir da "
      "opprettet et servicetilbud på angitt dato, eller eventuell eksisterende servicetilbud "
      "blir flyttet til angitt dato.");

// Orders 1 and 6 are open orders of two cars, 2 is effectuated, 3 has no registration
// number, 4 (status 6) and 5 (effectuated) have a checklist already.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_ikke_bileier) values
  (500, 'Bil & Båt AS', 3, 0), (900, 'Kontantkunde', 3, 0);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet) values (7, 'Kari', 0);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_an_id, or_internfaktura, or_autoarbeid) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'AB12345', 7, 0, 0),
  (2, 1002, 500, 500, 3, 2, 100, '2026-12-14 10:00', 3, 25, 1, 0, 'AB12345', 7, 0, 0),
  (3, 1003, 500, 500, 3, 2, 100, '2026-12-14 11:00', 2, 25, 1, 0, null, 7, 0, 0),
  (4, 1004, 500, 500, 3, 2, 100, '2026-12-14 12:00', 6, 25, 1, 0, 'AB12345', 7, 0, 0),
  (5, 1005, 500, 500, 3, 2, 100, '2026-12-14 13:00', 3, 25, 1, 0, 'CD54321', 7, 0, 0),
  (6, 1006, 500, 500, 3, 2, 100, '2026-12-14 14:00', 2, 25, 1, 0, 'EF11111', 7, 0, 0),
  (7, 1007, 500, 500, 3, 2, 100, '2026-12-14 15:00', 2, 25, 1, 0, 'GH22222', 7, 0, 0);
insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('OR_ID', 100, 'Ordreid')
  on conflict do nothing;
update ledigid set li_nesteid = 100 where lower(li_navn) = 'or_id';
insert into service_hode (sh_or_id, sh_auto, sh_ecu) values (4, 0, 1), (5, 0, 1);
insert into service_svendsen (sse_or_id, sse_olje) values (5, 1);
insert into leverandor (le_id, le_navn) values (41, 'GS Bildeler AS') on conflict do nothing;
insert into autodata_leverandor (adl_le_id, adl_navn, adl_autodata_ku_id, adl_molvex_le_id)
  values (777, 'Testgrossisten', '4711', 41);
)");

// Runs `hook` while the question whose text begins with `start` is shown, then answers.
class HookPrompt : public testsupport::ScriptedPrompt
{
public:
    // Prefix of the question to wait for. While it is empty the hook never runs.
    QString start;
    // Runs once at most: message() empties it before calling it, so a further question with the
    // same prefix is only answered.
    std::function<void()> hook;
    // The hook runs before the base class gives the scripted answer. Its changes therefore land
    // after the program has decided to ask and before it acts on the answer.
    platform::Button message(platform::MessageKind kind, const QString &text,
                             platform::Buttons buttons, platform::Button defaultButton,
                             const QString &caption) override
    {
        if (hook && !start.isEmpty() && text.startsWith(start)) {
            // Moved out and cleared before the call, so a message raised from inside the hook
            // cannot start it again. A moved-from std::function has no guaranteed state, hence the
            // explicit nullptr.
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
        return ScriptedPrompt::message(kind, text, buttons, defaultButton, caption);
    }
};

} // namespace

// Qt Test runs the slots in declaration order, and that order matters here. The checklist of order
// 1 made by oneTemplateCopiesWithoutAsking() is printed by templateFormPrintsThePoints(), and the
// booking made for order 7 by nextServiceBooksThenMoves() is the one deleted in the test after it.
class tst_ServiceSkjema : public QObject
{
    Q_OBJECT

    struct Fixture : testsupport::OrdreTestModuler
    {
        // Declared before main, so it exists before the main window is started and is destroyed
        // after it.
        HookPrompt prompt;
        std::unique_ptr<TfrmMain> main;
        Fixture()
        {
            // The rows are in place before the main window starts and can read them.
            open(kShop);
            main = testsupport::startOrdreHovedvindu();
        }
        ~Fixture()
        {
            // The window is stopped while the order module and the database are still open; the
            // destructor body runs before members and base are destroyed, so om is still valid
            // here.
            testsupport::stopOrdreHovedvindu(main, *om);
            close();
        }
    };

    // Created before fx and released after it, because the fixture lives inside this environment.
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<Fixture> fx;
    // What the checklist window does while it is shown; it then closes.
    std::function<void(TfrmServiceSvendsen &)> iVinduet;
    // Times the checklist window was shown since init(). A test that clicks twice expects 2, as
    // nothing resets it in between.
    int vist = 0;
    // Makes the choice in the template dialog and returns its result code. When unset, the dialog
    // is cancelled.
    std::function<int(TfrmVelgService &)> velg;
    int malSpurt = 0;
    QString malTittel;
    // State of the OK button before a choice is made. It starts as true so that the check for a
    // disabled button cannot pass unless the dialog handler really ran.
    bool okFoerValg = true;

    platform::Connection &c() { return *fx->dm->dbMain; }
    // Meant for count(*) queries, which give one row even when nothing matches.
    int tall(const QString &sql) { return c().scalar(sql).toInt(); }

    // Opens the order window on first use and moves to the given order. Failures end the whole run
    // through qFatal, because QVERIFY returns without a value and cannot be used in a function
    // that returns a reference.
    TfrmOrdre &vindu(int orId)
    {
        if (!frmOrdre)
            fx->main->action(QStringLiteral("actiOrdre"))->trigger();
        if (!frmOrdre)
            qFatal("no order window");
        // Drops an unfinished edit or insert first, so that moving to another order does not carry
        // it along.
        fx->om->tblOrdre->cancel();
        if (!fx->om->LocateOrder(QStringLiteral("OR_ID"), orId))
            qFatal("no order %d", orId);
        // Lets the window handle events queued by the move before a test presses its buttons.
        QApplication::processEvents();
        return *frmOrdre;
    }
    // The click is handled before this returns, dialog included, so callers can check the counters
    // right after it. A failed check in here leaves only klikk(), not the calling test, which goes
    // on to its own checks.
    void klikk(const char *knapp = "btnServiceMolvex")
    {
        auto *b = frmOrdre->findChild<QToolButton *>(QString::fromLatin1(knapp));
        QVERIFY(b);
        QCOMPARE(b->toolTip(), T("Service skjema"));
        b->click();
    }
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to reach code that listens for it.
    static void velgI(QComboBox *cb, int i)
    {
        cb->setCurrentIndex(i);
        Q_EMIT cb->activated(i);
    }
    // The two flags are kept opposite, so one mode is on at a time. Call it before klikk(), since
    // the window shows a different group of controls in each mode.
    void settModus(bool tovrik)
    {
        Driftsmodus().TovrikInstalled = tovrik;
        Driftsmodus().StandardInstalled = !tovrik;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        fx = std::make_unique<Fixture>();
        // The tests count on this handler and the next still being registered after the
        // prompt.clear() calls in init() and inside tests.
        fx->prompt.onDialog(T("frmServiceSvendsen"), [this](QDialog &d) {
            ++vist;
            // The cast is not checked at run time; it holds because the handler is bound to this
            // dialog name.
            auto &w = static_cast<TfrmServiceSvendsen &>(d);
            if (iVinduet)
                iVinduet(w);
            return int(QDialog::Accepted);
        });
        fx->prompt.onDialog(T("frmVelgService"), [this](QDialog &d) {
            ++malSpurt;
            auto &w = static_cast<TfrmVelgService &>(d);
            // Title and button state are read before velg runs, since choosing a template enables
            // the button.
            malTittel = w.windowTitle();
            okFoerValg = w.ui->btnOK->isEnabled();
            return velg ? velg(w) : int(QDialog::Rejected);
        });
    }
    // Runs before each test function and each data row. It resets the prompt, the callbacks, the
    // counters and the mode, but not the tables.
    void init()
    {
        fx->prompt.clear();
        fx->prompt.hook = nullptr;
        // The callbacks capture local variables of the test by reference, so one left behind would
        // point at a finished function.
        iVinduet = nullptr;
        velg = nullptr;
        vist = 0;
        malSpurt = 0;
        settModus(false);
        // A test that stops early, for instance on the state check in refusals(), can leave the
        // order table in insert mode.
        if (OrdreDataModule->tblOrdre->isEditing())
            OrdreDataModule->tblOrdre->cancel();
    }
    void cleanupTestCase()
    {
        fx.reset();
        env.reset();
    }

    // The button refuses before the window opens; an effectuated order with a checklist
    // shows it.
    void refusals_data()
    {
        QTest::addColumn<int>("orId");
        QTest::addColumn<bool>("ny");
        QTest::addColumn<QString>("melding");
        // An empty melding means that no message is expected and the window opens.
        QTest::newRow("effectuated, no checklist") << 2 << false << kIkkeEffektuert;
        QTest::newRow("no registration number") << 3 << false << kIngenRegnr;
        QTest::newRow("new order, not stored") << 1 << true << kStatus;
        QTest::newRow("status 6 with a checklist") << 4 << false << kStatus;
        QTest::newRow("effectuated with a checklist opens") << 5 << false << QString();
    }
    void refusals()
    {
        QFETCH(int, orId);
        QFETCH(bool, ny);
        QFETCH(QString, melding);
        vindu(orId);
        if (ny) {
            fx->om->NyOrdre();
            QCOMPARE(fx->om->tblOrdre->state(), platform::DatasetState::Insert);
            // The unsaved order gets status 2 and a registration number, so being unsaved is the
            // only thing left that can cause the refusal.
            fx->om->tblOrdre->fieldByName(T("OR_STATUS")).setValue(2);
            fx->om->tblOrdre->fieldByName(T("OR_BILREGNR")).setValue(T("ZZ99999"));
        }
        // Counted before the click and compared afterwards, since some orders already have a
        // checklist. This also catches a second one being made for order 5.
        const int hoder = tall(T("select count(*) from service_hode"));
        klikk();
        // Cancelled before the comparisons, because a failing one returns at once and would leave
        // the insert open.
        if (ny)
            fx->om->tblOrdre->cancel();
        // The whole list is compared, so an extra message fails the test just as a missing one
        // does.
        QCOMPARE(fx->prompt.texts(), melding.isEmpty() ? QStringList() : QStringList{melding});
        QCOMPARE(vist, melding.isEmpty() ? 1 : 0);
        QCOMPARE(tall(T("select count(*) from service_hode")), hoder);
    }

    // With the one template of a new shop its points are copied without asking, in the
    // template's order and with status 1; the window shows them.
    void oneTemplateCopiesWithoutAsking()
    {
        QCOMPARE(tall(T("select count(*) from servicer")), 1);
        // Stays at -1 if the window never opens or a check in the callback fails, as such a
        // failure only leaves the callback.
        int rader = -1;
        QString forste;
        iVinduet = [&](TfrmServiceSvendsen &w) {
            // isVisibleTo asks whether the group would show once the window does, so the answer
            // does not depend on the window being on screen yet.
            QVERIFY(w.ui->gbServiceMolvex->isVisibleTo(&w));
            QVERIFY(!w.ui->gbServiceSvendsen->isVisibleTo(&w));
            QCOMPARE(w.windowTitle(), T("Serviceskjema"));
            rader = w.ui->dbgServiceLinjer->model()->rowCount();
            forste = w.ui->dbgServiceLinjer->model()->index(0, 0).data().toString();
            w.ui->cxButton4->click();
        };
        vindu(1);
        klikk();
        QCOMPARE(malSpurt, 0);
        QCOMPARE(vist, 1);
        QCOMPARE(rader, 20);
        QCOMPARE(forste, T("Lys"));
        // Counted twice on purpose: first that there is a single head, then that it has the
        // expected starting values. The second count alone would miss an extra head with other
        // values.
        QCOMPARE(tall(T("select count(*) from service_hode where sh_or_id = 1")), 1);
        QCOMPARE(tall(T("select count(*) from service_hode where sh_or_id = 1 and sh_auto = 0 "
                        "and sh_ecu = 1")),
                 1);
        // Ordering by sl_id gives the order of insertion, which shows that the points were copied
        // in template order. The limit on sl_sortering keeps the three first points.
        QCOMPARE(c().scalar(T("select string_agg(sl_servicepunkt, '|' order by sl_id) from "
                              "service_linjer join service_hode on sh_id = sl_sh_id "
                              "where sh_or_id = 1 and sl_sortering <= 300"))
                     .toString(),
                 T("Lys|Vindusvisker / spyler|Frontrute"));
        QCOMPARE(tall(T("select count(*) from service_linjer join service_hode on sh_id = "
                        "sl_sh_id where sh_or_id = 1 and sl_status = 1")),
                 20);
        // Closing without a next-service date says what that means.
        QVERIFY(fx->prompt.texts().contains(
            T("NB! Du har ikke oppgitt noen dato for neste service. Det er da ikke lagt inn noe "
              "fremtidig serviceordre på denne kunden/regnummer!")));
        // Opening it again makes no second checklist.
        klikk();
        QCOMPARE(vist, 2);
        QCOMPARE(tall(T("select count(*) from service_hode where sh_or_id = 1")), 1);
    }

    // The shipped form of the template checklist prints the order's points with their
    // marks and remarks.
    void templateFormPrintsThePoints()
    {
        // Works on the checklist the previous test made for order 1. All 20 points had status 1;
        // setting one to 0 leaves the 19 marks counted at the end.
        c().execScript(T("update service_linjer set sl_status = 0, sl_merknad = 'Pære skiftet' "
                         "where sl_servicepunkt = 'Lys' and sl_sh_id = (select sh_id from "
                         "service_hode where sh_or_id = 1);"
                         "update service_hode set sh_merknad = 'Skiver slitt' where sh_or_id = 1;"));
        vindu(1);
        auto r = platform::report::Report::loadFile(T(":/formular/service.srv"));
        // TOrdreUtskrift is a temporary that is gone after this statement, so keep holds on to
        // what the binding returned until render() has read the data.
        const std::shared_ptr<void> keep = TOrdreUtskrift(*fx->om).BindDatasett(*r);
        const QStringList tekster = r->render().pages.at(0).texts();
        const QString alt = tekster.join(QLatin1Char('\n'));
        for (const char *t : {"SERVICESKJEMA", "AB12345", "Bil & Båt AS", "Lys", "Pære skiftet",
                              "Etterfylle spylervæske", "Skiver slitt"})
            QVERIFY2(alt.contains(T(t)), t);
        // Counts only entries that are exactly X, so an X inside a word does not add to the 19.
        QCOMPARE(tekster.count(T("X")), 19);
    }

    // With two templates the user chooses; cancel leaves no head, a choice copies that
    // template's points in its order.
    void twoTemplatesAsk()
    {
        // The points are inserted against their sort order, 20 before 10. The expected Tennplugger
        // before Registerreim therefore shows sorting by sp_sortering and not by insertion.
        c().execScript(T("insert into servicer (se_id, se_navn) values (2, 'Stor service');"
                         "insert into service_punkter (sp_navn, sp_sortering, sp_se_id) values "
                         "('Registerreim', 20, 2), ('Tennplugger', 10, 2);"));
        vindu(6);
        // No velg is set yet, so this first question is cancelled.
        klikk();
        QCOMPARE(malSpurt, 1);
        QCOMPARE(malTittel, T("Velg service mal å ta utgangspunkt i"));
        QVERIFY(!okFoerValg);
        QCOMPARE(vist, 0);
        QCOMPARE(tall(T("select count(*) from service_hode where sh_or_id = 6")), 0);

        velg = [](TfrmVelgService &d) {
            d.ui->dblcServicer->setCurrentIndex(d.ui->dblcServicer->findText(T("Stor service")));
            // If the choice did not enable the button, the dialog is rejected and the test fails
            // on the count of shown windows.
            if (!d.ui->btnOK->isEnabled())
                return int(QDialog::Rejected);
            d.ui->btnOK->click();
            // Passes on the result the dialog set when its OK button was clicked.
            return d.result();
        };
        klikk();
        QCOMPARE(malSpurt, 2);
        QCOMPARE(vist, 1);
        QCOMPARE(c().scalar(T("select string_agg(sl_servicepunkt || ':' || sl_status, '|' "
                              "order by sl_id) from service_linjer join service_hode on "
                              "sh_id = sl_sh_id where sh_or_id = 6"))
                     .toString(),
                 T("Tennplugger:1|Registerreim:1"));
        // Brings the shop back to one template. The next test opens a first checklist for order 7
        // without setting velg, and a template question there would be cancelled and the window
        // never shown.
        c().execScript(T("delete from service_punkter where sp_se_id = 2;"
                         "delete from servicer where se_id = 2;"));
    }

    // The next service: a service quote booked from the date to one hour later; a second
    // date moves that booking when confirmed; no call-in only says so.
    void nextServiceBooksThenMoves()
    {
        // Taken from the program's own clock, so that the test and the program agree on what today
        // is.
        const QDate dag = platform::ShopClock::now().date().addDays(200);
        const QDate senere = dag.addDays(14);
        QString pkk;
        iVinduet = [&](TfrmServiceSvendsen &w) {
            // Answers are queued ahead, because the question appears while the window's code is
            // running and needs its answer at once.
            fx->prompt.answer(platform::Button::Yes);
            w.NesteServiceDatoPopup();
            // The calendar opens a year ahead in the standard mode.
            QCOMPARE(fx->om->qryServicehode->fieldByName(T("SH_NEST")).asDateTime().date(),
                     platform::ShopClock::now().date().addDays(365));
            // Emitting the calendar's signal stands in for a mouse click on the date. The reaction
            // may come later through the event loop, which QTRY_VERIFY keeps running until the
            // text appears or its time is up.
            Q_EMIT w.ui->NesteServiceDatoMolvex->calendarWidget()->clicked(dag);
            QTRY_VERIFY(fx->prompt.texts().contains(kInnkalling));
            w.ui->cxButton4->click();
        };
        vindu(7);
        klikk();
        QCOMPARE(vist, 1);
        QCOMPARE(tall(T("select count(*) from ordre where or_status = 0 and or_bilregnr = "
                        "'GH22222'")),
                 1);
        // The expected value is the chosen date followed by 3600, the seconds from ab_fra to
        // ab_til.
        QCOMPARE(c().scalar(T("select to_char(ab_fra, 'YYYY-MM-DD') || ' ' || "
                              "extract(epoch from ab_til - ab_fra)::int from avtalebok, ordre "
                              "where ab_or_id = or_id and or_status = 0 and or_bilregnr = "
                              "'GH22222'"))
                     .toString(),
                 dag.toString(T("yyyy-MM-dd")) + T(" 3600"));
        QCOMPARE(c().scalar(T("select sh_nest::date from service_hode where sh_or_id = 7"))
                     .toDate(),
                 dag);

        // A later date moves the coming booking.
        fx->prompt.clear();
        iVinduet = [&](TfrmServiceSvendsen &w) {
            // One answer for each of the two messages awaited below; the second is the question
            // about moving the booking.
            fx->prompt.answer(platform::Button::Yes);
            fx->prompt.answer(platform::Button::Yes);
            Q_EMIT w.ui->NesteServiceDatoMolvex->calendarWidget()->clicked(senere);
            QTRY_VERIFY(fx->prompt.texts().size() >= 2);
            w.ui->cxButton4->click();
        };
        klikk();
        // value(1) gives an empty string when the entry is absent, so the comparison fails instead
        // of reading past the list. The question names the old date, not the new one.
        QCOMPARE(fx->prompt.texts().value(1),
                 T("Det ligger alt en fremtidig serviceavtale på denne bilen den ") +
                     dag.toString(T("dd.MM.yyyy")) + T(". Vil du flytte den til angitt dato?"));
        QCOMPARE(tall(T("select count(*) from avtalebok, ordre where ab_or_id = or_id and "
                        "or_status = 0 and or_bilregnr = 'GH22222'")),
                 1);
        QCOMPARE(c().scalar(T("select ab_fra::date from avtalebok, ordre where ab_or_id = or_id "
                              "and or_status = 0 and or_bilregnr = 'GH22222'"))
                     .toDate(),
                 senere);

        // No call-in wanted: only the notice.
        fx->prompt.clear();
        iVinduet = [&](TfrmServiceSvendsen &w) {
            // Clicked before the date is chosen, because the box decides which message follows.
            // The change is stored with the checklist, which is why the next test sets sh_auto
            // back to 0.
            w.ui->cbSH_AUTO->click();
            Q_EMIT w.ui->NesteServiceDatoMolvex->calendarWidget()->clicked(dag.addDays(3));
            QTRY_VERIFY(!fx->prompt.texts().isEmpty());
            w.ui->cxButton4->click();
        };
        klikk();
        QCOMPARE(fx->prompt.texts(),
                 QStringList{T("Du har krysset av for at kunden IKKE vil ha innkalling til neste "
                               "service. Det blir da IKKE opprettet noe servicetilbud på dato "
                               "angitt for neste service.")});
        QCOMPARE(tall(T("select count(*) from avtalebok, ordre where ab_or_id = or_id and "
                        "or_status = 0 and or_bilregnr = 'GH22222'")),
                 1);
        // The booking stays on the second date although another day was clicked.
        QCOMPARE(c().scalar(T("select ab_fra::date from avtalebok, ordre where ab_or_id = or_id "
                              "and or_status = 0 and or_bilregnr = 'GH22222'"))
                     .toDate(),
                 senere);
    }

    // A booking deleted at another workstation while the question was open is not
    // written: the user is told, and no booking appears.
    void movedBookingDeletedMeanwhileIsRefused()
    {
        // Turns the call-in on again after the previous test; without it only a notice would
        // appear and the question about moving would never be asked.
        c().execScript(T("update service_hode set sh_auto = 0 where sh_or_id = 7;"));
        fx->prompt.start = T("Det ligger alt");
        // Deletes through the fixture's own database connection. Only the booking goes; the quote
        // in ordre stays.
        fx->prompt.hook = [this] {
            fx->db.connection().exec(T("delete from avtalebok where ab_or_id in (select or_id "
                                       "from ordre where or_status = 0 and or_bilregnr = "
                                       "'GH22222')"));
        };
        iVinduet = [&](TfrmServiceSvendsen &w) {
            fx->prompt.answer(platform::Button::Yes);
            fx->prompt.answer(platform::Button::Yes);
            Q_EMIT w.ui->NesteServiceDatoMolvex->calendarWidget()->clicked(
                platform::ShopClock::now().date().addDays(300));
            // Waits for three messages: the two that were answered and then the refusal.
            QTRY_VERIFY(fx->prompt.texts().size() >= 3);
            w.ui->cxButton4->click();
        };
        vindu(7);
        klikk();
        QVERIFY(fx->prompt.texts().contains(T("Serviceavtalen er endret av en annen bruker.")));
        // Zero shows that the refused move was not turned into a new booking.
        QCOMPARE(tall(T("select count(*) from avtalebok, ordre where ab_or_id = or_id and "
                        "or_status = 0 and or_bilregnr = 'GH22222'")),
                 0);
    }

    // The fixed checklist of the Tovrik mode: made on an open order, printed with the
    // marks under OK, NB and Stop by value.
    void fixedChecklistPrintsMarks()
    {
        settModus(true);
        QTemporaryDir dir;
        // The directory is removed when dir goes out of scope, so the file has to be read before
        // the test ends.
        const QString pdf = dir.filePath(T("service.pdf"));
        iVinduet = [&](TfrmServiceSvendsen &w) {
            QVERIFY(w.ui->gbServiceSvendsen->isVisibleTo(&w));
            QVERIFY(!w.ui->gbServiceMolvex->isVisibleTo(&w));
            QVERIFY(w.ui->cbSSE_OLJE->isEnabled());
            // An untouched point stands at OK, stored as 0; the query below checks this through
            // sse_reim.
            QCOMPARE(w.ui->cbSSE_REIM->currentText(), T("OK"));
            velgI(w.ui->cbSSE_OLJE, 1);
            velgI(w.ui->cbSSE_BATTERI, 2);
            velgI(w.ui->cbSSE_ECU, 1);
            QTest::keyClicks(w.ui->edSSE_OLJE_TXT, T("5W-30"));
            QTest::keyClicks(w.ui->edSSE_DEKK_HF_MM, T("6"));
            QTest::keyClicks(w.ui->edSSE_DEKK_VB_TRYKK, T("2,4"));
            // Takes the place of the preview: the report is prepared and written to a file the
            // test can read. It has to be set before cxButton2 is clicked.
            w.onPreview = [&](TfrmServiceSvendsenQR &qr) { qr.Prepare().exportPdf(pdf); };
            w.ui->cxButton2->click();
            w.ui->cxButton1->click();
        };
        vindu(1);
        klikk("btnServiceSvendsen");
        QCOMPARE(vist, 1);
        QCOMPARE(tall(T("select count(*) from service_svendsen where sse_or_id = 1 and "
                        "sse_olje = 1 and sse_batteri = 2 and sse_reim = 0 and sse_ecu = 1 and "
                        "sse_auto = 0")),
                 1);
        // The marks are judged by character position, so this depends on the text keeping the
        // column layout of the page.
        const QStringList linjer = testsupport::pdfToText(pdf).split(QLatin1Char('\n'));
        int ok = -1, nb = -1, stop = -1;
        for (const QString &l : linjer)
            if (l.contains(T("Kontrollpunkt"))) {
                // The match begins at the space before the caption, so adding 2 points at its
                // second letter: a match at 50 gives 52.
                ok = int(l.indexOf(T(" OK "))) + 2;
                nb = int(l.indexOf(T(" NB "))) + 2;
                stop = int(l.indexOf(T("Stop")));
            }
        QVERIFY(ok > 0 && nb > ok && stop > nb);
        // The column whose caption is nearest the mark.
        auto kolonne = [&](const char *punkt) {
            for (const QString &l : linjer)
                if (l.trimmed().startsWith(QString::fromUtf8(punkt))) {
                    // The search starts at character 30, so that an X in the wording to the left
                    // is not taken for a mark.
                    const int x = int(l.indexOf(QLatin1Char('X'), 30));
                    if (x < 0)
                        return QStringLiteral("-");
                    const int dOk = qAbs(x - ok), dNb = qAbs(x - nb), dStop = qAbs(x - stop);
                    // With captions at 52, 60 and 68, an X at 61 is 9, 1 and 7 away and counts as
                    // NB. A tie goes to the column further left.
                    return dOk <= dNb && dOk <= dStop ? T("OK") : (dNb <= dStop ? T("NB") : T("Stop"));
                }
            return QStringLiteral("?");
        };
        QCOMPARE(kolonne("Olje og oljefilter"), T("NB"));
        QCOMPARE(kolonne("Batteri og ladespenning"), T("Stop"));
        QCOMPARE(kolonne("Reimer"), T("OK"));
        // The same value can print differently: 1 falls under NB for sse_olje, but under Stop for
        // sse_ecu.
        QCOMPARE(kolonne("Diagnosekvittering"), T("Stop"));
        QCOMPARE(kolonne("Innkalling til neste"), T("OK"));
        const QString tekst = testsupport::pdfToText(pdf);
        QVERIFY(tekst.contains(T("5W-30")));
        // Tread and pressure only where measured.
        QVERIFY2(tekst.contains(T("Mønster 6 mm")), qPrintable(tekst));
        QVERIFY2(tekst.contains(T("Trykk 2,4 bar")), qPrintable(tekst));
        // Tread depth was typed for one wheel only, so the word may appear once.
        QCOMPARE(tekst.count(T("Mønster")), 1);
    }

    // A Tovrik checklist of an order past status 2 is only shown.
    void fixedChecklistAboveStatus2IsReadOnly()
    {
        settModus(true);
        bool lest = false;
        iVinduet = [&](TfrmServiceSvendsen &w) {
            // Order 5 has status 3 and a stored sse_olje of 1. The value must still be shown and
            // cxButton2 stay usable, while neither the data nor the box can be changed.
            lest = !fx->om->qryServiceSvendsen->canModify() && !w.ui->cbSSE_OLJE->isEnabled() &&
                   w.ui->cbSSE_OLJE->currentText() == T("NB!") && w.ui->cxButton2->isEnabled();
            w.ui->cxButton1->click();
        };
        vindu(5);
        klikk("btnServiceSvendsen");
        QCOMPARE(vist, 1);
        QVERIFY(lest);
        QCOMPARE(tall(T("select count(*) from service_svendsen where sse_or_id = 5")), 1);
        // Back on an open order it can be changed again.
        settModus(true);
        vindu(1);
        // lest is still true from the first half, so the last check also fails if this window
        // never opens.
        iVinduet = [&](TfrmServiceSvendsen &) {
            lest = !fx->om->qryServiceSvendsen->canModify();
        };
        klikk("btnServiceSvendsen");
        QVERIFY(!lest);
    }

    // The basket rows: the employee signed in (0 when nobody), the supplier code in upper
    // case, the line amount, and the reopen after a store.
    void basketRows_data()
    {
        QTest::addColumn<int>("ansatt");
        QTest::addColumn<QString>("alfa");
        QTest::addColumn<double>("antall");
        QTest::addColumn<double>("pris");
        QTest::addColumn<int>("forventetAnsatt");
        QTest::addColumn<double>("enhPris");
        // The last column is quantity times price: 2 × 12.5 = 25.
        QTest::newRow("nobody signed in") << 0 << "gs" << 2.0 << 12.5 << 0 << 25.0;
        // A new row starts with quantity 1, so this case shows that an entered 0 is kept and gives
        // an amount of 0.
        QTest::newRow("quantity 0") << 0 << "Gs" << 0.0 << 99.0 << 0 << 0.0;
        QTest::newRow("employee 7") << 7 << "abc" << 3.0 << 10.0 << 7 << 30.0;
    }
    void basketRows()
    {
        QFETCH(int, ansatt);
        QFETCH(QString, alfa);
        QFETCH(double, antall);
        QFETCH(double, pris);
        QFETCH(int, forventetAnsatt);
        QFETCH(double, enhPris);
        TOrdreDataModule &om = *fx->om;
        Sesjon().LoginAnId = ansatt;
        platform::Query &lev = *om.qryADLev;
        lev.close();
        lev.open();
        // The new basket row is expected to take its supplier and customer number from the row
        // found here, so this has to come before append().
        QVERIFY(lev.locate(T("ADL_LE_ID"), 777));
        // Supplier id 777 and customer number 4711 written together.
        QCOMPARE(lev.fieldByName(T("KeyField")).asString(), T("7774711"));
        platform::Query &b = *om.qryADBestilling;
        b.close();
        b.setParam(T("AnId"), ansatt);
        b.open();
        QCOMPARE(b.fieldByName(T("AD_PRIS")).displayLabel(), T("Netto enh. pris"));
        // Cleared first, so that finding it set after post() shows that the store did it.
        om.bAdBestillingChanged = false;
        b.append();
        QCOMPARE(b.fieldByName(T("AD_ANTALL")).asFloat(), 1.0);
        QCOMPARE(b.fieldByName(T("AD_STATUS")).asInteger(), 0);
        QCOMPARE(b.fieldByName(T("AD_LE_ID")).asInteger(), 777);
        QCOMPARE(b.fieldByName(T("AD_KU_ID")).asString(), T("4711"));
        b.fieldByName(T("AD_VA_ID")).setValue(T("V-1"));
        b.fieldByName(T("AD_VA_ALFA")).setValue(alfa);
        b.fieldByName(T("AD_ANTALL")).setValue(antall);
        b.fieldByName(T("AD_PRIS")).setValue(pris);
        b.post();
        const int id = b.fieldByName(T("AD_ID")).asInteger();
        QVERIFY(id > 0);
        QVERIFY(om.bAdBestillingChanged);
        // The name was never entered here; it belongs to the supplier table.
        QCOMPARE(b.fieldByName(T("ADL_NAVN")).asString(), T("Testgrossisten"));
        QCOMPARE(b.fieldByName(T("AD_ENH_PRIS")).asFloat(), enhPris);
        // For the first data row this must read GS:0, the code in upper case and nobody signed in.
        QCOMPARE(c().scalar(T("select ad_va_alfa || ':' || ad_an_id from autodata_bestilling "
                              "where ad_id = :id"),
                            {{T("id"), id}})
                     .toString(),
                 alfa.toUpper() + T(":") + QString::number(forventetAnsatt));
        // Another employee's basket does not show the row.
        b.close();
        b.setParam(T("AnId"), ansatt + 1);
        b.open();
        QVERIFY(!b.locate(T("AD_ID"), id));
        // The session is global, so the sign-in is taken back for whatever runs next.
        Sesjon().LoginAnId = 0;
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(tst_ServiceSkjema)
#include "tst_serviceskjema.moc"
