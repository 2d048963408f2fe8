/*
 * Runs the appointment book's rule functions and its real window against a temporary database
 * seeded with one small workshop. The first slots pass times, texts and rows straight to the
 * rules. The later ones move the window to a date, let it load, and read the result back from the
 * planner model by appointment id. Database, connection and window are built once and shared, and
 * Qt Test calls the slots in declaration order, so each slot meets what the previous one left.
 * Slots that insert rows therefore delete them again at their end.
 */
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "platform/widgets/weekview.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "ui_frmAvtale.h"
#include "workshop/Avtalebok.h"
#include "workshop/frmAvtale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace Avtalebok;

namespace {

// Decodes the literal as UTF-8, so that names such as "Pål" compare equal to what the database
// returns.
QString T(const char *s) { return QString::fromUtf8(s); }
// Takes colours as Windows stores them, with red in the lowest byte: 255 is pure red and 65535 is
// red plus green, that is yellow. The ab_farge values in the fixture use the same form.
QColor win(int rgb) { return platform::colorFromWinRgb(rgb); }

// Three mechanics in two departments, a holding column, customers, orders and a day of
// appointments on Tuesday 2 February 2027.
const char *const kVerksted = R"(
insert into regnskapsavdeling (ra_id, ra_navn, ra_aktiv) values (1, 'Verksted', 1), (2, 'O''Brien avd', 1),
  (3, 'Lager', 1);
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (500, 'Ola Nordmann'), (501, 'Kari Hansen');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet, an_sortering, an_ra_id)
  values (1, 'Per', 1, 0, 0, 0, 1, 1), (2, 'Pål', 1, 0, 0, 0, 2, 2), (3, 'Espen', 1, 0, 0, 0, 3, 3),
         (4, 'Venteordre 1', 1, 0, 0, 0, 4, null), (5, 'Selger Sara', 0, 1, 0, 0, 5, 1);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status, or_bilregnr, or_fritekst)
  values (10, 1001, 500, 500, 100, '2027-01-20', 1, 'AB12345', 'Skift olje'),
         (11, 1002, 501, 501, 100, '2027-01-20', 4, 'CD67890', null),
         (12, 1003, 500, 500, 100, '2027-01-20', 1, 'EF11111', null),
         (13, 1004, 501, 501, 100, '2027-01-20', 3, 'GH22222', null);
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_tekst, ab_sms, ab_farge) values
  (1, 1, 10, '2027-02-02 08:00', '2027-02-02 10:00', 1, '', 1, 65535),
  (2, 2, 11, '2027-02-02 10:00', '2027-02-02 11:00', 0, '', 0, 255),
  (3, 3, -1, '2027-02-02 12:00', '2027-02-02 13:00', 0, 'Kurs', 0, 16777215),
  (4, 4, 12, '2027-01-25 09:00', '2027-01-25 10:00', 0, '', 0, 16777215),
  (5, 4, 13, '2027-01-25 11:00', '2027-01-25 12:00', 0, '', 0, 16777215),
  (6, 1, -1, '2027-02-03 23:59:59.5', '2027-02-03 23:59:59.9', 0, 'Sent', 0, 16777215),
  (7, 1, -1, '2027-02-04 00:00', '2027-02-04 01:00', 0, 'Neste dag', 0, 16777215);
insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('AB_ID', 8, 'Avtalebok');
)";

// The day most slots show. It is a Tuesday, which the working-hours table numbers 3, as capacity()
// relies on.
const QDate kTirsdag(2027, 2, 2);

} // namespace

