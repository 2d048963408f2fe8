/*
 * Turns a secret into text fit for the settings, and back. protectSecret tries the desktop keyring
 * first and then stores only a reference to the slot; when that fails, it stores the secret
 * itself, encrypted with the key file. A prefix on the stored text tells unprotectSecret which way
 * was taken, so old values stay readable if the choice differs later. Keyring calls run an event
 * loop while they wait, so other code can run before they return.
 */
#include "protect.h"

#include "errors.h"
#include "pause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <qt6keychain/keychain.h>
#include <sys/stat.h>

#include <memory>

namespace platform::protect {

namespace {

// These prefixes are part of the stored format. If one is changed, values already saved with it
// are taken for clear text.
const QString kEncPrefix = QStringLiteral("mvx-enc1:");
const QString kKeyringPrefix = QStringLiteral("mvx-kr1:");
const QString kKeyringService = QStringLiteral("Molvex");

bool keyringMayAnswer()
{
    // Tests and headless machines have no keyring: do not wait for one.
    if (qEnvironmentVariableIsSet("MOLVEX_NO_KEYRING"))
        return false;
    return !qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty();
}

// Makes an asynchronous keyring job look like a plain call: it starts the job and processes events
// until finished arrives or 5 seconds have passed. A time-out and an error both give false.
template <typename Job> bool runJob(Job &job)
{
    // The jobs live on the caller's stack, so QKeychain must not delete them itself when they
    // finish.
    job.setAutoDelete(false);
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&done](QKeychain::Job *) { done = true; });
    job.start();
    Pause::processUntil([&] { return done; }, 5000);
    return done && job.error() == QKeychain::NoError;
}

QByteArray loadOrCreateKey()
{
    const QString path = keyFilePath();
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Kan ikke lese nøkkelfilen %1").arg(path));
        const QByteArray key = f.readAll();
        // A file of another length is reported and left alone. Writing a new key over it would
        // make everything encrypted with the old one unreadable for good.
        if (key.size() == 32)
            return key;
        throw Error(QStringLiteral("Nøkkelfilen %1 er ugyldig").arg(path));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), key.size()) != 1)
        throw Error(QStringLiteral("Klarer ikke å lage en krypteringsnøkkel"));
    // Create it readable by the user only before any byte is written.
    const QByteArray native = QFile::encodeName(path);
    // The mask turns a creation mode of 0666 into 0600. It applies to the whole process, so it is
    // put back right after the open. NewOnly makes the open fail if the file has appeared since
    // the check above.
    const mode_t old = ::umask(077);
    const bool opened = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ::umask(old);
    if (!opened)
        throw Error(QStringLiteral("Kan ikke skrive nøkkelfilen %1").arg(path));
    ::chmod(native.constData(), 0600);
    f.write(key);
    f.close();
    return key;
}

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

QString encrypt(const QString &clear)
{
    const QByteArray key = loadOrCreateKey();
    const QByteArray plain = clear.toUtf8();
    unsigned char iv[12];
    RAND_bytes(iv, sizeof iv);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    // GCM output is as long as its input; the extra 16 bytes are spare room and are cut off by the
    // resize below.
    QByteArray out(plain.size() + 16, '\0');
    int len = 0, total = 0;
    unsigned char tag[16];
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          plain.size()) != 1)
        throw Error(QStringLiteral("Kryptering feilet"));
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total,
                            &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) != 1)
        throw Error(QStringLiteral("Kryptering feilet"));
    total += len;
    out.resize(total);
    // The layout is IV (12 bytes), tag (16), then the cipher text, and decrypt relies on these
    // offsets. A secret of 3 bytes gives 12 + 16 + 3 = 31 bytes, which is 44 characters of Base64
    // after the prefix.
    const QByteArray blob = QByteArray(reinterpret_cast<const char *>(iv), sizeof iv) +
                            QByteArray(reinterpret_cast<const char *>(tag), sizeof tag) + out;
    return kEncPrefix + QString::fromLatin1(blob.toBase64());
}

std::optional<QString> decrypt(const QString &stored)
{
    const QByteArray blob = QByteArray::fromBase64(stored.mid(kEncPrefix.size()).toLatin1());
    // 28 is IV plus tag, 12 + 16; anything shorter cannot have come from encrypt.
    if (blob.size() < 28)
        return std::nullopt;
    QByteArray key;
    try {
        // Checked first because loadOrCreateKey would otherwise make a new key, which could not
        // open this value anyway.
        if (!QFileInfo::exists(keyFilePath()))
            return std::nullopt;
        key = loadOrCreateKey();
    } catch (const Error &) {
        return std::nullopt;
    }
    const auto *iv = reinterpret_cast<const unsigned char *>(blob.constData());
    QByteArray tag = blob.mid(12, 16);
    const QByteArray cipher = blob.mid(28);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    QByteArray out(cipher.size() + 16, '\0');
    int len = 0, total = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                          reinterpret_cast<const unsigned char *>(cipher.constData()),
                          cipher.size()) != 1)
        return std::nullopt;
    total = len;
    // The tag must be set before the final step, which compares it. A wrong key or a changed byte
    // is noticed only there, so the text in out must not be used earlier.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total,
                            &len) != 1)
        return std::nullopt;
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

} // namespace

QString keyFilePath()
{
    // Beside the settings file, so that a test's isolated settings carry their own key.
    const QString settingsFile =
        QSettings(QStringLiteral("Trevask"), QStringLiteral("Molvex")).fileName();
    return QFileInfo(settingsFile).absolutePath() + QStringLiteral("/molvex.key");
}

bool isProtected(const QString &stored)
{
    // Looks at the prefix only; a true answer does not mean that the secret can still be read.
    return stored.startsWith(kEncPrefix) || stored.startsWith(kKeyringPrefix);
}

QString protectSecret(const QString &slot, const QString &clear)
{
    // An empty secret is stored as empty text and touches neither the keyring nor the key file.
    if (clear.isEmpty())
        return QString();
    if (keyringMayAnswer()) {
        QKeychain::WritePasswordJob job(kKeyringService);
        job.setKey(slot);
        job.setTextData(clear);
        // A keyring that refuses or stays silent is no error here; the secret then goes to the
        // encrypted form below.
        if (runJob(job))
            return kKeyringPrefix + slot;
    }
    return encrypt(clear);
}

QString unprotectSecret(const QString &slot, const QString &stored)
{
    if (stored.startsWith(kKeyringPrefix)) {
        if (!keyringMayAnswer())
            return QString();
        QKeychain::ReadPasswordJob job(kKeyringService);
        // The slot in the stored text wins over the argument: "mvx-kr1:login" reads "login", while
        // a bare "mvx-kr1:" falls back to slot.
        job.setKey(stored.mid(kKeyringPrefix.size()).isEmpty() ? slot
                                                               : stored.mid(kKeyringPrefix.size()));
        return runJob(job) ? job.textData() : QString();
    }
    if (stored.startsWith(kEncPrefix)) {
        if (auto clear = decrypt(stored))
            return *clear;
        // A value that cannot be decrypted gives an empty string, as an unreachable keyring does,
        // so the caller sees no exception for it.
        return QString();
    }
    return stored; // written in clear by an older installation
}

} // namespace platform::protect
