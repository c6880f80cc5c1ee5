#pragma once
// The grid menus of the stock alarm and the expiry query, whose column chooser "设置显示列" stands
// first, above the list's own entries.

class QMenu;

namespace inventory {

// Called from a list window's AddContextActions: when the menu is shown, the column chooser the
// list puts last (after a separator) moves to the top.
void ColumnChooserFirst(QMenu* menu);

} // namespace inventory
