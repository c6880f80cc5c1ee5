#pragma once
// The program's application object. Every event goes through notify(); an exception that leaves
// an event handler (a click, a timer, a queued call) is caught there and shown in a message box
// ("系统信息", error icon) instead of ending the program.

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Names the program for the system ("yy"). It has no display name: a window's title is its
    // caption alone, not the caption with the program's title after it.
    static void NameProgram();
};

// The text of an exception for the operator.
QString ExceptionText(std::exception_ptr e);

// Shows an exception that nothing else handled. TDM::EndProcess ends the program instead.
void ShowUnhandledException(std::exception_ptr e);

// Calls f; an exception leaving it is shown (ShowUnhandledException) and the result is `failed`.
bool RunGuarded(const std::function<bool()>& f, bool failed = false);
