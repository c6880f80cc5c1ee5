#pragma once
// Boxes wide enough for what they hold: an edit never narrower than its text, or than the widest
// value it is to hold, as the edit measures itself; a drop-down list wide enough for a text.

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// Samples of the widest values a shop's boxes hold.
namespace BoxSample {
// An amount of ten digits before the point, with its sign.
inline QString Amount() { return QStringLiteral("-9999999999.99"); }
// A name of fifteen characters (goods, partner, warehouse, shop, staff).
inline QString Name() { return QString(15, QChar(0x4E2D)); }
} // namespace BoxSample

// The edit is never narrower than `sample` needs, nor than its own text as it changes up to half the
// screen's width (EditWidthCap): a longer text scrolls in the edit, and its window stays on the screen.
void KeepTextWhole(QLineEdit* edit, const QString& sample = QString());
// The widest an edit grows for its text: half the width of its screen.
int EditWidthCap(const QWidget* edit);
// The width an edit needs to show `text` whole.
int EditWidthFor(const QLineEdit* edit, const QString& text);
// The drop-down list is never narrower than `sample` needs in its box, up to half the width of the
// screen.
void KeepChoiceWhole(QComboBox* box, const QString& sample);
// The drop-down list is never narrower than its longest entry as it holds them now (warehouse and
// staff names), up to half the width of the screen.
void KeepChoicesWhole(QComboBox* box);
