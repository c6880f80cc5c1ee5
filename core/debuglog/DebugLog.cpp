#include "core/debuglog/DebugLog.h"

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
    sink() = std::move(s);
}
