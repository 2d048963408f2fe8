/*
 * Turns secrets into text that can be stored, in two ways. Encrypt and Decrypt are reversible:
 * they work with AES-256-GCM under a key kept in a file, and both sides must name the same column.
 * HashAdminPassword is one way: it derives a hash under a fresh salt, and AdminPasswordMatches
 * repeats the derivation with the salt and rounds found in the stored text. Each form starts with
 * its own prefix, which is how a reader tells it from a value kept in clear. Encrypting and
 * hashing raise platform::Error when they fail, while Decrypt answers with nullopt.
 */
#include "Credentials.h"

#include "platform/errors.h"
#include "platform/installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <memory>

namespace Credentials {

namespace {

// IsEncrypted looks at nothing but this text, so changing it would make Decrypt hand stored
// ciphertext back as if it were clear.
const QString kPrefix = QStringLiteral("mvx-cred1:");
const QString kHashPrefix = QStringLiteral("pbkdf2-sha256$");
constexpr int kKeySize = 32;
// Twelve bytes is the IV length GCM uses by default in OpenSSL, so no call sets it. The blob is
// IV, tag, ciphertext, which puts the ciphertext at byte 12 + 16 = 28.
constexpr int kIvSize = 12;
constexpr int kTagSize = 16;
// For new hashes only. The count is written into each hash and read back from there, so changing
// it leaves stored hashes valid.
constexpr int kHashRounds = 120000;
constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

const uchar *bytes(const QByteArray &a)
{
    return reinterpret_cast<const uchar *>(a.constData());
}
// data() detaches a shared array first, so a write through this pointer cannot alter another copy.
// The array must already have its full size.
uchar *bytes(QByteArray &a)
{
    return reinterpret_cast<uchar *>(a.data());
}

std::optional<QByteArray> readKey()
{
    QFile f(KeyFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = f.readAll();
    if (key.size() != kKeySize)
        return std::nullopt;
    return key;
}

// Only Encrypt comes here, so reading a secret never creates a key. A file that exists but was
// turned down by readKey is an error and is not replaced, because values encrypted under the old
// key could not be opened with a new one.
QByteArray keyForWriting()
{
    if (auto key = readKey())
        return *key;
    const QString path = KeyFilePath();
    if (QFileInfo::exists(path))
        throw platform::Error(
            QStringLiteral("Nøkkelfilen for lagrede passord (%1) er ugyldig").arg(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(bytes(key), kKeySize) != 1)
        throw platform::Error(QStringLiteral("Klarer ikke å lage en krypteringsnøkkel"));
    // Readable by its owner only from the first byte on.
    QFile f(path);
    // The mask belongs to the whole process, so it is put back right after the open, whether that
    // worked or not. With 077 a requested mode of 0666 becomes 0600.
    const mode_t old = ::umask(077);
    // NewOnly makes the open fail if the file has appeared since the check above, so a key just
    // made by another process is not overwritten.
    const bool opened = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ::umask(old);
    if (!opened || f.write(key) != kKeySize || !f.flush())
        throw platform::Error(
            QStringLiteral("Kan ikke skrive nøkkelfilen for lagrede passord (%1)").arg(path));
    return key;
}

// Authenticated along with the ciphertext, so a value moved to another column fails its tag check.
// Lower case makes In_MailPassword and IN_MAILPASSWORD equal here, but renaming a column makes its
// stored value unreadable.
QByteArray aad(const QString &column)
{
    return column.toLower().toUtf8();
}

} // namespace

const QStringList &SecretColumns()
{
    static const QStringList columns{
        QStringLiteral("In_MailPassword"),
        QStringLiteral("In_SMSPassord"),
        QStringLiteral("IN_SMS_API_PASSORD"),
        QStringLiteral("IN_TOLERANCEDATA_PASSORD"),
        QStringLiteral("IN_BILUTSTYR_PASSORD"),
        QStringLiteral("IN_AUTOUTSTYR_PASSORD"),
        QStringLiteral("IN_AUTOSHOP_PASSORD"),
        QStringLiteral("IN_AUTODATA_KU_PASSORD"),
        QStringLiteral("IN_EUROMEK_KU_PASSORD"),
        QStringLiteral("IN_NBK_PASSORD"),
        QStringLiteral("IN_MEKONOMEN_PASSWORD"),
        QStringLiteral("IN_GSBILDELER_PASSORD"),
        QStringLiteral("IN_MECA_PASSWORD"),
        QStringLiteral("In_SjekkPunktPassord"),
        QStringLiteral("In_ResursBankPassord"),
        QStringLiteral("IN_MEKONOMEN_WEB_PASSWORD"),
        QStringLiteral("IN_ROMNES_PASSORD"),
        QStringLiteral("IN_PROXY_PASSWORD"),
        QStringLiteral("IN_UPARTS_PASSORD"),
        QStringLiteral("IN_SENTRALFAKTURA_FTP_PASSORD"),
        QStringLiteral("IN_DM_FTP_PASSORD"),
        QStringLiteral("IN_EFAKTURA_FTP_PASSORD"),
        QStringLiteral("IN_BISNODE_PASSORD"),
        QStringLiteral("IN_ENIRO_PASSORD"),
        QStringLiteral("IN_SAMTYKKE_PASSORD"),
        QStringLiteral("IN_PASSORD_BILVISION"),
        QStringLiteral("IN_PASSORD_MICHELIN"),
        QStringLiteral("IN_HELLA_PASSORD"),
        QStringLiteral("IN_VALVOLINE_PASSORD"),
        QStringLiteral("IN_VIPPS_PASSWORD"),
        QStringLiteral("IN_CONECTO_PASSORD"),
        QStringLiteral("IN_SHAREBOX_PASSWORD"),
        QStringLiteral("IN_SHAREBOX_SESSION_ID"),
        QStringLiteral("IN_SENTRAL_PASSORD"),
        QStringLiteral("IN_BIZNODE_DM_PASSWORD"),
        QStringLiteral("IN_KASSASYSTEM_BRUKER"),
        QStringLiteral("IN_KASASYSTEM_PASSORD"),
        QStringLiteral("IN_WHEELSIZE_API_KEY"),
        QStringLiteral("IN_FILSERVER_PASSORD"),
    };
    return columns;
}

bool IsSecretColumn(const QString &column)
{
    static const QSet<QString> lower = [] {
        QSet<QString> s;
        for (const QString &c : SecretColumns())
            s.insert(c.toLower());
        return s;
    }();
    return lower.contains(column.toLower());
}

QString KeyFilePath()
{
    return platform::installationPath(QStringLiteral("credentials.key"));
}

bool IsEncrypted(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

QString Encrypt(const QString &column, const QString &clear)
{
    // Comes before the key is asked for, so saving an empty field creates no key file.
    if (clear.isEmpty())
        return QString();
    const QByteArray key = keyForWriting();
    const QByteArray plain = clear.toUtf8();
    const QByteArray ad = aad(column);
    // GCM needs a new IV for each value under the same key. It also means that equal secrets get
    // different stored texts, which therefore cannot be compared.
    QByteArray iv(kIvSize, '\0');
    if (RAND_bytes(bytes(iv), kIvSize) != 1)
        throw platform::Error(QStringLiteral("Kryptering feilet"));
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    QByteArray out(plain.size() + kTagSize, '\0');
    QByteArray tag(kTagSize, '\0');
    int len = 0, total = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(iv)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(ad), ad.size()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(out), &len, bytes(plain), plain.size()) != 1)
        throw platform::Error(QStringLiteral("Kryptering feilet"));
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(out) + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(tag)) != 1)
        throw platform::Error(QStringLiteral("Kryptering feilet"));
    total += len;
    out.resize(total);
    return kPrefix + QString::fromLatin1((iv + tag + out).toBase64());
}

