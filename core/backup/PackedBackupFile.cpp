/*
 * Packs a backup file into a four-byte length followed by one zlib stream, and unpacks such a file
 * again, a chunk at a time so that memory use does not grow with the file. Both directions write
 * through NewFile, a hidden temporary file beside the target that gets its final name only after
 * the last check of the data has passed. Packing replaces an older packed file of that name, while
 * unpacking moves on to a numbered name. Failures travel as a text through an optional pointer;
 * the two global functions at the end drop that text and answer with a file name alone.
 */
#include "core/backup/PackedBackupFile.h"
#include "platform/Reasons.h"

#include "platform/ErrorClass.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace PackedBackup {

namespace {

// 1 MiB, the size of the input and output buffers; it must fit zlib's uInt counters. Pack also
// takes a read shorter than this as the end of the file.
constexpr qint64 kChunk = 1 << 20;

// For input that stops too early (no whole header, or no end of the stream); content that
// contradicts the format gets notPacked() instead.
QString notComplete(const QString& name)
{
    return QStringLiteral("压缩备份文件不完整：%1").arg(name);
}
QString notPacked(const QString& name)
{
    return QStringLiteral("文件不是有效的压缩备份文件：%1").arg(name);
}

// Returns false so that a caller can set the message and leave, or clear its `ok`, in one
// statement. A null `error` is allowed: the global functions at the end pass one.
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// Why `outName` could not be written: a full disk or a folder without rights in the program's
// words (naming the folder), else that it could not be written.
QString cannotWrite(const QString& outName, const QString& deviceError)
{
    const QString folder = QFileInfo(outName).absolutePath();
    QString why = ErrorClass::Explain(deviceError, folder);
    // The device's own text is tried first; only when it explains nothing does a trial write into
    // the folder supply an errno. That also helps after a failed rename() or link(), which leave
    // no text in the QFile.
    if (why.isEmpty()) why = ErrorClass::ForErrno(ErrorClass::ProbeWrite(folder), folder);
    return why.isEmpty() ? QStringLiteral("不能写入文件：%1").arg(Reasons::FromSystemText(deviceError, outName)) : why;
}

// A new file of mode 0600 (a backup is private) written beside its final name under a hidden
// temporary name, registered so that start-up removes it when a crash stops the writing. It
// takes its final name only when complete; otherwise it goes.
class NewFile {
public:
    // The temporary file must lie in the target's folder, since rename() and link() work only
    // within one file system. For "/b/a.Dat" it is "/b/.a.Dat." plus six random characters. A
    // failed open shows only in isOpen(), so callers ask that first.
    explicit NewFile(const QString& finalName)
        : m_file(QFileInfo(finalName).absolutePath() + QStringLiteral("/.") + QFileInfo(finalName).fileName() +
                 QStringLiteral(".XXXXXX"))
    {
        if (m_file.open()) {
            m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // Only after open() does the file have its real name, so it cannot be registered
            // earlier.
            m_pending = std::make_unique<PrivateFolder::PendingFile>(m_file.fileName());
        }
    }
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }
    qint64 write(const char* data, qint64 n) { return m_file.write(data, n); }

    // Takes the name `finalName`, replacing a file of that name.
    bool commitReplacing(const QString& finalName)
    {
        // Buffered bytes may meet a full disk only here, so the flush must succeed before the name
        // is taken. On a false return auto-remove is still on and the destructor deletes the
        // temporary file.
        if (!m_file.flush()) return false;
        m_file.close();
        if (::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(finalName).constData()) != 0)
            return false;
        m_file.setAutoRemove(false);
        return true;
    }
    // Takes `finalName`, or when a file of that name exists the first free "name(n).ext"; an
    // existing file is never touched. The name taken, or empty on failure.
    QString commitBeside(const QString& finalName)
    {
        if (!m_file.flush()) return {};
        m_file.close();
        const QFileInfo fi(finalName);
        // The number goes before the last suffix only: "a.b.Dat" splits into "a.b" and ".Dat" and
        // becomes "a.b(1).Dat"; a name without a suffix becomes "a(1)".
        const QString base = fi.completeBaseName();
        const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
        const QByteArray from = QFile::encodeName(m_file.fileName());
        for (int n = 0; n < 1000; ++n) {
            const QString candidate =
                n == 0 ? fi.absoluteFilePath() : fi.absolutePath() + QStringLiteral("/%1(%2)%3").arg(base).arg(n).arg(ext);
            // link() never replaces an existing file: the name is taken atomically or not at all.
            if (::link(from.constData(), QFile::encodeName(candidate).constData()) == 0) {
                ::unlink(from.constData()); // the temporary name goes, the file stays
                m_file.setAutoRemove(false);
                return candidate;
            }
            // Only a taken name is worth trying the next number, up to 999; another error, such as
            // missing rights, ends the search.
            if (errno != EEXIST) return {};
        }
        return {};
    }

private:
    QTemporaryFile m_file;
    std::unique_ptr<PrivateFolder::PendingFile> m_pending;
};

} // namespace

