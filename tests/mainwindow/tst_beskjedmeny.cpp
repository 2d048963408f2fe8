/*
 * Seeds a shop database, builds the canned-text menu for text fields on it and checks what the
 * menu shows and does. shopRows fills the tables, Fixture opens the modules on those rows and
 * connects two fields, and a test then calls ByggBeskjedmeny for a field, finds items by caption
 * path and triggers them. The effects are read back from the clipboard, the field's text and the
 * ordre row. The clipboard and the default locale belong to the whole process, so what one test
 * leaves in them is still there for the next.
 */
#include "shared/Beskjedmeny.h"
#include "ordretestcontext.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/widgets/databinders.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Decodes as UTF-8, so a literal such as "nivå" keeps its letters whatever 8-bit encoding the
// system uses.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// In beskjed, bs_mor_id is the row's own number and bs_datter_id the row it hangs under; null or
// its own number puts it at the top. So rows 1, 2 and 7 are top level, 3 and 6 hang under 2, 4
// under 3, and 5 under 4, which makes row 5 the fourth level. The table is emptied first because
// the tests compare complete caption lists.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (500, 'Ola Nordmann');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
update innstill set in_mvasats = 25, in_av_ku_id = 100;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato,
  or_status, or_mvasats, or_bilregnr)
  values (40, 1040, 500, 3, 2, 100, localtimestamp, 1, 25, 'AB12345');
delete from beskjed;
insert into beskjed (bs_mor_id, bs_datter_id, bs_beskjed) overriding system value values
  (1, null, 'Total <ORDRETOTAL> kr'),
  (2, 2, 'Dekk'),
  (3, 2, 'Sommer'),
  (4, 3, 'Skift & balanser <regnr>'),
  (5, 4, 'Fjerde nivå vises ikke'),
  (6, 2, 'Vinter'),
  (7, 7, 'Ring kunden');
)";

// The menu's items by caption path ("Dekk/Sommer/…"); null when there is none.
QAction *item(QMenu *menu, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenu *m = menu;
    for (int i = 0; i < parts.size(); ++i) {
        QAction *found = nullptr;
        // A literal ampersand is doubled in an action's text, since a single one marks the
        // shortcut letter. Undoing that lets a path say "Skift & balanser". The loop does not stop
        // at a match, so among equal captions the last one wins.
        for (QAction *a : m->actions())
            if (!a->isSeparator() && a->text().replace(T("&&"), T("&")) == parts[i])
                found = a;
        if (!found)
            return nullptr;
        if (i == parts.size() - 1)
            return found;
        m = found->menu();
        if (!m)
            return nullptr;
    }
    return nullptr;
}

// Returns the texts as the actions hold them: unlike in item(), a doubled ampersand stays doubled.
QStringList captions(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

} // namespace

