#pragma once
// Helper programs (initdb, pg_restore, pg_dump, ...) end with the program: a child started
// through EndWithProgram gets SIGTERM from the system when the thread that started it ends,
// also when the program is killed (kill -9), so that it neither keeps running nor keeps a
// temporary database busy past the next start. (runuser passes the signal on to its child.)

class QProcess;

namespace ChildProcess {

// Call before QProcess::start. `inheritFd`: a descriptor of this process opened close-on-exec that
// the child alone receives (open, at the same number); -1 for none.
void EndWithProgram(QProcess& process, int inheritFd = -1);

} // namespace ChildProcess
