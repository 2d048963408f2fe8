/*
 * Drives the customer panel of an order and its customer picker through widget events and direct
 * calls, then compares dataset fields, visible controls and stored rows with the expected values.
 * A test first builds a ShopFixture, optionally with extra SQL, and then a Panel or a picker, so
 * the controls start from the prepared data. Answers to prompts and handlers for dialogs are
 * registered on the fixture's prompt before the click or key that raises them. Outside services
 * are function members of the panel, which the tests replace with lambdas that record their
 * arguments and return chosen results. Functions ending in _data supply the rows for the test of
 * the same name.
 */
#include "ordretestcontext.h"
#include "fixture.h"
#include "platform/Conversions.h"
#include "orders/frmNyKunde.h"
#include "orders/frmNyttPoststed.h"
#include "orders/frmOrdrekunde.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "recordinglauncher.h"
#include "testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <ctime>

using namespace platform;

namespace {

// Decodes the literal as UTF-8, so expected messages with Norwegian letters compare equal to the
// text shown.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// What was shown, without the labels of the input boxes answered.
QStringList meldinger(const testsupport::ScriptedPrompt &p)
{
    // Works on a copy of the recorded texts. The labels are taken out wherever they occur, so the
    // expected lists can name just the messages, however many input boxes the test went through.
    QStringList r = p.texts();
    for (const char *l :
         {"Organisasjonsnummer", "Ønsket kreditt",
          "Skriv inn telefon-, mobilnummeret eller navnet til kunden du vil opprette"})
        r.removeAll(QString::fromUtf8(l));
    return r;
}

// Returns the KU_ID values in row order, so a comparison with a list also checks the sorting. A
// query that has not been opened gives an empty list, the same as one that found nothing;
// pickerSearch therefore checks isActive separately.
QList<int> ids(Query &q)
{
    QList<int> r;
    if (!q.isActive())
        return r;
    const Field &id = q.fieldByName(QStringLiteral("KU_ID"));
    for (int i = 0; i < q.rowCount(); ++i)
        r << q.valueAt(i, id).toInt();
    return r;
}

// The panel docked into a window of its own, as the order window docks it.
struct Panel
{
    // Docking makes host the Qt parent of panel, so destroying host deletes the panel too. That is
    // why the struct needs no destructor, and why a test that deletes the panel itself must do so
    // while host still lives.
    QWidget host;
    TfrmOrdrekunde *panel;
    Panel()
    {
        host.resize(620, 360);
        panel = new TfrmOrdrekunde;
        panel->Show(&host);
        host.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&host), "panel not shown");
    }
    // Finds a control by object name anywhere below the panel. Both name and type must match, so
    // asking for a QLineEdit under the name of a QLabel also ends in qFatal, which stops the run
    // with the name rather than passing on a null pointer.
    template <class W = QWidget> W *w(const char *name)
    {
        W *x = panel->findChild<W *>(QString::fromLatin1(name));
        if (!x)
            qFatal("no control %s", name);
        return x;
    }
    // isHidden reports the widget's own hidden state and not that of its parents. A control inside
    // a hidden group therefore still counts as shown here, so the tests that care about a whole
    // group ask for the group's panel by name.
    bool shown(const char *name) { return !w(name)->isHidden(); }
};

// Presses a button from inside an onDialog handler. The handler then returns d.result(), so the
// outcome comes from the dialog's own button code and not from the test.
void klikk(QDialog &d, const char *knapp)
{
    auto *b = d.findChild<QPushButton *>(QString::fromLatin1(knapp));
    if (!b)
        qFatal("no button %s", knapp);
    b->click();
}

