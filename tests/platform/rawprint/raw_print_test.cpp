// Raw printing: the bytes reach a device file unchanged, what is not a printer device is refused
// and left alone, a queue that cannot take the job says so, the test channel sees every job; GBK.

#include "platform/Gbk.h"
#include "platform/rawprint/RawPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace {

TEST(RawPrint, DeviceFileGetsTheExactBytes)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray job("\x1B\x70\x00\x3C\xFF", 5);
    for (int i = 0; i < 256; ++i)
        job += char(i);
    job += QByteArray(100000, 'x'); // more than a pipe holds at once
    // The read end is open before the job is sent, and a second write end keeps it from seeing
    // the end of the data until the job is through: nothing waits for the reader thread to start.
    const int readEnd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
    const int heldOpen = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(heldOpen, 0);
    QByteArray received;
    std::thread reader([&] {
        char buf[65536];
        for (ssize_t n; (n = ::read(readEnd, buf, sizeof buf)) > 0;)
            received.append(buf, qsizetype(n));
    });
    QString error;
    const bool sent = rawprint::SendRaw(fifo, QStringLiteral("POS_Print"), job, &error);
    ::close(heldOpen);
    reader.join();
    ::close(readEnd);
    EXPECT_TRUE(sent) << error.toStdString();
    EXPECT_EQ(received, job);
}

TEST(RawPrint, RefusalsSayWhy)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QString error;
    EXPECT_FALSE(rawprint::SendRaw(plain, QStringLiteral("POS_Print"), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是打印设备"))) << error.toStdString();
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");

    const QString missing = dir.filePath(QStringLiteral("usb/lp9"));
    EXPECT_FALSE(rawprint::SendRaw(missing, QStringLiteral("POS_Print"), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法打开"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    EXPECT_FALSE(rawprint::SendRaw(QStringLiteral("  "), QStringLiteral("POS_Print"), "x", &error));
    EXPECT_EQ(error, QStringLiteral("没有选择打印机"));

    // A queue whose server does not answer.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
    EXPECT_FALSE(rawprint::SendRaw(QStringLiteral("POS58"), QStringLiteral("POS_Print"), "x", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("打印机POS58拒绝了打印任务"))) << error.toStdString();
    EXPECT_TRUE(rawprint::CupsQueues().isEmpty());
    qunsetenv("CUPS_SERVER");
}

TEST(RawPrint, TestChannelTakesEveryJob)
{
    QList<QByteArray> jobs;
    auto previous = rawprint::SetCapture([&](const QString& printer, const QString& name, const QByteArray& bytes) {
        jobs << printer.toUtf8() + "|" + name.toUtf8() + "|" + bytes;
        return printer == QLatin1String("busy") ? QStringLiteral("忙") : QString();
    });
    QString error;
    EXPECT_TRUE(rawprint::SendRaw(QStringLiteral("POS58"), QStringLiteral("POS_Print"), "ab", &error));
    EXPECT_FALSE(rawprint::SendRaw(QStringLiteral("busy"), QStringLiteral("POS_Print"), "c", &error));
    EXPECT_EQ(error, QStringLiteral("忙"));
    EXPECT_EQ(jobs, (QList<QByteArray>{"POS58|POS_Print|ab", "busy|POS_Print|c"}));
    rawprint::SetCapture(std::move(previous));
}

TEST(Gbk, EncodesDecodesAndMarksWhatItCannot)
{
    QByteArray out;
    ASSERT_TRUE(Gbk::Encode(QStringLiteral("会员A1"), &out));
    EXPECT_EQ(out.toHex().toUpper(), "BBE1D4B14131");
    QString back;
    ASSERT_TRUE(Gbk::Decode(out, &back));
    EXPECT_EQ(back, QStringLiteral("会员A1"));
    EXPECT_FALSE(Gbk::Encode(QStringLiteral("a😀"), &out));
    EXPECT_EQ(Gbk::EncodeOrQuestionMarks(QStringLiteral("会😀员")), QByteArray::fromHex("BBE13FD4B1"));
    EXPECT_FALSE(Gbk::Decode(QByteArray::fromHex("BB"), &back));
}

} // namespace
