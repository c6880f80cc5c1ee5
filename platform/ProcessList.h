#pragma once
// Looking at the machine's running processes through /proc.

#include <QList>
#include <QString>

namespace ProcessList {

// Ids of all running processes.
QList<qint64> Pids();

bool IsRunning(qint64 pid);

// The process image's path (/proc/<pid>/exe); empty when it cannot be read (another user's process).
QString ExePath(qint64 pid);

// The process's short name (/proc/<pid>/comm).
QString CommandName(qint64 pid);

// The process's current folder (/proc/<pid>/cwd); empty when it cannot be read.
QString WorkingDir(qint64 pid);

// True when a running process has the executable `name`, compared without regard to case either
// as the bare file name of the process image or as its whole path.
bool FindProcess(const QString& name);

} // namespace ProcessList
