/*
 * Checks how medicine names become short codes for typing, from Unicode text through MakeShortCode
 * and from GBK bytes through MakeShortCodeGbk. Tables of input and expected code cover initials,
 * punctuation, Greek letters, numbered signs, the flags and the length limit. Two wider tests
 * follow: one scans the two-byte GBK codes with iconv as the independent reference, and one checks
 * the form and order of the syllable table.
 */
#include "core/util/PinyinTables.h"
#include "core/util/ShortCode.h"

#include <QSet>

#include <cstring>
#include <gtest/gtest.h>
#include <iconv.h>

namespace {

QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

struct CodeCase {
    const char* text;
    const char* code;
};

void expectCodes(const CodeCase* begin, const CodeCase* end, int flags = 0, int maxLength = 50)
{
    for (const CodeCase* c = begin; c != end; ++c)
        EXPECT_EQ(MakeShortCode(Utf8(c->text), flags, maxLength), Utf8(c->code)) << c->text;
}

TEST(ShortCode, NamesGiveInitials)
{
    const CodeCase cases[] = {
        {"阿莫西林胶囊", "AMXLJN"},
        {"维生素C片", "WSSCP"},
        {"中国药行", "ZGYH"},
        {"长乐", "CL"},
        {"板蓝根颗粒", "BLGKL"},
        {"复方甘草片", "FFGCP"},
        {"", ""},
    };
    expectCodes(std::begin(cases), std::end(cases));
}

// The codes a shop assistant types for common medicines and herbs: where a character has several
// readings, the one it has in medicine names.
TEST(ShortCode, DrugAndHerbNames)
{
    // One reading per character serves in all these names: 重 gives C in both 重楼 (CL) and 重组人胰岛素
    // (CZRYDS), and 参 gives S throughout. A changed reading therefore changes the code of each
    // name that holds the character.
    const CodeCase cases[] = {
        {"阿莫西林胶囊", "AMXLJN"},   {"维生素C片", "WSSCP"},       {"止咳糖浆", "ZKTJ"},
        {"复方甘草口服溶液", "FFGCKFRY"}, {"川贝枇杷露", "CBPPL"},   {"人参", "RS"},
        {"丹参滴丸", "DSDW"},         {"党参", "DS"},               {"西洋参含片", "XYSHP"},
        {"参苓白术散", "SLBZS"},      {"苍术", "CZ"},               {"六味地黄丸", "LWDHW"},
        {"熟地黄", "SDH"},            {"地塞米松片", "DSMSP"},      {"氢化可的松乳膏", "QHKDSRG"},
        {"长春西汀注射液", "CCXTZSY"}, {"重楼", "CL"},              {"重组人胰岛素", "CZRYDS"},
        {"藏红花", "ZHH"},            {"调经丸", "TJW"},            {"蛤蚧定喘丸", "GJDCW"},
        {"厚朴", "HP"},               {"薄荷", "BH"},               {"没药", "MY"},
        {"桑螵蛸", "SPX"},            {"荜澄茄", "BCQ"},            {"左炔诺孕酮片", "ZQNYTP"},
        {"膀胱炎", "PGY"},            {"弹力绷带", "TLBD"},         {"桔梗", "JG"},
        {"茯苓", "FL"},               {"白芍", "BS"},               {"大黄", "DH"},
        {"血塞通软胶囊", "XSTRJN"},   {"石斛", "SH"},               {"降压片", "JYP"},
        {"板蓝根颗粒", "BLGKL"},      {"双黄连口服液", "SHLKFY"},   {"连花清瘟胶囊", "LHQWJN"},
        {"藿香正气水", "HXZQS"},      {"布洛芬缓释胶囊", "BLFHSJN"}, {"银翘解毒片", "YQJDP"},
        {"补中益气丸", "BZYQW"},      {"乌鸡白凤丸", "WJBFW"},      {"999感冒灵颗粒", "999GMLKL"},
        {"长參", "CS"}, // a traditional form reads like its simplified character
    };
    expectCodes(std::begin(cases), std::end(cases));
}

TEST(ShortCode, AsciiAndFullWidthCharacters)
{
    const CodeCase cases[] = {
        {"ＡＢ12", "AB12"},   // full-width letters, ASCII digits
        {"ＡＢ１２", "AB12"}, // full-width digits too
        {"ａｂｃ", "abc"},    // full-width small letters stay small
        {"abc", "ABC"},       // ASCII letters are upper-cased
        {"vitamin B6", "VITAMINB6"},
        {"Ｘ光片", "XGP"},
    };
    expectCodes(std::begin(cases), std::end(cases));
}

TEST(ShortCode, PunctuationIsDropped)
{
    // The decimal point and the percent sign go as well, so 0.9% leaves 09, and names that differ
    // only in such signs get the same code. The last case shows that characters outside GBK do not
    // stop the conversion of those after them.
    const CodeCase cases[] = {
        {"板蓝根颗粒（无糖型）", "BLGKLWTX"},
        {"复方甘草片, 100片/瓶", "FFGCP100PP"},
        {"感冒灵-999【OTC】", "GML999OTC"},
        {"维生素E、C。“软”胶囊！", "WSSECRJN"},
        {"0.9%氯化钠 500ml", "09LHN500ML"},
        {"＋－＊／＝", ""},
        {"€😀中", "Z"}, // characters GBK cannot hold give nothing
    };
    expectCodes(std::begin(cases), std::end(cases));
}

TEST(ShortCode, CutToTheMaximumLength)
{
    QString longName;
    for (int i = 0; i < 12; ++i)
        longName += Utf8("阿莫西林胶囊"); // 72 characters
    const QString code = MakeShortCode(longName);
    EXPECT_EQ(code.size(), 50);
    EXPECT_EQ(code, QString(QStringLiteral("AMXLJN").repeated(12)).left(50));
    EXPECT_EQ(MakeShortCode(longName, 0, 5), QStringLiteral("AMXLJ"));
    // The limit counts letters of the code, not characters of the name, and may cut inside a
    // syllable: ZHONGGUO has 8 letters and loses its O at 7. A limit of 0 gives an empty code; it
    // does not mean unlimited.
    EXPECT_EQ(MakeShortCode(Utf8("中国"), ShortCodeWholeSyllables, 7), QStringLiteral("ZHONGGU"));
    EXPECT_EQ(MakeShortCode(Utf8("中国"), 0, 0), QString());
}

TEST(ShortCode, GreekLettersAreTransliterated)
{
    // Θ, Φ, Χ and Ψ give two letters each (TH, PH, KH, PS) and the others one, so 24 letters make
    // 28. Η shares E with Ε, and Ω shares O with Ο. Small letters give the same capitals, unlike
    // full-width Latin ones, which stay small.
    const CodeCase cases[] = {
        {"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "ABGDEZETHIKLMNXOPRSTUPHKHPSO"},
        {"αβγδεζηθικλμνξοπρστυφχψω", "ABGDEZETHIKLMNXOPRSTUPHKHPSO"},
        {"γ-干扰素", "GGRS"},
        {"β胡萝卜素", "BHLBS"},
    };
    expectCodes(std::begin(cases), std::end(cases));
    // Whole syllables change nothing for Greek letters.
    EXPECT_EQ(MakeShortCode(Utf8("θψ"), ShortCodeWholeSyllables), QStringLiteral("THPS"));
}

TEST(ShortCode, NumberedSignsOfRowA2)
{
    const CodeCase cases[] = {
        {"ⅰⅱⅹ", "1210"},    {"⒈⒉⒛", "1220"}, {"⑴⑽⒇", "11020"},    {"①②⑩", "1210"},
        {"㈠㈤㈩", "1510"}, {"ⅠⅣⅫ", "1412"}, {"复方①号", "FF1H"},
    };
    expectCodes(std::begin(cases), std::end(cases));

    // The row's other trail bytes give nothing; below 0xA1 a "?" when asked for.
    struct ByteCase {
        const char* gbk;
        const char* code;
        int flags;
    };
    // The pairs probe the edges of the runs of signs: 0xC4 ends one run with 20 and 0xC5 starts
    // the next with 1, while 0xAB, 0xB0, 0xE3 and 0xFD belong to no run. In the last entry 0xE2
    // gives 10 and 0xD9 gives 1, hence 101.
    const ByteCase bytes[] = {
        {"\xA2\xAB", "", 0},  {"\xA2\xB0", "", 0},   {"\xA2\xE3", "", 0},
        {"\xA2\xFD", "", 0},  {"\xA2\xAB", "", 2},   {"\xA2\x40", "", 0},
        {"\xA2\x40", "?", 2}, {"\xA2\xA1", "1", 2},  {"\xA2\xC4", "20", 0},
        {"\xA2\xC5", "1", 0}, {"\xA2\xD8", "20", 0}, {"\xA2\xFC", "12", 0},
        {"\xA2\xE5", "1", 0}, {"\xA2\xEE", "10", 0}, {"\xA2\xE2\xA2\xD9", "101", 0},
    };
    for (const auto& b : bytes)
        EXPECT_EQ(MakeShortCodeGbk(QByteArray(b.gbk), b.flags), Utf8(b.code))
            << QByteArray(b.gbk).toHex().toStdString() << " flags " << b.flags;
}

TEST(ShortCode, ReadingsOfCommonCharacters)
{
    struct Reading {
        const char* ch;
        const char* gbk;
        const char* syllable;
    };
    // 〇 has GBK bytes but no syllable, so its initial, left(1) of an empty string, is empty as
    // well. The vowel ü is written V: 女 is NV and 绿 is LV.
    const Reading readings[] = {
        {"中", "\xD6\xD0", "ZHONG"}, {"国", "\xB9\xFA", "GUO"}, {"药", "\xD2\xA9", "YAO"}, {"行", "\xD0\xD0", "HANG"},
        {"长", "\xB3\xA4", "CHANG"}, {"乐", "\xC0\xD6", "LE"},  {"啊", "\xB0\xA1", "A"},   {"〇", "\xA9\x96", ""},
        {"咳", "\xBF\xC8", "KE"},    {"参", "\xB2\xCE", "SHEN"}, {"女", "\xC5\xAE", "NV"},  {"绿", "\xC2\xCC", "LV"},
    };
    for (const auto& r : readings) {
        EXPECT_EQ(ShortCodeGbkBytes(Utf8(r.ch)), QByteArray(r.gbk)) << r.ch;
        EXPECT_EQ(MakeShortCode(Utf8(r.ch), ShortCodeWholeSyllables), Utf8(r.syllable)) << r.ch;
        EXPECT_EQ(MakeShortCode(Utf8(r.ch)), Utf8(r.syllable).left(1)) << r.ch;
    }
    EXPECT_EQ(QString::fromLatin1(kPinyinSyllables[1]), QStringLiteral("a"));
    EXPECT_EQ(MakeShortCode(Utf8("阿莫西林"), ShortCodeWholeSyllables), QStringLiteral("AMOXILIN"));
}

TEST(ShortCode, Flags)
{
    // 2: "?" for a character without a syllable.
    EXPECT_EQ(MakeShortCode(Utf8("〇号"), ShortCodeMarkUnknown), QStringLiteral("?H"));
    EXPECT_EQ(MakeShortCode(Utf8("中、国"), ShortCodeMarkUnknown), QStringLiteral("Z?G"));
    // The emoji takes two UTF-16 units but yields a single mark, so marking goes by character and
    // not by QChar.
    EXPECT_EQ(MakeShortCode(Utf8("😀"), ShortCodeMarkUnknown), QStringLiteral("?"));
    EXPECT_EQ(MakeShortCode(Utf8("a-b"), ShortCodeMarkUnknown),
              QStringLiteral("AB")); // ASCII is no character without syllable
    // 4: every ASCII character stays.
    EXPECT_EQ(MakeShortCode(Utf8("a-b 1/2"), ShortCodeKeepSingleByte), QStringLiteral("A-B 1/2"));
    EXPECT_EQ(MakeShortCode(Utf8("Ａ＋１"), ShortCodeKeepSingleByte), QStringLiteral("A+1"));
    // 1 and 2 together.
    EXPECT_EQ(MakeShortCode(Utf8("中〇国"), ShortCodeWholeSyllables | ShortCodeMarkUnknown), QStringLiteral("ZHONG?GUO"));
}

TEST(ShortCode, BrokenGbkBytes)
{
    // A lead byte at the end, or followed by a byte below 0x40, is a single-byte character.
    EXPECT_EQ(MakeShortCodeGbk(QByteArray("AB\xD6")), QStringLiteral("AB"));
    // The first 0xD6 is followed by 0x31, which is below 0x40, so it gives nothing by itself, the
    // 1 stays, and 0xD6 0xD0 gives Z. The literal is split because a hex escape takes in all hex
    // digits that follow it, and the 1 would become part of the escape.
    EXPECT_EQ(MakeShortCodeGbk(QByteArray("\xD6"
                                          "1\xD6\xD0")),
              QStringLiteral("1Z"));
    EXPECT_EQ(MakeShortCodeGbk(QByteArray("\xFF\xFF"
                                          "a")),
              QStringLiteral("A"));
    // One mark for two bytes shows that 0xFF 0xFF is read as one two-byte character.
    EXPECT_EQ(MakeShortCodeGbk(QByteArray("\xFF\xFF"), ShortCodeMarkUnknown), QStringLiteral("?"));
}

// GBK ideographs that no source gives a Mandarin reading (Japanese-made and IBM compatibility ideographs).
const QSet<QString> kUnreadIdeographs = {
    QStringLiteral("桛"), QStringLiteral("烪"), QStringLiteral("﨎"), QStringLiteral("﨏"), QStringLiteral("﨓"),
    QStringLiteral("﨔"), QStringLiteral("﨟"), QStringLiteral("﨡"), QStringLiteral("﨣"), QStringLiteral("﨤"),
    QStringLiteral("﨧"), QStringLiteral("﨨"), QStringLiteral("﨩"),
};

QString gbkToUnicode(iconv_t cd, unsigned char lead, unsigned char trail)
{
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[16];
    char* ip = in;
    char* op = out;
    size_t il = 2, ol = sizeof out;
    // Resets the converter, so that a failed pair leaves no state behind for the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // An invalid or incomplete pair gives an empty string, which isIdeograph then refuses.
    // Otherwise ol holds the free bytes left in out, so sizeof out - ol is the length written.
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return {};
    return QString::fromUtf8(out, static_cast<qsizetype>(sizeof out - ol));
}

bool isIdeograph(const QString& s)
{
    if (s.size() != 1) return false;
    const char16_t c = s[0].unicode();
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Every Chinese character of GBK has one reading, and text and bytes agree.
TEST(ShortCode, EveryGbkIdeographHasAReading)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int ideographs = 0;
    QStringList missing;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        // The two loops try 126 * 191 = 24066 pairs, including some that GBK leaves undefined,
        // such as 0x81 0x7F. That one converts to an empty string and must give no code.
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QString ch = gbkToUnicode(cd, lead, trail);
            QByteArray bytes;
            bytes.append(static_cast<char>(lead)).append(static_cast<char>(trail));
            const QString code = MakeShortCodeGbk(bytes, ShortCodeWholeSyllables);
            if (!isIdeograph(ch)) {
                // Outside the ideographs only the rows 0xA2, 0xA3 and 0xA6 give letters or digits.
                if (lead != 0xA2 && lead != 0xA3 && lead != 0xA6) {
                    EXPECT_EQ(code, QString()) << QByteArray(bytes).toHex().toStdString();
                }
                continue;
            }
            ++ideographs;
            EXPECT_EQ(ShortCodeGbkBytes(ch), bytes) << ch.toStdString();
            // The list works both ways: a character on it must stay without a code, so giving it a
            // reading means removing it from the list.
            if (kUnreadIdeographs.contains(ch)) {
                EXPECT_EQ(code, QString()) << ch.toStdString();
                continue;
            }
            // Collected rather than reported one by one, so a single failure names all characters
            // whose code is not 1 to 6 letters without small ones.
            if (code.isEmpty() || code.size() > 6 || code != code.toUpper()) missing << ch;
        }
    }
    iconv_close(cd);
    // Without this bound a converter that refuses each pair would leave missing empty, and the
    // test would pass without checking a single ideograph.
    EXPECT_GT(ideographs, 20900);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QString()).toStdString();
}

TEST(ShortCode, SyllableTableIsSortedLowerCase)
{
    ASSERT_GT(kPinyinSyllableCount, 390);
    // Entries 1 to kPinyinSyllableCount are read, both included, so the array needs one element
    // more than the count.
    for (int i = 1; i <= kPinyinSyllableCount; ++i) {
        const char* s = kPinyinSyllables[i];
        const size_t len = std::strlen(s);
        EXPECT_TRUE(len >= 1 && len <= 6) << s;
        for (const char* p = s; *p; ++p) {
            EXPECT_TRUE(*p >= 'a' && *p <= 'z') << s;
        }
        if (i > 1) {
            // The strict comparison rules out duplicates as well as wrong order.
            EXPECT_LT(std::strcmp(kPinyinSyllables[i - 1], s), 0) << s;
        }
    }
}

} // namespace
