#pragma once
// A small file system of the test's own: a tmpfs mounted on a temporary folder for as long as the
// object lives, so that a full disk is a real one and the machine's disk is never filled. Mounting
// needs root: elsewhere the object says why it could not be had and the test is skipped.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace yytest {

class SmallDisk {
public:
    // `size` as mount takes it ("8m"); `options` more mount options ("ro", "uid=...").
    explicit SmallDisk(const QString& size, const QString& options = QString())
    {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("not root: no file system of the test's own can be mounted");
            return;
        }
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder for the mount");
            return;
        }
        QString opts = QStringLiteral("size=") + size + QStringLiteral(",mode=0755");
        if (!options.isEmpty()) opts += QLatin1Char(',') + options;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), opts,
                                          QStringLiteral("yytest-smalldisk"), m_dir.path()});
        m_mounted = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!m_mounted) m_why = QStringLiteral("mount not permitted: ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    }
    ~SmallDisk()
    {
        if (!m_mounted) return;
        if (QProcess::execute(QStringLiteral("umount"), {m_dir.path()}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Writes a filler file until the disk takes no byte more.
    void Fill()
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return;
        for (const qsizetype chunk : {qsizetype(1) << 20, qsizetype(4096), qsizetype(1)}) {
            const QByteArray block(chunk, 'x');
            while (::write(fd, block.constData(), size_t(block.size())) == block.size()) {
            }
        }
        ::close(fd);
    }
    // Frees what Fill took.
    void Free() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace yytest

#define YY_REQUIRE_SMALL_DISK(disk)                                                                    \
    do {                                                                                               \
        if (!(disk).ok()) GTEST_SKIP() << "full disk not made: " << qPrintable((disk).why());          \
    } while (false)
