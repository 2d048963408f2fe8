/*
 * Checks which status changes an order's menu offers, and what restoring a deleted order or
 * de-effectuating one does to the stored row. Apart from the unsaved-order case, the tests store
 * order 60, locate it so that the order module holds its own copy, and then call TOrdreStatus. The
 * result is judged on the returned value, the row read back by SQL, the header the module shows
 * and the prompt texts. Updates made by SQL after the locate play the part of another workstation,
 * so that order of steps must be kept.
 */
#include "ordretestcontext.h"
#include "fixture.h"
#include "orders/Fakturering.h"
#include "orders/OrdreStatus.h"
#include "testenv.h"

#include <QLocale>
#include <ctime>

using namespace platform;
using namespace copytest;

namespace {

// Lets a test decide whether the ordered-quantity column counts as shown; it counts as hidden
// until bestilt is set.
class TestView : public TOrdreStatusView
{
public:
    bool bestilt = false;
    bool BestiltKolonneVises() const override { return bestilt; }
};

// The prompt texts are compared whole and in the order they appear, so a reworded message in the
// order code fails these tests.
const QString kOppdatert = T("Denne posten er oppdatert av en annen bruker i mellomtiden, dine "
                             "endringer vil bli forkastet, og den andre brukeren sine endringer "
                             "vil vises!");
const QString kDeslette = T("Vil du de-slette dette tilbudet/ordren?");
const QString kDeeffektuer = T("Vil du de-effektuere ordren slik at den settes tilbake til ordre "
                               "status for videre redigering?");

} // namespace

