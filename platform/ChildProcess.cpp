#include "platform/ChildProcess.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ChildProcess {

void EndWithProgram(QProcess& process, int inheritFd)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, inheritFd] {
        if (inheritFd >= 0) ::fcntl(inheritFd, F_SETFD, 0);
        // Runs in the child between fork and exec: only async-signal-safe calls.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The program may have died before the setting took effect.
        if (::getppid() != parent) ::_exit(127);
    });
}

} // namespace ChildProcess
