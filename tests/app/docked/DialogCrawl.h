#pragma once
// Opens, for a window already open, every dialog its controls open, as an operator would: each
// enabled button and tool button, each entry of its menus and each entry of the context menus of its
// lists is used in turn, and every modal window that comes up (a QDialog's exec(), a window shown
// application-modal) is handed to a visitor while it is open, then closed, with whatever it opened,
// so that the crawl goes on:
//
//     yytest::DialogCrawl crawl;
//     crawl.Crawl(window, QStringLiteral("TF_Member"), [&](QWidget* dialog, const yytest::CrawlPlace& at) {
//         ... look into the dialog, type, press its buttons ...
//         return false; // true: open the same dialog once more through the same control
//     });
//
// The program's message boxes are answered with their default button (a question's default is its
// harmless answer: nothing is deleted or posted) and recorded; a visitor may install its own answers
// while it works. A modal window that reject() or close() leaves open is closed by force (the
// base QDialog::done, its questions answered Yes, then hidden), and one still up after the time-out
// fails the test, so a crawl never waits on a dialog. Windows and popups a control opens outside
// any modal loop are closed after it; what a control opens elsewhere (a tab of the main window) is
// the caller's to tidy (Options::afterEach).

#include "ControlChecks.h"

#include "platform/MsgBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace yytest {

// Where a dialog was met: the window crawled, the control of that window used, and the dialog.
struct CrawlPlace {
    QString window;  // the name the caller gave the window (its class)
    QString control; // "button Button3 \"增加\"", "menu entry N2 \"修改\"", "context menu of DBGridEh1: \"导出\""
    QString dialog;  // the dialog's object name and title
    int again = 0;   // 0 the first time the control opened it, 1.. when it was opened again on request
    QString Text() const { return window + QStringLiteral(" → ") + control + QStringLiteral(" → ") + dialog; }
};

class DialogCrawl {
public:
    // Called with each modal window while it is open; true asks for the same window again.
    using Visitor = std::function<bool(QWidget* dialog, const CrawlPlace& place)>;
    struct Options {
        int timeoutMs = 20000; // a modal window left up this long after its close is a failure
        int maxAgain = 60;     // how often one control may be asked to open its dialog again
        // After each control: tidies what it opened that no modal loop holds (e.g. the main window's
        // tabs). The crawled window is passed.
        std::function<void(QWidget* window)> afterEach;
    };

    struct Used {
        QString control;
        QStringList dialogs; // the modal windows it opened, by object name
        QStringList boxes;   // the message boxes shown meanwhile
    };

    DialogCrawl() : DialogCrawl(Options{}) {}
    explicit DialogCrawl(Options options) : m_options(std::move(options)), m_state(std::make_shared<State>())
    {
        m_previousBoxes = MsgBox::SetHandler([state = m_state](const MsgBox::Request& r) {
            if (state->current) state->current->boxes << r.text;
            return r.defaultButton;
        });
    }
    ~DialogCrawl()
    {
        m_state->alive = false;
        MsgBox::SetHandler(std::move(m_previousBoxes));
    }
    DialogCrawl(const DialogCrawl&) = delete;
    DialogCrawl& operator=(const DialogCrawl&) = delete;

