#pragma once
// The costing methods a goods item can have, in the program's words.

#include <QString>

namespace yytest {

inline const QString kFifo = QStringLiteral("先进先出法");
inline const QString kAverage = QStringLiteral("加权平均法");
inline const QString kManual = QStringLiteral("手工指定法");

} // namespace yytest
