#pragma once

// The client machinery of the maker's payment gateway, shared by mobile payment and order
// financing: the connection settings, the HTTP calls by the gateway's request conventions,
// and the worker that performs one request on a thread of its own while the
// user-interface thread waits for it in one of four ways.
//
//   auto w = TapiBaseThread<>::Create<TapiConectoGetOrderStatusThread>(settings, reference);
//   auto answer = w->WaitWithDialog();            // raises the worker's error text
//
// A worker is owned through TapiThreadPtr. Its release never blocks the user-interface
// thread on a request still under way (the operator has stopped waiting for it): such a
// worker goes by itself once its body has ended, which the transfer's own time-outs bound.

#include "payments/gateway/Nullable.h"
#include "payments/gateway/apijson.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::net {
class HttpClient;
}

// The connection settings of a gateway client; always copied by value. The password is a
// credential: never shown, never logged, never put into an address.
struct TpaymentClientSettings
{
    QString BaseUrl; // every request path is appended to it as it stands: it ends with "/"
    QString Username;
    QString Password;
};

// Base of the gateway clients: their own copy of the settings.
class TapiBaseClient
{
public:
    explicit TapiBaseClient(const TpaymentClientSettings &settings) : fSettings(settings) {}
    virtual ~TapiBaseClient() = default;

protected:
    TpaymentClientSettings fSettings;
};

namespace apiclient {

// How long a gateway request may take to connect, and as a whole. They bound how long
// releasing a worker can wait for its request.
inline constexpr std::chrono::milliseconds ConnectTimeout{10000};
inline constexpr std::chrono::milliseconds TransferTimeout{60000};

// The service's name in the messages of the HTTP client ("Betalingstjenesten (host)").
inline constexpr const char *ServiceName = "Betalingstjenesten";

// A parameter value as the gateway reads it: UTF-8; ASCII letters, digits and
// ! ' ( ) * - . _ ~ as they are; a space as "+"; every other byte as "%" and two
// upper-case hexadecimal digits.
QByteArray EncodeValue(const QString &value);

// The query parameters of one request, in the order they are added. A text without a
// value is left out; a whole number is always there.
class TapiQuery
{
public:
    TapiQuery &Add(const char *name, const TNullable<QString> &value);
    TapiQuery &Add(const char *name, int value);
    // "name=value&" for each parameter.
    QByteArray Encoded() const;

private:
    QByteArray m_query;
};

// The HTTP side of one gateway request, built fresh in each worker body from its copy of
// the settings. Send follows the request conventions: the address is BaseUrl, the path
// (ending with "?") and the parameters, sent as exactly those bytes; Basic authentication
// with the first request; Accept "application/json" and Content-Type
// "application/json; charset=utf-8". Only an https address is used: the Basic password
// would otherwise travel in clear. An HTTP error status raises the HTTP client's text; the
// answer body is parsed as one JSON object, an empty body as {}.
class TapiHttpClient
{
public:
    explicit TapiHttpClient(const TpaymentClientSettings &settings);
    ~TapiHttpClient();
    TapiHttpClient(const TapiHttpClient &) = delete;
    TapiHttpClient &operator=(const TapiHttpClient &) = delete;

    apijson::Json Get(const char *path, const TapiQuery &query = {});
    // `body` is the JSON of a request model (empty for none), sent as its bytes.
    apijson::Json Post(const char *path, const TapiQuery &query = {},
                       const apijson::Json *body = nullptr);
    apijson::Json Put(const char *path, const TapiQuery &query = {},
                      const apijson::Json *body = nullptr);

    apijson::Json Send(const QByteArray &method, const char *path, const TapiQuery &query,
                       const apijson::Json *body);

private:
    TpaymentClientSettings m_settings;
    std::unique_ptr<platform::net::HttpClient> m_http;
};

} // namespace apiclient

template <class T> using TApiSuccessCallback = std::function<void(std::shared_ptr<T>)>;
using TApiErrorCallback = std::function<void(const QString &)>;

template <class T = void> class TapiBaseThread;

// Releases a worker: drops any callback not yet delivered and deletes it, at once when its
// body has ended, else once it ends (on the user-interface thread without waiting for it;
// on any other thread after waiting, bounded by the transfer's time-outs).
struct TapiThreadRelease
{
    void operator()(TapiBaseThread<> *worker) const;
};
template <class W> using TapiThreadPtr = std::unique_ptr<W, TapiThreadRelease>;

// Base of every worker (TapiBaseThread<>): one gateway request on a thread of its own.
// The body never raises out of the thread: a failure is kept as the error text. A worker
// never blocks on the user-interface thread, so releasing it there cannot deadlock.
template <> class TapiBaseThread<void> : public QThread
{
public:
    ~TapiBaseThread() override;

    // Constructs the concrete worker W and starts its body once W, its request parameters
    // included, is complete.
    template <class W, class... A> static TapiThreadPtr<W> Create(A &&...args)
    {
        TapiThreadPtr<W> worker(new W(std::forward<A>(args)...));
        worker->start();
        return worker;
    }

    // Set once the request has ended, successfully or not; readable at any time.
    bool Completed() const noexcept { return fCompleted.load(std::memory_order_acquire); }
    // The error text of a failed request; empty after success. Read only once Completed.
    QString Error() const { return fError; }

protected:
    explicit TapiBaseThread(const TpaymentClientSettings &settings);

    // The thread body: the request inside a guard, then the completion.
    void run() override;
    virtual void Execute();
    // Performs the one request of the worker and keeps its result.
    virtual void ExecuteApiCall(apiclient::TapiHttpClient &client) = 0;
    // Called under fCompletedLock once the flag is set: hands the matching callback over.
    virtual void DoCallback() = 0;
    // Called under fCompletedLock when the wait has ended or the worker goes: no callback
    // is delivered after this.
    virtual void DropCallbacks() = 0;

    friend struct TapiThreadRelease;

    std::mutex fCompletedLock;
    std::atomic<bool> fCompleted{false};
    bool fReleased = false; // under fCompletedLock: the owner let go before completion
    QString fError;
    TpaymentClientSettings fSettings;
};

