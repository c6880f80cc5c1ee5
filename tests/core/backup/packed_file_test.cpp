// The packed backup file: layout, round trip, and refusal of anything that is not a complete one.

#include "core/backup/PackedBackupFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// A file that can't be opened reads as empty, so the caller can't tell a missing file from an
// empty one.
QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed ASSERT leaves only this helper; the test is marked as
// failed but goes on.
void writeFile(const QString& name, const QByteArray& data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// Strings together runs of one repeated byte, up to 4999 long, and blocks of 3000 random bytes,
// chosen by a coin flip, so the data has stretches that compress well and others that don't. The
// last piece usually overshoots, hence the cut to n; for n = 0 the result is empty.
QByteArray mixed(int n)
{
    QByteArray b;
    QRandomGenerator g(11);
    while (b.size() < n) {
        if (g.bounded(2))
            b += QByteArray(int(g.bounded(5000)), char(g.bounded(256)));
        else
            for (int i = 0; i < 3000; ++i)
                b += char(g.bounded(256));
    }
    return b.left(n);
}

// Each test gets its own empty directory, which is what makes the file counts below exact.
class Packed : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(Packed, LayoutIsTheLengthThenOneZlibStreamAtLevelNine)
{
    const QByteArray data(1000, 'a');
    writeFile(path("x.Dat"), data);
    const QString packed = PackBackupFile(path("x.Dat"));
    EXPECT_EQ(packed, path("x.Dat.zipx"));
    const QByteArray p = readFile(packed);
    // Four bytes of length and two of zlib header are the least that the next checks read.
    ASSERT_GE(p.size(), 6);
    // 1000 is 0x3E8, stored with the low byte first.
    EXPECT_EQ(p.left(4), QByteArray::fromHex("E8030000"));
    EXPECT_EQ(p.mid(4, 2), QByteArray::fromHex("78DA")); // zlib header of the best compression
    QByteArray back(1000, '\0');
    uLongf len = uLongf(back.size());
    // Decoded with zlib directly and not with Unpack, so a mistake shared by Pack and Unpack can't
    // hide. The stream starts after the four length bytes.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &len, reinterpret_cast<const Bytef*>(p.constData() + 4),
                         uLong(p.size() - 4)),
              Z_OK);
    EXPECT_EQ(len, 1000u);
    EXPECT_EQ(back, data);
}

TEST_F(Packed, RoundTripOfSizesAroundTheReadChunks)
{
    // 1 << 20 is 1048576. The sizes cover an empty file, one byte, one less than, equal to and one
    // more than that block, and three blocks plus 77 bytes, 3145805 in all.
    for (int size : {0, 1, (1 << 20) - 1, 1 << 20, (1 << 20) + 1, 3 * (1 << 20) + 77}) {
        SCOPED_TRACE(size);
        const QByteArray data = mixed(size);
        writeFile(path("r.Dat"), data);
        QString packed, unpacked, error;
        ASSERT_TRUE(PackedBackup::Pack(path("r.Dat"), &packed, &error)) << qPrintable(error);
        // Frees the name for Unpack, which would otherwise choose a numbered one and fail the name
        // check below.
        QFile::remove(path("r.Dat"));
        ASSERT_TRUE(PackedBackup::Unpack(packed, &unpacked, &error)) << qPrintable(error);
        EXPECT_EQ(unpacked, path("r.Dat"));
        EXPECT_EQ(readFile(unpacked), data);
    }
}

TEST_F(Packed, PackedEndingInAnyLetterCase)
{
    EXPECT_TRUE(PackedBackup::IsPackedName("a.Dat.zipx"));
    EXPECT_TRUE(PackedBackup::IsPackedName("a.Dat.ZIPX"));
    EXPECT_TRUE(PackedBackup::IsPackedName("a.Dat.ZipX"));
    EXPECT_FALSE(PackedBackup::IsPackedName("a.Dat"));
    // The ending alone is no packed name, as nothing would be left once it is cut off.
    EXPECT_FALSE(PackedBackup::IsPackedName(".zipx"));

    writeFile(path("u.Dat"), "payload");
    const QString packed = PackBackupFile(path("u.Dat"));
    ASSERT_TRUE(QFile::rename(packed, path("u.Dat.ZIPX")));
    QFile::remove(path("u.Dat"));
    EXPECT_EQ(UnpackBackupFile(path("u.Dat.ZIPX")), path("u.Dat"));
    EXPECT_EQ(readFile(path("u.Dat")), "payload");
}

