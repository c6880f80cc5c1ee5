// The list window base on the database: the period menu for both kinds of 本年, export and
// re-reading of the grid, and the re-run on a data-change notice.

#include "appkit/ListWindow.h"
#include "core/dm/DataChange.h"
#include "platform/sheet/Sheet.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The operation log by period and operator: the smallest list window.
class LogList : public ListWindow {
public:
    // The columns go into the grid before Build, which is called last with the finished options.
    // The rules are copied into the options here, so each test can pick the week and year variants
    // it wants to see.
    explicit LogList(const PeriodRules& rules, QWidget* parent = nullptr)
        : ListWindow(QStringLiteral("F_LogList"), QStringLiteral("日志列表"), parent)
    {
        Grid->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("操作时间"), 140).FooterText(QStringLiteral("记录数："));
        Grid->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 90).FooterCount();
        Grid->AddColumn(QStringLiteral("Content"), QStringLiteral("操作内容"), 300);
        Options o;
        o.periods = rules;
        o.operators = true;
        // Ties the window to UseLog notices. The last test depends on this: a Goods notice must
        // leave the grid alone, a UseLog notice must fill it again.
        o.rereadOn = {DataKind::UseLog};
        Build(o);
    }
    // Set directly by a test to play a window with pending edits; HasUnsavedEdits hands it to the
    // base, which then skips the re-read on a notice.
    bool unsaved = false;

protected:
    void PrepareQuery(TMyADOQuery& q) override
    {
        // The range is half open: the end is the start of the day after DateTo, excluded. For 昨天
        // that takes in a row at 23:59:59 and leaves out today's 08:00:00, with no need to know
        // the finest time the column can hold.
        q.SQL.Add(QStringLiteral("select Date_Time, U_Name, Content from UseLog where Date_Time >= :d1 and Date_Time < :d2"));
        // The placeholder :u and its value further down hang on the same test of Operator(), so
        // keep the two in step. With no operator chosen neither is added and the rows of all
        // operators are listed.
        if (!Operator().isEmpty()) q.SQL.Add(QStringLiteral(" and U_Name = :u"));
        q.SQL.Add(QStringLiteral(" order by Date_Time"));
        q.Param(QStringLiteral("d1"), DayStart(DateFrom()));
        q.Param(QStringLiteral("d2"), DayAfter(DateTo()));
        if (!Operator().isEmpty()) q.Param(QStringLiteral("u"), Operator());
    }
    void AfterQuery() override { SetStatusText(QStringLiteral("共%1条").arg(Query.RecordCount())); }
    bool HasUnsavedEdits() const override { return unsaved; }
};

TEST(PeriodMenu, EachEntryGivesItsTwoDates)
{
    // A fixed date keeps the table independent of the clock. A Wednesday sets the two week rules
    // apart: the default goes back to Monday 11 March, SixDaysBack to Thursday 7 March.
    const QDate today(2024, 3, 13); // a Wednesday
    PeriodRules january;
    PeriodRules back365;
    back365.year = PeriodRules::Year::Days365Back;
    back365.week = PeriodRules::Week::SixDaysBack;
    // The rules are held by pointer, so january and back365 must outlive the table.
    struct Case {
        Period period;
        const PeriodRules* rules;
        QDate from, to;
    };
    const Case cases[] = {
        {Period::Today, &january, today, today},
        {Period::Yesterday, &january, {2024, 3, 12}, {2024, 3, 12}},
        {Period::ThisWeek, &january, {2024, 3, 11}, today},
        {Period::ThisMonth, &january, {2024, 3, 1}, today},
        {Period::ThisYear, &january, {2024, 1, 1}, today},
        {Period::All, &january, {2000, 1, 1}, today},
        {Period::Today, &back365, today, today},
        {Period::Yesterday, &back365, {2024, 3, 12}, {2024, 3, 12}},
        {Period::ThisWeek, &back365, {2024, 3, 7}, today},
        {Period::ThisMonth, &back365, {2024, 3, 1}, today},
        {Period::ThisYear, &back365, {2023, 3, 14}, today}, // 365 days back over a leap day
        {Period::All, &back365, {2000, 1, 1}, today},
    };
    for (const Case& c : cases) {
        const auto range = PeriodRange(c.period, today, *c.rules);
        EXPECT_EQ(range.first, c.from) << PeriodCaption(c.period).toStdString();
        EXPECT_EQ(range.second, c.to) << PeriodCaption(c.period).toStdString();
    }
    // On a Monday 本周 is one day; on a Sunday it starts six days earlier.
    EXPECT_EQ(PeriodRange(Period::ThisWeek, {2024, 3, 11}).first, QDate(2024, 3, 11));
    // 17 March 2024 is a Sunday. It closes the week begun on Monday the 11th and doesn't open a
    // new one.
    EXPECT_EQ(PeriodRange(Period::ThisWeek, {2024, 3, 17}).first, QDate(2024, 3, 11));
    // 29 February 2024 lies inside the span, so 365 days back from 1 March lands on 2 March 2023,
    // one day short of the same date a year earlier.
    EXPECT_EQ(PeriodRange(Period::ThisYear, {2024, 3, 1}, back365).first, QDate(2023, 3, 2));
}

class ListWindowTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The operator chooser test looks this name up in the box, and the log row of yesterday is
        // the one that belongs to it.
        exec("insert into Users(id,U_Name) values('02','zhang')");
        // The periods chosen in the window count from the real current day, so the rows are dated
        // relative to it. Only the 2001 row is fixed; it falls after 2000-01-01, where 所有 begins.
        const QDate today = QDate::currentDate();
        // Inserted newest first, while the query sorts by Date_Time. The grid therefore shows them
        // in reverse: 很久以前, 两百天前, 昨天, 今天.
        const QVariantList rows[] = {
            {QString(today.toString("yyyy-MM-dd") + " 08:00:00"), "admin", "今天"},
            {QString(today.addDays(-1).toString("yyyy-MM-dd") + " 23:59:59"), "zhang", "昨天"},
            {QString(today.addDays(-200).toString("yyyy-MM-dd") + " 12:00:00"), "admin", "两百天前"},
            {"2001-05-05 10:00:00", "admin", "很久以前"},
        };
        for (const QVariantList& r : rows)
            exec("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)", r);
    }
    // Reads the cells of the grid, not the query, so the tests compare what the user would see, in
    // displayed order.
    static QStringList contents(const ListWindow& w)
    {
        QStringList out;
        const int col = w.Grid->ColumnOfField(QStringLiteral("Content"));
        for (int r = 0; r < w.Grid->RowCount(); ++r)
            out << w.Grid->CellText(r, col);
        return out;
    }
};

TEST_F(ListWindowTest, ThePeriodMenuSetsTheDatesAndQueries)
{
    PeriodRules january;
    PeriodRules back365;
    back365.year = PeriodRules::Year::Days365Back;
    // Two windows live side by side on the same data, each with its own rules, dates and result.
    LogList byJanuary(january), byDays(back365);
    for (LogList* w : {&byJanuary, &byDays}) {
        EXPECT_FALSE(w->HasRun()) << "nothing runs before the window asks";
        w->ChoosePeriod(Period::Today);
        EXPECT_EQ(contents(*w), QStringList{"今天"});
        w->ChoosePeriod(Period::Yesterday);
        EXPECT_EQ(contents(*w), QStringList{"昨天"}) << "the last second of the day is in";
        w->ChoosePeriod(Period::All);
        EXPECT_EQ(contents(*w).size(), 4);
        EXPECT_EQ(w->StatusText(), QStringLiteral("共4条"));
    }
    // 本年: 1 January or 365 days back; the row of 200 days ago is in the second either way, in
    // the first only when it falls in this year.
    byJanuary.ChoosePeriod(Period::ThisYear);
    byDays.ChoosePeriod(Period::ThisYear);
    EXPECT_EQ(byJanuary.DateFrom(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(byDays.DateFrom(), QDate::currentDate().addDays(-365));
    EXPECT_TRUE(contents(byDays).contains(QStringLiteral("两百天前")));
    // The expected value is worked out from the calendar, as it changes during the year: 200 days
    // ago is in the current year only from its 201st day on, which is 20 July, or 19 July in a
    // leap year.
    EXPECT_EQ(contents(byJanuary).contains(QStringLiteral("两百天前")),
              QDate::currentDate().addDays(-200).year() == QDate::currentDate().year());

    // The menu itself: "更多查询" holds the six entries in order.
    auto* button = byDays.findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    QStringList captions;
    for (QAction* a : button->menu()->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"今天", "昨天", "本周", "本月", "本年", "所有"}));
    // Goes through the menu entry itself and not ChoosePeriod, so it also proves that the entry is
    // connected. The window stood at 本年 before, so a dead entry would leave more than today's row.
    button->menu()->actions().at(0)->trigger();
    EXPECT_EQ(contents(byDays), QStringList{"今天"});
}

