/*
 * Runs the TStempling clocking rules against a seeded test database and checks what they leave in
 * the tables stempling and ordrelinje. A test builds a Butikk for the data, usually a
 * ScriptedPrompt to answer and record messages, and a Klokke that sets the time the rules see.
 * Clocking in closes the employee's open entry, and closing a billable entry books it on the
 * order, so most tests compare both tables as flat strings after a few clockings. The later tests
 * cover the end of the day, two competing connections and the per-order buttons, which recompute
 * totals instead of adding hours.
 */
#include "foundation/Maindatamodule.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/pause.h"
#include "scriptedprompt.h"
#include "shared/frmConfirmDialog.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "ui_frmConfirmDialog.h"
#include "workshop/Stempling.h"

#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>

namespace {

// Decodes as UTF-8 so that the Norwegian letters in messages and seed data compare equal to what
// the rules and the database return.
QString T(const char *s) { return QString::fromUtf8(s); }

// A department, the vehicle owner 500, mechanics 7 (with the labour article "7") and 8
// (without), an hour article, a fixed-price job and a non-billable job, the open orders
// 1234 and 999 and the effectuated order 555.
const char *const kShop = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (500, 'Ola Nordmann');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_sluttet, an_stempling)
  values (7, 'Per Mekaniker', 1, 0, 1), (8, 'Uten Artikkel', 1, 0, 1);
insert into vare (va_id, va_navn, va_prisinn, va_prisut, va_enhet, va_lagerstyres) values
  ('ARB', 'Verkstedarbeid', 300.456, 950, 'TIM', 0), ('FAST', 'Hjulskift', 100, 500, 'STK', 0),
  ('PAUSE', 'Rydding', 0, 0, 'INT', 0), ('7', 'Arbeid Per', 310, 990, 'TIM', 0);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status)
  values (50, 1234, 500, 500, 100, '2027-02-15 08:00', 1), (51, 999, 500, 500, 100, '2027-02-15 08:00', 1),
         (52, 555, 500, 500, 100, '2027-02-15 08:00', 3);
)";

// The year is fixed at 2027, so the expected strings can leave it out and show only day and month.
QDateTime at(int month, int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2027, month, day), QTime(h, m, s));
}

// Expected entry ids start at 1, so a test needs its own Butikk and cannot build on the rows of
// another.
struct Butikk : testsupport::OrdreTestModuler
{
    // The extra SQL is appended to the seed script, so it can change or refer to the seeded rows,
    // such as order 50 or article ARB.
    explicit Butikk(const char *sql = "")
    {
        openMain(T(kShop) + T(sql));
    }
    platform::Connection &c() { return *dm->dbMain; }
    QVariant scalar(const QString &sql) { return c().scalar(sql); }
    // The entries as id=order|employee|type|article|start|stop|marked.
    QString stemplinger()
    {
        // concat_ws skips nulls, so a null column would vanish and shift the fields after it. The
        // stop time is therefore turned into '-' while an entry is open. The outer coalesce makes
        // an empty table an empty string, because string_agg over no rows gives null.
        return scalar(T("select coalesce(string_agg(concat_ws('|', st_id, st_or_id, st_an_id, "
                        "st_type_id, st_va_id, to_char(st_start, 'DD.MM HH24:MI:SS'), "
                        "coalesce(to_char(st_stopp, 'DD.MM HH24:MI:SS'), '-'), st_oppdatert), ' ' "
                        "order by st_id), '') from stempling"))
            .toString();
    }
    // The lines as id|order|article|ordered|delivered|price|discount|unit|fixed.
    QString linjer()
    {
        // The second field is the internal or_id, not the order number: a clocking on order 1234
        // shows up here as 50, while stemplinger() shows 1234. An empty result means that no line
        // was written at all.
        return scalar(T("select coalesce(string_agg(concat_ws('|', ol_id, ol_or_id, ol_va_id, "
                        "ol_bestilt, ol_levert, ol_kostpris, ol_pris, ol_rabattprosent, ol_enhet, "
                        "ol_fastprisid), ' ' order by ol_id), '') from ordrelinje"))
            .toString();
    }
};

