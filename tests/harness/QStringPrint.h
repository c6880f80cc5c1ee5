#pragma once
// Readable QString values in GoogleTest's failure messages (quoted text instead of bytes).

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
