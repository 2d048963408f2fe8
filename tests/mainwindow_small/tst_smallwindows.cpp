/*
 * Exercises public holidays, the on-screen keyboard, the day overview, the picture viewer, the car
 * model window and the about box through Qt Test. A case with a _data function runs once for each
 * row added there. Cases that need stored data open a database, fill it with SQL and compare the
 * result with what went in. The modules have to be open before a window reads from them, and a
 * global module pointer has to stay valid while the window lives. The shop's clock is shared state
 * and is put back after each case.
 */
#include "articles/VareDatamodule.h"
#include "shared/Helligdager.h"
#include "mainwindow/fraTastaturFull.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmBilmodell.h"
#include "mainwindow/frmOversikt.h"
#include "shared/frmVisBilde.h"
#include "orders/OrdreDataModule.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_fraTastaturFull.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <thread>

namespace {

// Base data for the cases that open the order modules. The settings row is inserted only when the
// table is empty, so the update after it has a row to work on either way. Customer 100 doubles as
// the department: the settings, avdeling and both orders refer to it. The day overview hangs its
// appointments on employee 301 and orders 7001 and 7002, and its purchase orders on suppliers 10
// and 11, so these ids can't be changed here alone.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_navn = 'Testverkstedet AS', in_mvasats = 25, in_av_ku_id = 100;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (500, 'Ola Nordmann'),
  (501, 'Kari Hansen');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ordre (or_id, or_status, or_fra_av_ku_id, or_dato, or_ku_id, or_bilregnr) values
  (7001, 1, 100, '2026-06-01', 500, 'EK12345'), (7002, 1, 100, '2026-06-01', 501, 'DR55555');
insert into ansatt (an_id, an_navn, an_sluttet) values (301, 'Per Dekk', 0)
  on conflict do nothing;
insert into leverandor (le_id, le_navn) values (10, 'Bildeler Engros AS'), (11, 'Dekkgrossisten AS');
)";

// The letters of the keys in the order of the rows, read off the buttons.
QString letterRows(TfraTastaturFull &k)
{
    QString rows;
    // Tags 10 to 38 are the 29 letter keys. A slash goes in before tags 21 and 32, which gives
    // rows of 11, 11 and 7 letters. The button is used without a null check, so an sBtnKey must
    // exist for each tag in the range.
    for (int tag = 10; tag <= 38; ++tag) {
        if (tag == 21 || tag == 32)
            rows += QLatin1Char('/');
        rows += k.findChild<QToolButton *>(QStringLiteral("sBtnKey%1").arg(tag))->text();
    }
    return rows;
}

// Finds a button by its object name. A misspelt name gives a null pointer, which the callers
// dereference at once, so a renamed button shows up as a crash rather than a failed comparison.
QToolButton *key(TfraTastaturFull &k, const char *name)
{
    return k.findChild<QToolButton *>(QString::fromLatin1(name));
}

// The texts carry no offset, so the result is in local time. A text that doesn't parse gives an
// invalid QDateTime, not an error.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

} // namespace

