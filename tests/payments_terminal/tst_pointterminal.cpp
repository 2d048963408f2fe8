/*
 * Runs the Point terminal driver and the payment dialog against a simulated library that is copied
 * into the installation folder under the name the driver loads. A case scripts the simulator with
 * key=value lines, lets the driver or the dialog carry out a transaction, and then compares three
 * records: the calls the simulator logged, the texts shown to the clerk and the rows stored on the
 * order. The simulator must exist before the driver opens, and where a closing call is expected
 * the driver must be gone before the log is read. Operating mode, folder paths and the status
 * window's position are global, so the set-up code gives them known values before a case relies on
 * them.
 */
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/InnstillKommandoer.h"
#include "orders/OrdreDataModule.h"
#include "ordrebetalingfixture.h"
#include "payments/frmOrdrebetaling.h"
#include "payments/terminal/FlexBibliotek.h"
#include "payments/terminal/OrdrebetalingTerminal.h"
#include "payments/terminal/PointBankTerminal.h"
#include "payments/terminal/frmBankterminalTransaction.h"
#include "payments/terminal/frmManualCardData.h"
#include "platform/inifile.h"
#include "platform/installation.h"
#include "platform/pause.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmBankterminalTransaction.h"
#include "ui_frmManualCardData.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <functional>

using namespace platform;

namespace {

// Expected texts with Norwegian letters go through here, so that their bytes are read as UTF-8
// whatever the platform's local encoding is.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Writes the bytes as given, without translating line ends, and closes the file on return so that
// a reader opened next sees all of it. A failed open marks the test as failed but leaves only this
// helper; the calling case runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A copy of a simulator under the name the program loads, and the test's own handle on
// it, which scripts it and reads what it was asked (and keeps its state while the driver
// loads and unloads it).
class Simulator
{
public:
    // Prepares the library in a fixed order: clear the place, copy, load, find the two control
    // functions, reset the script. Any failure to copy or load stops the whole run, since no case
    // can say anything without the simulator.
    Simulator(const QString &folder, bool overIp, const char *source = MOLVEX_FLEXSIM)
        : path(QDir(folder).filePath(TFlexBibliotek::Filnavn(overIp)))
    {
        // QFile::copy does not overwrite, so a copy left by an earlier case has to go first; the
        // cases share one installation folder.
        QFile::remove(path);
        if (!QFile::copy(QString::fromUtf8(source), path))
            qFatal("cannot copy the simulator");
        // A handle of the test's own (not QLibrary's, which the driver's shares and
        // unloads) keeps the simulator and its record in memory between the driver's
        // loads.
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
        if (!handle)
            qFatal("%s", dlerror());
        // These two functions belong to the simulator and not to the terminal's own interface. Any
        // library given as source must export them, the incomplete one included, because the
        // constructor calls through m_script straight away.
        m_script = reinterpret_cast<void (*)(const char *)>(dlsym(handle, "flexsim_script"));
        m_calls = reinterpret_cast<const char *(*)()>(dlsym(handle, "flexsim_calls"));
        script(QString());
    }
    // Gives up only the test's own reference. A case that keeps a driver alive to its end declares
    // the simulator first, so that the driver is destroyed before it.
    ~Simulator() { dlclose(handle); }
    void script(const QString &s) { m_script(s.toUtf8().constData()); }
    QStringList calls() const
    {
        // The log holds one call per line. Skipping empty parts makes an empty log an empty list
        // instead of a list with one empty string.
        return QString::fromUtf8(m_calls()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The calls after the driver's set-up (callbacks and the first open).
    QStringList transactions() const
    {
        // Only the leading set-up is cut away, so a later reopening stays visible. Four callbacks,
        // an open, a purchase, a close and a second open come out as purchase, close, open.
        QStringList out = calls();
        while (!out.isEmpty() && out.first().startsWith(QLatin1String("flxInitCallback")))
            out.removeFirst();
        // The prefix matches both flxOpenRS232() and flxOpen(address, port), and at most one such
        // call is removed.
        if (!out.isEmpty() && out.first().startsWith(QLatin1String("flxOpen")))
            out.removeFirst();
        return out;
    }
    // Public because a case that needs the installation folder without a library deletes the file
    // itself.
    QString path;
    void *handle = nullptr;

private:
    // Both pointers lead into the loaded library and are valid only as long as handle is open.
    void (*m_script)(const char *) = nullptr;
    const char *(*m_calls)() = nullptr;
};

// Card issuer 4 has a payment form of its own.
const char *issuerRows = R"(
insert into betalingsform (bf_id, bf_navn) values (6, 'Visa kort') on conflict (bf_id) do nothing;
insert into kortutsteder (ko_id, ko_navn, ko_bf_id) values (4, 'Visa', 6)
  on conflict (ko_id) do update set ko_bf_id = 6;
)";

// The Point terminal on the serial line, its library in the installation folder.
class PointMiljo : public TOrdrebetalingMiljo
{
public:
    // The terminal is on; no Vipps, not centrally managed, no folders until a case sets them.
    PointMiljo()
    {
        // These settings are global, so each new environment puts them back to the same start. The
        // paths are cleared here too, which means that a case must set its folders after
        // constructing this object, or they are lost.
        Driftsmodus().bBankterminalActive = true;
        Driftsmodus().bVippsActive = false;
        Driftsmodus().UlmaroStyrt = false;
        Installasjon().DokPath.clear();
        Installasjon().ProgramPath.clear();
    }
    // A case changes this before running the dialog to reach another terminal family;
    // otherFamilies sets 3.
    int type = 1;
    int Bankterminaltype() const override { return type; }
    TOrdrebetalingInnstillinger Innstillinger() const override { return {}; }
    // Built afresh at each call, so it picks up the folders as they are when the dialog asks and
    // not as they were when the environment was made.
    TPointTilkobling PointTilkobling() const override
    {
        TPointTilkobling t;
        t.bibliotek = TFlexBibliotek::Bibliotekssti(false, platform::installationFolder());
        t.dokPath = Installasjon().DokPath;
        return t;
    }
};

// The connection for cases that build the driver directly, without a dialog. The folder must be
// the one given to Simulator, since both derive the file name from Filnavn(false) and the driver
// has to find exactly that copy.
TPointTilkobling serial(const QString &folder, const QString &dok = QString())
{
    TPointTilkobling t;
    t.bibliotek = QDir(folder).filePath(TFlexBibliotek::Filnavn(false));
    t.dokPath = dok;
    return t;
}

// The expected call for 600 kroner by card on an order of 451.25. Amounts are in hundredths: 60000
// is charged, 45125 is the purchase, and the difference of 14875 is the 148.75 handed back in
// cash.
const QString splitCall =
    QStringLiteral("flxNorCardTransaction(3, 60000, 578, 0, 0, 45125, \"\", \"\", 0, 0)");

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order they are declared,
// and a slot ending in _data supplies the rows for the slot of the same name. Only env is kept
// between cases; simulators, drivers and dialogs are made anew inside each.
class tst_PointTerminal : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Usable only after initTestCase has created env.
    QString folder() const { return env->installationFolder(); }

