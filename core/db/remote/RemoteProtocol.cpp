/*
 * Turns the protocol's values, parameter lists, recordsets and streams into bytes and back, and
 * moves them over a device. Encoding appends to one growing QByteArray; decoding walks the same
 * layout with Cursor, so a change on one side needs its counterpart on the other. Pack and Unpack
 * wrap an encoded buffer in a sized zlib stream, and TSocketClient puts integers, texts and such
 * buffers on the device. Failures come back as false, or as an empty array from Pack; nothing here
 * throws on bad input by itself. In TSocketClient the larger items are built from WriteInt,
 * ReadInt, Write and ReadExact, and the last three of its device steps, like Flush, call Touch
 * first.
 */
#include "core/db/remote/RemoteProtocol.h"

#include "core/db/Currency.h"
#include "platform/Gbk.h"

#include <QAbstractSocket>
#include <QCryptographicHash>
#include <QDateTime>
#include <QIODevice>
#include <QMessageAuthenticationCode>
#include <QtEndian>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include <zlib.h>

namespace RemoteProtocol {

namespace {

// Variable-length unsigned integers (7 bits a byte, low first) inside typed values.
inline void putVarint(QByteArray& out, quint64 v)
{
    // Ten bytes hold 64 bits at 7 bits each. 300 goes out as 0xAC 0x02: the low seven bits 0x2C
    // with the continuation bit set, then 2.
    char tmp[10];
    int n = 0;
    // The body runs before the test, so zero still takes one byte.
    do {
        quint8 b = quint8(v & 0x7f);
        v >>= 7;
        if (v) b |= 0x80;
        tmp[n++] = char(b);
    } while (v);
    out.append(tmp, n);
}

inline void putLE64(QByteArray& out, quint64 v)
{
    char tmp[8];
    qToLittleEndian(v, tmp);
    out.append(tmp, 8);
}

inline void putChunk(QByteArray& out, const QByteArray& bytes)
{
    putVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

// Reads typed values out of a buffer; every read checks the bounds.
class Cursor {
public:
    // Keeps raw pointers into data, which must stay alive and unchanged as long as the cursor is
    // used.
    explicit Cursor(const QByteArray& data)
        : p(reinterpret_cast<const uchar*>(data.constData())), end(p + data.size()) {}
    bool varint(quint64* v)
    {
        quint64 r = 0;
        // Stops after ten bytes (shift 63). A number that still has its continuation bit set there
        // is refused, so the shift stays below 64.
        for (int shift = 0; shift < 64; shift += 7) {
            if (p >= end) return false;
            const uchar b = *p++;
            r |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80)) { *v = r; return true; }
        }
        return false;
    }
    bool byte(quint8* v)
    {
        if (p >= end) return false;
        *v = *p++;
        return true;
    }
    bool le64(quint64* v)
    {
        if (end - p < 8) return false;
        *v = qFromLittleEndian<quint64>(p);
        p += 8;
        return true;
    }
    bool chunk(const char** data, qsizetype* size)
    {
        quint64 n = 0;
        // The size is compared with the bytes left before p moves, so a huge size cannot carry p
        // past the end. The pointer handed out lies in the cursor's buffer and is not a copy.
        if (!varint(&n) || n > quint64(end - p)) return false;
        *data = reinterpret_cast<const char*>(p);
        *size = qsizetype(n);
        p += n;
        return true;
    }
    bool atEnd() const { return p == end; }

    // A value read as text (text, exact decimal) next: its bytes, and the cursor past it. False,
    // and the cursor where it was, for any other value (or one cut short, which value() refuses).
    bool peekText(const char** data, qsizetype* size)
    {
        if (p >= end || (ValueTag(*p) != ValueTag::Text && ValueTag(*p) != ValueTag::Decimal)) return false;
        // Remembers the tag's place, because chunk may already have consumed the size when it
        // finds the bytes too few.
        const uchar* at = p++;
        if (chunk(data, size)) return true;
        p = at;
        return false;
    }

