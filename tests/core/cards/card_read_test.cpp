// Reading member cards: both read sequences on a simulated reader (what the operator is told, what
// the reader was asked), the PC/SC reader without a service, and the reader settings (checks,
// stored forms in the table and in "Sys_Setup.ini").

#include "core/cards/CardRead.h"
#include "core/cards/CardSettings.h"
#include "core/util/Cipher.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"
#include "platform/cards/PcscCardReader.h"
#include "platform/cards/SimulatedCardReader.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/MsgBoxScript.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace cards;
using yytest::MsgBoxScript;

namespace {

// QByteArray::fromHex reads either letter case and skips characters that are not hex digits, so a
// typing slip in a literal gives fewer bytes instead of an error.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// An empty password makes the contact sequence present the factory code, which the first case
// below sees as "Verify4442 FFFFFF". Port, sector and block keep the defaults of CardSettings.
CardSettings contact(const QString& password = {})
{
    CardSettings s;
    s.enabled = true;
    s.kind = Card4442;
    s.password = password;
    return s;
}

// Builds on contact() for the enabled flag and the password, then overrides the kind. Sector 0 and
// block 1 are also what ReadCardSettings returns after a save, as the settings test further down
// expects.
CardSettings contactless(const QString& key = {}, int sector = 0, int block = 1)
{
    CardSettings s = contact(key);
    s.kind = CardM1;
    s.sector = sector;
    s.block = block;
    return s;
}

// One read and its expected outcome. A null setUp leaves the simulator as constructed, with no
// card in it; number counts only when ok is true; the length of shown also decides how many box
// answers are scripted.
struct ReadCase {
    const char* name;
    CardSettings settings;
    std::function<void(SimulatedCardReader&)> setUp;
    bool ok;
    QString number;
    QStringList shown;                 // the boxes the operator saw
    std::function<void(const SimulatedCardReader&)> check{};
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CardReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CardReadTest, ReadsOrTellsWhy)
{
    const ReadCase& c = GetParam();
    SimulatedCardReader reader;
    if (c.setUp) c.setUp(reader);
    MsgBoxScript script;
    for (int i = 0; i < c.shown.size(); ++i)
        script.answer(QMessageBox::Ok);
    // The marker tells "not written" from "written as empty": a failed read must leave the
    // caller's variable alone, while the card whose data starts with a zero byte succeeds and must
    // replace it with "".
    QString number = QStringLiteral("untouched");
    const bool ok = c.settings.kind == CardM1 ? ReadM1CardNo(reader, c.settings, &number)
                                              : ReadIC4442CardNo(reader, c.settings, &number);
    EXPECT_EQ(ok, c.ok) << reader.calls.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(number, c.ok ? c.number : QStringLiteral("untouched"));
    // The whole list is compared, so a missing box, an extra one or a different order fails the
    // case.
    EXPECT_EQ(script.texts(), c.shown);
    for (const auto& box : script.shown()) {
        EXPECT_EQ(box.caption, QStringLiteral("系统信息"));
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }
    if (c.check) c.check(reader);
}

// Blanks in front and a tab behind show that both ends are trimmed, and the leading zeros show
// that a card number stays text: the expected result is "00012345", not 12345.
const QByteArray kNumber = QByteArray("  00012345\t");

INSTANTIATE_TEST_SUITE_P(
    Sequences, CardReadTest,
    ::testing::Values(
        ReadCase{"contact_number_with_factory_code", contact(),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contact(kNumber); }, true, "00012345", {},
                 [](const SimulatedCardReader& r) {
                     // The complete log fixes the order: the tries counter is asked before the
                     // code is presented, because a wrong code uses up a try. The read starts at
                     // byte 32 and takes 20 bytes, and the beep comes only after it.
                     EXPECT_EQ(r.calls, (QStringList{"Open 0", "Present4442", "TriesLeft4442", "Verify4442 FFFFFF",
                                                     "Read4442 32 20", "Beep"}));
                 }},
        ReadCase{"contact_stored_password_and_port", [] { auto s = contact("a1b2c3"); s.port = 3; return s; }(),
                 [](SimulatedCardReader& r) {
                     // Ports count from 0, so port 3 needs four readers. The "no_such_reader" case
                     // is the other side of this limit: port 2 with two readers fails to open.
                     r.readers = 4;
                     r.card = SimulatedCard::Contact("M-88", bytes("A1B2C3"));
                 },
                 true, "M-88", {},
                 [](const SimulatedCardReader& r) {
                     EXPECT_TRUE(r.calls.contains("Open 3"));
                     EXPECT_TRUE(r.calls.contains("Verify4442 A1B2C3"));
                 }},
        ReadCase{"contact_twenty_bytes_starting_with_zero", contact(),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contact(QByteArray("\0" "123", 4)); }, true, "",
                 {}},
        ReadCase{"contact_all_twenty_bytes_used", contact(),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contact("12345678901234567890XYZ"); }, true,
                 "12345678901234567890", {}},
        ReadCase{"no_card_service", contact(), [](SimulatedCardReader& r) { r.service = false; }, false, "",
                 {"打开读卡器失败！"}},
        ReadCase{"no_such_reader", [] { auto s = contact(); s.port = 2; return s; }(),
                 [](SimulatedCardReader& r) { r.readers = 2; }, false, "", {"打开读卡器失败！"}},
        ReadCase{"contact_no_card", contact(), nullptr, false, "", {"没找到卡片，请插入4442卡！"}},
        ReadCase{"contact_m1_card_in_reader", contact(),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contactless(1, "1"); }, false, "",
                 {"没找到卡片，请插入4442卡！"}},
        ReadCase{"contact_wrong_password_uses_a_try", contact("123456"),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contact(kNumber); }, false, "",
                 {"卡片密码错误！"},
                 [](const SimulatedCardReader& r) {
                     // The counter starts at 3, so one wrong code leaves 2. The sequence must stop
                     // there, neither trying again nor reading the memory.
                     EXPECT_EQ(r.card->triesLeft, 2);
                     EXPECT_EQ(r.Count("Read4442"), 0);
                 }},
        ReadCase{"contact_last_try_is_never_spent", contact(),
                 [](SimulatedCardReader& r) {
                     r.card = SimulatedCard::Contact(kNumber);
                     // This card carries the factory code, so verifying would have succeeded; the
                     // sequence refuses all the same. A wrong code on the last try would block a
                     // 4442 card for good, and the program cannot know beforehand whether its code
                     // is right.
                     r.card->triesLeft = 1;
                 },
                 false, "", {"卡片密码错误！"},
                 [](const SimulatedCardReader& r) {
                     EXPECT_EQ(r.Count("Verify4442"), 0);
                     EXPECT_EQ(r.card->triesLeft, 1);
                 }},
        ReadCase{"contact_counter_unknown", contact(),
                 [](SimulatedCardReader& r) {
                     r.card = SimulatedCard::Contact(kNumber);
                     // A counter that cannot be read is treated like one with a single try left:
                     // nothing is presented, since the next attempt might be the last.
                     r.counterUnknown = true;
                 },
                 false, "", {"卡片密码错误！"},
                 [](const SimulatedCardReader& r) { EXPECT_EQ(r.Count("Verify4442"), 0); }},
        ReadCase{"contact_password_not_hex", contact("12345G"),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contact(kNumber); }, false, "",
                 {"卡片密码错误！"}, [](const SimulatedCardReader& r) { EXPECT_EQ(r.card->triesLeft, 3); }},
        ReadCase{"contact_stored_password_lost", [] { auto s = contact(); s.passwordLost = true; return s; }(),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contact(kNumber); }, false, "",
                 {"卡片密码错误！"}, [](const SimulatedCardReader& r) { EXPECT_EQ(r.Count("Verify4442"), 0); }},
        ReadCase{"contact_read_fails", contact(),
                 [](SimulatedCardReader& r) {
                     r.card = SimulatedCard::Contact(kNumber);
                     // Only the memory read fails here; the code has been accepted, so the
                     // operator is told of a read failure and not of a wrong password.
                     r.readFails = true;
                 },
                 false, "", {"读IC卡数据失败！"}},
        ReadCase{"m1_number_then_ff", contactless(),
                 [](SimulatedCardReader& r) {
                     // Eight digits and eight FF bytes fill the 16 bytes of a block. The number
                     // ends at the first FF, giving "88001234"; the next case has no FF, so all
                     // sixteen bytes are taken and then trimmed.
                     r.card = SimulatedCard::Contactless(1, QByteArray("88001234") + QByteArray(8, char(0xFF)));
                 },
                 true, "88001234", {},
                 [](const SimulatedCardReader& r) {
                     // The key goes into the reader before a card is looked for, and
                     // authentication has to precede the read. The card is halted before the beep,
                     // and the cases below expect the halt on failures too.
                     EXPECT_EQ(r.calls, (QStringList{"Open 0", "LoadKeyM1 0 FFFFFFFFFFFF", "PresentM1",
                                                     "AuthenticateM1 0", "ReadM1 1", "HaltM1", "Beep"}));
                 }},
        ReadCase{"m1_block_without_ff_is_all_sixteen_trimmed", contactless(),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contactless(1, " 123456789ABCDE\n"); }, true,
                 "123456789ABCDE", {}},
        ReadCase{"m1_sector_block_and_key_of_the_settings", contactless("0123456789ab", 2, 9),
                 [](SimulatedCardReader& r) {
                     // Blocks are numbered across the whole card: with four blocks to a sector,
                     // sector 2 starts at block 8, so block 9 is its second. The key is typed in
                     // lower case in the settings and must still match.
                     r.card = SimulatedCard::Contactless(9, QByteArray("VIP9") + char(0xFF), 2, bytes("0123456789AB"));
                 },
                 true, "VIP9", {}},
        ReadCase{"m1_no_card", contactless(), nullptr, false, "", {"没有发现IC卡或读卡器关闭！"},
                 [](const SimulatedCardReader& r) { EXPECT_EQ(r.calls.last(), "HaltM1"); }},
        ReadCase{"m1_wrong_key_is_told", contactless("AABBCCDDEEFF"),
                 [](SimulatedCardReader& r) { r.card = SimulatedCard::Contactless(1, "1"); }, false, "",
                 {"卡片密码错误！"},
                 [](const SimulatedCardReader& r) {
                     // After a refused key no block is read, yet the card is halted exactly once.
                     EXPECT_EQ(r.Count("ReadM1"), 0);
                     EXPECT_EQ(r.Count("HaltM1"), 1);
                 }},
        ReadCase{"m1_read_fails", contactless(),
                 [](SimulatedCardReader& r) {
                     r.card = SimulatedCard::Contactless(1, "1");
                     r.readFails = true;
                 },
                 false, "", {"读IC卡失败！"}, [](const SimulatedCardReader& r) { EXPECT_EQ(r.calls.last(), "HaltM1"); }},
        ReadCase{"m1_no_service", contactless(), [](SimulatedCardReader& r) { r.service = false; }, false, "",
                 {"打开读卡器失败！"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The program's reader: off means no reader is opened at all; on, the kind of the settings chooses.
TEST(CardReadNo, SwitchedOffOpensNothingAndTheKindChoosesTheSequence)
{
    auto owned = std::make_unique<SimulatedCardReader>();
    // Ownership moves to SetCurrentReader on the next line, so this plain pointer is kept for
    // looking at the log. It is valid only until the previous reader is put back at the end.
    SimulatedCardReader* reader = owned.get();
    auto previous = SetCurrentReader(std::move(owned));
    reader->card = SimulatedCard::Contactless(1, "555");
    QString number;
    CardSettings off = contactless();
    off.enabled = false;
    EXPECT_FALSE(ReadCardNo(off, &number));
    EXPECT_TRUE(reader->calls.isEmpty());
    EXPECT_TRUE(ReadCardNo(contactless(), &number));
    EXPECT_EQ(number, "555");
    // Each read closes the reader of the previous one first.
    reader->card = SimulatedCard::Contact("777");
    EXPECT_TRUE(ReadCardNo(contact(), &number));
    EXPECT_EQ(number, "777");
    // The first read found the reader closed and the switched-off one made no calls, so the single
    // Close belongs to the second read. A read leaves its reader open, as the next check shows.
    EXPECT_EQ(reader->Count("Close"), 1);
    EXPECT_TRUE(reader->IsOpen());
    SetCurrentReader(std::move(previous));
}

// Without a PC/SC service (or reader) the read says so at once.
TEST(PcscReader, NoServiceAnswersOpenFailedAtOnce)
{
    // The PC/SC lite client library takes its socket path from this variable. A path that does not
    // exist gives the same result on machines where the service is running, provided it is set
    // before the library is first used.
    qputenv("PCSCLITE_CSOCK_NAME", "/nonexistent/pcscd.comm");
    PcscCardReader reader;
    MsgBoxScript script;
    script.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    QElapsedTimer timer;
    timer.start();
    QString number;
    EXPECT_FALSE(ReadIC4442CardNo(reader, contact(), &number));
    EXPECT_FALSE(ReadM1CardNo(reader, contactless(), &number));
    // The limit covers both reads together, so neither may sit waiting for a service to appear.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(script.texts(), (QStringList{"打开读卡器失败！", "打开读卡器失败！"}));
    EXPECT_TRUE(PcscCardReader::ReaderNames().isEmpty());
}

// The command table holds each command the reader sends.
TEST(PcscReader, CommandTable)
{
    // The byte before the data is its length: 06 for the six key bytes. In the next command 05
    // counts the fixed 01 00 together with the three bytes passed in.
    EXPECT_EQ(PcscApdu("LoadKey", bytes("FFFFFFFFFFFF")).toHex().toUpper(), "FF82000006FFFFFFFFFFFF");
    EXPECT_EQ(PcscApdu("Authenticate", bytes("046000")).toHex().toUpper(), "FF860000050100046000");
    EXPECT_EQ(PcscApdu("ReadBinary", bytes("0110")).toHex().toUpper(), "FFB0000110");
    EXPECT_EQ(PcscApdu("PresentCode", bytes("FFFFFF")).toHex().toUpper(), "FF20000003FFFFFF");
    // 20 and 14 are hex for offset 32 and length 20, the same figures the simulator logs as
    // "Read4442 32 20". Read commands carry no data, so no data length is put in front.
    EXPECT_EQ(PcscApdu("ReadMemory", bytes("2014")).toHex().toUpper(), "FFB0002014");
    EXPECT_TRUE(PcscApdu("NoSuchCommand").isEmpty());
    EXPECT_EQ(M1FirstBlock(0), 0);
    // Sectors 0 to 31 have four blocks each: 15 * 4 = 60 and 32 * 4 = 128. From sector 32 on there
    // are sixteen, so sector 39 starts at 128 + 7 * 16 = 240.
    EXPECT_EQ(M1FirstBlock(15), 60);
    EXPECT_EQ(M1FirstBlock(32), 128);
    EXPECT_EQ(M1FirstBlock(39), 240);
}

// ---- settings ----

class CardSettingsTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        // Points the program's home at a temporary directory, so that saving writes a
        // Sys_Setup.ini of the test's own. The base SetUp has to run first, as it prepares the
        // database the table half of the settings lives in.
        AppHome::SetPath(m_home.path());
    }
    // Returns the text as stored, still protected, and opens the file anew each time so that it
    // sees the latest save.
    QString ini(const char* key) const
    {
        return IniFile(AppHome::FilePath(QStringLiteral("Sys_Setup.ini"))).ReadString(QStringLiteral("IC"), QLatin1String(key));
    }
    QTemporaryDir m_home;
};

