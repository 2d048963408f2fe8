/*
 * Drives the main data module's settings row and lookup datasets against a test database and
 * checks what each action leaves behind. A test builds a Fixture, opens one of the module's
 * datasets and appends, edits, posts or deletes through it, which sets off the module's own
 * handlers. The outcome is then read in three places: the dataset's state and fields, the tables
 * by direct SQL, and the calls and messages caught by FakeView and ScriptedPrompt. The Fixture
 * also points the global Maindatamodule at its own module and clears it again, so only one may be
 * alive at a time.
 */
#include "platform/data/query.h"
#include "foundation/Maindatamodule.h"
#include "foundation/MaindatamoduleSettings.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// The main window's side of the rules, as a test sees it.
struct FakeView : TMaindatamoduleView
{
    // The defaults describe a local shop with nobody signed in and no settings form open. A test
    // changes a field before the action that reads it, since the getters return the current value.
    bool central = false;
    int maks = 100000;
    QString employee;
    // A log of the notifications in the order they arrived. Tests compare the whole list, so an
    // extra, missing or reordered call fails; InnstillPosted with "DIV" is logged as "posted:DIV".
    QStringList calls;
    bool formOpen = false;
    bool UlmaroStyrt() const override { return central; }
    int MaksDagerKreditt() const override { return maks; }
    void SetMaksDagerKreditt(int days) override { maks = days; }
    QString LoginAnNavn() const override { return employee; }
    void InnstillPosted(const QString &divVaId) override { calls << "posted:" + divVaId; }
    bool SettingsFormOpen() const override { return formOpen; }
    void TakeImagePathFromSettingsForm() override { calls << QStringLiteral("imagepath"); }
    void DoSaveAllTables() override { calls << QStringLiteral("saveall"); }
};

} // namespace

