// The home folder, INI settings files, protected secrets, names and secrets given to the server, and
// the server settings of the start-up.

#include "core/server/DataServerStartup.h"
#include "core/server/PrivateServer.h"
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

// The bytes are decoded as UTF-8, so Chinese text compares as characters. A file that cannot be
// opened reads as an empty string.
QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The bytes go out exactly as given, with no text mode, so a byte order mark and CRLF line ends
// reach the file. QFile closes when the function returns, so an IniFile opened afterwards finds
// the whole content.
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
    // One input holds what other programs may leave behind: a byte order mark, a comment, CRLF
    // line ends, blanks round the equals sign and a value with an equals sign of its own.
    writeAll(path, "\xEF\xBB\xBF; settings\r\n[Server]\r\nPort = 1433\r\nS_Name=127.0.0.1,1433\r\n\r\n[F_Remind]\r\n"
                   "CheckBox1=0\r\nNote=提醒=每天\r\n");
    IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    // Section and key match in any case. Only the first equals sign of a line separates key from
    // value, so Note gives "提醒=每天". A missing key and a missing section both end in the default.
    const Case cases[] = {
        {"Server", "Port", "1433"},        {"server", "PORT", "1433"},      {"Server", "S_Name", "127.0.0.1,1433"},
        {"F_Remind", "Note", "提醒=每天"}, {"F_Remind", "Missing", "dflt"}, {"Nowhere", "Port", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadInteger("Server", "Port", 7), 1433);
    EXPECT_EQ(ini.ReadInteger("Server", "S_Name", 7), 7);
    // The default is the opposite of the stored 0, which proves that the value was read. CheckBox9
    // below is not in the file and falls back to its default.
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
    // The line is changed where it stands and keeps its own spelling: section "a" and key "X" find
    // [A] and x, and the file then says x=10.
    ini.WriteString("a", "X", "10"); // existing key, other case
    ini.WriteString("A", "z", "3");  // new key in an existing section
    ini.WriteInteger("C", "n", -5);  // new section
    ini.WriteBool("B", "flag", true);
    // A line break inside a value would start a new line of the file, so it is written as a blank.
    ini.WriteString("B", "text", "two\nlines");
    // The whole text is compared, so a lost comment or blank line fails too. New keys stand after
    // the last key of their section, before the blank line, and a new section goes to the end with
    // a blank line before it.
    EXPECT_EQ(readAll(path), "; keep me\n[A]\nx=10\nz=3\n\n[B]\ny=2\nflag=1\ntext=two lines\n\n[C]\nn=-5\n");
    IniFile other(path); // a second object sees the writes at once
    EXPECT_EQ(other.ReadInteger("C", "n"), -5);
    // The erasure goes through the second object and is checked through the first, so an IniFile
    // must not go on answering from what it read earlier.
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
    // Reading must leave no empty file behind; only the first write creates it.
    EXPECT_FALSE(QFile::exists(dir.filePath("new.ini")));
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(readAll(dir.filePath("new.ini")), "[S]\nk=v\n");
}

TEST(ProtectedSecret, RoundTripNeverInTheClear)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("k.key");
    // The secrets cover one character, the punctuation that has a meaning in INI files and quoted
    // strings, and a long text of 100 Chinese characters.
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
    // An empty secret stays empty and gets no prefix, so "no password" can still be told from a
    // protected one.
    EXPECT_EQ(ProtectedSecret::Protect(QString(), key), QString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(key).constData(), &st), 0);
    // The key file came into being with the first Protect above. It must be readable and writable
    // by its owner alone, since whoever has the key can recover the secrets.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST(ProtectedSecret, TamperedOrForeignValuesAreNotRecovered)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("k.key");
    const QString p = ProtectedSecret::Protect("secret-1", key);
    bool ok = true;

    // The first four characters are the prefix "YY1:"; only the rest is base64.
    QByteArray raw = QByteArray::fromBase64(p.mid(4).toLatin1());
    raw[17] = char(raw[17] ^ 1); // one bit of the cipher text
    const QString flipped = "YY1:" + QString::fromLatin1(raw.toBase64());
    // A value that cannot be recovered comes back unchanged with ok false. The caller has to look
    // at ok, or it would take the protected text for the password.
    EXPECT_EQ(ProtectedSecret::Unprotect(flipped, &ok, key), flipped);
    EXPECT_FALSE(ok);

    // Eight base64 characters are two whole groups, so what is left still decodes and is merely
    // some bytes too short.
    const QString truncated = p.left(p.size() - 8);
    EXPECT_EQ(ProtectedSecret::Unprotect(truncated, &ok, key), truncated);
    EXPECT_FALSE(ok);

    // Another installation's key.
    EXPECT_EQ(ProtectedSecret::Unprotect(p, &ok, dir.filePath("other.key")), p);
    EXPECT_FALSE(ok);

    // A value typed in by hand is used as it is.
    EXPECT_EQ(ProtectedSecret::Unprotect("plain", &ok, key), "plain");
    // Without the prefix nothing is decrypted and ok is still true. It was false from the calls
    // before, so Unprotect has to set it on success as well.
    EXPECT_TRUE(ok);
}

