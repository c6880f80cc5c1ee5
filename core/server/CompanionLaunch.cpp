/*
 * Builds the helper's command line and its input separately, then starts it, so the password
 * travels only through the pipe and never through the arguments.
 */
#include "core/server/CompanionLaunch.h"

#include <QProcess>

namespace {
QString conninfoValue(QString v)
{
    // Backslashes go first: done after the quotes, this would double the backslash put before each
    // quote. The value a'b becomes 'a\'b'.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
} // namespace

QString ConnectionStringWithoutPassword(const ServerParams& p, const QString& database)
{
    QStringList parts;
    if (!p.host.isEmpty()) parts << QStringLiteral("host=") + conninfoValue(p.host);
    // A port of 0 or below is left out, so libpq falls back to its own default.
    if (p.port > 0) parts << QStringLiteral("port=") + QString::number(p.port);
    parts << QStringLiteral("dbname=") + conninfoValue(database);
    parts << QStringLiteral("user=") + conninfoValue(p.user);
    return parts.join(QLatin1Char(' '));
}

CompanionLaunch MakeCompanionLaunch(const QString& program, const ServerParams& p, const QString& database)
{
    CompanionLaunch l;
    l.program = program;
    l.arguments = {ConnectionStringWithoutPassword(p, database)};
    l.standardInput = p.password.toUtf8() + '\n';
    return l;
}

bool StartCompanion(QProcess* process, const CompanionLaunch& launch)
{
    process->start(launch.program, launch.arguments);
    if (!process->waitForStarted(10000)) return false;
    process->write(launch.standardInput);
    // The helper sees end of input after the password line.
    process->closeWriteChannel();
    return true;
}
