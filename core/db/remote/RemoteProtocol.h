#pragma once
// The remote data protocol: message codes, the framing of integers, texts and packed streams, and
// the typed values that carry statement parameters and opened results (docs/remote-data.md).
//
// Integers are 4 bytes, big-endian, signed. A text is an integer byte count followed by the GBK
// bytes (a character GBK cannot hold is an error). A packed stream is the uncompressed size as
// 8 bytes little-endian followed by a zlib stream at level 9; an empty stream stays empty.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QIODevice;

namespace RemoteProtocol {

// Client to server.
inline constexpr qint32 kHello = 1;           // the first message, followed by kHelloMagic
inline constexpr qint32 kHelloMagic = 8290;
inline constexpr qint32 kAccepted = 1001;     // hello answer, then the nonce as bytes
inline constexpr qint32 kCredentials = 666;   // text user name, bytes HMAC; answer kAccepted or a refusal
inline constexpr qint32 kExtra = 778;         // text
inline constexpr qint32 kServerKind = 888;    // answer: text
inline constexpr qint32 kExecute = 1;         // text statement, bytes parameters; answer rows or -1 + text
inline constexpr qint32 kOpen = 2;            // text statement, bytes parameters; answer kSuccess + bytes
inline constexpr qint32 kKeepAlive = 4;
inline constexpr qint32 kBegin = 9800;
inline constexpr qint32 kCommit = 9801;
inline constexpr qint32 kRollback = 9802;
inline constexpr qint32 kSuccess = 9999;

// The message of a failed exchange without a text of the server.
inline const QString kNetworkProblem = QStringLiteral("网络出现问题，请稍后再试！");

// GBK text. False when a character has no GBK form (or the bytes are not GBK).
bool ToGbk(const QString& text, QByteArray* out);
bool FromGbk(const QByteArray& bytes, QString* out);

// Packed streams. Unpack gives false for a stream that is cut short or corrupt.
QByteArray Pack(const QByteArray& data);
bool Unpack(const QByteArray& packed, QByteArray* data);

QByteArray HandshakeMac(const QByteArray& password, const QByteArray& nonce, const QByteArray& userGbk);

// ---------------------------------------------------------------- typed values
// One tag byte, then the value. Parameters and the cells of a result use the same form.
enum class ValueTag : quint8 {
    Null = 0,
    Integer = 1,   // int64 little-endian
    Decimal = 2,   // exact decimal as text ("-12.3400")
    Float = 3,     // IEEE double little-endian
    Boolean = 4,   // one byte 0/1
    Text = 5,      // UTF-8
    DateTime = 6,  // "yyyy-MM-ddTHH:mm:ss.zzz", local time
    Bytes = 7,
};

// Parameter list: count, then the values.
QByteArray EncodeParams(const QVector<QVariant>& values);
bool DecodeParams(const QByteArray& data, QVector<QVariant>* values);

// A result held in memory: column names and types, then rows of cells (row-major).
struct Recordset {
    QStringList names;
    QVector<quint8> types;   // ValueTag of each column as the server declared it
    QVector<QVariant> cells;
    int rows = 0;
};
QByteArray EncodeRecordset(const Recordset& rs);
bool DecodeRecordset(const QByteArray& data, Recordset* rs);

// Appends one value / reads one value (used by the server while it walks a result).
void AppendValue(QByteArray& out, const QVariant& value);
ValueTag TagOf(const QVariant& value);
ValueTag TagOfType(int metaTypeId);

// ---------------------------------------------------------------- framing on a device
// Reads and writes the protocol's items on a device owned by the calling thread. A socket is
// waited on up to the timeout for missing bytes; any other device gives what it holds.
class TSocketClient {
public:
    explicit TSocketClient(QIODevice* device = nullptr, int timeoutMs = 30000);
    virtual ~TSocketClient() = default;

    void SetDevice(QIODevice* device) { m_device = device; }
    QIODevice* Device() const { return m_device; }
    void SetTimeout(int ms) { m_timeoutMs = ms; }

    bool WriteInt(qint32 value);
    qint32 ReadInt();                          // -1 on a short read
    bool ReadInt(qint32* value);               // false on a short read
    // False when the text has no GBK form (error() says so) or writing fails.
    bool WriteText(const QString& text);
    bool ReadText(QString* text);
    bool WriteBytes(const QByteArray& bytes);  // integer size, then the bytes
    bool ReadBytes(QByteArray* bytes, qint32 limit = 1 << 30);
    // Reads an integer size and that many bytes, and unpacks them.
    bool ReceiveStream(QByteArray* data);
    bool KeepAlive() { return WriteInt(kKeepAlive) && Flush(); }
    // Sends what is buffered; false when the peer is gone.
    bool Flush();

    QString error() const { return m_error; }

protected:
    // Every call that touches the device passes here first (the client checks its thread).
    virtual void Touch() {}

private:
    bool Write(const char* data, qint64 size);
    bool ReadExact(char* data, qint64 size);
    QIODevice* m_device;
    int m_timeoutMs;
    QString m_error;
};

} // namespace RemoteProtocol
