#include "platform/SingleInstanceLock.h"
#include "platform/Reasons.h"

#include "platform/AppHome.h"
#include "platform/ErrorClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const QString& name, const QString& folder)
    : m_fileName(QDir(!folder.isEmpty()                ? folder
                      : !AppHome::Path().isEmpty() ? AppHome::Path()
                                                   : QDir::tempPath())
                     .filePath(name)),
      m_lock(std::make_unique<QLockFile>(m_fileName))
{
    // Never stale by age: only a lock whose owning process is gone is taken over.
    m_lock->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::heldByOther() const
{
    // A running copy keeps a lock of the system on its lock file for as long as it runs: whether
    // one does is asked of the system, not guessed from the file.
    const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also lets go of the lock taken for the question
    return held;
}

SingleInstanceLock::State SingleInstanceLock::Take()
{
    m_failure.clear();
    if (m_lock->isLocked() || m_lock->tryLock(0)) return State::Held;
    if (m_lock->error() == QLockFile::LockFailedError) {
        if (heldByOther()) return State::HeldByOther;
        // Left by a copy that is gone, and not taken over (its removal needs a file of its own,
        // or its content cannot be read): removed here, then made anew.
        if (QFileInfo::exists(m_fileName) && !heldByOther()) QFile::remove(m_fileName);
        if (m_lock->tryLock(0)) return State::Held;
        if (m_lock->error() == QLockFile::LockFailedError && heldByOther()) return State::HeldByOther;
    }
    const QString folder = QFileInfo(m_fileName).absolutePath();
    const int err = ErrorClass::ProbeWrite(folder);
    QString why = ErrorClass::ForErrno(err, err == ENOSPC || err == EDQUOT || err == EROFS ? folder : m_fileName);
    if (why.isEmpty() && err != 0) why = Reasons::System(err, folder);
    if (why.isEmpty()) why = QStringLiteral("原因不明");
    m_failure = why;
    return State::Failed;
}

void SingleInstanceLock::Unlock()
{
    m_lock->unlock();
}

bool SingleInstanceLock::IsLocked() const
{
    return m_lock->isLocked();
}