    // Uses every control of `window` in turn; answers how many modal windows were visited. The
    // crawl stops early if a control ends the window (which then is named in log()).
    int Crawl(QWidget* window, const QString& name, const Visitor& visit)
    {
        if (!window) return 0;
        QPointer<QWidget> w = window;
        m_state->visit = visit;
        m_state->timeoutMs = m_options.timeoutMs;
        m_state->passed.clear();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible()) m_state->passed.append(t);
        m_state->alive = true;
        Poll(m_state);
        const int before = m_state->visited;
        m_state->place = CrawlPlace{name, QStringLiteral("(its context menus read)"), QString(), 0};
        QList<Control> controls = Controls(window);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const Control c = controls[i];
            if (!w) {
                m_log << Used{name + QStringLiteral(": the window was ended by the control before"), {}, {}};
                break;
            }
            for (int again = 0; again <= m_options.maxAgain; ++again) {
                if (!c.target || !c.usable()) break;
                SelectFirstRows(w);
                m_log << Used{c.name, {}, {}};
                m_state->current = &m_log.last();
                m_state->place = CrawlPlace{name, c.name, QString(), again};
                m_state->wantAgain = false;
                m_state->expected = again > 0 ? m_state->lastDialog : QString();
                m_state->clock.restart();
                const QList<QWidget*> tops = QApplication::topLevelWidgets();
                m_state->popped.clear();
                c.use();
                Settle();
                // The entries of a menu it popped up come next, each through the same click.
                if (auto* b = qobject_cast<QAbstractButton*>(c.target.data()); b && !m_state->popped.isEmpty()) {
                    QPointer<QAbstractButton> pb = b;
                    QList<Control> entries;
                    for (const QString& e : m_state->popped)
                        entries << Control{c.name + QStringLiteral(", menu entry \"") + Plain(e) + QLatin1Char('"'), b,
                                           [pb] { return pb && pb->isEnabled(); }, [pb, e] { UseMenuOfButton(pb, e); }};
                    for (qsizetype k = 0; k < entries.size(); ++k)
                        controls.insert(i + 1 + k, entries[k]);
                    m_state->popped.clear();
                }
                // A modal window opened without a loop of its own (open(), show()) is met here.
                while (QWidget* m = NewModal(m_state))
                    Handle(m_state, m);
                CloseNewWindows(tops, w);
                if (m_options.afterEach && w) m_options.afterEach(w);
                Settle();
                m_state->current = nullptr;
                if (!m_state->wantAgain) break;
            }
        }
        m_state->alive = false;
        return m_state->visited - before;
    }

    // Each control used and what it opened, in order.
    const QList<Used>& log() const { return m_log; }

    // The controls the crawl uses in `window`, by name (buttons, menu entries, context menus).
    static QStringList ControlNames(QWidget* window)
    {
        QStringList out;
        for (const Control& c : Controls(window))
            out << c.name;
        return out;
    }

    // Closes a modal window as an operator does, and by force when it stays: reject() (close() for
    // a window that is no dialog) with any question answered Yes, then the base QDialog::done, then
    // hidden. True when it is no longer shown.
    static bool ForceClose(QWidget* w)
    {
        if (!w) return true;
        QPointer<QWidget> p = w;
        MsgBox::Handler previous = MsgBox::SetHandler([](const MsgBox::Request& r) {
            if (r.buttons & QMessageBox::Yes) return QMessageBox::Yes;
            if (r.buttons & QMessageBox::Ok) return QMessageBox::Ok;
            return r.defaultButton;
        });
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        if (p && p->isVisible())
            if (auto* d = qobject_cast<QDialog*>(p.data())) d->QDialog::done(QDialog::Rejected);
        if (p && p->isVisible()) p->close();
        if (p && p->isVisible()) p->hide();
        MsgBox::SetHandler(std::move(previous));
        return !p || !p->isVisible();
    }

