// Operation-log viewer: the filter (days by their date part, operator, bound values), the
// operator list, the filter row, and emptying the log with and without the right.

#include "SettingsTest.h"

#include "core/dm/Globals.h"
#include "platform/widgets/DataGrid.h"
#include "shell/settings/TF_Log.h"
#include "shell/settings/UseLogQuery.h"
#include "tests/harness/GridTyping.h"
#include "tests/harness/Keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

namespace {

using settingstest::ModalScript;
using settingstest::SettingsTest;

// Tests the operation-log window at three levels: the filter applied straight to a query, the
// window driven through its controls, and the window placed in a dialog. SetUp writes log rows
// with times at the edges of a day; query() sets dates and operator and presses the search button,
// and gridContents() reads back what the grid shows. Emptying the log is checked both in the table
// and in the grid, because the window has to query again afterwards.
class UseLogViewer : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // O'Brien carries a quote, doubled here for SQL, so that a name pasted into a statement
        // would break it. The user admin is not inserted, as the tests expect it to be there
        // already.
        exec("insert into Users(id,U_Name) values('02','zhang'),('03','O''Brien')");
        // The times 00:00:00 and 23:59:59 show whether whole days are compared. The row without a
        // date matches no range, so a query for March gives four of the five rows.
        const QVariantList rows[] = {
            {"2024-03-01 00:00:00", "admin", "登录系统"},
            {"2024-03-15 23:59:59", "zhang", "保存销售单"},
            {"2024-03-16 00:00:00", "admin", "退出程序"},
            {"2024-03-10 12:00:00", "O'Brien", "修改参数"},
            {QVariant(), "admin", "无日期"},
        };
        for (const QVariantList& r : rows)
            exec("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)", r);
    }
    QSet<QString> contents(TMyADOQuery& q)
    {
        // A set, because the order of the rows is not under test here. The texts written by SetUp
        // all differ, so no row is lost in it.
        QSet<QString> out;
        for (q.First(); !q.Eof(); q.Next())
            out.insert(q.FieldByName("Content").AsString());
        return out;
    }
    QSet<QString> gridContents(TF_Log& log)
    {
        // Reads the cells of the grid and not the query, so the effect of the filter row is
        // included.
        auto* grid = log.findChild<DataGrid*>("DBGridEh1");
        QSet<QString> out;
        const int col = grid->ColumnOfField("Content");
        for (int r = 0; r < grid->RowCount(); ++r)
            out.insert(grid->CellText(r, col));
        return out;
    }
    void query(TF_Log& log, QDate from, QDate to, int operatorIndex = 0)
    {
        // The criteria are set before the button is pressed, so the search sees them together.
        // Operator index 0 is the entry for every operator; findText gives -1 for an unknown name,
        // which would clear the selection instead of failing.
        log.findChild<QDateEdit*>("DateTimePicker1")->setDate(from);
        log.findChild<QDateEdit*>("DateTimePicker2")->setDate(to);
        log.findChild<QComboBox*>("AdvComboBox1")->setCurrentIndex(operatorIndex);
        log.findChild<QPushButton*>("Button1")->click();
    }
};

