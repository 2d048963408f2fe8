/*
 * Wraps an OpenSSL Ed25519 key that lives as long as its object, and hands out the public half as
 * PEM and raw signatures over given bytes.
 */
#pragma once

#include <QByteArray>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace testsupport {

// A throwaway Ed25519 key pair made for the test run: its public key takes the maker's
// place through Signatur::SetPublicKeyForTests, and it signs what the test serves.
struct KeyPair
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    KeyPair() = default;
    // The destructor frees the key, so a copy would free it twice.
    KeyPair(const KeyPair &) = delete;
    KeyPair &operator=(const KeyPair &) = delete;
    ~KeyPair() { EVP_PKEY_free(key); }

    QByteArray publicPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char *data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // The text belongs to the BIO, so it is copied before the BIO is freed.
        QByteArray pem(data, int(n));
        BIO_free(bio);
        return pem;
    }

    QByteArray sign(const QByteArray &content) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        size_t len = 0;
        QByteArray sig;
        // Ed25519 hashes internally, so no digest is named. The first call has no buffer and
        // reports the length; the second fills it.
        if (EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestSign(ctx, nullptr, &len,
                           reinterpret_cast<const unsigned char *>(content.constData()),
                           size_t(content.size())) == 1) {
            sig.resize(qsizetype(len));
            EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                           reinterpret_cast<const unsigned char *>(content.constData()),
                           size_t(content.size()));
        }
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

} // namespace testsupport
