#pragma once

// Another local user taking names before the program does: each name becomes, in turn, a plain
// file, a folder of ours that others may write into, and a folder of somebody else ("nobody" when
// the test runs as root, else ours but open to others). Everything is removed when it goes.

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class SocketSquats {
public:
    enum Kind { File, OpenFolder, ForeignFolder };

    static Kind KindOf(int i) { return static_cast<Kind>(i % 3); }

    ~SocketSquats()
    {
        for (const QString& p : m_paths)
            if (!QFile::remove(p)) QDir().rmdir(p);
    }

    // Takes every name; a failure is reported through gtest and returns false.
    bool Take(const QStringList& names)
    {
        const passwd* nobody = ::getpwnam("nobody");
        for (int i = 0; i < names.size(); ++i) {
            const QByteArray path = QFile::encodeName(names[i]);
            m_paths << names[i];
            if (KindOf(i) == File) {
                QFile f(names[i]);
                if (!f.open(QIODevice::WriteOnly)) {
                    ADD_FAILURE() << "cannot create " << path.constData();
                    return false;
                }
                continue;
            }
            if (::mkdir(path.constData(), 0700) != 0) {
                ADD_FAILURE() << "cannot create " << path.constData();
                return false;
            }
            if (KindOf(i) == OpenFolder) {
                ::chmod(path.constData(), 0777);
            } else if (nobody && ::geteuid() == 0) {
                if (::chown(path.constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                    ADD_FAILURE() << "cannot give away " << path.constData();
                    return false;
                }
            } else {
                ::chmod(path.constData(), 0750);
            }
        }
        return true;
    }

    // Also removed at the end (the folder the program chose instead).
    void Forget(const QString& path) { m_paths << path; }

private:
    QStringList m_paths;
};
