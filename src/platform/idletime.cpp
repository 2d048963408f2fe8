/*
 * Measures how long the user has been idle, on a millisecond tick that a test clock can replace.
 * IdleSeconds asks the current clock for its tick and for the tick of the last input. The system
 * clock takes the latter from the X11 screen saver where that answers, and otherwise from
 * g_lastAppInput, which an event filter on the application keeps up to date.
 */
#include "idletime.h"

#include "clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLibrary>
#include <QObject>

#if QT_CONFIG(xcb)
#include <QGuiApplication>
#endif

namespace {

MainTimersClock *g_clock = nullptr;

// The last input event the application itself saw, on the clock's tick.
qint64 g_lastAppInput = 0;
bool g_inputFilterInstalled = false;

class InputWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    // The base class answers false, so events are noted here and still reach their receivers.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress:
            g_lastAppInput = mainTimersClock().tickCount();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void installInputWatcher()
{
    // Without an application object the flag stays false, so the call can be repeated later. The
    // watcher is a child of qApp and is deleted with it.
    if (g_inputFilterInstalled || !qApp)
        return;
    g_inputFilterInstalled = true;
    g_lastAppInput = mainTimersClock().tickCount();
    qApp->installEventFilter(new InputWatcher(qApp));
}

// The X11 screen-saver extension knows the idle time of the whole desktop. It is loaded
// at run time, so the program starts on desktops (and test machines) without it.
struct XssInfo
{
    // The extension's library fills this structure by its layout, so the order and types of the
    // fields must stay as they are.
    unsigned long window;
    int state;
    int kind;
    unsigned long til_or_since;
    unsigned long idle;
    unsigned long eventMask;
};

bool desktopIdleMs(qint64 &idleMs)
{
#if QT_CONFIG(xcb)
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    using RootFn = unsigned long (*)(Display *);
    using QueryFn = int (*)(Display *, unsigned long, XssInfo *);
    static RootFn root = nullptr;
    static QueryFn query = nullptr;
    static bool loaded = false;
    // The flag is set before the attempt, so a missing library is looked for once and not on each
    // query. The resolved functions stay usable after the QLibrary objects are gone, because their
    // destructor does not unload.
    if (!loaded) {
        loaded = true;
        QLibrary xss(QStringLiteral("Xss"), 1);
        QLibrary x11lib(QStringLiteral("X11"), 6);
        query = reinterpret_cast<QueryFn>(xss.resolve("XScreenSaverQueryInfo"));
        root = reinterpret_cast<RootFn>(x11lib.resolve("XDefaultRootWindow"));
    }
    if (!root || !query)
        return false;
    XssInfo info{};
    Display *dpy = x11->display();
    if (!query(dpy, root(dpy), &info))
        return false;
    idleMs = qint64(info.idle);
    return true;
#else
    (void)idleMs;
    return false;
#endif
}

} // namespace

MainTimersClock::~MainTimersClock() = default;

QDateTime MainTimersClock::now() const
{
    return platform::ShopClock::now();
}

qint64 MainTimersClock::tickCount() const
{
    // The timer starts at the first call, so ticks count from about zero and not from the start of
    // the machine.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

qint64 MainTimersClock::lastInputTick() const
{
    qint64 idleMs = 0;
    // The result may be negative: 90000 ms idle at tick 5000 gives -85000, and IdleSeconds still
    // arrives at 90.
    if (desktopIdleMs(idleMs))
        return tickCount() - idleMs;
    return g_lastAppInput;
}

void setMainTimersClock(MainTimersClock *clock)
{
    // The clock goes in first, so that the last input is then restated on its tick; ticks of two
    // clocks cannot be compared.
    g_clock = clock;
    g_lastAppInput = mainTimersClock().tickCount();
}

MainTimersClock &mainTimersClock()
{
    static MainTimersClock system;
    return g_clock ? *g_clock : system;
}

qint64 IdleSeconds()
{
    const MainTimersClock &c = mainTimersClock();
    const qint64 idle = c.tickCount() - c.lastInputTick();
    // Whole seconds, rounded down: 61999 ms gives 61. The two ticks are read separately, so a
    // difference just below zero counts as no idle time.
    return idle > 0 ? idle / 1000 : 0;
}

void NoteInputNow()
{
    // Sets the fallback value; where the screen saver answers, lastInputTick does not read it.
    g_lastAppInput = mainTimersClock().tickCount();
}
void watchApplicationInput()
{
    installInputWatcher();
}