TEST_F(ListWindowTest, TheQueryFollowsTheRowChosenInTheGrid)
{
    LogList w{PeriodRules{}};
    w.ChoosePeriod(Period::All);
    ASSERT_EQ(w.Grid->RowCount(), 4);
    // The order jumps back and forth, so a query that merely steps forward would fail. Grid rows
    // count from 0 and RecNo from 1: row 2 is record 3, which is 昨天.
    for (int row : {2, 0, 3}) {
        w.Grid->SetCurrentSourceRow(row);
        EXPECT_EQ(w.Query.RecNo(), row + 1);
        EXPECT_EQ(w.Query.FieldByName("Content").AsString(), contents(w).at(row));
    }
}

TEST_F(ListWindowTest, TheOperatorChooserNarrowsTheQuery)
{
    LogList w{PeriodRules{}};
    auto* box = w.findChild<QComboBox*>(QStringLiteral("OperatorBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(0), QStringLiteral("所有操作员"));
    // Chosen before the first run, because PrepareQuery reads the operator at the moment the query
    // is put together.
    box->setCurrentIndex(box->findText(QStringLiteral("zhang")));
    w.ChoosePeriod(Period::All);
    EXPECT_EQ(contents(w), QStringList{"昨天"});
}

TEST_F(ListWindowTest, ExportsTheGridAndTheFileReadsBack)
{
    QTemporaryDir dir;
    LogList w{PeriodRules{}};
    w.ChoosePeriod(Period::All);
    // The name has no extension on purpose: the file is read back below as .xlsx, so the export
    // has to supply the suffix.
    const QString file = dir.filePath(QStringLiteral("日志"));
    yytest::ModalScript modal;
    // The handler and the message box answer must be in place before ExportClick, since a modal
    // dialog holds the call until something closes it.
    modal.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        dialog->selectFile(file);
        // QFileDialog declares accept() protected, while it is public in QDialog. The call through
        // the base type compiles and, being virtual, still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    w.ExportClick();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
    QString error;
    Sheet sheet;
    ASSERT_TRUE(Sheet::Read(file + QStringLiteral(".xlsx"), sheet, &error)) << error.toStdString();
    // One heading row and four log rows. Sheet rows and columns count from 1, so the heading of
    // Content, the third column added, is at (1, 3) and the data fills rows 2 to 5. More rows may
    // follow and aren't checked.
    ASSERT_GE(sheet.RowCount(), 5);
    EXPECT_EQ(sheet.Text(1, 3), QStringLiteral("操作内容"));
    QStringList read;
    for (int r = 2; r <= 5; ++r)
        read << sheet.Text(r, 3);
    EXPECT_EQ(read, contents(w));
}

TEST_F(ListWindowTest, ADataChangeNoticeRunsTheQueryAgainOnlyWhenItShould)
{
    LogList w{PeriodRules{}};
    AnnounceDataChange(DataKind::UseLog);
    EXPECT_EQ(w.QueryRuns(), 0) << "never before the first run";
    w.ChoosePeriod(Period::Today);
    ASSERT_EQ(contents(w), QStringList{"今天"});

    // Written straight to the table without a notice, so the window can't know of it yet. At 09:00
    // it sorts after the 08:00 row, hence the order expected below.
    exec("insert into UseLog(Date_Time,U_Name,Content) values(:v0,'admin','新的一条')",
         {QString(QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00")});
    AnnounceDataChange(DataKind::Goods);
    EXPECT_EQ(contents(w), QStringList{"今天"}) << "another kind of data: no re-read";
    AnnounceDataChange(DataKind::UseLog);
    EXPECT_EQ(contents(w), (QStringList{"今天", "新的一条"}));

    w.unsaved = true;
    // Runs are counted here because the table hasn't changed since the last re-read: the contents
    // would look the same whether or not the query ran again.
    const int runs = w.QueryRuns();
    AnnounceDataChange(DataKind::UseLog);
    EXPECT_EQ(w.QueryRuns(), runs) << "not while the window holds unsaved edits";
}

} // namespace