// A damaged or foreign file is refused, writes nothing and leaves a file of the target name alone.
TEST_F(Packed, IncompleteOrForeignFilesAreRefused)
{
    const QByteArray data = mixed(400000);
    writeFile(path("good.Dat"), data);
    const QByteArray good = readFile(PackBackupFile(path("good.Dat")));
    ASSERT_GT(good.size(), 100);
    QByteArray badLength = good;
    // The low byte comes first: 400000 is stored as 80 1A 06 00, and raising the first byte to 81
    // claims 400001, one byte more than the stream yields.
    badLength[0] = char(badLength[0] + 1);
    QByteArray huge = good;
    // Read low byte first this is 2147483647, the largest signed 32-bit value; FFFFFFFF below is
    // -1.
    huge.replace(0, 4, QByteArray::fromHex("FFFFFF7F"));
    QByteArray negative = good;
    negative.replace(0, 4, QByteArray::fromHex("FFFFFFFF"));

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // Input that ends too early is reported as incomplete, input that contradicts itself as not
    // valid. The text file falls in the second group: its first bytes E8 BF 99 E4, taken as a
    // length, are negative in signed 32 bits.
    const Case cases[] = {
        {"empty", QByteArray(), "不完整"},
        {"three bytes", good.left(3), "不完整"},
        {"header only", good.left(4), "不完整"},
        {"cut in the stream", good.left(good.size() / 2), "不完整"},
        {"last byte missing", good.left(good.size() - 1), "不完整"},
        {"longer than the length says", badLength, "不是有效"},
        {"length beyond the stream", huge, "不是有效"},
        {"negative length", negative, "不是有效"},
        {"bytes after the stream", good + "junk", "不是有效"},
        {"not zlib at all", QByteArray::fromHex("E8030000") + QByteArray(1000, 'z'), "不是有效"},
        {"a text file", QByteArray("这不是备份文件\r\n"), "不是有效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so the check below shows that this very attempt left it
        // alone.
        writeFile(path("t.Dat"), "existing file");
        writeFile(path("t.Dat.zipx"), c.bytes);
        QString unpacked, error;
        EXPECT_FALSE(PackedBackup::Unpack(path("t.Dat.zipx"), &unpacked, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << qPrintable(error);
        EXPECT_EQ(readFile(path("t.Dat")), "existing file");
        // The four are good.Dat, t.Dat and their packed files. Hidden files are counted too, so a
        // temporary file named after the target would show.
        EXPECT_EQ(QDir(dir.path()).entryList({"*.Dat*"}, QDir::Files | QDir::Hidden).size(), 4); // no leftovers
        EXPECT_TRUE(UnpackBackupFile(path("t.Dat.zipx")).isEmpty());
    }
}

TEST_F(Packed, FilesOfTwoGigabytesAndMoreAreRefusedWithAMessage)
{
    QFile big(path("big.Dat"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above the limit is the smallest size that must be refused. resize only sets the
    // length, so on a file system with sparse files this takes hardly any disk space.
    if (!big.resize(PackedBackup::MaxUnpackedSize + 1)) GTEST_SKIP() << "no sparse file here";
    big.close();
    QString packed, error;
    EXPECT_FALSE(PackedBackup::Pack(path("big.Dat"), &packed, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("2GB"))) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(path("big.Dat.zipx")));
    // The mail job then sends the backup file itself.
    EXPECT_EQ(PackBackupFile(path("big.Dat")), path("big.Dat"));
}

TEST_F(Packed, MissingFileIsReported)
{
    QString packed, error;
    EXPECT_FALSE(PackedBackup::Pack(path("none.Dat"), &packed, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不存在")));
    // When packing fails, PackBackupFile returns the name it was given, even for a missing file,
    // whereas UnpackBackupFile returns an empty name.
    EXPECT_EQ(PackBackupFile(path("none.Dat")), path("none.Dat"));
}



// Gives the permission bits together with setuid, setgid and sticky, without the file type. If
// stat fails the result is -1, which equals no real mode.
int modeOf(const QString& name)
{
    struct stat st {};
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Unpacking writes a new private file and never replaces one that is there; both forms are 0600.
TEST_F(Packed, UnpackingNeverTouchesAnExistingFileAndWritesPrivateFiles)
{
    writeFile(path("x.Dat"), "backup");
    ASSERT_TRUE(QFile::setPermissions(path("x.Dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QString packed, unpacked, error;
    ASSERT_TRUE(PackedBackup::Pack(path("x.Dat"), &packed, &error)) << qPrintable(error);
    EXPECT_EQ(modeOf(packed), 0600);

    // The name now belongs to a file with other content and mode 0644, so both an overwrite and a
    // change of its mode would be noticed.
    writeFile(path("x.Dat"), "someone else's file");
    ASSERT_TRUE(QFile::setPermissions(path("x.Dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadGroup | QFileDevice::ReadOther));
    writeFile(path("x(1).Dat"), "and another");
    ASSERT_TRUE(PackedBackup::Unpack(packed, &unpacked, &error)) << qPrintable(error);
    // x.Dat and x(1).Dat are taken, so the next free number is used, placed before the extension.
    EXPECT_EQ(unpacked, path("x(2).Dat"));
    EXPECT_EQ(readFile(unpacked), "backup");
    EXPECT_EQ(modeOf(unpacked), 0600);
    EXPECT_EQ(readFile(path("x.Dat")), "someone else's file");
    EXPECT_EQ(modeOf(path("x.Dat")), 0644);
    EXPECT_EQ(readFile(path("x(1).Dat")), "and another");
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

} // namespace