std::optional<QString> Decrypt(const QString &column, const QString &stored)
{
    if (!IsEncrypted(stored))
        return stored;
    const QByteArray blob = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // The slicing below relies on at least 28 bytes, the IV and the tag.
    if (blob.size() < kIvSize + kTagSize)
        return std::nullopt;
    const auto key = readKey();
    if (!key)
        return std::nullopt;
    const QByteArray iv = blob.left(kIvSize);
    QByteArray tag = blob.mid(kIvSize, kTagSize);
    const QByteArray cipher = blob.mid(kIvSize + kTagSize);
    const QByteArray ad = aad(column);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    QByteArray out(cipher.size() + kTagSize, '\0');
    int len = 0, total = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(*key), bytes(iv)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(ad), ad.size()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(cipher), cipher.size()) != 1)
        return std::nullopt;
    total = len;
    // The tag must be set before the final call, which verifies it. Until then the bytes in out
    // are unproven, so a wrong key, another column or altered data returns nothing of them.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(out) + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

namespace {

QByteArray pbkdf2(const QString &clear, const QByteArray &salt, int rounds)
{
    const QByteArray pw = clear.toUtf8();
    QByteArray out(kHashSize, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), bytes(salt), salt.size(), rounds, EVP_sha256(),
                          kHashSize, bytes(out)) != 1)
        throw platform::Error(QStringLiteral("Klarer ikke å beregne passordet"));
    return out;
}

struct ParsedHash
{
    int rounds = 0;
    QByteArray salt, hash;
};

// After the prefix, "120000$<salt>$<hash>" must split into exactly three parts. A count below 1,
// an empty salt or a hash that is not 32 bytes gives nullopt, so pbkdf2 is not run on such values.
std::optional<ParsedHash> parseHash(const QString &stored)
{
    if (!stored.startsWith(kHashPrefix))
        return std::nullopt;
    const QStringList parts = stored.mid(kHashPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return std::nullopt;
    ParsedHash p;
    bool ok = false;
    p.rounds = parts[0].toInt(&ok);
    p.salt = QByteArray::fromBase64(parts[1].toLatin1());
    p.hash = QByteArray::fromBase64(parts[2].toLatin1());
    if (!ok || p.rounds < 1 || p.salt.isEmpty() || p.hash.size() != kHashSize)
        return std::nullopt;
    return p;
}

// CRYPTO_memcmp takes equally long wherever the bytes differ, so timing does not show how much of
// a guess was right. Sizes are compared first because both buffers are read to the length of a.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString HashAdminPassword(const QString &clear)
{
    QByteArray salt(kSaltSize, '\0');
    if (RAND_bytes(bytes(salt), kSaltSize) != 1)
        throw platform::Error(QStringLiteral("Klarer ikke å beregne passordet"));
    return kHashPrefix + QString::number(kHashRounds) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(pbkdf2(clear, salt, kHashRounds).toBase64());
}

bool IsAdminPasswordHash(const QString &stored)
{
    return parseHash(stored).has_value();
}

bool AdminPasswordMatches(const QString &entered, const QString &stored)
{
    if (const auto p = parseHash(stored))
        return sameBytes(pbkdf2(entered, p->salt, p->rounds), p->hash);
    // Without this a damaged hash would reach the clear comparison below, and typing the stored
    // text itself would be accepted.
    if (stored.startsWith(kHashPrefix))
        return false; // a damaged hash matches nothing
    return sameBytes(entered.toUtf8(), stored.toUtf8());
}

} // namespace Credentials
