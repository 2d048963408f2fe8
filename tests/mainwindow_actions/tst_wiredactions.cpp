/*
 * Starts the program's main window over a seeded shop database and triggers its actions by name,
 * then checks which window is docked in front, which dialogs opened and which prompt texts came
 * up. One program instance lives from initTestCase to cleanupTestCase, so opened windows, stored
 * rows and the settings in Driftsmodus() carry over from one test to the next. init() resets only
 * the scripted prompt, the remembered search and order state and an order left half typed. Dialog
 * handlers and prompt answers have to be in place before an action is triggered, because trigger()
 * returns only after the dialog has been dealt with.
 */
#include "articles/VareDatamodule.h"
#include "articles/frmHuthcard.h"
#include "articles/frmVare.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "mainwindow/MainActions.h"
#include "mainwindow/frmMain.h"
#include "shared/frmOrdreSok.h"
#include "mainwindow/frmOversikt.h"
#include "mainwindowhost.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "orders/frmFakturamottak.h"
#include "orders/frmHistorikk.h"
#include "orders/frmOrdre.h"
#include "purchasing/frmVelgRomnes.h"
#include "ordretestcontext.h"
#include "programvert.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The first insert adds a settings row only where there is none, so the update after it has a row
// to work on either way. Rows that others point to come first: customer 100 before the avdeling
// row that names it, payment term 3 before the customers that use it. The OR_ID counter is set to
// 100, clear of the stored order 1. The one employee is tied to session_user, whichever login the
// test connection uses.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Testverkstedet AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_adm_passord = null;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3),
  (501, 'Kari Eier', 3), (900, 'Kontantkunde', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet, va_aktiv) values
  ('OLJEFILTER', 'OLJEFILTER W712', 5, 1, 'STK', 1);
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sql_login) values (7, 'Kari', session_user);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'EK12345');
)";

// Accepts null, so that a comparison with no window in front fails with a readable "(ingen)"
// instead of dereferencing a null pointer.
QString name(const QObject *o)
{
    return o ? o->objectName() : QStringLiteral("(ingen)");
}

} // namespace

// The actions of the main window that open a window or run a routine, pressed in one
// running main window over the program's data modules.
class tst_WiredActions : public QObject, private testsupport::ProgramIHovedvindu
{
    Q_OBJECT
    QString shots;

