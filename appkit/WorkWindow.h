#pragma once
// Work windows: the screens that the main window docks as closable tabs.
//
// A work window is any QWidget whose objectName is "F_" + the screen's name ("F_KC_Stock"). Each
// subsystem registers its windows once at start in the one registry (appkit/WindowRegistry.h),
// from its registration function that the program entry calls:
//
//     Nav::RegisterWindowClass<TF_KC_Stock>("TF_KC_Stock", true);   // docked
//
// and an opener (menu item, navigation tile, toolbar button) docks it:
//
//     DockRequest r;
//     r.formName = "F_KC_Stock";                       // the registered docked class of that form name
//     r.right = Right::Kc_StockQuery;                  // CheckRight first; refused -> nothing
//     r.recent = {"Form1", "AdvShapeButton3", "库存状况"};
//     r.before = [] { ... };                            // also when the window is open already
//     r.prepare = [](QWidget* f) { ... };               // a newly made window, before it shows
//     r.placement = Nav::Placement::Centred;
//     Form1->OpenDockedForm(r);
//
// A window of that name that is docked already only gets its tab activated. The main window
// restores the window's grid layouts from "Grid.ini" (section = its objectName) right after the
// factory made it, saves them when the window closes, and frees window and tab then. A TDockForm
// shown outside the tabs (a window of its own, or in a dialog around it) restores its layouts when
// it is first shown and saves them when it closes.
//
// Closing: the window's own close() (its Esc key, a button), the close button of its tab, or a
// double click on the tab row. A window may refuse in its closeEvent (ignore the event); a
// window that closes or hides itself loses its tab, and the tab to its left becomes active.
//
// Keys: while a work window's tab is active, Esc, F1-F9 and F12 pressed anywhere in the main
// window go to the window's key handler (DockKeyHandler::FormKeyDown) first, whatever control
// has the focus. TDockForm below is the usual base: Esc closes it, function keys are ignored
// until a subclass overrides FormKeyDown.

#include "appkit/WindowRegistry.h"
#include "core/auth/RightsCatalogue.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;

// The key handler of a work window (TDockForm has one; any docked widget may implement it).
class DockKeyHandler {
public:
    virtual ~DockKeyHandler() = default;
    // sender: the widget that had the key. True when the window acted on the key; the key then
    // goes nowhere else.
    virtual bool FormKeyDown(QObject* sender, QKeyEvent* event) = 0;
};

struct RecentEntry {
    QString form;    // "Form1", "Purchase", ...
    QString sender;  // control name
    QString caption; // text of the entry
};

struct DockRequest {
    QString formName;                      // object name of the window and its tab
    std::function<QWidget*()> create;      // empty: the docked window registered for formName
    std::optional<RightId> right;          // checked first (CheckRight); none: no check
    std::optional<RecentEntry> recent;     // recorded in the recent operations (Often)
    std::function<void()> before;          // after the right check, also when already open
    std::function<void(QWidget*)> prepare; // a newly made window, before it is shown
    Nav::Placement placement = Nav::Placement::Default;
};

// The usual base class of a work window.
class TDockForm : public QWidget, public DockKeyHandler {
    Q_OBJECT
public:
    // formName: "F_" + the screen's name; caption: the window's (and its tab's) caption.
    TDockForm(const QString& formName, const QString& caption, QWidget* parent = nullptr);
    ~TDockForm() override;

    // Esc closes the window; other keys are not used. Subclasses run their commands on their
    // function keys and call this for the rest.
    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

    // True while the window sits in a tab of the main window.
    bool IsDocked() const;

    // Asks the window whether it may close now (FormCloseQuery: a question to the operator, ...).
    bool QueryClose() { return FormCloseQuery(); }
    // Closes the window without asking again (after QueryClose agreed).
    void CloseWithoutQuery();

protected:
    // The close request: false keeps the window open (a question to the operator, ...).
    virtual bool FormCloseQuery() { return true; }
    // The window is closing (close the queries, ...). Grid layouts are saved after this.
    virtual void FormClose() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_skipQuery = false;
    QObject* m_keyPreview = nullptr; // own key preview while shown as a window of its own
    bool m_layoutsRestored = false;
};

// Open work windows: every one docked in a tab, the tab in front or behind, and every one shown as
// a window of its own or in a dialog.
//
// Before an account-set switch, a restore, the initialisation, a shift change or the end of the
// program: asks every open work window (FormCloseQuery), each with its tab brought to the front.
// False as soon as one refuses (it holds unsaved work; its tab stays in front); the others are then
// left as they are, and nothing switches. When all agree, the tabs in front before are again.
bool AskWorkWindowsToClose();
// After the switch (restore, initialisation, shift change): closes every open work window without
// asking again.
void CloseWorkWindows();
