/*
 * Runs the datasets through their life cycle and checks, after each operation, the state and rows
 * held in memory and, where a database is involved, the rows the server holds. A test that needs a
 * database gets a fresh one with the same three tables and three products from shop(), so tests
 * don't see one another's rows. Tests on MemoryTable need no server and cover field handlers,
 * filters, bookmarks and notices. Events are checked by handlers that either record their name or
 * refuse the operation with a silent abort. One test environment is shared by the whole run.
 */
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QTest>

using namespace platform;

namespace {

// No foreign keys link the tables, so a test may insert order lines without an order or a product.
// The check on ol_levert is the way the tests provoke a server error: a negative value breaks it,
// null passes. It is unnamed, so PostgreSQL names it xordrelinje_ol_levert_check, and one test
// looks for that text. Tests also count on exactly three products, with A-1 as the one that has
// va_aktiv 0.
const char *shopTables = R"(
create table xordre (or_id int primary key, or_status smallint not null default 1,
                    or_ku_id int, or_dato timestamp, or_betalt smallint not null default 0,
                    or_fritekst text);
create table xordrelinje (ol_id int primary key, ol_or_id int not null,
                         ol_va_id text, ol_bestilt double precision, ol_levert double precision
                         check (ol_levert is null or ol_levert >= 0), ol_pris double precision);
create table xvare (va_id text primary key, va_navn text, va_aktiv smallint);
insert into xvare values ('D-100', 'Dekk sommer', 1), ('F-200', 'Felg stål', 1), ('A-1', 'Arbeid', 0);
)";

// Records events and data-source notices in the order they come.
struct EventLog
{
    // The attached handlers hold a pointer to this log, so it must stay at the same address while
    // events arrive. Don't copy or move a log after attach().
    QStringList entries;
    // Takes over the handler slots it sets, replacing what was there. A test that wants its own
    // handler must therefore assign it after attach() and add the log entry itself, as eventOrder
    // does with onNewRecord.
    void attach(Dataset &ds, DataSource &src)
    {
        // The inner lambda keeps the bare pointer, not a copy of the text, so name must be a
        // string literal or something else that lives as long as the handler.
        auto rec = [this](const char *name) {
            return [this, name](Dataset &) { entries << QLatin1String(name); };
        };
        ds.beforeOpen = rec("BeforeOpen");
        ds.afterOpen = rec("AfterOpen");
        ds.beforeClose = rec("BeforeClose");
        ds.afterClose = rec("AfterClose");
        ds.beforeInsert = rec("BeforeInsert");
        ds.onNewRecord = rec("OnNewRecord");
        ds.afterInsert = rec("AfterInsert");
        ds.beforeEdit = rec("BeforeEdit");
        ds.afterEdit = rec("AfterEdit");
        ds.beforePost = rec("BeforePost");
        ds.afterPost = rec("AfterPost");
        ds.beforeCancel = rec("BeforeCancel");
        ds.afterCancel = rec("AfterCancel");
        ds.beforeDelete = rec("BeforeDelete");
        ds.afterDelete = rec("AfterDelete");
        ds.beforeScroll = rec("BeforeScroll");
        ds.afterScroll = rec("AfterScroll");
        // The numeric value of the state picks the name, so this list must follow the order of the
        // enum: value 2 is logged as "State:Edit". A state added in the middle of the enum needs
        // its name at the same place here.
        src.onStateChange = [this](DataSource &s) {
            static const char *names[] = {"Inactive", "Browse", "Edit", "Insert", "Calc"};
            entries << QStringLiteral("State:%1").arg(QLatin1String(names[int(s.state())]));
        };
        // A null field means the record as a whole changed and is logged as plain "DataChange". A
        // change to one field carries its name, as in "DataChange:or_ku_id".
        src.onDataChange = [this](DataSource &, Field *f) {
            entries << (f ? QStringLiteral("DataChange:%1").arg(f->name())
                          : QStringLiteral("DataChange"));
        };
    }
};

// Reads the single value of the statement as an integer, so it serves for a plain column as well
// as for count(*). A null or non-numeric value comes out as 0, which a test expecting 0 can't tell
// from a real zero.
int count(Connection &c, const QString &sql)
{
    return c.scalar(sql).toInt();
}

} // namespace

class tst_Dataset : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The returned object owns the database and its connection. Callers keep it in a local
    // declared before their datasets, so that it is destroyed after them. The script is decoded as
    // UTF-8 because the product name "Felg stål" is not plain ASCII and is searched for later.
    std::unique_ptr<testsupport::TestDatabase> shop()
    {
        auto db = std::make_unique<testsupport::TestDatabase>();
        db->connection().execScript(QString::fromUtf8(shopTables));
        return db;
    }

