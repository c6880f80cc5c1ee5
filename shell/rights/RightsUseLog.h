#pragma once
// The operation-log row of the operator and rights saves. Runs inside the caller's
// transaction; an error reaches the caller (and so rolls the save back).
// It writes what the data module's WriteUseLog writes and is meant to become a call of it.

#include <QString>

void WriteRightsUseLog(const QString& content);