    // The payment dialog over order 10 (451.25 due) with the Point terminal.
    struct Fixture : testsupport::OrdrebetalingFixture<PointMiljo>
    {
        // Stands in for the program's folder, so that a case can put a config.ini there without
        // touching a real one.
        QTemporaryDir program;
        // The extra SQL is joined after the issuer rows and handed to the base fixture, so a case
        // can alter order 10 or add a constraint before the dialog works on it.
        explicit Fixture(const QString &extra = QString())
            : OrdrebetalingFixture(QString::fromUtf8(issuerRows) + extra)
        {
            // The base has constructed the PointMiljo by now, and with it cleared both paths, so
            // this is the earliest point where they can be set.
            Installasjon().DokPath = dok.path() + QLatin1Char('/');
            Installasjon().ProgramPath = program.path() + QLatin1Char('/');
            if (!locate())
                qFatal("no order 10");
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        // Nothing sets the scale back, so it holds for the whole run.
        Pause::setScale(0);
    }

    // The reader keeps the file's order, which a driver reading a section as a list
    // relies on; names are found whatever their case.
    void iniFile()
    {
        QTemporaryDir d;
        const QString f = d.filePath(QStringLiteral("Baxi.ini"));
        // The content gathers the awkward cases: a key before any section, a comment, spaces
        // around a value, quotes, keys out of alphabetical order and a number that is not one.
        writeFile(f, "Loose=1\n; a comment\n[TERMINAL]\nZeta = COM3 \nalpha=\"a b\"\n"
                     "Mid=2\n[Andre]\nx=y\n[BankTerminal]\nAuthorizeThreshold=abc\n");
        IniFile ini(f);
        // Keys ahead of the first heading belong to a section with an empty name, which is listed
        // first.
        QCOMPARE(ini.sections(),
                 (QStringList{QString(), QStringLiteral("TERMINAL"), QStringLiteral("Andre"),
                              QStringLiteral("BankTerminal")}));
        QCOMPARE(ini.readString(QString(), QStringLiteral("loose")), QStringLiteral("1"));
        QCOMPARE(ini.sectionValues(QStringLiteral("terminal")),
                 (QStringList{QStringLiteral("Zeta=COM3"), QStringLiteral("alpha=a b"),
                              QStringLiteral("Mid=2")}));
        QCOMPARE(
            ini.keys(QStringLiteral("TERMINAL")),
            (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid")}));
        // "abc" cannot be read as a number, so the caller's default of 2500 comes back instead of
        // 0 or an error.
        QCOMPARE(ini.readInteger(QStringLiteral("BankTerminal"),
                                 QStringLiteral("AuthorizeThreshold"), 2500),
                 2500);
        QCOMPARE(ini.readInteger(QStringLiteral("terminal"), QStringLiteral("MID"), 0), 2);
        // A new key goes last in its section. An existing key is changed where it stands and keeps
        // the spelling in the file, so writing "zeta" yields Zeta=COM4 still in first place.
        ini.writeString(QStringLiteral("TERMINAL"), QStringLiteral("Ny"), QStringLiteral("3"));
        ini.writeString(QStringLiteral("terminal"), QStringLiteral("zeta"), QStringLiteral("COM4"));
        QVERIFY(ini.save());
        // A second reader takes the values from disk, which proves that save wrote them and not
        // merely that the first object remembers them.
        IniFile igjen(f);
        QCOMPARE(igjen.sectionValues(QStringLiteral("TERMINAL")),
                 (QStringList{QStringLiteral("Zeta=COM4"), QStringLiteral("alpha=a b"),
                              QStringLiteral("Mid=2"), QStringLiteral("Ny=3")}));
        QCOMPARE(igjen.readString(QString(), QStringLiteral("Loose")), QStringLiteral("1"));
        // A file that does not exist reads as having no sections; it is not an error.
        QVERIFY(IniFile(d.filePath(QStringLiteral("finnes.ikke"))).sections().isEmpty());
    }

    // Each result of a purchase: the approval, the text told to the clerk and what the
    // driver does after it.
    void results_data()
    {
        // The script column holds the simulator's answers, and message is what the driver must
        // leave in Melding, whether or not it is shown.
        QTest::addColumn<int>("trans");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("after"); // calls after the transaction itself
        QTest::addColumn<int>("issuer");
        // A plain purchase: charged amount and purchase amount are both 45125, so there is no cash
        // back.
        const QString buy = QStringLiteral("flxNorCardTransaction(0, 45125, 578, 0, 0, 45125, "
                                           "\"\", \"\", 0, 0)");
        // Turns the shown flag into the expected prompts: true means that the clerk sees exactly
        // the message once, false that the driver stays silent even if Melding holds a text.
        auto row = [](const char *name, int trans, const QString &script, bool approved,
                      const QString &message, bool shown, const QStringList &after, int issuer) {
            QTest::newRow(name) << trans << script << approved << message
                                << (shown ? QStringList{message} : QStringList()) << after
                                << issuer;
        };
        // After an approval the driver asks flxNorAdmin(40) for the card issuer. The answer 24
        // becomes issuer 4, while 20 in the next row becomes 0, meaning no known issuer.
        row("approved", 0, QStringLiteral("result=0\nadmin=24"), true,
            QStringLiteral("Transaksjon OK"), false, {buy, QStringLiteral("flxNorAdmin(40)")}, 4);
        row("approved, no issuer", 0, QStringLiteral("result=0\nadmin=20"), true,
            QStringLiteral("Transaksjon OK"), false, {buy, QStringLiteral("flxNorAdmin(40)")}, 0);
        row("declined", 0, QStringLiteral("result=1"), false, T("Avvist (feilkode 1)"), true, {buy},
            0);
        row("duplicate", 0, QStringLiteral("result=41"), false,
            T("Duplikat. Samme kort brukt flere ganger med samme beløp. (feilkode 41)"), true,
            {buy}, 0);
        // Code 12 has no text, so the message is only the suffix and starts with a space.
        row("no text of its own", 0, QStringLiteral("result=12"), false, T(" (feilkode 12)"), true,
            {buy}, 0);
        row("unknown above 40", 0, QStringLiteral("result=42"), false,
            T("transaction aborted. Unknown error (feilkode 42)"), true, {buy}, 0);
        // Result 23 counts as approved but sets UseBackupSolution. The issuer is not asked for, so
        // flxNorAdmin is missing from the calls and the issuer stays 0.
        row("backup solution", 0, QStringLiteral("result=23"), true, T(" (feilkode 23)"), false,
            {buy}, 0);
        // With no contact the line is closed and opened again at once, so that the next attempt
        // starts on a fresh connection. The timeout in the next row is handled the same way.
        row("no contact: reopened", 0, QStringLiteral("result=6"), false,
            T("Ingen kontakt med terminalen. Prøv igjen. (feilkode 6)"), true,
            {buy, QStringLiteral("flxCloseRS232()"), QStringLiteral("flxOpenRS232()")}, 0);
        row("timeout: reopened", 0, QStringLiteral("result=2"), false,
            T("timeout, no answer from the terminal (feilkode 2)"), true,
            {buy, QStringLiteral("flxCloseRS232()"), QStringLiteral("flxOpenRS232()")}, 0);
        // Here the connection is kept, but the pending receipt is fetched straight away because
        // the terminal needs that before its next transaction.
        row("no receipt: the last one fetched", 0, QStringLiteral("result=3"), false,
            T("timeout, no receipt, need to run flxLastReceipt before next transaction "
              "(feilkode 3)"),
            true, {buy, QStringLiteral("flxLastReceipt()")}, 0);
        // Reports are chosen by 99 and 98 and use library functions of their own. The amount
        // passed to SendPoint does not appear in the call.
        row("end of day", 99, QStringLiteral("endofday=0"), true, T("Transaksjon OK"), false,
            {QStringLiteral("flxEndOfDay()")}, 0);
        // An unknown end-of-day result is not approved, yet Melding stays empty and no prompt
        // appears. A purchase with an unknown code does get a text.
        row("end of day, unknown result: nothing to tell", 99, QStringLiteral("endofday=7"), false,
            QString(), false, {QStringLiteral("flxEndOfDay()")}, 0);
        // The report has its own wording, with a full stop and no error code, but reopens the line
        // just as a purchase does.
        row("end of day, timeout", 99, QStringLiteral("endofday=2"), false,
            T("timeout, no answer from the terminal."), true,
            {QStringLiteral("flxEndOfDay()"), QStringLiteral("flxCloseRS232()"),
             QStringLiteral("flxOpenRS232()")},
            0);
        row("total report", 98, QStringLiteral("totalreport=0"), true, T("Transaksjon OK"), false,
            {QStringLiteral("flxTotalReport()")}, 0);
    }
    void results()
    {
        QFETCH(int, trans);
        QFETCH(QString, script);
        QFETCH(bool, approved);
        QFETCH(QString, message);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, after);
        QFETCH(int, issuer);
        Simulator sim(folder(), false);
        // The last receipt is scripted for every row, so an empty strPrintText shows that the
        // driver did not ask for it.
        sim.script(script + QStringLiteral("\nlastreceipt=SISTE KVITTERING"));
        testsupport::ScriptedPrompt prompt;
        {
            // The inner block ends the driver's life before the log is compared, because its
            // destruction adds the final flxCloseRS232().
            TPointBankTerminal p(nullptr, QString(), QStringLiteral("BankTerminal"),
                                 serial(folder()));
            QCOMPARE(p.Open(), 100);
            QCOMPARE(p.SendPoint(trans, 45125, 0), approved);
            QCOMPARE(p.Melding, message);
            QCOMPARE(p.IssuerID, issuer);
            QCOMPARE(p.UseBackupSolution, script == QLatin1String("result=23"));
            QCOMPARE(p.strPrintText, after.contains(QStringLiteral("flxLastReceipt()"))
                                         ? T("SISTE KVITTERING")
                                         : QString());
            // Whatever the result was, the status window must be hidden again when SendPoint
            // returns.
            QVERIFY(!p.BankterminalTransaction->isVisible());
        }
        QCOMPARE(prompt.texts(), shown);
        // All four callbacks are registered before the line is opened.
        QCOMPARE(
            sim.calls().mid(0, 5),
            (QStringList{QStringLiteral("flxInitCallback(0)"), QStringLiteral("flxInitCallback(1)"),
                         QStringLiteral("flxInitCallback(2)"), QStringLiteral("flxInitCallback(3)"),
                         QStringLiteral("flxOpenRS232()")}));
        // The closing call comes from the destroyed driver, which is why it is added here for all
        // rows alike.
        QCOMPARE(sim.transactions(), after + QStringList{QStringLiteral("flxCloseRS232()")});
    }

    // The test passes 10000 each time, but only the return forwards it. The reversal and
    // transaction 5 send zero amounts, and 5 also sends 0 as the third argument.
    void otherTransactions_data()
    {
        QTest::addColumn<int>("trans");
        QTest::addColumn<QString>("call");
        QTest::newRow("return") << 1
                                << QStringLiteral("flxNorCardTransaction(1, 10000, 578, 0, 0, "
                                                  "10000, \"\", \"\", 0, 0)");
        QTest::newRow("reversal") << 2
                                  << QStringLiteral("flxNorCardTransaction(2, 0, 578, 0, 0, 0, "
                                                    "\"\", \"\", 0, 0)");
        QTest::newRow("5") << 5
                           << QStringLiteral(
                                  "flxNorCardTransaction(5, 0, 0, 0, 0, 0, \"\", \"\", 0, 0)");
    }
    // Open is not called here, and transactions() drops any set-up the driver did by itself. The
    // driver is still alive at the comparison, so no closing call is expected.
    void otherTransactions()
    {
        QFETCH(int, trans);
        QFETCH(QString, call);
        Simulator sim(folder(), false);
        sim.script(QStringLiteral("result=1"));
        testsupport::ScriptedPrompt prompt;
        TPointBankTerminal p(nullptr, QString(), QStringLiteral("BankTerminal"), serial(folder()));
        QVERIFY(!p.SendPoint(trans, 10000, 0));
        QCOMPARE(sim.transactions(), QStringList{call});
    }

    // Transaction 4 is refused by an exception before the library is asked for anything. The
    // window must be hidden even on that way out, or it would stay on top of the clerk's screen.
    void invalidTransaction()
    {
        Simulator sim(folder(), false);
        testsupport::ScriptedPrompt prompt;
        TPointBankTerminal p(nullptr, QString(), QStringLiteral("BankTerminal"), serial(folder()));
        try {
            p.SendPoint(4, 100, 0);
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("4 er en ugyldig SendPoint parameter"));
        }
        QVERIFY(!p.BankterminalTransaction->isVisible());
        QCOMPARE(sim.transactions(), QStringList());
    }

