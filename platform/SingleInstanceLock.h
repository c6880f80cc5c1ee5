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

    enum class State { Held, HeldByOther, Failed };
    // Takes the lock: Held when this object now holds it; HeldByOther only when another running
    // copy holds it; Failed when the lock file cannot be made (FailureReason says why). A lock
    // file that no running copy holds (left by a crash) is taken over.
    State Take();
    // True when this object now holds the lock.
    bool TryLock() { return Take() == State::Held; }
    // Why the last Take failed, in the program's words (a full disk, no rights), naming the folder
    // or the file.
    QString FailureReason() const { return m_failure; }
    void Unlock();
    bool IsLocked() const;
    QString FileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
    QString m_failure;
    bool heldByOther() const;
};
