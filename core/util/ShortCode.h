#pragma once

#include <QByteArray>
#include <QString>

// The short code (简码) of a name: the pinyin initials of its Chinese characters, with ASCII letters and
// digits kept, for quick search. Goods, customers, suppliers, employees and members store it.
//
// The rules work on the name's GBK bytes: full-width letters and digits (GBK row 0xA3) become ASCII,
// numbered signs (row 0xA2, e.g. ①, ⑴, Ⅻ) become their numbers, Greek letters (row 0xA6) their
// transliteration; everything else without a syllable is dropped.

enum ShortCodeFlags {
    ShortCodeWholeSyllables = 1, // whole syllables (upper-case) instead of initials
    ShortCodeMarkUnknown = 2,    // "?" for a character without a syllable
    ShortCodeKeepSingleByte = 4, // keep every ASCII character, not only letters and digits
};

// Every caller in the program uses flags 0 and maximum length 50.
QString MakeShortCode(const QString& text, int flags = 0, int maxLength = 50);

// The same on GBK bytes. A character that GBK cannot hold reaches it as a code without a syllable.
QString MakeShortCodeGbk(const QByteArray& gbk, int flags = 0, int maxLength = 50);

// The text in GBK (glibc iconv); a character that GBK cannot hold becomes the two bytes A1 A1
// (ideographic space), which has no syllable.
QByteArray ShortCodeGbkBytes(const QString& text);
