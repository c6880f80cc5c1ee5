#pragma once
// The program's private working folder "<home>/.private" (mode 0700): password files handed to
// the database programs and other short-lived files that may hold secrets live there and nowhere
// else. Start-up empties it, so nothing in it outlives a crash for longer than the next start.
//
// A file that has to be written somewhere else (a backup being written beside its final name, a
// backup being unpacked) is registered while it is written: a marker in the private folder names
// it, and start-up removes what a crash left behind before it empties the folder.

#include <QString>

namespace PrivateFolder {

// The folder, created with mode 0700 when missing (without a home folder: a 0700 folder of this
// process in the system's temporary folder, removed when it ends) (and set back to 0700 when it is not).
// `owner`: the user that must be able to use it besides the program (the database server's user
// when the program runs as root); empty for none. Empty result when it cannot be made.
QString Path(const QString& owner = QString());

// A new file of mode 0600 in the folder, named from `prefix` and a random part, holding
// `content`. Empty when it cannot be written. The caller removes it when done.
QString WriteSecretFile(const QString& prefix, const QByteArray& content, const QString& owner = QString());

// Start-up: removes the files a crash left while they were registered, then everything in the
// folder. Only while no other copy of the program uses the home folder. Returns how many
// entries were removed.
int Empty();

// Registers a file that is being written outside the folder, for as long as the object lives.
class PendingFile {
public:
    explicit PendingFile(const QString& path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

private:
    QString m_marker;
};

} // namespace PrivateFolder
