#pragma once
// The program's main window as the program entry makes it, for the tests of the whole program:
// made at 1280x800 with the login through its dialog (admin, no password); then, after the test's
// own data, every part's windows, the navigation and the settings of the set, shown with the
// reminders and festival timers off, so that nothing else opens while the test runs.

#include "app/AllWindows.h"
#include "appkit/WindowFrame.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "shell/mainwin/LoginStep.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "tests/harness/Keys.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/SessionTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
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

// Fixture of the tests of the whole program: a session on a fresh set with the reminders window
// off, and the main window made by the login (`form`, freed before the set). A test adds its data,
// then shows the window (ShowMainWindow).
class ProgramWindowTest : public SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        IniFile(AppHome::FilePath(QLatin1String(AppHome::SysSetupIni)))
            .WriteBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), false);
        ASSERT_NO_FATAL_FAILURE(LogInToMainWindow(form, *m_dm));
    }
    void TearDown() override
    {
        form.reset();
        QApplication::processEvents();
        SessionTest::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    std::unique_ptr<TForm1> form;
};

// A registered window shown as the navigation shows it, without a modal loop: a docked one in a
// tab of the main window; any other at the size it asks for, a plain widget in a dialog of its own
// (kept in `frame`). Null when the class has no factory or made no window.
inline QPointer<QWidget> ShowRegisteredWindow(TForm1& form, const QString& cls, std::unique_ptr<QDialog>& frame)
{
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().Find(cls);
    if (!reg || !reg->factory) return nullptr;
    QPointer<QWidget> w;
    if (reg->docked) {
        DockRequest r;
        r.formName = Nav::DefaultFormName(cls);
        r.placement = Nav::Placement::Designed;
        w = form.OpenDockedForm(r);
    } else {
        w = reg->factory(&form);
        if (w && !qobject_cast<QDialog*>(w.data())) frame = Nav::FrameWindow(w, &form, Nav::DefaultFormName(cls));
        if (w) {
            w->window()->setWindowModality(Qt::NonModal);
            w->window()->show();
        }
    }
    return w;
}

} // namespace yytest
