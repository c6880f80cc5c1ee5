#pragma once
// One line into the debug log window (see TBaseDebug), time-stamped. Does nothing while the
// window does not exist. Never write secrets here.

#include <QString>

void DebugLog(const QString& line);
