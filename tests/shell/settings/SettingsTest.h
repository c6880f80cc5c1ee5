#pragma once
// Shared pieces of the settings tests: a fresh account set per test with "admin" logged in,
// and a script for the modal dialogs that a click opens (each handler gets the dialog when
// it comes up and usually closes it).

#include "core/dm/TDM.h"
#include "tests/harness/DbTest.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

namespace settingstest {

class SettingsTest : public yytest::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in an operator whose U_Setup / U_Other strings are given (others allow all).
    void loginAs(const QString& name, const QString& setupRights, const QString& otherRights = QString());
    // Rows of a table.
    int count(const QString& table);

    // The data module over the test's connection, as the running program has it.
    std::unique_ptr<TDM> dm;
};

// Answers the modal dialogs opened while it lives, in order. A modal dialog without a
// handler left fails the test and is rejected, so no test blocks.
class ModalScript {
public:
    using Handler = std::function<void(QDialog*)>;
    ModalScript();
    ~ModalScript();
    ModalScript& then(Handler handler);
    // Closes the dialog (reject) after looking at nothing.
    ModalScript& thenReject();
    int handled() const { return m_handled; }
    QStringList objectNames() const { return m_names; }

private:
    void poll();
    QTimer m_timer;
    QList<Handler> m_handlers;
    QSet<QWidget*> m_seen;
    QStringList m_names;
    int m_handled = 0;
};

} // namespace settingstest
