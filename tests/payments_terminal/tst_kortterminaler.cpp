/*
 * Runs card payments, bonus card readings and reconciliations through the payment dialog and the
 * terminal drivers, with simulators answering as the terminal. A case first loads a simulator with
 * its answer, then clicks in the dialog or calls a driver directly, and finally compares the
 * recorded component calls, the prompt texts and, where a sale is involved, the payment rows. The
 * simulators have to exist before a driver opens its component. Operating settings, folder paths
 * and the pause scale are shared by the cases, so the environment object sets the first two anew
 * and the scale is reset after each case.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/InnstillKommandoer.h"
#include "ordrebetalingfixture.h"
#include "payments/frmOrdrebetaling.h"
#include "payments/terminal/BaxiBankTerminal.h"
#include "payments/terminal/OrdrebetalingTerminal.h"
#include "payments/terminal/SteriaPAYBankTerminal.h"
#include "payments/terminal/frmBankterminalTransaction.h"
#include "payments/terminal/frmManualCardData.h"
#include "platform/pause.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "terminalsim/terminalsim.h"
#include "testenv.h"
#include "ui_frmBankterminalTransaction.h"
#include "ui_frmManualCardData.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using testsupport::BaxiSvar;

namespace {

// Decodes the literal as UTF-8, so that expected texts with å and ø compare equal to the dialog's
// own; a Latin-1 conversion would split each such letter into two characters.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// QVERIFY returns only from this helper. If the file can't be opened the case is marked as failed,
// but its caller still runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Ties card issuer 4 to payment form 6 whatever the database already holds: an existing issuer row
// keeps its name but gets its form overwritten. The simulators answer with issuer 4, which is why
// approved payments are expected as rows starting with 6 and ending with 4.
const char *issuerRows = R"(
insert into betalingsform (bf_id, bf_navn) values (6, 'Visa kort') on conflict (bf_id) do nothing;
insert into kortutsteder (ko_id, ko_navn, ko_bf_id) values (4, 'Visa', 6)
  on conflict (ko_id) do update set ko_bf_id = 6;
)";

// Supplies the dialog with a terminal type and default settings. Constructing it also resets
// settings that live outside the object, so a case must set its own paths and flags after this
// object is made, or they are wiped again.
class TerminalMiljo : public TOrdrebetalingMiljo
{
public:
    // The terminal is on; no Vipps, not centrally managed, no folders until a case sets them.
    TerminalMiljo()
    {
        Driftsmodus().bBankterminalActive = true;
        Driftsmodus().bVippsActive = false;
        Driftsmodus().UlmaroStyrt = false;
        Installasjon().DokPath.clear();
        Installasjon().ProgramPath.clear();
        Installasjon().PrivPath.clear();
    }
    // Selects the driver the dialog uses. The cases pair 2 with the simulator `steria`, 3 with
    // `baxi` and 4 with `dotNet`.
    int type = 2;
    int Bankterminaltype() const override { return type; }
    TOrdrebetalingInnstillinger Innstillinger() const override { return {}; }
};

// The payment dialog over order 10 (451.25 due, employee 7) with simulated terminals.
struct Fixture : testsupport::OrdrebetalingFixture<TerminalMiljo>
{
    // Members are built before the constructor body, which needs their paths, and each fixture
    // gets fresh folders, so no configuration file or display list is carried from one case to the
    // next.
    QTemporaryDir program, priv;
    explicit Fixture(int type, const QString &extra = QString())
        : OrdrebetalingFixture(QString::fromUtf8(issuerRows) + extra)
    {
        // The base class has already built `miljo`, and with it cleared the paths, so they can be
        // filled in now. QTemporaryDir::path() has no trailing separator, hence the added slash.
        miljo.type = type;
        Installasjon().DokPath = dok.path() + QLatin1Char('/');
        Installasjon().ProgramPath = program.path() + QLatin1Char('/');
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
        // Without the order every later check would be meaningless. QVERIFY would merely leave the
        // constructor and let the case continue, so the whole run is aborted instead.
        if (!locate())
            qFatal("no order 10");
    }
};

// Records whether a status window was shown.
class VistTeller : public QObject
{
public:
    // Watches the window from outside through an event filter, so even a window that is shown and
    // hidden again within a single click is counted. The window must already exist when the
    // counter is made.
    explicit VistTeller(QWidget *w) { w->installEventFilter(this); }
    int vist = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++vist;
        // False passes the event on; returning true would swallow it and the watched window would
        // no longer react normally.
        return false;
    }
};

// Must stay above `zDone`, which copies it: objects at namespace scope in one source file are
// initialised from top to bottom.
const QString ask = QStringLiteral("Vil du avstemme bankterminalen");
const QStringList zDone{
    ask,
    T("Terminalavstemming vil nå åpnes som en tekstfil. Skriv den ut fra det programmet den "
      "åpnes i!"),
    T("Les av totalbeløpet på utskriften og før dette opp i Bank kolonnen")};
// Expected from the drivers of types 3 and 4 when the terminal answers with result 1 to a payment.
const QString backupQuestion = T("Ingen kontakt med BBS. Vil du bruke reserveløsning ?");

} // namespace

// Qt Test calls the private slots by itself. A slot whose name ends in _data fills a table, and
// the slot without that ending then runs once for each row, with `cleanup` after each run.
class tst_Kortterminaler : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first case. The environment is held by the class, not by this
        // function, so that it lasts through all cases.
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Molvex verksted"));
        // Pauses in the drivers are scaled to nothing, which keeps the cases fast; `baxiPurchase`
        // is the case that needs real waiting and raises the scale itself.
        Pause::setScale(0);
    }
    // Also runs after a case that failed or returned early, so a raised scale can't slow down or
    // change the cases that follow.
    void cleanup() { Pause::setScale(0); }

    // ---- SteriaPAY

    // The split of 600 by card on 451.25 and the terminal's answers through the dialog.
    void steriaPayment_data()
    {
        // A start answer other than 0 means the terminal refused to begin. Those rows still carry
        // result 32, the approved one, to prove that the start answer alone is enough to keep
        // anything from being booked. They expect -1 because the dialog ends neither accepted (1)
        // nor rejected (0).
        QTest::addColumn<int>("startAnswer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("accumulator");
        QTest::addColumn<int>("dialogResult");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("payments");
        // Rows are payment form, amount and issuer. The customer pays 600.00 on 451.25, which
        // leaves 148.75 to hand back; it is booked as 149.00 in whole kroner, negative, under form
        // 1 and with -1 for no issuer.
        const QStringList booked{QStringLiteral("6 600.00 4"), QStringLiteral("1 -149.00 -1")};
        QTest::newRow("approved") << 0 << 32 << 0 << int(QDialog::Accepted) << QStringList()
                                  << booked;
        QTest::newRow("approved, signature")
            << 0 << 32 << 34 << int(QDialog::Accepted)
            << QStringList{T("Husk signatur fra kunde. Legg kvitteringsdel i kassen.")} << booked;
        QTest::newRow("declined") << 0 << 33 << 0 << int(QDialog::Rejected)
                                  << QStringList{T("Kortbetaling ble avvist!")} << QStringList();
        QTest::newRow("start refused: illegal amount")
            << 113 << 32 << 0 << -1 << QStringList{QStringLiteral("Illegal amount")}
            << QStringList();
        QTest::newRow("start refused, code without text")
            << 42 << 32 << 0 << -1
            << QStringList{QStringLiteral("Bankterminalen avviste transaksjonen (feilkode 42)")}
            << QStringList();
    }
    void steriaPayment()
    {
        QFETCH(int, startAnswer);
        QFETCH(int, result);
        QFETCH(int, accumulator);
        QFETCH(int, dialogResult);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, payments);
        // Declared before the fixture, so the component can be found when the dialog makes its
        // driver and is still there while the fixture is torn down.
        testsupport::TerminalSimulatorer sims;
        Fixture f(2);
        // The space after COM4 is deliberate: the expected spOpen call has the port without it.
        // The file must be in place before the click that creates the driver.
        writeFile(f.priv.filePath(QStringLiteral("SteriaPAY.ini")), "[CONFIG]\nPort=COM4 \n");
        testsupport::SteriaPaySim &sim = *sims.steria;
        sim.startAnswer = startAnswer;
        // The texts are shown one after the other, and the last one, TAST PIN, is what the status
        // window's label is expected to hold at the end.
        sim.svar.display = QStringList{QStringLiteral("SETT INN KORT"), QStringLiteral("TAST PIN")};
        sim.svar.result = result;
        sim.svar.accumulator = accumulator;
        sim.svar.issuer = 4;
        // The driver splits this at the semicolons into account number, time stamp and signature
        // flag, checked one by one further down.
        sim.svar.localModeData = QStringLiteral("1234;0101 1200;1");
        sim.svar.printNormal = QStringLiteral("KORTKVITTERING\r\n");
        sim.svar.printSignature = QStringLiteral("SIGNATUR");
        // The click returns only when the transaction is over, so the status window must be hidden
        // again at that point, for a refused start as well.
        const int r = f.run([&](TfrmOrdrebetaling &d) {
            f.type("Bet1Belop", QStringLiteral("600"));
            f.click("btnTerminal");
            QVERIFY(d.PayPointBankterminal);
            QVERIFY(!d.PayPointBankterminal->BankterminalTransaction->isVisible());
        });
        QCOMPARE(r, dialogResult);
        QCOMPARE(f.prompt.texts(), texts);
        // Amounts go out in hundredths: 600 becomes 60000 and 451.25 becomes 45125. Code 51 is the
        // purchase with cash back, and "7" is the employee. The list is the same for all rows,
        // since a refused start has been attempted too.
        QCOMPARE(sim.calls,
                 (QStringList{QStringLiteral("spOpen(\"Molvex\", \"COM4\", 0, 0)"),
                              QStringLiteral("startTransaction(51, 60000, 45125, 48, \"7\", 0, "
                                             "\"\")")}));
        QCOMPARE(f.payments(), payments);
        TSteriaPAYBankTerminal &drv = *f.dlg->PayPointBankterminal; // kept for the next sale
        // A refused start brings no answer from the terminal, so there is nothing to look up. The
        // declined row does come here: its receipt is stored on the order as well, the normal part
        // followed directly by the signature part.
        if (startAnswer == 0) {
            QCOMPARE(drv.AccountNumber, QStringLiteral("1234"));
            QCOMPARE(drv.TimeStamp, QStringLiteral("0101 1200"));
            QCOMPARE(drv.SignatureFlag, QStringLiteral("1"));
            QCOMPARE(drv.BankterminalTransaction->ui->lblInfo->text(), QStringLiteral("TAST PIN"));
            QCOMPARE(f.column("or_faktfritekst").toString(), T("KORTKVITTERING\r\nSIGNATUR"));
        }
    }

    // A return and a plain purchase get their own codes.
    void steriaKinds()
    {
        testsupport::TerminalSimulatorer sims;
        Fixture f(2);
        // No button is clicked here, so the driver has to be created by hand before GetBankPayment
        // can use it.
        f.dlg->CreatePayPointBankTerminal();
        QVERIFY(f.dlg->GetBankPayment(451.25, 0, pbCash));
        QVERIFY(f.dlg->GetBankPayment(-100, 0, pbCash));
        // The first recorded call is spOpen, checked separately below. A purchase of 451.25 goes
        // out as code 48; -100 goes out as code 50 with the positive amount 10000, so the code
        // alone carries the direction.
        QCOMPARE(sims.steria->calls.mid(1),
                 (QStringList{QStringLiteral("startTransaction(48, 45125, 0, 48, \"7\", 0, \"\")"),
                              QStringLiteral("startTransaction(50, 10000, 0, 48, \"7\", 0, "
                                             "\"\")")}));
        QCOMPARE(sims.steria->calls.first(), QStringLiteral("spOpen(\"Molvex\", \"\", 0, 0)"));
    }

    // The COM port is the text after the first "=" of the section's first line.
    void steriaConfiguration_data()
    {
        // Key names play no part in finding the port: "ComPort =  COM3 " gives COM3 after
        // trimming, and the Baud line is ignored. "Port=COM3=x" is cut at the first equals sign
        // only, and 120 characters are shortened to 99. A file without the wanted section gives an
        // empty port and no error.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("port");
        QTest::newRow("port") << QByteArray("[CONFIG]\nComPort =  COM3 \nBaud=9600\n")
                              << QStringLiteral("COM3");
        QTest::newRow("first = only")
            << QByteArray("[CONFIG]\nPort=COM3=x\n") << QStringLiteral("COM3=x");
        QTest::newRow("no =: the line itself")
            << QByteArray("[CONFIG]\nCOM7\n") << QStringLiteral("COM7");
        QTest::newRow("at most 99 characters")
            << QByteArray("[CONFIG]\nPort=" + QByteArray(120, 'x') + "\n")
            << QString(99, QLatin1Char('x'));
        QTest::newRow("empty section") << QByteArray("[Annet]\nPort=COM1\n") << QString();
    }
    void steriaConfiguration()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, port);
        testsupport::TerminalSimulatorer sims;
        QTemporaryDir d;
        const QString f = d.filePath(QStringLiteral("SteriaPAY.ini"));
        writeFile(f, ini);
        // The driver is built without a dialog. Reading the port belongs to construction, while
        // the component is first called by Open(), as the single recorded call below shows.
        TSteriaPAYBankTerminal s(nullptr, f, QStringLiteral("CONFIG"));
        QCOMPARE(s.ComPort(), port);
        QCOMPARE(s.BankterminalTransaction->BankTerminalType, bttSteriaPAY);
        s.Open();
        QCOMPARE(sims.steria->calls,
                 QStringList{QStringLiteral("spOpen(\"Molvex\", \"%1\", 0, 0)").arg(port)});
    }

    void steriaMissingFileAndComponent()
    {
        {
            // The inner block ends the simulators' life before the second half, which depends on
            // there being no component to find.
            testsupport::TerminalSimulatorer sims;
            try {
                // A missing file stops construction with an exception, unlike a file that merely
                // lacks the section, which leaves the port empty.
                TSteriaPAYBankTerminal s(nullptr, QStringLiteral("/finnes/ikke/SteriaPAY.ini"),
                                         QStringLiteral("CONFIG"));
                QFAIL("no error");
            } catch (const Error &e) {
                QCOMPARE(e.message(),
                         T("Klarte ikke å finne konfigurasjonsfilen: /finnes/ikke/SteriaPAY.ini"));
            }
        }
        // No component on this machine: the clerk is told, the dialog stays open.
        Fixture f(2);
        // The failed payment must not close the dialog, so the clerk can still choose another way
        // to pay; the case therefore hides it itself.
        f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnBetalAltKort");
            QVERIFY(d.isVisible());
            d.hide();
        });
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Finner ikke SteriaPAY-komponenten til bankterminalen på denne "
                               "maskinen. Kortbetaling er ikke mulig før den er installert.")});
        QCOMPARE(f.payments(), QStringList());
        // A driver that could not be created must not be left behind half made; the pointer stays
        // empty.
        QVERIFY(!f.dlg->PayPointBankterminal);
    }

    // "Les bonuskort": No, a bonus card read, and a bank card drawn instead.
    void bonusCard_data()
    {
        // Answer and result are plain integers, which Qt Test can keep in a table without further
        // registration; the answer is cast back to a Button when used.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("texts");
        const QString question = T("Trykk Ja for å lese av kundens bonuskort. Pass på at kunde "
                                   "trekker bonuskortet, og ikke bankkortet!");
        // This is the very call a plain purchase of 451.25 makes in `steriaKinds`. A bank card
        // drawn by mistake is therefore really charged, which is why result 32 must lead to the
        // long warning while result 0 passes in silence.
        const QString call = QStringLiteral("startTransaction(48, 45125, 0, 48, \"7\", 0, \"\")");
        QTest::newRow("no") << int(Button::No) << 0 << QStringList() << QStringList{question};
        QTest::newRow("bonus card read")
            << int(Button::Yes) << 0 << QStringList{call} << QStringList{question};
        QTest::newRow("bank card instead")
            << int(Button::Yes) << 32 << QStringList{call}
            << QStringList{question,
                           T("Kunde har trekt bankkort i stedet for bonuskort! \r\rBetalingen er "
                             "gått gjennom! For å fullføre salget, må du bruker betaling "
                             "\"Annet\" nederst, og der velge bankkort og skrive inn korrekt "
                             "totalbeløp!")};
    }
    void bonusCard()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, texts);
        testsupport::TerminalSimulatorer sims;
        Fixture f(2);
        // Has to come after the fixture, whose environment object sets this flag to false.
        Driftsmodus().UlmaroStyrt = true;
        testsupport::SteriaPaySim &sim = *sims.steria;
        sim.svar.result = result;
        sim.svar.printNormal = QStringLiteral("BONUS");
        f.prompt.answer(Button(answer));
        f.run([&](TfrmOrdrebetaling &d) {
            QVERIFY(f.w<QWidget>("gbLesBonuskort")->isVisible());
            f.click("btnLesBonuskort");
            QVERIFY(d.isVisible());
            QVERIFY(f.w<QWidget>("gbFordelt")->isEnabled());
            d.hide();
        });
        // Even when a bank card was charged no payment row may appear, because the message asks
        // the clerk to enter the payment by hand; booking it here as well would count it twice.
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(sim.calls.mid(1), calls);
        QCOMPARE(f.payments(), QStringList());
        // What the terminal printed is kept on the order although nothing was booked. After a No
        // no transaction has started, so there is no print to look for.
        if (!calls.isEmpty())
            QCOMPARE(f.column("or_faktfritekst").toString(), QStringLiteral("BONUS"));
    }

    // A bonus reading the terminal refuses to start is told; nothing waits for an answer
    // that never comes.
    void bonusRefused()
    {
        testsupport::TerminalSimulatorer sims;
        Fixture f(2);
        Driftsmodus().UlmaroStyrt = true;
        // The refusal is met at the start, before any card is read. The status window must be gone
        // afterwards, since no result will arrive to close it.
        sims.steria->startAnswer = 114;
        f.prompt.answer(Button::Yes);
        f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnLesBonuskort");
            QVERIFY(d.isVisible());
            QVERIFY(!d.PayPointBankterminal->BankterminalTransaction->isVisible());
            d.hide();
        });
        QCOMPARE(f.prompt.texts().mid(1),
                 QStringList{QStringLiteral("Trying to start new transaction in bank mode")});
    }

    void steriaZReport_data()
    {
        // The result belongs to the second administrative call, 12592. With 33 there the
        // reconciliation fails, so the texts about opening and reading the printout must not
        // follow the question.
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("reconciled") << 32 << zDone;
        QTest::newRow("refused") << 33
                                 << QStringList{ask,
                                                T("Klarte ikke å utføre bankterminal oppgjør")};
    }
    void steriaZReport()
    {
        QFETCH(int, last);
        QFETCH(QStringList, texts);
        testsupport::TerminalSimulatorer sims;
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        QTemporaryDir dok;
        // Comes before the path is set, because its constructor clears DokPath. The dialog gets
        // its address, so it must also outlive the dialog, which is deleted further down.
        TerminalMiljo miljo;
        Installasjon().DokPath = dok.path() + QLatin1Char('/');
        sims.steria->adminResult[12592] = last;
        // The shared dialog is used here without the fixture, so this case must delete it itself;
        // otherwise the next case would meet a dialog pointing at a dead environment object.
        TfrmOrdrebetaling &dlg = TfrmOrdrebetaling::Felles(nullptr);
        dlg.SetMiljo(&miljo);
        InstallerBankterminalZOppgjor();
        prompt.answer(Button::Yes);
        // An error from the command is turned into a prompt message, so a refusal and a success
        // can be compared through the same list of texts.
        try {
            AvstemBankterminal(2); // the settings window's command
        } catch (const Error &e) {
            prompt.message(MessageKind::Error, e.message(), Button::Ok, Button::Ok, QString());
        }
        setBankterminal(nullptr);
        if (last == 32)
            QVERIFY(!dlg.PayPointBankterminal); // made anew for the next sale
        delete &dlg;
        QCOMPARE(prompt.texts(), texts);
        // Read from the log kept by the simulators' owner, because the dialog and its driver are
        // already gone. After the opening call come 12599 and then 12592, in that order.
        QCOMPARE(sims.steriaKall.mid(1, 2), (QStringList{QStringLiteral("startAdmin(12599)"),
                                                         QStringLiteral("startAdmin(12592)")}));
        const QStringList files = QDir(dok.path()).entryList(QDir::Files);
        // A refused reconciliation must leave no file, even though the first of the two calls went
        // through.
        QCOMPARE(files.size(), last == 32 ? 1 : 0);
        if (last == 32) {
            QFile f(dok.filePath(files.first()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Prints from both calls end up in one file, in call order.
            QCOMPARE(f.readAll(), QByteArray("ADMIN 12599\r\nADMIN 12592\r\n"));
        }
    }

    // ---- BAXI

    // Opened at start-up; an approval is booked whether it comes during the driver's
    // short pause or while the status window waits.
    void baxiPurchase_data()
    {
        // The delay is in milliseconds. With 0 the answer is there before the driver needs its
        // status window, so the window is never shown; with 300 the driver's pause runs out first
        // and the window appears once.
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("shown");
        QTest::newRow("during the pause") << 0 << 0;
        QTest::newRow("in the status window") << 300 << 1;
    }
    void baxiPurchase()
    {
        QFETCH(int, delay);
        QFETCH(int, shown);
        testsupport::TerminalSimulatorer sims;
        Fixture f(3);
        // Opening happens before the sale, and the purchase must reuse that connection: the calls
        // checked below hold a single Open().
        QVERIFY(f.dlg->CreateBaxiBankTerminal()); // as at start-up
        testsupport::BaxiSim &sim = *sims.baxi;
        QCOMPARE(sim.vendorInfo, QStringLiteral("Molvex"));
        // The row without delay gets no display text at all: the placeholder entry is removed
        // again on the next line.
        sim.svar.display = QStringList{delay ? QStringLiteral("TAST PIN") : QString()};
        sim.svar.display.removeAll(QString());
        sim.svar.print =
            QStringList{QStringLiteral("KVITTERING\r\n"), QStringLiteral("NOK 451,25")};
        sim.svar.issuer = 4;
        sim.svar.card = QStringLiteral("************4321");
        sim.svar.delayMs = delay;
        VistTeller teller(f.dlg->BaxiBankTerminal->BankterminalTransaction.get());
        // Real pauses here: the pause is where an early answer arrives.
        Pause::setScale(delay ? 1 : 0.5);
        // No amount is typed, so this button charges the full 451.25 by card, and the expected
        // rows hold a single payment with no change line.
        const int r = f.run([&](TfrmOrdrebetaling &) { f.click("btnBetalAltKort"); });
        Pause::setScale(0);
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(teller.vist, shown);
        QCOMPARE(f.prompt.texts(), QStringList());
        QCOMPARE(sim.calls,
                 (QStringList{QStringLiteral("Open()"), QStringLiteral("Purchase(45125)")}));
        QCOMPARE(f.payments(), QStringList{QStringLiteral("6 451.25 4")});
        // The two print pieces are joined as they came; the line break is the one the first piece
        // brought with it.
        QCOMPARE(f.column("or_faktfritekst").toString(),
                 QStringLiteral("KVITTERING\r\nNOK 451,25"));
        QCOMPARE(f.dlg->BaxiBankTerminal->AccountNumber, QStringLiteral("************4321"));
    }

    // Result 1: the terminal's backup solution, offered when its display says so.
    void baxiBackupSolution_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("booked");
        // The question is asked in all three rows, but booking needs both the display text and a
        // Yes. The last row shows that a Yes alone is not enough.
        QTest::newRow("offered, yes") << T("RESERVELØSNING") << int(Button::Yes) << true;
        QTest::newRow("offered, no") << T("RESERVELØSNING") << int(Button::No) << false;
        QTest::newRow("not offered, yes") << T("AVVIST") << int(Button::Yes) << false;
    }
    void baxiBackupSolution()
    {
        QFETCH(QString, display);
        QFETCH(int, answer);
        QFETCH(bool, booked);
        testsupport::TerminalSimulatorer sims;
        Fixture f(3);
        sims.baxi->svar.display = QStringList{display};
        sims.baxi->svar.result = 1;
        f.prompt.answer(Button(answer));
        const int r = f.run([&](TfrmOrdrebetaling &) { f.click("btnBetalAltKort"); });
        QCOMPARE(r, int(booked ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(f.dlg->BaxiBankTerminal->UseBackupSolution, booked);
        QStringList texts{backupQuestion};
        if (!booked)
            texts << T("Kortbetaling feilet!");
        QCOMPARE(f.prompt.texts(), texts);
        QStringList rows;
        // Without a receipt there is no issuer to look up, so the payment lands under form 2 with
        // -1 as issuer, not under form 6 as an ordinary approval does.
        if (booked)
            rows << QStringLiteral("2 451.25 -1"); // the terminal gave no receipt
        QCOMPARE(f.payments(), rows);
    }

    // The first refusal after opening passes quietly; the next one is told.
    void baxiRefusals()
    {
        testsupport::TerminalSimulatorer sims;
        // One fixture serves the whole case on purpose: the driver remembers that the first
        // refusal has passed, and a new fixture would start that over.
        Fixture f(3);
        sims.baxi->svar.display = QStringList{QStringLiteral("AVVIST")};
        sims.baxi->svar.result = 1;
        f.prompt.answer(Button::No);
        QCOMPARE(f.run([&](TfrmOrdrebetaling &) { f.click("btnBetalAltKort"); }),
                 int(QDialog::Rejected));
        QCOMPARE(f.prompt.texts(), (QStringList{backupQuestion, T("Kortbetaling feilet!")}));
        // The texts are cleared but the driver is kept. Now the same result 1 leaves the dialog
        // open and names the reason, where the first time it was closed as rejected.
        f.prompt.clear();
        f.prompt.answer(Button::No);
        f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnBetalAltKort");
            QVERIFY(d.isVisible());
            d.hide();
        });
        QCOMPARE(f.prompt.texts(),
                 (QStringList{backupQuestion, QStringLiteral("Transaction rejected: AVVIST")}));
        // Any other result is told at once.
        f.prompt.clear();
        // Result 7 is not the backup case, so no question comes first and no answer is queued.
        sims.baxi->svar.result = 7;
        f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnBetalAltKort");
            d.hide();
        });
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("Transaction rejected: AVVIST")});
        QCOMPARE(f.payments(), QStringList());
        // Not active, and a request refused.
        f.prompt.clear();
        sims.baxi->openAnswer = 0;
        // Closing the component forces the next payment to open it again, and with openAnswer 0
        // that fails. Without the close the driver would still be connected and never get to that
        // answer.
        f.dlg->BaxiBankTerminal->BaxiCtrl->Close();
        f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnBetalAltKort");
            d.hide();
        });
        // Opening works again, but now the request itself is turned down. The texts are not
        // cleared between the two runs, so both messages are checked together, in order.
        sims.baxi->openAnswer = 1;
        sims.baxi->answer = 0;
        f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnBetalAltKort");
            d.hide();
        });
        QCOMPARE(f.prompt.texts(), (QStringList{T("Bankterminal er ikke klar. prøv en gang til!"),
                                                QStringLiteral("Connection rejected")}));
    }

    void baxiErrors_data()
    {
        // Known codes give their own text; an unknown one such as 9999 gives a general text with
        // the number in it.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("2010") << 2010 << QStringLiteral("terminal not connected or not polling");
        QTest::newRow("1027") << 1027
                              << QStringLiteral("wait for single object failed in WaitFor();");
        QTest::newRow("unknown") << 9999 << QStringLiteral("Ukjent feil i Baxi. Feilkode: 9999");
    }
    void baxiErrors()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        testsupport::TerminalSimulatorer sims;
        testsupport::ScriptedPrompt prompt;
        TBaxiBankTerminal b(nullptr, QString(), QStringLiteral("TERMINAL"), QString());
        b.OpenTerminal();
        sims.baxi->svar.error = code;
        sims.baxi->svar.result = 0;
        // True means only that the request was sent. The failure reaches the clerk through the
        // prompt, so a caller can't take the return value as proof of payment.
        QVERIFY(b.SendBaxi(1, 10000, 0, QString()));
        QCOMPARE(prompt.texts(), QStringList{text});
    }

    // Manual card data reach the component and nothing else keeps them.
    void baxiManualCardData()
    {
        testsupport::TerminalSimulatorer sims;
        testsupport::ScriptedPrompt prompt;
        QTemporaryDir priv;
        // Written before the driver is made, which reads the section in its constructor. The lines
        // are kept as they stand, key included, unlike the port of the type 2 driver.
        writeFile(priv.filePath(QStringLiteral("Baxi.ini")), "[TERMINAL]\nComPort=COM2\n");
        {
            TBaxiBankTerminal b(nullptr, priv.filePath(QStringLiteral("Baxi.ini")),
                                QStringLiteral("TERMINAL"), priv.path());
            QCOMPARE(b.Configuration, QStringList{QStringLiteral("ComPort=COM2")});
            QCOMPARE(b.BankterminalTransaction->BankTerminalType, bttBaxi);
            b.OpenTerminal();
            b.UseManualCardData = true;
            // Cancelling the entry window must stop the payment before anything is sent, so Open()
            // is still the only recorded call afterwards.
            prompt.onDialog(QStringLiteral("frmManualCardData"),
                            [](QDialog &) { return int(QDialog::Rejected); });
            try {
                b.SendBaxi(1, 10000, 0, QString());
                QFAIL("no error");
            } catch (const Error &e) {
                QCOMPARE(e.message(), QStringLiteral("Inntasting av manuelle kortdata avbrutt"));
            }
            QCOMPARE(sims.baxi->calls, QStringList{QStringLiteral("Open()")});
            TfrmManualCardData *vindu = nullptr;
            // Takes over from the cancelling handler for the same window name. UseManualCardData
            // is not set again, so the second attempt also shows that it survived the cancelled
            // one.
            prompt.onDialog(QStringLiteral("frmManualCardData"), [&](QDialog &d) {
                vindu = static_cast<TfrmManualCardData *>(&d);
                QTest::keyClicks(vindu->ui->meKortNummer, QStringLiteral("4925000000000004"));
                QTest::keyClicks(vindu->ui->meGyldigTil, QStringLiteral("0128"));
                QTest::keyClicks(vindu->ui->meCVC, QStringLiteral("123"));
                return int(QDialog::Accepted);
            });
            sims.baxi->svar.display = QStringList{QStringLiteral("GODKJENT")};
            QVERIFY(b.SendBaxi(1, 10000, 0, QStringLiteral("BONUS1")));
            // Bonus and card data must reach the component before Purchase, which uses what was
            // handed over earlier.
            QCOMPARE(sims.baxi->calls.mid(1),
                     (QStringList{QStringLiteral("LoyaltyInfo(\"BONUS1\")"),
                                  QStringLiteral("ManualCardData(\"4925000000000004\", \"0128\", "
                                                 "\"123\")"),
                                  QStringLiteral("Purchase(10000)")}));
            // The driver empties its card fields once they have been handed over, so they can't be
            // reused for the next customer.
            QVERIFY(b.ManualCardData.isEmpty());
            QVERIFY(b.ExpiryDate.isEmpty());
            QVERIFY(b.CVC.isEmpty());
        }
        // The driver is destroyed at the end of the block above, so the display list is complete.
        // Comparing the whole file proves that it holds display texts and no card data.
        QFile f(priv.filePath(QStringLiteral("BankDisplayList.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray list = f.readAll();
        QCOMPARE(list, QByteArray("GODKJENT\r\n"));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("BankDisplayList.txt"))));
        // The driver's destruction closes the component, and that must be the last thing it does
        // with it. The log belongs to the simulators and can be read after the driver is gone.
        QCOMPARE(sims.baxiKall.last(), QStringLiteral("Close()"));
    }

    void baxiOtherTransactions()
    {
        testsupport::TerminalSimulatorer sims;
        testsupport::ScriptedPrompt prompt;
        TBaxiBankTerminal b(nullptr, QString(), QStringLiteral("TERMINAL"), QString());
        b.OpenTerminal();
        // The third argument is the cash to hand back, but the component wants the goods part:
        // 60000 - 14875 = 45125, as the expected Cashback call shows.
        QVERIFY(b.SendBaxi(2, 60000, 14875, QString()));
        QVERIFY(b.SendBaxi(3, 10000, 0, QString()));
        // For administration result 1 counts as success, whereas for a purchase the same value
        // leads to the question about the backup solution.
        sims.baxi->svar.result = 1;
        QVERIFY(b.SendBaxi(6, 0, 0, QString()));
        QCOMPARE(b.BankterminalTransaction->ui->lblInfo->text(),
                 QStringLiteral("Administrativ transaksjon ok."));
        // A balance enquiry does reach the component, yet the return value is false: there is no
        // payment for a caller to book. The customer reads the balance on the terminal itself.
        QVERIFY(!b.SendBaxi(9, 0, 0, QString()));
        QCOMPARE(prompt.texts(), QStringList{T("Be kunden om å lese saldo på terminalen.")});
        QCOMPARE(
            sims.baxi->calls.mid(1),
            (QStringList{QStringLiteral("Cashback(60000, 45125)"), QStringLiteral("Return(10000)"),
                         QStringLiteral("Administration(12592)"), QStringLiteral("Balance()")}));
        // A kind the driver has no call for ends in an exception, not in a false return.
        try {
            b.SendBaxi(13, 0, 0, QString());
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Connection rejected"));
        }
    }

    // ---- BAXI .NET

    void dotNet()
    {
        testsupport::TerminalSimulatorer sims;
        Fixture f(4);
        // The steps below share one open driver, and their order matters: the call list is
        // compared before the refusals add to it, and the component is closed last.
        QVERIFY(f.dlg->CreateBaxiDotNetBankTerminal()); // as at start-up
        testsupport::BaxiDotNetSim &sim = *sims.dotNet;
        sim.svar.issuer = 4;
        sim.svar.auth = QStringLiteral("A1B2");
        sim.svar.print = QStringList{QStringLiteral("KVITTERING")};
        // A payment right after opening starts.
        QCOMPARE(f.run([&](TfrmOrdrebetaling &) { f.click("btnBetalAltKort"); }),
                 int(QDialog::Accepted));
        QCOMPARE(f.payments(), QStringList{QStringLiteral("6 451.25 4")});
        TBaxiDotNetBankTerminal &b = *f.dlg->BaxiDotNetBankTerminal;
        QCOMPARE(b.Auth, QStringLiteral("A1B2"));
        QCOMPARE(b.BankterminalTransaction->BankTerminalType, bttBaxiDotNet);
        // Kind 3, a return, goes out as 49, where the type 2 driver uses 50. Kind 2 goes out as 51
        // with 60000 and the goods part 60000 - 14875 = 45125.
        QVERIFY(b.SendBaxiDotNet(3, 10000, 0, QString()));
        QVERIFY(b.SendBaxiDotNet(2, 60000, 14875, QString()));
        QCOMPARE(
            sim.calls,
            (QStringList{QStringLiteral("Open()"),
                         QStringLiteral("TransferAmount(\"0000\", 48, 45125, 48, 0, 48, 0)"),
                         QStringLiteral("TransferAmount(\"0000\", 49, 10000, 48, 0, 48, 0)"),
                         QStringLiteral("TransferAmount(\"0000\", 51, 60000, 48, 45125, 48, 0)")}));
        // A refusal: the first after opening is quiet, then each one is told.
        f.prompt.clear();
        sim.svar.display = QStringList{QStringLiteral("AVVIST")};
        sim.svar.result = 1;
        // One answer for each of the two attempts with result 1. The third attempt has result 5,
        // which asks nothing, so a third answer would be left over.
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::No);
        QVERIFY(!b.SendBaxiDotNet(1, 10000, 0, QString()));
        QVERIFY(!b.SendBaxiDotNet(1, 10000, 0, QString()));
        sim.svar.result = 5;
        QVERIFY(!b.SendBaxiDotNet(1, 10000, 0, QString()));
        // First attempt: the question only. Second: the question and the refusal. Third: the
        // refusal alone. Together that makes two questions followed by two refusals. These
        // attempts return false, unlike a failed SendBaxi.
        QCOMPARE(f.prompt.texts(),
                 (QStringList{backupQuestion, backupQuestion, T("Transaksjon feilet: AVVIST"),
                              T("Transaksjon feilet: AVVIST")}));
        // The exception names the kind, so a caller that asks for something this driver lacks is
        // not mistaken for a declined card.
        try {
            b.SendBaxiDotNet(8, 0, 0, QString());
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Function 8 is not implemented in BAXI.NET"));
        }
        // A terminal that cannot be opened is not ready.
        b.BaxiCtrl->Close();
        // The next payment tries to open the component again and fails, which must raise an error
        // and not start a payment.
        sim.openAnswer = 0;
        try {
            b.SendBaxiDotNet(1, 10000, 0, QString());
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Terminalen er ikke klar"));
        }
        // The leading space belongs to the expected text and must be kept in the comparison.
        QCOMPARE(TBaxiDotNetBankTerminal::GetErrorMessage(7008),
                 QStringLiteral(" No host contact."));
        QCOMPARE(TBaxiDotNetBankTerminal::GetErrorMessage(1),
                 QStringLiteral("Ukjent feil i Baxi. Feilkode: 1"));
    }

    // "Avstem bankterminal" on both BAXI drivers: administration 12592.
    void baxiZReport_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("call");
        QTest::newRow("ActiveX") << 3 << QStringLiteral("Administration(12592)");
        QTest::newRow(".NET") << 4 << QStringLiteral("Administration(\"0000\", 12592)");
    }
    void baxiZReport()
    {
        QFETCH(int, type);
        QFETCH(QString, call);
        testsupport::TerminalSimulatorer sims;
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        QTemporaryDir dok;
        TerminalMiljo miljo;
        Installasjon().DokPath = dok.path() + QLatin1Char('/');
        // Both simulators are prepared alike, and the row's type decides which one is used. Result
        // 1 is the successful outcome, as for other administration.
        sims.baxi->svar.print = QStringList{QStringLiteral("AVSTEMT")};
        sims.baxi->svar.result = 1;
        sims.dotNet->svar.print = QStringList{QStringLiteral("AVSTEMT")};
        sims.dotNet->svar.result = 1;
        TfrmOrdrebetaling &dlg = TfrmOrdrebetaling::Felles(nullptr);
        dlg.SetMiljo(&miljo);
        InstallerBankterminalZOppgjor();
        prompt.answer(Button::Yes);
        AvstemBankterminal(type);
        setBankterminal(nullptr);
        // The BAXI drivers stay open.
        QVERIFY(type == 3 ? bool(dlg.BaxiBankTerminal) : bool(dlg.BaxiDotNetBankTerminal));
        // The list is copied while the dialog and its driver still exist; after the delete it is
        // too late to ask for it.
        const QStringList calls = type == 3 ? sims.baxi->calls : sims.dotNet->calls;
        delete &dlg;
        QCOMPARE(prompt.texts(), zDone);
        // One administrative call is enough here, while the type 2 driver needs two. The clerk's
        // texts are the same for all three drivers.
        QCOMPARE(calls, (QStringList{QStringLiteral("Open()"), call}));
        const QStringList files = QDir(dok.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile f(dok.filePath(files.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("AVSTEMT"));
    }
};

// The test class is declared in a .cpp file, so the .moc include has to stay below it; without it
// the class has no meta-object and the program won't link.
QTEST_MAIN(tst_Kortterminaler)
#include "tst_kortterminaler.moc"
