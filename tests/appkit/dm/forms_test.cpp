// Form lookup, grid columns and ending another process.

#include "appkit/FormServices.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks the lookup of open forms by object name, the search for a grid column by field name, the
// column chooser and its right, and the ending of another process. The form tests use plain
// widgets, the chooser is driven by a script queued before the call that opens the dialog, and the
// process tests start real shell children. The chooser reads the global UserRights, so its fixture
// resets the session state after each test.
TEST(DmForms, FindFormFindsOpenFormsByName)
{
    TDM dm;
    EXPECT_FALSE(FindForm(nullptr, QStringLiteral("F_S_XS")));

    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("F_S_XS"));
    EXPECT_TRUE(FindForm(&QWidget::staticMetaObject, QStringLiteral("F_S_XS")));
    EXPECT_EQ(FindFormWidget(QStringLiteral("F_S_XS")), dialog);
    EXPECT_FALSE(FindForm(nullptr, QStringLiteral("f_s_xs"))) << "names compare exactly";
    EXPECT_FALSE(FindForm(nullptr, QString()));

    // A form docked in a tab of the main window.
    QTabWidget tabs;
    auto* docked = new QWidget;
    docked->setObjectName(QStringLiteral("F_Member"));
    // addTab makes the page a child of the tab widget, so a search over top-level windows alone
    // would miss it. Nothing here is shown either: existing is enough to count as open.
    tabs.addTab(docked, QStringLiteral("会员管理"));
    EXPECT_EQ(FindFormWidget(QStringLiteral("F_Member")), docked);

    delete dialog;
    EXPECT_FALSE(FindForm(nullptr, QStringLiteral("F_S_XS"))) << "a freed form is not open";
    // Deleting the page also takes it out of the tab widget, so tabs does not delete it a second
    // time at the end of the test.
    delete docked;
    EXPECT_FALSE(FindForm(nullptr, QStringLiteral("F_Member")));
}

TEST(DmForms, RegisteredFormsComeFirstAndLeaveWhenFreed)
{
    TDM dm;
    // The unregistered form is created first, so finding the other one can only come from its
    // registration, not from the order of creation.
    auto* loose = new QWidget;
    loose->setObjectName(QStringLiteral("F_KC"));
    auto* registered = new QWidget;
    registered->setObjectName(QStringLiteral("F_KC"));
    RegisterForm(registered);
    // Registering twice must count once: an entry left over after the delete below would point to
    // a freed widget.
    RegisterForm(registered);
    EXPECT_EQ(FindFormWidget(QStringLiteral("F_KC")), registered);
    delete registered;
    EXPECT_EQ(FindFormWidget(QStringLiteral("F_KC")), loose);
    delete loose;
    EXPECT_EQ(FindFormWidget(QStringLiteral("F_KC")), nullptr);
}

TEST(DmForms, GetDjIndexFindsTheUnitPriceColumn)
{
    // The first match wins and case is ignored: "dj" is found at 1 in {P_ID, DJ} and at 2 in the
    // row that has it twice. A result of 0 means either the first column or no match, so a caller
    // cannot tell the two apart.
    const struct {
        QStringList fields;
        int index;
    } cases[] = {
        {{"dj", "sl", "je"}, 0},
        {{"P_ID", "P_Name", "sl"}, 0}, // no such column: 0 as well
        {{"P_ID", "P_Name", "dj", "dj"}, 2},
        {{"P_ID", "DJ"}, 1},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDM::GetDjIndex(c.fields, QStringLiteral("dj")), c.index)
            << c.fields.join(QLatin1Char(',')).toStdString();
}

TEST(DmForms, GetDjIndexOnAGrid)
{
    DataGrid withDj;
    withDj.AddColumn(QStringLiteral("dj"), QStringLiteral("单价"));
    withDj.AddColumn(QStringLiteral("sl"), QStringLiteral("数量"));
    DataGrid later;
    later.AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"));
    later.AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"));
    later.AddColumn(QStringLiteral("dj"), QStringLiteral("单价"));
    later.MoveColumn(2, 0); // shown first, still the third column declared
    DataGrid without;
    without.AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"));

    EXPECT_EQ(GetDjIndex(&withDj, QStringLiteral("dj")), 0);
    EXPECT_EQ(GetDjIndex(&later, QStringLiteral("dj")), 2);
    EXPECT_EQ(GetDjIndex(&without, QStringLiteral("dj")), 0);
    EXPECT_EQ(GetDjIndex(static_cast<const DataGrid*>(nullptr), QStringLiteral("dj")), 0);
}

class ColumnChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"));
        grid.AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"));
        grid.AddColumn(QStringLiteral("dj"), QStringLiteral("单价"));
    }
    void TearDown() override { ResetSessionState(); }

    QWidget window;
    // The grid is a child of window but also a member. Declared after it, the grid is destroyed
    // first and leaves its parent, so window never deletes it.
    DataGrid grid{&window};
    TDM dm;
};

