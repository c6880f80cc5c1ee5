/*
 * Turns text into hexadecimal digits and back with a running byte chain, and holds the default key
 * that both directions share. A cipher byte mixes the previous cipher byte, one text byte and one
 * key byte, so decryption must walk the bytes in the same order with the same key. The default key
 * lives in one function-local static, which the settings loader replaces; texts written under an
 * earlier key need that key to be read back.
 */
#include "core/util/Cipher.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSettings>

namespace {

QString& defaultKey()
{
    static QString key = QString::fromLatin1(kCipherBuiltInKey);
    return key;
}

// An empty key falls back to the default, which SetCipherDefaultKey never leaves empty. The result
// therefore has at least one byte, and the callers' "% k.size()" cannot divide by zero.
QByteArray keyBytes(const QString& key)
{
    QByteArray k = key.toUtf8();
    return k.isEmpty() ? CipherDefaultKey().toUtf8() : k;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

QString CipherDefaultKey()
{
    return defaultKey();
}

void SetCipherDefaultKey(const QString& key)
{
    defaultKey() = key.isEmpty() ? QString::fromLatin1(kCipherBuiltInKey) : key;
}

void LoadCipherSettings(const QSettings& settings)
{
    SetCipherDefaultKey(settings.value(QString::fromLatin1(kCipherKeySetting)).toString());
}

QString EncryptStr(const QString& text, const QString& key)
{
    const QByteArray k = keyBytes(key);
    const QByteArray bytes = text.toUtf8();
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(2 + 2 * bytes.size());
    // The random start byte goes out first in clear, because DecryptStr needs it to undo the first
    // step. It also makes equal texts give different results.
    int a = static_cast<int>(QRandomGenerator::global()->bounded(256));
    auto put = [&](int v) {
        out.append(digits[(v >> 4) & 0xF]);
        out.append(digits[v & 0xF]);
    };
    put(a);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int b = static_cast<unsigned char>(bytes[i]);
        const int kb = static_cast<unsigned char>(k[i % k.size()]);
        // With a = 200 and b = 100, (200 + 100) % 255 = 45, and 45 is then XORed with the key
        // byte. The result is both the output and the next a.
        a = ((a + b) % 255) ^ kb;
        put(a);
    }
    return QString::fromLatin1(out);
}

QString DecryptStr(const QString& hex, const QString& key, bool* ok)
{
    if (ok) *ok = true;
    if (hex.isEmpty()) return {};
    const QByteArray in = hex.toLatin1();
    if (in.size() % 2 != 0) {
        if (ok) *ok = false;
        return {};
    }
    QList<int> values;
    values.reserve(in.size() / 2);
    for (qsizetype i = 0; i < in.size(); i += 2) {
        const int hi = hexValue(in[i]);
        const int lo = hexValue(in[i + 1]);
        // One bad digit rejects the whole text, so no partly decoded result gets out.
        if (hi < 0 || lo < 0) {
            if (ok) *ok = false;
            return {};
        }
        values.append(hi * 16 + lo);
    }
    const QByteArray k = keyBytes(key);
    QByteArray out;
    out.reserve(values.size() - 1);
    // The empty and odd-length checks above guarantee at least one pair, so values[0] exists.
    int a = values[0];
    for (qsizetype i = 1; i < values.size(); ++i) {
        const int v = values[i];
        const int c = v ^ static_cast<unsigned char>(k[(i - 1) % k.size()]);
        // Undoes the sum modulo 255: with a = 200 and c = 45, a is not below c, so b = 45 - 200 +
        // 255 = 100.
        const int b = a < c ? c - a : c - a + 255;
        out.append(static_cast<char>(b));
        a = v;
    }
    return QString::fromUtf8(out);
}
