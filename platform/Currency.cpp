/*
 * Fixed-point money arithmetic on a 64-bit count of ten-thousandths. Text, doubles and most
 * variants come in through Parse, which alone reports bad input; the other conversions turn it
 * into zero. Multiplying, dividing and rounding go through one 128-bit division that rounds halves
 * away from zero.
 */
#include "platform/Currency.h"

#include <cmath>
#include <limits>

namespace {

// Divides with rounding half away from zero.
int64_t divRound(__int128 num, __int128 den)
{
    // With a positive divisor the sign of num gives the rounding direction: 5 / −2 becomes −5 / 2,
    // truncates to −2 with remainder 1, and rounds to −3.
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0) ? -1 : 1;
    return int64_t(q);
}

constexpr int64_t pow10(int n)
{
    int64_t v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

} // namespace

Currency Currency::FromDouble(double value)
{
    // Infinity and NaN become zero, as does a value too large for Parse.
    if (!std::isfinite(value)) return Currency();
    // Work through the shortest decimal text of the double so that 0.1 stays 0.1000.
    auto parsed = Parse(QString::number(value, 'f', 6));
    return parsed ? *parsed : Currency();
}

std::optional<Currency> Currency::Parse(const QString& input)
{
    QString text = input.trimmed();
    // Commas are dropped wherever they stand, so "1,234.5" reads as 12345000 units.
    text.remove(QLatin1Char(','));
    if (text.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    __int128 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        whole = whole * 10 + (text[i].unicode() - '0');
        // Checked at each digit so that a very long number cannot overflow the 128-bit value
        // either.
        if (whole > std::numeric_limits<int64_t>::max()) return std::nullopt;
        ++wholeDigits;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i) {
            int d = text[i].unicode() - '0';
            // Four decimals are kept and the fifth alone decides the rounding; later ones are read
            // but ignored.
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = d >= 5;
                ++fracDigits;
            }
        }
        // Accepts "5." and ".5" but not a lone point.
        if (wholeDigits == 0 && fracDigits == 0) return std::nullopt;
    } else if (wholeDigits == 0) {
        return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    // Rounding precedes the sign, so "-1.23455" gives −12346 units. The carry may reach the whole
    // part: "0.99995" becomes 1.0000.
    __int128 units = whole * kScale + frac + (roundUp ? 1 : 0);
    if (negative) units = -units;
    if (units > std::numeric_limits<int64_t>::max() || units < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return FromUnits(int64_t(units));
}

Currency Currency::FromString(const QString& text)
{
    auto c = Parse(text);
    return c ? *c : Currency();
}

Currency Currency::FromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return Currency();
    // The exact type is compared because canConvert alone also accepts types that merely can be
    // converted.
    if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return FromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return FromDouble(value.toDouble());
    case QMetaType::Bool:
        return FromInt(value.toBool() ? 1 : 0);
    default:
        return FromString(value.toString());
    }
}

Currency Currency::Rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    // For two decimals the step is 100 units: 12350 becomes 124 steps, thus 12400.
    const int64_t step = pow10(4 - decimals);
    return FromUnits(divRound(m_units, step) * step);
}

QString Currency::ToString(int decimals) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    const int64_t units = Rounded(decimals).m_units;
    // The sign is taken after rounding, so −0.004 with two decimals prints "0.00" without a minus.
    const bool negative = units < 0;
    // Magnitude in unsigned arithmetic so that the minimum value formats too.
    const uint64_t mag = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    const uint64_t whole = mag / kScale;
    uint64_t frac = mag % kScale;
    QString out;
    if (negative) out += QLatin1Char('-');
    out += QString::number(whole);
    if (decimals > 0) {
        frac /= uint64_t(pow10(4 - decimals));
        out += QLatin1Char('.');
        // Padding restores leading zeros: 1.05 leaves a fraction of 5, printed as "05".
        out += QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    }
    return out;
}

Currency Currency::operator*(Currency o) const
{
    // Both factors carry the scale, so it is divided out once: 15000 × 22500 / 10000 = 33750, that
    // is 3.375.
    return FromUnits(divRound(__int128(m_units) * o.m_units, kScale));
}

Currency Currency::operator*(double factor) const
{
    // Multiply through the factor's decimal text (up to 8 decimals) so that 0.1 * 3 stays exact.
    const Currency f = FromDouble(factor);
    const double back = f.ToDouble();
    // A factor that four decimals hold, such as 0.8, is multiplied exactly; one like 1/3 takes the
    // floating-point way below.
    if (std::fabs(back - factor) < 1e-12) return *this * f;
    return FromUnits(int64_t(std::llround(double(m_units) * factor)));
}

Currency Currency::operator/(Currency o) const
{
    // Dividing by zero yields zero instead of an error.
    if (o.m_units == 0) return Currency();
    // Scaling first keeps four decimals: 10 / 3 gives 33333 units.
    return FromUnits(divRound(__int128(m_units) * kScale, o.m_units));
}

Currency Currency::operator/(double divisor) const
{
    if (divisor == 0.0 || !std::isfinite(divisor)) return Currency();
    const Currency d = FromDouble(divisor);
    // A divisor like 1e-13 reads as zero yet lies within the tolerance; the IsZero test sends it
    // to the floating-point division.
    if (!d.IsZero() && std::fabs(d.ToDouble() - divisor) < 1e-12) return *this / d;
    return FromUnits(int64_t(std::llround(double(m_units) / divisor)));
}
