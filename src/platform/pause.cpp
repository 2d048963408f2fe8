/*
 * Waits without blocking the event loop: both kinds of wait go through spin, which checks its
 * condition on a 5 ms timer. The scale and the running total are shared by the whole process.
 */
#include "pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>

namespace platform {

namespace {
std::atomic<double> g_scale{1.0};
std::atomic<long long> g_total{0};

// Runs a local event loop, polling `done` every few milliseconds.
bool spin(const std::function<bool()> &done, long long timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    auto finished = [&] { return done() || (timeoutMs >= 0 && elapsed.elapsed() >= timeoutMs); };
    QCoreApplication::processEvents();
    // Pending events are handled once before this check, so a wait of 0 ms still processes
    // messages and starts no timer.
    if (finished())
        return done();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}
} // namespace

void Pause::wait(int milliseconds)
{
    // The total counts the unscaled request: wait(1000) at scale 0.5 adds 1000 but lasts about 500
    // ms.
    g_total += milliseconds;
    spin([] { return false; }, static_cast<long long>(milliseconds * g_scale.load()));
}

bool Pause::processUntil(const std::function<bool()> &done, int timeoutMs)
{
    return spin(done, timeoutMs);
}

void Pause::setScale(double scale)
{
    g_scale = scale;
}

double Pause::scale()
{
    return g_scale.load();
}

long long Pause::totalRequested()
{
    return g_total.load();
}

void Pause::resetTotal()
{
    g_total = 0;
}

} // namespace platform
