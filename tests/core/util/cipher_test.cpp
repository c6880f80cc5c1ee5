#include "core/util/Cipher.h"

#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Restores the process-wide default key after a test that changes it.
struct DefaultKeyGuard {
    QString saved = CipherDefaultKey();
    ~DefaultKeyGuard() { SetCipherDefaultKey(saved); }
};

bool isCipherText(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^([0-9A-F]{2})+$"));
    return re.match(s).hasMatch();
}

TEST(Cipher, RoundTripsWithTheSameKey)
{
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"123456", "qorvat"},
        {"123456", "k"}, // one-character key
        {"card-PIN 0000", "a much longer key than the text"},
        {"会员卡密码", "qorvat"},                        // multi-byte text
        {"A\xc3\xbf\x7f~ ", "\xe5\xaf\x86\xe9\x92\xa5"}, // ÿ, DEL, a Chinese key
        {"x", "qorvat"},
        {"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()", "qorvat"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString key = QString::fromUtf8(c.key);
        for (int round = 0; round < 50; ++round) { // the random start byte varies
            const QString enc = EncryptStr(text, key);
            ASSERT_TRUE(isCipherText(enc)) << enc.toStdString();
            EXPECT_EQ(enc.size(), 2 + 2 * text.toUtf8().size());
            bool ok = false;
            EXPECT_EQ(DecryptStr(enc, key, &ok), text) << c.text << " / " << enc.toStdString();
            EXPECT_TRUE(ok);
        }
    }
}

TEST(Cipher, EmptyTextIsTwoDigitsAndDecryptsToEmpty)
{
    const QString enc = EncryptStr(QString(), QStringLiteral("qorvat"));
    EXPECT_TRUE(isCipherText(enc));
    EXPECT_EQ(enc.size(), 2);
    bool ok = false;
    EXPECT_EQ(DecryptStr(enc, QStringLiteral("qorvat"), &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(DecryptStr(QString(), QStringLiteral("qorvat"), &ok), QString());
    EXPECT_TRUE(ok);
}

TEST(Cipher, WrongKeyGivesOtherText)
{
    const QString text = QStringLiteral("135790");
    for (const char* wrong : {"qorvaT", "Qorvat", "x", "password"}) {
        const QString enc = EncryptStr(text, QStringLiteral("qorvat"));
        EXPECT_NE(DecryptStr(enc, QString::fromLatin1(wrong)), text) << wrong;
    }
}

TEST(Cipher, SameTextEnciphersDifferently)
{
    QSet<QString> seen;
    for (int i = 0; i < 40; ++i)
        seen.insert(EncryptStr(QStringLiteral("123456"), QStringLiteral("qorvat")));
    EXPECT_GT(seen.size(), 20);
}

// Texts enciphered by earlier versions of the program (fixed start byte) must still read back.
TEST(Cipher, DecryptsKnownTexts)
{
    struct Case {
        const char* hex;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"0030", "q", "A"},                                     // a = (0x00 + 0x41) mod 255 = 0x41, xor 'q' = 0x30
        {"F043", "q", "A"},                                     // a = (0xF0 + 0x41) mod 255 = 0x32, xor 'q' = 0x43
        {"f043", "q", "A"},                                     // lower-case digits are read too
        {"FF", "qorvat", ""},       {"00401D", "qorvat", "12"}, // 0x31 xor 'q' = 0x40; (0x40 + 0x32) xor 'o' = 0x1D
        {"FF401D", "qorvat", "12"},                             // (0xFF + 0x31) mod 255 = 0x31 as well
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(DecryptStr(QString::fromLatin1(c.hex), QString::fromLatin1(c.key), &ok), QString::fromUtf8(c.text))
            << c.hex;
        EXPECT_TRUE(ok) << c.hex;
    }
}

TEST(Cipher, RejectsWhatIsNotCipherText)
{
    for (const char* bad : {"0", "123", "00G0", "00 0", "中文", "0x41"}) {
        bool ok = true;
        EXPECT_EQ(DecryptStr(QString::fromUtf8(bad), QStringLiteral("qorvat"), &ok), QString()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(Cipher, DefaultKeyComesFromTheSettings)
{
    DefaultKeyGuard guard;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Nothing set: the built-in key, also for an empty key argument.
    {
        QSettings ini(dir.filePath(QStringLiteral("SysSetup.ini")), QSettings::IniFormat);
        LoadCipherSettings(ini);
    }
    EXPECT_EQ(CipherDefaultKey(), QStringLiteral("qorvat"));
    EXPECT_EQ(DecryptStr(EncryptStr(QStringLiteral("654321")), QStringLiteral("qorvat")), QStringLiteral("654321"));
    EXPECT_EQ(DecryptStr(EncryptStr(QStringLiteral("654321"), QString()), QStringLiteral("qorvat")),
              QStringLiteral("654321"));

    // A key in the settings replaces it.
    {
        QSettings ini(dir.filePath(QStringLiteral("SysSetup.ini")), QSettings::IniFormat);
        ini.setValue(QString::fromLatin1(kCipherKeySetting), QStringLiteral("s3cr3t"));
        ini.sync();
        LoadCipherSettings(ini);
    }
    EXPECT_EQ(CipherDefaultKey(), QStringLiteral("s3cr3t"));
    const QString enc = EncryptStr(QStringLiteral("654321"));
    EXPECT_EQ(DecryptStr(enc, QStringLiteral("s3cr3t")), QStringLiteral("654321"));
    EXPECT_EQ(DecryptStr(enc, QString()), QStringLiteral("654321"));
    EXPECT_NE(DecryptStr(enc, QStringLiteral("qorvat")), QStringLiteral("654321"));
}

} // namespace
