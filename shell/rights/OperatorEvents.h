#pragma once
// Tells the main window what the operator windows changed in the program-wide state.

#include <QObject>

class OperatorEvents : public QObject {
    Q_OBJECT
public:
    static OperatorEvents* Instance();

Q_SIGNALS:
    // The logged-in operator was renamed; CurrentUserName and UserWareList already hold the
    // new state. The main window shows "当前操作员：" + name in its status bar.
    void CurrentOperatorRenamed(const QString& newName);

private:
    using QObject::QObject;
};
