/*
 * Builds a search code from a name in two stages: the text is converted to GBK through iconv, then
 * the bytes are walked one character at a time and each is mapped by its lead byte. Signs,
 * full-width characters and Greek letters have their own rows; other double bytes are looked up in
 * the pinyin tables. The conversion replaces what GBK cannot hold instead of stopping, so the
 * second stage still receives the rest of the name. The converter object is kept per thread and
 * reset before each use.
 */
#include "core/util/ShortCode.h"

#include "core/util/PinyinTables.h"

#include <cerrno>
#include <iconv.h>

namespace {

// GBK row 0xA2: numbered signs. Trail byte ranges and the number of their first sign.
struct NumberedRange {
    int first;
    int last;
};
// Both ends are inclusive and the ranges do not overlap. Each starts again at 1: ③ has trail 0xDB,
// and 0xDB - 0xD9 + 1 = 3.
constexpr NumberedRange kA2Ranges[] = {
    {0xA1, 0xAA}, // ⅰ .. ⅹ
    {0xB1, 0xC4}, // ⒈ .. ⒛
    {0xC5, 0xD8}, // ⑴ .. ⒇
    {0xD9, 0xE2}, // ① .. ⑩
    {0xE5, 0xEE}, // ㈠ .. ㈩
    {0xF1, 0xFC}, // Ⅰ .. Ⅻ
};

// GBK row 0xA6: Greek capitals 0xA1..0xB8 and small letters 0xC1..0xD8, in alphabet order.
constexpr const char* kGreek[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                    "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

QByteArray rowA2(unsigned char trail)
{
    for (const auto& r : kA2Ranges)
        if (trail >= r.first && trail <= r.last) return QByteArray::number(trail - r.first + 1);
    return {};
}

// Capitals and small letters share one table by their place in the alphabet: 0xA8 - 0xA1 and 0xC8
// - 0xC1 are both 7, "TH". One character can thus add two letters to the code.
QByteArray rowA6(unsigned char trail)
{
    if (trail >= 0xA1 && trail <= 0xB8) return kGreek[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8) return kGreek[trail - 0xC1];
    return {};
}

// Looks up the row and column of a two-byte code in a flat table, row after row. 0 means no
// syllable; codes outside the table and numbers above the syllable count also give 0, so a
// non-zero result can index kPinyinSyllables.
int syllableNumber(unsigned char lead, unsigned char trail)
{
    const int row = lead - kGbkPinyinLeadFirst;
    const int col = trail - kGbkPinyinTrailFirst;
    if (row < 0 || row >= kGbkPinyinLeadCount || col < 0 || col >= kGbkPinyinTrailCount) return 0;
    const int n = kGbkPinyinIndex[row * kGbkPinyinTrailCount + col];
    return n <= kPinyinSyllableCount ? n : 0;
}

// Owns one iconv descriptor from construction to destruction. Copying is disabled because two
// owners would close the same descriptor twice.
class Utf8ToGbk {
public:
    Utf8ToGbk() : cd_(iconv_open("GBK", "UTF-8")) {}
    ~Utf8ToGbk()
    {
        if (valid()) iconv_close(cd_);
    }
    Utf8ToGbk(const Utf8ToGbk&) = delete;
    Utf8ToGbk& operator=(const Utf8ToGbk&) = delete;

    // iconv_open reports failure as the value -1, not as a null pointer.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    QByteArray convert(const QByteArray& utf8)
    {
        QByteArray out;
        if (!valid() || utf8.isEmpty()) return out;
        // Puts the descriptor back in its initial state, so nothing from an earlier text carries
        // over.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv wants a non-const input pointer, so it works on a copy.
        QByteArray in = utf8;
        char* inPtr = in.data();
        size_t inLeft = static_cast<size_t>(in.size());
        char buf[256];
        while (inLeft > 0) {
            char* outPtr = buf;
            size_t outLeft = sizeof buf;
            const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            // Bytes converted before a stop are kept, whether the stop was a full buffer or a bad
            // character.
            out.append(buf, static_cast<qsizetype>(sizeof buf - outLeft));
            if (r != static_cast<size_t>(-1)) continue;
            // The buffer is full: inPtr and inLeft already point past what was converted, so the
            // next round goes on from there with an empty buffer.
            if (errno == E2BIG) continue;
            // A character GBK cannot hold (or a broken sequence): skip it, leave a code without syllable.
            out.append("\xA1\xA1", 2);
            size_t skip = 1;
            // The lead byte tells the length of the UTF-8 sequence: one starting with 0xF0 is
            // skipped as 4 bytes and yields a single placeholder.
            const auto lead = static_cast<unsigned char>(*inPtr);
            if (lead >= 0xF0)
                skip = 4;
            else if (lead >= 0xE0)
                skip = 3;
            else if (lead >= 0xC0)
                skip = 2;
            // A sequence cut off at the end may be shorter than its lead byte says; without this
            // limit the unsigned inLeft would wrap around.
            skip = std::min(skip, inLeft);
            inPtr += skip;
            inLeft -= skip;
        }
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

QByteArray ShortCodeGbkBytes(const QString& text)
{
    // An iconv descriptor carries conversion state and must not be used by two threads at once, so
    // each thread opens its own, once.
    thread_local Utf8ToGbk converter;
    return converter.convert(text.toUtf8());
}

QString MakeShortCode(const QString& text, int flags, int maxLength)
{
    return MakeShortCodeGbk(ShortCodeGbkBytes(text), flags, maxLength);
}

QString MakeShortCodeGbk(const QByteArray& gbk, int flags, int maxLength)
{
    const bool whole = flags & ShortCodeWholeSyllables;
    const bool mark = flags & ShortCodeMarkUnknown;
    const bool keepAll = flags & ShortCodeKeepSingleByte;
    QByteArray code;
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        const auto next = i + 1 < n ? static_cast<unsigned char>(gbk[i + 1]) : 0;
        // Only one byte is consumed here, so after a stray lead byte the following byte is read
        // again as a character of its own.
        if (c < 0x81 || next < 0x40) {
            // A single-byte character (a lead byte at the end of the text counts as one).
            if (isAsciiAlnum(c))
                code.append(upper(c));
            else if (keepAll && c < 0x80)
                code.append(static_cast<char>(c));
            ++i;
            continue;
        }
        switch (c) {
        case 0xA2:
            if (next >= 0xA1)
                code.append(rowA2(next));
            else if (mark)
                code.append('?');
            break;
        case 0xA3: {
            // Full-width characters sit 0x80 above their ASCII form: trail 0xC1 gives 0x41, "A".
            const auto ascii = static_cast<unsigned char>(next - 0x80);
            if (next >= 0x80 && (isAsciiAlnum(ascii) || (keepAll && ascii < 0x80)))
                code.append(static_cast<char>(ascii));
            break;
        }
        case 0xA6:
            code.append(rowA6(next));
            break;
        default:
            if (const int s = syllableNumber(c, next)) {
                const char* syl = kPinyinSyllables[s];
                if (whole) {
                    for (const char* p = syl; *p; ++p)
                        code.append(upper(static_cast<unsigned char>(*p)));
                } else {
                    code.append(upper(static_cast<unsigned char>(syl[0])));
                }
            } else if (mark) {
                code.append('?');
            }
            break;
        }
        i += 2;
    }
    // A negative maximum means no limit. Each byte becomes one character below, so the limit
    // counts characters; with whole syllables the cut can fall inside one.
    if (maxLength >= 0 && code.size() > maxLength) code.truncate(maxLength);
    return QString::fromLatin1(code);
}
