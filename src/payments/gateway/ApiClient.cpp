#include "payments/gateway/ApiClient.h"

#include "foundation/Hovedvindu.h"
#include "payments/gateway/frmApiWaitDialog.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/secrets.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

namespace apiclient {

void fail(const QString &text)
{
    throw platform::Error(text);
}

QByteArray EncodeValue(const QString &value)
{
    // Form encoding: the unreserved marks and !'()* stay, a space becomes "+".
    return QUrl::toPercentEncoding(value, "!'()* ").replace(' ', '+');
}

TapiQuery &TapiQuery::Add(const char *name, const TNullable<QString> &value)
{
    if (value.HasValue())
        m_query += QByteArray(name) + '=' + EncodeValue(value.Value()) + '&';
    return *this;
}

TapiQuery &TapiQuery::Add(const char *name, int value)
{
    m_query += QByteArray(name) + '=' + QByteArray::number(value) + '&';
    return *this;
}

QByteArray TapiQuery::Encoded() const
{
    return m_query;
}

TapiHttpClient::TapiHttpClient(const TpaymentClientSettings &settings)
    : m_settings(settings), m_http(std::make_unique<platform::net::HttpClient>())
{}

TapiHttpClient::~TapiHttpClient() = default;

apijson::Json TapiHttpClient::Get(const char *path, const TapiQuery &query)
{
    return Send("GET", path, query, nullptr);
}

apijson::Json TapiHttpClient::Post(const char *path, const TapiQuery &query,
                                   const apijson::Json *body)
{
    return Send("POST", path, query, body);
}

apijson::Json TapiHttpClient::Put(const char *path, const TapiQuery &query,
                                  const apijson::Json *body)
{
    return Send("PUT", path, query, body);
}

apijson::Json TapiHttpClient::Send(const QByteArray &method, const char *path,
                                   const TapiQuery &query, const apijson::Json *body)
{
    // The password is masked wherever a message or the error log might carry it, before
    // anything can fail.
    platform::registerSecret(m_settings.Password);

    if (m_settings.BaseUrl.isEmpty())
        fail(QStringLiteral("Finner ikke url til api service"));

    // The address goes out as the bytes the conventions give: the base, the path with its
    // "?" and the encoded parameters. The query travels as wire bytes, so nothing
    // re-encodes it on the way.
    QByteArray pathPart(path);
    const qsizetype question = pathPart.indexOf('?');
    if (question >= 0)
        pathPart.truncate(question);
    const QByteArray base = m_settings.BaseUrl.toUtf8();
    // With an empty query the address still ends with its "?".
    const QUrl url = QUrl::fromEncoded(base + pathPart + '?', QUrl::StrictMode);

    // Decided by the scheme, before anything is sent: the Basic password must never go
    // over a plain connection, whatever else the address holds.
    if (!url.isValid() || url.host().isEmpty() ||
        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        base.contains('?') || base.contains('#'))
        fail(QStringLiteral("Adressen til betalingstjenesten må være en gyldig sikker (https) "
                            "adresse. Kontroller innstillingen."));

    platform::net::HttpRequest request;
    request.service = QString::fromLatin1(ServiceName);
    request.method = method;
    request.url = url;
    request.wireQuery = query.Encoded();
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json; charset=utf-8");
    if (body)
        request.body = QByteArray::fromStdString(apijson::writeCompact(*body));
    request.user = m_settings.Username;
    request.password = m_settings.Password;
    request.preemptiveAuthentication = true;
    request.connectTimeout = ConnectTimeout;
    request.timeout = TransferTimeout;
    request.raiseOnErrorStatus = true;

    const platform::net::HttpResponse response = m_http->send(request);
    return apijson::parseObject(response.body);
}

void postToUiThread(std::function<void()> f)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [f = std::move(f)] {
            try {
                f();
            } catch (const std::exception &e) {
                platform::showException(e);
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}

void waitProcessingMessages(const TapiBaseThread<> &worker, int timeoutMs)
{
    // The windows stay responsive, and the processor is not kept busy meanwhile.
    if (!platform::Pause::processUntil([&worker] { return worker.Completed(); }, timeoutMs))
        fail(QStringLiteral("Timeout"));
}

bool waitWithDialog(const std::function<void(std::function<void()> onSuccess,
                                             std::function<void()> onError)> &registerCallbacks)
{
    enum class Outcome { Waiting, Success, Failure };
    auto outcome = std::make_shared<Outcome>(Outcome::Waiting);
    TfrmApiWaitDialog dialog(HovedvinduWidget());
    QPointer<TfrmApiWaitDialog> guard(&dialog);
    // The closers hold the dialog only through a guard and the outcome by share: the
    // worker drops them when this wait ends, and the guard covers the rest.
    registerCallbacks(
        [outcome, guard] {
            *outcome = Outcome::Success;
            if (guard)
                guard->done(TfrmApiWaitDialog::mrOk);
        },
        [outcome, guard] {
            *outcome = Outcome::Failure;
            if (guard)
                guard->done(TfrmApiWaitDialog::mrAbort);
        });
    // A request that had already ended delivered at once: no dialog to show.
    if (*outcome == Outcome::Waiting)
        platform::prompts().execDialog(dialog);
    switch (*outcome) {
    case Outcome::Success:
        return true;
    case Outcome::Failure:
        return false;
    case Outcome::Waiting:
        break;
    }
    fail(QStringLiteral("Avbrutt av operatør"));
}

} // namespace apiclient

// ---------------------------------------------------------------- the worker

void TapiThreadRelease::operator()(TapiBaseThread<> *worker) const
{
    if (!worker)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    const bool uiThread = app && QThread::currentThread() == app->thread();
    {
        std::lock_guard<std::mutex> l(worker->fCompletedLock);
        worker->DropCallbacks();
        // A request the operator stopped waiting for may still be under way: the
        // user-interface thread does not wait for it. The body hands the worker to the
        // event loop for deletion once it has ended (the lock orders the two).
        if (uiThread && !worker->Completed()) {
            worker->fReleased = true;
            return;
        }
    }
    // Completed: only the last steps of the body remain. Elsewhere the wait is bounded
    // by the transfer's time-outs.
    worker->wait();
    delete worker;
}

TapiBaseThread<void>::TapiBaseThread(const TpaymentClientSettings &settings) : fSettings(settings)
{}

TapiBaseThread<void>::~TapiBaseThread()
{
    // A worker is deleted once its body has ended; this covers one deleted another way.
    wait();
}

void TapiBaseThread<void>::run()
{
    Execute();
}

void TapiBaseThread<void>::Execute()
{
    try {
        if (fSettings.BaseUrl.isEmpty())
            apiclient::fail(QStringLiteral("Finner ikke url til api service"));
        apiclient::TapiHttpClient client(fSettings);
        ExecuteApiCall(client);
    } catch (const std::exception &e) {
        fError = platform::errorText(e);
        if (fError.isEmpty())
            fError = QStringLiteral("Ukjent feil i kallet til betalingstjenesten");
    } catch (...) {
        fError = QStringLiteral("Ukjent feil i kallet til betalingstjenesten");
    }
    std::lock_guard<std::mutex> l(fCompletedLock);
    fCompleted.store(true, std::memory_order_release);
    if (fReleased) {
        // Nobody waits any more: the user-interface thread deletes the worker, and its
        // destructor waits for these last steps.
        deleteLater();
        return;
    }
    try {
        DoCallback();
    } catch (...) {
        // Nothing may leave the thread; the waiting side still sees the flag.
    }
}