    // Over IP the address and port go to flxOpen; a status below 10 is an error there.
    void openOverIp()
    {
        Simulator sim(folder(), true);
        // Status 5 lies below the limit, so the library loads and answers but the opening counts
        // as failed.
        sim.script(QStringLiteral("open=5"));
        TPointTilkobling t;
        t.flexIP = true;
        t.ip = QStringLiteral("10.0.0.7");
        t.port = 9100;
        // The environment of a shop's program never names another library.
        qputenv("MOLVEX_FLEX_LIBRARY", QByteArray(MOLVEX_FLEXSIM));
        t.bibliotek = TFlexBibliotek::Bibliotekssti(true, folder());
        qunsetenv("MOLVEX_FLEX_LIBRARY");
        QCOMPARE(t.bibliotek, QDir(folder()).absoluteFilePath(TFlexBibliotek::Filnavn(true)));
        // Only this explicit call redirects the path. It is taken back two lines later because the
        // setting is static and would follow into the next cases.
        TFlexBibliotek::BrukSimulator(QStringLiteral(MOLVEX_FLEXSIM));
        QCOMPARE(TFlexBibliotek::Bibliotekssti(true, folder()), QStringLiteral(MOLVEX_FLEXSIM));
        TFlexBibliotek::BrukSimulator(QString());
        // The connection still holds the path worked out before the redirection, so the driver
        // loads the copy that sim has a handle on and its calls end up in that log.
        TPointBankTerminal p(nullptr, QString(), QStringLiteral("BankTerminal"), t);
        const int status = p.Open();
        QCOMPARE(status, 5);
        // Pins the limit from both sides: 5 is a failure and 10 is not.
        QVERIFY(p.OpenFeilet(status));
        QVERIFY(!p.OpenFeilet(10));
        QVERIFY(sim.calls().contains(QStringLiteral("flxOpen(10.0.0.7, 9100)")));
        // Negative codes have texts of their own, and a code without one gives the general
        // Norwegian text.
        QCOMPARE(TPointBankTerminal::GetErrorMessage(-5),
                 QStringLiteral("terminal not ready (terminal closed / terminal busy)"));
        QCOMPARE(TPointBankTerminal::GetErrorMessage(77), QStringLiteral("Ukjent feil"));
    }

