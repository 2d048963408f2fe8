/*
 * Exercises the customer window on its own, without a main window, against a database holding
 * three customers. Each test builds a Fixture, which publishes its data modules through the
 * globals, and most then call open() to create the window; text goes in through the widgets, while
 * append(), post() and cancel() are called on the dataset directly. Results are read back from the
 * widgets and by SQL, so that both what is shown and what is stored are checked. Questions and
 * dialogs are met by the scripted prompt, whose recorded texts tell what was asked. Calls that
 * would leave the window are caught by lambdas assigned to its function members, set before the
 * step that uses them.
 */
#include "quiethost.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Maindatamodule.h"
#include "shared/frmKundeSok.h"
#include "orders/frmOrdrekunde.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "ui_frmKundeSok.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using platform::Button;

// The customer window over a database of its own, with real customers.
class tst_KundeVindu : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Members are built in the order written and destroyed in reverse. The database therefore
    // outlives the modules, and the modules outlive the prompt, the launcher and the window, which
    // the destructor also releases first by hand.
    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule main;
        TKundeDataModule kunde;
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        std::unique_ptr<TfrmKunde> form;
        // Both modules exist already, as members, when the connection is opened here. The globals
        // are set before the constructor returns, so a window created by a test finds them.
        Fixture()
        {
            main.sServer = testsupport::TestDatabase::socketDir();
            main.sDatabase = db.name();
            main.dbMain->open();
            Maindatamodule = &main;
            KundeDataModule = &kunde;
            // Makes sure that there is a settings row. An update such as the one in
            // directoryPictureWhileNew() would change nothing in an empty table and raise no
            // error.
            sql("insert into innstill (in_id) select 1 where not exists (select 1 from innstill)");
            sql("insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN'), "
                "('0150', 'OSLO'), ('5003', 'BERGEN')");
            sql("insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard'), "
                "(2, 'Storkunde')");
            sql("insert into betalingsbetingelse (bt_id, bt_navn) values (1, 'Kontant'), "
                "(2, '14 dager')");
            sql("insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes'), "
                "(2, 'Levert')");
            // The customers differ where the tests need it. 101 owns itself, 102 has an empty
            // mobile and the second lookup value of each kind, and 103 is owned by 101 but
            // invoiced to 102, so its two owner boxes must show different names. The doubled quote
            // in O''Hara is how SQL writes one apostrophe.
            sql("insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id, "
                "ku_status, ku_mobil, ku_adresse1, ku_eier_id, ku_fakt_eier_id) values "
                "(101, 'Ola Nordmann', '3001', 1, 1, 1, 1, '90011222', 'Storgata 1', 101, 101), "
                "(102, 'Bjørn Bilfører', '0150', 2, 2, 2, 1, '', 'Kirkeveien 2', 102, 102), "
                "(103, 'Kari O''Hara', '5003', 1, 1, 1, 1, '41122333', 'Bryggen 3', 101, 102)");
        }
        // The window goes first, while the modules it is bound to still exist. Maindatamodule is
        // cleared just when it still points at this fixture's module, so a value set by other code
        // is left alone.
        ~Fixture()
        {
            form.reset();
            KundeDataModule = nullptr;
            if (Maindatamodule == &main)
                Maindatamodule = nullptr;
        }
        void sql(const char *s) { main.dbMain->execScript(QString::fromUtf8(s)); }
        QVariant scalar(const QString &s) { return main.dbMain->scalar(s); }
        // Creates and shows the window and points the global frmKunde at it, while the fixture
        // keeps ownership. The window is activated by hand because the tests type into boxes and
        // ask which one has the focus. w(), type() and choose() look through form and so need this
        // call first.
        TfrmKunde &open()
        {
            form = std::make_unique<TfrmKunde>();
            frmKunde = form.get();
            form->resize(1200, 800);
            form->show();
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
            return *form;
        }
        // Finds a control by object name and type. A control of another type than T counts as
        // missing, and a missing one ends the run, so callers use the result without a null check.
        template <typename T = QWidget> T *w(const char *name)
        {
            T *c = form->findChild<T *>(QString::fromLatin1(name));
            if (!c)
                qFatal("missing control %s", name);
            return c;
        }
        platform::Field &f(const char *name)
        {
            return kunde.tblKunde->fieldByName(QString::fromLatin1(name));
        }
        // Replaces the whole text by key presses, so that whatever the box does while a user types
        // happens here too. Empty text becomes Delete on the selection, since keyClicks() with an
        // empty string presses nothing and would leave the old text.
        void type(const char *control, const QString &text)
        {
            auto *e = w<QLineEdit>(control);
            e->setFocus();
            e->selectAll();
            if (text.isEmpty())
                QTest::keyClick(e, Qt::Key_Delete);
            else
                QTest::keyClicks(e, text);
            // Leaving the box writes it.
            Q_EMIT e->editingFinished();
        }
        // Qt emits activated() when a user picks an item, not when setCurrentIndex() is called, so
        // the signal is sent by hand. Without it, code listening for the user's choice would not
        // run. findText() wants the full text with the same case.
        void choose(const char *combo, const QString &text)
        {
            auto *c = w<QComboBox>(combo);
            const int i = c->findText(text);
            if (i < 0)
                qFatal("no item %s", qPrintable(text));
            c->setCurrentIndex(i);
            Q_EMIT c->activated(i);
        }
        // Opens an owner box's picker with its button and picks the first customer whose
        // name begins with `navn`.
        void pickOwner(int box, const QString &navn)
        {
            // Box 1 is the owner and box 2 the invoice recipient, the same numbers as OwnerTag()
            // and Velger() take.
            QPushButton *b = w<QPushButton>(box == 1 ? "btnEierKunde" : "btnFaktEierKunde");
            b->click();
            TfrmVelgOrdrekunde *v = form->Velger(box);
            if (!v->isOpen())
                qFatal("picker not open");
            v->OverrideTimer = true; // search as typed, without the timer
            v->edNavn->setText(navn);
            v->actiPickCustomer->trigger();
        }
        // Picks the customer named `navn` in the customer search when it opens.
        void pickInSearch(const QString &navn)
        {
            // This just prepares the answer; the handler runs later, when the dialog opens, so the
            // call must come before Find(). The name is captured by value because the lambda
            // outlives this function's parameter.
            prompt.onDialog(QStringLiteral("frmKundeSok"), [navn](QDialog &d) {
                d.show();
                auto &sok = static_cast<TfrmKundeSok &>(d);
                sok.crit->edNavn->setText(navn);
                auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
                ok->click(); // search
                ok->click(); // take the row
                return d.result();
            });
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void pagesAndCaptions()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Kunder"));
        QCOMPARE(w.pcTop()->tabText(w.pcTop()->indexOf(fx.w("tsNavn"))),
                 QStringLiteral("Kunde detaljer"));
        // Asks the tab set and not the page, since a page that is not in front is invisible even
        // when its tab is offered.
        QVERIFY(!w.pcTop()->isTabVisible(w.pcTop()->indexOf(fx.w("tsBruker"))));
        QVERIFY(!w.pcClient()->isTabVisible(w.pcClient()->indexOf(fx.w("tsBiler"))));
        // Outside central management the customer types are the settings' business.
        QVERIFY(!w.pcTop()->isTabVisible(w.pcTop()->indexOf(fx.w("tsKundetyper"))));
        QVERIFY(w.pcTop()->isTabVisible(w.pcTop()->indexOf(fx.w("tsSamtykke"))));
        QCOMPARE(w.pcClient()->currentWidget()->objectName(), QStringLiteral("tsOrdre"));
        QCOMPARE(w.dsourceMain, fx.kunde.dsKunde);
        QCOMPARE(w.PKFieldName, QStringLiteral("KU_ID"));
        QCOMPARE(w.DisplayFieldName, QStringLiteral("KU_NAVN"));
        // No test code assigns KundeView, so opening the window must have registered it with the
        // module. The cast gives both sides of the comparison the same type.
        QCOMPARE(fx.kunde.KundeView, static_cast<TKundeView *>(&w));
        QVERIFY(!fx.w("iEniro")->isVisible());
        QStringList heads;
        // Reads the headings in column order. Other tests rely on these positions: column 2 is the
        // total and column 3 the status in words.
        auto *orders = fx.w<QTableView>("dbgKundeOrdre");
        for (int c = 0; c < orders->model()->columnCount(); ++c)
            heads << orders->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(heads, (QStringList{"Ordrenummer", "Fakturanr", "Ordretotal", "Status",
                                     "Ordredato", "Reg.nr.", "Referanse", "Avtale start"}));
    }

    void shows_data()
    {
        // Object name of the tab page to bring to the front; it also goes into the name of the
        // picture file.
        QTest::addColumn<QString>("page");
        QTest::newRow("details") << "tsNavn";
        QTest::newRow("more") << "tsAnnet";
        QTest::newRow("consent") << "tsSamtykke";
    }
    void shows()
    {
        QFETCH(QString, page);
        Fixture fx;
        // Stored before the window opens and the customer is located, so that the order list in
        // the picture has rows.
        fx.sql("insert into ordre (or_id, or_fra_av_ku_id, or_ordrenummer, or_dato, or_status, "
               "or_bileier_id, or_ku_id, or_bilregnr, or_sum_inkl_mva) values "
               "(1, 103, 5001, '2026-03-01', 4, 103, 103, 'AB12345', 1250), "
               "(2, 103, 5002, '2026-04-01', 9, 103, 103, 'AB12345', 300)");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("103"));
        w.pcTop()->setCurrentWidget(fx.w(qPrintable(page)));
        QDir().mkpath(QStringLiteral("shots"));
        // Checks just that the picture could be saved. It is meant for looking at, not for
        // comparing.
        QVERIFY(w.grab().save(QStringLiteral("shots/frmKunde_%1.png").arg(page)));
    }

    void showsCurrentCustomer()
    {
        Fixture fx;
        // The older order has status 4 and the newer one status 9, so the checks at the end can
        // tell both the sorting and the status texts apart.
        fx.sql("insert into ordre (or_id, or_fra_av_ku_id, or_ordrenummer, or_dato, or_status, "
               "or_bileier_id, or_ku_id) values (1, 103, 5001, '2026-03-01', 4, 103, 103), "
               "(2, 103, 5002, '2026-04-01', 9, 103, 103)");
        fx.open();
        // The result is 1 here, where the number belongs to a stored customer.
        QCOMPARE(fx.kunde.LocateKunde(QStringLiteral("103")), 1);
        QCOMPARE(fx.w<QLineEdit>("dbeNavn")->text(), QStringLiteral("Kari O'Hara"));
        QCOMPARE(fx.w<QLineEdit>("dbedKu_Id")->text(), QStringLiteral("103"));
        QCOMPARE(fx.w<QComboBox>("dblcPoststed")->currentText(), QStringLiteral("BERGEN"));
        QCOMPARE(fx.w<QComboBox>("dblcKundegr")->currentText(), QStringLiteral("Standard"));
        QCOMPARE(fx.w<QComboBox>("dblcBetbet2")->currentText(), QStringLiteral("Kontant"));
        QCOMPARE(fx.w<QCheckBox>("dbcbAktiv")->isChecked(), true);
        // The owner boxes show the owner and invoice recipient by name.
        QCOMPARE(fx.w<QLineEdit>("edEierKunde")->text(), QStringLiteral("Ola Nordmann"));
        QCOMPARE(fx.w<QLineEdit>("edFaktEierKunde")->text(), QStringLiteral("Bjørn Bilfører"));
        // OwnerTag() gives the customer number behind the name in the box. Customer 103 is stored
        // with ku_eier_id 101 and ku_fakt_eier_id 102.
        QCOMPARE(fx.form->OwnerTag(1), 101);
        QCOMPARE(fx.form->OwnerTag(2), 102);
        // The orders with their status in words, the newest first.
        auto *orders = fx.w<QTableView>("dbgKundeOrdre");
        // Row 0 is order 5002 of 1 April, whose status 9 has no text of its own and shows as
        // "Ukjent". Row 1 is order 5001 of 1 March with status 4, "Fakturert".
        QCOMPARE(orders->model()->rowCount(), 2);
        QCOMPARE(orders->model()->index(0, 3).data().toString(), QStringLiteral("Ukjent"));
        QCOMPARE(orders->model()->index(1, 3).data().toString(), QStringLiteral("Fakturert"));
    }

    // An order stored in the order window, or the settings saved, shows in the open
    // window's order list without "Les igjen".
    void orderListFollowsWithoutRereading()
    {
        Fixture fx;
        fx.open();
        QCOMPARE(fx.kunde.LocateKunde(QStringLiteral("103")), 1);
        auto *orders = fx.w<QTableView>("dbgKundeOrdre");
        QCOMPARE(orders->model()->rowCount(), 0);
        // Goes in by plain SQL, past the datasets, so the open list can learn of it just through
        // the notice sent below.
        fx.sql("insert into ordre (or_id, or_fra_av_ku_id, or_ordrenummer, or_dato, or_status, "
               "or_bileier_id, or_ku_id) values (1, 103, 5001, '2026-03-01', 1, 103, 103)");
        // As the order module tells when it has stored an order.
        fx.main.MeldReferansetabellEndret(QStringLiteral("ORDRE"));
        QCOMPARE(orders->model()->rowCount(), 1);
        // Another table's notice leaves the list alone.
        fx.sql("insert into ordre (or_id, or_fra_av_ku_id, or_ordrenummer, or_dato, or_status, "
               "or_bileier_id, or_ku_id) values (2, 103, 5002, '2026-04-01', 1, 103, 103)");
        // Order 2 is in the database by now, so a count still at 1 shows that the list was not
        // read again for this table.
        fx.main.MeldReferansetabellEndret(QStringLiteral("VAREGRUPPE"));
        QCOMPARE(orders->model()->rowCount(), 1);
        // The settings saved.
        fx.main.tblInnstill->open();
        // Storing the settings through their dataset must read the list again. Order 2, left out
        // until now, then brings the count to 2.
        fx.main.tblInnstill->edit();
        fx.main.tblInnstill->fieldByName(QStringLiteral("IN_TELEFON"))
            .setValue(QStringLiteral("22334455"));
        fx.main.tblInnstill->post();
        QCOMPARE(orders->model()->rowCount(), 2);
        // Reading the list again must not move the window to another customer or ask the clerk
        // anything.
        QCOMPARE(fx.w<QLineEdit>("dbeNavn")->text(), QStringLiteral("Kari O'Hara"));
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void newCustomerTakesCounterNumber()
    {
        Fixture fx;
        // The counter row gives 700 as the next customer number, the number expected after the
        // save.
        fx.sql("insert into ledigid (li_navn, li_nesteid) values ('KU_ID', 700)");
        fx.open();
        fx.kunde.tblKunde->append(); // the main window's New
        QVERIFY(fx.w("iEniro")->isVisible());
        fx.type("dbeNavn", QStringLiteral("Per Hansen"));
        fx.type("dbeAdresse1", QStringLiteral("Torget 5"));
        // Leaving the postcode box must also select the place in the list beside it, here DRAMMEN
        // for 3001.
        fx.type("dbePostnr", QStringLiteral("3001"));
        QCOMPARE(fx.w<QComboBox>("dblcPoststed")->currentText(), QStringLiteral("DRAMMEN"));
        fx.type("DBEdit1", QStringLiteral("+47 932 11 000"));
        fx.choose("dblcKundegr", QStringLiteral("Storkunde"));
        fx.choose("dblcBetbet2", QStringLiteral("14 dager"));
        // The number is given during the save: the box shows 700 afterwards, and the picture for
        // new customers disappears as the insert ends.
        fx.kunde.tblKunde->post();
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(fx.w<QLineEdit>("dbedKu_Id")->text(), QStringLiteral("700"));
        QVERIFY(!fx.w("iEniro")->isVisible());
        // Some of these values were not typed. The delivery term is 1 although none was chosen,
        // the owner is the new number 700 itself, and ku_bruker_navn repeats the name. The mobile
        // "+47 932 11 000" is stored as 93211000. In SQL, || gives null as soon as one part is
        // null, so a value left unset would fail the comparison too.
        QCOMPARE(fx.scalar(QStringLiteral("select ku_navn || '|' || ku_po_id || '|' || ku_kg_id "
                                          "|| '|' || ku_bt_id || '|' || ku_lb_id || '|' || "
                                          "ku_mobil || '|' || ku_eier_id || '|' || ku_bruker_navn "
                                          "from kunde where ku_id = 700"))
                     .toString(),
                 QStringLiteral("Per Hansen|3001|2|2|1|93211000|700|Per Hansen"));
    }

    void newCustomerRefused_data()
    {
        // An empty navn, postnr or gruppe means that the box is not touched at all, so the field
        // keeps what append() gave it.
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QString>("postnr");
        QTest::addColumn<QString>("gruppe");
        QTest::addColumn<QString>("message");
        // Object name of the box that must have the cursor after the refusal. Where it is empty
        // the focus is not checked.
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << ""
                                 << "3001"
                                 << "Standard"
                                 << "Du må fylle inn kundens navn."
                                 << "dbeNavn";
        // Three spaces must be refused in the same way as no name at all.
        QTest::newRow("blank name") << "   "
                                    << "3001"
                                    << "Standard"
                                    << "Du må fylle inn kundens navn."
                                    << "dbeNavn";
        QTest::newRow("no postcode") << "Per"
                                     << ""
                                     << "Standard"
                                     << "Du må fylle inn kundens postnummer."
                                     << "dbePostnr";
        QTest::newRow("no agreement") << "Per"
                                      << "3001"
                                      << ""
                                      << "Kunden må tilhøre en rabattavtale."
                                      << "dblcKundegr";
        // The window offers to register an unknown code; declined, nothing is stored.
        QTest::newRow("unknown postcode") << "Per"
                                          << "9999"
                                          << "Standard"
                                          << "Postnummer 9999 finnes ikke\r\n"
                                             "Vil du registrere dette nå ?"
                                          << "";
        // The code must appear in the question exactly as typed, with its apostrophe, and must not
        // upset the lookup that decides whether it exists.
        QTest::newRow("apostrophe postcode") << "Per"
                                             << "30'1"
                                             << "Standard"
                                             << "Postnummer 30'1 finnes ikke\r\n"
                                                "Vil du registrere dette nå ?"
                                             << "";
    }
    void newCustomerRefused()
    {
        QFETCH(QString, navn);
        QFETCH(QString, postnr);
        QFETCH(QString, gruppe);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture fx;
        fx.open();
        fx.kunde.tblKunde->append();
        if (!navn.isEmpty())
            fx.type("dbeNavn", navn);
        if (!postnr.isEmpty())
            fx.type("dbePostnr", postnr);
        if (!gruppe.isEmpty())
            fx.choose("dblcKundegr", gruppe);
        // Chosen in all rows, so that the payment term cannot be what stops the save.
        fx.choose("dblcBetbet2", QStringLiteral("Kontant"));
        // Puts the cursor in a box that none of the rows expects. If the focus is then found on
        // the faulty box, the refusal must have moved it there.
        fx.w("dbeTelefon")->setFocus();
        // Prepared for all rows, but meant for the two unknown postcodes, where No declines the
        // offer to register the place.
        fx.prompt.answer(platform::Button::No);
        // The save is broken off by an exception. The list of texts checked next shows that one
        // message was given and no second one on top of it.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, fx.kunde.tblKunde->post());
        QCOMPARE(fx.prompt.texts(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // Nothing stored, and what was typed is still there to correct.
        QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Insert);
        // Three is the number of customers stored by the fixture, so the refused one was not
        // added.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde")).toInt(), 3);
        QCOMPARE(fx.w<QLineEdit>("dbePostnr")->text(), postnr);
    }

    // A shop with a single discount agreement gives it to a new customer, so that the
    // first save is not refused; with more than one the clerk chooses.
    void newCustomerTakesTheOnlyAgreement_data()
    {
        QTest::addColumn<bool>("onlyOne");
        QTest::newRow("one agreement") << true;
        QTest::newRow("two agreements") << false;
    }
    void newCustomerTakesTheOnlyAgreement()
    {
        QFETCH(bool, onlyOne);
        Fixture fx;
        // Customer 102 belongs to agreement 2, so all customers are moved to agreement 1 before
        // agreement 2 is deleted. In the other order the deletion would hit an agreement still in
        // use.
        if (onlyOne)
            fx.sql("update kunde set ku_kg_id = 1; delete from kundegruppe where kg_id = 2");
        fx.open();
        fx.kunde.tblKunde->append();
        // Looked at straight after append(), before anything is typed. With one agreement the
        // value is already in the record and not just shown in the box; with two the field stays
        // null.
        QCOMPARE(fx.f("KU_KG_ID").isNull(), !onlyOne);
        QCOMPARE(fx.w<QComboBox>("dblcKundegr")->currentText(),
                 onlyOne ? QStringLiteral("Standard") : QString());
        fx.type("dbeNavn", QStringLiteral("Per Hansen"));
        fx.type("dbePostnr", QStringLiteral("3001"));
        fx.choose("dblcBetbet2", QStringLiteral("Kontant"));
        if (onlyOne) {
            fx.kunde.tblKunde->post();
            QCOMPARE(fx.prompt.texts(), QStringList());
            QCOMPARE(fx.scalar(QStringLiteral("select ku_kg_id from kunde where ku_navn = "
                                              "'Per Hansen'"))
                         .toInt(),
                     1);
        } else {
            // With two agreements and no choice made, the save must be refused just as in
            // newCustomerRefused(), so no agreement is picked on the clerk's behalf.
            QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, fx.kunde.tblKunde->post());
            QCOMPARE(fx.prompt.texts(),
                     QStringList{QStringLiteral("Kunden må tilhøre en rabattavtale.")});
        }
    }

    // "Avbryt" on the customer: a record with nothing typed is cancelled silently, typed
    // changes only when the clerk says Yes; No keeps all of it.
    void escapeAsksBeforeTypedChangesAreLost_data()
    {
        // Names a situation, not a text. The start "new" makes the test append a record, and the
        // rest tells which box is edited and whether it is left afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // -1: no question, 0: No, 1: Yes
        QTest::newRow("new, nothing typed") << "new" << -1;
        QTest::newRow("new, name typed and left, No") << "new name" << 0;
        QTest::newRow("new, name typed and left, Yes") << "new name" << 1;
        QTest::newRow("new, name being typed, No") << "new typing" << 0;
        QTest::newRow("new, name being typed, Yes") << "new typing" << 1;
        QTest::newRow("stored, unchanged") << "stored" << -1;
        QTest::newRow("stored, address edited, No") << "stored address" << 0;
        QTest::newRow("stored, address edited, Yes") << "stored address" << 1;
    }
    void escapeAsksBeforeTypedChangesAreLost()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        Fixture fx;
        TfrmKunde &w = fx.open();
        QCOMPARE(fx.kunde.LocateKunde(QStringLiteral("101")), 1);
        const bool isNew = typed.startsWith(QLatin1String("new"));
        if (isNew)
            fx.kunde.tblKunde->append();
        if (typed == QLatin1String("new name"))
            fx.type("dbeNavn", QStringLiteral("Per Hansen"));
        // Types without the closing editingFinished() that type() sends, so the cursor is still in
        // the box. Such text must count as a change as well, or it would be lost without a
        // question.
        if (typed == QLatin1String("new typing")) {
            auto *e = fx.w<QLineEdit>("dbeNavn");
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("Per Hansen"));
        }
        // The same for a stored customer: the address is replaced, but the box has not been left
        // when the cancelling starts.
        if (typed == QLatin1String("stored address")) {
            auto *e = fx.w<QLineEdit>("dbeAdresse1");
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("Nygata 9"));
        }
        // For -1 no answer is prepared, because no question may come.
        if (answer >= 0)
            fx.prompt.answer(answer ? Button::Yes : Button::No);
        // CancelChanges() returns true when the record was let go and false when the clerk kept
        // it. The expression answer != 0 is true for 1 (Yes) and also for -1 (nothing to ask
        // about), and false for 0 (No).
        QVERIFY(w.CancelChanges() == (answer != 0));
        QCOMPARE(fx.prompt.texts(), answer >= 0
                                        ? QStringList{QStringLiteral("Vil du forkaste endringene?")}
                                        : QStringList());
        const QString navn = fx.w<QLineEdit>("dbeNavn")->text();
        const QString adresse = fx.w<QLineEdit>("dbeAdresse1")->text();
        if (answer == 0) {
            // After No the dataset must still be in the state it was in: Insert for the appended
            // customer, Edit for the stored one whose address was being changed.
            QCOMPARE(fx.kunde.tblKunde->state(),
                     isNew ? platform::DatasetState::Insert : platform::DatasetState::Edit);
            if (isNew)
                QCOMPARE(navn, QStringLiteral("Per Hansen"));
            else
                QCOMPARE(adresse, QStringLiteral("Nygata 9"));
        } else {
            // Once the changes are dropped the window is back on customer 101 with its stored
            // texts, also where a new record had been appended after it.
            QVERIFY(!fx.kunde.tblKunde->isEditing());
            QCOMPARE(fx.f("KU_ID").asInteger(), 101);
            QCOMPARE(navn, QStringLiteral("Ola Nordmann"));
            QCOMPARE(adresse, QStringLiteral("Storgata 1"));
        }
        // Nothing reached the database either way.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde")).toInt(), 3);
        QCOMPARE(
            fx.scalar(QStringLiteral("select ku_adresse1 from kunde where ku_id = 101")).toString(),
            QStringLiteral("Storgata 1"));
    }

    void newCustomerRegistersAnUnknownPostcode()
    {
        Fixture fx;
        fx.open();
        fx.kunde.tblKunde->append();
        fx.type("dbeNavn", QStringLiteral("Per Hansen"));
        fx.type("dbePostnr", QStringLiteral("4020"));
        fx.choose("dblcKundegr", QStringLiteral("Standard"));
        fx.choose("dblcBetbet2", QStringLiteral("Kontant"));
        // Two things happen inside the single post() below: the question gets this Yes, and the
        // dialog that follows is handled by the lambda.
        fx.prompt.answer(Button::Yes);
        QString shownCode;
        fx.prompt.onDialog(QStringLiteral("frmNyttPoststed"), [&](QDialog &dlg) {
            auto *code = dlg.findChild<QLineEdit *>(QStringLiteral("edPo_Id"));
            auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("edPo_Navn"));
            // Kept for the comparison after the save. It shows that the dialog opens with the code
            // from the customer's box filled in, so the clerk adds just the name.
            shownCode = code->text();
            name->setText(QStringLiteral("STAVANGER"));
            QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnOk")),
                              Qt::LeftButton);
            return dlg.result();
        });
        // The save carries on once the place is registered. The clerk does not have to save a
        // second time, in contrast to the declined offer in newCustomerRefused(), where post()
        // throws.
        fx.kunde.tblKunde->post();
        QCOMPARE(shownCode, QStringLiteral("4020"));
        // The place list beside the code shows the place just registered.
        QCOMPARE(fx.w<QComboBox>("dblcPoststed")->currentText(), QStringLiteral("STAVANGER"));
        QCOMPARE(fx.prompt.texts(),
                 QStringList{QStringLiteral("Postnummer 4020 finnes ikke\r\n"
                                            "Vil du registrere dette nå ?")});
        QCOMPARE(fx.scalar(QStringLiteral("select po_navn from poststed where po_id = '4020'"))
                     .toString(),
                 QStringLiteral("STAVANGER"));
        // The customer itself must be stored as well, with the new code, and not just the place.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde where ku_navn = 'Per Hansen' "
                                          "and ku_po_id = '4020'"))
                     .toInt(),
                 1);
    }

    // Each row types into one box and names the column where the text must end up. typed and
    // stored differ in two rows: the mobile "+47 480 00 111" becomes 48000111, and the credit
    // limit "12500,5" becomes 12500.5.
    void fieldsBound_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("visiting address") << "dbeAdresse1"
                                          << "Nygata 9"
                                          << "ku_adresse1"
                                          << "Nygata 9";
        QTest::newRow("postal address") << "dbeAdresse2"
                                        << "Postboks 12"
                                        << "ku_adresse2"
                                        << "Postboks 12";
        QTest::newRow("contact") << "dbeKontaktperson"
                                 << "Eva"
                                 << "ku_kontaktperson"
                                 << "Eva";
        QTest::newRow("telephone") << "dbeTelefon"
                                   << "32 00 00 00"
                                   << "ku_telefon"
                                   << "32 00 00 00";
        QTest::newRow("mobile cleaned") << "DBEdit1"
                                        << "+47 480 00 111"
                                        << "ku_mobil"
                                        << "48000111";
        QTest::newRow("e-mail") << "dbeEpost"
                                << "ola@example.no"
                                << "ku_epost"
                                << "ola@example.no";
        QTest::newRow("organisation number") << "dbeOrgnr"
                                             << "987654321"
                                             << "ku_orgnr"
                                             << "987654321";
        QTest::newRow("credit limit") << "dbeKredittgrense"
                                      << "25000"
                                      << "ku_kredittgrense"
                                      << "25000";
        QTest::newRow("credit limit with decimals") << "dbeKredittgrense"
                                                    << "12500,5"
                                                    << "ku_kredittgrense"
                                                    << "12500.5";
        QTest::newRow("invoice e-mail") << "dbeFakturaEpost"
                                        << "faktura@example.no"
                                        << "ku_faktura_epost"
                                        << "faktura@example.no";
        // A second box for the same column as the row above, ku_faktura_epost; either of them must
        // be able to change it.
        QTest::newRow("invoice e-mail, second box") << "dbeFakturaEpost2"
                                                    << "f2@example.no"
                                                    << "ku_faktura_epost"
                                                    << "f2@example.no";
        QTest::newRow("EHF address") << "dbeEhfAdresse"
                                     << "9908:987654321"
                                     << "ku_efaktura_adr"
                                     << "9908:987654321";
        QTest::newRow("delivery address") << "dbeLevAdresse1"
                                          << "Lager 1"
                                          << "ku_levadresse1"
                                          << "Lager 1";
        QTest::newRow("web") << "dbeWeb"
                             << "www.example.no"
                             << "ku_web"
                             << "www.example.no";
        QTest::newRow("invoice form") << "dbeFakturaformular"
                                      << "Egen.FAK"
                                      << "ku_fakturaformular"
                                      << "Egen.FAK";
        QTest::newRow("warning") << "dbeAdvarsel"
                                 << "Kun kontant!"
                                 << "ku_fakt_advarsel"
                                 << "Kun kontant!";
        // The text closes a quoted value and adds a statement of its own. It must be stored as a
        // name, character for character.
        QTest::newRow("apostrophe stays text") << "dbeNavn"
                                               << "O'Neil'; drop table kunde;--"
                                               << "ku_navn"
                                               << "O'Neil'; drop table kunde;--";
        // What changes a statement or a pattern, typed into the boxes: stored as typed.
        QTest::newRow("backslash stays text") << "dbeAdresse1"
                                              << "c:\\temp\\'"
                                              << "ku_adresse1"
                                              << "c:\\temp\\'";
        QTest::newRow("wildcards stay text") << "dbeKontaktperson"
                                             << "50% a_b"
                                             << "ku_kontaktperson"
                                             << "50% a_b";
        QTest::newRow("comments stay text") << "dbeAdresse2"
                                            << "a -- b /* c"
                                            << "ku_adresse2"
                                            << "a -- b /* c";
        QTest::newRow("statement in the e-mail box") << "dbeEpost"
                                                     << "x@y.no'); delete from kunde; --"
                                                     << "ku_epost"
                                                     << "x@y.no'); delete from kunde; --";
    }
    void fieldsBound()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        QWidget *c = fx.w(qPrintable(control));
        // Brings the page holding the control to the front in whichever tab set it belongs to,
        // because a control on a page that is not shown cannot take the focus that type() asks
        // for. isAncestorOf() finds the page however deep the control lies.
        for (QTabWidget *t : {w.pcTop(), w.pcClient()})
            for (int i = 0; i < t->count(); ++i)
                if (t->widget(i)->isAncestorOf(c))
                    t->setCurrentIndex(i);
        fx.type(qPrintable(control), typed);
        fx.kunde.tblKunde->post();
        // The column name cannot be bound as a parameter, so it is put into the statement; it
        // comes from the rows above. The cast to text lets numbers and texts be compared alike,
        // such as 12500.5 for the credit limit.
        QCOMPARE(
            fx.scalar(QStringLiteral("select %1::text from kunde where ku_id = 101").arg(column))
                .toString(),
            stored);
        // Matters for the rows whose text contains SQL: had any of it been run, the three
        // customers would not all be there.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde")).toInt(), 3);
    }

    void contactEditCopiesToVehicleUser()
    {
        Fixture fx;
        fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        // Just the telephone is edited, yet the save must fill both the telephone and the name of
        // the vehicle user, neither of which the fixture has stored.
        fx.type("dbeTelefon", QStringLiteral("32 11 11 11"));
        fx.kunde.tblKunde->post();
        QCOMPARE(fx.scalar(QStringLiteral("select ku_bruker_telefon || '|' || ku_bruker_navn "
                                          "from kunde where ku_id = 101"))
                     .toString(),
                 QStringLiteral("32 11 11 11|Ola Nordmann"));
    }

    void checkBoxesAndRadioGroup()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        fx.w<QCheckBox>("dbcbStoppPurring")->click();
        fx.w<QCheckBox>("dbcbSamlefaktura")->click();
        // An inactive customer gets no mail and owns no vehicles.
        fx.w<QCheckBox>("dbcbAktiv")->click();
        QVERIFY(fx.w<QCheckBox>("dbcbStoppDM")->isChecked());
        QVERIFY(fx.w<QCheckBox>("dbcbStoppPKK")->isChecked());
        QVERIFY(fx.w<QCheckBox>("dbcbIkkeBileier")->isChecked());
        w.pcTop()->setCurrentWidget(fx.w("tsAnnet"));
        fx.w<QRadioButton>("rbEhfRef3")->click();
        fx.kunde.tblKunde->post();
        // In order: the two boxes clicked first, the status now 0, the three values that followed
        // from it, and 3 from rbEhfRef3. concat_ws() leaves out nulls, so a column left null would
        // shorten the text and fail the comparison.
        QCOMPARE(
            fx.scalar(QStringLiteral("select concat_ws('|', ku_stopp_purring, ku_samlefaktura, "
                                     "ku_status, ku_stop_dm, ku_stop_pkk, ku_ikke_bileier, "
                                     "ku_ehf_kunderefid) from kunde where ku_id = 101"))
                .toString(),
            QStringLiteral("1|1|0|1|1|1|3"));
        // Locates the customer again after the save, so that the radio buttons are checked for
        // showing the stored 3.
        fx.kunde.LocateKunde(QStringLiteral("101"));
        QVERIFY(fx.w<QRadioButton>("rbEhfRef3")->isChecked());
        QVERIFY(!fx.w<QRadioButton>("rbEhfRef0")->isChecked());
    }

    void ownerPickedInPicker()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        // The picker offers no new customer here.
        QVERIFY(w.Velger(1)->sbtnNy->isHidden());
        // The picker closes by itself once a customer is picked, as the next check shows.
        fx.pickOwner(1, QStringLiteral("Bjørn"));
        QVERIFY(!w.Velger(1)->isOpen());
        QCOMPARE(fx.w<QLineEdit>("edEierKunde")->text(), QStringLiteral("Bjørn Bilfører"));
        // The box's text, the number behind it and the field must all change together: a name
        // without its number would store the wrong owner. The field holds 102 before post(), so
        // the pick is part of the unsaved edit.
        QCOMPARE(w.OwnerTag(1), 102);
        QCOMPARE(fx.f("KU_EIER_ID").asInteger(), 102);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kunder"));
        fx.kunde.tblKunde->post();
        QCOMPARE(
            fx.scalar(QStringLiteral("select ku_eier_id from kunde where ku_id = 101")).toInt(),
            102);
    }

    void typingOpensPicker_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        // The text expected in the picker's search box when it opens, empty for the owner.
        QTest::addColumn<QString>("searched");
        // Only the invoice recipient's picker takes the box's text as its search.
        QTest::newRow("owner") << "edEierKunde" << 1 << "";
        QTest::newRow("invoice recipient") << "edFaktEierKunde" << 2 << "Ka";
    }
    void typingOpensPicker()
    {
        QFETCH(QString, box);
        QFETCH(int, index);
        QFETCH(QString, searched);
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        auto *e = fx.w<QLineEdit>(qPrintable(box));
        e->clear();
        // One letter must not open the picker; the second one does.
        QTest::keyClicks(e, QStringLiteral("K"));
        QVERIFY(!w.Velger(index)->isOpen());
        QTest::keyClicks(e, QStringLiteral("a"));
        QVERIFY(w.Velger(index)->isOpen());
        QCOMPARE(w.Velger(index)->edNavn->text(), searched);
        // The search text is also selected, so typing on in the picker replaces it instead of
        // adding to it.
        QCOMPARE(w.Velger(index)->edNavn->selectedText(), searched);
        // Closing without a pick leaves the customer as stored.
        w.Velger(index)->sbtnCancel->click();
        QVERIFY(!w.Velger(index)->isOpen());
        // Browse shows that the letters typed into the box and the closed picker left no unsaved
        // change behind.
        QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Browse);
    }

    void ownerClearedStoresMinusOne()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("103"));
        // Empties the box by pressing Delete, since type() was given no text. The number behind
        // the box becomes -1, which here means that no owner is set.
        fx.type("edEierKunde", QString());
        QCOMPARE(w.OwnerTag(1), -1);
        fx.w<QPushButton>("btnEierKunde")->click();
        w.Velger(1)->sbtnCancel->click();
        // After the emptied box and the cancelled pick the field holds -1 and not the 101 that the
        // customer was stored with, so the owner is really taken away.
        QCOMPARE(fx.f("KU_EIER_ID").asInteger(), -1);
        fx.kunde.tblKunde->post();
        QCOMPARE(
            fx.scalar(QStringLiteral("select ku_eier_id from kunde where ku_id = 103")).toInt(),
            -1);
        // A cancelled pick with the box as it was changes nothing.
        fx.w<QPushButton>("btnFaktEierKunde")->click();
        w.Velger(2)->sbtnCancel->click();
        QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Browse);
        // Still the invoice recipient from the fixture, because the box was not emptied before the
        // picker was cancelled.
        QCOMPARE(w.OwnerTag(2), 102);
    }

    void newCustomerOwnsItself()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.tblKunde->append();
        // Picks another owner on purpose before the first save. Saving must put the customer's own
        // number in its place, so the 102 checked here is gone afterwards.
        fx.pickOwner(1, QStringLiteral("Bjørn"));
        QCOMPARE(w.OwnerTag(1), 102);
        fx.type("dbeNavn", QStringLiteral("Ny Kunde"));
        fx.type("dbePostnr", QStringLiteral("0150"));
        fx.choose("dblcKundegr", QStringLiteral("Standard"));
        fx.choose("dblcBetbet2", QStringLiteral("Kontant"));
        fx.kunde.tblKunde->post();
        // The number is read back from the saved record, since this test stores no counter of its
        // own and cannot know it beforehand.
        const int id = fx.f("KU_ID").asInteger();
        QCOMPARE(fx.f("KU_EIER_ID").asInteger(), id);
        // After the save the boxes show the customer itself.
        QCOMPARE(fx.w<QLineEdit>("edEierKunde")->text(), QStringLiteral("Ny Kunde"));
    }

    void findLocatesCustomer_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QString>("expected");
        // The search text begins with a small b and the name with a capital one, so the search
        // must not depend on case.
        QTest::newRow("prefix") << "bjø"
                                << "Bjørn Bilfører";
        QTest::newRow("apostrophe found literally") << "Kari O'H"
                                                    << "Kari O'Hara";
    }
    void findLocatesCustomer()
    {
        QFETCH(QString, navn);
        QFETCH(QString, expected);
        Fixture fx;
        fx.open();
        // Prepared before Find(), which opens the dialog and waits for its answer.
        fx.pickInSearch(navn);
        fx.form->Find();
        QCOMPARE(fx.w<QLineEdit>("dbeNavn")->text(), expected);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde")).toInt(), 3);
    }

    void findCancelledKeepsCustomer()
    {
        Fixture fx;
        fx.open();
        fx.kunde.LocateKunde(QStringLiteral("102"));
        // Answers for the dialog without showing it or searching, as a clerk who closes it at
        // once.
        fx.prompt.onDialog(QStringLiteral("frmKundeSok"),
                           [](QDialog &) { return int(QDialog::Rejected); });
        fx.form->Find();
        QCOMPARE(fx.w<QLineEdit>("dbeNavn")->text(), QStringLiteral("Bjørn Bilfører"));
    }

    void customerTypesLinkAndUnlink()
    {
        Fixture fx;
        fx.sql("insert into kundetype (kt_id, kt_navn) values (91, 'Testtype A'), "
               "(92, 'Testtype B')");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        w.pcTop()->setCurrentWidget(fx.w("tsKundetyper"));
        auto *available = fx.w<QTableView>("dbgKundetyper");
        auto *linked = fx.w<QTableView>("cxGrid1");
        // The row is found by its text, so the test depends neither on the sorting nor on these
        // two types being the only ones. -1 means not found and is caught before it is used as a
        // row.
        int b = -1;
        for (int r = 0; r < available->model()->rowCount(); ++r)
            if (available->model()->index(r, 0).data().toString() == QStringLiteral("Testtype B"))
                b = r;
        QVERIFY(b >= 0);
        // Makes the row current before the signal goes out, as a real double click does. Sending
        // the signal by hand avoids working out a mouse position.
        const auto dbl = [](QTableView *v, int row) {
            const QModelIndex i = v->model()->index(row, 0);
            v->setCurrentIndex(i);
            Q_EMIT v->doubleClicked(i);
        };
        dbl(available, b);
        dbl(available, b); // a pair once only
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kundekundetype where kkt_ku_id = "
                                          "101 and kkt_kt_id = 92"))
                     .toInt(),
                 1);
        // The second double click must have added nothing, in the database or in the list shown.
        QCOMPARE(linked->model()->rowCount(), 1);
        QCOMPARE(linked->model()->index(0, 0).data().toString(), QStringLiteral("Testtype B"));
        // A double click in the list of linked types goes the other way and removes the pair from
        // the customer.
        dbl(linked, 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kundekundetype")).toInt(), 0);
        QCOMPARE(linked->model()->rowCount(), 0);
    }

    void pricesPerArticle()
    {
        Fixture fx;
        fx.sql("insert into vare (va_id, va_navn) values ('OLJE5W30', 'Motorolje')");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("102"));
        // Customer 102 has no prices, so the grid starts empty. That is the condition for the
        // offered row.
        w.pcClient()->setCurrentWidget(fx.w("tsVarepriserPrVare"));
        auto *grid = fx.w<QTableView>("dbgVarepris");
        QCOMPARE(grid->model()->rowCount(), 0);
        // Entering an empty grid offers a row for the customer.
        grid->setFocus();
        QCOMPARE(grid->model()->rowCount(), 1);
        // Answers the article search with a fixed article number, so that no search window opens.
        w.FindItem = [] { return QStringLiteral("OLJE5W30"); };
        // The cell's search button.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->edit(grid->model()->index(0, 0));
        // The editor exists as a child of the viewport while the cell is being edited, and the
        // search button is an action inside it. Both are looked up after edit() for that reason.
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        auto *search = editor->findChild<QAction *>(QStringLiteral("actSokVare"));
        QVERIFY(search);
        search->trigger();
        QCOMPARE(editor->text(), QStringLiteral("OLJE5W30"));
        // Moving to the next cell makes the grid commit the article number to the model before the
        // price is set and the row stored.
        grid->setCurrentIndex(grid->model()->index(0, 1)); // the editor closes
        QVERIFY(grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("199,50")));
        fx.kunde.tblVareprisKunde->post();
        // The customer number 102 was not entered in any cell; it comes from the customer shown.
        // The price "199,50" is read with its decimal comma and stored as 199.5.
        QCOMPARE(fx.scalar(QStringLiteral("select vpku_ku_id || '|' || vpku_va_id || '|' || "
                                          "vpku_pris from varepris_kunde"))
                     .toString(),
                 QStringLiteral("102|OLJE5W30|199.5"));
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("OLJE5W30"));
        // A cancelled search leaves the cell as it is.
        w.FindItem = [] { return QStringLiteral("-1"); };
        // Called directly, without an open editor. The answer -1 must be taken as "nothing chosen"
        // and not as an article number, so the dataset may not go into Edit or Insert.
        w.dxDBGrid1VarenummerButtonClick();
        QCOMPARE(fx.kunde.tblVareprisKunde->state(), platform::DatasetState::Browse);
    }

    void offeredRowGoesWithAnotherCustomer()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("102"));
        w.pcClient()->setCurrentWidget(fx.w("tsVarepriserPrVare"));
        auto *grid = fx.w<QTableView>("dbgVarepris");
        grid->setFocus();
        // Focus alone has started the new row; nothing has been entered in it yet.
        QCOMPARE(fx.kunde.tblVareprisKunde->state(), platform::DatasetState::Insert);
        // Changing customer must drop the untouched row. Kept, it could end up stored under the
        // wrong customer or stop the change with a question.
        fx.kunde.LocateKunde(QStringLiteral("101"));
        QCOMPARE(fx.kunde.tblVareprisKunde->state(), platform::DatasetState::Browse);
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from varepris_kunde")).toInt(), 0);
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void discountsPerGroup()
    {
        Fixture fx;
        fx.sql("insert into varegruppe (vg_id, vg_navn) values (10, 'Dekk'), (20, 'Olje')");
        fx.sql("insert into vare (va_id, va_navn, va_vg_id) values ('D1', 'Dekk 1', 10), "
               "('O1', 'Olje 1', 20)");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("102"));
        // The customer's own discount: a row is offered when the grid is left empty.
        w.pcClient()->setCurrentWidget(fx.w("tsKunderabatter"));
        auto *own = fx.w<QTableView>("dxgKunderabatt");
        own->setFocus();
        // Takes the focus away while the offered row is still empty; the row must still be there
        // to be filled in.
        fx.w("dbeNavn")->setFocus();
        QCOMPARE(own->model()->rowCount(), 1);
        // The cell takes the group's number, 20, but shows its name: after the save the same cell
        // reads "Olje".
        QVERIFY(own->model()->setData(own->model()->index(0, 0), 20));
        QVERIFY(own->model()->setData(own->model()->index(0, 1), QStringLiteral("12,5")));
        fx.kunde.tblKundePrisGruppe->post();
        QCOMPARE(own->model()->index(0, 0).data().toString(), QStringLiteral("Olje"));
        // The agreement's discount: for every customer of agreement 2.
        w.pcClient()->setCurrentWidget(fx.w("tsRabattmatrise"));
        auto *matrix = fx.w<QTableView>("dbgKunderabattVaregruppe");
        matrix->setFocus();
        // The offered row is the one row here, as no agreement discount has been stored before.
        QCOMPARE(matrix->model()->rowCount(), 1);
        QVERIFY(matrix->model()->setData(matrix->model()->index(0, 0), 10));
        QVERIFY(matrix->model()->setData(matrix->model()->index(0, 1), QStringLiteral("30")));
        fx.kunde.tblRabattmatrise->post();
        // The row belongs to customer 102 and group 20, and "12,5" is stored as 12.5. The customer
        // number was filled in from the customer shown.
        QCOMPARE(fx.scalar(QStringLiteral("select krvg_ku_id || '|' || krvg_vg_id || '|' || "
                                          "krvg_rabatt from kunderabatt_varegruppe"))
                     .toString(),
                 QStringLiteral("102|20|12.5"));
        // This row carries agreement 2, taken from customer 102, and no customer number, so it
        // applies to the agreement's other customers too.
        QCOMPARE(fx.scalar(QStringLiteral("select rm_kg_id || '|' || rm_vg_id || '|' || rm_rabatt "
                                          "from rabattmatrise"))
                     .toString(),
                 QStringLiteral("2|10|30"));
        QCOMPARE(matrix->model()->index(0, 0).data().toString(), QStringLiteral("Dekk"));
    }

    void agreementPricesFollowAgreement()
    {
        Fixture fx;
        fx.sql("insert into vare (va_id, va_navn) values ('V1', 'Vare 1')");
        fx.sql("insert into varepris_kundegruppe (vpkg_va_id, vpkg_kg_id, vpkg_pris) values "
               "('V1', 2, 80)");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        w.pcClient()->setCurrentWidget(fx.w("tsVareprisPrKundegruppe"));
        auto *grid = fx.w<QTableView>("dbgVareprisKundegruppe");
        // Customer 101 has agreement 1, so the price stored for agreement 2 must not show here.
        QCOMPARE(grid->model()->rowCount(), 0);
        // A price entered for customer 101's agreement holds for the whole agreement.
        grid->setFocus();
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("V1")));
        QVERIFY(grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("95")));
        fx.kunde.tblVareprisKundegruppe->post();
        // Joins all prices in order of agreement. The new price 95 went to agreement 1, the
        // agreement of customer 101, and the 80 of agreement 2 is untouched.
        QCOMPARE(fx.scalar(QStringLiteral("select string_agg(vpkg_kg_id || ':' || vpkg_pris, ',' "
                                          "order by vpkg_kg_id) from varepris_kundegruppe"))
                     .toString(),
                 QStringLiteral("1:95,2:80"));
        fx.w("dbeNavn")->setFocus();
        fx.kunde.LocateKunde(QStringLiteral("102"));
        // Customer 102 has agreement 2 and sees just its price, 80, and not the 95 entered a
        // moment ago. The figure is compared as a number, so the decimals shown do not matter.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString().toDouble(), 80.0);
    }

    void orderList()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        QList<int> shown;
        // Takes the place of opening the order window and notes which order was asked for.
        w.VisOrdre = [&shown](int id) { shown << id; };
        auto *open = w.findChild<QAction *>(QStringLiteral("actiOpenKundeOrdre"));
        QVERIFY(open);
        // With an empty list the action must answer with a message and must not call VisOrdre,
        // which would have no order to show.
        open->trigger();
        QCOMPARE(fx.prompt.texts(), QStringList{QStringLiteral("Det finnes ingen ordre")});
        QVERIFY(shown.isEmpty());
        fx.sql("insert into ordre (or_id, or_fra_av_ku_id, or_ordrenummer, or_dato, or_status, "
               "or_bileier_id, or_ku_id) values (7, 101, 5007, '2026-03-01', 2, 101, 101)");
        // The order was stored by SQL and no notice is sent, so locating the customer again is
        // what brings it into the list.
        fx.kunde.LocateKunde(QStringLiteral("101"));
        open->trigger();
        // The hook gets the key or_id, 7, and not the order number 5007 that the list shows.
        QCOMPARE(shown, QList<int>{7});
    }

    // The order list shows what each order was charged: the stored total with its
    // rounding to whole kroner, as the receipt prints it.
    void orderListShowsTheChargedFigure_data()
    {
        QTest::addColumn<double>("inklMva");
        // A signed amount that is added to the total: 397.50 + 0.50 is 398.00, and 2937.40 - 0.40
        // is 2937.00. For the credit note both are negative, so -397.50 - 0.50 gives -398.00.
        QTest::addColumn<double>("oreavrunding");
        QTest::addColumn<QString>("vist");
        QTest::newRow("cash sale rounded up") << 397.50 << 0.50 << QStringLiteral("398,00");
        QTest::newRow("rounded down") << 2937.40 << -0.40 << QStringLiteral("2 937,00");
        QTest::newRow("whole kroner") << 1000.0 << 0.0 << QStringLiteral("1 000,00");
        QTest::newRow("credit note") << -397.50 << -0.50 << QStringLiteral("-398,00");
    }
    void orderListShowsTheChargedFigure()
    {
        QFETCH(double, inklMva);
        QFETCH(double, oreavrunding);
        QFETCH(QString, vist);
        // A QLocale made without arguments is a copy of the current default, kept here so that it
        // can be put back.
        const QLocale forrige;
        testsupport::useNorwegianLocale();
        // Restores the locale on whichever way the test ends. A failing QCOMPARE returns from the
        // function at once, and later tests would otherwise run with the Norwegian locale.
        const auto tilbake = qScopeGuard([&forrige] { QLocale::setDefault(forrige); });
        Fixture fx;
        fx.main.dbMain->exec(
            QStringLiteral("insert into ordre (or_id, or_fra_av_ku_id, or_ordrenummer, or_dato, "
                           "or_status, or_bileier_id, or_ku_id, or_bt_id, or_sum_inkl_mva, "
                           "or_sum_oreavr) values (8, 101, 5008, '2026-03-01', 4, 101, 101, 1, "
                           ":inkl, :avr)"),
            {{QStringLiteral("inkl"), inklMva}, {QStringLiteral("avr"), oreavrunding}});
        fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        auto *orders = fx.w<QTableView>("dbgKundeOrdre");
        QCOMPARE(orders->model()->rowCount(), 1);
        QCOMPARE(orders->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Ordretotal"));
        QString tekst = orders->model()->index(0, 2).data().toString();
        // Locale data may separate thousands with a no-break space (U+00A0) or a narrow one
        // (U+202F) and write minus as U+2212. All are turned into plain characters, so the
        // expected texts can be written with ordinary ones.
        tekst.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
        tekst.replace(QChar(0x2212), QLatin1Char('-'));
        QCOMPARE(tekst, vist);
        // The figure is the stored one, not one worked out again from the lines.
        QCOMPARE(fx.scalar(QStringLiteral("select or_sum_inkl_mva + or_sum_oreavr from ordre "
                                          "where or_id = 8"))
                     .toDouble(),
                 inklMva + oreavrunding);
    }

    void statisticsByYearMonthWeek()
    {
        Fixture fx;
        fx.sql("insert into vare (va_id, va_navn) values ('V1', 'Vare 1')");
        // Orders 1 and 2 have status 4 and count as sales. Order 3 has status 1 and is the quote
        // that must be left out.
        fx.sql("insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_bileier_id, "
               "or_ku_id) values (1, 101, '2026-03-02', 4, 101, 101), "
               "(2, 101, '2026-03-10', 4, 101, 101), (3, 101, '2026-03-11', 1, 101, 101)");
        // Order 1 sells 2 at 100 and order 2 sells 1 at 50, which makes 250. The cost is 2 times
        // 60 plus 1 times 20, or 140, so the contribution is 110 and the quantity 3. The quote's
        // line would add 5000 to the sales if it were counted, so a mistake shows clearly.
        fx.sql("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
               "ol_kostpris) values (1, 1, 'V1', 2, 100, 60), (2, 2, 'V1', 1, 50, 20), "
               "(3, 3, 'V1', 5, 1000, 1)");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        w.pcClient()->setCurrentWidget(fx.w("tsStatistikk"));
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("StatGrid"));
        QVERIFY(tree);
        // The query is opened when its page comes to the front. The last check of the test shows
        // that it is closed again when the page is left.
        QVERIFY(fx.kunde.qryStatistikk->isActive());
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *year = tree->topLevelItem(0);
        QCOMPARE(year->text(0), QStringLiteral("2026"));
        // Sales, contribution and quantity; the quote is no sale.
        QCOMPARE(year->text(1), QStringLiteral("250"));
        QCOMPARE(year->text(2), QStringLiteral("110"));
        QCOMPARE(year->text(3), QStringLiteral("3,00"));
        QCOMPARE(year->child(0)->text(0), QStringLiteral("Mar"));
        // 2 March and 10 March 2026 fall in two different weeks, so the month has two rows below
        // it.
        QCOMPARE(year->child(0)->childCount(), 2);
        w.pcClient()->setCurrentWidget(fx.w("tsOrdre"));
        QVERIFY(!fx.kunde.qryStatistikk->isActive());
    }

    void webDirectory_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QString>("url");
        QTest::newRow("words joined by plus")
            << "Ola Nordmann"
            << "https://www.gulesider.no/gs/categoryList.c?q=Ola+Nordmann+DRAMMEN";
        // The & is written %26, as it would otherwise end the search value; the Ø becomes its
        // UTF-8 bytes %C3%98. The apostrophe is exchanged for an acute accent, which is encoded as
        // %C2%B4.
        QTest::newRow("signs encoded")
            << "Ø&B's"
            << "https://www.gulesider.no/gs/categoryList.c?q=%C3%98%26B%C2%B4s+DRAMMEN";
    }
    void webDirectory()
    {
        QFETCH(QString, navn);
        QFETCH(QString, url);
        Fixture fx;
        fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        // Changes the box and not the stored customer, so the address must be built from the text
        // shown. DRAMMEN is added from the customer's postcode, 3001.
        fx.w<QLineEdit>("dbeNavn")->setText(navn);
        QTest::mouseClick(fx.w("Image1"), Qt::LeftButton);
        // The address is taken from the fixture's launcher. The count is checked first, so that
        // first() is not called on an empty list.
        QCOMPARE(fx.launcher.urls.size(), 1);
        QCOMPARE(fx.launcher.urls.first().toString(QUrl::FullyEncoded), url);
    }

    void eraseOnRequest_data()
    {
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("called");
        QTest::addColumn<QStringList>("texts");
        // The customer after the click, in this order: ku_status, ku_samtykke_pkk_sms, ku_stop_dm,
        // ku_stop_pkk, mobile, e-mail and address.
        QTest::addColumn<QString>("row");
        // Customer 102 has an empty mobile. It is refused before the clerk is asked and before the
        // service is called, and the record stays as it was.
        QTest::newRow("no mobile") << "102" << true << false
                                   << QStringList{"Ingen kunde å slette! Du må søke frem kunden "
                                                  "som skal slettes først!"}
                                   << "1|1|0|0|||Kirkeveien 2";
        // The service is asked before anything is changed locally. When it fails, the customer
        // keeps all its data, so the clerk can try again.
        QTest::newRow("service fails")
            << "101" << false << true
            << QStringList{"Vil du slette alle kundedata på Ola Nordmann?",
                           "Sletting av kunde feilet! Sjekk at telefonnummer er korrekt og at du "
                           "har internettforbindelse, og prøv igjen!"}
            << "1|1|0|0|90011222|ola@example.no|Storgata 1";
        // After a successful erasure the customer is inactive, the consent is withdrawn, both
        // stops are set, and mobile and e-mail are empty. The address stays.
        QTest::newRow("erased")
            << "101" << true << true
            << QStringList{"Vil du slette alle kundedata på Ola Nordmann?",
                           "Kundedata er nå slettet i Molvex! Data som er påkrevd fra "
                           "regnskapslov ligger igjen."}
            << "0|0|1|1|||Storgata 1";
    }
    void eraseOnRequest()
    {
        QFETCH(QString, kunde);
        QFETCH(bool, service);
        QFETCH(bool, called);
        QFETCH(QStringList, texts);
        QFETCH(QString, row);
        Fixture fx;
        // Starts from the opposite of what erasing leaves behind, so that each change can be seen
        // in the final row.
        fx.sql("update kunde set ku_epost = 'ola@example.no', ku_samtykke_pkk_sms = 1, "
               "ku_stop_dm = 0, ku_stop_pkk = 0 where ku_id = 101");
        fx.sql("update kunde set ku_samtykke_pkk_sms = 1, ku_stop_dm = 0, ku_stop_pkk = 0 "
               "where ku_id = 102");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(kunde);
        QList<int> asked;
        // Replaces the call to the outside service and returns the outcome that the row gives. The
        // list also tells whether the service was asked at all.
        w.DeleteSamtykkeUser = [&asked, service](int id) {
            asked << id;
            return service;
        };
        fx.prompt.answer(Button::Yes);
        w.pcTop()->setCurrentWidget(fx.w("tsSamtykke"));
        fx.w<QPushButton>("btnSlettmeg")->click();
        QCOMPARE(fx.prompt.texts(), texts);
        QCOMPARE(asked.isEmpty(), !called);
        // coalesce() turns null into empty text. concat_ws() would leave a null out together with
        // its separator, and the columns after it would no longer line up with the expected text.
        QCOMPARE(fx.scalar(QStringLiteral("select concat_ws('|', ku_status, ku_samtykke_pkk_sms, "
                                          "ku_stop_dm, ku_stop_pkk, coalesce(ku_mobil, ''), "
                                          "coalesce(ku_epost, ''), coalesce(ku_adresse1, '')) "
                                          "from kunde where ku_id = %1")
                               .arg(kunde))
                     .toString(),
                 row);
    }

    void consentUpdateForAllCustomers()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        QStringList asked;
        w.Oppdatersamtykker = [&asked](const QString &id) {
            asked << id;
            return true;
        };
        // No customer has been located in this window yet, and the button must then refuse without
        // calling the hook.
        fx.w<QPushButton>("cxButton2")->click();
        QCOMPARE(fx.prompt.texts(),
                 QStringList{"Kunden må lagres og få tildelt kundenummer før du kan be om "
                             "samtykke."});
        QVERIFY(asked.isEmpty());
        // Drops the refusal from the recorded texts, so that the next comparison sees just what
        // the second click brings.
        fx.prompt.clear();
        fx.kunde.LocateKunde(QStringLiteral("103"));
        fx.w<QPushButton>("cxButton2")->click();
        // The hook is asked once, and the number of the customer shown, 103, is not passed on.
        QCOMPARE(asked, QStringList{QString()});
        QCOMPARE(fx.prompt.texts(),
                 QStringList{QStringLiteral("Oppdatering av kundesamtykker er fullført!")});
        // A completed update leaves its date in the settings. The column is read from the settings
        // row that the fixture made sure exists.
        QVERIFY(!fx.scalar(QStringLiteral("select in_samtykke_dato from innstill")).isNull());
    }

    void consentRequestNeedsSmsAccount()
    {
        Fixture fx;
        fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        // Customer 101 has a number, a name and a mobile, so the account is the one thing lacking;
        // consentRequest() in the other test class sets bSMSAccount for that reason.
        fx.w<QPushButton>("btnSamtykke2")->click();
        QCOMPARE(fx.prompt.texts(),
                 QStringList{"Du må ha integrert SMS konto i Molvex for å gjøre dette!"});
    }

    void centrallyManaged()
    {
        Fixture fx;
        testsupport::QuietHost host;
        host.central = true;
        // The host is in place just while the window is created, so the settings checked below
        // must have been made during open(). It is a local object, and the global must not keep
        // pointing at it after the test.
        setGenericHost(&host);
        TfrmKunde &w = fx.open();
        setGenericHost(nullptr);
        for (const char *hidden :
             {"btnSamtykke2", "dbcbInternkunde", "dbcbMvaFritak", "dbcbSamlefaktura",
              "dbcbTilRegnskap", "dbcbStoppDM", "dbcbStoppPKK", "dbcbStoppPurring",
              "dbcbStoppFakturagebyr", "dbcbIkkeBileier", "dbcbAktiv", "lblProsjekt",
              "dblcProsjekt", "lblFakturaformular", "dbeFakturaformular"})
            QVERIFY2(fx.w(hidden)->isHidden(), hidden);
        // These stay visible but cannot be used, in contrast to the controls above, which are
        // taken away altogether.
        for (const char *disabled : {"pnlOstrivekKunde", "dbeKredittgrense", "dblcBetbet2",
                                     "edEierKunde", "edFaktEierKunde"})
            QVERIFY2(!fx.w(disabled)->isEnabled(), disabled);
        for (const char *page : {"tsKunderabatter", "tsVarepriserPrVare", "tsVareprisPrKundegruppe",
                                 "tsRabattmatrise"})
            QVERIFY2(!w.pcClient()->isTabVisible(w.pcClient()->indexOf(fx.w(page))), page);
        // The reverse of the local window in pagesAndCaptions(): here the consent page is hidden
        // and the customer types are offered.
        QVERIFY(!w.pcTop()->isTabVisible(w.pcTop()->indexOf(fx.w("tsSamtykke"))));
        QVERIFY(w.pcTop()->isTabVisible(w.pcTop()->indexOf(fx.w("tsKundetyper"))));
        // The number and the EHF address stay read-only whichever customer is shown.
        fx.kunde.LocateKunde(QStringLiteral("101"));
        QVERIFY(fx.w<QLineEdit>("dbedKu_Id")->isReadOnly());
        QVERIFY(fx.w<QLineEdit>("dbeEhfAdresse")->isReadOnly());
        QVERIFY(!fx.w<QLineEdit>("dbeNavn")->isReadOnly());
    }

    // The window closing with the cursor in a box, typed text not yet taken in, leaves
    // the stored customer as it was and the data source working.
    void closingWithTheCursorInABox_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<QString>("typed");
        QTest::newRow("local, typed") << false << "Nytt navn";
        QTest::newRow("local, no typing") << false << "";
        QTest::newRow("centrally managed, typed") << true << "Nytt navn";
        QTest::newRow("centrally managed, no typing") << true << "";
    }
    void closingWithTheCursorInABox()
    {
        QFETCH(bool, central);
        QFETCH(QString, typed);
        Fixture fx;
        testsupport::QuietHost host;
        // Both values of central are tried, since the host decides during open() how the window
        // sets up its boxes.
        host.central = central;
        setGenericHost(&host);
        fx.open();
        setGenericHost(nullptr);
        QCOMPARE(fx.kunde.LocateKunde(QStringLiteral("101")), 1);
        // The stored name, read before anything is typed. Both the dataset and the database are
        // compared with it at the end.
        const QString navn = fx.kunde.tblKunde->fieldByName(QStringLiteral("KU_NAVN")).asString();
        auto *e = fx.w<QLineEdit>("dbeNavn");
        e->setFocus();
        e->selectAll();
        // With an empty text no key is pressed, so the box keeps its old, selected text and has
        // just the focus.
        QTest::keyClicks(e, typed);
        // The case under test depends on the cursor really being in the box when the window goes,
        // so this is checked and not assumed.
        QVERIFY(e->hasFocus());
        // Destroys the window while the data modules, owned by the fixture, live on.
        fx.form.reset();
        platform::Dataset *ds = fx.kunde.tblKunde;
        // Uses the customer table after its window is gone. A box still connected to it would be
        // reached by this change; guarded() must report that all went well.
        QVERIFY(platform::guarded([&] {
            // Closing may leave the dataset in Edit or not, and either is accepted here, so edit()
            // is called just when it is needed.
            if (!ds->isEditing())
                ds->edit();
            ds->fieldByName(QStringLiteral("KU_NAVN")).setAsString(QStringLiteral("Annet"));
            // Takes back the name set one step earlier, so that the comparison below sees the
            // stored name again.
            ds->cancel();
        }));
        QCOMPARE(ds->fieldByName(QStringLiteral("KU_NAVN")).asString(), navn);
        QCOMPARE(fx.main.dbMain->scalar(QStringLiteral("select ku_navn from kunde where ku_id = 101"))
                     .toString(),
                 navn);
    }

    void directoryPictureWhileNew_data()
    {
        QTest::addColumn<int>("autoEniro");
        // The number of lookups after one append and one click. With autoEniro 1 the append starts
        // a lookup of its own and the click adds the second; with 0 just the click counts.
        QTest::addColumn<int>("lookups");
        QTest::newRow("on click") << 0 << 1;
        QTest::newRow("at once and on click") << 1 << 2;
    }
    void directoryPictureWhileNew()
    {
        QFETCH(int, autoEniro);
        QFETCH(int, lookups);
        Fixture fx;
        // Stored before the window opens and before append(), so that the setting is already there
        // when the window needs it.
        fx.main.dbMain->exec(QStringLiteral("update innstill set in_auto_eniro = :a"),
                             {{QStringLiteral("a"), autoEniro}});
        TfrmKunde &w = fx.open();
        int runs = 0;
        // Assigned before append(), because the automatic lookup must be counted too.
        w.EniroLookup = [&runs](TfrmKunde &) { ++runs; };
        fx.kunde.tblKunde->append();
        QVERIFY(fx.w("iEniro")->isVisible());
        QTest::mouseClick(fx.w("iEniro"), Qt::LeftButton);
        QCOMPARE(runs, lookups);
        // Cancelling the new customer must hide the picture again, just as saving does in
        // newCustomerTakesCounterNumber().
        fx.kunde.tblKunde->cancel();
        QVERIFY(!fx.w("iEniro")->isVisible());
    }

    void documentMenu_data()
    {
        QTest::addColumn<bool>("documents");
        // The document number held for pasting; 0 means that nothing has been copied.
        QTest::addColumn<int>("copied");
        QTest::addColumn<QList<bool>>("enabled"); // new, open, delete, copy, paste
        QTest::newRow("none") << false << 0 << QList<bool>{true, false, false, false, false};
        QTest::newRow("documents") << true << 0 << QList<bool>{true, true, true, true, false};
        // Paste depends on the copied number and not on this customer having documents, so a
        // document can be pasted to a customer that has none.
        QTest::newRow("one copied") << false << 5 << QList<bool>{true, false, false, false, true};
    }
    void documentMenu()
    {
        QFETCH(bool, documents);
        QFETCH(int, copied);
        QFETCH(QList<bool>, enabled);
        Fixture fx;
        if (documents)
            fx.sql("insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, do_dato, "
                   "do_filnavn) "
                   "select 1, 101, dk_id, 'Brev', '2026-05-04 13:45', 'brev.docx' from "
                   "dokumentkategori "
                   "order by dk_id limit 1");
        TfrmKunde &w = fx.open();
        fx.kunde.LocateKunde(QStringLiteral("101"));
        w.DokumentCopyId = copied;
        auto *menu = w.findChild<QMenu *>(QStringLiteral("pmKundeDokument"));
        QVERIFY(menu);
        // Sent by hand in place of opening the menu, as this is the moment when the entries are
        // enabled or disabled.
        Q_EMIT menu->aboutToShow();
        QList<bool> now;
        // actions() also returns separators, so the list of five expected values means that the
        // menu has exactly these five entries, in this order.
        for (QAction *a : menu->actions())
            now << a->isEnabled();
        QCOMPARE(now, enabled);
        if (documents)
            QCOMPARE(fx.w<QTableView>("dbgKundeDokument")->model()->index(0, 2).data().toString(),
                     QStringLiteral("04.05.2026 13:45"));
    }

    void customerActionDocksOneWindow()
    {
        Fixture fx;
        // Holds just when the tests before this one have left the global empty.
        QVERIFY(!frmKunde);
        // Creates the window through the action and not through open(), so the fixture does not
        // own it and the test deletes it itself.
        actiKundeExecute();
        QVERIFY(frmKunde);
        TfrmKunde *first = frmKunde;
        actiKundeExecute();
        QCOMPARE(frmKunde, first);
        QVERIFY(first->isVisible());
        // Destroying the window must also reset the global. The second call above relies on it to
        // find the open window, and an old address left there would be used after the window is
        // gone.
        delete first;
        QVERIFY(!frmKunde);
    }

    void printMenuOpensCustomerList()
    {
        Fixture fx;
        TfrmKunde &w = fx.open();
        bool opened = false;
        // The title is compared inside the handler, where the dialog is at hand. The flag stays
        // false both when no such dialog opens and when its title differs.
        fx.prompt.onDialog(QStringLiteral("frmKundeliste"), [&opened](QDialog &d) {
            opened = d.windowTitle() == QStringLiteral("Kundeliste");
            return int(QDialog::Rejected);
        });
        auto *item = w.pmPrint->findChild<QAction *>(QStringLiteral("pmiKundeliste"));
        QVERIFY(item);
        QVERIFY(w.pmPrint->actions().contains(item));
        item->trigger();
        QVERIFY(opened);
    }
};

// Qt Test runs the private slots in the order written. A slot with a matching _data slot runs once
// for each row, with a new Fixture each time, so no row sees what another has stored.
QTEST_MAIN(tst_KundeVindu)
#include "tst_kundevindu.moc"
