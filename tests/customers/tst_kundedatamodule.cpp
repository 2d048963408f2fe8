/*
 * Tests the customer data module against a live database, mostly through its table tblKunde. A
 * test normally builds a Fixture, which opens a database of its own, points the global module
 * pointers at its members and adds the lookup rows a save needs. It then works tblKunde as a
 * window would, with append or edit, setValue and post, while RecordingView notes what is asked of
 * the window and ScriptedPrompt supplies answers and keeps the texts shown. Many results are also
 * read back with SQL, since the dataset alone can't prove that a row was stored. Without a
 * KundeView the module runs headless.
 */
#include "customers/KundeDataModule.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QSqlQuery>
#include <QTest>

using platform::Button;

namespace {

// Records what the module asks of the customer window.
class RecordingView : public TKundeView
{
public:
    // Control names in the order they were given focus. An append already focuses the name box, so
    // tests that check the focus of a refused save clear this first.
    QStringList focused;
    // One entry for each recorded request, oldest first. Tests use contains() or count() for
    // whether and how often something was asked, and last() where the order matters.
    QStringList calls;
    // What IsActiveGenericWindow reports. Set to false, the module should leave the window alone
    // when the current customer changes.
    bool active = true;
    bool FocusControl(const QString &n) override
    {
        focused << n;
        return true;
    }
    bool CanFocusControl(const QString &) const override { return true; }
    void ClearOwnerBoxes() override { calls << QStringLiteral("ClearOwnerBoxes"); }
    void SetEniroVisible(bool v) override
    {
        calls << (v ? QStringLiteral("EniroShown") : QStringLiteral("EniroHidden"));
    }
    void iEniroClick() override { calls << QStringLiteral("iEniroClick"); }
    void pcClientChange() override { calls << QStringLiteral("pcClientChange"); }
    bool IsActiveGenericWindow() const override { return active; }
    // The new-postcode dialog: registers the code (as its OK does) when told to.
    bool registerPostcode = false;
    // The return value tells the module whether the code now exists. False leaves the postcode
    // unknown, and the save that asked for it is then refused.
    bool NyttPoststed(const QString &poId) override
    {
        calls << QStringLiteral("NyttPoststed ") + poId;
        if (!registerPostcode)
            return false;
        // Goes through the global because the view holds no reference to the fixture, so a Fixture
        // must be alive when this runs. The row is really inserted, which lets the customer be
        // stored with the new code.
        Maindatamodule->dbMain->exec(
            QStringLiteral("insert into poststed (po_id, po_navn) values (:id, 'NYBY')"),
            {{QStringLiteral("id"), poId}});
        return true;
    }
};

} // namespace

// Qt Test runs the private slots, and a slot with a partner named with _data runs once for each
// row that partner adds. The Fixture is a local of the test function, so rows of the same test
// don't see each other's customers, counters or settings.
class tst_KundeDataModule : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A main data module signed in to a database of its own, with the lookups a
    // customer needs, and the customer module on it.
    struct Fixture
    {
        // The order of these members matters. They are destroyed in reverse, so the customer
        // module goes before the main module whose connection it uses, and the database goes last.
        testsupport::TestDatabase db;
        TMaindatamodule main;
        TKundeDataModule kunde;
        // Both modules are already constructed when this body starts, so the customer module is
        // built before the connection opens. Opening comes before the inserts, which run on
        // dbMain. Pass false to leave the delivery terms empty, so that a new customer gets no
        // default for them.
        Fixture(bool withDeliveryTerms = true)
        {
            main.sServer = testsupport::TestDatabase::socketDir();
            main.sDatabase = db.name();
            main.dbMain->open();
            Maindatamodule = &main;
            KundeDataModule = &kunde;
            // Tests change settings with an update that has no where clause, which does nothing on
            // an empty table. The condition adds a row only when the database came without one.
            sql("insert into innstill (in_id) select 1 where not exists (select 1 from innstill)");
            // The second code has letters in it so that the lookup can be tried with another case,
            // as 'ab12' against 'AB12'.
            sql("insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN'), "
                "('AB12', 'TESTBY')");
            sql("insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard')");
            sql("insert into betalingsbetingelse (bt_id, bt_navn) values (1, 'Kontant'), "
                "(2, '14 dager')");
            // The higher number is inserted first on purpose. A default of 2 then shows that the
            // lowest number is chosen, and not the row that was added first.
            if (withDeliveryTerms)
                sql("insert into leveringsbetingelse (lb_id, lb_navn) values (4, 'Hentes'), "
                    "(2, 'Levert')");
        }
        // Runs before the members are destroyed, so the global no longer points at main while the
        // modules are taken down. The test keeps a pointer that has since been set to something
        // else.
        ~Fixture()
        {
            if (Maindatamodule == &main)
                Maindatamodule = nullptr;
        }
        void sql(const char *s) { main.dbMain->execScript(QString::fromUtf8(s)); }
        QVariant scalar(const QString &s, const QVariantMap &p = {})
        {
            return main.dbMain->scalar(s, p);
        }
        // Gives the field of the current tblKunde row, so after a post it reads the saved
        // customer, and after LocateKunde the one that was found.
        platform::Field &f(const char *name)
        {
            return kunde.tblKunde->fieldByName(QString::fromLatin1(name));
        }
        // A new customer row with everything the checks ask for.
        void appendValid(const QString &navn = QStringLiteral("Ola Nordmann"))
        {
            // An empty key opens the table with no rows, which gives append an open dataset to
            // work on. KU_LB_ID is left out below because append fills it from the delivery terms,
            // and noDeliveryTermsStopsTheSave relies on that.
            kunde.LocateKunde(QString());
            kunde.tblKunde->append();
            f("KU_NAVN").setValue(navn);
            f("KU_PO_ID").setValue(QStringLiteral("3001"));
            f("KU_KG_ID").setValue(1);
            f("KU_BT_ID").setValue(1);
        }
        // Returns the number that the post assigned. The new customer stays the current row, and
        // several callers go straight on to edit or delete it without locating it again.
        int saveNew(const QString &navn)
        {
            appendValid(navn);
            kunde.tblKunde->post();
            return f("KU_ID").asInteger();
        }
        // ownerId fills both or_fra_av_ku_id and or_bileier_id, while customerId fills or_ku_id
        // alone. Giving two different numbers shows which of them a list reads. The row is written
        // with SQL, so the module hears nothing of it until a query is opened or refreshed.
        void order(int orId, int ownerId, int customerId, const char *regnr, int status = 2,
                   const char *dato = "2026-01-10", int km = 0)
        {
            main.dbMain->exec(
                QStringLiteral("insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, "
                               "or_bileier_id, or_ku_id, or_bilregnr, or_kmstand) values (:id, "
                               ":av, cast(:dato as timestamp), :st, :eier, :ku, :reg, :km)"),
                {{QStringLiteral("id"), orId},
                 {QStringLiteral("av"), ownerId},
                 {QStringLiteral("dato"), QString::fromLatin1(dato)},
                 {QStringLiteral("st"), status},
                 {QStringLiteral("eier"), ownerId},
                 {QStringLiteral("ku"), customerId},
                 {QStringLiteral("reg"), QString::fromLatin1(regnr)},
                 {QStringLiteral("km"), km}});
        }
        // The plate doubles as the key of the type row, so that each vehicle has a type of its own
        // and its group and weight can be chosen freely. nesteEu is a date written as a number,
        // year first: 20260315 is 15 March 2026.
        void vehicle(const char *regnr, int group, int weight, int nesteEu)
        {
            main.dbMain->exec(
                QStringLiteral("insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, "
                               "tg_modellnavn, tg_mg_id, tg_tillatttotalvekt) values (:tg, 7, "
                               "'Golf', :g, :w)"),
                {{QStringLiteral("tg"), QString::fromLatin1(regnr)},
                 {QStringLiteral("g"), group},
                 {QStringLiteral("w"), weight}});
            // :r is bound once and used for both the plate and mv_tg_id, which ties the vehicle to
            // the type row inserted above.
            main.dbMain->exec(
                QStringLiteral("insert into motorvogndb.motorvogn (mv_regnr, mv_tg_id, "
                               "mv_neste_eu, mv_understellsnr) values (:r, :r, :eu, 'WVW1')"),
                {{QStringLiteral("r"), QString::fromLatin1(regnr)},
                 {QStringLiteral("eu"), nesteEu}});
        }
    };

    // Collects one column in row order, so a comparison with the result also checks the sorting
    // and the number of rows. It moves the cursor to the end; the tests that read further fields
    // afterwards have a single row, and still read that row.
    static QStringList column(platform::Dataset &ds, const char *name)
    {
        QStringList r;
        for (ds.first(); !ds.eof(); ds.next())
            r << ds.fieldByName(QString::fromLatin1(name)).asString();
        return r;
    }

