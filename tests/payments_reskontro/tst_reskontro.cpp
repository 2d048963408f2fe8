/*
 * Checks the receivables functions beneath the page, straight on a seeded PostgreSQL database.
 * ByggOversikt turns a set of choices into the overview query, whose rows the fixture reads either
 * by invoice number or in the order they come. A payment batch is followed from its creation,
 * through its lines, to the journalling that turns each line into one payment and closes the
 * batch. Zeroing of balances, SMS texts, partner contact and dunning dates are tested on their
 * own. The expected figures are worked out from the seeded rows, so a change to those rows reaches
 * into several tests.
 */
#include "ordretestcontext.h"
#include "payments/Reskontro.h"
#include "payments/ReskontroPartnere.h"
#include "recordinglauncher.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QSqlQuery>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <thread>

using namespace platform;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The chosen date D is 12.03.2026. Invoices 3000-3009 are due around D; 4020 has
// payments before, on and after D and a fee; 4021 is paid to within 1 krone; 4022 is
// internal; 4023 belongs to a customer with dunning stopped.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_stopp_purring) values (500, 'Ola Nordmann', 0),
  (501, 'Kari Stopp', 1);
insert into purreparameter (pu_id, pu_forfall_1purring, pu_1purring_2purring, pu_2purring_inkasso)
  values (1, 14, 14, 14);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr,
  or_internfaktura, or_purrekode)
select 100 + i, 1100 + i, 500, 100, '2026-01-01', 4, 3000 + i, '2026-01-01',
  date '2026-03-12' + d, 100, 0, 0, 0
from (values (0, 0), (1, 1), (2, -9), (3, -10), (4, -19), (5, -20), (6, -29), (7, -30),
             (8, -59), (9, -60)) v(i, d);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr,
  or_internfaktura, or_purrekode, or_purredato) values
  (20, 1020, 500, 100, '2026-01-01', 4, 4020, '2026-01-01', '2026-02-01', 999.7, 0.3, 0, 0, null),
  (21, 1021, 500, 100, '2026-01-01', 5, 4021, '2026-01-01', '2026-02-01', 500, 0, 0, 0, null),
  (22, 1022, 500, 100, '2026-01-01', 7, 4022, '2026-01-01', '2026-02-01', 300, 0, 1, 0, null),
  (23, 1023, 501, 100, '2026-01-01', 4, 4023, '2026-01-01', '2026-01-01', 400, 0, 0, 0, null),
  (30, 1030, 500, 100, '2026-01-01', 4, 4030, '2026-01-01', '2026-02-01', 1000, 0, 0, 2,
   '2026-03-01 10:00:00.123'),
  (31, 1031, 500, 100, '2026-01-01', 4, 4031, '2026-01-01', '2026-02-02', 1000, 0, 0, 2,
   '2026-03-01 10:00:00.123'),
  (32, 1032, 500, 100, '2026-01-01', 4, 4032, '2026-01-01', '2026-02-03', 1000, 0, 0, 2,
   '2026-03-01 10:00:00.124'),
  (33, 1033, 500, 100, '2026-01-01', 4, 4033, '2026-01-01', '2026-02-04', 1000, 0, 0, 0,
   '2026-03-01 10:00:00');
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) values
  (20, 7, 300, '2026-03-12 10:00', 0),
  (20, 7, 200, '2026-03-13 00:00', 0),
  (20, 9, 50, '2026-03-01 00:00', 0),
  (21, 7, 499.5, '2026-03-01 00:00', 1);
)";

// Tests hand this day on instead of today's date, which keeps ages and balances the same whenever
// they are run.
const QDate kD(2026, 3, 12);

// The tests call the functions directly on c(), so no form is made. The close() in the destructor
// pairs with openMain() in the constructor.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    Fixture() { openMain(T(shopRows)); }
    ~Fixture() { close(); }
    Connection &c() { return *dm->dbMain; }
    // The overview as fakturanr -> the row's values.
    QMap<int, QVariantMap> oversikt(const TReskontroValg &v)
    {
        // ByggOversikt fills in the query, and opening it is left to the caller.
        Query q(&c());
        ByggOversikt(q, v);
        q.open();
        QMap<int, QVariantMap> out;
        // Keyed by invoice number, so the result is sorted by number and a number given twice
        // would keep only its later row. For the order of the query itself there is rekkefolge.
        for (q.first(); !q.eof(); q.next()) {
            QVariantMap row;
            // Column names are put in lower case, so a lookup does not depend on how the query
            // spells them.
            for (int i = 0; i < q.fieldCount(); ++i)
                row.insert(q.field(i).name().toLower(), q.field(i).value());
            out.insert(row.value(QStringLiteral("or_fakturanr")).toInt(), row);
        }
        return out;
    }
    // The overview's invoice numbers in the order it gives them.
    QList<int> rekkefolge(const TReskontroValg &v)
    {
        Query q(&c());
        ByggOversikt(q, v);
        q.open();
        QList<int> out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("or_fakturanr")).asInteger();
        return out;
    }
    QVariant one(const QString &sql, const QVariantMap &p = {})
    {
        return c().scalar(sql, p);
    }
};

