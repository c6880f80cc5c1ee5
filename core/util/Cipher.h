#pragma once

#include <QString>

class QSettings;

// The program's reversible string cipher, used for the card-reader password in "Sys_Setup.ini".
// It hides a text from a casual look; it is obfuscation, not protection: anyone with the program (or
// this source) and the key reads the text back.
//
// EncryptStr gives upper-case hexadecimal digits: a random start byte, then one byte per byte of the
// text's UTF-8 form. An empty key means the default key.

// The key used when a caller gives none: the setting Key of section [Cipher] of the installation
// settings ("SysSetup.ini"), loaded by LoadCipherSettings at start-up; "qorvat" when it is not set.
QString CipherDefaultKey();
void SetCipherDefaultKey(const QString& key); // an empty key restores "qorvat"
void LoadCipherSettings(const QSettings& settings);

inline constexpr const char* kCipherKeySetting = "Cipher/Key";
inline constexpr const char* kCipherBuiltInKey = "qorvat";

QString EncryptStr(const QString& text, const QString& key = CipherDefaultKey());

// The text back; empty for an empty input. A text that is not such a hexadecimal string (odd length,
// other characters) gives the empty text and *ok = false.
QString DecryptStr(const QString& hex, const QString& key = CipherDefaultKey(), bool* ok = nullptr);