TEST(ProtectedSecret, GeneratedPasswordsDiffer)
{
    const QString a = ProtectedSecret::GeneratePassword();
    EXPECT_EQ(a.size(), 24);
    EXPECT_NE(a, ProtectedSecret::GeneratePassword());
    // Letters and digits alone need no escaping in the settings file or in a password file line.
    for (QChar c : a)
        EXPECT_TRUE(c.isLetterOrNumber());
}

TEST(AppHome, ResolutionOrder)
{
    QTemporaryDir dir;
    // The variable belongs to the whole process, so its value is kept here and put back below for
    // the tests that follow.
    const QByteArray savedHome = qgetenv("YY_HOME");
    qputenv("YY_HOME", QFile::encodeName(dir.filePath("env")));
    // The argument wins while YY_HOME is set as well. It is taken in both spellings, and the slash
    // at the end of the second is dropped.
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
    // SubFolder creates the folder unless its second argument is false, as in the next line, where
    // it only gives the path.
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
    // A letter comes first, then ASCII letters, digits and underscores. The last two names have 63
    // and 64 characters: PostgreSQL keeps 63 bytes of a name and cuts the rest, so a longer one
    // could meet another database.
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
    // A quote inside the name is doubled, otherwise it would end the identifier early.
    EXPECT_EQ(ServerConnection::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    // The three stars stand for any host, port and database. A colon separates the fields and a
    // backslash escapes, so both are escaped within the password.
    EXPECT_EQ(ServerConnection::PassFileLine("sa", "p:w\\d"), "*:*:*:sa:p\\:w\\\\d");

    ServerParams p;
    // Without a host the text is (LOCAL); with one, host and port are joined by a comma.
    EXPECT_EQ(p.DataSource(), "(LOCAL)");
    p.host = "127.0.0.1";
    p.port = 25432;
    EXPECT_EQ(p.DataSource(), "127.0.0.1,25432");
}

} // namespace

namespace {

// The server settings of the start-up: the port registered on first start, the administrator's
// password generated for a new cluster and never stored in the clear, the machine's own server.
TEST(DataServerStartup, SettingsOfTheServer)
{
    QTemporaryDir dir;
    const QString saved = AppHome::Path();
    ASSERT_TRUE(AppHome::SetPath(dir.path()));
    const QString file = dir.filePath("SysSetup.ini");
    PrivateServer server(dir.path());
    DataServerStartup startup(server, file);

    // First start: the port is registered, a password is made and stored protected.
    DataServerStartup::Settings first = startup.ReadSettings();
    EXPECT_FALSE(first.local);
    EXPECT_EQ(first.portText, QString::number(PrivateServer::DefaultPort));
    // ReadSettings also writes: the default port it used is now in the file.
    EXPECT_EQ(IniFile(file).ReadInteger("Server", "Port", 0), PrivateServer::DefaultPort);
    EXPECT_EQ(first.params.user, "sa");
    EXPECT_EQ(first.params.port, PrivateServer::DefaultPort);
    EXPECT_FALSE(first.params.password.isEmpty());
    const QString stored = IniFile(file).ReadString("Server", "S_Pass");
    EXPECT_TRUE(ProtectedSecret::IsProtected(stored));
    EXPECT_FALSE(readAll(file).contains(first.params.password));
    // The second call must recover the stored password and not generate another, which the
    // existing cluster would not know.
    EXPECT_EQ(startup.ReadSettings().params.password, first.params.password) << "the same password next time";

    // A password typed into the file in the clear is taken and stored protected; another port and
    // administrator are followed.
    IniFile(file).WriteString("Server", "S_Pass", "typed-in-clear");
    IniFile(file).WriteInteger("Server", "Port", 25499);
    IniFile(file).WriteString("Server", "S_User", "yyadmin");
    DataServerStartup::Settings typed = startup.ReadSettings();
    EXPECT_EQ(typed.params.password, "typed-in-clear");
    EXPECT_EQ(typed.params.user, "yyadmin");
    EXPECT_EQ(typed.params.port, 25499);
    // The startup works on the server object given to it, so reading the settings also moves that
    // object to the new port.
    EXPECT_EQ(server.Port(), 25499);
    EXPECT_EQ(startup.AdminRole(), "yyadmin");
    EXPECT_TRUE(ProtectedSecret::IsProtected(IniFile(file).ReadString("Server", "S_Pass")));
    EXPECT_FALSE(readAll(file).contains("typed-in-clear"));

    // The machine's default server: no address, the same administrator and password.
    IniFile(file).WriteBool("Server", "PrivateServer", false);
    // The file still says 25499, but with PrivateServer off the port is 0 and the host empty,
    // while user and password still come from the file.
    DataServerStartup::Settings local = startup.ReadSettings();
    EXPECT_TRUE(local.local);
    EXPECT_TRUE(local.params.host.isEmpty());
    EXPECT_EQ(local.params.port, 0);
    EXPECT_EQ(local.params.user, "yyadmin");
    EXPECT_EQ(local.params.password, "typed-in-clear");

    if (!saved.isEmpty()) AppHome::SetPath(saved);
}

} // namespace
