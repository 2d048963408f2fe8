/*
 * Exercises TFakturering against a test database: the checks that let an order be effectuated, the
 * fees and VAT rate settled on the way, the back order for undelivered goods, and the numbering of
 * invoices. Each test builds its own Fixture, writes its orders and settings with plain SQL, calls
 * TFakturering, and reads the outcome back from the database and from the prompts recorded. Where
 * a method works on the current order, setup SQL runs before locate; SQL run after it plays
 * another workstation. Answers to dialogs are queued before the call that asks for them. Stored
 * state and the header held in memory are separate things here, and some tests compare both.
 */
#include "ordretestcontext.h"
#include "foundation/Maindatamodule.h"
#include "orders/Fakturering.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QSqlQuery>
#include <QTest>
#include <ctime>

using namespace platform;

namespace {

// Reads the literal as UTF-8, so that Norwegian letters in the shop rows and in the expected texts
// come out right. Read as Latin-1, the two bytes of an å would become two characters and the
// comparison with a prompt would fail.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A1 is stock-managed (2 in stock), B1 not; FAST is the fixed article, MILJO the
// environmental fee, GEBYR the invoice fee, FRI an article exempt from the fee.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (200, 'Avdeling Nord');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0), (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3), (600, 'Eier Hansen', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode) values
  ('A1', 'Dekk', 5, 1, 1), ('B1', 'Ventil', 5, 0, 1), ('FAST', 'Fast vare', 5, 0, 1),
  ('MILJO', 'Miljøavgift', 5, 0, 1), ('GEBYR', 'Fakturagebyr', 5, 0, 1), ('FRI', 'Fritatt', 5, 0, 1),
  ('SJE SPMOB', 'Veihjelp', 5, 0, 1), ('ARB', 'Arbeid', 5, 0, 1);
update vare set va_ikke_miljoavgift = 1 where va_id = 'FRI';
update beholdning set bh_antall = 2 where bh_av_ku_id = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id, an_ra_id) values (7, 'Kari', 100, null), (8, 'Per', 100, null);
update innstill set in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 500,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_leveringskontroll = 0,
  in_lager_avd_advarsel_faktura = 0, in_ku_fakt_advarsel = 0, in_slette_ordrer = 0,
  in_miljo_va_id = null, in_miljo_avgift = 0, in_fakturagebyr = 0;
)";

// Answers the system password question from passordOk and keeps the text passed with each
// question, so a test can check both that it was asked and what for.
class TestContext : public testsupport::OrdreTestContext
{
public:
    // Refuses by default: a test that needs the password accepted has to say so.
    bool passordOk = false;
    QStringList passordTekster;
    bool SystemPasswordOk(const QString &extra) override
    {
        passordTekster << extra;
        return passordOk;
    }
};

// Stands in for the windows and services around invoicing: each call only raises a counter or
// returns a preset answer, so nothing waits for a user.
class TestMiljo : public TFaktureringMiljo
{
public:
    bool intern = false, falckOk = false;
    int touch = 0, desk = 0, falck = 0, serviceBook = 0;
    bool InternfakturaValgt() const override { return intern; }
    void StemplingTouch() override { ++touch; }
    void Stempling() override { ++desk; }
    void PostDigitalServiceBook(bool) override { ++serviceBook; }
    // Returns falckOk, which is false unless a test sets it. The row "roadside assistance not
    // registered" rests on this refusal, which brings no text of its own.
    bool VisFalckRegistrering(Query &) override
    {
        ++falck;
        return falckOk;
    }
};

// The order window is open with its ordered-quantity column shown.
class TestView : public TOrdreView
{
};

// These cases have no head office: its credit check passes.
class KredittUtenHovedkontor : public TOrdreLagringContext
{
public:
    bool SjekkKredittgrense(const QString &, const QString &, const QString &, double, int,
                            QString &) override
    {
        return true;
    }
};

