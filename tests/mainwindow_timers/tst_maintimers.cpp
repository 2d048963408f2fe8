/*
 * Checks the main window's timers: the clock in the status bar, the lock after idle time, the
 * order and appointment counters and the message check. Each case builds a Fixture with its own
 * database, main window and hand-moved clock, then mostly calls a timer's handler directly instead
 * of waiting for it. Dialogs and message boxes are answered by handlers registered on the scripted
 * prompt, which must be in place before the handler under test runs. Session, operating mode and
 * settings are state shared by the program, so init() resets them before each case.
 */
#include "foundation/Maindatamodule.h"
#include "programtilstand.h"
#include "shared/Generic.h"
#include "mainwindow/MainTimers.h"
#include "mainwindow/frmAnsattkode.h"
#include "shared/frmConfirmDialog.h"
#include "mainwindow/frmMain.h"
#include "platform/clock.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmAnsattkode.h"
#include "ui_frmConfirmDialog.h"
#include "ui_frmMeldinger.h"
#include "workshop/frmMeldinger.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// A clock the test moves by hand; the last input stays the application's own.
class TestClock : public MainTimersClock
{
public:
    QDateTime at{QDate(2026, 3, 2), QTime(9, 41)};
    // In milliseconds, and moved apart from the wall time above: idle time is reckoned from tick,
    // the text in the status bar from at.
    qint64 tick = 5'000'000;
    QDateTime now() const override { return at; }
    qint64 tickCount() const override { return tick; }
    // Moves tick only, so a case can let an hour pass without input while the clock still shows
    // 09:41.
    void idleFor(qint64 seconds) { tick += seconds * 1000; }
};

// Both the text expected from the idle lock and the one handed in where a case asks for the unlock
// itself.
const QString kUnlockPrompt =
    QStringLiteral("Scan eller skriv inn ansattkode for å låse opp Molvex");

} // namespace

