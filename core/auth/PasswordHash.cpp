/*
 * Turns operator passwords into self-describing hash strings and checks typed passwords against
 * them. HashPassword draws a salt, derives a key and joins both with the iteration count into one
 * string; VerifyPassword takes that string apart with ParseHash and repeats the derivation with
 * the stored salt and count, so hashes made with other counts still verify. No stored value is
 * changed here: acting on needsRehash is left to the caller.
 */
#include "core/auth/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <iterator>

namespace {

// Qt's PBKDF2 takes about 2 microseconds per iteration here: 32000 keep one check near
// 70 ms even on a busy machine. A stored hash with fewer iterations asks for a rehash.
constexpr int kDefaultIterations = 32000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool ParseHash(const QString& stored, ParsedHash* out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1) return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty base64 part decodes without an error, so it is refused separately. An empty key
    // would equal the empty key derived for it, whatever was typed.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.isEmpty()) return false;
    out->iterations = iterations;
    out->salt = salt.decoded;
    out->key = key.decoded;
    return true;
}

QByteArray DeriveKey(const QString& plain, const QByteArray& salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt, iterations,
                                              quint64(length));
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

int PasswordHashIterations()
{
    return kDefaultIterations;
}

QString HashPassword(const QString& plain)
{
    return HashPassword(plain, kDefaultIterations);
}

QString HashPassword(const QString& plain, int iterations)
{
    if (plain.isEmpty()) return QString();
    // ParseHash refuses counts below 1, so a smaller one must not get into the string.
    if (iterations < 1) iterations = 1;
    // The generator fills whole 32-bit words: 16 / 4 = 4 words give the 16 bytes of salt.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
    const QByteArray key = DeriveKey(plain, salt, iterations, kKeyBytes);
    // The base64 alphabet has no "$", so the string splits back into exactly four parts. With
    // 32000 iterations it is 13 + 1 + 5 + 1 + 24 + 1 + 44 = 89 characters long.
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

PasswordCheck VerifyPassword(const QString& plain, const QString& stored)
{
    PasswordCheck result;
    if (stored.isEmpty()) {
        result.ok = plain.isEmpty();
        return result;
    }
    ParsedHash hash;
    if (ParseHash(stored, &hash)) {
        // The key is derived at the length of the stored one, since SameBytes refuses different
        // sizes.
        const QByteArray key = DeriveKey(plain, hash.salt, hash.iterations, int(hash.key.size()));
        result.ok = SameBytes(key, hash.key);
        result.needsRehash = result.ok && hash.iterations < kDefaultIterations;
        return result;
    }
    // A clear-text password of an older account set.
    result.ok = SameBytes(plain.toUtf8(), stored.toUtf8());
    result.needsRehash = result.ok;
    return result;
}

bool IsPasswordHash(const QString& stored)
{
    ParsedHash hash;
    return ParseHash(stored, &hash);
}
