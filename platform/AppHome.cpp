#include "platform/AppHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString g_home;

QString homeArgument(const QStringList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--home") && i + 1 < args.size()) return args.at(i + 1);
        if (a.startsWith(QLatin1String("--home="))) return a.mid(7);
    }
    return {};
}

bool writableDir(const QString& dir)
{
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}
} // namespace

namespace AppHome {

QString Resolve(const QStringList& args)
{
    QString dir = homeArgument(args);
    if (dir.isEmpty()) dir = qEnvironmentVariable("YY_HOME");
    if (dir.isEmpty() && QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (writableDir(exeDir)) dir = exeDir;
    }
    if (dir.isEmpty()) {
        QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
        if (xdg.isEmpty()) xdg = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (xdg.isEmpty()) xdg = QDir::homePath() + QStringLiteral("/.local/share");
        dir = xdg + QStringLiteral("/yy");
    }
    return QDir::cleanPath(QDir(dir).absolutePath());
}

bool SetPath(const QString& dir, QString* error)
{
    const QString abs = QDir::cleanPath(QDir(dir).absolutePath());
    const QString parent = QFileInfo(abs).path();
    if ((!QFileInfo(parent).isDir() && !QDir().mkpath(parent)) ||
        (::mkdir(QFile::encodeName(abs).constData(), 0700) != 0 && errno != EEXIST) || !QFileInfo(abs).isDir()) {
        if (error) *error = QStringLiteral("无法创建程序文件夹：%1").arg(abs);
        return false;
    }
    // The home holds the secrets and the databases: a new one is 0700, and nobody else may read
    // or write an existing one (passing through stays where it was given: the database server's
    // user needs it when the program runs as root). The program's own folder, when it is the
    // home, keeps what others need to run the program.
    struct stat st {};
    const QByteArray path = QFile::encodeName(abs);
    const bool programFolder =
        QCoreApplication::instance() && QDir::cleanPath(QCoreApplication::applicationDirPath()) == abs;
    if (!programFolder && ::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 066) != 0)
        ::chmod(path.constData(), st.st_mode & 07711);
    g_home = abs;
    return true;
}

bool Init(const QStringList& args, QString* error)
{
    return SetPath(Resolve(args), error);
}

QString Path()
{
    return g_home;
}

QString FilePath(const QString& name)
{
    return g_home + QLatin1Char('/') + name;
}

QString SysSetupFile()
{
    return FilePath(QLatin1String(SysSetupIni));
}

QString SubFolder(const QString& name, bool create)
{
    const QString dir = FilePath(name);
    if (create) QDir().mkpath(dir);
    return dir;
}

} // namespace AppHome
