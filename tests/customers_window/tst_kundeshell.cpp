/*
 * Drives the customer window while it is docked in a running main window, for the most part
 * through the main window's own actions. Each test builds a Fixture, which opens a test database,
 * publishes the two data modules through their globals, stores customer 101 and then starts the
 * main window; the customer window itself comes up when its action is triggered. Prompts and
 * dialogs are answered by the fixture's scripted prompt, set up before the step that raises them.
 * Since the modules and the window are reached through globals, the order of set-up and teardown
 * in the Fixture matters.
 */
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/StartupRoutine.h"
#include "shared/frmKundeSok.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/registry.h"
#include "quiethost.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmKundeSok.h"
#include "foundation/Driftsmodus.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using platform::Button;

// The customer window docked in the running main window: its action, the main window's
// New, Find and Print, and what the window reads of the main window's state.
class tst_KundeShell : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    struct Fixture
    {
        // Declared first so that it is destroyed last, after the destructor body has released the
        // modules connected to it.
        testsupport::TestDatabase db;
        std::unique_ptr<TMaindatamodule> dm;
        std::unique_ptr<TKundeDataModule> kunde;
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        std::unique_ptr<TfrmMain> main;
        // Builds from the bottom up: connection, customer module, rows, main window. The rows are
        // in place before startMainWindow(), so whatever the main window reads while starting
        // finds them.
        Fixture()
        {
            dm = std::make_unique<TMaindatamodule>();
            Maindatamodule = dm.get();
            dm->sServer = testsupport::TestDatabase::socketDir();
            dm->sDatabase = db.name();
            dm->dbMain->open();
            kunde = std::make_unique<TKundeDataModule>();
            KundeDataModule = kunde.get();
            // Inserts a settings row just when the table is empty, so that the update below has a
            // row to act on.
            sql("insert into innstill (in_dbversion) select 408 "
                "where not exists (select * from innstill)");
            sql("update innstill set in_landkode = 'NO', in_sentral_database = null, "
                "in_sentral_server = null, in_sentral_ik_ku_id = null, in_bildesti = null, "
                "in_navn = 'Testverkstedet AS'");
            // The lookup rows go in before the customer, whose ku_po_id, ku_kg_id, ku_bt_id and
            // ku_lb_id refer to them.
            sql("insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN')");
            sql("insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard')");
            sql("insert into betalingsbetingelse (bt_id, bt_navn) values (1, 'Kontant')");
            sql("insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes')");
            // The customer is its own owner and invoice recipient, both 101. That is why
            // mainNewAndFind() expects the same name in the name box and the owner box.
            sql("insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id, "
                "ku_status, ku_mobil, ku_eier_id, ku_fakt_eier_id) values "
                "(101, 'Ola Nordmann', '3001', 1, 1, 1, 1, '90011222', 101, 101)");
            main = testsupport::startMainWindow(1280, 900);
        }
        // Deletes the customer window while the main window and the data modules still exist, and
        // the main window before the modules. Deleting a null frmKunde does nothing, so a test
        // need not have opened the window.
        ~Fixture()
        {
            delete frmKunde;
            testsupport::stopMainWindow(main);
            KundeDataModule = nullptr;
            kunde.reset();
            dm.reset();
            Maindatamodule = nullptr;
        }
        void sql(const char *s) { dm->dbMain->execScript(QString::fromUtf8(s)); }
        QAction *act(const char *name) { return main->action(QString::fromLatin1(name)); }
        // Opens the window as a user does and returns it through the global that the action fills.
        // A null global ends the run here, since there would be nothing to return a reference to.
        TfrmKunde &kunder()
        {
            act("actiKunde")->trigger();
            if (!frmKunde)
                qFatal("no customer window");
            return *frmKunde;
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init() { env->clearSettings(); }

    void customerActionDocksWindow()
    {
        Fixture fx;
        QAction *a = fx.act("actiKunde");
        QVERIFY(a->isEnabled());
        QCOMPARE(a->shortcut(), QKeySequence(QStringLiteral("F4")));
        TfrmKunde &w = fx.kunder();
        QCOMPARE(w.parentWidget(), fx.main->pnlMainDock);
        QVERIFY(w.isVisible());
        QCOMPARE(fx.main->GetActiveGenericWindow(), static_cast<TfrmGeneric *>(&w));
        QCOMPARE(fx.main->DatasetActionsSource(), fx.kunde->dsKunde);
        QCOMPARE(fx.main->windowTitle(), QStringLiteral("Molvex - Kunder"));
        // A second trigger must bring back the same window, so the global still holds the address
        // of w.
        fx.act("actiKunde")->trigger();
        QCOMPARE(frmKunde, &w);
        // Moves to a stored customer so that the picture below shows filled boxes. The picture is
        // saved for looking at and is not compared with anything.
        fx.kunde->LocateKunde(QStringLiteral("101"));
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(fx.main->grab().save(QStringLiteral("shots/frmMain_frmKunde.png")));
    }

    void mainNewAndFind()
    {
        Fixture fx;
        TfrmKunde &w = fx.kunder();
        // New from the main window: an empty customer with the module's defaults.
        fx.act("actiInsert")->trigger();
        QCOMPARE(fx.kunde->tblKunde->state(), platform::DatasetState::Insert);
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("iEniro"))->isVisible());
        // Leaves the insert state first, so that the search below does not start from an unsaved
        // customer.
        fx.act("actiCancel")->trigger();
        // Find from the main window: the customer search, and the pick becomes current.
        fx.prompt.onDialog(QStringLiteral("frmKundeSok"), [](QDialog &d) {
            d.show();
            static_cast<TfrmKundeSok &>(d).crit->edNavn->setText(QStringLiteral("ola"));
            auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
            // The first click runs the search and the second takes the row found. "ola" finds "Ola
            // Nordmann", so case does not matter.
            ok->click();
            ok->click();
            return d.result();
        });
        fx.act("actiFind")->trigger();
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("dbeNavn"))->text(),
                 QStringLiteral("Ola Nordmann"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edEierKunde"))->text(),
                 QStringLiteral("Ola Nordmann"));
    }

    void printMenuHasCustomerList()
    {
        Fixture fx;
        TfrmKunde &w = fx.kunder();
        QVERIFY(fx.act("actiPrint")->isEnabled());
        // The count is checked before first() is called; on a failure QCOMPARE returns, so an
        // empty menu is not read from.
        QCOMPARE(w.pmPrint->actions().size(), 1);
        QCOMPARE(w.pmPrint->actions().first()->text(), QStringLiteral("Kundeliste"));
    }

    void consentRequest_data()
    {
        QTest::addColumn<QString>("mobil");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("sent");
        // The prompts expected, in order. Two texts mean the question and its outcome, one means
        // that the request stopped before anything was sent.
        QTest::addColumn<QStringList>("texts");
        const QString question = QStringLiteral(
            "Vil du sende forespørsel via SMS om revidering av samtykker til Ola Nordmann på "
            "mobil 90011222");
        QTest::newRow("sent") << "90011222" << int(Button::Yes) << true
                              << QStringList{question, "Forespørsel ble sendt!"};
        QTest::newRow("failed") << "90011222" << int(Button::Yes) << false
                                << QStringList{question, "Sending av forespørsel feilet! Sjekk at "
                                                         "telefonnummer er korrekt og at du har "
                                                         "internettforbindelse!"};
        // The value of sent plays no part in this row or the next, because the sending hook is not
        // reached.
        QTest::newRow("not asked")
            << "90011222" << int(Button::No) << true << QStringList{question};
        QTest::newRow("no mobile") << "" << int(Button::Yes) << true
                                   << QStringList{"Kunden må lagres og få tildelt kundenummer, "
                                                  "kundenavn og mobilnummer før du kan be om "
                                                  "samtykke!"};
    }
    void consentRequest()
    {
        QFETCH(QString, mobil);
        QFETCH(int, answer);
        QFETCH(bool, sent);
        QFETCH(QStringList, texts);
        Fixture fx;
        // Has no where clause, so it changes all customers; the fixture has stored just 101.
        fx.dm->dbMain->exec(QStringLiteral("update kunde set ku_mobil = :m"),
                            {{QStringLiteral("m"), mobil}});
        // Without an SMS account the button answers with a refusal instead of the question, as
        // consentRequestNeedsSmsAccount() in the other test class shows.
        Driftsmodus().bSMSAccount = true;
        TfrmKunde &w = fx.kunder();
        fx.kunde->LocateKunde(QStringLiteral("101"));
        QList<QStringList> calls;
        // Replaces the window's sending hook: it notes number, mobile and name and reports the
        // outcome given by the row, so no message leaves the test.
        w.BeOmKundeSamtykke = [&calls, sent](int id, const QString &m, const QString &n) {
            calls << QStringList{QString::number(id), m, n};
            return sent;
        };
        fx.prompt.answer(Button(answer));
        w.findChild<QPushButton *>(QStringLiteral("btnSamtykke2"))->click();
        QCOMPARE(fx.prompt.texts(), texts);
        // With two texts the clerk said Yes and the hook must have run once; with one text it must
        // not have run at all.
        QCOMPARE(calls.size(), texts.size() == 2 ? 1 : 0);
        if (!calls.isEmpty())
            QCOMPARE(calls.first(), (QStringList{"101", "90011222", "Ola Nordmann"}));
    }

    void offersOutsideWorkshop()
    {
        Fixture fx;
        // Switched off before kunder() creates the window, so that the window finds the value when
        // it sets its captions.
        Driftsmodus().StandardInstalled = false;
        TfrmKunde &w = fx.kunder();
        QCOMPARE(w.findChild<QCheckBox *>(QStringLiteral("dbcbSamtykkePkkSms"))->text(),
                 QStringLiteral("Tilbud/kampanjer via SMS"));
        QCOMPARE(w.findChild<QCheckBox *>(QStringLiteral("dbcbSamtykkePkkEpost"))->text(),
                 QStringLiteral("Tilbud/kampanjer via e-post"));
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // for a control on a tab page that is not in front, and so would prove nothing here.
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("dbcbSamtykkeServSms"))->isHidden());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("dbcbSamtykkeServEpost"))->isHidden());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("lblServiceForklaring"))->isHidden());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_KundeShell)
#include "tst_kundeshell.moc"