// A slot named with the suffix _data supplies the rows for the slot it is named after. That slot
// runs once per row, with initTestCase() before all of them and cleanupTestCase() after.
class tst_Avtalebok : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Declared in the order they are created. Members are destroyed in reverse, so the window
    // would still go before the data module and the data module before the database.
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMaindatamodule> dm;
    std::unique_ptr<TfrmAvtale> book;

    platform::PlannerModel *model() { return book->Avtaler->model(); }
    // Finds an item by its key, the appointment id as text. Model indexes start at 1 and 0 means
    // not loaded, which is why the slots test for > 0 or for exactly 0.
    int indexOf(int abId) { return model()->indexOfKey(QString::number(abId)); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        // The session keeps lunch as fractions of a day: 11.5 / 24 is 11:30, or minute 690, and
        // 12.0 / 24 is minute 720. Every expected hour count below depends on this half hour.
        Sesjon().fLunchStart = 11.5 / 24;
        Sesjon().fLunchSlutt = 12.0 / 24;
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMaindatamodule>();
        // The global pointer, the open connection and the seeded rows are all in place before the
        // window is constructed, so nothing it reads while starting up finds them absent.
        Maindatamodule = dm.get();
        dm->sServer = testsupport::TestDatabase::socketDir();
        dm->sDatabase = db->name();
        dm->dbMain->open();
        dm->dbMain->execScript(T(kVerksted));
        book = std::make_unique<TfrmAvtale>();
        book->resize(1200, 700);
        book->show();
    }
    void cleanupTestCase()
    {
        // Torn down from the user inwards: the window first, then the global pointer before the
        // module it points to, and the database last, once the module's connection to it is gone.
        book.reset();
        Maindatamodule = nullptr;
        dm.reset();
        db.reset();
    }

    // ---- rules without a window

    void hours_data()
    {
        QTest::addColumn<QTime>("fra");
        QTest::addColumn<QTime>("til");
        QTest::addColumn<QString>("timer");
        // 11:00 to 12:00 is 60 minutes, of which 11:30 to 12:00 is lunch, so 30 minutes or 0.50
        // hours remain. Only the overlap is deducted: an appointment starting exactly at 12:00
        // keeps its full length.
        QTest::newRow("over lunch's half") << QTime(11, 0) << QTime(12, 0) << "0.50";
        QTest::newRow("inside lunch") << QTime(11, 35) << QTime(11, 50) << "0.00";
        QTest::newRow("before lunch") << QTime(10, 0) << QTime(11, 0) << "1.00";
        QTest::newRow("after lunch") << QTime(12, 0) << QTime(13, 15) << "1.25";
        QTest::newRow("across lunch") << QTime(11, 0) << QTime(13, 0) << "1.50";
    }
    void hours()
    {
        QFETCH(QTime, fra);
        QFETCH(QTime, til);
        QFETCH(QString, timer);
        // The rule works in minutes since midnight, so 11:00 becomes 660.
        const int s = fra.hour() * 60 + fra.minute(), e = til.hour() * 60 + til.minute();
        QCOMPARE(AvtaleTimerTekst(s, e, 690, 720), timer);
        // The day fractions set in initTestCase() must come back as exact whole minutes. A
        // truncated 689 would shift every deduction.
        QCOMPARE(LunchStart(), 690);
        QCOMPARE(LunchSlutt(), 720);
    }

    // An id is returned only when digits stand between both markers. A missing marker at either
    // end, or a letter in place of the number, gives no id.
    void reservation_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<int>("id");
        QTest::newRow("digits") << "Reservasjon: 12, Innkallings Id: 7" << 12;
        QTest::newRow("letter") << "Reservasjon: x, Innkallings Id: 7" << -1;
        QTest::newRow("no end marker") << "Reservasjon: 12" << -1;
        QTest::newRow("no start marker") << "12, Innkallings Id: 7" << -1;
    }
    void reservation()
    {
        QFETCH(QString, tekst);
        QFETCH(int, id);
        // The result is optional, and -1 stands in for "no id" so that one integer column can
        // describe both outcomes.
        QCOMPARE(Reservasjonsid(tekst).value_or(-1), id);
    }

    // Compares the mechanics' working hours with the hours booked on one day, for the whole
    // workshop and then per department.
    void capacity()
    {
        platform::Connection &c = *dm->dbMain;
        // Per's five hours lose the lunch half hour and give 4.5, while Pål's 4.75 hours are
        // expected undiminished although they also span lunch. Employee 5 works eight hours but is
        // a seller, not a mechanic, and must not add to the total.
        c.exec(T("insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt) values "
                 "(1, 3, '1899-12-30 08:00', '1899-12-30 13:00'), "
                 "(2, 3, '1899-12-30 08:00', '1899-12-30 12:45'), "
                 "(5, 3, '1899-12-30 08:00', '1899-12-30 16:00')"));
        const Kapasitet k = DagKapasitet(c, kTirsdag, QString());
        QCOMPARE(k.total, 4.5 + 4.75);
        // Booked time is Per's 2 hours, Pål's 1 and Espen's 1. Espen counts here although he has
        // no working hours that day. Free time is then 9.25 - 4.00 = 5.25.
        QCOMPARE(k.brukt, 4.0);
        QCOMPARE(KapasitetTekst(k), T("Totalt i dag: 9.25   Brukt tid: 4.00   Ledige timer: 5.25"));
        const Kapasitet v = DagKapasitet(c, kTirsdag, T("Verksted"));
        QCOMPARE(v.total, 4.5);
        QCOMPARE(v.brukt, 2.0);
        // The apostrophe checks that a department name reaches the query as data and does not end
        // an SQL string early.
        const Kapasitet o = DagKapasitet(c, kTirsdag, T("O'Brien avd"));
        QCOMPARE(o.total, 4.75);
        QCOMPARE(o.brukt, 1.0);
        // primeTimeWithoutWorkingHours() needs this table to be empty.
        c.exec(T("delete from arbeidstid"));
    }

    // Each row gives the parts of one appointment and the exact text expected, stray spaces and
    // line breaks included. Rows come in groups, one for each mode.
    void textRule_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<QString>("fritekst");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QString>("lokasjon");
        QTest::addColumn<QString>("ordrenr");
        QTest::addColumn<bool>("levdato");
        QTest::addColumn<QString>("tekst");
        // The closing line shared by all rows. It carries its own leading line break, so a text
        // already ending in a break shows an empty line before the times.
        const QString h = T("\r\n10:00 til 11:00 (1.00 tim.)");
        const int S = int(Modus::Standard), D = int(Modus::Dekk), V = int(Modus::Tovrik);
        // When the free text lacks the registration number, the number goes in brackets ahead of
        // the customer, together with the location if there is one.
        QTest::newRow("standard, free text without regnr")
            << S << "Skift olje" << "AB12345" << "" << "1001" << false
            << T("(AB12345) Ola Nordmann Ordrenr. 1001,  Volvo V70\r\nSkift olje") + h;
        QTest::newRow("standard, free text with regnr and location")
            << S << "Skift olje" << "AB12345" << "A1" << "1001" << false
            << T("(AB12345 A1) Ola Nordmann Ordrenr. 1001,  Volvo V70\r\nSkift olje") + h;
        // The free text already names the car, so both the registration number and the customer
        // drop out of the head. The space that preceded the order number stays.
        QTest::newRow("standard, free text holds regnr")
            << S << "AB12345 bremser" << "AB12345" << "" << "1001" << false
            << T(" Ordrenr. 1001,  Volvo V70\r\nAB12345 bremser") + h;
        QTest::newRow("standard, no free text")
            << S << "" << "AB12345" << "" << "1001" << false
            << T("AB12345 Ola Nordmann Ordrenr. 1001,  Volvo V70\r\n") + h;
        QTest::newRow("standard, no free text, location")
            << S << "" << "AB12345" << "A1" << "1001" << false
            << T("AB12345 A1 Ola Nordmann Ordrenr. 1001,  Volvo V70\r\n") + h;
        // The location is shown only along with a registration number, so A1 disappears here.
        QTest::newRow("standard, no regnr")
            << S << "" << "" << "A1" << "1001" << false
            << T("Ola Nordmann Ordrenr. 1001,  Volvo V70\r\n") + h;
        // For a quote the second line comes from tilbudFritekst, not from the order's own "Skift
        // olje", and the place for the order number stays blank.
        QTest::newRow("standard, quote")
            << S << "Skift olje" << "AB12345" << "" << "" << false
            << T("(AB12345) Ola Nordmann Ordrenr. ,  Volvo V70\r\nTilbud på service") + h;
        QTest::newRow("standard, delivery time")
            << S << "" << "AB12345" << "" << "1001" << true
            << T("AB12345 Ola Nordmann Ordrenr. 1001,  Volvo V70\r\nLeveringstidspunkt: "
                 "02.02.2027 15:30\r\n") + h;
        // This mode puts a comma after the customer and always uses brackets. With no location the
        // separating space remains, as the next row's "(AB12345 )" shows.
        QTest::newRow("tyres") << D << "Skift olje" << "AB12345" << "A1" << "1001" << false
                               << T("(AB12345 A1) Ola Nordmann, Ordrenr. 1001,  Volvo V70\r\nSkift olje") + h;
        QTest::newRow("tyres, no location") << D << "" << "AB12345" << "" << "1001" << false
                                            << T("(AB12345 ) Ola Nordmann, Ordrenr. 1001,  Volvo V70\r\n") + h;
        // Here the free text takes the place of the car description and the customer moves to the
        // line below.
        QTest::newRow("parts catalogue, free text")
            << V << "Skift olje" << "AB12345" << "" << "1001" << false
            << T("(AB12345)  Ordrenr. 1001,  Skift olje\r\nOla Nordmann") + h;
        // Without free text the customer appears twice, in the head and again after the delivery
        // time.
        QTest::newRow("parts catalogue, no free text")
            << V << "" << "AB12345" << "" << "1001" << true
            << T("AB12345 Ola Nordmann Ordrenr. 1001,  \r\nLeveringstidspunkt: 02.02.2027 15:30"
                 "\r\nOla Nordmann") + h;
    }
    void textRule()
    {
        QFETCH(int, modus);
        QFETCH(QString, fritekst);
        QFETCH(QString, regnr);
        QFETCH(QString, lokasjon);
        QFETCH(QString, ordrenr);
        QFETCH(bool, levdato);
        QFETCH(QString, tekst);
        AvtaleRad r;
        r.orId = 10;
        r.fra = QDateTime(kTirsdag, QTime(10, 0));
        r.til = QDateTime(kTirsdag, QTime(11, 0));
        r.kuNavn = T("Ola Nordmann");
        r.regnr = regnr;
        r.lokasjon = lokasjon;
        r.fritekst = fritekst;
        r.tilbudFritekst = T("Tilbud på service");
        r.ordrenummer = ordrenr;
        // No expected text contains the exclamation mark, so the rule has to remove it from the
        // car description.
        r.bilInfo = T("Volvo V70!");
        // Otherwise levdato stays an invalid date-time, and the text must have no delivery line.
        if (levdato)
            r.levdato = QDateTime(kTirsdag, QTime(15, 30));
        QCOMPARE(AppointmentTekst(r, Modus(modus), 690, 720), tekst);
    }
    // An appointment with order id -1 has no order behind it. Its own text is shown in all three
    // modes, followed by the times, with lunch still deducted from 11:00 to 12:00.
    void textRuleFreeText()
    {
        AvtaleRad r;
        r.orId = -1;
        r.tekst = T("Ferie");
        r.fra = QDateTime(kTirsdag, QTime(11, 0));
        r.til = QDateTime(kTirsdag, QTime(12, 0));
        for (Modus m : {Modus::Standard, Modus::Dekk, Modus::Tovrik})
            QCOMPARE(AppointmentTekst(r, m, 690, 720), T("Ferie\r\n11:00 til 12:00 (0.50 tim.)"));
    }

    // Counts coming appointments from now and a number of days ahead, which is why the rows are
    // dated relative to the database clock and not to the fixed Tuesday.
    void centralCounts()
    {
        platform::Connection &c = *dm->dbMain;
        c.exec(T("insert into ordre (or_id, or_ku_id, or_fra_av_ku_id, or_dato, or_status, or_tovriksystemid) values "
                 "(90, 500, 100, '2027-01-01', 0, 'ONLINE'), (91, 500, 100, '2027-01-01', 0, null)"));
        c.exec(T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_tekst) values "
                 "(900, 1, 91, statement_timestamp()::timestamp + interval '1 day', "
                 "  statement_timestamp()::timestamp + interval '1 day 1 hour', "
                 "  'bekreftetavtale av Ola 01.02.2027 10:00:00'),"
                 "(901, 1, 90, statement_timestamp()::timestamp + interval '2 days', "
                 "  statement_timestamp()::timestamp + interval '2 days 1 hour', ''),"
                 "(902, 1, 91, statement_timestamp()::timestamp + interval '3 days', "
                 "  statement_timestamp()::timestamp + interval '3 days 1 hour', 'ubekreftetavtale'),"
                 "(903, 1, 91, statement_timestamp()::timestamp + interval '20 days', "
                 "  statement_timestamp()::timestamp + interval '20 days 1 hour', '')"));
        // Seven days take in 900, 901 and 902, which fall one each into confirmed, web and
        // unconfirmed. "ubekreftetavtale" contains the word "bekreftetavtale", so a plain
        // substring search would wrongly count 902 as confirmed too.
        const Antall a = SentralAntall(c, 7);
        QCOMPARE(a.totalt, 3);
        QCOMPARE(a.ubekreftede, 1);
        QCOMPARE(a.bekreftede, 1);
        QCOMPARE(a.web, 1);
        const Antall b = SentralAntall(c, 30);
        QCOMPARE(b.totalt, 4);
        // Widening to 30 days adds only 903, whose order did not come from the web. Having no
        // marker in its text, it counts as confirmed.
        QCOMPARE(b.bekreftede, 2);
        c.exec(T("delete from avtalebok where ab_id >= 900"));
        c.exec(T("delete from ordre where or_id >= 90"));
    }

    // ---- the window

    void allEmployeesDay()
    {
        // With no single employee chosen, the planner has one column per mechanic in an_sortering
        // order. The seller gets none.
        book->GotoDate(kTirsdag);
        QCOMPARE(model()->columnType(), platform::PlannerModel::ResourceColumns);
        QStringList headers;
        for (const auto &h : model()->headers())
            headers << h.header;
        QCOMPARE(headers, (QStringList{T("Per"), T("Pål"), T("Espen"), T("Venteordre 1")}));
        // Per's order appointment, with the reminder.
        const int i = indexOf(1);
        QVERIFY(i > 0);
        // The code is the employee id, and itemData holds the order id and customer name separated
        // by a bar.
        QCOMPARE(model()->item(i).code, 1);
        QCOMPARE(model()->item(i).itemData, T("10|Ola Nordmann"));
        QCOMPARE(model()->item(i).backColor, win(65535));
        QVERIFY(model()->item(i).remindIcon);
        QVERIFY(!model()->item(i).lockTimes);
        QCOMPARE(model()->item(i).start, 480);
        QCOMPARE(model()->item(i).end, 600);
        QVERIFY(model()->item(i).text.endsWith(T("08:00 til 10:00 (2.00 tim.)")));
        QCOMPARE(model()->item(indexOf(3)).text, T("Kurs\r\n12:00 til 13:00 (1.00 tim.)"));
        // Despite its name, GetAppId() returns the order id, 10, and not the appointment id, 1.
        QCOMPARE(book->GetAppId(i), T("10"));
        QVERIFY(book->IsOrderLoaded(10));
        QVERIFY(!book->IsOrderLoaded(99));
        // Filling the planner must not look like an edit made by the user.
        QVERIFY(!book->IsDirty);
    }

    void invoicedIsGreenAndLocked()
    {
        book->GotoDate(kTirsdag);
        const int i = indexOf(2);
        QVERIFY(i > 0);
        // Order 11 has status 4. The appointment's stored colour is 255, red, so green shows that
        // the status overrides ab_farge.
        QCOMPARE(model()->item(i).backColor, win(32768));
        QVERIFY(model()->item(i).lockTimes);
        QVERIFY(model()->item(i).horzLock);
    }

    void holdingColumn_data()
    {
        QTest::addColumn<QDate>("dag");
        QTest::newRow("its own day") << QDate(2027, 1, 25);
        QTest::newRow("a week later") << kTirsdag;
        QTest::newRow("next year") << QDate(2028, 3, 7);
    }
    // An appointment in the holding column is stored on 25 January but appears on whichever day is
    // shown, earlier or later, with its date moved to that day and its 09:00 start kept.
    void holdingColumn()
    {
        QFETCH(QDate, dag);
        book->GotoDate(dag);
        const int i = indexOf(4);
        QVERIFY(i > 0);
        QCOMPARE(model()->item(i).date, dag);
        QCOMPARE(model()->item(i).start, 9 * 60);
        QCOMPARE(model()->item(i).code, 4);
        // Its order at status 3 has left the column.
        QCOMPARE(indexOf(5), 0);
    }

    void dayColours_data()
    {
        QTest::addColumn<QDate>("dag");
        QTest::addColumn<int>("sep");
        QTest::addColumn<int>("header");
        QTest::newRow("Saturday") << QDate(2027, 2, 6) << 255 << 255;
        // 17 May 2027 is a Monday, so only a holiday rule, not the weekend one, can colour it red.
        QTest::newRow("17 May") << QDate(2027, 5, 17) << 255 << 255;
        QTest::newRow("Tuesday") << kTirsdag << 16777215 << 12639424;
    }
    void dayColours()
    {
        QFETCH(QDate, dag);
        QFETCH(int, sep);
        QFETCH(int, header);
        book->GotoDate(dag);
        QCOMPARE(book->Avtaler->columnSepColor(), win(sep));
        QCOMPARE(book->Avtaler->headerBackColor(), win(header));
    }

    void primeTimeWithoutWorkingHours()
    {
        book->LoadEmployees();
        book->GotoDate(kTirsdag);
        // With no working hours stored, the fallback is 08:00 to 16:00, in minutes.
        QCOMPARE(book->Avtaler->primeTimeStart(), 480);
        QCOMPARE(book->Avtaler->primeTimeEnd(), 960);
    }

    void lastSecondOfTheDay()
    {
        book->GotoDate(kTirsdag.addDays(1));
        // Appointment 6 starts half a second before midnight and 7 exactly at midnight. Both
        // checks hold only if the day runs up to, but not including, the next midnight: an end at
        // 23:59:59 would lose 6, and an inclusive midnight would bring in 7.
        const int i = indexOf(6);
        QVERIFY(i > 0);
        QCOMPARE(model()->item(i).date, kTirsdag.addDays(1));
        QCOMPARE(indexOf(7), 0);
    }

    void oneEmployeesWeek()
    {
        book->GotoDate(kTirsdag);
        book->ui->cbAnsatt->setCurrentIndex(book->ui->cbAnsatt->findText(T("Per")));
        book->LoadApps();
        QCOMPARE(model()->columnType(), platform::PlannerModel::DayColumns);
        QCOMPARE(model()->displayColumns(), 7);
        QVERIFY(indexOf(1) > 0);
        QVERIFY(indexOf(6) > 0);
        QVERIFY(indexOf(7) > 0);
        // Columns count from 0 and the week begins on the shown day, not on Monday: 2 February is
        // column 0, so 4 February is column 2.
        QCOMPARE(model()->columnOfItem(indexOf(7)), 2);
        QCOMPARE(indexOf(2), 0);
        // The week overview of the same employee.
        book->ui->cbUke->click();
        QVERIFY(book->schUkeoversikt->event(1));
        QVERIFY(book->schUkeoversikt->isResourceVisible(1));
        QVERIFY(!book->schUkeoversikt->isResourceVisible(2));
        book->ui->cbUke->click();
        book->GotoDate(kTirsdag);
    }

    void departments_data()
    {
        QTest::addColumn<QStringList>("avdelinger");
        QTest::addColumn<QStringList>("ansatte");
        QTest::newRow("Verksted") << QStringList{T("Verksted")} << QStringList{T("Per")};
        QTest::newRow("O'Brien avd") << QStringList{T("O'Brien avd")} << QStringList{T("Pål")};
        QTest::newRow("both") << QStringList{T("Verksted"), T("O'Brien avd")}
                              << QStringList{T("Per"), T("Pål")};
    }
    void departments()
    {
        QFETCH(QStringList, avdelinger);
        QFETCH(QStringList, ansatte);
        book->ui->cbVisSidepanel->setChecked(true);
        QListWidget *lb = book->ui->lbAvdelinger;
        lb->clearSelection();
        // Selecting an item from code still emits the list's selection signal, so the window
        // reacts without further help.
        for (const QString &a : avdelinger)
            lb->findItems(a, Qt::MatchExactly).first()->setSelected(true);
        // The field holds department names, not ids.
        QCOMPARE(book->sDepIdSelection, avdelinger);
        // Entry 0 is not an employee, so the names are read from 1.
        QStringList names;
        for (int i = 1; i < book->ui->cbAnsatt->count(); ++i)
            names << book->ui->cbAnsatt->itemText(i);
        QCOMPARE(names, ansatte);
        // The top box alone.
        book->ui->cbVisSidepanel->setChecked(false);
        book->ui->cbAvdeling->setCurrentIndex(book->ui->cbAvdeling->findText(avdelinger.first()));
        // Changing a combo box from code does not emit activated(), which is sent only for a
        // user's choice, so it is emitted by hand.
        Q_EMIT book->ui->cbAvdeling->activated(book->ui->cbAvdeling->currentIndex());
        QCOMPARE(book->ui->cbAnsatt->itemText(1), ansatte.first());
        book->ui->cbAvdeling->setCurrentIndex(0);
        Q_EMIT book->ui->cbAvdeling->activated(0);
        // Entry 0 plus four mechanics. The holding column belongs to no department, so it returns
        // only when the filter is lifted.
        QCOMPARE(book->ui->cbAnsatt->count(), 5);
    }

    void reloadFromAnotherWorkstation()
    {
        book->GotoDate(kTirsdag);
        book->tLoadDataTimer(); // the first check learns the values
        // This is the next free id in ledigid, seeded as 8, and not the highest appointment id,
        // which is 7.
        QCOMPARE(book->Signal.iMaksAbId, 8);
        QVERIFY(book->tCurrentTime >= 0);
        // Nothing new: no reload.
        QVERIFY(!book->Signal.Sjekk(*dm->dbMain));

        // A second data module with its own connection plays the other workstation.
        TMaindatamodule other;
        other.sServer = testsupport::TestDatabase::socketDir();
        other.sDatabase = db->name();
        other.dbMain->open();
        // Taking the id through GetID() advances the counter that the window watches. The insert
        // alone leaves the planner unchanged until the next tick compares that counter.
        const int id = other.GetID(T("AB_ID"), T("Avtalebok"));
        other.dbMain->exec(T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_tekst, ab_farge) "
                             "values (:id, 3, -1, '2027-02-02 14:00', '2027-02-02 15:00', 'Ny', 16777215)"),
                           {{T("id"), id}});
        QCOMPARE(indexOf(id), 0);
        book->tLoadDataTimer();
        QVERIFY(indexOf(id) > 0);

        // A new clock-in.
        other.dbMain->exec(T("insert into stempling (st_id, st_or_id, st_an_id, st_start) "
                             "values (50, 1001, 2, '2027-02-02 09:00')"));
        // Clock-ins refer to the order number, 1001, not to or_id, 10. The row has no stop time,
        // so the work counts as still going on.
        book->tLoadDataTimer();
        QCOMPARE(book->Signal.iMaksStId, 50);
        // Someone is now clocked in on order 1001: its task bar is red.
        QCOMPARE(model()->item(indexOf(1)).taskBarColor, win(255));

        // A counter that cannot be read changes nothing.
        dm->dbMain->exec(T("alter table ledigid rename to ledigid_borte"));
        // A failed read must report no change and keep the old value. If it were replaced, the
        // next successful read would look like news.
        const int ab = book->Signal.iMaksAbId;
        QVERIFY(!book->Signal.Sjekk(*dm->dbMain));
        QCOMPARE(book->Signal.iMaksAbId, ab);
        dm->dbMain->exec(T("alter table ledigid_borte rename to ledigid"));
        other.dbMain->exec(T("delete from avtalebok where ab_id = :id"), {{T("id"), id}});
        other.dbMain->exec(T("delete from stempling"));
    }

    void clockIns()
    {
        dm->dbMain->exec(T("insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp, st_type_id) "
                           "values (60, 1001, 2, '2027-02-02 09:00', '2027-02-02 10:30', 1)"));
        book->GotoDate(kTirsdag);
        book->ui->cbVisStempling->setChecked(true);
        book->LoadApps();
        // Clock-ins are keyed by st_id in the same model as appointments, so 60 is chosen clear of
        // the appointment ids.
        const int i = indexOf(60);
        QVERIFY(i > 0);
        QCOMPARE(model()->item(i).code, 2);
        QCOMPARE(model()->item(i).backColor, win(15780518));
        // The first box shows clock-ins instead of appointments. The second, tested below, shows
        // both together and gives clock-ins another colour.
        QCOMPARE(indexOf(1), 0);
        book->ui->cbVisStempling->setChecked(false);
        book->ui->cbVisAvtStempling->setChecked(true);
        book->LoadApps();
        QVERIFY(indexOf(1) > 0);
        QCOMPARE(model()->item(model()->indexOfKey(QStringLiteral("60"))).backColor, win(9427183));
        book->ui->cbVisAvtStempling->setChecked(false);
        dm->dbMain->exec(T("delete from stempling"));
        // Reloads with both boxes cleared and the clock-in gone, so the next slot starts from
        // appointments only.
        book->LoadApps();
    }

    void blinkAndStop()
    {
        book->GotoDate(kTirsdag);
        QVERIFY(book->HighLightCurrentOrder(T("10")));
        QVERIFY(book->tMarkedApp->isActive());
        const int i = indexOf(1);
        // Ticks are called directly, so the test need not wait for the timer. Odd ticks show the
        // highlight colour, even ticks the appointment's own.
        book->tMarkedAppTimer();
        QCOMPARE(model()->item(i).backColor, win(6545406));
        book->tMarkedAppTimer();
        QCOMPARE(model()->item(i).backColor, win(65535));
        // The third tick leaves the highlight on, so stopping has a colour to restore.
        book->tMarkedAppTimer();
        book->StoppTimerAndResetColor();
        QVERIFY(!book->tMarkedApp->isActive());
        QCOMPARE(model()->item(i).backColor, win(65535));
        QVERIFY(!book->HighLightCurrentOrder(T("99")));
        // The found appointment.
        book->HiglightFoundApp(T("3"));
        // This search goes by appointment id, which appointment 3 needs because it has no order.
        // The flag is off while such a search blinks, and stopping turns it on again.
        QVERIFY(!book->bFromOrder);
        book->tMarkedAppTimer();
        QCOMPARE(model()->item(indexOf(3)).backColor, win(6545406));
        book->StoppTimerAndResetColor();
        QCOMPARE(model()->item(indexOf(3)).backColor, win(16777215));
        QVERIFY(book->bFromOrder);
    }

    void selection()
    {
        book->GotoDate(kTirsdag);
        book->sDefaultTekst = T("Hei");
        book->Avtaler->select(indexOf(1));
        // CurrentApp is the customer id, while CurrentAppId is the appointment id.
        QCOMPARE(book->CurrentApp, T("500"));
        QCOMPARE(book->CurrentAppId, T("1"));
        QCOMPARE(book->CurrentSmsStatus, 1);
        QCOMPARE(book->CurrentAppEmp, 1);
        QCOMPARE(book->sbPanel[0]->text(), T("Ola Nordmann"));
        const TSmsVindusregel r = book->SmsRegel();
        QCOMPARE(r.kunde.value_or(-1), 500);
        QCOMPARE(r.standardtekst, T("Hei"));
        // The default text is used once: SmsRegel() hands it over and clears it, so it cannot end
        // up in a later message.
        QVERIFY(book->sDefaultTekst.isEmpty());
        book->Avtaler->unselect();
        QVERIFY(book->sbPanel[0]->text().isEmpty());
    }

    void serviceOffers()
    {
        // An order with number 0 and status 0 is a quote. Its appointment is set to today's date,
        // since the list follows the current day.
        dm->dbMain->exec(T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status, or_bilregnr) values "
                           "(95, 0, 500, 100, '2027-01-01', 0, 'ZZ99999')"));
        dm->dbMain->exec(T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
                           "(950, 1, 95, current_date + time '14:00', current_date + time '15:00')"));
        book->LesServicetilbud();
        QVERIFY(book->ui->gbServiceTilbud->isVisibleTo(book.get()));
        QCOMPARE(book->ui->grdServiceTilbud->rowCount(), 1);
        // Column 6 carries the order id, which ties the row to its order.
        QCOMPARE(book->ui->grdServiceTilbud->item(0, 6)->text(), T("95"));
        Q_EMIT book->ui->grdServiceTilbud->cellDoubleClicked(0, 0);
        QCOMPARE(book->ShownDate(), QDate::currentDate());
        QVERIFY(book->tMarkedApp->isActive());
        // Stops the blinking before the appointment it marks is deleted.
        book->StoppTimerAndResetColor();
        dm->dbMain->exec(T("delete from avtalebok where ab_id = 950"));
        dm->dbMain->exec(T("delete from ordre where or_id = 95"));
        // Reading again with no offers left must hide the whole group box.
        book->LesServicetilbud();
        QVERIFY(!book->ui->gbServiceTilbud->isVisibleTo(book.get()));
    }
};

// Creates the QApplication that widgets need and runs the class. The .moc include below is
// required because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_Avtalebok)
#include "tst_avtalebok.moc"