TEST_F(UseLogViewer, FilterByDaysAndOperator)
{
    struct Case {
        QDate from, to;
        QString oper;
        QSet<QString> expected;
    };
    // An empty operator stands for every operator. The first case shows both edges: 2024-03-01
    // 00:00:00 and 2024-03-15 23:59:59 are in, 2024-03-16 00:00:00 is out.
    const Case cases[] = {
        {{2024, 3, 1}, {2024, 3, 15}, {}, {"登录系统", "保存销售单", "修改参数"}},
        // Only the date part counts: the last second of the to-day is in.
        {{2024, 3, 15}, {2024, 3, 15}, {}, {"保存销售单"}},
        {{2024, 3, 16}, {2024, 3, 16}, {}, {"退出程序"}},
        // A from-day after the to-day lists nothing.
        {{2024, 3, 16}, {2024, 3, 1}, {}, {}},
        {{2024, 3, 1}, {2024, 3, 31}, "zhang", {"保存销售单"}},
        {{2024, 3, 1}, {2024, 3, 31}, "admin", {"登录系统", "退出程序"}},
        {{2024, 3, 1}, {2024, 3, 31}, "O'Brien", {"修改参数"}},
        // The operator is a value, never part of the statement.
        {{2024, 3, 1}, {2024, 3, 31}, "x' or '1'='1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.oper.toStdString());
        // A fresh query per case, so nothing of the previous filter remains.
        TMyADOQuery q;
        ApplyUseLogFilter(q, {c.from, c.to, c.oper});
        q.Open();
        EXPECT_EQ(contents(q), c.expected);
    }
}

TEST_F(UseLogViewer, WindowListsTodayAndEveryOperator)
{
    // Written before the window is made, because the window queries on construction: the grid is
    // read below without a press of the search button.
    exec("insert into UseLog(Date_Time,U_Name,Content) values(:v0,'admin','今天的操作')",
         {QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")});
    TF_Log log;
    auto* operators = log.findChild<QComboBox*>("AdvComboBox1");
    // The entry for every operator, then admin, zhang and O'Brien.
    ASSERT_EQ(operators->count(), 4);
    EXPECT_EQ(operators->itemText(0), QStringLiteral("所有操作员"));
    EXPECT_EQ(operators->currentIndex(), 0);
    QSet<QString> names;
    for (int i = 1; i < operators->count(); ++i)
        names.insert(operators->itemText(i));
    EXPECT_EQ(names, (QSet<QString>{"admin", "zhang", "O'Brien"}));
    EXPECT_EQ(gridContents(log), QSet<QString>{QStringLiteral("今天的操作")});

    query(log, {2024, 3, 1}, {2024, 3, 31}, operators->findText("zhang"));
    EXPECT_EQ(gridContents(log), QSet<QString>{QStringLiteral("保存销售单")});
    auto* grid = log.findChild<DataGrid*>("DBGridEh1");
    // The footer has its label under the time column and the number of rows under the operator
    // column.
    EXPECT_EQ(grid->FooterText(grid->ColumnOfField("Date_Time")), QStringLiteral("记录数："));
    EXPECT_EQ(grid->FooterValue("U_Name").toInt(), 1);
}

// What the operator sees on opening: the criteria bar's captions, today in both dates, the
// columns, the tool buttons with their key hints and the status line.
TEST_F(UseLogViewer, ItOpensOnTodayWithItsCaptionsHintsAndStatusLine)
{
    TF_Log log;
    EXPECT_EQ(log.windowTitle(), QStringLiteral("查看日志"));
    QStringList labels;
    // The status line is a QLabel too, so it is left out here and checked by itself at the end.
    for (QLabel* l : log.findChildren<QLabel*>())
        if (l->objectName() != QLatin1String("StatusBar1")) labels << l->text();
    for (const char* caption : {"查询时间：", "至", "操作员："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(log.findChild<QDateEdit*>("DateTimePicker1")->date(), QDate::currentDate());
    EXPECT_EQ(log.findChild<QDateEdit*>("DateTimePicker2")->date(), QDate::currentDate());
    EXPECT_EQ(log.findChild<QPushButton*>("Button1")->text(), QStringLiteral("查询"));

    auto* grid = log.findChild<DataGrid*>("DBGridEh1");
    QStringList titles;
    for (int c = 0; c < grid->Model()->columnCount(); ++c)
        titles << grid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"操作时间", "操作员", "操作内容"}));

    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const Tool& t : {Tool{"ToolButton1", "删除日志", "快捷键是：F2"}, Tool{"ToolButton2", "退出", "快捷键是：Esc"}}) {
        auto* b = log.findChild<QToolButton*>(t.name);
        ASSERT_NE(b, nullptr) << t.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(t.text));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint));
    }
    EXPECT_EQ(log.findChild<QLabel*>("StatusBar1")->text(), QStringLiteral("  F2-删除日志 Esc-退出"));
}

