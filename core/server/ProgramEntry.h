#pragma once
// The first steps of the program before its main window: the single running copy on this
// machine. Kept apart from main() so that they can be exercised without starting a process.

class SingleInstanceLock;

namespace ProgramEntry {

// Takes the lock "MhSoft_Yy". When another copy holds it, shows "程序已经运行！" and returns false;
// when the lock file cannot be made, shows that with the file and the reason and returns false:
// the program ends. Without a display (headless) nobody could answer the box: the message goes to
// standard error instead.
bool CheckSingleCopy(SingleInstanceLock& lock, bool headless = false);

// Qt's own warnings and notes (a database driver's "Unable to free statement: ...", a lock file's
// "Could not remove ...") go to the debug log, never to the console or a box: the operator reads
// the program's own words only. A fatal one, which ends the program, goes to standard error too.
// Lines of other threads reach the log on the application's thread.
void RouteQtMessagesToDebugLog();

} // namespace ProgramEntry
