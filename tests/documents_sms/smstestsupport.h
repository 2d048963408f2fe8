#pragma once

#include "httpsfake.h"
#include "shared/ErrorLog.h"
#include "platform/idletime.h"
#include "services/SmsKlient.h"
#include "testca.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace smstest {

inline QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The built-in account of older versions, now the settings' defaults.
inline const QString kBruker = QStringLiteral("q7xk|zv2031LMS");
inline const QString kPassord = QStringLiteral("~:Vp{)3k9*Wn>c]E");
inline const QByteArray kToken = "tok-8f3e91c2a7";

// A clock the test sets by hand (thread-safe: runners on threads read it).
class Klokke : public MainTimersClock
{
public:
    explicit Klokke(const QDateTime &t) : m_at(t) {}
    QDateTime now() const override
    {
        QMutexLocker l(&m_mutex);
        return m_at;
    }
    void sett(const QDateTime &t)
    {
        QMutexLocker l(&m_mutex);
        m_at = t;
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_at;
};

// The SMS service on the HTTPS fake: a token for the built-in account, and an answer
// of the test's for every message.
struct Tjeneste
{
    testsupport::HttpsFake fake;
    testsupport::FakeResponse svar = testsupport::FakeResponse::text(200, "\"OK\"",
                                                                     "application/json");
    Tjeneste()
    {
        fake.answer("POST", T("/token"),
                    testsupport::FakeResponse::text(
                        200, "{\"access_token\":\"" + kToken + "\",\"token_type\":\"bearer\","
                                                               "\"expires_in\":86399}",
                        "application/json"));
        fake.handle("POST", T("/api/sms/send"),
                    [this](const testsupport::RecordedRequest &) { return svar; });
    }
    TSmsInnlogging innlogging() const { return {fake.url(T("/")), kBruker, kPassord}; }
    QList<testsupport::RecordedRequest> til(const char *sti) const
    {
        QList<testsupport::RecordedRequest> r;
        for (const auto &q : fake.requests)
            if (q.path == T(sti))
                r << q;
        return r;
    }
    // A client of this service on `db`, with the test's clock.
    std::unique_ptr<TSmsKlient> klient(platform::Connection *db, const MainTimersClock &klokke)
    {
        auto k = std::make_unique<TSmsKlient>(db, [this] { return innlogging(); });
        k->SettCaFil(testsupport::TestCa::trusted().caFile());
        k->SettKlokke(&klokke);
        return k;
    }
};

inline QString feillogg()
{
    QFile f(ErrorLog::fileName());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

inline void tomFeillogg()
{
    QFile::remove(ErrorLog::fileName());
}

} // namespace smstest
