#pragma once
// The packed form of a backup file, the one that is mailed: the backup file's name with ".zipx"
// added, holding
//   offset 0, 4 bytes: the length of the unpacked file in bytes, signed 32-bit little-endian
//   offset 4, rest:    the whole unpacked file as one zlib stream (RFC 1950), compression level 9.
// The length field limits the packed form to files below 2 GiB; bigger files are refused with a
// message. Both directions stream through the file in chunks and write their result (mode 0600,
// like the backups) atomically, so a failed or killed pack or unpack leaves no partial file after
// the next start and replaces nothing.

#include <QString>
#include <QtGlobal>

namespace PackedBackup {

inline const QString Suffix = QStringLiteral(".zipx");
// The largest file the length field can describe.
inline constexpr qint64 MaxUnpackedSize = 0x7fffffff;

// True when the name ends in ".zipx", in any letter case.
bool IsPackedName(const QString& fileName);

// Packs `fileName` into fileName + ".zipx". False with a message on any error.
bool Pack(const QString& fileName, QString* packedName, QString* error);

// Unpacks a packed file into a new file of mode 0600 named without the ".zipx" ending, or, when a
// file of that name exists (it is never touched), "name(1).Dat", "name(2).Dat", ...
// `unpackedName` gets the name used. False with a message when the file is not a complete packed
// file (truncated, foreign, length not matching the stream); nothing is left then.
bool Unpack(const QString& packedName, QString* unpackedName, QString* error);

} // namespace PackedBackup

// Returns the packed file's name, or `fileName` itself when it could not be packed.
QString PackBackupFile(const QString& fileName);
// Returns the unpacked file's name, or an empty string when the file could not be unpacked.
QString UnpackBackupFile(const QString& packedName);
