// What is paid per invoice (betalt_ordre), kept by the payments' triggers: after every
// kind of change to the payments it holds what the payments themselves add up to; two
// workstations posting to the same invoices at once both count; a database made before
// the table gets it, with what was paid already, at login.
#include "platform/connection.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <thread>

using platform::Connection;

namespace {

// The sums counted from the payments, one text per invoice that has anything to show:
// each payment rounded to the øre as numeric; fees (9) and payments without a form count
// nowhere, interest (12) on its own, payments without a date apart from the dated ones.
const char *kFraBetalingene = R"(
select coalesce(string_agg(concat_ws('/', id, betalt, udatert, rente, siste), ' '
  order by id), '')
from (select x.be_or_id as id,
    sum(case when x.be_bf_id in (9, 12) or x.be_dato is null then 0
      else round(x.be_belop::numeric, 2) * 100 end)::bigint as betalt,
    sum(case when x.be_bf_id not in (9, 12) and x.be_dato is null
      then round(x.be_belop::numeric, 2) * 100 else 0 end)::bigint as udatert,
    sum(case when x.be_bf_id = 12 then round(x.be_belop::numeric, 2) * 100 else 0 end)::bigint
      as rente,
    max(case when x.be_bf_id not in (9, 12) and x.be_belop <> 0 then x.be_dato end) as siste
  from betaling x where x.be_or_id is not null and x.be_bf_id is not null
  group by x.be_or_id) f
where (betalt, udatert, rente) <> (0, 0, 0) or siste is not null)";

const char *kHoldt = R"(
select coalesce(string_agg(concat_ws('/', bp_or_id, bp_betalt, bp_udatert, bp_rente,
  bp_siste), ' ' order by bp_or_id), '')
from betalt_ordre
where (bp_betalt, bp_udatert, bp_rente) <> (0, 0, 0) or bp_siste is not null)";

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString fraBetalingene(Connection &c)
{
    return c.scalar(S(kFraBetalingene)).toString();
}

QString holdt(Connection &c)
{
    return c.scalar(S(kHoldt)).toString();
}

} // namespace