TEST(CardSettingsCheck, OnlyATickedBoxTestsThePassword)
{
    // An empty refusal means accepted. The kind sets the required length, 6 or 12, and blanks are
    // trimmed before counting: " 123456 " passes as six characters, and three blanks count as
    // empty, not as a wrong length.
    const struct {
        bool enabled;
        int kind;
        const char* password;
        const char* refusal;
    } cases[] = {
        {true, Card4442, "12345", "IC卡密码必须是6位，请重新输入！"},
        {false, Card4442, "12345", ""},
        {true, Card4442, " 123456 ", ""},
        {true, Card4442, "123456789012", "IC卡密码必须是6位，请重新输入！"},
        {true, CardM1, "123456", "IC卡密码必须是12位，请重新输入！"},
        {true, CardM1, "123456789012", ""},
        {true, CardM1, "   ", "IC卡密码不能为空，请重新输入！"},
        {true, Card4442, "", "IC卡密码不能为空，请重新输入！"},
        {false, CardM1, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckCardSettings(c.enabled, c.kind, QString::fromUtf8(c.password)), QString::fromUtf8(c.refusal))
            << c.enabled << " " << c.kind << " '" << c.password << "'";
    EXPECT_EQ(InitialPasswordHint(Card4442), QStringLiteral("原始密码为：FFFFFF，长度必须是6位。"));
    EXPECT_EQ(InitialPasswordHint(CardM1), QStringLiteral("原始密码为：FFFFFFFFFFFF，长度必须是12位。"));
}

TEST_F(CardSettingsTest, SavedInBothPlacesEncipheredAndProtected)
{
    ASSERT_TRUE(SaveCardSettings(true, CardM1, 3, QStringLiteral(" a1b2c3d4e5f6 ")));
    auto row = open("select IC, IC_LX, IC_DK, IC_MM from Sys_Setup");
    EXPECT_EQ(row->FieldByName("IC").AsInteger(), 1);
    EXPECT_EQ(row->FieldByName("IC_LX").AsInteger(), 1);
    EXPECT_EQ(row->FieldByName("IC_DK").AsInteger(), 3);
    const QString inTable = row->FieldByName("IC_MM").AsString();
    EXPECT_NE(inTable, "a1b2c3d4e5f6");
    EXPECT_EQ(DecryptStr(inTable), "a1b2c3d4e5f6");
    // The file holds the table's text, protected; the file is its owner's only.
    const QString inFile = ini("ICPWD");
    EXPECT_TRUE(ProtectedSecret::IsProtected(inFile));
    EXPECT_FALSE(inFile.contains(inTable));
    // The two layers come off in order: Unprotect gives the table's text, which is itself
    // enciphered and still needs DecryptStr to become the password.
    EXPECT_EQ(ProtectedSecret::Unprotect(inFile), inTable);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(AppHome::FilePath("Sys_Setup.ini")).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves read and write to the owner and nothing to
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Read back as the read sequences see it.
    const CardSettings s = ReadCardSettings();
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.kind, CardM1);
    EXPECT_EQ(s.port, 3);
    EXPECT_EQ(s.password, "a1b2c3d4e5f6");
    EXPECT_FALSE(s.passwordLost);
    EXPECT_EQ(s.sector, 0);
    EXPECT_EQ(s.block, 1);
    // Saving the same password again gives another stored text (the cipher starts from a random one
    // of 256 bytes, so one save in 256 repeats the text: a few saves must give another).
    bool changed = false;
    for (int i = 0; i < 8 && !changed; ++i) {
        ASSERT_TRUE(SaveCardSettings(true, CardM1, 3, QStringLiteral("a1b2c3d4e5f6")));
        changed = scalar("select IC_MM from Sys_Setup").toString() != inTable;
        EXPECT_EQ(ReadCardSettings().password, "a1b2c3d4e5f6");
    }
    EXPECT_TRUE(changed);
}

