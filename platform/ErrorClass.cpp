/*
 * Sorts error texts and system error numbers into a few kinds of machine trouble and words a
 * message for the operator. Explain takes the full path: Classify picks the kind, the raw text
 * goes to the log, the path helpers find a place to name, and Message builds the sentence.
 * ForErrno reaches Message straight from an error number. The server folder and the log function
 * are process-wide state, so relative paths in server messages can be placed only after
 * SetServerFolder has run.
 */
#include "platform/ErrorClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace ErrorClass {

namespace {

struct ServerFolder {
    QString dataDir;
    QString shown;
};

// A function-local static is built at first use, so callers do not depend on the order in which
// globals are initialised.
ServerFolder& serverFolder()
{
    static ServerFolder f;
    return f;
}

std::function<void(const QString&)>& rawLog()
{
    static std::function<void(const QString&)> log;
    return log;
}

// Accepts "(53100)" and "SQLSTATE 53100"; the bare digits elsewhere in a text do not count.
bool hasState(const QString& text, const char* state)
{
    return text.contains(QLatin1Char('(') + QLatin1String(state) + QLatin1Char(')')) ||
           text.contains(QLatin1String("SQLSTATE ") + QLatin1String(state));
}

bool containsAny(const QString& text, std::initializer_list<const char*> words, Qt::CaseSensitivity cs)
{
    for (const char* w : words)
        if (text.contains(QLatin1String(w), cs)) return true;
    return false;
}

// The server speaks: its severity or its SQLSTATE in brackets.
bool isServerText(const QString& text)
{
    // The severity must stand at the start of the text or after white space or a colon (ASCII or
    // full-width). The other branch takes five capitals or digits in brackets, such as "(53100)".
    static const QRegularExpression server(QStringLiteral("(?:^|[\\s:：])(?:ERROR|FATAL|PANIC):\\s|\\([0-9A-Z]{5}\\)"));
    return server.match(text).hasMatch();
}

// The first path the text quotes ("..." as the server and the programs write them).
QString quotedPath(const QString& text)
{
    // The slash is required, so a quoted table name such as "orders" is passed over. Line breaks
    // are excluded so that a stray quote cannot pair with one on a later line.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"\\n]*/[^\"\\n]*)\""));
    const QRegularExpressionMatch m = quoted.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The folder shown for the server's data folder.
QString serverShown()
{
    const ServerFolder& f = serverFolder();
    return !f.shown.isEmpty() ? f.shown : f.dataDir;
}

// A path of the server's message as it lies on this machine; `forDisk`: the folder whose disk
// holds it (the data folder shown to the operator, or a tablespace's own folder).
QString serverPath(const QString& path, bool forDisk)
{
    const ServerFolder& f = serverFolder();
    if (QDir::isAbsolutePath(path)) return forDisk ? FolderOf(path) : path;
    // Without a data folder a relative path cannot be placed; the empty result sends Explain on to
    // its fallbacks.
    if (f.dataDir.isEmpty()) return QString();
    // A tablespace: pg_tblspc/<oid> links to its folder, which may be on another disk.
    static const QRegularExpression tablespace(QStringLiteral("^pg_tblspc/(\\d+)(/.*)?$"));
    const QRegularExpressionMatch m = tablespace.match(path);
    if (m.hasMatch()) {
        // If pg_tblspc/16400 links to /mnt/b, the path pg_tblspc/16400/x gives /mnt/b for the disk
        // and /mnt/b/x for the file. A link that cannot be read falls through to the data folder.
        const QString link = QFile::symLinkTarget(f.dataDir + QStringLiteral("/pg_tblspc/") + m.captured(1));
        if (!link.isEmpty()) return forDisk ? link : link + m.captured(2);
    }
    return forDisk ? serverShown() : QDir::cleanPath(f.dataDir + QLatin1Char('/') + path);
}

// The path a program names without quotes before the system's words ("failed to execute
// /x/initdb: Permission denied").
QString pathBeforeReason(const QString& text)
{
    static const QRegularExpression named(QStringLiteral(
        "(/[^\\s\"':]+):\\s*(?:Permission denied|Operation not permitted|Read-only file system)"));
    const QRegularExpressionMatch m = named.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// The first match wins, so the order matters: "could not connect to server: FATAL: too many
// connections" also fits the last pattern, but is reported as a full connection count because that
// test comes first.
Kind Classify(const QString& text)
{
    if (text.isEmpty()) return Kind::None;
    if (hasState(text, "53300") ||
        containsAny(text, {"too many clients", "too many connections", "remaining connection slots are reserved"},
                    Qt::CaseInsensitive))
        return Kind::TooManyConnections;
    if (hasState(text, "53100") ||
        containsAny(text, {"No space left on device", "Disk quota exceeded"}, Qt::CaseInsensitive))
        return Kind::DiskFull;
    if (hasState(text, "53200") || containsAny(text, {"out of memory", "Cannot allocate memory"}, Qt::CaseInsensitive))
        return Kind::OutOfMemory;
    if (text.contains(QLatin1String("Read-only file system"))) return Kind::ReadOnly;
    // The system's words of a file that may not be used (the server's "permission denied for
    // table" is a right inside the database, not this).
    if (containsAny(text, {"Permission denied", "Operation not permitted"}, Qt::CaseSensitive))
        return Kind::PermissionDenied;
    // "No such file or directory" counts only behind "connection to server ... failed:", because
    // on its own it just means a missing file.
    static const QRegularExpression unreachable(QStringLiteral(
        "connection to server .* failed: (?:No such file or directory|Connection refused|timeout expired)|"
        "could not connect to server|Connection refused|timeout expired"));
    if (unreachable.match(text).hasMatch()) return Kind::ServerNotAnswering;
    return Kind::None;
}

QString Message(Kind kind, const QString& where)
{
    const QString w = QDir::toNativeSeparators(where);
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::DiskFull:
        return w.isEmpty() ? QStringLiteral("磁盘空间不足，请清理磁盘后重试。")
                           : QStringLiteral("磁盘空间不足：%1，请清理磁盘后重试。").arg(w);
    case Kind::OutOfMemory:
        return QStringLiteral("内存不足，操作没有完成。请关闭不用的程序后重试。");
    case Kind::TooManyConnections:
        return QStringLiteral("数据库服务的连接数已满，操作没有完成。请关闭不用的程序或窗口后重试。");
    case Kind::PermissionDenied:
        return w.isEmpty() ? QStringLiteral("没有权限使用文件或文件夹，请检查权限后重试。")
                           : QStringLiteral("没有权限使用：%1，请检查该文件或文件夹的权限后重试。").arg(w);
    case Kind::ReadOnly:
        return w.isEmpty() ? QStringLiteral("磁盘是只读的，不能写入，请换一个文件夹后重试。")
                           : QStringLiteral("磁盘是只读的，不能写入：%1，请换一个文件夹后重试。").arg(w);
    case Kind::ServerNotAnswering:
        return QStringLiteral("不能连接数据库服务，请稍后再试。");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new Kind is not handled.
    return QString();
}

QString Explain(const QString& text, const QString& folder)
{
    const Kind kind = Classify(text);
    if (kind == Kind::None) return QString();
    // Logged only once a kind is recognised; for other texts the caller gets an empty string and
    // still has the text to deal with.
    LogRaw(text);
    const bool fromServer = isServerText(text);
    const QString quoted = quotedPath(text);
    QString where;
    switch (kind) {
    case Kind::DiskFull:
        // For the server's own message the caller's folder is ignored: the disk that filled up is
        // the one the server writes to, not the target of the caller's dump or export.
        if (fromServer) {
            where = !quoted.isEmpty() ? serverPath(quoted, true) : serverShown();
            if (where.isEmpty()) where = QStringLiteral("数据库服务器的数据文件夹");
        } else if (!folder.isEmpty()) {
            where = folder;
        } else if (!quoted.isEmpty()) {
            where = FolderOf(quoted);
        }
        break;
    case Kind::PermissionDenied:
    // These two kinds name the file itself where the text gives one, while a full disk names a
    // folder.
    case Kind::ReadOnly:
        if (!quoted.isEmpty())
            where = fromServer ? serverPath(quoted, false) : quoted;
        else if (!fromServer)
            where = pathBeforeReason(text);
        // Fallbacks in order: the caller's folder, then the shown data folder for a server
        // message. If both are empty, Message uses its wording without a place.
        if (where.isEmpty()) where = !folder.isEmpty() ? folder : (fromServer ? serverShown() : QString());
        break;
    default:
        break;
    }
    return Message(kind, where);
}

QString ForErrno(int err, const QString& path)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return Message(Kind::DiskFull, FolderOf(path));
    case ENOMEM:
        return Message(Kind::OutOfMemory, QString());
    case EACCES:
    case EPERM:
        return Message(Kind::PermissionDenied, path);
    case EROFS:
        return Message(Kind::ReadOnly, FolderOf(path));
    // Zero lands here as well, so a successful ProbeWrite can be passed in and gives an empty
    // message.
    default:
        return QString();
    }
}

int ProbeWrite(const QString& folder)
{
    // mkstemp replaces the six X's in this buffer with the name it chose, so the buffer must be
    // writable, and unlink later reads the real name from it. An empty folder means the current
    // one.
    QByteArray name = QFile::encodeName(QDir(folder.isEmpty() ? QStringLiteral(".") : folder).filePath(
        QStringLiteral(".yy-probe-XXXXXX")));
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    // Kept apart from errno, which the close and unlink that follow may change.
    int err = 0;
    // A few blocks, and to the disk: a full disk refuses them even where it lets the file be made.
    const QByteArray block(16384, '\0');
    if (::write(fd, block.constData(), size_t(block.size())) != block.size())
        err = errno != 0 ? errno : ENOSPC;
    else if (::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    ::unlink(name.constData());
    return err;
}

QString FolderOf(const QString& path)
{
    if (path.isEmpty()) return QString();
    const QFileInfo fi(path);
    // Only an existing folder counts as one: if /a/b does not exist, the answer is /a.
    if (fi.isDir()) return QDir::cleanPath(fi.absoluteFilePath());
    return QDir::cleanPath(fi.absolutePath());
}

void SetServerFolder(const QString& dataDir, const QString& shown)
{
    serverFolder() = ServerFolder{dataDir, shown};
}

void SetRawLog(std::function<void(const QString&)> log)
{
    rawLog() = std::move(log);
}

void LogRaw(const QString& text)
{
    if (rawLog() && !text.isEmpty()) rawLog()(text);
}

} // namespace ErrorClass
