/*
 * Rearranges a menu's actions from a handler on its aboutToShow signal, so the work is repeated at
 * each showing.
 */
#include "inventory/ListMenus.h"

#include <QAction>
#include <QMenu>

namespace inventory {

void ColumnChooserFirst(QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        QList<QAction*> actions = menu->actions();
        // After an earlier move the chooser is no longer last, so nothing moves twice.
        if (actions.isEmpty() || actions.last()->text() != QStringLiteral("设置显示列")) return;
        QAction* chooser = actions.takeLast();
        menu->removeAction(chooser);
        if (!actions.isEmpty() && actions.last()->isSeparator()) menu->removeAction(actions.takeLast());
        // With no other entries, value(0) is null and insertAction appends.
        menu->insertAction(actions.value(0), chooser);
    });
}

} // namespace inventory