TEST_F(CardSettingsTest, EmptyPasswordIsEmptyInBothPlaces)
{
    // A real password is saved first, so the empty values checked below prove that it was erased
    // and not merely never written.
    ASSERT_TRUE(SaveCardSettings(true, Card4442, 0, QStringLiteral("123456")));
    ASSERT_TRUE(SaveCardSettings(false, Card4442, 1, QStringLiteral("  ")));
    EXPECT_EQ(scalar("select IC_MM from Sys_Setup").toString(), "");
    EXPECT_EQ(scalar("select IC from Sys_Setup").toInt(), 0);
    EXPECT_EQ(ini("ICPWD"), "");
    EXPECT_EQ(ini("ICzt"), "0");
    const CardSettings s = ReadCardSettings();
    EXPECT_EQ(s.password, "");
    // Empty is a valid state, meaning no password of its own, and must not be reported as lost.
    EXPECT_FALSE(s.passwordLost);
    EXPECT_EQ(s.port, 1);
}

TEST_F(CardSettingsTest, AChangedFileValueIsNotUsedAsAPassword)
{
    ASSERT_TRUE(SaveCardSettings(true, Card4442, 0, QStringLiteral("123456")));
    IniFile file(AppHome::FilePath(QStringLiteral("Sys_Setup.ini")));
    QString stored = ini("ICPWD");
    // Swaps in 'A', or 'B' where an 'A' already stands, so the stored text is certain to differ
    // while its length stays the same.
    stored[stored.size() - 3] = stored[stored.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    ASSERT_TRUE(file.WriteString(QStringLiteral("IC"), QStringLiteral("ICPWD"), stored));
    const CardSettings s = ReadCardSettings();
    // The flag matters because the password alone comes back empty, which the contact sequence
    // would take as the factory code. With the flag set it presents nothing, as
    // "contact_stored_password_lost" checks.
    EXPECT_TRUE(s.passwordLost);
    EXPECT_EQ(s.password, "");
    // A password typed into the file by hand (the table's form) is accepted.
    ASSERT_TRUE(file.WriteString(QStringLiteral("IC"), QStringLiteral("ICPWD"), EncryptStr(QStringLiteral("654321"))));
    EXPECT_EQ(ReadCardSettings().password, "654321");
}

TEST(CardSettingsCipher, RoundTripUnderTheInstallationKey)
{
    for (const char* text : {"FFFFFF", "a1b2c3d4e5f6", "卡密码"}) {
        const QString stored = EncipherCardPassword(QString::fromUtf8(text));
        // Starts as false here and as true before the failing call below, so each check passes
        // only if the function really sets the flag.
        bool ok = false;
        EXPECT_EQ(DecipherCardPassword(stored, &ok), QString::fromUtf8(text));
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(EncipherCardPassword(QString()), QString());
    bool ok = true;
    EXPECT_EQ(DecipherCardPassword(QStringLiteral("XYZ"), &ok), QString());
    EXPECT_FALSE(ok);
    // Under another installation key the stored text is another.
    const QString stored = EncipherCardPassword(QStringLiteral("123456"));
    // The key is set for the whole process, so it would carry over into later tests. The check
    // after it is an EXPECT, which does not end the test, and so the line that sets the key again
    // is still reached.
    SetCipherDefaultKey(QStringLiteral("k9x2m1"));
    EXPECT_NE(DecipherCardPassword(stored), QStringLiteral("123456"));
    SetCipherDefaultKey(QString());
}

} // namespace
