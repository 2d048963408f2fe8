/*
 * Hands the card terminal drivers their supplier components and helps them wait for events. The
 * three makers pass through lag(), which asks the factory held in terminalKomponenter(), so a
 * factory must be set there before its maker is called. visModalt() then holds the driver in a
 * local event loop while component events run, and vedHendelse() keeps errors in their handlers
 * from reaching that loop.
 */
#include "TerminalKomponenter.h"

#include "frmBankterminalTransaction.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QEventLoop>

using platform::Error;

TTerminalKomponenter &terminalKomponenter()
{
    static TTerminalKomponenter k;
    return k;
}

namespace {

// An unset factory and one that returns null both end in the same Error, so a maker never returns
// null.
template <class T>
std::unique_ptr<T> lag(const std::function<std::unique_ptr<T>()> &fabrikk, const char *navn)
{
    std::unique_ptr<T> k = fabrikk ? fabrikk() : nullptr;
    if (!k)
        throw Error(QStringLiteral("Finner ikke %1-komponenten til bankterminalen på denne "
                                   "maskinen. Kortbetaling er ikke mulig før den er installert.")
                        .arg(QLatin1String(navn)));
    return k;
}

} // namespace

std::unique_ptr<ISteriaPayApi> lagSteriaPayApi()
{
    return lag(terminalKomponenter().steriaPay, "SteriaPAY");
}

std::unique_ptr<IBaxiCtrl> lagBaxiCtrl()
{
    return lag(terminalKomponenter().baxi, "BAXI");
}

std::unique_ptr<IBaxiDotNet> lagBaxiDotNet()
{
    return lag(terminalKomponenter().baxiDotNet, "BAXI .NET");
}

void vedHendelse(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const Error &e) {
        platform::showMessage(e.message());
    } catch (const std::exception &e) {
        platform::showMessage(QString::fromLocal8Bit(e.what()));
    }
}

int visModalt(TfrmBankterminalTransaction &w)
{
    // Clears the result of an earlier showing, which would otherwise be returned again.
    w.setResult(0);
    w.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&w, &QDialog::finished, &loop, &QEventLoop::quit);
    w.show();
    w.raise();
    // Showing processes pending events: a component event may already have closed it.
    if (w.isVisible())
        loop.exec(QEventLoop::DialogExec);
    return w.result();
}
