#include "shell/mainwin/HelperPrograms.h"

#include "core/debuglog/DebugLog.h"
#include "core/server/CompanionLaunch.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

QString fullPath(const QString& section, const QString& defaultName)
{
    QString path = IniFile(AppHome::FilePath(QLatin1String(AppHome::SysSetupIni)))
                       .ReadString(section, QStringLiteral("Path"))
                       .trimmed();
    if (path.isEmpty()) path = defaultName;
    if (QDir::isRelativePath(path)) path = QDir(AppHome::Path()).absoluteFilePath(path);
    return QDir::cleanPath(path);
}

bool checkProgram(const QString& path, QString* error)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        if (error) *error = QStringLiteral("找不到程序：%1").arg(path);
        return false;
    }
    if (!fi.isExecutable()) {
        if (error) *error = QStringLiteral("程序不能执行：%1").arg(path);
        return false;
    }
    return true;
}

} // namespace

namespace HelperPrograms {

QString CompanionPath()
{
    return fullPath(QStringLiteral("Android"), QStringLiteral("Zuzedi_Devevi"));
}

bool CompanionAutoStart()
{
    return IniFile(AppHome::FilePath(QLatin1String(AppHome::SysSetupIni)))
        .ReadBool(QStringLiteral("Android"), QStringLiteral("Run"), false);
}

QString CounterProgramPath()
{
    return fullPath(QStringLiteral("POS"), QStringLiteral("MHYY_POS"));
}

bool StartCounterProgram(QString* error)
{
    const QString path = CounterProgramPath();
    if (!checkProgram(path, error)) return false;
    if (!QProcess::startDetached(path, {}, QFileInfo(path).absolutePath())) {
        if (error) *error = QStringLiteral("无法启动程序：%1").arg(path);
        return false;
    }
    DebugLog(QStringLiteral("启动前台程序 %1").arg(path));
    return true;
}

} // namespace HelperPrograms

MobileCompanion::MobileCompanion(QObject* parent) : QObject(parent) {}

MobileCompanion::~MobileCompanion()
{
    Stop(0);
}

bool MobileCompanion::Start(const ServerParams& server, const QString& database, QString* error, const QString& program)
{
    if (IsRunning()) return true;
    if (!checkProgram(program, error)) return false;
    if (m_process) m_process->deleteLater();
    m_process = new QProcess(this);
    m_process->setWorkingDirectory(QFileInfo(program).absolutePath());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    if (!StartCompanion(m_process, MakeCompanionLaunch(program, server, database))) {
        if (error) *error = QStringLiteral("无法启动程序：%1").arg(program);
        m_process->deleteLater();
        return false;
    }
    DebugLog(QStringLiteral("启动移动客户端上传程序 %1").arg(program));
    return true;
}

bool MobileCompanion::IsRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 MobileCompanion::ProcessId() const
{
    return IsRunning() ? m_process->processId() : 0;
}

void MobileCompanion::Stop(int waitMs)
{
    if (!IsRunning()) return;
    m_process->terminate();
    if (!m_process->waitForFinished(waitMs)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}
