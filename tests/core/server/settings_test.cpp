// The home folder, INI settings files, protected secrets, and names and secrets given to the server.

#include "core/server/ServerConnection.h"
#include "platform/AppHome.h"
#include "platform/ProtectedSecret.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
}

TEST(IniFile, ReadsWhatOthersWroteWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SysSetup.ini");
    writeAll(path, "\xEF\xBB\xBF; settings\r\n[Server]\r\nPort = 1433\r\nS_Name=127.0.0.1,1433\r\n\r\n[F_Remind]\r\n"
                   "CheckBox1=0\r\nNote=提醒=每天\r\n");
    IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"Server", "Port", "1433"},        {"server", "PORT", "1433"},      {"Server", "S_Name", "127.0.0.1,1433"},
        {"F_Remind", "Note", "提醒=每天"}, {"F_Remind", "Missing", "dflt"}, {"Nowhere", "Port", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadInteger("Server", "Port", 7), 1433);
    EXPECT_EQ(ini.ReadInteger("Server", "S_Name", 7), 7);
    EXPECT_FALSE(ini.ReadBool("F_Remind", "CheckBox1", true));
    EXPECT_TRUE(ini.ReadBool("F_Remind", "CheckBox9", true));
    EXPECT_TRUE(ini.SectionExists("f_remind"));
    EXPECT_FALSE(ini.SectionExists("F_Bf"));
    EXPECT_TRUE(ini.ValueExists("Server", "s_name"));
    EXPECT_FALSE(ini.ValueExists("Server", "S_Pass"));
}

TEST(IniFile, WritesKeepTheRestOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    writeAll(path, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    IniFile ini(path);
    ini.WriteString("a", "X", "10"); // existing key, other case
    ini.WriteString("A", "z", "3");  // new key in an existing section
    ini.WriteInteger("C", "n", -5);  // new section
    ini.WriteBool("B", "flag", true);
    ini.WriteString("B", "text", "two\nlines");
    EXPECT_EQ(readAll(path), "; keep me\n[A]\nx=10\nz=3\n\n[B]\ny=2\nflag=1\ntext=two lines\n\n[C]\nn=-5\n");
    IniFile other(path); // a second object sees the writes at once
    EXPECT_EQ(other.ReadInteger("C", "n"), -5);
    other.EraseSection("b");
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("A", "z"), "3");
    ini.DeleteKey("A", "x");
    EXPECT_FALSE(ini.ValueExists("A", "X"));
    EXPECT_TRUE(ini.ValueExists("A", "z"));
}

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedOnWrite)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("new.ini"));
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    EXPECT_FALSE(QFile::exists(dir.filePath("new.ini")));
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(readAll(dir.filePath("new.ini")), "[S]\nk=v\n");
}

