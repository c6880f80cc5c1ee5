/*
 * Builds a row of push or tool buttons from a table and makes a click, the shortcut key and Enter
 * end in the same guarded action. Each table row yields one closure that tests the button, then
 * the right, then runs the action; the clicked signal and the QShortcut are both connected to it.
 * Building an Esc key also installs an application-wide event filter that leaves Esc to an open
 * drop-down.
 */
#include "appkit/ButtonRow.h"

#include "appkit/auth/CheckRight.h"
#include "platform/EnterPressesButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace {

// While a drop-down (a list's, a calendar's, a menu) is open, Esc is the drop-down's: it closes
// the drop-down, and the Esc key of the window under it waits for the next press.
class PopupsKeepEsc : public QObject {
public:
    using QObject::QObject;
    static void Install()
    {
        // The guarded pointer turns null when the application object that owns the filter goes, so
        // repeated calls never stack filters and a new application object gets its own.
        static QPointer<QObject> installed;
        if (installed || !qApp) return;
        installed = new PopupsKeepEsc(qApp);
        qApp->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends ShortcutOverride before it matches shortcuts. Accepting it there makes the
        // press arrive as a plain key event, so the window's Esc shortcut does not fire.
        if (event->type() != QEvent::ShortcutOverride || !QApplication::activePopupWidget()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        event->accept(); // a key press of the drop-down, not a shortcut
        return true;
    }
};

} // namespace

QAbstractButton* ButtonRow::Button(const QString& name) const
{
    for (QAbstractButton* b : buttons)
        if (b->objectName() == name) return b;
    return nullptr;
}

QString ShortcutTip(const QKeySequence& key)
{
    if (key.isEmpty()) return {};
    QString text = key.toString(QKeySequence::NativeText);
    if (key == QKeySequence(Qt::Key_Escape)) text = QStringLiteral("Esc");
    return QStringLiteral("快捷键是：") + text;
}

ButtonRow BuildButtonRow(QWidget* owner, std::initializer_list<ButtonDef> defs, ButtonStyle style, QToolBar* toolBar)
{
    return BuildButtonRow(owner, QList<ButtonDef>(defs), style, toolBar);
}

ButtonRow BuildButtonRow(QWidget* owner, const QList<ButtonDef>& defs, ButtonStyle style, QToolBar* toolBar)
{
    ButtonRow row;
    // The layout has no parent yet; the caller must put it into the window's own layout.
    if (!toolBar) row.layout = new QHBoxLayout;
    for (const ButtonDef& d : defs) {
        QAbstractButton* button;
        if (style == ButtonStyle::Push) {
            auto* push = new QPushButton(owner);
            push->setAutoDefault(false);
            push->setDefault(false);
            button = push;
        } else {
            auto* tool = new QToolButton(owner);
            tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tool->setAutoRaise(true);
            button = tool;
        }
        button->setObjectName(QLatin1String(d.name));
        button->setText(QString::fromUtf16(d.caption));
        button->setToolTip(ShortcutTip(d.key));
        EnterPressesButton::InstallOn(button);

        QPointer<QWidget> parent = owner;
        // Name the captures by value: the table may be gone by the time of the first click. The
        // enabled test is for the shortcut, which fires whatever the button's state.
        auto run = [action = d.action, right = d.right, parent, button = QPointer<QAbstractButton>(button)] {
            if (!button || !button->isEnabled()) return;
            if (right && !CheckRight(*right, parent)) return;
            if (action) action();
        };
        QObject::connect(button, &QAbstractButton::clicked, owner, run);
        if (!d.key.isEmpty()) {
            auto* shortcut = new QShortcut(d.key, owner);
            shortcut->setObjectName(QLatin1String(d.name) + QStringLiteral("Key"));
            QObject::connect(shortcut, &QShortcut::activated, owner, run);
            if (d.key == QKeySequence(Qt::Key_Escape)) PopupsKeepEsc::Install();
        }
        if (toolBar)
            toolBar->addWidget(button);
        else
            row.layout->addWidget(button);
        row.buttons.append(button);
    }
    if (row.layout) row.layout->addStretch();
    return row;
}
