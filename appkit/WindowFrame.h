#pragma once
// A work window shown outside the main window's tabs: a plain widget gets a dialog of its own around
// it, titled and named as the window, at the size the window was designed for (its own size when
// made), as far as the screen has room.

#include <QString>
#include <memory>

class QDialog;
class QWidget;

namespace Nav {

// The dialog around `window` (which it takes); `name` its object name.
std::unique_ptr<QDialog> FrameWindow(QWidget* window, QWidget* parent, const QString& name);

} // namespace Nav