TEST(ProtectedSecret, RoundTripNeverInTheClear)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("k.key");
    const QString secrets[] = {"a", "Pa55:word'\"\\;=", QString("密码").repeated(50)};
    for (const QString& s : secrets) {
        const QString p = ProtectedSecret::Protect(s, key);
        EXPECT_TRUE(ProtectedSecret::IsProtected(p));
        if (s.size() >= 8) {
            EXPECT_FALSE(p.contains(s)); // a short one may turn up in base64 by chance
        }
        EXPECT_NE(p, ProtectedSecret::Protect(s, key)) << "a fresh nonce every time";
        bool ok = false;
        EXPECT_EQ(ProtectedSecret::Unprotect(p, &ok, key), s);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(ProtectedSecret::Protect(QString(), key), QString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(key).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST(ProtectedSecret, TamperedOrForeignValuesAreNotRecovered)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("k.key");
    const QString p = ProtectedSecret::Protect("secret-1", key);
    bool ok = true;

    QByteArray raw = QByteArray::fromBase64(p.mid(4).toLatin1());
    raw[17] = char(raw[17] ^ 1); // one bit of the cipher text
    const QString flipped = "YY1:" + QString::fromLatin1(raw.toBase64());
    EXPECT_EQ(ProtectedSecret::Unprotect(flipped, &ok, key), flipped);
    EXPECT_FALSE(ok);

    const QString truncated = p.left(p.size() - 8);
    EXPECT_EQ(ProtectedSecret::Unprotect(truncated, &ok, key), truncated);
    EXPECT_FALSE(ok);

    // Another installation's key.
    EXPECT_EQ(ProtectedSecret::Unprotect(p, &ok, dir.filePath("other.key")), p);
    EXPECT_FALSE(ok);

    // A value typed in by hand is used as it is.
    EXPECT_EQ(ProtectedSecret::Unprotect("plain", &ok, key), "plain");
    EXPECT_TRUE(ok);
}

TEST(ProtectedSecret, GeneratedPasswordsDiffer)
{
    const QString a = ProtectedSecret::GeneratePassword();
    EXPECT_EQ(a.size(), 24);
    EXPECT_NE(a, ProtectedSecret::GeneratePassword());
    for (QChar c : a)
        EXPECT_TRUE(c.isLetterOrNumber());
}

TEST(AppHome, ResolutionOrder)
{
    QTemporaryDir dir;
    const QByteArray savedHome = qgetenv("YY_HOME");
    qputenv("YY_HOME", QFile::encodeName(dir.filePath("env")));
    EXPECT_EQ(AppHome::Resolve({"yy", "--home", dir.filePath("arg")}), dir.filePath("arg"));
    EXPECT_EQ(AppHome::Resolve({"yy", "--home=" + dir.filePath("arg2") + "/"}), dir.filePath("arg2"));
    EXPECT_EQ(AppHome::Resolve({"yy"}), dir.filePath("env"));
    qunsetenv("YY_HOME");
    // The test binary's folder is writable here.
    EXPECT_EQ(AppHome::Resolve({"yy"}), QCoreApplication::applicationDirPath());
    if (!savedHome.isEmpty()) qputenv("YY_HOME", savedHome);

    const QString saved = AppHome::Path();
    ASSERT_TRUE(AppHome::Init({"yy", "--home", dir.filePath("h/deep")}));
    EXPECT_EQ(AppHome::Path(), dir.filePath("h/deep"));
    EXPECT_EQ(AppHome::FilePath("SysSetup.ini"), dir.filePath("h/deep/SysSetup.ini"));
    EXPECT_TRUE(QFileInfo(AppHome::SubFolder("DebugLog")).isDir());
    EXPECT_FALSE(QFileInfo(AppHome::SubFolder("GSP", false)).exists());
    if (!saved.isEmpty()) AppHome::SetPath(saved);
}

} // namespace

namespace {

TEST(ServerConnection, NamesAndSecretsForTheServer)
{
    struct Case {
        const char* name;
        bool valid;
    };
    const Case names[] = {{"MhYy", true},
                          {"Yy_DBSetStandard", true},
                          {"a1", true},
                          {"1abc", false},
                          {"", false},
                          {"my db", false},
                          {"x\";drop", false},
                          {"账套", false},
                          {"a-b", false},
                          {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabc", true},
                          {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcd", false}};
    for (const Case& c : names)
        EXPECT_EQ(ServerConnection::IsValidDatabaseName(QString::fromUtf8(c.name)), c.valid) << c.name;
    EXPECT_EQ(ServerConnection::QuoteIdentifier("MhYy"), "\"MhYy\"");
    EXPECT_EQ(ServerConnection::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(ServerConnection::PassFileLine("sa", "p:w\\d"), "*:*:*:sa:p\\:w\\\\d");

    ServerParams p;
    EXPECT_EQ(p.DataSource(), "(LOCAL)");
    p.host = "127.0.0.1";
    p.port = 25432;
    EXPECT_EQ(p.DataSource(), "127.0.0.1,25432");
}

} // namespace
