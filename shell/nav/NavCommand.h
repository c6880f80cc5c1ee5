#pragma once
// One command of the navigation: a tile or link of a navigation page, an item of the main menu
// or a toolbar button of the main window. Every command is a row of the tables in NavTables.cpp;
// the Navigator (Navigator.h) runs them.
//
// A command is addressed by the key of its owner and its control name, as the recent-operations
// list (Often.Form, Often.Sender) stores it:
//   "Purchase", "Sale", "KC", "Money1", "Setup", "WX"  the navigation pages with a key of their own
//   "ReportBB", "hygl"                                  the statistics and member pages (no key of
//                                                       their own in the recent-operations list)
//   "Form1"                                             the main window: toolbar buttons and menu items
//
// What a command does is one of:
//   - open a window (registered by its class name in the WindowRegistry), docked in a tab of the
//     main window or as a modal dialog, after its right check, closing the shared datasets it
//     names and recording its recent operation;
//   - run another command (a menu item that repeats a tile, a tile that runs a toolbar button),
//     with all of that command's own checks;
//   - a special action of the shell (bring a navigation page forward, the help document, ...).

#include "appkit/WindowRegistry.h"
#include "core/auth/RightsCatalogue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace Nav {

class Navigator;

// How an opener shows its window.
enum class Mode {
    Docked, // in a closable tab of the main window (the docking contract)
    Modal,  // created, shown modally, freed
};

// What kind of control shows the command.
enum class Widget {
    Tile,     // large picture button of a page
    SideTile, // small picture button at the side of a page (runs another command)
    Link,     // text link of a page
    Panel,    // a panel of the repair page (the panel and its picture are one click)
    Toolbar,  // a toolbar button of the main window (the main window builds it)
    MenuItem, // an item of the main menu
};

struct CommandRef {
    QString key;
    QString control;
    bool operator==(const CommandRef&) const = default;
};

// The recent-operation entry a command records (Often.Form, Often.Sender, Often.Caption).
struct RecentEntry {
    QString form;
    QString sender;
    QString caption;
    bool operator==(const RecentEntry&) const = default;
};

// Adjusts a newly made window before it is shown (a caption, a page, a pressed button).
using Prepare = std::function<void(QWidget* form)>;
// A special action; returns true when it did something.
using Special = std::function<bool(Navigator& nav)>;
// Whether a special action can be offered now.
using SpecialAvailable = std::function<bool(const Navigator& nav)>;

struct Command {
    QString key;
    QString control;
    QStringList aliases; // further control names that reach the same handler
    QString caption;     // hint of a tile, caption of a link or menu item
    Widget widget = Widget::Tile;
    QString menu;                 // menu items: the caption of their menu
    bool hidden = false;          // a menu item that is not shown (still reachable by other commands)
    bool separatorBefore = false; // a menu item that starts a new group of its menu

    std::optional<RightId> right; // the right checked first; none: no check
    // The right this opener needs is not in the rights catalogue yet: the command stays disabled
    // until the catalogue gets it and the table names it.
    bool awaitingRight = false;
    QStringList closes;                // shared datasets of the data module closed before opening
    std::optional<RecentEntry> recent; // recorded before the window opens; none: nothing recorded

    // Opening a window.
    QString window;   // class name ("TF_P_Purchase")
    QString formName; // object name of the form; empty: "F_" + the class name without "TF_"
    Mode mode = Mode::Docked;
    Placement placement = Placement::Default;
    Prepare prepare; // on a newly made form only

    // Running another command.
    std::optional<CommandRef> runs;

    // A special action.
    Special special;
    SpecialAvailable specialAvailable;

    CommandRef Ref() const { return {key, control}; }
    bool Opens() const { return !window.isEmpty(); }
    // The object name of the form this command opens.
    QString FormName() const;
    // True when the command is reached by this control name (its own or an alias).
    bool Answers(const QString& controlName) const;
};

// Builds table rows: Cmd("Sale", "AdvShapeButton1", "商品销售").Right(...).Recent(...).Docks(...)
class Cmd {
public:
    Cmd(const QString& key, const QString& control, const QString& caption, Widget widget = Widget::Tile)
    {
        c.key = key;
        c.control = control;
        c.caption = caption;
        c.widget = widget;
    }
    Cmd& Alias(const QString& control)
    {
        c.aliases.append(control);
        return *this;
    }
    Cmd& Right(RightId right)
    {
        c.right = right;
        return *this;
    }
    Cmd& AwaitingRight()
    {
        c.awaitingRight = true;
        return *this;
    }
    Cmd& Closes(const QStringList& datasets)
    {
        c.closes = datasets;
        return *this;
    }
    // Recorded under the command's own key.
    Cmd& Recent(const QString& sender, const QString& caption)
    {
        c.recent = RecentEntry{c.key, sender, caption};
        return *this;
    }
    // Recorded under another key (a page that mirrors another page's tile).
    Cmd& RecentAs(const QString& key, const QString& sender, const QString& caption)
    {
        c.recent = RecentEntry{key, sender, caption};
        return *this;
    }
    Cmd& Docks(const QString& window, Placement placement = Placement::Default)
    {
        c.window = window;
        c.mode = Mode::Docked;
        c.placement = placement;
        return *this;
    }
    Cmd& ShowsModal(const QString& window)
    {
        c.window = window;
        c.mode = Mode::Modal;
        return *this;
    }
    Cmd& FormName(const QString& name)
    {
        c.formName = name;
        return *this;
    }
    Cmd& Prepares(Prepare prepare)
    {
        c.prepare = std::move(prepare);
        return *this;
    }
    Cmd& Runs(const QString& key, const QString& control)
    {
        c.runs = CommandRef{key, control};
        return *this;
    }
    Cmd& Does(Special action, SpecialAvailable available = {})
    {
        c.special = std::move(action);
        c.specialAvailable = std::move(available);
        return *this;
    }
    Cmd& InMenu(const QString& menu)
    {
        c.menu = menu;
        c.widget = Widget::MenuItem;
        return *this;
    }
    Cmd& Hidden()
    {
        c.hidden = true;
        return *this;
    }
    Cmd& SeparatorBefore()
    {
        c.separatorBefore = true;
        return *this;
    }
    operator Command() const { return c; }

private:
    Command c;
};

} // namespace Nav
