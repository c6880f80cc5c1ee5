#pragma once
// GBK, the code page of the Chinese text that leaves the program (the receipt printer, the remote
// data server, card contents). Inside, text is Unicode; the conversion is iconv's.

#include <QByteArray>
#include <QString>

namespace Gbk {

// False when a character has no GBK form (nothing is replaced behind the caller's back).
bool Encode(const QString& text, QByteArray* out);
// False when the bytes are not valid GBK.
bool Decode(const QByteArray& bytes, QString* out);
// For devices that print what they get: every character without a GBK form becomes '?'.
QByteArray EncodeOrQuestionMarks(const QString& text);

} // namespace Gbk