namespace apiclient {
// Runs `f` on the user-interface thread later, from any thread.
void postToUiThread(std::function<void()> f);
// Raises platform::Error with the text.
[[noreturn]] void fail(const QString &text);
// Waits on `worker` for at most `timeoutMs`, processing the user-interface events;
// raises "Timeout" when the time is up first.
void waitProcessingMessages(const TapiBaseThread<> &worker, int timeoutMs);
// Shows the wait dialog until `finished` has been told the outcome (true: success) or
// the operator cancels; raises "Avbrutt av operatør" on a cancel.
// `registerCallbacks` gets the two closers and registers them with the worker.
bool waitWithDialog(const std::function<void(std::function<void()> onSuccess,
                                             std::function<void()> onError)> &registerCallbacks);
} // namespace apiclient

// The generic worker of a request whose answer is read as T (a response model's
// interface). Every worker is waited for in exactly one of the four ways.
template <class T> class TapiBaseThread : public TapiBaseThread<void>
{
public:
    using Result = std::shared_ptr<T>;

    // Blocks the calling thread until the body has ended or the time is up. Not for the
    // user-interface thread while callbacks are registered.
    Result WaitForResult(int timeoutMs)
    {
        // QThread::wait reports only ended or timed out: the wait itself cannot fail
        // otherwise, so there is no failure code of the wait to report.
        if (!wait(QDeadlineTimer(timeoutMs)))
            apiclient::fail(QStringLiteral("Timeout waiting for api call to complete"));
        return resultOrError();
    }

    // Processes the user-interface events until the request has ended; "Timeout" when it
    // has not within the time. The worker then goes on; its result is lost.
    Result WaitForResultWithProcessMessages(int timeoutMs)
    {
        apiclient::waitProcessingMessages(*this, timeoutMs);
        return resultOrError();
    }

    // Registers the callbacks; the matching one runs exactly once, on the user-interface
    // thread: from the event loop when the request ends later, at once when it has ended.
    // Call at most once, from the user-interface thread.
    void WithCallback(TApiSuccessCallback<T> onSuccess, TApiErrorCallback onError)
    {
        std::unique_lock<std::mutex> lock(fCompletedLock);
        m_delivery->success = std::move(onSuccess);
        m_delivery->error = std::move(onError);
        m_delivery->registered = true;
        if (!Completed())
            return;
        lock.unlock();
        // Already ended: the caller is the user-interface thread, so deliver here.
        deliver(m_delivery, fError, fApiResult);
    }

    // Shows the wait dialog until the request has ended or the operator presses
    // "Avbryt" ("Avbrutt av operatør"); the worker's error text is raised as it is. A
    // later completion changes nothing.
    Result WaitWithDialog()
    {
        bool ok = false;
        try {
            ok = apiclient::waitWithDialog(
                [this](std::function<void()> onSuccess, std::function<void()> onError) {
                    WithCallback([onSuccess](const Result &) { onSuccess(); },
                                 [onError](const QString &) { onError(); });
                });
        } catch (...) {
            dropNow();
            throw;
        }
        dropNow();
        if (!ok)
            apiclient::fail(fError);
        return fApiResult;
    }

    Result ApiResult() const { return fApiResult; }

protected:
    explicit TapiBaseThread(const TpaymentClientSettings &settings) : TapiBaseThread<void>(settings)
    {}

    // Performs the request and sets `result`.
    virtual void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) = 0;

    Result fApiResult;

private:
    // What a callback needs, shared with the events posted to the user-interface thread,
    // so that a delivery still queued when the worker goes finds it dropped.
    struct Delivery
    {
        std::mutex lock;
        bool registered = false;
        bool done = false; // delivered, or dropped because the wait has ended
        TApiSuccessCallback<T> success;
        TApiErrorCallback error;
    };

    void ExecuteApiCall(apiclient::TapiHttpClient &client) final
    {
        ExecuteApiCall(client, fApiResult);
    }

    void DoCallback() final
    {
        if (!m_delivery->registered)
            return;
        auto delivery = m_delivery;
        QString error = fError;
        Result result = fApiResult;
        apiclient::postToUiThread([delivery, error, result] { deliver(delivery, error, result); });
    }

    void DropCallbacks() final
    {
        std::lock_guard<std::mutex> l(m_delivery->lock);
        m_delivery->done = true;
        m_delivery->success = nullptr;
        m_delivery->error = nullptr;
    }

    void dropNow()
    {
        std::lock_guard<std::mutex> l(fCompletedLock);
        DropCallbacks();
    }

    static void deliver(const std::shared_ptr<Delivery> &d, const QString &error,
                        const Result &result)
    {
        TApiSuccessCallback<T> success;
        TApiErrorCallback onError;
        {
            std::lock_guard<std::mutex> l(d->lock);
            if (d->done)
                return;
            d->done = true;
            success = std::move(d->success);
            onError = std::move(d->error);
        }
        // Success is told by the error text alone.
        if (!error.isEmpty()) {
            if (onError)
                onError(error);
        } else if (success) {
            success(result);
        }
    }

    Result resultOrError() const
    {
        if (!fError.isEmpty())
            apiclient::fail(fError);
        return fApiResult;
    }

    std::shared_ptr<Delivery> m_delivery = std::make_shared<Delivery>();
};
