// The employee sales analysis (TF_s_ygxsfx) driven offscreen: the summary folded by employee with
// "无经办人", the lines newest first, the commission page (stopped employees, a mode outside 0..4,
// footers, no total row) with the lines of a mode-1 row underneath, and which filters reach which
// page.

#include "core/dm/Globals.h"
#include "finance/analysis/EmployeeSales.h"
#include "platform/widgets/DataGrid.h"
#include "tests/finance/commission/CommissionFixture.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace commissiontest;
using namespace analysis;
using yytest::column;

namespace {

// The frame's methods take a page as a plain int, so the enum values are converted once here.
const int kSummary = int(EmployeeSalesPage::Summary);
const int kLines = int(EmployeeSalesPage::Lines);
const int kCommission = int(EmployeeSalesPage::Commission);

// Each test starts from the same small set of sales, written both as lines and as documents. The
// summary and lines pages are checked against the lines, the sales figures of the commission page
// against the documents.
class EmployeeSalesTest : public CommissionTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp would only return from that function. The macro stops
        // this one too, so nothing is inserted after a failed start.
        ASSERT_NO_FATAL_FAILURE(CommissionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('00000001', 'A', '西药'),"
             " ('00000001', 'Z', '中药')");
        // P_Specifications holds the Child_Num of the goods' type. This is what lets the choice of
        // type A keep G1 and drop G2.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications) values ('G1', '阿莫西林', '盒', 'A'),"
             " ('G2', '板蓝根', '袋', 'Z')");
        employee("001", "甲", 1);
        employee("002", "乙", 9); // a mode outside 0..4
        employee("003", "丙", 2, "0", 1); // stopped
        tier("003", "丙", "0", "1000", "10", "一级");
        // 甲: G1 2 x 9 sold, 1 x 9 back, G2 1 x 20; 丙: G2 1 x 100; nobody: G1 1 x 10.
        sale("甲", 4, "G1", "10", "0.9", "2", "5", "1.5", "08:00:00");
        sale("甲", 5, "G1", "10", "0.9", "-1", "5", "-0.75", "09:00:00");
        sale("甲", 4, "G2", "20", "1", "1", "8", "2", "10:00:00");
        sale("丙", 4, "G2", "100", "1", "1", "50", "0", "11:00:00");
        sale("", 4, "G1", "10", "1", "1", "5", "0", "12:00:00");
        // The documents agree with the lines above: 甲 sold 18 + 20 = 38 at a cost of 2 x 5 + 8 =
        // 18, and took back 9 at a cost of 5. The line without an employee has no document, so the
        // commission page totals 129 where the summary totals 139.
        document("甲", 1, "38", "0", "18");
        document("甲", 2, "-9", "0", "-5");
        document("丙", 1, "100", "0", "50");
    }
    // Writes a fuller line than the fixture's line(), with warehouse, customer, units and its own
    // cost and time. The quantity :v5 is bound once and used for both Sl and Unit_SL. The ids
    // count from CK1 in each test, because the test framework builds a new fixture object for
    // each.
    void sale(const char* name, int zt, const char* goods, const char* dj, const char* dzl, const char* sl,
              const char* cb, const char* tcje, const char* time)
    {
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, Cb, tcje, Date_Time,"
             " DW_Name, Personnel_Name, T_P_Unit, bz)"
             " values (:v0, :v1, 'x', :v2, '主仓', cast(:v3 as numeric), cast(:v4 as numeric), cast(:v5 as numeric),"
             " cast(:v5 as numeric), cast(:v6 as numeric), cast(:v7 as numeric), :v8, '客户', :v9, '盒', '')",
             {QStringLiteral("CK%1").arg(++m_lines), zt, QString::fromUtf8(goods), QString::fromUtf8(dj), QString::fromUtf8(dzl),
              QString::fromUtf8(sl), QString::fromUtf8(cb), QString::fromUtf8(tcje),
              QString(kDay.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time)), QString::fromUtf8(name)});
    }
    // Both dates are set to kDay before a page is run, since the sales exist on that day only. The
    // caller owns the window and must keep it while it uses the queries and grids taken from it.
    std::unique_ptr<AnalysisFrame> window()
    {
        auto w = std::make_unique<AnalysisFrame>(EmployeeSalesReport());
        w->show();
        QApplication::setActiveWindow(w.get());
        w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(kDay);
        w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(kDay);
        QApplication::processEvents();
        return w;
    }
    // The button runs the page that is showing, so the page has to be switched first.
    static void run(AnalysisFrame& w, int page)
    {
        w.ShowPage(page);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    }
    // Moves the query's cursor to the row found. A missing row gives "(none)", which matches no
    // amount and so makes the comparison fail with a readable text.
    static QString money(TMyADOQuery& q, const char* key, const char* id, const char* field)
    {
        if (!q.Locate(QLatin1String(key), QString::fromUtf8(id))) return QStringLiteral("(none)");
        return q.FieldByName(field).AsCurrency().ToString(2);
    }
    static QString footer(DataGrid* g, const char* field)
    {
        return Currency::FromVariant(g->FooterValue(QString::fromLatin1(field))).ToString(2);
    }
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand. A failed assertion here leaves only this helper, and the calling
    // test goes on.
    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
    // The row is found in the query and handed to the grid as a source row, not as a position on
    // screen. Pending events are then processed, so that the detail below has followed before the
    // caller checks it.
    static void select(AnalysisFrame& w, int page, const char* field, const char* value)
    {
        TMyADOQuery& rows = w.PageRows(page);
        ASSERT_TRUE(rows.Locate(QLatin1String(field), QString::fromUtf8(value))) << value;
        w.PageGrid(page)->SetCurrentSourceRow(rows.CurrentRawRow());
        QApplication::processEvents();
    }
    int m_lines = 0;
    yytest::MsgBoxScript boxes;
};

