// A query closed and opened again with new parameter values keeps its statement
// prepared on the connection: sent once, then only run. What may make a kept statement
// wrong is checked here: new values, a new text, a table whose columns changed under it,
// a connection that signed in again, a statement the server refuses.
#include "platform/data/query.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QTest>

using namespace platform;

namespace {

int preparedCount(Connection &c)
{
    return c.scalar(QStringLiteral("select count(*) from pg_prepared_statements")).toInt();
}

QStringList column(Query &q, const QString &name)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(name).asString();
    return out;
}

} // namespace

class tst_KeptStatement : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void reopenedWithNewValuesReusesOneStatement()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QStringLiteral("create table kept (id int, navn text);"
                                    "insert into kept values (1, 'en'), (2, 'to'), (3, 'tre');"));
        const int before = preparedCount(c);
        Query q(&c);
        q.setSql(QStringLiteral("select id, navn from kept where id >= :fra order by id"));
        for (int fra : {1, 2, 3, 1}) {
            q.close();
            q.setParam(QStringLiteral("fra"), fra);
            q.open();
            QCOMPARE(q.recordCount(), 4 - fra);
            QCOMPARE(column(q, QStringLiteral("id")).first(), QString::number(fra));
        }
        QCOMPARE(preparedCount(c), before + 1);

        // Another query of the same text on the connection runs that statement too; a
        // new text gets one of its own.
        Query other(&c);
        other.setSql(QStringLiteral("select id, navn from kept where id >= :fra order by id"));
        other.setParam(QStringLiteral("fra"), 3);
        other.open();
        QCOMPARE(column(other, QStringLiteral("navn")), QStringList{QStringLiteral("tre")});
        QCOMPARE(preparedCount(c), before + 1);
        q.close();
        q.setSql(QStringLiteral("select navn from kept where id = :id"));
        q.setParam(QStringLiteral("id"), 2);
        q.open();
        QCOMPARE(column(q, QStringLiteral("navn")), QStringList{QStringLiteral("to")});
        QCOMPARE(preparedCount(c), before + 2);
    }

    // The connection's own reads and writes: a scalar read and a plain write sent again
    // with other values reuse their statements; a value a later run leaves out is null
    // there, not the earlier run's; the count of a write is its own.
    void scalarsAndWritesKeepTheirStatements()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QStringLiteral("create table kept (id int, navn text);"));
        const int before = preparedCount(c);
        const QString insert = QStringLiteral("insert into kept (id, navn) values (:id, :navn)");
        c.exec(insert, {{QStringLiteral("id"), 1}, {QStringLiteral("navn"), QStringLiteral("en")}});
        c.exec(insert, {{QStringLiteral("id"), 2}, {QStringLiteral("navn"), QStringLiteral("to")}});
        c.exec(insert, {{QStringLiteral("id"), 3}});
        const QString navn = QStringLiteral("select coalesce(navn, '<tom>') from kept where id = :id");
        QCOMPARE(c.scalar(navn, {{QStringLiteral("id"), 1}}).toString(), QStringLiteral("en"));
        QCOMPARE(c.scalar(navn, {{QStringLiteral("id"), 2}}).toString(), QStringLiteral("to"));
        QCOMPARE(c.scalar(navn, {{QStringLiteral("id"), 3}}).toString(), QStringLiteral("<tom>"));
        QVERIFY(!c.scalar(navn, {{QStringLiteral("id"), 9}}).isValid());
        const QString update = QStringLiteral("update kept set navn = :navn where id >= :fra");
        QCOMPARE(c.exec(update, {{QStringLiteral("navn"), QStringLiteral("x")},
                                 {QStringLiteral("fra"), 2}})
                     .numRowsAffected(),
                 2);
        QCOMPARE(c.exec(update, {{QStringLiteral("navn"), QStringLiteral("y")},
                                 {QStringLiteral("fra"), 3}})
                     .numRowsAffected(),
                 1);
        QCOMPARE(preparedCount(c), before + 3);

        // A write the server refuses raises its text and leaves the statement usable.
        c.execScript(QStringLiteral("alter table kept add constraint positiv check (id > 0);"));
        bool raised = false;
        try {
            c.exec(insert, {{QStringLiteral("id"), -1}, {QStringLiteral("navn"), QStringLiteral("n")}});
        } catch (const DatabaseError &) {
            raised = true;
        }
        QVERIFY(raised);
        c.exec(insert, {{QStringLiteral("id"), 4}, {QStringLiteral("navn"), QStringLiteral("fire")}});
        QCOMPARE(c.scalar(navn, {{QStringLiteral("id"), 4}}).toString(), QStringLiteral("fire"));
    }

    // The table's columns change between two opens (an upgrade of the database while the
    // program runs): the server refuses the old plan, the query prepares again and reads.
    void tableChangedUnderTheStatement()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QStringLiteral("create table kept (id int, navn text);"
                                    "insert into kept values (1, 'en');"));
        Query q(&c);
        q.setSql(QStringLiteral("select * from kept where id = :id"));
        q.setParam(QStringLiteral("id"), 1);
        q.open();
        QCOMPARE(q.fieldCount(), 2);
        q.close();
        c.execScript(QStringLiteral("alter table kept add column pris numeric default 12.5;"));
        q.open();
        QCOMPARE(q.fieldCount(), 3);
        QCOMPARE(q.fieldByName(QStringLiteral("pris")).asFloat(), 12.5);
    }

    // A row read again (after a post, or asked for) runs one kept statement, each time
    // with the row's own key, and gets the row's stored values.
    void rowReadAgainKeepsItsStatement()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QStringLiteral("create table kept (id int primary key, navn text);"
                                    "insert into kept values (1, 'en'), (2, 'to');"));
        Query q(&c);
        q.setSql(QStringLiteral("select id, navn from kept order by id"));
        q.setRefreshSql(QStringLiteral("select id, navn from kept where id = :id"));
        q.open();
        const int before = preparedCount(c);
        c.exec(QStringLiteral("update kept set navn = upper(navn)"));
        for (int round = 0; round < 2; ++round) {
            for (q.first(); !q.eof(); q.next())
                q.refreshRecord();
            QCOMPARE(column(q, QStringLiteral("navn")), (QStringList{QStringLiteral("EN"),
                                                                     QStringLiteral("TO")}));
        }
        QCOMPARE(preparedCount(c), before + 1);
    }

    // Signed in again (a new session): the statement of the old session is not run there.
    void newSessionPreparesAgain()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setSql(QStringLiteral("select :v::int + 1 as x"));
        q.setParam(QStringLiteral("v"), 1);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("x")).asInteger(), 2);
        q.close();
        c.close();
        c.open();
        q.setParam(QStringLiteral("v"), 41);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("x")).asInteger(), 42);
    }

    // A run the server refuses raises its text; the next open with good values reads.
    void refusedRunLeavesTheQueryUsable()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setSql(QStringLiteral("select 10 / :d::int as x"));
        q.setParam(QStringLiteral("d"), 5);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("x")).asInteger(), 2);
        q.close();
        q.setParam(QStringLiteral("d"), 0);
        bool raised = false;
        try {
            q.open();
        } catch (const DatabaseError &e) {
            raised = true;
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("division by zero")),
                     e.what());
        }
        QVERIFY(raised);
        QVERIFY(!q.isActive());
        q.setParam(QStringLiteral("d"), 2);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("x")).asInteger(), 5);
    }
};

QTEST_MAIN(tst_KeptStatement)
#include "tst_keptstatement.moc"
