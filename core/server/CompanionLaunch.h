#pragma once
// Starting a helper program that works on the open account set (the mobile-upload companion).
// The helper gets the address, port, role and database as a libpq connection string without the
// password as its only argument, and the password as one line on its standard input, so that the
// password never shows in the process list, in its environment or in a log.

#include "core/server/ServerConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

struct CompanionLaunch {
    QString program;
    QStringList arguments;
    QByteArray standardInput;
};

// "host='…' port=… dbname='…' user='…'" (values quoted as libpq wants them).
QString ConnectionStringWithoutPassword(const ServerParams& p, const QString& database);

CompanionLaunch MakeCompanionLaunch(const QString& program, const ServerParams& p, const QString& database);

// Starts the helper, hands it the password and closes its input. False when it does not start.
bool StartCompanion(QProcess* process, const CompanionLaunch& launch);
