#pragma once
// The figure an operator typed in an edit of a window or dialog, read through the one reading of
// typed numbers (platform/TypedNumber.h) with the range its meaning allows. A text that cannot be
// read, or a figure out of that range, is refused on its field: "请输入有效的数值！" under
// "系统信息", the focus back on the edit and its text selected; the caller then stores nothing.
//
// The edits read this way take every key (no key filter), so that what was typed stays in sight
// to be refused, instead of vanishing key by key and leaving an empty box that would read as 0.

#include "platform/TypedNumber.h"

#include <QLocale>
#include <optional>

class QAbstractSpinBox;
class QObject;
class QLineEdit;

namespace TypedField {

struct Rule {
    bool notBelowZero = true; // a negative has no meaning for most figures (prices, hours, amounts)
    bool emptyIsZero = false; // an empty box is 0 (an optional figure)
    bool whole = false;       // whole numbers only (points, places, a column)
    bool cents = false;       // at most two decimals (an amount kept in yuan and fen)
};

// The figure in `edit`, or nothing after refusing it on the edit.
std::optional<Currency> Read(QLineEdit* edit, const Rule& rule = {});

// The same reading without a word (for figures shown while typing, e.g. a total).
std::optional<Currency> Peek(const QLineEdit* edit, const Rule& rule = {});

// Once the operator leaves the edit (focus out, Enter), a figure it reads shows `decimals` decimals
// ("0.9" becomes "0.90"), as the lists show the figure. A text that is no figure, or a figure with
// more decimals than shown, stays as typed: its refusal is the save's, never a silent rounding.
void ShowDecimalsWhenLeft(QLineEdit* edit, int decimals);

// The locale of a number key filter (QIntValidator, QDoubleValidator): plain digits, a group
// separator refused as a key ("1,5" would otherwise be made 15 when the edit is left).
QLocale PlainNumbers();

// A number box refuses the key of a group separator ("," "，"): Qt's own reading would take
// "1,5" as 15 once its box holds thousands.
void RefuseGroupingKeys(QAbstractSpinBox* box);

// From now on, in every window of the program: the number boxes (spin boxes) and the edits with
// a number key filter (QIntValidator, QDoubleValidator) refuse the key of a group separator ("1,000"
// would be shown while 1000 is read, or 0, or "1,5" shown while 15 is read); each box shows the
// figure it is read as. The rule lasts as long as `owner` (the main window installs it).
void RefuseGroupingKeysEverywhere(QObject* owner);

} // namespace TypedField
