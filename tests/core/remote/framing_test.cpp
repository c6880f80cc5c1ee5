// Framing of the remote data protocol: integers, GBK texts, short reads, packed streams and the
// typed values of parameters and results.

#include "core/db/Currency.h"
#include "core/db/remote/RemoteProtocol.h"

#include <QBuffer>
#include <QDateTime>
#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace RemoteProtocol;

namespace {

QByteArray written(const std::function<void(TSocketClient&)>& write)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    TSocketClient io(&buf);
    write(io);
    return bytes;
}

struct Reader {
    explicit Reader(const QByteArray& bytes) : data(bytes), buf(&data), io(&buf)
    {
        buf.open(QIODevice::ReadOnly);
    }
    QByteArray data;
    QBuffer buf;
    TSocketClient io;
};

} // namespace

TEST(RemoteFraming, IntegersAreBigEndianSigned)
{
    const struct {
        qint32 value;
        QByteArray bytes;
    } cases[] = {
        {0, QByteArray::fromHex("00000000")},         {1, QByteArray::fromHex("00000001")},
        {8290, QByteArray::fromHex("00002062")},      {9999, QByteArray::fromHex("0000270f")},
        {-1, QByteArray::fromHex("ffffffff")},        {INT_MIN, QByteArray::fromHex("80000000")},
        {INT_MAX, QByteArray::fromHex("7fffffff")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written([&](TSocketClient& io) { io.WriteInt(c.value); }), c.bytes) << c.value;
        Reader r(c.bytes);
        EXPECT_EQ(r.io.ReadInt(), c.value);
    }
}

TEST(RemoteFraming, ShortReadsGiveMinusOne)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray::fromHex("00"), QByteArray::fromHex("000027")}) {
        Reader r(bytes);
        qint32 v = 0;
        EXPECT_FALSE(r.io.ReadInt(&v));
        EXPECT_EQ(v, -1);
        Reader r2(bytes);
        EXPECT_EQ(r2.io.ReadInt(), -1);
    }
    // A text or byte string whose announced length is longer than what arrives.
    Reader r(QByteArray::fromHex("0000000a") + "abc");
    QString text;
    EXPECT_FALSE(r.io.ReadText(&text));
    Reader neg(QByteArray::fromHex("fffffffe"));
    QByteArray bytes;
    EXPECT_FALSE(neg.io.ReadBytes(&bytes));
}

TEST(RemoteFraming, TextsAreLengthPrefixedGbk)
{
    // "中" is D6 D0 in GBK; the length counts bytes.
    EXPECT_EQ(written([](TSocketClient& io) { io.WriteText(QStringLiteral("中A")); }),
              QByteArray::fromHex("00000003d6d041"));
    const QString samples[] = {QString(), QStringLiteral("阿莫西林胶囊 0.25g*24粒"), QStringLiteral("select '药' || name"),
                               QStringLiteral("￥12.50，“引号”")};
    for (const QString& s : samples) {
        Reader r(written([&](TSocketClient& io) { EXPECT_TRUE(io.WriteText(s)); }));
        QString back;
        ASSERT_TRUE(r.io.ReadText(&back));
        EXPECT_EQ(back, s);
    }
    // A character GBK cannot hold is an error and nothing is written (never a "?").
    for (const QString& s : {QStringLiteral("药😀"), QStringLiteral("ก")}) {
        const QByteArray out = written([&](TSocketClient& io) { EXPECT_FALSE(io.WriteText(s)) << s.toStdString(); });
        EXPECT_TRUE(out.isEmpty());
        QByteArray gbk;
        EXPECT_FALSE(ToGbk(s, &gbk));
    }
}

TEST(RemoteFraming, PackedStreams)
{
    // Empty stays empty, both ways.
    EXPECT_TRUE(Pack(QByteArray()).isEmpty());
    QByteArray out = "x";
    EXPECT_TRUE(Unpack(QByteArray(), &out));
    EXPECT_TRUE(out.isEmpty());

    // Size as 8 bytes little-endian, then the zlib stream at level 9.
    QByteArray large;
    for (int i = 0; i < 600000; ++i) large += QByteArray::number(i % 977) + (i % 5 ? "," : "药\n");
    QByteArray noise(300000, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char& c : noise) c = char(gen.bounded(256));
    for (const QByteArray& data : {QByteArray("a"), large, noise}) {
        const QByteArray packed = Pack(data);
        ASSERT_GE(packed.size(), 8);
        EXPECT_EQ(qFromLittleEndian<quint64>(packed.constData()), quint64(data.size()));
        if (data.size() <= (1 << 20)) { // one piece: the very stream zlib gives at level 9
            EXPECT_EQ(packed.mid(8), qCompress(data, 9).mid(4));
        }
        // Always one zlib stream that zlib itself inflates.
        char qtHead[4];
        qToBigEndian(quint32(data.size()), qtHead);
        EXPECT_EQ(qUncompress(QByteArray(qtHead, 4) + packed.mid(8)), data);
        QByteArray back;
        ASSERT_TRUE(Unpack(packed, &back));
        EXPECT_EQ(back, data);
    }
    EXPECT_LT(Pack(large).size(), large.size() / 4);

    // Corrupt: cut short, a flipped byte, a wrong size, a bare header.
    const QByteArray good = Pack(large);
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x5a);
    QByteArray wrongSize = good;
    wrongSize[0] = char(wrongSize[0] + 1);
    for (const QByteArray& bad : {good.left(good.size() - 10), flipped, wrongSize, good.left(8), good.left(5)}) {
        QByteArray back;
        EXPECT_FALSE(Unpack(bad, &back));
    }
    // Through the socket framing: integer size, then the packed bytes.
    Reader r(written([&](TSocketClient& io) { io.WriteBytes(good); }));
    QByteArray received;
    ASSERT_TRUE(r.io.ReceiveStream(&received));
    EXPECT_EQ(received, large);
    Reader bad(written([&](TSocketClient& io) { io.WriteBytes(flipped); }));
    EXPECT_FALSE(bad.io.ReceiveStream(&received));
}

