#pragma once
// The hourglass cursor while an opener works; restored when it goes out of scope or earlier,
// before a modal window is shown.

#include <QApplication>
#include <QCursor>

namespace Nav {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void Restore()
    {
        if (!m_on) return;
        m_on = false;
        QApplication::restoreOverrideCursor();
    }

private:
    bool m_on = true;
};

} // namespace Nav
