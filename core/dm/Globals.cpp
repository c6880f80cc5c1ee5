#include "core/dm/Globals.h"

QString CurrentDBName;
QString CurrentAccountSetName;
