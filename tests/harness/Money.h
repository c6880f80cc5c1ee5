#pragma once
// A money figure written in a test as text ("12.50"), read exactly as the program reads a typed figure.

#include "platform/Currency.h"

#include <QString>

namespace yytest {

inline Currency M(const char* text)
{
    return Currency::FromString(QString::fromLatin1(text));
}

inline Currency C(const char* text)
{
    return M(text);
}

} // namespace yytest
