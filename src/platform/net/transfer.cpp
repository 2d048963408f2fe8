/*
 * Lets blocking transfers run without freezing the window, and holds small helpers for host names
 * and message texts. On the user-interface thread the work moves to a worker while a local event
 * loop runs here, and an exception is carried back across the threads. Elsewhere, or without an
 * application object, the work runs in place and tick is not called.
 */
#include "transfer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <curl/curl.h>
#include <exception>
#include <mutex>
#include <thread>

namespace platform::net::detail {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void runTransfer(const std::function<void()> &work, const std::function<void()> &tick,
                 bool holdInput)
{
    const bool uiThread = QCoreApplication::instance() &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!uiThread) {
        work();
        return;
    }
    // The user interface stays painted while the worker transfers.
    std::exception_ptr failure;
    QEventLoop loop;
    QTimer timer;
    if (tick) {
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] { tick(); });
        timer.start(100);
    }
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so that a worker that finishes before exec() has begun still ends the loop: the
        // quit waits in the event queue until the loop runs.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(holdInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    timer.stop();
    // Joining first makes it certain that the worker has finished writing failure before it is
    // read.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool plainHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char('_') || c == QLatin1Char(':')))
            return false;
    return true;
}

QString withoutSecrets(QString text, const QStringList &secrets)
{
    for (const QString &s : secrets)
        if (s.size() >= 3)
            text.replace(s, QStringLiteral("***"));
    return text;
}

} // namespace platform::net::detail
