#include "platform/TypedNumber.h"

namespace TypedNumber {

QString InvalidMessage()
{
    return QStringLiteral("请输入有效的数值！");
}

std::optional<Currency> Read(const QString& input, const Rule& rule)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) return rule.emptyIsZero ? std::optional<Currency>(Currency()) : std::nullopt;
    // Sign, digits with at most one point, at least one digit; nothing else. The length is checked
    // before any arithmetic so that a pasted text of millions of digits costs nothing.
    qsizetype i = (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    int whole = 0, decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c.unicode() >= '0' && c.unicode() <= '9') {
            if (point)
                ++decimals;
            else if (whole > 0 || c != QLatin1Char('0'))
                ++whole; // leading zeros do not count
        } else {
            return std::nullopt;
        }
        if (whole > 12 || (rule.exact && decimals > 4) || decimals > 64) return std::nullopt;
    }
    const qsizetype digits = text.size() - (point ? 1 : 0) - ((text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0);
    if (digits <= 0) return std::nullopt;
    const std::optional<Currency> value = Currency::Parse(text);
    if (!value) return std::nullopt;
    if (*value > kLargest || *value < -kLargest) return std::nullopt;
    if (rule.lowest && *value < *rule.lowest) return std::nullopt;
    return value;
}

bool ProductFits(Currency a, Currency b)
{
    const __int128 p = __int128(a.Units()) * b.Units() / Currency::kScale;
    const __int128 largest = kLargest.Units();
    return p <= largest && p >= -largest;
}

} // namespace TypedNumber
