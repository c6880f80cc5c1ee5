#include "core/backup/PackedBackupFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace PackedBackup {

namespace {

constexpr qint64 kChunk = 1 << 20;

QString notComplete(const QString& name)
{
    return QStringLiteral("压缩备份文件不完整：%1").arg(name);
}
QString notPacked(const QString& name)
{
    return QStringLiteral("文件不是有效的压缩备份文件：%1").arg(name);
}

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

bool IsPackedName(const QString& fileName)
{
    return fileName.size() > Suffix.size() && fileName.endsWith(Suffix, Qt::CaseInsensitive);
}

bool Pack(const QString& fileName, QString* packedName, QString* error)
{
    QFile in(fileName);
    if (!QFileInfo(fileName).isFile()) return fail(error, QStringLiteral("备份文件不存在：%1").arg(fileName));
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("备份文件不能读取：%1").arg(fileName));
    const qint64 size = in.size();
    if (size > MaxUnpackedSize) return fail(error, QStringLiteral("备份文件大于2GB，不能压缩：%1").arg(fileName));

    const QString outName = fileName + Suffix;
    QSaveFile out(outName);
    if (!out.open(QIODevice::WriteOnly)) return fail(error, QStringLiteral("不能写入文件：%1").arg(outName));
    uchar header[4];
    qToLittleEndian<qint32>(qint32(size), header);
    out.write(reinterpret_cast<const char*>(header), 4);

    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK) return fail(error, QStringLiteral("压缩失败：%1").arg(fileName));
    std::vector<char> inBuf(kChunk), outBuf(kChunk);
    qint64 total = 0;
    bool ok = true;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        const qint64 n = in.read(inBuf.data(), kChunk);
        if (n < 0) {
            ok = fail(error, QStringLiteral("备份文件不能读取：%1").arg(fileName));
            break;
        }
        total += n;
        if (total > size) {
            ok = fail(error, QStringLiteral("备份文件在压缩时被改动：%1").arg(fileName));
            break;
        }
        flush = n < kChunk ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        zs.avail_in = uInt(n);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            zs.avail_out = uInt(kChunk);
            deflate(&zs, flush);
            const qint64 produced = kChunk - zs.avail_out;
            if (produced > 0 && out.write(outBuf.data(), produced) != produced) {
                ok = fail(error, QStringLiteral("不能写入文件：%1").arg(outName));
                break;
            }
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    if (ok && total != size) ok = fail(error, QStringLiteral("备份文件在压缩时被改动：%1").arg(fileName));
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) return fail(error, QStringLiteral("不能写入文件：%1").arg(outName));
    if (packedName) *packedName = outName;
    return true;
}

bool Unpack(const QString& packedName, QString* unpackedName, QString* error)
{
    if (!IsPackedName(packedName)) return fail(error, notPacked(packedName));
    if (!QFileInfo(packedName).isFile()) return fail(error, QStringLiteral("备份文件不存在：%1").arg(packedName));
    QFile in(packedName);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("备份文件不能读取：%1").arg(packedName));
    uchar header[4];
    if (in.read(reinterpret_cast<char*>(header), 4) != 4) return fail(error, notComplete(packedName));
    const qint64 length = qFromLittleEndian<qint32>(header);
    if (length < 0) return fail(error, notPacked(packedName));

    const QString outName = packedName.left(packedName.size() - Suffix.size());
    QSaveFile out(outName);
    if (!out.open(QIODevice::WriteOnly)) return fail(error, QStringLiteral("不能写入文件：%1").arg(outName));

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return fail(error, QStringLiteral("解压失败：%1").arg(packedName));
    std::vector<char> inBuf(kChunk), outBuf(kChunk);
    qint64 produced = 0;
    bool ended = false;
    QString problem;
    do {
        const qint64 n = in.read(inBuf.data(), kChunk);
        if (n < 0) {
            problem = QStringLiteral("备份文件不能读取：%1").arg(packedName);
            break;
        }
        if (n == 0) {
            problem = notComplete(packedName); // the stream did not end
            break;
        }
        zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        zs.avail_in = uInt(n);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            zs.avail_out = uInt(kChunk);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                problem = notPacked(packedName);
                break;
            }
            const qint64 got = kChunk - zs.avail_out;
            produced += got;
            if (produced > length) {
                problem = notPacked(packedName);
                break;
            }
            if (got > 0 && out.write(outBuf.data(), got) != got) {
                problem = QStringLiteral("不能写入文件：%1").arg(outName);
                break;
            }
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
        } while (zs.avail_out == 0);
        // Anything after the end of the stream does not belong to a packed file.
        if (ended && problem.isEmpty() && (zs.avail_in > 0 || !in.atEnd())) problem = notPacked(packedName);
    } while (problem.isEmpty() && !ended);
    inflateEnd(&zs);
    if (problem.isEmpty() && produced != length) problem = notPacked(packedName);
    if (!problem.isEmpty()) {
        out.cancelWriting();
        return fail(error, problem);
    }
    if (!out.commit()) return fail(error, QStringLiteral("不能写入文件：%1").arg(outName));
    if (unpackedName) *unpackedName = outName;
    return true;
}

} // namespace PackedBackup

QString PackBackupFile(const QString& fileName)
{
    QString packed;
    return PackedBackup::Pack(fileName, &packed, nullptr) ? packed : fileName;
}

QString UnpackBackupFile(const QString& packedName)
{
    QString unpacked;
    return PackedBackup::Unpack(packedName, &unpacked, nullptr) ? unpacked : QString();
}