    // The tests that take the name from a data row check the returned pointer before they use it.
    QAction *act(const QString &n) { return main->action(n); }
    void sql(const QString &s) { mods.dm->dbMain->execScript(s); }
    // A new order left by a row is dropped, so that the next row starts from a stored one.
    void dropNewOrder()
    {
        // cancel() is reached only for an open dataset with a pending edit, so the helper can be
        // called at any time, also when no order was begun.
        if (mods.om->tblOrdre->isActive() && mods.om->tblOrdre->isEditing())
            mods.om->tblOrdre->cancel();
    }
    // A failed save marks the running test as failed, but QVERIFY returns only from this helper
    // and the caller goes on.
    void shoot(const QString &file)
    {
        QVERIFY(main->grab().save(shots + QLatin1Char('/') + file + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The locale is set before the program starts, so that what is built during startup
        // already follows it.
        testsupport::useNorwegianLocale();
        startProgram(kShop, 1280, 860);
        QVERIFY(OppstartFullfort);
        shots = QDir::current().absoluteFilePath(QStringLiteral("shots"));
        QDir().mkpath(shots);
    }
    void cleanupTestCase()
    {
        // A pending order is dropped while the data modules still exist; after stopProgram() there
        // may be no dataset left to cancel.
        dropNewOrder();
        stopProgram();
    }
    // Qt Test runs this before each test function and before each row of a data-driven one. The
    // Cancel handlers set here are defaults: a test that registers its own handler for the same
    // dialog name replaces the default, as windowOpened does for the search dialogs.
    void init()
    {
        prompt->clear();
        OrdreHusket() = TOrdreHusket();
        TfrmOrdreSok::Husket() = TfrmOrdreSok::THusket();
        // Every dialog a row may open is answered with Cancel unless the row says more.
        for (const char *d : {"frmKundeSok", "frmVareSok", "frmOrdreSok", "frmKundeliste"})
            prompt->onDialog(QString::fromLatin1(d),
                             [](QDialog &) { return int(QDialog::Rejected); });
        dropNewOrder();
    }

private:
    // Answers the administrator password prompt with `entry`, or cancels it (null), and
    // keeps its caption.
    void answerPassword(const QString &entry, QString *caption)
    {
        // The handler runs long after this function has returned, so entry and the caption pointer
        // are captured by value. The string that caption points to must outlive the trigger that
        // opens the prompt.
        prompt->onDialog(QStringLiteral("PasswordInputBox"), [=](QDialog &d) {
            *caption = d.windowTitle();
            // Null and empty differ here: QString() cancels the prompt, while an empty but
            // non-null string would be typed in and confirmed with OK.
            if (entry.isNull())
                return int(QDialog::Rejected);
            d.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(entry);
            // Pressing the real button lets the dialog's own code run and set its result, which is
            // then passed on unchanged.
            d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return d.result();
        });
    }

private Q_SLOTS:
    // A wrong administrator password keeps the settings window closed; the right one
    // opens it (the first time it is opened in this run).
    void settingsAskForThePassword()
    {
        // This test has to come before the others that open the settings window, since it expects
        // frmInnstill to be null until the right password is given. Qt Test runs the slots in the
        // order they are declared.
        sql(QStringLiteral("update innstill set in_adm_passord = 'hemmelig'"));
        // Remembered so that a refused password can be shown to leave the window in front
        // unchanged.
        TfrmGeneric *before = main->ActiveGenericWindow();
        QString caption;
        answerPassword(QStringLiteral("feil"), &caption);
        act(QStringLiteral("actiInnstill"))->trigger();
        QCOMPARE(caption, QStringLiteral("System passord"));
        QCOMPARE(prompt->texts(), QStringList{"Feil passord!"});
        QVERIFY(!frmInnstill);
        QCOMPARE(main->ActiveGenericWindow(), before);
        // "Vis kontoinformasjon" stops with the cancelled password too.
        prompt->clear();
        caption.clear();
        answerPassword(QString(), &caption);
        act(QStringLiteral("actiVisKonto"))->trigger();
        QCOMPARE(caption, QStringLiteral("System passord"));
        QVERIFY(!frmInnstill);
        QVERIFY(prompt->texts().isEmpty());

        // Registering again replaces the cancelling handler from the step above. No text has come
        // up since the last clear(), so the check for empty texts covers this step as well.
        answerPassword(QStringLiteral("hemmelig"), &caption);
        act(QStringLiteral("actiInnstill"))->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join('|')));
        QVERIFY(frmInnstill);
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmInnstill));
        QVERIFY(frmInnstill->isVisible());
        shoot(QStringLiteral("frmMain_frmInnstill"));
        // The clear value gave way to its hash; no password for the rows that follow.
        QVERIFY(mods.dm->dbMain->scalar(QStringLiteral("select in_adm_passord from innstill"))
                    .toString() != QLatin1String("hemmelig"));
        sql(QStringLiteral("update innstill set in_adm_passord = null"));
    }

    // The settings window has no main data source: "&Lagre" and "&Avbryt" act on the data
    // of the control with the focus, so what is typed there can be stored or dropped.
    void settingsStoredWithTheMainSave()
    {
        act(QStringLiteral("actiInnstill"))->trigger();
        QVERIFY(frmInnstill);
        // A widget gets the keyboard focus only inside the active window. Without this line
        // setFocus() would merely note the wish, and the focus-dependent save action would have no
        // control to follow.
        QApplication::setActiveWindow(main.get());
        auto *navn = frmInnstill->findChild<QLineEdit *>(QStringLiteral("edIN_NAVN"));
        QVERIFY(navn);
        navn->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), navn);
        // The focus alone enables the save action; nothing has been typed yet.
        QVERIFY(act(QStringLiteral("actiPost"))->isEnabled());
        // Selecting everything first makes the typed name replace the old one instead of being
        // added to it.
        navn->selectAll();
        QTest::keyClicks(navn, QStringLiteral("Bil og Dekk Sentrum AS"));
        act(QStringLiteral("actiPost"))->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join('|')));
        // Read back from the database and not from the field, which would show the typed text
        // whether or not it had been stored.
        QCOMPARE(mods.dm->dbMain->scalar(QStringLiteral("select in_navn from innstill")).toString(),
                 QStringLiteral("Bil og Dekk Sentrum AS"));
        navn->selectAll();
        QTest::keyClicks(navn, QStringLiteral("Feilskrevet"));
        // Typed text goes only when the clerk agrees to lose it.
        prompt->answer(platform::Button::Yes);
        act(QStringLiteral("actiCancel"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("Vil du forkaste endringene?")});
        // The field falls back to the name saved above, not to the one the shop was seeded with,
        // so the cancel undoes only what was typed after the last save.
        QCOMPARE(navn->text(), QStringLiteral("Bil og Dekk Sentrum AS"));
        QCOMPARE(mods.dm->dbMain->scalar(QStringLiteral("select in_navn from innstill")).toString(),
                 QStringLiteral("Bil og Dekk Sentrum AS"));
    }

    // An empty dialog column means that no dialog is expected, and an empty texts list that the
    // action must raise no message. The settings rows open without a password prompt because
    // in_adm_passord is null both in the seed and after settingsAskForThePassword.
    void windowOpened_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window"); // docked and in front afterwards
        QTest::addColumn<QString>("dialog"); // shown modally (answered with Cancel)
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Innstillinger") << "actiInnstill"
                                       << "frmInnstill" << QString() << QStringList();
        QTest::newRow("Vis kontoinformasjon") << "actiVisKonto"
                                              << "frmInnstill" << QString() << QStringList();
        QTest::newRow("Ordrer") << "actiOrdre"
                                << "frmOrdre" << QString() << QStringList();
        QTest::newRow("Kunder") << "actiKunde"
                                << "frmKunde" << QString() << QStringList();
        QTest::newRow("Varer") << "actiVare"
                               << "frmVare" << QString() << QStringList();
        QTest::newRow("Historikk") << "actiHistorikk"
                                   << "frmHistorikk" << QString() << QStringList();
        QTest::newRow("Bil historikk") << "actiBilHistorikk"
                                       << "frmHistorikk" << QString() << QStringList();
        // The search dialog is cancelled in this and the next three rows, yet the window it
        // belongs to must still end up in front.
        QTest::newRow("Finn ordre") << "actiFindOrder"
                                    << "frmOrdre"
                                    << "frmOrdreSok" << QStringList();
        QTest::newRow("Finn ordrenummer") << "actiFindOrderNo"
                                          << "frmOrdre"
                                          << "frmOrdreSok" << QStringList();
        QTest::newRow("Finn kunde") << "actiFindCustomer"
                                    << "frmKunde"
                                    << "frmKundeSok" << QStringList();
        QTest::newRow("Finn vare") << "actiFindItem"
                                   << "frmVare"
                                   << "frmVareSok" << QStringList();
        QTest::newRow("Bilmerker og modeller") << "actiBilmodell"
                                               << "frmBilmodell" << QString() << QStringList();
        // The row before leaves frmBilmodell in front, so in a full run it is this action that
        // brings the order window forward. Its question is answered with No in windowOpened.
        QTest::newRow("Oppdater hele reskontroen")
            << "actFiksReskontroFull"
            << "frmOrdre" << QString()
            << QStringList{"Denne rutinen vil re-kalkulere alle bilag i reskontroen i henhold til "
                           "fakturaregisteret. Dette kan ta lang tid!! Vil du fortsette?"};
    }
    // Each action is enabled, docks its window in front and opens what it promises.
    void windowOpened()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(QString, dialog);
        QFETCH(QStringList, texts);
        QAction *a = act(action);
        QVERIFY(a);
        QVERIFY2(a->isEnabled(), qPrintable(action));
        QStringList dialogs;
        QString focused;
        // Capturing by reference works because the handler is done before trigger() returns, while
        // the locals are still alive.
        if (!dialog.isEmpty())
            prompt->onDialog(dialog, [&](QDialog &d) {
                // The dialog is shown before its focus is read, because the first focus is settled
                // when a dialog appears.
                d.show();
                dialogs << d.objectName();
                focused = name(d.focusWidget());
                return int(QDialog::Rejected);
            });
        // Meant for the question in the ledger row; the rows that expect no texts never come to
        // use it.
        prompt->answer(platform::Button::No);
        a->trigger();
        // Checked before the pointer is used below. If no window came up, the prompt texts are the
        // likeliest explanation, so they are given as the failure message.
        QVERIFY2(main->ActiveGenericWindow(), qPrintable(prompt->texts().join('|')));
        QCOMPARE(main->ActiveGenericWindow()->objectName(), window);
        QCOMPARE(main->ActiveGenericWindow()->parentWidget(), main->pnlMainDock);
        QVERIFY(main->ActiveGenericWindow()->isVisible());
        // Comparing a list and not a flag also catches a dialog that opens twice.
        QCOMPARE(dialogs, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        QCOMPARE(prompt->texts(), texts);
        // Both order searches use the same dialog and the same window. What sets them apart is the
        // field that has the focus at the start: the order number field for actiFindOrderNo,
        // another one for actiFindOrder.
        if (action == QLatin1String("actiFindOrderNo"))
            QCOMPARE(focused, QStringLiteral("edOrdrenr"));
        else if (action == QLatin1String("actiFindOrder"))
            QVERIFY(focused != QLatin1String("edOrdrenr"));
        // The prefix matches actiFindOrder and actiFindOrderNo alike. Both flags must be down
        // again even though the dialog was cancelled, or the next opening would inherit the search
        // mode of this one.
        if (action.startsWith(QLatin1String("actiFindOrder"))) {
            QVERIFY(!frmOrdre->bIsOrderSearch);
            QVERIFY(!TfrmOrdreSok::Husket().bOrderNoSearch);
        }
        // This action and actiInnstill open the same window, so the selected tab is what proves
        // that the right one ran.
        if (action == QLatin1String("actiVisKonto"))
            QCOMPARE(frmInnstill->pcMain()->currentWidget()->objectName(),
                     QStringLiteral("tsDiverse"));
        shoot(QStringLiteral("frmMain_") + action);
    }

    // " Dokumenter ": the mail-out window opens modally in the kind of its item.
    void mailOutWindowInItsKind_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("PKK") << "actiNyttDokument"
                             << "rbPkk" << QStringList();
        QTest::newRow("DM/Kundebrev") << "actiKundebrev"
                                      << "rbKundebrev" << QStringList();
        // The consent request goes by SMS, which needs the shop's SMS account.
        QTest::newRow("Be om samtykker")
            << "actiSamtykke"
            << "rbDiverse"
            << QStringList{"Du har ingen SMS Konto! Du må først opprette en SMS konto via SMS "
                           "menyen i Molvex for å kunne sende via SMS."};
    }
    void mailOutWindowInItsKind()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(QStringList, texts);
        QAction *a = act(action);
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        // Left empty and false unless the dialog really opens, so an action that does nothing
        // fails the comparisons after the trigger.
        QString checked, title;
        bool modal = false;
        prompt->onDialog(QStringLiteral("frmNyttDokument"), [&](QDialog &d) {
            d.show();
            // Holds whether the dialog has the main window as its parent.
            modal = d.parentWidget() == main.get();
            // The dialog must contain all three radio buttons, since each lookup is dereferenced.
            // If more than one were checked, the last in the list would be reported.
            for (const char *rb : {"rbPkk", "rbKundebrev", "rbDiverse"})
                if (d.findChild<QRadioButton *>(QString::fromLatin1(rb))->isChecked())
                    checked = QString::fromLatin1(rb);
            title = d.windowTitle();
            if (action == QLatin1String("actiNyttDokument"))
                shoot(QStringLiteral("frmNyttDokument"));
            return int(QDialog::Rejected);
        });
        a->trigger();
        QCOMPARE(checked, kind);
        QVERIFY(modal);
        QVERIFY(title.startsWith(QStringLiteral("Nytt dokument")));
        QCOMPARE(prompt->texts(), texts);
    }

    // The dealer-invoice reception is one ordinary window of its own: neither docked nor
    // modal, made on the first press and brought forward by the next.
    void dealerInvoiceReceptionOpensOnce()
    {
        QAction *a = act(QStringLiteral("dxbbFakturamottak"));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        QCOMPARE(a->text(), QStringLiteral("Fakturamottak andre Molvex databaser"));
        a->trigger();
        QVERIFY(frmFakturamottak);
        // Kept to show that the second press reuses this very window and does not make a new one.
        TfrmFakturamottak *first = frmFakturamottak;
        QVERIFY(first->isVisible());
        // isWindow() is about being a top-level window and holds even if the window has a parent,
        // so the parent is compared separately below.
        QVERIFY(first->isWindow());
        QVERIFY(!first->isModal());
        QVERIFY(first->parentWidget() != main->pnlMainDock);
        QCOMPARE(first->windowTitle(),
                 QStringLiteral("Fakturamottak - grunnlag til viderefakturering"));
        // Hidden first, so that being visible afterwards can only be the work of the second press.
        first->hide();
        a->trigger();
        QCOMPARE(frmFakturamottak, first);
        QVERIFY(first->isVisible());
        QCOMPARE(prompt->texts(), QStringList());
        // Deleting the window must also reset the global pointer, or a later press would bring
        // forward a window that no longer exists.
        delete frmFakturamottak;
        QVERIFY(!frmFakturamottak);
    }

    // The day overview's action is hidden, and so cannot run; its routine docks the window.
    void dayOverviewDocksButItsActionStaysHidden()
    {
        QAction *a = act(QStringLiteral("actiOversikt"));
        QVERIFY(!a->isVisible());
        // Called as a plain function, past the QAction, because a hidden action would not respond
        // to trigger().
        actiOversiktExecute();
        QVERIFY(main->ActiveGenericWindow());
        QCOMPARE(main->ActiveGenericWindow()->objectName(), QStringLiteral("frmOversikt"));
        QCOMPARE(main->ActiveGenericWindow()->parentWidget(), main->pnlMainDock);
        QVERIFY(!frmOversikt->actiTilOrdre->isEnabled()); // nothing booked today
    }

    // The help menu's "Om programmet..." shows the about box over the main window.
    void aboutBoxFromTheHelpMenu()
    {
        QString shown;
        prompt->onDialog(QStringLiteral("frmAbout"), [&](QDialog &d) {
            shown = d.windowTitle();
            return int(QDialog::Accepted);
        });
        // The menu must hold the same QAction object that is triggered below, so the trigger
        // stands for a click on the menu item.
        QVERIFY(main->ui->mmiHjelp->actions().contains(act(QStringLiteral("mmiAbout"))));
        QVERIFY(act(QStringLiteral("mmiAbout"))->isEnabled());
        act(QStringLiteral("mmiAbout"))->trigger();
        QCOMPARE(shown, QStringLiteral("Om Molvex"));
    }

    // "Dagsoppgjør" in the reports menu opens the settlement; with the outside till of
    // kind 2 only for reprints.
    void dailySettlementFromTheReportsMenu()
    {
        QAction *a = act(QStringLiteral("Dagsoppgjr1"));
        QVERIFY(main->ui->mmiRapporter->actions().contains(a));
        // The two kinds expect opposite things: with 0 the choices are open and btnVisSalg is
        // visible, with 2 rbKopi is checked, the choices are locked and the button is gone.
        for (int type : {0, 2}) {
            Driftsmodus().EksternKasseType = type;
            // The menu is never really opened, so its signal is sent by hand to let whatever is
            // connected to it run before the action is examined.
            Q_EMIT main->ui->mmiRapporter->aboutToShow();
            QVERIFY(a->isEnabled());
            // The starting values of the last three are exactly what kind 0 expects, so shown has
            // to be checked before them; otherwise a dialog that never opened would pass.
            bool shown = false, kopi = false, valgLast = false, visSalg = true;
            // Registered anew in each turn because the handler refers to locals that live for one
            // turn only.
            prompt->onDialog(QStringLiteral("frmDagsoppgjorDialog"), [&](QDialog &d) {
                // isVisible() on a child is false as long as its dialog is not shown, so
                // btnVisSalg could not be judged without this.
                d.show();
                shown = true;
                kopi = d.findChild<QRadioButton *>(QStringLiteral("rbKopi"))->isChecked();
                valgLast = !d.findChild<QWidget *>(QStringLiteral("rgUtvalg"))->isEnabled();
                visSalg = d.findChild<QWidget *>(QStringLiteral("btnVisSalg"))->isVisible();
                if (type == 0)
                    shoot(QStringLiteral("frmDagsoppgjorDialog"));
                return int(QDialog::Rejected);
            });
            a->trigger();
            QVERIFY(shown);
            QCOMPARE(kopi, type == 2);
            QCOMPARE(valgLast, type == 2);
            QCOMPARE(visSalg, type == 0);
        }
        // Driftsmodus() is shared by the whole run, so the tests that follow need the value put
        // back.
        Driftsmodus().EksternKasseType = 0;
    }

    // "Huthcard" belongs to the Tovrik mode: hidden, and so not to be pressed, elsewhere.
    void measurementCardInTovrikMode()
    {
        QAction *a = act(QStringLiteral("actiHuthcard"));
        QVERIFY(!a->isVisible());
        QVERIFY(!a->isEnabled());
        Driftsmodus().TovrikInstalled = true;
        // Changing the flag does not touch the action by itself; SetModuleOptions() carries it
        // over, and so it is called after both changes of the flag.
        main->SetModuleOptions();
        QVERIFY(a->isVisible());
        QVERIFY(a->isEnabled());
        a->trigger();
        QCOMPARE(name(main->ActiveGenericWindow()), QStringLiteral("frmHuthcard"));
        QCOMPARE(main->ActiveGenericWindow()->parentWidget(), main->pnlMainDock);
        shoot(QStringLiteral("frmMain_actiHuthcard"));
        Driftsmodus().TovrikInstalled = false;
        main->SetModuleOptions();
        QVERIFY(!a->isVisible());
    }

    // "Ny ordre": a new order for the customer and vehicle owner of the previous one; the
    // request does not outlive it.
    void newOrderSameCustomer()
    {
        // Customer and owner are deliberately different, 500 and 501, so that a mix-up of the two
        // fields would show.
        OrdreHusket().iLastOrKuId = 500;
        OrdreHusket().iLastOrBileierId = 501;
        act(QStringLiteral("actiNyOrdreSammeKunde"))->trigger();
        QCOMPARE(name(main->ActiveGenericWindow()), QStringLiteral("frmOrdre"));
        // The order is only begun, not stored: it stands in Insert state until it is cancelled
        // below.
        QCOMPARE(mods.om->tblOrdre->state(), platform::DatasetState::Insert);
        QCOMPARE(mods.om->tblOrdre->fieldByName(QStringLiteral("OR_KU_ID")).asInteger(), 500);
        QCOMPARE(mods.om->tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID")).asInteger(), 501);
        QVERIFY(!OrdreHusket().bMakeSameOrder);
        shoot(QStringLiteral("frmMain_actiNyOrdreSammeKunde"));
        mods.om->tblOrdre->cancel();

        // Without a previous order: the usual new order, and no request left behind for
        // the next one.
        OrdreHusket().iLastOrKuId = -1;
        act(QStringLiteral("actiNyOrdreSammeKunde"))->trigger();
        QCOMPARE(mods.om->tblOrdre->state(), platform::DatasetState::Insert);
        QVERIFY(mods.om->tblOrdre->fieldByName(QStringLiteral("OR_KU_ID")).isNull());
        QVERIFY(!OrdreHusket().bMakeSameOrder);
        mods.om->tblOrdre->cancel();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join('|')));
    }

    // "Ny prisforespørsel/ordre" from another window in front brings the order window
    // forward, and the main window's "Lagre" and "Avbryt" then act on the new order.
    void newOrderFromAnotherWindow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("Innstillinger") << "actiInnstill";
        QTest::newRow("Kunder") << "actiKunde";
    }
    void newOrderFromAnotherWindow()
    {
        QFETCH(QString, before);
        platform::Query &hode = *mods.om->tblOrdre;
        // Counts in the database, so an order that is only typed and not yet stored does not
        // count.
        auto orders = [this] {
            return mods.dm->dbMain->scalar(QStringLiteral("select count(*) from ordre")).toInt();
        };
        // The order window is opened first, so that it exists and stands behind the other window
        // when the new order is begun.
        auto toFront = [&] {
            act(QStringLiteral("actiOrdre"))->trigger();
            act(before)->trigger();
            QVERIFY(main->ActiveGenericWindow() != frmOrdre);
        };
        // A new order for Ola Nordmann with one line, typed in the order window.
        auto newOrder = [&] {
            // A failing check in this lambda returns from the lambda only. The test therefore asks
            // QTest::currentTestFailed() after each call and stops there, which also catches a
            // failure in toFront.
            act(QStringLiteral("actiNewOrder"))->trigger();
            // The new order starts in the vehicle selection, which works on the order.
            QCOMPARE(name(main->ActiveGenericWindow()), QStringLiteral("frmVelgRomnes"));
            QVERIFY(frmVelgRomnes->isVisible());
            // The vehicle selection is in front, but the dataset actions must already point at the
            // order window's data source. That is how the save and cancel further down reach the
            // order.
            QCOMPARE(main->DatasetActionsSource(), frmOrdre->dsourceMain);
            QCOMPARE(hode.state(), platform::DatasetState::Insert);
            hode.fieldByName(QStringLiteral("OR_KU_ID")).setValue(500);
            hode.fieldByName(QStringLiteral("OR_BILEIER_ID")).setValue(500);
            // Payment term 3 and delivery term 2 are rows from kShop.
            hode.fieldByName(QStringLiteral("OR_BT_ID")).setValue(3);
            hode.fieldByName(QStringLiteral("OR_LB_ID")).setValue(2);
            platform::Query &linjer = *mods.om->qryOrdrelinje;
            // If the new order already stands with an open new line, that one is filled in, so the
            // order ends up with a single line.
            if (linjer.state() != platform::DatasetState::Insert)
                linjer.append();
            linjer.fieldByName(QStringLiteral("OL_VA_ID")).setValue(QStringLiteral("OLJEFILTER"));
            linjer.fieldByName(QStringLiteral("OL_LEVERT")).setValue(2);
        };

        toFront();
        // Taken as a baseline because the first row leaves its order stored: with only the seeded
        // order present it goes from 1 to 2, and the second row then starts at 2.
        const int stored = orders();
        newOrder();
        if (QTest::currentTestFailed())
            return;
        // Read before the save, while the dataset surely stands on the new order, so the lookup
        // below finds the right row wherever the dataset stands afterwards.
        const int id = hode.fieldByName(QStringLiteral("OR_ID")).asInteger();
        act(QStringLiteral("actiPost"))->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join('|')));
        QCOMPARE(hode.state(), platform::DatasetState::Browse);
        QCOMPARE(orders(), stored + 1);
        QCOMPARE(mods.dm->dbMain
                     ->scalar(QStringLiteral("select or_ku_id from ordre where or_id = %1").arg(id))
                     .toInt(),
                 500);

        // Esc after the same steps throws the typed order away, once the clerk agrees.
        toFront();
        newOrder();
        if (QTest::currentTestFailed())
            return;
        prompt->answer(platform::Button::Yes);
        act(QStringLiteral("actiCancel"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("Vil du forkaste endringene?")});
        QVERIFY(!hode.isEditing());
        QCOMPARE(orders(), stored + 1);
    }

    // "Kundeliste" prints from the customer window and only while that window is in front.
    void customerListFollowsTheCustomerWindow()
    {
        QAction *liste = act(QStringLiteral("dxbbKundeliste"));
        act(QStringLiteral("actiOrdre"))->trigger();
        QVERIFY(!liste->isEnabled());
        act(QStringLiteral("actiKunde"))->trigger();
        QVERIFY(liste->isEnabled());
        int shown = 0;
        // Replaces the default from init() to count the openings; cancelling keeps the list from
        // going any further.
        prompt->onDialog(QStringLiteral("frmKundeliste"), [&](QDialog &) {
            ++shown;
            return int(QDialog::Rejected);
        });
        liste->trigger();
        QCOMPARE(shown, 1);
        act(QStringLiteral("actiVare"))->trigger();
        QVERIFY(!liste->isEnabled());
    }

    // The keys reach the new actions in the running window.
    void keysOpenTheirWindows_data()
    {
        // The window column is the one expected in front after the keys are pressed.
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("window");
        QTest::newRow("F12") << QKeySequence(Qt::Key_F12) << "frmInnstill";
        QTest::newRow("Ctrl+F4") << QKeySequence(Qt::CTRL | Qt::Key_F4) << "frmKunde";
        QTest::newRow("Ctrl+F5") << QKeySequence(Qt::CTRL | Qt::Key_F5) << "frmVare";
        QTest::newRow("Ctrl+F3") << QKeySequence(Qt::CTRL | Qt::Key_F3) << "frmOrdre";
    }
    void keysOpenTheirWindows()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, window);
        main->activateWindow();
        QApplication::setActiveWindow(main.get());
        // Shortcuts fire only in the active window, so the test waits for it. On a timeout the
        // message names the window that is active instead.
        QVERIFY2(QTest::qWaitForWindowActive(main.get()),
                 qPrintable(name(QApplication::activeWindow())));
        // Another window than the expected one is put in front first, or the test would pass
        // without the keys doing anything. For Ctrl+F3, which leads to the order window itself,
        // the customer window takes that place.
        act(QStringLiteral("actiOrdre"))->trigger();
        if (window == QLatin1String("frmOrdre"))
            act(QStringLiteral("actiKunde"))->trigger();
        QTest::keySequence(main.get(), keys);
        QCOMPARE(name(main->ActiveGenericWindow()), window);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included here, after the
// class.
QTEST_MAIN(tst_WiredActions)
#include "tst_wiredactions.moc"
