/*
 * Tests the data module against real databases: turning clocked time into order lines, article
 * prices and stock figures, and the queues of text message reminders. Cases that write build their
 * own Modul, a new database filled with the shop's rows and the case's own SQL; the article
 * lookups share one that is filled at the start. Most results are gathered into one string and
 * compared whole, so an unexpected row or flag shows up too. The scripted prompt collects the
 * messages shown, and an empty list means no error was reported. In the reminder queues, opening a
 * query also claims the row it returns.
 */
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/pause.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QSet>
#include <QTest>

namespace {

// The literals hold Norwegian letters, so they are read as UTF-8.
QString T(const char *s) { return QString::fromUtf8(s); }

// A department, a customer and the employees and articles the cases use.
const char *const kShop = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (101, 'Filial');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (101, 2, 1);
insert into kunde (ku_id, ku_navn, ku_mobil, ku_bruker_mobil)
  values (500, 'Ola Nordmann', '11111111', '22222222'), (501, 'Kari', '33333333', null);
insert into ansatt (an_id, an_navn) values (7, 'Per Mekaniker'), (8, 'Uten Artikkel'),
  (9, 'vEnteOrdre 2'), (10, 'oppfølging'), (11, 'Pål');
)";

// A database of its own with a connected data module. The order of the members matters: the module
// is destroyed first, while its database still exists.
struct Modul
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    explicit Modul(const QString &sql = QString())
    {
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        // The case's SQL runs after the shop's rows in the same script, so it can refer to those
        // customers, departments and employees.
        dm.dbMain->execScript(T(kShop) + sql);
    }
    QVariant scalar(const QString &sql) { return dm.dbMain->scalar(sql); }
};

// The order 1234 of customer 500, the employee's labour article "7" and clocked entries:
// 1 h 30 min and 45 min of employee 7, an hour of employee 8 and employee 7's hour on
// another order.
const char *const kStempling = R"(
insert into vare (va_id, va_navn, va_prisinn, va_prisut, va_enhet)
  values ('7', 'Arbeid Per', 300.456, 950, 'TIM');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status)
  values (50, 1234, 500, 100, '2027-01-14 08:00', 1), (51, 999, 500, 100, '2027-01-14 08:00', 1);
insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp) values
  (1, 1234, 7, '2027-01-14 08:00', '2027-01-14 09:30'),
  (2, 1234, 7, '2027-01-14 10:00', '2027-01-14 10:45'),
  (3, 1234, 8, '2027-01-14 08:00', '2027-01-14 09:00'),
  (4, 999, 7, '2027-01-14 12:00', '2027-01-14 13:00');
)";

// Fixed moments handed to the queues as "nu", so the results do not depend on the day the tests
// run. The 15th of January 2027 is a Friday.
const QDateTime kFredag(QDate(2027, 1, 15), QTime(10, 0));
const QDateTime kTorsdag(QDate(2027, 1, 14), QTime(10, 0));

// Orders of status 2 (1, 2), 3 (3) and a service offer (4), each with its vehicle owner.
const char *const kAvtaler = R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato,
  or_status, or_bilregnr, or_sms) values
  (1, 1001, 500, 500, 100, '2027-01-10', 2, 'AB12345', null),
  (2, 1002, 501, 501, 100, '2027-01-10', 2, 'CD67890', '  '),
  (3, 1003, 500, 500, 100, '2027-01-10', 3, 'EF11111', null),
  (4, 1004, 500, 500, 100, '2027-01-10', 0, 'GH22222', null),
  (5, 1005, 501, 500, 100, '2027-01-10', 2, 'IJ33333', '99998888');
insert into dekkhotellokasjon (dhl_id) values ('A1');
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, dha_innkalling_mobil)
  values (1, 500, 'AB12345', '2026-10-01', 1, '44444444'), (2, 501, 'CD67890', '2026-10-01', 1, null);
)";

} // namespace