    // The terminal's texts reach the status window, the card number the driver; a click
    // on the window's cancel stops the transaction at the next poll.
    void displayAndCancel()
    {
        Simulator sim(folder(), false);
        // The "|" in a display text divides it between the window's two labels. cancelresult is
        // the result given when the transaction is cancelled, in place of the approving result=0.
        sim.script(T("card=************4321\ndisplay=SETT INN KORT|\ndisplay=TAST PIN|BELØP "
                     "451,25\ncancelpolls=2\ncancelresult=20\nresult=0"));
        testsupport::ScriptedPrompt prompt;
        TPointBankTerminal p(nullptr, QString(), QStringLiteral("BankTerminal"), serial(folder()));
        QCOMPARE(p.BankterminalTransaction->BankTerminalType, bttPoint);
        // Without a click the purchase is approved, which shows that the cancel settings in the
        // script have no effect by themselves.
        QVERIFY(p.SendPoint(0, 45125, 0));
        QCOMPARE(p.AccountNumber, QStringLiteral("************4321"));
        // The last display text stays in the labels after the window is hidden, so it can be
        // checked after SendPoint has returned.
        QCOMPARE(p.BankterminalTransaction->ui->lblInfo->text(), QStringLiteral("TAST PIN"));
        QCOMPARE(p.BankterminalTransaction->ui->lblInfo2->text(), T("BELØP 451,25"));
        QVERIFY(!p.BankterminalTransaction->ui->CancelBtn->isVisible());

        // The clerk's cancel is seen while the library polls (messages are processed).
        QTimer::singleShot(0, p.BankterminalTransaction.get(),
                           [&] { p.BankterminalTransaction->ui->CancelBtn->click(); });
        // The timer was set just before, but can fire only when events are processed, which
        // happens inside this call. The script would approve the purchase, so a false result
        // proves that the click got through.
        QVERIFY(!p.SendPoint(0, 45125, 0));
        QCOMPARE(prompt.texts(), QStringList{T("Avbrutt av kunde (feilkode 20)")});
        // The simulator's own log confirms the cancellation, so it is not just something the
        // driver reported.
        QVERIFY(sim.calls().contains(QStringLiteral("avbrutt")));
    }

