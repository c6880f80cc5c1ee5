#include "platform/CodeText.h"

namespace CodeText {

namespace {

bool refused(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:      // C0, DEL, C1: tabs, line breaks, escapes
    case QChar::Other_Format:       // zero-width and direction marks, the emoji joiner
    case QChar::Other_Surrogate:    // half of a character
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: break;
    }
    // Emoji and pictographs: their blocks, the variation selectors and the keycap that make a
    // character an emoji, and the replacement character of undecodable input.
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3 || c == 0xFFFD ||
           c >= 0xE0000;
}

} // namespace

bool Acceptable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        char32_t c = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(ch, text.at(++i));
        if (refused(c)) return false;
    }
    return true;
}

QString Refusal(const QString& text, const QString& label)
{
    if (Acceptable(text)) return QString();
    return label + QStringLiteral("中不能有制表符、换行等控制字符或表情符号，请重新输入！");
}

} // namespace CodeText
