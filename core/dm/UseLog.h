#pragma once
// The one writer of the operation log.

#include <QString>
#include <QStringList>

// One UseLog row: the time now as "yyyy-MM-dd HH:mm:ss", the logged-in operator (CurrentUserName)
// and the text. Runs on the main connection, so inside the caller's transaction: a save writes its
// row before the commit and a rolled-back save leaves none. Database errors are thrown
// (EDatabaseError), so a save whose row cannot be written rolls back.
void WriteUseLog(const QString& content);

// Several rows in one statement, in the order given, all with the same time: what WriteUseLog
// writes for each of `contents`.
void WriteUseLogs(const QStringList& contents);
