#pragma once
// Operator passwords are stored as salted, slow hashes:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>"
// (PBKDF2 with HMAC-SHA-256 over the UTF-8 text, 16 bytes of salt, 32 bytes of key).
// Older account sets hold passwords in clear text; VerifyPassword still accepts those
// and says that the stored value should be replaced by a hash. An empty stored value
// means that the operator has no password.

#include <QString>

struct PasswordCheck {
    bool ok = false;          // the typed password matches
    bool needsRehash = false; // ok, but the stored value is clear text or an older hash
};

// The iteration count of new hashes (chosen so that one check stays well under 100 ms).
int PasswordHashIterations();

// A new hash of the text with a fresh random salt. An empty text gives an empty value
// ("no password"), never a hash.
QString HashPassword(const QString& plain);
// The same with a given iteration count (at least 1).
QString HashPassword(const QString& plain, int iterations);

// Checks a typed password against the stored value. The comparison is exact (letter
// case and blanks count). An empty stored value matches only an empty entry.
PasswordCheck VerifyPassword(const QString& plain, const QString& stored);

// True when the stored value has the hash form (and so is not a clear-text password).
bool IsPasswordHash(const QString& stored);