private Q_SLOTS:
    // Kept in a member so that the environment lasts for the whole run and not just for this
    // function. Qt Test calls this once, before the first test.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // Each row spoils one field of an otherwise valid customer, so the message and the focused
    // control can come only from the check for that field.
    void checksRefuseAndStoreNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");
        QTest::newRow("no name") << "KU_NAVN" << QVariant() << "Du må fylle inn kundens navn."
                                 << "dbeNavn";
        // Blanks count as no name. A plain test for null would let this value through.
        QTest::newRow("blank name")
            << "KU_NAVN" << QVariant(QStringLiteral("   ")) << "Du må fylle inn kundens navn."
            << "dbeNavn";
        QTest::newRow("no postcode")
            << "KU_PO_ID" << QVariant(QStringLiteral(" ")) << "Du må fylle inn kundens postnummer."
            << "dbePostnr";
        QTest::newRow("no agreement")
            << "KU_KG_ID" << QVariant() << "Kunden må tilhøre en rabattavtale."
            << "dblcKundegr";
        QTest::newRow("no payment term")
            << "KU_BT_ID" << QVariant() << "Gi kunden en betalingsbetingelse."
            << "dblcBetbet2";
        // The append has already given this field a default, so the row covers a user who clears
        // the delivery term again.
        QTest::newRow("no delivery term")
            << "KU_LB_ID" << QVariant() << "Gi kunden en leveringsbetingelse."
            << "dblcLevbet";
    }
    // Starts from a valid new row, overwrites one field and posts. The refusal has four parts that
    // must hold together: SilentAbort is thrown, one information message is shown, the right
    // control gets focus, and the row stays open for correction.
    void checksRefuseAndStoreNothing()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QFETCH(QString, control);
        Fixture fx;
        RecordingView view;
        fx.kunde.KundeView = &view;
        testsupport::ScriptedPrompt prompt;
        fx.appendValid();
        // The append moved focus to the name box. Left in the list, that entry would break the
        // comparison below.
        view.focused.clear();
        fx.kunde.tblKunde->fieldByName(field).setValue(value);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, fx.kunde.tblKunde->post());
        QCOMPARE(prompt.texts(), QStringList{message});
        QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Information);
        QCOMPARE(view.focused, control.isEmpty() ? QStringList() : QStringList{control});
        // Still in Insert, so what the user typed is kept and can be posted again once corrected.
        QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Insert);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde")).toInt(), 0);
    }

    // An answer of 0 means that none is queued, because headless mode asks no question. With a
    // window there are three ways on: decline the offer, accept but cancel the dialog, or accept
    // and register the code. Only the last one stores the customer.
    void unknownPostcode_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<int>("answer"); // to the offer to register the code
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("stored");
        QTest::newRow("headless: told, not stored") << false << 0 << false << false;
        QTest::newRow("window, declined") << true << int(platform::Button::No) << false << false;
        QTest::newRow("window, dialog cancelled")
            << true << int(platform::Button::Yes) << false << false;
        QTest::newRow("window, code registered")
            << true << int(platform::Button::Yes) << true << true;
    }
    void unknownPostcode()
    {
        QFETCH(bool, window);
        QFETCH(int, answer);
        QFETCH(bool, registered);
        QFETCH(bool, stored);
        Fixture fx;
        RecordingView view;
        view.registerPostcode = registered;
        // KundeView is set before the append, so the view is in place for the whole life of the
        // new row. Without it the module has no dialog to offer.
        if (window)
            fx.kunde.KundeView = &view;
        testsupport::ScriptedPrompt prompt;
        if (answer)
            prompt.answer(platform::Button(answer));
        fx.appendValid();
        // 9999 isn't among the postcodes the fixture adds. The other fields are valid, so the save
        // depends on the postcode alone.
        fx.f("KU_PO_ID").setValue(QStringLiteral("9999"));
        view.calls.clear();
        if (stored) {
            // One post is enough here. The question, the dialog and the insert of the postcode
            // take place inside it, and the save then carries on.
            fx.kunde.tblKunde->post();
        } else {
            QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, fx.kunde.tblKunde->post());
            QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Insert);
        }
        // The same finding has two forms: a question when there is a window that can act on the
        // answer, and a plain notice when there isn't.
        if (window) {
            QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Postnummer 9999 finnes ikke\r\n"
                                                                "Vil du registrere dette nå ?")});
            QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Confirmation);
        } else {
            QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Postnummer 9999 finnes ikke")});
            QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Information);
        }
        // The dialog must open after Yes and must stay shut after No or without a window. The
        // cancelled row expects the call too, since cancelling happens inside the dialog.
        QCOMPARE(view.calls.contains(QStringLiteral("NyttPoststed 9999")),
                 window && answer == int(platform::Button::Yes));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde where ku_po_id = '9999'"))
                     .toInt(),
                 stored ? 1 : 0);
    }

    // The name and the postcode are both missing here, yet a single message is expected. The
    // checks stop at the first failure, and the name comes first.
    void allFieldsEmptyStopsAtTheName()
    {
        Fixture fx;
        RecordingView view;
        fx.kunde.KundeView = &view;
        testsupport::ScriptedPrompt prompt;
        fx.kunde.LocateKunde(QString());
        fx.kunde.tblKunde->append();
        // Both requests come from the append itself, before anything is posted.
        QVERIFY(view.calls.contains(QStringLiteral("ClearOwnerBoxes")));
        QVERIFY(view.calls.contains(QStringLiteral("EniroShown")));
        view.focused.clear();
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, fx.kunde.tblKunde->post());
        QCOMPARE(view.focused, QStringList{QStringLiteral("dbeNavn")});
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Du må fylle inn kundens navn.")});
    }

    void createdWithoutConnectionOpensNothing()
    {
        // Made on the worker before dbMain exists or connects.
        TMaindatamodule *saved = Maindatamodule;
        // With the global cleared, a constructor that reached for the connection would have
        // nothing to use. The old value is put back at the end.
        Maindatamodule = nullptr;
        {
            // The inner block ends the module while the global is still null, so destruction
            // without a connection is covered as well.
            TKundeDataModule m;
            // findChildren goes through the whole object tree, so a dataset added to the module
            // later is checked without a change here, provided it has the module as an ancestor.
            for (auto *d : m.findChildren<platform::Dataset *>())
                QVERIFY2(!d->isActive(), qPrintable(d->objectName()));
            // Looked up by object name, so this fails if the dataset is renamed or is no longer a
            // child of the module.
            QVERIFY(m.findChild<platform::Dataset *>(QStringLiteral("tblKunde")));
            QVERIFY(m.findChild<platform::DataSource *>(QStringLiteral("dsKunde")));
        }
        Maindatamodule = saved;
    }

    void directoryLookupRunsByTheSetting_data()
    {
        QTest::addColumn<int>("autoEniro");
        QTest::addColumn<bool>("looked");
        QTest::newRow("on") << 1 << true;
        QTest::newRow("off") << 0 << false;
    }
    // The lookup is tied to the append, and no post is needed to see it. Focus goes to the name
    // box exactly once whether the setting is on or off.
    void directoryLookupRunsByTheSetting()
    {
        QFETCH(int, autoEniro);
        QFETCH(bool, looked);
        Fixture fx;
        fx.main.dbMain->exec(QStringLiteral("update innstill set in_auto_eniro = :a"),
                             {{QStringLiteral("a"), autoEniro}});
        RecordingView view;
        fx.kunde.KundeView = &view;
        fx.kunde.LocateKunde(QString());
        fx.kunde.tblKunde->append();
        QCOMPARE(view.calls.contains(QStringLiteral("iEniroClick")), looked);
        QCOMPARE(view.focused, QStringList{QStringLiteral("dbeNavn")});
    }

    // 'ab12  ' must match the stored 'AB12'. CustomerDataValid is called directly, so the check is
    // tested without saving, and an accepted postcode must not raise a prompt.
    void postcodeFoundWithoutCaseAndTrailingBlanks()
    {
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        fx.appendValid();
        fx.f("KU_PO_ID").setValue(QStringLiteral("ab12  "));
        QVERIFY(fx.kunde.CustomerDataValid(*fx.kunde.tblKunde));
        QVERIFY(prompt.shown().isEmpty());
    }

    void validOnAnyDatasetWithCustomerColumns()
    {
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        // Declared after the fixture and so destroyed before it, while the connection it points to
        // still exists.
        platform::Query other(fx.main.dbMain.get());
        // A row made of constants, with no customer table behind it and tblKunde never opened. The
        // other four values are acceptable and 3002 isn't registered, so the message proves that
        // the check reads the dataset it was given.
        other.setSql(QStringLiteral("select ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id "
                                    "from (values ('Kari'::text, '3002'::text, 1, 1, 4)) "
                                    "v(ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id)"));
        other.open();
        QVERIFY(!fx.kunde.CustomerDataValid(other));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Postnummer 3002 finnes ikke")});
    }

    void newCustomerDefaults()
    {
        Fixture fx;
        // Payment term 2 and not 1, so that the default must come from the settings and can't be
        // mistaken for the first payment term.
        fx.sql("update innstill set in_ku_bt_id = 2");
        fx.kunde.LocateKunde(QString());
        fx.kunde.tblKunde->append();
        QCOMPARE(fx.f("KU_BT_ID").asInteger(), 2);
        QCOMPARE(fx.f("KU_LB_ID").asInteger(), 2); // the lowest delivery term
        QCOMPARE(fx.f("KU_STATUS").asInteger(), 1);
        QCOMPARE(fx.f("KU_TILREGNSKAP").asInteger(), 1);
        QVERIFY(fx.f("KU_NY_ENDRET").asBoolean());
        QVERIFY(fx.f("KU_EKSPORT_DM").asBoolean());
        QVERIFY(!fx.f("KU_IKKE_BILEIER").asBoolean());
        QCOMPARE(fx.f("KU_EHF_KUNDEREFID").asInteger(), 0);
        // Owner and number stay null until the post. A cancelled new customer therefore has no
        // number to give back.
        QVERIFY(fx.f("KU_EIER_ID").isNull());
        QVERIFY(fx.f("KU_ID").isNull());
    }

    void noDeliveryTermsStopsTheSave()
    {
        Fixture fx(false);
        testsupport::ScriptedPrompt prompt;
        fx.appendValid();
        // With no delivery terms in the database there is nothing to choose as default. The field
        // stays null and the ordinary check stops the save.
        QVERIFY(fx.f("KU_LB_ID").isNull());
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, fx.kunde.tblKunde->post());
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Gi kunden en leveringsbetingelse.")});
    }

    // Follows one customer through a complete save. The post gives a number, makes that number
    // owner and invoice owner, tidies the mobile number and copies the contact data to the vehicle
    // user fields, which are left empty here.
    void newCustomerIsNumberedAndOwnsItself()
    {
        Fixture fx;
        RecordingView view;
        fx.kunde.KundeView = &view;
        fx.appendValid();
        fx.f("KU_ADRESSE1").setValue(QStringLiteral("Storgata 1"));
        // Stored as 91234567: the country code +47 and the blanks are dropped, and the vehicle
        // user's mobile gets the tidied number as well.
        fx.f("KU_MOBIL").setValue(QStringLiteral("+47 912 34 567"));
        fx.kunde.tblKunde->post();
        const int id = fx.f("KU_ID").asInteger();
        QVERIFY(id > 0);
        // A separate select, so these are the values in the database and not those still held in
        // the dataset.
        QSqlQuery q = fx.main.dbMain->exec(
            QStringLiteral("select ku_eier_id, ku_fakt_eier_id, ku_bruker_navn, ku_bruker_adr1, "
                           "ku_mobil, ku_bruker_mobil, ku_bruker_po_id, ku_ny_endret, "
                           "ku_eksport_dm from kunde where ku_id = :id"),
            {{QStringLiteral("id"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), id);
        QCOMPARE(q.value(1).toInt(), id);
        QCOMPARE(q.value(2).toString(), QStringLiteral("Ola Nordmann"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Storgata 1"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("91234567"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("91234567"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("3001"));
        QCOMPARE(q.value(7).toInt(), 1);
        QCOMPARE(q.value(8).toInt(), 1);
        QVERIFY(view.calls.contains(QStringLiteral("pcClientChange")));
        // Being last matters: whatever else the save asks of the window, it ends with the Eniro
        // part hidden.
        QCOMPARE(view.calls.last(), QStringLiteral("EniroHidden"));
        // The next customer gets the next number.
        QCOMPARE(fx.saveNew(QStringLiteral("Kari")), id + 1);
    }

    // The customer's name is copied to the vehicle user when that field is empty, as
    // newCustomerIsNumberedAndOwnsItself shows. A name typed in beforehand must survive the post.
    void typedVehicleUserNameIsKept()
    {
        Fixture fx;
        fx.appendValid();
        fx.f("KU_BRUKER_NAVN").setValue(QStringLiteral("Sjåfør"));
        fx.kunde.tblKunde->post();
        QCOMPARE(fx.f("KU_BRUKER_NAVN").asString(), QStringLiteral("Sjåfør"));
        QCOMPARE(fx.f("KU_EIER_ID").asInteger(), fx.f("KU_ID").asInteger());
    }

    // Both owner fields name another existing customer before the post, and both are replaced by
    // the new customer's own number.
    void ownerBoxesDoNotOverrideANewCustomer()
    {
        Fixture fx;
        const int other = fx.saveNew(QStringLiteral("Annen"));
        fx.appendValid();
        fx.f("KU_EIER_ID").setValue(other);
        fx.f("KU_FAKT_EIER_ID").setValue(other);
        fx.kunde.tblKunde->post();
        QCOMPARE(fx.f("KU_EIER_ID").asInteger(), fx.f("KU_ID").asInteger());
        QCOMPARE(fx.f("KU_FAKT_EIER_ID").asInteger(), fx.f("KU_ID").asInteger());
    }

    // A number typed by the user is used as it stands: 5000 becomes the customer's number and also
    // its owner.
    void typedNumberIsKeptAndTakesNoCounter()
    {
        Fixture fx;
        fx.appendValid();
        fx.f("KU_ID").setValue(5000);
        fx.kunde.tblKunde->post();
        QCOMPARE(
            fx.scalar(QStringLiteral("select ku_eier_id from kunde where ku_id = 5000")).toInt(),
            5000);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ledigid where li_navn = 'ku_id'"))
                     .toInt(),
                 0);
    }

    void counterPassesOverTypedNumbers()
    {
        Fixture fx;
        // The counter is about to hand out 10, and the typed customer takes 10 first. The next
        // save must find it occupied and go on to 11, where using the counter blindly would
        // collide with the existing row.
        fx.sql("insert into ledigid (li_navn, li_nesteid) values ('KU_ID', 10)");
        fx.appendValid(QStringLiteral("Typed"));
        fx.f("KU_ID").setValue(10);
        fx.kunde.tblKunde->post();
        QCOMPARE(fx.saveNew(QStringLiteral("Counted")), 11);
    }

    // The collision is told in words and ends in SilentAbort, not in a raw database error. The row
    // stays in Insert with the typed name, so only the number has to be corrected.
    void typedNumberInUseIsRefusedClearly()
    {
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        const int id = fx.saveNew(QStringLiteral("Først"));
        fx.appendValid(QStringLiteral("Neste"));
        fx.f("KU_ID").setValue(id);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, fx.kunde.tblKunde->post());
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Kundenummeret er allerede i bruk.")});
        QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Insert);
        QCOMPARE(fx.f("KU_NAVN").asString(), QStringLiteral("Neste"));
    }

    // The copy needs two things at once: the workshop function returns true and OppdaterBruker is
    // set. Each of the last two rows takes one of them away, and the old user name must then
    // remain.
    void editCopiesContactDataToVehicleUser_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("oppdater");
        QTest::addColumn<QString>("expected");
        QTest::newRow("workshop, contact edited") << true << true << "Nytt Navn";
        QTest::newRow("not workshop") << false << true << "Gammel";
        QTest::newRow("contact not edited") << true << false << "Gammel";
    }
    // Saves a customer as Gammel, which also fills the user name, then edits the name and e-mail.
    // The user fields afterwards show whether the edit was copied.
    void editCopiesContactDataToVehicleUser()
    {
        QFETCH(bool, standard);
        QFETCH(bool, oppdater);
        QFETCH(QString, expected);
        Fixture fx;
        fx.kunde.StandardInstalled = [standard] { return standard; };
        const int id = fx.saveNew(QStringLiteral("Gammel"));
        QCOMPARE(fx.kunde.LocateKunde(QString::number(id)), 1);
        fx.kunde.tblKunde->edit();
        fx.f("KU_NAVN").setValue(QStringLiteral("Nytt Navn"));
        fx.f("KU_EPOST").setValue(QStringLiteral("ny@eksempel.no"));
        // Applies to one save: the post clears the flag again, so a later edit doesn't copy by
        // accident.
        fx.kunde.OppdaterBruker = oppdater;
        fx.kunde.tblKunde->post();
        QVERIFY(!fx.kunde.OppdaterBruker);
        QSqlQuery q = fx.main.dbMain->exec(
            QStringLiteral("select ku_bruker_navn, ku_bruker_epost from kunde where ku_id = :id"),
            {{QStringLiteral("id"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), expected);
        // No e-mail was given when the customer was created, so the user's e-mail can be filled
        // only by the copy. Null therefore goes with the name Gammel.
        QCOMPARE(q.value(1).isNull(), expected == QLatin1String("Gammel"));
    }

    void changedMobileIsOfferedToTheTyreHotel()
    {
        Fixture fx;
        QList<QPair<int, QString>> offered;
        // Replaces the module's hook with one that just notes its arguments, so the test needs no
        // tyre hotel.
        fx.kunde.SjekkOmMobilSkalOppdateresDekkhotell = [&](int id, const QString &m) {
            offered << qMakePair(id, m);
        };
        const int id = fx.saveNew(QStringLiteral("Mobil"));
        // Saving a new customer makes no offer. It takes an edit with bMobilChanged set.
        QVERIFY(offered.isEmpty());
        fx.kunde.tblKunde->edit();
        fx.f("KU_MOBIL").setValue(QStringLiteral("913 00 000"));
        fx.kunde.bMobilChanged = true;
        fx.kunde.tblKunde->post();
        // Offered exactly once and in the tidied form: '913 00 000' arrives as 91300000. The flag
        // is cleared afterwards, so the next save doesn't repeat the offer.
        QCOMPARE(offered, (QList<QPair<int, QString>>{qMakePair(id, QStringLiteral("91300000"))}));
        QVERIFY(!fx.kunde.bMobilChanged);
    }

    // Blanks around the key are ignored. A key that isn't a number, such as 7x, finds nothing and
    // must not raise a database error.
    void locate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("rows");
        QTest::newRow("existing") << "700" << 1;
        QTest::newRow("blanks around") << " 700 " << 1;
        QTest::newRow("missing") << "701" << 0;
        QTest::newRow("not a number") << "7x" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void locate()
    {
        QFETCH(QString, key);
        QFETCH(int, rows);
        Fixture fx;
        fx.sql("insert into kunde (ku_id, ku_navn) values (700, 'Sju')");
        QCOMPARE(fx.kunde.LocateKunde(key), rows);
        // The table is open even when nothing was found, and callers rely on that: they locate
        // with an empty key and then append.
        QVERIFY(fx.kunde.tblKunde->isActive());
        QCOMPARE(fx.kunde.tblKunde->isEmpty(), rows == 0);
        if (rows)
            QCOMPARE(fx.kunde.tblKunde->fieldByName(QStringLiteral("ku_navn")).asString(),
                     QStringLiteral("Sju"));
    }

    // Setting the status to 0 changes three other fields at once, before the post. The rule works
    // one way only: setting it back to 1 leaves them as they are, so mail and ownership must be
    // turned on again by hand.
    void inactiveCustomerStopsMailAndVehicleOwnership()
    {
        Fixture fx;
        const int id = fx.saveNew(QStringLiteral("Aktiv"));
        fx.kunde.tblKunde->edit();
        fx.f("KU_STATUS").setValue(0);
        QCOMPARE(fx.f("KU_STOP_DM").asInteger(), 1);
        QCOMPARE(fx.f("KU_STOP_PKK").asInteger(), 1);
        QVERIFY(fx.f("KU_IKKE_BILEIER").asBoolean());
        fx.kunde.tblKunde->post();
        // Back to active changes nothing else.
        fx.kunde.tblKunde->edit();
        fx.f("KU_STATUS").setValue(1);
        QCOMPARE(fx.f("KU_STOP_DM").asInteger(), 1);
        QCOMPARE(fx.f("KU_STOP_PKK").asInteger(), 1);
        fx.kunde.tblKunde->cancel();
        // The cancelled edit left the row as it was posted, so the three flags add up to 1 + 1 + 1
        // = 3.
        QCOMPARE(fx.scalar(QStringLiteral("select ku_stop_dm + ku_stop_pkk + ku_ikke_bileier "
                                          "from kunde where ku_id = :id"),
                           {{QStringLiteral("id"), id}})
                     .toInt(),
                 3);
    }

    void inactiveOwnerLeavesTheInspectionList()
    {
        Fixture fx;
        const int owner = fx.saveNew(QStringLiteral("Eier"));
        // The register spells the plate in capitals, the order in small letters.
        fx.vehicle("AB12345", 301, 2000, 20260315);
        // Two orders on the same plate must give one row in the list. The later order has 120000
        // km and the earlier one 125000.
        fx.order(1, owner, owner, "ab12345", 4, "2025-05-01", 120000);
        fx.order(2, owner, owner, "AB12345", 4, "2025-01-01", 125000);
        auto &pkk = *fx.kunde.qryKundePkkDokument;
        // Despite its name the parameter takes a year and month: 202603 picks out the vehicle due
        // on 20260315.
        pkk.setParam(QStringLiteral("Regnr"), QStringLiteral("202603"));
        pkk.open();
        QCOMPARE(column(pkk, "Kundenummer"), QStringList{QString::number(owner)});
        // The reading comes from order 2 although its date is earlier, so it doesn't simply follow
        // the latest order date.
        QCOMPARE(pkk.fieldByName(QStringLiteral("Kilometerstand")).asInteger(), 125000);
        QCOMPARE(pkk.fieldByName(QStringLiteral("Poststed")).asString(), QStringLiteral("DRAMMEN"));
        QCOMPARE(pkk.fieldByName(QStringLiteral("TrengerSamtykke")).asInteger(), 1);
        QVERIFY(pkk.findField(QStringLiteral("Kontkatperson")));
        // Closed so that the open further down runs the query again. The parameter keeps its value
        // and isn't set a second time.
        pkk.close();

        fx.kunde.LocateKunde(QString::number(owner));
        fx.kunde.tblKunde->edit();
        // This also sets the flags tested in inactiveCustomerStopsMailAndVehicleOwnership. The
        // vehicle and its orders are unchanged, so the empty list comes from the customer alone.
        fx.f("KU_STATUS").setValue(0);
        fx.kunde.tblKunde->post();
        pkk.open();
        QVERIFY(pkk.isEmpty());
    }

    void inspectionListsByVehicleClass_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("heavy");
        QTest::newRow("301 below 3501") << 301 << 3500 << true << false;
        // Above 3500 kg is heavy: no vehicle falls between the lists.
        QTest::newRow("301 exactly 3501") << 301 << 3501 << false << true;
        QTest::newRow("301 above 3501") << 301 << 3502 << false << true;
        QTest::newRow("330 light") << 330 << 1800 << true << false;
        // Group 101 has a limit of its own: 7500 is still light and 7501 is heavy, where group 301
        // changes between 3500 and 3501.
        QTest::newRow("101 up to 7500") << 101 << 7500 << true << false;
        QTest::newRow("101 above 7500") << 101 << 7501 << false << true;
        // 1000 would be light under either limit, so heavy here shows that the group decides and
        // not the weight.
        QTest::newRow("106 any weight") << 106 << 1000 << false << true;
        QTest::newRow("729 heavy") << 729 << 12000 << false << true;
        // A group that belongs to neither list must not turn up in one of them by its weight.
        QTest::newRow("999 none") << 999 << 2000 << false << false;
    }
    // Puts one vehicle in the register and asks both lists for the same month. Owner and payer are
    // different customers, so the number in each list also tells which side of the order it reads:
    // the owner for light vehicles, the payer for heavy ones.
    void inspectionListsByVehicleClass()
    {
        QFETCH(int, group);
        QFETCH(int, weight);
        QFETCH(bool, light);
        QFETCH(bool, heavy);
        Fixture fx;
        const int owner = fx.saveNew(QStringLiteral("Eier"));
        const int payer = fx.saveNew(QStringLiteral("Betaler"));
        fx.vehicle("CD11111", group, weight, 20261101);
        fx.order(1, owner, payer, "CD11111");
        for (auto *q : {fx.kunde.qryKundePkkDokument, fx.kunde.qryKundePkkDokumentLast}) {
            q->setParam(QStringLiteral("Regnr"), QStringLiteral("202611"));
            q->open();
        }
        QCOMPARE(column(*fx.kunde.qryKundePkkDokument, "Kundenummer"),
                 light ? QStringList{QString::number(owner)} : QStringList());
        // The heavy list writes to the order's customer.
        QCOMPARE(column(*fx.kunde.qryKundePkkDokumentLast, "Kundenummer"),
                 heavy ? QStringList{QString::number(payer)} : QStringList());
    }

    void marketingListTakesTheLatestOrderCustomer()
    {
        Fixture fx;
        const int a = fx.saveNew(QStringLiteral("Gammel Kunde"));
        fx.appendValid(QStringLiteral("Ny Kunde"));
        // Differs from the customer's name so that the check on Kundenavn below can tell which of
        // the two the list prints. It prints the vehicle user.
        fx.f("KU_BRUKER_NAVN").setValue(QStringLiteral("Brukeren"));
        fx.kunde.tblKunde->post();
        const int b = fx.f("KU_ID").asInteger();
        fx.vehicle("EF22222", 301, 2000, 20270101);
        fx.order(1, a, a, "EF22222", 4, "2024-01-01", 50000);
        // The plate is in small letters here and in capitals in the register and the first order.
        // Were case to count, the vehicle could show up twice or with the older customer.
        fx.order(2, b, b, "ef22222", 4, "2025-01-01", 60000);
        auto &dm = *fx.kunde.qryKundeDmDokument;
        dm.open();
        QCOMPARE(column(dm, "Kundenummer"), QStringList{QString::number(b)});
        QCOMPARE(dm.fieldByName(QStringLiteral("Kundenavn")).asString(),
                 QStringLiteral("Brukeren"));
        QCOMPARE(dm.fieldByName(QStringLiteral("Kilometerstand")).asInteger(), 60000);
        QCOMPARE(dm.fieldByName(QStringLiteral("Kgr")).asString(), QStringLiteral("0"));
        QCOMPARE(dm.fieldByName(QStringLiteral("Understellsnr")).asString(),
                 QStringLiteral("WVW1"));
    }

    // The filter depends on a hook that returns the tyre hotel's report. With no hook set it lets
    // both orders through; with one set, only the row whose customer and plate are in the report
    // remains. The plates aren't in the vehicle register, and the rows are listed all the same.
    void marketingFilterFollowsTheTyreHotelReport()
    {
        Fixture fx;
        const int a = fx.saveNew(QStringLiteral("A"));
        const int b = fx.saveNew(QStringLiteral("B"));
        fx.order(1, a, a, "GH1");
        fx.order(2, b, b, "GH2");
        platform::MemoryTable rapporter;
        rapporter.addField(QStringLiteral("Kundenr"), QMetaType(QMetaType::Int));
        rapporter.addField(QStringLiteral("Regnr"), QMetaType(QMetaType::QString), 10);
        rapporter.open();
        rapporter.append();
        rapporter.fieldByName(QStringLiteral("Kundenr")).setValue(b);
        rapporter.fieldByName(QStringLiteral("Regnr")).setValue(QStringLiteral("GH2"));
        rapporter.post();
        auto &dm = *fx.kunde.qryKundeDmDokument;
        dm.open();
        dm.setFiltered(true);
        QCOMPARE(dm.rowCount(), 2); // no tyre-hotel window: every row
        fx.kunde.DekkhotellRapporter = [&]() -> platform::Dataset * { return &rapporter; };
        // Needed because changing the hook doesn't change the dataset. This applies the filter
        // again to the rows already read, without reopening the query.
        dm.refilter();
        QCOMPARE(column(dm, "Kundenummer"), QStringList{QString::number(b)});
    }

    // There are two kinds of refusal after a Yes. An order that names the customer stops the
    // deletion with no message beyond the question, while related rows that the database itself
    // protects give an explanation.
    void deleteRules_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        const QString confirm = QStringLiteral("Vil du slette kunde Slett Meg ?");
        QTest::newRow("free") << int(Button::Yes) << "" << true << "";
        QTest::newRow("answered no") << int(Button::No) << "" << false << "";
        QTest::newRow("owner on a deleted order") << int(Button::Yes) << "order" << false << "";
        QTest::newRow("refused by the database")
            << int(Button::Yes) << "tyrehotel" << false
            << "Kan ikke slette kunde Slett Meg, fordi det er registrert relatert data mot han!";
        Q_UNUSED(confirm);
    }
    void deleteRules()
    {
        QFETCH(int, answer);
        QFETCH(QString, blocker);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        Fixture fx;
        const int id = fx.saveNew(QStringLiteral("Slett Meg"));
        // Status 6 stands for the deleted order in the row's name. Even such an order keeps its
        // owner from being removed.
        if (blocker == QLatin1String("order"))
            fx.order(1, id, id, "IJ1", 6);
        if (blocker == QLatin1String("tyrehotel"))
            fx.main.dbMain->exec(
                QStringLiteral("insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, "
                               "dha_dato, dha_status) values (1, :id, 'IJ1', localtimestamp, 1)"),
                {{QStringLiteral("id"), id}});
        testsupport::ScriptedPrompt prompt;
        prompt.answer(Button(answer));
        // Both outcomes are accepted here and compared with the expected one: a normal return must
        // mean deleted, and SilentAbort must mean that the customer was kept.
        try {
            fx.kunde.tblKunde->deleteRecord();
            QVERIFY(deleted);
        } catch (const platform::SilentAbort &) {
            QVERIFY(!deleted);
        }
        // The question comes first in all four cases, so the blocking data is reported only after
        // the user has said yes.
        QStringList expected{QStringLiteral("Vil du slette kunde Slett Meg ?")};
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(prompt.texts(), expected);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde where ku_id = :id"),
                           {{QStringLiteral("id"), id}})
                     .toInt(),
                 deleted ? 0 : 1);
        // After a refusal the customer is still the current row, so the dataset and the table
        // agree.
        QCOMPARE(fx.kunde.tblKunde->isEmpty(), deleted);
    }

    // The text is worked out from the status code: 4 gives Samlefakturert and 8 gives Fakturert. 9
    // has no text and must give Ukjent, not an empty field or an error. The rows are expected in
    // the order 1, 2, 3.
    void ordersShowTheirStatusInWords()
    {
        Fixture fx;
        const int id = fx.saveNew(QStringLiteral("Ordrer"));
        fx.order(1, id, id, "KL1", 4, "2025-01-01");
        fx.order(2, id, id, "KL1", 9, "2025-02-01");
        fx.order(3, id, id, "KL1", 8, "2025-03-01");
        fx.kunde.qryKundeOrdre->open();
        QCOMPARE(column(*fx.kunde.qryKundeOrdre, "OR_STATUSTEKST"),
                 (QStringList{QStringLiteral("Samlefakturert"), QStringLiteral("Ukjent"),
                              QStringLiteral("Fakturert")}));
        // The list follows the current customer.
        const int other = fx.saveNew(QStringLiteral("Uten ordrer"));
        QCOMPARE(fx.kunde.LocateKunde(QString::number(other)), 1);
        // The order query was never reopened here. Locating another customer was enough to empty
        // it.
        QVERIFY(fx.kunde.qryKundeOrdre->isEmpty());
    }

    // Both queries are open and empty before the rows are added behind the module's back with SQL.
    // A refresh of tblKunde alone must make them appear, so it has to reach the dependent queries
    // too.
    void refreshRereadsOrdersAndDocuments()
    {
        Fixture fx;
        const int id = fx.saveNew(QStringLiteral("Dokumenter"));
        fx.kunde.qryKundeOrdre->open();
        fx.kunde.qryDokument->open();
        QVERIFY(fx.kunde.qryKundeOrdre->isEmpty());
        fx.order(1, id, id, "OP1");
        fx.main.dbMain->exec(
            QStringLiteral("insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, "
                           "do_dato, do_filnavn) values (1, :id, 4, 'Påminnelse', "
                           "'2026-03-05 14:07:30', '')"),
            {{QStringLiteral("id"), id}});
        fx.kunde.tblKunde->refresh();
        // The new customer is still the current one.
        QCOMPARE(fx.kunde.tblKunde->recordCount(), 1);
        QCOMPARE(fx.f("KU_ID").asInteger(), id);
        QCOMPARE(fx.kunde.qryKundeOrdre->recordCount(), 1);
        QCOMPARE(fx.kunde.qryDokument->recordCount(), 1);
        // Day first and without seconds: 2026-03-05 14:07:30 is shown as 05.03.2026 14:07.
        QCOMPARE(fx.kunde.qryDokument->fieldByName(QStringLiteral("DatoTid")).asString(),
                 QStringLiteral("05.03.2026 14:07"));
        QCOMPARE(fx.kunde.qryDokument->fieldByName(QStringLiteral("DK_BESKRIVELSE")).asString(),
                 QStringLiteral("SMS"));
    }

    // Order 1 has 2 items at 100 less 10 percent, which is 180, and a cost of 2 times 60, which is
    // 120, leaving a margin of 60. Were the quote counted, its 5 items at 100 would add 500 to the
    // sales. 5 March 2025 falls in week 10.
    void salesStatisticsCountInvoicedLines()
    {
        Fixture fx;
        const int id = fx.saveNew(QStringLiteral("Statistikk"));
        fx.order(1, id, id, "MN1", 4, "2025-03-05");
        fx.order(2, id, id, "MN1", 1, "2025-03-06"); // a quote: no sale
        fx.sql("insert into vare (va_id) values ('X')");
        fx.sql("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_linjenr, ol_levert, ol_pris, "
               "ol_kostpris, ol_rabattprosent) values (1, 1, 'X', 1, 2, 100, 60, 10), "
               "(2, 2, 'X', 1, 5, 100, 60, 0)");
        fx.kunde.qryStatistikk->open();
        QCOMPARE(fx.kunde.qryStatistikk->recordCount(), 1);
        auto v = [&](const char *n) {
            return fx.kunde.qryStatistikk->fieldByName(QString::fromLatin1(n)).asFloat();
        };
        QCOMPARE(v("Vs_Aar"), 2025.0);
        QCOMPARE(v("Vs_Mnd"), 3.0);
        QCOMPARE(v("Vs_Uke"), 10.0);
        QCOMPARE(v("Vs_OmsEksMva"), 180.0);
        QCOMPARE(v("Vs_Dekningsbidrag"), 60.0);
        QCOMPARE(v("Vs_Antall"), 2.0);
    }

    // Only the name is filled in. The post must supply the number, 1 for the first type, and set
    // the consent flag.
    void newCustomerTypeIsNumberedAndNeedsConsent()
    {
        Fixture fx;
        auto &t = *fx.kunde.qryKundeTyper;
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Kt_Navn")).setValue(QStringLiteral("Privat"));
        t.post();
        // The type was saved as Privat and is looked up as privat, so the comparison must ignore
        // case.
        QCOMPARE(
            fx.scalar(QStringLiteral("select kt_samtykke from kundetype where kt_navn = 'privat'"))
                .toInt(),
            1);
        QCOMPARE(t.fieldByName(QStringLiteral("KT_ID")).asInteger(), 1);
    }

    // Counts the refreshes after each LocateKunde. Locating the same customer twice gives two,
    // since the reopened table makes it current anew. With the window inactive, even a change to
    // another customer adds none.
    void currentCustomerChangeRefreshesTheActiveWindow()
    {
        Fixture fx;
        RecordingView view;
        fx.kunde.KundeView = &view;
        fx.sql("insert into kunde (ku_id, ku_navn) values (1, 'En'), (2, 'To')");
        fx.kunde.LocateKunde(QStringLiteral("1"));
        QCOMPARE(view.calls.count(QStringLiteral("pcClientChange")), 1);
        fx.kunde.LocateKunde(QStringLiteral("1")); // opened again: the customer counts as new
        QCOMPARE(view.calls.count(QStringLiteral("pcClientChange")), 2);
        view.active = false;
        fx.kunde.LocateKunde(QStringLiteral("2"));
        QCOMPARE(view.calls.count(QStringLiteral("pcClientChange")), 2);
    }
};

// Supplies main() and runs the tests. The moc file is included after it because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(tst_KundeDataModule)
#include "tst_kundedatamodule.moc"
