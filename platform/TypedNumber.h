#pragma once
// One reading of the numbers an operator types: the edits of the dialogs (prices, quantities,
// discount rates, amounts) and the number cells of the grids read typed text through here, so that
// a text refused in one place is refused everywhere, with the same message.
//
// Accepted: plain decimal notation ("12", "-0.5", "+7.25", ".5", "3."), no grouping, no exponent,
// a magnitude of at most kLargest. Anything else is refused: letters, "1,000", "1e5", and numbers
// that no field of the program can hold (15 or 20 digits), which must never be taken as 0.

#include "platform/Currency.h"

#include <QString>
#include <optional>

namespace TypedNumber {

// The message that refuses a typed text which is not a number the field takes.
QString InvalidMessage(); // "请输入有效的数值！"

// The largest magnitude a typed number may have: twelve whole digits. A price or a quantity of that
// size multiplied by the other still fits the fixed-point money type (and the database's
// numeric(19,4)) once the line amount is checked with ProductFits.
inline constexpr Currency kLargest = Currency::FromUnits(9'999'999'999'999'999LL);

struct Rule {
    // More than four decimals: refused (the value could not be kept exactly) instead of rounded
    // half away from zero to four.
    bool exact = false;
    // An empty text (blanks only) reads as 0 instead of being refused.
    bool emptyIsZero = false;
    // The lowest value taken (e.g. 0 for an amount received); none = -kLargest.
    std::optional<Currency> lowest;
};

// The typed text as a number, or nothing when the rule refuses it.
std::optional<Currency> Read(const QString& text, const Rule& rule = {});

// True when a × b (rounded to four decimals) stays within kLargest.
bool ProductFits(Currency a, Currency b);

} // namespace TypedNumber
