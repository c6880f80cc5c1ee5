#include "core/debuglog/DebugLog.h"

#include "platform/ErrorClass.h"

namespace {
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}
} // namespace

void DebugLog(const QString& line)
{
    if (sink()) sink()(line);
}

void SetDebugLogSink(std::function<void(const QString&)> s)
{
    // The server's and the programs' own texts behind a message the operator read go here too.
    ErrorClass::SetRawLog(s);
    sink() = std::move(s);
}