class tst_Stempling : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // The read-only cases share one database.
    std::unique_ptr<Modul> felles;

    // The transfer mark of each clocked entry as "id=mark", in order of id. A null mark is shown
    // as 0, so "1=1 2=0" means that entry 1 is transferred and entry 2 is not.
    static QString merker(Modul &m)
    {
        return m.scalar(T("select string_agg(st_id || '=' || coalesce(st_oppdatert, 0), ' ' "
                          "order by st_id) from stempling"))
            .toString();
    }
    // All order lines in one string, in order of id, or an empty string when there are none.
    // concat_ws leaves out null columns, so a line with a null has fewer fields and not an empty
    // one between two bars.
    static QString linjer(Modul &m)
    {
        return m.scalar(T("select coalesce(string_agg(concat_ws('|', ol_or_id, ol_va_id, ol_navn, "
                          "ol_bestilt, ol_levert, ol_kostpris, ol_pris, ol_mvakode, "
                          "ol_rabattprosent, ol_nettopris, ol_enhet, ol_fastprisid), ' ' "
                          "order by ol_id), '') from ordrelinje"))
            .toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // The rim name tested further down expects a decimal comma, which comes from this locale.
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        // The DEKK quantities on orders and in the tyre hotel are powers of two, so a wrong sum
        // hints at which rows were counted. The stock row is updated and not inserted: it must
        // already exist once the article and the department do.
        felles = std::make_unique<Modul>(T(R"(
insert into vare (va_id, va_navn, va_prisut, va_lagerstyres) values
  ('PAKKE', 'Dekkskift', 100, 0), ('VENTIL', 'Ventil', 20, 0), ('BALANSE', 'Balansering', 30, 0),
  ('O''HARA', 'Med fnutt', 80, 0), ('DEKK', 'Sommerdekk', 1000, 1), ('FRI', 'Uten lager', 50, 0);
update vare set va_prisinn = 600, va_enhet = 'STK', va_mvakode = 1, va_ostrivek = 0
 where va_id = 'DEKK';
insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) values
  ('PAKKE', 'VENTIL', 4), ('PAKKE', 'BALANSE', 1), ('O''HARA', 'VENTIL', 1);
update beholdning set bh_antall = 12, bh_lokasjon = 'H3' where bh_va_id = 'DEKK' and bh_av_ku_id = 100;
insert into varepris_kunde (vpku_va_id, vpku_ku_id, vpku_pris) values ('DEKK', 501, 800);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status) values
  (1, 1, 500, 100, '2027-01-10', 1), (2, 2, 500, 100, '2027-01-10', 2),
  (3, 3, 500, 100, '2027-01-10', 3), (4, 4, 500, 101, '2027-01-10', 2),
  (5, 5, 500, 100, '2027-01-10', 4);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert) values
  (1, 1, 'DEKK', 8), (2, 2, 'DEKK', 4), (3, 3, 'DEKK', 2), (4, 4, 'DEKK', 16), (5, 5, 'DEKK', 32),
  (6, 2, 'FRI', 3);
insert into dekkhotellokasjon (dhl_id) values ('A1');
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)
  values (1, 500, 'AB12345', '2026-10-01', 1);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id, dhr_av_ku_id)
  values (1, 1, '2026-10-01', 1, 'A1', 100), (2, 1, '2026-04-01', 3, 'A1', 100),
         (3, 1, '2026-10-01', 1, 'A1', 101);
insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall) values
  (1, 1, 'DEKK', 4), (2, 2, 'DEKK', 64), (3, 3, 'DEKK', 128);
)"));
    }
    void cleanupTestCase()
    {
        // Ends the shared connection and its database while the test environment is still there.
        felles.reset();
    }

    // ---- the time clock

    void newLabourLine()
    {
        Modul m(T(kStempling));
        testsupport::ScriptedPrompt prompt;
        // This call uses up a key itself, so the new line is expected to get the one after it.
        const int neste = m.dm.GetID(T("OL_ID")) + 1;
        // The id -1 asks for a new line; any other id used in these tests names a line to
        // overwrite.
        m.dm.UpdateStemplingTotals(-1, 1234, T("7"));
        // 1 h 30 min and 45 min give 1.5 + 0.75 = 2.25 hours, and the cost price 300.456 is
        // rounded to 300.46. The clock entries name the order by its number 1234, but the line
        // must carry its id 50.
        QCOMPARE(linjer(m), T("50|7|Arbeid Per|2.25|2.25|300.46|950|1|0|0|TIM|0"));
        QCOMPARE(m.scalar(T("select ol_id from ordrelinje")).toInt(), neste);
        // The entry of employee 8 and the one on order 999 were not summed, so they must stay
        // unmarked.
        QCOMPARE(merker(m), T("1=1 2=1 3=0 4=0"));
        QCOMPARE(prompt.texts(), QStringList());
    }

    void existingLineIsReplaced()
    {
        Modul m(T(kStempling) + T("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, "
                                   "ol_levert, ol_pris) values (77, 50, '7', 5, 5, 950);"));
        testsupport::ScriptedPrompt prompt;
        m.dm.UpdateStemplingTotals(77, 1234, T("7"));
        // The 5 hours on the line are replaced, not added to: a sum would have given 7.25.
        QCOMPARE(m.scalar(T("select ol_bestilt || '/' || ol_levert from ordrelinje where ol_id = 77"))
                     .toString(),
                 T("2.25/2.25"));
        QCOMPARE(m.scalar(T("select count(*) from ordrelinje")).toInt(), 1);
        QCOMPARE(merker(m), T("1=1 2=1 3=0 4=0"));
        QCOMPARE(prompt.texts(), QStringList());
    }

    void runningEntryIsMarkedButAddsNothing()
    {
        Modul m(T(kStempling) + T("insert into stempling (st_id, st_or_id, st_an_id, st_start) "
                                   "values (5, 1234, 7, '2027-01-14 14:00');"));
        m.dm.UpdateStemplingTotals(-1, 1234, T("7"));
        QCOMPARE(m.scalar(T("select ol_levert from ordrelinje")).toDouble(), 2.25);
        // Entry 5 has no stop time and adds no hours, yet it gets its mark with the others.
        QCOMPARE(merker(m), T("1=1 2=1 3=0 4=0 5=1"));
    }

    void onlyRunningEntriesGiveZeroHours()
    {
        Modul m(T(kStempling) + T("insert into stempling (st_id, st_or_id, st_an_id, st_start) "
                                   "values (5, 1234, 11, '2027-01-14 14:00');"
                                   "insert into vare (va_id, va_navn, va_prisut) values ('11', 'Pål', 800);"));
        // In SQL a sum over nothing but nulls is null, so the total has to be turned into 0 for
        // the line to be written with zero hours.
        m.dm.UpdateStemplingTotals(-1, 1234, T("11"));
        // Without a cost price or unit (null columns are left out of the comparison).
        QCOMPARE(linjer(m), T("50|11|Pål|0|0|0|800|1|0|0|0"));
        QCOMPARE(merker(m), T("1=0 2=0 3=0 4=0 5=1"));
    }

    void nothingWithoutArticleOrOrder_data()
    {
        QTest::addColumn<int>("ordrenr");
        QTest::addColumn<QString>("anId");
        // Employee 8 has an hour on the order, but no article has the number "8", so there is
        // nothing to put on a line.
        QTest::newRow("employee without an article") << 1234 << "8";
        QTest::newRow("no such order") << 4321 << "7";
    }
    void nothingWithoutArticleOrOrder()
    {
        QFETCH(int, ordrenr);
        QFETCH(QString, anId);
        Modul m(T(kStempling));
        testsupport::ScriptedPrompt prompt;
        // The aggregate gives one row even when the counter does not exist yet, and coalesce makes
        // that 0, so before and after can be compared in both cases.
        const int teller = m.scalar(T("select coalesce(max(li_nesteid), 0) from ledigid where li_navn = 'OL_ID'")).toInt();
        m.dm.UpdateStemplingTotals(-1, ordrenr, anId);
        QCOMPARE(linjer(m), QString());
        QCOMPARE(merker(m), T("1=0 2=0 3=0 4=0"));
        QCOMPARE(prompt.texts(), QStringList());
        // No key is used up for a line that is not written.
        QCOMPARE(m.scalar(T("select coalesce(max(li_nesteid), 0) from ledigid where li_navn = 'OL_ID'")).toInt(),
                 teller);
    }

    void failingTotalWritesNothing()
    {
        // Renaming the column makes the query for the hours fail inside the database, before a
        // line or a mark is written.
        Modul m(T(kStempling) + T("alter table stempling rename column st_stopp to st_slutt;"));
        testsupport::ScriptedPrompt prompt;
        // The pause counter is shared by the whole program, so it is cleared to count this call
        // alone.
        platform::Pause::resetTotal();
        m.dm.UpdateStemplingTotals(-1, 1234, T("7"));
        QCOMPARE(linjer(m), QString());
        QCOMPARE(merker(m), T("1=0 2=0 3=0 4=0"));
        QCOMPARE(prompt.texts(), QStringList{T("column \"st_stopp\" does not exist")});
        // The failure path asks for a pause as well as showing the message.
        QCOMPARE(platform::Pause::totalRequested(), 1000LL);
    }

    void failingMarkUndoesTheLine()
    {
        // The marks are refused: the line written before them goes with them.
        Modul m(T(kStempling) + T(R"(
create function nei() returns trigger language plpgsql as $$
begin raise exception 'Stemplingen er låst'; end $$;
create trigger nei before update on stempling for each row execute function nei();
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, ol_levert) values (77, 50, '7', 5, 5);
)"));
        testsupport::ScriptedPrompt prompt;
        m.dm.UpdateStemplingTotals(-1, 1234, T("7"));
        m.dm.UpdateStemplingTotals(77, 1234, T("7"));
        QCOMPARE(m.scalar(T("select string_agg(ol_id || ':' || ol_bestilt || '/' || ol_levert, ' ') "
                            "from ordrelinje")).toString(),
                 T("77:5/5"));
        QCOMPARE(merker(m), T("1=0 2=0 3=0 4=0"));
        QCOMPARE(prompt.texts(), (QStringList{T("Stemplingen er låst"), T("Stemplingen er låst")}));
    }

    void deletedLineLeavesEntriesUnmarked()
    {
        Modul m(T(kStempling));
        testsupport::ScriptedPrompt prompt;
        m.dm.UpdateStemplingTotals(77, 1234, T("7"));
        QCOMPARE(merker(m), T("1=0 2=0 3=0 4=0"));
        QCOMPARE(prompt.texts(),
                 QStringList{T("Ordrelinjen for timene finnes ikke lenger. Timene er ikke overført.")});
    }

    void runsInsideTheCallersTransaction()
    {
        Modul m(T(kStempling));
        {
            // The call finds a transaction already open on the connection and has to work inside
            // it. The line and the marks are checked after the outer commit.
            platform::Transaction tx(*m.dm.dbMain);
            m.dm.UpdateStemplingTotals(-1, 1234, T("7"));
            tx.commit();
        }
        QCOMPARE(m.scalar(T("select count(*) from ordrelinje")).toInt(), 1);
        QCOMPARE(merker(m), T("1=1 2=1 3=0 4=0"));
    }

    // ---- article sums and information

    void getsum_data()
    {
        QTest::addColumn<QString>("vaId");
        QTest::addColumn<double>("sum");
        // 100 + 20 + 30 = 150. The package holds four of VENTIL, but its price is counted once;
        // with the quantity the sum would be 210.
        QTest::newRow("package: own price and each sub-item once") << "PAKKE" << 150.0;
        QTest::newRow("case does not matter") << "pakke" << 150.0;
        QTest::newRow("sub-item alone") << "VENTIL" << 20.0;
        // An article that does not exist gives 0 and no message, so the caller cannot tell it from
        // one without a price.
        QTest::newRow("unknown article") << "FINNES IKKE" << 0.0;
        // 80 + 20 = 100. The apostrophe would end a string literal if the number were pasted into
        // the SQL unescaped.
        QTest::newRow("apostrophe in the number") << "O'HARA" << 100.0;
    }
    void getsum()
    {
        QFETCH(QString, vaId);
        QFETCH(double, sum);
        testsupport::ScriptedPrompt prompt;
        QCOMPARE(felles->dm.Getsum(vaId), sum);
        QCOMPARE(prompt.texts(), QStringList());
    }

    void vareInfo_data()
    {
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<int>("kunde");
        QTest::addColumn<QString>("vaId");
        QTest::addColumn<int>("avdeling");
        QTest::addColumn<QString>("forventet"); // va_prisut|FanntKundePris|bh_antall|IOrdre|empty
        // Status 2 (4) and 3 (2) of the department, plus the open tyre-hotel period (4).
        QTest::newRow("no price row") << false << 500 << "DEKK" << 100 << "1000|-1|12|10";
        // Customer 501 has a price of 800 for this article, which replaces the normal 1000 and is
        // also returned in FanntKundePris. For a customer without such a row that column is -1.
        QTest::newRow("customer's own price") << false << 501 << "DEKK" << 100 << "800|800|12|10";
        // The 2 on the status 3 order drops out, while the tyre hotel still counts: 4 + 4 = 8.
        QTest::newRow("centrally managed: status 2 only") << true << 500 << "DEKK" << 100
                                                          << "1000|-1|12|8";
        // Department 101 has 16 on its order and 128 in the tyre hotel, together 144, and nothing
        // in stock.
        QTest::newRow("other department") << false << 500 << "DEKK" << 101 << "1000|-1|0|144";
        // Three of this article are on a status 2 order, but without stock control the reserved
        // quantity is given as 0.
        QTest::newRow("not stock-controlled") << false << 500 << "FRI" << 100 << "50|-1|0|0";
        // Without a stock row for the department the query returns no row at all, not a row with
        // zeros.
        QTest::newRow("no stock row") << false << 500 << "DEKK" << 999 << "";
    }
    void vareInfo()
    {
        QFETCH(bool, sentral);
        QFETCH(int, kunde);
        QFETCH(QString, vaId);
        QFETCH(int, avdeling);
        QFETCH(QString, forventet);
        // The operating mode belongs to the whole program. It has to be set before the query opens
        // and is put back right after, so the next row does not inherit it.
        Driftsmodus().UlmaroStyrt = sentral;
        platform::Query &q = *felles->dm.qryVareInfo;
        // The query is shared by several cases, so it is closed before new parameters are given.
        q.close();
        q.setParam(T("ku_id"), kunde);
        q.setParam(T("or_fra_av_ku_id"), avdeling);
        q.setParam(T("va_id"), vaId);
        q.open();
        Driftsmodus().UlmaroStyrt = false;
        QString fikk;
        if (!q.isEmpty()) {
            auto f = [&q](const char *n) { return q.fieldByName(QString::fromLatin1(n)).asString(); };
            fikk = QStringList{f("va_prisut"), f("FanntKundePris"), f("bh_antall"), f("IOrdre")}.join(
                QLatin1Char('|'));
            QCOMPARE(q.recordCount(), 1);
            QCOMPARE(f("va_id"), vaId);
        }
        QCOMPARE(fikk, forventet);
        q.close();
    }

    void vareInfoColumns()
    {
        platform::Query &q = *felles->dm.qryVareInfo;
        q.close();
        q.setParam(T("ku_id"), 500);
        q.setParam(T("or_fra_av_ku_id"), 100);
        q.setParam(T("va_id"), T("DEKK"));
        q.open();
        for (const char *c : {"va_id", "va_navn", "va_prisinn", "va_prisut", "FanntKundePris",
                              "bh_antall", "bh_lokasjon", "va_monteringstid", "va_enhet", "va_vg_id",
                              "va_mvakode", "IOrdre", "Ibestilling", "va_lagerstyres", "va_ostrivek"})
            QVERIFY2(q.findField(QString::fromLatin1(c)), c);
        QCOMPARE(q.fieldByName(T("bh_lokasjon")).asString(), T("H3"));
        QCOMPARE(q.fieldByName(T("va_prisinn")).asFloat(), 600.0);
        // Without purchases on order the column is null, not 0, so a reader must allow for that.
        QVERIFY(q.fieldByName(T("Ibestilling")).isNull());
        q.close();
    }

    void vareInfoOpenPurchases()
    {
        Modul m(T(R"(
insert into vare (va_id, va_navn, va_prisut, va_lagerstyres) values ('DEKK', 'Dekk', 1000, 1);
insert into leverandor (le_id, le_navn) values (1, 'Grossist');
insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status)
  values (1, 100, 1, '2027-01-10', 1), (2, 100, 1, '2027-01-10', 3);
insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert)
  values (1, 1, 'DEKK', 10, 4), (2, 2, 'DEKK', 50, 0);
)"));
        platform::Query &q = *m.dm.qryVareInfo;
        q.setParam(T("ku_id"), 500);
        q.setParam(T("or_fra_av_ku_id"), 100);
        q.setParam(T("va_id"), T("DEKK"));
        q.open();
        // Purchase 1 still lacks 10 - 4 = 6. The 50 on purchase 2 are left out because of its
        // status 3.
        QCOMPARE(q.fieldByName(T("Ibestilling")).asFloat(), 6.0);
    }

    void frendlyName()
    {
        platform::MemoryTable &r = *felles->dm.memWheelSizeRim;
        r.open();
        // The table belongs to the shared module, so rows from another use are removed before the
        // one record is built.
        r.emptyTable();
        r.append();
        auto set = [&r](const char *n, const QVariant &v) {
            r.fieldByName(QString::fromLatin1(n)).setValue(v);
        };
        set("bolt_pattern", T("5x112"));
        set("centre_bore", 57.1);
        set("rim_offset", T("45"));
        set("lock_type", T("nut"));
        set("lock_text", T("M14 x 1.5"));
        set("generation", T("VIII"));
        set("start_year", T("2013"));
        set("end_year", T("2020"));
        set("hestekrefter", T("150"));
        r.post();
        // The name is put together from the other fields of the record. The bore is set as the
        // number 57.1 and comes out as "57,1".
        QCOMPARE(r.fieldByName(T("FrendlyName")).asString(),
                 T("5x112 CB 57,1 ET 45 (nut, M14 x 1.5) - VIII (2013-2020) PS 150"));
        r.emptyTable();
        for (auto *t : {felles->dm.memWheelSizeMake, felles->dm.memWheelSizeModels,
                        felles->dm.memWheelSizeTrim}) {
            t->open();
            QVERIFY(t->findField(T("slug")) && t->findField(T("name")));
        }
        // Compares addresses: the data source must point at this very table object.
        QCOMPARE(felles->dm.dsWheelSizeRim->dataset(), &r);
    }

    // ---- reminder queues

    void queue_data()
    {
        QTest::addColumn<QString>("ko");
        QTest::addColumn<QDateTime>("nu");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rad");   // the nine columns, or empty for none
        QTest::addColumn<QString>("sjekk"); // a query whose answer follows
        QTest::addColumn<QString>("etter");
        // The rows below add only their values to this insert. In ab_sms, 1 means that a reminder
        // is pending and 0 that it has been claimed or sent.
        const QString ab = T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, "
                             "ab_alarm, ab_sms) values ");
        const QString flagg = T("select string_agg(ab_id || '=' || ab_sms, ' ' order by ab_id) "
                                "from avtalebok");
        // On a Friday the window reaches over the weekend, so an appointment on Monday the 18th is
        // handed out and its flag drops from 1 to 0.
        QTest::newRow("Friday: Monday 08:00 is due")
            << "avtale" << kFredag << ab + T("(1, 7, 1, '2027-01-18 08:00', '2027-01-18 09:00', 1, 1)")
            << "1|500|AB12345|1|Per Mekaniker|2027-01-18T08:00|2027-01-18T09:00|22222222|11111111"
            << flagg << "1=0";
        QTest::newRow("Thursday: Monday is not due yet")
            << "avtale" << kTorsdag << ab + T("(1, 7, 1, '2027-01-18 08:00', '2027-01-18 09:00', 1, 1)")
            << "" << flagg << "1=1";
        // Midnight is the first moment of the next day and already counts as due.
        QTest::newRow("Thursday: Friday is due")
            << "avtale" << kTorsdag << ab + T("(1, 7, 1, '2027-01-15 00:00', '2027-01-15 01:00', 1, 1)")
            << "1|500|AB12345|1|Per Mekaniker|2027-01-15T00:00|2027-01-15T01:00|22222222|11111111"
            << flagg << "1=0";
        // The window starts with the next day, so an appointment later the same day is passed over
        // and keeps its flag.
        QTest::newRow("today at 15:00 never")
            << "avtale" << kTorsdag << ab + T("(1, 7, 1, '2027-01-14 15:00', '2027-01-14 16:00', 1, 1)")
            << "" << flagg << "1=1";
        // The upper limit is exclusive: a millisecond before midnight on Monday is in, midnight
        // itself is not. The later appointment has the lower id, so sorting by id alone does not
        // explain the result.
        QTest::newRow("the last instant of Monday, not Tuesday")
            << "avtale" << kFredag
            << ab + T("(1, 7, 1, '2027-01-19 00:00', '2027-01-19 01:00', 1, 1), "
                      "(2, 7, 1, '2027-01-18 23:59:59.999', '2027-01-19 00:30', 1, 1)")
            << "2|500|AB12345|1|Per Mekaniker|2027-01-18T23:59:59.999|2027-01-19T00:30|22222222|11111111"
            << flagg << "1=1 2=0";
        // Employees 9 and 10 stand for lists, not for people. The names match without regard to
        // case, also for the letter "ø", and a suffix such as " 2" does not prevent the match.
        QTest::newRow("Venteordre and Oppfølging in any case")
            << "avtale" << kTorsdag
            << ab + T("(1, 9, 1, '2027-01-15 08:00', null, 1, 1), (2, 10, 1, '2027-01-15 08:00', null, 1, 1)")
            << "" << flagg << "1=1 2=1";
        // Order 5 belongs to customer 501 while the vehicle is owned by 500. The row carries the
        // owner's id, but the order's own number takes the place of both of the owner's numbers.
        QTest::newRow("order's own number in both mobile columns")
            << "avtale" << kTorsdag << ab + T("(1, 7, 5, '2027-01-15 08:00', null, 1, 1)")
            << "1|500|IJ33333|5|Per Mekaniker|2027-01-15T08:00||99998888|99998888" << flagg << "1=0";
        // Order 2 has two spaces as its number, which must not be used. The customer's numbers are
        // taken instead, and Kari has no user mobile, so that column is empty.
        QTest::newRow("a blank own number is none")
            << "avtale" << kTorsdag << ab + T("(1, 11, 2, '2027-01-15 08:00', null, 1, 1)")
            << "1|501|CD67890|2|Pål|2027-01-15T08:00|||33333333" << flagg << "1=0";
        // The earlier appointment is on an order with status 3. It has to be filtered out before
        // the first row is picked, or the queue would come back empty and stay stuck there.
        QTest::newRow("an effectuated order does not hide a pending one")
            << "avtale" << kTorsdag
            << ab + T("(1, 7, 3, '2027-01-15 08:00', null, 1, 1), (2, 7, 1, '2027-01-15 09:00', null, 1, 1)")
            << "2|500|AB12345|1|Per Mekaniker|2027-01-15T09:00||22222222|11111111" << flagg
            << "1=1 2=0";
        QTest::newRow("already sent")
            << "avtale" << kTorsdag << ab + T("(1, 7, 1, '2027-01-15 08:00', null, 1, 0)") << ""
            << flagg << "1=0";
        // From the 14th at 10:00 the window runs for 14 days, so the 28th at 08:00 is inside.
        // Appointment 2 is an hour in the past, and appointment 3 is on an order with status 2,
        // not a service offer.
        QTest::newRow("service offer within the days ahead")
            << "service" << kTorsdag
            << ab + T("(1, 7, 4, '2027-01-28 08:00', null, 1, 1), (2, 7, 4, '2027-01-14 09:00', null, 1, 1), "
                      "(3, 7, 1, '2027-01-20 08:00', null, 1, 1)")
            << "1|500|GH22222|4|Per Mekaniker|2027-01-28T08:00||22222222|11111111" << flagg
            << "1=0 2=1 3=1";
        // One second more than 14 days after the given moment, so this limit goes by the time of
        // day and not by whole dates.
        QTest::newRow("service offer beyond the days ahead")
            << "service" << kTorsdag << ab + T("(1, 7, 4, '2027-01-28 10:00:01', null, 1, 1)") << ""
            << flagg << "1=1";
        // Unlike the appointment queue, this one uses the customer's numbers even when the order
        // has its own.
        QTest::newRow("service offer ignores the order's own number")
            << "service" << kTorsdag
            << T("update ordre set or_sms = '99998888' where or_id = 4;") + ab +
                   T("(1, 7, 4, '2027-01-20 08:00', null, 1, 1)")
            << "1|500|GH22222|4|Per Mekaniker|2027-01-20T08:00||22222222|11111111" << flagg << "1=0";

        const QString dhr = T("insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, "
                              "dhr_status, dhr_or_ordrenr, dhr_dhl_id, dhr_innkalling_tid, "
                              "dhr_innkalling_sms, dhr_av_ku_id) values ");
        const QString dflagg = T("select string_agg(dhr_id || '=' || dhr_innkalling_sms, ' ' "
                                 "order by dhr_id) from dekkhotellreservasjon");
        // The row has the same columns as the other queues: the period's id is given both as AB_ID
        // and as or_id, the recall time as both start and end, and the name is empty. The number
        // comes from the agreement, not from the customer.
        QTest::newRow("tyre hotel: recall on Monday, Friday")
            << "dekkhotell" << kFredag << dhr + T("(10, 1, '2026-10-01', 1, 1001, 'A1', '2027-01-18 07:30', 1, 100)")
            << "10|500|AB12345|10||2027-01-18T07:30|2027-01-18T07:30|44444444|44444444" << dflagg
            << "10=0";
        // The period is tied to order number 1001, whose appointment has its alarm set. The recall
        // is then held back and keeps its flag, even though the appointment's own message is no
        // longer pending.
        QTest::newRow("tyre hotel: an alarmed appointment of its order")
            << "dekkhotell" << kTorsdag
            << dhr + T("(10, 1, '2026-10-01', 1, 1001, 'A1', '2027-01-15 07:30', 1, 100);") + ab +
                   T("(1, 7, 1, '2027-01-15 07:30', null, 1, 0)")
            << "" << dflagg << "10=1";
        QTest::newRow("tyre hotel: a status-3 period does not hide a pending one")
            << "dekkhotell" << kTorsdag
            << dhr + T("(10, 1, '2026-04-01', 3, null, 'A1', '2027-01-15 07:30', 1, 100), "
                       "(11, 1, '2026-10-01', 1, null, 'A1', '2027-01-15 08:30', 1, 100)")
            << "11|500|AB12345|11||2027-01-15T08:30|2027-01-15T08:30|44444444|44444444" << dflagg
            << "10=1 11=0";
        // Customer 501 has a mobile number, but it does not stand in for the one missing on the
        // agreement.
        QTest::newRow("tyre hotel: an agreement without a recall number")
            << "dekkhotell" << kTorsdag
            << dhr + T("(10, 2, '2026-10-01', 1, null, 'A1', '2027-01-15 07:30', 1, 100)") << "" << dflagg
            << "10=1";
    }
    void queue()
    {
        QFETCH(QString, ko);
        QFETCH(QDateTime, nu);
        QFETCH(QString, sql);
        QFETCH(QString, rad);
        QFETCH(QString, sjekk);
        QFETCH(QString, etter);
        // The rows' SQL ends without a semicolon, so one is added here.
        Modul m(T(kAvtaler) + sql + T(";"));
        platform::Query *q = ko == QLatin1String("avtale")    ? m.dm.qryNesteAvtaleSms
                             : ko == QLatin1String("service") ? m.dm.qryNesteServiceSMS
                                                              : m.dm.qryNesteDekkhotellSms;
        q->setParam(T("nu"), nu);
        q->open();
        QString fikk;
        if (!q->isEmpty()) {
            QStringList v;
            for (const char *c : {"AB_ID", "ku_id", "or_bilregnr", "or_id", "an_navn", "AB_FRA",
                                  "AB_TIL", "BrukerMobil", "Mobil"}) {
                const QVariant x = q->fieldByName(QString::fromLatin1(c)).value();
                // Seconds and milliseconds are written only when they are not zero, so the
                // expected text can be short, as in "2027-01-18T08:00". A null gives an empty
                // field between two bars.
                v << (x.typeId() == QMetaType::QDateTime
                          ? x.toDateTime().toString(x.toDateTime().time().msec()
                                                        ? T("yyyy-MM-dd'T'HH:mm:ss.zzz")
                                                        : x.toDateTime().time().second()
                                                              ? T("yyyy-MM-dd'T'HH:mm:ss")
                                                              : T("yyyy-MM-dd'T'HH:mm"))
                          : x.toString());
            }
            fikk = v.join(QLatin1Char('|'));
        }
        QCOMPARE(fikk, rad);
        // Each opening hands out at most one reminder, however many are due.
        QCOMPARE(q->recordCount(), rad.isEmpty() ? 0 : 1);
        // The flag is read while the query is still open: opening it was enough to claim the
        // reminder.
        QCOMPARE(m.scalar(sjekk).toString(), etter);
        // The same moment again: a claimed reminder is never handed out twice.
        q->close();
        q->open();
        QVERIFY(q->isEmpty());
        q->close();
    }

    void serverTimeByDefault()
    {
        // Tomorrow by the server's own clock.
        Modul m(T(kAvtaler) + T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_sms) "
                                "values (1, 7, 1, date_trunc('day', localtimestamp) + interval '1 day 8 hours', 1);"));
        // The parameter "nu" is left unset here, so the query has to take the time from the
        // server. Tomorrow at 08:00 is due on any day of the week.
        m.dm.qryNesteAvtaleSms->open();
        QCOMPARE(m.dm.qryNesteAvtaleSms->fieldByName(T("AB_ID")).asInteger(), 1);
    }

    void workstationsShareTheQueue()
    {
        Modul m(T(kAvtaler) + T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_sms) "
                                "select g, 7, 1, '2027-01-15 08:00', 1 from generate_series(1, 5) g;"));
        // A second module on the same database, and so a second connection, plays the other
        // workstation. It is declared last and thus closed before the database is removed.
        TMaindatamodule andre;
        andre.sServer = m.dm.sServer;
        andre.sDatabase = m.dm.sDatabase;
        andre.dbMain->open();
        QList<int> a, b;
        // Claims one reminder and adds its id to the list, or returns false when the queue has
        // nothing to give. Closing first makes the query run again instead of keeping its old row.
        auto hent = [](TMaindatamodule &dm, QList<int> &into) {
            platform::Query &q = *dm.qryNesteAvtaleSms;
            q.close();
            q.setParam(T("nu"), kTorsdag);
            q.open();
            if (q.isEmpty())
                return false;
            into << q.fieldByName(T("AB_ID")).asInteger();
            return true;
        };
        {
            // The other workstation holds its claim uncommitted: this one passes it by
            // instead of waiting for it or coming back empty.
            platform::Transaction tx(*andre.dbMain);
            QVERIFY(hent(andre, b));
            // Reminder 1 is locked by the open transaction, so this connection has to skip it and
            // take 2. The next call on the other one then gets 3.
            QVERIFY(hent(m.dm, a));
            QVERIFY(hent(andre, b));
            tx.commit();
        }
        QCOMPARE(b, (QList<int>{1, 3}));
        QCOMPARE(a, QList<int>{2});
        bool mer = true;
        while (mer) {
            // Both calls are made before their answers are combined. Written as one "||"
            // expression, the second would be skipped whenever the first succeeded.
            const bool denne = hent(m.dm, a);
            const bool den_andre = hent(andre, b);
            mer = denne || den_andre;
        }
        QSet<int> alle;
        for (int i : a + b)
            alle.insert(i);
        // Five claims in all and five different ids: no reminder was lost and none was handed out
        // twice.
        QCOMPARE(a.size() + b.size(), 5);
        QCOMPARE(alle, (QSet<int>{1, 2, 3, 4, 5}));
        QCOMPARE(m.scalar(T("select count(*) from avtalebok where ab_sms = 1")).toInt(), 0);
    }

    void releasedReminderComesBack_data()
    {
        QTest::addColumn<QString>("ko");
        QTest::newRow("appointment") << "avtale";
        QTest::newRow("service") << "service";
        QTest::newRow("tyre hotel") << "dekkhotell";
    }
    void releasedReminderComesBack()
    {
        QFETCH(QString, ko);
        Modul m(T(kAvtaler) + T(R"(
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_sms) values
  (1, 7, 1, '2027-01-15 08:00', 1), (2, 7, 4, '2027-01-20 08:00', 1), (3, 7, 1, '2027-01-15 09:00', 0);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id,
  dhr_innkalling_tid, dhr_innkalling_sms, dhr_av_ku_id)
  values (10, 1, '2026-10-01', 1, 'A1', '2027-01-15 07:30', 1, 100);
)"));
        // The three queues share one test because they take the same parameter and return the id
        // in the same column.
        platform::Query *q = ko == QLatin1String("avtale")    ? m.dm.qryNesteAvtaleSms
                             : ko == QLatin1String("service") ? m.dm.qryNesteServiceSMS
                                                              : m.dm.qryNesteDekkhotellSms;
        q->setParam(T("nu"), kTorsdag);
        q->open();
        QCOMPARE(q->recordCount(), 1);
        const int id = q->fieldByName(T("AB_ID")).asInteger();
        q->close();
        // The query tells which queue, and so which table, the id belongs to. It is already closed
        // here, so the release cannot depend on its current row.
        QVERIFY(m.dm.FrigiSmsPaaminnelse(q, id));
        // Released once: a second release finds it pending already.
        QVERIFY(!m.dm.FrigiSmsPaaminnelse(q, id));
        q->open();
        // The released reminder is pending again and is the first to be handed out.
        QCOMPARE(q->fieldByName(T("AB_ID")).asInteger(), id);
        q->close();
        q->open();
        // Appointment 3 was inserted as sent, and releasing another reminder must not bring it
        // back.
        QVERIFY(q->isEmpty());
        q->close();
        // An id that does not exist changes no row and gives false, just like one that is pending
        // already.
        QVERIFY(!m.dm.FrigiSmsPaaminnelse(q, 999));
    }
};

QTEST_MAIN(tst_Stempling)
#include "tst_stempling.moc"
