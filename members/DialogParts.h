#pragma once
// Small parts the member dialogs share.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QWidget;

// A push button that never takes Enter typed in another control.
QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption);
// The buttons right-aligned in a row.
QHBoxLayout* RightAlignedRow(const QList<QWidget*>& widgets);
// Runs a save that may refuse: the hourglass while it runs, a database error under "保存失败", a
// refusal under "系统信息" with the focus then on `focusOnRefusal`. True when it saved.
bool SaveOrRefuse(QWidget* parent, const std::function<std::optional<QString>()>& save,
                  QWidget* focusOnRefusal = nullptr);
