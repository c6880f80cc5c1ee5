#pragma once
// Enter moving the focus through a dialog's fields in a fixed order: Enter (or Return) in one of
// them moves to the next one that is enabled and shown (an edit gets its text selected); a field may
// instead run its own action on Enter (press a button, ...).
//
//     auto* chain = new EnterChain(this);
//     chain->SetOrder({Edit1, Edit2, ComboBox1, Button1});
//     chain->OnEnter(Edit9, [this] { Button1->click(); });

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class QWidget;

class EnterChain : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Appends a sequence (several sequences may be set; each moves within itself).
    void SetOrder(const QList<QWidget*>& order);
    void OnEnter(QWidget* w, std::function<void()> action);
    // Focuses the field after w in its sequence.
    void FocusNextAfter(QWidget* w);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QList<QWidget*>> m_orders;
    QHash<QWidget*, std::function<void()>> m_actions;
};
