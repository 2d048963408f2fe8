/*
 * Checks a server's certificate chain with OpenSSL against the authorities of one PEM file. The Qt
 * certificates are re-read as OpenSSL objects: the first is the one being judged, the rest only
 * help to build a path to an authority. The host is tied to the check before it runs, so chain,
 * dates and name are settled by one call. A file that cannot be loaded or a certificate that does
 * not parse gives the same false as a failed verification.
 */
#include "tlsverify.h"

#include "httpclient.h"
#include "platform/registry.h"

#include <QFile>
#include <QHostAddress>

#include <memory>
#include <vector>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace platform::net {

namespace {

struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
// The stack holds the certificates without owning them.
struct StackFree
{
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }
};

X509Ptr fromQt(const QSslCertificate &c)
{
    const QByteArray der = c.toDer();
    // d2i_X509 moves the pointer it is given, so it gets this copy while der keeps the bytes
    // alive.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &p, der.size()));
}

} // namespace

QString caFileSetting()
{
    return Registry().stringOr(QString::fromLatin1(HttpClient::CaFileKey),
                               QString::fromLatin1(HttpClient::CaFileName), QString());
}

bool chainVerifiesAgainst(const QList<QSslCertificate> &chain, const QString &host,
                          const QString &caFile)
{
    if (chain.isEmpty() || host.isEmpty() || caFile.isEmpty() || !QFile::exists(caFile))
        return false;
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                  &X509_STORE_free);
    if (!store || X509_STORE_load_file(store.get(), QFile::encodeName(caFile).constData()) != 1)
        return false;
    X509Ptr leaf = fromQt(chain.first());
    if (!leaf)
        return false;
    // The stack below holds bare pointers, so keep owns the intermediates and must live until the
    // verification is done.
    std::vector<X509Ptr> keep;
    std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
    for (qsizetype i = 1; i < chain.size(); ++i) {
        X509Ptr x = fromQt(chain.at(i));
        if (!x)
            return false;
        sk_X509_push(untrusted.get(), x.get());
        keep.push_back(std::move(x));
    }
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                        &X509_STORE_CTX_free);
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), untrusted.get()) != 1)
        return false;
    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(ctx.get());
    const QByteArray h = host.toUtf8();
    // Certificates list names and IP addresses in different fields: "localhost" takes the host
    // check and "::1" the IP check. The length 0 lets OpenSSL measure the string itself.
    const bool named = QHostAddress(host).isNull()
                           ? X509_VERIFY_PARAM_set1_host(param, h.constData(), 0) == 1
                           : X509_VERIFY_PARAM_set1_ip_asc(param, h.constData()) == 1;
    return named && X509_verify_cert(ctx.get()) == 1;
}

} // namespace platform::net
