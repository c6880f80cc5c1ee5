#pragma once
// Drives modal windows (QDialog::exec and windows shown application-modal) from a test. Steps are
// queued in the order the windows come up; each waits for the next modal window to become the
// active one and then acts on it (types, clicks, closes):
//
//     yytest::ModalScript modals;
//     modals.on("F_Popedom", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }) // by name
//           .then([](QDialog* d) { d->reject(); })                                       // whatever comes
//           .thenReject();
//
// Windows already visible when the script starts are left alone. A modal window that no step
// expects fails the test and is closed, so a test never hangs on exec(); so is a handled window
// still open, or one waiting for a step's window, when the time-out has passed without progress.
// Steps still queued when the script ends fail the test. With DialogsOnly, modal windows that are
// no QDialog (a work window shown modally) are recorded in seen() and passed over. With CloseAll
// (a table of commands, each opening whatever it opens) every modal window that no step takes is
// recorded and closed without failing, and so is a window a step has looked into.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

namespace yytest {

class ModalScript {
public:
    using Action = std::function<void(QWidget*)>;
    enum Mode {
        AllModals,   // every modal window is the steps' business
        DialogsOnly, // modal windows that are no QDialog are passed over
        CloseAll,    // windows no step takes are closed, and so are windows after their step
    };

    explicit ModalScript(Mode mode = AllModals, int timeoutMs = 10000) : m_state(std::make_shared<State>())
    {
        m_state->dialogsOnly = mode == DialogsOnly;
        m_state->closeAll = mode == CloseAll;
        m_state->timeoutMs = timeoutMs;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) m_state->passed.append(w);
        m_state->clock.start();
        Poll(m_state);
    }
    ~ModalScript()
    {
        m_state->alive = false;
        for (const Step& s : m_state->steps)
            ADD_FAILURE() << "modal window never appeared: "
                          << (s.name.isEmpty() ? std::string("(the next dialog)") : s.name.toStdString());
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Queues a step for the next modal window, which must be named objectName. The action takes
    // the window as a QWidget* or as a QDialog*.
    template <typename F> ModalScript& on(const QString& objectName, F action)
    {
        m_state->steps.append({objectName, Wrap(std::move(action))});
        m_state->clock.restart();
        return *this;
    }
    // Queues a step for the next modal window, whatever its name.
    template <typename F> ModalScript& then(F action) { return on(QString(), std::move(action)); }
    // Queues a step that closes the next dialog (reject) without looking inside.
    ModalScript& thenReject()
    {
        return then([](QDialog* d) { d->reject(); });
    }

    // Steps not yet taken.
    int pending() const { return int(m_state->steps.size()); }
    // Windows a step acted on.
    int handled() const { return m_state->handled; }
    // Object names of the modal windows that came up, in order (unexpected and passed-over ones too).
    QStringList seen() const { return m_state->seen; }
    void clearSeen() { m_state->seen.clear(); }

private:
    struct Step {
        QString name; // empty: any
        Action action;
    };
    struct State {
        bool alive = true;
        bool dialogsOnly = false;
        bool closeAll = false;
        int timeoutMs = 10000;
        int handled = 0;
        QList<Step> steps;
        QList<QPointer<QWidget>> known;  // windows a step took or that were closed as unexpected
        QList<QPointer<QWidget>> passed; // windows left alone
        QStringList seen;
        QElapsedTimer clock;
    };

    template <typename F> static Action Wrap(F action)
    {
        if constexpr (std::is_invocable_v<F&, QWidget*>) {
            return Action(std::move(action));
        } else {
            return [action = std::move(action)](QWidget* w) mutable {
                if (auto* d = qobject_cast<QDialog*>(w)) {
                    action(d);
                } else {
                    ADD_FAILURE() << "not a dialog: " << w->objectName().toStdString();
                    w->close();
                }
            };
        }
    }

    static bool Contains(const QList<QPointer<QWidget>>& list, QWidget* w)
    {
        for (const auto& p : list)
            if (p == w) return true;
        return false;
    }

    static void Close(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }

    static void Poll(std::shared_ptr<State> state)
    {
        QTimer::singleShot(5, [state] {
            if (state->alive) Check(state);
        });
    }

    static void Check(const std::shared_ptr<State>& state)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (!modal->isVisible() || Contains(state->passed, modal))) modal = nullptr;
        if (modal && !Contains(state->known, modal)) {
            const QString name = modal->objectName();
            state->seen.append(name);
            if (state->dialogsOnly && !qobject_cast<QDialog*>(modal)) {
                state->passed.append(modal);
            } else if (!state->steps.isEmpty() && (state->steps.first().name.isEmpty() || state->steps.first().name == name)) {
                Step step = state->steps.takeFirst();
                state->known.append(modal);
                ++state->handled;
                state->clock.restart();
                Poll(state); // keeps watching while the action runs a nested exec()
                QPointer<QWidget> window = modal;
                step.action(modal);
                if (state->closeAll && window && window->isVisible()) Close(window);
                return;
            } else if (state->closeAll) {
                state->known.append(modal);
                Close(modal);
            } else {
                ADD_FAILURE() << "unexpected modal window: " << name.toStdString();
                state->known.append(modal);
                Close(modal);
            }
        } else if (modal && state->clock.elapsed() > state->timeoutMs) {
            // A window a step took is still up and nothing has moved for the time-out.
            if (state->steps.isEmpty()) {
                ADD_FAILURE() << "modal window left open: " << modal->objectName().toStdString();
            } else {
                const QString expected = state->steps.takeFirst().name;
                ADD_FAILURE() << "modal window never appeared: "
                              << (expected.isEmpty() ? std::string("(the next dialog)") : expected.toStdString());
            }
            state->clock.restart();
            Close(modal);
        }
        Poll(state);
    }

    std::shared_ptr<State> m_state;
};

} // namespace yytest