TEST_F(ColumnChooser, OpensForAnOperatorWithTheRight)
{
    UserRights[6] = QStringLiteral("1111111111");
    yytest::ModalScript modal;
    // The handler is queued before SeTtitle because that call does not return until the dialog is
    // closed.
    modal.then([](QWidget* d) {
        auto* list = d->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        ASSERT_NE(list, nullptr);
        // Row 1 of the list is P_Name, so columns 0 and 2 stay visible.
        list->item(1)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    EXPECT_TRUE(SeTtitle(&grid));
    EXPECT_EQ(grid.VisibleColumns(), (QList<int>{0, 2}));
}

TEST_F(ColumnChooser, IsRefusedWithoutRightNine)
{
    // Positions count from 1: the ninth character is the 0, and the ones around it do not help.
    UserRights[6] = QStringLiteral("1111111101");
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        EXPECT_FALSE(SeTtitle(&grid));
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("您没有权限操作该功能！"));
    }
    EXPECT_EQ(grid.VisibleColumns().size(), 3);

    // The rights code's own test, when installed, decides.
    QList<QPair<int, int>> asked;
    dm.RightCheck = [&](int group, int position) {
        asked.append({group, position});
        return false;
    };
    EXPECT_FALSE(SeTtitle(&grid));
    // The check is asked once, for group 6 and position 9, and its answer alone refuses the
    // chooser.
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{6, 9}}));
}

TEST_F(ColumnChooser, AShortRightsStringAllows)
{
    UserRights[6] = QStringLiteral("0000"); // position 9 missing: allowed
    bool opened = false;
    yytest::ModalScript modal;
    modal.then([&opened](QWidget* d) {
        opened = true;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    });
    // False means "not saved" here and "refused" in the test above; the opened flag tells the two
    // apart.
    EXPECT_FALSE(SeTtitle(&grid)) << "left without saving";
    EXPECT_TRUE(opened);
    EXPECT_EQ(grid.VisibleColumns().size(), 3);
}

class TerminateApp : public ::testing::Test {
protected:
    // The ASSERT macros leave the function with a plain return, so this helper has to stay void.
    void start(QProcess& p, const QString& script)
    {
        // The script says "ready" once it has set itself up (a trap, say): only then is it asked.
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(p.waitForReadyRead(5000));
    }
    TDM dm;
};

TEST_F(TerminateApp, AProcessThatStopsOnRequestEndsWithinTheWait)
{
    QProcess p;
    // exec replaces the shell with sleep under the same process id, so the request reaches the
    // sleeping process itself and not a shell waiting for it.
    start(p, QStringLiteral("echo ready; exec sleep 30"));
    QElapsedTimer t;
    t.start();
    // A wait far longer than any stall of a busy machine: ending well within it is ending on the
    // request.
    dm.TerminateApp(p.processId(), 120000);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_LT(t.elapsed(), 60000) << "it ended on the request, without the whole wait";
    // QProcess reports an end by a signal as CrashExit; a normal exit would give NormalExit.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
}

TEST_F(TerminateApp, AProcessThatIgnoresTheRequestIsEndedAfterTheWait)
{
    QProcess p;
    // A signal ignored by the shell stays ignored after exec, so sleep does not react to TERM
    // either and has to be ended by force.
    start(p, QStringLiteral("trap '' TERM; echo ready; exec sleep 30"));
    QElapsedTimer t;
    t.start();
    dm.TerminateApp(p.processId(), 300);
    EXPECT_GE(t.elapsed(), 300) << "it was given the time to close";
    EXPECT_TRUE(p.waitForFinished(60000)) << "then it was ended";
}

TEST_F(TerminateApp, ZeroWaitStillEndsTheProcess)
{
    QProcess p;
    start(p, QStringLiteral("trap '' TERM; echo ready; exec sleep 30"));
    // With no time to wait, a process that ignores the request must still be ended.
    dm.TerminateApp(p.processId(), 0);
    EXPECT_TRUE(p.waitForFinished(60000));
}

TEST_F(TerminateApp, NeverTheOwnProcessOrAnEndedOne)
{
    // If the own process were not spared, the test program would end here and no later line would
    // run.
    dm.TerminateApp(QCoreApplication::applicationPid(), 0);
    QProcess p;
    start(p, QStringLiteral("echo ready; exit 0"));
    // Kept now because QProcess gives 0 as the process id once the program has ended.
    const qint64 pid = p.processId();
    ASSERT_TRUE(p.waitForFinished(2000));
    dm.TerminateApp(pid, 100); // gone already: nothing happens
    SUCCEED() << "still running";
}

} // namespace