class tst_MainTimers : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A main data module on a database of its own, a settings row, three employees
    // (Kari with code 1234, Per who has left with code 5555, Ola without a code) and a
    // main window with its timers installed on a clock of the test.
    struct Fixture
    {
        // Declared first and therefore destroyed last, after the data module whose connection uses
        // it.
        testsupport::TestDatabase db;
        std::unique_ptr<TMaindatamodule> dm;
        std::unique_ptr<TfrmMain> w;
        TestClock clock;
        testsupport::ScriptedPrompt prompt;

        // The order matters: the global data module is set and its database opened and filled
        // before the main window is made, the test's clock is in place before the timers are
        // installed, and the settings are read after the row has been written.
        Fixture()
        {
            dm = std::make_unique<TMaindatamodule>();
            Maindatamodule = dm.get();
            dm->sServer = testsupport::TestDatabase::socketDir();
            dm->sDatabase = db.name();
            dm->dbMain->open();
            // Makes sure there is a settings row before the update sets the idle limit to 30
            // seconds. Cases that change the limit have to call LesInnstill() again, as the
            // constructor has read it by then.
            sql("insert into innstill (in_dbversion) select 408 "
                "where not exists (select * from innstill)");
            sql("update innstill set in_ant_sek_autoutlogging = 30");
            sql("insert into ansatt (an_id, an_navn, an_kode, an_sluttet, an_dekkhotell_ressurs, "
                "an_stempling) values (701, 'Kari Verksted', '1234', 0, 0, 1), "
                "(702, 'Per Sluttet', '5555', 1, 0, 1), (703, 'Ola Lager', null, 0, 0, 1)");
            setMainTimersClock(&clock);
            w = std::make_unique<TfrmMain>();
            frmMain = w.get();
            InstallMainTimers(*w);
            Maindatamodule->LesInnstill();
            // As the start-up finds them: the sign-in by code is recorded under these.
            Sesjon().CurrentSqlLogin = scalar("select session_user").toString();
            Sesjon().CurrentSqlSpId = scalar("select pg_backend_pid()").toString();
        }
        // Takes things down in reverse: the window goes while its clock and data module still
        // exist, then the globals are cleared, so nothing keeps a pointer into a fixture that is
        // gone.
        ~Fixture()
        {
            w.reset();
            frmMain = nullptr;
            setMainTimersClock(nullptr);
            dm.reset();
            Maindatamodule = nullptr;
        }
        void sql(const char *s) { dm->dbMain->execScript(QString::fromUtf8(s)); }
        QVariant scalar(const char *s) { return dm->dbMain->scalar(QString::fromUtf8(s)); }
        QLabel *label(const char *name)
        {
            return w->findChild<QLabel *>(QString::fromLatin1(name));
        }
        // Leaves tSms stopped. The three started here have intervals of 10 seconds or more, so a
        // short case finishes before a real tick comes in between its own calls to the handlers.
        void startAll()
        {
            for (QTimer *t : {w->tClock, w->tSjekkOmProgAktivt, w->tAppOnIdle})
                t->start();
        }
        // The unlock dialog answers with `codes` typed one after the other; records
        // the prompt it showed and whether it stayed open after each code.
        QStringList unlockPrompts;
        QList<bool> stayedOpen;
        // Registers the answer for later and returns at once, so the codes are captured by value.
        // The handler stays registered and serves each unlock in the case, typing the codes from
        // the start again each time.
        void unlockWith(const QStringList &codes)
        {
            prompt.onDialog(QStringLiteral("frmAnsattkode"), [this, codes](QDialog &d) {
                auto &dlg = static_cast<TfrmAnsattkode &>(d);
                unlockPrompts << dlg.ui->lmeldingsTeskt->text();
                for (const QString &c : codes) {
                    // Setting the text is enough to have the code checked; there is no button to
                    // press. After the right code the loop ends before anything is added to
                    // stayedOpen, so two wrong codes and a right one give two entries.
                    dlg.ui->edAnsattkode->setText(c);
                    if (dlg.result() == QDialog::Accepted)
                        break;
                    dlg.reject(); // Escape may not close it
                    // True if the dialog both refuses to be closed and hasn't been accepted by the
                    // attempt to leave it.
                    stayedOpen << (!dlg.VinduKanLukkes && dlg.result() != QDialog::Accepted);
                }
                return dlg.result();
            });
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Runs before each case and data row. Cases such as noUnlockOutsideCentralMode count on
    // central mode being off and nobody being signed in without setting it themselves.
    void init()
    {
        env->clearSettings();
        testsupport::nullstillProgramtilstand();
    }

    void installedStoppedWithTheirIntervals()
    {
        Fixture f;
        // Intervals are in milliseconds: five minutes, one minute, 30 seconds and 10 seconds.
        // Installing sets them but starts nothing.
        const QList<QPair<QTimer *, int>> timers{{f.w->tSms, 300000},
                                                 {f.w->tClock, 60000},
                                                 {f.w->tSjekkOmProgAktivt, 30000},
                                                 {f.w->tAppOnIdle, 10000}};
        for (const auto &[t, interval] : timers) {
            QCOMPARE(t->interval(), interval);
            QVERIFY(!t->isActive());
        }
        // The clock's tick runs its handler (installing twice changes nothing).
        InstallMainTimers(*f.w);
        // Emptied first so that 09:41 can come only from the tick. An interval of 0 makes the
        // timer fire as soon as the event loop runs, which spares the case a minute's wait.
        f.label("dxbbClock")->clear();
        f.w->tClock->start(0);
        QTRY_COMPARE(f.label("dxbbClock")->text(), QStringLiteral("09:41"));
        f.w->tClock->stop();
    }

    // The clock's tick falls on the whole minute of the shop's clock, however far into the
    // minute it was started; each tick aims at the next whole minute again.
    void clockTicksOnTheMinute_data()
    {
        QTest::addColumn<QTime>("startedAt");
        QTest::addColumn<int>("firstTick");
        QTest::addColumn<QTime>("tickedAt");
        QTest::addColumn<int>("nextTick");
        // The interval is what is left of the minute: at 09:41:50 that is 10000 ms, and a tick
        // exactly at 09:42 leaves a full 60000.
        QTest::newRow("hh:mm:50") << QTime(9, 41, 50) << 10000 << QTime(9, 42) << 60000;
        // Started 250 ms into the minute, 60000 - 250 = 59750 remain. The tick comes 4 ms late, so
        // the next is 59996 ms away and the delay doesn't add up.
        QTest::newRow("just after the minute")
            << QTime(9, 41, 0, 250) << 59750 << QTime(9, 42, 0, 4) << 59996;
        // Exactly on the minute the next tick is a whole minute off, 60000 and not 0, which would
        // make the timer fire without pause.
        QTest::newRow("on the minute") << QTime(9, 41) << 60000 << QTime(9, 42, 0, 30) << 59970;
        QTest::newRow("just before the minute")
            << QTime(9, 41, 59, 990) << 10 << QTime(9, 42, 1) << 59000;
        // A tick a moment early shows the old minute and comes again at the minute.
        QTest::newRow("early tick") << QTime(9, 41, 50) << 10000 << QTime(9, 41, 59, 998) << 2;
    }
    void clockTicksOnTheMinute()
    {
        QFETCH(QTime, startedAt);
        QFETCH(int, firstTick);
        QFETCH(QTime, tickedAt);
        QFETCH(int, nextTick);
        Fixture f;
        // Without a clock of the test the timers fall back on the shop's clock, whose source is
        // set below.
        setMainTimersClock(nullptr); // the shop's clock
        QTime wall = startedAt;
        // Takes wall by reference, so assigning to wall moves the shop's clock.
        platform::ShopClock::setInstantSource([&wall] {
            return QDateTime(QDate(2026, 3, 2), wall, platform::ShopClock::zone());
        });
        // The source refers to the local wall and must be gone before it. The guard is declared
        // later, so it runs first, also when a failed comparison returns early.
        const auto back = qScopeGuard([] { platform::ShopClock::setInstantSource({}); });
        QLabel *clock = f.label("dxbbClock");
        clock->clear();

        // Shows the time at once and aims the first tick at the coming minute. The timer stays a
        // repeating one; it is the handler that sets a new interval at each tick.
        StartClock(*f.w);
        QCOMPARE(clock->text(), QStringLiteral("09:41"));
        QVERIFY(f.w->tClock->isActive());
        QVERIFY(!f.w->tClock->isSingleShot());
        QCOMPARE(f.w->tClock->interval(), firstTick);

        wall = tickedAt;
        // Called directly, with wall set to when the tick is supposed to come, so nothing has to
        // wait and the remaining milliseconds are exact.
        tClockTimer(*f.w);
        QCOMPARE(clock->text(), tickedAt.toString(QStringLiteral("hh:mm")));
        QVERIFY(f.w->tClock->isActive());
        QCOMPARE(f.w->tClock->interval(), nextTick);
        f.w->tClock->stop();
    }

    // Started ten seconds before the minute, the status bar shows the new minute as it
    // begins, not a whole interval after the start.
    void statusTextChangesAtTheMinute()
    {
        Fixture f;
        setMainTimersClock(nullptr);
        QElapsedTimer real;
        real.start();
        // Half a second before 09:42, so the new minute comes quickly in real time.
        const QDateTime startedAt(QDate(2026, 3, 2), QTime(9, 41, 59, 500),
                                  platform::ShopClock::zone());
        // The shop's clock runs at real speed from startedAt. The lambda holds copies of both
        // values, and the copied elapsed timer keeps its starting point.
        platform::ShopClock::setInstantSource(
            [startedAt, real] { return startedAt.addMSecs(real.elapsed()); });
        const auto back = qScopeGuard([] { platform::ShopClock::setInstantSource({}); });
        QLabel *clock = f.label("dxbbClock");

        StartClock(*f.w);
        QCOMPARE(clock->text(), QStringLiteral("09:41"));
        // Five seconds are far less than the plain one-minute interval, so a timer that isn't
        // aimed at the minute runs out of time here.
        QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("09:42"), 5000);
        // Then a whole minute to the next one, less what the tick took.
        QVERIFY(f.w->tClock->isActive());
        // The text has changed within five seconds at the latest, so at least about 55 seconds of
        // the new minute remain, and never more than 60.
        QVERIFY2(f.w->tClock->interval() > 55000 && f.w->tClock->interval() <= 60000,
                 qPrintable(QString::number(f.w->tClock->interval())));
        f.w->tClock->stop();
    }

    void idleSecondsFollowInput()
    {
        Fixture f;
        f.clock.idleFor(31);
        // 31 seconds and 999 ms: idle time counts whole seconds and cuts off the rest, so this is
        // 31 and not 32.
        f.clock.tick += 999;
        QCOMPARE(IdleSeconds(), qint64(31));
        // A real key event to the main window has to count as input and set the idle time back to
        // 0, measured on the test's own tick.
        QTest::keyClick(f.w.get(), Qt::Key_A);
        QCOMPARE(IdleSeconds(), qint64(0));
    }

    void idleLock_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<int>("idle");
        QTest::addColumn<bool>("locks");
        // The lock comes when the idle time is greater than the limit, not when it equals it. An
        // empty limit means 30 seconds, so 31 locks and 30 doesn't.
        QTest::newRow("31 s over the default") << true << QVariant() << 31 << true;
        QTest::newRow("30 s at the default") << true << QVariant() << 30 << false;
        QTest::newRow("set limit 120, 121 s") << true << QVariant(120) << 121 << true;
        QTest::newRow("set limit 120, 60 s") << true << QVariant(120) << 60 << false;
        QTest::newRow("limit 0, no idle time") << true << QVariant(0) << 0 << false;
        QTest::newRow("limit 0, 1 s") << true << QVariant(0) << 1 << true;
        // 0 seconds is more than -1, so a negative limit locks without any idle time, while a
        // limit of 0 needs at least one second.
        QTest::newRow("negative limit locks always") << true << QVariant(-1) << 0 << true;
        // Outside central mode the limit has no effect, not after 100000 seconds and not with a
        // negative limit.
        QTest::newRow("not centrally managed") << false << QVariant() << 100000 << false;
        QTest::newRow("not centrally managed, negative") << false << QVariant(-1) << 0 << false;
    }
    void idleLock()
    {
        QFETCH(bool, central);
        QFETCH(QVariant, limit);
        QFETCH(int, idle);
        QFETCH(bool, locks);
        Fixture f;
        // An invalid QVariant stands for no limit and is stored as null; other values are bound as
        // a parameter.
        if (limit.isValid())
            f.dm->dbMain->exec(QStringLiteral("update innstill set in_ant_sek_autoutlogging = :l"),
                               {{QStringLiteral("l"), limit}});
        else
            f.sql("update innstill set in_ant_sek_autoutlogging = null");
        // The fixture has already read 30 seconds, so the changed row counts only after the
        // settings are read again.
        Maindatamodule->LesInnstill();
        Driftsmodus().UlmaroStyrt = central;
        // The dialog is scripted for rows that shouldn't lock as well, so an unwanted lock shows
        // up as a recorded prompt.
        f.unlockWith({QStringLiteral("1234")});
        f.startAll();
        f.clock.idleFor(idle);

        tAppOnIdleTimer(*f.w);

        QCOMPARE(f.unlockPrompts.size(), locks ? 1 : 0);
        QVERIFY2(f.prompt.shown().isEmpty(), qPrintable(f.prompt.texts().join('|')));
        if (locks) {
            QCOMPARE(f.unlockPrompts.first(), kUnlockPrompt);
            QCOMPARE(Sesjon().LoginAnId, 701);
            QCOMPARE(Sesjon().LoginAnNavn, QStringLiteral("Kari Verksted"));
            // The unlock counts as input. Otherwise the next idle check, ten seconds later, would
            // lock again at once.
            QCOMPARE(IdleSeconds(), qint64(0));
        } else {
            QCOMPARE(Sesjon().LoginAnId, 0);
        }
        // Afterwards the clock and the idle check run as before.
        QVERIFY(f.w->tAppOnIdle->isActive());
        QVERIFY(f.w->tClock->isActive());
        QVERIFY(f.prompt.shown().isEmpty());
    }

    void unlockOnlyWithAValidCode()
    {
        Fixture f;
        Driftsmodus().UlmaroStyrt = true;
        // Unknown code, an employee who has left, then the right one.
        f.unlockWith({QStringLiteral("999"), QStringLiteral("5555"), QStringLiteral("1234")});
        f.startAll();
        f.clock.idleFor(31);
        tAppOnIdleTimer(*f.w);
        QCOMPARE(f.unlockPrompts.size(), 1);
        QCOMPARE(f.stayedOpen, (QList<bool>{true, true}));
        QCOMPARE(Sesjon().LoginAnId, 701);
        // The sign-in is also stored in the database, one row for Kari, and the two refused codes
        // add none for her.
        QCOMPARE(f.scalar("select count(*) from innlogget_ansatt where ia_an_id = 701").toInt(), 1);
        QVERIFY(f.w->tClock->isActive());
        QVERIFY(f.w->tAppOnIdle->isActive());

        // The active docked window's caption follows the unlock.
        TfrmGeneric win;
        win.setWindowTitle(QStringLiteral("Ordre"));
        f.w->SetActiveGenericWindow(&win);
        // A title that can't come from the unlock, so the check below shows that the caption was
        // written anew.
        f.w->setWindowTitle(QStringLiteral("før"));

        // Still locks after the limit once unlocked.
        f.clock.idleFor(31);
        tAppOnIdleTimer(*f.w);
        QCOMPARE(f.unlockPrompts.size(), 2);
        QVERIFY2(f.w->windowTitle().startsWith(QStringLiteral("Molvex - ")) &&
                     f.w->windowTitle().endsWith(QStringLiteral(" - Ordre")),
                 qPrintable(f.w->windowTitle()));
        // win is declared after f and destroyed before it, so the main window has to let go of the
        // pointer first.
        f.w->SetActiveGenericWindow(nullptr);
    }

    void unlockFromElsewhereRestartsWhatRan_data()
    {
        QTest::addColumn<bool>("clockRan");
        QTest::addColumn<bool>("idleRan");
        QTest::newRow("both") << true << true;
        QTest::newRow("clock only") << true << false;
        QTest::newRow("neither") << false << false;
    }
    void unlockFromElsewhereRestartsWhatRan()
    {
        QFETCH(bool, clockRan);
        QFETCH(bool, idleRan);
        Fixture f;
        Driftsmodus().UlmaroStyrt = true;
        // The dialog stops both while a code is typed; its own restart is left out here,
        // so what runs afterwards is what the unlock itself started again.
        f.prompt.onDialog(QStringLiteral("frmAnsattkode"), [](QDialog &d) {
            static_cast<TfrmAnsattkode &>(d).edAnsattkodeChange(); // stops both
            return int(QDialog::Accepted);
        });
        if (clockRan)
            f.w->tClock->start();
        if (idleRan)
            f.w->tAppOnIdle->start();
        LoggInnMedAnsattkode(*f.w, kUnlockPrompt);
        // A timer comes back only if it ran before. In the "clock only" row an unlock that simply
        // started both would fail on the idle check.
        QCOMPARE(f.w->tClock->isActive(), clockRan);
        QCOMPARE(f.w->tAppOnIdle->isActive(), idleRan);
    }

    void noUnlockOutsideCentralMode()
    {
        Fixture f;
        // Scripted although no dialog is expected: if one opened it would leave its prompt behind,
        // and the check below would fail.
        f.unlockWith({QStringLiteral("1234")});
        LoggInnMedAnsattkode(*f.w, kUnlockPrompt);
        QVERIFY(f.unlockPrompts.isEmpty());
    }

    void clockShowsTheTimeAfterIdleOutsideCentralMode()
    {
        Fixture f;
        f.startAll();
        // An hour is far beyond the 30-second limit, so it is the mode and not the time that keeps
        // the window unlocked.
        f.clock.idleFor(3600);
        tAppOnIdleTimer(*f.w);
        // idleFor() moved only the tick, so the wall time is moved separately, from 09:41 to
        // 10:41.
        f.clock.at = f.clock.at.addSecs(3600);
        QVERIFY(f.w->tClock->isActive());
        tClockTimer(*f.w);
        QCOMPARE(f.label("dxbbClock")->text(), QStringLiteral("10:41"));
        // The counters are only for centrally managed shops.
        QVERIFY(f.w->sAntallAvtaler.isEmpty());
    }

    void counters()
    {
        Fixture f;
        Driftsmodus().UlmaroStyrt = true;
        // Orders 9001 to 9003 are marked as internal and give the 3 in the marquee. 9004 and 9005
        // differ only in age, two days old against new, and one of them counts as an offer. 9006
        // carries an outside system id and is the one web order. The ages are set from the
        // database's own time, not from the test's clock.
        f.sql(
            "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_internfaktura, "
            "or_tovriksystemid) values "
            "(9001, 1, '2026-03-02 08:00', 2, 1, null), (9002, 1, '2026-03-02 08:00', 2, 1, null),"
            "(9003, 1, '2026-03-02 08:00', 2, 1, null),"
            "(9004, 1, localtimestamp - interval '2 days', 1, 0, null),"
            "(9005, 1, localtimestamp, 1, 0, null),"
            "(9006, 1, '2026-03-02 08:00', 2, 0, 'nettordre')");
        // The test's clock stands on 2 March, so the appointments at 00:00 and 23:59 that day
        // count, and the ones a minute before and after the day don't. A missing end time makes no
        // difference.
        f.sql("insert into avtalebok (ab_id, ab_fra, ab_til) values "
              "(1, '2026-03-02 00:00', '2026-03-02 01:00'), (2, '2026-03-02 23:59', null),"
              "(3, '2026-03-03 00:00', null), (4, '2026-03-01 23:59', null)");
        tClockTimer(*f.w);
        const QString yellowText = QStringLiteral("   3 internordre(r)!");
        QCOMPARE(f.w->sAntallInternordrer, yellowText);
        QCOMPARE(f.label("lblMarquee")->text(), yellowText);
        QCOMPARE(f.label("bsTilbud")->text(), QStringLiteral("   1 tilbud!"));
        QCOMPARE(f.label("bsNettordre")->text(), QStringLiteral("   1 nettordre(r)!"));
        QCOMPARE(f.label("bsAvtalerIDag")->text(), QStringLiteral("Antall avtaler i dag: 2"));
        // A label paints its palette's window colour only with autoFillBackground on, so both the
        // flag and the colour are checked.
        QVERIFY(f.label("lblMarquee")->autoFillBackground());
        QCOMPARE(f.label("lblMarquee")->palette().color(QPalette::Window), QColor(255, 255, 0));
        QCOMPARE(f.label("bsTilbud")->palette().color(QPalette::Window), QColor(255, 251, 240));
        QCOMPARE(f.label("bsNettordre")->palette().color(QPalette::Window), QColor(255, 251, 240));

        // From 3 to 0: the text goes and the colour is the default again.
        f.sql("update ordre set or_status = 4");
        f.sql("delete from avtalebok");
        SjekkInternOrdrerOgAvtaler(*f.w);
        for (const char *name : {"lblMarquee", "bsTilbud", "bsNettordre", "bsAvtalerIDag"})
            QVERIFY2(f.label(name)->text().isEmpty(), name);
        // The flag has to be switched off and the palette put back, or an empty label would stay
        // behind as a yellow bar.
        QVERIFY(!f.label("lblMarquee")->autoFillBackground());
        QCOMPARE(f.label("lblMarquee")->palette().color(QPalette::Window),
                 QPalette().color(QPalette::Window));
        QVERIFY(f.prompt.shown().isEmpty());
    }

    void messagesComeAgainUntilConfirmed()
    {
        Fixture f;
        Sesjon().LoginAnId = 701;
        // 11 and 12 are for Kari, who is signed in, while 13 is hers as sender and must not be
        // shown to her.
        f.sql("insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, "
              "bsk_melding) values (11, 703, 701, '2026-03-02 08:00', 'Ring kunden'),"
              "(12, 703, 701, '2026-03-02 08:05', 'Bilen er klar'),"
              "(13, 701, 703, '2026-03-02 08:05', 'Til en annen')");
        QStringList shown, titles;
        // Used up from the front, one for each dialog: the first message is confirmed and the
        // second declined. The list holds as many answers as there should be dialogs, so a further
        // one would find it empty.
        QList<bool> answers{true, false};
        f.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmConfirmDialog &>(d);
            titles << dlg.windowTitle();
            // isVisibleTo() tells whether the memo would show if the dialog did, so it works even
            // if the dialog itself isn't on the screen.
            shown << (dlg.ui->mMessage->isVisibleTo(&dlg) ? dlg.ui->mMessage->toPlainText()
                                                          : QStringLiteral("<no memo>"));
            return int(answers.takeFirst() ? QDialog::Accepted : QDialog::Rejected);
        });
        f.prompt.answer(platform::Button::No);
        f.w->tSjekkOmProgAktivt->start();
        tSjekkOmProgAktivtTimer(*f.w);

        QCOMPARE(shown, (QStringList{QStringLiteral("Fra: Ola Lager\n\nRing kunden"),
                                     QStringLiteral("Fra: Ola Lager\n\nBilen er klar")}));
        QCOMPARE(titles, QStringList(2, QStringLiteral("Bekreft melding?")));
        // Answering No to the reply still leaves the first one read.
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("Vil du svare på denne meldingen?")});
        // bsk_mottatt is what marks a message as read: set for the confirmed 11, still null for
        // the declined 12 and for 13, which wasn't shown.
        QVERIFY(!f.scalar("select bsk_mottatt from beskjeder where bsk_id = 11").isNull());
        QVERIFY(f.scalar("select bsk_mottatt from beskjeder where bsk_id = 12").isNull());
        QVERIFY(f.scalar("select bsk_mottatt from beskjeder where bsk_id = 13").isNull());
        QVERIFY(f.w->tSjekkOmProgAktivt->isActive());

        // The declined one comes again at the next check.
        shown.clear();
        // One answer is enough now, since 11 has been read and no longer comes up.
        answers = {false};
        tSjekkOmProgAktivtTimer(*f.w);
        QCOMPARE(shown, QStringList{QStringLiteral("Fra: Ola Lager\n\nBilen er klar")});
        QVERIFY(f.scalar("select bsk_mottatt from beskjeder where bsk_id = 12").isNull());
    }

    void replyGoesToTheSender()
    {
        Fixture f;
        Sesjon().LoginAnId = 701;
        f.sql("insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, "
              "bsk_melding) values (21, 703, 701, '2026-03-02 08:00', 'Hei')");
        f.prompt.onDialog(QStringLiteral("frmConfirmDialog"),
                          [](QDialog &) { return int(QDialog::Accepted); });
        f.prompt.answer(platform::Button::Yes);
        // Start values that no employee or message has, so a reply dialog that never opened fails
        // the checks below.
        int to = -1, from = -1, id = -1;
        f.prompt.onDialog(QStringLiteral("frmMeldinger"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmMeldinger &>(d);
            to = dlg.Mottaker();
            from = dlg.Avsender();
            id = dlg.BskId();
            dlg.ui->mMelding->setPlainText(QStringLiteral("Skal gjøre"));
            // Sending closes the dialog. The three values are read before that, so they show what
            // the reply was opened with: to Ola, from Kari and with an id already given.
            dlg.ui->btnSend->click();
            return dlg.result();
        });
        tSjekkOmProgAktivtTimer(*f.w);
        QCOMPARE(to, 703);
        QCOMPARE(from, 701);
        QVERIFY(id > 0);
        QVERIFY(!f.scalar("select bsk_mottatt from beskjeder where bsk_id = 21").isNull());
        // Looks the reply up by that id with sender and recipient swapped, and expects it unread,
        // so that it will come up for Ola in turn.
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select bsk_melding from beskjeder where bsk_id = :id "
                                             "and bsk_fra_an_id = 701 and bsk_til_an_id = 703 "
                                             "and bsk_mottatt is null"),
                              {{QStringLiteral("id"), id}})
                     .toString(),
                 QStringLiteral("Skal gjøre"));
    }

    void messagesWaitWhileLocked()
    {
        Fixture f;
        Driftsmodus().UlmaroStyrt = true;
        // Ola is signed in at first, and the one message is for Kari, so nothing is due before the
        // lock.
        Sesjon().LoginAnId = 703;
        f.sql("insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, "
              "bsk_melding) values (41, 703, 701, '2026-03-02 08:00', 'Hei')");
        int asked = 0;
        f.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &) {
            ++asked;
            return int(QDialog::Rejected);
        });
        // Calls the message check from inside the unlock dialog, as a timer firing while the
        // dialog is open would. The user is switched to Kari first, so only the lock can hold the
        // message back.
        f.prompt.onDialog(QStringLiteral("frmAnsattkode"), [&](QDialog &d) {
            // Kari's message is due, but the workstation is locked.
            Sesjon().LoginAnId = 701;
            tSjekkOmProgAktivtTimer(*f.w);
            static_cast<TfrmAnsattkode &>(d).ui->edAnsattkode->setText(QStringLiteral("1234"));
            return d.result();
        });
        LoggInnMedAnsattkode(*f.w, kUnlockPrompt);
        QCOMPARE(asked, 0);
        // The same check after the unlock does ask, so the zero above came from the lock and not
        // from a missing message.
        tSjekkOmProgAktivtTimer(*f.w);
        QCOMPARE(asked, 1);
    }

    void noEmployeeNoCheck()
    {
        // Nobody is signed in after init(), so the message waiting for Kari isn't shown, yet the
        // timer goes on and can pick it up once someone signs in.
        Fixture f;
        f.sql("insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, "
              "bsk_melding) values (31, 703, 701, '2026-03-02 08:00', 'Hei')");
        bool asked = false;
        f.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &) {
            asked = true;
            return int(QDialog::Accepted);
        });
        f.w->tSjekkOmProgAktivt->start();
        tSjekkOmProgAktivtTimer(*f.w);
        QVERIFY(!asked);
        QVERIFY(f.w->tSjekkOmProgAktivt->isActive());
    }

    void failingMessageQueryIsShownAndTheTimerRunsAgain()
    {
        Fixture f;
        Sesjon().LoginAnId = 701;
        // Makes the query itself fail. The error has to end up in one message box and not escape
        // from the handler, and the timer has to be running afterwards so that a passing fault
        // doesn't stop the messages for good.
        f.sql("drop table beskjeder cascade");
        f.w->tSjekkOmProgAktivt->start();
        tSjekkOmProgAktivtTimer(*f.w);
        QCOMPARE(f.prompt.shown().size(), 1);
        QVERIFY2(f.prompt.texts().first().contains(QStringLiteral("beskjeder")),
                 qPrintable(f.prompt.texts().first()));
        QVERIFY(f.w->tSjekkOmProgAktivt->isActive());
    }

    void sendRefusals_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Each refusal leaves out one thing and fills in the rest, so the error text tells which
        // check answered. No employee has id 0, so 0 stands for nobody chosen.
        QTest::newRow("no sender") << 0 << 703 << "Hei"
                                   << "Du må angi en avsender før du kan sende en melding!";
        QTest::newRow("no recipient") << 701 << 0 << "Hei"
                                      << "Du må angi en mottaker før du kan sende en melding!";
        QTest::newRow("empty text") << 701 << 703 << ""
                                    << "Du kan ikke sende en tom melding!";
        // The quote and the double dashes mean something in SQL. The text has to be stored exactly
        // as typed, and the empty error column marks the row as one that succeeds.
        QTest::newRow("stored") << 701 << 703 << "O'Brien -- 1--"
                                << "";
    }
    void sendRefusals()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, error);
        Fixture f;
        // Made after the fixture, since the lists of senders and recipients are filled from its
        // employees.
        TfrmMeldinger dlg;
        // Per has left: not a recipient, but a possible sender.
        QCOMPARE(dlg.ui->cbTil->findData(702), -1);
        QVERIFY(dlg.ui->cbFra->findData(702) >= 0);
        dlg.ui->cbFra->setCurrentIndex(dlg.ui->cbFra->findData(from));
        dlg.SetMottaker(to);
        dlg.ui->mMelding->setPlainText(text);
        dlg.ui->btnSend->click();
        // Counts the row that has both the dialog's id and the text as typed, so a text changed on
        // its way to the database counts as not stored.
        const int stored =
            f.dm->dbMain
                ->scalar(QStringLiteral("select count(*) from beskjeder where "
                                        "bsk_id = :id and bsk_melding = :t"),
                         {{QStringLiteral("id"), dlg.BskId()}, {QStringLiteral("t"), text}})
                .toInt();
        if (error.isEmpty()) {
            QVERIFY(f.prompt.shown().isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(stored, 1);
        } else {
            QCOMPARE(f.prompt.texts(), QStringList{error});
            // Still 0, so a refusal hasn't closed the dialog with Accepted and the message can be
            // corrected and sent again.
            QCOMPARE(dlg.result(), 0);
            QCOMPARE(stored, 0);
            // What was typed stays.
            QCOMPARE(dlg.ui->mMelding->toPlainText(), text);
        }
    }
};

QTEST_MAIN(tst_MainTimers)
#include "tst_maintimers.moc"