    // The status window opens where the payment dialog says and cannot be closed by the
    // clerk.
    void statusWindow()
    {
        testsupport::FriskProgramtilstand friskTilstand;
        // Both are static and have to be set before Vis is called, which uses left as x and top as
        // y: the window opens at (420, 300).
        TfrmBankterminalTransaction::iOrdrebetalingTop = 300;
        TfrmBankterminalTransaction::iOrdrebetalingLeft = 420;
        {
            TfrmBankterminalTransaction w(1);
            QCOMPARE(w.BankTerminalType, bttBopos);
            // A leftover text from an earlier transaction, to show that Vis puts the waiting text
            // back.
            w.ui->lblInfo->setText(QStringLiteral("gammel"));
            w.Vis();
            QCOMPARE(w.pos(), QPoint(420, 300));
            QCOMPARE(w.ui->lblInfo->text(), QStringLiteral("Vent til transaksjonen er ferdig..."));
            QCOMPARE(w.ui->cxLabel1->text(),
                     T("Trykk avbryt/stopp på terminalen for å avbryte transaksjonen"));
            // close() returns false when the window refuses. Alt+F4 and Escape are tried as well,
            // since Escape would normally dismiss a dialog; only Skjul takes the window away.
            QVERIFY(!w.close());
            QVERIFY(w.isVisible());
            QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.isVisible());
            w.Skjul();
            QVERIFY(!w.isVisible());
            QCOMPARE(TfrmBankterminalTransaction(2).BankTerminalType, bttSteriaPAY);
        }
        {
            // The payment dialog sets the place while it exists.
            Fixture f;
            f.run([&](TfrmOrdrebetaling &d) {
                // The status window is placed 250 below and 350 to the right of the dialog's
                // corner, so that it follows wherever the dialog is opened.
                QCOMPARE(TfrmBankterminalTransaction::iOrdrebetalingTop, d.y() + 250);
                QCOMPARE(TfrmBankterminalTransaction::iOrdrebetalingLeft, d.x() + 350);
                // Hiding the dialog ends its run without a payment.
                d.hide();
            });
            // Destroying the dialog must put both coordinates back to -1, so that a later status
            // window does not use the place of a dialog that is gone.
            f.dlg.reset();
            QCOMPARE(TfrmBankterminalTransaction::iOrdrebetalingTop, -1);
            QCOMPARE(TfrmBankterminalTransaction::iOrdrebetalingLeft, -1);
        }
    }

    // The expiry is typed as month and then year, and only its form is judged: "1325" fails on
    // month 13, while "1299" passes because 12 is a month. No row depends on today's date.
    void manualCardData_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        const QString ugyldig = QStringLiteral("Ugyldig periode oppgitt");
        QTest::newRow("month 13") << QStringLiteral("4925000000000004") << QStringLiteral("1325")
                                  << false << ugyldig;
        QTest::newRow("January") << QStringLiteral("4925000000000004") << QStringLiteral("0125")
                                 << true << QString();
        QTest::newRow("December") << QStringLiteral("4925000000000004") << QStringLiteral("1299")
                                  << true << QString();
        // The expiry may be left out altogether, but once something is typed it has to be
        // complete; a single digit is an error.
        QTest::newRow("no expiry")
            << QStringLiteral("4925000000000004") << QStringLiteral("") << true << QString();
        QTest::newRow("one digit")
            << QStringLiteral("4925000000000004") << QStringLiteral("1") << false << ugyldig;
        QTest::newRow("month 00") << QStringLiteral("4925000000000004") << QStringLiteral("0025")
                                  << false << ugyldig;
        QTest::newRow("letters") << QStringLiteral("4925000000000004") << QStringLiteral("ab25")
                                 << false << ugyldig;
        // A blank card number keeps OK disabled without an error text, since the label speaks only
        // of the period.
        QTest::newRow("no card number")
            << QStringLiteral("  ") << QStringLiteral("0125") << false << QString();
    }
    void manualCardData()
    {
        QFETCH(QString, card);
        QFETCH(QString, expiry);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        TfrmManualCardData w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Oppgi kortdata manuelt"));
        QVERIFY(!w.ui->OKBtn->isEnabled());
        QCOMPARE(w.ui->meCVC->echoMode(), QLineEdit::Password);
        // The values are typed key by key, so the checks and any input limits of the fields work
        // as they do for a clerk.
        QTest::keyClicks(w.ui->meKortNummer, card);
        QTest::keyClicks(w.ui->meGyldigTil, expiry);
        QTest::keyClicks(w.ui->meCVC, QStringLiteral("123"));
        QCOMPARE(w.ui->OKBtn->isEnabled(), ok);
        QCOMPARE(w.ui->lblPeriodeFeil->text(), error);
        testsupport::ScriptedPrompt prompt;
        // The handler is registered before Execute because that call runs the dialog. It clicks OK
        // only if enabled; otherwise it returns the untouched result of a new dialog, which is
        // Rejected, and Execute must give false.
        prompt.onDialog(QStringLiteral("frmManualCardData"), [](QDialog &d) {
            auto *b = d.findChild<QPushButton *>(QStringLiteral("OKBtn"));
            if (b->isEnabled())
                b->click();
            return d.result();
        });
        QCOMPARE(w.Execute(), ok);
        if (ok)
            QCOMPARE(w.CVC(), QStringLiteral("123"));
    }

