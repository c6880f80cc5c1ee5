/*
 * Filters key presses of registered fields. An Enter runs the field's own action if it has one,
 * else moves the focus along its sequence; other events, and an Enter with nowhere to go, pass on
 * to the field.
 */
#include "members/EnterChain.h"

#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

void EnterChain::SetOrder(const QList<QWidget*>& order)
{
    m_orders.append(order);
    for (QWidget* w : order)
        w->installEventFilter(this);
}

void EnterChain::OnEnter(QWidget* w, std::function<void()> action)
{
    m_actions.insert(w, std::move(action));
    w->installEventFilter(this);
}

// Uses the first sequence holding w, skipping disabled and hidden fields. When none is left after
// w, the focus stays.
void EnterChain::FocusNextAfter(QWidget* w)
{
    for (const QList<QWidget*>& order : m_orders) {
        const int at = int(order.indexOf(w));
        if (at < 0) continue;
        for (int i = at + 1; i < order.size(); ++i) {
            QWidget* next = order[i];
            // isVisibleTo ignores whether the window itself is shown yet, so this also works
            // before the dialog opens.
            if (!next->isEnabled() || !next->isVisibleTo(next->window())) continue;
            next->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(next))
                e->selectAll();
            else if (auto* s = qobject_cast<QAbstractSpinBox*>(next))
                s->selectAll();
            return;
        }
        return;
    }
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // An open drop-down list takes its Enter itself.
    if (auto* box = qobject_cast<QComboBox*>(w); box && box->view() && box->view()->isVisible()) return false;
    // Checked before the sequences, so an action wins for a field that is in both.
    if (auto it = m_actions.constFind(w); it != m_actions.constEnd()) {
        it.value()();
        return true;
    }
    for (const QList<QWidget*>& order : m_orders)
        if (order.contains(w) && order.last() != w) {
            FocusNextAfter(w);
            return true;
        }
    return false;
}
