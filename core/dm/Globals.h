#pragma once
// Program-wide state beside the data module.

#include <QString>

// The open account set: its database name (DBSet.S_Name) and its name shown to the operator
// (DBSet.DB_Name).
extern QString CurrentDBName;
extern QString CurrentAccountSetName;