    // The split of the issue: 600 by card on 451.25, cash back 148.75 in whole kroner.
    void splitCard()
    {
        // An existing invoice text shows that the receipt is added after it and does not replace
        // it.
        Fixture f(QStringLiteral("update ordre set or_faktfritekst = 'Takk' where or_id = 10;"));
        Simulator sim(folder(), false);
        // The simulator turns the written \n into a line end and {belop} into the charged amount,
        // so the second receipt part reads "KJØP NOK 600,00".
        sim.script(QStringLiteral("result=0\nadmin=24\nreceipt=KORTKVITTERING\\n\n"
                                  "receipt=KJØP NOK {belop}"));
        const int r = f.run([&](TfrmOrdrebetaling &) {
            f.type("Bet1Belop", QStringLiteral("600"));
            // A card amount cannot be booked with OK before the terminal has charged it.
            QVERIFY(!f.w<QPushButton>("btnOk")->isEnabled());
            f.click("btnTerminal");
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.prompt.texts(), QStringList());
        QCOMPARE(sim.transactions(), (QStringList{splitCall, QStringLiteral("flxNorAdmin(40)"),
                                                  QStringLiteral("flxCloseRS232()")}));
        // Each row reads payment form, amount, issuer. Issuer 4 leads to form 6 through the rows
        // in issuerRows, and the 148.75 in change is stored as -149.00 because cash is rounded to
        // whole kroner.
        QCOMPARE(f.payments(),
                 (QStringList{QStringLiteral("6 600.00 4"), QStringLiteral("1 -149.00 -1")}));
        // The parts of the receipt are joined to the old text with carriage return and line feed,
        // without an empty line between them.
        QCOMPARE(f.column("or_faktfritekst").toString(),
                 T("Takk\r\nKORTKVITTERING\r\nKJØP NOK 600,00"));
        QCOMPARE(f.column("or_status").toInt(), 3);
        QVERIFY(!f.dlg->PointBankTerminal); // one driver per payment
        // The issuer is put back to -1 after booking, so that the next payment cannot inherit it.
        QCOMPARE(f.dlg->iIssuerId, -1);
    }

    // A refusal is told by the driver, then by the dialog; nothing is booked.
    void declined()
    {
        // The order starts in status 3, so finding 2 afterwards shows that the refusal changed it.
        Fixture f(QStringLiteral("update ordre set or_status = 3 where or_id = 10;"));
        Simulator sim(folder(), false);
        sim.script(QStringLiteral("result=1\nreceipt=AVVIST"));
        const int r = f.run([&](TfrmOrdrebetaling &) {
            f.type("Bet1Belop", QStringLiteral("451,25"));
            f.click("btnTerminal");
        });
        QCOMPARE(r, int(QDialog::Rejected));
        // The order matters: the driver's text with the code comes first, then the dialog's own
        // conclusion.
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Avvist (feilkode 1)"), T("Kortbetaling ble avvist!")}));
        QCOMPARE(f.payments(), QStringList());
        QCOMPARE(f.column("or_status").toInt(), 2);
        // The terminal's receipt is kept on the order even when the card was refused.
        QCOMPARE(f.column("or_faktfritekst").toString(), QStringLiteral("AVVIST"));
        QVERIFY(!f.dlg->PointBankTerminal);
    }

    // The manual backup solution above config.ini's threshold needs the clerk's word.
    void backupSolution()
    {
        Fixture f;
        // Written after the fixture has made its program folder and before the terminal button is
        // clicked. The threshold is 500, so a payment of 600 is over it.
        writeFile(f.program.filePath(QStringLiteral("config.ini")),
                  "[BankTerminal]\nAuthorizeThreshold=500\nAuthorizePhoneNumber=22334455\n");
        Simulator sim(folder(), false);
        sim.script(QStringLiteral("result=23\nreceipt=RESERVELØSNING"));
        // The answer is queued before the dialog runs, because the question comes up in the middle
        // of the click. Yes lets the payment go on to booking.
        f.prompt.answer(Button::Yes);
        const int r = f.run([&](TfrmOrdrebetaling &) {
            f.type("Bet1Belop", QStringLiteral("600"));
            f.click("btnTerminal");
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Beløp over 500- krever autorisasjon (tlf. 22334455). Er "
                               "autorisasjon OK ?")});
        // With the backup solution no issuer is known, so the payment is stored under form 2 with
        // issuer 0 instead of form 6 with issuer 4. The change is rounded as in an ordinary split.
        QCOMPARE(f.payments(),
                 (QStringList{QStringLiteral("2 600.00 0"), QStringLiteral("1 -149.00 -1")}));
    }