    bool value(QVariant* v)
    {
        quint8 tag = 0;
        if (!byte(&tag)) return false;
        const char* d = nullptr;
        qsizetype n = 0;
        switch (ValueTag(tag)) {
        case ValueTag::Null:
            *v = QVariant();
            return true;
        case ValueTag::Integer: {
            // The lowest bit carries the sign: 3 gives 1 ^ (all ones) = -2, and 4 gives 2 ^ 0 = 2.
            quint64 x = 0;
            if (!varint(&x)) return false;
            *v = QVariant(qlonglong((x >> 1) ^ (~(x & 1) + 1))); // zigzag
            return true;
        }
        case ValueTag::Float: {
            quint64 x = 0;
            if (!le64(&x)) return false;
            double f;
            std::memcpy(&f, &x, 8);
            *v = QVariant(f);
            return true;
        }
        case ValueTag::Boolean: {
            quint8 b = 0;
            if (!byte(&b)) return false;
            *v = QVariant(b != 0);
            return true;
        }
        case ValueTag::Decimal:
        // Both come back as a QString, so a decimal keeps its digits but is no longer a Currency
        // after decoding.
        case ValueTag::Text:
            if (!chunk(&d, &n)) return false;
            *v = QVariant(QString::fromUtf8(d, n));
            return true;
        case ValueTag::DateTime: {
            if (!chunk(&d, &n)) return false;
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(d, n), Qt::ISODateWithMs);
            if (!dt.isValid()) return false;
            *v = QVariant(dt);
            return true;
        }
        case ValueTag::Bytes:
            if (!chunk(&d, &n)) return false;
            *v = QVariant(QByteArray(d, n));
            return true;
        }
        // Reached for a tag byte outside ValueTag; its length is unknown, so decoding cannot go
        // on.
        return false;
    }

private:
    const uchar* p;
    const uchar* end;
};

constexpr char kRecordsetMagic[4] = {'Y', 'Y', 'R', '1'};

} // namespace

bool ToGbk(const QString& text, QByteArray* out)
{
    return Gbk::Encode(text, out);
}

bool FromGbk(const QByteArray& bytes, QString* out)
{
    return Gbk::Decode(bytes, out);
}

namespace {

// Deflates one piece of a stream at level 9 as raw deflate blocks. A piece after the first is
// primed with the 32 KiB before it, so matches reach back across the seam as in one pass; every
// piece but the last ends on a byte boundary (sync flush), the last one closes the stream.
bool deflatePiece(const char* base, qsizetype begin, qsizetype end, bool last, QByteArray* out)
{
    // Zeroed fields make zlib use its own allocator.
    z_stream zs{};
    // Negative window bits ask for raw deflate without header or checksum. Pack writes those once
    // for the whole stream; a header in each piece would break the joined one.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    if (begin > 0) {
        // The second piece begins at 1048576 and is primed from 1015808. The reader needs no such
        // step, since it has just produced these bytes itself.
        const qsizetype dict = qMin<qsizetype>(begin, 32768);
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(base + begin - dict), uInt(dict));
    }
    // Sized for the whole piece in one deflate call, with some room beyond the bound for the flush
    // marker.
    out->resize(qsizetype(deflateBound(&zs, uLong(end - begin))) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(base + begin));
    zs.avail_in = uInt(end - begin);
    zs.next_out = reinterpret_cast<Bytef*>(out->data());
    zs.avail_out = uInt(out->size());
    const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    // A sync flush is complete when all input is taken and output space is left over; a full
    // buffer could mean that bytes are still pending.
    const bool ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0);
    out->truncate(out->size() - qsizetype(zs.avail_out));
    deflateEnd(&zs);
    return ok;
}

} // namespace