// Holds everything one test needs. The modules come from the base class, whose members outlive the
// ones declared here, while ctx and lagring are handed to the order module by pointer. That is why
// the destructor has to end the order module itself instead of leaving it to the base.
struct Fixture : testsupport::OrdreTestModuler
{
    TestContext ctx;
    KredittUtenHovedkontor lagring;
    TestMiljo miljo;
    std::unique_ptr<TFakturering> f;
    testsupport::ScriptedPrompt prompt;
    TestView view;
    // The order matters: the shop rows go in before the order module opens, and TFakturering comes
    // last because it takes a reference to that module.
    Fixture()
    {
        openMain(T(shopRows));
        openOrdre(&ctx, &lagring);
        f = std::make_unique<TFakturering>(*om, &miljo);
    }
    // Takes things down in the reverse order of the constructor: first f, which refers to *om,
    // then the order module while ctx, lagring and view still exist, and the database last.
    ~Fixture()
    {
        f.reset();
        om.reset();
        close();
    }
    // An empty string is skipped, so a data row can leave its setup blank.
    void sql(const QString &s)
    {
        if (!s.isEmpty())
            dm->dbMain->execScript(s);
    }
    // Gives the first value of a query. invoiceFee counts on an invalid QVariant when no row
    // matches; tests of a null column use isNull instead.
    QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
    // An order of customer 500 with order number 1000 + id, written as another
    // workstation leaves one, then made current.
    void ordre(int id, int status = 2, const QString &extra = QString())
    {
        // Only writes the row; locate must follow before methods that use the current order. Id 10
        // gets order number 1010, and the time-clock and dispenser rows refer to that number, not
        // to the id. The VAT rate of 25 equals the shop's setting and employee 7 is on the order,
        // so neither stands out unless a test changes it. The extra SQL is appended after the
        // arguments are filled in, so a percent sign in it is left alone, and it runs after the
        // insert, so it can update the new order.
        sql(QStringLiteral(
                "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_an_id, "
                "or_internfaktura, or_vare_alltid_med) values "
                "(%1, %2, 500, 3, 1, 100, localtimestamp, %3, 25, 7, 0, 1);")
                .arg(id)
                .arg(1000 + id)
                .arg(status) +
            extra);
    }
    // Leaving bestilt out means ordered equals delivered, so nothing is left to deliver. The
    // marker is negative because 0 is a possible ordered quantity.
    void linje(int olId, int orId, const QString &va, double levert, double pris,
               const QString &enhet = QStringLiteral("STK"), double bestilt = -1)
    {
        // The id is bound once and used twice, as key and as line number, so lines sort in the
        // order of the olId given.
        dm->dbMain->exec(
            QStringLiteral(
                "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, "
                "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                "values (:id, :or, :va, :best, :lev, :pris, 0, 1, :enh, :id)"),
            {{QStringLiteral("id"), 90000 + olId}, // clear of the numbers the counter gives
             {QStringLiteral("or"), orId},
             {QStringLiteral("va"), va},
             {QStringLiteral("best"), bestilt < 0 ? levert : bestilt},
             {QStringLiteral("lev"), levert},
             {QStringLiteral("pris"), pris},
             {QStringLiteral("enh"), enhet}});
    }
    // Makes the order current in the module. QVERIFY returns from this helper only: when the order
    // isn't found the test is marked as failed, but its next statements still run.
    void locate(int id) { QVERIFY(om->LocateOrder(QStringLiteral("OR_ID"), id)); }
    // Reads the stored status, not the one in the module's header, so it also shows what another
    // workstation wrote or that a refusal changed nothing.
    int status(int id)
    {
        return scalar(QStringLiteral("select or_status from ordre where or_id = %1").arg(id))
            .toInt();
    }
    // The field as the module holds it in memory for the current order, the counterpart of
    // status().
    Field &h(const char *name) { return om->tblOrdre->fieldByName(QString::fromLatin1(name)); }
};

// The text expected when the stored order has changed since it was made current.
const QString kOppdatert = T("Denne posten er oppdatert av en annen bruker i mellomtiden, dine "
                             "endringer vil bli forkastet, og den andre brukeren sine endringer "
                             "vil vises!");

} // namespace

