// The window kit's small parts: button rows from a table, the save with the hourglass, the print
// interface before and after printing/ fills it in, and the registry's docked windows.

#include "appkit/ButtonRow.h"
#include "appkit/PrintDispatch.h"
#include "appkit/SaveAction.h"
#include "appkit/WindowRegistry.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Drives the window kit from outside: real widgets receive clicks and keys, and scripts answer the
// boxes that open. The button tests share one window with a three-button table, where each action
// appends its caption to a list, so the list tells which actions ran and in what order. The other
// tests hand work functions to SaveWithWait, install a print dispatcher that records its calls,
// and register windows under test names. User rights, the override cursor, the dispatcher and the
// window registry are process-wide, so a test has to leave them as it found them.
class ButtonRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are copied before anything in SetUp can fail, because gtest runs TearDown
        // even after a fatal failure there and would otherwise restore empty values.
        m_rights = UserRights;
        m_user = CurrentUserName;
        CurrentUserName = QStringLiteral("张三");
        UserRights.fill(QString());
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("Edit1"));
        row = BuildButtonRow(&window,
                             {
                                 {"Button1", u"保存", Qt::Key_F2, [this] { ran << "保存"; }},
                                 {"Button2", u"删除", Qt::Key_F4, [this] { ran << "删除"; }, Right::Setup_Operators},
                                 {"Button3", u"退出", Qt::Key_Escape, [this] { ran << "退出"; }},
                             });
        layout->addWidget(edit);
        layout->addLayout(row.layout);
        window.show();
        QApplication::setActiveWindow(&window);
        // Key shortcuts work only in the active window, so the tests must not start before
        // activation has arrived.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        UserRights = m_rights;
        CurrentUserName = m_user;
    }

    QWidget window;
    QLineEdit* edit = nullptr;
    ButtonRow row;
    QStringList ran;

private:
    std::array<QString, 9> m_rights;
    QString m_user;
};

TEST_F(ButtonRowTest, TheTableGivesNamesCaptionsTipsAndKeys)
{
    ASSERT_EQ(row.buttons.size(), 3);
    auto* save = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("保存"));
    EXPECT_EQ(save->toolTip(), QStringLiteral("快捷键是：F2"));
    EXPECT_EQ(row.Button(QStringLiteral("Button3"))->toolTip(), QStringLiteral("快捷键是：Esc"));
    // autoDefault is what lets Enter in a dialog click a push button that does not have the focus.
    EXPECT_FALSE(save->autoDefault());
    EXPECT_EQ(row.Button(QStringLiteral("Nothing")), nullptr);

    QTest::mouseClick(save, Qt::LeftButton);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2);
    QTest::keyClick(edit, Qt::Key_Escape);
    // One mouse click and one F2 give the two saves. Both keys were sent to the edit, so a
    // button's key works without the button having the focus.
    EXPECT_EQ(ran, (QStringList{"保存", "保存", "退出"}));
}

// Esc that closes an open drop-down (a list's, a calendar's) closes only the drop-down; the next
// Esc is the window's.
TEST_F(ButtonRowTest, EscClosingAnOpenDropDownIsNotTheWindowsKey)
{
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    auto* date = new QDateEdit(&window);
    date->setCalendarPopup(true);
    window.layout()->addWidget(combo);
    window.layout()->addWidget(date);
    combo->setFocus();
    combo->showPopup();
    // The view's window() is the popup that holds the list, not the test window. While it is open
    // it takes the keyboard, so the first Esc is sent to the view and the second to the combo
    // itself.
    QWidget* list = combo->view()->window();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(ran.isEmpty()) << "the list's Esc";
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(ran, QStringList{"退出"});

    date->setFocus();
    // A calendar popup opens from the drop-down arrow at the right edge, so the click lands 6
    // pixels inside it, at half height.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2)); // the arrow
    QWidget* calendar = QApplication::activePopupWidget();
    ASSERT_NE(calendar, nullptr);
    // A popup without a focus widget gets the key itself.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    // Still the single entry from the combo part: a calendar Esc that reached the window would
    // have added a second.
    EXPECT_EQ(ran, QStringList{"退出"}) << "the calendar's Esc";
}