TEST_F(EmployeeSalesTest, SummaryFoldsByEmployeeAndLinesComeNewestFirst)
{
    auto w = window();
    run(*w, kSummary);
    TMyADOQuery& s = w->PageRows(kSummary);
    // Largest amount first; the lines of nobody under "无经办人".
    EXPECT_EQ(column(s, "ygmc"), QStringList({"丙", "甲", "无经办人"}));
    struct Case {
        const char* field;
        const char* value;
    } cases[] = {{"xssl", "3.00"}, {"xsje", "38.00"}, {"thsl", "1.00"}, {"thje", "9.00"},
                 {"zsl", "2.00"},  {"zje", "29.00"},  {"cb", "13.00"},  {"lr", "16.00"}};
    // 甲 sold 2 + 1 = 3 pieces for 18 + 20 = 38 and took back 1 for 9. Returns appear as positive
    // figures in their own columns and are subtracted in the net ones: 2 pieces, 29, cost 10 + 8 -
    // 5 = 13 and profit 29 - 13 = 16.
    for (const Case& c : cases) EXPECT_EQ(money(s, "ygmc", "甲", c.field), QString::fromLatin1(c.value)) << c.field;
    // 29 + 100 + 10 = 139 in sales, and 16 + 50 + 5 = 71 in profit. The lines without an employee
    // count in both.
    EXPECT_EQ(footer(w->PageGrid(kSummary), "zje"), QStringLiteral("139.00"));
    EXPECT_EQ(footer(w->PageGrid(kSummary), "lr"), QStringLiteral("71.00"));
    // Only the page shown ran.
    EXPECT_EQ(w->RunsOfPage(kLines), 0);
    EXPECT_EQ(w->RunsOfPage(kCommission), 0);

    run(*w, kLines);
    TMyADOQuery& l = w->PageRows(kLines);
    // The times run from 12:00 back to 08:00. Here the missing employee stays an empty name;
    // "无经办人" belongs to the summary.
    EXPECT_EQ(column(l, "Personnel_Name"), QStringList({"", "丙", "甲", "甲", "甲"}));
    EXPECT_EQ(column(l, "P_ID"), QStringList({"G1", "G2", "G2", "G1", "G1"}));
    // CK2 is the second line written in SetUp, the return. Unlike in the summary, it keeps its
    // sign: 10 x 0.9 x -1 = -9, and the profit is -9 - (-5) = -4.
    l.Locate(QLatin1String("id"), QStringLiteral("CK2"));
    EXPECT_EQ(l.FieldByName("zje").AsCurrency().ToString(2), QStringLiteral("-9.00"));
    EXPECT_EQ(l.FieldByName("lr").AsCurrency().ToString(2), QStringLiteral("-4.00"));
    EXPECT_EQ(footer(w->PageGrid(kLines), "zje"), QStringLiteral("139.00"));
}