// Qt Test runs each private slot as a test and repeats it for each row that the slot of the same
// name ending in _data adds.
class tst_Fakturering : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Runs once before the first test. The environment is kept in a member so that it lasts for
    // all the fixtures that follow.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // Each refusal of the effectuation check: the state that trips it, the answers
    // given, the texts shown; the order stays an order.
    void checksRefuse_data()
    {
        QTest::addColumn<QString>("before"); // SQL before the order is made current
        QTest::addColumn<QString>("after");  // SQL after (another workstation)
        QTest::addColumn<bool>("window");    // the order window is open
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("stored"); // the status stored afterwards

        // Start of an insert that the rows complete with their own values, in the column order
        // line id, order id, article, ordered, delivered, price, VAT code, line number.
        const QString line = QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, "
                                            "ol_bestilt, ol_levert, ol_pris, ol_mvakode, "
                                            "ol_linjenr) values ");
        // The update runs after locate, so the module still holds status 2 while 3 is stored. The
        // refusal must leave the other workstation's 3 in place, which makes this the one row that
        // expects 3.
        QTest::newRow("moved on by another workstation")
            << QString() << QStringLiteral("update ordre set or_status = 3 where or_id = 10;")
            << false << QStringList() << QStringList{kOppdatert} << 3;
        // Delivers 3 of an article with 2 in stock. With in_leveringskontroll at 1 the order is
        // refused without a question.
        QTest::newRow("stock refused")
            << line + QStringLiteral("(1, 10, 'A1', 3, 3, 100, 1, 1);"
                                     "update innstill set in_leveringskontroll = 1;")
            << QString() << false << QStringList()
            << QStringList{T("Ordren kan ikke faktureres, fordi alle varene kan ikke leveres")}
            << 2;
        // Each line alone fits the stock of 2, but together they take 2 + 1 = 3, so the check has
        // to add up the lines of an article. With in_leveringskontroll at 2 the user is asked
        // first, and No brings the refusal text as well.
        QTest::newRow("stock asked, no")
            << line +
                   QStringLiteral("(1, 10, 'A1', 2, 2, 100, 1, 1), (2, 10, 'A1', 1, 1, 100, 1, 2);"
                                  "update innstill set in_leveringskontroll = 2;")
            << QString() << false << QStringList{QStringLiteral("No")}
            << QStringList{T("Noen av varene finnes ikke på lager. Vil du fakturere likevel ?"),
                           T("Ordren kan ikke faktureres, fordi alle varene kan ikke leveres")}
            << 2;
        // Employee 7 moves to department 200 while the order stays with department 100. The
        // mismatch only raises a question; it is the No that stops the order.
        QTest::newRow("another department, no")
            << QStringLiteral("update ansatt set an_av_ku_id = 200 where an_id = 7;"
                              "update innstill set in_lager_avd_advarsel_faktura = 1;")
            << QString() << false << QStringList{QStringLiteral("No")}
            << QStringList{T("Denne ordren er registrert på et annet lager/avdeling enn den som "
                             "er logget inn er knyttet mot! Vil du fortsette?")}
            << 2;
        // The warning is on customer 600, the vehicle's owner, and not on customer 500 who placed
        // the order. The stored warning text and the question are joined by a carriage return.
        QTest::newRow("vehicle owner's warning, no")
            << QStringLiteral(
                   "update kunde set ku_fakt_advarsel = 'Betaler sent' where ku_id = 600;"
                   "update ordre set or_bileier_id = 600 where or_id = 10;"
                   "update innstill set in_ku_fakt_advarsel = 1;")
            << QString() << false << QStringList{QStringLiteral("No")}
            << QStringList{T("Betaler sent\rVil du fortsette?")} << 2;
        // The stamp points to order number 1010 and belongs to employee 8, whose name the first
        // text carries. Cancel opens neither time clock.
        QTest::newRow("running time-clock stamp")
            << QStringLiteral("insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, "
                              "st_start) values (1, 1010, 8, 0, localtimestamp);")
            << QString() << false << QStringList{QStringLiteral("Cancel")}
            << QStringList{T("Det ligger stemplinger på Per som ikke er avsluttet! Dette må "
                             "oppdateres før du kan fortsette!"),
                           T("Trykk Ja dersom du vil oppdatere dette via Touch-skjerm "
                             "stemplingsystem, trykk Nei dersom du vil oppdatere via "
                             "Stemplingsystem ansatt/ordre, eller trykk Avbryt dersom ingen av "
                             "delene")}
            << 2;
        // The dispenser table names the order by its number, as text.
        QTest::newRow("dispenser data")
            << QStringLiteral("insert into madetransactiontable values ('1010', 'OLJE', 4.5);")
            << QString() << false << QStringList()
            << QStringList{T("Denne ordren har data i OriLink som ikke er oppdatert på ordren. "
                             "Oppdater ordren før du kan effektuere/fakturere!")}
            << 2;
        // A registration number with a reading of 0 counts as not filled in. An order without a
        // vehicle, as ordre() writes it, does not raise this question.
        QTest::newRow("no odometer reading, no")
            << QStringLiteral("update ordre set or_bilregnr = 'AB12345', or_kmstand = 0 where "
                              "or_id = 10;")
            << QString() << false << QStringList{QStringLiteral("No")}
            << QStringList{T("Det er ikke fylt ut kilometerstand på denne ordren! Vil du "
                             "fortsette?")}
            << 2;
        // The article alone triggers this: ordre() sets no registration number, so the line cannot
        // be completed.
        QTest::newRow("roadside assistance without registration number")
            << line + QStringLiteral("(1, 10, 'SJE SPMOB', 1, 1, 100, 1, 1);") << QString() << false
            << QStringList()
            << QStringList{T("Det må ligge et registreringsnummer på ordren for å fullføre den "
                             "med vare \"SJE SPMOB\"!")}
            << 2;
        // The registration number gets past the previous row's refusal and the reading of 5 avoids
        // the odometer question, so only the registration window is left to refuse. It does so
        // without a text, hence the empty list.
        QTest::newRow("roadside assistance not registered")
            << line + QStringLiteral("(1, 10, 'SJE SPMOB', 1, 1, 100, 1, 1);"
                                     "update ordre set or_bilregnr = 'AB12345', or_kmstand = 5 "
                                     "where or_id = 10;")
            << QString() << false << QStringList() << QStringList() << 2;
        // Employee 90 is a placeholder in the appointment book; only its name marks the
        // appointment as on hold.
        QTest::newRow("appointment on hold")
            << QStringLiteral("insert into ansatt (an_id, an_navn) values (90, 'Venteordre');"
                              "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) "
                              "values (1, 90, 10, localtimestamp, localtimestamp);")
            << QString() << false << QStringList()
            << QStringList{T("Denne ordren har en avtale i avtaleboken som ligger på Venteordre "
                             "eller Oppfølging. Ordren kan ikke effektueres eller faktureres før "
                             "denne avtalen er slettet eller flyttet til en ansatt!")}
            << 2;
        // An employee with a code makes the check ask for one, and this row and the next two also
        // open the order window. Here the input box is accepted with nothing in it.
        QTest::newRow("blank employee code")
            << QStringLiteral("update ansatt set an_kode = '4711' where an_id = 8;") << QString()
            << true << QStringList{QStringLiteral("input:")}
            << QStringList{T("Oppgi ansattkode"), T("Du kan ikke angi en blank kode!")} << 2;
        QTest::newRow("wrong employee code")
            << QStringLiteral("update ansatt set an_kode = '4711' where an_id = 8;") << QString()
            << true << QStringList{QStringLiteral("input:4712")}
            << QStringList{T("Oppgi ansattkode"), T("Feil kode!")} << 2;
        // Dismissing the input box ends in the same text as accepting it blank.
        QTest::newRow("employee code cancelled")
            << QStringLiteral("update ansatt set an_kode = '4711' where an_id = 8;") << QString()
            << true << QStringList{QStringLiteral("cancel")}
            << QStringList{T("Oppgi ansattkode"), T("Du kan ikke angi en blank kode!")} << 2;
    }
    void checksRefuse()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, window);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, texts);
        QFETCH(int, stored);
        Fixture fx;
        fx.ordre(10);
        fx.sql(before);
        fx.locate(10);
        // Has to come after locate: run earlier, the change would already be in the order the
        // module reads and nothing would look out of date.
        fx.sql(after);
        if (window)
            fx.om->View = &fx.view;
        // Turns the row's words into queued answers, in the order they will be asked for. "No" and
        // "Cancel" press a button, while lower-case "cancel" dismisses an input box. Anything else
        // is typed text after the six characters of "input:", so "input:4712" types 4712 and
        // "input:" types nothing.
        for (const QString &a : answers) {
            if (a == QLatin1String("No"))
                fx.prompt.answer(Button::No);
            else if (a == QLatin1String("Cancel"))
                fx.prompt.answer(Button::Cancel);
            else if (a == QLatin1String("cancel"))
                fx.prompt.answerInput(QString(), false);
            else
                fx.prompt.answerInput(a.mid(6));
        }
        QVERIFY(!fx.f->IsReadyForInvoicing());
        // Compares the whole list in order, so an extra question fails the row just as a missing
        // one does.
        QCOMPARE(fx.prompt.texts(), texts);
        QCOMPARE(fx.status(10), stored);
        fx.om->View = nullptr;
    }

    void runningStampOffersTheTimeClocks_data()
    {
        // The button travels as an int, which spares registering the enum as a meta type for the
        // data table; the test casts it back.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("touch");
        QTest::addColumn<int>("desk");
        QTest::newRow("yes: touch screen") << int(Button::Yes) << 1 << 0;
        QTest::newRow("no: desk") << int(Button::No) << 0 << 1;
    }
    void runningStampOffersTheTimeClocks()
    {
        QFETCH(int, answer);
        QFETCH(int, touch);
        QFETCH(int, desk);
        Fixture fx;
        fx.ordre(10);
        fx.sql(QStringLiteral("insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, "
                              "st_start) values (1, 1010, 8, 0, localtimestamp);"));
        fx.locate(10);
        // Two dialogs come in a row: the first only tells of the running stamp, the second chooses
        // the time clock. The answers must be queued in that order.
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button(answer));
        // Opening a time clock does not let the order through; the check still refuses in this
        // round.
        QVERIFY(!fx.f->IsReadyForInvoicing());
        QCOMPARE(fx.miljo.touch, touch);
        QCOMPARE(fx.miljo.desk, desk);
    }

    // An order effectuated already passes at once, even with a running stamp.
    void effectuatedOrderPassesAtOnce()
    {
        Fixture fx;
        fx.ordre(10, 3);
        // Both the stamp and the fixed article would show if the checks ran: the first as a text,
        // the second as an added line. The test expects neither.
        fx.sql(QStringLiteral("insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, "
                              "st_start) values (1, 1010, 8, 0, localtimestamp);"
                              "update innstill set in_fast_va_id = 'FAST';"));
        fx.locate(10);
        QVERIFY(fx.f->IsReadyForInvoicing());
        QVERIFY(fx.prompt.texts().isEmpty());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 10"))
                     .toInt(),
                 0);
    }

    // The happy path: the fixed article is added, the employee of the code takes the
    // order, and it is effectuated.
    void effectuatesWithFixedArticleAndEmployeeCode()
    {
        Fixture fx;
        fx.ordre(10);
        fx.linje(1, 10, QStringLiteral("A1"), 1, 100);
        // The blanks around FAST are deliberate: the article must still be found and its line
        // stored as 'FAST'. The stock check is on as well and passes, since 1 of 2 is delivered.
        fx.sql(QStringLiteral("update ansatt set an_kode = '4711' where an_id = 8;"
                              "update innstill set in_fast_va_id = ' FAST ', "
                              "in_leveringskontroll = 1;"));
        fx.locate(10);
        fx.om->View = &fx.view;
        // The code belongs to employee 8 while the order was written with employee 7, so the
        // stored employee shows whether the code took effect.
        fx.prompt.answerInput(QStringLiteral("4711"));
        // An exception would end the test without showing how far it came, so the failure message
        // lists the prompts seen so far together with the error.
        try {
            QVERIFY(fx.f->IsReadyForInvoicing());
        } catch (const std::exception &e) {
            QFAIL(qPrintable(fx.prompt.texts().join('|') + QString::fromUtf8(e.what())));
        }
        fx.om->View = nullptr;
        QCOMPARE(fx.prompt.texts(), QStringList{T("Oppgi ansattkode")});
        QCOMPARE(fx.status(10), 3);
        QCOMPARE(fx.scalar(QStringLiteral("select or_an_id from ordre where or_id = 10")).toInt(),
                 8);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 10 "
                                          "and ol_va_id = 'FAST' and ol_levert = 1"))
                     .toInt(),
                 1);
        // The employee found from the code is also kept for the caller to read.
        QCOMPARE(fx.f->AnsattFraKode(), 8);
    }

    void creditNoteNeedsThePassword()
    {
        Fixture fx;
        // A negative total makes the order a credit note, and in_slette_ordrer at 1 turns on the
        // password for it.
        fx.ordre(10, 2,
                 QStringLiteral("update ordre set or_sum_inkl_mva = -125 where or_id = 10;"
                                "update innstill set in_slette_ordrer = 1;"));
        fx.locate(10);
        // A refused password leaves through SilentAbort instead of a false return, so the flag
        // tells the two apart.
        bool aborted = false;
        try {
            fx.f->IsReadyForInvoicing();
        } catch (const SilentAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(fx.ctx.passordTekster, QStringList{T(" for å kreditere ordre")});
        QCOMPARE(fx.status(10), 2);
        // The same order and object are tried again: the abort must leave nothing behind that
        // blocks a second attempt once the password is accepted.
        fx.ctx.passordOk = true;
        QVERIFY(fx.f->IsReadyForInvoicing());
        QCOMPARE(fx.status(10), 3);
    }

    void centrallyManagedTakesTheEmployeeSignedIn()
    {
        Fixture fx;
        // The sign-in as employee 8 must replace both the code and the order's employee 7.
        fx.ctx.ulmaro = true;
        fx.ctx.anId = 8;
        fx.ordre(10);
        // Sets up a code and a fixed article on purpose, so that the test fails if either is still
        // used under central management.
        fx.sql(QStringLiteral("update ansatt set an_kode = '4711' where an_id = 8;"
                              "update innstill set in_fast_va_id = 'FAST';"));
        fx.locate(10);
        fx.om->View = &fx.view;
        QVERIFY(fx.f->IsReadyForInvoicing()); // no code asked, no fixed article
        fx.om->View = nullptr;
        QCOMPARE(fx.scalar(QStringLiteral("select or_an_id from ordre where or_id = 10")).toInt(),
                 8);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 10"))
                     .toInt(),
                 0);
    }

    void stockCheck_data()
    {
        QTest::addColumn<int>("kontroll");
        QTest::addColumn<QString>("va");
        QTest::addColumn<double>("levert");
        QTest::addColumn<bool>("ok");
        // The stock of A1 is 2. The first row delivers 3 with the check off, and the last delivers
        // 30 of B1, which has no managed stock; both must pass. Exactly 2 of 2 is still enough.
        QTest::newRow("no check") << 0 << "A1" << 3.0 << true;
        QTest::newRow("enough") << 1 << "A1" << 2.0 << true;
        QTest::newRow("3 of 2 refused") << 1 << "A1" << 3.0 << false;
        QTest::newRow("not stock-managed") << 1 << "B1" << 30.0 << true;
    }
    void stockCheck()
    {
        QFETCH(int, kontroll);
        QFETCH(QString, va);
        QFETCH(double, levert);
        QFETCH(bool, ok);
        Fixture fx;
        fx.ordre(10);
        fx.linje(1, 10, va, levert, 100);
        fx.sql(QStringLiteral("update innstill set in_leveringskontroll = %1;").arg(kontroll));
        // Takes the order's id directly, so the order need not be made current first.
        QCOMPARE(fx.f->CanDeliverAllItems(10), ok);
    }

    void environmentalFee_data()
    {
        QTest::addColumn<double>("maks");
        QTest::addColumn<bool>("extraLines");
        QTest::addColumn<double>("fee");
        // The line is 2 x 500 = 1000, and 2 % of that is 20. A maximum of 15 cuts it to 15, while
        // a maximum of 0 means no limit.
        QTest::newRow("2 % of 1000.00, maximum 15") << 15.0 << false << 15.0;
        QTest::newRow("2 % of 1000.00, no maximum") << 0.0 << false << 20.0;
        // Adds 2 hours at 700 and an exempt article at 300. Counted in, they would give 2 % of
        // 2700 = 54; left out, the fee stays at 20.
        QTest::newRow("hours and exempt articles left out") << 0.0 << true << 20.0;
    }
    void environmentalFee()
    {
        QFETCH(double, maks);
        QFETCH(bool, extraLines);
        QFETCH(double, fee);
        Fixture fx;
        fx.ordre(10);
        fx.linje(1, 10, QStringLiteral("B1"), 2, 500);
        if (extraLines) {
            fx.linje(2, 10, QStringLiteral("ARB"), 2, 700, QStringLiteral("TIM"));
            fx.linje(3, 10, QStringLiteral("FRI"), 1, 300);
        }
        // With in_miljo_auto at 1 the fee is added without a question; the next test covers 0.
        fx.sql(QStringLiteral("update innstill set in_miljo_va_id = 'MILJO', in_miljo_avgift = 2, "
                              "in_miljo_maks = %1, in_miljo_auto = 1;")
                   .arg(maks));
        fx.locate(10);
        fx.f->SjekkMiljoavgift();
        // The fee is stored as one unit whose price is the whole amount, so the price alone is
        // compared.
        QCOMPARE(fx.scalar(QStringLiteral("select ol_pris from ordrelinje where ol_or_id = 10 and "
                                          "ol_va_id = 'MILJO' and ol_levert = 1"))
                     .toDouble(),
                 fee);
        // Once there, it is not added again.
        fx.f->SjekkMiljoavgift();
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 10 and "
                                          "ol_va_id = 'MILJO'"))
                     .toInt(),
                 1);
    }

    void environmentalFeeAskedOrNot_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("questions");
        QTest::newRow("asked, yes") << 2 << int(Button::Yes) << 1 << 1;
        QTest::newRow("asked, no") << 2 << int(Button::No) << 0 << 1;
        // A Yes is queued but must not be used: at status 3 the question is not even asked, and no
        // line is added.
        QTest::newRow("effectuated: lines are final") << 3 << int(Button::Yes) << 0 << 0;
    }
    void environmentalFeeAskedOrNot()
    {
        QFETCH(int, status);
        QFETCH(int, answer);
        QFETCH(int, lines);
        QFETCH(int, questions);
        Fixture fx;
        fx.ordre(10, status);
        fx.linje(1, 10, QStringLiteral("B1"), 2, 500);
        fx.sql(QStringLiteral("update innstill set in_miljo_va_id = 'MILJO', in_miljo_avgift = 2, "
                              "in_miljo_maks = 0, in_miljo_auto = 0;"));
        fx.locate(10);
        // Queued before the call even in the row that expects no question; the number of texts
        // then tells whether it was asked.
        fx.prompt.answer(Button(answer));
        fx.f->SjekkMiljoavgift();
        QCOMPARE(fx.prompt.texts().size(), questions);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 10 and "
                                          "ol_va_id = 'MILJO'"))
                     .toInt(),
                 lines);
    }

    void invoiceFee_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("pris");
        QTest::addColumn<bool>("fee");
        // The fee is 49 and the threshold 1000, so an order of 500 gets it. "At the threshold"
        // shows that exactly 1000 is already exempt.
        QTest::newRow("paper invoice") << QString() << 500.0 << true;
        QTest::newRow("internal invoice")
            << QStringLiteral("update ordre set or_internfaktura = 1 where or_id = 10;") << 500.0
            << false;
        // Payment term 1 gives no days of credit, unlike term 3 which ordre() uses.
        QTest::newRow("cash sale")
            << QStringLiteral("update ordre set or_bt_id = 1 where or_id = 10;") << 500.0 << false;
        QTest::newRow("nothing to pay") << QString() << 0.0 << false;
        QTest::newRow("at the threshold") << QString() << 1000.0 << false;
        QTest::newRow("e-mail invoice")
            << QStringLiteral(
                   "update kunde set ku_faktura_epost = 'ola@example.no' where ku_id = 500;")
            << 500.0 << false;
        QTest::newRow("e-invoice")
            << QStringLiteral("update kunde set ku_efaktura_adr = '9908:123' where ku_id = 500;")
            << 500.0 << false;
        // The same e-mail customer as above, but in_fakturagebyr_alle at 1 makes the fee apply to
        // electronic invoices too.
        QTest::newRow("e-mail invoice, fee for all")
            << QStringLiteral(
                   "update kunde set ku_faktura_epost = 'ola@example.no' where ku_id = 500;"
                   "update innstill set in_fakturagebyr_alle = 1;")
            << 500.0 << true;
        QTest::newRow("customer spared")
            << QStringLiteral("update kunde set ku_stopp_fakturagebyr = 1 where ku_id = 500;")
            << 500.0 << false;
    }
    void invoiceFee()
    {
        QFETCH(QString, setup);
        QFETCH(double, pris);
        QFETCH(bool, fee);
        Fixture fx;
        fx.ordre(10);
        fx.linje(1, 10, QStringLiteral("B1"), 1, pris);
        // The row's own SQL is appended last so that it wins over these defaults, as when it sets
        // in_fakturagebyr_alle to 1. It also has to run before locate, because some rows change
        // the order itself.
        fx.sql(QStringLiteral("update innstill set in_fakturagebyr = 49, "
                              "in_fakturagebyr_va_id = 'GEBYR', in_fakturagebyr_innslag = 1000, "
                              "in_fakturagebyr_alle = 0;") +
               setup);
        fx.locate(10);
        fx.f->SjekkFakturagebyr();
        const QVariant p = fx.scalar(QStringLiteral("select ol_pris from ordrelinje where "
                                                    "ol_or_id = 10 and ol_va_id = 'GEBYR'"));
        // Without a fee there is no GEBYR line, so the query gives an invalid value; a line with
        // price 0 would be valid and fail the row.
        QCOMPARE(p.isValid(), fee);
        if (fee)
            QCOMPARE(p.toDouble(), 49.0);
    }

    void vatRateOfAnOldOrder()
    {
        Fixture fx;
        // Both orders carry 24 while the shop's rate is 25. Only the status differs: order 10 is
        // still open and takes the new rate, order 11 is effectuated and keeps the one it was made
        // with.
        fx.ordre(10, 2, QStringLiteral("update ordre set or_mvasats = 24 where or_id = 10;"));
        fx.ordre(11, 3, QStringLiteral("update ordre set or_mvasats = 24 where or_id = 11;"));
        fx.locate(10);
        fx.f->SjekkMvaSats();
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Denne ordren er registrert med 24,00% mva sats. Den vil nå bli "
                               "oppdatert til 25,00% mva sats!")});
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_mvasats from ordre where or_id = 10")).toDouble(),
            25.0);
        // Drops the text from order 10, so the check below sees only what order 11 causes.
        fx.prompt.clear();
        fx.locate(11);
        fx.f->SjekkMvaSats();
        QVERIFY(fx.prompt.texts().isEmpty());
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_mvasats from ordre where or_id = 11")).toDouble(),
            24.0);
    }

    // The back order carries what was not delivered; the header amounts and what was
    // paid stay with the first order.
    void backOrderOfTheUndeliveredRest()
    {
        Fixture fx;
        // Every amount is set to something other than 0, so the zeros expected on the back order
        // show that they were left out and were not just empty from the start.
        fx.ordre(10, 2,
                 QStringLiteral("update ordre set or_sum_inkl_mva = 500, or_betalt = 300, "
                                "or_arbeid = 200, or_frakt = 50, or_fritekst = 'Skift dekk' "
                                "where or_id = 10;"));
        fx.linje(1, 10, QStringLiteral("A1"), 1, 100, QStringLiteral("STK"), 4);
        fx.linje(2, 10, QStringLiteral("B1"), 2, 10, QStringLiteral("STK"), 2);
        fx.locate(10);
        fx.om->View = &fx.view;
        fx.prompt.answer(Button::Yes);
        QVERIFY(fx.f->IsReadyForInvoicing());
        fx.om->View = nullptr;
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordre")).toInt(), 2);
        // Exactly two orders exist at this point, so the one that isn't 10 is the back order.
        const int ny =
            fx.scalar(QStringLiteral("select or_id from ordre where or_id <> 10")).toInt();
        QSqlQuery q = fx.dm->dbMain->exec(
            QStringLiteral("select or_status, or_betalt, or_arbeid, or_frakt, or_ordrenummer, "
                           "or_fritekst, or_ku_id, or_fakturanr from ordre where or_id = :id"),
            {{QStringLiteral("id"), ny}});
        QVERIFY(q.next());
        // The back order starts as an open order, although the first one is effectuated in the
        // same call.
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toDouble(), 0.0);
        QCOMPARE(q.value(2).toDouble(), 0.0);
        QCOMPARE(q.value(3).toDouble(), 0.0);
        // The number comes from the shop's counter and isn't known beforehand, so it is read here
        // and used in the texts expected below.
        const int nyNr = q.value(4).toInt();
        QVERIFY(nyNr > 0);
        // The remark is carried over and the origin added after a carriage return; the first order
        // gets a matching line that points the other way.
        QCOMPARE(q.value(5).toString(), T("Skift dekk\rRestordre fra ordrenummer 1010"));
        QCOMPARE(q.value(6).toInt(), 500);
        QVERIFY(q.value(7).isNull());
        QSqlQuery l = fx.dm->dbMain->exec(
            QStringLiteral("select ol_va_id, ol_bestilt, ol_levert from ordrelinje where "
                           "ol_or_id = :id"),
            {{QStringLiteral("id"), ny}});
        QVERIFY(l.next());
        QCOMPARE(l.value(0).toString(), QStringLiteral("A1"));
        // The rest of 4 - 1 becomes the ordered quantity, and nothing counts as delivered yet.
        QCOMPARE(l.value(1).toDouble(), 3.0);
        QCOMPARE(l.value(2).toDouble(), 0.0);
        QVERIFY(!l.next()); // the fully delivered line stays behind
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_fritekst from ordre where or_id = 10")).toString(),
            T("Skift dekk\rRestordre er opprettet på ordrenummer %1").arg(nyNr));
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_betalt from ordre where or_id = 10")).toDouble(),
            300.0);
        // The extra parentheses are needed: braces do not shield commas from the preprocessor,
        // which would otherwise split the list into several macro arguments.
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Denne ordren er ikke fullt levert. Vil du opprette en restordre "
                                "på de varelinjene som ikke er fullt levert?"),
                              T("Restordre er opprettet på ordrenummer %1.").arg(nyNr)}));
        QCOMPARE(fx.status(10), 3);
        // Making the back order must not leave it as the current one; the user stays on order 10.
        QCOMPARE(fx.h("OR_ID").asInteger(), 10);
    }

    // The invoice data by kind: the batch, its counter and the status it leaves.
    void invoiceDataByKind_data()
    {
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<bool>("intern");
        QTest::addColumn<bool>("kontantSerie");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("purrekode");
        QTest::addColumn<double>("stock");
        // An ordinary invoice draws on OR_FAKTURANR, leaves status 4 and takes the delivered unit
        // from stock, 2 - 1 = 1. An internal one uses its own counter, ends at status 7 and leaves
        // the stock at 2.
        QTest::newRow("invoice") << false << false << true << "Faktura"
                                 << "OR_FAKTURANR" << 4 << 0 << 1.0;
        QTest::newRow("internal invoice") << false << true << true << "Faktura"
                                          << "OR_INTERNFAKTURANR" << 7 << 0 << 2.0;
        QTest::newRow("cash note with its own series")
            << false << false << true << "Kassekvittering"
            << "OR_KONTANTNR" << 4 << 0 << 1.0;
        // Without an OR_KONTANTNR row the cash note shares the invoice series.
        QTest::newRow("cash note without a series") << false << false << false << "Kassekvittering"
                                                    << "OR_FAKTURANR" << 4 << 0 << 1.0;
        // Under central management the cash note keeps its own series even though no counter row
        // exists, so numbering starts at 1. It is also the only row that expects -1 in
        // or_purrekode.
        QTest::newRow("centrally managed cash note") << true << false << false << "Kassekvittering"
                                                     << "OR_KONTANTNR" << 4 << -1 << 1.0;
        // Nothing happens locally: no number, status still 3 and stock still 2. The empty counter
        // name stands for no number.
        QTest::newRow("centrally managed invoice: made centrally")
            << true << false << true << "Faktura" << QString() << 3 << 0 << 2.0;
    }
    void invoiceDataByKind()
    {
        QFETCH(bool, ulmaro);
        QFETCH(bool, intern);
        QFETCH(bool, kontantSerie);
        QFETCH(QString, job);
        QFETCH(QString, counter);
        QFETCH(int, status);
        QFETCH(int, purrekode);
        QFETCH(double, stock);
        Fixture fx;
        fx.ctx.ulmaro = ulmaro;
        fx.miljo.intern = intern;
        fx.ordre(10, 3, QStringLiteral("update ordre set or_purrekode = 0 where or_id = 10;"));
        fx.linje(1, 10, QStringLiteral("A1"), 1, 100);
        // The counters are replaced by known values far apart, so the number on the order tells
        // which series it came from. OR_KONTANTNR is removed here and put back only for the rows
        // that want it.
        fx.sql(QStringLiteral("delete from ledigid where li_navn in ('OR_FAKTURANR', "
                              "'OR_INTERNFAKTURANR', 'OR_KONTANTNR');"
                              "insert into ledigid (li_navn, li_nesteid) values "
                              "('OR_FAKTURANR', 100), ('OR_INTERNFAKTURANR', 200);"));
        if (kontantSerie)
            fx.sql(QStringLiteral("insert into ledigid (li_navn, li_nesteid) values "
                                  "('OR_KONTANTNR', 300);"));
        fx.locate(10);
        fx.f->UpdateInvoiceData(job);
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select or_status, or_fakturanr, or_purrekode from ordre where or_id = 10"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), status);
        QCOMPARE(q.value(2).toInt(), purrekode);
        QCOMPARE(fx.h("OR_STATUS").asInteger(), status); // the header was read again
        if (counter.isEmpty()) {
            QVERIFY(q.value(1).isNull());
        } else {
            // Picks the number the counter should have handed out: 100, 200 or 300 as seeded
            // above, or 1 when the cash series had no row. The counter must then stand one higher,
            // for example at 101, or at 2 for the new series.
            const int expected = counter == QLatin1String("OR_FAKTURANR")         ? 100
                                 : counter == QLatin1String("OR_INTERNFAKTURANR") ? 200
                                 : kontantSerie                                   ? 300
                                                                                  : 1;
            QCOMPARE(q.value(1).toInt(), expected);
            QCOMPARE(fx.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = '%1'")
                                   .arg(counter))
                         .toInt(),
                     expected + 1);
        }
        QCOMPARE(fx.scalar(QStringLiteral("select bh_antall from beholdning where bh_va_id = 'A1' "
                                          "and bh_av_ku_id = 100"))
                     .toDouble(),
                 stock);
        // The line's "På lager" shows the stock the invoicing left, not the one before it.
        platform::Query &linjer = *fx.om->qryOrdrelinje;
        // Checks the line list as the module left it, without reopening it here; the database
        // value was compared just above.
        QVERIFY(linjer.isActive());
        QVERIFY(linjer.locate(QStringLiteral("OL_VA_ID"), QStringLiteral("A1")));
        QCOMPARE(linjer.fieldByName(QStringLiteral("bh_antall")).asFloat(), stock);
    }

    // An order the batch cannot number (no payment term here) is not reported as
    // invoiced: the error stops the printing and the order keeps its status.
    void invoiceDataOfAnOrderThatCannotBeNumbered()
    {
        Fixture fx;
        // Status 3 is right for invoicing, so the missing payment term is the only thing in the
        // way.
        fx.ordre(10, 3, QStringLiteral("update ordre set or_bt_id = null where or_id = 10;"));
        fx.locate(10);
        // Stays empty if nothing is thrown, so the comparison below also fails when the error does
        // not come.
        QString feil;
        try {
            fx.f->UpdateInvoiceData(QStringLiteral("Faktura"));
        } catch (const Error &e) {
            feil = e.message();
        }
        QCOMPARE(feil, T("Ordren ble ikke fakturert: den er ikke effektuert, er fakturert fra "
                         "før, eller mangler betalingsbetingelse."));
        QCOMPARE(fx.status(10), 3);
        QVERIFY(
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).isNull());
        // Printed again once invoiced: nothing changes, no error.
        fx.sql(QStringLiteral("update ordre set or_bt_id = 3 where or_id = 10;"));
        fx.locate(10);
        fx.f->UpdateInvoiceData(QStringLiteral("Faktura"));
        const int nr =
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).toInt();
        // The second printing must keep the number from the first: a new one would leave a gap in
        // the series and two numbers for one sale.
        fx.f->UpdateInvoiceData(QStringLiteral("Faktura"));
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).toInt(),
            nr);
    }

    void digitalServiceBookAfterTheFirstInvoice()
    {
        Fixture fx;
        // The order has a vehicle with a reading, and the three service settings are filled in, so
        // the report is due when the invoice is made.
        fx.ordre(10, 3,
                 QStringLiteral("update ordre set or_bilregnr = 'AB12345', or_kmstand = 1200 "
                                "where or_id = 10;"
                                "update innstill set in_digital_service_url = 'https://x', "
                                "in_digital_service_vat = '1', in_digital_service_id = '2';"));
        fx.locate(10);
        fx.f->UpdateInvoiceData(QStringLiteral("Faktura"));
        QCOMPARE(fx.miljo.serviceBook, 1);
        // The order is already invoiced now, so printing again must not report the same service
        // twice; the counter stays at 1.
        fx.f->UpdateInvoiceData(QStringLiteral("Faktura"));
        QCOMPARE(fx.miljo.serviceBook, 1);
    }
};

// Supplies main() for this test program. The class with Q_OBJECT sits in a .cpp file, so the moc
// output has to be included below it for the slots to be found and the program to link.
QTEST_MAIN(tst_Fakturering)
#include "tst_fakturering.moc"
