#pragma once
// One line into the debug log window (see appkit/debuglog/TBaseDebug.h), time-stamped. Does nothing
// while the window does not exist. Never write secrets here.

#include <QString>
#include <functional>

void DebugLog(const QString& line);

// The window takes the lines while it exists (an empty sink: nobody does).
void SetDebugLogSink(std::function<void(const QString&)> sink);