TEST_F(ButtonRowTest, EnterClicksTheFocusedButtonOnlyAndADisabledButtonsKeyDoesNothing)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(ran.isEmpty()) << "Enter in an edit is not a click of any button";

    QAbstractButton* save = row.Button(QStringLiteral("Button1"));
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    // The keypad's Enter is a different key code from Return, and both have to click the focused
    // button.
    QTest::keyClick(save, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ran, (QStringList{"保存", "保存"}));

    save->setEnabled(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2);
    // The count stays at the two earlier clicks, so F2 does not get round the disabled state.
    EXPECT_EQ(ran.size(), 2);
}

TEST_F(ButtonRowTest, ARefusedRightShowsTheBoxAndRunsNothing)
{
    // The row was built in SetUp, before this string was set. That the same button is refused now
    // and runs after the next change shows that the right is read at the click, not when the row
    // is built.
    UserRights[1] = QStringLiteral("0000000000000");
    yytest::ModalScript modal;
    // The script is set before the key is sent, because a modal box would hold keyClick until
    // something closes it.
    modal.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F4);
    // Nothing pending means that the box did open and its step was used; an empty list alone would
    // not show that.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(ran.isEmpty());

    UserRights[1] = QStringLiteral("1111111111111");
    QTest::mouseClick(row.Button(QStringLiteral("Button2")), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList{"删除"});
}

TEST(ButtonRowToolbar, ToolButtonsGoOntoTheToolbar)
{
    QWidget window;
    QToolBar bar(&window);
    int clicks = 0;
    // With the Tool style the button becomes a child of the bar and no layout is returned. The
    // empty key leaves it without a tip.
    const ButtonRow row = BuildButtonRow(&window, {{"ToolButton1", u"导出", {}, [&] { ++clicks; }}},
                                         ButtonStyle::Tool, &bar);
    EXPECT_EQ(row.layout, nullptr);
    auto* tool = qobject_cast<QToolButton*>(bar.findChild<QToolButton*>(QStringLiteral("ToolButton1")));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->toolTip().isEmpty());
    tool->click();
    EXPECT_EQ(clicks, 1);
}

TEST(SaveWithWait, TellsTheOutcomeAndGivesTheCursorBack)
{
    QWidget window;
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        // The cursor is checked inside the work function because the hourglass is there only while
        // the work runs; after the block it must be gone.
        EXPECT_TRUE(SaveWithWait(&window, [] { EXPECT_NE(QApplication::overrideCursor(), nullptr); }));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("保存成功！"));
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        // The exception does not leave SaveWithWait: its message becomes the text of the box, and
        // the result is false. The cursor has to be given back on this path too.
        EXPECT_FALSE(SaveWithWait(&window, [] { throw EDatabaseError(QStringLiteral("单据号重复")); }));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("单据号重复"));
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("保存失败"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        yytest::MsgBoxScript boxes; // no message asked for: none shown
        SaveMessages quiet;
        // An empty done text turns off the success box, while the result is still true.
        quiet.done.clear();
        EXPECT_TRUE(SaveWithWait(&window, [] {}, quiet));
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

// Stands in for real printing: each call leaves one string in the list, built from its arguments,
// so a test can check what arrived and in what order.
class RecordingPrints : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        calls << kind + QLatin1Char(' ') + id;
        return PrintResult::Printed;
    }
    PrintResult PrintSheet(const SheetPrint& sheet, QWidget*) override
    {
        calls << sheet.report;
        // Differs from the other methods' Printed, so the test can tell that the dispatcher's own
        // answer comes back to the caller.
        return PrintResult::Cancelled;
    }
    PrintResult PrintLabels(const LabelRun& run, QWidget*) override
    {
        // Counts the lines of the run, not the numbers they carry: lines with 3 and 1 are recorded
        // as "2".
        calls << QString::number(run.lines.size());
        return PrintResult::Printed;
    }
    PrintResult OpenReportDesigner(const QString& report, QWidget*) override
    {
        calls << QStringLiteral("design ") + report;
        return PrintResult::Printed;
    }
    QStringList calls;
};

