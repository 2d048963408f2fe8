/*
 * Tests the booking of workshop appointments without the main window. The plain rules (end of
 * working time, end of day, SMS template) are called directly; the rest drives a real book by
 * mouse, keys, planner signals and menu entries, lets scripted handlers fill in the dialogs, and
 * then reads the rows back from the database. One database, one book and one fixed clock serve the
 * whole run. The tests therefore run in the order they stand, and those that move or change rows
 * put back what later tests look for. Questions are answered from a queue that must be filled, in
 * order, before the step that asks.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "netservers.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "platform/widgets/weekview.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"
#include "ui_frmAvtale.h"
#include "ui_frmRedigerAvtale.h"
#include "orders/frmOrdrekunde.h"
#include "workshop/AvtaleBooking.h"
#include "workshop/frmAngiDatoKlokke.h"
#include "workshop/frmAvtale.h"
#include "workshop/frmRedigerAvtale.h"
#include "ui_frmAngiDatoKlokke.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>

using namespace Avtalebok;

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }

// Two mechanics and a seller; orders with and without customer, reference and delivery
// time; appointments on Monday 1 and Friday 5 March 2027; two storage periods.
const char *const kVerksted = R"(
insert into kunde (ku_id, ku_navn, ku_epost) values (100, 'Avdeling', null), (500, 'Ola Nordmann', 'ola@kunde.no'),
  (501, 'Kari Utenpost', 'ingen adresse');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet, an_sortering)
  values (1, 'Per', 1, 0, 0, 0, 1), (2, 'Pål', 1, 0, 0, 0, 2), (5, 'Selger Sara', 0, 1, 0, 0, 5);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status, or_bilregnr,
                   or_an_id, or_levdato, or_fritekst)
  values (10, 1001, 500, 500, 100, '2027-01-20', 1, 'AB12345', 5, null, null),
         (11, 1002, null, null, 100, '2027-01-20', 1, 'CD67890', 5, null, null),
         (12, 1003, 500, 500, 100, '2027-01-20', 1, 'EF11111', null, null, null),
         (13, 1004, 500, 500, 100, '2027-01-20', 2, 'GH22222', 5, '2027-03-05 16:00', 'Skift dekk'),
         (14, 1005, 501, 501, 100, '2027-01-20', 2, 'IJ33333', 5, null, null),
         (15, 1006, 500, 500, 100, '2027-01-20', 2, 'KL44444', 5, null, null);
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_tekst, ab_sms, ab_farge) values
  (1, 1, 10, '2027-03-01 08:00', '2027-03-01 09:00', 0, '', 0, 16777215),
  (2, 1, 13, '2027-03-05 10:00', '2027-03-05 11:00', 0, '', 0, 16777215),
  (3, 2, -1, '2027-03-05 12:00', '2027-03-05 13:00', 0, 'Kurs', 0, 255),
  (4, 2, -1, '2027-03-05 14:00', '2027-03-05 15:00', 0, 'Reservasjon: 12, Innkallings Id: 7', 0, 16777215),
  (5, 2, 15, '2027-03-05 08:00', '2027-03-05 09:00', 0, 'Reservasjon: 12, Innkallings Id: 7', 0, 16777215),
  (6, 2, 15, '2027-03-05 16:00', '2027-03-05 17:00', 0, '', 0, 16777215),
  (7, 2, -1, '2027-03-05 18:00', '2027-03-05 19:00', 0, 'Reservasjon: x, Innkallings Id: 7', 0, 16777215),
  (8, 1, 14, '2027-03-02 08:00', '2027-03-02 09:00', 0, '', 0, 16777215);
insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('AB_ID', 100, 'Avtalebok');
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
update ordre set or_bt_id = 3, or_lb_id = 1, or_mvasats = 25, or_mvaberegnes = 1;
insert into varegruppe (vg_id, vg_navn) values (5, 'Arbeid');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode) values ('ARB', 'Arbeid', 5, 0, 1);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris, ol_rabattprosent,
                        ol_mvakode, ol_enhet, ol_linjenr)
  values (90001, 13, 'ARB', 'Arbeid', 1.5, 1.5, 900, 0, 1, 'TIM', 1);
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_epost = 'post@verksted.no', in_navn = 'Berg Bil';
insert into dekkhotellokasjon (dhl_id) values ('R1');
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)
  values (1, 500, 'KL44444', '2027-01-01', 1);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, dhr_av_ku_id, dhr_or_ordrenr,
                                   dhr_innkallings_id, dhr_innkalling_sms)
  values (12, 1, '2027-01-01', 'R1', 100, null, 7, 0), (13, 1, '2027-01-01', 'R1', 100, 1006, null, 1),
         (14, 1, '2027-01-01', 'R1', 100, 1001, null, null);
)";

// Appointments 2 to 7 lie on this day; 1 and 8 lie earlier in the same week.
const QDate kFredag(2027, 3, 5);

// The text must match the pattern to the minute, without seconds; anything else gives an invalid
// QDateTime.
QDateTime dt(const char *s) { return QDateTime::fromString(T(s), T("yyyy-MM-dd HH:mm")); }

} // namespace

// The book is built alone on the test modules, so the main window's part, such as its New command,
// is played by calling the book's methods.
class tst_AvtaleBooking : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<testsupport::OrdreTestModuler> mods;
    std::unique_ptr<TfrmAvtale> book;
    testsupport::SmtpTestServer smtp;
    QTemporaryDir dir;
    // Number of times "Avtale" has opened since tellDialoger() was last called.
    int dialoger = 0;

    // Usable only after openMain() in initTestCase has made the connection.
    platform::Connection &c() { return *mods->dm->dbMain; }
    QVariant scalar(const QString &sql, const QVariantMap &p = {}) { return c().scalar(sql, p); }
    // The condition is pasted into the SQL as it stands, so it is meant for fixed text in the
    // tests. Counting in the database shows what was saved, whatever the book displays.
    int rows(const char *where) { return scalar(T("select count(*) from avtalebok where ") + T(where)).toInt(); }
    platform::PlannerModel *model() { return book->Avtaler->model(); }
    // The index belongs to the appointments loaded at the moment. A move reloads the book, so the
    // tests ask for it again instead of keeping the old one.
    int indexOf(int abId) { return model()->indexOfKey(QString::number(abId)); }
    // An employee that is not in the list gives -1 from findData(), which is raised to 0, the
    // first entry. LoadApps() is called outright because setDate() signals nothing when the date
    // is the same, and rows changed by SQL would then not be seen.
    void show(const QDate &d, int ansatt = 0)
    {
        book->ui->cbAnsatt->setCurrentIndex(std::max(0, book->ui->cbAnsatt->findData(ansatt)));
        book->ui->dtpDato->setDate(d);
        book->LoadApps();
    }
    // A failure here leaves only this helper, not the test that called it.
    void locate(int orId) { QVERIFY(mods->om->LocateOrder(T("OR_ID"), orId)); }
    // A dialog that counts and cancels.
    void tellDialoger()
    {
        dialoger = 0;
        // Answering Rejected keeps the database as it was, so a test can open the dialog many
        // times and look only at the count.
        prompt->onDialog(T("frmRedigerAvtale"), [this](QDialog &) {
            ++dialoger;
            return int(QDialog::Rejected);
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        // Lunch is kept as a part of the day: 11.5 / 24 is 11:30, or minute 690, and 12.0 / 24 is
        // minute 720. The working time tests below count on this half hour.
        Sesjon().fLunchStart = 11.5 / 24;
        Sesjon().fLunchSlutt = 12.0 / 24;
        Sesjon().LoginAnNavn = T("Sara");
        // The clock stands still at 07:30 on Monday 1 March 2027, before the appointments in
        // kVerksted, so dates and stamps come out the same on every run.
        platform::ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2027, 3, 1), QTime(7, 30), QTimeZone("Europe/Oslo")); });
        testsupport::SmtpTestServer::Options konto;
        konto.user = T("verksted");
        konto.password = T("test-passord-smtp");
        // The mail server starts before the settings are written, because its port is known only
        // then and goes into innstill below.
        QVERIFY2(smtp.start(konto), qPrintable(smtp.error()));
        mods = std::make_unique<testsupport::OrdreTestModuler>();
        mods->openMain(T(kVerksted));
        c().exec(T("update innstill set in_mailhost = '127.0.0.1', in_smtp_port = :port, in_smtp_tls = 1, "
                   "in_mailuseraccount = 'verksted', in_mailpassword = 'test-passord-smtp'"),
                 {{T("port"), smtp.port()}});
        // The account uses TLS, so the file with the test authority's certificate is entered
        // before any mail is sent.
        platform::Registry().writeString(T("Mail"), T("CaFile"), testsupport::TestCa::trusted().caFile());
        // path() has no separator at the end, so one is added. The directory goes away with the
        // test object.
        Installasjon().DokPath = dir.path() + QLatin1Char('/');
        mods->openOrdre();
        book = std::make_unique<TfrmAvtale>();
        book->resize(1200, 700);
        book->show();
        // The mouse tests ask for pixel positions and some checks ask whether a label is visible,
        // so the window must really be on screen.
        QVERIFY(QTest::qWaitForWindowExposed(book.get()));
    }
    void cleanupTestCase()
    {
        // Taken down in the opposite order of creation: the book uses the modules, so it must go
        // before them.
        book.reset();
        mods.reset();
        prompt.reset();
        // The clock source is static and would outlast this class, so it is taken away again.
        platform::ShopClock::setInstantSource({});
    }
    void init()
    {
        prompt->clear();
        // "-1" means that nothing is cut. An id left from an earlier test would turn the next
        // double click on free time into a paste.
        book->CutAppId = T("-1");
    }

    // ---- rules

    void workingTime_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("minutter");
        QTest::addColumn<int>("slutt");
        // 660 + 90 is 750, past the start of lunch at 690, so the 30 minutes of lunch are added:
        // 780, which is 13:00.
        QTest::newRow("over lunch") << 11 * 60 << 90 << 13 * 60;
        QTest::newRow("before lunch") << 9 * 60 << 60 << 10 * 60;
        QTest::newRow("after lunch") << 12 * 60 << 90 << 13 * 60 + 30;
        // 600 + 90 is exactly 690. Ending as lunch begins does not touch lunch, so nothing is
        // added.
        QTest::newRow("ends as lunch starts") << 10 * 60 << 90 << 11 * 60 + 30;
        QTest::newRow("lunch inside") << 10 * 60 << 120 << 12 * 60 + 30;
        // Work that starts during lunch counts from its end: 720 + 30 is 750, or 12:30, and not
        // 705 + 30.
        QTest::newRow("starts in lunch") << 11 * 60 + 45 << 30 << 12 * 60 + 30;
    }
    void workingTime()
    {
        QFETCH(int, start);
        QFETCH(int, minutter);
        QFETCH(int, slutt);
        QCOMPARE(ArbeidstidSlutt(start, minutter, 690, 720), slutt);
        // With lunch given as 0 to 0 there is no break, and the end is simply the start plus the
        // minutes.
        QCOMPARE(ArbeidstidSlutt(start, minutter, 0, 0), start + minutter);
    }

    // An appointment is kept within the day it starts. An end on the next day, midnight included,
    // or before the start becomes 23:59:59 of the start day; other ends are left alone.
    void endOfDay_data()
    {
        QTest::addColumn<QDateTime>("fra");
        QTest::addColumn<QDateTime>("til");
        QTest::addColumn<QDateTime>("lagret");
        QTest::newRow("midnight") << dt("2027-03-05 23:00") << dt("2027-03-06 00:00")
                                  << QDateTime(kFredag, QTime(23, 59, 59));
        QTest::newRow("same day") << dt("2027-03-05 10:00") << dt("2027-03-05 11:00") << dt("2027-03-05 11:00");
        QTest::newRow("end before start") << dt("2027-03-05 10:00") << dt("2027-03-05 09:00")
                                          << QDateTime(kFredag, QTime(23, 59, 59));
    }
    void endOfDay()
    {
        QFETCH(QDateTime, fra);
        QFETCH(QDateTime, til);
        QFETCH(QDateTime, lagret);
        QCOMPARE(DagensSlutt(fra, til), lagret);
    }

    // Tags are found whatever their case, and the sum gets two decimals with a point. The last
    // argument decides whether the older forms <AA00000> and <00:00> are filled in as well or stay
    // as text.
    void smsTemplate()
    {
        const QString mal = T("Hei <REGNR>, time <Klokken> <avtaledato>, sum <ordretotal>. <AA00000> <00:00>");
        QCOMPARE(FyllAvtaleMal(mal, 1234.5, T("AB12345"), dt("2027-03-05 10:30"), false),
                 T("Hei AB12345, time 10:30 05.03.2027, sum 1234.50. <AA00000> <00:00>"));
        // Without a valid time, both the date and the hour become "<ukjent>", while the
        // registration number and the sum are still filled in.
        QCOMPARE(FyllAvtaleMal(mal, 0, T("AB12345"), QDateTime(), true),
                 T("Hei AB12345, time <ukjent> <ukjent>, sum 0.00. AB12345 <ukjent>"));
    }

    // ---- the roads to "Avtale"

    void roads()
    {
        // An open order would bring a question first, and the dialog would not come straight away.
        mods->om->tblOrdre->close(); // no current order: a free-text appointment at once
        tellDialoger();
        show(kFredag);
        // With all mechanics chosen each column is a mechanic; the signals below give the column
        // and the minute.
        QCOMPARE(model()->columnType(), platform::PlannerModel::ResourceColumns);
        // New on the main window.
        book->CleanWindow();
        QCOMPARE(dialoger, 1);
        // Enter and a typed character in the planner.
        book->Avtaler->setFocus();
        QTest::keyClick(book->Avtaler, Qt::Key_Return);
        QCOMPARE(dialoger, 2);
        QTest::keyClick(book->Avtaler, Qt::Key_A);
        QCOMPARE(dialoger, 3);
        // A double click on free time.
        Q_EMIT book->Avtaler->doubleClicked(1, 9 * 60);
        QCOMPARE(dialoger, 4);
        // A span of more than one line released with the mouse.
        QWidget *vp = book->Avtaler->viewport();
        book->Avtaler->setTopTime(7 * 60);
        // Both points are in column 1, at 07:00 and 08:00, and are taken after the scroll because
        // they depend on it.
        const QPoint a = book->Avtaler->pointAt(1, 7 * 60), b = book->Avtaler->pointAt(1, 8 * 60);
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        QTest::mouseMove(vp, b);
        // The move sent by QTest carries no pressed button, so the planner would not take it as a
        // drag. This event says that the left button is held.
        QMouseEvent mv(QEvent::MouseMove, b, vp->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &mv);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
        QCOMPARE(dialoger, 5);
        QCOMPARE(book->iSelStart, 7 * 60);
        // The line the mouse is released on counts in full: released at 08:00 with lines of 15
        // minutes, the span ends at 08:15.
        QCOMPARE(book->iSelEnd, 8 * 60 + 15);
        // One line clicked is no new appointment.
        QTest::mouseClick(vp, Qt::LeftButton, {}, a);
        QCOMPARE(dialoger, 5);
        // With an appointment selected a double click opens nothing.
        book->Avtaler->select(indexOf(3));
        Q_EMIT book->Avtaler->doubleClicked(1, 9 * 60);
        QCOMPARE(dialoger, 5);
        // A selection left behind would make double clicks on free time do nothing in the next
        // tests.
        book->Avtaler->unselect();
    }

    void freeTextOnce()
    {
        mods->om->tblOrdre->close();
        show(kFredag);
        // The span is set directly instead of being dragged: minutes 420 to 465, which the dialog
        // shows as 0700 and 0745.
        book->iSelStart = 7 * 60;
        book->iSelEnd = 7 * 60 + 45;
        book->CurrentCol = 2; // Pål
        // If the dialog opens as an order appointment or with other times, the handler cancels; no
        // row is then written and the count below fails.
        prompt->onDialog(T("frmRedigerAvtale"), [](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            if (r.bOrderApp2 || r.ui->edFraTid->text() != T("0700") || r.ui->edTilTid->text() != T("0745"))
                return int(QDialog::Rejected);
            r.ui->mTekst->setPlainText(T("Bremser"));
            r.ui->btnOK->click();
            return r.result();
        });
        book->actNewAppointmentExecute();
        // A free-text appointment has order -1, no reminder and the white colour 16777215.
        QCOMPARE(rows("ab_tekst = 'Bremser' and ab_an_id = 2 and ab_or_id = -1 and ab_alarm = 0 and ab_sms = 0 "
                      "and ab_fra = '2027-03-05 07:00' and ab_til = '2027-03-05 07:45' and ab_farge = 16777215"),
                 1);
        // The new row must also be in the book, so it was loaded again after the saving.
        QVERIFY(indexOf(scalar(T("select ab_id from avtalebok where ab_tekst = 'Bremser'")).toInt()) > 0);
    }

    void freeTextOverThreeDaysInTheWeekView()
    {
        mods->om->tblOrdre->close();
        show(QDate(2027, 3, 9));
        // The button switches the week view on here and off again further down, so that later
        // tests find the day planner.
        book->ui->cbUke->click();
        QVERIFY(book->ui->cbUke->isChecked());
        platform::WeekView *w = book->schUkeoversikt;
        QWidget *vp = w->viewport();
        // A date outside the visible part would have no pixel to press on; the null check below
        // catches that.
        w->verticalScrollBar()->setValue(0);
        const QPoint a = w->pointAt(QDate(2027, 3, 9), 1, 0), b = w->pointAt(QDate(2027, 3, 11), 1, 30);
        QVERIFY(!a.isNull() && !b.isNull());
        prompt->onDialog(T("frmRedigerAvtale"), [](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            r.ui->mTekst->setPlainText(T("Messe"));
            r.ui->btnOK->click();
            return r.result();
        });
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        QMouseEvent mv(QEvent::MouseMove, b, vp->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &mv);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
        book->ui->cbUke->click();
        // A span from Tuesday 9 to Thursday 11 March becomes one row for each day, not one long
        // row.
        QCOMPARE(rows("ab_tekst = 'Messe' and ab_an_id = 1"), 3);
        // One distinct pair of start and end hours means that the three rows keep the same time of
        // day.
        QCOMPARE(scalar(T("select count(distinct (ab_fra::time, ab_til::time)) from avtalebok where ab_tekst = 'Messe'")).toInt(), 1);
        QCOMPARE(scalar(T("select string_agg(ab_fra::date::text, ',' order by ab_fra) from avtalebok "
                          "where ab_tekst = 'Messe'")).toString(),
                 T("2027-03-09,2027-03-10,2027-03-11"));
    }

    // ---- order appointments

    void secondAppointmentOfAnOrder()
    {
        // Order 10 already has appointment 1 on Monday 1 March, and that brings the second
        // question.
        locate(10);
        show(kFredag);
        book->iSelStart = 10 * 60;
        book->iSelEnd = 11 * 60;
        book->CurrentCol = 2;
        tellDialoger();
        // No: the day of the first one, nothing written.
        prompt->answer(platform::Button::Yes);
        prompt->answer(platform::Button::No);
        book->actNewAppointmentExecute();
        QCOMPARE(dialoger, 0);
        QCOMPARE(book->ShownDate(), QDate(2027, 3, 1));
        QCOMPARE(rows("ab_or_id = 10"), 1);
        QVERIFY(prompt->texts().contains(T("Vil du opprette en avtale mot ordrenummer: 1001? (hvis ikke blir avtalen "
                                           "ikke knyttet opp mot noen ordre!)")));
        // The message has a bare carriage return between its two lines, and the comparison must
        // match it.
        QVERIFY(prompt->texts().contains(T("Ordrenr. 1001 har allerede en avtale mandag 1 mars 2027\rVil du legge inn en til ?")));
        // Yes: a second row, the reminder from the box.
        show(kFredag);
        book->CurrentCol = 2;
        prompt->clear();
        prompt->answer(platform::Button::Yes);
        prompt->answer(platform::Button::Yes);
        prompt->answer(platform::Button::No); // no e-mail
        // Starts as true, so the check further down also fails when the dialog never opened.
        bool avkrysset = true;
        prompt->onDialog(T("frmRedigerAvtale"), [&avkrysset](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            avkrysset = r.ui->cbAutoAlarm->isChecked();
            r.ui->cbAutoAlarm->setChecked(true);
            r.ui->btnOK->click();
            return r.result();
        });
        book->actNewAppointmentExecute();
        QVERIFY(!avkrysset);
        QVERIFY2(rows("ab_or_id = 10") == 2, qPrintable(prompt->texts().join('\n')));
        // Ticking the box in the dialog sets both ab_alarm and ab_sms.
        QCOMPARE(rows("ab_or_id = 10 and ab_alarm = 1 and ab_sms = 1 and ab_an_id = 2 and ab_tekst = '' "
                      "and ab_fra = '2027-03-05 10:00' and ab_til = '2027-03-05 11:00'"),
                 1);
        // The order's storage period is booked at the start.
        QCOMPARE(scalar(T("select dhr_innkalling_tid from dekkhotellreservasjon where dhr_id = 14")).toDateTime(),
                 dt("2027-03-05 10:00"));
        QCOMPARE(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 14")).toInt(), -1);
        // Order 10 is entered with or_status 1, and the booking leads to the question of turning
        // it into an order.
        QVERIFY(prompt->texts().contains(T("Vil du endre staus på registreringen fra tilbud til ordre?")));
    }

    // The white colour's SMS template, filled from the order's next appointment, opens
    // the SMS dialog for the order; the reminder box is ticked for every appointment.
    void whiteColourSmsAfterBooking()
    {
        // The tags are written in mixed case on purpose of the match, and the template sits on
        // 16777215, the colour a new appointment gets.
        c().exec(T("update avtalefarger set af_sms = 'Hei, <REGNR> er booket <Avtaledato> kl <klokken>, "
                   "<ordretotal>' where af_fargekode = 16777215"));
        c().exec(T("update innstill set in_sms_alle_avtaler = 1"));
        locate(14);
        show(kFredag);
        book->iSelStart = 8 * 60;
        book->iSelEnd = 9 * 60;
        book->CurrentCol = 2;
        QList<int> kall;
        QString tekst;
        // StandardSmsShow is static and shared by the whole program, so the old function is kept
        // and put back right after the booking.
        const auto for_ = TfrmOrdrekunde::StandardSmsShow;
        TfrmOrdrekunde::StandardSmsShow = [&](int knapp, int orId) {
            kall << knapp << orId;
            // The template text is read during the call, while the book still holds the rule for
            // this booking.
            tekst = book->SmsRegel().standardtekst;
        };
        bool avkrysset = false;
        prompt->answer(platform::Button::Yes); // for the order
        prompt->answer(platform::Button::Yes); // one more
        prompt->onDialog(T("frmRedigerAvtale"), [&avkrysset](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            avkrysset = r.ui->cbAutoAlarm->isChecked();
            r.ui->btnOK->click();
            return r.result();
        });
        book->actNewAppointmentExecute();
        TfrmOrdrekunde::StandardSmsShow = for_;
        // The settings are put back before the checks, because a failed check leaves the test at
        // once and would leave them on for the others.
        c().exec(T("update avtalefarger set af_sms = null where af_fargekode = 16777215"));
        c().exec(T("update innstill set in_sms_alle_avtaler = 0"));
        QVERIFY(!avkrysset); // an extra appointment: not preset
        QCOMPARE(kall, (QList<int>{4, 14}));
        // Order 14 also has appointment 8 on 2 March, yet the text carries the one just booked, 5
        // March at 08:00. The order has no lines, so the sum is 0.00.
        QCOMPARE(tekst, T("Hei, IJ33333 er booket 05.03.2027 kl 08:00, 0.00"));
        // 501 is the customer of order 14, not the id of an appointment.
        QCOMPARE(book->CurrentApp, T("501"));
        QCOMPARE(rows("ab_or_id = 14"), 2);
    }

    // Appointments 5 and 6 both belong to order 15, but only 6 is given the new colour. With the
    // setting on, saving 6 must carry its colour over to 5, which makes two rows.
    void colourToAllOfTheOrder()
    {
        c().exec(T("update innstill set in_avtalefarge_oppdater_alle = 1"));
        c().exec(T("update avtalebok set ab_farge = 65535 where ab_id = 6"));
        show(kFredag);
        // Only the end moves, from 17:00 to 17:30, so an ordinary stretch is enough to spread the
        // colour.
        Q_EMIT book->Avtaler->itemMoved(indexOf(6), T("6"), 16 * 60, 17 * 60 + 30, 2);
        c().exec(T("update innstill set in_avtalefarge_oppdater_alle = 0"));
        QCOMPARE(rows("ab_or_id = 15 and ab_farge = 65535"), 2);
        QCOMPARE(rows("ab_id = 6 and ab_til = '2027-03-05 17:30'"), 1);
    }

    // With the automatic reminder on, a moved appointment whose reminder is due asks
    // whether it shall be sent again.
    void reminderResetAsked_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<int>("sms");
        QTest::newRow("yes") << int(platform::Button::Yes) << 1;
        QTest::newRow("no") << int(platform::Button::No) << 0;
    }
    void reminderResetAsked()
    {
        QFETCH(int, svar);
        QFETCH(int, sms);
        // Set again for each data row, since the answer No clears ab_sms.
        c().exec(T("update avtalebok set ab_sms = 1, ab_alarm = 1 where ab_id = 6"));
        Driftsmodus().AutoSms = 1;
        show(kFredag);
        prompt->answer(platform::Button(svar));
        // On the second data row the appointment already lies at 13:00 to 14:00 from the first,
        // and the question is expected all the same.
        Q_EMIT book->Avtaler->itemMoved(indexOf(6), T("6"), 13 * 60, 14 * 60, 2);
        // The mode is global, so it is switched off before the first check that could end the
        // test.
        Driftsmodus().AutoSms = 0;
        QVERIFY(prompt->texts().contains(T("Vil du tilbakestille status for automatisk utsendelse av SMS, slik at "
                                           "påminnelse blir sendt på nytt?")));
        QCOMPARE(rows("ab_id = 6 and ab_fra = '2027-03-05 13:00'"), 1);
        // Yes leaves ab_sms at 1, so the reminder goes out again; No sets it to 0.
        QCOMPARE(scalar(T("select ab_sms from avtalebok where ab_id = 6")).toInt(), sms);
    }

    // The label follows the mouse while a span is being drawn and disappears when it is released.
    // It shows working hours: 11:00 to 13:00 is two hours less the half hour of lunch, 1.50.
    void selectedSpanShowsItsHours()
    {
        show(kFredag);
        Q_EMIT book->Avtaler->timeSelecting(11 * 60, 13 * 60, 1);
        QVERIFY(book->lVisValgTid->isVisible());
        QCOMPARE(book->lVisValgTid->text(), T("11:00-13:00  1.50 timer"));
        Q_EMIT book->Avtaler->timeSelected(11 * 60, 13 * 60, 1);
        QVERIFY(!book->lVisValgTid->isVisible());
    }

    void checksOfOk_data()
    {
        QTest::addColumn<int>("orId");
        QTest::addColumn<QString>("melding");
        QTest::addColumn<bool>("fokusPaaVarRef");
        // Order 11 has no customer and order 12 has no employee as reference; each lacks just the
        // one thing its message asks for.
        QTest::newRow("no customer") << 11 << T("Du må gi ordren en kunde før du kan lagre avtalen.") << false;
        QTest::newRow("no reference") << 12 << T("Du må oppgi vår referanse (selger) før du kan lagre avtalen") << true;
    }
    void checksOfOk()
    {
        QFETCH(int, orId);
        QFETCH(QString, melding);
        QFETCH(bool, fokusPaaVarRef);
        locate(orId);
        show(kFredag);
        // All appointments are counted before and after, so a row written in spite of the message
        // would show wherever it landed.
        const int for_ = rows("true");
        prompt->answer(platform::Button::Yes);
        bool blirApen = false, fokus = false;
        QStringList sett;
        prompt->onDialog(T("frmRedigerAvtale"), [&](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            r.show();
            r.ui->btnOK->click();
            // After a failed check the dialog must stay open and not be accepted, so that the user
            // can put the matter right.
            blirApen = r.isVisible() && r.result() != QDialog::Accepted;
            // focusWidget() gives the field that has focus within the dialog, even when the window
            // itself is not the active one.
            fokus = r.focusWidget() == r.ui->dblcAnId;
            sett = prompt->texts();
            // The handler has to end the dialog itself, since OK did not close it.
            r.reject();
            return r.result();
        });
        book->actNewAppointmentExecute();
        QVERIFY(blirApen);
        QVERIFY2(sett.contains(melding), qPrintable(sett.join('\n')));
        if (fokusPaaVarRef)
            QVERIFY(fokus);
        QCOMPARE(rows("true"), for_);
    }

    // ---- dragging, resizing, pasting

    void dragWithDeliveryTime()
    {
        show(kFredag);
        const int i = indexOf(2);
        QVERIFY(i > 0);
        book->Avtaler->select(i);
        // Another start: the old times stay, with the message.
        Q_EMIT book->Avtaler->itemMoved(i, T("2"), 13 * 60, 14 * 60, 2);
        QVERIFY(prompt->texts().contains(T("Du kan ikke flytte en avtale som har et avtalt utleveringstidspunkt! Du må "
                                           "i så fall fjerne dette utleveringstidspunktet på ordren først!")));
        QCOMPARE(rows("ab_id = 2 and ab_fra = '2027-03-05 10:00' and ab_til = '2027-03-05 11:00'"), 1);
        // Only the end: allowed.
        prompt->clear();
        // Looked up again, because the refused move may have loaded the book anew.
        const int j = indexOf(2);
        // The start is still 10:00 and only the end goes from 11:00 to 12:00, so no message comes
        // and the row is saved.
        Q_EMIT book->Avtaler->itemMoved(j, T("2"), 10 * 60, 12 * 60, 1);
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(rows("ab_id = 2 and ab_fra = '2027-03-05 10:00' and ab_til = '2027-03-05 12:00'"), 1);
    }

    void dragToAnotherMechanicAndMidnight()
    {
        show(kFredag);
        // Earlier tests have taken numbers too, so only the difference from this value is checked.
        const int ledig = scalar(T("select li_nesteid from ledigid where li_navn = 'AB_ID'")).toInt();
        int i = indexOf(3);
        // From Pål in column 2 to Per in column 1. The row gets the mechanic of the new column and
        // keeps its colour 255.
        Q_EMIT book->Avtaler->itemMoved(i, T("3"), 9 * 60, 10 * 60, 1);
        QCOMPARE(rows("ab_id = 3 and ab_an_id = 1 and ab_fra = '2027-03-05 09:00' and ab_til = '2027-03-05 10:00' "
                      "and ab_farge = 255"),
                 1);
        // One number taken and not used: the others' books reload.
        QCOMPARE(scalar(T("select li_nesteid from ledigid where li_navn = 'AB_ID'")).toInt(), ledig + 1);
        i = indexOf(3);
        // Minute 1440 is midnight and would belong to Saturday; it is stored as 23:59:59 so the
        // appointment stays on Friday.
        Q_EMIT book->Avtaler->itemMoved(i, T("3"), 23 * 60, 24 * 60, 1);
        QCOMPARE(scalar(T("select ab_til from avtalebok where ab_id = 3")).toDateTime(),
                 QDateTime(kFredag, QTime(23, 59, 59)));
        QCOMPARE(indexOf(3) > 0, true);
        // Back to Pål from 12:00 to 13:00, where the following tests expect appointment 3.
        Q_EMIT book->Avtaler->itemMoved(indexOf(3), T("3"), 12 * 60, 13 * 60, 2);
    }

    void pasteOnTheThirdDayColumn()
    {
        show(kFredag, 2); // Pål's week from Friday
        // With one mechanic chosen the columns are days instead: column 1 is Friday and column 3
        // is Sunday 7 March.
        QCOMPARE(model()->columnType(), platform::PlannerModel::DayColumns);
        const int i = indexOf(3);
        QVERIFY(i > 0);
        book->Avtaler->select(i);
        Q_EMIT book->Avtaler->clicked(1, 12 * 60);
        // Cutting notes the id in CutAppId; the move itself comes with the double click and the
        // answer Yes.
        book->miKlippUt->trigger();
        QCOMPARE(book->CutAppId, T("3"));
        // While an appointment is selected a double click on free time does nothing, so the
        // selection is dropped before the paste.
        book->Avtaler->unselect();
        prompt->answer(platform::Button::Yes);
        Q_EMIT book->Avtaler->clicked(3, 9 * 60);
        Q_EMIT book->Avtaler->doubleClicked(3, 9 * 60);
        // value(0) gives an empty text when there was no question, so the check fails cleanly
        // instead of reading past the list.
        QVERIFY2(prompt->texts().value(0).startsWith(T("Vil du flytte avtale: ")), qPrintable(prompt->texts().join('\n')));
        QVERIFY(prompt->texts().value(0).endsWith(T(" hit?")));
        // The length is kept: one hour from 12:00 becomes 09:00 to 10:00 in the new column.
        QCOMPARE(rows("ab_id = 3 and ab_an_id = 2 and ab_fra = '2027-03-07 09:00' and ab_til = '2027-03-07 10:00'"), 1);
        // A paste uses up the cut, so a second double click does not move the appointment again.
        QCOMPARE(book->CutAppId, T("-1"));
        // Back where it was.
        c().exec(T("update avtalebok set ab_fra = '2027-03-05 12:00', ab_til = '2027-03-05 13:00' where ab_id = 3"));
    }

    void copyForwardFromFriday()
    {
        show(kFredag);
        book->Avtaler->select(indexOf(3));
        // The input is the number of days. From Friday, 3 gives Saturday, Sunday and Monday, so
        // the weekend is not skipped.
        prompt->answerInput(T("3"));
        const int neste = scalar(T("select li_nesteid from ledigid where li_navn = 'AB_ID'")).toInt();
        book->miKopierFremover->trigger();
        // The day names from to_char are English whatever the server's language, so the text can
        // be compared as it is.
        QCOMPARE(scalar(T("select string_agg(to_char(ab_fra, 'Dy DD HH24:MI') || '-' || to_char(ab_til, 'HH24:MI'), ',' "
                          "order by ab_fra) from avtalebok where ab_tekst = 'Kurs' and ab_id <> 3")).toString(),
                 T("Sat 06 12:00-13:00,Sun 07 12:00-13:00,Mon 08 12:00-13:00"));
        // The copies take over text, colour and mechanic but not the reminder: ab_alarm is 0 and
        // ab_sms is null, where the original has 0.
        QCOMPARE(rows("ab_tekst = 'Kurs' and ab_id <> 3 and ab_alarm = 0 and ab_sms is null and ab_farge = 255 "
                      "and ab_an_id = 2 and ab_or_id = -1"),
                 3);
        QCOMPARE(scalar(T("select li_nesteid from ledigid where li_navn = 'AB_ID'")).toInt(), neste + 3);
        // Not a number: nothing.
        prompt->answerInput(T("tre"));
        book->Avtaler->select(indexOf(3));
        book->miKopierFremover->trigger();
        // The original and its three copies; the word "tre" must not add a fourth.
        QCOMPARE(rows("ab_tekst = 'Kurs'"), 4);
        // The copies share their text with appointment 3 and would upset later counts and look-ups
        // by text.
        c().exec(T("delete from avtalebok where ab_tekst = 'Kurs' and ab_id <> 3"));
    }

    void moveToATypedDate()
    {
        show(kFredag);
        book->Avtaler->select(indexOf(3));
        // The dialog must come up with the present start, 12:00 on 5 March; otherwise the handler
        // cancels and the row stays unmoved.
        prompt->onDialog(T("frmAngiDatoKlokke"), [](QDialog &d) {
            auto &a = static_cast<TfrmAngiDatoKlokke &>(d);
            if (a.DatoKlokke() != dt("2027-03-05 12:00"))
                return int(QDialog::Rejected);
            a.ui->dtpDatoKlokke->setDateTime(dt("2027-03-10 08:30"));
            a.ui->btnOk->click();
            return a.result();
        });
        book->miFlyttTilDato->trigger();
        // Only a start is typed. The end follows with the same length of one hour, from 08:30 to
        // 09:30.
        QCOMPARE(rows("ab_id = 3 and ab_fra = '2027-03-10 08:30' and ab_til = '2027-03-10 09:30'"), 1);
        c().exec(T("update avtalebok set ab_fra = '2027-03-05 12:00', ab_til = '2027-03-05 13:00' where ab_id = 3"));
    }

    // A free-text appointment can be tied to the order now open. The row gets the order's id, its
    // text goes into the order's free text, and the storage period of that order is booked at the
    // start of the appointment.
    void linkToTheCurrentOrder()
    {
        locate(15);
        show(kFredag);
        const int i = indexOf(3);
        book->Avtaler->select(i);
        QVERIFY(book->CurrentApp.isEmpty());
        // The book sets up the menu when the planner asks for it, so the entry's text and
        // visibility are right only after this signal.
        Q_EMIT book->Avtaler->contextMenuRequested(i, QPoint());
        QVERIFY(book->miKnyttAvtaleTilOrdre->isVisible());
        QCOMPARE(book->miKnyttAvtaleTilOrdre->text(), T("Knytt avtalen mot gjeldende ordrenummer: 1006"));
        book->miKnyttAvtaleTilOrdre->trigger();
        QVERIFY2(rows("ab_id = 3 and ab_or_id = 15") == 1, qPrintable(prompt->texts().join('\n')));
        QCOMPARE(scalar(T("select or_fritekst::text from ordre where or_id = 15")).toString(), T("Kurs"));
        // Period 13 carries order number 1006, which is how it is found from order 15.
        QCOMPARE(scalar(T("select dhr_innkalling_tid from dekkhotellreservasjon where dhr_id = 13")).toDateTime(),
                 dt("2027-03-05 12:00"));
        // Appointment 3 becomes free text again, as the tests after this one need it.
        c().exec(T("update avtalebok set ab_or_id = -1 where ab_id = 3"));
        // An appointment of an order: no link offered.
        book->Avtaler->select(indexOf(6));
        Q_EMIT book->Avtaler->contextMenuRequested(indexOf(6), QPoint());
        QVERIFY(!book->miKnyttAvtaleTilOrdre->isVisible());
    }

    // A double click on an appointment without an order opens it for editing. The handler first
    // makes sure that the dialog came up with the old text and the start 12:00, and cancels if
    // not.
    void editFreeText()
    {
        show(kFredag);
        prompt->onDialog(T("frmRedigerAvtale"), [](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            if (r.bOrderApp2 || r.Tekst() != T("Kurs") || r.ui->edFraTid->text() != T("1200"))
                return int(QDialog::Rejected);
            r.ui->mTekst->setPlainText(T("Kurs i Oslo"));
            r.ui->btnOK->click();
            return r.result();
        });
        Q_EMIT book->Avtaler->itemDoubleClicked(indexOf(3));
        QCOMPARE(rows("ab_id = 3 and ab_tekst = 'Kurs i Oslo' and ab_alarm = 0"), 1);
        c().exec(T("update avtalebok set ab_tekst = 'Kurs' where ab_id = 3"));
    }

    void workingTimeEntryNeedsWorkingTime()
    {
        locate(15); // no lines: no calculated working time
        show(kFredag);
        // Index 0 stands for free time, so this is the menu without an appointment under the
        // mouse.
        Q_EMIT book->Avtaler->contextMenuRequested(0, QPoint());
        QVERIFY(!book->miArbeidstid->isEnabled());
        QCOMPARE(book->miArbeidstid->text(), T("Legg inn avtale baser på beregnet arbeidstid i ordre"));
    }

    // An order with an hour and a half of work, from 11:00 with lunch 11:30 to 12:00:
    // the appointment ends at 13:00.
    void workingTimeAppointment()
    {
        // The order's one line has 1.5 of the unit TIM, which gives the 01:30 shown in the menu
        // entry.
        locate(13);
        show(kFredag);
        // The entry books from the planner's cursor, so the cursor sets both the mechanic (column
        // 1, Per) and the start.
        book->Avtaler->setCursorPosition(1, 11 * 60);
        Q_EMIT book->Avtaler->contextMenuRequested(0, QPoint());
        QVERIFY(book->miArbeidstid->isEnabled());
        QCOMPARE(book->miArbeidstid->text(), T("Legg inn avtale baser på beregnet arbeidstid i ordre (01:30)"));
        // They start at -1, a value no dialog would give, so a dialog that never opened is
        // noticed.
        int fra = -1, til = -1, ansatt = -1;
        prompt->answer(platform::Button::Yes); // for the order
        prompt->answer(platform::Button::Yes); // one more
        prompt->onDialog(T("frmRedigerAvtale"), [&](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            fra = r.FraMinutt();
            til = r.TilMinutt();
            ansatt = r.Ansatt();
            return int(QDialog::Rejected);
        });
        book->miArbeidstid->trigger();
        QCOMPARE(fra, 11 * 60);
        // 660 + 90 runs past lunch at 690, so 30 minutes are added and the end is 780.
        QCOMPARE(til, 13 * 60);
        QCOMPARE(ansatt, 1);
    }

    // ---- the storage periods follow

    void storagePeriods_data()
    {
        QTest::addColumn<int>("abId");
        QTest::addColumn<int>("periode");
        QTest::addColumn<QVariant>("sms");
        QTest::addColumn<QStringList>("urorte");
        // The text names period 12 and there is no order, so the period's SMS mark becomes 1.
        QTest::newRow("recall text without order") << 4 << 12 << QVariant(1) << QStringList{T("13"), T("14")};
        // Here both ways lead to a period: the text to 12 and order number 1006 to 13. The text
        // wins, and 13 must be left alone.
        QTest::newRow("recall text with order") << 5 << 12 << QVariant(0) << QStringList{T("13"), T("14")};
        QTest::newRow("order without recall text") << 6 << 13 << QVariant(0) << QStringList{T("12"), T("14")};
        // The text has the right form but "x" in place of the number, and there is no order, so no
        // period may be touched.
        QTest::newRow("no number in the text") << 7 << 0 << QVariant() << QStringList{T("12"), T("13"), T("14")};
    }
    void storagePeriods()
    {
        QFETCH(int, abId);
        QFETCH(int, periode);
        QFETCH(QVariant, sms);
        QFETCH(QStringList, urorte);
        // The value 5 is a mark: the cases here write only 0 or 1, so a period that still has 5
        // afterwards was not touched.
        c().exec(T("update dekkhotellreservasjon set dhr_innkalling_tid = null, dhr_innkalling_sms = 5"));
        Lagringsoppfolging(c(), abId);
        const QDateTime fra = scalar(T("select ab_fra from avtalebok where ab_id = :id"), {{T("id"), abId}}).toDateTime();
        // 0 means that no period is expected to change, and then only the marks are checked.
        if (periode) {
            QCOMPARE(scalar(T("select dhr_innkalling_tid from dekkhotellreservasjon where dhr_id = :id"),
                            {{T("id"), periode}})
                         .toDateTime(),
                     fra);
            QCOMPARE(scalar(T("select dhr_innkalling_sms from dekkhotellreservasjon where dhr_id = :id"),
                            {{T("id"), periode}})
                         .toInt(),
                     sms.toInt());
        }
        for (const QString &u : urorte)
            QCOMPARE(scalar(T("select dhr_innkalling_sms from dekkhotellreservasjon where dhr_id = :id"),
                            {{T("id"), u.toInt()}})
                         .toInt(),
                     5);
    }

    // A trigger makes the database refuse any change of a storage period. The period is updated
    // along with the appointment, so the move must fail as a whole: a message is shown and
    // appointment 4 keeps its old hours.
    void refusedPeriodUpdateKeepsTheAppointment()
    {
        c().execScript(T("create function stopp_periode() returns trigger language plpgsql as $$ begin "
                         "raise exception 'Perioden er låst'; end $$;\n"
                         "create trigger trg_stopp_periode before update on dekkhotellreservasjon "
                         "for each row execute function stopp_periode();"));
        show(kFredag);
        // Empties the list so that the message checked below can only come from the move.
        prompt->clear();
        const int i = indexOf(4);
        Q_EMIT book->Avtaler->itemMoved(i, T("4"), 15 * 60, 16 * 60, 2);
        QVERIFY(!prompt->texts().isEmpty());
        QCOMPARE(rows("ab_id = 4 and ab_fra = '2027-03-05 14:00' and ab_til = '2027-03-05 15:00'"), 1);
        // While the trigger stands, moves that reach a storage period fail, so it is removed
        // before the mail test.
        c().execScript(T("drop trigger trg_stopp_periode on dekkhotellreservasjon; drop function stopp_periode();"));
        QVERIFY(indexOf(4) > 0);
    }

    // ---- the e-mail offer after a move

    void mailAfterTheMove()
    {
        c().exec(T("update innstill set in_avtale_epost = 1, in_avtale_epost_bekreft = 1"));
        show(kFredag);
        // The server keeps the messages of the whole run, so the test counts from here.
        const int for_ = smtp.messages().size();
        Q_EMIT book->Avtaler->itemMoved(indexOf(6), T("6"), 15 * 60, 16 * 60, 2);
        // The mail arrives through the event loop some time after the move, so the count is tried
        // again until it is right or time runs out.
        QTRY_VERIFY2(smtp.messages().size() == for_ + 1, qPrintable(prompt->texts().join(QLatin1Char(10))));
        const auto m = smtp.messages().last();
        QCOMPARE(m.rcptTo, QStringList{T("ola@kunde.no")});
        QCOMPARE(m.attachments.size(), 1);
        // The appointment goes along as a calendar file, the only attachment.
        QVERIFY(m.attachments.first().fileName.endsWith(T(".ics")));
        // An address without "@": nothing sent.
        Q_EMIT book->Avtaler->itemMoved(indexOf(8), T("8"), 9 * 60, 10 * 60, 1);
        QTest::qWait(200);
        QCOMPARE(smtp.messages().size(), for_ + 1);
        c().exec(T("update innstill set in_avtale_epost = 0, in_avtale_epost_bekreft = 0"));
    }

    void confirmedInCentralMode()
    {
        // The mode is global and is put back right after the call, before the check can end the
        // test.
        Driftsmodus().UlmaroStyrt = true;
        c().exec(T("update avtalebok set ab_tekst = ' ubekreftetavtale ' where ab_id = 7"));
        ConfirmApp(c(), 7);
        Driftsmodus().UlmaroStyrt = false;
        // The surrounding spaces and the leading "u" are gone, and the name of the user logged in
        // and the time are added. Both are fixed in initTestCase: Sara, and the clock at 07:30 on
        // 1 March 2027.
        QCOMPARE(scalar(T("select ab_tekst from avtalebok where ab_id = 7")).toString(),
                 T("bekreftetavtale av Sara 01.03.2027 07:30:00"));
    }
};

QTEST_MAIN(tst_AvtaleBooking)
#include "tst_avtalebooking.moc"
