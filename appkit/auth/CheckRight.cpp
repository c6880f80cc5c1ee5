/*
 * Lets an action through on HasRight and builds the denial box only on refusal.
 */
#include "appkit/auth/CheckRight.h"

#include "appkit/auth/TF_Popedom.h"

bool CheckRight(int group, int position, QWidget* parent)
{
    if (HasRight(group, position)) return true;
    TF_Popedom box(parent);
    box.exec();
    return false;
}