    // A library that lacks an entry point is refused before anything is charged, and a
    // library of that name anywhere but the installation folder is never loaded.
    void libraryRefused()
    {
        QTemporaryDir elsewhere;
        const QString log = elsewhere.filePath(QStringLiteral("loaded.txt"));
        {
            Fixture f;
            // This copy can be scripted and loaded but lacks flxEndOfDay. A purchase would not
            // call that function, so a refusal here shows that the entry points are checked before
            // the first transaction.
            Simulator incomplete(folder(), false, MOLVEX_FLEXSIM_INCOMPLETE);
            f.run([&](TfrmOrdrebetaling &d) {
                f.type("Bet1Belop", QStringLiteral("451,25"));
                f.click("btnTerminal");
                // The dialog must survive the failure with Avbryt enabled, so that the clerk is
                // not locked in.
                QVERIFY(d.isVisible());
                QVERIFY(f.w<QPushButton>("btnCancel")->isEnabled());
                d.hide();
            });
            QCOMPARE(f.prompt.texts().size(), 1);
            QVERIFY2(f.prompt.texts().first().startsWith(
                         T("Driveren til bankterminalen mangler funksjonen flxEndOfDay")),
                     qPrintable(f.prompt.texts().first()));
            QCOMPARE(incomplete.transactions(), QStringList());
            QCOMPARE(f.payments(), QStringList());
            // The second half needs an installation folder without any library, and the
            // simulator's destructor leaves the file in place.
            QFile::remove(incomplete.path);
        }
        {
            // No library in the installation folder; copies under its name in the
            // working folder and beside the program.
            Fixture f;
            const QString name = TFlexBibliotek::Filnavn(false);
            QVERIFY(QFile::copy(QStringLiteral(MOLVEX_FLEXSIM), elsewhere.filePath(name)));
            // Beside the program and in the working folder are places where a search by bare file
            // name could succeed, so both get a complete, loadable copy.
            const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
            QFile::remove(beside);
            QVERIFY(QFile::copy(QStringLiteral(MOLVEX_FLEXSIM), beside));
            // The simulator takes the log's path from the environment, which lets a load be
            // noticed even when the test holds no handle on the copy.
            qputenv("FLEXSIM_LOADLOG", log.toLocal8Bit());
            const QString cwd = QDir::currentPath();
            // From here a bare file name would resolve to the copy in this folder, which is what
            // the case has to show does not happen.
            QDir::setCurrent(elsewhere.path());
            qputenv("MOLVEX_FLEX_LIBRARY", name.toLocal8Bit()); // not a full path: ignored
            f.run([&](TfrmOrdrebetaling &d) {
                f.type("Bet1Belop", QStringLiteral("451,25"));
                f.click("btnTerminal");
                d.hide();
            });
            // Environment, working folder and the extra copy are put back before the checks, since
            // a failing check returns at once and would leave them to the cases that follow.
            qunsetenv("MOLVEX_FLEX_LIBRARY");
            QDir::setCurrent(cwd);
            QFile::remove(beside);
            QCOMPARE(f.prompt.texts().size(), 1);
            QVERIFY2(
                f.prompt.texts().first().startsWith(T("Finner ikke driveren til bankterminalen")),
                qPrintable(f.prompt.texts().first()));
            QCOMPARE(f.payments(), QStringList());
            // The log must not exist at all: the right message alone would not prove that neither
            // copy had been loaded first.
            QVERIFY2(!QFile::exists(log), qPrintable(log));
        }
        qunsetenv("FLEXSIM_LOADLOG");
    }

    // An open status the dialog counts as an error is told, and the driver is kept.
    void openStatusTold()
    {
        Fixture f;
        Simulator sim(folder(), false);
        sim.script(QStringLiteral("open=0"));
        f.dlg->CreatePointBankTerminal();
        // The driver object stays although the opening failed; only the clerk is told.
        QVERIFY(f.dlg->PointBankTerminal);
        QCOMPARE(f.prompt.texts(),
                 QStringList{QStringLiteral("xx 0  can not connect to the terminal (typically "
                                            "returned if the terminal is not connected)")});
        // Emptied so that the next comparison covers only the second attempt, where status 100
        // must give no text.
        f.prompt.clear();
        sim.script(QStringLiteral("open=100"));
        f.dlg->CreatePointBankTerminal();
        QCOMPARE(f.prompt.texts(), QStringList());
        // Locals are destroyed in reverse order, so sim would go before the fixture with its
        // dialog. Dropping the driver here lets it finish while the simulator is still there.
        f.dlg->PointBankTerminal.reset();
    }