// Handler for dialogs that just need a yes: it accepts without touching the dialog's controls.
int accept(QDialog &)
{
    return QDialog::Accepted;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase once before the others,
// and repeats a test for each row its _data function added. The environment in env is shared by
// the whole run, while a ShopFixture lives for one row.
class tst_OrdrekundePanel : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // The column apnet says whether the text is long enough to open the query, and funnet lists
    // the customer ids in the order expected. A name needs two characters and a registration
    // number seven; shorter text leaves the query closed, which is different from an open query
    // with no rows.
    void pickerSearch_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<bool>("apnet");
        QTest::addColumn<QList<int>>("funnet");
        // Customer 803 comes before 500 although its id is higher: its name begins with "Ola H"
        // and the other is "Ola Nordmann", so the order is by name.
        QTest::newRow("navn, sortert") << "ola"
                                       << "" << true << QList<int>{803, 500};
        // The apostrophe is matched as a character of the name. "O'B" gives 800 alone and "OB" in
        // the next row gives 801 alone, so it is neither dropped nor ignored.
        QTest::newRow("apostrof finnes bokstavelig") << "O'B"
                                                     << "" << true << QList<int>{800};
        QTest::newRow("uten apostrof") << "OB"
                                       << "" << true << QList<int>{801};
        QTest::newRow("kundenummer") << "60"
                                     << "" << true << QList<int>{600};
        QTest::newRow("mobil") << "4123"
                               << "" << true << QList<int>{800};
        QTest::newRow("telefon") << "2200"
                                 << "" << true << QList<int>{500};
        // A blocked customer is left out by the query itself: the search opens and has zero rows.
        QTest::newRow("sperret kunde vises ikke") << "Sperret"
                                                  << "" << true << QList<int>{};
        QTest::newRow("ett tegn soker ikke") << "O"
                                             << "" << false << QList<int>{};
        // Seven characters are enough without a name and give two customers, 600 and 803. Combined
        // with "ola" in the next row the two conditions must both hold, which leaves 803.
        QTest::newRow("regnr med 7 tegn alene") << ""
                                                << "CD67890" << true << QList<int>{600, 803};
        QTest::newRow("regnr og navn") << "ola"
                                       << "CD67890" << true << QList<int>{803};
        QTest::newRow("regnr med 6 tegn ignoreres") << ""
                                                    << "CD6789" << false << QList<int>{};
        // If the quotes ended the string in the SQL, the condition '1'='1' would hold for each row
        // and customers would be listed. The empty result shows that the text was compared as a
        // name.
        QTest::newRow("sql i navnet er bare tekst") << "x' or '1'='1"
                                                    << "" << true << QList<int>{};
    }
    void pickerSearch()
    {
        QFETCH(QString, navn);
        QFETCH(QString, regnr);
        QFETCH(bool, apnet);
        QFETCH(QList<int>, funnet);
        ShopFixture fx;
        TfrmVelgOrdrekunde v;
        // With OverrideTimer set, a change in a search box searches at once instead of waiting for
        // timer ticks, so the result can be checked on the next line. It has to be set before the
        // texts.
        v.OverrideTimer = true;
        // In the row with both texts this change alone finds 600 and 803, and the name set next
        // must narrow the open query to 803.
        v.edRegNr->setText(regnr);
        v.edNavn->setText(navn);
        QCOMPARE(v.qryKunde->isActive(), apnet);
        QCOMPARE(ids(*v.qryKunde), funnet);
        // The pick action follows the result: it is disabled both when no search has run and when
        // a search found nothing.
        QCOMPARE(v.actiPickCustomer->isEnabled(), !funnet.isEmpty());
        // The status text depends on whether the query is open and not on the hits, so an open
        // query without rows reports 0 customers instead of asking for input.
        QCOMPARE(v.sbBottom->text(),
                 apnet ? QStringLiteral("Det er funnet %1 kunder").arg(funnet.size())
                       : QStringLiteral("Tast inn kundenavn og/eller reg.nr"));
    }

    // Picking without a current customer gives one message and leaves the result as cancelled, so
    // a caller does not take a leftover id for a choice.
    void pickerRefusesEmptyPick()
    {
        ShopFixture fx;
        TfrmVelgOrdrekunde v;
        v.OverrideTimer = true;
        v.edNavn->setText(QStringLiteral("Ingen slik"));
        // The handler is called directly because the action is disabled when there are no rows,
        // and triggering a disabled action does nothing.
        v.actiPickCustomerExecute();
        QCOMPARE(fx.prompt.texts(), QStringList{T("Du må søke frem en kunde først")});
        QCOMPARE(v.DisplayResult, drCancel);
    }

    // The column kontant is text because it is pasted into the SQL, where it can be a number or
    // the word null. An id of -1 stands for no customer chosen.
    void pickerCashCustomer_data()
    {
        QTest::addColumn<QString>("kontant");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("faktura");
        QTest::addColumn<QStringList>("meldinger");
        // Customer 700 has no invoice recipient, so the customer itself is used and both ids
        // become 700.
        QTest::newRow("kontantkunde uten fakturamottaker") << "700" << 700 << 700 << QStringList{};
        QTest::newRow("kontantkunde") << "600" << 600 << 600 << QStringList{};
        QTest::newRow("ikke valgt")
            << "null" << -1 << -1
            << QStringList{
                   T("Du må velge hvilken kunde som skal være kontantkunde. Dette gjøres under "
                     "Innstillinger på Fil->Administrator->Innstillinger menyen")};
        // A configured id without a matching customer ends as cancelled with no message, unlike
        // the row above, where the setting is missing and the user is told where to make it.
        QTest::newRow("finnes ikke") << "4711" << -1 << -1 << QStringList{};
    }
    void pickerCashCustomer()
    {
        QFETCH(QString, kontant);
        QFETCH(int, id);
        QFETCH(int, faktura);
        QFETCH(QStringList, meldinger);
        ShopFixture fx(QStringLiteral("update innstill set in_kontant_ku_id = %1;").arg(kontant));
        TfrmVelgOrdrekunde v;
        v.sBtnVelgKontantKundeClick();
        QCOMPARE(fx.prompt.texts(), meldinger);
        QCOMPARE(v.SelectedCustomerID, id);
        QCOMPARE(v.SelectedCustomerInvoiceID, faktura);
        QCOMPARE(v.DisplayResult, id > 0 ? drSelected : drCancel);
    }

    // The owner is the customer picked, while the invoice recipient is the one that customer
    // points to, or the customer itself if there is none. The payment terms and the name in the
    // field belong to the invoice recipient.
    void choosingSetsTheOrdersCustomer_data()
    {
        QTest::addColumn<QString>("skriv");
        QTest::addColumn<int>("eier");
        QTest::addColumn<int>("faktura");
        QTest::addColumn<QString>("vist");
        QTest::addColumn<int>("betaling");
        QTest::newRow("egen fakturamottaker") << "Fr" << 600 << 600 << "Fritak AS" << 5;
        // Picking 803 stores 803 as owner and 600 as invoice customer. The field therefore shows
        // "Fritak AS" and the order gets terms 5, exactly as when 600 is picked directly in the
        // row above.
        QTest::newRow("faktura til en annen") << "Ola H" << 803 << 600 << "Fritak AS" << 5;
        QTest::newRow("uten fakturamottaker") << "Eier" << 700 << 700 << "Eier Bilsen" << 3;
    }
    void choosingSetsTheOrdersCustomer()
    {
        QFETCH(QString, skriv);
        QFETCH(int, eier);
        QFETCH(int, faktura);
        QFETCH(QString, vist);
        QFETCH(int, betaling);
        ShopFixture fx;
        Panel p;
        auto *felt = p.w<QLineEdit>("dblcOrdreKunde");
        QCOMPARE(felt->text(), QStringLiteral("Ola Nordmann"));
        // The picker belongs to the panel and can be fetched before it opens, so the same pointer
        // serves to check both the closed and the open state.
        TfrmVelgOrdrekunde *v = p.panel->AVelgOrdrekunde();
        felt->clear();
        QTest::keyClick(felt, skriv.at(0).toLatin1());
        // One character does not open the picker.
        QVERIFY(!v->isOpen());
        // The second character reaches the limit: the picker opens and takes over what has been
        // typed, so "Fr" in the field becomes "Fr" in its name box.
        QTest::keyClick(felt, skriv.at(1).toLatin1());
        QVERIFY(v->isOpen());
        QCOMPARE(v->edNavn->text(), skriv.left(2));
        // The picker has the keyboard now.
        v->OverrideTimer = true;
        // The rest of the name goes to the picker's own box. For "Fr" nothing remains to be typed,
        // and the query must be open all the same from the text handed over.
        QTest::keyClicks(v->edNavn, skriv.mid(2));
        QVERIFY(v->qryKunde->isActive());
        // The text can match several customers and Return picks the current row, so the cursor is
        // first moved to the customer the test row expects.
        QVERIFY(v->qryKunde->locate(QStringLiteral("KU_ID"), eier));
        // The lines keep their prices.
        fx.prompt.answer(Button::Yes);
        // The pick may ask a question while the key is being handled, so the answer has to be
        // queued before this line.
        QTest::keyClick(v->edNavn, Qt::Key_Return);
        QVERIFY(!v->isOpen());
        // At this stage the new values are in the order's dataset and have not been posted. The
        // database is read separately further down, after the post.
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), eier);
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), faktura);
        QCOMPARE(fx.h("OR_BT_ID").asInteger(), betaling);
        QCOMPARE(fx.k("KU_ID").asInteger(), faktura);
        QCOMPARE(felt->text(), vist);
        // The search text is cleared after a pick, so the next opening does not start from the old
        // name.
        QVERIFY(v->edNavn->text().isEmpty());
        // This box shows the owner, while the field above shows the invoice recipient. For 803 the
        // two names differ, which catches a mix-up of the ids.
        QCOMPARE(p.w<QLineEdit>("dbtKunde")->text(),
                 fx.sql(QStringLiteral("select ku_navn from kunde where ku_id = %1").arg(eier))
                     .toString());
        // Stored, the order has its new customer.
        fx.om->tblOrdre->post();
        QCOMPARE(fx.sql(QStringLiteral("select or_ku_id from ordre where or_id = 10")).toInt(),
                 faktura);
        QCOMPARE(fx.sql(QStringLiteral("select or_bileier_id from ordre where or_id = 10")).toInt(),
                 eier);
    }

    // An empty field means no customer: the order goes into edit with OR_KU_ID set to -1, and the
    // picker stays closed because there is nothing to search for. The change is left unposted.
    void clearingTheFieldEmptiesTheCustomer()
    {
        ShopFixture fx;
        Panel p;
        auto *felt = p.w<QLineEdit>("dblcOrdreKunde");
        felt->setFocus();
        felt->selectAll();
        // A real key press is used because QLineEdit emits textEdited for typing but not for
        // clear().
        QTest::keyClick(felt, Qt::Key_Backspace);
        QVERIFY(!p.panel->AVelgOrdrekunde()->isOpen());
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Edit);
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), -1);
    }

    // Escape must undo the typing as well as close the picker. The field gets its old name back,
    // and the order is still in Browse, so opening the picker did not put it into edit.
    void cancelKeepsTheCustomer()
    {
        ShopFixture fx;
        Panel p;
        auto *felt = p.w<QLineEdit>("dblcOrdreKunde");
        felt->clear();
        QTest::keyClicks(felt, QStringLiteral("Fr"));
        TfrmVelgOrdrekunde *v = p.panel->AVelgOrdrekunde();
        QVERIFY(v->isOpen());
        QTest::keyClick(v->edNavn, Qt::Key_Escape);
        QVERIFY(!v->isOpen());
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), 500);
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Browse);
        QCOMPARE(felt->text(), QStringLiteral("Ola Nordmann"));
    }

    // The panel can go while it is docked and shown, its payment-terms list open, and
    // the order module no longer reaches it.
    void deletedWhileShownAndListOpen()
    {
        ShopFixture fx;
        Panel p;
        auto *bt = p.w<QComboBox>("dblcOrdreBt");
        bt->showPopup();
        // The panel is deleted while it is docked and its list is open. Qt removes a deleted child
        // from its parent, so host does not delete it a second time at the end of the test.
        delete p.panel;
        p.panel = nullptr;
        // Both the order module's reference and the global pointer must be empty afterwards, since
        // either one would otherwise lead to a deleted panel.
        QVERIFY(!fx.om->OrdrekundeView);
        QVERIFY(!frmOrdrekunde);
    }

    void invoicedOrderDoesNotOpenThePicker()
    {
        // The second argument selects order 20, which is invoiced and belongs to customer 600. The
        // other tests use order 10.
        ShopFixture fx(QString(), 20);
        Panel p;
        auto *felt = p.w<QLineEdit>("dblcOrdreKunde");
        felt->clear();
        QTest::keyClicks(felt, QStringLiteral("Ol"));
        QVERIFY(!p.panel->AVelgOrdrekunde()->isOpen());
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), 600);
        QCOMPARE(fx.prompt.shown().size(), 1); // the order may not be changed
    }

    // Follows a new customer from the first typed letters to the stored order. The name is put
    // together from two places, "Ny" typed in the panel and "kunder Hansen" in the picker, and
    // must arrive whole in the new record. Saving then gives the customer the id 9000.
    void newCustomerFromThePickerIsStoredOnTheOrder()
    {
        ShopFixture fx;
        Panel p;
        auto *felt = p.w<QLineEdit>("dblcOrdreKunde");
        felt->clear();
        QTest::keyClicks(felt, QStringLiteral("Ny"));
        TfrmVelgOrdrekunde *v = p.panel->AVelgOrdrekunde();
        QTest::keyClicks(v->edNavn, QStringLiteral("kunder Hansen"));
        // Choosing to create a customer closes the picker and leaves the customer dataset in
        // Insert, so nothing is stored until the save button is pressed.
        v->actiNewCustomer->trigger();
        QVERIFY(!v->isOpen());
        QCOMPARE(fx.om->qryOrdreKunde->state(), DatasetState::Insert);
        QCOMPARE(fx.k("KU_NAVN").asString(), QStringLiteral("Nykunder Hansen"));
        // During insert and edit, pnlFakturamottaker takes the place of pnlKunde, and the save
        // button replaces the one for a new customer. Saving swaps the panels back, which is
        // checked at the end.
        QVERIFY(p.shown("pnlFakturamottaker"));
        QVERIFY(!p.shown("pnlKunde"));
        QVERIFY(p.shown("bbtnSaveCustomer"));
        QVERIFY(p.shown("dbedKundeNavn"));
        QVERIFY(!p.shown("sbtnNewCustomer"));
        QTest::keyClicks(p.w<QLineEdit>("dbedKU_ADRESSE1"), QStringLiteral("Vei 2"));
        auto *po = p.w<QLineEdit>("dblcPoststed");
        po->setFocus();
        // Selecting the text first makes the typed code replace what the field already holds
        // instead of being added to it.
        po->selectAll();
        QTest::keyClicks(po, QStringLiteral("5003"));
        QTest::mouseClick(p.w<QPushButton>("bbtnSaveCustomer"), Qt::LeftButton);
        QCOMPARE(fx.sql(QStringLiteral("select ku_navn from kunde where ku_id = 9000")).toString(),
                 QStringLiteral("Nykunder Hansen"));
        QCOMPARE(
            fx.sql(QStringLiteral("select ku_adresse1 from kunde where ku_id = 9000")).toString(),
            QStringLiteral("Vei 2"));
        QCOMPARE(fx.sql(QStringLiteral("select ku_po_id from kunde where ku_id = 9000")).toString(),
                 QStringLiteral("5003"));
        // Saving also links the new customer to the order, both as owner and as invoice recipient,
        // so the user does not have to pick it afterwards.
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), 9000);
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), 9000);
        QVERIFY(p.shown("pnlKunde"));
        QVERIFY(!p.shown("pnlFakturamottaker"));
        QCOMPARE(felt->text(), QStringLiteral("Nykunder Hansen"));
    }

    // An ordinary customer gives one warning before editing and the cash customer two. A no ends
    // the chain, so the cash customer answered with no at once counts one warning and no edit.
    void editWarnings_data()
    {
        QTest::addColumn<int>("kunde");
        QTest::addColumn<bool>("tovrik");
        QTest::addColumn<QList<int>>("svar"); // the warnings' answers, in order
        QTest::addColumn<bool>("redigerer");
        QTest::addColumn<int>("advarsler");
        QTest::addColumn<QStringList>("meldinger");
        QTest::newRow("vanlig kunde, ja")
            << 500 << false << QList<int>{1} << true << 1 << QStringList{};
        QTest::newRow("vanlig kunde, nei")
            << 500 << false << QList<int>{0} << false << 1 << QStringList{};
        QTest::newRow("kontantkunde, ja ja")
            << 700 << false << QList<int>{1, 1} << true << 2 << QStringList{};
        QTest::newRow("kontantkunde, nei")
            << 700 << false << QList<int>{0} << false << 1 << QStringList{};
        // With tovrik set the cash customer cannot be edited: a message is shown in place of the
        // warnings, hence zero dialogs and an empty list of answers.
        QTest::newRow("kontantkunde i Tovrik")
            << 700 << true << QList<int>{} << false << 0
            << QStringList{T("Du kan ikke endre kontantkunden din!")};
    }
    void editWarnings()
    {
        QFETCH(int, kunde);
        QFETCH(bool, tovrik);
        QFETCH(QList<int>, svar);
        QFETCH(bool, redigerer);
        QFETCH(int, advarsler);
        QFETCH(QStringList, meldinger);
        // QString::arg replaces both occurrences of %1, so the customer becomes owner and invoice
        // recipient at once.
        ShopFixture fx(
            QStringLiteral("update ordre set or_ku_id = %1, or_bileier_id = %1 where or_id = 10;")
                .arg(kunde));
        // The two flags are set as opposites and before the panel is built, so the panel meets the
        // same mode from its construction to the click.
        fx.ctx.tovrik = tovrik;
        fx.ctx.standard = !tovrik;
        Panel p;
        int vist = 0;
        // The handler counts the dialogs as it answers them. value() gives 0 past the end of the
        // list, so an unexpected extra warning is rejected and then shows up as a wrong count.
        fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &) {
            return svar.value(vist++) ? QDialog::Accepted : QDialog::Rejected;
        });
        QTest::mouseClick(p.w<QPushButton>("sbtnEditCustomer"), Qt::LeftButton);
        QCOMPARE(vist, advarsler);
        QCOMPARE(fx.prompt.texts(), meldinger);
        QCOMPARE(fx.om->qryOrdreKunde->state() == DatasetState::Edit, redigerer);
        // Exactly one of the two panels may be shown, and which one follows from whether the
        // dataset is in Edit.
        QCOMPARE(p.shown("pnlFakturamottaker"), redigerer);
        QCOMPARE(p.shown("pnlKunde"), !redigerer);
    }

    // The same typing is done in both rows and just the last button differs, so the difference in
    // the stored address comes from saving or cancelling alone.
    void editedCustomerIsStoredAndCancelledEditIsNot_data()
    {
        QTest::addColumn<bool>("lagre");
        QTest::newRow("lagre") << true;
        QTest::newRow("forkast") << false;
    }
    void editedCustomerIsStoredAndCancelledEditIsNot()
    {
        QFETCH(bool, lagre);
        ShopFixture fx;
        Panel p;
        fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), accept);
        QTest::mouseClick(p.w<QPushButton>("sbtnEditCustomer"), Qt::LeftButton);
        auto *adr = p.w<QLineEdit>("dbedKU_ADRESSE1");
        adr->setFocus();
        adr->selectAll();
        QTest::keyClicks(adr, QStringLiteral("Lilleveien 9"));
        QTest::mouseClick(p.w<QPushButton>(lagre ? "bbtnSaveCustomer" : "bbtnCancelCustomer"),
                          Qt::LeftButton);
        // Read from the database and not from the dataset, so a change that was merely kept in
        // memory would not pass. After a cancel the row must still hold "Storgata 1".
        QCOMPARE(
            fx.sql(QStringLiteral("select ku_adresse1 from kunde where ku_id = 500")).toString(),
            lagre ? QStringLiteral("Lilleveien 9") : QStringLiteral("Storgata 1"));
        QCOMPARE(fx.om->qryOrdreKunde->state(), DatasetState::Browse);
        QVERIFY(p.shown("pnlKunde"));
        // The customer is both owner and invoice recipient of this order. The owner's address box
        // must therefore show the new address after an edit made through the invoice customer's
        // boxes.
        QCOMPARE(p.w<QLineEdit>("dbedEier_ku_adresse1")->text(),
                 lagre ? QStringLiteral("Lilleveien 9") : QStringLiteral("Storgata 1"));
    }

    // Covers the free text of the two customers an order can have. The last row makes them the
    // same customer, where two datasets hold the same record and must not end up with different
    // texts.
    void freeTextInItsOwnWindow_data()
    {
        QTest::addColumn<bool>("owner"); // the owner's "Fritekst" rather than the invoice's
        QTest::addColumn<int>("eier");   // the order's vehicle owner
        QTest::addColumn<bool>("ok");
        QTest::newRow("invoice customer, OK") << false << 700 << true;
        QTest::newRow("invoice customer, Avbryt") << false << 700 << false;
        QTest::newRow("owner, OK") << true << 700 << true;
        QTest::newRow("owner, Avbryt") << true << 700 << false;
        QTest::newRow("owner who is the invoice customer") << true << 500 << true;
    }
    void freeTextInItsOwnWindow()
    {
        QFETCH(bool, owner);
        QFETCH(int, eier);
        QFETCH(bool, ok);
        // The old text ends in the customer's id, for example "Gammel tekst 700", so a window
        // opened on the wrong customer is detected by its text.
        ShopFixture fx(QStringLiteral("update kunde set ku_fritekst = 'Gammel tekst ' || ku_id "
                                      "where ku_id in (500, 700);"
                                      "update ordre set or_bileier_id = %1 where or_id = 10;")
                           .arg(eier));
        fx.om->LocateOrder(QStringLiteral("OR_ID"), 10);
        Panel p;
        // The customer whose text is expected: the owner given by the row, or 500, who stays the
        // invoice customer in all the rows.
        const int kuId = owner ? eier : 500;
        const QString gammel = QStringLiteral("Gammel tekst %1").arg(kuId);
        QString vist, tittel;
        fx.prompt.onDialog(QStringLiteral("frmRedigerFritekstKunde"), [&](QDialog &d) {
            tittel = d.windowTitle();
            auto *memo = d.findChild<QPlainTextEdit *>(QStringLiteral("dbmFritekst"));
            // The text is read before it is overwritten, since this is the window's initial
            // content. The new text is set even in the rows that cancel, which shows that a cancel
            // throws the typing away.
            vist = memo->toPlainText();
            memo->setPlainText(QStringLiteral("Ny tekst\nlinje to"));
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QTest::mouseClick(p.w<QLabel>(owner ? "lblEier_ku_fritekst" : "lblKU_FRITEKST"),
                          Qt::LeftButton);
        QCOMPARE(tittel, T("Rediger fritekst på kunde"));
        QCOMPARE(vist, gammel);
        const QString ventet = ok ? QStringLiteral("Ny tekst\nlinje to") : gammel;
        QCOMPARE(fx.sql(QStringLiteral("select ku_fritekst from kunde where ku_id = %1").arg(kuId))
                     .toString(),
                 ventet);
        // Neither dataset may be left in edit after the window closes, whether it was accepted or
        // cancelled.
        QCOMPARE(fx.om->qryOrdreKunde->state(), DatasetState::Browse);
        QCOMPARE(fx.om->qryOrdreBileier->state(), DatasetState::Browse);
        QCOMPARE(
            p.w<QPlainTextEdit>(owner ? "dbmEier_ku_fritekst" : "dbmKU_FRITEKST")->toPlainText(),
            ventet);
        // The other row is read again: the same customer shows the new text there too.
        if (eier == 500)
            QCOMPARE(fx.k("KU_FRITEKST").asString(), ventet);
        QVERIFY(meldinger(fx.prompt).isEmpty());
    }

    // What the user typed takes precedence over the card for its own kind of number. A mobile
    // number goes to KU_MOBIL and a landline number to KU_TELEFON, while the other field comes
    // from the card. A name leaves both to the card.
    void directoryLookupFillsTheNewCustomer_data()
    {
        QTest::addColumn<QString>("svar");
        QTest::addColumn<bool>("adresse");
        QTest::addColumn<bool>("somNummer");
        QTest::addColumn<QString>("telefon");
        QTest::addColumn<QString>("mobil");
        QTest::addColumn<QString>("postnr");
        // The typed 41234567 is a mobile number, so it replaces the card's 90011223, while the
        // telephone is the card's 22001122. In the next row 22334455 replaces the telephone and
        // the card's mobile number is kept.
        QTest::newRow("mobilnummer")
            << "41234567" << true << true << "22001122"
            << Conversions::MakeValidPhoneNo(QStringLiteral("41234567")) << "0150";
        QTest::newRow("fasttelefon")
            << "22334455" << true << true << "22334455"
            << Conversions::MakeValidPhoneNo(QStringLiteral("90011223")) << "0150";
        QTest::newRow("navn") << "Kari Nordmann" << true << false << "22001122"
                              << Conversions::MakeValidPhoneNo(QStringLiteral("90011223"))
                              << "0150";
        // Without an address on the card the postal code ends as 0000 and the street stays empty.
        QTest::newRow("kort uten adresse")
            << "Kari Nordmann" << false << false << "22001122"
            << Conversions::MakeValidPhoneNo(QStringLiteral("90011223")) << "0000";
    }
    void directoryLookupFillsTheNewCustomer()
    {
        QFETCH(QString, svar);
        QFETCH(bool, adresse);
        QFETCH(bool, somNummer);
        QFETCH(QString, telefon);
        QFETCH(QString, mobil);
        QFETCH(QString, postnr);
        ShopFixture fx;
        Panel p;
        // Records the search text together with the flag for a number search. Comparing the whole
        // list later also proves that the lookup ran exactly once.
        QList<QPair<QString, bool>> spurt;
        p.panel->EniroSok = [&](const QString &q, bool nr) {
            spurt.append({q, nr});
            TKatalogKort k;
            // The spaces around the first name are deliberate test data: the stored name must be
            // "Kari Nordmann", with one space between the parts and none at the ends.
            k.Card.FirstName = QStringLiteral(" Kari ");
            k.Card.SurName = QStringLiteral("Nordmann");
            if (adresse) {
                k.Card.Addresses.append({QStringLiteral("0150")});
                // The card has both a street and a post office box, and the first address line
                // must be the street.
                k.Street = QStringLiteral("Storgata 5");
                k.PostOfficeBox = QStringLiteral("Postboks 7");
            }
            TKatalogTelefon fast;
            fast.Number = QStringLiteral("22001122");
            fast.Voice = true;
            TKatalogTelefon mob;
            mob.Number = QStringLiteral("90011223");
            mob.Cellular = true;
            TKatalogTelefon faks;
            faks.Number = QStringLiteral("22001199");
            faks.Fax = true;
            // One number of each kind, told apart by the flags alone, so each must land in its own
            // field: telephone, mobile or fax.
            k.Phones = {fast, mob, faks};
            k.Emails = {QStringLiteral("kari@example.no")};
            return QList<TKatalogKort>{k};
        };
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        QCOMPARE(fx.om->qryOrdreKunde->state(), DatasetState::Insert);
        // The input box opens while the click is handled, so its answer must be waiting
        // beforehand.
        fx.prompt.answerInput(svar);
        QTest::mouseClick(p.w<QPushButton>("bbnEniro"), Qt::LeftButton);
        // The extra parentheses keep the commas of the initializer from being read as separate
        // macro arguments.
        QCOMPARE(spurt, (QList<QPair<QString, bool>>{{svar, somNummer}}));
        QCOMPARE(fx.k("KU_NAVN").asString(), QStringLiteral("Kari Nordmann"));
        QCOMPARE(fx.k("KU_TELEFON").asString(), telefon);
        QCOMPARE(fx.k("KU_MOBIL").asString(), mobil);
        QCOMPARE(fx.k("KU_TELEFAKS").asString(), QStringLiteral("22001199"));
        QCOMPARE(fx.k("KU_PO_ID").asString().trimmed(), postnr);
        QCOMPARE(fx.k("KU_ADRESSE1").asString(),
                 adresse ? QStringLiteral("Storgata 5") : QString());
        QCOMPARE(fx.k("KU_EPOST").asString(), QStringLiteral("kari@example.no"));
        QCOMPARE(p.w<QLineEdit>("dbedKundeNavn")->text(), QStringLiteral("Kari Nordmann"));
    }

    // A lookup without hits gives a message that repeats the number. The new customer stays in
    // Insert, so the user can go on and type the details by hand.
    void directoryWithoutHitSaysSo()
    {
        ShopFixture fx;
        Panel p;
        p.panel->EniroSok = [](const QString &, bool) { return QList<TKatalogKort>{}; };
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        fx.prompt.answerInput(QStringLiteral("99887766"));
        QTest::mouseClick(p.w<QPushButton>("bbnEniro"), Qt::LeftButton);
        QCOMPARE(meldinger(fx.prompt),
                 QStringList{
                     T("Finner ingen navn på nummer: 99887766, sjekk at nummer er skrevet rett!")});
        QCOMPARE(fx.om->qryOrdreKunde->state(), DatasetState::Insert);
    }

    // The rows follow the check step by step, and svar has as many answers as the questions asked
    // before it stops: none for a blocked customer, one when the number or the service ends it,
    // two when a credit amount was also asked for. Rows that stop before approval leave the limit
    // and the payment terms as they were.
    void creditCheck_data()
    {
        QTest::addColumn<QString>("oppsett");
        QTest::addColumn<QStringList>("svar"); // organisation number, wished credit
        QTest::addColumn<double>("tillatt");
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("epostOk");
        QTest::addColumn<QString>("sentraltSvar");
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<int>("grense");    // ku_kredittgrense afterwards
        QTest::addColumn<int>("ordreBt");   // or_bt_id afterwards
        QTest::addColumn<bool>("sentralt"); // the head office was asked
        // Sets the payment terms of both order and customer to 1, so that the change to 10 after
        // an approval, or its absence after a refusal, can be seen. Without this setup the order
        // has terms 3.
        const QString kontant = QStringLiteral("update ordre set or_bt_id = 1 where or_id = 10; "
                                               "update kunde set ku_bt_id = 1 where ku_id = 500;");
        QTest::newRow("sperret kunde")
            << QStringLiteral("update kunde set ku_status = 0 where ku_id = 500;") << QStringList{}
            << 0.0 << 0 << false << ""
            << QStringList{T("Denne kunden er sperret! Eventuell kredittvurdering må gjøres "
                             "manuelt via hovedkontor!")}
            << 0 << 3 << false;
        QTest::newRow("ugyldig orgnr")
            << QString() << QStringList{"12 34 5"} << 0.0 << 0 << false << ""
            << QStringList{T("Organisasjonsnummer du har oppgitt er ugyldig!")} << 0 << 3 << false;
        // A negative permitted credit stands for no answer from the service. The check ends
        // without a message of its own and without asking for an amount. The number is typed with
        // spaces and must reach the service as 987654321.
        QTest::newRow("intet svar fra tjenesten")
            << QString() << QStringList{"987 654 321"} << -1.0 << 3 << false << "" << QStringList{}
            << 0 << 3 << false;
        QTest::newRow("onsket kreditt 0")
            << QString() << QStringList{"987654321", "0"} << 50000.0 << 3 << false << ""
            << QStringList{T(
                   "Du har oppgitt et ugyldig tall for ønsket kredittgrense! Prøv på nytt.")}
            << 0 << 3 << false;
        // The wish of 20000 is within the permitted 50000, so it is the rating of 1 that sends the
        // case to manual handling. The mail succeeds and the message says that it has been passed
        // on.
        QTest::newRow("lav rating, sendt manuelt")
            << QString() << QStringList{"987654321", "20000"} << 50000.0 << 1 << true << ""
            << QStringList{T("Denne kredittsjekken gikk ikke igjennom den automatiske prosessen, "
                             "saken er videresendt økonomiavdelingen for manuell sjekk. En "
                             "tilbakemelding vil foreligge innen 24 timer.")}
            << 0 << 3 << false;
        // Here the rating of 3 is good enough, but 90000 exceeds the permitted 50000. The mail
        // reports failure, so the user is asked to make contact instead.
        QTest::newRow("for hoyt onske, sending feilet")
            << QString() << QStringList{"987654321", "90000"} << 50000.0 << 3 << false << ""
            << QStringList{T("Denne kredittsjekken gikk ikke igjennom den automatiske prosessen, "
                             "og feilet på innsending til manuell sjekk på økonomiavdelingen! Ta "
                             "kontakt med de for videre kredittsjekk.")}
            << 0 << 3 << false;
        // The wish of 20000 is below the present limit of 30000. The limit is kept, not lowered,
        // and the head office is not asked.
        QTest::newRow("har allerede grensen")
            << QStringLiteral("update kunde set ku_kredittgrense = 30000 where ku_id = 500;")
            << QStringList{"987654321", "20000"} << 50000.0 << 3 << false << ""
            << QStringList{T("Kunden har allerede en kredittgrense på kr. 30000.00!")} << 30000 << 3
            << false;
        // Rating 3 and 20000 out of 50000 pass the check, and the head office answers "OK". The
        // limit then becomes 20000 and the terms change from 1 to 10.
        QTest::newRow("godkjent") << kontant << QStringList{"987654321", "20000"} << 50000.0 << 3
                                  << false << "OK" << QStringList{} << 20000 << 10 << true;
        // An answer other than "OK" is shown to the user as it stands, and nothing is stored: the
        // limit stays at 0 and the terms at 1.
        QTest::newRow("hovedkontoret sier nei")
            << kontant << QStringList{"987654321", "20000"} << 50000.0 << 3 << false
            << "Kunden finnes ikke" << QStringList{"Kunden finnes ikke"} << 0 << 1 << true;
    }
    void creditCheck()
    {
        QFETCH(QString, oppsett);
        QFETCH(QStringList, svar);
        QFETCH(double, tillatt);
        QFETCH(int, rating);
        QFETCH(bool, epostOk);
        QFETCH(QString, sentraltSvar);
        QFETCH(QStringList, meldinger);
        QFETCH(int, grense);
        QFETCH(int, ordreBt);
        QFETCH(bool, sentralt);
        // The address of the credit service is part of the setup because the credit button is
        // hidden without one. The row's own SQL is appended and runs on the same fixture.
        ShopFixture fx(
            QStringLiteral("update innstill set in_biznode_dm_url = 'https://kreditt.example', "
                           "in_biznode_dm_min_credit = 10000, in_navn = 'Verkstedet';") +
            oppsett);
        fx.ctx.ulmaro = true;
        fx.ctx.tilgjengelig = 20000;
        PanelOrderView view;
        fx.om->View = &view;
        Panel p;
        QVERIFY(p.shown("btnKredittsjekk"));
        QStringList orgSpurt, eposter;
        QVariantList sentralArgs;
        // The service gives two results: the permitted credit as the return value and the rating
        // through the reference.
        p.panel->GetBisnodeRating = [&](const QString &org, int &r) {
            orgSpurt << org;
            r = rating;
            return tillatt;
        };
        p.panel->SendKredittsjekkEpost = [&](const QString &t) {
            eposter << t;
            return epostOk;
        };
        // The arguments are kept so that a non-empty list shows that the head office was asked,
        // and the order of the values can be checked afterwards.
        p.panel->CreditLimitUpdate = [&](const QVariantList &a) {
            sentralArgs = a;
            return sentraltSvar;
        };
        for (const QString &s : svar)
            fx.prompt.answerInput(s);
        QTest::mouseClick(p.w<QPushButton>("btnKredittsjekk"), Qt::LeftButton);
        // The leading :: is needed because the local variable fetched from the row has the same
        // name as the helper function and hides it.
        QCOMPARE(::meldinger(fx.prompt), meldinger);
        // coalesce turns a missing limit into 0, so the rows need not distinguish between no limit
        // and a limit of zero.
        QCOMPARE(fx.sql(QStringLiteral(
                            "select coalesce(ku_kredittgrense, 0) from kunde where ku_id = 500"))
                     .toInt(),
                 grense);
        QCOMPARE(fx.h("OR_BT_ID").asInteger(), ordreBt);
        QCOMPARE(!sentralArgs.isEmpty(), sentralt);
        if (svar.size() > 0 && orgSpurt.size() == 1)
            QCOMPARE(orgSpurt.first(), QStringLiteral("987654321"));
        // The call takes its values by position: customer id at 2, amount at 3, source at 4 and
        // the explanatory text at 5. A change in the order of the arguments breaks this contract.
        if (sentralt) {
            QCOMPARE(sentralArgs.value(2).toInt(), 500);
            QCOMPARE(sentralArgs.value(3).toLongLong(), 20000);
            QCOMPARE(sentralArgs.value(4).toString(), QStringLiteral("Bisnode"));
            QCOMPARE(sentralArgs.value(5).toString(),
                     T("Kari har kredittsjekket med org.nr: 987654321"));
        }
        if (!eposter.isEmpty()) {
            QVERIFY(eposter.first().contains(QStringLiteral("Kundenummer: 500\r")));
            QVERIFY(eposter.first().contains(T("Hilsen, Kari - Verkstedet")));
        }
        // After an approval the new terms must be stored on both the customer and the order, since
        // later orders take them from the customer.
        if (sentraltSvar == QLatin1String("OK")) {
            QCOMPARE(fx.sql(QStringLiteral("select ku_bt_id from kunde where ku_id = 500")).toInt(),
                     10);
            QCOMPARE(fx.sql(QStringLiteral("select or_bt_id from ordre where or_id = 10")).toInt(),
                     10);
            // The order window's credit labels follow the new terms.
            QVERIFY(view.kreditt.value(0).startsWith(QStringLiteral("Tilgjengelig: ")));
            QVERIFY(view.kreditt.value(1).startsWith(T("Tot. utestående: ")));
        }
        // The view is a local object that is destroyed before the fixture, so the order module
        // must let go of it first.
        fx.om->View = nullptr;
    }

    // The window can take the name from typing or from the data of the credit service. With
    // neither, no customer may be stored.
    void newCustomerWindow_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<bool>("bisnode");
        QTest::addColumn<bool>("lagret");
        QTest::newRow("navn skrevet") << "Nina Ny" << false << true;
        QTest::newRow("uten navn") << "" << false << false;
        QTest::newRow("fra kredittopplysningen") << "" << true << true;
    }
    void newCustomerWindow()
    {
        QFETCH(QString, navn);
        QFETCH(bool, bisnode);
        QFETCH(bool, lagret);
        ShopFixture fx(
            QStringLiteral("insert into poststed (po_id, po_navn) values ('0000', 'UKJENT');"));
        Panel p;
        // The window is built around the panel that already exists: it uses that panel's controls
        // while open, so the global pointer must refer to it.
        QVERIFY(frmOrdrekunde == p.panel);
        TfrmNyKunde dlg;
        dlg.bFromBisnode = bisnode;
        dlg.BisnodeKunde.KU_MOLVEXNAVN = QStringLiteral("Bisnode Bilen");
        dlg.BisnodeKunde.KU_ADDRESSE1 = QStringLiteral("Gate 3");
        dlg.BisnodeKunde.KU_ORGANISASJONSNUMBER = QStringLiteral("912345678");
        QString etikett;
        // Runs while the window is open. The name is typed into the docked panel's own box, and
        // the label is read here because its text differs during that time.
        fx.prompt.onDialog(QStringLiteral("frmNyKunde"), [&](QDialog &d) {
            etikett = p.w<QLabel>("lFakturaKunde")->text();
            if (!navn.isEmpty())
                QTest::keyClicks(p.w<QLineEdit>("dbedKundeNavn"), navn);
            klikk(d, "btnOk");
            return d.result();
        });
        // Execute returns true in the row without a name as well. The ids tell whether a customer
        // was stored: 9000 if so, -1 if not.
        QVERIFY(dlg.Execute());
        QCOMPARE(etikett, QStringLiteral("Navn:"));
        // Afterwards the panel must be back as it was, with its usual label and with host as its
        // parent, or the order window would be left without it.
        QCOMPARE(p.w<QLabel>("lFakturaKunde")->text(), QStringLiteral("Faktura til:"));
        QCOMPARE(p.panel->parentWidget(), &p.host);
        QVERIFY2(dlg.selCustId == (lagret ? 9000 : -1),
                 qPrintable(fx.prompt.texts().join(QLatin1Char('|'))));
        QCOMPARE(dlg.selCustInvId, lagret ? 9000 : -1);
        QCOMPARE(fx.sql(QStringLiteral("select count(*) from kunde where ku_id = 9000")).toInt(),
                 lagret ? 1 : 0);
        if (bisnode) {
            QCOMPARE(dlg.selCustName, QStringLiteral("Bisnode Bilen"));
            QCOMPARE(
                fx.sql(QStringLiteral("select ku_orgnr from kunde where ku_id = 9000")).toString(),
                QStringLiteral("912345678"));
            QCOMPARE(fx.sql(QStringLiteral("select ku_po_id from kunde where ku_id = 9000"))
                         .toString()
                         .trimmed(),
                     QStringLiteral("0000"));
        } else if (lagret) {
            QCOMPARE(dlg.selCustName, navn);
        }
        // The customer dataset must not be left in Insert, even when the name was missing and
        // nothing was stored.
        QCOMPARE(fx.om->qryOrdreKunde->state(), DatasetState::Browse);
    }

    // An invalid QVariant stands for a cancelled search and leaves both ids at 500. A hit sets the
    // owner to the customer found and the invoice recipient by the same rule as in the picker, so
    // 803 gives 600.
    void findSetsOwnerAndInvoiceRecipient_data()
    {
        QTest::addColumn<QVariant>("valgt");
        QTest::addColumn<int>("eier");
        QTest::addColumn<int>("faktura");
        QTest::newRow("med fakturamottaker") << QVariant(803) << 803 << 600;
        QTest::newRow("egen") << QVariant(600) << 600 << 600;
        QTest::newRow("avbrutt") << QVariant() << 500 << 500;
    }
    void findSetsOwnerAndInvoiceRecipient()
    {
        QFETCH(QVariant, valgt);
        QFETCH(int, eier);
        QFETCH(int, faktura);
        ShopFixture fx;
        Panel p;
        QString felt;
        // The name of the field to be filled is passed to the search and must be the owner's,
        // although the invoice recipient is set from the same choice.
        p.panel->FindCustomer = [&](const QString &f) {
            felt = f;
            return valgt;
        };
        fx.prompt.answer(Button::Yes);
        QTest::mouseClick(p.w<QPushButton>("sbtnFindCustomer"), Qt::LeftButton);
        QCOMPARE(felt, QStringLiteral("OR_BILEIER_ID"));
        QCOMPARE(fx.h("OR_BILEIER_ID").asInteger(), eier);
        QCOMPARE(fx.h("OR_KU_ID").asInteger(), faktura);
    }

    void clickOnTheOwnerShowsTheCustomer()
    {
        ShopFixture fx;
        Panel p;
        int vist = 0;
        p.panel->VisKunde = [&] { ++vist; };
        QTest::mouseClick(p.w<QLineEdit>("dbtKunde"), Qt::LeftButton);
        QCOMPARE(vist, 1);
        // The customer module must stand on the owner, number 500, so that the customer view
        // opened by the click shows the right record.
        QCOMPARE(fx.km->tblKunde->fieldByName(QStringLiteral("KU_ID")).asInteger(), 500);
    }

    // Without OverrideTimer the search waits for two ticks with no change in between. The ticks
    // are called by hand, so the test does not depend on real time: change, one tick, another
    // change, and then two more ticks are needed before the query opens.
    void pickerSearchesTwoTicksAfterTheLastChange()
    {
        ShopFixture fx;
        TfrmVelgOrdrekunde v;
        v.edNavn->setText(QStringLiteral("Ola"));
        QVERIFY(!v.qryKunde->isActive());
        v.timSearchTimer();
        QVERIFY(!v.qryKunde->isActive());
        v.edNavn->setText(QStringLiteral("Ola N")); // a change starts the count again
        v.timSearchTimer();
        QVERIFY(!v.qryKunde->isActive());
        v.timSearchTimer();
        // The search uses the latest text: "Ola N" gives 500 alone, while "Ola" would also have
        // matched 803.
        QCOMPARE(ids(*v.qryKunde), QList<int>{500});
    }

    // The arrow keys move the row while the keyboard stays in a search box. Down goes to the name
    // box and Up to the registration box, so both must pass the keys on to the list. The rows are
    // 803 at index 0 and 500 at index 1.
    void pickerKeysMoveAndPick()
    {
        ShopFixture fx;
        TfrmVelgOrdrekunde v;
        v.OverrideTimer = true;
        v.edNavn->setText(QStringLiteral("ola"));
        QCOMPARE(v.qryKunde->recNo(), 0);
        QTest::keyClick(v.edNavn, Qt::Key_Down);
        QCOMPARE(v.qryKunde->recNo(), 1);
        QCOMPARE(v.dbgKunde->currentIndex().row(), 1);
        QTest::keyClick(v.edRegNr, Qt::Key_Up);
        QCOMPARE(v.qryKunde->recNo(), 0);
        QTest::keyClick(v.edNavn, Qt::Key_Return);
        QCOMPARE(v.DisplayResult, drSelected);
        QCOMPARE(v.SelectedCustomerID, 803);
        QCOMPARE(v.SelectedCustomerInvoiceID, 600);
        // The name handed back belongs to the invoice recipient 600 and not to the owner 803 who
        // was picked.
        QCOMPARE(v.SelectedCustomerName, QStringLiteral("Fritak AS"));
    }

    // Saving with a postal code that is not in the table leads through a question and a small
    // window and then completes the save, so the customer ends up with the new code in one go.
    void unknownPostalCodeIsRegisteredOnTheSpot()
    {
        ShopFixture fx;
        Panel p;
        fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), accept);
        QString kode;
        fx.prompt.onDialog(QStringLiteral("frmNyttPoststed"), [&](QDialog &d) {
            // The cast relies on the handler being registered under the name of this window. The
            // code box must already hold the 7777 typed in the panel, so the user adds just the
            // place name.
            auto &n = static_cast<TfrmNyttPoststed &>(d);
            kode = n.edPo_Id->text();
            n.edPo_Navn->setText(QStringLiteral("NYBY"));
            klikk(d, "btnOk");
            return d.result();
        });
        QTest::mouseClick(p.w<QPushButton>("sbtnEditCustomer"), Qt::LeftButton);
        auto *po = p.w<QLineEdit>("dblcPoststed");
        po->setFocus();
        po->selectAll();
        QTest::keyClicks(po, QStringLiteral("7777"));
        // Answers the question whether to register the code. It is asked during the save, so the
        // answer is queued before the click.
        fx.prompt.answer(Button::Yes);
        QTest::mouseClick(p.w<QPushButton>("bbtnSaveCustomer"), Qt::LeftButton);
        QCOMPARE(kode, QStringLiteral("7777"));
        QCOMPARE(fx.prompt.texts().value(0), T("Postnummer 7777 eksisterer ikke i postnummer "
                                               "tabellen.\r\nVil du registrere dette nå ?"));
        QCOMPARE(
            fx.sql(QStringLiteral("select po_navn from poststed where po_id = '7777'")).toString(),
            QStringLiteral("NYBY"));
        QCOMPARE(fx.sql(QStringLiteral("select ku_po_id from kunde where ku_id = 500"))
                     .toString()
                     .trimmed(),
                 QStringLiteral("7777"));
    }

    // Mail to the owner goes to the address on the order when it has one and otherwise to the
    // customer's own. Mail to the invoice recipient uses the customer's address even when the
    // order has another.
    void sendMailOpensTheMailProgram_data()
    {
        QTest::addColumn<QString>("ordreEpost");
        QTest::addColumn<bool>("eier");
        QTest::addColumn<QString>("url");
        QTest::newRow("eier") << "" << true << "mailto:ola@example.no?subject=Skriv%20emne%20her";
        QTest::newRow("ordrens egen") << "verksted@example.no" << true
                                      << "mailto:verksted@example.no?subject=Skriv%20emne%20her";
        QTest::newRow("fakturamottaker")
            << "verksted@example.no" << false << "mailto:ola@example.no?subject=Skriv%20emne%20her";
    }
    void sendMailOpensTheMailProgram()
    {
        QFETCH(QString, ordreEpost);
        QFETCH(bool, eier);
        QFETCH(QString, url);
        ShopFixture fx(
            QStringLiteral("update ordre set or_epost = '%1' where or_id = 10;").arg(ordreEpost));
        testsupport::RecordingLauncher launcher;
        Panel p;
        p.panel->btnSendEpostClick(eier);
        QCOMPARE(launcher.urls.size(), 1);
        // The fully encoded form is compared so that the spaces in the subject stay visible as
        // %20.
        QCOMPARE(launcher.urls.first().toString(QUrl::FullyEncoded), url);
    }

    void webDirectorySearchesOwnerAndPlace()
    {
        ShopFixture fx(QStringLiteral(
            "update innstill set in_nettkatalog_url = 'https://katalog.example/sok'; "
            "update kunde set ku_navn = 'Ola & Sønn' where ku_id = 500;"));
        testsupport::RecordingLauncher launcher;
        Panel p;
        QVERIFY(p.shown("iEniro"));
        QTest::mouseClick(p.w<QToolButton>("iEniro"), Qt::LeftButton);
        QCOMPARE(launcher.urls.size(), 1);
        // The search text is the owner's name followed by the place. A space becomes +, the
        // ampersand %26 and ø the two UTF-8 bytes %C3%B8. An unencoded ampersand would end the
        // query value after "Ola".
        QCOMPARE(launcher.urls.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://katalog.example/sok?query=Ola+%26+S%C3%B8nn+Oslo"));
    }

    void webDirectoryHiddenWithoutAddress()
    {
        ShopFixture fx;
        Panel p;
        QVERIFY(!p.shown("iEniro"));
    }

    void newCustomerIsTypedInFieldOrder()
    {
        ShopFixture fx;
        Panel p;
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        QStringList rekkefolge;
        QWidget *w = p.w("dbedKundeNavn");
        w->setFocus();
        // Follows Qt's focus chain from the name box for five fields. The chain also contains
        // hidden widgets and widgets that do not take focus by Tab, and these are skipped as they
        // are when the key is pressed.
        for (int i = 0; i < 5; ++i) {
            rekkefolge << w->objectName();
            w = w->nextInFocusChain();
            // isVisibleTo takes hidden groups between the widget and the panel into account, which
            // the helper shown does not.
            while (!w->isVisibleTo(p.panel) || !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
        }
        QCOMPARE(rekkefolge, (QStringList{"dbedKundeNavn", "dbedKU_ADRESSE1", "dbedKU_ADRESSE2",
                                          "dblcPoststed", "dbedKU_TELEFON"}));
    }

    // The terms with zero credit days are added and given to the order before the panel is built,
    // and the list of terms must then be styled in red.
    void cashOnlyTermsStandOut()
    {
        ShopFixture fx(QStringLiteral(
            "insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values "
            "(7, 'Kun kontant', 0); update ordre set or_bt_id = 7 where or_id = 10;"));
        Panel p;
        QVERIFY(p.w<QComboBox>("dblcOrdreBt")->styleSheet().contains(QStringLiteral("red")));
    }

    void consentNeedsAnSmsAccount()
    {
        ShopFixture fx;
        Panel p;
        QTest::mouseClick(p.w<QPushButton>("btnSamtykke"), Qt::LeftButton);
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Du må ha integrert SMS konto i Molvex for å gjøre dette!")});
    }

    // The mode is set before the panel is built and hides the boxes and buttons listed below. The
    // name is passed as the failure text, so a failing control can be told from the others in the
    // loop.
    void centrallyManagedHidesTheLocalBoxes()
    {
        ShopFixture fx;
        fx.ctx.ulmaro = true;
        Panel p;
        for (const char *n : {"cbEier_ku_stop_pkk", "cbKU_STOP_DM", "cbKU_SAMLEFAKTURA2",
                              "btnSamtykke", "btnSamtykke2", "dbedKU_EFAKTURA_ADR", "lEfakturaAdr"})
            QVERIFY2(!p.shown(n), n);
        // No credit service address: no credit button.
        QVERIFY(!p.shown("btnKredittsjekk"));
    }

    void ownAgreementListIsRefusedOutsideCentralManagement()
    {
        ShopFixture fx;
        Panel p;
        // Opening the list is what triggers the refusal, so the popup is requested directly. The
        // user is sent to the edit button by a message.
        p.w<QComboBox>("dblcRabattAvtaleDenneOrdre")->showPopup();
        QCOMPARE(fx.prompt.texts(), QStringList{T("Du må trykke \"Rediger\" knappen til venstre "
                                                  "for å bytte rabattavtale på en kunde!")});
    }

    void panelShowsTheOrder()
    {
        ShopFixture fx;
        Panel p;
        QCOMPARE(p.w<QLineEdit>("dbtKunde")->text(), QStringLiteral("Ola Nordmann"));
        QCOMPARE(p.w<QLineEdit>("dbedEier_ku_telefon")->text(), QStringLiteral("22001122"));
        QCOMPARE(p.w<QLabel>("lPoststedEier")->text(), QStringLiteral("Oslo"));
        QCOMPARE(p.w<QComboBox>("dblcOrdreBt")->currentText(), QStringLiteral("14 dager"));
        QVERIFY(p.shown("sbtnNewCustomer"));
        QVERIFY(!p.shown("bbtnSaveCustomer"));
        // If this variable names a directory, the test also saves pictures of the panel, of the
        // panel while editing and of the picker. When it is not set, the test ends after the
        // checks above.
        const QString bilde = qEnvironmentVariable("MOLVEX_GRAB_DIR");
        if (!bilde.isEmpty()) {
            p.host.grab().save(QDir(bilde).filePath(QStringLiteral("frmOrdrekunde.png")));
            fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), accept);
            QTest::mouseClick(p.w<QPushButton>("sbtnEditCustomer"), Qt::LeftButton);
            // Delivers pending layout and update events first, so that the picture shows the
            // controls of the edit state in their final places.
            QCoreApplication::sendPostedEvents();
            p.host.grab().save(QDir(bilde).filePath(QStringLiteral("frmOrdrekunde-rediger.png")));
            auto *felt = p.w<QLineEdit>("dblcOrdreKunde");
            // The edit is cancelled before the picker is opened, which returns the panel to
            // showing the order's customer.
            QTest::mouseClick(p.w<QPushButton>("bbtnCancelCustomer"), Qt::LeftButton);
            felt->clear();
            QTest::keyClicks(felt, QStringLiteral("Ol"));
            p.panel->AVelgOrdrekunde()->grab().save(
                QDir(bilde).filePath(QStringLiteral("velgkunde.png")));
        }
    }
};

// Supplies main with a QApplication and runs the class. The moc file is included after it because
// a class with Q_OBJECT in a source file needs its generated code in the same translation unit.
QTEST_MAIN(tst_OrdrekundePanel)
#include "tst_ordrekundepanel.moc"
