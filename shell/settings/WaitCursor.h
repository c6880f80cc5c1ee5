#pragma once
// The hourglass while a statement runs; the cursor comes back however the scope is left.

#include <QApplication>
#include <QCursor>

class SettingsWaitCursor {
public:
    SettingsWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~SettingsWaitCursor() { restore(); }
    void restore()
    {
        if (m_on) QApplication::restoreOverrideCursor();
        m_on = false;
    }
    SettingsWaitCursor(const SettingsWaitCursor&) = delete;
    SettingsWaitCursor& operator=(const SettingsWaitCursor&) = delete;

private:
    bool m_on = true;
};