    // Without the BAXI component on this machine the clerk is told so and the dialog stays
    // open for another way to pay.
    void otherFamilies()
    {
        Fixture f;
        // Set before the dialog runs, so that the card button takes the route for this family. No
        // simulator is needed, because the missing component is reported first.
        f.miljo.type = 3;
        f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnBetalAltKort");
            QVERIFY(d.isVisible());
            QVERIFY(f.w<QPushButton>("btnBetalAltKontant")->isEnabled());
            d.hide();
        });
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Finner ikke BAXI-komponenten til bankterminalen på denne "
                               "maskinen. Kortbetaling er ikke mulig før den er installert.")});
        QCOMPARE(f.payments(), QStringList());
    }

    // The database refuses the booking after the terminal approved: the card has been
    // charged, so it is not charged again; OK books it once, with its issuer.
    void refusedBookingAfterApproval()
    {
        // The constraint accepts amounts below 250, so the card row of 600 is refused while the
        // change of -149 would have passed.
        Fixture f(
            QStringLiteral("alter table betaling add constraint t_lite check (be_belop < 250);"));
        Simulator sim(folder(), false);
        sim.script(QStringLiteral("result=0\nadmin=24\nreceipt=KVITTERING"));
        const int r = f.run([&](TfrmOrdrebetaling &d) {
            f.type("Bet1Belop", QStringLiteral("600"));
            f.click("btnTerminal");
            QVERIFY(d.isVisible());
            // Both card buttons are off and the amount is locked, so the charged sum can neither
            // be charged again nor altered. OK is open, unlike before the terminal was used.
            QVERIFY(!f.w<QPushButton>("btnTerminal")->isEnabled());
            QVERIFY(!f.w<QPushButton>("btnBetalAltKort")->isEnabled());
            QVERIFY(f.w<QLineEdit>("Bet1Belop")->isReadOnly());
            QVERIFY(f.w<QPushButton>("btnOk")->isEnabled());
            // Avbryt asks first, since the card was charged.
            f.prompt.answer(Button::No);
            f.click("btnCancel");
            QVERIFY(d.isVisible());
            // The obstacle is removed while the same dialog is still open, so the next OK books
            // the approval it has kept.
            f.dm->dbMain->execScript(
                QStringLiteral("alter table betaling drop constraint t_lite;"));
            // This Yes is for the question about paying out the change, which comes only when the
            // booking goes through.
            f.prompt.answer(Button::Yes);
            f.click("btnOk");
        });
        QCOMPARE(r, int(QDialog::Accepted));
        const QStringList texts = f.prompt.texts();
        // Exactly three texts: the failed booking, the warning on Avbryt and the change to pay
        // out.
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts.at(0).startsWith(QLatin1String("Betalingen ble ikke lagret")),
                 qPrintable(texts.at(0)));
        QCOMPARE(texts.at(1), T("Kortet er belastet med kr. 600,00, men betalingen er ikke "
                                "lagret. Vil du likevel avbryte?"));
        // The change paid out and stored: the cash taken is whole kroner.
        QCOMPARE(texts.at(2), T("Vil du utbetale kr. 149,00 i kontanter til kunde?"));
        // Two attempts at booking but one charge: this is the point of the case.
        QCOMPARE(sim.transactions().count(splitCall), 1);
        // The same two rows as in an untroubled split, so the failed attempt left nothing half
        // stored and the second added no duplicate.
        QCOMPARE(f.payments(),
                 (QStringList{QStringLiteral("6 600.00 4"), QStringLiteral("1 -149.00 -1")}));
        QCOMPARE(f.column("or_status").toInt(), 3);
    }

    // "Avstem bankterminal": the question, the reports, the receipt as a text file opened
    // for printing, the notices.
    void zReport_data()
    {
        // Tells how the reconciliation is started: from a dialog with a driver, from a dialog
        // without one, or through the settings window's entry.
        QTest::addColumn<QString>("how"); // "dialog", "no driver", "settings"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("file");
        const QString ask = QStringLiteral("Vil du avstemme bankterminalen");
        const QString fail = T("Klarte ikke å utføre bankterminal oppgjør");
        const QStringList done{
            ask,
            T("Terminalavstemming vil nå åpnes som en tekstfil. Skriv den ut fra det programmet "
              "den åpnes i!"),
            T("Les av totalbeløpet på utskriften og før dette opp i Bank kolonnen")};
        // The total report is run before the end of day, and each of them produces a receipt.
        const QStringList both{QStringLiteral("flxTotalReport()"), QStringLiteral("flxEndOfDay()"),
                               QStringLiteral("flxCloseRS232()")};
        const QString ok = QStringLiteral("zreceipt=AVSTEMMING\\n");
        // A refusal runs no report, but the driver had already been created, so its closing call
        // is still logged.
        QTest::newRow("no") << QStringLiteral("dialog") << int(Button::No) << ok
                            << QStringList{QStringLiteral("flxCloseRS232()")} << QStringList{ask}
                            << false;
        // The question comes before the driver is looked for, so the clerk answers Yes and then
        // gets the failure text, with no library call at all.
        QTest::newRow("no driver") << QStringLiteral("no driver") << int(Button::Yes) << ok
                                   << QStringList() << QStringList{ask, fail} << false;
        QTest::newRow("reconciled")
            << QStringLiteral("dialog") << int(Button::Yes) << ok << both << done << true;
        // A failed end of day gives the driver's text and then the general one. No file is
        // written, although the total report succeeded.
        QTest::newRow("end of day fails")
            << QStringLiteral("dialog") << int(Button::Yes) << ok + QStringLiteral("\nendofday=1")
            << both << QStringList{ask, QStringLiteral("not successful"), fail} << false;
        QTest::newRow("from the settings window")
            << QStringLiteral("settings") << int(Button::Yes) << ok << both << done << true;
    }
    void zReport()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QString, script);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, texts);
        QFETCH(bool, file);
        QTemporaryDir dok, program;
        // Must be constructed before the paths below are set, because its constructor clears them.
        PointMiljo miljo;
        Installasjon().DokPath = dok.path() + QLatin1Char('/');
        Installasjon().ProgramPath = program.path() + QLatin1Char('/');
        Simulator sim(folder(), false);
        sim.script(script);
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        prompt.answer(Button(answer));
        TfrmOrdrebetaling *dlg = nullptr;
        std::unique_ptr<TfrmOrdrebetaling> own;
        // The settings route goes through the shared dialog and an installed function, so that
        // function has to be in place before AvstemBankterminal is called. The other routes own
        // their dialog.
        if (how == QLatin1String("settings")) {
            dlg = &TfrmOrdrebetaling::Felles(nullptr);
            InstallerBankterminalZOppgjor();
        } else {
            own = std::make_unique<TfrmOrdrebetaling>();
            dlg = own.get();
        }
        // The driver gets its library path and folders from here, so this comes before it is
        // created.
        dlg->SetMiljo(&miljo);
        try {
            if (how == QLatin1String("settings")) {
                AvstemBankterminal(1);
            } else {
                if (how == QLatin1String("dialog"))
                    dlg->CreatePointBankTerminal();
                dlg->PointZOppgjor();
            }
        } catch (const Error &e) {
            // An error thrown by the call is recorded among the prompts, so the expected texts can
            // list it in sequence with those shown directly.
            prompt.message(MessageKind::Error, e.message(), Button::Ok, Button::Ok, QString());
        }
        // Drops the driver so that its closing call is logged before the comparison. On the
        // settings route the driver must already be gone by itself, which the check below
        // confirms.
        if (own)
            dlg->PointBankTerminal.reset();
        // Takes the globally installed function away, so that later code cannot reach a dialog
        // that is about to be deleted.
        setBankterminal(nullptr);
        QVERIFY(!dlg->PointBankTerminal);
        // The shared dialog holds a pointer to miljo, a local of this case, and so must not
        // outlive it.
        if (!own)
            delete dlg;
        QCOMPARE(prompt.texts(), texts);
        QCOMPARE(sim.transactions(), calls);
        const QStringList files = QDir(dok.path()).entryList(QDir::Files);
        QCOMPARE(launcher.documents.size(), file ? 1 : 0);
        QCOMPARE(files.size(), file ? 1 : 0);
        if (file) {
            // The file name is fourteen digits and .txt; only its form can be checked, since it
            // differs from run to run.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}\\.txt$"))
                         .match(files.first())
                         .hasMatch(),
                     qPrintable(files.first()));
            QCOMPARE(launcher.documents.first(), dok.filePath(files.first()));
            QFile f(dok.filePath(files.first()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Read without text translation to show the actual line ends: one receipt from each
            // report, both ended with carriage return and line feed.
            QCOMPARE(f.readAll(), QByteArray("AVSTEMMING\r\nAVSTEMMING\r\n"));
        }
    }
};

// Supplies a main with a full QApplication, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_PointTerminal)
#include "tst_pointterminal.moc"