// The rules with the server's clock in the test's hand.
struct Klokke
{
    TStempling s;
    QDateTime server;
    // The lambda captures this, so a Klokke must stay where it was built; a copy would still read
    // the clock of the first object. Changing server is enough to move the time for the next call.
    explicit Klokke(platform::Connection &c, QDateTime start = at(2, 15, 8, 0)) : s(c), server(start)
    {
        s.ServerTid = [this] { return server; };
    }
    // The type decides how the job is booked: 0 is non-billable, 1 is by the hour and 2 is fixed
    // price. The time is set before the click because the rules ask for it during the call.
    void inn(int an, const char *va, int type, int ordre, QDateTime t)
    {
        server = t;
        s.btnStempleInnClick(an, T(va), type, ordre);
    }
    // StempleUtSisteJobb takes no employee but works on iLastUsedAnId, so that must be set first.
    // Setting it here also lets a test clock out an entry that it inserted with SQL and never
    // clocked in through the object.
    bool ut(int an, QDateTime t)
    {
        server = t;
        s.iLastUsedAnId = an;
        return s.StempleUtSisteJobb();
    }
};

} // namespace

// The slots are independent of each other: all shop data is built inside the test, and only the
// environment, the locale and the pause scale are shared.
class tst_Stempling : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // The environment lives in a member so that it lasts until the test object is destroyed,
        // not just until this slot returns.
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        platform::Pause::setScale(0);
    }
    // Qt Test calls this after each test function and each data row. It must drop the clock source
    // because one test installs a lambda that refers to a local variable, which is gone once that
    // test returns.
    void cleanup() { platform::ShopClock::setInstantSource({}); }

    // ---- clocking in

    void clockInWithoutOpenEntry()
    {
        // An open entry has '-' as its stop and 0 as its mark. Nothing reaches the order until the
        // entry is closed, so the line list is still empty.
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.02 08:00:00|-|0"));
        QCOMPARE(b.linjer(), QString());
        QCOMPARE(prompt.texts(), QStringList());
    }

    void nonBillableJobNeverTouchesAnOrder()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        // Order 1234 is passed on purpose: type 0 must discard it and store -1. The entry still
        // ends with mark 1, so the mark means "nothing left to book" and not "a line exists".
        k.inn(7, "PAUSE", 0, 1234, at(2, 15, 8, 0));
        QVERIFY(k.ut(7, at(2, 15, 9, 0)));
        QCOMPARE(b.stemplinger(), T("1|-1|7|0|PAUSE|15.02 08:00:00|15.02 09:00:00|1"));
        QCOMPARE(b.linjer(), QString());
        QCOMPARE(prompt.texts(), QStringList());
    }

    void switchingJobsClosesTheOpenEntry()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "PAUSE", 0, -1, at(2, 15, 8, 0));
        // No clock-out is called here. The second clock-in stops entry 1 at 08:30 and starts entry
        // 2 at the same instant, so no time is lost or counted twice.
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 30));
        QCOMPARE(b.stemplinger(), T("1|-1|7|0|PAUSE|15.02 08:00:00|15.02 08:30:00|1 "
                                    "2|1234|7|1|ARB|15.02 08:30:00|-|0"));
    }

    // Both -1 and 0 count as no order, and the order is required for types 1 and 2 alike. Each row
    // has one missing choice, so the expected text shows which check fired.
    void missingChoices_data()
    {
        QTest::addColumn<int>("an");
        QTest::addColumn<QString>("va");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("ordre");
        QTest::addColumn<QString>("error");
        QTest::newRow("no employee") << -1 << "ARB" << 1 << 1234
                                     << "Du må velge en ansatt før du kan stemple inn!";
        QTest::newRow("no job") << 7 << "" << 1 << 1234
                                << "Du må velge en jobb før du kan stemple inn!";
        QTest::newRow("no order, hours")
            << 7 << "ARB" << 1 << -1
            << "Du må velge en ordre på denne type jobb før du kan stemple inn!";
        QTest::newRow("no order, fixed price")
            << 7 << "FAST" << 2 << 0
            << "Du må velge en ordre på denne type jobb før du kan stemple inn!";
    }
    void missingChoices()
    {
        QFETCH(int, an);
        QFETCH(QString, va);
        QFETCH(int, type);
        QFETCH(int, ordre);
        QFETCH(QString, error);
        Butikk b;
        Klokke k(b.c());
        // The entry opened at 07:00 shows that the choices are checked before anything is written.
        // If the open job were closed first, the refused click would leave the employee clocked
        // out.
        k.inn(7, "PAUSE", 0, -1, at(2, 15, 7, 0));
        try {
            k.s.btnStempleInnClick(an, va, type, ordre);
            QFAIL("no error");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(), error);
        }
        // The open entry stays open; nothing new.
        QCOMPARE(b.stemplinger(), T("1|-1|7|0|PAUSE|15.02 07:00:00|-|0"));
    }

    // ---- clocking out and the order line

    void hoursGoToTheLineAsDelivered()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        // GetID hands out the next key and uses it up, so the line made later gets the number
        // after this one. The call must come before the clockings.
        const int neste = b.dm->GetID(T("OL_ID")) + 1;
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0, 0));
        QVERIFY(k.ut(7, at(2, 15, 9, 20, 59)));
        // 08:00:00 to 09:20:59 is 4859 seconds, or 1.3497 hours, stored as 1.35. The cost price
        // 300.456 is rounded to 300.46. The first booking sets ordered and delivered to the same
        // figure.
        QCOMPARE(b.linjer(), T("%1|50|ARB|1.35|1.35|300.46|950|0|TIM|0").arg(neste));
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.02 08:00:00|15.02 09:20:59|1"));
        // The second clock-out on the same article adds to delivered; ordered stays.
        k.inn(7, "ARB", 1, 1234, at(2, 15, 10, 0));
        QVERIFY(k.ut(7, at(2, 15, 10, 30)));
        // The half hour is added to the existing line: 1.35 + 0.5 = 1.85 delivered. The line keeps
        // its id, so the second booking updates and does not insert.
        QCOMPARE(b.linjer(), T("%1|50|ARB|1.35|1.85|300.46|950|0|TIM|0").arg(neste));
        QCOMPARE(prompt.texts(), QStringList());
    }

    // One hundredth of an hour is 36 seconds, so an odd multiple of 18 seconds falls exactly
    // between two hundredths. Those ties go to the even digit: 18 s is 0.005 and gives 0.00, 54 s
    // is 0.015 and gives 0.02, 90 s is 0.025 and gives 0.02. A stop before the start gives a
    // negative result by the same rule.
    void hoursRoundToHundredths_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("hours");
        QTest::newRow("1 h 20 min 59 s") << 4859 << 1.35;
        QTest::newRow("tie 0.005 goes down to even") << 18 << 0.0;
        QTest::newRow("tie 0.015 goes up to even") << 54 << 0.02;
        QTest::newRow("tie 0.025 goes down to even") << 90 << 0.02;
        QTest::newRow("just over a tie") << 19 << 0.01;
        QTest::newRow("eight hours") << 8 * 3600 << 8.0;
        QTest::newRow("backwards") << -54 << -0.02;
    }
    void hoursRoundToHundredths()
    {
        QFETCH(int, seconds);
        QFETCH(double, hours);
        const QDateTime start = at(2, 15, 8, 0);
        // Timer is called on the class without a database, since the rounding depends only on the
        // two times.
        QCOMPARE(TStempling::Timer(start, start.addSecs(seconds)), hours);
    }

    void fixedPriceJobMakesItsLineOnce()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        // Two stints of one and two hours give one line with quantity 1 at 500, since a fixed
        // price doesn't grow with time. Both entries are marked all the same, the second because
        // its line already exists.
        k.inn(7, "FAST", 2, 1234, at(2, 15, 8, 0));
        k.inn(7, "FAST", 2, 1234, at(2, 15, 9, 0));
        QVERIFY(k.ut(7, at(2, 15, 11, 0)));
        QCOMPARE(b.scalar(T("select string_agg(concat_ws('|', ol_va_id, ol_bestilt, ol_levert, "
                            "ol_pris), ' ') from ordrelinje"))
                     .toString(),
                 T("FAST|1|1|500"));
        QCOMPARE(b.scalar(T("select count(*) from stempling where st_oppdatert = 1")).toInt(), 2);
    }

    // Two separate facts turn an hour job into a fixed-price one: a line on the order with
    // ol_fastprisid set, or or_fastpris_arbeid on the order itself. Each row sets up just one of
    // them.
    void hourJobBecomesFixedPrice_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a fixed-price line") << T(
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, ol_levert, ol_fastprisid) "
            "values (900, 50, 'FAST', 1, 1, 1)");
        QTest::newRow("fixed-price labour") << T("update ordre set or_fastpris_arbeid = 1 "
                                                 "where or_id = 50");
    }
    void hourJobBecomesFixedPrice()
    {
        QFETCH(QString, sql);
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        b.c().exec(sql);
        Klokke k(b.c());
        // The job is clocked as type 1 both times, so the change comes from the order and not from
        // the clocking. Two stints of two hours must give 1|1, not 2 or 4.
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        QVERIFY(k.ut(7, at(2, 15, 10, 0)));
        k.inn(7, "ARB", 1, 1234, at(2, 15, 10, 0));
        QVERIFY(k.ut(7, at(2, 15, 12, 0)));
        // One unit once, never the hours.
        QCOMPARE(b.scalar(T("select string_agg(concat_ws('|', ol_bestilt, ol_levert), ' ') "
                            "from ordrelinje where ol_va_id = 'ARB'"))
                     .toString(),
                 T("1|1"));
    }

    void switchedOffBooksNothing()
    {
        // The value 1 in in_stempling_oppdater turns booking off. Entries are still marked 1 when
        // they close, for the hour job as well as the fixed-price job.
        Butikk b("update innstill set in_stempling_oppdater = 1;");
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        k.inn(7, "FAST", 2, 1234, at(2, 15, 9, 0));
        QVERIFY(k.ut(7, at(2, 15, 10, 0)));
        QCOMPARE(b.linjer(), QString());
        QCOMPARE(b.scalar(T("select string_agg(st_oppdatert::text, ' ' order by st_id) "
                            "from stempling"))
                     .toString(),
                 T("1 1"));
    }

    void twoLinesOfOneArticleGetTheHoursOnce()
    {
        Butikk b(R"(insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, ol_levert)
  values (41, 50, 'ARB', 2, 2), (40, 50, 'arb', 1, 1);)");
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        QVERIFY(k.ut(7, at(2, 15, 9, 30)));
        QCOMPARE(b.scalar(T("select string_agg(ol_id || '=' || ol_levert, ' ' order by ol_id) "
                            "from ordrelinje"))
                     .toString(),
                 T("40=2.5 41=2"));
    }

    void refusedBookingLeavesTheEntryClosedAndUnmarked()
    {
        // The trigger makes the database reject every insert or update of an order line, which
        // stands in for a booking that fails after the entry has been closed.
        Butikk b(R"(create function nekt_linje() returns trigger language plpgsql as $$
begin raise exception 'Ordrelinjen er sperret'; end $$;
create trigger nekt_linje before insert or update on ordrelinje
  for each row execute function nekt_linje();)");
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        // Clocking out still returns true. The stop time must survive the failed booking, and the
        // mark stays 0 to show that the hours are not on the order. The user sees the database's
        // message once.
        QVERIFY(k.ut(7, at(2, 15, 9, 0)));
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.02 08:00:00|15.02 09:00:00|0"));
        QCOMPARE(b.linjer(), QString());
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY2(prompt.texts().first().contains(T("Ordrelinjen er sperret")),
                 qPrintable(prompt.texts().join('\n')));
        // The next clock-in goes on as usual.
        k.inn(7, "PAUSE", 0, -1, at(2, 15, 9, 5));
        QCOMPARE(b.scalar(T("select count(*) from stempling where st_stopp is null")).toInt(), 1);
    }

    void effectuatedOrderKeepsItsLines()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        // Clocking in on the effectuated order is accepted; its status only matters when the hours
        // are booked. The entry then closes without a line, stays unmarked and gives one message.
        k.inn(7, "ARB", 1, 555, at(2, 15, 8, 0));
        QVERIFY(k.ut(7, at(2, 15, 9, 0)));
        QCOMPARE(b.linjer(), QString());
        QCOMPARE(b.stemplinger(), T("1|555|7|1|ARB|15.02 08:00:00|15.02 09:00:00|0"));
        QCOMPARE(prompt.texts(),
                 QStringList{T("Ordren er i mellomtiden blitt effektuert, fakturert eller slettet, "
                               "og kan ikke oppdateres mer!")});
    }

    // Each expected value is price|discount for a new line. A price of the customer's own wins
    // over the article group's discount: with both 800 and 10 percent present the result is 800|0.
    // A discount, whether the customer's own or from the matrix, leaves the list price of 950 on
    // the line and is stored beside it.
    void ownersPricesOnTheNewLine_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("prisRabatt");
        QTest::newRow("list price") << QString() << T("950|0");
        QTest::newRow("own net price")
            << T("insert into varepris_kunde values ('ARB', 500, 800);"
                 "insert into kunderabatt_varegruppe values (500, 3, 10);")
            << T("800|0");
        QTest::newRow("group price")
            << T("insert into kundegruppe (kg_id, kg_navn) values (2, 'Flåte');"
                 "update kunde set ku_kg_id = 2 where ku_id = 500;"
                 "insert into varepris_kundegruppe values ('ARB', 2, 850);")
            << T("850|0");
        QTest::newRow("discount on the article group")
            << T("insert into kunderabatt_varegruppe values (500, 3, 12.5);") << T("950|12.5");
        QTest::newRow("discount matrix")
            << T("insert into kundegruppe (kg_id, kg_navn) values (2, 'Flåte');"
                 "update kunde set ku_kg_id = 2 where ku_id = 500;"
                 "insert into rabattmatrise values (2, 3, 7);")
            << T("950|7");
    }
    void ownersPricesOnTheNewLine()
    {
        QFETCH(QString, sql);
        QFETCH(QString, prisRabatt);
        // The discounts are looked up by article group, so ARB is first put in group 3. Without it
        // those rows would find nothing to match.
        Butikk b("insert into varegruppe (vg_id, vg_navn) values (3, 'Arbeid');"
                 "update vare set va_vg_id = 3 where va_id = 'ARB';");
        // The list price row has no SQL of its own and relies on the shop data alone.
        if (!sql.isEmpty())
            b.c().execScript(sql);
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        QVERIFY(k.ut(7, at(2, 15, 9, 0)));
        QCOMPARE(b.scalar(T("select concat_ws('|', ol_pris, ol_rabattprosent) from ordrelinje"))
                     .toString(),
                 prisRabatt);
        QCOMPARE(prompt.texts(), QStringList());
    }

    // The clock's lines and the per-order totals draw their keys from one counter.
    void lineKeysNeverCollide()
    {
        Butikk b(R"(insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp, st_type_id, st_va_id)
  values (100, 1234, 7, '2027-02-14 08:00', '2027-02-14 09:00', 1, '7');)");
        testsupport::ScriptedPrompt prompt;
        // Three lines are made in turn by two routes: the totals for order 1234, the clock, then
        // the totals for order 999. Alternating them would expose a route that keeps its own
        // counter or takes the highest key plus one without moving the shared one.
        b.dm->UpdateStemplingTotals(-1, 1234, T("7"));
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        QVERIFY(k.ut(7, at(2, 15, 9, 0)));
        b.dm->UpdateStemplingTotals(-1, 999, T("7"));
        QCOMPARE(b.scalar(T("select count(distinct ol_id) from ordrelinje")).toInt(), 3);
        QCOMPARE(b.scalar(T("select count(*) from ordrelinje")).toInt(), 3);
        // GetID draws one more key here, so the highest line key must be exactly one below it.
        // This shows that the last line also took its key from the counter.
        QCOMPARE(b.scalar(T("select max(ol_id) from ordrelinje")).toInt(),
                 b.dm->GetID(T("OL_ID")) - 1);
        QCOMPARE(prompt.texts(), QStringList());
    }

    // The workstation's clock plays no part.
    void workstationClockOffCountsNothing()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        QDateTime server = at(2, 15, 8, 0);
        // The workstation runs ten minutes ahead of the server. Using it for only one end of the
        // entry would change the hour by 0.17; using it for both would still give 1.0, which is
        // why the stored times are compared too.
        platform::ShopClock::setInstantSource(
            [&server] { return server.addSecs(600).toUTC(); });
        k.inn(7, "ARB", 1, 1234, server);
        server = at(2, 15, 9, 0);
        QVERIFY(k.ut(7, server));
        QCOMPARE(b.scalar(T("select ol_levert from ordrelinje")).toDouble(), 1.0);
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.02 08:00:00|15.02 09:00:00|1"));
    }

    void theDefaultClockIsTheServers()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        // A plain TStempling is used because Klokke would replace ServerTid, and the default is
        // what is tested. The workstation clock is set to 2001, so a start near the database's own
        // time can only come from the server. The ten-minute margin allows for a slow run.
        TStempling s(b.c());
        platform::ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()); });
        s.btnStempleInnClick(7, T("PAUSE"), 0, -1);
        QVERIFY(b.scalar(T("select abs(extract(epoch from st_start - localtimestamp)) < 600 "
                           "from stempling"))
                    .toBool());
    }

    // ---- the end of the day and the forgotten clock-out

    void forgottenClockOutIsAskedAndPicksTheDay()
    {
        Butikk b(R"(insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, st_start, st_type_id, st_va_id)
  values (1, 1234, 7, 0, '2027-01-15 10:00', 1, 'ARB');)");
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c(), at(2, 15, 7, 30));
        QDateTime foreslatt;
        // Starts as false, the opposite of what is expected, so the test also fails if the dialog
        // never opens.
        bool synlig = false;
        QString tekst, tittel;
        // Reads the dialog before clicking OK, so the values are the ones it proposes. isVisibleTo
        // asks whether the picker would show along with its parent, which works even if the dialog
        // itself isn't on screen.
        prompt.onDialog(T("frmConfirmDialog"), [&](QDialog &d) {
            auto &c = static_cast<TfrmConfirmDialog &>(d);
            foreslatt = c.ui->dtpDatoTid->dateTime();
            synlig = c.ui->dtpDatoTid->isVisibleTo(&c);
            tekst = c.ui->lblMessage->text();
            tittel = d.windowTitle();
            c.ui->OKBtn->click();
            return d.result();
        });
        // Answers the question about the forgotten clock-out; the dialog with the date and time
        // follows only after a yes.
        prompt.answer(platform::Button::Yes);
        QVERIFY(k.s.AnsattKnappClick(7, T("Per Mekaniker")));
        QCOMPARE(prompt.texts(),
                 QStringList{T("Du har tilsynelatende glemt å stemple ut i går. Dersom dette "
                               "stemmer, trykker du ja, så får du mulighet for å stemple ut med "
                               "rett dato og klokkeslett før du stempler inn på ny jobb!")});
        QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Warning);
        QVERIFY(synlig);
        // The proposal is 16:00 on the day the entry began, 15 January, not on the current day.
        // Accepting it gives 10:00 to 16:00, or 6.0 hours.
        QCOMPARE(foreslatt, at(1, 15, 16, 0));
        QCOMPARE(tekst, T("Vil du stemple ut Per Mekaniker for dagen?"));
        QCOMPARE(tittel, T("Bekreft"));
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.01 10:00:00|15.01 16:00:00|1"));
        QCOMPARE(b.scalar(T("select ol_levert from ordrelinje")).toDouble(), 6.0);
        // Closing a forgotten entry must not count as finishing today, since the employee is about
        // to start a new job.
        QVERIFY(!k.s.bFerdigForDagen);
    }

    // Both dates are the 15th, so a comparison of the day number alone would take the entry for
    // today's and ask nothing.
    void sameDayOfLastMonthCountsAsForgotten()
    {
        Butikk b(R"(insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, st_start, st_type_id, st_va_id)
  values (1, -1, 7, 0, '2027-01-15 10:00', 0, 'PAUSE');)");
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c(), at(2, 15, 11, 0));
        prompt.answer(platform::Button::No);
        // Returns true although the answer is no, so the result tells that the question was asked
        // and not that the employee was clocked out.
        QVERIFY(k.s.AnsattKnappClick(7, T("Per")));
        QCOMPARE(prompt.texts().size(), 1);
        // Declined: the next ordinary clock-out takes the current time.
        QVERIFY(k.ut(7, at(2, 15, 11, 5)));
        QCOMPARE(b.stemplinger(), T("1|-1|7|0|PAUSE|15.01 10:00:00|15.02 11:05:00|1"));
    }

    // Employee 7 has an entry from earlier the same day and employee 8 has none. Neither is a
    // reason to ask, and both calls return false.
    void openSinceTodayAsksNothing()
    {
        Butikk b(R"(insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, st_start, st_type_id, st_va_id)
  values (1, -1, 7, 0, '2027-02-15 06:00', 0, 'PAUSE');)");
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c(), at(2, 15, 11, 0));
        QVERIFY(!k.s.AnsattKnappClick(7, T("Per")));
        QVERIFY(!k.s.AnsattKnappClick(8, T("Uten")));
        QCOMPARE(prompt.texts(), QStringList());
    }

    void endOfTheDayToday()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        // Starts as true so that a dialog that never opens fails the check below. For an entry
        // begun today the date picker stays hidden and the server's time is used: 08:00 to 15:45
        // is 7.75 hours.
        bool synlig = true;
        prompt.onDialog(T("frmConfirmDialog"), [&](QDialog &d) {
            auto &c = static_cast<TfrmConfirmDialog &>(d);
            synlig = c.ui->dtpDatoTid->isVisibleTo(&c);
            c.ui->OKBtn->click();
            return d.result();
        });
        k.server = at(2, 15, 15, 45);
        QVERIFY(k.s.btnFerdigForDagenClick(7, T(" Per Mekaniker ")));
        QVERIFY(!synlig);
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.02 08:00:00|15.02 15:45:00|1"));
        QCOMPARE(b.scalar(T("select ol_levert from ordrelinje")).toDouble(), 7.75);
    }

    void endOfTheDayDeclinedOrWithoutEmployee()
    {
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        k.inn(7, "ARB", 1, 1234, at(2, 15, 8, 0));
        // Cancelling keeps the entry open and writes nothing. The later call with employee -1
        // gives its message instead; as that is the only recorded text, dialogs are not counted
        // among the texts.
        prompt.onDialog(T("frmConfirmDialog"), [](QDialog &d) {
            static_cast<TfrmConfirmDialog &>(d).ui->CancelBtn->click();
            return d.result();
        });
        QVERIFY(!k.s.btnFerdigForDagenClick(7, T("Per")));
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.02 08:00:00|-|0"));
        QVERIFY(!k.s.btnFerdigForDagenClick(-1, QString()));
        QCOMPARE(prompt.texts(), QStringList{T("Du må velge en ansatt før du kan stemple ut!")});
    }

    void chosenStopBeforeTheStartIsRefused()
    {
        Butikk b(R"(insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, st_start, st_type_id, st_va_id)
  values (1, 1234, 7, 0, '2027-01-15 17:00', 1, 'ARB');)");
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c(), at(2, 15, 8, 0));
        prompt.onDialog(T("frmConfirmDialog"), [](QDialog &d) {
            static_cast<TfrmConfirmDialog &>(d).ui->OKBtn->click();
            return d.result();
        });
        // 16:00 is proposed, before the start at 17:00.
        QVERIFY(!k.s.btnFerdigForDagenClick(7, T("Per")));
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.01 17:00:00|-|0"));
        QCOMPARE(prompt.texts().size(), 2);
        QCOMPARE(prompt.texts().at(0), T("Utstemplingen (15.01.2027 16:00) kan ikke være før "
                                         "innstemplingen (15.01.2027 17:00)."));
        QCOMPARE(prompt.texts().last(), T("Utstempling fra siste jobb feilet! Prøv igjen dersom "
                                          "du  fortsatt står som innstemplet."));
    }

    // ---- two workstations

    void twoWorkstationsLeaveOneOpenEntry()
    {
        // Both connections clock in the same employee. The second must wait until the first is
        // done, then find the new entry and close it; otherwise the employee could end up with two
        // open entries.
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        // Copied before the thread starts, so the second workstation can open its own connection.
        // It needs a separate database session, because a session doesn't wait for its own locks.
        const auto params = b.db.parameters();
        std::atomic<bool> ferdig{false};
        std::atomic<bool> feilet{false};
        QThread *annen = nullptr;
        bool wartet = false;
        // While the first holds the employee, the second workstation clocks in too.
        k.s.ServerTid = [&] {
            annen = QThread::create([&] {
                try {
                    platform::Connection c(T("annen"));
                    c.setParameters(params);
                    c.open();
                    TStempling s(c);
                    s.ServerTid = [] { return at(2, 15, 8, 5); };
                    s.btnStempleInnClick(7, T("PAUSE"), 0, -1);
                } catch (...) {
                    feilet = true;
                }
                ferdig = true;
            });
            annen->start();
            // The lock is watched through a third connection, because the other two are busy
            // inside their clock-ins.
            auto admin = testsupport::TestDatabase::admin(T("vakt"));
            // The second waits for the lock on the employee.
            QElapsedTimer t;
            t.start();
            // Polls until one session in this database waits for a lock. The loop also ends after
            // ten seconds or when the second clock-in finishes, so a missing lock makes the test
            // fail instead of hang.
            while (t.elapsed() < 10000 && !ferdig) {
                if (admin->scalar(T("select count(*) from pg_stat_activity where datname = :db "
                                    "and wait_event_type = 'Lock'"),
                                  {{T("db"), b.db.name()}})
                        .toInt() == 1) {
                    wartet = true;
                    break;
                }
                QThread::msleep(20);
            }
            return at(2, 15, 8, 0);
        };
        k.s.btnStempleInnClick(7, T("ARB"), 1, 1234);
        QVERIFY(annen);
        // Waiting comes before the checks on the outcome, because a failed QVERIFY returns at once
        // and the thread still refers to local variables of this function.
        annen->wait();
        QVERIFY(wartet);
        delete annen;
        QVERIFY(!feilet);
        // The second clock-in closes the first one's entry at 08:05. Five minutes are 0.0833
        // hours, booked as 0.08.
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|ARB|15.02 08:00:00|15.02 08:05:00|1 "
                                    "2|-1|7|0|PAUSE|15.02 08:05:00|-|0"));
        QCOMPARE(b.scalar(T("select ol_levert from ordrelinje")).toDouble(), 0.08);
    }

    // ---- the order-bound dialog's rules

    void perOrderInOutAndBooking()
    {
        // These buttons take no article: the hours go on the article whose number equals the
        // employee's, here '7' at 990. ApenOrdre gives the order number of the open entry, or -1
        // if there is none.
        Butikk b;
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        QCOMPARE(k.s.ApenOrdre(7), -1);
        QVERIFY(k.s.btnInnClick(7, 1234));
        QCOMPARE(k.s.ApenOrdre(7), 1234);
        // A second "Inn" on the same order while one is open writes nothing.
        QVERIFY(!k.s.btnInnClick(7, 1234));
        k.server = at(2, 15, 9, 30);
        // The argument is the entry's id and not the employee. The refused second clock-in used up
        // no id, which is why the next entry further down is number 2.
        QVERIFY(k.s.btnUtClick(1));
        QCOMPARE(b.stemplinger(), T("1|1234|7|1|7|15.02 08:00:00|15.02 09:30:00|1"));
        QCOMPARE(b.scalar(T("select concat_ws('|', ol_va_id, ol_bestilt, ol_levert, ol_pris) "
                            "from ordrelinje"))
                     .toString(),
                 T("7|1.5|1.5|990"));
        // Once more: the total replaces the line's quantities.
        k.server = at(2, 15, 10, 0);
        QVERIFY(k.s.btnInnClick(7, 1234));
        k.server = at(2, 15, 10, 45);
        QVERIFY(k.s.btnUtClick(2));
        // The line is set to the sum of the closed entries, 1.5 + 0.75 = 2.25, in both quantities.
        // This differs from the ordinary clock-out, which adds to delivered and leaves ordered
        // alone.
        QCOMPARE(b.scalar(T("select string_agg(concat_ws('|', ol_bestilt, ol_levert), ' ') "
                            "from ordrelinje"))
                     .toString(),
                 T("2.25|2.25"));
        QCOMPARE(prompt.texts(), QStringList());
    }

    // Each row gives one reason why the hours can't be moved to the order. An order number that
    // doesn't exist is refused silently, shown by the empty message; its SQL is a harmless
    // statement because the test always runs one.
    void perOrderMessages_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("an");
        QTest::addColumn<int>("ordre");
        QTest::addColumn<QString>("message");
        QTest::newRow("open entry")
            << T("insert into stempling (st_id, st_or_id, st_an_id, st_start, st_type_id, st_va_id) "
                 "values (1, 1234, 7, '2027-02-15 08:00', 1, '7')")
            << 7 << 1234
            << T("Det finnes stemplinger på denne ordren som ikke er stemplet ut! Dette må rettes "
                 "først!");
        QTest::newRow("no article")
            << T("insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp, st_type_id, "
                 "st_va_id) values (1, 1234, 8, '2027-02-15 08:00', '2027-02-15 09:00', 1, '8')")
            << 8 << 1234
            << T("Det er ikke opprettet noen vare på Uten Artikkel (8) i varekartoteket (varenummer "
                 "= ansattnummer)! Det må opprettes først!");
        QTest::newRow("effectuated")
            << T("insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp, st_type_id, "
                 "st_va_id) values (1, 555, 7, '2027-02-15 08:00', '2027-02-15 09:00', 1, '7')")
            << 7 << 555
            << T("Ordren er i mellomtiden blitt effektuert, fakturert eller slettet, og kan ikke "
                 "oppdateres mer!");
        QTest::newRow("no order") << T("select 1") << 7 << 4711 << QString();
    }
    void perOrderMessages()
    {
        QFETCH(QString, sql);
        QFETCH(int, an);
        QFETCH(int, ordre);
        QFETCH(QString, message);
        Butikk b;
        b.c().exec(sql);
        testsupport::ScriptedPrompt prompt;
        Klokke k(b.c());
        // Whatever the reason, a refusal returns false, writes no line and marks no entry, so the
        // update can be repeated once the cause is gone.
        QVERIFY(!k.s.btnOppdaterOrdreClick(an, ordre));
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(b.linjer(), QString());
        QCOMPARE(b.scalar(T("select count(*) from stempling where st_oppdatert = 1")).toInt(), 0);
    }
};

QTEST_MAIN(tst_Stempling)
#include "tst_stempling.moc"
