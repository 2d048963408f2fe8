/*
 * Plays the card terminals for the payment drivers without any hardware. A call is logged as text
 * and, if accepted, turned into a script of timed steps; a worker thread posts these back to the
 * simulator's own thread, where they set what the getters return and emit the signals. That thread
 * must therefore run its event loop for an answer to arrive. TerminalSimulatorer puts the
 * simulators into the shared component factories, hands them over to the drivers and keeps their
 * call logs after they are gone.
 */
#include "terminalsim.h"

#include <QThread>
#include <algorithm>

namespace testsupport {

namespace {

// Quotes a text argument for the call log, so that an empty one shows as "" and not as a gap.
QString q(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

// A QThread must not be destroyed while it runs, so the threads are waited for first.
SimSkript::~SimSkript()
{
    vent();
}

// Returns at once; the thread owns its copy of the steps but only points to the receiver, which
// must live until vent() has returned. Delays add up: three steps of 20 ms are posted about 20, 40
// and 60 ms after the start. Two scripts started close together run side by side, and their steps
// may mix.
void SimSkript::kjor(QObject *mottaker, std::vector<Steg> steg)
{
    std::unique_ptr<QThread> t(QThread::create([mottaker, steg = std::move(steg)] {
        for (const Steg &s : steg) {
            // msleep takes an unsigned number, so a negative delay is raised to 0 before the cast.
            QThread::msleep(static_cast<unsigned long>(std::max(0, s.delayMs)));
            // Queued, so the step runs in the receiver's thread when its event loop gets there,
            // not here in the worker.
            QMetaObject::invokeMethod(mottaker, s.act, Qt::QueuedConnection);
        }
    }));
    t->start();
    m_traader.push_back(std::move(t));
}

// Blocks until the threads have posted their steps. It does not run them: steps posted to the
// calling thread wait for its event loop.
void SimSkript::vent()
{
    for (auto &t : m_traader)
        t->wait();
    m_traader.clear();
}

// ---- SteriaPAY

SteriaPaySim::~SteriaPaySim()
{
    // The worker threads point to this object, so they must end before it is taken apart. Steps
    // posted but not yet run are dropped by Qt together with the receiver.
    skript.vent();
    if (etterlatt)
        *etterlatt = calls;
}

int SteriaPaySim::spOpen(const QString &version, const QString &comPort, int baudrate, int loglevel)
{
    calls << QStringLiteral("spOpen(%1, %2, %3, %4)")
                 .arg(q(version), q(comPort))
                 .arg(baudrate)
                 .arg(loglevel);
    // isOpen() reports the scripted value itself, while the return value is 0 for open == 1 and
    // 100 for the rest.
    m_open = open;
    return open == 1 ? 0 : 100;
}

void SteriaPaySim::spClose()
{
    calls << QStringLiteral("spClose()");
    m_open = 0;
}

// One step per display text, then one for the result. With two display texts and a delay of 20 ms,
// OnSteriaReturn comes after about 60 ms.
void SteriaPaySim::svarMed(const Svar &s)
{
    std::vector<SimSkript::Steg> steg;
    for (const QString &d : s.display)
        steg.push_back({s.delayMs, [this, d] {
                            m_display = d;
                            Q_EMIT OnSteriaStatus();
                        }});
    steg.push_back({s.delayMs, [this, s] {
                        // The result getters read m_cur, so it is filled before the signal; until
                        // then they still give the previous answer. The step holds its own copy,
                        // and changing svar after the start has no effect on it.
                        m_cur = s;
                        Q_EMIT OnSteriaReturn();
                    }});
    skript.kjor(this, std::move(steg));
}

int SteriaPaySim::startTransaction(int transactionType, int amountTotal, int amountPurchase,
                                   int mode, const QString &operId, int amountVat,
                                   const QString &baxNumber)
{
    calls << QStringLiteral("startTransaction(%1, %2, %3, %4, %5, %6, %7)")
                 .arg(transactionType)
                 .arg(amountTotal)
                 .arg(amountPurchase)
                 .arg(mode)
                 .arg(q(operId))
                 .arg(amountVat)
                 .arg(q(baxNumber));
    // A start answer other than 0 refuses the transaction, and no event follows.
    if (startAnswer == 0)
        svarMed(svar);
    return startAnswer;
}

int SteriaPaySim::startAdmin(int adminCode)
{
    calls << QStringLiteral("startAdmin(%1)").arg(adminCode);
    if (adminAnswer == 0) {
        // Builds on svar for display texts, delay and the other fields, but replaces the result
        // and the receipts. With code 5 and no entry in adminResult, the result is 32 and the
        // receipt "ADMIN 5".
        Svar s = svar;
        s.result = adminResult.value(adminCode, 32);
        s.printNormal = QStringLiteral("ADMIN %1\r\n").arg(adminCode);
        s.printSignature.clear();
        svarMed(s);
    }
    return adminAnswer;
}

// ---- BAXI

BaxiSim::~BaxiSim()
{
    // Same order as in the other simulators: the threads end first, then the log is handed on, so
    // it can be read after the driver has destroyed this object.
    skript.vent();
    if (etterlatt)
        *etterlatt = calls;
}

int BaxiSim::Open()
{
    calls << QStringLiteral("Open()");
    // Only an answer of 1 makes the terminal active; other answers are returned as they are and
    // leave Active() at 0.
    m_active = openAnswer == 1 ? 1 : 0;
    return openAnswer;
}

void BaxiSim::Close()
{
    calls << QStringLiteral("Close()");
    m_active = 0;
}

void BaxiSim::setLoyaltyInfo(const QString &v)
{
    calls << QStringLiteral("LoyaltyInfo(%1)").arg(q(v));
}

void BaxiSim::setManualCardData(const QString &cardNumber, const QString &expiryDate,
                                const QString &cvc)
{
    calls << QStringLiteral("ManualCardData(%1, %2, %3)").arg(q(cardNumber), q(expiryDate), q(cvc));
}

namespace {

// A BAXI terminal's answer in order: display texts, receipt pieces, an error, the
// local-mode event.
std::vector<SimSkript::Steg> baxiSteg(const BaxiSvar &s,
                                      const std::function<void(const QString &)> &display,
                                      const std::function<void(const QString &)> &print,
                                      const std::function<void()> &error,
                                      const std::function<void()> &localMode)
{
    // The steps share one delay, so two display texts, one receipt piece, an error and the
    // local-mode event at 20 ms take about 100 ms. An error of 0 adds no error step, and with
    // localMode off the script ends without a final event.
    std::vector<SimSkript::Steg> steg;
    for (const QString &d : s.display)
        steg.push_back({s.delayMs, [display, d] { display(d); }});
    for (const QString &p : s.print)
        steg.push_back({s.delayMs, [print, p] { print(p); }});
    if (s.error)
        steg.push_back({s.delayMs, error});
    if (s.localMode)
        steg.push_back({s.delayMs, localMode});
    return steg;
}

} // namespace

// Common path of the payment and administration calls: logs the call, then starts the script only
// when the answer is 1. Other answers go straight back to the driver with no event to follow.
int BaxiSim::request(const QString &call)
{
    calls << call;
    if (answer != 1)
        return answer;
    const BaxiSvar s = svar;
    skript.kjor(this, baxiSteg(
                          s,
                          [this](const QString &d) {
                              // The signal carries no text; the driver fetches it through
                              // DisplayText(), so it has to be stored first. The receipt text
                              // works the same way.
                              m_display = d;
                              Q_EMIT OnDisplayText();
                          },
                          [this](const QString &p) {
                              m_print = p;
                              Q_EMIT OnPrinterText();
                          },
                          [this, s] {
                              // LastError() reads m_cur, which is why the whole answer is put in
                              // place already at the error event.
                              m_cur = s;
                              Q_EMIT OnError();
                          },
                          [this, s] {
                              m_cur = s;
                              Q_EMIT OnLocalMode(s.result, s.issuer);
                          }));
    return answer;
}

int BaxiSim::Purchase(int amount)
{
    return request(QStringLiteral("Purchase(%1)").arg(amount));
}
int BaxiSim::Return(int amount)
{
    return request(QStringLiteral("Return(%1)").arg(amount));
}
int BaxiSim::Reversal(int amount)
{
    return request(QStringLiteral("Reversal(%1)").arg(amount));
}
int BaxiSim::Withdraw(int amount)
{
    return request(QStringLiteral("Withdraw(%1)").arg(amount));
}
int BaxiSim::Deposit(int amount)
{
    return request(QStringLiteral("Deposit(%1)").arg(amount));
}
int BaxiSim::Cashback(int total, int purchase)
{
    return request(QStringLiteral("Cashback(%1, %2)").arg(total).arg(purchase));
}
int BaxiSim::Administration(int code)
{
    return request(QStringLiteral("Administration(%1)").arg(code));
}
int BaxiSim::Balance()
{
    return request(QStringLiteral("Balance()"));
}

// ---- BAXI .NET

BaxiDotNetSim::~BaxiDotNetSim()
{
    skript.vent();
    if (etterlatt)
        *etterlatt = calls;
}

int BaxiDotNetSim::Open()
{
    calls << QStringLiteral("Open()");
    m_open = openAnswer == 1;
    return openAnswer;
}

void BaxiDotNetSim::Close()
{
    calls << QStringLiteral("Close()");
    m_open = false;
}

// Follows the same rule as the other BAXI simulator, but the signals carry their data as
// arguments, so nothing is stored for later reading.
int BaxiDotNetSim::request(const QString &call)
{
    calls << call;
    if (answer != 1)
        return answer;
    const BaxiSvar s = svar;
    skript.kjor(this, baxiSteg(
                          s, [this](const QString &d) { Q_EMIT OnDisplayText(d); },
                          [this](const QString &p) { Q_EMIT OnPrintText(p); },
                          [this, s] { Q_EMIT OnError(s.error); },
                          [this, s] {
                              TBaxiLocalMode a;
                              a.Result = s.result;
                              a.IssuerId = s.issuer;
                              a.TruncatedPan = s.card;
                              a.Timestamp = s.timestamp;
                              a.AuthCode = s.auth;
                              a.VerificationMethod = s.verification;
                              Q_EMIT OnLocalMode(a);
                          }));
    return answer;
}

int BaxiDotNetSim::TransferAmount(const TTransferAmountArgs &a)
{
    QString call = QStringLiteral("TransferAmount(%1, %2, %3, %4, %5, %6, %7)")
                       .arg(q(a.OperID))
                       .arg(a.Type1)
                       .arg(a.Amount1)
                       .arg(a.Type2)
                       .arg(a.Amount2)
                       .arg(a.Type3)
                       .arg(a.Amount3);
    // Logs only that a card number was given, not the number itself.
    if (!a.PAN.isEmpty())
        call += QStringLiteral(" PAN");
    return request(call);
}

int BaxiDotNetSim::Administration(const TAdministrationArgs &a)
{
    return request(QStringLiteral("Administration(%1, %2)").arg(q(a.OperID)).arg(a.AdmCode));
}

// ---- the factories

TerminalSimulatorer::TerminalSimulatorer()
    : m_steria(std::make_unique<SteriaPaySim>()), m_baxi(std::make_unique<BaxiSim>()),
      m_dotNet(std::make_unique<BaxiDotNetSim>()), m_for(terminalKomponenter())
{
    // The simulators exist from here on, so a test can script them before a driver is made.
    steria = m_steria.get();
    baxi = m_baxi.get();
    dotNet = m_dotNet.get();
    TTerminalKomponenter &k = terminalKomponenter();
    // The first call hands over the prepared simulator and leaves m_steria null; a later call
    // finds it null and makes a new one. The raw pointer is set before the move and stays usable
    // until the driver destroys the simulator, after which steriaKall has its calls. Each
    // simulator that goes replaces that list. As etterlatt points into this object, the drivers
    // must be gone before it is.
    k.steriaPay = [this]() -> std::unique_ptr<ISteriaPayApi> {
        if (!m_steria)
            m_steria = std::make_unique<SteriaPaySim>();
        steria = m_steria.get();
        steria->etterlatt = &steriaKall;
        return std::move(m_steria);
    };
    k.baxi = [this]() -> std::unique_ptr<IBaxiCtrl> {
        if (!m_baxi)
            m_baxi = std::make_unique<BaxiSim>();
        baxi = m_baxi.get();
        baxi->etterlatt = &baxiKall;
        return std::move(m_baxi);
    };
    k.baxiDotNet = [this]() -> std::unique_ptr<IBaxiDotNet> {
        if (!m_dotNet)
            m_dotNet = std::make_unique<BaxiDotNetSim>();
        dotNet = m_dotNet.get();
        dotNet->etterlatt = &dotNetKall;
        return std::move(m_dotNet);
    };
}

TerminalSimulatorer::~TerminalSimulatorer()
{
    // Puts back the factories copied at construction; the ones set there hold a pointer to this
    // object and must not outlive it.
    terminalKomponenter() = m_for;
}

} // namespace testsupport
