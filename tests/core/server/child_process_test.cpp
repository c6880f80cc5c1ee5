// A helper program (initdb, pg_restore, ...) does not outlive the program, also when the program
// is killed with kill -9.

#include "platform/ChildProcess.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ChildProcess, HelperEndsWhenTheProgramIsKilled)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The "program": starts a long helper the way the program does, then waits to be killed.
        ::close(fds[0]);
        QProcess helper;
        ChildProcess::EndWithProgram(helper);
        helper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
        qint64 pid = helper.waitForStarted(10000) ? helper.processId() : 0;
        if (::write(fds[1], &pid, sizeof pid) != sizeof pid) ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    qint64 helperPid = 0;
    pollfd p{fds[0], POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 20000), 0);
    ASSERT_EQ(::read(fds[0], &helperPid, sizeof helperPid), ssize_t(sizeof helperPid));
    ::close(fds[0]);
    ASSERT_GT(helperPid, 0);
    const int helperFd = int(::syscall(SYS_pidfd_open, pid_t(helperPid), 0));
    ASSERT_GE(helperFd, 0);

    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    // The helper's end is an event on its process descriptor.
    pollfd h{helperFd, POLLIN, 0};
    const bool ended = ::poll(&h, 1, 20000) > 0;
    ::close(helperFd);
    EXPECT_TRUE(ended) << "the helper outlived the killed program";
    if (!ended) ::kill(pid_t(helperPid), SIGKILL);
}