QByteArray Pack(const QByteArray& data)
{
    // An empty result is also what a failed compression returns, so a caller that must tell them
    // apart has to look at its input.
    if (data.isEmpty()) return QByteArray();
    // Large streams are deflated in pieces on several threads; the pieces join into one zlib
    // stream (header, the deflate blocks in order, Adler-32 of the whole).
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    const qsizetype size = data.size();
    // Rounds up: 2.5 MiB makes three pieces, the last of 0.5 MiB.
    const int pieces = int((size + kPiece - 1) / kPiece);
    std::vector<QByteArray> parts(static_cast<size_t>(pieces));
    std::vector<uLong> adlers(static_cast<size_t>(pieces));
    // Hands out piece numbers, so each index goes to one thread. The threads write different
    // elements of vectors that are already at full size, which is why no lock is needed.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int i = next++; i < pieces; i = next++) {
            const qsizetype b = i * kPiece, e = qMin(size, b + kPiece);
            if (!deflatePiece(data.constData(), b, e, i == pieces - 1, &parts[size_t(i)])) failed = true;
            // The inner call returns Adler-32's start value. Each piece is summed from there, as
            // adler32_combine expects.
            adlers[size_t(i)] = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData() + b), uInt(e - b));
        }
    };
    // hardware_concurrency may return 0, which the lower bound turns into 1. With 16 hardware
    // threads and three pieces the result is 3.
    const int threads = qBound(1, int(std::thread::hardware_concurrency()), qMin(pieces, 8));
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread takes its share through work() below.
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    // The results may be read only after the joins; until then helpers can still be writing parts,
    // adlers and failed.
    for (auto& h : helpers) h.join();
    if (failed) return QByteArray();

    uLong adler = adlers[0];
    for (int i = 1; i < pieces; ++i) {
        // Combining needs the length of the piece being added, and the last one may be shorter
        // than kPiece.
        const qsizetype len = qMin(size, (i + 1) * kPiece) - i * kPiece;
        adler = adler32_combine(adler, adlers[size_t(i)], z_off_t(len));
    }
    QByteArray out;
    // Size prefix, zlib header and Adler-32, to which the pieces are added.
    qsizetype total = 8 + 2 + 4;
    for (const QByteArray& p : parts) total += p.size();
    out.reserve(total);
    char head[8];
    qToLittleEndian(quint64(size), head);
    out.append(head, 8);
    out.append('\x78').append('\xda'); // zlib header: deflate, 32 KiB window, level 9
    for (const QByteArray& p : parts) out.append(p);
    char tail[4];
    // The zlib format stores its checksum big-endian, unlike the little-endian size in front.
    qToBigEndian(quint32(adler), tail);
    out.append(tail, 4);
    return out;
}

bool Unpack(const QByteArray& packed, QByteArray* data)
{
    // Cleared first and assigned last, so the caller finds an empty array after a failure.
    data->clear();
    if (packed.isEmpty()) return true;
    if (packed.size() < 8) return false;
    const quint64 size = qFromLittleEndian<quint64>(packed.constData());
    // The size comes from the stream and decides the allocation, so it is bounded first. Zero is
    // refused because Pack writes an empty stream as no bytes at all.
    if (size == 0 || size > quint64(1) << 31) return false;
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    uLongf outLen = uLongf(size);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                              reinterpret_cast<const Bytef*>(packed.constData() + 8), uLong(packed.size() - 8));
    // uncompress checks the Adler-32; the length must also match the prefix, or the end of out
    // would stay uninitialized.
    if (rc != Z_OK || outLen != size) return false;
    *data = out;
    return true;
}

QByteArray HandshakeMac(const QByteArray& password, const QByteArray& nonce, const QByteArray& userGbk)
{
    // The password is the HMAC key, and the message is the nonce followed directly by the user
    // name. Both ends must join them in this order and use the same GBK bytes for the name.
    return QMessageAuthenticationCode::hash(nonce + userGbk, password, QCryptographicHash::Sha256);
}

// ---------------------------------------------------------------- typed values

ValueTag TagOfType(int id)
{
    switch (id) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return ValueTag::Null;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ValueTag::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueTag::Float;
    case QMetaType::Bool:
        return ValueTag::Boolean;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return ValueTag::DateTime;
    case QMetaType::QByteArray:
        return ValueTag::Bytes;
    // Takes in QString and any type not listed. Currency has a registered id rather than a
    // built-in one, so TagOf tests for it before coming here.
    default:
        return ValueTag::Text;
    }
}

ValueTag TagOf(const QVariant& value)
{
    // A null value loses its type: a null date is sent with the same tag as an invalid variant.
    if (!value.isValid() || value.isNull()) return ValueTag::Null;
    static const int currencyId = qMetaTypeId<Currency>();
    if (value.typeId() == currencyId) return ValueTag::Decimal;
    return TagOfType(value.typeId());
}

