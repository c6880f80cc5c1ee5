#pragma once
// The one registry of the program's windows, by class name.
//
// The menu, the navigation pages, the toolbar, the shortcuts and any window that opens a window of
// another subsystem name the windows they open by class name ("TF_S_XS"), never by include; a
// window becomes reachable when its part of the program registers it, in the subsystem's one
// registration function that the program entry (app/main.cpp) calls:
//
//     Nav::RegisterWindow("TF_S_XS", [](QWidget* parent) { return new TF_S_XS(parent); }, true);
//     Nav::RegisterWindowClass<TF_Set_Parameter>("TF_Set_Parameter", false);
//
// Until then every command that opens it is shown and disabled. Registering enables those
// commands at once (menus and pages listen to Changed()).
//
// The factory makes a new instance whenever an opener needs one. Its parent is the tab that will
// hold a docked window, or the main window for a modal one. A docked window is a plain widget
// (its opener puts it into a tab); a modal window is normally a QDialog (a plain widget that an
// opener shows modally is put into a dialog of its own). The form's objectName should be "F_"
// followed by the class name without "TF_" (the opener sets it when it differs). `docked` says
// how the window is meant to be shown; each opener in the tables states how it shows it. The main
// window docks a window it is asked for by form name ("F_KC_Stock") with the factory of the
// docked class of that name (FindDocked).

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Nav {

// How an opener docks a window, as its table states it. Every docked window fills its tab, its
// grids taking the room; a window that gave itself a size (its designed size) is never made smaller
// than that, nor than its parts need: a smaller tab scrolls.
enum class Placement {
    Default,  // as the main window docks it
    Centred,  // "centred" in the opener's table
    Designed, // "with the designed position"
    Client,   // aligned to the client area
};

// The object name of the form of a window class: "TF_S_XS" -> "F_S_XS", "TFzhcx" -> "Fzhcx".
QString DefaultFormName(const QString& windowClass);

using WindowFactory = std::function<QWidget*(QWidget* parent)>;

struct RegisteredWindow {
    QString className;
    WindowFactory factory;
    bool docked = true;
};

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    static WindowRegistry& Instance();

    // Registers (or replaces) a window. A null factory removes it.
    void Register(const QString& className, WindowFactory factory, bool docked);
    void Unregister(const QString& className);
    // The registered window; null when it is not registered.
    const RegisteredWindow* Find(const QString& className) const;
    // The docked window whose form name (DefaultFormName) is formName; null when there is none.
    const RegisteredWindow* FindDocked(const QString& formName) const;
    bool Contains(const QString& className) const { return Find(className) != nullptr; }
    QStringList ClassNames() const;
    // Removes every registration (tests).
    void Clear();

Q_SIGNALS:
    void Changed();

private:
    WindowRegistry() = default;
    QHash<QString, RegisteredWindow> m_windows;
};

inline void RegisterWindow(const QString& className, WindowFactory factory, bool docked)
{
    WindowRegistry::Instance().Register(className, std::move(factory), docked);
}

template <class Form> void RegisterWindowClass(const QString& className, bool docked)
{
    RegisterWindow(
        className, [](QWidget* parent) -> QWidget* { return new Form(parent); }, docked);
}

inline bool IsWindowRegistered(const QString& className)
{
    return WindowRegistry::Instance().Contains(className);
}

} // namespace Nav
