/*
 * Exercises the mail-out selections against a real test database, then drives the window that
 * turns them into a send list. Each test builds its own Fixture, which opens a database, publishes
 * two data modules through global pointers and seeds reference rows. The test then adds customers,
 * vehicles and orders, changes one condition of a selection struct at a time, and compares one
 * column of the returned dataset with the expected ids. Window tests create the dialog after the
 * Fixture, reach its widgets by object name, and check prompts, opened documents and database
 * rows. Mode flags are shared between tests, so they are reset before each one.
 */
#include "customers/KundeDataModule.h"
#include "customers/KundeUtvalg.h"
#include "documents/frmNyttDokument.h"
#include "foundation/DekkhotellUtvalgView.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/registry.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using platform::Button;

namespace {

// Literals are read as UTF-8, so that names and messages with Norwegian letters, such as "Bjørn",
// compare equal to what the window and database give back.
QString L(const char *t)
{
    return QString::fromUtf8(t);
}

// The tyre hotel's search as its window would give it.
class FakeDekkhotellUtvalg : public TDekkhotellUtvalgView
{
public:
    // What the window will receive as the current search; a test fills it before the dialog asks
    // for it.
    TDekkhotellSqlUtvalg utvalg;
    // Every enable or disable call in the order it came, so a test can check the sequence and not
    // just the final state.
    QList<bool> rapporter;
    TDekkhotellSqlUtvalg MakeSqlSelection() override { return utvalg; }
    void SetRapporterEnabled(bool on) override { rapporter << on; }
};

} // namespace