// The plain choices the tests start from: balances as of d, and a from-date of 2025-12-31, the day
// before the seeded invoices are dated. Tests then change single fields, and call this again to
// drop the changes.
TReskontroValg valgPaa(const QDate &d)
{
    TReskontroValg v;
    v.dato = d;
    v.fraDato = QDate(2026, 1, 1).addDays(-1);
    return v;
}

} // namespace

// Qt Test calls initTestCase first, and pairs a slot whose name ends in _data with the slot of the
// same name, run once per row. Each of the other slots that need the database makes its own
// Fixture, since several of them change the seeded rows.
class tst_Reskontro : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // The age buckets on their edges: due D is one day old on C.
    void alder()
    {
        Fixture f;
        const auto rows = f.oversikt(valgPaa(kD));
        // The age is D less the due date plus one. Due on D is 1, D+1 is 0 and not overdue, D-9 is
        // 10 and D-10 is 11; further on D-59 is 60 and D-60 is 61. Each pair of neighbours stands
        // on either side of a limit or at the two ends of a bucket.
        const QStringList want = {T("1 til 10 dager"),  T("Ikke forfalt"),   T("1 til 10 dager"),
                                  T("11 til 20 dager"), T("11 til 20 dager"), T("21 til 30 dager"),
                                  T("21 til 30 dager"), T("31 til 60 dager"), T("31 til 60 dager"),
                                  T("Over 60 dager")};
        // An invoice missing from the overview gives an empty map and so an empty text, which
        // fails the comparison instead of slipping through.
        for (int i = 0; i < want.size(); ++i)
            QCOMPARE(rows.value(3000 + i).value(QStringLiteral("alder")).toString(), want.at(i));
    }

    // A cash receipt is due the moment it is made: on that day it is not overdue, the day
    // after it is; an invoice on credit due on D is overdue on D as before.
    void kontantkvitteringForfallerIkkeSammeDag_data()
    {
        QTest::addColumn<QString>("faktura");
        QTest::addColumn<QString>("forfall");
        QTest::addColumn<QString>("alder");
        // A receipt has the same moment as invoice date and due date, and its age is counted
        // without the extra day. Due on 2026-03-02 it is 10 days old and still in the first
        // bucket, while the credit invoice 3003, due on that same day, is 11 days old and in the
        // next.
        QTest::newRow("cash receipt of D") << "2026-03-12T14:05:31"
                                           << "2026-03-12T14:05:31" << T("Ikke forfalt");
        QTest::newRow("cash receipt of the day before")
            << "2026-03-11T09:00"
            << "2026-03-11T09:00" << T("1 til 10 dager");
        QTest::newRow("cash receipt 10 days old") << "2026-03-02T09:00"
                                                  << "2026-03-02T09:00" << T("1 til 10 dager");
        QTest::newRow("cash receipt 11 days old") << "2026-03-01T09:00"
                                                  << "2026-03-01T09:00" << T("11 til 20 dager");
        QTest::newRow("invoice on credit due on D") << "2026-02-26T10:00"
                                                    << "2026-03-12T10:00" << T("1 til 10 dager");
    }
    void kontantkvitteringForfallerIkkeSammeDag()
    {
        QFETCH(QString, faktura);
        QFETCH(QString, forfall);
        QFETCH(QString, alder);
        Fixture f;
        // Invoice date and due date are both bound with their time of day, as that is what the
        // rows of the test differ in.
        f.c().exec(
            T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, "
              "or_status, or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, "
              "or_sum_oreavr, or_internfaktura, or_purrekode) values (60, 1060, 500, 100, "
              ":f, 4, 5060, :f, :d, 619, 0, 0, -1)"),
            {{T("f"), QDateTime::fromString(faktura, Qt::ISODate)},
             {T("d"), QDateTime::fromString(forfall, Qt::ISODate)}});
        // Paid in full at the moment of the receipt, so the balance below is 619 - 619 = 0. The
        // row is still listed, because the choices do not ask for open items only.
        f.c().exec(T("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) "
                     "values (60, 1, 619, :f, 0)"),
                   {{T("f"), QDateTime::fromString(faktura, Qt::ISODate)}});
        const auto rows = f.oversikt(valgPaa(kD));
        QVERIFY(rows.contains(5060));
        QCOMPARE(rows.value(5060).value(QStringLiteral("alder")).toString(), alder);
        QCOMPARE(rows.value(5060).value(QStringLiteral("saldo")).toDouble(), 0.0);
    }

    // Payments after D are not counted, a fee never lowers the balance; the total
    // carries its rounding.
    void saldo()
    {
        Fixture f;
        auto rows = f.oversikt(valgPaa(kD));
        const QVariantMap r = rows.value(4020);
        // The total is 999.7 plus the rounding of 0.3.
        QCOMPARE(r.value(QStringLiteral("ordresuminklmva")).toDouble(), 1000.0);
        // The payment of 300 at 10:00 on D counts, so the whole of D is taken in. The 200 stamped
        // midnight of the 13th is left out, and so is the fee of 50.
        QCOMPARE(r.value(QStringLiteral("or_betalt")).toDouble(), 300.0);
        QCOMPARE(r.value(QStringLiteral("saldo")).toDouble(), 700.0);
        // The last payment date is not held back by D: it shows the payment of the 13th even
        // though that amount is not yet in the balance.
        QCOMPARE(r.value(QStringLiteral("sistebetdato")).toString(), T("13.03.2026 00:00"));
        QCOMPARE(r.value(QStringLiteral("ku_navn")).toString(), T("Ola Nordmann (500)"));
        QCOMPARE(r.value(QStringLiteral("purring")).toString(), T("Ikke purret"));
        // One day on, the 200 counts too: 1000 - 300 - 200 = 500.
        rows = f.oversikt(valgPaa(kD.addDays(1)));
        QCOMPARE(rows.value(4020).value(QStringLiteral("saldo")).toDouble(), 500.0);
    }

    void apnePosterOgGruppering()
    {
        Fixture f;
        TReskontroValg v = valgPaa(kD);
        QVERIFY(f.oversikt(v).contains(4021));
        QVERIFY(f.oversikt(v).contains(4023));
        QVERIFY(!f.oversikt(v).contains(4022));
        // 4021 has 500 - 499.5 = 0.50 left and is not counted as open. 4023 has its whole 400
        // left, and stopped dunning does not hide it here.
        v.bareApne = true;
        QVERIFY(!f.oversikt(v).contains(4021));
        QVERIFY(f.oversikt(v).contains(4023));
        // The upcoming dunning grouping: open items only, no customer with dunning stopped.
        v.bareApne = false;
        // bareApne is switched off again, so it is the grouping alone that drops 4021.
        v.gruppering = TReskontroGruppering::KommendePurring;
        auto rows = f.oversikt(v);
        QVERIFY(!rows.contains(4021));
        QVERIFY(!rows.contains(4023));
        QVERIFY(rows.contains(4020));
        // 4020 has dunning code 0 and was due 39 days before D, past the limit of 14. 3001 is due
        // the day after D and is left alone.
        QCOMPARE(rows.value(4020).value(QStringLiteral("purrestatus")).toString(),
                 T("Påminnelse sendes ved neste purring"));
        QCOMPARE(rows.value(3001).value(QStringLiteral("purrestatus")).toString(),
                 T("Behandles ikke ved neste purring"));
        // Internal invoices only when asked for.
        v = valgPaa(kD);
        // The choice swaps the list and does not add to it: the internal invoice comes alone,
        // without the ordinary ones.
        v.visInternfaktura = true;
        rows = f.oversikt(v);
        QCOMPARE(rows.keys(), QList<int>{4022});
    }

    // What the next dunning run does with an invoice, on the shop's limits (a different
    // one per dunning code): from the last dunning when there was one, else from the due
    // date, taken on the day the limit is reached and not the day before; codes past
    // the last step, no code and no due date are not taken; nor anything when the shop
    // has no dunning limits at all. A missing due date is over 60 days old.
    void purrestatusVedGrensene()
    {
        Fixture f;
        // The limits 14, 7 and 21 differ, so a row held against the limit of another step shows up
        // as a wrong text. 5000 to 5005 come in pairs, one on the limit and one a day short of it.
        // 5002, dunned at 10:00 seven days before D, counts as seven full days. 5008 has code 1
        // but no dunning date, so its seven days run from the due date.
        f.c().execScript(T(R"(
update purreparameter set pu_forfall_1purring = 14, pu_1purring_2purring = 7,
  pu_2purring_inkasso = 21;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr,
  or_internfaktura, or_purrekode, or_purredato)
select 200 + i, 1200 + i, 500, 100, '2026-01-01', 4, 5000 + i, '2026-01-01',
  date '2026-03-12' + forfall, 100, 0, 0, kode,
  case when purret is null then null else date '2026-03-12' + purret + time '10:00' end
from (values (0, 0, -14, null), (1, 0, -13, null), (2, 1, -40, -7), (3, 1, -40, -6),
             (4, 2, -40, -21), (5, 2, -40, -20), (6, 3, -100, null), (7, null, -100, null),
             (8, 1, -7, null), (9, 0, null, null)) v(i, kode, forfall, purret);
)"));
        const QString paminnelse = T("Påminnelse sendes ved neste purring"),
                      inkassovarsel = T("Inkassovarsel sendes ved neste purring"),
                      inkasso = T("Kommer på inkassoliste ved neste purring"),
                      ingen = T("Behandles ikke ved neste purring");
        const QStringList want = {paminnelse, ingen,    inkassovarsel, ingen, inkasso,
                                  ingen,      ingen,    ingen,         inkassovarsel, ingen};
        auto rows = f.oversikt(valgPaa(kD));
        for (int i = 0; i < want.size(); ++i)
            QCOMPARE(rows.value(5000 + i).value(QStringLiteral("purrestatus")).toString(),
                     want.at(i));
        QCOMPARE(rows.value(5009).value(QStringLiteral("alder")).toString(), T("Over 60 dager"));
        // With no row of limits the query must still give every invoice a text, the one for not
        // being handled, and not lose the row or leave the field empty.
        f.c().execScript(T("delete from purreparameter"));
        rows = f.oversikt(valgPaa(kD));
        for (int i = 0; i < want.size(); ++i)
            QCOMPARE(rows.value(5000 + i).value(QStringLiteral("purrestatus")).toString(), ingen);
    }

    // Each search value is a bound parameter; quotes and wildcards are plain text.
    void sok()
    {
        Fixture f;
        TReskontroValg v = valgPaa(kD);
        v.navn = T("ola");
        QVERIFY(f.oversikt(v).contains(4020));
        QVERIFY(!f.oversikt(v).contains(4023));
        // The quote would end a string pasted into the SQL, and the percent sign would match
        // anything as a wildcard. As plain text they fit no customer name, so the result is empty
        // and the tables stay as they are.
        v.navn = T("o'; drop table ordre; --%");
        QVERIFY(f.oversikt(v).isEmpty());
        v.navn.clear();
        v.fakturanr = T("4021");
        QCOMPARE(f.oversikt(v).keys(), QList<int>{4021});
        v.fakturanr.clear();
        v.belop = T("499,5"); // a payment of 499.50 rounds to 500, as does 4021's total
        QCOMPARE(f.oversikt(v).keys(), QList<int>{4021});
        // An amount is looked for among the payments as well as the totals: 4020 has a total of
        // 1000 and is found by its payment of 300.
        v.belop = T("300");
        QVERIFY(f.oversikt(v).contains(4020));
        // Text that is not a number puts no limit on the search, so as many rows come back as
        // without it.
        v.belop = T("tekst");
        QCOMPARE(f.oversikt(v).size(), f.oversikt(valgPaa(kD)).size());
        v = valgPaa(kD);
        v.kundenr = T("501");
        QCOMPARE(f.oversikt(v).keys(), QList<int>{4023});
    }

    // Customers in name order without regard to case (two customers of one name share
    // a place, their invoices by number), as the name column compares; amounts with parts
    // of an øre rounded each to the øre as the stored figures are.
    void rekkefolgeOgOre()
    {
        Fixture f;
        // 5001 and 5003 belong to customer 601 and 5002 to customer 600, whose names differ only
        // in case. Sorting by customer number within the name would put 5002 first; the expected
        // order mixes the two customers by invoice number.
        f.c().execScript(T(R"(
insert into kunde (ku_id, ku_navn) values (600, 'berg'), (601, 'Berg'), (602, 'Ås'), (603, 'Aas');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr,
  or_internfaktura, or_purrekode) values
  (51, 1051, 601, 100, '2026-01-01', 4, 5001, '2026-01-01', '2026-02-01', 100, 0, 0, 0),
  (52, 1052, 600, 100, '2026-01-01', 4, 5002, '2026-01-01', '2026-02-01', 100, 0, 0, 0),
  (53, 1053, 601, 100, '2026-01-01', 4, 5003, '2026-01-01', '2026-02-01', 100, 0, 0, 0),
  (54, 1054, 602, 100, '2026-01-01', 4, 5004, '2026-01-01', '2026-02-01', 100, 0, 0, 0),
  (55, 1055, 603, 100, '2026-01-01', 4, 5005, '2026-01-01', '2026-02-01', 100.005, 0.285, 0, 0);
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) values
  (55, 7, 0.285, '2026-03-01', 0), (55, 7, 0.005, '2026-03-01', 0), (55, 7, 2.675, '2026-03-01', 0);
)"));
        // The rows of the common seed have numbers below 5000 and are left out, so only the five
        // invoices added here are compared.
        QList<int> ordnet;
        for (const int nr : f.rekkefolge(valgPaa(kD)))
            if (nr > 5000)
                ordnet << nr;
        // The order of the name column itself ("Aas" is an "Å" in Norwegian).
        QList<int> navneorden;
        // The database sorts the names for the expected list too, so the test follows the
        // collation of the column and does not set up a second idea of Norwegian order in Qt.
        QSqlQuery q = f.c().exec(
            T("select o.or_fakturanr from ordre o join kunde k on k.ku_id = o.or_ku_id "
              "where o.or_fakturanr > 5000 order by k.ku_navn, o.or_fakturanr"));
        while (q.next())
            navneorden << q.value(0).toInt();
        QCOMPARE(ordnet, navneorden);
        QCOMPARE(ordnet.mid(0, 3), (QList<int>{5001, 5002, 5003}));
        // 100.005 + 0.285 is 100.01 + 0.29; paid 0.29 + 0.01 + 2.68.
        const QVariantMap r = f.oversikt(valgPaa(kD)).value(5005);
        // Rounding only the sums would give 100.29 and 2.97. Their difference is 97.32 either way,
        // so the balance alone cannot tell the two apart and the total and the paid amount are
        // checked as well.
        QCOMPARE(r.value(QStringLiteral("ordresuminklmva")).toDouble(), 100.30);
        QCOMPARE(r.value(QStringLiteral("or_betalt")).toDouble(), 2.98);
        QCOMPARE(r.value(QStringLiteral("saldo")).toDouble(), 97.32);
    }

    void bunter()
    {
        Fixture f;
        const int a = NyBunt(f.c(), kD);
        const int b = NyBunt(f.c(), kD);
        // Two batches made one after the other get numbers in a row, and a new batch starts with
        // payment type 2 and status 0.
        QCOMPARE(b, a + 1);
        QCOMPARE(f.one(T("select ib_bf_id from innbetaling where ib_id = :i"), {{T("i"), a}}).toInt(), 2);
        QCOMPARE(f.one(T("select ib_status from innbetaling where ib_id = :i"), {{T("i"), a}}).toInt(), 0);
        try {
            NyBuntLinje(f.c(), a, 999999, 10);
            QFAIL("an unknown invoice was taken");
        } catch (const Error &e) {
            QCOMPARE(e.message(), T("Du må skrive inn et gyldig fakturanummer"));
        }
        // The line is given no date of its own; it takes the date of its batch.
        const int l = NyBuntLinje(f.c(), a, 4020, 100);
        QCOMPARE(f.one(T("select il_dato from innbetalinglinje where il_id = :i"), {{T("i"), l}})
                     .toDate(),
                 kD);
        // The info is about what has been entered, not about a day: posted is 300 + 200 + 50 =
        // 550, with the payment after D and the fee that the overview leaves out. Not posted is
        // the line of 100 just added. With the 25 being typed, 1000 - 550 - 100 - 25 leaves 325.
        const TBuntLinjeInfo info = BuntLinjeInfo(f.c(), 4020, 25);
        QCOMPARE(info.fakturabelop, 1000.0);
        QCOMPARE(info.postert, 550.0);
        QCOMPARE(info.ikkePostert, 100.0);
        QCOMPARE(info.saldo, 325.0);
        // Status 2 is what journalling sets. It is written directly here, so the lock is tested
        // without making payments.
        f.c().exec(T("update innbetaling set ib_status = 2 where ib_id = :i"), {{T("i"), a}});
        // Adding a line, deleting one and the check on its own must all refuse with the same
        // message. The list is run in a loop so that each call has its own try block.
        for (const auto &edit : std::vector<std::function<void()>>{
                 [&] { NyBuntLinje(f.c(), a, 4020, 1); }, [&] { SlettBuntLinje(f.c(), l); },
                 [&] { SjekkBuntKanEndres(f.c(), a); }}) {
            try {
                edit();
                QFAIL("a journalled batch was changed");
            } catch (const Error &e) {
                QCOMPARE(e.message(),
                         T("En bunt kan bare endres hvis status=Registrert eller Klar for journal"));
            }
        }
        // One line left means that the refused calls neither added a line nor removed the first.
        QCOMPARE(f.one(T("select count(*) from innbetalinglinje where il_ib_id = :i"), {{T("i"), a}}).toInt(), 1);
    }

    // Both "Registrert" states become payments; journalling again makes none.
    void journalfor_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
    }
    void journalfor()
    {
        QFETCH(int, status);
        Fixture f;
        const int ib = NyBunt(f.c(), kD);
        // The batch is given payment type 7 in place of the 2 it starts with, so the check on
        // be_bf_id below shows that the type comes from the batch.
        f.c().exec(T("update innbetaling set ib_status = :s, ib_bf_id = 7 where ib_id = :i"),
                   {{T("s"), status}, {T("i"), ib}});
        const int l1 = NyBuntLinje(f.c(), ib, 4020, 100);
        const int l2 = NyBuntLinje(f.c(), ib, 3001, 40.5);
        QVERIFY(JournalforBunt(f.c(), ib));
        // Seeded payments have no be_il_id, so only those made from batch lines are read. Ordered
        // by that id, they come in the order the lines were added.
        QSqlQuery q = f.c().exec(T("select be_il_id, be_bf_id, be_statuskode, be_belop, be_or_id "
                                   "from betaling where be_il_id is not null order by be_il_id"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), l1);
        QCOMPARE(q.value(1).toInt(), 7);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toDouble(), 100.0);
        // The payment points to the order's id and not to the invoice number: 4020 is order 20,
        // and 3001 further down is order 101.
        QCOMPARE(q.value(4).toInt(), 20);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), l2);
        QCOMPARE(q.value(4).toInt(), 101);
        QVERIFY(!q.next());
        QCOMPARE(f.one(T("select ib_status from innbetaling where ib_id = :i"), {{T("i"), ib}}).toInt(), 2);
        // A batch that is already journalled is answered with false and not with an exception, and
        // the count stays at two.
        QVERIFY(!JournalforBunt(f.c(), ib));
        QCOMPARE(f.one(T("select count(*) from betaling where be_il_id is not null")).toInt(), 2);
    }

    // Two workstations at once: the batch's payments are made once.
    void journalforSamtidig()
    {
        Fixture f;
        const int ib = NyBunt(f.c(), kD);
        NyBuntLinje(f.c(), ib, 4020, 100);
        NyBuntLinje(f.c(), ib, 4021, 0.5);
        // Read here, before the thread starts, so the other thread does not touch this connection.
        const ConnectionParameters p = f.c().parameters();
        // The first holds the lock until the second is waiting for it.
        Transaction t(f.c());
        QVERIFY(JournalforBunt(f.c(), ib));
        // Starts as true, the wrong answer, so the check at the end passes only if the second call
        // really came back with false.
        bool second = true;
        QString feil;
        std::thread other([&] {
            try {
                // The second connection is made, used and closed inside the thread, because a Qt
                // SQL connection may only be used by the thread that created it. It has a name of
                // its own to keep it apart from the first.
                Connection c2(T("reskontro_samtidig"));
                c2.setParameters(p);
                c2.open();
                second = JournalforBunt(c2, ib);
                c2.close();
            } catch (const Error &e) {
                // An exception leaving the thread function would end the whole program, so the
                // message is carried out and compared after the join.
                feil = e.message();
            }
        });
        // Gives the other thread time to connect and reach the lock. Without the pause the commit
        // could come first, and the two calls would simply run one after the other.
        QTest::qWait(500);
        t.commit();
        // second and feil are written by the thread, so they are read only after the join.
        other.join();
        QCOMPARE(feil, QString());
        QVERIFY(!second);
        QCOMPARE(f.one(T("select count(*) from betaling where be_il_id is not null")).toInt(), 2);
    }

    // A failure stores nothing: no payment, the batch still open.
    void journalforFeil()
    {
        Fixture f;
        const int ib = NyBunt(f.c(), kD);
        NyBuntLinje(f.c(), ib, 4020, 100);
        // The trigger is made after the batch and its line, so it strikes only when journalling
        // updates the batch itself. Any payments written in the same call must then be undone with
        // it.
        f.c().execScript(T("create function nei() returns trigger language plpgsql as "
                           "$$ begin raise exception 'nei'; end $$;"
                           "create trigger nei before update on innbetaling for each row "
                           "execute function nei();"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, JournalforBunt(f.c(), ib));
        // PostgreSQL refuses further statements in a failed transaction until it is rolled back,
        // so these reads also show that the connection is usable again.
        QCOMPARE(f.one(T("select count(*) from betaling where be_il_id is not null")).toInt(), 0);
        QCOMPARE(f.one(T("select ib_status from innbetaling where ib_id = :i"), {{T("i"), ib}}).toInt(), 0);
    }

    // Zeroing posts the open balance as a bank payment and keeps every payment made.
    void nullstill()
    {
        Fixture f;
        // Three sizes of open balance: 4040 has 0.25 left, 4041 has 0.01, and 4042 has 500 - 200 -
        // 100 - 50 = 150, paid in by three different payment types.
        f.c().execScript(T(R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr, or_internfaktura)
values (40, 1040, 500, 100, '2026-01-01', 4, 4040, '2026-01-01', '2026-02-01', 1000, 0, 0),
       (41, 1041, 500, 100, '2026-01-01', 4, 4041, '2026-01-01', '2026-02-01', 100, 0, 0),
       (42, 1042, 500, 100, '2026-01-01', 4, 4042, '2026-01-01', '2026-02-01', 500, 0, 0);
alter table betaling add column if not exists be_tekst text;
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode, be_tekst) values
  (40, 3, 999.75, '2026-03-01', 0, null),
  (41, 7, 99.99, '2026-03-01', 0, null),
  (42, 7, 200, '2026-03-01', 1, null),
  (42, 1, 100, '2026-03-02', 0, null),
  (42, 10, 50, '2026-03-03', 0, 'OCR-REF-1');
)"));
        const int before = f.one(T("select count(*) from betaling")).toInt();
        QList<QPair<int, int>> seen;
        const TNullstillResultat r = NullstillSaldo(f.c(), {40, 41, 42}, kD,
                                                    [&](int n, int c) { seen << qMakePair(n, c); });
        // Two of three are updated, because the 0.01 on 4041 is too small to be posted. The
        // progress callback still ends at 3 of 3, so it counts invoices gone through and not
        // payments made.
        QCOMPARE(r.oppdatert, 2);
        QCOMPARE(r.antall, 3);
        QCOMPARE(seen.last(), qMakePair(3, 3));
        QCOMPARE(f.one(T("select count(*) from betaling")).toInt(), before + 2);
        QCOMPARE(f.one(T("select be_belop from betaling where be_or_id = 40 and be_bf_id = 7"))
                     .toDouble(),
                 0.25);
        QCOMPARE(f.one(T("select be_dato from betaling where be_or_id = 40 and be_bf_id = 7"))
                     .toDate(),
                 kD);
        QCOMPARE(f.one(T("select count(*) from betaling where be_or_id = 41")).toInt(), 1);
        // 4042 already had a payment of type 7, the 200 with status 1. Status 0 picks out the one
        // that was added.
        QCOMPARE(f.one(T("select be_belop from betaling where be_or_id = 42 and be_bf_id = 7 "
                         "and be_statuskode = 0")).toDouble(),
                 150.0);
        // The three earlier payments and the new one. A zeroing that replaced or merged payments
        // would give fewer.
        QCOMPARE(f.one(T("select count(*) from betaling where be_or_id = 42")).toInt(), 4);
        // The new payments are dated D, so they count in an overview as of D and bring the two
        // balances to zero.
        const auto rows = f.oversikt(valgPaa(kD));
        for (int nr : {4040, 4042})
            QCOMPARE(rows.value(nr).value(QStringLiteral("saldo")).toDouble(), 0.0);
        QCOMPARE(rows.value(4041).value(QStringLiteral("saldo")).toDouble(), 0.01);
    }

    void smsTekster()
    {
        // The wording follows the balance against the invoice amount. Equal amounts mean that
        // nothing is paid.
        QCOMPARE(ReskontroSmsTekst(4020, 250, 250),
                 T("Hei, vi kan ikke se å ha mottatt betaling for faktura 4020 på kr. 250,00. "
                   "Vennligst betal denne snarest mulig, eller ta kontakt med oss dersom du har "
                   "spørsmål rundt kravet."));
        // A negative balance is money owed to the customer, and it is written without its sign:
        // -12.5 becomes 12,50.
        QCOMPARE(ReskontroSmsTekst(4020, 250, -12.5),
                 T("Hei, du har betalt inn for mye på faktura 4020. Saldo du har til gode er kr. "
                   "12,50. Vennligst send oss ditt kontonummer, så returnerer vi ditt "
                   "tilgodehavende."));
        // A balance between zero and the invoice amount is a part payment, and the text names the
        // remaining 100 and not the full 250.
        QCOMPARE(ReskontroSmsTekst(4020, 250, 100),
                 T("Hei, vi kan ikke se å ha mottatt fullt oppgjør for faktura 4020 med "
                   "resterende saldo på kr. 100,00. Vennligst betal restbeløp snarest mulig, "
                   "eller ta kontakt med oss dersom du har spørsmål rundt kravet."));
    }

    // The order page with every value encoded; the e-mail as written.
    void partnere()
    {
        Fixture f;
        f.c().exec(T("update innstill set in_navn = 'Bil & Dekk AS', in_orgnr = '987654321', "
                     "in_telefon = '22 33 44 55', in_epost = 'post@bildekk.no', "
                     "in_bankkonto = '1234.56.78903', in_adresse1 = 'Storgata 1', "
                     "in_adresse3 = '0150 Oslo Sentrum', in_hokas_login = null"));
        // The firm's details come from the settings row, while the name of the person is passed
        // in. The login address is null, so the order page address is built from the details.
        const TPartnerFirma firma = LesPartnerFirma(f.c(), T("Åse Ødegård"));
        // Has to exist before the click: it takes down the addresses and documents that would
        // otherwise be opened on the machine.
        testsupport::RecordingLauncher launcher;
        HokasClick(firma, T("https://partner.example"));
        QCOMPARE(launcher.urls.size(), 1);
        const QString url = HokasAdresse(firma, T("https://partner.example"));
        QVERIFY(url.startsWith(T("https://partner.example/bestill-hokas-standard?name=")));
        // Letters outside ASCII are percent-encoded as their UTF-8 bytes.
        QVERIFY(url.contains(T("name=%C3%85se%20%C3%98deg%C3%A5rd&")));
        QVERIFY(url.contains(T("&accounting-system=Molvex&")));
        // Left as it is, the ampersand in the name would end the parameter there and start a new
        // one.
        QVERIFY(url.contains(T("&company-name=Bil%20%26%20Dekk%20AS&")));
        // The third address line is split at its first space: 0150 is the postal code and the
        // rest, with its own space, is the city.
        QVERIFY(url.contains(T("&city=Oslo%20Sentrum&postal-code=0150&country=NO")));
        QVERIFY(url.contains(T("&street=Storgata%201&")));
        // FullyEncoded keeps the escapes, so the address that was opened can be compared character
        // by character with the one that was built.
        QCOMPARE(launcher.urls.first().toString(QUrl::FullyEncoded), url);
        // A login address of its own is opened as it stands.
        TPartnerFirma login = firma;
        login.partnerLogin = T("https://login.example/x");
        QCOMPARE(HokasAdresse(login, T("https://partner.example")), login.partnerLogin);

        QTemporaryDir dir;
        // Two things happen: the partner's page is opened, and a draft is written as a file in the
        // given folder and then opened as a document.
        FinexaClick(firma, T("https://finexa.example/kontakt"), T("kontakt@finexa.example"),
                    dir.path());
        QCOMPARE(launcher.urls.last(), QUrl(T("https://finexa.example/kontakt")));
        QCOMPARE(launcher.documents, QStringList{dir.filePath(T("Finexa.eml"))});
        QFile eml(dir.filePath(T("Finexa.eml")));
        QVERIFY(eml.open(QIODevice::ReadOnly));
        const QByteArray b = eml.readAll();
        // Compared byte for byte, since mail needs CRLF line ends, an empty line between headers
        // and body, and a body in the UTF-8 that the header promises. X-Unsent makes mail programs
        // that know it open the file as a draft to be sent.
        QCOMPARE(b, QByteArray("From: post@bildekk.no\r\n"
                               "To: kontakt@finexa.example\r\n"
                               "Subject: Kontakt meg\r\n"
                               "X-Unsent: 1\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: text/plain; charset=UTF-8\r\n"
                               "Content-Transfer-Encoding: 8bit\r\n"
                               "\r\n") +
                        T("Jeg ønsker å bli kontaktet av dere for å høre hvilke løsninger dere "
                          "kan tilby.\r\nKontakt meg gjerne på mail eller på følgende "
                          "telefonnummer: 22 33 44 55\r\n\r\nMed hilsen\r\nÅse Ødegård\r\n"
                          "Bil & Dekk AS (987654321)\r\n")
                            .toUtf8());
        // A partner address with a name outside ASCII is an encoded word.
        TPartnerFirma norsk = firma;
        norsk.epost = T("Åse <ase@bildekk.no>");
        QVERIFY(FinexaEpost(norsk, T("x@y.no")).startsWith("From: =?UTF-8?B?"));
    }

    void purredato()
    {
        Fixture f;
        // With code 0 there is no step to go back: the result is 0 and the dunning date stays as
        // it was.
        QCOMPARE(TilbakestillPurring(f.c(), 33), 0);
        QCOMPARE(f.one(T("select or_purredato from ordre where or_id = 33")).toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        // Three days before 1 March 2026 is 26 February, and the time of day is kept.
        FlyttPurredato(f.c(), 33, -3);
        QCOMPARE(f.one(T("select or_purredato from ordre where or_id = 33")).toDateTime(),
                 QDateTime(QDate(2026, 2, 26), QTime(10, 0)));
        const QDateTime dato =
            f.one(T("select or_purredato from ordre where or_id = 30")).toDateTime();
        // The date is used as the key of a dunning run, so the milliseconds must survive being
        // read. 4030 and 4031 were dunned at .123 and 4032 at .124; a date cut to seconds would
        // not tell them apart.
        QCOMPARE(dato.time().msec(), 123);
        // Two invoices go from code 2 to 1. The third has the same code but is a millisecond
        // later, and so keeps its 2.
        QCOMPARE(TilbakestillPurringAlle(f.c(), 2, dato), 2);
        QCOMPARE(f.one(T("select string_agg(or_purrekode::text, ',' order by or_id) from ordre "
                         "where or_id in (30, 31, 32)")).toString(),
                 T("1,1,2"));
        // After the step back, the dunning date of 4031 is the invoice's own due date, 2 February.
        QCOMPARE(f.one(T("select or_purredato from ordre where or_id = 31")).toDate(),
                 QDate(2026, 2, 2));
    }
};

// Makes the application object and runs the private slots. The moc code is included below because
// the class with Q_OBJECT stands in a .cpp.
QTEST_MAIN(tst_Reskontro)
#include "tst_reskontro.moc"