TEST_F(EmployeeSalesTest, CommissionPageListsEveryEmployeeWithoutTotalRow)
{
    auto w = window();
    run(*w, kCommission);
    TMyADOQuery& c = w->PageRows(kCommission);
    // In the order read, stopped ones too; a mode outside 0..4 shows "不提成" and 0.
    EXPECT_EQ(column(c, "ygmc"), QStringList({"甲", "乙", "丙"}));
    EXPECT_EQ(column(c, "tcms"), QStringList({"按商品销售提成", "不提成", "按销售额分等级百分比提成"}));
    EXPECT_EQ(column(c, "bz"), QStringList({"", "", "一级"}));
    // From the documents: 38 - 9 = 29 in sales, and 29 - (18 - 5) = 16 in profit. The commission
    // is the sum of the line commissions, 1.5 - 0.75 + 2 = 2.75. 丙 is paid by tier, 10% of 100 =
    // 10.
    EXPECT_EQ(money(c, "ygmc", "甲", "xsje"), QStringLiteral("29.00"));
    EXPECT_EQ(money(c, "ygmc", "甲", "xslr"), QStringLiteral("16.00"));
    EXPECT_EQ(money(c, "ygmc", "甲", "tcje"), QStringLiteral("2.75"));
    EXPECT_EQ(money(c, "ygmc", "乙", "tcje"), QStringLiteral("0.00"));
    EXPECT_EQ(money(c, "ygmc", "丙", "tcje"), QStringLiteral("10.00"));
    DataGrid* g = w->PageGrid(kCommission);
    EXPECT_EQ(g->RowCount(), 3);
    // The footers add the three rows, where 乙 has no sales and adds 0: 29 + 100, 16 + 50 and 2.75
    // + 10.
    EXPECT_EQ(footer(g, "xsje"), QStringLiteral("129.00"));
    EXPECT_EQ(footer(g, "xslr"), QStringLiteral("66.00"));
    EXPECT_EQ(footer(g, "tcje"), QStringLiteral("12.75"));

    // A mode-1 row lists its commission lines below; another row clears them.
    select(*w, kCommission, "ygmc", "甲");
    EXPECT_EQ(w->DetailKey(kCommission), QStringLiteral("甲"));
    EXPECT_EQ(w->DetailGrid(kCommission)->RowCount(), 3);
    EXPECT_EQ(footer(w->DetailGrid(kCommission), "tcje"), QStringLiteral("2.75"));
    select(*w, kCommission, "ygmc", "丙");
    EXPECT_EQ(w->DetailKey(kCommission), QString());
    EXPECT_EQ(w->DetailGrid(kCommission)->RowCount(), 0);
    // Going back to the mode-1 row must fill the detail again after it was cleared.
    select(*w, kCommission, "ygmc", "甲");
    EXPECT_EQ(w->DetailGrid(kCommission)->RowCount(), 3);
}

TEST_F(EmployeeSalesTest, TypeNarrowsSummaryAndLinesButNeverCommissionEmployeeNarrowsAll)
{
    auto w = window();
    auto* types = w->findChild<QLineEdit*>(QStringLiteral("AdvEditBtn1"));
    auto* typeButton = w->findChild<QToolButton*>(QStringLiteral("AdvEditBtn1Button"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->text(), QStringLiteral("所有类型"));

    w->ShowPage(kSummary);
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("A"))); // runs the summary
    // Only G1 is left, so 甲 falls to 18 - 9 = 9 and the sales without an employee, 10, now come
    // first.
    EXPECT_EQ(column(w->PageRows(kSummary), "ygmc"), QStringList({"无经办人", "甲"}));
    EXPECT_EQ(money(w->PageRows(kSummary), "ygmc", "甲", "zje"), QStringLiteral("9.00"));
    run(*w, kLines);
    EXPECT_EQ(column(w->PageRows(kLines), "P_ID"), QStringList({"G1", "G1", "G1"}));

    // The commission page greys the pick and ignores the type chosen.
    w->ShowPage(kCommission);
    EXPECT_FALSE(types->isEnabled());
    EXPECT_FALSE(typeButton->isEnabled());
    run(*w, kCommission);
    // 29 includes the 20 of G2, which is not of type A. With the type applied, the figure would be
    // 9.
    EXPECT_EQ(money(w->PageRows(kCommission), "ygmc", "甲", "xsje"), QStringLiteral("29.00"));
    EXPECT_EQ(money(w->PageRows(kCommission), "ygmc", "甲", "tcje"), QStringLiteral("2.75"));
    // Leaving the commission page must give the pick back. The type chosen earlier also stays in
    // force, as the employee checks below rely on.
    w->ShowPage(kLines);
    EXPECT_TRUE(types->isEnabled());
    EXPECT_TRUE(typeButton->isEnabled());

    // The employee box: active employees only, under its own label; a choice narrows every page.
    QComboBox* box = w->findChild<QComboBox*>(QStringLiteral("AdvComboBox4"));
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    ASSERT_FALSE(items.isEmpty());
    // The entry for all employees must come first, so it is taken off before sorting. The order of
    // the names themselves is not checked.
    EXPECT_EQ(items.takeFirst(), QStringLiteral("所有员工"));
    items.sort();
    EXPECT_EQ(items, QStringList({"乙", "甲"})); // 丙 is stopped
    bool labelled = false;
    for (QLabel* l : w->findChildren<QLabel*>()) labelled = labelled || l->text() == QStringLiteral("员工名称：");
    EXPECT_TRUE(labelled);
    w->ShowPage(kSummary);
    // The choice itself runs the page shown, so no button is pressed before the summary is read.
    choose(box, QStringLiteral("甲")); // with the type 西药 still chosen
    EXPECT_EQ(column(w->PageRows(kSummary), "ygmc"), QStringList({"甲"}));
    run(*w, kLines);
    // Two lines and not three: the type still excludes the sale of G2.
    EXPECT_EQ(column(w->PageRows(kLines), "Personnel_Name"), QStringList({"甲", "甲"}));
    run(*w, kCommission);
    EXPECT_EQ(column(w->PageRows(kCommission), "ygmc"), QStringList({"甲"}));
}

} // namespace
