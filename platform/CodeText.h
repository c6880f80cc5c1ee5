#pragma once
// One rule for the codes and card numbers an operator types, pastes or imports (member numbers,
// goods codes and barcodes, the codes of employees, branches, customers and suppliers): they are
// keys that other tables, the counter program and printed labels carry, so they hold no control
// characters (tabs, line breaks, the other C0 and C1 controls, invisible format characters,
// line and paragraph separators) and no emoji or pictographs. A pasted "M1⇥张三↵M2⇥李四" is refused
// instead of being stored as one number.

#include <QString>

namespace CodeText {

// True when the text holds nothing of the above (an empty text is acceptable here; whether a code
// may be empty is its field's own rule).
bool Acceptable(const QString& text);

// The refusal of `text` as the field `label` ("会员编号"), or empty when it is acceptable:
// "<label>中不能有制表符、换行等控制字符或表情符号，请重新输入！".
QString Refusal(const QString& text, const QString& label);

} // namespace CodeText
