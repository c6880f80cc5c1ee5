#pragma once
// What a user reads when the database server refused a statement.
//
// The server's own text ("ERROR:  value too long for type character varying(1000)", its CONTEXT lines
// quoting the SQL statement and the function, the SQLSTATE in brackets) is for the developer, never
// for the operator. Readable() turns a message holding such a text into the reason in the program's
// words: a refusal raised by the program's own functions (RAISE EXCEPTION, SQLSTATE P0001, or any
// Chinese text) is kept without the server's decoration; any other server message becomes a short
// Chinese reason chosen by its error class (too long, out of range, duplicate, ...).
// Text before the server's part (the caller's own words, "短信记录保存失败：") is kept; a message
// without a server part is returned unchanged. Every message box passes its text through here.

#include <QString>

namespace ServerMessage {

QString Readable(const QString& text);

} // namespace ServerMessage
