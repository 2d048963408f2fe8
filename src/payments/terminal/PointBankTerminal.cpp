/*
 * Runs card transactions and end-of-day reports on a Point terminal through the Flex library. The
 * library answers through four callbacks that carry no object pointer, so they find their driver
 * in s_current and put card number and receipt text in its fields, display lines in its status
 * window, and read that window's cancel flag. The constructor loads the library and registers the
 * callbacks, and Open makes the connection. SendPoint then blocks in a library call while the
 * callbacks arrive, and turns the result code into approval, message and any recovery. Receipt
 * text piles up in strPrintText until a caller clears it.
 */
#include "PointBankTerminal.h"

#include "BankterminalZOppgjor.h"
#include "FlexBibliotek.h"
#include "frmBankterminalTransaction.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "ui_frmBankterminalTransaction.h"

#include <QCoreApplication>
#include <QLabel>

using namespace platform;

namespace {

// Set by the constructor and again by SendPoint, cleared by the destructor. Null is a normal
// state, in which the callbacks store and show nothing.
TPointBankTerminal *s_current = nullptr;

// Copies the text, so the result stays valid when the library reuses its buffer. A null pointer
// gives an empty string, and a negative maks means reading up to the terminating zero.
QString fraBibliotek(const char16_t *p, qsizetype maks = -1)
{
    if (!p)
        return QString();
    qsizetype n = 0;
    // The limit is tested before the character is read, so a fixed-width field without a
    // terminating zero is not read past its end: maks 4 on "ABCDEF" gives "ABCD".
    while ((maks < 0 || n < maks) && p[n] != 0)
        ++n;
    return QString::fromUtf16(p, n);
}

// The library calls these from inside its own calls, in the user-interface thread; no
// exception may pass back through it.
int32_t MOLVEX_FLEX_CALL kortnummerCallback(const char16_t *kortnummer)
{
    try {
        if (s_current)
            s_current->AccountNumber = fraBibliotek(kortnummer);
    } catch (...) {
    }
    return 1;
}

// Appends rather than replaces, so text delivered in several calls, or by a total report followed
// by an end of day, ends up as one receipt.
int32_t MOLVEX_FLEX_CALL kvitteringCallback(const char16_t *tekst)
{
    try {
        if (s_current)
            s_current->strPrintText += fraBibliotek(tekst);
    } catch (...) {
    }
    return 1;
}

// The library call holds the user-interface thread, so events are handled here to let the window
// repaint and take clicks. That may run other code, which is why s_current and its window are
// checked afterwards.
void MOLVEX_FLEX_CALL displayCallback(const char16_t *linje1, const char16_t *linje2)
{
    try {
        QCoreApplication::processEvents();
        if (s_current && s_current->BankterminalTransaction)
            s_current->BankterminalTransaction->SettInfo(
                fraBibliotek(linje1, FlxDisplayLineLength).trimmed(),
                fraBibliotek(linje2, FlxDisplayLineLength).trimmed());
    } catch (...) {
    }
}

// Tells the library whether to cancel: 1 yes, 0 no. Events are handled first, so a waiting click
// on the cancel button is counted before the flag is read.
int32_t MOLVEX_FLEX_CALL avbrytCallback()
{
    try {
        QCoreApplication::processEvents();
        return s_current && s_current->BankterminalTransaction &&
                       s_current->BankterminalTransaction->Cancelled
                   ? 1
                   : 0;
    } catch (...) {
        // An error in here must not cancel a transaction that is under way.
        return 0;
    }
}

} // namespace

TPointBankTerminal *TPointBankTerminal::Current()
{
    return s_current;
}

TPointBankTerminal::TPointBankTerminal(QWidget *owner, const QString &AConfigurationFileName,
                                       const QString &SectionKey,
                                       const TPointTilkobling &tilkobling)
    : Configuration(AConfigurationFileName), m_section(SectionKey), m_tilkobling(tilkobling)
{
    (void)owner; // a plain object: the status window has no owner either
    BankterminalTransaction = std::make_unique<TfrmBankterminalTransaction>(1);
    BankterminalTransaction->BankTerminalType = bttPoint;
    m_lib = std::make_unique<TFlexBibliotek>(tilkobling.flexIP, tilkobling.bibliotek);
    // Set after the library has loaded, so a failed load leaves no pointer to a half-built driver,
    // and before the registration, so a callback finds its driver from the start.
    s_current = this;
    // The number selects the role: 0 card number, 1 receipt, 2 display, 3 cancel. The cast removes
    // type checking, so a function registered under the wrong number would compile and then be
    // called with the wrong arguments.
    m_lib->flxInitCallback(0, reinterpret_cast<void *>(&kortnummerCallback));
    m_lib->flxInitCallback(1, reinterpret_cast<void *>(&kvitteringCallback));
    m_lib->flxInitCallback(2, reinterpret_cast<void *>(&displayCallback));
    m_lib->flxInitCallback(3, reinterpret_cast<void *>(&avbrytCallback));
    Pause::wait(3000);
}