class tst_SmallWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Qt Test runs this after each data row as well, also when a comparison has failed and left
    // the case early, so a fixed time set by one case can't leak into the next.
    void cleanup() { platform::ShopClock::setInstantSource({}); }

    // ---- public holidays

    void easter_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("sunday");
        QTest::newRow("2026") << 2026 << QDate(2026, 4, 5);
        QTest::newRow("2027") << 2027 << QDate(2027, 3, 28);
        QTest::newRow("2028") << 2028 << QDate(2028, 4, 16);
        QTest::newRow("2025") << 2025 << QDate(2025, 4, 20);
        QTest::newRow("2024") << 2024 << QDate(2024, 3, 31);
        QTest::newRow("2000") << 2000 << QDate(2000, 4, 23);
        // In Gauss's Easter formula 1981 and 1954 are the years that need an exception: the plain
        // sum gives 26 and 25 April, a week late, so 19 and 18 April are expected.
        QTest::newRow("1981: 19 April becomes 18 April") << 1981 << QDate(1981, 4, 19);
        QTest::newRow("1954: 18 April becomes 17 April") << 1954 << QDate(1954, 4, 18);
    }
    void easter()
    {
        QFETCH(int, year);
        QFETCH(QDate, sunday);
        QCOMPARE(Helligdager::Easter(year), sunday);
    }

    void holidays_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("holiday");
        // Easter 2026 is 5 April, from which the movable rows follow: Ascension Day is 39 days
        // later, 14 May, Whit Monday 50 days later, 25 May, and Maundy Thursday three days before,
        // 2 April.
        QTest::newRow("Ascension Day 2026") << at("2026-05-14T00:00:00") << true;
        QTest::newRow("Whit Monday 2026") << at("2026-05-25T00:00:00") << true;
        QTest::newRow("13 May 2026") << at("2026-05-13T00:00:00") << false;
        QTest::newRow("Maundy Thursday") << at("2026-04-02T00:00:00") << true;
        QTest::newRow("Easter Saturday") << at("2026-04-04T00:00:00") << false;
        QTest::newRow("24 December") << at("2026-12-24T00:00:00") << true;
        QTest::newRow("31 December") << at("2026-12-31T00:00:00") << true;
        QTest::newRow("17 May") << at("2027-05-17T00:00:00") << true;
        // The time of day matters for some holidays. 1 May, a fixed date, matches at noon too,
        // while Good Friday, which is reckoned from Easter, matches at midnight but not at 12:00.
        QTest::newRow("1 May at 12:00") << at("2026-05-01T12:00:00") << true;
        QTest::newRow("Good Friday at 12:00") << at("2026-04-03T12:00:00") << false;
        QTest::newRow("Good Friday") << at("2026-04-03T00:00:00") << true;
    }
    void holidays()
    {
        QFETCH(QDateTime, when);
        QFETCH(bool, holiday);
        QCOMPARE(Helligdager::MatchesToday(when), holiday);
    }

    void holidaysBlockedOnceForResources()
    {
        testsupport::TestDatabase db;
        platform::Connection &c = db.connection();
        // Each employee tests one condition: 401 is an active resource and gets the days, 402 is a
        // resource who has left, and 403 is active but no resource.
        c.execScript(QStringLiteral(
            "insert into ansatt (an_id, an_navn, an_sluttet, an_dekkhotell_ressurs) values "
            "(401, 'Ressurs', 0, 1), (402, 'Sluttet', 1, 1), (403, 'Ikke ressurs', 0, 0)"));
        const QDate from(2026, 12, 17);
        const int expected = int(Helligdager::HelligdagerFra(from).size());
        // 24, 25, 26 and 31 December, 1 January, the seven Easter-based days and 1 May;
        // Whit Monday 2027 falls on 17 May.
        QCOMPARE(expected, 13);
        // Run twice on purpose: the second run has to find the rows of the first and add nothing,
        // so 401 ends with 13 rows and not 26.
        Helligdager::LeggInnHelligdagerForDekkhotell(c, from);
        Helligdager::LeggInnHelligdagerForDekkhotell(c, from);
        auto count = [&](int an) {
            return c.scalar(QStringLiteral("select count(*) from avvikendearbeidstid "
                                           "where aat_an_id = :a"),
                            {{QStringLiteral("a"), an}})
                .toInt();
        };
        QCOMPARE(count(401), expected);
        QCOMPARE(count(402), 0);
        QCOMPARE(count(403), 0);
        // Closed all day: from and to are the day itself.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from avvikendearbeidstid where "
                                         "aat_an_id = 401 and aat_tid_fra = '2026-12-24' and "
                                         "aat_tid_til = '2026-12-24'"))
                     .toInt(),
                 1);
        // A later start adds the holidays that came into reach, and only those.
        Helligdager::LeggInnHelligdagerForDekkhotell(c, from.addDays(30));
        // The second start is 16 January 2027, so its list overlaps the first in spring and lacks
        // the December days, whose rows are still in the table. The set counts a date found in
        // both lists once, which is how many rows 401 should have.
        QSet<QDate> both;
        for (const QDate &d : Helligdager::HelligdagerFra(from) + Helligdager::HelligdagerFra(from.addDays(30)))
            both.insert(d);
        QCOMPARE(count(401), int(both.size()));
    }

    // A second workstation starting while the first one's rows are not yet committed
    // waits for them and then adds nothing.
    void holidaysFromTwoWorkstationsAtOnce()
    {
        testsupport::TestDatabase db;
        platform::Connection &c = db.connection();
        c.execScript(QStringLiteral("insert into ansatt (an_id, an_navn, an_sluttet, "
                                    "an_dekkhotell_ressurs) values (401, 'Ressurs', 0, 1)"));
        const QDate from(2026, 12, 17);
        // From here the rows written through c stay uncommitted until commit() below, which is the
        // state the second workstation has to meet.
        platform::Transaction first(c);
        Helligdager::LeggInnHelligdagerForDekkhotell(c, from);
        // Written by the thread and read after join(), so the two threads don't touch it at the
        // same time.
        QString error;
        // The second workstation has a connection of its own, opened inside the thread with the
        // same parameters. The error is caught here because an exception that leaves a std::thread
        // ends the whole program.
        std::thread second([&] {
            try {
                platform::Connection other(QStringLiteral("second-workstation"));
                other.setParameters(db.parameters());
                other.open();
                Helligdager::LeggInnHelligdagerForDekkhotell(other, from);
                other.close();
            } catch (const platform::Error &e) {
                error = e.message();
            }
        });
        // Give the second start time to reach the lock before the first commits.
        QTest::qWait(300);
        // The commit has to come before the join: the second thread waits for the first one's
        // transaction, so joining first would leave both waiting for each other.
        first.commit();
        second.join();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Counted without an employee filter, as 401 is the one resource in the table. Rows added
        // by both workstations would give twice the number.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from avvikendearbeidstid")).toInt(),
                 int(Helligdager::HelligdagerFra(from).size()));
    }

    // ---- the on-screen keyboard

    void keyboardLayouts()
    {
        TfraTastaturFull k;
        QCOMPARE(k.size(), QSize(605, 253));
        k.Initialize();
        // QWERTY is the layout that Initialize() leaves; no layout has been chosen yet.
        QCOMPARE(k.KeyboardLayout(), TKeyboardLayout::CharQWERTY);
        QCOMPARE(letterRows(k), QStringLiteral("QWERTYUIOPÅ/ASDFGHJKLØÆ/ZXCVBNM"));
        k.SetKeyboardLayout(TKeyboardLayout::CharABC);
        QCOMPARE(letterRows(k), QStringLiteral("ABCDEFGHIJK/LMNOPQRSTUV/WXYZÆØÅ"));
        QCOMPARE(key(k, "sBtnSpace")->text(), QStringLiteral("MELLOMROM"));
        QCOMPARE(key(k, "sBtnBackSpace")->width(), 105);
        QCOMPARE(key(k, "sBtnEnter")->size(), QSize(57, 89));
        QCOMPARE(key(k, "sBtnSpace")->size(), QSize(233, 33));
        QCOMPARE(key(k, "sBtnKey0")->font().pixelSize(), 19);
        // The last item with a tag wins: the space bar's tag also carries "_" and ".".
        QCOMPARE(k.KeyCollection().GetCharByteByTag(TKeyboardLayout::CharABC, 40), int(' '));
        QCOMPARE(k.KeyCollection().GetCharByteByTag(TKeyboardLayout::CharABC, 39), int('-'));
        // In the alphabetical layout A has tag 10 and Z tag 35, so Æ, Ø and Å get 36, 37 and 38.
        // Tag 37 is therefore Ø, 0xD8 in Latin-1.
        QCOMPARE(k.KeyCollection().GetCharByteByTag(TKeyboardLayout::CharABC, 37), 0xD8);
        // A tag that no key has gives -1, which can't be mistaken for a character code.
        QCOMPARE(k.KeyCollection().GetCharByteByTag(TKeyboardLayout::CharQWERTY, 99), -1);
    }

    void keyboardTypesInBothLayouts_data()
    {
        QTest::addColumn<bool>("qwerty");
        QTest::newRow("QWERTY") << true;
        QTest::newRow("alphabetical") << false;
    }
    void keyboardTypesInBothLayouts()
    {
        QFETCH(bool, qwerty);
        // The field and the keyboard share one window because focus moves between widgets of the
        // active window; hasFocus() at the end would be false in a window that isn't active.
        QWidget host;
        auto *edit = new QLineEdit(&host);
        auto *k = new TfraTastaturFull(&host);
        k->move(0, 40);
        k->Initialize();
        if (!qwerty)
            k->SetKeyboardLayout(TKeyboardLayout::CharABC);
        k->SetEditControl(edit);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Focus is taken away from the field first, so that finding it there afterwards shows that
        // the keys gave it back.
        k->setFocus();
        // The number in the object name isn't the character typed: sBtnKey0 types 1, sBtnKey9
        // types 0 and sBtnKey10 is the first letter, Q or A. The clicks in this order give "1
        // .-0Q" or "1 .-0A".
        for (const char *n : {"sBtnKey0", "sBtnSpace", "btnDot", "btnDash", "sBtnKey9", "sBtnKey10"})
            key(*k, n)->click();
        QCOMPARE(edit->text(), QStringLiteral("1 .-0") + (qwerty ? QStringLiteral("Q")
                                                                   : QStringLiteral("A")));
        // The buttons take no focus; the field has it back after each key.
        QVERIFY(edit->hasFocus());
    }

    void keyboardNumericOnly()
    {
        TfraTastaturFull k;
        k.Initialize();
        k.SetNumericOnly(true);
        // Goes through the buttons by their tag property instead of a list of names, so a button
        // added later is checked as well. btnDash is matched by name, since it has to be off along
        // with the letters.
        for (QToolButton *b : k.findChildren<QToolButton *>()) {
            const int tag = b->property("tag").toInt();
            const bool letter = tag >= 10 && tag <= 38;
            QCOMPARE(b->isEnabled(), !(letter || b->objectName() == QLatin1String("btnDash")));
        }
        for (const char *n : {"btnDot", "sBtnSpace", "sBtnEnter", "sBtnClear", "sBtnBackSpace"})
            QVERIFY(key(k, n)->isEnabled());
        k.SetNumericOnly(false);
        QVERIFY(key(k, "sBtnKey10")->isEnabled());
    }

    void keyboardSelectionAndBackspace_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("selStart"); // -1: no selection; the cursor at selLength
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        // The text is ABCDEF in each row. Start 2 and length 2 select CD, which the key replaces
        // with 1, and the cursor then stands at the end of the text, 5, not just after the typed
        // character.
        QTest::newRow("key over a selection") << "sBtnKey0" << 2 << 2 << "AB1EF" << 5;
        // With CD selected it is B, the character before the selection, that goes, and the cursor
        // ends at 3.
        QTest::newRow("BkSp with a selection") << "sBtnBackSpace" << 2 << 2 << "ACDEF" << 3;
        // The cursor at 3 stands after C, so C goes and the cursor moves to 2. At position 0 there
        // is nothing before it, and the text stays as it was.
        QTest::newRow("BkSp at the cursor") << "sBtnBackSpace" << -1 << 3 << "ABDEF" << 2;
        QTest::newRow("BkSp at the start") << "sBtnBackSpace" << -1 << 0 << "ABCDEF" << 0;
        QTest::newRow("Clear") << "sBtnClear" << -1 << 3 << "" << 0;
    }
    void keyboardSelectionAndBackspace()
    {
        QFETCH(QString, button);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QLineEdit edit;
        edit.setText(QStringLiteral("ABCDEF"));
        if (selStart >= 0)
            edit.setSelection(selStart, selLength);
        else
            edit.setCursorPosition(selLength);
        TfraTastaturFull k;
        k.Initialize();
        k.SetEditControl(&edit);
        k.findChild<QToolButton *>(button)->click();
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.cursorPosition(), cursor);
    }

    void keyboardEnterAndMemoBackspace()
    {
        QLineEdit edit;
        // The spy is connected before the click, as it counts only what is emitted while it
        // exists. Enter has to raise the field's own signal, so code listening to returnPressed
        // works with the on-screen key too.
        QSignalSpy returned(&edit, &QLineEdit::returnPressed);
        TfraTastaturFull k;
        k.Initialize();
        k.SetEditControl(&edit);
        key(k, "sBtnEnter")->click();
        QCOMPARE(returned.count(), 1);

        QPlainTextEdit memo;
        memo.setPlainText(QStringLiteral("ABC"));
        // setPlainText() leaves the cursor at the start, where the key would give "1ABC".
        memo.moveCursor(QTextCursor::End);
        // The same keyboard is handed a new target, so the switch from a line edit to a memo is
        // covered too.
        k.SetEditControl(&memo);
        key(k, "sBtnKey0")->click();
        QCOMPARE(memo.toPlainText(), QStringLiteral("ABC1"));
        key(k, "sBtnBackSpace")->click();
        // The backspace is a posted key stroke: it lands when events are handled.
        QCOMPARE(memo.toPlainText(), QStringLiteral("ABC1"));
        // Runs the event loop until the posted key stroke has been delivered, or fails when the
        // wait runs out.
        QTRY_COMPARE(memo.toPlainText(), QStringLiteral("ABC"));
    }

    void keyboardErrors()
    {
        TfraTastaturFull k;
        try {
            // Choosing a layout before Initialize() throws. QFAIL returns from the case, so it is
            // reached only if nothing was thrown.
            k.SetKeyboardLayout(TKeyboardLayout::CharABC);
            QFAIL("no error before Initialize");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Du kan ikke endre tastaturtype før tastaturet er initialisert"));
        }
        k.Initialize();
        // The scripted prompt stands in for message boxes and has to exist before the click. A key
        // without a target reports its error there and not as an exception the caller could catch.
        testsupport::ScriptedPrompt prompt;
        key(k, "sBtnKey10")->click();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Du må tilordne EditControl en verdi")});
    }

    // ---- the day overview

    void dayOverview_data()
    {
        QTest::addColumn<QString>("clock");
        // Three times on the same date: the first minute, noon and the last minute have to give
        // the same lists, so the time of day may not move the limits.
        QTest::newRow("00:00") << "2026-06-10T00:00:00";
        QTest::newRow("12:00") << "2026-06-10T12:00:00";
        QTest::newRow("23:59") << "2026-06-10T23:59:00";
    }
    void dayOverview()
    {
        QFETCH(QString, clock);
        testsupport::OrdreTestModuler m;
        m.open(QString::fromUtf8(kShop));
        // The rows lie on the edges of 10 June. The start time decides for appointments: number 1
        // starts 0.1 seconds before the day and is left out although it ends within it, 2 starts
        // at 00:00 and counts, 3 starts in the last second and counts, and 4 starts at the next
        // midnight and doesn't. Purchase orders go by expected arrival in the same way: 21, 22 and
        // 23 are in and 24 is out.
        m.dm->dbMain->execScript(QStringLiteral(
            "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
            "(1, 301, 7001, '2026-06-09 23:59:59.9', '2026-06-10 01:00'),"
            "(2, 301, 7002, '2026-06-10 00:00', '2026-06-10 08:30'),"
            "(3, 301, 7001, '2026-06-10 23:59:59.5', '2026-06-10 23:59:59.9'),"
            "(4, 301, 7002, '2026-06-11 00:00', '2026-06-11 02:00');"
            "insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_forventetinndato) "
            "values (21, 100, 10, '2026-06-01', '2026-06-10 09:00'),"
            "(22, 100, 10, '2026-06-02', '2026-06-10 23:59:59.5'),"
            "(23, 100, 11, '2026-06-02', '2026-06-10 10:00'),"
            "(24, 100, 11, '2026-06-02', '2026-06-11 00:00');"
            "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn, bl_bestilt, bl_levert) "
            "values (1, 21, 'OLJE', 'MOTOROLJE', 12, 0), (2, 22, 'FILTER', 'OLJEFILTER', 4, 1),"
            "(3, 23, 'DEKK', 'VINTERDEKK', 8, 0), (4, 24, 'FEIL', 'I MORGEN', 1, 0)"));
        const QDateTime wall = QDateTime::fromString(clock, Qt::ISODate);
        // The row's text is read as wall time in the shop's zone and turned into UTC, as the
        // clock's source hands out instants. The comparison below checks that the way back gives
        // the same wall time.
        const QDateTime instant =
            QDateTime(wall.date(), wall.time(), platform::ShopClock::zone()).toUTC();
        platform::ShopClock::setInstantSource([instant] { return instant; });
        QCOMPARE(platform::ShopClock::now().toString(Qt::ISODate), wall.toString(Qt::ISODate));

        // Fills the global frmOversikt, which the checks below go through; QVERIFY stops the case
        // if no window was made.
        actiOversiktExecute();
        QVERIFY(frmOversikt);
        QStringList orders;
        // Joins the order number in column 0 and the time in column 1. The time is cut to minutes,
        // not rounded: 23:59:59.5 shows as 23:59.
        for (int r = 0; r < frmOversikt->dbgAvtale->model()->rowCount(); ++r)
            orders << frmOversikt->dbgAvtale->model()->index(r, 0).data().toString() + QLatin1Char(' ') +
                          frmOversikt->dbgAvtale->model()->index(r, 1).data().toString();
        QCOMPARE(orders, (QStringList{QStringLiteral("7002 00:00"), QStringLiteral("7001 23:59")}));
        QCOMPARE(frmOversikt->dbgAvtale->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Bilregnr."));

        // Grouped by supplier, then purchase order, both descending.
        auto *tree = frmOversikt->dbgBestilling->model();
        QCOMPARE(tree->rowCount(), 2);
        QCOMPARE(tree->index(0, 0).data().toString(), QStringLiteral("Leverandør: Dekkgrossisten AS"));
        const QModelIndex engros = tree->index(1, 0);
        QCOMPARE(tree->rowCount(engros), 2);
        QCOMPARE(tree->index(0, 0, engros).data().toString(), QStringLiteral("Bestillingsnr: 22"));
        QCOMPARE(tree->index(1, 0, engros).data().toString(), QStringLiteral("Bestillingsnr: 21"));
        QVERIFY(frmOversikt->dbgBestilling->isExpanded(engros));
        // The tree has three levels: supplier, purchase order and line. Line names are in column
        // 1, so the first line of order 22 reads OLJEFILTER.
        QCOMPARE(tree->index(0, 1, tree->index(0, 0, engros)).data().toString(),
                 QStringLiteral("OLJEFILTER"));
        // Selects a line, not the purchase order itself: the first line under order 21.
        // ValgtBestilling() has to find the order that the line belongs to.
        frmOversikt->dbgBestilling->setCurrentIndex(tree->index(0, 0, tree->index(1, 0, engros)));
        QCOMPARE(frmOversikt->ValgtBestilling(), 21);

        QVERIFY(frmOversikt->actiTilOrdre->isEnabled());
        // Nothing can open the purchase-order window here, so its jump stays off.
        QVERIFY(!frmOversikt->actiTilBestilling->isEnabled());
        // Row 1 is the 23:59 appointment of order 7001, so the jump has to move tblOrdre to that
        // order.
        frmOversikt->dbgAvtale->selectRow(1);
        frmOversikt->actiTilOrdre->trigger();
        QCOMPARE(m.om->tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger(), 7001);
        // Deleted while m still holds the open database that the window reads from.
        delete frmOversikt;
    }

    void dayOverviewWithNothingToday()
    {
        testsupport::OrdreTestModuler m;
        m.openMain(QString::fromUtf8(kShop));
        TfrmOversikt w;
        // kShop has no appointments or purchase orders, so the lists are empty whatever today's
        // date is, and with nothing to jump from both actions are off.
        w.OppdaterLister();
        QVERIFY(w.qryAvtale->isEmpty());
        QVERIFY(!w.actiTilOrdre->isEnabled());
        QVERIFY(!w.actiTilBestilling->isEnabled());
    }

    void dayBounds()
    {
        // Summer time starts in Norway on 29 March 2026, so that day has 23 hours. Both limits are
        // midnights by the calendar; adding 24 hours to the first would give 01:00 on the 30th.
        const auto [fra, til] = TfrmOversikt::Dagen(QDate(2026, 3, 29));
        QCOMPARE(fra, QDateTime(QDate(2026, 3, 29), QTime(0, 0)));
        QCOMPARE(til, QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
    }

    // ---- the picture viewer

    void pictureRotatesWithAllItsPixels()
    {
        QTemporaryDir dir;
        // Width and height differ, so a rotation shows in the size, and red follows x while green
        // follows y, so no two of the six pixels are alike. PNG is lossless, which lets the pixels
        // be compared after loading.
        QImage img(3, 2, QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                img.setPixel(x, y, qRgb(40 * x, 100 * y, 7));
        const QString file = dir.filePath(QStringLiteral("bil.png"));
        QVERIFY(img.save(file));
        TfrmVisBilde v;
        QVERIFY(v.Load(file));
        QCOMPARE(v.windowTitle(), QStringLiteral("Bilde: ") + file);
        v.Roter();
        QCOMPARE(v.Bilde().size(), QSize(2, 3));
        // A quarter to the left: the top right pixel comes to the top left.
        QCOMPARE(v.Bilde().pixel(0, 0), img.pixel(2, 0));
        QVERIFY(v.BildePng().startsWith("\x89PNG"));
        // Three more quarters make a full turn, so the picture has to equal the original. It is
        // converted to the original's format first, so that size and pixels decide the comparison.
        v.Roter();
        v.Roter();
        v.Roter();
        QCOMPARE(v.Bilde().convertToFormat(QImage::Format_RGB32), img);
    }

    void missingPictureShowsNothing()
    {
        TfrmVisBilde v;
        QVERIFY(!v.Load(QStringLiteral("/finnes/ikke.jpg")));
        v.Execute(QStringLiteral("/finnes/ikke.jpg")); // returns without showing
        QVERIFY(!v.isVisible());
        QVERIFY(v.imgMain->pixmap().isNull());
    }

    // ---- car makes and models, the about box

    void carModelsOfTheChosenMake()
    {
        testsupport::OrdreTestModuler m;
        m.openMain(QString::fromUtf8(kShop));
        m.dm->dbMain->execScript(QStringLiteral(
            "insert into bilmerke (bm_id, bm_navn) values (1, 'VOLVO'), (2, 'AUDI');"
            "insert into bilmodell (bd_id, bd_bm_id, bd_navn, bd_periode) values "
            "(11, 1, 'V70', '2000-2007'), (12, 1, 'XC90', '2002-'), (21, 2, 'A4', '2001-2008')"));
        TVareDatamodule vm;
        // The window finds its tables through this global, so it is set before the window is made.
        // The inner block destroys the window before the pointer is cleared and vm goes away.
        VareDatamodule = &vm;
        {
            TfrmBilmodell w;
            w.show();
            QVERIFY(vm.tblBilmerke->isActive());
            // Makes in name order: AUDI first.
            QCOMPARE(w.grdBilmerke->model()->index(0, 0).data().toString(), QStringLiteral("AUDI"));
            // AUDI is the current make when the window opens, so A4 is the one model listed.
            QCOMPARE(w.grdBilmodell->model()->rowCount(), 1);
            QCOMPARE(w.grdBilmodell->model()->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral("Modell navn"));
            // Row 1 is VOLVO, as the makes are sorted by name and not by id. Moving the current
            // row has to refill the model grid with V70 and XC90.
            w.grdBilmerke->setCurrentIndex(w.grdBilmerke->model()->index(1, 0));
            QStringList models;
            for (int r = 0; r < w.grdBilmodell->model()->rowCount(); ++r)
                models << w.grdBilmodell->model()->index(r, 0).data().toString();
            // Sorted here so that the check doesn't depend on the order in the grid.
            models.sort();
            QCOMPARE(models, (QStringList{QStringLiteral("V70"), QStringLiteral("XC90")}));
            QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edBM_NAVN"))->text(),
                     QStringLiteral("VOLVO"));
            // A model typed in belongs to the chosen make.
            vm.tblBilmodell->append();
            // Only the name is filled in. That bd_bm_id is stored as 1 comes from the link to the
            // chosen make, VOLVO, and the grid grows from two models to three.
            vm.tblBilmodell->fieldByName(QStringLiteral("BD_NAVN")).setValue(QStringLiteral("S60"));
            vm.tblBilmodell->post();
            QCOMPARE(m.dm->dbMain->scalar(QStringLiteral("select bd_bm_id from bilmodell "
                                                         "where bd_navn = 'S60'"))
                         .toInt(),
                     1);
            QCOMPARE(w.grdBilmodell->model()->rowCount(), 3);
        }
        VareDatamodule = nullptr;
    }

    void aboutBoxClosesOnAClick()
    {
        TfrmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Om Molvex"));
        QVERIFY(!about.VersjonLabel->text().isEmpty());
        QVERIFY(!about.imgSplash->pixmap().isNull());
        about.show();
        // A text edit receives mouse clicks on its viewport, so the click is sent there. It has to
        // close the box from within the licence text too, with Accepted as the result.
        QTest::mouseClick(about.memLovtekst->viewport(), Qt::LeftButton);
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
    }
};

// Supplies main() with a Qt application and runs the private slots. The moc file is included after
// it because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(tst_SmallWindows)
#include "tst_smallwindows.moc"
