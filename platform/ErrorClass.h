#pragma once
// The troubles of the machine that a shop meets, told in the program's words with what to do:
// a full disk, too little memory, too many connections to the database, no right to a file or
// folder (or a read-only disk), a database server that does not answer.
//
// This is the one place that recognises them, in whatever text they come: the server's message
// (its SQLSTATE in brackets: 53100, 53200, 53300, or its wording), the output of the database
// programs (pg_dump, pg_restore, initdb, pg_ctl, the server's log), or the system's error number
// of a file operation of the program itself. ServerMessage::Readable, and so every message box,
// passes its text through here; the backup, the restore, the start-up and the file exports call
// it with the folder they were writing. The text it recognised is the developer's: it goes to
// the debug log (LogRaw), never to the operator.

#include <QString>
#include <functional>

namespace ErrorClass {

enum class Kind {
    None,
    DiskFull,           // 53100, "No space left on device", "Disk quota exceeded"
    OutOfMemory,        // 53200, "out of memory", "Cannot allocate memory"
    TooManyConnections, // 53300, "too many clients", "remaining connection slots"
    PermissionDenied,   // a file or folder the program or the server may not use
    ReadOnly,           // "Read-only file system"
    ServerNotAnswering, // no server at the address, or it did not answer in time
};

// The class of a text (Kind::None for any other error).
Kind Classify(const QString& text);

// The message for a class. `where`: the folder (disk full) or the file or folder (permission,
// read-only) to name; empty: said without it.
QString Message(Kind kind, const QString& where);

// The operator's message for `text` when it is of one of these classes, else empty. The folder
// named: for the server's own message ("ERROR:", "FATAL:", "PANIC:", SQLSTATE in brackets) the
// one of the path it names, found in the server's data folder (SetServerFolder); else `folder`,
// what the caller was writing (the target of a dump, the file of an export); else the folder of
// the path the text names. The raw text goes to the debug log.
QString Explain(const QString& text, const QString& folder = QString());

// For a failed file operation of the program: the message for the system error number `err`
// (ENOSPC, EDQUOT, ENOMEM, EACCES, EPERM, EROFS), naming `path` (its folder for a full disk);
// empty for any other error.
QString ForErrno(int err, const QString& path);

// Why nothing can be written into `folder`: tries to make and fill a small file there (removed
// again). The system error number; 0 when it can be written.
int ProbeWrite(const QString& folder);

// The folder a file operation on `path` ran in: `path` itself when it is a folder, else the
// folder that holds it.
QString FolderOf(const QString& path);

// The private server's data folder, in which the relative paths of its messages lie, and the
// folder to name to the operator for it (the "SQLData" folder). Empty: a server elsewhere, whose
// disk is named as "the database server's data folder".
void SetServerFolder(const QString& dataDir, const QString& shown);

// Where the texts this file recognised go (the debug log); empty: nowhere.
void SetRawLog(std::function<void(const QString&)> log);
void LogRaw(const QString& text);

} // namespace ErrorClass
