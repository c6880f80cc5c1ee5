#pragma once
// Small parts both repair sheets (the repair order and the quotation) are made of.

#include "platform/AppHome.h"
#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "repair/RepairEntry.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace repair {

// The settings file the sheets keep their ticks in.
inline QString SettingsFile()
{
    return AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni));
}

// The amount an edit shows (0 for none or not a number).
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
