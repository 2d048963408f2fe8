/*
 * Deletes and stores orders through the data module against a PostgreSQL database and checks two
 * things: the rows left in the tables, and the messages, questions and window calls the user would
 * have met. Apart from one pure text-parsing case, a test builds its own Fixture, puts rows in by
 * SQL or through the datasets, sets what the contexts and the scripted prompt will reply, and then
 * posts or deletes the header. Replies have to be in place before the call that asks, and a stored
 * order has to be located before it is edited or deleted. Rows are read back with separate SQL, so
 * these checks see what the database holds, not what a dataset has cached.
 */
#include "ordretestcontext.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QLocale>
#include <QTest>

using namespace platform;

namespace {

// Parents come before the rows that name them: customer 100 before its department, terms 3 and 2
// and group 4 before customer 500, article group 5 before the articles. The tests count on these
// numbers: two of B2 at 100 with 25 % VAT must come to 200 + 50 = 250. Rows marked "on conflict do
// nothing" may already exist, and then keep the values they have. The last update has no where
// clause and so sets the settings for the whole table.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14)
  on conflict do nothing;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (8, 'Kontant', 0)
  on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kundegruppe (kg_id) values (4) on conflict do nothing;
insert into regnskapsavdeling (ra_id, ra_navn) values (3, 'Verksted') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak) values
  (500, 'Ola Nordmann', 3, 2, 4, 0), (501, 'Kari Eier', 3, 2, 4, 0);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_prisut) values
  ('A1', 'Dekk', 5, 1, 100), ('B2', 'Olje', 5, 0, 100), ('FAST', 'Miljøgebyr', 5, 0, 10);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_ra_id) values (7, 'Kari', 3);
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_slette_ordrer = 0,
  in_velgkontaktkunde = 0, in_fast_va_id = 'FAST', in_sjekk_kreditt = 0, in_oreavrunding = 0;
)";

// Compared as a whole string in invoicedRefused, so a change of wording in the module has to be
// made here too.
const QString kIkkeEndres =
    QStringLiteral("Ordren er effektuert, fakturert eller slettet og kan ikke endres");

// Plays the user's side of the delete rules. The defaults refuse, with the password wrong and the
// reason cancelled, so a test that wants a guarded delete to go through has to say so first. What
// was asked is recorded, which lets a test prove that a question was not put at all.
class TestContext : public testsupport::OrdreTestContext
{
public:
    bool passordOk = false;
    // -1 is the reply for a cancelled reason and leaves the order alone; centralModeAsksReason
    // uses 3 as a reason that was given.
    int grunn = -1;
    // One entry per password question, holding the text the caller wanted added to it. An empty
    // list means that no password was asked for.
    QStringList passordTekster;
    QVector<int> grunnOrdrer;
    // Counts the notices that the appointments have changed. The test checks for more than zero,
    // so the module is free to send several.
    int dirty = 0;
    bool SystemPasswordOk(const QString &extra) override
    {
        passordTekster << extra;
        return passordOk;
    }
    int OppgiOrdreGrunnKanseller(int orId) override
    {
        grunnOrdrer << orId;
        return grunn;
    }
    void AvtalebokIsDirty() override { ++dirty; }
};

using TestLagring = testsupport::OrdreLagringTestContext;

// Decodes the literal as UTF-8, which the Norwegian letters in the expected messages need.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Builds the refusal for an incomplete order. The wording depends on whether the order window is
// in front: with vindu false the text adds "i ordrebildet" to tell the user where the unfinished
// order is. The reason in hva lands inside the parentheses, so mangler(true, "kunde mangler")
// contains "utfylt (kunde mangler)".
QString mangler(bool vindu, const char *hva)
{
    return (vindu ? T("Du har en påbegynt ordre som ikke kan lagres fordi den er mangelfullt "
                      "utfylt (")
                  : T("Du har en påbegynt ordre i ordrebildet som ikke kan lagres fordi den er "
                      "mangelfullt utfylt (")) +
           T(hva) +
           T("). Du må enten lagre eller avbryte denne før du kan lage eller se på en ny ordre!");
}

// Shown when the stored row has moved on since the user began editing; case 7 of refusals expects
// it.
const QString kOppdatert = QStringLiteral(
    "Denne posten er oppdatert av en annen bruker i mellomtiden, dine endringer vil bli "
    "forkastet, og den andre brukeren sine endringer vil vises!");

} // namespace

