#pragma once
// Fixed-point money: a signed 64-bit count of 1/10000 units, the same range and
// scale as the database's numeric(19,4). Values never pass through double on the
// way between the database and the program.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromUnits(int64_t units) { Currency c; c.m_units = units; return c; }
    static constexpr Currency FromInt(int64_t whole) { return FromUnits(whole * kScale); }
    // Rounded half away from zero to four decimals, as numeric(19,4) rounds.
    static Currency FromDouble(double value);
    // Exact parse of "123", "-0.5", "1,234.56", "+7.0001"; more than four decimals
    // round half away from zero. Empty or malformed text gives nullopt.
    static std::optional<Currency> Parse(const QString& text);
    // Like Parse, but malformed text gives zero.
    static Currency FromString(const QString& text);
    // From a database value: numeric arrives as text, integers as integers.
    static Currency FromVariant(const QVariant& value);

    constexpr int64_t Units() const { return m_units; }
    double ToDouble() const { return double(m_units) / kScale; }
    // Text with the given number of decimals (0..4), rounded half away from zero.
    QString ToString(int decimals = 4) const;
    // Text for SQL parameters: always four decimals, no grouping.
    QString ToSqlText() const { return ToString(4); }
    QVariant ToVariant() const { return ToSqlText(); }

    // Rounded to the given number of decimals (0..4), half away from zero.
    Currency Rounded(int decimals) const;

    constexpr Currency operator-() const { return FromUnits(-m_units); }
    constexpr Currency operator+(Currency o) const { return FromUnits(m_units + o.m_units); }
    constexpr Currency operator-(Currency o) const { return FromUnits(m_units - o.m_units); }
    Currency& operator+=(Currency o) { m_units += o.m_units; return *this; }
    Currency& operator-=(Currency o) { m_units -= o.m_units; return *this; }
    // Products and quotients are rounded half away from zero to four decimals.
    Currency operator*(Currency o) const;
    Currency operator*(double factor) const;
    Currency operator*(int64_t factor) const { return FromUnits(m_units * factor); }
    Currency operator/(Currency o) const;   // division by zero gives zero
    Currency operator/(double divisor) const;
    constexpr auto operator<=>(const Currency&) const = default;

    constexpr bool IsZero() const { return m_units == 0; }

private:
    int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Currency)