void AppendValue(QByteArray& out, const QVariant& value)
{
    const ValueTag tag = TagOf(value);
    out.append(char(tag));
    switch (tag) {
    case ValueTag::Null:
        break;
    case ValueTag::Integer: {
        // -1 becomes 1, 1 becomes 2 and -2 becomes 3. Without this a negative number would take
        // all ten varint bytes.
        const qint64 x = value.toLongLong();
        putVarint(out, (quint64(x) << 1) ^ quint64(x >> 63)); // zigzag: small magnitudes, few bytes
        break;
    }
    case ValueTag::Float: {
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        putLE64(out, bits);
        break;
    }
    case ValueTag::Boolean:
        out.append(char(value.toBool() ? 1 : 0));
        break;
    case ValueTag::Decimal:
        // Sent as text so that the amount does not pass through a double and pick up rounding.
        putChunk(out, value.value<Currency>().ToSqlText().toLatin1());
        break;
    case ValueTag::DateTime: {
        // The format has one form for all three types. A date gets the start of its day, and a
        // time gets the OLE zero date, so 08:30 goes out as 1899-12-30T08:30:00.000.
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate) dt = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QTime) dt = QDateTime(QDate(1899, 12, 30), value.toTime());
        else dt = value.toDateTime();
        putChunk(out, dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1());
        break;
    }
    case ValueTag::Bytes:
        putChunk(out, value.toByteArray());
        break;
    case ValueTag::Text:
        putChunk(out, value.toString().toUtf8());
        break;
    }
}

QByteArray EncodeParams(const QVector<QVariant>& values)
{
    QByteArray out;
    putVarint(out, quint64(values.size()));
    for (const QVariant& v : values) AppendValue(out, v);
    return out;
}

bool DecodeParams(const QByteArray& data, QVector<QVariant>* values)
{
    values->clear();
    // No bytes at all count as an empty list, besides the single zero byte that EncodeParams
    // writes for one.
    if (data.isEmpty()) return true;
    Cursor c(data);
    quint64 n = 0;
    // A value takes at least its tag byte, so a count above the data size cannot be true and is
    // refused before the resize.
    if (!c.varint(&n) || n > quint64(data.size())) return false;
    values->resize(qsizetype(n));
    for (quint64 i = 0; i < n; ++i)
        if (!c.value(&(*values)[qsizetype(i)])) return false;
    // Bytes left over after the last value make the list invalid too.
    return c.atEnd();
}

QByteArray EncodeRecordset(const Recordset& rs)
{
    QByteArray out;
    out.reserve(64 + rs.cells.size() * 8);
    out.append(kRecordsetMagic, 4);
    putVarint(out, quint64(rs.names.size()));
    for (qsizetype c = 0; c < rs.names.size(); ++c) {
        putChunk(out, rs.names[c].toUtf8());
        // A column without a declared type is sent as Text.
        out.append(char(c < rs.types.size() ? rs.types[c] : quint8(ValueTag::Text)));
    }
    putVarint(out, quint64(rs.rows));
    // Cells are written without row marks. The decoder expects rows times columns of them, so
    // rs.cells must hold exactly that many.
    for (const QVariant& v : rs.cells) AppendValue(out, v);
    return out;
}

bool DecodeRecordset(const QByteArray& data, Recordset* rs)
{
    *rs = Recordset();
    if (data.size() < 4 || std::memcmp(data.constData(), kRecordsetMagic, 4) != 0) return false;
    Cursor c(data);
    const char* d = nullptr;
    qsizetype n = 0;
    quint8 skip;
    // Steps over the magic just compared; the size check above guarantees these four bytes.
    for (int i = 0; i < 4; ++i) c.byte(&skip);
    quint64 cols = 0;
    if (!c.varint(&cols) || cols > 100000) return false;
    for (quint64 i = 0; i < cols; ++i) {
        quint8 type = 0;
        if (!c.chunk(&d, &n) || !c.byte(&type)) return false;
        rs->names.append(QString::fromUtf8(d, n));
        rs->types.append(type);
    }
    quint64 rows = 0;
    // Dividing avoids an overflow in rows * cols. With 1000 bytes and 10 columns at most 100 rows
    // pass, as a cell takes at least one byte.
    if (!c.varint(&rows) || (cols > 0 && rows > quint64(data.size()) / cols) || rows > quint64(INT_MAX)) return false;
    rs->rows = int(rows);
    // Each cell made once in place. A text equal to the one above it in its column (a warehouse,
    // a unit, a date) shares that one's string instead of making its own.
    rs->cells.reserve(qsizetype(rows * cols));
    // The last text of a column: its raw bytes inside data and the index of its cell. Size -1
    // matches no text, not even an empty one.
    struct Above {
        const char* bytes = nullptr;
        qsizetype size = -1;
        qsizetype cell = -1;
    };
    std::vector<Above> above(static_cast<size_t>(cols));
    for (quint64 r = 0; r < rows; ++r) {
        for (quint64 col = 0; col < cols; ++col) {
            Above& a = above[size_t(col)];
            if (c.peekText(&d, &n)) {
                // Comparing the undecoded bytes spares the UTF-8 conversion for repeated texts.
                if (n == a.size && std::memcmp(d, a.bytes, size_t(n)) == 0) {
                    rs->cells.append(rs->cells.at(a.cell));
                } else {
                    rs->cells.append(QVariant(QString::fromUtf8(d, n)));
                    a = {d, n, rs->cells.size() - 1};
                }
                continue;
            }
            QVariant v;
            if (!c.value(&v)) return false;
            rs->cells.append(std::move(v));
            // Ends the run, so the next text in this column is decoded afresh.
            a.size = -1;
        }
    }
    return c.atEnd();
}

