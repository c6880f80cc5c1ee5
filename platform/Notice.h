#pragma once
// Messages to the operator from code below the windows (the data layer's start-up, the single
// running copy, a refused right). Without a handler a message goes to the program's log output;
// the program entry routes them to the message boxes (MsgBox::RouteNotices), as does every test
// program, so that a test script answers them like any other box.

#include <QString>
#include <functional>

namespace Notice {

enum class Level { Info, Error };

// Information for the operator, shown with caption; returns when the operator has read it.
void Info(const QString& text, const QString& caption = QStringLiteral("系统信息"));
// An error, the same way.
void Error(const QString& text, const QString& caption = QStringLiteral("系统信息"));

using Handler = std::function<void(Level level, const QString& text, const QString& caption)>;
// Installs the handler; returns the previous one.
Handler SetHandler(Handler handler);

} // namespace Notice