private:
    struct Control {
        QString name;
        QPointer<QObject> target;
        std::function<bool()> usable;
        std::function<void()> use;
    };
    struct State {
        bool alive = true;
        bool visiting = false;
        bool wantAgain = false;
        int visited = 0;
        int timeoutMs = 20000;
        Visitor visit;
        Used* current = nullptr;
        CrawlPlace place;
        QString expected;   // the dialog asked for again
        QString lastDialog; // the dialog the last visit saw
        QList<QPointer<QWidget>> passed;  // windows up before the crawl: left alone
        QList<QPointer<QWidget>> handled; // windows met (visited or closed)
        QElapsedTimer clock;
        QStringList popped; // entries of a menu the control in use popped up by itself
    };

    static QString Plain(QString text)
    {
        text.remove(QLatin1Char('&'));
        return text.simplified().remove(QLatin1Char(' '));
    }

    // A control whose use ends the window being crawled (退出, 关闭: the window closes itself), or
    // the session the test runs in (连接: the program's database connection is made again with the
    // settings of a shop's server, which leaves the test's database): it is never used. Nothing
    // else is left out.
    static bool EndsTheWindow(const QString& text)
    {
        const QString t = Plain(text);
        return t.startsWith(QStringLiteral("退出")) || t.startsWith(QStringLiteral("关闭")) ||
               t.contains(QStringLiteral("退出系统")) || t == QStringLiteral("返回") || t.startsWith(QStringLiteral("连接"));
    }

    // Shown to the operator, or on a page of a tab or stack they can bring forward.
    static bool Reachable(const QWidget* w, const QWidget* window)
    {
        for (const QWidget* p = w; p && p != window; p = p->parentWidget())
            if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
        return true;
    }

    static QList<Control> Controls(QWidget* window)
    {
        QList<Control> out;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue; // read, not run
            if (b->isCheckable() && b->group()) continue;                                 // one of a choice
            if (PartOfAnotherControl(b, window) || qobject_cast<QTabBar*>(b->parentWidget())) continue;
            if (auto* t = qobject_cast<QToolButton*>(b); t && t->menu()) continue; // its menu's entries are used
            if (auto* p = qobject_cast<QPushButton*>(b); p && p->menu()) continue;
            if (EndsTheWindow(b->text()) || b->shortcut() == QKeySequence(Qt::Key_Escape)) continue;
            QPointer<QAbstractButton> pb = b;
            out << Control{QStringLiteral("button ") + ControlName(b, b->text()), b,
                           [pb, window] { return pb && pb->isEnabled() && Reachable(pb, window); },
                           [pb] {
                               if (pb) pb->click();
                           }};
        }
        QList<QPointer<QMenu>> menus;
        for (QMenu* m : window->findChildren<QMenu*>()) {
            for (QAction* a : m->actions()) {
                if (a->isSeparator() || a->menu() || qobject_cast<QWidgetAction*>(a)) continue;
                if (EndsTheWindow(a->text())) continue;
                QPointer<QMenu> pm = m;
                const QString text = a->text();
                out << Control{QStringLiteral("menu entry ") + ControlName(a, text), a,
                               [pm, window] { return pm && pm->isEnabled(); },
                               [pm, text] { UseMenuEntry(pm, text); }};
            }
        }
        for (QAction* a : window->findChildren<QAction*>()) {
            if (a->isSeparator() || a->menu() || qobject_cast<QWidgetAction*>(a)) continue;
            bool onWidget = false, elsewhere = false;
            for (QObject* o : a->associatedObjects()) {
                if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) elsewhere = true;
                else if (auto* t = qobject_cast<QToolButton*>(o); t && t->defaultAction() == a) elsewhere = true;
                else if (qobject_cast<QWidget*>(o)) onWidget = true;
            }
            if (!onWidget || elsewhere || EndsTheWindow(a->text())) continue;
            QPointer<QAction> pa = a;
            out << Control{QStringLiteral("action ") + ControlName(a, a->text()), a,
                           [pa] { return pa && pa->isEnabled(); },
                           [pa] {
                               if (pa) pa->trigger();
                           }};
        }
        // Context menus made when asked for: their entries are read once, then each is used.
        // Reading a menu may delete widgets of the window (an open cell editor): each is held weakly.
        QList<QPointer<QWidget>> widgets;
        for (QWidget* w : window->findChildren<QWidget*>())
            widgets << w;
        for (const QPointer<QWidget>& held : widgets) {
            QWidget* w = held.data();
            if (!w) continue;
            if (w->contextMenuPolicy() != Qt::CustomContextMenu || !Reachable(w, window)) continue;
            if (!SignalTaken(w, QMetaMethod::fromSignal(&QWidget::customContextMenuRequested))) continue;
            const QStringList entries = ReadContextMenu(w, window);
            const QString owner = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
            for (const QString& e : entries) {
                if (EndsTheWindow(e)) continue;
                QPointer<QWidget> pw = w;
                out << Control{QStringLiteral("context menu of %1: \"%2\"").arg(owner, Plain(e)), w,
                               [pw] { return pw && pw->isEnabled(); },
                               [pw, e] { UseContextMenu(pw, e); }};
            }
        }
        return out;
    }

    // Where an operator right-clicks: on the first row of a list, else near the corner.
    static QPoint MenuPoint(QWidget* w)
    {
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model() && v->model()->rowCount() > 0) {
            const QRect r = v->visualRect(v->model()->index(0, 0));
            if (r.isValid()) return r.center();
        }
        return QPoint(5, 5);
    }

    // The menu that the request shows (exec() or popup()), read or used by the popup driver.
    static QStringList ReadContextMenu(QWidget* w, QWidget* window)
    {
        // A menu of the window's own, shown on request, is used through its entries already.
        Menus().before.clear();
        for (QMenu* m : window->findChildren<QMenu*>())
            Menus().before << m;
        Menus().reading = true;
        Menus().entries.clear();
        Menus().pick.clear();
        RunMenuRequest(w);
        Menus().reading = false;
        return Menus().entries;
    }
    static void UseContextMenu(QWidget* w, const QString& entry)
    {
        if (!w) return;
        Menus().pick = entry;
        RunMenuRequest(w);
        Menus().pick.clear();
    }
    struct MenuDriver {
        bool reading = false;
        QStringList entries;
        QString pick;
        bool armed = false;
        QList<QPointer<QMenu>> before;
    };
    static MenuDriver& Menus()
    {
        static MenuDriver d;
        return d;
    }
    static void RunMenuRequest(QWidget* w)
    {
        RunMenuRequest([w] { emit w->customContextMenuRequested(MenuPoint(w)); });
    }
    static void RunMenuRequest(const std::function<void()>& request)
    {
        Menus().armed = true;
        // The popup is met by the driver below whether the request runs exec() (a loop of its own:
        // the timer fires inside it) or popup() (met right after).
        QTimer::singleShot(0, [] { DriveMenu(); });
        request();
        DriveMenu();
        Menus().armed = false;
    }
    // The entry of the menu a button pops up when clicked (a menu made at the click).
    static void UseMenuOfButton(QAbstractButton* b, const QString& entry)
    {
        if (!b) return;
        QPointer<QAbstractButton> pb = b;
        Menus().pick = entry;
        RunMenuRequest([pb] {
            if (pb) pb->click();
        });
        Menus().pick.clear();
    }
    static void DriveMenu()
    {
        MenuDriver& d = Menus();
        if (!d.armed) return;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(5, [] { DriveMenu(); });
            return;
        }
        d.armed = false;
        if (d.reading) {
            bool own = false;
            for (const auto& m : d.before)
                if (m == menu) own = true;
            if (!own)
                for (QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu() && a->isVisible() && a->isEnabled() && !qobject_cast<QWidgetAction*>(a))
                    d.entries << a->text();
            menu->close();
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text() == d.pick && a->isEnabled()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    }

    // An entry of one of the window's own menus (a menu bar's, a button's, a stored context menu),
    // used through the menu as an operator does.
    static void UseMenuEntry(QMenu* m, const QString& text)
    {
        if (!m) return;
        QPointer<QMenu> pm = m;
        m->popup(QPoint(0, 0)); // shown at once; the entry is used before the crawl's watch looks
        if (!pm) return;
        for (QAction* a : pm->actions())
            if (a->text() == text && a->isEnabled() && a->isVisible()) {
                pm->setActiveAction(a);
                QTest::keyClick(pm, Qt::Key_Return);
                break;
            }
        if (pm && pm->isVisible()) pm->close();
    }

    // The operator's row: a list with rows and no current row gets its first row.
    static void SelectFirstRows(QWidget* window)
    {
        if (!window) return;
        for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
            if (v->model() && v->model()->rowCount() > 0 && !v->currentIndex().isValid() && !PartOfAnotherControl(v, window))
                v->setCurrentIndex(v->model()->index(0, 0));
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    static bool Contains(const QList<QPointer<QWidget>>& list, const QWidget* w)
    {
        for (const auto& p : list)
            if (p == w) return true;
        return false;
    }

    static QWidget* NewModal(const std::shared_ptr<State>& s)
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || Contains(s->passed, m) || Contains(s->handled, m)) return nullptr;
        return m;
    }

    static QString DialogName(const QWidget* w)
    {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
               QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
    }

    // A modal window met: visited (when no visit is under way) and closed.
    static void Handle(const std::shared_ptr<State>& s, QWidget* m)
    {
        s->handled.append(m);
        QPointer<QWidget> p = m;
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            // A box shown without the program's MsgBox: answered by its Escape (or default) button.
            if (s->current) s->current->boxes << box->text();
            QAbstractButton* answer = box->escapeButton() ? box->escapeButton() : box->defaultButton();
            if (answer) answer->click();
            if (p && p->isVisible()) ForceClose(p);
            return;
        }
        const QString name = DialogName(m);
        if (s->current) s->current->dialogs << name;
        if (!s->visiting && s->visit && (s->expected.isEmpty() || s->expected == name)) {
            s->visiting = true;
            ++s->visited;
            s->lastDialog = name;
            CrawlPlace place = s->place;
            place.dialog = name;
            s->wantAgain = s->visit(m, place);
            s->visiting = false;
        }
        s->clock.restart();
        if (p && p->isVisible()) ForceClose(p);
    }

    static void Poll(std::shared_ptr<State> state)
    {
        QTimer::singleShot(5, [state] {
            if (!state->alive) return;
            Poll(state); // keeps watching while a visit runs a loop of its own
            Check(state);
        });
    }

    static void Check(const std::shared_ptr<State>& s)
    {
        // A menu a button pops up at its click (no menu of its own): its entries are noted, to be
        // used each in turn after it, and it is closed.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !Menus().armed) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu() && a->isVisible() && a->isEnabled() && !qobject_cast<QWidgetAction*>(a) &&
                    !EndsTheWindow(a->text()))
                    s->popped << a->text();
            menu->close();
            return;
        }
        if (QWidget* m = NewModal(s)) {
            Handle(s, m);
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (m && m->isVisible() && Contains(s->handled, m) && !s->visiting && s->clock.elapsed() > s->timeoutMs) {
            ADD_FAILURE() << "modal window left open by " << s->place.Text().toStdString() << ": "
                          << DialogName(m).toStdString();
            s->clock.restart();
            m->hide();
        }
    }

    // Top-level windows a control opened outside any modal loop (and left up) are closed.
    void CloseNewWindows(const QList<QWidget*>& before, QWidget* window)
    {
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (!t->isVisible() || before.contains(t) || t == window || Contains(m_state->passed, t)) continue;
            if (qobject_cast<QMenu*>(t)) {
                t->close();
                continue;
            }
            if (m_state->current) m_state->current->dialogs << DialogName(t) + QStringLiteral(" (not modal)");
            ForceClose(t);
        }
    }

    Options m_options;
    std::shared_ptr<State> m_state;
    QList<Used> m_log;
    MsgBox::Handler m_previousBoxes;
};

} // namespace yytest
