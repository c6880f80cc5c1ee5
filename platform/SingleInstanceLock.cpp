#include "platform/SingleInstanceLock.h"

#include "platform/AppHome.h"

#include <QDir>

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

bool SingleInstanceLock::TryLock()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

void SingleInstanceLock::Unlock()
{
    m_lock->unlock();
}

bool SingleInstanceLock::IsLocked() const
{
    return m_lock->isLocked();
}
