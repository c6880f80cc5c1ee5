#pragma once
// Drives modal windows (QDialog::exec) from a test: each step waits for a modal window
// with the given objectName to become the active one and then acts on it (types, clicks,
// closes). A modal window that no step expects fails the test and is closed, and so is a
// step whose window never appears, so a test never hangs on exec().

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace yytest {

class ModalScript {
public:
    using Action = std::function<void(QWidget*)>;

    ModalScript() : m_state(std::make_shared<State>()) { Poll(m_state); }
    ~ModalScript() { m_state->alive = false; }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Queues a step for the next modal window named objectName.
    ModalScript& on(const QString& objectName, Action action)
    {
        m_state->steps.append({objectName, std::move(action)});
        m_state->clock.restart();
        return *this;
    }
    int pending() const { return int(m_state->steps.size()); }
    QStringList seen() const { return m_state->seen; }

private:
    struct Step {
        QString name;
        Action action;
    };
    struct State {
        bool alive = true;
        QList<Step> steps;
        QList<QPointer<QWidget>> handled;
        QStringList seen;
        QElapsedTimer clock;
    };

    static void Poll(std::shared_ptr<State> state)
    {
        if (!state->clock.isValid()) state->clock.start();
        QTimer::singleShot(5, [state] {
            if (!state->alive) return;
            QWidget* modal = QApplication::activeModalWidget();
            bool known = false;
            for (const auto& w : state->handled)
                if (w == modal) known = true;
            if (modal && !known && modal->isVisible()) {
                state->seen.append(modal->objectName());
                if (!state->steps.isEmpty() && state->steps.first().name == modal->objectName()) {
                    Step step = state->steps.takeFirst();
                    state->handled.append(modal);
                    state->clock.restart();
                    Poll(state); // keeps watching while the action runs a nested exec()
                    step.action(modal);
                    return;
                }
                ADD_FAILURE() << "unexpected modal window: " << modal->objectName().toStdString();
                state->handled.append(modal);
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->reject();
                else
                    modal->close();
            } else if (modal && known && state->steps.isEmpty() && state->clock.elapsed() > 10000) {
                ADD_FAILURE() << "modal window left open: " << modal->objectName().toStdString();
                state->clock.restart();
                if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            } else if (!state->steps.isEmpty() && state->clock.elapsed() > 10000) {
                ADD_FAILURE() << "modal window never appeared: " << state->steps.first().name.toStdString();
                state->steps.removeFirst();
                state->clock.restart();
                if (modal) {
                    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                }
            }
            Poll(state);
        });
    }

    std::shared_ptr<State> m_state;
};

} // namespace yytest
