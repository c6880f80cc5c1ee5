#pragma once
// Secrets kept in settings files (database password, mail and SMS accounts) are stored protected,
// never in the clear.
//
// Each installation has its own random 256-bit key in a file of the home folder that only its
// owner may read (mode 0600, created on first use). A protected value is
//     "YY1:" + base64(nonce[16] || ciphertext || tag[32])
// where the ciphertext is the UTF-8 text XOR-ed with a key stream of HMAC-SHA256(Kenc, nonce || n)
// blocks (n = 0, 1, ... big endian) and the tag is HMAC-SHA256(Kmac, "YY1" || nonce || ciphertext)
// (encrypt-then-MAC; Kenc and Kmac are derived from the installation key by HMAC with distinct
// labels). A changed or truncated value, or one protected with another key, fails the tag check.

#include <QByteArray>
#include <QString>

namespace ProtectedSecret {

// The key file used when no path is given: "<home>/.yy_secret.key".
QString DefaultKeyFile();

// Protects `plain` with the installation key (created when missing). Empty text stays empty.
// Returns an empty string when the key file cannot be read or created.
QString Protect(const QString& plain, const QString& keyFile = DefaultKeyFile());

// True when `stored` has the form that Protect writes.
bool IsProtected(const QString& stored);

// Recovers the text. A value that is not in the protected form is returned unchanged (a password
// typed into the file by hand is accepted); `ok` is false when a protected value cannot be
// recovered (tampered, or the key file is gone), in which case the value is returned unchanged.
QString Unprotect(const QString& stored, bool* ok = nullptr, const QString& keyFile = DefaultKeyFile());

// A key for `label` derived from the installation key (HMAC-SHA256): proves to another process
// that it was made by somebody who can read this installation's key file. Empty when the key
// file cannot be read or created.
QByteArray DerivedKey(const QByteArray& label, const QString& keyFile = DefaultKeyFile());

// Random bytes from the operating system's generator.
QByteArray RandomBytes(int count);

// A random password of `length` characters from letters and digits.
QString GeneratePassword(int length = 24);

} // namespace ProtectedSecret
