#pragma once
// What the navigation needs of the main window. The main window fills a Host and gives it to
// its Navigator; every member may stay empty (the navigation then does without it, and the
// commands that need it are disabled).

#include "shell/nav/NavCommand.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace Nav {

// One request to dock a work window (the docking contract of the main window).
struct DockRequest {
    QString windowClass; // "TF_P_Purchase"
    QString formName;    // "F_P_Purchase": the form's and the tab's name
    Placement placement = Placement::Default;
    // Makes the form; parent: the tab sheet that will hold it (may be null: the host reparents
    // it). Empty: the host makes the form with a factory of its own (Host::knowsDockedWindow).
    std::function<QWidget*(QWidget* parent)> create;
    // Adjusts a newly made form before it is shown; empty: nothing to adjust.
    Prepare prepare;
};

struct Host {
    // Parent of the modal windows and of the permission-denied box.
    QPointer<QWidget> window;

    // Docks a work window: when a form named request.formName is open, activates its tab and
    // returns it; otherwise makes it with request.create on a new closable tab, calls
    // request.prepare on it, shows it with the placement asked for, activates the tab and
    // returns it. Null when nothing could be docked. Empty: docked windows are not offered.
    std::function<QWidget*(const DockRequest& request)> openDocked;

    // True when the main window can dock a window of that form name by itself (a factory of
    // its own); the request then comes with an empty `create`. Empty: it cannot.
    std::function<bool(const QString& formName)> knowsDockedWindow;

    // Makes the first tab ("功能导航窗口", the navigation pages) the active one.
    std::function<void()> showNavigationTab;

    // Brings a navigation page of the main window to the front (by its instance name,
    // "F_Sale1"). Empty: the pages are in the Navigator's own NavigationArea.
    std::function<void(const QString& page)> showPage;

    // Starts the mobile-upload companion, or brings it up when it runs already.
    // Empty: the menu item "移动客户端上传" is disabled.
    std::function<void()> startCompanion;

    // Shows an error raised while a command ran (the application's error box).
    // Empty: a message box with the error's text.
    std::function<void(const QString& text)> reportError;

    // The folder the help document ships in. Empty: the program's own folder.
    QString programFolder;
};

} // namespace Nav
