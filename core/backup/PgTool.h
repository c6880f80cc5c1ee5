#pragma once
// Running the PostgreSQL client programs (pg_dump, pg_restore) for backups.
//
// The password reaches the program through a password file of mode 0600 named in the child's
// environment (PGPASSFILE), never through its command line or this process's environment. The
// file lives in memory only and is handed to the child alone as an open descriptor, so a backup
// needs no space in the home (only where memory files cannot be had is it a file of the private
// folder, removed when the program ends). The programs are told never to prompt (-w).

#include "core/server/ServerConnection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace PgTool {

// The full path of `tool` ("pg_dump", "pg_restore"): in `binDir` when given, else in the newest
// PostgreSQL installation, else on the PATH. Empty when there is none.
QString Find(const QString& binDir, const QString& tool);

// The connection arguments of the client programs for `server` (host, port, role), no password.
QStringList ConnectionArgs(const ServerParams& server);

struct Result {
    bool started = false;
    int exitCode = -1; // -1 when it crashed or did not start
    QStringList lines; // what it wrote (stdout and stderr), line by line
    bool ok() const { return started && exitCode == 0; }
    // The lines that say what went wrong, joined (the last lines when none says "error").
    QString ErrorText() const;
};

struct Callbacks {
    std::function<void(const QString& line)> line; // each line as it comes
    std::function<void(qint64 pid)> tick;          // about four times a second while it runs
    // Asked as often: true ends the program at once (killed; the result is then not ok).
    std::function<bool()> stop;
};

// Runs the program to its end and collects its output. The password of `login` (for its role)
// goes into the password file; the address comes from `args`.
Result Run(const QString& program, const QStringList& args, const ServerParams& login, const Callbacks& callbacks = {});

} // namespace PgTool
