#pragma once
// The tables of the navigation: the nine navigation pages, every command (tiles and links of
// the pages, toolbar buttons and menu items of the main window), the menus in their order and
// the catalogue of operations that can become shortcuts.

#include "shell/nav/NavCommand.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Nav {

// Page keys (Often.Form) and the main window's key.
namespace Key {
inline const QString Purchase = QStringLiteral("Purchase");
inline const QString Sale = QStringLiteral("Sale");
inline const QString KC = QStringLiteral("KC");
inline const QString Money = QStringLiteral("Money1");
inline const QString Setup = QStringLiteral("Setup");
inline const QString ReportBB = QStringLiteral("ReportBB");
inline const QString Hygl = QStringLiteral("hygl");
inline const QString WX = QStringLiteral("WX");
inline const QString Often = QStringLiteral("Often");
inline const QString Form1 = QStringLiteral("Form1");
} // namespace Key

// The keys a shortcut or recent-operation row may name (compared exactly).
const QStringList& ShortcutKeys();

struct PageDef {
    QString instance;  // "F_Purchase1": the page's object name on the main window
    QString className; // "TF_Purchase"
    QString key;       // the key of its commands
    QString title;     // shown at the top of the page and in the menu "功能导航"
    QString navItem;   // the item of the menu "功能导航" that brings it forward
};

// The nine pages in their stacking order (purchasing first: it is in front after start-up).
const QVector<PageDef>& Pages();
const PageDef* FindPage(const QString& instanceOrKey);

// Every command. Pages show theirs in table order; menus list theirs in table order.
const QVector<Command>& Commands();

// The menus of the main menu, in order (each a caption of Command::menu).
const QStringList& MenuTitles();
// The menu that brings the navigation pages forward.
inline const QString NavigationMenuTitle = QStringLiteral("功能导航");

// One operation that can become a shortcut.
struct ShortcutOffer {
    QString caption;
    QString key;
    QString control;
};
// The catalogue of the customisation dialog, in its order (before controls that do not exist
// are left out, see Navigator::OfferedShortcuts).
const QVector<ShortcutOffer>& ShortcutCatalogue();

} // namespace Nav
