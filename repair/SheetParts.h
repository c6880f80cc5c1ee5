#pragma once
// Small parts both repair sheets (the repair order and the quotation) are made of.

#include "platform/AppHome.h"
#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "repair/RepairEntry.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <optional>

namespace repair {

// The settings file the sheets keep their ticks in.
inline QString SettingsFile()
{
    return AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni));
}

// The amount an edit shows (0 for none or not a number): for figures shown while typing only; what
// is written is read with TypedFigure.
inline Currency Amount(const QLineEdit* e)
{
    return Currency::Parse(e->text().trimmed()).value_or(Currency());
}

// A right-aligned money edit starting at "0.00".
inline QLineEdit* MoneyEdit(QWidget* owner, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(QStringLiteral("0.00"), owner);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The figure typed in a box of the repair windows (hours, rates, fees, commissions, prices,
// quantities: none of them below 0) through the one reading of typed numbers. A text that is no such
// figure, one with decimals where `whole`, more than `decimals` of them or one above `highest`, is
// refused with "请输入有效的数值！", the box gets the focus back with its text selected, and nothing
// comes back (the caller writes nothing).
std::optional<Currency> TypedFigure(QLineEdit* box, bool whole = false, std::optional<Currency> highest = {},
                                    int decimals = 4);

// Hides `panel` once the focus leaves it for another control of its window; a message box or a
// picker opened from the panel leaves it shown.
void HideWhenLeft(QWidget* panel);

inline bool IsEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Closing a sheet: with parts staged the question first (No keeps it open); then what is staged under
// its number goes, as the number is never handed out again.
inline bool MayCloseSheet(QWidget* parent, int partCount, const QString& number, const QString& question)
{
    if (partCount > 0 && !MsgBox::YesNo(question, QStringLiteral("系统提示"), parent)) return false;
    try {
        DiscardLines(number);
    } catch (const EDatabaseError&) {
    }
    return true;
}

} // namespace repair