// The mail-out selections on a fixture of customers, types, vehicles with type approvals,
// orders and lines, and the mail-out window's send list.
class tst_Utsending : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A fresh database with the two data modules on top of it. Member order matters: C++ destroys
    // in reverse, so kunde goes first, then main with its connection, and db last, when nothing in
    // the fixture uses it any more.
    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule main;
        TKundeDataModule kunde;
        Fixture()
        {
            // Server and database name must be set before open(), and the connection must be open
            // before the seeding script below.
            main.sServer = testsupport::TestDatabase::socketDir();
            main.sDatabase = db.name();
            main.dbMain->open();
            Maindatamodule = &main;
            KundeDataModule = &kunde;
            // The settings row is inserted only if there is none; later tests run "update
            // innstill" without a where clause, and that would change nothing in an empty table.
            // Make code 7 is the one vehicle() writes on type approvals. 'GOLF%PLUS' and
            // 'GOLFXPLUS' differ in a single character, so a "%" treated as a wildcard would
            // confuse them.
            sql("insert into innstill (in_id) select 1 where not exists (select 1 from innstill);"
                "insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN'), "
                "('5003', 'BERGEN');"
                "insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard'), (2, 'Firma');"
                "insert into kundetype (kt_id, kt_navn, kt_samtykke) values (1, 'Privat', 1), "
                "(2, 'Bedrift', 0);"
                "insert into varegruppe (vg_id, vg_navn) values (10, 'Olje'), (20, 'Dekk');"
                "insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet, va_aktiv) "
                "values ('OLJE5W30', 'MOTOROLJE 5W30', 10, 0, 'STK', 1), "
                "('DEKK205', 'DEKK 205/55R16', 20, 0, 'STK', 1);"
                "insert into bilmerke (bm_id, bm_navn, bm_typegodmerkeid) values (1, 'VOLKSWAGEN', "
                "7);"
                "insert into bilmodell (bd_id, bd_bm_id, bd_navn) values (1, 1, 'GOLF'), "
                "(2, 1, 'GOLF%PLUS'), (3, 1, 'GOLFXPLUS');");
        }
        ~Fixture()
        {
            // Clears the global only if it still points at this fixture's module, so a pointer set
            // by someone else is left alone and no pointer to a destroyed member remains.
            if (Maindatamodule == &main)
                Maindatamodule = nullptr;
            if (KundeDataModule == &kunde)
                KundeDataModule = nullptr;
        }
        // Takes several statements separated by semicolons in one call, unlike the parameterised
        // exec() calls below, which run one each.
        void sql(const QString &s) { main.dbMain->execScript(s); }
        void sql(const char *s) { sql(QString::fromUtf8(s)); }
        QVariant scalar(const QString &s, const QVariantMap &p = {})
        {
            return main.dbMain->scalar(s, p);
        }
        // A customer of type kt (0: none), with consents of PKK by SMS and newsletter.
        void customer(int id, const char *navn, int kt = 0, int pkkSms = 0, const char *mobil = "",
                      const char *epost = "", const char *po = "3001", int kg = 1)
        {
            // ku_status is always 1 here, so an inactive customer needs its own insert, as in
            // consentRequestSelection. A kt of 0 is bound as a null of type int, and the cast
            // gives the null a type in SQL as well. Omitted mobil and epost are passed as empty
            // strings.
            main.dbMain->exec(
                L("insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_kt_id, ku_mobil, "
                  "ku_epost, ku_samtykke_pkk_sms, ku_status) values (:id, :navn, :po, :kg, "
                  "cast(:kt as int), :mobil, :epost, :sms, 1)"),
                {{L("id"), id},
                 {L("navn"), L(navn)},
                 {L("po"), L(po)},
                 {L("kg"), kg},
                 {L("kt"), kt > 0 ? QVariant(kt) : QVariant(QMetaType(QMetaType::Int))},
                 {L("mobil"), L(mobil)},
                 {L("epost"), L(epost)},
                 {L("sms"), pkkSms}});
        }
        // Adds a car together with its own type approval, using regnr as the key of both, so group
        // and weight can differ per car. nesteEu is a date written as a number: 20260315 is 15
        // March 2026.
        void vehicle(const char *regnr, int group, int weight, int nesteEu, int regAar = 2015)
        {
            main.dbMain->exec(L("insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, "
                                "tg_modellnavn, tg_mg_id, tg_tillatttotalvekt) values (:tg, 7, "
                                "'Golf', :g, :w)"),
                              {{L("tg"), L(regnr)}, {L("g"), group}, {L("w"), weight}});
            main.dbMain->exec(L("insert into motorvogndb.motorvogn (mv_regnr, mv_tg_id, "
                                "mv_neste_eu, mv_understellsnr, mv_regaar) values (:r, :r, :eu, "
                                "'WVW1', :aar)"),
                              {{L("r"), L(regnr)}, {L("eu"), nesteEu}, {L("aar"), regAar}});
        }
        // Adds an order and, when vare is given, one line with that article. ownerId is stored
        // both as the car's owner and in or_fra_av_ku_id, while customerId is the order's
        // customer; tests pass different ids to see which of them a list writes to. dato becomes
        // both order date and invoice date, at 10:00.
        void order(int orId, int ownerId, int customerId, const char *regnr, int status = 4,
                   const QDate &dato = QDate(2025, 6, 1), const char *vare = nullptr,
                   int bdId = 0)
        {
            main.dbMain->exec(
                L("insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_fakturadato, "
                  "or_status, or_bileier_id, or_ku_id, or_bilregnr, or_kmstand, or_bd_id) values "
                  "(:id, :av, :dato, :dato, :st, :eier, :ku, :reg, 1000, cast(:bd as int))"),
                {{L("id"), orId},
                 {L("av"), ownerId},
                 {L("dato"), QDateTime(dato, QTime(10, 0))},
                 {L("st"), status},
                 {L("eier"), ownerId},
                 {L("ku"), customerId},
                 {L("reg"), L(regnr)},
                 {L("bd"), bdId > 0 ? QVariant(bdId) : QVariant(QMetaType(QMetaType::Int))}});
            // The line takes the order's id as its own, so this helper gives an order at most one
            // line.
            if (vare)
                main.dbMain->exec(L("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, "
                                    "ol_bestilt, ol_levert) values (:id, :id, :va, 1, 1)"),
                                  {{L("id"), orId}, {L("va"), L(vare)}});
        }
    };

    // Collects one field from all rows as text. It begins with first(), so a dataset can be read
    // again, and it leaves the cursor at the end.
    static QStringList column(platform::Dataset &ds, const char *name)
    {
        QStringList r;
        for (ds.first(); !ds.eof(); ds.next())
            r << ds.fieldByName(QString::fromLatin1(name)).asString();
        return r;
    }
    // Customer ids as text, the form in which column() returns them. Order counts in the
    // comparison, so ids({2, 1}) also checks the sorting.
    static QStringList ids(std::initializer_list<int> l)
    {
        QStringList r;
        for (int i : l)
            r << QString::number(i);
        return r;
    }

    // Inspections due in March 2026, for light vehicles unless tung is set. The other conditions
    // keep their defaults, which the tests expect to leave out nobody for lack of consent.
    static TPkkUtvalg mars(bool tung = false)
    {
        TPkkUtvalg u;
        u.aar = 2026;
        u.maaned = 3;
        u.tung = tung;
        return u;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Created once and kept for all the tests, unlike the database, which each test gets anew.
        env = std::make_unique<testsupport::TestEnvironment>();
        // The path ends in a slash and lies inside the test environment's folder. Setting it does
        // not create it, hence the mkpath.
        Installasjon().PrivPath = env->installationFolder() + QStringLiteral("/Users/test/");
        QDir().mkpath(Installasjon().PrivPath);
    }
    // Qt Test calls this before every test function and every data row. Without the reset,
    // UlmaroStyrt set in centrallyManagedSkipsRepeatedNumbers would still apply in the tests that
    // follow.
    void init() { Driftsmodus() = TDriftsmodus(); }

    // ------------------------------------------------------------ inspection

    void inspectionByMonthAndClass_data()
    {
        // Each row tells whether the car belongs in the light list, the heavy list or neither. The
        // month's edges are tried from both sides, and so are the weight limits: group 301 is
        // light up to and including 3500 kg, group 101 up to and including 7500 kg.
        QTest::addColumn<int>("nesteEu");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("heavy");
        QTest::newRow("due in March") << 20260315 << 301 << 1500 << true << false;
        QTest::newRow("first of March") << 20260301 << 301 << 1500 << true << false;
        QTest::newRow("end of February") << 20260228 << 301 << 1500 << false << false;
        QTest::newRow("first of April") << 20260401 << 301 << 1500 << false << false;
        // The right month in the wrong year, so a comparison of the month alone would fail here.
        QTest::newRow("March a year later") << 20270310 << 301 << 1500 << false << false;
        QTest::newRow("301 at 3500 kg") << 20260310 << 301 << 3500 << true << false;
        QTest::newRow("301 at 3501 kg") << 20260310 << 301 << 3501 << false << true;
        QTest::newRow("101 at 7500 kg") << 20260310 << 101 << 7500 << true << false;
        QTest::newRow("101 at 7501 kg") << 20260310 << 101 << 7501 << false << true;
        // 900 kg is below both limits above, so the group alone makes this car heavy.
        QTest::newRow("106 at any weight") << 20260310 << 106 << 900 << false << true;
    }
    void inspectionByMonthAndClass()
    {
        QFETCH(int, nesteEu);
        QFETCH(int, group);
        QFETCH(int, weight);
        QFETCH(bool, light);
        QFETCH(bool, heavy);
        Fixture fx;
        fx.customer(1, "Eier");
        fx.customer(2, "Betaler");
        fx.vehicle("AB12345", group, weight, nesteEu);
        // Owner 1 and order customer 2 are different people, so the number in the result shows
        // which of them the list addressed.
        fx.order(1, 1, 2, "AB12345");
        // Both lists are made from the same car. A row where light and heavy are both false must
        // therefore give two empty lists, and the others exactly one customer in one of them.
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(mars()), "Kundenummer"),
                 light ? ids({1}) : QStringList());
        // The heavy list writes to the order's customer.
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(mars(true)), "Kundenummer"),
                 heavy ? ids({2}) : QStringList());
    }

    void recipientFromTheHighestOrderId()
    {
        Fixture fx;
        fx.customer(1, "Ny eier");
        fx.customer(2, "Forrige eier");
        fx.vehicle("AB12345", 301, 1500, 20260320);
        // The newer order has the older date: the order id decides.
        fx.order(5, 1, 1, "AB12345", 4, QDate(2024, 1, 1));
        fx.order(4, 2, 2, "AB12345", 4, QDate(2025, 1, 1));
        // Order 5 beats order 4 although it is a year older. The car also gives a single row, not
        // one per order.
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(mars()), "Kundenummer"), ids({1}));
    }

    void leftOutGroupWithin180Days_data()
    {
        // Days are counted back from 1 March 2026: 150 days before is 2 October 2025 and 200 days
        // before is 13 August 2025, one on each side of the 180-day limit.
        QTest::addColumn<int>("daysBefore");
        QTest::addColumn<bool>("byArticle");
        QTest::addColumn<bool>("selected");
        QTest::newRow("group 150 days before") << 150 << false << false;
        QTest::newRow("group 200 days before") << 200 << false << true;
        QTest::newRow("article 150 days before") << 150 << true << false;
        QTest::newRow("article 200 days before") << 200 << true << true;
    }
    void leftOutGroupWithin180Days()
    {
        QFETCH(int, daysBefore);
        QFETCH(bool, byArticle);
        QFETCH(bool, selected);
        Fixture fx;
        fx.customer(1, "Eier");
        fx.vehicle("AB12345", 301, 1500, 20260320);
        // A single order serves both as the car's link to its owner and as the purchase, so the
        // customer can be found only through the order that may exclude him.
        fx.order(1, 1, 1, "AB12345", 4, QDate(2026, 3, 1).addDays(-daysBefore), "OLJE5W30");
        TPkkUtvalg u = mars();
        // The article number is typed in lower case while the database holds 'OLJE5W30'; the
        // exclusion must match all the same. The group case uses 10, the group of that article.
        if (byArticle)
            u.utelukkVarenr = QStringLiteral("olje5w30");
        else
            u.utelukkVgId = 10;
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"),
                 selected ? ids({1}) : QStringList());
        // Another group bought leaves him in.
        u.utelukkVgId = 20;
        // Emptied so that the group alone decides, whichever branch was taken above. The purchase
        // was in group 10, so excluding group 20 must keep the customer even at 150 days.
        u.utelukkVarenr.clear();
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({1}));
    }

    void consentWithSms_data()
    {
        // Type 1 is seeded as needing consent and type 2 as not needing it. Type 0 stands for a
        // customer without a type, who is treated like one whose type needs consent.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("pkkSms");
        QTest::addColumn<bool>("selected");
        QTest::newRow("type needs consent, none given") << 1 << 0 << false;
        QTest::newRow("type needs consent, given") << 1 << 1 << true;
        QTest::newRow("type needs none") << 2 << 0 << true;
        QTest::newRow("no type, consent given") << 0 << 1 << true;
        QTest::newRow("no type, none given") << 0 << 0 << false;
    }
    void consentWithSms()
    {
        QFETCH(int, type);
        QFETCH(int, pkkSms);
        QFETCH(bool, selected);
        Fixture fx;
        // The mobile number is filled in for every row, so a customer missing from the result is
        // missing because of consent and not for want of a number.
        fx.customer(1, "Kunde", type, pkkSms, "90000001");
        fx.vehicle("AB12345", 301, 1500, 20260320);
        fx.order(1, 1, 1, "AB12345");
        TPkkUtvalg u = mars();
        u.samtykke = TUtsendelseSamtykke::Sms;
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"),
                 selected ? ids({1}) : QStringList());
        // The consent box off: everyone.
        u.samtykke = TUtsendelseSamtykke::Ingen;
        // Same customer, same car: only the consent condition has changed, so even the rows
        // refused above must now appear.
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({1}));
    }

    void inspectionConditions()
    {
        Fixture fx;
        fx.customer(1, "Drammen", 0, 0, "90000001", "", "3001", 1);
        fx.customer(2, "Bergen", 0, 0, "", "", "5003", 2);
        fx.vehicle("AB11111", 301, 1500, 20260320);
        fx.vehicle("AB22222", 301, 1500, 20260321);
        // The order dates lie on either side of 1 January 2024, the limit used further down for
        // recent purchases.
        fx.order(1, 1, 1, "AB11111", 4, QDate(2020, 1, 1));
        fx.order(2, 2, 2, "AB22222", 4, QDate(2025, 6, 1));
        TPkkUtvalg u = mars();
        // The starting point with no extra condition. Each step below sets one condition and puts
        // it back before the next, so a changed result has one cause.
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({1, 2}));
        // Postal codes as text between the limits.
        u.postFra = QStringLiteral("4000");
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({2}));
        u.postFra = QStringLiteral("0000");
        // With limits "0000" and "3999", 3001 is inside and 5003 outside, the reverse of the step
        // before.
        u.postTil = QStringLiteral("3999");
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({1}));
        // Compared as text, "ZZZZ" comes after the digit codes and so opens the upper limit again.
        u.postTil = QStringLiteral("ZZZZ");
        // "Har handlet siden:"
        u.handletSiden = QDate(2024, 1, 1);
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({2}));
        // A null date switches the condition off, just as -1 does for the discount agreement
        // below.
        u.handletSiden = QDate();
        // Discount agreement, letter only to those without mobile and e-mail, one customer.
        u.kgId = 1;
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({1}));
        u.kgId = -1;
        u.kunUtenMobilEpost = true;
        // Customer 1 has a mobile number; customer 2 has neither number nor e-mail and is the only
        // one left.
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({2}));
        u.kunUtenMobilEpost = false;
        u.kunKuId = 1;
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), ids({1}));
        // A stopped customer gets no reminder.
        fx.kunde.StoppUtsendelse(1, true);
        // The selection still asks for customer 1 only, who was found a moment ago, so the empty
        // result comes from the stop mark alone.
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(u), "Kundenummer"), QStringList());
    }

    void excludedRegistrationNumberLeftOut()
    {
        Fixture fx;
        fx.customer(1, "En");
        fx.customer(2, "To");
        fx.vehicle("AB11111", 301, 1500, 20260320);
        fx.vehicle("AB22222", 301, 1500, 20260320);
        fx.order(1, 1, 1, "AB11111");
        // The order holds the number in lower case while the vehicle and the exclusion have it in
        // upper case. The exclusion must still hit, or customer 2 would turn up in the letters
        // below.
        fx.order(2, 2, 2, "ab22222");
        fx.sql("insert into ekskluderpkkregnr (epr_regnr) values ('AB22222')");
        QCOMPARE(column(*fx.kunde.LagPkkUtvalg(mars()), "Kundenummer"), ids({1}));
        // A default letter selection has no inspection condition, so this shows that the excluded
        // number is dropped from letters as well as from reminders.
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(TKundebrevUtvalg()), "Kundenummer"),
                 ids({1}));
    }

    // ------------------------------------------------------------ letters

    void lettersBoughtAndNotBought()
    {
        Fixture fx;
        // The names start with A, B and C, so sorting by name gives the same order as the ids.
        fx.customer(1, "Anne Olje");
        fx.customer(2, "Bjørn Dekk");
        fx.customer(3, "Cato Begge");
        fx.order(1, 1, 1, "AB11111", 4, QDate(2025, 5, 1), "OLJE5W30");
        fx.order(2, 2, 2, "AB22222", 4, QDate(2025, 5, 1), "DEKK205");
        fx.order(3, 3, 3, "AB33333", 4, QDate(2025, 5, 1), "OLJE5W30");
        fx.order(4, 3, 3, "AB33333", 4, QDate(2025, 6, 1), "DEKK205");
        TKundebrevUtvalg u;
        // Ordered by customer name.
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({1, 2, 3}));
        // The product group is given by its name here, whereas the exclusion in the reminder
        // selection uses the group's id.
        u.varegruppe = QStringLiteral("Olje");
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({1, 3}));
        // "Lag utvalg på de som ikke har handlet …": the complement.
        u.ikkeHandlet = true;
        // Customer 3 bought both oil and tyres. One purchase in the group is enough to keep him
        // out, even though his other order has none.
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({2}));
        u.ikkeHandlet = false;
        u.varegruppe.clear();
        u.varenr = QStringLiteral("DEKK205");
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({2, 3}));
        // Within the period only.
        u.handletFra = QDate(2025, 5, 1);
        u.handletTil = QDate(2025, 5, 31);
        // Customer 3 bought the tyre on 1 June, after the period. Customer 2 bought it on 1 May,
        // which is handletFra itself, so the first day counts.
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({2}));
    }

    void lettersPerCustomerOrPerVehicle()
    {
        Fixture fx;
        fx.customer(1, "To biler");
        fx.order(1, 1, 1, "AB11111");
        fx.order(2, 1, 1, "AB22222");
        TKundebrevUtvalg u;
        // Two cars, but one letter: one per customer is the default.
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({1}));
        u.enPrKunde = false;
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Regnr"),
                 (QStringList{"AB11111", "AB22222"}));
        // The owner of the vehicle's newest order: a sold car goes to the new owner.
        fx.customer(2, "Ny eier");
        // A newer order on AB22222 makes customer 2 its owner, while customer 1 keeps AB11111. The
        // list below is sorted by name, "Ny eier" before "To biler", which gives 2 before 1.
        fx.order(3, 2, 2, "AB22222");
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({2, 1}));
        // Stopped customers get no letters.
        fx.kunde.StoppUtsendelse(2, false);
        // AB22222 disappears altogether. If it fell back to the previous owner, customer 1 would
        // be listed twice. The second argument is false here and true where the inspection
        // reminders were stopped.
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), ids({1}));
    }

    void modelPrefixMatchesLiterally_data()
    {
        // The typed text is matched as the start of the model name, without regard to case.
        // "golf%" must find only 'GOLF%PLUS'; used as a wildcard pattern it would find all three
        // models.
        QTest::addColumn<QString>("modell");
        QTest::addColumn<QStringList>("kunder");
        QTest::newRow("GOLF") << "GOLF" << ids({1, 2, 3});
        QTest::newRow("golf% literally") << "golf%" << ids({2});
        QTest::newRow("GOLFX") << "GOLFX" << ids({3});
        QTest::newRow("no such model") << "PASSAT" << QStringList();
    }
    void modelPrefixMatchesLiterally()
    {
        QFETCH(QString, modell);
        QFETCH(QStringList, kunder);
        Fixture fx;
        fx.customer(1, "A Golf");
        fx.customer(2, "B Golf%Plus");
        fx.customer(3, "C GolfXPlus");
        fx.customer(4, "D Gammel");
        fx.vehicle("AB11111", 301, 1500, 20260320, 2015);
        fx.vehicle("AB22222", 301, 1500, 20260320, 2016);
        fx.vehicle("AB33333", 301, 1500, 20260320, 2017);
        // The same model as customer 1, but from 1960, so only the year range from 2000 to 2026
        // keeps customer 4 out.
        fx.vehicle("AB44444", 301, 1500, 20260320, 1960);
        // The last argument ties the order to a seeded model: 1 is 'GOLF', 2 is 'GOLF%PLUS' and 3
        // is 'GOLFXPLUS'.
        fx.order(1, 1, 1, "AB11111", 4, QDate(2025, 1, 1), nullptr, 1);
        fx.order(2, 2, 2, "AB22222", 4, QDate(2025, 1, 1), nullptr, 2);
        fx.order(3, 3, 3, "AB33333", 4, QDate(2025, 1, 1), nullptr, 3);
        fx.order(4, 4, 4, "AB44444", 4, QDate(2025, 1, 1), nullptr, 1);
        TKundebrevUtvalg u;
        u.bmId = 1;
        u.aarFra = 2000;
        u.aarTil = 2026;
        u.modell = modell;
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), kunder);
    }

    void lettersFromTheTyreHotelSearch()
    {
        Fixture fx;
        fx.customer(1, "Hotellkunde", 0, 0, "90000001");
        fx.customer(2, "Annen");
        // Two complete chains of agreement, reservation and tyre. They differ in dhd_sommer, 0 for
        // the first and 1 for the second. The first agreement's mobile number is not the one on
        // the customer, so the result reveals where the number was taken from.
        fx.sql("insert into dekkhotellokasjon (dhl_id) values ('A1');"
               "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, "
               "dha_innkalling_mobil, dha_innkalling_epost, dha_deres_ref) values "
               "(1, 1, 'AB11111', '2025-01-01', 1, '41000001', 'a@b.no', 'Ola'), "
               "(2, 2, 'AB22222', '2025-01-01', 1, '41000002', null, null);"
               "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, "
               "dhr_dhl_id, dhr_av_ku_id) values (1, 1, '2025-01-01', 1, 'A1', 1), (2, 2, '2025-01-01', 1, 'A1', 1);"
               "insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, "
               "dhd_profil, dhd_merke, dhd_monster, dhd_sommer, dhd_pigg, dhd_type) values "
               "(1, 1, 205, 55, 16, 'NOKIAN', 6, 0, 1, 'Vinter'), "
               "(2, 2, 205, 55, 16, 'NOKIAN', 6, 1, 0, 'Sommer');");
        TKundebrevUtvalg u;
        u.fraDekkhotell = true;
        // A make typed with an apostrophe is a value, not SQL.
        u.dekkhotell.vilkar = QStringLiteral("and 1=1 and dhd_sommer = 0 and dhd_merke like :dh_merke");
        // The condition text refers to the value by name, :dh_merke, and the value travels
        // separately in verdier under the same name without the colon.
        u.dekkhotell.verdier[QStringLiteral("dh_merke")] = QStringLiteral("NOK%");
        platform::Query &q = *fx.kunde.LagKundebrevUtvalg(u);
        QCOMPARE(column(q, "Kundenummer"), ids({1}));
        // column() has walked to the end of a one-row result, and the fields are expected still to
        // show that row. The number is the agreement's 41000001, not the customer's 90000001.
        QCOMPARE(q.fieldByName(QStringLiteral("Mobiltelefon")).asString(), L("41000001"));
        QCOMPARE(q.fieldByName(QStringLiteral("Kontaktperson")).asString(), L("Ola"));
        // The apostrophe would end a quoted literal if the text were pasted into the SQL. Bound as
        // a value, it simply matches no make and gives an empty list.
        u.dekkhotell.verdier[QStringLiteral("dh_merke")] = QStringLiteral("O'BRIEN");
        QCOMPARE(column(*fx.kunde.LagKundebrevUtvalg(u), "Kundenummer"), QStringList());
    }

    // ------------------------------------------------------------ consent requests

    void consentRequestSelection()
    {
        Fixture fx;
        fx.customer(1, "A Mangler begge", 1, 0, "90000001", "a@b.no");
        fx.customer(2, "B Har PKK SMS", 1, 1, "90000002", "");
        fx.customer(3, "C Bedrift", 2, 0, "90000003", "");
        fx.customer(4, "D Uten type", 0, 0, "90000004", "ikke-epost");
        // Customers 2 and 4 get both SMS consents. Customer 5 has no type and would qualify like
        // customer 4, except that his status is 0.
        fx.sql("update kunde set ku_samtykke_nyh_sms = 1 where ku_id = 2;"
               "update kunde set ku_samtykke_pkk_sms = 1, ku_samtykke_nyh_sms = 1 where ku_id = 4;"
               "insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_status) values "
               "(5, 'E Inaktiv', '3001', 1, 0)");
        TSamtykkeUtvalg u;
        // Types needing consent, and customers without a type; active ones only.
        QCOMPARE(column(*fx.kunde.LagSamtykkeUtvalg(u), "Kundenummer"), ids({1, 2, 4}));
        // Two consents ticked: those missing either.
        u.mangler[0] = true; // PKK by SMS
        u.mangler[4] = true; // newsletter by SMS
        // Customer 1 lacks both consents; 2 and 4 have both and drop out.
        QCOMPARE(column(*fx.kunde.LagSamtykkeUtvalg(u), "Kundenummer"), ids({1}));
        u.mangler[4] = false;
        QCOMPARE(column(*fx.kunde.LagSamtykkeUtvalg(u), "Kundenummer"), ids({1}));
        u.mangler[0] = false;
        u.mangler[5] = true; // newsletter by e-mail: nobody has it
        QCOMPARE(column(*fx.kunde.LagSamtykkeUtvalg(u), "Kundenummer"), ids({1, 2, 4}));
        // "Velg kun de som ikke har e-post adresse": no "@".
        u.kunUtenEpost = true;
        // Customer 2 has an empty address and customer 4 has "ikke-epost", which counts as none
        // because it lacks the "@".
        QCOMPARE(column(*fx.kunde.LagSamtykkeUtvalg(u), "Kundenummer"), ids({2, 4}));
        u.kunUtenEpost = false;
        u.ktId = 1;
        // Asking for type 1 removes customer 4, who has no type.
        QCOMPARE(column(*fx.kunde.LagSamtykkeUtvalg(u), "Kundenummer"), ids({1, 2}));
    }

    // ------------------------------------------------------------ the window

    void refusals_data()
    {
        // The first column picks which single thing is left out or tried, the second is the exact
        // message expected. The SMS and mail rows are refused when the box is clicked, the other
        // two only when the document is to be made.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no month") << "month" << "Du må velge en kontrollmåned før du kan fortsette!";
        QTest::newRow("no description") << "description" << "Du må fylle inn en beskrivelse.";
        QTest::newRow("no SMS account")
            << "sms"
            << "Du har ingen SMS Konto! Du må først opprette en SMS konto via SMS menyen i Molvex "
               "for å kunne sende via SMS.";
        QTest::newRow("no mail server")
            << "mail"
            << "Du har ikke satt opp noen utgående e-post server under Innstillinger og fanen "
               "Diverse. Dette må gjøres før du kan sende ut PKK innkalling via e-post!";
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Fixture fx;
        fx.customer(1, "Eier", 0, 0, "90000001");
        fx.vehicle("AB12345", 301, 1500, 20260320);
        fx.order(1, 1, 1, "AB12345");
        testsupport::ScriptedPrompt prompt;
        TfrmNyttDokument dlg;
        dlg.show();
        auto *beskrivelse = dlg.findChild<QLineEdit *>(L("BeskrivelseEdit"));
        auto *sms = dlg.findChild<QCheckBox *>(L("cbSendSMS"));
        auto *epost = dlg.findChild<QCheckBox *>(L("cbSendEpost"));
        // Everything is filled in except the item under test, so the message can have only one
        // cause.
        beskrivelse->setText(what == QLatin1String("description") ? QString() : L("PKK mars"));
        if (what != QLatin1String("month"))
            dlg.findChild<QComboBox *>(L("cbMaaned"))->setCurrentIndex(3);
        if (what == QLatin1String("sms"))
            sms->click();
        else if (what == QLatin1String("mail"))
            epost->click();
        // A missing month or description must say nothing yet; it is reported when the document is
        // made, further down.
        QCOMPARE(prompt.texts(), what == QLatin1String("sms") || what == QLatin1String("mail")
                                     ? QStringList{message}
                                     : QStringList());
        // Each box must be clear in every case: where it was clicked, the refusal has to take the
        // tick away again.
        QVERIFY(!sms->isChecked());
        QVERIFY(!epost->isChecked());
        if (what == QLatin1String("sms") || what == QLatin1String("mail"))
            return;
        dlg.LagDokumentButtonClick();
        QCOMPARE(prompt.texts(), QStringList{message});
        // Nothing was selected.
        QVERIFY(!fx.kunde.qryKundePkkDokument->isActive());
        // Neither query may have been opened, which shows that the input is checked before the
        // database is asked.
        QVERIFY(!fx.kunde.qryKundePkkDokumentLast->isActive());
    }

    void consentKindPresetsDescriptionAndSms()
    {
        Fixture fx;
        // The refusals test shows that SMS cannot be ticked without an account, so the settings
        // must be in place before the dialog tries to preset the box.
        fx.sql("update innstill set in_smskundenr = '1', in_smsbrukernavn = 'verksted', "
               "in_smsurl = 'https://sms.example/', in_smspassord = 'hemmelig'");
        testsupport::ScriptedPrompt prompt;
        TfrmNyttDokument dlg;
        dlg.VelgSamtykke();
        // Needed before the visibility checks: a Qt widget is not visible until its window is
        // shown, so without this the "not visible" checks would pass whatever the dialog did.
        dlg.show();
        QVERIFY(dlg.findChild<QLineEdit *>(L("BeskrivelseEdit"))
                    ->text()
                    .startsWith(L("Samtykkeforespørsel ")));
        QVERIFY(dlg.windowTitle().startsWith(L("Nytt dokument: Samtykkeforespørsel ")));
        QVERIFY(dlg.findChild<QCheckBox *>(L("cbSendSMS"))->isChecked());
        QVERIFY(!dlg.findChild<QWidget *>(L("MottakerGroup"))->isVisible());
        QVERIFY(!dlg.findChild<QWidget *>(L("cbThureTrykk"))->isVisible());
        QVERIFY(!dlg.findChild<QWidget *>(L("OverskriftEdit"))->isVisible());
        QVERIFY(dlg.findChild<QWidget *>(L("gbUtvalgSamtykke"))->isVisible());
        // The ampersand marks the keyboard shortcut and is part of the text Qt returns.
        QCOMPARE(dlg.findChild<QPushButton *>(L("LagDokumentButton"))->text(),
                 L("&Lag SMS liste"));
        QCOMPARE(prompt.texts(), QStringList());
    }

    void sendListEditDeleteAndSpreadsheet()
    {
        Fixture fx;
        // Without an account the click on cbSendSMS further down would be refused and no send list
        // made.
        fx.sql("update innstill set in_smskundenr = '1', in_smsbrukernavn = 'verksted', "
               "in_smsurl = 'https://sms.example/', in_smspassord = 'hemmelig'");
        fx.customer(1, "Anne", 0, 0, "90000001");
        fx.customer(2, "Bjørn", 0, 0, "90000002");
        fx.vehicle("AB11111", 301, 1500, 20260320);
        fx.vehicle("AB22222", 301, 1500, 20260320);
        fx.order(1, 1, 1, "AB11111");
        fx.order(2, 2, 2, "AB22222");
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        TfrmNyttDokument dlg;
        dlg.show();
        dlg.findChild<QLineEdit *>(L("BeskrivelseEdit"))->setText(L("PKK mars"));
        dlg.findChild<QComboBox *>(L("cbMaaned"))->setCurrentIndex(3);
        dlg.findChild<QComboBox *>(L("cbAar"))->setCurrentText(L("2026"));
        // The cars are due in March 2026, so the test has no meaning if that year cannot be
        // chosen. It is then skipped, not failed.
        if (dlg.findChild<QComboBox *>(L("cbAar"))->currentText() != L("2026"))
            QSKIP("the year list starts after 2026");
        // click() is used because setChecked() does not emit clicked(), which a real user's tick
        // does.
        dlg.findChild<QCheckBox *>(L("cbSendSMS"))->click();
        // The customers have no type and no consent, so with the consent condition on, both would
        // be left out.
        dlg.findChild<QCheckBox *>(L("cbSamtykke"))->setChecked(false);
        QCOMPARE(dlg.findChild<QStackedWidget *>(L("pcKanal"))->currentWidget()->objectName(),
                 L("tsSMS"));
        dlg.findChild<QPushButton *>(L("LagDokumentButton"))->click();
        // Joined into one text, so that a failure prints the prompt nobody expected.
        QCOMPARE(prompt.texts().join(L("|")), QString());
        // Refers to the dialog's own table, so edits, deletions and a refill further down are seen
        // through it directly.
        platform::MemoryTable &liste = *dlg.dxMemSMSUtsendelse;
        QCOMPARE(column(liste, "KundeMobil"), (QStringList{"90000001", "90000002"}));
        QCOMPARE(column(liste, "KundeRegnr"), (QStringList{"AB11111", "AB22222"}));

        // A corrected number goes back to the customer and the vehicle user.
        auto *grid = dlg.findChild<QTableView *>(L("dbgSMSUtsendelse"));
        // Edits through the grid's model, as typing in the cell would. Row 0 is Anne and column 1
        // the mobile number.
        QVERIFY(grid->model()->setData(grid->model()->index(0, 1), L("98765432")));
        dlg.findChild<QPushButton *>(L("btnLagreSMSListe"))->click();
        // Both numbers are read at once. In SQL, joining with a null gives null, so the comparison
        // also fails if one of them was never written.
        QCOMPARE(fx.scalar(L("select ku_mobil || '/' || ku_bruker_mobil from kunde where ku_id = 1"))
                     .toString(),
                 L("98765432/98765432"));

        // "Vis listen i Excel".
        dlg.findChild<QPushButton *>(L("btnVisSMSIExcel"))->click();
        // The launcher notes the document instead of opening it, but the workbook itself is really
        // written, which the size check below confirms.
        QCOMPARE(launcher.documents.size(), 1);
        QCOMPARE(QFileInfo(launcher.documents.first()).fileName(), L("SMSUtsendelse.xlsx"));
        QVERIFY(QFileInfo(launcher.documents.first()).size() > 0);

        // Ctrl+Delete with Yes: no more reminders for him.
        grid->setFocus();
        // Record numbers start at 0, so 1 is the second row, Bjørn. The checks below confirm it:
        // Anne stays in the list and customer 2 is marked.
        liste.setRecNo(1);
        // Must be given before the key press, because the question is asked and answered while the
        // key is being handled.
        prompt.answer(Button::Yes);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(prompt.texts(),
                 QStringList{L("Vil du i tillegg merke kunden med \"Stopp PKK\" for fremtiden?")});
        QCOMPARE(column(liste, "Kundenr"), ids({1}));
        QCOMPARE(fx.scalar(L("select ku_stop_pkk from kunde where ku_id = 2")).toInt(), 1);
        // Making the list again runs the selection anew. Bjørn stays away now because of the mark
        // on the customer, not because his row was deleted.
        dlg.findChild<QPushButton *>(L("LagDokumentButton"))->click();
        QCOMPARE(column(liste, "Kundenr"), ids({1}));
        dlg.reject();
        // The three values are remembered.
        QVERIFY(platform::Registry().readInteger(L("Windows\\frmNyttDokument"), L("VgidStdUtv")));
    }

    void centrallyManagedSkipsRepeatedNumbers()
    {
        Fixture fx;
        // The customers exist in the database too, so that a number written back by mistake would
        // have somewhere to go and be noticed at the end.
        fx.customer(1, "Anne", 0, 0, "90000001");
        fx.customer(2, "Anne igjen", 0, 0, "90000001");
        fx.customer(3, "Bjørn", 0, 0, "");
        fx.customer(4, "Cato", 0, 0, "90000001");
        TfrmNyttDokument dlg;
        // A selection made by hand, so the filling of the send list is tested without any query
        // and with the rows in a known order.
        platform::MemoryTable sel;
        sel.addField(L("Kundenummer"), QMetaType(QMetaType::Int));
        sel.addField(L("Kundenavn"), QMetaType(QMetaType::QString), 50);
        sel.addField(L("Mobiltelefon"), QMetaType(QMetaType::QString), 50);
        sel.addField(L("Epostadresse"), QMetaType(QMetaType::QString), 50);
        sel.addField(L("Regnr"), QMetaType(QMetaType::QString), 10);
        sel.open();
        const std::tuple<int, const char *> rows[] = {
            {1, "90000001"}, {2, "90000001"}, {3, ""}, {4, "90000001"}};
        for (auto [id, mobil] : rows) {
            sel.append();
            sel.fieldByName(L("Kundenummer")).setValue(id);
            sel.fieldByName(L("Kundenavn")).setValue(L("K"));
            sel.fieldByName(L("Mobiltelefon")).setValue(L(mobil));
            sel.post();
        }
        dlg.FyllUtsendelsesliste(sel, true);
        // In the ordinary mode repeated and empty numbers all stay in the list.
        QCOMPARE(column(*dlg.dxMemSMSUtsendelse, "Kundenr"), ids({1, 2, 3, 4}));
        Driftsmodus().UlmaroStyrt = true;
        // The list is filled again and not added to: two rows are expected, not the four old ones
        // plus two. Customer 4 has the same number as customer 1 and is skipped although the empty
        // number of customer 3 comes between them.
        dlg.FyllUtsendelsesliste(sel, true);
        // The same number after another is skipped, even across an empty one.
        QCOMPARE(column(*dlg.dxMemSMSUtsendelse, "Kundenr"), ids({1, 3}));
        // Centrally managed, a corrected number stays in the list only.
        dlg.dxMemSMSUtsendelse->first();
        // Customer 1 is on the first row, so the database check below looks at the customer whose
        // number is changed here.
        dlg.dxMemSMSUtsendelse->edit();
        dlg.dxMemSMSUtsendelse->fieldByName(L("KundeMobil")).setValue(L("41111111"));
        dlg.dxMemSMSUtsendelse->post();
        QCOMPARE(fx.scalar(L("select ku_mobil from kunde where ku_id = 1")).toString(),
                 L("90000001"));
    }

    void lettersWithoutMergeAskForTheSpreadsheet()
    {
        Fixture fx;
        fx.customer(1, "Anne", 0, 0, "90000001");
        // No vehicle row is added for this car: the letter selection works from the order alone,
        // whereas inspection reminders need the inspection date.
        fx.order(1, 1, 1, "AB11111");
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        TfrmNyttDokument dlg;
        dlg.VelgKundebrev();
        dlg.show();
        dlg.findChild<QLineEdit *>(L("BeskrivelseEdit"))->setText(L("Vårkampanje"));
        dlg.findChild<QCheckBox *>(L("cbThureTrykk"))->setChecked(true);
        // Making the document must remain possible with this box ticked.
        QVERIFY(dlg.findChild<QPushButton *>(L("LagDokumentButton"))->isEnabled());
        // Queued beforehand, since the question comes up during the click and must find its answer
        // waiting.
        prompt.answer(Button::Yes);
        dlg.findChild<QPushButton *>(L("LagDokumentButton"))->click();
        QCOMPARE(prompt.texts(),
                 QStringList{L("Vil du i tillegg generere et Excel dokument med liste over kunder "
                               "for denne utsendingen? Merk: Excel må være installert!")});
        QCOMPARE(launcher.documents.size(), 1);
        QCOMPARE(QFileInfo(launcher.documents.first()).fileName(), L("DokUtsendelse.xlsx"));
    }

    void tyreHotelNarrowing_data()
    {
        QTest::addColumn<bool>("samtykke");
        QTest::addColumn<QString>("beskrivelse");
        QTest::newRow("letter") << false << "Fra dekkhotell ";
        QTest::newRow("consent") << true << "Kundesamtykke fra dekkhotell ";
    }
    void tyreHotelNarrowing()
    {
        QFETCH(bool, samtykke);
        QFETCH(QString, beskrivelse);
        Fixture fx;
        fx.customer(1, "Hotellkunde", 0, 0, "90000001");
        // Set up before the dialog, because the missing SMS account is reported while the dialog
        // is being created, narrowed or shown.
        testsupport::ScriptedPrompt prompt;
        TfrmNyttDokument dlg;
        dlg.BegrensTilDekkhotell(samtykke);
        dlg.show();
        QVERIFY(dlg.bFraDekkhotell);
        const QString tekst = dlg.findChild<QLineEdit *>(L("BeskrivelseEdit"))->text();
        QVERIFY2(tekst.startsWith(beskrivelse), qPrintable(tekst));
        // The heading follows the description even though its field is hidden further down.
        QCOMPARE(dlg.findChild<QLineEdit *>(L("OverskriftEdit"))->text(), tekst);
        QCOMPARE(dlg.Kategori(), samtykke ? 3 : 2);
        auto *sider = dlg.findChild<QTabWidget *>(L("gbUtvalgKundebrev"));
        QCOMPARE(sider->currentWidget()->objectName(), L("tsDekkhotell"));
        // These belong to choices that do not apply when the customers come from the tyre hotel.
        // The control's name is passed to QVERIFY2, so a failure tells which one was still
        // showing.
        for (const char *skjult : {"cbThureTrykk", "rbKundebrev", "rbPkk", "rbDiverse",
                                   "cbSendKunUtenMobil", "lDokOverskrift", "OverskriftEdit",
                                   "MottakerGroup"})
            QVERIFY2(!dlg.findChild<QWidget *>(L(skjult))->isVisible(), skjult);
        // The other ways of selecting letters are hidden, which leaves the tyre-hotel page as the
        // one in use.
        for (const char *side : {"tsStandardUtv", "tsBilmodellUtv", "tsKundegruppe"})
            QVERIFY(!sider->isTabVisible(sider->indexOf(dlg.findChild<QWidget *>(L(side)))));
        // Without the tyre-hotel window there is no search to take.
        QVERIFY(!dlg.findChild<QCheckBox *>(L("cbFraDekkhotell"))->isEnabled());
        // No SMS account: said once, and the box stays clear.
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY(!dlg.findChild<QCheckBox *>(L("cbSendSMS"))->isChecked());
    }

    void tyreHotelSearchIntoTheSendList()
    {
        Fixture fx;
        fx.sql("update innstill set in_smskundenr = '1', in_smsbrukernavn = 'verksted', "
               "in_smsurl = 'https://sms.example/', in_smspassord = 'hemmelig'");
        fx.customer(1, "Hotellkunde", 0, 0, "90000001");
        // The agreement has its own mobile number, 41000001, and the customer has 90000001, so the
        // send list shows which one was used. No tyre is registered, and the customer must be
        // found all the same.
        fx.sql("insert into dekkhotellokasjon (dhl_id) values ('A1');"
               "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, "
               "dha_innkalling_mobil) values (1, 1, 'AB11111', '2025-01-01', 1, '41000001');"
               "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, "
               "dhr_dhl_id, dhr_av_ku_id) values (1, 1, '2025-01-01', 1, 'A1', 1);");
        FakeDekkhotellUtvalg view;
        // A condition that is true for every row, in the form the search gives it: a continuation
        // that starts with "and".
        view.utvalg.vilkar = QStringLiteral("and 1=1");
        // Set before the dialog is made. Without a view, the box for the tyre-hotel search is
        // disabled, as tyreHotelNarrowing shows.
        fx.main.DekkhotellUtvalgView = &view;
        testsupport::ScriptedPrompt prompt;
        {
            // The dialog has its own block so that it is destroyed before the checks below, which
            // look at what it must have put back by then.
            TfrmNyttDokument dlg;
            dlg.BegrensTilDekkhotell(false);
            dlg.show();
            QVERIFY(dlg.findChild<QCheckBox *>(L("cbFraDekkhotell"))->isChecked());
            QVERIFY(dlg.findChild<QCheckBox *>(L("cbSendSMS"))->isChecked());
            dlg.findChild<QPushButton *>(L("LagDokumentButton"))->click();
            // The number comes from the agreement, not from the customer.
            QCOMPARE(column(*dlg.dxMemSMSUtsendelse, "KundeMobil"), QStringList{L("41000001")});
            QVERIFY(!Driftsmodus().bKundeOgRegnr);
            dlg.reject();
        }
        // The reports were switched off once and on again once, in that order, so the tyre-hotel
        // window is not left with them disabled.
        QCOMPARE(view.rapporter, (QList<bool>{false, true}));
        // The query belongs to the data module and outlives the dialog, so a filter left on it
        // would affect the next one to use it.
        QVERIFY(!fx.kunde.qryKundeDmDokument->isFiltered());
        // view is declared after fx and so destroyed before it; without this, main would hold a
        // dangling pointer during its own destruction.
        fx.main.DekkhotellUtvalgView = nullptr;
        QCOMPARE(prompt.texts(), QStringList());
    }
};

// Creates the QApplication that widgets need and runs every slot. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Utsending)
#include "tst_utsending.moc"
