/*
 * Converts between Unicode text and GBK bytes with iconv, using UTF-8 as the form in between.
 * Encode and Decode pass the whole input through convert, which succeeds completely or reports
 * failure; EncodeOrQuestionMarks falls back to single characters when the whole text does not go
 * through.
 */
#include "platform/Gbk.h"

#include <iconv.h>

namespace {

bool convert(const char* to, const char* from, const QByteArray& in, QByteArray* out)
{
    out->clear();
    if (in.isEmpty()) return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    // Sized so that the output cannot run out: a two-byte GBK character needs at most three bytes
    // in UTF-8, and four are reserved for each input byte.
    QByteArray buf(in.size() * 4 + 16, Qt::Uninitialized);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = buf.data();
    size_t dstLeft = size_t(buf.size());
    // A character without a form in the target stops the conversion (EILSEQ): never a "?".
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && srcLeft == 0
                    && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok) return false;
    buf.truncate(buf.size() - qsizetype(dstLeft));
    *out = buf;
    return true;
}

} // namespace

namespace Gbk {

bool Encode(const QString& text, QByteArray* out)
{
    return convert("GBK", "UTF-8", text.toUtf8(), out);
}

bool Decode(const QByteArray& bytes, QString* out)
{
    QByteArray utf8;
    // On failure the caller's string keeps its old content, whereas a failed Encode leaves its
    // output empty.
    if (!convert("UTF-8", "GBK", bytes, &utf8)) return false;
    *out = QString::fromUtf8(utf8);
    return true;
}

QByteArray EncodeOrQuestionMarks(const QString& text)
{
    QByteArray out;
    if (Encode(text, &out)) return out;
    out.clear();
    // One character (a surrogate pair counts as one) at a time.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray piece;
        out += Encode(text.mid(i, n), &piece) ? piece : QByteArray("?");
        i += n;
    }
    return out;
}

} // namespace Gbk