// Esc on the open operator list closes the list only; the next Esc closes the window.
TEST_F(UseLogViewer, EscClosesAnOpenListBeforeTheWindow)
{
    TF_Log log;
    log.show();
    // Keyboard handling depends on the active window and the focus, so both are settled before the
    // list opens.
    QApplication::setActiveWindow(&log);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
    auto* box = log.findChild<QComboBox*>("AdvComboBox1");
    box->setFocus();
    box->showPopup();
    // The open list is a top-level window of its own, so its visibility can be told apart from
    // that of the log window.
    QWidget* list = box->view()->window();
    ASSERT_TRUE(list->isVisible());
    // Goes to the view, as the open list has the keyboard. The second Esc goes to the closed box,
    // which must let it through to the window.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(log.isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(log.isVisible());
}

// A click on a column title sorts the rows shown, without asking the server again.
TEST_F(UseLogViewer, ATitleClickSortsTheRowsShown)
{
    TF_Log log;
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    query(log, {2024, 3, 1}, {2024, 3, 31});
    // Taken after the search, so the runs from opening and from the button are already in it and
    // the two sorts must add none.
    const int runs = log.QueryRuns();
    auto* grid = log.findChild<DataGrid*>("DBGridEh1");
    yytest::clickTitle(grid, "Date_Time");
    // Rising by time: 1, 10, 15 and 16 March. Lists and not sets are compared, because the order
    // is the point.
    EXPECT_EQ(yytest::columnTexts(grid, "Content"), (QStringList{"登录系统", "修改参数", "保存销售单", "退出程序"}));
    yytest::clickTitle(grid, "Date_Time"); // again: the other way
    EXPECT_EQ(yytest::columnTexts(grid, "Content"), (QStringList{"退出程序", "保存销售单", "修改参数", "登录系统"}));
    EXPECT_EQ(log.QueryRuns(), runs);
}

TEST_F(UseLogViewer, FilterRowNarrowsTheList)
{
    TF_Log log;
    query(log, {2024, 3, 1}, {2024, 3, 31});
    ASSERT_EQ(gridContents(log).size(), 4);
    auto* byOperator = log.findChild<QLineEdit*>("Filter_U_Name");
    QTest::keyClicks(byOperator, "ADM"); // without regard to case
    EXPECT_EQ(gridContents(log), (QSet<QString>{"登录系统", "退出程序"}));
    // Both filters apply together: of admin's two rows, only the one of 2024-03-16 contains this
    // text. The match may lie in the middle of the value.
    log.findChild<QLineEdit*>("Filter_Date_Time")->setText(QStringLiteral("03-16"));
    EXPECT_EQ(gridContents(log), QSet<QString>{QStringLiteral("退出程序")});
    byOperator->clear();
    log.findChild<QLineEdit*>("Filter_Date_Time")->clear();
    // The rows were hidden and not dropped, so clearing the texts brings them back without a new
    // search.
    EXPECT_EQ(gridContents(log).size(), 4);
}

TEST_F(UseLogViewer, EmptyingLeavesOnlyItsOwnRow)
{
    TF_Log log;
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    log.activateWindow();
    {
        // Each key press has a script of its own in its own block, so the Yes meant for the second
        // question cannot answer the first.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        QTest::keyClick(&log, Qt::Key_F2);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().text, QStringLiteral("是否要删除所有日志吗?"));
        EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("系统提示"));
    }
    // Five, with the row that has no date and so does not appear in a search by days.
    EXPECT_EQ(count("UseLog"), 5);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        QTest::keyClick(&log, Qt::Key_F2);
    }
    // The emptying is itself logged, and after the deletion, or its entry would have gone with the
    // rest.
    EXPECT_EQ(count("UseLog"), 1);
    EXPECT_EQ(scalar("select Content from UseLog").toString(), QStringLiteral("清除所有日志"));
    EXPECT_EQ(scalar("select U_Name from UseLog").toString(), QStringLiteral("admin"));
    // The list is queried again with the same filter (today, every operator).
    EXPECT_EQ(gridContents(log), QSet<QString>{QStringLiteral("清除所有日志")});
}