private Q_SLOTS:
    // Qt Test calls this once before the first test, and the environment then lives until the test
    // object is destroyed.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // Fields are found by name however it is written, and a name found once still finds
    // the right field after the statement changed its columns or a field was declared.
    void fieldsFoundByNameAfterTheColumnsChange()
    {
        auto db = shop();
        Query q(&db->connection());
        q.setSql(QStringLiteral("select 1 as a, 2 as b"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("b")).asInteger(), 2);
        // The name is matched without regard to case or surrounding spaces, so " B " finds the
        // column b.
        QCOMPARE(q.fieldByName(QStringLiteral(" B ")).asInteger(), 2);
        QVERIFY(!q.findField(QStringLiteral("c")));
        q.close();
        // The second statement is chosen to upset remembered lookups. The name b keeps its
        // position 1 but now holds 4, c was missing a moment ago and is now column 0, and a is
        // gone. The quotes make the server keep "A2" in upper case, and a2 must still find it.
        q.setSql(QStringLiteral("select 3 as c, 4 as b, 5 as \"A2\""));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("b")).asInteger(), 4);
        QCOMPARE(q.fieldByName(QStringLiteral("b")).index(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("c")).asInteger(), 3);
        QCOMPARE(q.fieldByName(QStringLiteral("a2")).asInteger(), 5);
        // Either outcome is accepted for the vanished column: no field at all, or a field object
        // that is left over but no longer bound to a column.
        QVERIFY(!q.findField(QStringLiteral("a")) || !q.findField(QStringLiteral("a"))->isBound());
        QVERIFY(!q.findField(QStringLiteral("d")));
        // The search for d just above found nothing. Declaring the field must drop that remembered
        // miss, or the next search would still fail.
        q.declareField(QStringLiteral("D"), FieldKind::Calculated, QMetaType::fromType<int>());
        QVERIFY(q.findField(QStringLiteral("d")));
        QVERIFY(q.findField(QStringLiteral("d"))->isCalculated());
    }

    void eventOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");
        // Insert state is entered before OnNewRecord, so that handler can already set fields, and
        // the record's own DataChange follows once it has run. On post the state is back to Browse
        // before AfterPost is called.
        QTest::newRow("append, set, post")
            << "append"
            << QStringList{"BeforeInsert", "BeforeScroll", "State:Insert", "OnNewRecord",
                           "DataChange",   "AfterInsert",  "AfterScroll",  "DataChange:or_ku_id",
                           "BeforePost",   "State:Browse", "DataChange",   "AfterPost"};
        // Editing and cancelling stay on the same row, so no scroll events are expected here,
        // unlike the other three cases.
        QTest::newRow("edit, set, cancel")
            << "edit" << QStringList{"BeforeEdit",   "State:Edit",          "DataChange",
                                     "AfterEdit",    "DataChange:or_ku_id", "BeforeCancel",
                                     "State:Browse", "DataChange",          "AfterCancel"};
        // A delete starts and ends in Browse, so no state notice comes. The scroll events are
        // there because the cursor lands on another row.
        QTest::newRow("delete") << "delete"
                                << QStringList{"BeforeDelete", "BeforeScroll", "DataChange",
                                               "AfterDelete", "AfterScroll"};
        QTest::newRow("next") << "next" << QStringList{"BeforeScroll", "DataChange", "AfterScroll"};
    }

    void eventOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        auto db = shop();
        Connection &c = db->connection();
        c.execScript(
            QStringLiteral("insert into xordre (or_id, or_ku_id) values (1, 10), (2, 20)"));
        Query q(&c);
        q.setSql(QStringLiteral("select * from xordre order by or_id"));
        q.setUpdateTable(QStringLiteral("xordre"));
        DataSource src(&q);
        q.open();
        // Attached after q.open(), so the notices from opening are not in the log and the expected
        // lists start at the operation itself.
        EventLog log;
        log.attach(q, src);
        // Replaces the handler set by attach() and so writes the entry itself. It also gives the
        // new row the key 3, which the table requires and which the append case looks for in the
        // database afterwards.
        q.onNewRecord = [&](Dataset &d) {
            log.entries << QStringLiteral("OnNewRecord");
            d.fieldByName(QStringLiteral("OR_ID")).setValue(3);
        };
        if (operation == QLatin1String("append")) {
            q.append();
            q.fieldByName(QStringLiteral("OR_KU_ID")).setValue(30);
            q.post();
            QCOMPARE(count(c, QStringLiteral(
                                  "select count(*) from xordre where or_id = 3 and or_ku_id = 30")),
                     1);
            QCOMPARE(q.recordCount(), 3);
        } else if (operation == QLatin1String("edit")) {
            q.edit();
            q.fieldByName(QStringLiteral("or_ku_id")).setValue(99);
            q.cancel();
            QCOMPARE(q.fieldByName(QStringLiteral("or_ku_id")).asInteger(), 10);
        } else if (operation == QLatin1String("delete")) {
            // The cursor stands on order 1 after opening. Deleting it leaves one row, and the
            // cursor moves on to order 2 rather than to nothing.
            q.deleteRecord();
            QCOMPARE(count(c, QStringLiteral("select count(*) from xordre")), 1);
            QCOMPARE(q.fieldByName(QStringLiteral("or_id")).asInteger(), 2);
        } else {
            q.next();
        }
        // The field change inside OnNewRecord is a data change too; it comes first.
        log.entries.removeAll(QStringLiteral("DataChange:or_id"));
        QCOMPARE(log.entries, expected);
    }

    void silentAbortInBeforeEventKeepsState_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("BeforePost") << "post";
        QTest::newRow("BeforeInsert") << "insert";
        QTest::newRow("BeforeEdit") << "edit";
        QTest::newRow("BeforeDelete") << "delete";
        QTest::newRow("BeforeScroll") << "scroll";
    }

    void silentAbortInBeforeEventKeepsState()
    {
        QFETCH(QString, event);
        auto db = shop();
        Connection &c = db->connection();
        c.execScript(
            QStringLiteral("insert into xordre (or_id, or_ku_id) values (1, 10), (2, 20)"));
        Query q(&c);
        q.setSql(QStringLiteral("select * from xordre order by or_id"));
        q.setUpdateTable(QStringLiteral("xordre"));
        q.open();
        // The abort leaves the operation as a SilentAbort exception, which the caller receives.
        // Each branch installs it just before the operation under test, so the preparation is not
        // refused as well.
        const auto refuse = [](Dataset &) { abortSilently(); };
        if (event == QLatin1String("post")) {
            // The edit is started and the value set while posting is still allowed. After the
            // refusal the typed 11 must remain in the row in memory while the server still has 10,
            // so that the user loses nothing and can post again.
            q.edit();
            q.fieldByName(QStringLiteral("or_ku_id")).setValue(11);
            q.beforePost = refuse;
            QVERIFY_THROWS_EXCEPTION(SilentAbort, q.post());
            // The header stays in its edit state with the user's value.
            QCOMPARE(q.state(), DatasetState::Edit);
            QCOMPARE(q.fieldByName(QStringLiteral("or_ku_id")).asInteger(), 11);
            QCOMPARE(count(c, QStringLiteral("select or_ku_id from xordre where or_id = 1")), 10);
        } else if (event == QLatin1String("insert")) {
            q.beforeInsert = refuse;
            // The refusal comes before a row is added, so the count stays at 2 and the cursor
            // remains on row 0.
            QVERIFY_THROWS_EXCEPTION(SilentAbort, q.append());
            QCOMPARE(q.state(), DatasetState::Browse);
            QCOMPARE(q.recordCount(), 2);
            QCOMPARE(q.recNo(), 0);
        } else if (event == QLatin1String("edit")) {
            q.beforeEdit = refuse;
            // Setting a field while browsing starts an edit on its own, which is why BeforeEdit
            // can stop a plain setValue(). When it does, the value 10 is left untouched.
            QVERIFY_THROWS_EXCEPTION(SilentAbort,
                                     q.fieldByName(QStringLiteral("or_ku_id")).setValue(5));
            QCOMPARE(q.state(), DatasetState::Browse);
            QCOMPARE(q.fieldByName(QStringLiteral("or_ku_id")).asInteger(), 10);
        } else if (event == QLatin1String("delete")) {
            q.beforeDelete = refuse;
            QVERIFY_THROWS_EXCEPTION(SilentAbort, q.deleteRecord());
            QCOMPARE(q.recordCount(), 2);
            QCOMPARE(count(c, QStringLiteral("select count(*) from xordre")), 2);
        } else {
            q.beforeScroll = refuse;
            QVERIFY_THROWS_EXCEPTION(SilentAbort, q.next());
            QCOMPARE(q.recNo(), 0);
        }
    }

    void postErrorKeepsEditAndShowsServerText()
    {
        auto db = shop();
        Connection &c = db->connection();
        c.execScript(QStringLiteral(
            "insert into xordrelinje (ol_id, ol_or_id, ol_levert) values (1, 1, 2)"));
        Table t(&c);
        t.setTableName(QStringLiteral("xordrelinje"));
        t.open();
        // No edit() is needed first, since the assignment starts the edit. The value -1 passes in
        // memory, and it is the server's check constraint that refuses it on post.
        t.fieldByName(QStringLiteral("ol_levert")).setValue(-1);
        try {
            t.post();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            // 23514 is PostgreSQL's code for a violated check constraint. Without an onPostError
            // handler the server's error reaches the caller as a DatabaseError.
            QCOMPARE(e.code(), QStringLiteral("23514"));
        }
        QCOMPARE(t.state(), DatasetState::Edit);
        QCOMPARE(t.fieldByName(QStringLiteral("ol_levert")).asFloat(), -1.0);
        // With a handler that chooses Abort, the same failure reaches the caller as a SilentAbort
        // instead. The row is still in edit after both attempts, so the cancel that follows can
        // bring back the stored 2.
        t.onPostError = [](Dataset &, const std::exception &, ErrorAction &a) {
            a = ErrorAction::Abort;
        };
        QVERIFY_THROWS_EXCEPTION(SilentAbort, t.post());
        t.cancel();
        QCOMPARE(t.fieldByName(QStringLiteral("ol_levert")).asFloat(), 2.0);
    }

    void fieldChangeCascades()
    {
        MemoryTable m;
        m.addField(QStringLiteral("OL_LEVERT"), QMetaType(QMetaType::Double));
        m.addField(QStringLiteral("OL_BESTILT"), QMetaType(QMetaType::Double));
        m.addField(QStringLiteral("OL_PRIS"), QMetaType(QMetaType::Double));
        bool bOlHasChanged = false;
        // The handler writes to a second field of the same row, and that write must fire the
        // second field's own onChange. Typing 2,5 in OL_LEVERT thus sets OL_BESTILT to 2.5 and
        // raises the flag, two steps from the original change.
        m.fieldByName(QStringLiteral("ol_levert")).onChange = [&](Field &f) {
            f.dataset().fieldByName(QStringLiteral("OL_BESTILT")).setValue(f.asFloat());
        };
        m.fieldByName(QStringLiteral("OL_BESTILT")).onChange = [&](Field &) {
            bOlHasChanged = true;
        };
        // A validator refuses a value by throwing. The value must not stick when it does: after
        // 100 is accepted and -5 refused, the field still reads 100.
        m.fieldByName(QStringLiteral("OL_PRIS")).onValidate = [](Field &f) {
            if (f.asFloat() < 0)
                throw Error(QStringLiteral("Prisen kan ikke være negativ"));
        };
        m.open();
        m.append();
        // The text uses a decimal comma and must be read as 2.5. The flag checked below shows that
        // setting a field from text runs the same change handlers as setting it by value.
        m.fieldByName(QStringLiteral("ol_levert")).setAsString(QStringLiteral("2,5"));
        QCOMPARE(m.fieldByName(QStringLiteral("OL_BESTILT")).asFloat(), 2.5);
        QVERIFY(bOlHasChanged);

        m.fieldByName(QStringLiteral("OL_PRIS")).setValue(100.0);
        QVERIFY_THROWS_EXCEPTION(Error, m.fieldByName(QStringLiteral("OL_PRIS")).setValue(-5.0));
        QCOMPARE(m.fieldByName(QStringLiteral("OL_PRIS")).asFloat(), 100.0);

        bOlHasChanged = false;
        // The silent variant stores the 9 without calling onChange, so code can fill in a field
        // without starting the cascade above.
        m.fieldByName(QStringLiteral("OL_BESTILT")).setValueSilently(9.0);
        QVERIFY(!bOlHasChanged);
        QCOMPARE(m.fieldByName(QStringLiteral("OL_BESTILT")).asFloat(), 9.0);

        // Text that is no number is refused with an Error rather than read as 0. The record
        // survives the failure and can still be posted.
        QVERIFY_THROWS_EXCEPTION(
            Error, m.fieldByName(QStringLiteral("OL_PRIS")).setAsString(QStringLiteral("tolv")));
        m.post();
        QCOMPARE(m.recordCount(), 1);
    }

    void cachedHeaderAndLinesAppliedAndDiscardedTogether()
    {
        auto db = shop();
        Connection &c = db->connection();
        Query hdr(&c), lines(&c);
        hdr.setSql(QStringLiteral("select * from xordre where or_id = :or_id"));
        hdr.setParam(QStringLiteral("or_id"), 1);
        hdr.setUpdateTable(QStringLiteral("xordre"));
        hdr.setCachedUpdates(true);
        DataSource dsOrdre(&hdr);
        // The parameter :or_id is never set by hand on this query. Its value comes from the field
        // of that name in the header's current row, through the master source.
        lines.setSql(
            QStringLiteral("select * from xordrelinje where ol_or_id = :or_id order by ol_id"));
        lines.setMasterSource(&dsOrdre);
        lines.setUpdateTable(QStringLiteral("xordrelinje"));
        lines.setCachedUpdates(true);
        hdr.open();
        lines.open();

        // The header is posted before its lines are added, so the lines have a current master row
        // to belong to. Both posts end up only in the caches. The same keys are used on both
        // calls, which works because the first set is thrown away in between.
        auto fill = [&] {
            hdr.append();
            hdr.fieldByName(QStringLiteral("OR_ID")).setValue(1);
            hdr.fieldByName(QStringLiteral("OR_KU_ID")).setValue(5);
            hdr.post();
            for (int i = 1; i <= 2; ++i) {
                lines.append();
                lines.fieldByName(QStringLiteral("OL_ID")).setValue(i);
                lines.fieldByName(QStringLiteral("OL_OR_ID")).setValue(1);
                lines.fieldByName(QStringLiteral("OL_LEVERT")).setValue(i * 1.5);
                lines.post();
            }
        };
        fill();
        QVERIFY(hdr.updatesPending());
        QVERIFY(lines.updatesPending());
        // Both datasets have been posted, yet the table is empty: with cached updates a post
        // changes memory only, and the rows wait for applyUpdates().
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordre")), 0);

        // Discarded together: nothing reached the database, nothing stays in memory.
        hdr.cancelUpdates();
        lines.cancelUpdates();
        QCOMPARE(hdr.recordCount(), 0);
        QCOMPARE(lines.recordCount(), 0);
        QVERIFY(!lines.updatesPending());

        fill();
        // The free function takes both datasets and handles the transaction itself: afterwards the
        // rows are stored, neither cache has anything pending and no transaction is left open. The
        // member function of the same name, used further down, needs a separate commitUpdates().
        applyUpdates(c, {&hdr, &lines});
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordre where or_ku_id = 5")), 1);
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordrelinje where ol_or_id = 1")),
                 2);
        QVERIFY(!hdr.updatesPending());
        QVERIFY(!lines.updatesPending());
        QVERIFY(!c.inTransaction());

        // A changed and a deleted line are written by their old keys.
        lines.first();
        lines.fieldByName(QStringLiteral("OL_LEVERT")).setValue(4.0);
        lines.post();
        QCOMPARE(lines.updateStatus(), UpdateStatus::Modified);
        lines.next();
        lines.deleteRecord();
        QCOMPARE(lines.recordCount(), 1);
        lines.applyUpdates();
        lines.commitUpdates();
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordrelinje")), 1);
        QCOMPARE(c.scalar(QStringLiteral("select ol_levert from xordrelinje where ol_id = 1"))
                     .toDouble(),
                 4.0);
    }

    void failingApplyRollsBackAll()
    {
        auto db = shop();
        Connection &c = db->connection();
        // Catches what showError() displays, so the test can count the messages and read their
        // text instead of waiting for a user.
        testsupport::ScriptedPrompt prompt;
        Table hdr(&c), lines(&c);
        hdr.setTableName(QStringLiteral("xordre"));
        hdr.setCachedUpdates(true);
        lines.setTableName(QStringLiteral("xordrelinje"));
        lines.setCachedUpdates(true);
        int errors = 0;
        lines.onUpdateError = [&](Dataset &, const DatabaseError &e, UpdateKind, ErrorAction &a) {
            ++errors;
            showError(e.message());
            a = ErrorAction::Abort;
        };
        hdr.open();
        lines.open();
        hdr.append();
        hdr.fieldByName(QStringLiteral("or_id")).setValue(1);
        hdr.post();
        for (int i = 1; i <= 3; ++i) {
            lines.append();
            lines.fieldByName(QStringLiteral("ol_id")).setValue(i);
            lines.fieldByName(QStringLiteral("ol_or_id")).setValue(1);
            lines.fieldByName(QStringLiteral("ol_levert")).setValue(i == 2 ? -1.0 : 1.0);
            lines.post();
        }
        // The handler's Abort reaches the caller as a SilentAbort. By then the transaction has
        // been rolled back, so both tables are empty again and the connection is free for the next
        // attempt.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, applyUpdates(c, {&hdr, &lines}));
        QCOMPARE(errors, 1);
        QCOMPARE(prompt.shown().size(), 1);
        QVERIFY(prompt.shown().first().text.contains(QLatin1String("xordrelinje_ol_levert_check")));
        QVERIFY(!c.inTransaction());
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordre")), 0);
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordrelinje")), 0);
        // The cache is as it was, so the user can mend the line and store again.
        QVERIFY(hdr.updatesPending());
        QVERIFY(lines.updatesPending());
        QVERIFY(lines.locate(QStringLiteral("ol_id"), 2));
        lines.fieldByName(QStringLiteral("ol_levert")).setValue(0.0);
        lines.post();
        applyUpdates(c, {&hdr, &lines});
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordrelinje")), 3);
    }

    void updateByOldKeyAfterKeyChanged_data()
    {
        QTest::addColumn<bool>("cached");
        // The same steps are run in both modes, because the old key has to survive until the
        // write: up to the post in direct mode, and beyond it, up to applyUpdates(), when changes
        // are cached.
        QTest::newRow("direct") << false;
        QTest::newRow("cached") << true;
    }

    void updateByOldKeyAfterKeyChanged()
    {
        QFETCH(bool, cached);
        auto db = shop();
        Connection &c = db->connection();
        Query tblVare(&c);
        tblVare.setSql(QStringLiteral("select * from xvare where va_id = :va_id"));
        tblVare.setParam(QStringLiteral("va_id"), QStringLiteral("D-100"));
        tblVare.setUpdateTable(QStringLiteral("xvare"));
        tblVare.setCachedUpdates(cached);
        tblVare.open();
        // Changes the primary key itself. The update must look for D-100, the key the server still
        // has, and set D-101. Searching by the new key would match no row.
        tblVare.fieldByName(QStringLiteral("VA_ID")).setValue(QStringLiteral("D-101"));
        tblVare.fieldByName(QStringLiteral("VA_NAVN")).setValue(QStringLiteral("Dekk vinter"));
        QCOMPARE(tblVare.fieldByName(QStringLiteral("VA_ID")).oldValue().toString(),
                 QStringLiteral("D-100"));
        tblVare.post();
        if (cached) {
            tblVare.applyUpdates();
            tblVare.commitUpdates();
        }
        QCOMPARE(count(c, QStringLiteral("select count(*) from xvare where va_id = 'D-100'")), 0);
        QCOMPARE(
            c.scalar(QStringLiteral("select va_navn from xvare where va_id = 'D-101'")).toString(),
            QStringLiteral("Dekk vinter"));
        // Still three products, so the key change was one update and not an insert beside the old
        // row.
        QCOMPARE(count(c, QStringLiteral("select count(*) from xvare")), 3);
    }

    void explicitStatementsAndDefaults()
    {
        auto db = shop();
        Connection &c = db->connection();
        c.execScript(QStringLiteral("insert into xvare values ('X-1', 'Gammel', 1)"));
        Query q(&c);
        q.setSql(QStringLiteral(
            "select va_id, va_navn, va_aktiv from xvare where va_id like 'X%' order by va_id"));
        // Each statement leaves its own mark on the data, which proves it was used rather than a
        // generated one: the insert turns the name into upper case and the update adds a star.
        // Parameters match fields whatever their case, as :VA_ID and :va_aktiv show.
        q.setInsertSql(QStringLiteral("insert into xvare (va_id, va_navn, va_aktiv) values "
                                      "(:VA_ID, upper(:VA_NAVN), :va_aktiv)"));
        // A parameter with the prefix OLD_ gets the field's value from before the edit, while the
        // plain name gets the new one. That lets the statement change the key and still find the
        // row.
        q.setModifySql(QStringLiteral(
            "update xvare set va_id = :VA_ID, va_navn = :VA_NAVN || '*' where va_id = :OLD_VA_ID"));
        q.setDeleteSql(QStringLiteral("delete from xvare where va_id = :OLD_VA_ID"));
        q.setRefreshSql(
            QStringLiteral("select va_id, va_navn, va_aktiv from xvare where va_id = :VA_ID"));
        // Declared before the query is opened, so the default is in place when append() creates
        // the row, and va_aktiv reads 1 without being typed.
        q.declareField(QStringLiteral("VA_AKTIV")).setDefaultValue(1);
        q.open();
        q.append();
        QCOMPARE(q.fieldByName(QStringLiteral("va_aktiv")).asInteger(), 1);
        q.fieldByName(QStringLiteral("VA_ID")).setValue(QStringLiteral("X-2"));
        q.fieldByName(QStringLiteral("VA_NAVN")).setValue(QStringLiteral("ny"));
        q.post();
        QCOMPARE(
            c.scalar(QStringLiteral("select va_navn from xvare where va_id = 'X-2'")).toString(),
            QStringLiteral("NY"));
        // Fetches the current row again by its key. This brings in "NY", the name the server made
        // out of the typed "ny".
        q.refreshRecord();
        QCOMPARE(q.fieldByName(QStringLiteral("VA_NAVN")).asString(), QStringLiteral("NY"));
        q.first();
        // Row X-1 becomes X-0. The update finds it by the old key X-1, and the name comes back as
        // "Gammel*".
        q.fieldByName(QStringLiteral("VA_ID")).setValue(QStringLiteral("X-0"));
        q.post();
        QCOMPARE(
            c.scalar(QStringLiteral("select va_navn from xvare where va_id = 'X-0'")).toString(),
            QStringLiteral("Gammel*"));
        // The old value has to move on after a successful post. The delete must now look for X-0,
        // not X-1, and the one row left is X-2.
        q.deleteRecord();
        QCOMPARE(count(c, QStringLiteral("select count(*) from xvare where va_id like 'X%'")), 1);
        // A statement that finds no row is an error unless the dataset says otherwise.
        c.exec(QStringLiteral("delete from xvare where va_id = 'X-2'"));
        // The current row X-2 was just removed behind the dataset's back, so the update matches
        // nothing. The failed post leaves the row in edit, and the second post, with the check
        // turned off, therefore needs no new edit() and ends in Browse.
        q.edit();
        q.fieldByName(QStringLiteral("VA_NAVN")).setValue(QStringLiteral("borte"));
        QVERIFY_THROWS_EXCEPTION(Error, q.post());
        q.setRequireRowFound(false);
        q.post();
        QCOMPARE(q.state(), DatasetState::Browse);
    }

    void updateErrorMaySkipARow()
    {
        auto db = shop();
        Connection &c = db->connection();
        Table lines(&c);
        lines.setTableName(QStringLiteral("xordrelinje"));
        lines.setCachedUpdates(true);
        QStringList refused;
        lines.onUpdateError = [&](Dataset &d, const DatabaseError &, UpdateKind kind,
                                  ErrorAction &a) {
            // A failed comparison here returns from the handler only, not from the test, and Qt
            // Test still records the failure.
            QCOMPARE(kind, UpdateKind::Insert);
            refused << d.fieldByName(QStringLiteral("ol_id")).asString();
            a = ErrorAction::Skip;
        };
        lines.open();
        for (int i = 1; i <= 3; ++i) {
            lines.append();
            lines.fieldByName(QStringLiteral("ol_id")).setValue(i);
            lines.fieldByName(QStringLiteral("ol_or_id")).setValue(1);
            lines.fieldByName(QStringLiteral("ol_levert")).setValue(i == 2 ? -1.0 : 1.0);
            lines.post();
        }
        lines.applyUpdates();
        QCOMPARE(count(c, QStringLiteral("select count(*) from xordrelinje")), 2);
        QVERIFY_THROWS_EXCEPTION(Error, lines.refresh()); // the cache still holds changes
        lines.commitUpdates();
        lines.refresh();
        QCOMPARE(lines.recordCount(), 2);
    }

    void joinedColumnsAreLeftOutOfWrites()
    {
        auto db = shop();
        Connection &c = db->connection();
        c.execScript(QStringLiteral(
            "insert into xordrelinje (ol_id, ol_or_id, ol_va_id) values (1, 1, 'D-100')"));
        Query q(&c);
        // The result mixes the columns of xordrelinje with va_navn from the joined table. The
        // update must name only columns the update table has, or the server would refuse the
        // statement.
        q.setSql(QStringLiteral(
            "select xordrelinje.*, va_navn from xordrelinje left join xvare on va_id = ol_va_id"));
        q.setUpdateTable(QStringLiteral("xordrelinje"));
        q.open();
        q.fieldByName(QStringLiteral("ol_pris")).setValue(250.0);
        q.post();
        QCOMPARE(c.scalar(QStringLiteral("select ol_pris from xordrelinje")).toDouble(), 250.0);
        // The joined value must still be in the row after the post, although it took no part in
        // the write.
        QCOMPARE(q.fieldByName(QStringLiteral("va_navn")).asString(),
                 QStringLiteral("Dekk sommer"));
        // A column marked read-only refuses edits.
        q.fieldByName(QStringLiteral("va_navn")).setReadOnly(true);
        // The refusal comes when the value is set, before a post is tried.
        QVERIFY_THROWS_EXCEPTION(
            Error, q.fieldByName(QStringLiteral("va_navn")).setValue(QStringLiteral("x")));
    }

    void masterDetailFollowsScroll()
    {
        auto db = shop();
        Connection &c = db->connection();
        // The orders have two, one and no lines, so each step of the header gives a different line
        // count: 2, 1, 0, and 2 again after first().
        c.execScript(QStringLiteral(
            "insert into xordre (or_id) values (1), (2), (3);"
            "insert into xordrelinje (ol_id, ol_or_id) values (10, 1), (11, 1), (20, 2);"));
        Query hdr(&c), lines(&c);
        hdr.setSql(QStringLiteral("select * from xordre order by or_id"));
        hdr.setUpdateTable(QStringLiteral("xordre"));
        DataSource dsOrdre(&hdr);
        lines.setSql(
            QStringLiteral("select * from xordrelinje where ol_or_id = :OR_ID order by ol_id"));
        lines.setMasterSource(&dsOrdre);
        int reopened = 0;
        // Counts how often the detail is opened. The edit further down must leave the count
        // unchanged, which shows that the detail is reopened when its link value changes and not
        // at each notice from the master.
        lines.afterOpen = [&](Dataset &) { ++reopened; };
        hdr.open();
        lines.open();
        QCOMPARE(lines.recordCount(), 2);
        hdr.next();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.fieldByName(QStringLiteral("ol_id")).asInteger(), 20);
        hdr.next();
        QCOMPARE(lines.recordCount(), 0);
        hdr.first();
        QCOMPARE(lines.recordCount(), 2);
        const int before = reopened;
        // An edit of a field that is no link leaves the detail alone.
        hdr.fieldByName(QStringLiteral("or_ku_id")).setValue(4);
        hdr.post();
        QCOMPARE(reopened, before);

        // A detail table by master fields.
        Table t(&c);
        t.setTableName(QStringLiteral("xordrelinje"));
        // The second argument names the field in the master and the third the matching field in
        // this table. The table filters its rows by the pair, with no SQL from the caller.
        t.setMasterFields(&dsOrdre, QStringLiteral("OR_ID"), QStringLiteral("OL_OR_ID"));
        t.setIndexFieldNames(QStringLiteral("ol_id"));
        t.open();
        QCOMPARE(t.recordCount(), 2);
        hdr.next();
        QCOMPARE(t.recordCount(), 1);
        // A new detail row belongs to the master's current row, and is stored so; with
        // nothing typed it is not stored at all.
        const int master = hdr.fieldByName(QStringLiteral("or_id")).asInteger();
        // The link field is filled in from the master, here with 2. That preset value doesn't
        // count as a change, so a row the user hasn't touched is not reported as modified.
        t.append();
        QCOMPARE(t.fieldByName(QStringLiteral("ol_or_id")).asInteger(), master);
        QVERIFY(!t.isModified());
        t.cancel();
        t.append();
        t.fieldByName(QStringLiteral("ol_id")).setValue(99);
        t.post();
        QCOMPARE(c.scalar(QStringLiteral("select ol_or_id from xordrelinje where ol_id = 99")).toInt(),
                 master);
        QCOMPARE(t.recordCount(), 2);
    }

    void locateAndLookup_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("found"); // empty: not found
        QTest::newRow("exact") << "VA_NAVN" << QVariant(QStringLiteral("Felg stål")) << 0
                               << "F-200";
        QTest::newRow("other case refused")
            << "va_navn" << QVariant(QStringLiteral("felg STÅL")) << 0 << "";
        QTest::newRow("case-insensitive") << "va_navn" << QVariant(QStringLiteral("felg STÅL"))
                                          << int(LocateOption::CaseInsensitive) << "F-200";
        // The partial option accepts a value that begins with the given text, so "dekk" finds
        // "Dekk sommer" once case is ignored too.
        QTest::newRow("partial") << "va_navn" << QVariant(QStringLiteral("dekk"))
                                 << int(LocateOption::CaseInsensitive | LocateOption::PartialKey)
                                 << "D-100";
        // Several fields are given in one string with semicolons between them, and the values as a
        // list in the same order. Both must match in the same row.
        QTest::newRow("two fields")
            << "va_aktiv;va_navn" << QVariant(QVariantList{0, QStringLiteral("Arbeid")}) << 0
            << "A-1";
        // The column is a number but the value looked for is text. The two must compare equal, so
        // "0" finds the product with va_aktiv 0.
        QTest::newRow("number as text")
            << "va_aktiv" << QVariant(QStringLiteral("0")) << 0 << "A-1";
    }

    void locateAndLookup()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(QString, found);
        auto db = shop();
        Table t(&db->connection());
        t.setTableName(QStringLiteral("xvare"));
        t.setIndexFieldNames(QStringLiteral("va_id"));
        t.open();
        // Sorted by key, the last row is F-200. Starting there means that finding A-1 or D-100
        // requires looking at rows before the cursor, and that a failed search has a position
        // other than the first to keep.
        t.last();
        const Bookmark before = t.bookmark();
        const bool ok = t.locate(fields, values, LocateOptions(options));
        QCOMPARE(ok, !found.isEmpty());
        if (ok)
            QCOMPARE(t.fieldByName(QStringLiteral("va_id")).asString(), found);
        else
            QCOMPARE(t.bookmark(), before);
        t.first();
        // lookup() takes no options and so compares exactly. The cases that depend on ignoring
        // case are therefore expected to give an empty text here, even though locate() found them.
        // The cursor must not move, which is checked by the row number afterwards.
        QCOMPARE(t.lookup(fields, values, QStringLiteral("VA_ID")).toString(),
                 options & int(LocateOption::CaseInsensitive) ? QString() : found);
        QCOMPARE(t.recNo(), 0);
    }

    void replacedTemplateLineKeepsValuesBound()
    {
        auto db = shop();
        Connection &c = db->connection();
        c.execScript(QStringLiteral("insert into xordre (or_id, or_status, or_fritekst) values "
                                    "(1, 2, 'O''Brien'), (2, 3, 'x'), (3, 2, 'y')"));
        Query q(&c);
        q.setSql(QStringLiteral("select or_id\n"
                                "from xordre\n"
                                "where or_fritekst <> :tekst\n"
                                "  and or_status between 2 and 3\n"
                                "order by or_id"));
        q.setParam(QStringLiteral("tekst"), QStringLiteral("O'Brien"));
        bool centrallyManaged = false;
        // Runs just before the statement is sent, so the replaced text is used by the same open().
        // The value of :tekst was bound earlier and must survive the change of text.
        q.beforeExecute = [&](Query &self) {
            if (centrallyManaged)
                self.setSqlLine(3, QStringLiteral("  and or_status = 2"));
        };
        q.open();
        // Order 1 is left out by its text, and orders 2 and 3 have status 3 and 2, both within the
        // range. With the line replaced by status 2, only order 3 is left.
        QCOMPARE(q.recordCount(), 2);
        q.close();
        centrallyManaged = true;
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("or_id")).asInteger(), 3);
        QCOMPARE(q.sqlLine(3), QStringLiteral("  and or_status = 2"));

        // Named slots take SQL of the code's own; the value is still a parameter.
        Query s(&c);
        // A slot that has not been filled counts as empty text, so the first run counts all three
        // orders.
        s.setSql(QStringLiteral("select count(*) n from xordre {{where}}"));
        s.open();
        QCOMPARE(s.fieldByName(QStringLiteral("n")).asInteger(), 3);
        s.setSlot(QStringLiteral("where"), QStringLiteral("where or_id = :or_id"));
        s.setParam(QStringLiteral("or_id"), 2);
        // The query is still open from the run above. Opening it again runs the new statement, and
        // the count goes from 3 to 1.
        s.open();
        QCOMPARE(s.fieldByName(QStringLiteral("n")).asInteger(), 1);
    }

    void parametersSkipTextCastsAndBodies()
    {
        auto db = shop();
        Connection &c = db->connection();
        Query q(&c);
        // Packs the places where a colon does not start a parameter into one statement: quoted
        // text, the :: cast, a $$ body, and both kinds of comment. Only :k and :n are real, and :k
        // is listed once although it is used twice.
        q.setSql(QStringLiteral("select ':x' as a, :k::int as b, $$ y:z $$ as c, -- kl:10 :z\n"
                                ":k + 1 /* :w */ as d, cast(:n as int) is null as e"));
        QCOMPARE(q.paramNames(), (QStringList{QStringLiteral("k"), QStringLiteral("n")}));
        q.setParam(QStringLiteral("K"), 5);
        // A null value says nothing about its type, so the type is passed along with it.
        q.setParam(QStringLiteral("n"), QVariant(), QMetaType(QMetaType::Int));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("a")).asString(), QStringLiteral(":x"));
        QCOMPARE(q.fieldByName(QStringLiteral("b")).asInteger(), 5);
        QCOMPARE(q.fieldByName(QStringLiteral("c")).asString(), QStringLiteral(" y:z "));
        QCOMPARE(q.fieldByName(QStringLiteral("d")).asInteger(), 6);
        QVERIFY(q.fieldByName(QStringLiteral("e")).asBoolean());

        // Parameter parsing off: the text goes as it stands.
        Query raw(&c);
        // Turned off before the text is set, so neither the $$ block nor the colon in 'kl:10' is
        // looked at for parameters.
        raw.setParamCheck(false);
        raw.setSql(QStringLiteral("do $$ begin perform 1; end $$"));
        raw.execSql();
        raw.setSql(QStringLiteral("update xordre set or_fritekst = 'kl:10' where false"));
        raw.execSql();
        QCOMPARE(raw.rowsAffected(), 0);
    }

    void bitsAndTimestampsRoundTrip()
    {
        auto db = shop();
        Connection &c = db->connection();
        Table t(&c);
        t.setTableName(QStringLiteral("xordre"));
        t.open();
        // Has whole seconds, since the text compared further down shows no smaller part.
        const QDateTime when(QDate(2026, 7, 1), QTime(14, 30, 15));
        t.append();
        t.fieldByName(QStringLiteral("or_id")).setValue(1);
        t.fieldByName(QStringLiteral("or_betalt")).setValue(true); // a bit column: goes as 1
        t.fieldByName(QStringLiteral("or_dato")).setValue(when);
        t.post();
        // The server's defaults come back after the insert.
        QCOMPARE(t.fieldByName(QStringLiteral("or_status")).asInteger(), 1);
        QCOMPARE(c.scalar(QStringLiteral("select or_betalt from xordre")).toInt(), 1);
        // Lets the server format the stored time, so the check doesn't depend on the conversion
        // used when reading. The refresh below then tests the way back.
        QCOMPARE(
            c.scalar(QStringLiteral("select to_char(or_dato, 'YYYY-MM-DD HH24:MI:SS') from xordre"))
                .toString(),
            QStringLiteral("2026-07-01 14:30:15"));
        t.refresh();
        QCOMPARE(t.fieldByName(QStringLiteral("or_dato")).asDateTime(), when);
        QVERIFY(t.fieldByName(QStringLiteral("or_betalt")).asBoolean());
        t.fieldByName(QStringLiteral("or_betalt")).setAsBoolean(false);
        t.post();
        QCOMPARE(c.scalar(QStringLiteral("select or_betalt from xordre")).toInt(), 0);
    }

    void refreshAndRefreshRecord()
    {
        auto db = shop();
        Connection &c = db->connection();
        Query q(&c);
        q.setSql(QStringLiteral("select va_id, va_navn, va_aktiv from xvare order by va_id"));
        q.setUpdateTable(QStringLiteral("xvare"));
        q.open();
        QVERIFY(q.locate(QStringLiteral("va_id"), QStringLiteral("D-100")));
        // Sent straight through the connection, so the dataset knows nothing of the change until
        // refreshRecord() reads the row again.
        c.exec(QStringLiteral("update xvare set va_navn = 'Ny' where va_id = 'D-100'"));
        q.refreshRecord();
        QCOMPARE(q.fieldByName(QStringLiteral("va_navn")).asString(), QStringLiteral("Ny"));
        c.exec(QStringLiteral("insert into xvare values ('B-5', 'Batteri', 1)"));
        int refreshed = 0;
        // Clearing the slot from inside replaces the very function that is running. The counter is
        // raised first, so the handler uses nothing it captured after detaching. Two refreshes
        // then give a count of 1.
        q.afterRefresh = [&](Dataset &d) {
            ++refreshed;
            d.afterRefresh = nullptr; // a handler may detach itself
        };
        q.refresh();
        q.refresh();
        QCOMPARE(refreshed, 1);
        QCOMPARE(q.recordCount(), 4);
        // The new B-5 sorts before D-100 and pushes it one place down. The refresh must keep the
        // cursor on the same record, not on the same row number.
        QCOMPARE(q.fieldByName(QStringLiteral("va_id")).asString(), QStringLiteral("D-100"));
        c.exec(QStringLiteral("delete from xvare where va_id = 'D-100'"));
        // The row is gone from the server, so refreshing it takes it out of the dataset too, and
        // four rows become three.
        q.refreshRecord();
        QCOMPARE(q.recordCount(), 3);
    }

    void calculatedAndLookupFields()
    {
        auto db = shop();
        Connection &c = db->connection();
        c.execScript(QStringLiteral(
            "insert into xordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris) "
            "values (1, 1, 'D-100', 2, 500), (2, 1, 'F-200', 4, 100)"));
        // Declared before q because q's lookup field refers to it, and so it is also destroyed
        // after q.
        Table xvare(&c);
        xvare.setTableName(QStringLiteral("xvare"));
        xvare.open();
        Query q(&c);
        q.setSql(QStringLiteral("select * from xordrelinje order by ol_id"));
        // Neither field is a column of the statement. Both are declared before the query opens,
        // alongside the fields that come from the columns.
        q.declareField(QStringLiteral("LINJESUM"), FieldKind::Calculated,
                       QMetaType(QMetaType::Double))
            .setDisplayFormat(QStringLiteral("#,##0.00"));
        q.declareField(QStringLiteral("VareNavn"), FieldKind::Lookup, QMetaType(QMetaType::QString))
            .setLookup(&xvare, QStringLiteral("OL_VA_ID"), QStringLiteral("VA_ID"),
                       QStringLiteral("VA_NAVN"));
        int calcs = 0;
        // Runs for the row being calculated and reads its fields through d. It must not rely on
        // the cursor, since rows other than the current one are calculated for display as well.
        q.onCalcFields = [&](Dataset &d) {
            ++calcs;
            d.fieldByName(QStringLiteral("LINJESUM"))
                .setValue(d.fieldByName(QStringLiteral("OL_LEVERT")).asFloat() *
                          d.fieldByName(QStringLiteral("OL_PRIS")).asFloat());
        };
        q.open();
        // The default locale decides the comma and the thousands separator in the display texts
        // below. It applies to the whole process, so it is set back at the end.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        QCOMPARE(q.fieldByName(QStringLiteral("linjesum")).asFloat(), 1000.0);
        Field &sum = q.fieldByName(QStringLiteral("LINJESUM"));
        // Shows row 1 while the cursor is on row 0. The sum there is 4 * 100, and the row 0 text
        // below comes from 2 * 500, with a no-break space as the thousands separator.
        QCOMPARE(q.displayTextAt(1, sum), QStringLiteral("400,00"));
        QCOMPARE(q.displayTextAt(0, sum), QString::fromUtf8("1\u00a0000,00"));
        QCOMPARE(q.valueAt(1, q.fieldByName(QStringLiteral("varenavn"))).toString(),
                 QStringLiteral("Felg stål"));
        // An edit recomputes the row.
        q.fieldByName(QStringLiteral("ol_levert")).setValue(3);
        // The sum follows the unposted edit at once, 3 * 500, and cancelling brings it back to
        // 1000. The reference taken before the edit stays usable throughout.
        QCOMPARE(sum.asFloat(), 1500.0);
        q.cancel();
        QCOMPARE(sum.asFloat(), 1000.0);
        // A lower limit only, because the number of recalculations is up to the dataset and may
        // change.
        QVERIFY(calcs >= 3);
        QLocale::setDefault(QLocale::c());
    }

    void filtersAndBookmarks()
    {
        MemoryTable m;
        m.addField(QStringLiteral("DHR_ID"), QMetaType(QMetaType::Int));
        m.addField(QStringLiteral("DHR_STATUS"), QMetaType(QMetaType::Int));
        m.addField(QStringLiteral("NAVN"), QMetaType(QMetaType::QString));
        m.open();
        const QList<QVariantList> rows = {
            {1, 1, "Dekk"}, {2, 4, "dekk"}, {3, 3, "Felg"}, {4, QVariant(), "Dekk"}};
        for (const auto &r : rows) {
            m.append();
            for (int i = 0; i < 3; ++i)
                m.field(i).setValue(r[i]);
            m.post();
        }
        // The statuses are 1, 4, 3 and null. Rows 1 and 3 pass, and the null row does not, since a
        // comparison with null is not true.
        m.setFilter(QStringLiteral("DHR_STATUS < 4"));
        m.setFiltered(true);
        QCOMPARE(m.recordCount(), 2);
        // Row 4 passes by its null status. Row 1 has a matching name but is ruled out by its
        // status 1. Row 2 is spelled "dekk" and so fails while case counts, and passes once it is
        // ignored, which takes the count from 1 to 2.
        m.setFilter(
            QStringLiteral("dhr_status is null or (navn like 'D%' and not dhr_status = 1)"));
        QCOMPARE(m.recordCount(), 1);
        m.setFilterCaseInsensitive(true);
        QCOMPARE(m.recordCount(), 2);
        // The text filter is emptied so that the handler alone decides. refilter() then puts the
        // newly assigned handler to use, and ids 2 and 4 remain.
        m.setFilter(QString());
        m.filterRecord = [](Dataset &d) {
            return d.fieldByName(QStringLiteral("DHR_ID")).asInteger() % 2 == 0;
        };
        m.refilter();
        QCOMPARE(m.recordCount(), 2);
        // An unfinished expression is refused when it is set, not later when rows are tested.
        QVERIFY_THROWS_EXCEPTION(Error, m.setFilter(QStringLiteral("navn = ")));
        m.setFiltered(false);
        QCOMPARE(m.recordCount(), 4);

        m.last();
        // Marks the record with id 4. The insert at the top shifts its row number, and the
        // bookmark must still lead to that record.
        const Bookmark b = m.bookmark();
        m.first();
        m.insert(); // before the first row
        m.fieldByName(QStringLiteral("DHR_ID")).setValue(0);
        m.post();
        QCOMPARE(m.recNo(), 0);
        m.gotoBookmark(b);
        QCOMPARE(m.fieldByName(QStringLiteral("DHR_ID")).asInteger(), 4);
        // Once its record is deleted the bookmark is invalid, and using it raises an error instead
        // of landing on a neighbour.
        m.deleteRecord();
        QVERIFY(!m.bookmarkValid(b));
        QVERIFY_THROWS_EXCEPTION(Error, m.gotoBookmark(b));
        // Deleting the last row left the cursor on the new last one, number 3 of rows 0 to 3. A
        // move of -10 stops at the first row and returns the steps really taken, -3.
        QCOMPARE(m.moveBy(-10), -3);
        QVERIFY(m.bof());
    }

    void disabledControlsHearNothingUntilEnabled()
    {
        MemoryTable m;
        m.addField(QStringLiteral("A"), QMetaType(QMetaType::Int));
        DataSource src(&m);
        int changes = 0;
        src.onDataChange = [&](DataSource &, Field *) { ++changes; };
        m.open();
        // Opening sends notices of its own, so the count starts afresh here.
        changes = 0;
        {
            // Holds the notices back until the end of the block. Fifteen calls then give no notice
            // inside it and a single one when the guard goes out of scope, so that bound controls
            // catch up once.
            ControlsDisabled quiet(m);
            for (int i = 0; i < 5; ++i) {
                m.append();
                m.fieldByName(QStringLiteral("A")).setValue(i);
                m.post();
            }
            QCOMPARE(changes, 0);
        }
        QCOMPARE(changes, 1);
        QCOMPARE(m.recordCount(), 5);
        m.refresh(); // a memory table keeps its rows
        QCOMPARE(m.recordCount(), 5);
    }

    void handlersMoveOtherDatasetsFromEvents()
    {
        // A line posted from the header's BeforePost, and the header cancelled from
        // its own BeforePost (an untouched new order simply disappears).
        MemoryTable hdr, lines;
        hdr.addField(QStringLiteral("OR_ID"), QMetaType(QMetaType::Int));
        lines.addField(QStringLiteral("OL_ID"), QMetaType(QMetaType::Int));
        hdr.open();
        lines.open();
        // Called inside hdr.post() and works on both datasets from there. Posting the open line
        // first means it is stored before the header goes on.
        hdr.beforePost = [&](Dataset &d) {
            if (lines.isEditing())
                lines.post();
            if (d.fieldByName(QStringLiteral("OR_ID")).isNull()) {
                // After the cancel there is no record left for the running post to store, so the
                // post has to be stopped. The silent abort does that, and the header ends in
                // Browse with its one earlier row.
                d.cancel();
                abortSilently();
            }
        };
        hdr.append();
        hdr.fieldByName(QStringLiteral("OR_ID")).setValue(1);
        lines.append();
        lines.fieldByName(QStringLiteral("OL_ID")).setValue(1);
        hdr.post();
        QCOMPARE(lines.state(), DatasetState::Browse);
        QCOMPARE(lines.recordCount(), 1);
        hdr.append();
        hdr.fieldByName(QStringLiteral("OR_ID")).clear();
        QVERIFY_THROWS_EXCEPTION(SilentAbort, hdr.post());
        QCOMPARE(hdr.state(), DatasetState::Browse);
        QCOMPARE(hdr.recordCount(), 1);
    }

    void failedOpenLeavesQueryClosed()
    {
        auto db = shop();
        Query q(&db->connection());
        q.setSql(QStringLiteral("select * from finnes_ikke"));
        // The table doesn't exist, so the error comes from the server. The query must end up
        // closed, not half open.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
        QVERIFY(!q.isActive());
        // A query with no connection can be created and given a statement, and fails when it is
        // opened.
        Query none;
        none.setSql(QStringLiteral("select 1"));
        QVERIFY_THROWS_EXCEPTION(Error, none.open());
        // Two ways to ask for a field: fieldByName() throws when there is none, while findField()
        // returns null and leaves the decision to the caller.
        QVERIFY_THROWS_EXCEPTION(Error, q.fieldByName(QStringLiteral("mangler")));
        QCOMPARE(q.findField(QStringLiteral("mangler")), nullptr);
    }

    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const QDateTime dt(QDate(2026, 3, 9), QTime(8, 5, 0));
        // The letters mm stand for the month unless they follow the hour, where they mean minutes.
        // The same mm thus gives 03 in the first place and 05 in the second, while nn means
        // minutes.
        QTest::newRow("date and minutes") << QVariant(dt) << "dd mm yyyy hh:mm"
                                          << "09 03 2026 08:05";
        QTest::newRow("nn minutes") << QVariant(dt) << "dd.mm.yyyy hh:nn"
                                    << "09.03.2026 08:05";
        // Without a comma in the format the thousands are not grouped. The decimal sign is the
        // locale's, whatever the format says.
        QTest::newRow("two decimals") << QVariant(1234.5) << "0.00"
                                      << "1234,50";
        QTest::newRow("grouped") << QVariant(1234.5) << "#,##0.00"
                                 << QString::fromUtf8("1\u00a0234,50");
        // A # prints a decimal only if there is one to show. For 55 both the digit and the decimal
        // sign go, so no loose comma is left behind.
        QTest::newRow("optional decimals") << QVariant(55.0) << "0.#"
                                           << "55";
        QTest::newRow("one decimal") << QVariant(55.5) << "0.#"
                                     << "55,5";
        QTest::newRow("null") << QVariant() << "0.00"
                              << "";
        // Day and month names are the shop's, not English.
        QTest::newRow("day name of a date") << QVariant(QDate(2026, 3, 12)) << "dddd dd.mm"
                                            << QString::fromUtf8("torsdag 12.03");
        // Four m's give the month's full name, and a single d gives the day without a leading
        // zero.
        QTest::newRow("month name of a date and time") << QVariant(dt) << "d. mmmm yyyy"
                                                       << QString::fromUtf8("9. mars 2026");
    }

    void displayFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        // The expected texts have Norwegian names, decimal commas and no-break spaces, so the
        // default locale is switched for the call and then set back to C for the tests that
        // follow.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        QCOMPARE(formatValue(value, format), text);
        QLocale::setDefault(QLocale::c());
    }
};

// Creates the application object and runs the test slots. The class is declared in a source file,
// so the generated moc code has to be included at the end, after the class is complete.
QTEST_MAIN(tst_Dataset)
#include "tst_dataset.moc"