class tst_BetaltOrdre : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void sumsFollowEveryChange()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        const struct
        {
            const char *what;
            const char *sql;
        } steps[] = {
            {"a cash payment", "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) "
                               "values (1, 1, 100, '2026-03-01 10:00')"},
            {"parts of an øre, rounded as numeric",
             "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values "
             "(1, 7, 0.285, '2026-03-02'), (1, 7, 100.005, '2026-03-02'), (1, 7, 2.675, "
             "'2026-02-27')"},
            {"fee and interest", "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) "
                                 "values (1, 9, 50, '2026-03-05'), (1, 12, 12.5, '2026-03-06')"},
            {"no date, no form, no invoice",
             "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values "
             "(1, 7, 20, null), (1, null, 30, '2026-03-07'), (null, 7, 40, '2026-03-07')"},
            {"a refund and what it refunds",
             "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values "
             "(10, 2, 500, '2026-03-01'), (10, 2, -500, '2026-03-02'), (10, 7, 0, '2026-03-09')"},
            {"many invoices in one statement",
             "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) "
             "select 2 + g % 40, case when g % 7 = 0 then 9 when g % 11 = 0 then 12 else 7 end,"
             " (g * 37 % 1000) / 8.0, timestamp '2026-01-01' + g * interval '5 hours' "
             "from generate_series(1, 400) g"},
            {"an amount changed", "update betaling set be_belop = be_belop + 1.005 "
                                  "where be_or_id = 2"},
            {"a date taken away", "update betaling set be_dato = null where be_or_id = 3"},
            {"moved to another invoice", "update betaling set be_or_id = 4 where be_or_id = 5"},
            {"moved to no invoice", "update betaling set be_or_id = null where be_or_id = 6"},
            {"a form changed", "update betaling set be_bf_id = 9 where be_or_id = 7"},
            {"an amount taken away", "update betaling set be_belop = null where be_or_id = 8"},
            {"only the status changed", "update betaling set be_statuskode = 1"},
            {"a key changed", "update betaling set be_id = be_id + 100000 where be_or_id = 9"},
            {"deleted", "delete from betaling where be_or_id in (2, 11) or be_bf_id = 12"},
            {"every payment of an invoice deleted", "delete from betaling where be_or_id = 1"},
            {"emptied", "truncate betaling"},
            {"after emptying", "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) "
                               "values (3, 7, 75.5, '2026-04-01')"},
        };
        for (const auto &step : steps) {
            c.execScript(S(step.sql));
            QVERIFY2(holdt(c) == fraBetalingene(c),
                     qPrintable(S(step.what) + S(": ") + holdt(c) + S(" against ") +
                                fraBetalingene(c)));
        }
        QCOMPARE(holdt(c), S("3/7550/0/0/2026-04-01 00:00:00"));

        // The øre of the amounts with parts of one, as numeric rounds them.
        c.execScript(S("truncate betaling; insert into betaling (be_or_id, be_bf_id, be_belop, "
                       "be_dato) values (1, 7, 0.285, '2026-03-02'), (1, 7, 100.005, "
                       "'2026-03-02'), (1, 7, 2.675, '2026-02-27')"));
        QCOMPARE(c.scalar(S("select bp_betalt from betalt_ordre where bp_or_id = 1")).toLongLong(),
                 qint64(29 + 10001 + 268));
    }

    // Two workstations post payments to the same two invoices at once, in opposite
    // orders: the second waits for the first and then counts both; neither deadlocks.
    void twoWorkstationsAtOnce()
    {
        testsupport::TestDatabase db;
        Connection &a = db.connection();
        a.execScript(S("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) "
                       "values (1, 7, 1, '2026-03-01')"));
        {
            platform::Transaction t(a);
            a.execScript(S("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) "
                           "values (1, 7, 10, '2026-03-02'), (2, 7, 20, '2026-03-02')"));
            QString feil;
            std::thread annen([&] {
                try {
                    Connection b(S("andre-arbeidsstasjon"));
                    b.setParameters(db.parameters());
                    b.open();
                    b.execScript(S("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) "
                                   "values (2, 7, 200, '2026-03-03'), (1, 7, 100, "
                                   "'2026-03-03')"));
                    b.close();
                } catch (const std::exception &e) {
                    feil = QString::fromUtf8(e.what());
                }
            });
            // Commit only once the other posting waits for this one.
            QElapsedTimer ventet;
            ventet.start();
            bool venter = false;
            while (!venter && ventet.elapsed() < 10000) {
                // The activity view is read afresh each time, not once per transaction.
                a.scalar(S("select pg_stat_clear_snapshot()"));
                venter = a.scalar(S("select count(*) from pg_stat_activity where datname = "
                                    "current_database() and wait_event_type = 'Lock'"))
                             .toInt() > 0;
                if (!venter)
                    QThread::msleep(20);
            }
            t.commit();
            annen.join();
            QVERIFY2(feil.isEmpty(), qPrintable(feil));
            QVERIFY(venter);
        }
        QCOMPARE(holdt(a), fraBetalingene(a));
        QCOMPARE(a.scalar(S("select string_agg(bp_or_id || ':' || bp_betalt, ' ' order by "
                            "bp_or_id) from betalt_ordre"))
                     .toString(),
                 S("1:11100 2:22000"));
    }

    // A database made before the table: the login's script makes it once, counts what
    // was paid already, and from then on the triggers keep it.
    void madeAtLoginForAnOlderDatabase()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(S("drop table betalt_ordre; drop index ix_betaling_dato; "
                       "drop function betalt_ordre_ny, betalt_ordre_endret, betalt_ordre_slettet, "
                       "betalt_ordre_tom cascade; drop function betalt_ordre_regn, betalt_ordre_bidrag;"
                       "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values "
                       "(1, 7, 100.005, '2026-03-01'), (1, 12, 5, '2026-03-02'), "
                       "(2, 9, 50, '2026-03-01'), (2, 7, 20, null), (3, 7, 1, '2026-03-01')"));
        QFile script(S(":/db/base/97_payment_sums.sql"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString sql = QString::fromUtf8(script.readAll());
        c.execScript(sql);
        QCOMPARE(holdt(c), fraBetalingene(c));
        QCOMPARE(holdt(c), S("1/10001/0/500/2026-03-01 00:00:00 2/0/2000/0 "
                             "3/100/0/0/2026-03-01 00:00:00"));
        // Again at the next login: nothing is made or counted twice.
        c.execScript(sql);
        c.execScript(S("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values "
                       "(3, 7, 2, '2026-03-04')"));
        QCOMPARE(holdt(c), fraBetalingene(c));
        QCOMPARE(c.scalar(S("select count(*) from pg_trigger where tgname like '%betalt_ordre'"))
                     .toInt(),
                 4);
    }
};

QTEST_GUILESS_MAIN(tst_BetaltOrdre)
#include "tst_betaltordre.moc"
