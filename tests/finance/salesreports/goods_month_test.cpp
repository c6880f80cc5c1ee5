// The monthly goods sales analysis: this year's sales and sales returns per goods and month.

#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/analysis/MonthPivot.h"
#include "finance/analysis/MonthReports.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

// Each test writes its own stock lines with sold(), opens the window through window(), then reads
// the result rows with cell(). The lines must be stored before the query runs, because the rows
// are read from the page's query as it stood at its last run.
class GoodsMonth : public AnalysisTest {
protected:
    // A sales (4), return (5) or other line of this year's month (or of another year), at a price
    // and rate, to a customer, from a warehouse.
    void sold(const char* doc, int zt, const char* goods, const char* sl, const char* dj, int month,
              const char* customer = "仁和诊所", const QString& ware = kMain, int yearsBack = 0)
    {
        // The date is built from the current year, so the test holds in whichever year it runs.
        // Month 3 is padded to "03", giving for example "<year>-03-05 10:00:00".
        const QString when = QStringLiteral("%1-%2-05 10:00:00")
                                 .arg(QDate::currentDate().year() - yearsBack)
                                 .arg(month, 2, 10, QLatin1Char('0'));
        // The rate dzl is fixed at 0.9, so an amount is quantity times price times 0.9. The value
        // :v5 is bound once and fills both Sl and Unit_SL. The customer is stored by name alone,
        // which is what the customer filter is tested against.
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, Cb, Date_Time, DW_Name,"
             " Personnel_Name, T_P_Unit, U_Name)"
             " values (:v0, :v1, 'x', :v2, :v3, cast(:v4 as numeric), 0.9, cast(:v5 as numeric),"
             " cast(:v5 as numeric), 1, :v6, :v7, '李娜', '盒', 'admin')",
             {QString::fromUtf8(doc), zt, QString::fromUtf8(goods), ware, QString::fromUtf8(dj), QString::fromUtf8(sl),
              when, QString::fromUtf8(customer)});
    }
    // Returns null after a recorded failure, since the ASSERT macros cannot be used in a function
    // that returns a value. Each test therefore has to check the result before using it. The
    // factory is given no parent, so the unique_ptr is the sole owner.
    std::unique_ptr<AnalysisFrame> window()
    {
        // Opened as the menu opens it: the registered docked window of its form name.
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_s_xsyfx"));
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        std::unique_ptr<AnalysisFrame> w(qobject_cast<AnalysisFrame*>(r->factory(nullptr)));
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    static QString cell(TMyADOQuery& rows, const char* goods, const QString& field)
    {
        return value(rows, "spid", QString::fromLatin1(goods), field.toLatin1().constData());
    }
    yytest::MsgBoxScript boxes;
};

// January of G1 is 5 x 10 x 0.9 = 45.00. March is (10 - 2) x 12 x 0.9 = 86.40, because a return is
// stored with a negative quantity and simply adds up. The year is thus 13 pieces and 131.40;
// counting the purchase or last year's line would change the March figures.
TEST_F(GoodsMonth, MonthsAreNetOfReturnsAndOnlySalesOfThisYearCount)
{
    // Registration has to come before window(), which looks the form up in the registry.
    Nav::RegisterFinanceWindows();
    sold("XS1", 4, "G1", "5", "10", 1);
    sold("XS2", 4, "G1", "10", "12", 3);
    sold("XT2", 5, "G1", "-2", "12", 3);
    sold("XS3", 4, "G2", "3", "5", 3);  // sold and fully returned in March
    sold("XT3", 5, "G2", "-3", "5", 3);
    sold("RK1", 2, "G1", "100", "1", 3); // a purchase
    sold("XS0", 4, "G1", "7", "1", 3, "仁和诊所", kMain, 1); // last year
    auto w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品销售月分析"));
    // The period is always the current year, so the window offers no start date. findChild is used
    // here because a missing widget is the expected result.
    EXPECT_EQ(w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1")), nullptr);
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEditBtn1")->text(), QStringLiteral("商品类型"));
    // Opening does not run the query, so nothing can be read until the button is clicked.
    EXPECT_EQ(w->RunsOfPage(0), 0);

    yytest::click(w.get(), "BitBtn1");
    TMyADOQuery& rows = w->PageRows(0);
    EXPECT_EQ(cell(rows, "G1", MonthQuantityField(1)), QStringLiteral("5.00"));
    EXPECT_EQ(cell(rows, "G1", MonthAmountField(1)), QStringLiteral("45.00"));
    EXPECT_EQ(cell(rows, "G1", MonthQuantityField(3)), QStringLiteral("8.00"));
    EXPECT_EQ(cell(rows, "G1", MonthAmountField(3)), QStringLiteral("86.40"));
    EXPECT_EQ(cell(rows, "G1", "zsl"), QStringLiteral("13.00"));
    EXPECT_EQ(cell(rows, "G1", "zje"), QStringLiteral("131.40"));
    // A month without any line reads as zero, not as an empty cell.
    EXPECT_EQ(cell(rows, "G1", MonthQuantityField(2)), QStringLiteral("0.00"));
    // A fully returned month is 0, and the goods still has its row.
    EXPECT_EQ(cell(rows, "G2", MonthQuantityField(3)), QStringLiteral("0.00"));
    EXPECT_EQ(cell(rows, "G2", MonthAmountField(3)), QStringLiteral("0.00"));
    EXPECT_EQ(column(rows, "spid"), QStringList({"G1", "G2"}));
    // The footer adds up the goods: 131.40 for G1 and 0.00 for G2.
    EXPECT_EQ(footer(w->PageGrid(0), "zje"), QStringLiteral("131.40"));
}

// The three lines differ in customer or warehouse, so each filter leaves a different total: 1 for
// the branch, 2 for the second customer.
TEST_F(GoodsMonth, WarehouseAndTypedCustomerNarrowEveryMonth)
{
    Nav::RegisterFinanceWindows();
    sold("XS1", 4, "G1", "5", "10", 1);
    sold("XS2", 4, "G1", "2", "10", 2, "百姓药房");
    sold("XS3", 4, "G1", "1", "10", 2, "仁和诊所", kBranch);
    auto w = window();
    ASSERT_NE(w, nullptr);
    // A warehouse change runs the query.
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kBranch);
    // No button was clicked, so this one run comes from the choice in the box.
    EXPECT_EQ(w->RunsOfPage(0), 1);
    EXPECT_EQ(cell(w->PageRows(0), "G1", "zsl"), QStringLiteral("1.00"));
    // The January line belongs to the main warehouse, so its month falls to zero while the row
    // stays for the February sale.
    EXPECT_EQ(cell(w->PageRows(0), "G1", MonthQuantityField(1)), QStringLiteral("0.00"));
    // Lifts the branch filter first; the second customer bought only from the main warehouse and
    // would otherwise show no rows.
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), QStringLiteral("所有仓库"));
    // A customer typed, not picked, narrows by that exact name.
    yytest::child<QLineEdit>(w.get(), "AdvEditBtn2")->setText(QStringLiteral("百姓药房"));
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(cell(w->PageRows(0), "G1", "zsl"), QStringLiteral("2.00"));
    EXPECT_EQ(cell(w->PageRows(0), "G1", MonthQuantityField(2)), QStringLiteral("2.00"));
    // Only the beginning of the name, which must match nobody.
    yytest::child<QLineEdit>(w.get(), "AdvEditBtn2")->setText(QStringLiteral("百姓"));
    yytest::click(w.get(), "BitBtn1");
    EXPECT_TRUE(w->PageRows(0).IsEmpty());
}

} // namespace
} // namespace analysistest
