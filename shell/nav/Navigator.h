#pragma once
// Runs the commands of the navigation tables (NavTables.h) and builds what shows them: the main
// menu, the navigation pages and the shortcut buttons.
//
// The main window makes one Navigator with a Host (NavHost.h) and then
//   setMenuBar(nav->CreateMenuBar(this));                  // MainMenu1
//   firstTabLayout->addWidget(nav->CreateNavigationArea()); // the nine pages, stacked
//   leftBarButton -> nav->ShowPage("F_Sale1");             // the six navigation buttons
//   toolbar button / F-key -> nav->Trigger("Form1", "AdvShapeButton3");
//   after the login and after an account-set switch: nav->RebuildShortcuts();
//
// Running a command that opens a window (the steps of every opener):
//   1. the right check (CheckRight): a denied right shows the permission-denied box and nothing
//      else happens;
//   2. the shared datasets the command names are closed (also when the window is open already);
//   3. hourglass cursor; the recent operation is recorded;
//   4. docked: the host docks the window (or activates its open tab); modal: the window is made,
//      the cursor restored, the window shown modally and freed;
//   5. normal cursor.
// A command whose window is not registered (WindowRegistry.h) is shown disabled and does nothing.

#include "shell/nav/NavCommand.h"
#include "shell/nav/NavHost.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

class QAbstractButton;
class QAction;
class QMenuBar;
class QWidget;
class WaitCursor;

namespace Nav {

class NavigationArea;
class TF_Often;
struct PageDef;
struct ShortcutOffer;

enum class Outcome {
    Opened,      // a window was opened (or its tab activated)
    Done,        // a special action ran
    Denied,      // the right check failed (the permission-denied box was shown)
    Unavailable, // the command is disabled (its window is not registered, ...)
    NotFound,    // no command of that key and control name
    Failed,      // an error was raised (and reported when run through Trigger)
};

class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(Host host = {}, QObject* parent = nullptr);
    ~Navigator() override;

    Host& GetHost() { return m_host; }
    const Host& GetHost() const { return m_host; }

    // The command answering to that key and control name (its own name or an alias).
    static const Command* Find(const QString& key, const QString& control);
    static const Command* Find(const CommandRef& ref) { return Find(ref.key, ref.control); }
    // The command a command finally runs (itself unless it runs another one).
    static const Command* Target(const Command& command);

    // True when the command can be run now.
    bool IsAvailable(const Command& command) const;
    bool IsAvailable(const QString& key, const QString& control) const;

    // Runs the command; errors reach the caller.
    Outcome Run(const Command& command);
    Outcome Run(const QString& key, const QString& control);
    // Runs the command as a click does: an error is reported (Host::reportError) and gives Failed.
    Outcome Trigger(const QString& key, const QString& control);
    Outcome Trigger(const Command& command);

    // Opens a registered window the way it is registered (docked or modal), without a right
    // check or a recent operation: for code that opens a window of another part of the program.
    Outcome Open(const QString& windowClass);

    // The main menu "MainMenu1" with every menu and item of the tables.
    QMenuBar* CreateMenuBar(QWidget* parent = nullptr);
    // One navigation page (a page of Pages()), its controls bound to their commands.
    QWidget* CreatePage(const PageDef& page, QWidget* parent = nullptr);
    // The nine navigation pages, stacked, the purchasing page in front (when the host has no
    // page stack of its own).
    NavigationArea* CreateNavigationArea(QWidget* parent = nullptr);
    NavigationArea* Area() const;
    // Brings a navigation page to the front (by its instance name "F_Sale1" or its key), after
    // making the first tab of the main window the active one. False for an unknown page.
    bool ShowPage(const QString& page);

    // Rebuilds the shortcut buttons of the shortcut page from Often.
    void RebuildShortcuts();

    // Special actions of the menu.
    bool StartCompanion();
    // "软件帮助": opens the program's manual, which ships beside the program, in the program the
    // desktop uses for it (a browser).
    bool OpenHelpDocument();
    static QString HelpDocumentName();
    QString HelpDocumentPath() const;

    // The operations the shortcut dialog offers: the catalogue without the ones whose control
    // does not exist.
    static QVector<ShortcutOffer> OfferedShortcuts();
    // True when a shortcut row (Often.Form, Often.Sender) reaches a command.
    static bool ShortcutExists(const QString& key, const QString& control);

    // Makes a control run a command when clicked (or triggered), and keeps its enabled state in
    // step with IsAvailable.
    void Bind(QAction* action, const CommandRef& ref);
    void Bind(QAbstractButton* button, const CommandRef& ref);
    // Re-reads the enabled state of every bound control.
    void RefreshEnabled();

    // Closes one shared dataset of the data module by its name ("ADOQuery1", "ADOCGDD", ...);
    // false for a name the data module does not have.
    static bool CloseSharedDataset(const QString& name);

Q_SIGNALS:
    // After a command opened a window (docked or modal) or ran its special action.
    void CommandRan(const QString& key, const QString& control);

private:
    Outcome RunCommand(const Command& command, int depth);
    bool IsAvailable(const Command& command, int depth) const;
    Outcome OpenWindow(const Command& command);
    Outcome Show(const QString& windowClass, Mode mode, Placement placement, const QString& formName,
                 const Prepare& prepare, WaitCursor* cursor);
    void Report(const QString& text);

    Host m_host;
    QPointer<NavigationArea> m_area;
    QPointer<TF_Often> m_often;
    QList<QPair<QPointer<QAction>, CommandRef>> m_actions;
    QList<QPair<QPointer<QAbstractButton>, CommandRef>> m_buttons;
};

} // namespace Nav