// The window goes first and leaves a null pointer, so a callback that comes during Close skips it.
// The library is closed before it is released.
TPointBankTerminal::~TPointBankTerminal()
{
    BankterminalTransaction.reset();
    if (m_lib) {
        m_lib->Close();
        m_lib.reset();
    }
    // A newer driver may have taken over the pointer; clearing it regardless would cut that one
    // off from its callbacks.
    if (s_current == this)
        s_current = nullptr;
}

// Hands back the library's raw status. What counts as failure depends on the connection, so judge
// it with OpenFeilet.
int TPointBankTerminal::Open()
{
    const int status = m_lib->Open(m_tilkobling.ip, m_tilkobling.port);
    Pause::wait(3000);
    return status;
}

// Over IP, 10 and upwards is success; on the serial line only 100 is. A status of 20 is therefore
// fine over IP and an error on the serial line.
bool TPointBankTerminal::OpenFeilet(int status) const
{
    return m_tilkobling.flexIP ? status < 10 : status != 100;
}

int TPointBankTerminal::AuthorizeThreshold() const
{
    return Configuration.readInteger(m_section, QStringLiteral("AuthorizeThreshold"), 2500);
}

QString TPointBankTerminal::AuthorizePhoneNumber() const
{
    return Configuration.readString(m_section, QStringLiteral("AuthorizePhoneNumber"),
                                    QStringLiteral("08989"));
}

// Ask OpenFeilet first: a status such as 20 gets the unknown-error text here although it is a
// success over IP. The numbering differs from Meldingstekst, where 1 is a refused transaction and
// not a terminal that cannot be opened.
QString TPointBankTerminal::GetErrorMessage(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("can not connect to the terminal (typically returned if the terminal "
                              "is not connected)");
    case 1:
        return QStringLiteral("can not open the terminal (typically returned if the terminal is "
                              "not connected - java)");
    case 3:
        return QStringLiteral(
            "timeout, no receipt, need to run flxLastReceipt before next transaction");
    case 100:
        return QString();
    case -8:
        return QStringLiteral("dll error");
    case -7:
        return QStringLiteral("configuration file error");
    case -6:
        return QStringLiteral("no connection to the terminal / can not connect (typically "
                              "returned if the comPort is busy or in use by an other application)");
    case -5:
        return QStringLiteral("terminal not ready (terminal closed / terminal busy)");
    default:
        return QStringLiteral("Ukjent feil");
    }
}

// End of day (99) has a meaning of its own for some codes: 1 is "not successful" there and
// "Avvist" elsewhere. An unlisted result gives an empty text for 99, which SendPoint takes as
// nothing to show.
QString TPointBankTerminal::Meldingstekst(int transIndex, int r)
{
    if (transIndex == 99) {
        switch (r) {
        case 0:
            return QStringLiteral("0 OK, successful");
        case 1:
            return QStringLiteral("not successful");
        case 2:
            return QStringLiteral("timeout, no answer from the terminal.");
        case 5:
            return QStringLiteral("terminal not ready (terminal closed / terminal busy)");
        case 6:
            return QStringLiteral("no connection to the terminal");
        case 9:
            return QStringLiteral("transaction not available");
        default:
            return QString();
        }
    }
    QString t;
    switch (r) {
    case 1:
        t = QStringLiteral("Avvist");
        break;
    case 2:
        t = QStringLiteral("timeout, no answer from the terminal");
        break;
    case 3:
        t = QStringLiteral("timeout, no receipt, need to run flxLastReceipt before next "
                           "transaction");
        break;
    case 4:
        t = QStringLiteral("timeout, no log (not used in Norway)");
        break;
    case 5:
        t = QStringLiteral("terminal not ready (terminal closed / terminal busy)");
        break;
    case 6:
        t = QStringLiteral("Ingen kontakt med terminalen. Prøv igjen.");
        break;
    case 7:
        t = QStringLiteral("configuration file error");
        break;
    case 8:
        t = QStringLiteral("dll error");
        break;
    case 9:
        t = QStringLiteral("transaction not available");
        break;
    case 10:
        t = QStringLiteral("Terminal blocked, typically it is in stand alone modus (showing ") +
            QStringLiteral("\"NY KUNDE\"") +
            QStringLiteral(" in the display)  or it is blocked because it is doing "
                           "administrative tasks (showing ") +
            QStringLiteral("\"ADMIN PÅGÅR\"") + QStringLiteral(" in the display)");
        break;
    case 11:
        t = QStringLiteral("java error");
        break;
    case 13:
        t = QStringLiteral("wrong transaction_type, illegal transaction (") +
            QStringLiteral("\"Ugyldig Transaksjon\"") + QStringLiteral(")");
        break;
    case 14:
        t = QStringLiteral("amount > MAX_amount (999999.99 NOK)");
        break;
    case 15:
        t = QStringLiteral("amount < MIN amount (100 øre)");
        break;
    case 16:
        t = QStringLiteral("amount < purchase_amount");
        break;
    case 17:
        t = QStringLiteral("cashback_amount > MAX_cashback_amount (1000.00 NOK)");
        break;
    case 18:
        t = QStringLiteral("Cashback not allowed for this card (not allowed for credit cards)");
        break;
    case 19:
        t = QStringLiteral("Cashback not allowed because terminal is offline");
        break;
    case 20:
        t = QStringLiteral("Avbrutt av kunde");
        break;
    case 41:
        t = QStringLiteral("Duplikat. Samme kort brukt flere ganger med samme beløp.");
        break;
    default:
        // Codes above 40 without a case share this text; lower ones without a case are told by
        // their number alone.
        if (r > 40)
            t = QStringLiteral("transaction aborted. Unknown error");
    }
    // The number is added to positive codes: 20 becomes "Avbrutt av kunde (feilkode 20)". Zero
    // stays empty.
    if (r > 0)
        t = QStringLiteral("%1 (feilkode %2)").arg(t).arg(r);
    return t;
}

