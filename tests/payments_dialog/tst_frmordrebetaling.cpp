/*
 * Drives the payment dialog through its real widgets against a test database and checks what it
 * asks, stores and sends to outside services. TestMiljo stands in for the dialog's surroundings
 * and hands out the fake terminal, Vipps client and key locker, which log calls and give scripted
 * answers. A case builds a Fixture, often with SQL that adjusts order 10, sets the switches, calls
 * locate() and then acts on the shown dialog inside the lambda given to run(). After that it
 * compares the prompts, the stored payments and the order itself. The mode switches are global and
 * TestMiljo's constructor resets them, so a case must set them after its Fixture is built.
 */
#include "ordrebetalingfixture.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "payments/frmOrdrebetaling.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/pause.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <functional>

using namespace platform;

namespace {

// Decodes a literal as UTF-8 while the test runs. It is used for the expected texts that hold
// Norwegian letters, the no-break space U+00A0 that groups thousands, or the minus sign U+2212 the
// shop's format uses instead of a hyphen.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A card terminal that records what it was asked and answers as told.
class FakeTerminal : public TBankterminal
{
public:
    // Defaults describe a terminal that is ready and approves. The terminal cases change both
    // before the dialog is shown: klar false keeps Betal from being called at all, godkjenn false
    // lets the call happen and declines it.
    bool klar = true, godkjenn = true;
    QString kvittering;
    // IssuerID() hands this to the dialog. The terminal case sets it to 4 and maps card issuer 4
    // to payment form 2 in the database, which gives stored rows such as "2 451.25 4".
    int issuer = 0;
    QStringList kall;
    // The terminal number passed in is ignored; the answer depends on klar alone.
    bool Klar(int) override { return klar; }
    bool Betal(int type, TTerminalTransaksjon kind, qint64 belop, qint64 kontant,
               const QString &op) override
    {
        // The call is logged before the answer is given, so a declined payment leaves a trace too.
        // The fields are terminal type, transaction kind as a number, amount in øre, cash back in
        // øre and the op text. "3 1 60000 14875 7" is type 3, kind 1, 600.00 on the card with
        // 148.75 of it as cash back.
        kall << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(type)
                    .arg(int(kind))
                    .arg(belop)
                    .arg(kontant)
                    .arg(op);
        return godkjenn;
    }
    // The meaning runs against the name: true stands for a bank card having been drawn instead of
    // a bonus card. bonusCard() sets it from its bankCard column and expects the warning to the
    // clerk when it is true.
    bool bonus = false;
    bool Bonusregistrering(qint64 belop, const QString &op) override
    {
        // Shares the kall list with Betal, so a test sees the order of both sorts of call. The
        // leading word "bonus" tells them apart.
        kall << QStringLiteral("bonus %1 %2").arg(belop).arg(op);
        return bonus;
    }
    // Reports the terminal as running on its manual backup solution. pointBackup() turns it on;
    // elsewhere it stays false.
    bool reserve = false;
    bool UseBackupSolution() const override { return reserve; }
    QString Kvittering() const override { return kvittering; }
    int IssuerID() const override { return issuer; }
};

// A Vipps client that records the call and answers as told.
struct VippsSvar
{
    // Returned by both Capture and Refund. A failure that carries a message is scripted through
    // feil instead.
    bool ok = true;
    QString feil; // raised when set
    QStringList kall;
};
// Keeps its answers and its log in a VippsSvar outside itself. LagVippsKlient makes a new client
// on each call and gives it away, so anything stored in the client would be gone by the time the
// test compares it.
class FakeVipps : public TVippsKlient
{
public:
    explicit FakeVipps(VippsSvar &s) : svar(s) {}
    // A reference, not a copy: calls logged here show up in the environment's vippsSvar. The
    // VippsSvar must outlive the client, which holds because it is a member of TestMiljo.
    VippsSvar &svar;
    bool Capture(const QString &phone, const QString &orderId, const QString &text,
                 double amount) override
    {
        // Only the first five characters of the order reference are logged, such as "1010T". The
        // reference is 11 characters long and its tail is not known in advance, so a fixed
        // expected string could not contain it. The amount is written with a dot and two decimals
        // whatever the shop's format is.
        svar.kall << QStringLiteral("capture %1 %2 %3 %4")
                         .arg(phone, orderId.left(5), text)
                         .arg(amount, 0, 'f', 2);
        // The error comes after the call is logged, so a failing capture still counts as
        // attempted. vippsFails() uses this to check that the message reaches the clerk and the
        // dialog stays usable.
        if (!svar.feil.isEmpty())
            throw Error(svar.feil);
        return svar.ok;
    }
    bool Refund(const QString &phone, const QString &orderId, const QString &text,
                double amount) override
    {
        // The whole reference is logged here, unlike in Capture. In the refund row it is empty,
        // which is why the expected text has two spaces after the phone number. The amount arrives
        // positive, 1670.00 for an order of -1670.
        svar.kall << QStringLiteral("refund %1 %2 %3 %4")
                         .arg(phone, orderId, text)
                         .arg(amount, 0, 'f', 2);
        return svar.ok;
    }
    QString PhoneNumber() const override { return QStringLiteral("41234567"); }
    // Expected again in the order's invoice text in vippsCoversAll(), as the Vipps
    // betalingsreferanse.
    QString ReceiptText() const override { return QStringLiteral("VR-77"); }
};

// The key-locker service: the free places it offers and the reservations asked for.
class FakeSharebox : public TSharebox
{
public:
    // Four parts read by position: reservation id, subscription id, locker name and drawer number.
    // The sharebox cases show the mapping: R1 and S9 return in the reservation call, Hovedskap and
    // 4 in the question to the clerk. A list with a single text is an error to show, and a single
    // empty string means the locker is full.
    QStringList ledig{QStringLiteral("R1"), QStringLiteral("S9"), QStringLiteral("Hovedskap"),
                      QStringLiteral("4")};
    bool reserver = true;
    QStringList kall;
    QStringList GetShareboxAvailableReservation(const QString &sessionId) override
    {
        kall << QStringLiteral("ledig ") + sessionId;
        return ledig;
    }
    bool ReserveShareboxAvailableReservationWithPayment(
        const QString &sessionId, const QString &subscriptionId, const QString &reservationId,
        const QString &name, const QString &exchangeMethod, const QString &mobile,
        int paymentProvider, double amount) override
    {
        // The arguments are joined into one log entry with bars between them, so an empty part
        // stays visible and a swapped pair of ids fails the comparison. The order is the parameter
        // order, not that of the ledig list: S9 comes before R1.
        kall << QStringList{sessionId,
                            subscriptionId,
                            reservationId,
                            name,
                            exchangeMethod,
                            mobile,
                            QString::number(paymentProvider),
                            QString::number(amount, 'f', 2)}
                    .join(QLatin1Char('|'));
        return reserver;
    }
};

// Supplies what the dialog needs from outside: services, terminal type and shop settings. It owns
// the fakes and lends out plain pointers to the terminal and the locker, so their logs can still
// be read after the dialog has closed.
class TestMiljo : public TOrdrebetalingMiljo
{
public:
    // No card terminal, no Vipps, not centrally managed, no document folder, until a
    // case says otherwise.
    TestMiljo()
    {
        // These switches are shared by the whole process and would keep the values of the previous
        // case. Resetting them here makes a case independent of the order in which the cases run,
        // and it also means that a switch set before the Fixture is built is lost.
        Driftsmodus().bBankterminalActive = false;
        Driftsmodus().bVippsActive = false;
        Driftsmodus().UlmaroStyrt = false;
        Installasjon().DokPath.clear();
    }
    // Switches two things together: Sharebox() returns the fake instead of null, and
    // Innstillinger() fills in the account settings. The button for the locker is expected hidden
    // while this is false.
    bool sharebox = false;
    FakeSharebox skap;
    TSharebox *Sharebox() override { return sharebox ? &skap : nullptr; }
    // Separate from the global bVippsActive. The Vipps group needs both; the groups row with Vipps
    // configured but no client expects it hidden.
    bool kanVipps = true;
    bool KanVipps() const override { return kanVipps; }
    VippsSvar vippsSvar;
    // The three settings passed in are ignored. Ownership of the client goes to the caller while
    // its answers and log stay in vippsSvar.
    std::unique_ptr<TVippsKlient> LagVippsKlient(const QString &, const QString &,
                                                 const QString &) override
    {
        return std::make_unique<FakeVipps>(vippsSvar);
    }
    // The terminal type. The cases set 1 for the backup solution, 2 for the bonus card and 3 for
    // ordinary card payments, and 0 goes with no terminal. It is set apart from
    // bBankterminalActive, so a terminal case has to set both.
    int type = 0;
    FakeTerminal drv;
    int Bankterminaltype() const override { return type; }
    TOrdrebetalingInnstillinger Innstillinger() const override
    {
        TOrdrebetalingInnstillinger v;
        // The blanks around the name are deliberate input. The Vipps text is expected as "Kjøp ved
        // Dekksenteret 451.25" with single spaces, so the dialog has to trim the name before using
        // it.
        v.navn = QStringLiteral(" Dekksenteret ");
        if (sharebox) {
            v.shareboxBruker = QStringLiteral("sb-user");
            v.shareboxPassord = QStringLiteral("sb-password");
            // The session and the payment type are seen again in the reservation call, as its
            // first part and as the 2 before the amount.
            v.shareboxSesjon = QStringLiteral("sb-session_id");
            v.shareboxBetalingstype = QStringLiteral("2");
        }
        return v;
    }
    TBankterminal *Bankterminal() override
    {
        // Follows the global switch each time it is asked, so turning bBankterminalActive on is
        // enough to make the fake appear. Null means that the shop has no terminal.
        return Driftsmodus().bBankterminalActive ? &drv : nullptr;
    }
};

// Ties the shared fixture to this file's TestMiljo. Inheriting the constructors lets a case pass
// its SQL straight to the fixture, or nothing for the plain order with 451.25 due.
struct Fixture : testsupport::OrdrebetalingFixture<TestMiljo>
{
    using OrdrebetalingFixture::OrdrebetalingFixture;
};

} // namespace