// After emptying, the list is queried with the filter as it stands: the one new row shows when
// today is in the range and the operator is every operator or the one logged in.
TEST_F(UseLogViewer, AfterEmptyingTheNewRowShowsWhereTheFilterTakesIt)
{
    const QDate today = QDate::currentDate();
    struct Case {
        QDate from, to;
        const char* oper;
        bool shown;
    };
    // The new row is admin's and dated today. So zhang as operator hides it, and so does a range
    // that ends yesterday, while three days either side of today takes it in.
    const Case cases[] = {
        {today, today, "所有操作员", true},
        {today.addDays(-3), today.addDays(3), "admin", true},
        {today, today, "zhang", false},
        {today.addDays(-10), today.addDays(-1), "所有操作员", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oper) + " " + c.from.toString(Qt::ISODate).toStdString());
        // Gives the round something to delete, since from the second round on the log holds just
        // the entry left by the round before.
        exec("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-01 08:00:00','zhang','旧的操作')");
        TF_Log log;
        auto* operators = log.findChild<QComboBox*>("AdvComboBox1");
        query(log, c.from, c.to, operators->findText(QString::fromUtf8(c.oper)));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Yes);
            log.findChild<QToolButton*>("ToolButton1")->click();
            ASSERT_EQ(boxes.shown().size(), 1);
        }
        // Holds whether or not the new row is shown: the filter decides what is listed, not what
        // is deleted.
        EXPECT_EQ(count("UseLog"), 1);
        EXPECT_EQ(gridContents(log),
                  c.shown ? QSet<QString>{QStringLiteral("清除所有日志")} : QSet<QString>{});
        // The criteria must stay as they were set. Dates put back to today would make the new row
        // appear in the last case.
        EXPECT_EQ(log.findChild<QDateEdit*>("DateTimePicker1")->date(), c.from);
        EXPECT_EQ(operators->currentText(), QString::fromUtf8(c.oper));
    }
}

TEST_F(UseLogViewer, WithoutTheRightTheLogCanBeReadButNotEmptied)
{
    // "0" at position 17 of U_Setup ("删除日志") only.
    QString rights(21, QLatin1Char('1'));
    // Positions count from 1, so position 17 is index 16.
    rights[16] = QLatin1Char('0');
    loginAs(QStringLiteral("zhang"), rights);
    TF_Log log;
    query(log, {2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(gridContents(log).size(), 4);
    {
        ModalScript modals(ModalScript::DialogsOnly);
        // The expectation inside the handler would be skipped if no dialog came up, so the number
        // handled is checked below. Rejecting the dialog ends its modal loop and lets the click
        // return.
        modals.then([](QDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("F_Popedom"));
            d->reject();
        });
        yytest::MsgBoxScript boxes; // no question is asked
        log.findChild<QToolButton*>("ToolButton1")->click();
        EXPECT_EQ(modals.handled(), 1);
    }
    EXPECT_EQ(count("UseLog"), 5);
}

TEST_F(UseLogViewer, ClosingClosesTheQuery)
{
    TF_Log log;
    // Already open after construction, although the window has not been shown.
    EXPECT_TRUE(log.ADOQuery1.Active());
    log.findChild<QToolButton*>("ToolButton2")->click();
    EXPECT_FALSE(log.ADOQuery1.Active());
}

// Shown modally from the hub, the window sits in a dialog of its own: 退出 and Esc end the dialog, and
// a dialog ended otherwise (its close box) closes the window's query all the same.
TEST_F(UseLogViewer, InItsDialogExitEndsTheDialogAndTheDialogClosesTheQuery)
{
    enum class Way { Exit, Esc, CloseBox };
    for (Way way : {Way::Exit, Way::Esc, Way::CloseBox}) {
        SCOPED_TRACE(way == Way::Exit ? "退出" : way == Way::Esc ? "Esc" : "close box");
        auto* log = new TF_Log;
        // log is handed over and not deleted here. It is still read after the dialog has closed,
        // so closing must leave the window alive for as long as the dialog object exists.
        std::unique_ptr<QDialog> dialog = ListWindow::InDialog(log, nullptr);
        // The dialog carries the name that the hub's test expects for 查看日志.
        EXPECT_EQ(dialog->objectName(), QStringLiteral("F_Log"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("查看日志"));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ASSERT_TRUE(log->ADOQuery1.Active());
        // The window's own button, a key pressed on the dialog, and the dialog's close(), which
        // QDialog turns into a rejection, must all end with the same result.
        if (way == Way::Exit)
            log->findChild<QToolButton*>("ToolButton2")->click();
        else if (way == Way::Esc)
            yytest::press(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(log->ADOQuery1.Active());
    }
}

} // namespace
