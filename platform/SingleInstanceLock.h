#pragma once
// One running copy per home folder: a lock file in the program's home folder, where no other user
// can plant one (the shared temporary folder only when there is no home folder). The lock is held
// as long as the object lives; a lock left by a copy that died is taken over.

#include <QLockFile>
#include <QString>

#include <memory>

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& name = QStringLiteral("MhSoft_Yy"),
                                const QString& folder = QString()); // empty: the home folder
    ~SingleInstanceLock();

    // True when this object now holds the lock; false when another copy holds it.
    bool TryLock();
    void Unlock();
    bool IsLocked() const;
    QString FileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};
