// Password hashes: the stored form, checks against hashes, clear text and no password.

#include "core/auth/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(PasswordHash, StoredFormFitsTheColumnAndIsSalted)
{
    const QString a = HashPassword(QStringLiteral("药店2024"));
    const QString b = HashPassword(QStringLiteral("药店2024"));
    EXPECT_NE(a, b) << "every hash gets its own salt";
    EXPECT_TRUE(IsPasswordHash(a));
    const QStringList parts = a.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1].toInt(), PasswordHashIterations());
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_LE(a.size(), 100) << "Users.U_Pass holds 100 characters";
    EXPECT_FALSE(a.contains(QStringLiteral("药店2024")));
}

TEST(PasswordHash, EmptyPasswordIsStoredEmpty)
{
    EXPECT_EQ(HashPassword(QString()), QString());
    EXPECT_FALSE(IsPasswordHash(QString()));
}

// RFC 7914, section 11: PBKDF2-HMAC-SHA256, P = "passwd", S = "salt", c = 1, dkLen = 64.
TEST(PasswordHash, VerifiesStandardPbkdf2)
{
    const QByteArray key = QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                               "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    const QString stored = QStringLiteral("pbkdf2-sha256$1$") + QString::fromLatin1(QByteArray("salt").toBase64()) +
                           QLatin1Char('$') + QString::fromLatin1(key.toBase64());
    const PasswordCheck ok = VerifyPassword(QStringLiteral("passwd"), stored);
    EXPECT_TRUE(ok.ok);
    EXPECT_TRUE(ok.needsRehash) << "one iteration is below the current count";
    EXPECT_FALSE(VerifyPassword(QStringLiteral("passwe"), stored).ok);
}

struct VerifyCase {
    const char* what;
    QString stored; // "#hash:<text>" stands for a fresh hash of <text>
    QString typed;
    bool ok;
    bool needsRehash;
};

TEST(PasswordHash, VerifyTable)
{
    const QString hashed = QStringLiteral("#hash:秘密Abc");
    const VerifyCase cases[] = {
        {"hash, same text", hashed, QStringLiteral("秘密Abc"), true, false},
        {"hash, other letter case", hashed, QStringLiteral("秘密abc"), false, false},
        {"hash, trailing blank", hashed, QStringLiteral("秘密Abc "), false, false},
        {"hash, empty entry", hashed, QString(), false, false},
        {"clear text, same text", QStringLiteral("abc"), QStringLiteral("abc"), true, true},
        {"clear text, other letter case", QStringLiteral("abc"), QStringLiteral("ABC"), false, false},
        {"clear text, leading blank", QStringLiteral("abc"), QStringLiteral(" abc"), false, false},
        {"clear text, empty entry", QStringLiteral("abc"), QString(), false, false},
        {"no password, empty entry", QString(), QString(), true, false},
        {"no password, any entry", QString(), QStringLiteral("x"), false, false},
        {"clear text that looks like a hash", QStringLiteral("pbkdf2-sha256$x$y$z"),
         QStringLiteral("pbkdf2-sha256$x$y$z"), true, true},
        {"clear text that looks like a hash, wrong", QStringLiteral("pbkdf2-sha256$x$y$z"), QStringLiteral("x"), false,
         false},
    };
    for (const VerifyCase& c : cases) {
        const QString stored = c.stored.startsWith(QStringLiteral("#hash:")) ? HashPassword(c.stored.mid(6)) : c.stored;
        const PasswordCheck r = VerifyPassword(c.typed, stored);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(r.needsRehash, c.needsRehash) << c.what;
    }
}

TEST(PasswordHash, OlderIterationCountAsksForRehash)
{
    const QString weak = HashPassword(QStringLiteral("pw"), 1000);
    const PasswordCheck r = VerifyPassword(QStringLiteral("pw"), weak);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.needsRehash);
    EXPECT_FALSE(VerifyPassword(QStringLiteral("pw2"), weak).needsRehash);
}

} // namespace
