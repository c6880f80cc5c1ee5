#pragma once
// The print routines installed for one test as the program entry installs them
// (Printing::InstallPrintRoutines: the kit's print dispatch and the printing windows by name), and
// taken away when the object goes: the dispatch before it comes back, and the windows it registered
// leave the registry. A test program runs many suites in one start, and a window left registered
// changes what the next suite's menus, hubs and window lists hold.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "printing/PrintRoutines.h"

#include <QStringList>

namespace yytest {

class PrintRoutinesInstalled {
public:
    PrintRoutinesInstalled() : m_dispatch(GetPrintDispatch())
    {
        const QStringList before = Nav::WindowRegistry::Instance().ClassNames();
        Printing::InstallPrintRoutines();
        for (const QString& cls : Nav::WindowRegistry::Instance().ClassNames())
            if (!before.contains(cls)) m_windows << cls;
    }
    ~PrintRoutinesInstalled()
    {
        SetPrintDispatch(m_dispatch);
        for (const QString& cls : m_windows)
            Nav::WindowRegistry::Instance().Unregister(cls);
    }
    PrintRoutinesInstalled(const PrintRoutinesInstalled&) = delete;
    PrintRoutinesInstalled& operator=(const PrintRoutinesInstalled&) = delete;

private:
    PrintDispatch* m_dispatch;
    QStringList m_windows; // registered by the installation
};

} // namespace yytest