// Takes at least six seconds: three here between closing and opening, and three more inside Open.
void TPointBankTerminal::Gjenaapne()
{
    m_lib->Close();
    Pause::wait(3000);
    Open();
}

// Clears the outcome of the previous transaction but not strPrintText, which is left to the
// caller. Amount and Cash are used by purchases and returns and ignored for 2, 5, 98 and 99.
bool TPointBankTerminal::SendPoint(int transIndex, int Amount, int Cash)
{
    Melding.clear();
    UseBackupSolution = false;
    IssuerID = 0;
    // Another driver may have been created since this one; the callbacks must reach the driver
    // that is running.
    s_current = this;
    int r = 0;
    {
        // The window is hidden again on every way out of the library call.
        struct Vist
        {
            TfrmBankterminalTransaction &w;
            explicit Vist(TfrmBankterminalTransaction &x) : w(x) { w.Vis(); }
            ~Vist() { w.Skjul(); }
        } vist(*BankterminalTransaction);
        // Lets the window be drawn before the library call takes over the thread.
        QCoreApplication::processEvents();
        switch (transIndex) {
        case 0:
            r = m_lib->flxNorCardTransaction(0, Amount, 578, Amount);
            break;
        case 1:
            r = m_lib->flxNorCardTransaction(1, Amount, 578, Amount);
            break;
        case 2:
            r = m_lib->flxNorCardTransaction(2, 0, 578, 0);
            break;
        case 3:
            // The last argument is the goods part: a total of 50000 with 20000 in cash gives
            // 30000. For a plain purchase it equals the total.
            r = m_lib->flxNorCardTransaction(3, Amount, 578, Amount - Cash);
            break;
        case 5:
            r = m_lib->flxNorCardTransaction(5, 0, 0, 0);
            break;
        case 98:
            r = m_lib->flxTotalReport();
            break;
        case 99:
            r = m_lib->flxEndOfDay();
            break;
        default:
            throw Error(QStringLiteral("%1 er en ugyldig SendPoint parameter").arg(transIndex));
        }
    }
    // Besides 0, the codes 23 to 26 count as approved, and of these 23 and 25 also raise the
    // backup flag. So 24 is approved without the flag, and 27 is refused.
    const bool godkjent = r == 0 || (r >= 23 && r <= 26);
    UseBackupSolution = r == 23 || r == 25;
    Melding = Meldingstekst(transIndex, r);

    // After this timeout the library demands its last receipt before it takes a new transaction.
    // End of day has no such code.
    if (r == 3 && transIndex != 99)
        m_lib->flxLastReceipt();
    // After a timeout or a lost connection the line is opened afresh, so the next call, such as
    // the end of day after a failed total report, does not start on the broken one.
    if (r == 2 || r == 6)
        Gjenaapne();
    if (r == 0) {
        Melding = QStringLiteral("Transaksjon OK");
        // Only the card transactions 0 to 3 look up an issuer; after 5 and the reports it stays 0.
        if (transIndex >= 0 && transIndex <= 3) {
            QCoreApplication::processEvents();
            Pause::wait(3000);
            QCoreApplication::processEvents();
            // The payment is already approved at this point, so a failed lookup costs the issuer
            // number and nothing more.
            try {
                const int n = m_lib->flxNorAdmin(40);
                // Answers above 20 carry the issuer as an offset: 24 gives 4, while 20 or less
                // gives 0.
                IssuerID = n > 20 ? n - 20 : 0;
            } catch (...) {
                IssuerID = 0;
            }
        }
    }
    // A refusal without any text (an end of day with an unknown result) has nothing to
    // tell; the caller reports the failure.
    if (!godkjent && !Melding.isEmpty())
        showMessage(Melding);
    return godkjent;
}

// Supplies the Point steps to the shared report routine. The lambdas capture this and the struct
// is local, so both serve only for the duration of the call.
void TPointBankTerminal::PointZOppgjor()
{
    TZOppgjorFamilie point;
    point.tomKvittering = [this] { strPrintText.clear(); };
    point.avstem = [this] {
        // The result of the total report is not used: the end of day alone decides whether the
        // reconciliation succeeded. Both add their text to strPrintText.
        SendPoint(98, 0, 0);
        Pause::wait(3000);
        QCoreApplication::processEvents();
        return SendPoint(99, 0, 0);
    };
    point.kvittering = [this] { return strPrintText; };
    BankterminalZOppgjor(&point, m_tilkobling.dokPath);
}