// Checks in the lambdas given to run() need care: QCOMPARE and QVERIFY return from the function
// they stand in when they fail. Inside a lambda that ends the lambda alone, and the test method
// goes on to its own checks with the failure already recorded. For the same reason such a lambda
// must return nothing.
class tst_Ordrebetaling : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts are written in Norwegian format, with a decimal comma and a no-break
        // space between thousands. With other shop settings nearly every comparison of a shown
        // amount would fail.
        testsupport::useNorwegianShop();
        // Created once and kept for all cases in this class. It is made here and not in a
        // constructor, so that it comes after the shop settings above.
        env = std::make_unique<testsupport::TestEnvironment>();
        // Scales the program's own pauses to nothing, so the cases do not spend time waiting.
        Pause::setScale(0);
    }

    // The clerk types what the customer hands over into the focused cash field and
    // presses Enter; the change is asked for and stored as cash is (whole kroner).
    void cashWithChange_data()
    {
        // The rows rest on 451.25 being due. 500 gives 48.75 in change, which becomes 49,00 in
        // whole kroner. Stored rows read as payment form, amount and card issuer, with -1 for no
        // issuer; form 1 is cash, and change is a negative cash row. A result of -1 means that the
        // dialog was still open when the action ended.
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("result");
        QTest::newRow("500, yes")
            << QStringLiteral("500") << int(Button::Yes)
            << QStringList{T("Vil du utbetale kr. 49,00 i kontanter til kunde?")}
            << QStringList{QStringLiteral("1 500.00 -1"), QStringLiteral("1 -49.00 -1")}
            << int(QDialog::Accepted);
        QTest::newRow("500, no: stays open")
            << QStringLiteral("500") << int(Button::No)
            << QStringList{T("Vil du utbetale kr. 49,00 i kontanter til kunde?")} << QStringList()
            << -1;
        // 2000 less 451.25 is 1548.75, rounded to 1549. The amount has four digits so that the
        // thousands separator appears in the question, while the stored value stays plain.
        QTest::newRow("2000: the change as paid, in the shop's format")
            << QStringLiteral("2000") << int(Button::Yes)
            << QStringList{T("Vil du utbetale kr. 1\u00a0549,00 i kontanter til kunde?")}
            << QStringList{QStringLiteral("1 2000.00 -1"), QStringLiteral("1 -1549.00 -1")}
            << int(QDialog::Accepted);
        QTest::newRow("exact, no question")
            << QStringLiteral("451,25") << int(Button::Yes) << QStringList()
            << QStringList{QStringLiteral("1 451.00 -1")} << int(QDialog::Accepted);
        // 451.28 leaves 0.03 over, which rounds to 0.00. There is nothing to hand back and no
        // question, yet a change row of 0.00 is stored, unlike in the exact case above. The amount
        // is typed with a dot here and with a comma above; both must be read as decimals.
        QTest::newRow("3 øre short of the change is posted without asking")
            << QStringLiteral("451.28") << int(Button::Yes) << QStringList()
            << QStringList{QStringLiteral("1 451.00 -1"), QStringLiteral("1 0.00 -1")}
            << int(QDialog::Accepted);
    }
    void cashWithChange()
    {
        QFETCH(QString, given);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, stored);
        QFETCH(int, result);
        Fixture f;
        QVERIFY(f.locate());
        // Set before run(), because the question comes up while the key press in the lambda is
        // still being handled. The button travels through the data table as an int and is turned
        // back here.
        f.prompt.answer(Button(answer));
        const int r = f.run([&](TfrmOrdrebetaling &d) {
            QCOMPARE(d.dTotAmount, 451.25);
            QCOMPARE(f.w<QPushButton>("btnBetalAltKontant")->text(),
                     QStringLiteral("          Betal kr. 451,25 kontant."));
            auto *kontant = f.w<QLineEdit>("Bet2Belop");
            // The cash field must have the focus as soon as the dialog is shown, since the clerk
            // is meant to type without clicking first.
            QCOMPARE(d.focusWidget(), kontant);
            QTest::keyClicks(kontant, given); // the "0" shown is selected and replaced
            QTest::keyClick(kontant, Qt::Key_Return);
        });
        QCOMPARE(f.prompt.texts(), texts);
        // For the "no" row this must be empty: declining to pay out the change must leave no trace
        // of the 500 already entered.
        QCOMPARE(f.payments(), stored);
        QCOMPARE(r, result);
    }

    // OK and "Betal med kort" follow the amounts, the chosen form and the terminal.
    void okEnabled_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("other"); // payment form chosen under "Annet:"
        QTest::addColumn<QString>("otherAmount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("cardButton");
        auto row = [](const char *name, bool terminal, const char *card, const char *cash,
                      const char *other, const char *otherAmount, const char *total,
                      const char *rest, bool ok, bool cardButton) {
            QTest::newRow(name) << terminal << QString::fromUtf8(card) << QString::fromUtf8(cash)
                                << QString::fromUtf8(other) << QString::fromUtf8(otherAmount)
                                << QString::fromUtf8(total) << QString::fromUtf8(rest) << ok
                                << cardButton;
        };
        // In each row the rest is 451.25 less the total. One øre short, 451,24, still blocks both
        // buttons, so the test for covered is exact and not made on rounded kroner.
        row("nothing entered", false, "0", "0", "", "0", "0,00", "451,25", false, false);
        row("cash short by an øre", false, "0", "451,24", "", "0", "451,24", "0,01", false, false);
        row("cash covers", false, "0", "451,25", "", "0", "451,25", "0,00", true, true);
        row("card and cash cover", false, "200", "251,25", "", "0", "451,25", "0,00", true, true);
        row("other amount without a form does not count", false, "0", "0", "", "451,25", "0,00",
            "451,25", false, false);
        row("other amount with a form", false, "0", "0", "Visa", "451,25", "451,25", "0,00", true,
            true);
        row("lone minus counts as 0", false, "0", "-", "", "0", "0,00", "451,25", false, false);
        // With a terminal, a card amount may not be booked by OK, as the card would then not be
        // charged; the clerk has to go through "Betal med kort". With cash alone, as in the next
        // row, OK is open again.
        row("terminal: a card amount waits for the terminal", true, "451,25", "0", "", "0",
            "451,25", "0,00", false, true);
        row("terminal: cash alone", true, "0", "500", "", "0", "500,00", "\u221248,75", true, true);
    }
    void okEnabled()
    {
        QFETCH(bool, terminal);
        QFETCH(QString, card);
        QFETCH(QString, cash);
        QFETCH(QString, other);
        QFETCH(QString, otherAmount);
        QFETCH(QString, total);
        QFETCH(QString, rest);
        QFETCH(bool, ok);
        QFETCH(bool, cardButton);
        Fixture f;
        Driftsmodus().bBankterminalActive = terminal;
        // The type has to agree with the switch: 3 for a terminal and 0 for none.
        f.miljo.type = terminal ? 3 : 0;
        QVERIFY(f.locate());
        f.run([&](TfrmOrdrebetaling &d) {
            QCOMPARE(f.w<QPushButton>("btnOk")->isEnabled(), false);
            QCOMPARE(f.w<QPushButton>("btnTerminal")->isVisible(), terminal);
            // Typed field by field, with the form chosen before its amount, as a clerk would do
            // it. The totals are read after the last change, so they show that the dialog
            // recalculates as the fields are edited.
            f.type("Bet1Belop", card);
            f.type("Bet2Belop", cash);
            if (!other.isEmpty())
                f.chooseOther(other);
            f.type("Bet3Belop", otherAmount);
            QCOMPARE(f.w<QLineEdit>("Totalt")->text(), total);
            QCOMPARE(f.w<QLineEdit>("RestSum")->text(), rest);
            QCOMPARE(f.w<QPushButton>("btnOk")->isEnabled(), ok);
            // Enabled state is checked without regard to visibility: without a terminal the button
            // is hidden, yet its state still follows whether the amount is covered.
            QCOMPARE(f.w<QPushButton>("btnTerminal")->isEnabled(), cardButton);
            // Hiding ends the showing without OK or Avbryt. The check after run() can then tell
            // that entering amounts alone stores nothing.
            d.hide();
        });
        QCOMPARE(f.payments(), QStringList());
    }

    // Split over payment forms; only what is entered is posted, the change as cash.
    void split_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("otherAmount");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("stored");
        // 300 and 200 make 500, so 48.75 is over and 49 is paid out. The expected rows also fix
        // the order of posting: card, cash, the other form and last the change.
        QTest::newRow("card and cash with change")
            << QStringLiteral("300") << QStringLiteral("200") << QString() << QStringLiteral("0")
            << QStringList{T("Vil du utbetale kr. 49,00 i kontanter til kunde?")}
            << QStringList{QStringLiteral("2 300.00 -1"), QStringLiteral("1 200.00 -1"),
                           QStringLiteral("1 -49.00 -1")};
        // 200, 100 and 151.25 add up to exactly 451.25, so no change row appears. Card and other
        // forms keep their øre; whole kroner apply to cash.
        QTest::newRow("card, cash and another form, exact")
            << QStringLiteral("200") << QStringLiteral("100") << QStringLiteral("Visa")
            << QStringLiteral("151,25") << QStringList()
            << QStringList{QStringLiteral("2 200.00 -1"), QStringLiteral("1 100.00 -1"),
                           QStringLiteral("3 151.25 -1")};
        // 251.25 and 300 make 551.25, exactly 100 over. The øre are on the card, so nothing is
        // rounded away.
        QTest::newRow("card and cash, change to the krone")
            << QStringLiteral("251,25") << QStringLiteral("300") << QString() << QStringLiteral("0")
            << QStringList{T("Vil du utbetale kr. 100,00 i kontanter til kunde?")}
            << QStringList{QStringLiteral("2 251.25 -1"), QStringLiteral("1 300.00 -1"),
                           QStringLiteral("1 -100.00 -1")};
        // 0.05 over rounds to 0.00. As with cash, the change row is stored with a zero amount and
        // the clerk is not asked.
        QTest::newRow("5 øre over on the card: no cash to hand back, no question")
            << QStringLiteral("451,30") << QStringLiteral("0") << QString() << QStringLiteral("0")
            << QStringList()
            << QStringList{QStringLiteral("2 451.30 -1"), QStringLiteral("1 0.00 -1")};
        // Choosing a form is not enough to post it. Without this rule a row of 0 for Visa would
        // follow the card payment.
        QTest::newRow("another form without an amount is not posted")
            << QStringLiteral("451,25") << QStringLiteral("0") << QStringLiteral("Visa")
            << QStringLiteral("0") << QStringList() << QStringList{QStringLiteral("2 451.25 -1")};
    }
    void split()
    {
        QFETCH(QString, card);
        QFETCH(QString, cash);
        QFETCH(QString, other);
        QFETCH(QString, otherAmount);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, stored);
        Fixture f;
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) {
            f.type("Bet1Belop", card);
            f.type("Bet2Belop", cash);
            if (!other.isEmpty())
                f.chooseOther(other);
            f.type("Bet3Belop", otherAmount);
            QTest::mouseClick(f.w<QPushButton>("btnOk"), Qt::LeftButton);
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(f.payments(), stored);
    }

    // Every amount the dialog shows is the shop's money format, and it is the amount a
    // payment stores: the buttons, the rest, the Vipps amount and what Vipps was asked for.
    void amountsAsTheShopWritesThem_data()
    {
        // The prices are before a 25 percent addition: 495.2 becomes 619, 1336 becomes 1670 and
        // 0.4 becomes 0.50. The rows cover a plain amount, one with a thousands separator, one
        // below a krone and a negative one.
        QTest::addColumn<QString>("line"); // quantity and price of the order's one line
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("stored");
        QTest::newRow("619") << QStringLiteral("1, 495.2") << QStringLiteral("619,00")
                             << T("capture 41234567 1010T Kjøp ved Dekksenteret 619.00")
                             << QStringLiteral("100 619.00 -1");
        QTest::newRow("1 670") << QStringLiteral("1, 1336") << T("1\u00a0670,00")
                               << T("capture 41234567 1010T Kjøp ved Dekksenteret 1670.00")
                               << QStringLiteral("100 1670.00 -1");
        QTest::newRow("0,50") << QStringLiteral("1, 0.4") << QStringLiteral("0,50")
                              << T("capture 41234567 1010T Kjøp ved Dekksenteret 0.50")
                              << QStringLiteral("100 0.50 -1");
        // A quantity of -1 makes the order -1670. The dialog shows it with the minus sign U+2212,
        // asks Vipps to refund a positive 1670.00 and stores the payment as negative.
        QTest::newRow("negative: a refund")
            << QStringLiteral("-1, 1336") << T("\u22121\u00a0670,00")
            << T("refund 41234567  Refundering ved Dekksenteret "
                 "1670.00")
            << QStringLiteral("100 -1670.00 -1");
    }
    void amountsAsTheShopWritesThem()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QFETCH(QString, call);
        QFETCH(QString, stored);
        const QStringList l = line.split(QStringLiteral(", "));
        // Ordered and delivered quantity get the same value, as %1 is replaced in both places. The
        // phone number is stored with spaces and is expected without them in the Vipps call.
        Fixture f(QStringLiteral("update ordre set or_sms = '412 34 567' where or_id = 10;\n"
                                 "update ordrelinje set ol_bestilt = %1, ol_levert = %1, "
                                 "ol_pris = %2 where ol_id = 90001;")
                      .arg(l.at(0), l.at(1)));
        Driftsmodus().bVippsActive = true;
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) {
            QCOMPARE(f.w<QPushButton>("btnBetalAltKontant")->text(),
                     QStringLiteral("          Betal kr. ") + shown + QStringLiteral(" kontant."));
            QCOMPARE(f.w<QPushButton>("btnBetalAltKort")->text(),
                     QStringLiteral("       Betal kr. ") + shown + QStringLiteral(" med kort."));
            QCOMPARE(f.w<QLineEdit>("RestSum")->text(), shown);
            QCOMPARE(f.w<QLineEdit>("Totalt")->text(), QStringLiteral("0,00"));
            QCOMPARE(f.w<QLineEdit>("BetVippsBelop")->text(), shown);
            // The amount shown is the amount sent.
            QTest::mouseClick(f.w<QPushButton>("btnVipps"), Qt::LeftButton);
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.miljo.vippsSvar.kall, QStringList{call});
        QCOMPARE(f.payments(), QStringList{stored});
    }

    // Avbryt posts nothing, takes away what an earlier showing left and moves an order
    // marked paid back to 2.
    void cancel_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("escape");
        QTest::newRow("status 2 stays") << 2 << 2 << false;
        // Status 3 marks an order as paid. When the payment is called off, the mark has to go as
        // well, or the order would look paid with no payments behind it.
        QTest::newRow("status 3 goes back to 2") << 3 << 2 << false;
        QTest::newRow("Escape is Avbryt") << 3 << 2 << true;
    }
    void cancel()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, escape);
        // The payment of 100 has no text, which marks it as left over from an earlier showing and
        // not as paid for good. It must be gone after Avbryt. A row with a text is kept and
        // counted, as alreadyPaid() shows.
        Fixture f(
            QStringLiteral("update ordre set or_status = %1 where or_id = 10;"
                           "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values "
                           "(10, 1, 100, localtimestamp);")
                .arg(before));
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) {
            // The typed 500 would cover the order and call for change. Neither a payment nor a
            // question may come of it once the clerk cancels.
            f.type("Bet2Belop", QStringLiteral("500"));
            if (escape)
                QTest::keyClick(f.w<QLineEdit>("Bet2Belop"), Qt::Key_Escape);
            else
                QTest::mouseClick(f.w<QPushButton>("btnCancel"), Qt::LeftButton);
        });
        QCOMPARE(r, int(QDialog::Rejected));
        QCOMPARE(f.payments(), QStringList());
        QCOMPARE(f.status(), after);
        // The status is checked a second time in the order module's own table. If the dialog
        // changed just the database, the rest of the program would go on working with the old
        // value.
        QCOMPARE(f.om->tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger(), after);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // What was paid for good (with a text) counts; the amount due is what is left.
    void alreadyPaid()
    {
        // The text 'Innbetalt' makes this payment permanent. It covers the full 451.25, so 0.0 is
        // left to pay.
        Fixture f(QStringLiteral(
            "insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_tekst) values "
            "(10, 7, 451.25, localtimestamp, 'Innbetalt');"));
        QVERIFY(f.locate());
        f.run([&](TfrmOrdrebetaling &d) {
            QCOMPARE(d.dTotAmount, 0.0);
            QCOMPARE(f.w<QPushButton>("btnBetalAltKontant")->text(),
                     QStringLiteral("          Betal kr. 0,00 kontant."));
            QCOMPARE(f.w<QPushButton>("btnBetalAltKort")->text(),
                     QStringLiteral("       Betal kr. 0,00 med kort."));
            // OK is open with nothing entered because nothing is due. With 451.25 due, the same
            // empty fields keep it shut, as in the first row of okEnabled.
            QVERIFY(f.w<QPushButton>("btnOk")->isEnabled());
            d.hide();
        });
    }

    // Paying all at once: cash in whole kroner; card without a terminal marks the order
    // paid (3).
    void payAll_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("status");
        // Paying all in cash drops the øre and leaves the status at 2. Paying all by card keeps
        // 451.25 and sets 3, although no terminal has confirmed anything.
        QTest::newRow("cash") << QStringLiteral("btnBetalAltKontant")
                              << QStringList{QStringLiteral("1 451.00 -1")} << 2;
        QTest::newRow("card without a terminal")
            << QStringLiteral("btnBetalAltKort") << QStringList{QStringLiteral("2 451.25 -1")} << 3;
    }
    void payAll()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, stored);
        QFETCH(int, status);
        Fixture f;
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) {
            // The widget name comes from the data row. The temporary byte array lives to the end
            // of the full expression, so the pointer taken from it is valid during the lookup.
            QTest::mouseClick(f.w<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.payments(), stored);
        QCOMPARE(f.status(), status);
        QCOMPARE(f.om->tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger(), status);
    }

    // The groups of outside services show only when configured.
    void groups_data()
    {
        QTest::addColumn<bool>("vipps");
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("vippsShown");
        QTest::newRow("nothing configured") << false << true << false << false;
        QTest::newRow("Vipps") << true << true << false << true;
        // A shop can have Vipps switched on without a usable client. The group must then stay
        // hidden, or the clerk would be offered a button with nothing behind it.
        QTest::newRow("Vipps configured, no client") << true << false << false << false;
        QTest::newRow("terminal") << false << true << true << false;
    }
    void groups()
    {
        QFETCH(bool, vipps);
        QFETCH(bool, client);
        QFETCH(bool, terminal);
        QFETCH(bool, vippsShown);
        Fixture f;
        Driftsmodus().bVippsActive = vipps;
        f.miljo.kanVipps = client;
        Driftsmodus().bBankterminalActive = terminal;
        f.miljo.type = terminal ? 2 : 0;
        QVERIFY(f.locate());
        f.run([&](TfrmOrdrebetaling &d) {
            QCOMPARE(f.w<QGroupBox>("gbVipps")->isVisible(), vippsShown);
            // The amount due is filled in just when the group is shown. Otherwise the hidden field
            // stays at "0", so it cannot add an amount nobody sees.
            QCOMPARE(f.w<QLineEdit>("BetVippsBelop")->text(),
                     vippsShown ? QStringLiteral("451,25") : QStringLiteral("0"));
            QCOMPARE(f.w<QPushButton>("btnBetalAltSharbox")->isVisible(), false);
            // Hidden even in the terminal row, which uses type 2: the bonus card also needs a
            // centrally managed shop, and UlmaroStyrt is false here.
            QCOMPARE(f.w<QGroupBox>("gbLesBonuskort")->isVisible(), false);
            QCOMPARE(f.w<QPushButton>("btnTerminal")->isVisible(), terminal);
            // The entered Vipps amount counts only once it is paid.
            QCOMPARE(f.w<QLineEdit>("RestSum")->text(), QStringLiteral("451,25"));
            // "Annet:" offers the till payment forms.
            auto *annet = f.w<QComboBox>("cxAnnenBetLookup");
            // Entry 0 is blank and stands for no form chosen. That is why the forms below must be
            // found at an index above 0, while -1 means that a form is not offered.
            QCOMPARE(annet->itemText(0), QString());
            QVERIFY(annet->findText(QStringLiteral("Kontant")) > 0);
            QVERIFY(annet->findText(QStringLiteral("Vipps")) > 0);
            QCOMPARE(annet->findText(T("OCR/Kid")), -1);
            d.hide();
        });
    }

    // While the dialog is shown, a new payment form or changed settings come into its
    // choices at once, the form chosen kept.
    void choicesFollowTheSettings()
    {
        Fixture f;
        QVERIFY(f.locate());
        f.run([&](TfrmOrdrebetaling &d) {
            auto *annet = f.w<QComboBox>("cxAnnenBetLookup");
            // Chosen before the changes so that a rebuilt list can be told from a kept one: if the
            // selection were not restored, the text would fall back to another entry.
            annet->setCurrentIndex(annet->findText(QStringLiteral("Vipps")));
            QCOMPARE(f.w<QGroupBox>("gbVipps")->isVisible(), false);
            // Another part of the program stores a payment form and Vipps's gateway.
            Maindatamodule->tblBetalingsform->open();
            // The new form goes through the program's own table instead of SQL, so that the dialog
            // can notice the post. The list is read straight afterwards with no turn of the event
            // loop, so the update must happen within post().
            Maindatamodule->tblBetalingsform->append();
            Maindatamodule->tblBetalingsform->fieldByName(QStringLiteral("BF_ID")).setValue(150);
            Maindatamodule->tblBetalingsform->fieldByName(QStringLiteral("BF_NAVN"))
                .setValue(QStringLiteral("Gavekort"));
            Maindatamodule->tblBetalingsform->post();
            QVERIFY(annet->findText(QStringLiteral("Gavekort")) > 0);
            QCOMPARE(annet->currentText(), QStringLiteral("Vipps"));
            // The switch is changed first and then announced, so that whoever handles the signal
            // reads the new value.
            Driftsmodus().bVippsActive = true;
            Q_EMIT Maindatamodule->settingsChanged();
            QCOMPARE(f.w<QGroupBox>("gbVipps")->isVisible(), true);
            QCOMPARE(annet->currentText(), QStringLiteral("Vipps"));
            // The totals are as before: nothing was paid.
            QCOMPARE(f.w<QLineEdit>("RestSum")->text(), QStringLiteral("451,25"));
            d.hide();
        });
        QCOMPARE(f.prompt.texts(), QStringList());
    }

    // A card amount through the terminal: the transaction kind and the amounts in øre,
    // then the payments and the receipt in the order's invoice text.
    void terminal_data()
    {
        QTest::addColumn<QString>("button"); // empty: the card amount, then "Betal med kort"
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("call"); // empty: the terminal was not called
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("status");
        // An empty button name under a readable label. It sends the lambda in terminal() down the
        // path where amounts are typed and "Betal med kort" is clicked.
        const QString split;
        QTest::newRow("purchase") << split << 2 << true << QStringLiteral("451,25")
                                  << QStringLiteral("0") << true << QStringLiteral("3 0 45125 0 7")
                                  << QStringList{QStringLiteral("2 451.25 4")} << QStringList()
                                  << int(QDialog::Accepted) << 3;
        // 600 on the card is 148.75 more than is due. The terminal gets the exact 14875 øre as
        // cash back, while the stored change is rounded to -149.00. Unlike with OK, the clerk is
        // not asked about the change.
        QTest::newRow("purchase with cash back")
            << split << 2 << true << QStringLiteral("600") << QStringLiteral("0") << true
            << QStringLiteral("3 1 60000 14875 7")
            << QStringList{QStringLiteral("2 600.00 4"), QStringLiteral("1 -149.00 -1")}
            << QStringList() << int(QDialog::Accepted) << 3;
        // -100 on the card and 600 in cash make 500, again 48.75 over. The terminal is told a
        // positive 10000 øre with kind 2, so the direction lies in the kind and not in the sign;
        // the stored row keeps its minus.
        QTest::newRow("return") << split << 2 << true << QStringLiteral("-100")
                                << QStringLiteral("600") << true << QStringLiteral("3 2 10000 0 7")
                                << QStringList{QStringLiteral("2 -100.00 4"),
                                               QStringLiteral("1 600.00 -1"),
                                               QStringLiteral("1 -49.00 -1")}
                                << QStringList() << int(QDialog::Accepted) << 3;
        QTest::newRow("declined") << split << 2 << true << QStringLiteral("451,25")
                                  << QStringLiteral("0") << false << QStringLiteral("3 0 45125 0 7")
                                  << QStringList() << QStringList{T("Kortbetaling ble avvist!")}
                                  << int(QDialog::Rejected) << 2;
        QTest::newRow("pay all by card")
            << QStringLiteral("btnBetalAltKort") << 2 << true << QString() << QString() << true
            << QStringLiteral("3 0 45125 0 7") << QStringList{QStringLiteral("2 451.25 4")}
            << QStringList() << int(QDialog::Accepted) << 3;
        // Starts at status 3 to show that a declined payment also takes back an earlier paid mark
        // and ends at 2.
        QTest::newRow("pay all by card, declined")
            << QStringLiteral("btnBetalAltKort") << 3 << true << QString() << QString() << false
            << QStringLiteral("3 0 45125 0 7") << QStringList()
            << QStringList{T("Kortbetaling feilet!")} << int(QDialog::Rejected) << 2;
        // The terminal would approve here, so the failure can come from its not being ready alone.
        // The expected call is empty: Betal must not be tried on a terminal that has answered no.
        QTest::newRow("terminal not ready")
            << QStringLiteral("btnBetalAltKort") << 3 << false << QString() << QString() << true
            << QString() << QStringList() << QStringList{T("Kortbetaling feilet!")}
            << int(QDialog::Rejected) << 2;
    }
    void terminal()
    {
        QFETCH(QString, button);
        QFETCH(int, before);
        QFETCH(bool, ready);
        QFETCH(QString, card);
        QFETCH(QString, cash);
        QFETCH(bool, approve);
        QFETCH(QString, call);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, texts);
        QFETCH(int, result);
        QFETCH(int, status);
        // The invoice text starts as 'Takk' so that adding can be told from replacing. Issuer 4 is
        // tied to payment form 2 whether or not it already exists, which makes the expected form
        // independent of the test database's own card issuers.
        Fixture f(QStringLiteral("update ordre set or_faktfritekst = 'Takk', or_status = %1 "
                                 "where or_id = 10;"
                                 "insert into kortutsteder (ko_id, ko_navn, ko_bf_id) values "
                                 "(4, 'Visa', 2) on conflict (ko_id) do update set ko_bf_id = 2;")
                      .arg(before));
        Driftsmodus().bBankterminalActive = true;
        f.miljo.type = 3;
        f.miljo.drv.godkjenn = approve;
        f.miljo.drv.klar = ready;
        f.miljo.drv.kvittering = QStringLiteral("KVITTERING");
        f.miljo.drv.issuer = 4;
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) {
            if (!button.isEmpty()) {
                QTest::mouseClick(f.w<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
                return;
            }
            f.type("Bet1Belop", card);
            f.type("Bet2Belop", cash);
            // The amounts cover the order, yet OK stays shut because part of them is on the card.
            // The terminal button is the way on.
            QVERIFY(!f.w<QPushButton>("btnOk")->isEnabled());
            QTest::mouseClick(f.w<QPushButton>("btnTerminal"), Qt::LeftButton);
        });
        QCOMPARE(r, result);
        QCOMPARE(f.miljo.drv.kall, call.isEmpty() ? QStringList() : QStringList{call});
        QCOMPARE(f.payments(), stored);
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(f.status(), status);
        // The receipt is added after the old text on a new line whenever the terminal was called,
        // also when it declined. Without a call the text must be untouched.
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select or_faktfritekst from ordre where or_id = 10"))
                     .toString(),
                 call.isEmpty() ? QStringLiteral("Takk") : QStringLiteral("Takk\r\nKVITTERING"));
        // The issuer belongs to one payment. It has to be cleared after the posting, so that a
        // later payment in the same dialog is not stored with the card issuer of this one.
        QCOMPARE(f.dlg->iIssuerId, -1);
    }

    // A Vipps payment that covers the amount closes the dialog at once; its phone and
    // references go into the order's texts.
    void vippsCoversAll()
    {
        Fixture f(QStringLiteral("update ordre set or_sms = '412 34 567' where or_id = 10;"));
        Driftsmodus().bVippsActive = true;
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) {
            QTest::mouseClick(f.w<QPushButton>("btnVipps"), Qt::LeftButton);
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.miljo.vippsSvar.kall,
                 QStringList{T("capture 41234567 1010T Kjøp ved Dekksenteret 451.25")});
        QCOMPARE(f.payments(), QStringList{QStringLiteral("100 451.25 -1")});
        // The reference is read back from the order because its end is not known beforehand. Its
        // start and its length of 11 are checked first, and then the same value is used to build
        // the expected invoice text.
        const QString rekvnr =
            f.dm->dbMain->scalar(QStringLiteral("select or_rekvnr from ordre where or_id = 10"))
                .toString();
        QVERIFY2(rekvnr.startsWith(QLatin1String("1010T")) && rekvnr.size() == 11,
                 qPrintable(rekvnr));
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select or_faktfritekst from ordre where or_id = 10"))
                     .toString(),
                 QStringLiteral("Vippset til telefonnummer: 41234567\r\nVipps "
                                "betalingsreferanse: VR-77\r\nIntern referanse: ") +
                     rekvnr);
    }

    // A Vipps payment captured before Avbryt is not lost when the dialog is shown again:
    // it counts as paid and stays with the order.
    void vippsSurvivesCancel()
    {
        Fixture f;
        Driftsmodus().bVippsActive = true;
        QVERIFY(f.locate());
        int r = f.run([&](TfrmOrdrebetaling &d) {
            // 200 of 451.25 leaves 251.25, so the dialog has to stay open. The Vipps button is
            // then shut, which keeps the same showing from capturing twice.
            f.type("BetVippsBelop", QStringLiteral("200"));
            QTest::mouseClick(f.w<QPushButton>("btnVipps"), Qt::LeftButton);
            QVERIFY(d.isVisible());
            QCOMPARE(f.w<QLineEdit>("RestSum")->text(), QStringLiteral("251,25"));
            QVERIFY(!f.w<QPushButton>("btnVipps")->isEnabled());
            QTest::mouseClick(f.w<QPushButton>("btnCancel"), Qt::LeftButton);
        });
        QCOMPARE(r, int(QDialog::Rejected));
        // Avbryt normally removes the payments of a showing. This one must stay, because the
        // customer's money has already been taken.
        QCOMPARE(f.payments(), QStringList{QStringLiteral("100 200.00 -1")});
        r = f.run([&](TfrmOrdrebetaling &d) {
            // The second showing starts from the remaining 251.25 and not from 451.25, and Vipps
            // may be used again for it.
            QCOMPARE(d.dTotAmount, 251.25);
            QVERIFY(f.w<QPushButton>("btnVipps")->isEnabled());
            f.type("Bet2Belop", QStringLiteral("251,25"));
            QTest::keyClick(f.w<QLineEdit>("Bet2Belop"), Qt::Key_Return);
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.payments(),
                 (QStringList{QStringLiteral("100 200.00 -1"), QStringLiteral("1 251.00 -1")}));
    }

    // A Vipps failure is shown and the dialog stays open as it was.
    void vippsFails()
    {
        Fixture f;
        Driftsmodus().bVippsActive = true;
        // Makes Capture throw this text. It must reach the clerk unchanged, which the prompt
        // comparison at the end checks.
        f.miljo.vippsSvar.feil = QStringLiteral("Vipps svarte ikke");
        QVERIFY(f.locate());
        f.run([&](TfrmOrdrebetaling &d) {
            QTest::mouseClick(f.w<QPushButton>("btnVipps"), Qt::LeftButton);
            QVERIFY(d.isVisible());
            // Checks that the dialog accepts input after the error, so that the clerk can try
            // again or pay in another way. A dialog left disabled would have to be killed.
            QVERIFY(d.isEnabled());
            QVERIFY(f.w<QPushButton>("btnVipps")->isEnabled());
            QVERIFY(!d.bOkToEndVipps);
            d.hide();
        });
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("Vipps svarte ikke")});
        QCOMPARE(f.payments(), QStringList());
    }

    // A payment the database refuses leaves the dialog open with nothing posted, rather
    // than letting the sale be invoiced unpaid.
    void refusedPaymentKeepsDialogOpen()
    {
        // The limit of 250 lets one part of the payment through and stops the other: the card's
        // 300 is refused while the cash of 200 would be accepted. No payments at the end therefore
        // means that the posting succeeds or fails as a whole.
        Fixture f(
            QStringLiteral("alter table betaling add constraint t_lite check (be_belop < 250);"));
        QVERIFY(f.locate());
        f.run([&](TfrmOrdrebetaling &d) {
            f.type("Bet1Belop", QStringLiteral("300"));
            f.type("Bet2Belop", QStringLiteral("200"));
            QTest::mouseClick(f.w<QPushButton>("btnOk"), Qt::LeftButton);
            QVERIFY(d.isVisible());
            // A second attempt on the same open dialog, this time the whole amount in cash. 451 is
            // above the limit too, so it must be refused in the same way.
            QTest::mouseClick(f.w<QPushButton>("btnBetalAltKontant"), Qt::LeftButton);
            QVERIFY(d.isVisible());
            d.hide();
        });
        QCOMPARE(f.payments(), QStringList());
        const QStringList texts = f.prompt.texts();
        // The first text is the question about 49 in change for 500 entered. Paying all in cash
        // asks nothing, so its click adds a refusal and no question.
        QCOMPARE(texts.size(), 3); // the change, then the two refusals
        QVERIFY(texts.at(1).startsWith(QLatin1String("Betalingen ble ikke lagret")));
        QVERIFY(texts.at(2).startsWith(QLatin1String("Betalingen ble ikke lagret")));
        // A file named Betaling_kl_ and something more must be left in the document folder. The
        // test asks just that at least one exists.
        QCOMPARE(QDir(f.dok.path()).entryList({QStringLiteral("Betaling_kl_*")}).size() > 0, true);
    }

    // The key locker: refusals post nothing; a reservation is noted in the internal text
    // and the whole amount is posted as "Betales via Sharebox".
    void sharebox_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("reserved");
        const QString full = QStringLiteral(
            "update ordre set or_sms = '412 34 567', or_bilregnr = 'AB12345' where or_id = 10;");
        const QStringList places{QStringLiteral("R1"), QStringLiteral("S9"),
                                 QStringLiteral("Hovedskap"), QStringLiteral("4")};
        // The number stored as '412 34 567' must be shown with country code and without spaces,
        // since the clerk confirms it here before anything is sent.
        const QString ask =
            T("Vil du reservere plass for UTLEVERING av nøkkel til kunde i skapet \"Hovedskap\" i "
              "skuff nr. 4, og sende betalingsoppfordring via Sharebox og reservasjonen til: "
              "+4741234567?\n\nNB! husk at mobilnummeret må ha landskode!");
        // The phone number is there but the registration number is not. One missing value is
        // enough to refuse, before the clerk is asked anything.
        QTest::newRow("no registration number")
            << QStringLiteral("update ordre set or_sms = '41234567' where or_id = 10;") << places
            << int(Button::Yes)
            << QStringList{T("Det må være fylt ut et mobilnummer på enten kunden eller ordren, "
                             "samt regnummer på ordren før du kan reservere plass i skapet")}
            << false;
        QTest::newRow("the service's error")
            << full << QStringList{QStringLiteral("Sharebox errorcode 17")} << int(Button::Yes)
            << QStringList{QStringLiteral("Sharebox errorcode 17")} << false;
        // A list holding one empty string, not an empty list, is the way a full locker is told
        // here.
        QTest::newRow("full") << full << QStringList{QString()} << int(Button::Yes)
                              << QStringList{QStringLiteral("Skapet er fullt!")} << false;
        QTest::newRow("declined by the clerk")
            << full << places << int(Button::No) << QStringList{ask} << false;
        QTest::newRow("reserved") << full << places << int(Button::Yes) << QStringList{ask} << true;
    }
    void sharebox()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, places);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, reserved);
        // The earlier internal text makes it possible to see that a refusal leaves it alone and
        // that a reservation is put in front of it.
        Fixture f(setup + QStringLiteral(
                              "update ordre set or_internfritekst = 'Gammel' where or_id = 10;"));
        f.miljo.sharebox = true;
        f.miljo.skap.ledig = places;
        QVERIFY(f.locate());
        f.prompt.answer(Button(answer));
        const int r = f.run([&](TfrmOrdrebetaling &d) {
            auto *b = f.w<QPushButton>("btnBetalAltSharbox");
            QVERIFY(b->isVisible());
            QCOMPARE(b->text(), QStringLiteral("      Betal kr. 451,25"));
            QTest::mouseClick(b, Qt::LeftButton);
            // On a refusal the dialog must still be open, and the test has to close it. After a
            // reservation it closes by itself, which the result checked below confirms.
            if (!reserved) {
                QVERIFY(d.isVisible());
                d.hide();
            }
        });
        QCOMPARE(f.prompt.texts(), texts);
        const QString intern =
            f.dm->dbMain
                ->scalar(QStringLiteral("select or_internfritekst from ordre where or_id = 10"))
                .toString();
        if (!reserved) {
            QCOMPARE(f.payments(), QStringList());
            QCOMPARE(intern, QStringLiteral("Gammel"));
            return;
        }
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(f.payments(), QStringList{QStringLiteral("200 451.25 -1")});
        // last() skips the request for free places that was logged before it. The reservation asks
        // for 451.00, in whole kroner, while the payment stored above is 451.25. The name joins
        // the registration number, a part that is empty for this order, and the customer.
        QCOMPARE(f.miljo.skap.kall.last(),
                 QStringLiteral(
                     "sb-session_id|S9|R1|AB12345 -  - Ola Nordmann|out|+4741234567|2|451.00"));
        // Only the end is compared; whatever stands before " - reservasjon utlevering" is left
        // open. The new note comes first, with the old text on the next line.
        QVERIFY2(
            intern.endsWith(T(" - reservasjon utlevering: R1 i skap \"Hovedskap\" og skuff nr. "
                              "4, og sendt betalingsoppfordring via Sharebox og reservasjonen "
                              "til: +4741234567.\r\nGammel")),
            qPrintable(intern));
        // Checks that payment form 200 exists under this name, so that the stored payment does not
        // point at a form that cannot be shown.
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select bf_navn from betalingsform where bf_id = 200"))
                     .toString(),
                 QStringLiteral("Betales via Sharebox"));
    }

    // The bonus card, offered in a centrally managed shop with the SteriaPAY terminal: a
    // bank card drawn instead is told to the clerk; nothing is posted either way.
    void bonusCard_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("bankCard");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("texts");
        const QString ask = T("Trykk Ja for å lese av kundens bonuskort. Pass på at kunde trekker "
                              "bonuskortet, og ikke bankkortet!");
        QTest::newRow("no") << int(Button::No) << false << QStringList() << QStringList{ask};
        // The whole amount due, 45125 øre, goes along with the reading. A bonus card that was read
        // gives no further message.
        QTest::newRow("bonus card read")
            << int(Button::Yes) << false << QStringList{QStringLiteral("bonus 45125 7")}
            << QStringList{ask};
        // Here the terminal has charged the card, but the dialog posts nothing itself. The message
        // tells the clerk to enter the amount by hand under "Annet".
        QTest::newRow("bank card drawn")
            << int(Button::Yes) << true << QStringList{QStringLiteral("bonus 45125 7")}
            << QStringList{ask, T("Kunde har trekt bankkort i stedet for bonuskort! \r\rBetalingen "
                                  "er gått gjennom! For å fullføre salget, må du bruker betaling "
                                  "\"Annet\" nederst, og der velge bankkort og skrive inn "
                                  "korrekt totalbeløp!")};
    }
    void bonusCard()
    {
        QFETCH(int, answer);
        QFETCH(bool, bankCard);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, texts);
        Fixture f;
        // Both switches and type 2 are needed for the bonus card group to show. With the terminal
        // alone it stays hidden, as groups() checks.
        Driftsmodus().UlmaroStyrt = true;
        Driftsmodus().bBankterminalActive = true;
        f.miljo.type = 2;
        f.miljo.drv.bonus = bankCard;
        QVERIFY(f.locate());
        f.prompt.answer(Button(answer));
        f.run([&](TfrmOrdrebetaling &d) {
            QVERIFY(f.w<QGroupBox>("gbLesBonuskort")->isVisible());
            QTest::mouseClick(f.w<QPushButton>("btnLesBonuskort"), Qt::LeftButton);
            QVERIFY(d.isVisible());
            // The payment fields must be open again after the reading, because in the bank card
            // case the clerk has to go on and enter the payment there.
            QVERIFY(f.w<QGroupBox>("gbFordelt")->isEnabled());
            d.hide();
        });
        QCOMPARE(f.miljo.drv.kall, calls);
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(f.payments(), QStringList());
    }

    // Point's manual backup solution above its threshold needs the clerk's word that the
    // amount was authorised by phone; without it the click ends and the dialog stays open.
    void pointBackup_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("stored");
        const QString ask =
            T("Beløp over 2500- krever autorisasjon (tlf. 08989). Er autorisasjon OK ?");
        // The scripted answer is No, so if the question were asked after all, the payment would be
        // stopped and the row would fail.
        QTest::newRow("under the threshold")
            << QStringLiteral("451,25") << int(Button::No) << QStringList()
            << QStringList{QStringLiteral("2 451.25 -1")};
        // 3000 less 451.25 is 2548.75, so -2549.00 goes out as change without a question of its
        // own. The issuer stays -1, as the backup solution gives no card issuer.
        QTest::newRow("authorised")
            << QStringLiteral("3000") << int(Button::Yes) << QStringList{ask}
            << QStringList{QStringLiteral("2 3000.00 -1"), QStringLiteral("1 -2549.00 -1")};
        QTest::newRow("not authorised")
            << QStringLiteral("3000") << int(Button::No)
            << QStringList{ask, T("Reserveløsning avbrutt pga. manglende autorisasjon")}
            << QStringList();
    }
    void pointBackup()
    {
        QFETCH(QString, card);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, stored);
        Fixture f;
        Driftsmodus().bBankterminalActive = true;
        f.miljo.type = 1;
        f.miljo.drv.reserve = true;
        QVERIFY(f.locate());
        f.prompt.answer(Button(answer));
        const int r = f.run([&](TfrmOrdrebetaling &d) {
            f.type("Bet1Belop", card);
            QTest::mouseClick(f.w<QPushButton>("btnTerminal"), Qt::LeftButton);
            // stored doubles as the sign of the outcome: no stored rows means that the click was
            // broken off and the dialog must still be open.
            QCOMPARE(d.isVisible(), stored.isEmpty());
            // Checked in both outcomes: whatever the click shuts while it is working has to be
            // opened again, also when it is broken off halfway.
            QVERIFY(f.w<QPushButton>("btnCancel")->isEnabled());
            QCOMPARE(d.iIssuerId, -1);
            d.hide();
        });
        // hide() above makes the broken-off cases come out as Rejected. Where the dialog had
        // already accepted, hiding it again does not change the result.
        QCOMPARE(r, stored.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(f.payments(), stored);
    }
};

// Defines main(), which creates the application object the widgets need and runs the private
// slots, calling each _data slot before the test it feeds. The moc file must be included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_Ordrebetaling)
#include "tst_frmordrebetaling.moc"
