/*
 * Keeps short-lived secret files in one folder that is closed to other users, and clears up after
 * a crash. Path makes or repairs the folder and WriteSecretFile puts a new file in it. PendingFile
 * uses the same call to leave a marker whose content is the path of a file being written
 * elsewhere. Empty must read those markers before it clears the folder, because they lie in it.
 */
#include "platform/PrivateFolder.h"

#include "platform/AppHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

namespace {

const char* const kName = ".private";
const QString kMarkerPrefix = QStringLiteral("pending-");

bool chownTo(const QString& path, const QString& owner)
{
    if (owner.isEmpty()) return true;
    const struct passwd* pw = ::getpwnam(owner.toLocal8Bit().constData());
    // An unknown user name counts as a failure, so the callers give up instead of leaving a file
    // its reader cannot open.
    return pw && ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

} // namespace

QString Path(const QString& owner)
{
    if (AppHome::Path().isEmpty() || !QFileInfo(AppHome::Path()).isDir()) {
        // Without a home folder (a library used on its own): a private folder of this process.
        static QTemporaryDir own(QDir::tempPath() + QStringLiteral("/yy-private-XXXXXX"));
        if (!own.isValid() || !chownTo(own.path(), owner)) return {};
        return own.path();
    }
    const QString dir = AppHome::FilePath(QLatin1String(kName));
    const QByteArray d = QFile::encodeName(dir);
    struct stat st {};
    // lstat does not follow links, so a symbolic link under this name fails the S_ISDIR test and
    // is refused.
    if (::lstat(d.constData(), &st) != 0) {
        if (::mkdir(d.constData(), 0700) != 0) return {};
    } else if (!S_ISDIR(st.st_mode)) {
        return {}; // something else took the name: never write secrets through it
    } else if ((st.st_mode & 07777) != 0700 && ::chmod(d.constData(), 0700) != 0) {
        return {};
    }
    if (!chownTo(dir, owner)) return {};
    return dir;
}

QString WriteSecretFile(const QString& prefix, const QByteArray& content, const QString& owner)
{
    const QString dir = Path(owner);
    if (dir.isEmpty()) return {};
    QTemporaryFile f(dir + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    // The file has to outlive f, so each failure after the open must remove it by hand.
    f.setAutoRemove(false);
    if (!f.open()) return {};
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Flushing here makes a full disk show up as a failure while the result can still be refused.
    const bool ok = f.write(content) == content.size() && f.flush();
    f.close();
    if (!ok || !chownTo(f.fileName(), owner)) {
        QFile::remove(f.fileName());
        return {};
    }
    return f.fileName();
}

int Empty()
{
    if (AppHome::Path().isEmpty()) return 0;
    const QString dir = AppHome::FilePath(QLatin1String(kName));
    // A link in place of the folder is left alone, or the contents of its target would be deleted.
    if (!QFileInfo(dir).isDir() || QFileInfo(dir).isSymLink()) return 0;
    int removed = 0;
    // First the files a crash left outside while they were being written.
    const QStringList markers = QDir(dir).entryList({kMarkerPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& m : markers) {
        QFile f(QDir(dir).filePath(m));
        if (f.open(QIODevice::ReadOnly)) {
            const QString path = QString::fromUtf8(f.readAll());
            const QFileInfo fi(path);
            // isFile() follows links and is false for a dangling one, so isSymLink() is asked as
            // well. Folders and relative paths are passed over.
            if (fi.isAbsolute() && (fi.isFile() || fi.isSymLink()) && QFile::remove(path)) ++removed;
        }
    }
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        // A link to a folder goes to QFile::remove, which deletes the link and not what it points
        // to. Markers are counted here too, so one crashed write can add 2 to the result.
        const bool ok = fi.isDir() && !fi.isSymLink() ? QDir(p).removeRecursively() : QFile::remove(p);
        if (ok) ++removed;
    }
    return removed;
}

PendingFile::PendingFile(const QString& path)
{
    // The next start may have another working directory, so the marker needs the absolute path.
    const QString abs = QFileInfo(path).absoluteFilePath();
    m_marker = WriteSecretFile(kMarkerPrefix, abs.toUtf8());
}

PendingFile::~PendingFile()
{
    // Just the marker goes; the registered file stays where it is.
    if (!m_marker.isEmpty()) QFile::remove(m_marker);
}

} // namespace PrivateFolder
