#include "fileclient.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace platform::net {

namespace {

std::once_flag curlInit;

struct Transfer
{
    QSaveFile *file = nullptr;
    std::atomic<qint64> total{0};
    std::atomic<qint64> now{0};
    std::atomic<bool> writeFailed{false};
};

size_t writeData(char *ptr, size_t size, size_t nmemb, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 n = qint64(size * nmemb);
    if (t->file->write(ptr, n) != n) {
        t->writeFailed = true;
        return 0;
    }
    return size_t(n);
}

int progress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    t->total = qint64(dltotal);
    t->now = qint64(dlnow);
    return 0;
}

QString curlText(CURLcode rc, const char *detail)
{
    const QString d = QString::fromUtf8(detail).trimmed();
    return d.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : d;
}

} // namespace

FileClient::~FileClient() = default;

QString FileClient::url(const FileServer &server, const QString &remotePath)
{
    QUrl u;
    u.setScheme(server.protocol == FileServer::Protocol::Https ? QStringLiteral("https")
                                                               : QStringLiteral("ftp"));
    u.setHost(server.host);
    if (server.port > 0)
        u.setPort(server.port);
    u.setPath(remotePath.startsWith(QLatin1Char('/')) ? remotePath : QLatin1Char('/') + remotePath);
    return u.toString(QUrl::FullyEncoded);
}

void FileClient::download(const FileServer &server, const QString &remotePath,
                          const QString &localFile)
{
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (server.host.trimmed().isEmpty())
        throw Error(QStringLiteral("Ingen filserver er angitt."));

    QDir().mkpath(QFileInfo(localFile).absolutePath());
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(localFile)));

    Transfer t;
    t.file = &file;
    const QByteArray address = url(server, remotePath).toUtf8();
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(server.caFile);
    const QByteArray proxy = server.proxyServer.toUtf8();
    const QByteArray proxyUser = server.proxyUser.toUtf8();
    const QByteArray proxyPassword = server.proxyPassword.toUtf8();

    CURLcode rc = CURLE_OK;
    long responseCode = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    auto run = [&] {
        CURL *c = curl_easy_init();
        if (!c) {
            rc = CURLE_FAILED_INIT;
            return;
        }
        curl_easy_setopt(c, CURLOPT_URL, address.constData());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeData);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.timeoutSeconds));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(server.timeoutSeconds));
        // Only the protocols asked for: a redirect never leads anywhere else.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR,
                         server.protocol == FileServer::Protocol::Https ? "https" : "ftp,ftps");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        if (server.protocol == FileServer::Protocol::Https) {
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        } else {
            if (server.tls)
                curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            if (!server.passive)
                curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
            curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
        }
        if (!user.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        }
        if (!proxy.isEmpty() && server.proxyPort > 0) {
            curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPORT, long(server.proxyPort));
            if (!proxyUser.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
                curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            }
        } else {
            curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
        }
        rc = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &responseCode);
        curl_easy_cleanup(c);
    };

    const bool uiThread = QCoreApplication::instance() &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    if (onBegin)
        onBegin(0);
    if (uiThread) {
        // The user interface stays alive while the worker transfers.
        QEventLoop loop;
        QTimer tick;
        qint64 reported = -1;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const qint64 now = t.now;
            if (now != reported && onWork) {
                reported = now;
                onWork(now);
            }
        });
        tick.start(100);
        std::thread worker([&] {
            run();
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec();
        tick.stop();
        worker.join();
    } else {
        run();
    }
    if (onWork)
        onWork(t.now);
    if (onEnd)
        onEnd();

    if (t.writeFailed)
        throw Error(
            QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(localFile)));
    if (rc != CURLE_OK) {
        file.cancelWriting();
        QString reason = curlText(rc, errorBuffer);
        if (rc == CURLE_HTTP_RETURNED_ERROR && responseCode)
            reason = QStringLiteral("HTTP %1").arg(responseCode);
        throw Error(QStringLiteral("Kunne ikke hente %1: %2").arg(remotePath, reason));
    }
    if (!file.commit())
        throw Error(
            QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(localFile)));
}

} // namespace platform::net
