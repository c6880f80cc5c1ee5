#pragma once
// The guard of a tile, menu item or button:
//
//   if (!CheckRight(Right::Setup_Operators, this)) return;
//
// HasRight (core/auth/Rights.h); when it is denied, shows the permission-denied box TF_Popedom
// modally and returns false, and the caller then does nothing else.

#include "core/auth/Rights.h"

class QWidget;

bool CheckRight(int group, int position, QWidget* parent = nullptr);
inline bool CheckRight(RightId right, QWidget* parent = nullptr)
{
    return CheckRight(right.Group(), right.position, parent);
}
