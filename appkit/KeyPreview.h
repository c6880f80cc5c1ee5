#pragma once
// Key preview of a window: the window sees every key pressed in it before the control that has
// the focus. Installed on the application; only key presses whose receiver lies in the window
// (and no popup) reach the handler. A handler that returns true swallows the key.

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QObject* sender, QKeyEvent* event)>;
    KeyPreview(QWidget* window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
    bool m_busy = false;
};