// Qt Test runs the private slots one by one, and a slot with a partner named with _data runs once
// per row of that partner. The environment is made before the first case and released after the
// last, so it outlives the fixtures, which are locals of the test functions.
class tst_OrdreLagring : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Opens the modules with the shop rows and holds everything a test can steer. The rows have
    // fixed ids, and several tests create the function test_stopp without "or replace", which
    // PostgreSQL rejects if it already exists; a new Fixture therefore has to start without what
    // an earlier one left.
    struct Fixture : testsupport::OrdreTestModuler
    {
        TestContext ctx;
        TestLagring lc;
        testsupport::ScriptedPrompt prompt;
        Fixture() { open(QString::fromUtf8(shopRows), &ctx, &lc); }
        // The modules were given pointers to ctx and lc. These members are destroyed before the
        // base class, so closing has to happen here, in the destructor body, while both still
        // exist.
        ~Fixture() { close(); }
        // A null result also becomes 0, because that is what QVariant::toInt returns for it.
        int count(const QString &sql) { return dm->dbMain->scalar(sql).toInt(); }
        // Looks the field up in whatever header record is current at the time of the call. After a
        // store or a cancel the same call may therefore read another order.
        Field &h(const char *name) { return om->tblOrdre->fieldByName(QString::fromLatin1(name)); }
        Query &l() { return *om->qryOrdrelinje; }
        QVariant scalar(const QString &sql) { return dm->dbMain->scalar(sql); }
        // A new header with everything a store needs, unless a case takes it away.
        void nyOrdre(int status = 1)
        {
            // The customer is set before the terms because the customer's rules fill in fields of
            // their own; the values given last are the ones that stand. Customer 500 carries the
            // same terms, 2 and 3.
            om->NyOrdre();
            h("OR_STATUS").setValue(status);
            h("OR_KU_ID").setValue(500);
            h("OR_LB_ID").setValue(2);
            h("OR_BT_ID").setValue(3);
        }
        void nyLinje(const QString &va, double levert = 1)
        {
            // Posting the line only settles it in the line dataset, where it waits as a pending
            // update. It reaches the ordrelinje table when the header is stored, which is why the
            // tests can look for zero rows after a refused store.
            l().append();
            l().fieldByName(QStringLiteral("OL_VA_ID")).setValue(va);
            l().fieldByName(QStringLiteral("OL_LEVERT")).setValue(levert);
            l().post();
        }
        // Posts the header; the message of a refusal, "" for a silent abort, null when
        // it was stored.
        QString lagre()
        {
            // SilentAbort has its own branch ahead of Error so that it gives an empty text and not
            // a message. A caller that expects success has to test isNull(), since == treats a
            // null and an empty QString as equal.
            try {
                om->tblOrdre->post();
            } catch (const SilentAbort &) {
                return QStringLiteral("");
            } catch (const Error &e) {
                return e.message();
            }
            return QString();
        }
        int ordrer() { return count(QStringLiteral("select count(*) from ordre")); }

        // An order with two lines, one with mechanics' time, two appointments and,
        // when asked, a payment.
        void ordre(int id, int status, bool betaling = false)
        {
            QString sql =
                QStringLiteral(
                    "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
                    "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats) values "
                    "(%1, %2, 500, 500, 3, 2, 100, localtimestamp, %3, 25);"
                    "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
                    "ol_linjenr) values (%1 * 10 + 1, %1, 'A1', 1, 100, 1), "
                    "(%1 * 10 + 2, %1, 'A1', 2, 50, 2);"
                    "insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall) "
                    "values (%1 * 10 + 1, 7, 1);"
                    "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
                    "(%1 * 10 + 1, 7, %1, localtimestamp, localtimestamp), "
                    "(%1 * 10 + 2, 7, %1, localtimestamp, localtimestamp);")
                    .arg(id)
                    .arg(status >= 2 ? QString::number(1000 + id) : QStringLiteral("null"))
                    .arg(status);
            if (betaling)
                sql += QStringLiteral("insert into betaling (be_or_id, be_belop, be_dato) "
                                      "values (%1, 100, localtimestamp);")
                           .arg(id);
            dm->dbMain->execScript(sql);
        }
        // What the order has in each table.
        QVector<int> rader(int id)
        {
            // The counts come in a fixed order: header, lines, mechanics' time, appointments,
            // payments. An untouched order from ordre() gives {1, 2, 1, 2, 0}, or a final 1 with a
            // payment. The mechanics' time is found through the ids of the order's lines, because
            // its rows carry the line id.
            const QString n = QString::number(id);
            return {count("select count(*) from ordre where or_id = " + n),
                    count("select count(*) from ordrelinje where ol_or_id = " + n),
                    count("select count(*) from ordrelinjemekaniker where olm_ol_id in "
                          "(select ol_id from ordrelinje where ol_or_id = " +
                          n + ")"),
                    count("select count(*) from avtalebok where ab_or_id = " + n),
                    count("select count(*) from betaling where be_or_id = " + n)};
        }
        int status(int id)
        {
            // Reads the status from the table, past the dataset, so it shows what was really
            // written.
            return count(QStringLiteral("select or_status from ordre where or_id = %1").arg(id));
        }
        // Deletes the current order as the window does; the handler always aborts.
        void slett(int id)
        {
            // Needs the reply to the delete question to be queued already. The abort comes for yes
            // as well as for no, since the handler does the work itself and then stops the
            // dataset's own delete; a caller can therefore tell the outcomes apart only by the
            // rows. QVERIFY returns from this function alone, so after a failure here the test
            // goes on to its own comparisons.
            QVERIFY(om->LocateOrder(QStringLiteral("OR_ID"), id));
            QVERIFY_THROWS_EXCEPTION(SilentAbort, om->tblOrdre->deleteRecord());
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Amounts in messages as a Norwegian workstation writes them.
        testsupport::useNorwegianLocale();
        env = std::make_unique<testsupport::TestEnvironment>();
    }
    void cleanupTestCase() { env.reset(); }

    void softDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("question");
        // A quote has no order number yet, so the question names it by its id, 41. An order is
        // named by its number, 1000 + 41 = 1041.
        QTest::newRow("quote by its id") << 1 << QStringLiteral("Vil du slette tilbud nr. 41");
        QTest::newRow("order by its number") << 2 << QStringLiteral("Vil du slette ordre nr. 1041");
    }
    void softDelete()
    {
        QFETCH(int, status);
        QFETCH(QString, question);
        Fixture f;
        f.ordre(41, status);
        f.prompt.answer(Button::Yes);
        f.slett(41);
        QCOMPARE(f.prompt.texts(), QStringList{question});
        // Deleting a quote or an order is a change of status to 6, not a removal of rows.
        QCOMPARE(f.status(41), 6);
        // The row and its lines stay; only the appointments go.
        QCOMPARE(f.rader(41), (QVector<int>{1, 2, 1, 0, 0}));
        // The dataset has to show the new status too, although its own delete was aborted;
        // otherwise the window would go on showing the old one.
        QCOMPARE(f.om->tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger(), 6);
        QVERIFY(f.ctx.dirty > 0);
    }

    void softDeleteAnsweredNo()
    {
        // No gives the same SilentAbort as yes. The difference is that status, lines and both
        // appointments are as before.
        Fixture f;
        f.ordre(42, 2);
        f.prompt.answer(Button::No);
        f.slett(42);
        QCOMPARE(f.status(42), 2);
        QCOMPARE(f.rader(42), (QVector<int>{1, 2, 1, 2, 0}));
    }

    void invoicedRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("effectuated") << 3;
        QTest::newRow("invoiced") << 4;
        QTest::newRow("deleted") << 6;
    }
    void invoicedRefused()
    {
        QFETCH(int, status);
        Fixture f;
        f.ordre(43, status);
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 43));
        // slett() does not fit here because it expects a silent abort, while this refusal has to
        // carry a text. SilentAbort is caught separately so that a refusal without a message
        // counts as a failure.
        try {
            f.om->tblOrdre->deleteRecord();
            QFAIL("the delete was not refused");
        } catch (const SilentAbort &) {
            QFAIL("refused silently");
        } catch (const Error &e) {
            QCOMPARE(e.message(), kIkkeEndres);
        }
        // The refusal has to come before the question; asking the user and then saying no would
        // leave a text here.
        QVERIFY(f.prompt.texts().isEmpty());
        QCOMPARE(f.status(43), status);
        QCOMPARE(f.rader(43), (QVector<int>{1, 2, 1, 2, 0}));
    }

    void passwordGuardsOrderDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("passwordOk");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("asked");
        QTest::newRow("order, wrong password") << 2 << false << 2 << true;
        QTest::newRow("order, right password") << 2 << true << 6 << true;
        // The password reply is left at wrong on purpose. The quote must still reach status 6,
        // which shows that the guard applies to orders and not to quotes.
        QTest::newRow("quote needs none") << 1 << false << 6 << false;
    }
    void passwordGuardsOrderDelete()
    {
        QFETCH(int, status);
        QFETCH(bool, passwordOk);
        QFETCH(int, expected);
        QFETCH(bool, asked);
        Fixture f;
        // Switches on the setting that guards deletion; the shop rows leave it at 0, so the other
        // delete tests meet no password.
        f.dm->dbMain->execScript(QStringLiteral("update innstill set in_slette_ordrer = 1;"));
        f.ctx.passordOk = passwordOk;
        f.ordre(44, status);
        f.prompt.answer(Button::Yes);
        f.slett(44);
        // The expected text starts with a space because it is an addition to a sentence and not a
        // sentence of its own.
        QCOMPARE(f.ctx.passordTekster,
                 asked ? QStringList{QStringLiteral(" for å slette ordre")} : QStringList{});
        QCOMPARE(f.status(44), expected);
    }

    void centralModeAsksReason_data()
    {
        QTest::addColumn<int>("grunn");
        QTest::addColumn<int>("expected");
        QTest::newRow("reason given") << 3 << 6;
        QTest::newRow("reason cancelled") << -1 << 2;
    }
    void centralModeAsksReason()
    {
        QFETCH(int, grunn);
        QFETCH(int, expected);
        Fixture f;
        // With ulmaro set, the request for a reason takes the place of the yes/no question, so the
        // prompt has to stay empty. A reason of 3 leads to status 6, while -1 leaves the order at
        // 2. The list of order ids also shows that the reason was asked for once and for the right
        // order.
        f.ctx.ulmaro = true;
        f.ctx.grunn = grunn;
        f.ordre(45, 2);
        f.slett(45);
        QCOMPARE(f.ctx.grunnOrdrer, QVector<int>{45});
        QVERIFY(f.prompt.texts().isEmpty());
        QCOMPARE(f.status(45), expected);
    }

    void changedMeanwhile()
    {
        Fixture f;
        f.ordre(46, 2);
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 46));
        // Changes the row behind the dataset's back, after it was read with status 2. The delete
        // has to look at the stored status, find 4 and stop, without removing the appointments
        // first.
        f.dm->dbMain->execScript(QStringLiteral("update ordre set or_status = 4 where or_id = 46;"));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, f.om->tblOrdre->deleteRecord());
        QCOMPARE(f.status(46), 4);
        QCOMPARE(f.rader(46), (QVector<int>{1, 2, 1, 2, 0}));
    }

    void hardDelete_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("betaling");
        QTest::addColumn<QVector<int>>("expected");
        // An order at status 0 is removed for good, with its lines, time, appointments and
        // payment, where higher statuses are only marked with 6.
        QTest::newRow("yes") << true << false << QVector<int>{0, 0, 0, 0, 0};
        QTest::newRow("yes, with a payment") << true << true << QVector<int>{0, 0, 0, 0, 0};
        QTest::newRow("no") << false << true << QVector<int>{1, 2, 1, 2, 1};
    }
    void hardDelete()
    {
        QFETCH(bool, answer);
        QFETCH(bool, betaling);
        QFETCH(QVector<int>, expected);
        Fixture f;
        f.ordre(47, 0, betaling);
        f.prompt.answer(answer ? Button::Yes : Button::No);
        f.slett(47);
        QCOMPARE(f.prompt.texts(),
                 QStringList{QStringLiteral("Vil du slette servicetilbud nr. 47")});
        QCOMPARE(f.rader(47), expected);
        // Order 47 is the only one in the database, so the dataset is empty exactly when the
        // delete went through.
        QCOMPARE(f.om->tblOrdre->isEmpty(), answer);
    }

    void directDelete_data()
    {
        QTest::addColumn<int>("status");
        // The tables to empty are given as a bit mask. The rows cast it to unsigned because Qt
        // Test requires the data, the column and QFETCH to have exactly the same type.
        QTest::addColumn<unsigned>("tables");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("appointments only")
            << 2 << unsigned(mtAvtalebok) << QVector<int>{1, 2, 1, 0, 1};
        QTest::newRow("payments only") << 2 << unsigned(mtBetaling) << QVector<int>{1, 2, 1, 2, 0};
        // At status 3 the request removes nothing but still counts as a success: it returns true
        // and shows no message.
        QTest::newRow("order of status 3 stays")
            << 3 << unsigned(mtOrdre | mtOrdrelinje) << QVector<int>{1, 2, 1, 2, 1};
        // Here the payment stands in the way. The call has to return false with a message, and the
        // lines, which were also asked for, have to be there afterwards.
        QTest::newRow("order with payments stays whole")
            << 2 << unsigned(mtOrdrelinje | mtOrdre) << QVector<int>{1, 2, 1, 2, 1};
    }
    void directDelete()
    {
        QFETCH(int, status);
        QFETCH(unsigned, tables);
        QFETCH(QVector<int>, expected);
        Fixture f;
        f.ordre(48, status, true);
        f.ordre(49, status, true);
        // An untouched order means failure only below status 3. The row "order with payments stays
        // whole" has status 2 and gives true; "order of status 3 stays" expects the same counts
        // but gives false, since leaving such an order alone is no error.
        const bool failed = expected == QVector<int>{1, 2, 1, 2, 1} && status < 3;
        QCOMPARE(f.om->DoDirectDelete(tables, 48), !failed);
        QCOMPARE(f.prompt.texts().isEmpty(), !failed);
        QCOMPARE(f.rader(48), expected);
        // The second order has the same contents, so a delete that forgot to limit itself to order
        // 48 would show up here.
        QCOMPARE(f.rader(49), (QVector<int>{1, 2, 1, 2, 1}));
    }

    // A statement that fails part-way leaves every row of the order in place.
    void directDeleteFailureRollsBack()
    {
        Fixture f;
        f.ordre(50, 0, true);
        // A trigger makes the database itself raise the error in the middle of the call. It sits
        // on avtalebok, one of five tables in the mask, so work on other tables may already have
        // been done and has to be undone.
        f.dm->dbMain->execScript(QStringLiteral(
            "create function test_stopp() returns trigger language plpgsql as $$ begin "
            "raise exception 'Stoppet av testen'; end $$;"
            "create trigger test_stopp before delete on avtalebok "
            "for each row execute function test_stopp();"));
        QVERIFY(!f.om->DoDirectDelete(
            mtBetaling | mtOrdrelinjemekaniker | mtOrdrelinje | mtAvtalebok | mtOrdre, 50));
        // The failure is reported through the prompt and the return value, not thrown; the text
        // from the database has to be part of what the user sees.
        QCOMPARE(f.prompt.texts().size(), 1);
        QVERIFY(f.prompt.texts().constFirst().contains(QStringLiteral("Stoppet av testen")));
        QCOMPARE(f.rader(50), (QVector<int>{1, 2, 1, 2, 1}));
    }

    // ---- storing

    void untouchedInquiryVanishes_data()
    {
        QTest::addColumn<QString>("linje");
        QTest::newRow("no lines") << QString();
        // FAST is the article that in_fast_va_id names in the shop rows. A line with it does not
        // count as something the user entered, so the order is still seen as untouched.
        QTest::newRow("only the fixed article") << QStringLiteral("FAST");
    }
    void untouchedInquiryVanishes()
    {
        QFETCH(QString, linje);
        Fixture f;
        f.ordre(41, 2);
        // Calls the module directly and not nyOrdre(), because a customer on the header would make
        // the order more than an untouched one. Order 41 is there so that the dataset has a stored
        // order to return to.
        f.om->NyOrdre();
        if (!linje.isEmpty())
            f.nyLinje(linje);
        f.prompt.clear();
        QCOMPARE(f.lagre(), QStringLiteral(""));
        QVERIFY(f.prompt.texts().isEmpty());
        QCOMPARE(f.ordrer(), 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje")), 2);
        QVERIFY(!f.om->tblOrdre->isEditing());
        // The last order stored is current again.
        QCOMPARE(f.h("OR_ID").asInteger(), 41);
        QVERIFY(!f.l().updatesPending());
    }

    void missingCustomerStaysInInsert_data()
    {
        QTest::addColumn<QVariant>("kunde");
        QTest::addColumn<bool>("vindu");
        QTest::newRow("no customer, order window in front") << QVariant() << true;
        QTest::newRow("no customer, another window in front") << QVariant() << false;
        // Null, -1 and 0 all have to be treated as no customer.
        QTest::newRow("emptied customer field") << QVariant(-1) << true;
        QTest::newRow("customer 0") << QVariant(0) << false;
    }
    void missingCustomerStaysInInsert()
    {
        QFETCH(QVariant, kunde);
        QFETCH(bool, vindu);
        Fixture f;
        f.lc.vinduAktivt = vindu;
        f.lc.vinduFinnes = true;
        f.lc.kundepanel = true;
        f.nyOrdre();
        f.h("OR_KU_ID").setValue(kunde);
        // The ordinary article keeps the order from being seen as untouched. Without it the store
        // could drop the order in silence, as untouchedInquiryVanishes shows, and never complain
        // about the customer.
        f.nyLinje(QStringLiteral("B2"));
        const int id = f.h("OR_ID").asInteger();
        f.prompt.clear();
        QCOMPARE(f.lagre(), QStringLiteral(""));
        QCOMPARE(f.prompt.texts(), QStringList{mangler(vindu, "kunde mangler")});
        QCOMPARE(f.om->tblOrdre->state(), DatasetState::Insert);
        // The refusal also has to bring the user to the fault: the header is shown once and the
        // customer field gets the focus once.
        QCOMPARE(f.lc.ordrehodeVist, 1);
        QCOMPARE(f.lc.kundefeltFokus, 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordre where or_id = %1").arg(id)), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje")), 0);
        // Nothing the user entered is lost.
        QCOMPARE(f.l().rowCount(), 1);
        QVERIFY(f.l().updatesPending());
    }

    void refusals_data()
    {
        // Picks the branch of the switch in refusals(), so a new row needs a case with the same
        // number there.
        QTest::addColumn<int>("sak");
        QTest::addColumn<QString>("tekst");    // of the refusal; "" silent
        QTest::addColumn<QStringList>("vist"); // what the user saw
        QTest::addColumn<bool>("redigerer");   // the header still being edited
        QTest::newRow("delivery terms missing")
            << 0 << mangler(false, "leveringsbetingelse mangler") << QStringList() << true;
        QTest::newRow("delivery terms negative, order window in front")
            << 1 << mangler(true, "leveringsbetingelse mangler") << QStringList() << true;
        QTest::newRow("payment terms missing")
            << 2 << mangler(false, "betalingsbetingelse mangler") << QStringList() << true;
        QTest::newRow("the own department as customer")
            << 3 << T("Du kan ikke registrere en ordre på samme kundenummer som din egen avdeling!")
            << QStringList() << true;
        QTest::newRow("our reference missing in the order window")
            << 4 << mangler(false, "Vår ref. mangler") << QStringList() << true;
        QTest::newRow("without VAT: answered no")
            << 5 << QString(QLatin1String(""))
            << QStringList{T("Skal denne ordren være uten merverdiavgift ?")} << true;
        QTest::newRow("central credit refused at status 3")
            << 6 << QString(QLatin1String("")) << QStringList() << true;
        // The one row where editing ends. The user's changes are dropped in favour of what the
        // other workstation stored, so there is nothing left to correct.
        QTest::newRow("moved on by another workstation")
            << 7 << QString(QLatin1String("")) << QStringList{kOppdatert} << false;
    }
    void refusals()
    {
        QFETCH(int, sak);
        QFETCH(QString, tekst);
        QFETCH(QStringList, vist);
        QFETCH(bool, redigerer);
        Fixture f;
        // Present in all the rows, also when a new order is being tested, so the two lines counted
        // at the end are always those of order 41.
        f.ordre(41, 2);
        const bool ny = sak == 5;
        if (ny) {
            f.nyOrdre();
            f.nyLinje(QStringLiteral("B2"));
        } else {
            QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
            f.om->tblOrdre->edit();
            // Serves as a marker. ordre() leaves or_kunderef empty, so a single row with a value
            // there would reveal that a refused store had written something.
            f.h("OR_KUNDEREF").setValue(QStringLiteral("Endret"));
        }
        switch (sak) {
        case 0:
            f.h("OR_LB_ID").setValue(QVariant());
            break;
        case 1:
            f.lc.vinduAktivt = true;
            f.h("OR_LB_ID").setValue(-1);
            break;
        case 2:
            f.h("OR_BT_ID").setValue(QVariant());
            break;
        case 3:
            // Customer 100 is the shop's own department in the settings. It has no terms in the
            // shop rows, so they are set after the customer; otherwise missing terms could be what
            // stops the order.
            f.h("OR_KU_ID").setValue(100);
            f.h("OR_LB_ID").setValue(2);
            f.h("OR_BT_ID").setValue(3);
            break;
        case 4:
            // These two flags bring in the demand for a reference. Other tests store an order
            // whose OR_AN_ID was never set, with the flags off, and are not stopped.
            f.lc.vinduFinnes = true;
            f.lc.ansattfelt = true;
            f.h("OR_AN_ID").setValue(QVariant());
            break;
        case 5:
            f.h("OR_MVABEREGNES").setValue(0);
            break;
        case 6:
            // The edit raises the order from 2 to 3, and at 3 a refused credit check stops the
            // store. At status 2 the same refusal is only a warning, which
            // centralCreditWarnsAtStatusTwo covers.
            f.ctx.ulmaro = true;
            f.lc.kredittOk = false;
            f.h("OR_STATUS").setValue(3);
            break;
        case 7:
            // Runs after editing began, so the store meets a row with another status than the one
            // it read.
            f.dm->dbMain->execScript(
                QStringLiteral("update ordre set or_status = 3 where or_id = 41;"));
            break;
        }
        const int id = f.h("OR_ID").asInteger();
        // Empties what the preparation may have caused, so that only texts from the store are
        // compared. The answer is queued after this, not before, so that clearing cannot take it
        // away.
        f.prompt.clear();
        if (sak == 5)
            f.prompt.answer(Button::No);
        QCOMPARE(f.lagre(), tekst);
        QCOMPARE(f.prompt.texts(), vist);
        QCOMPARE(f.om->tblOrdre->isEditing(), redigerer);
        QCOMPARE(f.lc.kredittsjekk,
                 sak == 6 ? QStringList{QStringLiteral("feil: Over grensen")} : QStringList());
        // Nothing reached the database.
        if (ny)
            QCOMPARE(f.count(QStringLiteral("select count(*) from ordre where or_id = %1").arg(id)),
                     0);
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordre where or_kunderef is not null")), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje")), 2);
    }

    // At status 2 the head office's refusal only warns.
    void centralCreditWarnsAtStatusTwo()
    {
        Fixture f;
        f.ordre(41, 2);
        f.ctx.ulmaro = true;
        f.lc.kredittOk = false;
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        f.om->tblOrdre->edit();
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Endret"));
        QVERIFY(f.lagre().isNull());
        // The same reply that gave "feil" at status 3 is recorded as "advarsel" here, and the
        // change is stored all the same.
        QCOMPARE(f.lc.kredittsjekk, QStringList{QStringLiteral("advarsel: Over grensen")});
        QCOMPARE(
            f.scalar(QStringLiteral("select or_kunderef from ordre where or_id = 41")).toString(),
            QStringLiteral("Endret"));
    }

    void completionsByEffect_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lagret");
        QTest::addColumn<bool>("nummer");
        // Status 0 is not kept: storing turns it into 1, a quote without an order number. Only the
        // row that starts at 2 gets a number.
        QTest::newRow("a service quote is stored as a quote") << 0 << 1 << false;
        QTest::newRow("a quote has no order number") << 1 << 1 << false;
        QTest::newRow("an order gets its number") << 2 << 2 << true;
    }
    void completionsByEffect()
    {
        QFETCH(int, status);
        QFETCH(int, lagret);
        QFETCH(bool, nummer);
        Fixture f;
        f.nyOrdre(status);
        // Differs from the 25 in the settings, so storing has to correct the rate and tell the
        // user. Sums worked out with the old rate would give 40 in VAT and not 50.
        f.h("OR_MVASATS").setValue(20.0);
        // What the customer's rules filled in is taken away, so that storing fills it.
        f.h("OR_KU_KG_ID").setValue(QVariant());
        f.h("OR_BILEIER_ID").setValue(QVariant());
        f.h("OR_RA_ID").setValue(QVariant());
        // Makes sure the fields really are empty before the store; otherwise the values found
        // afterwards would prove nothing about it.
        QVERIFY(f.h("OR_KU_KG_ID").isNull());
        QVERIFY(f.h("OR_KMSTAND").isNull());
        QVERIFY(f.h("OR_BILEIER_ID").isNull());
        QVERIFY(f.h("OR_RA_ID").isNull());
        f.nyLinje(QStringLiteral("B2"), 2);
        const int id = f.h("OR_ID").asInteger();
        f.prompt.clear();
        QVERIFY(f.lagre().isNull());
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Denne ordren er registrert med 20,00% mva sats. Den vil nå bli "
                               "oppdatert til 25,00% mva sats!")});
        // Joins the columns with ||, which gives null if a single part is null, so one comparison
        // also proves that each field was filled. For the order row the text is
        // "25;4;0;2;500;3;200;50;250;true": rate, group 4 from customer 500, mileage 0, status,
        // owner equal to the customer, or_ra_id, the three sums and whether a number exists.
        const QString rad = QStringLiteral(
            "select or_mvasats || ';' || or_ku_kg_id || ';' || or_kmstand || ';' || or_status "
            "|| ';' || or_bileier_id || ';' || or_ra_id || ';' || or_sum_eks_mva || ';' || "
            "or_sum_mva || ';' || or_sum_inkl_mva || ';' || (or_ordrenummer is not null) from "
            "ordre where or_id = %1");
        QCOMPARE(f.scalar(rad.arg(id)).toString(),
                 QStringLiteral("25;4;0;%1;500;3;200;50;250;%2")
                     .arg(lagret)
                     .arg(nummer ? QStringLiteral("true") : QStringLiteral("false")));
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1").arg(id)),
            1);
        QVERIFY(!f.om->tblOrdre->isEditing());
        QVERIFY(!f.l().updatesPending());
        // A successful store also updates what the windows remember: the list of recent orders,
        // the last customer and owner, the last work order and the status text.
        QCOMPARE(f.lc.siste, QStringList{QString::number(id)});
        QCOMPARE(f.lc.sisteKu, 500);
        QCOMPARE(f.lc.sisteEier, 500);
        QCOMPARE(f.om->LastWorkOrder, id);
        QCOMPARE(f.lc.statustekst,
                 QStringLiteral("Ordre nr.: ") + f.h("OR_ORDRENUMMER").asString());
    }

    void lineFailureStoresNothing_data()
    {
        QTest::addColumn<bool>("ny");
        QTest::newRow("a new order") << true;
        QTest::newRow("a stored order changed") << false;
    }
    void lineFailureStoresNothing()
    {
        QFETCH(bool, ny);
        Fixture f;
        f.ordre(41, 2);
        // Created after order 41, whose own lines would otherwise be stopped too. The trigger
        // fires on insert, so the header can be written and the failure comes at the new line; the
        // header then has to be taken back with it.
        f.dm->dbMain->execScript(QStringLiteral(
            "create function test_stopp() returns trigger language plpgsql as $$ begin "
            "raise exception 'Linjen ble stoppet'; end $$;"
            "create trigger test_stopp before insert on ordrelinje "
            "for each row execute function test_stopp();"));
        if (ny) {
            f.nyOrdre(2);
        } else {
            QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
            f.om->tblOrdre->edit();
        }
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Endret"));
        f.nyLinje(QStringLiteral("B2"));
        const int id = f.h("OR_ID").asInteger();
        // One line for the new order, three for order 41: its own two and the new one. The number
        // has to be the same after the failure and again in the table after the second attempt.
        const int linjer = f.l().rowCount();
        f.prompt.clear();
        // A failing line is told through the prompt and ends in a silent abort, unlike a failing
        // header, whose message comes with the exception.
        QCOMPARE(f.lagre(), QStringLiteral(""));
        QCOMPARE(f.prompt.texts().size(), 1);
        QVERIFY(f.prompt.texts().constFirst().contains(QStringLiteral("Linjen ble stoppet")));
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordre where or_id = %1").arg(id)),
                 ny ? 0 : 1);
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordre where or_kunderef is not null")), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje")), 2);
        // The header is back in edit with what was typed, the lines keep their changes.
        QVERIFY(f.om->tblOrdre->isEditing());
        QCOMPARE(f.h("OR_KUNDEREF").asString(), QStringLiteral("Endret"));
        QCOMPARE(f.l().rowCount(), linjer);
        QVERIFY(f.l().updatesPending());

        // Once the fault is gone the same order is stored whole.
        f.dm->dbMain->execScript(QStringLiteral("drop trigger test_stopp on ordrelinje;"));
        f.prompt.clear();
        QVERIFY(f.lagre().isNull());
        QCOMPARE(f.scalar(QStringLiteral("select or_kunderef from ordre where or_id = %1").arg(id))
                     .toString(),
                 QStringLiteral("Endret"));
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1").arg(id)),
            linjer);
    }

    // A header the database refuses takes no lines with it and is not lost.
    void headerFailureStoresNoLines()
    {
        Fixture f;
        f.dm->dbMain->execScript(QStringLiteral(
            "create function test_stopp() returns trigger language plpgsql as $$ begin "
            "raise exception 'Ordren ble stoppet'; end $$;"
            "create trigger test_stopp before insert on ordre "
            "for each row execute function test_stopp();"));
        f.nyOrdre(2);
        f.nyLinje(QStringLiteral("B2"));
        // The text comes back from lagre() itself, so the error was thrown with its message and
        // not shown and then silenced.
        const QString feil = f.lagre();
        QVERIFY2(feil.contains(QStringLiteral("Ordren ble stoppet")), qPrintable(feil));
        QCOMPARE(f.ordrer(), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje")), 0);
        QVERIFY(f.om->tblOrdre->isEditing());
        QVERIFY(f.l().updatesPending());
        // Cancelling drops the order and its lines for good.
        f.om->tblOrdre->cancel();
        QVERIFY(!f.om->tblOrdre->updatesPending());
        QVERIFY(!f.l().updatesPending());
        QCOMPARE(f.l().rowCount(), 0);
    }

    void localCreditLimit_data()
    {
        QTest::addColumn<double>("grense");
        QTest::addColumn<double>("betalt");
        QTest::addColumn<bool>("purret");
        QTest::addColumn<int>("melding"); // 0 none, 1 over the limit, 2 dunned items
        // Order 60 leaves 900 outstanding. With a limit of 1000 the message appears when the order
        // being stored adds more than 100. In the next row 900 has been paid, so only the order
        // itself counts against the same limit.
        QTest::newRow("a customer who never paid") << 1000.0 << 0.0 << false << 1;
        QTest::newRow("paid down") << 1000.0 << 900.0 << false << 0;
        QTest::newRow("within the limit") << 5000.0 << 0.0 << false << 0;
        // Well below the limit, but order 60 has been dunned, which gives a message of its own
        // with an offer to list the open items.
        QTest::newRow("within the limit, dunned items") << 5000.0 << 0.0 << true << 2;
    }
    void localCreditLimit()
    {
        QFETCH(double, grense);
        QFETCH(double, betalt);
        QFETCH(bool, purret);
        QFETCH(int, melding);
        Fixture f;
        f.ordre(41, 2);
        f.dm->dbMain->exec(
            QStringLiteral("update kunde set ku_kredittgrense = :g where ku_id = 500"),
            {{QStringLiteral("g"), grense}});
        f.dm->dbMain->execScript(
            QStringLiteral(
                "update innstill set in_sjekk_kreditt = 1;"
                "insert into ordre (or_id, or_ordrenummer, or_fakturanr, or_ku_id, or_bt_id, "
                "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_sum_inkl_mva, "
                "or_sum_oreavr, or_purredato) values (60, 1060, 9001, 500, 3, 2, 100, "
                "localtimestamp, 4, 25, 900, 0, %1);")
                .arg(purret ? QStringLiteral("localtimestamp - interval '2 days'")
                            : QStringLiteral("null")));
        // Zero means no payment row at all and not a row with amount 0, as the first case is a
        // customer who never paid.
        if (betalt > 0)
            f.dm->dbMain->exec(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, "
                                             "be_dato) values (60, 1, :b, localtimestamp)"),
                              {{QStringLiteral("b"), betalt}});
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        f.om->tblOrdre->edit();
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Endret"));
        f.prompt.clear();
        f.prompt.answer(Button::Yes);
        QVERIFY(f.lagre().isNull());
        // Read from the module after the store and not written out, so the expected message
        // follows the total the order really has.
        const double denne = f.om->Totals().SUM_INKL_MVA;
        QVERIFY(denne > 0);
        QLocale l;
        // Amounts in the messages have no thousands separator: 1000 is written 1000,00. The
        // decimal comma comes from the locale set in initTestCase.
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        const QString ute = l.toString(900 - betalt + denne, 'f', 2);
        QStringList vist;
        if (melding == 1)
            vist << T("Kunden overskrider sin kredittgrense! Kredittgrensen er: %1, og samlet "
                      "utesående inkl. denne ordren er: %2")
                        .arg(l.toString(grense, 'f', 2), ute);
        if (melding == 2)
            vist << T("Kunden har ubetalte poster som er purret på tilsammen kr.: 900,00, og "
                      "samlet utesående saldo inkl. denne ordren er kr.: %1! Vil du se detaljert "
                      "liste over åpne poster?")
                        .arg(ute);
        QCOMPARE(f.prompt.texts(), vist);
        // Answering yes to the dunning question has to open the list for customer 500. A value of
        // -1 means that no list was opened.
        QCOMPARE(f.lc.apnePoster, melding == 2 ? 500 : -1);
    }

    void inspectionExclusion_data()
    {
        QTest::addColumn<bool>("fjern");
        QTest::addColumn<int>("iListen");
        QTest::addColumn<QString>("merke");
        QTest::newRow("taken off the list") << true << 0 << QString();
        QTest::newRow("kept on the list, not asked again") << false << 1 << "EKSKLUDERT";
    }
    void inspectionExclusion()
    {
        QFETCH(bool, fjern);
        QFETCH(int, iListen);
        QFETCH(QString, merke);
        Fixture f;
        f.ordre(41, 2);
        // The order has the registration number in small letters and the list has it in capitals,
        // so the match has to ignore case.
        f.dm->dbMain->execScript(
            QStringLiteral("update ordre set or_bilregnr = 'ab12345' where or_id = 41;"
                           "insert into ekskluderpkkregnr (epr_regnr) values ('AB12345');"));
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        f.om->tblOrdre->edit();
        f.prompt.answer(fjern ? Button::Yes : Button::No);
        QVERIFY(f.lagre().isNull());
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Regnummeret i denne ordren ligger i din liste over ekskluderte "
                               "regnr ved innkalling til PKK! Vil du at regnummeret skal fjernes "
                               "fra denne listen?")});
        // Yes removes the number from the list and leaves the order unmarked. No keeps the number
        // and writes EKSKLUDERT on the order, and that mark is what keeps the next store from
        // asking again.
        QCOMPARE(f.count(QStringLiteral("select count(*) from ekskluderpkkregnr")), iListen);
        QCOMPARE(f.scalar(QStringLiteral("select or_tovriksystemid from ordre where or_id = 41"))
                     .toString(),
                 merke);
        // The next store neither asks again nor writes the mark away.
        f.prompt.clear();
        f.om->tblOrdre->edit();
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Igjen"));
        QVERIFY(f.lagre().isNull());
        QVERIFY(f.prompt.texts().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select or_tovriksystemid from ordre where or_id = 41"))
                     .toString(),
                 merke);
    }

    void invoiceRecipientAskedOncePerPair_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::addColumn<int>("kunde");
        QTest::newRow("the customer pays") << true << 500;
        QTest::newRow("the vehicle owner pays") << false << 501;
    }
    void invoiceRecipientAskedOncePerPair()
    {
        QFETCH(bool, ja);
        QFETCH(int, kunde);
        Fixture f;
        f.lc.kundepanel = true;
        f.ordre(41, 2);
        // ordre() makes customer 500 the owner as well. The question needs two different parties,
        // so the owner becomes 501; answering no then has to change the customer to 501.
        f.dm->dbMain->execScript(
            QStringLiteral("update ordre set or_bileier_id = 501 where or_id = 41;"));
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        f.om->tblOrdre->edit();
        f.prompt.answer(ja ? Button::Yes : Button::No);
        QVERIFY(f.lagre().isNull());
        // A change of customer may ask about the lines' prices after this.
        QCOMPARE(f.prompt.texts().value(0),
                 QStringLiteral("Vil du benytte Ola Nordmann som fakturamottaker?"));
        QCOMPARE(f.count(QStringLiteral("select or_ku_id from ordre where or_id = 41")), kunde);
        QCOMPARE(f.lc.sisteKu, kunde);
        QCOMPARE(f.lc.sisteEier, 501);
        if (!ja)
            return; // the change of customer has rules of its own
        f.prompt.clear();
        f.om->tblOrdre->edit();
        QVERIFY(f.lagre().isNull());
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void recentOrdersKeepTwenty()
    {
        Fixture f;
        f.ordre(41, 2);
        // Fills the list with 1 to 20. Storing order 41 must push out the oldest, 1, so that the
        // list runs from 2 to 41 and still has twenty entries. Storing the same order again must
        // not add it twice.
        for (int i = 1; i <= 20; ++i)
            f.lc.siste << QString::number(i);
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        f.om->tblOrdre->edit();
        QVERIFY(f.lagre().isNull());
        QCOMPARE(f.lc.siste.size(), 20);
        QCOMPARE(f.lc.siste.constFirst(), QStringLiteral("2"));
        QCOMPARE(f.lc.siste.constLast(), QStringLiteral("41"));
        f.om->tblOrdre->edit();
        QVERIFY(f.lagre().isNull());
        QCOMPARE(f.lc.siste.size(), 20);
        QCOMPARE(f.lc.siste.count(QStringLiteral("41")), 1);
    }

    void chosenLinesMoveToTheNewOrder()
    {
        Fixture f;
        f.ordre(41, 2);
        f.lc.valgte = QStringList{QStringLiteral("411")};
        f.nyOrdre(2);
        f.nyLinje(QStringLiteral("B2"));
        const int id = f.h("OR_ID").asInteger();
        QVERIFY(f.lagre().isNull());
        QVERIFY(f.lc.valgte.isEmpty());
        QCOMPARE(f.count(QStringLiteral("select ol_or_id from ordrelinje where ol_id = 411")), id);
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1").arg(id)),
            2);
        // The move happens outside the line dataset's own changes, so the dataset has to be read
        // again, still on the new order, to show both lines.
        QCOMPARE(f.h("OR_ID").asInteger(), id);
        QCOMPARE(f.l().rowCount(), 2);
    }

    // A move that fails is told and forgotten; the order itself stays stored.
    void chosenLinesMoveFailure()
    {
        Fixture f;
        f.ordre(41, 2);
        f.dm->dbMain->execScript(QStringLiteral(
            "create function test_stopp() returns trigger language plpgsql as $$ begin "
            "raise exception 'Flytting stoppet'; end $$;"
            "create trigger test_stopp before update on ordrelinje "
            "for each row execute function test_stopp();"));
        f.lc.valgte = QStringList{QStringLiteral("411")};
        f.nyOrdre(2);
        f.nyLinje(QStringLiteral("B2"));
        const int id = f.h("OR_ID").asInteger();
        f.prompt.clear();
        // The store counts as successful even though the move failed. The marked lines are
        // forgotten all the same, so the next store does not try to move them again.
        QVERIFY(f.lagre().isNull());
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Overføring av ordrelinjer feilet! Prøv igjen, og pass på at "
                               "linjer er markert, og at ny ordre er valgt mned kunde og "
                               "lagret.")});
        QVERIFY(f.lc.valgte.isEmpty());
        QCOMPARE(f.count(QStringLiteral("select ol_or_id from ordrelinje where ol_id = 411")), 41);
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1").arg(id)),
            1);
        QCOMPARE(f.lc.siste, QStringList{QString::number(id)});
    }

    void reservationFromFreeText_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<int>("nr");
        QTest::newRow("plain") << "Dekkskift reservasjon 123 og lokasjon B4" << 123;
        // The digits between the two words are joined and the rest is dropped, so "nr. 4-5" gives
        // 45. The result is 0 when "og lokasjon" is missing, when it comes before "reservasjon",
        // or when there are no digits between them.
        QTest::newRow("digits only are kept") << "reservasjon nr. 4-5 og lokasjon 7" << 45;
        QTest::newRow("no location") << "reservasjon 12" << 0;
        QTest::newRow("location first") << "og lokasjon 3, reservasjon 9" << 0;
        QTest::newRow("no digits") << "reservasjon og lokasjon" << 0;
    }
    void reservationFromFreeText()
    {
        QFETCH(QString, tekst);
        QFETCH(int, nr);
        // A static function on the text alone, so this test needs neither a Fixture nor a
        // database.
        QCOMPARE(TOrdreDataModule::ReservasjonsnrFraFritekst(tekst), nr);
    }

    // An online tyre-hotel booking learns the number of the order made for it.
    void tyreHotelBookingGetsTheOrderNumber()
    {
        Fixture f;
        f.ordre(41, 2);
        // The booking is found through both fields: the mark ONLINE and the number 77 taken from
        // the free text, as in reservationFromFreeText.
        f.dm->dbMain->execScript(QStringLiteral(
            "update ordre set or_tovriksystemid = 'ONLINE', or_fritekst = 'Hjulskift "
            "reservasjon 77 og lokasjon A1' where or_id = 41;"));
        // The booking alone: its agreement and location do not matter here.
        f.dm->dbMain->execScript(QStringLiteral(
            "alter table dekkhotellreservasjon disable trigger all;"
            "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, "
            "dhr_av_ku_id) values (77, 1, localtimestamp, 'X', 100);"
            "alter table dekkhotellreservasjon enable trigger all;"));
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        f.om->tblOrdre->edit();
        QVERIFY(f.lagre().isNull());
        // The booking gets the order number, 1041, and not the order's id, 41.
        QCOMPARE(f.count(QStringLiteral("select dhr_or_ordrenr from dekkhotellreservasjon where "
                                        "dhr_id = 77")),
                 1041);
    }

    // ---- datasets that other windows bind to

    void roadsideStatusText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("new") << 0 << "Ny registrering.";
        QTest::newRow("registered") << 1 << "Registrert / ikke sendt inn.";
        QTest::newRow("sent") << 2 << T("Sendt inn, og låst for redigering her.");
        // Stands for a status without a text of its own, which has to give an empty string.
        QTest::newRow("other") << 5 << "";
    }
    void roadsideStatusText()
    {
        QFETCH(int, status);
        QFETCH(QString, tekst);
        Fixture f;
        f.ordre(41, 2);
        f.dm->dbMain->exec(
            QStringLiteral("insert into falck (falck_or_id, falck_dato_opprettet, falck_status, "
                           "falck_partner, falck_orgid, falck_firstname) values (41, "
                           "localtimestamp, :s, 'SjekkPunkt', 1, 'Ola')"),
            {{QStringLiteral("s"), status}});
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 41));
        Query &q = *f.om->qryFalck;
        // Opened again after the order is located, so that the query reads the row for the current
        // order and works out StatusTekst from it.
        q.close();
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("StatusTekst")).asString(), tekst);
    }

    void discountSources_data()
    {
        QTest::addColumn<QString>("rader");
        QTest::addColumn<QString>(
            "verdier"); // KundePris;KundeGruppePris;GruppeKundeRabatt;VarePris;RabattProsent
        QTest::newRow("none but the article's price") << QString() << ";;;100;";
        // A price for the customer hides the price for the group: with both 80 and 90 present the
        // second value is empty. The other sources are independent and all show. These inserts
        // name no columns, so they depend on the column order of the tables.
        QTest::newRow("every source") << "insert into varepris_kunde values ('B2', 500, 80);"
                                         "insert into varepris_kundegruppe values ('B2', 4, 90);"
                                         "insert into kunderabatt_varegruppe values (500, 5, 12);"
                                         "insert into rabattmatrise values (4, 5, 7);"
                                      << "80;;12;100;7";
        QTest::newRow("the group's price")
            << "insert into varepris_kundegruppe values ('B2', 4, 90);"
            << ";90;;100;";
    }
    void discountSources()
    {
        QFETCH(QString, rader);
        QFETCH(QString, verdier);
        Fixture f;
        if (!rader.isEmpty())
            f.dm->dbMain->execScript(rader);
        f.om->LocateOrder(QStringLiteral("OR_ID"), -1); // connects the datasets
        Query &q = *f.om->qryDiscount;
        // In small letters although the article is stored as B2, so the query has to match
        // regardless of case. The customer's group is not a parameter; the query has to find group
        // 4 through customer 500.
        q.setParam(QStringLiteral("va_id"), QStringLiteral("b2"));
        q.setParam(QStringLiteral("ku_id"), 500);
        q.setParam(QStringLiteral("vg_id"), 5);
        q.open();
        QStringList got;
        for (const char *n :
             {"KundePris", "KundeGruppePris", "GruppeKundeRabatt", "VarePris", "RabattProsent"})
            got << q.fieldByName(QString::fromLatin1(n)).asString();
        // A source without a value gives an empty text between the semicolons, so the position in
        // the string tells which source answered.
        QCOMPARE(got.join(QLatin1Char(';')), verdier);
    }
};

// Makes the main function that runs the class. As the class with Q_OBJECT is declared in a source
// file and not in a header, the moc output has to be included after it.
QTEST_MAIN(tst_OrdreLagring)
#include "tst_ordrelagring.moc"