class tst_OrdreStatus : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // The Norwegian shop settings come first, then the environment that is shared by all tests of
    // the class.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    void menuItems_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bt");
        // One digit per menu item: "0101" for a quote on credit means it can be effectuated or
        // made an order, but neither restored nor de-effectuated.
        QTest::addColumn<QString>("enabled"); // restore, effectuate, de-effectuate, to order
        QTest::newRow("deleted") << 6 << 3 << "1000";
        QTest::newRow("quote on credit") << 1 << 3 << "0101";
        // Only the payment term differs from the row above: 8 instead of 3 clears the effectuate
        // digit and leaves the to-order digit. The two order rows below differ in the same way.
        QTest::newRow("quote paid in cash") << 1 << 8 << "0001";
        QTest::newRow("order on credit") << 2 << 3 << "0100";
        QTest::newRow("order paid in cash") << 2 << 8 << "0000";
        QTest::newRow("effectuated") << 3 << 3 << "0010";
        QTest::newRow("invoiced") << 4 << 3 << "0000";
    }
    void menuItems()
    {
        QFETCH(int, status);
        QFETCH(int, bt);
        QFETCH(QString, enabled);
        Fixture f;
        f.ordre(60, status, QStringLiteral("1060"), bt);
        QVERIFY(f.locate(60));
        TOrdreStatus st(*f.om, f.c());
        TStatusMenyValg m;
        QVERIFY(st.pmEditStatusPopup(m));
        // The four flags are joined into one string so that a failure shows the whole menu at once
        // instead of the first wrong item.
        const QString got = QString::number(int(m.pmiFromDeletedToActiveOrder)) +
                            QString::number(int(m.miEffektuer)) +
                            QString::number(int(m.miDeEffektuer)) +
                            QString::number(int(m.miGjromtilordre));
        QCOMPARE(got, enabled);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // The menu reads the stored row: another workstation's change shows.
    void menuReadsStoredRow()
    {
        Fixture f;
        f.ordre(60, 2, QStringLiteral("1060"));
        QVERIFY(f.locate(60));
        // Runs after the locate, so the module still holds status 2. A menu built from that copy
        // would offer to effectuate an order that already is effectuated. Opening the menu also
        // has to bring the header up to 3.
        f.db.connection().exec(QStringLiteral("update ordre set or_status = 3 where or_id = 60"));
        TOrdreStatus st(*f.om, f.c());
        TStatusMenyValg m;
        QVERIFY(st.pmEditStatusPopup(m));
        QVERIFY(m.miDeEffektuer);
        QVERIFY(!m.miEffektuer);
        QCOMPARE(f.h("OR_STATUS").asInteger(), 3);
    }

    // Opening the menu on an order being edited posts it first. The edit state ends, the new
    // reference is in the database, and the items are still worked out for status 2.
    void menuStoresPendingEdits()
    {
        Fixture f;
        f.ordre(60, 2, QStringLiteral("1060"));
        QVERIFY(f.locate(60));
        TOrdreStatus st(*f.om, f.c());
        f.om->tblOrdre->edit();
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Endret"));
        TStatusMenyValg m;
        QVERIFY(st.pmEditStatusPopup(m));
        QVERIFY(!f.om->tblOrdre->isEditing());
        QVERIFY(m.miEffektuer);
        QCOMPARE(
            f.scalar(QStringLiteral("select or_kunderef from ordre where or_id = 60")).toString(),
            QStringLiteral("Endret"));
    }

    // A new order has no stored row to read a status from, so the menu is refused with a message
    // and the order stays in insert state with its entries.
    void menuRefusedForUnsavedOrder()
    {
        Fixture f;
        f.om->NyOrdre();
        TOrdreStatus st(*f.om, f.c());
        TStatusMenyValg m;
        // Set in advance so that a refused call which cleared the items would be noticed below.
        m.miEffektuer = true;
        QVERIFY(!st.pmEditStatusPopup(m));
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Du må lagre tilbudet/ordren før du kan endre status på den!")});
        QVERIFY(m.miEffektuer); // the items keep their state
        QCOMPARE(f.om->tblOrdre->state(), DatasetState::Insert);
    }

    // Restoring and de-effectuating: the answer, the stored status afterwards, what the
    // header then shows, and the texts; another workstation's change wins.
    void changes_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("annen"); // SQL of another workstation meanwhile
        // The user's answer; the next column is what the click returns, and stored is the status
        // in the database afterwards.
        QTest::addColumn<bool>("ja");
        QTest::addColumn<bool>("endret");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("deleted order comes back as an order")
            << true << 6 << "1060"
            << "" << true << true << 2 << QStringList{kDeslette};
        // The order number decides what a deleted row becomes: with 1060 the status goes from 6 to
        // 2, with an empty number from 6 to 1.
        QTest::newRow("deleted quote comes back as a quote")
            << true << 6 << ""
            << "" << true << true << 1 << QStringList{kDeslette};
        QTest::newRow("restore declined") << true << 6 << "1060"
                                          << "" << false << false << 6 << QStringList{kDeslette};
        // The row already has status 2 when Yes is given, so the click returns false, tells the
        // user about the other change and leaves the 2 alone.
        QTest::newRow("restored meanwhile by another workstation")
            << true << 6 << "1060"
            << "update ordre set or_status = 2 where or_id = 60" << true << false << 2
            << QStringList{kDeslette, kOppdatert};
        QTest::newRow("de-effectuated") << false << 3 << "1060"
                                        << "" << true << true << 2 << QStringList{kDeeffektuer};
        QTest::newRow("de-effectuation declined")
            << false << 3 << "1060"
            << "" << false << false << 3 << QStringList{kDeeffektuer};
        QTest::newRow("de-effectuated meanwhile")
            << false << 3 << "1060"
            << "update ordre set or_status = 2 where or_id = 60" << true << false << 2
            << QStringList{kDeeffektuer, kOppdatert};
    }
    void changes()
    {
        QFETCH(bool, restore);
        QFETCH(int, status);
        QFETCH(QString, nummer);
        QFETCH(QString, annen);
        QFETCH(bool, ja);
        QFETCH(bool, endret);
        QFETCH(int, stored);
        QFETCH(QStringList, texts);
        Fixture f;
        f.ordre(60, status, nummer);
        QVERIFY(f.locate(60));
        if (!annen.isEmpty())
            f.db.connection().execScript(annen);
        TOrdreStatus st(*f.om, f.c());
        // The answer must be in place before the click, which asks and acts within one call.
        f.prompt.answer(ja ? Button::Yes : Button::No);
        QCOMPARE(restore ? st.pmiFromDeletedToActiveOrderClick() : st.miDeEffektuerClick(), endret);
        QCOMPARE(f.count(QStringLiteral("select or_status from ordre where or_id = 60")), stored);
        QCOMPARE(f.prompt.texts(), texts);
        // After Yes the header must match the database even when the change was refused: in
        // "de-effectuated meanwhile" it was loaded with 3 and has to show 2. After No the header
        // is not compared.
        if (ja)
            QCOMPARE(f.h("OR_STATUS").asInteger(), stored); // read again
    }

    // Another workstation invoices the effectuated order while this one still shows it:
    // de-effectuating it afterwards is refused and the invoice is left as it is.
    void deEffectuationAfterInvoiceElsewhereRefused()
    {
        Fixture f;
        f.ordre(60, 3, QStringLiteral("1060"));
        f.linje(601, 60, QStringLiteral("B2"), QStringLiteral("Olje"), 1, 100, 1);
        QVERIFY(f.locate(60));
        QCOMPARE(f.h("OR_STATUS").asInteger(), 3);
        // Invoicing goes straight through the connection and not through the order module, so the
        // row gets status 4 and an invoice number while the loaded header still says 3.
        const int faktura = qryMakeInvoice(f.db.connection(), 60);
        QVERIFY(faktura > 0);
        TOrdreStatus st(*f.om, f.c());
        f.prompt.answer(Button::Yes);
        QVERIFY(!st.miDeEffektuerClick());
        // The extra parentheses keep the comma between the braces from being read as a separator
        // of macro arguments.
        QCOMPARE(f.prompt.texts(), (QStringList{kDeeffektuer, kOppdatert}));
        // A 2 here would mean that the de-effectuation had overwritten an invoiced order.
        QCOMPARE(f.count(QStringLiteral("select or_status from ordre where or_id = 60")), 4);
        QCOMPARE(f.count(QStringLiteral("select or_fakturanr from ordre where or_id = 60")),
                 faktura);
        QCOMPARE(f.h("OR_STATUS").asInteger(), 4);
        QCOMPARE(f.h("OR_FAKTURANR").asInteger(), faktura);
    }

    // The back-order notice shows only with the ordered-quantity column; the order is
    // de-effectuated in either case.
    void backOrderNotice_data()
    {
        QTest::addColumn<bool>("kolonne");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<bool>("varsel");
        QTest::newRow("column shown") << true << "Restordre 1234" << true;
        QTest::newRow("column hidden") << false << "Restordre 1234" << false;
        QTest::newRow("no back order") << true << "Vanlig ordre" << false;
    }
    void backOrderNotice()
    {
        QFETCH(bool, kolonne);
        QFETCH(QString, tekst);
        QFETCH(bool, varsel);
        Fixture f;
        f.ordre(60, 3, QStringLiteral("1060"));
        // The notice depends on the order's free text: "Restordre 1234" brings it up, "Vanlig
        // ordre" does not. The text is stored before the locate so that the module loads it.
        f.c().exec(QStringLiteral("update ordre set or_fritekst = :t where or_id = 60"),
                   {{QStringLiteral("t"), tekst}});
        QVERIFY(f.locate(60));
        TestView view;
        view.bestilt = kolonne;
        TOrdreStatus st(*f.om, f.c(), &view);
        f.prompt.answer(Button::Yes);
        QVERIFY(st.miDeEffektuerClick());
        // The question comes first and the notice, if any, after it, which is the order the prompt
        // recorded them in.
        QStringList texts{kDeeffektuer};
        if (varsel)
            texts << T("Det finnes en restordre knyttet til denne ordren! Se ordrefriteksten for "
                       "detaljer.");
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(f.count(QStringLiteral("select or_status from ordre where or_id = 60")), 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(tst_OrdreStatus)
#include "tst_ordrestatus.moc"