// The canned-text menu of the text fields: its tree, the placeholders and where a chosen
// text goes.
class tst_Beskjedmeny : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The widgets are declared after ctx, so they are destroyed before it and before the base part
    // that holds om and dm. The bound field is thus gone before the modules it is bound to.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::OrdreTestContext ctx;
        testsupport::ScriptedPrompt prompt;
        QWidget frmOrdre;
        QPlainTextEdit *faktura;
        QWidget frmAnnet;
        QPlainTextEdit *annet;
        Fixture()
        {
            open(T(shopRows), &ctx);
            frmOrdre.setObjectName(T("frmOrdre"));
            // The field sits one level down, on tsFaktura, so a sComponentOwner of "frmOrdre"
            // shows that the window's name is taken and not the nearest parent's.
            auto *side = new QWidget(&frmOrdre);
            side->setObjectName(T("tsFaktura"));
            faktura = new QPlainTextEdit(side);
            faktura->setObjectName(T("dbmTekstFaktura"));
            platform::bindMemo(faktura, om->dsOrdre, T("OR_FAKTFRITEKST"));
            KobleBeskjedmeny(faktura);
            frmAnnet.setObjectName(T("frmAnnet"));
            annet = new QPlainTextEdit(&frmAnnet);
            annet->setObjectName(T("mNotat"));
            KobleBeskjedmeny(annet);
        }
        // Leaves exactly one row in memOrdreTotal, whose sum is what <ORDRETOTAL> is replaced
        // with. Without emptyTable() the new row would join those already there.
        void total(double sum)
        {
            platform::MemoryTable &t = *om->memOrdreTotal;
            if (!t.isActive())
                t.open();
            t.emptyTable();
            t.append();
            t.fieldByName(T("SUM_INKL_MVA")).setValue(sum);
            t.post();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        // Kept for the whole run, while each test makes a Fixture of its own.
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    void menuIsTheTree()
    {
        Fixture fx;
        TpmBeskjed *m = ByggBeskjedmeny(fx.faktura);
        QVERIFY(m);
        QCOMPARE(m->objectName(), T("pmBeskjed"));
        QCOMPARE(m->sComponentOwner, T("frmOrdre"));
        QCOMPARE(m->sComponentSender.data(), static_cast<QWidget *>(fx.faktura));
        // No order: the placeholders stay.
        QCOMPARE(captions(m), (QStringList{T("Total <ORDRETOTAL> kr"), T("Dekk"), T("Ring kunden"),
                                           T("Kopier"), T("Lim inn")}));
        QVERIFY(item(m, T("Dekk"))->menu());
        QCOMPARE(captions(item(m, T("Dekk"))->menu()), (QStringList{T("Sommer"), T("Vinter")}));
        // The third level always chooses; a fourth is never shown.
        QAction *tredje = item(m, T("Dekk/Sommer/Skift & balanser <regnr>"));
        QVERIFY(tredje);
        QVERIFY(!tredje->menu());
        // Built again, the menu holds no old items.
        QCOMPARE(captions(ByggBeskjedmeny(fx.faktura)).size(), 5);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("total");
        QTest::newRow("comma") << T("nb_NO") << T("Total 1234,50 kr");
        QTest::newRow("point") << T("en_US") << T("Total 1234.50 kr");
    }
    void placeholders()
    {
        QFETCH(QString, locale);
        QFETCH(QString, total);
        Fixture fx;
        QLocale::setDefault(QLocale(locale));
        QVERIFY(fx.om->LocateOrder(T("OR_ID"), 40));
        fx.total(1234.5);
        TpmBeskjed *m = ByggBeskjedmeny(fx.faktura);
        // The amount is written into the caption while the menu is built, so the locale can go
        // back at once. It must do so before the checks below, because a failed one returns from
        // the test and later tests expect "1234,50".
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        QVERIFY2(item(m, total), qPrintable(captions(m).join(T(" | "))));
        QVERIFY(item(m, T("Dekk/Sommer/Skift & balanser AB12345")));
    }

    void choosingPastesIntoTheOrderAndStoresIt()
    {
        Fixture fx;
        QVERIFY(fx.om->LocateOrder(T("OR_ID"), 40));
        fx.total(1234.5);
        fx.faktura->setPlainText(QString());
        TpmBeskjed *m = ByggBeskjedmeny(fx.faktura);
        item(m, T("Total 1234,50 kr"))->trigger();
        // A chosen text gets a blank and a line break added, both on the clipboard and in the
        // field.
        QCOMPARE(QApplication::clipboard()->text(), T("Total 1234,50 kr \n"));
        QCOMPARE(fx.faktura->toPlainText(), T("Total 1234,50 kr \n"));
        // The order was put in edit and stored.
        QVERIFY(!fx.om->tblOrdre->isEditing());
        // Asks the database itself, so text that had only reached the dataset would not pass.
        QCOMPARE(fx.dm->dbMain->scalar(T("select or_faktfritekst from ordre where or_id = 40"))
                     .toString(),
                 T("Total 1234,50 kr \n"));
        // "Kopier" takes the field's whole text, "Lim inn" pastes at the caret.
        QApplication::clipboard()->clear();
        m = ByggBeskjedmeny(fx.faktura);
        // The clipboard was emptied above, so the text found next can only come from "Kopier".
        item(m, T("Kopier"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), T("Total 1234,50 kr \n"));
        fx.faktura->moveCursor(QTextCursor::End);
        item(m, T("Lim inn"))->trigger();
        QCOMPARE(fx.faktura->toPlainText(), T("Total 1234,50 kr \nTotal 1234,50 kr \n"));
    }

    void newOrderWithoutCustomerKeepsTheText()
    {
        Fixture fx;
        QVERIFY(fx.om->LocateOrder(T("OR_ID"), 40));
        fx.om->tblOrdre->append();
        item(ByggBeskjedmeny(fx.faktura), T("Ring kunden"))->trigger();
        // Storing an untouched inquiry would drop it: it stays open with the text.
        QCOMPARE(fx.om->tblOrdre->state(), platform::DatasetState::Insert);
        QCOMPARE(fx.faktura->toPlainText(), T("Ring kunden \n"));
        QVERIFY(fx.prompt.texts().isEmpty());
        // Ends the insert, so no half-made order is open when the Fixture is torn down.
        fx.om->tblOrdre->cancel();
    }

    void otherFieldGetsTheClipboardOnly()
    {
        Fixture fx;
        fx.annet->setPlainText(T("Eget notat"));
        TpmBeskjed *m = ByggBeskjedmeny(fx.annet);
        QCOMPARE(m->sComponentOwner, T("frmAnnet"));
        QVERIFY(m != ByggBeskjedmeny(fx.faktura)); // each window has its own
        m = ByggBeskjedmeny(fx.annet);
        item(m, T("Ring kunden"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), T("Ring kunden \n"));
        QCOMPARE(fx.annet->toPlainText(), T("Eget notat"));
        // The clipboard still holds "Ring kunden \n", so a paste would show in the field.
        item(m, T("Lim inn"))->trigger();
        QCOMPARE(fx.annet->toPlainText(), T("Eget notat"));
        // A marker that is neither the chosen text nor the note, so a copy of either would be
        // noticed.
        QApplication::clipboard()->setText(T("x"));
        item(m, T("Kopier"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), T("x"));
    }

    void smsMessageTakesTheTextInFront()
    {
        Fixture fx;
        QWidget frmNySMS;
        frmNySMS.setObjectName(T("frmNySMS"));
        auto *melding = new QPlainTextEdit(&frmNySMS);
        melding->setObjectName(T("mMelding"));
        KobleBeskjedmeny(melding);
        melding->setPlainText(T("Hilsen verkstedet"));
        // With the caret at the end, an insert at the caret would give "Hilsen verkstedetRing
        // kunden \n"; the expected text shows that the caret does not decide here.
        melding->moveCursor(QTextCursor::End);
        item(ByggBeskjedmeny(melding), T("Ring kunden"))->trigger();
        QCOMPARE(melding->toPlainText(), T("Ring kunden \nHilsen verkstedet"));
    }
};

QTEST_MAIN(tst_Beskjedmeny)
#include "tst_beskjedmeny.moc"
