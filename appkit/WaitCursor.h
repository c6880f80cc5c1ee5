#pragma once
// The hourglass while something runs (an opener, a statement, a save); the cursor comes back when
// the guard goes out of scope, however the scope is left, or earlier with Restore() (before a
// modal window or a message is shown).

#include <QApplication>
#include <QCursor>

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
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
