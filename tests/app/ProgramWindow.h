#pragma once
// The program's main window as the program entry makes it, for the tests of the whole program:
// made at 1280x800 with the login through its dialog (admin, no password); then, after the test's
// own data, every part's windows, the navigation and the settings of the set, shown with the
// reminders and festival timers off, so that nothing else opens while the test runs.

#include "app/AllWindows.h"
#include "appkit/auth/CheckRight.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "shell/mainwin/LoginStep.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>

namespace yytest {

inline void LogInToMainWindow(std::unique_ptr<TForm1>& form, TDM& dm)
{
    form = std::make_unique<TForm1>(nullptr, false);
    form->resize(1280, 800);
    TForm1* f = form.get();
    dm.RightCheck = [f](int group, int position) { return CheckRight(group, position, f); };
    InstallSessionHooks(f);
    ModalScript modals;
    modals.on(QStringLiteral("F_Login"), [](QWidget* d) {
        auto* names = child<QComboBox>(d, "AdvComboBox1");
        EXPECT_EQ(names->currentText(), QStringLiteral("admin"));
        trigger(*d, "AdvShapeButton1");
    });
    ASSERT_TRUE(RunLogin(f));
    ASSERT_EQ(CurrentUserName, QStringLiteral("admin"));
}

inline void ShowMainWindow(TForm1& form)
{
    RegisterAllWindows();
    Nav::AttachToMainWindow(&form);
    ASSERT_TRUE(form.AfterLogin());
    form.show();
    QApplication::setActiveWindow(&form);
    form.Timer2->stop();
    form.Timer_jrtx->stop();
    QApplication::processEvents();
}

} // namespace yytest
