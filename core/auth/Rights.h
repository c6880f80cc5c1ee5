#pragma once
// The rights test of every screen.
//
//   HasRight(Right::Sale_SheetPrice)          -> may the operator change sale prices?
//   if (!CheckRight(Right::Setup_Operators, this)) return;   // a window's guard: appkit/auth/CheckRight.h
//
// The logged-in operator's strings are UserRights[1..8] (core/dm/Globals.h), filled at
// login. A right is denied only when the character at its position is "0"; any other
// character, and a position beyond the end of the string (short, empty or null string),
// allows it. The operator "admin" holds every right. Nothing is cached: every call reads
// the strings as they are now.

#include "core/auth/RightsCatalogue.h"

#include <QString>

// group 1..8 (RightGroup), position from 1. An index outside those ranges is a mistake of
// the caller and is refused.
bool HasRight(int group, int position);
inline bool HasRight(RightId right)
{
    return HasRight(right.Group(), right.position);
}

// The name of the system administrator, who holds every right and cannot be deleted,
// renamed or granted.
inline const QString kAdminName = QStringLiteral("admin");
inline bool IsAdminName(const QString& name)
{
    return name == kAdminName;
}

// The rights strings of the administrator: 65 characters "1" in each back-office group.
QString AdminRightsString();

// For the login: fills UserRights[1..7] and CurrentUserCode for the operator (admin: every
// right, code "01"; others: their Users row, a null column giving an empty string, the code
// cut to its last two characters). Entries 0 and 8 are cleared. Returns false (and changes
// nothing) when the operator has no Users row. Database errors reach the caller.
bool LoadOperatorRights(const QString& userName);