TEST(PrintDispatch, NotAvailableUntilPrintingIsInstalled)
{
    // Holds only if no earlier test in the process left a dispatcher installed.
    ASSERT_EQ(GetPrintDispatch(), nullptr);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        EXPECT_EQ(PrintDocument(QStringLiteral("CK"), QStringLiteral("CK2026121400001"), PrintMode::Preview, nullptr),
                  PrintResult::NotAvailable);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("打印功能不可用！")});
    }
    RecordingPrints prints;
    // SetPrintDispatch returns the dispatcher it replaces: none here, and &prints at the end.
    EXPECT_EQ(SetPrintDispatch(&prints), nullptr);
    EXPECT_EQ(PrintDocument(QStringLiteral("CK"), QStringLiteral("CK1"), PrintMode::Print, nullptr),
              PrintResult::Printed);
    SheetPrint sheet;
    sheet.report = QStringLiteral("药品变动情况");
    EXPECT_EQ(PrintSheet(sheet, nullptr), PrintResult::Cancelled);
    EXPECT_EQ(PrintLabels({QString(), {{"1", "B1", 3}, {"2", "", 1}}}, nullptr), PrintResult::Printed);
    EXPECT_EQ(OpenReportDesigner(QStringLiteral("销售单"), nullptr), PrintResult::Printed);
    EXPECT_EQ(prints.calls, (QStringList{"CK CK1", "药品变动情况", "2", "design 销售单"}));
    // Uninstalling is required, since prints is a local and the global pointer would outlive it.
    EXPECT_EQ(SetPrintDispatch(nullptr), &prints);
}

TEST(WindowRegistry, FormNamesAndDockedLookup)
{
    struct Case {
        const char* windowClass;
        const char* formName;
    };
    // A class name that starts with TF loses its T; a name without that prefix stays as it is.
    for (const Case& c : {Case{"TF_S_XS", "F_S_XS"}, Case{"TFzhcx", "Fzhcx"}, Case{"Other", "Other"}})
        EXPECT_EQ(Nav::DefaultFormName(QString::fromLatin1(c.windowClass)), QString::fromLatin1(c.formName));

    Nav::WindowRegistry& registry = Nav::WindowRegistry::Instance();
    // The last argument says whether the window is docked. Registration uses the class name, while
    // FindDocked takes the form name derived from it: TF_Kit_Docked is found as F_Kit_Docked.
    Nav::RegisterWindow(QStringLiteral("TF_Kit_Docked"), [](QWidget* p) { return new QWidget(p); }, true);
    Nav::RegisterWindow(QStringLiteral("TF_Kit_Modal"), [](QWidget* p) { return new QWidget(p); }, false);
    ASSERT_NE(registry.FindDocked(QStringLiteral("F_Kit_Docked")), nullptr);
    EXPECT_EQ(registry.FindDocked(QStringLiteral("F_Kit_Docked"))->className, QStringLiteral("TF_Kit_Docked"));
    EXPECT_EQ(registry.FindDocked(QStringLiteral("F_Kit_Modal")), nullptr) << "a modal window is not docked";
    EXPECT_EQ(registry.FindDocked(QString()), nullptr);
    // The registry is a single shared instance, so entries left here would be seen by later tests.
    // Removal goes by class name.
    registry.Unregister(QStringLiteral("TF_Kit_Docked"));
    registry.Unregister(QStringLiteral("TF_Kit_Modal"));
    EXPECT_EQ(registry.FindDocked(QStringLiteral("F_Kit_Docked")), nullptr);
}

} // namespace