// ---------------------------------------------------------------- framing

TSocketClient::TSocketClient(QIODevice* device, int timeoutMs) : m_device(device), m_timeoutMs(timeoutMs) {}

bool TSocketClient::Write(const char* data, qint64 size)
{
    Touch();
    if (!m_device || !m_device->isWritable()) return false;
    while (size > 0) {
        const qint64 n = m_device->write(data, size);
        // Zero counts as failure too, otherwise a device that takes nothing would keep the loop
        // going.
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

bool TSocketClient::ReadExact(char* data, qint64 size)
{
    Touch();
    if (!m_device) return false;
    while (size > 0) {
        // Waits only when nothing is buffered. The timeout applies to each wait, so a long item
        // arriving in parts may take longer in total.
        if (m_device->bytesAvailable() <= 0 && !m_device->waitForReadyRead(m_timeoutMs)) return false;
        const qint64 n = m_device->read(data, size);
        if (n < 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

bool TSocketClient::Flush()
{
    Touch();
    auto* socket = qobject_cast<QAbstractSocket*>(m_device);
    // Other devices have no peer to wait for; having one is enough.
    if (!socket) return m_device != nullptr;
    if (socket->state() != QAbstractSocket::ConnectedState) return false;
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(m_timeoutMs)) return false;
    // Asked again because the peer may have closed while the last bytes were being written.
    return socket->state() == QAbstractSocket::ConnectedState;
}

bool TSocketClient::WriteInt(qint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    return Write(b, 4);
}

bool TSocketClient::ReadInt(qint32* value)
{
    char b[4];
    if (!ReadExact(b, 4)) {
        *value = -1;
        return false;
    }
    *value = qFromBigEndian<qint32>(b);
    return true;
}

qint32 TSocketClient::ReadInt()
{
    // Left unset because the other overload stores -1 on failure. A -1 that was really sent looks
    // the same here; use that overload to tell them apart.
    qint32 v;
    ReadInt(&v);
    return v;
}

bool TSocketClient::WriteText(const QString& text)
{
    QByteArray gbk;
    // Converted before anything is written, so a refused text leaves the stream in step.
    if (!ToGbk(text, &gbk)) {
        m_error = QStringLiteral("文本含有GBK无法表示的字符");
        return false;
    }
    return WriteBytes(gbk);
}

bool TSocketClient::ReadText(QString* text)
{
    QByteArray gbk;
    if (!ReadBytes(&gbk)) return false;
    // The bytes are already consumed at this point, so the next item can still be read after a bad
    // text.
    if (!FromGbk(gbk, text)) {
        m_error = QStringLiteral("文本不是有效的GBK编码");
        return false;
    }
    return true;
}

bool TSocketClient::WriteBytes(const QByteArray& bytes)
{
    // The size travels as a signed 32-bit integer, and ReadBytes by default accepts no more than 1
    // << 30.
    return WriteInt(qint32(bytes.size())) && Write(bytes.constData(), bytes.size());
}

bool TSocketClient::ReadBytes(QByteArray* bytes, qint32 limit)
{
    qint32 n = 0;
    // Checked before the resize, so a negative or oversized count allocates nothing. The bytes it
    // announced stay unread, and the stream is then out of step.
    if (!ReadInt(&n) || n < 0 || n > limit) return false;
    bytes->resize(n);
    return ReadExact(bytes->data(), n);
}

bool TSocketClient::ReceiveStream(QByteArray* data)
{
    QByteArray packed;
    if (!ReadBytes(&packed)) return false;
    // Sets the error text for a stream that arrived but does not unpack; a failed read leaves
    // error() as it was.
    if (!Unpack(packed, data)) {
        m_error = QStringLiteral("数据流已损坏");
        return false;
    }
    return true;
}

} // namespace RemoteProtocol