// The settings row and the lookup datasets of the main data module, with their rules.
class tst_SettingsLookups : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // One test's database, module, view and prompt. Members are built from top to bottom and
    // destroyed in reverse, so db exists before dm connects to it and outlives dm.
    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        FakeView view;
        // Stands in for the user. An answer is queued before the action that asks for it, and the
        // texts shown are collected for checking afterwards.
        testsupport::ScriptedPrompt prompt;
        // Server and database name must be in place before dbMain opens, because they say where it
        // connects. The view is attached before a test opens its first dataset, so handlers that
        // consult it find it.
        Fixture()
        {
            dm.sServer = testsupport::TestDatabase::socketDir();
            dm.sDatabase = db.name();
            dm.dbMain->open();
            dm.View = &view;
            Maindatamodule = &dm;
        }
        // The module dies with the fixture, so the global must not go on pointing at it.
        ~Fixture() { Maindatamodule = nullptr; }
        platform::Connection &sql() { return db.connection(); }
        // Reads through the test database's connection instead of the module's dataset, so the
        // result shows what reached the table and not just what the dataset holds in memory.
        QVariant scalar(const QString &s, const QVariantMap &p = {}) { return sql().scalar(s, p); }
        void exec(const QString &s, const QVariantMap &p = {}) { sql().exec(s, p); }
        // Finds a dataset of the module by object name, so that data rows can name theirs as text.
        // A child lookup is tried first, then a fixed list of members; a dataset found by neither
        // has to be added to that list.
        platform::Dataset &dataset(const QString &name)
        {
            auto *ds = dm.findChild<platform::Dataset *>(name);
            if (!ds) {
                // The casts give the braced list one element type. Without them the loop could not
                // deduce a type from a mix of table and query pointers.
                for (platform::Dataset *d :
                     {static_cast<platform::Dataset *>(dm.tblBetalingsbetingelse),
                      static_cast<platform::Dataset *>(dm.tblLeveringsbetingelse),
                      static_cast<platform::Dataset *>(dm.tblBetalingsform),
                      static_cast<platform::Dataset *>(dm.tblKundegruppe),
                      static_cast<platform::Dataset *>(dm.tblProsjekt),
                      static_cast<platform::Dataset *>(dm.tblObjekt),
                      static_cast<platform::Dataset *>(dm.tblDokument),
                      static_cast<platform::Dataset *>(dm.tblRegnskapsavdeling),
                      static_cast<platform::Dataset *>(dm.qryServicer),
                      static_cast<platform::Dataset *>(dm.qryAvdeling),
                      static_cast<platform::Dataset *>(dm.tblAnsatt),
                      static_cast<platform::Dataset *>(dm.qryMonteringsvare)})
                    if (d->objectName() == name)
                        ds = d;
            }
            // The function returns a reference, so an unknown name has to end in an exception;
            // there is no null to hand back.
            if (!ds)
                throw platform::Error(QStringLiteral("no dataset ") + name);
            return *ds;
        }
        // Inserts a customer with just an id and a name and returns the same id.
        int customer(int id, const QString &name)
        {
            exec(QStringLiteral("insert into kunde (ku_id, ku_navn) values (:id, :n)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
            return id;
        }
        // The customer goes in first because the department row carries its id. The one number
        // serves as customer id and department number alike: department(7101) gives customer
        // "Lager 7101" and a row with av_ku_id = av_id = 7101.
        void department(int kuId, bool active = true)
        {
            customer(kuId, QStringLiteral("Lager %1").arg(kuId));
            exec(QStringLiteral(
                     "insert into avdeling (av_ku_id, av_id, av_aktiv) values (:k, :k, :a)"),
                 {{QStringLiteral("k"), kuId}, {QStringLiteral("a"), active ? 1 : 0}});
        }
        void article(const QString &id, const QString &name)
        {
            exec(QStringLiteral("insert into vare (va_id, va_navn) values (:id, :n)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
        }
        // The employee is inserted as a mechanic who has not left (an_mekaniker 1, an_sluttet 0).
        // Being plain SQL, this bypasses the module's handlers, so no working hours are created
        // along with it.
        void employee(int id, const QString &name)
        {
            exec(QStringLiteral("insert into ansatt (an_id, an_navn, an_sluttet, an_mekaniker) "
                                "values (:id, :n, 0, 1)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
        }
        // Inserts only when the table is empty, so it can be called whatever the database starts
        // with and never adds a second settings row.
        void ensureSettingsRow()
        {
            if (scalar(QStringLiteral("select count(*) from innstill")).toInt() == 0)
                exec(
                    QStringLiteral("insert into innstill (in_id, in_navn) values (1, 'Verksted')"));
        }
    };

private Q_SLOTS:
    // Qt Test runs this once before the first test. The environment is held by the test object, so
    // it stays up for all of the fixtures that follow.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // ---- settings row

    // Every dataset's statement runs against the schema, in the start-up's order first.
    void everyDatasetOpens()
    {
        Fixture f;
        f.ensureSettingsRow();
        // The sequence matters: a dataset that depends on one opened earlier is met here in the
        // same order as at start-up. The names are looked up as object names, so renaming a
        // dataset breaks this list too.
        const QStringList startup{"tblBetalingsbetingelse",
                                  "qryBetalingsbetingelse",
                                  "tblInnstill",
                                  "tblLeveringsbetingelse",
                                  "tblPoststed",
                                  "tblDokument",
                                  "tblDokumentKategori",
                                  "tblProsjekt",
                                  "tblObjekt",
                                  "tblKunde",
                                  "tblMekaniker",
                                  "tblRegnskapsavdeling",
                                  "tblAutodataLev",
                                  "tblLeverandor",
                                  "tblBeskjeder",
                                  "tblSalgskonto",
                                  "tblAnsatt",
                                  "qryAvdeling",
                                  "qryAvtalefarger",
                                  "qryAnsatt",
                                  "qryAnsattAlle",
                                  "qryArbeidstid",
                                  "qryServicer",
                                  "qryServicePunkter",
                                  "qryLinker",
                                  "qryKortutstder"};
        for (const QString &name : startup) {
            // Returns null when no child has the name, which the next check reports with the name
            // in the message.
            auto *ds = f.dm.findChild<platform::Dataset *>(name);
            QVERIFY2(ds, qPrintable(name));
            // The exception is turned into a test failure so that the report names the dataset
            // whose statement was rejected, along with the database's message.
            try {
                ds->open();
            } catch (const platform::Error &e) {
                QFAIL(qPrintable(name + ": " + e.message()));
            }
            QVERIFY2(ds->isActive(), qPrintable(name));
        }
        // Picks up the datasets outside the start-up list. Those already open are opened again,
        // which must do no harm.
        const auto all = f.dm.findChildren<platform::Dataset *>();
        // A lower bound guards the loop below: if the datasets were no longer children of the
        // module, the loop would run over nothing and pass.
        QVERIFY(all.size() >= 48);
        for (platform::Dataset *ds : all) {
            if (ds->objectName().startsWith(QLatin1String("qryGeneral")))
                continue; // the scratch queries have no statement of their own
            // The cast gives null for a dataset that is not a Query, so tables go straight on to
            // being opened. Only queries bound to the dbUlmaro connection are passed over.
            if (auto *q = qobject_cast<platform::Query *>(ds);
                q && q->connection() == f.dm.dbUlmaro.get())
                continue; // the head office's datasets need its connection
            try {
                ds->open();
            } catch (const platform::Error &e) {
                QFAIL(qPrintable(ds->objectName() + ": " + e.message()));
            }
        }
        // The appointment-colour filter starts with "Alle".
        f.dm.qryAvtalefarger->first();
        // The "Alle" entry has colour code -1 and has to be the first row.
        QCOMPARE(f.dm.qryAvtalefarger->fieldByName(QStringLiteral("Fargekode")).asInteger(), -1);
        // The mechanics are those still working.
        f.employee(601, QStringLiteral("Sluttet"));
        // Employee 601 was inserted as a mechanic, so the leaving mark is the only thing that can
        // keep him out of tblMekaniker. That dataset is already open and the change was made by
        // SQL, hence the refresh before looking.
        f.exec(QStringLiteral("update ansatt set an_sluttet = 1 where an_id = 601"));
        f.dm.tblMekaniker->refresh();
        QVERIFY(!f.dm.tblMekaniker->locate(QStringLiteral("AN_ID"), 601));
    }

    // LI_ID is never set by the test. It has to be filled by the time post returns, and with the
    // stored row's real id, since the name is then looked up by that id.
    void newLinksTakeTheirIdFromTheTable()
    {
        Fixture f;
        auto &q = *f.dm.qryLinker;
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("LI_URL"))
            .setValue(QStringLiteral("https://example.invalid/"));
        q.fieldByName(QStringLiteral("LI_FRIENDLYNAME")).setValue(QStringLiteral("Eksempel"));
        q.post();
        const QVariant id = q.fieldByName(QStringLiteral("LI_ID")).value();
        QVERIFY(!id.isNull());
        QCOMPARE(
            f.scalar(QStringLiteral("select li_friendlyname::text from link where li_id = :id"),
                     {{QStringLiteral("id"), id}})
                .toString(),
            QStringLiteral("Eksempel"));
    }

    // Covers three kinds of supplier. 81 is tied to autodata row 5001 and comes out with both
    // idents; 82 and 83 have no such row and still appear, with the idents empty; 84 is tied to
    // row 5002, whose customer ident is empty, and is left out.
    void integratedSuppliers()
    {
        Fixture f;
        f.exec(QStringLiteral(
            "insert into leverandor (le_id, le_navn) values (81, 'Romnes Bildeler'), "
            "(82, 'GS Bildeler Drammen'), (83, 'Hellanor AS'), (84, 'Andre AS')"));
        // adl_molvex_le_id is the link back to le_id in leverandor: 5001 belongs to supplier 81
        // and 5002 to 84.
        f.exec(QStringLiteral(
            "insert into autodata_leverandor (adl_le_id, adl_navn, adl_autodata_ku_id, "
            "adl_molvex_le_id) values (5001, 'Romnes', 'R-77', 81), (5002, 'Tom', '', 84)"));
        auto &q = *f.dm.qryIntegratedSupplyers;
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(q.fieldByName(QStringLiteral("LevNavn")).asString(),
                             q.fieldByName(QStringLiteral("LevId")).asString(),
                             q.fieldByName(QStringLiteral("GrossistID")).asString(),
                             q.fieldByName(QStringLiteral("AutodataIdent")).asString());
        // Sorting the collected rows keeps the query's own row order out of the comparison. The
        // names are expected in upper case although they were inserted in mixed case.
        rows.sort();
        QCOMPARE(rows, (QStringList{"GS BILDELER DRAMMEN|82||", "HELLANOR AS|83||",
                                    "ROMNES BILDELER|81|5001|R-77"}));
    }

    // The settings table is meant to hold one row, so an append is turned into an edit of that
    // row.
    void appendingToTheSettingsRowEditsTheExistingOne()
    {
        Fixture f;
        f.ensureSettingsRow();
        auto &t = *f.dm.tblInnstill;
        t.open();
        // The append ends in a SilentAbort, yet the dataset is left in Edit on the existing row.
        // Callers can therefore catch the abort and carry on setting fields; the post then updates
        // instead of inserting.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, t.append());
        QCOMPARE(t.state(), platform::DatasetState::Edit);
        t.fieldByName(QStringLiteral("IN_NAVN")).setValue(QStringLiteral("Dekk og Deler AS"));
        t.post();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select in_navn::text from innstill")).toString(),
                 QStringLiteral("Dekk og Deler AS"));

        // Deleting is refused without a word.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, t.deleteRecord());
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
        QVERIFY(f.prompt.shown().isEmpty());
    }

    // The dataset is opened while the table is empty and the row is inserted behind its back. The
    // append must therefore look in the table itself, because the rows already loaded would
    // wrongly say that there is none.
    void aRowMadeElsewhereIsEditedNotDoubled()
    {
        Fixture f;
        f.exec(QStringLiteral("delete from innstill"));
        auto &t = *f.dm.tblInnstill;
        t.open();
        QVERIFY(t.isEmpty());
        f.ensureSettingsRow(); // another workstation
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, t.append());
        QCOMPARE(t.state(), platform::DatasetState::Edit);
        // Nothing was changed, so this shows that an untouched edit can be posted without adding a
        // row.
        t.post();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
    }

    // The one case where the append goes through as an ordinary insert: no row in the dataset and
    // none in the table.
    void anEmptySettingsTableGetsItsRow()
    {
        Fixture f;
        f.exec(QStringLiteral("delete from innstill"));
        auto &t = *f.dm.tblInnstill;
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("IN_NAVN")).setValue(QStringLiteral("Ditt firmanavn"));
        t.post();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
    }

    // The order within "calls" is part of the rule. With the settings form open, the image path is
    // fetched from it before the post is announced, and all tables are saved last. A changed
    // transfer setting alters no calls; its effect is on the stored date.
    void postingTheSettingsRow_data()
    {
        QTest::addColumn<bool>("ftpChanged");
        QTest::addColumn<bool>("formOpen");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("plain") << false << false << QStringList{"posted:DIV"};
        QTest::newRow("marketing transfer changed") << true << false << QStringList{"posted:DIV"};
        QTest::newRow("settings form open")
            << false << true << QStringList{"imagepath", "posted:DIV", "saveall"};
    }
    void postingTheSettingsRow()
    {
        QFETCH(bool, ftpChanged);
        QFETCH(bool, formOpen);
        QFETCH(QStringList, calls);
        Fixture f;
        f.ensureSettingsRow();
        // The same moment as in the SQL below, so an untouched date can be compared with it.
        const QDateTime last(QDate(2026, 3, 1), QTime(12, 0));
        f.exec(QStringLiteral("update innstill set in_dm_ftp_sistedato = '2026-03-01 12:00', "
                              "in_diverse_va_id = 'DIV'"));
        f.view.formOpen = formOpen;
        // Set by hand in place of a real change to the transfer settings, so only the reaction to
        // the flag is tested.
        f.dm.bDMFtpChanged = ftpChanged;
        auto &t = *f.dm.tblInnstill;
        t.open();
        // No field is assigned between edit and post, so the calls and the date change come from
        // posting itself and not from a changed value.
        t.edit();
        t.post();
        QCOMPARE(f.view.calls, calls);
        // The flag is false after the post in every case. If it stayed set, the next post would
        // reset the date again.
        QCOMPARE(f.dm.bDMFtpChanged, false);
        const QDateTime stored =
            f.scalar(QStringLiteral("select in_dm_ftp_sistedato from innstill")).toDateTime();
        // With the flag set, the date of the last transfer is replaced by 1899-12-30 00:00.
        // Without it, 2026-03-01 12:00 has to survive the post.
        QCOMPARE(stored, ftpChanged ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)) : last);
    }

    // ---- new rows

    void newRows_data()
    {
        // "idField" is the field that gets the number, and "counter" is the name under which
        // ledigid keeps the next free one. "defaults" lists the other fields the append must fill
        // in.
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("idField");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QVariantMap>("defaults");
        QTest::newRow("payment terms")
            << "tblBetalingsbetingelse"
            << "BT_ID"
            << "BT_ID" << QVariantMap{{"BT_DAGERKREDITT", 0}, {"BT_OPPKRAV", 0}, {"BT_FRI_MND", 0}};
        QTest::newRow("delivery terms") << "tblLeveringsbetingelse"
                                        << "LB_ID"
                                        << "LB_ID" << QVariantMap{};
        QTest::newRow("payment forms") << "tblBetalingsform"
                                       << "BF_ID"
                                       << "BF_ID" << QVariantMap{};
        QTest::newRow("customer groups") << "tblKundegruppe"
                                         << "KG_ID"
                                         << "KG_ID" << QVariantMap{};
        QTest::newRow("documents") << "tblDokument"
                                   << "DO_ID"
                                   << "DO_ID" << QVariantMap{};
        QTest::newRow("projects") << "tblProsjekt"
                                  << "PR_ID"
                                  << "PR_ID" << QVariantMap{{"PR_BESKRIVELSE", "<Nytt Prosjekt>"}};
        QTest::newRow("objects") << "tblObjekt"
                                 << "OB_ID"
                                 << "OB_ID" << QVariantMap{{"OB_BESKRIVELSE", "<Nytt Objekt>"}};
        QTest::newRow("departments") << "qryAvdeling"
                                     << "AV_ID"
                                     << "AV_ID" << QVariantMap{{"AV_AKTIV", 1}};
        QTest::newRow("employees")
            << "tblAnsatt"
            << "AN_ID"
            << "AN_ID"
            << QVariantMap{{"AN_MEKANIKER", 1},  {"AN_SELGER", 0}, {"AN_ADMINISTRASJON", 0},
                           {"AN_SLUTTET", 0},    {"AN_WEB", 0},    {"AN_STEMPLING", 1},
                           {"AN_DAGLIGLEDER", 0}};
        // No id field or counter is given here, so newRows skips the numbering checks and looks at
        // the defaults only.
        QTest::newRow("accounting departments")
            << "tblRegnskapsavdeling" << QString() << QString()
            << QVariantMap{{"RA_NAVN", "<Ny avdeling>"}, {"RA_AKTIV", 1}};
    }
    // Numbers are handed out at append, before anything is posted. If the first row gets 12, the
    // counter in the table already reads 13 and the next append gets 13.
    void newRows()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, idField);
        QFETCH(QString, counter);
        QFETCH(QVariantMap, defaults);
        Fixture f;
        platform::Dataset &ds = f.dataset(dataset);
        ds.open();
        ds.append();
        if (!idField.isEmpty()) {
            // An unset field converts to 0, so the check for a positive number also catches a row
            // that got none.
            const int id = ds.fieldByName(idField).value().toInt();
            QVERIFY(id > 0);
            // The counter has moved past the number handed out.
            QCOMPARE(f.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = :n"),
                              {{QStringLiteral("n"), counter}})
                         .toInt(),
                     id + 1);
            // Appends again without posting the first row, to show that a number is used up even
            // when its row has not been explicitly saved.
            ds.append();
            QCOMPARE(ds.fieldByName(idField).value().toInt(), id + 1);
        }
        // Both sides are compared as text, so a field's exact number type does not matter.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            QCOMPARE(ds.fieldByName(it.key()).value().toString(), it.value().toString());
        ds.cancel();
    }

    // Unlike the datasets in newRows, this one posts its own new row: after append it is back in
    // Browse, and the placeholder name can be read from the table.
    void aNewServiceScheduleIsStoredAtOnce()
    {
        Fixture f;
        auto &q = *f.dm.qryServicer;
        q.open();
        q.append();
        QCOMPARE(q.state(), platform::DatasetState::Browse);
        const int id = q.fieldByName(QStringLiteral("SE_ID")).asInteger();
        QCOMPARE(f.scalar(QStringLiteral("select se_navn::text from servicer where se_id = :id"),
                          {{QStringLiteral("id"), id}})
                     .toString(),
                 QStringLiteral("<gi navn til ny servicemal>"));
    }

    // Kept apart from the fixed defaults in newRows, since the expected date depends on the day
    // the test runs.
    void newEmployeeDateIsToday()
    {
        Fixture f;
        f.dm.tblAnsatt->open();
        f.dm.tblAnsatt->append();
        QCOMPARE(f.dm.tblAnsatt->fieldByName(QStringLiteral("AN_ANSATTDATO")).asDate(),
                 QDate::currentDate());
        f.dm.tblAnsatt->cancel();
    }

    // ---- payment terms

    void paymentTermsWithoutCreditDaysAreCash_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("notice");
        QTest::newRow("cash") << 0 << true;
        QTest::newRow("credit") << 14 << false;
    }
    // Zero credit days brings a message but does not stop the post, so the row is counted once in
    // both cases. The message belongs to new rows: renaming the row later, with its days still 0,
    // must stay quiet.
    void paymentTermsWithoutCreditDaysAreCash()
    {
        QFETCH(int, days);
        QFETCH(bool, notice);
        Fixture f;
        auto &t = *f.dm.tblBetalingsbetingelse;
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("BT_NAVN")).setValue(QStringLiteral("Ny"));
        t.fieldByName(QStringLiteral("BT_DAGERKREDITT")).setValue(days);
        t.post();
        const QStringList expected =
            notice ? QStringList{QStringLiteral(
                         "Denne betalingsbetingelsen blir betraktet som kontant "
                         "betaling, fordi antall dager kreditt er 0.")}
                   : QStringList{};
        QCOMPARE(f.prompt.texts(), expected);
        QCOMPARE(f.scalar(QStringLiteral(
                              "select count(*) from betalingsbetingelse where bt_navn = 'Ny'"))
                     .toInt(),
                 1);
        // Editing an existing cash row says nothing.
        f.prompt.clear();
        // The prompt was emptied just before this, because it would otherwise still hold the
        // notice from the insert.
        t.edit();
        t.fieldByName(QStringLiteral("BT_NAVN")).setValue(QStringLiteral("Ny 2"));
        t.post();
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // "customerTerms" is the terms id of the order's customer, and the credit days of those terms
    // set the limit. 902 means 14 days, so 901 (0) and 902 (14) remain and 903 (30) goes. An id
    // that is not in the table, 999, leaves cash only, while no id at all leaves everything. A
    // local shop is not limited.
    void paymentTermsFollowTheCustomersCreditDays_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<QVariant>("customerTerms");
        QTest::addColumn<QList<int>>("visible");
        QTest::newRow("central, 14 days") << true << QVariant(902) << QList<int>{901, 902};
        QTest::newRow("central, no terms") << true << QVariant() << QList<int>{901, 902, 903};
        QTest::newRow("central, terms gone") << true << QVariant(999) << QList<int>{901};
        QTest::newRow("local shop") << false << QVariant(902) << QList<int>{901, 902, 903};
    }
    void paymentTermsFollowTheCustomersCreditDays()
    {
        QFETCH(bool, central);
        QFETCH(QVariant, customerTerms);
        QFETCH(QList<int>, visible);
        Fixture f;
        // The rows already in the table are removed so that the expected id lists are complete.
        f.exec(QStringLiteral("delete from betalingsbetingelse"));
        f.exec(QStringLiteral(
            "insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values "
            "(901, 'Kontant', 0), (902, '14 dager', 14), (903, '30 dager', 30)"));
        f.view.central = central;
        // The module asks for the customer's terms through this callback. The lambda refers to a
        // local variable declared before the fixture, so the variable outlives the module that
        // holds the callback.
        f.dm.OrdreKundeBtId = [&] { return customerTerms; };
        auto &t = *f.dm.tblBetalingsbetingelse;
        t.open();
        QCOMPARE(t.recordCount(), 3);
        // Works on the dataset that is already open; the loop below then walks only the rows still
        // visible.
        f.dm.SettGyldigeBetalingsbetingelser();
        QList<int> ids;
        for (t.first(); !t.eof(); t.next())
            ids << t.fieldByName(QStringLiteral("BT_ID")).asInteger();
        QCOMPARE(ids, visible);
        // The unfiltered query still lists all.
        f.dm.qryBetalingsbetingelse->open();
        // The limit is confined to tblBetalingsbetingelse, so lists fed by this query keep showing
        // all three terms.
        QCOMPARE(f.dm.qryBetalingsbetingelse->recordCount(), 3);
    }

    // Opening the table rebuilds slBetForm from scratch: the stale entry is gone and the size is
    // 3, not 4. The rows are inserted as 3, 1, 7 and expected with 1 first and 7 last. That order
    // fits sorting by id and by name alike, so the test does not tell which one is used.
    void paymentFormsList()
    {
        Fixture f;
        f.exec(QStringLiteral("delete from betalingsform"));
        f.exec(QStringLiteral("insert into betalingsform (bf_id, bf_navn) values (3, 'Kort'), "
                              "(1, 'Kontant'), (7, 'Vipps')"));
        f.dm.slBetForm.append({QStringLiteral("gammel"), 99});
        f.dm.tblBetalingsform->open();
        QCOMPARE(f.dm.slBetForm.size(), 3);
        QCOMPARE(f.dm.slBetForm[0].Navn, QStringLiteral("Kontant"));
        QCOMPARE(f.dm.slBetForm[0].Id, 1);
        QCOMPARE(f.dm.slBetForm[2].Navn, QStringLiteral("Vipps"));
        QCOMPARE(f.dm.slBetForm[2].Id, 7);
    }

    // ---- employees and working hours

    void newEmployeeGetsAWorkingWeek()
    {
        Fixture f;
        auto &t = *f.dm.tblAnsatt;
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("AN_NAVN")).setValue(QStringLiteral("Kari Mekaniker"));
        t.post();
        const int id = t.fieldByName(QStringLiteral("AN_ID")).asInteger();
        // Sorted by day so that the lines built below can be compared with a fixed list.
        QSqlQuery q = f.sql().exec(
            QStringLiteral(
                "select at_dag, to_char(at_start, 'HH24:MI'), to_char(at_slutt, 'HH24:MI') "
                "from arbeidstid where at_an_id = :id order by at_dag"),
            {{QStringLiteral("id"), id}});
        QStringList days;
        while (q.next())
            days << QStringLiteral("%1 %2-%3")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        QCOMPARE(days,
                 (QStringList{"1 00:00-00:00", "2 08:00-16:00", "3 08:00-16:00", "4 08:00-16:00",
                              "5 08:00-16:00", "6 08:00-16:00", "7 00:00-00:00"}));
        // The detail shows them, with the Norwegian day names, Sunday first.
        auto &w = *f.dm.tblArbeidstid;
        // The test never opens this dataset, so it has to be open already and showing the rows
        // that were created during the post.
        QCOMPARE(w.recordCount(), 7);
        w.first();
        // DAGNAVN is derived from the day number, 1 giving "søndag". The table row itself holds no
        // name.
        QCOMPARE(w.fieldByName(QStringLiteral("DAGNAVN")).asString(), QStringLiteral("søndag"));
        QCOMPARE(w.fieldByName(QStringLiteral("AT_START")).displayText(), QStringLiteral("00:00"));
        w.next();
        QCOMPARE(w.fieldByName(QStringLiteral("DAGNAVN")).asString(), QStringLiteral("mandag"));
        QCOMPARE(w.fieldByName(QStringLiteral("AT_START")).displayText(), QStringLiteral("08:00"));
        QCOMPARE(w.fieldByName(QStringLiteral("AT_SLUTT")).displayText(), QStringLiteral("16:00"));
        w.last();
        QCOMPARE(w.fieldByName(QStringLiteral("DAGNAVN")).asString(), QStringLiteral("lørdag"));
        QCOMPARE(w.fieldByName(QStringLiteral("DAGNAVN")).displayLabel(), QStringLiteral("Ukedag"));
    }

    // The employee starts with day 2 and the odd day 9. Posting adds the six missing weekdays 1
    // and 3 to 7, which makes 2 + 6 = 8 rows, and leaves the other two as they were.
    void postingAnEmployeeAddsOnlyMissingDays()
    {
        Fixture f;
        f.employee(501, QStringLiteral("Per"));
        // There is no column list, so the values depend on the table's column order: employee,
        // day, start, end.
        f.exec(QStringLiteral(
            "insert into arbeidstid values (501, 2, '1899-12-30 07:00', '1899-12-30 15:00'), "
            "(501, 9, '1899-12-30 00:00', '1899-12-30 00:00')"));
        auto &t = *f.dm.tblAnsatt;
        t.open();
        QVERIFY(t.locate(QStringLiteral("AN_ID"), 501));
        t.edit();
        t.fieldByName(QStringLiteral("AN_NAVN")).setValue(QStringLiteral("Per Olsen"));
        t.post();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from arbeidstid where at_an_id = 501"))
                     .toInt(),
                 8);
        // Day 2 keeps its own 07:00 start. Overwriting it with the standard 08:00 would wipe out
        // agreed hours whenever an employee is edited.
        QCOMPARE(f.scalar(QStringLiteral("select to_char(at_start, 'HH24:MI') from arbeidstid "
                                         "where at_an_id = 501 and at_dag = 2"))
                     .toString(),
                 QStringLiteral("07:00"));
        // A day number outside the week is named "Ukjent".
        auto &w = *f.dm.tblArbeidstid;
        QVERIFY(w.locate(QStringLiteral("AT_DAG"), 9));
        QCOMPARE(w.fieldByName(QStringLiteral("DAGNAVN")).asString(), QStringLiteral("Ukjent"));
        // Working hours are never deleted.
        try {
            // A try block is used here because the message text is checked as well as the refusal.
            // QFAIL returns from the test and throws nothing, so the catch below cannot swallow
            // it.
            w.deleteRecord();
            QFAIL("deleting working hours is refused");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Du kan ikke slette arbeidstid. Sett arbeidstiden til 00:00 "
                                    "hvis vedkommende ikke er på arbeid"));
        }
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from arbeidstid where at_an_id = 501"))
                     .toInt(),
                 8);
    }

    void anEmployeeWithFutureAppointmentsCannotLeave_data()
    {
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<bool>("refused");
        QTest::newRow("appointment tomorrow") << 1 << true;
        QTest::newRow("appointment yesterday") << -1 << false;
    }
    // The rule acts as soon as the field is set, not at post. A refusal shows a message, drops the
    // edit and puts the mark back to 0; no exception reaches the caller, unlike the department
    // rules.
    void anEmployeeWithFutureAppointmentsCannotLeave()
    {
        QFETCH(int, daysAhead);
        QFETCH(bool, refused);
        Fixture f;
        f.employee(502, QStringLiteral("Ola"));
        // Counted from the present moment, so the one-hour appointment lies wholly in the future
        // or wholly in the past whenever the test runs.
        const QDateTime at = QDateTime::currentDateTime().addDays(daysAhead);
        f.exec(
            QStringLiteral(
                "insert into avtalebok (ab_id, ab_an_id, ab_fra, ab_til) values (1, 502, :f, :t)"),
            {{QStringLiteral("f"), at}, {QStringLiteral("t"), at.addSecs(3600)}});
        auto &t = *f.dm.tblAnsatt;
        t.open();
        QVERIFY(t.locate(QStringLiteral("AN_ID"), 502));
        // There is no edit() before this: setting the field puts the dataset in edit mode by
        // itself.
        t.fieldByName(QStringLiteral("AN_SLUTTET")).setAsBoolean(true);
        if (refused) {
            QCOMPARE(
                f.prompt.texts(),
                QStringList{QStringLiteral(
                    "Det ligger avtaler i avtaleboken på den ansatte frem i tid! Disse må enten "
                    "fjernes eller flyttes før du får markert den ansatte som sluttet!")});
            QCOMPARE(t.state(), platform::DatasetState::Browse);
            QCOMPARE(t.fieldByName(QStringLiteral("AN_SLUTTET")).asInteger(), 0);
        } else {
            QVERIFY(f.prompt.texts().isEmpty());
            t.post();
            QCOMPARE(
                f.scalar(QStringLiteral("select an_sluttet from ansatt where an_id = 502")).toInt(),
                1);
        }
    }

    // ---- departments

    void aConfirmedNewDepartmentGetsStockForEveryArticle_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Posting a new department asks for confirmation. Yes stores it together with one zero stock
    // row per article; No aborts silently and drops the new row, so the dataset is back in Browse
    // and neither table has gained anything.
    void aConfirmedNewDepartmentGetsStockForEveryArticle()
    {
        QFETCH(bool, confirm);
        Fixture f;
        f.article(QStringLiteral("A-1"), QStringLiteral("Olje"));
        f.article(QStringLiteral("A-2"), QStringLiteral("Filter"));
        f.customer(7001, QStringLiteral("Filial Nord"));
        // Counted instead of assumed to be 2, since the database may hold articles besides the two
        // inserted here.
        const int articles = f.scalar(QStringLiteral("select count(*) from vare")).toInt();
        auto &q = *f.dm.qryAvdeling;
        q.open();
        const int before = q.recordCount();
        q.append();
        q.fieldByName(QStringLiteral("AV_KU_ID")).setValue(7001);
        // The answer has to be queued first, because the question is asked inside post().
        f.prompt.answer(confirm ? platform::Button::Yes : platform::Button::No);
        if (confirm)
            q.post();
        else
            QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, q.post());
        QCOMPARE(q.state(), platform::DatasetState::Browse);
        // LagStartbeholdning must be off again after either answer, or the next department to be
        // posted could get start stock that nobody asked for.
        QCOMPARE(f.dm.LagStartbeholdning, false);
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from avdeling where av_ku_id = 7001")).toInt(),
            confirm ? 1 : 0);
        // Counts only rows with both quantities at 0, so a stock row created with some other
        // quantity would make the number too low.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from beholdning where bh_av_ku_id = 7001 "
                                         "and bh_antall = 0 and bh_siste_beholdning = 0"))
                     .toInt(),
                 confirm ? articles : 0);
        QCOMPARE(q.recordCount(), before + (confirm ? 1 : 0));
        if (confirm) {
            QVERIFY(q.locate(QStringLiteral("AV_KU_ID"), 7001));
            // Only the customer id was set on the new row, so the name must have been fetched from
            // the customer.
            QCOMPARE(q.fieldByName(QStringLiteral("Kundenavn")).asString(),
                     QStringLiteral("Filial Nord"));
        }
    }

    // Here the user confirms but the database rejects the row. The dataset stays in Insert so that
    // the entry can be corrected, and LagStartbeholdning is cleared in spite of the failure.
    void aNewDepartmentThatCannotBeStoredKeepsItsRow()
    {
        Fixture f;
        // With at least one article in the table, a flag left on would show up as a stock row for
        // department 7301 at the end of the test.
        f.article(QStringLiteral("A-9"), QStringLiteral("Pære"));
        f.department(7301);
        auto &q = *f.dm.qryAvdeling;
        q.open();
        q.append(); // no customer chosen: the row cannot be stored
        f.prompt.answer(platform::Button::Yes);
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, q.post());
        QCOMPARE(q.state(), platform::DatasetState::Insert);
        QCOMPARE(f.dm.LagStartbeholdning, false);
        q.cancel();
        // A later change of another department makes no stock rows.
        QVERIFY(q.locate(QStringLiteral("AV_KU_ID"), 7301));
        // Allowed because no employee belongs to 7301; the post is there to run the storing path
        // once more.
        q.fieldByName(QStringLiteral("AV_AKTIV")).setAsBoolean(false);
        q.post();
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from beholdning where bh_av_ku_id = 7301"))
                .toInt(),
            0);
    }

    // "change" names the field to alter, and an empty name means that the row is to be deleted.
    void departmentRules_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("untick active with employees")
            << "AV_AKTIV"
            << "Du kan ikke de-aktivere et lager når det fortsatt er ansatte knyttet mot dette "
               "lageret. "
               "Flytt de ansatte til et annet lager først!";
        QTest::newRow("change the customer") << "AV_KU_ID"
                                             << "Du kan ikke endre på et lager, bortsett fra å "
                                                "sette det inaktivt eller gå i kundebilde og "
                                                "endre navn osv.!";
        QTest::newRow("change the number") << "AV_ID"
                                           << "Du kan ikke endre på et lager, bortsett fra å sette "
                                              "det inaktivt eller gå i kundebilde og "
                                              "endre navn osv.!";
        QTest::newRow("delete") << QString()
                                << "Du kan ikke slette et lager, du kan fjerne krysset for "
                                   "\"Aktiv\" dersom du vil at lageret "
                                   "ikke skal vise i systemet!";
    }
    // Refusals here are exceptions raised when the field is set or the row deleted, before any
    // post. Afterwards the dataset must be in Browse with the old values, and the stored row must
    // be untouched.
    void departmentRules()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        Fixture f;
        f.department(7101);
        f.employee(503, QStringLiteral("Lagermann"));
        // This link is what blocks deactivation; in aDepartmentWithoutEmployeesCanBeDeactivated it
        // is missing and the same change goes through.
        f.exec(QStringLiteral("update ansatt set an_av_ku_id = 7101 where an_id = 503"));
        auto &q = *f.dm.qryAvdeling;
        q.open();
        QVERIFY(q.locate(QStringLiteral("AV_KU_ID"), 7101));
        try {
            if (change.isEmpty())
                q.deleteRecord();
            else if (change == QLatin1String("AV_AKTIV"))
                q.fieldByName(change).setAsBoolean(false);
            else
                q.fieldByName(change).setValue(7999);
            QFAIL("the change is refused");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(q.state(), platform::DatasetState::Browse);
        QCOMPARE(q.fieldByName(QStringLiteral("AV_KU_ID")).asInteger(), 7101);
        QCOMPARE(q.fieldByName(QStringLiteral("AV_AKTIV")).asInteger(), 1);
        QCOMPARE(
            f.scalar(QStringLiteral(
                         "select count(*) from avdeling where av_ku_id = 7101 and av_id = 7101 "
                         "and av_aktiv = 1"))
                .toInt(),
            1);
    }

    // The counterpart of the first case in departmentRules. After the post the department is gone
    // from the open dataset without the test asking for a refresh, though its row is still in the
    // table with av_aktiv 0.
    void aDepartmentWithoutEmployeesCanBeDeactivated()
    {
        Fixture f;
        f.department(7201);
        auto &q = *f.dm.qryAvdeling;
        q.open();
        QVERIFY(q.locate(QStringLiteral("AV_KU_ID"), 7201));
        q.fieldByName(QStringLiteral("AV_AKTIV")).setAsBoolean(false);
        q.post();
        QCOMPARE(
            f.scalar(QStringLiteral("select av_aktiv from avdeling where av_ku_id = 7201")).toInt(),
            0);
        // Only active departments show.
        QVERIFY(!q.locate(QStringLiteral("AV_KU_ID"), 7201));
    }

    // ---- the other rules

    void mountingItemTakesTheArticleName()
    {
        Fixture f;
        f.article(QStringLiteral("M-1"), QStringLiteral("Ventil"));
        auto &q = *f.dm.qryMonteringsvare;
        q.open();
        q.append();
        QCOMPARE(q.fieldByName(QStringLiteral("MO_NR")).asInteger(), 0);
        q.fieldByName(QStringLiteral("MO_VA_ID")).setValue(QStringLiteral("M-1"));
        QCOMPARE(q.fieldByName(QStringLiteral("va_navn")).asString(), QStringLiteral("Ventil"));
        q.post();
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from monteringsvare where mo_va_id = 'M-1'"))
                .toInt(),
            1);
        // The post must have sent the row to the database with nothing held back, as the count
        // above also shows.
        QVERIFY(!q.updatesPending());
        q.append();
        // An id with a quote and a semicolon in it must be looked up as one plain value. No
        // article has that id, so the name comes back empty and no error is raised.
        q.fieldByName(QStringLiteral("MO_VA_ID"))
            .setValue(QStringLiteral("FINNES-IKKE'; drop table vare; --"));
        QCOMPARE(q.fieldByName(QStringLiteral("va_navn")).asString(), QString());
        q.cancel();
        QVERIFY(q.locate(QStringLiteral("MO_VA_ID"), QStringLiteral("M-1")));
        // The deletion reaches the table at once; no separate step to apply it is needed.
        q.deleteRecord();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from monteringsvare")).toInt(), 0);
    }

    // The number is typed as "ab12345" and must be "AB12345" both in the table and in the dataset,
    // so that the screen shows what was stored.
    void excludedRegistrationNumbersAreUpperCase()
    {
        Fixture f;
        auto &q = *f.dm.qryEkskluderPkkRegnr;
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("EPR_REGNR")).setValue(QStringLiteral("ab12345"));
        q.post();
        QCOMPARE(
            f.scalar(QStringLiteral("select epr_regnr::text from ekskluderpkkregnr")).toString(),
            QStringLiteral("AB12345"));
        QCOMPARE(q.fieldByName(QStringLiteral("EPR_REGNR")).asString(), QStringLiteral("AB12345"));
    }

    // The first post lacks the name and the description. It shows one message and aborts silently,
    // so the table's row count stays as it was.
    void appointmentColoursNeedEveryField()
    {
        Fixture f;
        auto &q = *f.dm.qryAvtalefargerEdit;
        q.open();
        const int before = q.recordCount();
        q.append();
        q.fieldByName(QStringLiteral("AF_FARGEKODE")).setValue(123);
        q.fieldByName(QStringLiteral("AF_SORTERING")).setValue(9);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, q.post());
        QCOMPARE(f.prompt.texts(),
                 QStringList{QStringLiteral("Alle felt må være fyllt ut før du kan lagre!")});
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from avtalefarger")).toInt(), before);
        // Filled in, the same row is stored and the filter list shows it.
        q.edit();
        q.fieldByName(QStringLiteral("AF_FARGENAVN")).setValue(QStringLiteral("Lilla"));
        q.fieldByName(QStringLiteral("AF_BESKRIVELSE")).setValue(QStringLiteral("Venter på kunde"));
        q.post();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from avtalefarger")).toInt(), before + 1);
        auto &list = *f.dm.qryAvtalefarger;
        // Opened after the post, so it reads the new colour. Its text is put together as the
        // description followed by the name in brackets.
        list.open();
        list.first();
        QCOMPARE(list.fieldByName(QStringLiteral("Fargetekst")).asString(), QStringLiteral("Alle"));
        QVERIFY(list.locate(QStringLiteral("Fargekode"), 123));
        QCOMPARE(list.fieldByName(QStringLiteral("Fargetekst")).asString(),
                 QStringLiteral("Venter på kunde (Lilla)"));
    }

    void timeClockCorrectionsKeepTheFirstValues_data()
    {
        // An empty name makes the module fall back on the database login when it records who made
        // the correction.
        QTest::addColumn<QString>("employee");
        QTest::newRow("employee signed in") << "Kari Mekaniker";
        QTest::newRow("no employee: the SQL login") << QString();
    }
    // Corrects one entry twice, 08:00 to 07:30 and then to 07:45. The original start must stay
    // 08:00: if each correction saved the value before it, the second would leave 07:30 there.
    void timeClockCorrectionsKeepTheFirstValues()
    {
        QFETCH(QString, employee);
        Fixture f;
        f.view.employee = employee;
        f.employee(504, QStringLiteral("Stemplende"));
        f.exec(QStringLiteral(
            "insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp) values "
            "(1, 0, 504, '2026-12-01 08:00', null)"));
        auto &a = *f.dm.tblAnsatt;
        a.open();
        // The time clock dataset shows the entries of the current employee, so the right row has
        // to be found before it is opened.
        QVERIFY(a.locate(QStringLiteral("AN_ID"), 504));
        auto &q = *f.dm.qryAnsattStemplinger;
        q.open(); // by the employee window; it follows the employee from then on
        QCOMPARE(q.recordCount(), 1);
        q.edit();
        q.fieldByName(QStringLiteral("ST_START"))
            .setValue(QDateTime(QDate(2026, 12, 1), QTime(7, 30)));
        q.fieldByName(QStringLiteral("ST_STOPP"))
            .setValue(QDateTime(QDate(2026, 12, 1), QTime(16, 0)));
        q.post();
        // A second correction of the same row. The stop time is now 16:00, and that must not be
        // taken for the original, because the entry had no stop when it was first corrected.
        q.edit();
        q.fieldByName(QStringLiteral("ST_START"))
            .setValue(QDateTime(QDate(2026, 12, 1), QTime(7, 45)));
        q.post();
        // The dataset must still stand on the corrected entry after two posts.
        QCOMPARE(q.fieldByName(QStringLiteral("ST_ID")).asInteger(), 1);
        QSqlQuery r = f.sql().exec(QStringLiteral(
            "select to_char(st_start, 'HH24:MI'), to_char(st_start_org, 'HH24:MI'), st_stopp_org, "
            "st_endret_av::text, st_endret_av_tidspunkt, st_oppdatert from stempling where st_id = "
            "1"));
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toString(), QStringLiteral("07:45"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("08:00"));
        QVERIFY(r.value(2).isNull()); // there was no stop before the first correction
        // session_user is asked for on the test's own connection, so this case relies on the
        // module logging in as the same database user.
        const QString expectedBy =
            employee.isEmpty() ? f.scalar(QStringLiteral("select session_user::text")).toString()
                               : employee;
        QCOMPARE(r.value(3).toString(), expectedBy);
        // The time of the correction is kept as a date only, at midnight.
        QCOMPARE(r.value(4).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(r.value(5).toInt(), 1);
    }
};

// Generates main() and runs the private slots of the class. The include after it brings in the
// meta-object code, which is needed because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(tst_SettingsLookups)
#include "tst_settingslookups.moc"
