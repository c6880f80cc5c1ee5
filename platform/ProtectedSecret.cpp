/*
 * Encrypts short texts for storage and recovers them after checking that they are unchanged.
 * Protect and Unprotect derive the same two keys from the installation key, one for the key stream
 * and one for the tag, and XOR with the same stream, so one undoes the other. DerivedKey makes
 * keys for other uses from the same file. Values protected under a key file cannot be recovered
 * once that file is lost or replaced.
 */
#include "platform/ProtectedSecret.h"

#include "platform/AppHome.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int KeySize = 32;
// Nonce and tag sizes are part of the stored form: with other values Unprotect would cut existing
// secrets in the wrong places.
constexpr int NonceSize = 16;
constexpr int TagSize = 32;
const QLatin1String Prefix("YY1:");

QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    // Qt takes the message first and the key second, the reverse of this helper's order.
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// Reads the installation key, creating it (mode 0600) when the file does not exist.
QByteArray installationKey(const QString& keyFile)
{
    const QByteArray path = QFile::encodeName(keyFile);
    // The second pass serves the case where another process creates the file between the two
    // opens.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            // Access for group and others is taken away: 0644 & 077 is 044, so such a file goes
            // back to 0600.
            if (::fstat(fd, &st) == 0 && (st.st_mode & 077)) ::fchmod(fd, 0600);
            QByteArray key(KeySize, '\0');
            const ssize_t n = ::read(fd, key.data(), KeySize);
            ::close(fd);
            // A file that is too short gives no key and is not replaced, since a new key would
            // make the values already stored unreadable.
            return n == KeySize ? key : QByteArray();
        }
        // Just a missing file leads to a new key; after any other error, such as refused access,
        // one may well exist.
        if (errno != ENOENT) return {};
        // O_EXCL lets one process alone create the file, so two copies starting together cannot
        // overwrite each other's key.
        const int wfd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (wfd < 0) {
            if (errno == EEXIST) continue; // created by someone else meanwhile: read theirs
            return {};
        }
        const QByteArray key = ProtectedSecret::RandomBytes(KeySize);
        const bool written = ::write(wfd, key.constData(), KeySize) == KeySize;
        ::fsync(wfd);
        ::close(wfd);
        // A partly written key would be refused by each later read, so it is removed and the next
        // call can start afresh.
        if (!written) {
            ::unlink(path.constData());
            return {};
        }
        return key;
    }
    return {};
}

// Joins HMAC blocks of 32 bytes, each over the nonce and a 4-byte counter, and cuts off the
// surplus: a length of 40 takes two blocks, 64 bytes, cut to 40. The same key and nonce must not
// serve two texts, or their XOR would show.
QByteArray keyStream(const QByteArray& encKey, const QByteArray& nonce, int length)
{
    QByteArray out;
    out.reserve(length + 32);
    quint32 counter = 0;
    while (out.size() < length) {
        QByteArray block = nonce;
        block.resize(NonceSize + 4);
        qToBigEndian(counter++, block.data() + NonceSize);
        out += hmac(encKey, block);
    }
    out.truncate(length);
    return out;
}

// b must be at least as long as a; keyStream returns exactly the length asked for.
QByteArray xorBytes(const QByteArray& a, const QByteArray& b)
{
    QByteArray r(a.size(), '\0');
    for (int i = 0; i < a.size(); ++i)
        r[i] = char(a.at(i) ^ b.at(i));
    return r;
}

// Goes through all bytes without stopping at the first difference, so the time taken does not tell
// how much of a tag was right.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

namespace ProtectedSecret {

QString DefaultKeyFile()
{
    return AppHome::FilePath(QStringLiteral(".yy_secret.key"));
}

QByteArray RandomBytes(int count)
{
    QByteArray out(count, '\0');
    QRandomGenerator::system()->generate(out.begin(), out.end());
    return out;
}

QByteArray DerivedKey(const QByteArray& label, const QString& keyFile)
{
    const QByteArray key = installationKey(keyFile);
    // Without this test the result would be an HMAC under an empty key, which anybody could
    // compute.
    if (key.isEmpty()) return {};
    // The prefix keeps these keys apart from the two used by Protect, whatever label is passed.
    return hmac(key, QByteArrayLiteral("yy-derived:") + label);
}

QString GeneratePassword(int length)
{
    // I, O, l, 0 and 1 are left out because they are easily mistaken for one another when read or
    // typed.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const int n = int(sizeof(alphabet) - 1);
    QString out;
    auto* gen = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[gen->bounded(n)]);
    return out;
}

QString Protect(const QString& plain, const QString& keyFile)
{
    if (plain.isEmpty()) return {};
    const QByteArray key = installationKey(keyFile);
    // For a text that is not empty, an empty result means failure, so callers must check it before
    // storing.
    if (key.isEmpty()) return {};
    const QByteArray encKey = hmac(key, "yy-secret-enc");
    const QByteArray macKey = hmac(key, "yy-secret-mac");
    // A new nonce for each call means that the same text protected twice gives different strings,
    // so stored values cannot be compared to compare secrets.
    const QByteArray nonce = RandomBytes(NonceSize);
    const QByteArray data = plain.toUtf8();
    const QByteArray cipher = xorBytes(data, keyStream(encKey, nonce, data.size()));
    const QByteArray tag = hmac(macKey, QByteArray("YY1") + nonce + cipher);
    const QByteArray raw = nonce + cipher + tag;
    return Prefix + QString::fromLatin1(raw.toBase64());
}

bool IsProtected(const QString& stored)
{
    return stored.startsWith(Prefix);
}

QString Unprotect(const QString& stored, bool* ok, const QString& keyFile)
{
    if (ok) *ok = true;
    if (!IsProtected(stored)) return stored;
    // From here on the value claims to be protected, so ok stays false until the tag has matched.
    if (ok) *ok = false;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(Prefix.size()).toLatin1());
    // Protecting "abc" gives 16 + 3 + 32 = 51 bytes; fewer than 48 cannot hold both nonce and tag.
    if (raw.size() < NonceSize + TagSize) return stored;
    const QByteArray key = installationKey(keyFile);
    if (key.isEmpty()) return stored;
    const QByteArray encKey = hmac(key, "yy-secret-enc");
    const QByteArray macKey = hmac(key, "yy-secret-mac");
    const QByteArray nonce = raw.left(NonceSize);
    const QByteArray cipher = raw.mid(NonceSize, raw.size() - NonceSize - TagSize);
    const QByteArray tag = raw.right(TagSize);
    // The tag is checked before anything is decrypted, so altered data does not reach the caller
    // as text.
    if (!sameBytes(tag, hmac(macKey, QByteArray("YY1") + nonce + cipher))) return stored;
    if (ok) *ok = true;
    return QString::fromUtf8(xorBytes(cipher, keyStream(encKey, nonce, cipher.size())));
}

} // namespace ProtectedSecret
