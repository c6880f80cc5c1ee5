#pragma once
// Names the program composes into a statement (a table or column of its own lists) are checked
// before they are used: plain identifiers only, never text from outside.

#include "core/db/TMyADOQuery.h"

#include <QRegularExpression>
#include <QString>

// The name itself when it is a plain identifier (letters, digits, underscore, not starting with a
// digit, at most 63 characters); EDatabaseError otherwise.
inline QString CheckedIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch()) throw EDatabaseError(QStringLiteral("无效的名称：") + name);
    return name;
}