bool IsPackedName(const QString& fileName)
{
    // The name must be longer than the suffix: a file called just ".zipx" would leave no name for
    // the unpacked file.
    return fileName.size() > Suffix.size() && fileName.endsWith(Suffix, Qt::CaseInsensitive);
}

bool Pack(const QString& fileName, QString* packedName, QString* error)
{
    QFile in(fileName);
    if (!QFileInfo(fileName).isFile()) return fail(error, QStringLiteral("备份文件不存在：%1").arg(fileName));
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("备份文件不能读取：%1").arg(fileName));
    const qint64 size = in.size();
    // One byte more than 2147483647 would turn negative in the signed 32-bit header field.
    if (size > MaxUnpackedSize) return fail(error, QStringLiteral("备份文件大于2GB，不能压缩：%1").arg(fileName));

    const QString outName = fileName + Suffix;
    NewFile out(outName);
    if (!out.isOpen()) return fail(error, cannotWrite(outName, out.errorString()));
    uchar header[4];
    // The byte order is fixed whatever the machine: a size of 1000 (0x3E8) is stored as E8 03 00
    // 00.
    qToLittleEndian<qint32>(qint32(size), header);
    out.write(reinterpret_cast<const char*>(header), 4);

    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK) return fail(error, QStringLiteral("压缩失败：%1").arg(fileName));
    std::vector<char> inBuf(kChunk), outBuf(kChunk);
    qint64 total = 0;
    bool ok = true;
    int flush = Z_NO_FLUSH;
    // Ends after the chunk that was passed with Z_FINISH. A file of exactly 1 MiB takes two
    // rounds, the second with 0 bytes; an empty file takes one and still gets a complete, empty
    // stream.
    while (ok && flush != Z_FINISH) {
        const qint64 n = in.read(inBuf.data(), kChunk);
        if (n < 0) {
            ok = fail(error, QStringLiteral("备份文件不能读取：%1").arg(fileName));
            break;
        }
        total += n;
        // The header already holds the old size, so a file that grew meanwhile can't be packed
        // correctly; one that shrank is found after the loop.
        if (total > size) {
            ok = fail(error, QStringLiteral("备份文件在压缩时被改动：%1").arg(fileName));
            break;
        }
        flush = n < kChunk ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        zs.avail_in = uInt(n);
        // A full output buffer means zlib may hold more for the same input. Only when room is left
        // is this chunk used up, and at Z_FINISH the stream closed.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            zs.avail_out = uInt(kChunk);
            deflate(&zs, flush);
            const qint64 produced = kChunk - zs.avail_out;
            if (produced > 0 && out.write(outBuf.data(), produced) != produced) {
                ok = fail(error, cannotWrite(outName, out.errorString()));
                break;
            }
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    if (ok && total != size) ok = fail(error, QStringLiteral("备份文件在压缩时被改动：%1").arg(fileName));
    if (!ok) return false;
    if (!out.commitReplacing(outName)) return fail(error, cannotWrite(outName, out.errorString()));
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
    // Pack never writes a negative length, so this is some other file.
    if (length < 0) return fail(error, notPacked(packedName));

    // Cuts by length, so the letter case of the ending does not matter: "a.Dat.ZIPX" gives
    // "a.Dat".
    const QString outName = packedName.left(packedName.size() - Suffix.size());
    NewFile out(outName);
    if (!out.isOpen()) return fail(error, cannotWrite(outName, out.errorString()));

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
            // Z_BUF_ERROR is no damage: it comes when the last round filled the output exactly and
            // no input is left. Nothing is produced then, the inner loop ends and the next chunk
            // is read.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                problem = notPacked(packedName);
                break;
            }
            const qint64 got = kChunk - zs.avail_out;
            produced += got;
            // Tested before the write, so a small file that expands enormously never puts more
            // bytes on the disk than its header announces.
            if (produced > length) {
                problem = notPacked(packedName);
                break;
            }
            if (got > 0 && out.write(outBuf.data(), got) != got) {
                problem = cannotWrite(outName, out.errorString());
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
    // Catches a stream that ended properly but holds fewer bytes than the header says; too many
    // were stopped in the loop.
    if (problem.isEmpty() && produced != length) problem = notPacked(packedName);
    if (!problem.isEmpty()) return fail(error, problem);
    const QString taken = out.commitBeside(outName);
    if (taken.isEmpty()) return fail(error, cannotWrite(outName, out.errorString()));
    if (unpackedName) *unpackedName = taken;
    return true;
}

} // namespace PackedBackup

QString PackBackupFile(const QString& fileName)
{
    QString packed;
    // A caller always gets a name to go on with: the packed file, or on failure the file it passed
    // in.
    return PackedBackup::Pack(fileName, &packed, nullptr) ? packed : fileName;
}

QString UnpackBackupFile(const QString& packedName)
{
    QString unpacked;
    return PackedBackup::Unpack(packedName, &unpacked, nullptr) ? unpacked : QString();
}
