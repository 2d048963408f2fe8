/*
 * Checks detached signatures with OpenSSL against one public key, either the one in the program's
 * resources or one set by a test. VerifySignature reads both files whole and passes their bytes to
 * VerifyData, which does the check. Each failure goes through fail(), so the result is false and
 * the caller can get a reason.
 */
#include "Signatur.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace Signatur {

namespace {

QByteArray &testKey()
{
    static QByteArray key;
    return key;
}

QByteArray publicKey()
{
    // A resource that cannot be opened gives an empty key, which VerifyData rejects.
    if (!testKey().isEmpty())
        return testKey();
    QFile f(QStringLiteral(":/update/update-key.pem"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns false in every case, so that a caller can set the reason and leave in one statement; a
// null `reason` is allowed.
bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

void SetPublicKeyForTests(const QByteArray &pem)
{
    testKey() = pem;
}

bool VerifyData(const QByteArray &content, const QByteArray &signature, QString *reason)
{
    const QByteArray pem = publicKey();
    if (pem.isEmpty() || signature.isEmpty())
        return fail(reason, QStringLiteral("signaturen eller nøkkelen mangler"));

    // The BIO reads straight from `pem` without copying it, so `pem` must outlive it; the order of
    // declaration ensures that.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key)
        return fail(reason, QStringLiteral("nøkkelen kan ikke leses"));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the message itself; other key types sign its SHA-256 digest.
    const EVP_MD *md = EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_ED25519 ? nullptr : EVP_sha256();
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1)
        return fail(reason, QStringLiteral("kontrollen kunne ikke startes"));
    // Only 1 means a match. OpenSSL returns 0 for a wrong signature and may return a negative
    // value for other errors, so a plain test for non-zero would accept errors.
    if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                         size_t(signature.size()),
                         reinterpret_cast<const unsigned char *>(content.constData()),
                         size_t(content.size())) != 1)
        return fail(reason, QStringLiteral("signaturen stemmer ikke"));
    return true;
}

bool VerifySignature(const QString &file, const QString &signatureFile, QString *reason)
{
    QFile data(file);
    QFile sig(signatureFile);
    if (!data.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("filen mangler"));
    if (!sig.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("signaturen mangler"));
    return VerifyData(data.readAll(), sig.readAll(), reason);
}

} // namespace Signatur