TEST(RemoteFraming, TypedValuesKeepTypeAndValue)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 120));
    const QVector<QVariant> values = {
        QVariant(),
        QVariant(qlonglong(-9007199254740993LL)),
        QVariant(42),
        QVariant::fromValue(Currency::FromUnits(-123456789)),
        QVariant(0.1),
        QVariant(true),
        QVariant(false),
        QVariant(QStringLiteral("it's; error: \"药\" \\")),
        QVariant(QString()),
        QVariant(when),
        QVariant(QByteArray("\x00\x01'\xff", 4)),
    };
    QVector<QVariant> back;
    ASSERT_TRUE(DecodeParams(EncodeParams(values), &back));
    ASSERT_EQ(back.size(), values.size());
    EXPECT_FALSE(back[0].isValid());
    EXPECT_EQ(back[1], QVariant(qlonglong(-9007199254740993LL)));
    EXPECT_EQ(back[2], QVariant(qlonglong(42)));
    EXPECT_EQ(back[3], QVariant(QStringLiteral("-12345.6789"))); // exact decimal as its text
    EXPECT_EQ(back[4].typeId(), QMetaType::Double);
    EXPECT_EQ(back[4].toDouble(), 0.1);
    EXPECT_EQ(back[5], QVariant(true));
    EXPECT_EQ(back[6], QVariant(false));
    EXPECT_EQ(back[7], values[7]);
    EXPECT_EQ(back[8].typeId(), QMetaType::QString);
    EXPECT_EQ(back[9].toDateTime(), when);
    EXPECT_EQ(back[10], values[10]);

    // A cut or padded list is refused.
    const QByteArray enc = EncodeParams(values);
    EXPECT_FALSE(DecodeParams(enc.left(enc.size() - 1), &back));
    EXPECT_FALSE(DecodeParams(enc + '\0', &back));
}

TEST(RemoteFraming, RecordsetRoundTrip)
{
    Recordset rs;
    rs.names = {QStringLiteral("id"), QStringLiteral("名称"), QStringLiteral("price")};
    rs.types = {quint8(ValueTag::Integer), quint8(ValueTag::Text), quint8(ValueTag::Text)};
    // Texts repeated down a column, after a null, as a longer or an empty text, and an exact
    // decimal equal to the text above it: each comes back as it went.
    rs.cells = {QVariant(qlonglong(1)), QVariant(QStringLiteral("药")), QVariant(QStringLiteral("12.3400")),
                QVariant(qlonglong(2)), QVariant(), QVariant(),
                QVariant(qlonglong(3)), QVariant(QStringLiteral("药")), QVariant(QStringLiteral("12.3400")),
                QVariant(qlonglong(4)), QVariant(QStringLiteral("药")), QVariant::fromValue(Currency::FromUnits(123400)),
                QVariant(qlonglong(5)), QVariant(QStringLiteral("药品")), QVariant(QString(QLatin1String(""))),
                QVariant(qlonglong(6)), QVariant(QString(QLatin1String(""))), QVariant(QString(QLatin1String(""))),
                QVariant(qlonglong(7)), QVariant(), QVariant(QStringLiteral("12.3400"))};
    rs.rows = 7;
    Recordset back;
    const QByteArray enc = EncodeRecordset(rs);
    ASSERT_TRUE(DecodeRecordset(enc, &back));
    EXPECT_EQ(back.names, rs.names);
    EXPECT_EQ(back.types, rs.types);
    EXPECT_EQ(back.rows, 7);
    ASSERT_EQ(back.cells.size(), rs.cells.size());
    for (qsizetype i = 0; i < rs.cells.size(); ++i) {
        const QVariant& want = i == 11 ? QVariant(QStringLiteral("12.3400")) : rs.cells[i];
        EXPECT_EQ(back.cells[i].typeId(), want.typeId()) << i;
        EXPECT_EQ(back.cells[i].isNull(), want.isNull()) << i;
        EXPECT_EQ(back.cells[i], want) << i;
    }
    EXPECT_FALSE(DecodeRecordset(enc.left(enc.size() - 2), &back));
    EXPECT_FALSE(DecodeRecordset("XXXX" + enc.mid(4), &back));
}
