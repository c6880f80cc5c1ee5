// The sales rankings window: three pages with their own period and filters, the toolbar acting on
// the page shown, and the drill into the sales and return query (here a stand-in registered under
// its name) on its movement lines.

#include "appkit/QueryWindow.h"
#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/analysis/SalesRankingWindow.h"
#include "platform/widgets/DataGrid.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

// Stands in for the sales and return query: the same filters under the same names, four views.
class SalesLinesStandIn : public TQueryWindow {
public:
    explicit SalesLinesStandIn(QWidget* parent = nullptr)
        : TQueryWindow(QStringLiteral("F_S_XS_TH"), QStringLiteral("销售及退货查询"), parent)
    {
        int n = 1;
        for (const char* c : {"销退货单查询", "销退货汇总查询", "销退货流水查询", "销售分类查询"})
            AddPage(QString::fromUtf8(c), QStringLiteral("DBGridEh%1").arg(n++), QString::fromUtf8(c));
        QueryOptions o;
        o.kinds = QStringList{QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")};
        o.party = true;
        o.partyLabel = QStringLiteral("客户/会员：");
        BuildQuery(o);
        RunQuery();
    }
    int lastRunPage = -1;

protected:
    void PreparePage(int page, TMyADOQuery& q) override
    {
        if (page == 0) lastRunPage = CurrentPage();
        q.SQL.Add(QStringLiteral("select '' as id where false"));
    }
};

class RankingsWindow : public AnalysisTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AnalysisTest::SetUp());
        exec("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('0', 'T1', '批发'), ('0', 'T2', '零售')");
        exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Tel, C_Type, C_Stop) values"
             " ('K1', '仁和诊所', 'rhzs', '13900000001', 'T1', 0), ('K2', '百姓药房', 'bxyf', '13900000002', 'T2', 0)");
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_NameShort, Personnel_Stop)"
             " values ('002', '王五', 'ww', 0), ('003', '赵六', 'zl', 1)");
        Nav::RegisterFinanceWindows();
    }
    void TearDown() override
    {
        Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_S_XS_TH"));
        AnalysisTest::TearDown();
    }
    // A sales (4) or return (5) line of a day.
    void sold(const char* doc, int zt, const char* goods, const char* sl, const char* dj, const QDate& day,
              const char* customer = "K1", const char* employee = "李娜")
    {
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Cb, Date_Time, DW_ID, DW_Name,"
             " Personnel_Name, T_P_Unit, U_Name)"
             " values (:v0, :v1, 'x', :v2, '主仓', cast(:v3 as numeric), 1, cast(:v4 as numeric), 2, :v5, :v6,"
             " (select C_Name from CustomerBasic where C_ID = :v6), :v7, '盒', 'admin')",
             {QString::fromUtf8(doc), zt, QString::fromUtf8(goods), QString::fromUtf8(dj), QString::fromUtf8(sl),
              day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")), QString::fromUtf8(customer),
              QString::fromUtf8(employee)});
    }
    std::unique_ptr<TF_S_XSPH> window()
    {
        // Made as the tile makes it: the registered (modal) window of its name.
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_S_XSPH"));
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        EXPECT_FALSE(r->docked);
        std::unique_ptr<TF_S_XSPH> w(qobject_cast<TF_S_XSPH*>(r->factory(nullptr)));
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    static void select(AnalysisFrame* f, int page, const char* key, const QString& id)
    {
        TMyADOQuery& rows = f->PageRows(page);
        ASSERT_TRUE(rows.Locate(QLatin1String(key), id)) << id.toStdString();
        f->PageGrid(page)->SetCurrentSourceRow(rows.RecNo() - 1);
    }
    // Drills with F4 and hands the stand-in, shown modally, to `check`.
    void drill(TF_S_XSPH& w, const std::function<void(SalesLinesStandIn&)>& check)
    {
        yytest::ModalScript modals(yytest::ModalScript::DialogsOnly);
        modals.on(QStringLiteral("F_S_XS_TH"), [&check](QWidget* d) {
            auto* lines = d->findChild<SalesLinesStandIn*>();
            ASSERT_NE(lines, nullptr);
            check(*lines);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_F4);
    }
    const QDate today = QDate::currentDate();
    yytest::MsgBoxScript boxes;
};

TEST_F(RankingsWindow, PagesRankTheirOwnPeriodAndChangesWaitForTheQuery)
{
    sold("XS1", 4, "G1", "10", "12", today);
    sold("XT1", 5, "G1", "-2", "12", today);
    sold("XS2", 4, "G2", "3", "5", today, "K2", "王五");
    sold("XS3", 4, "G2", "4", "5", today.addDays(-40), "K2", "王五");
    auto w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售排行"));
    EXPECT_EQ(w->size(), QSize(856, 525));
    EXPECT_EQ(w->PageControl1->tabText(0), QStringLiteral("商品销售排行"));
    EXPECT_EQ(w->PageControl1->tabText(2), QStringLiteral("员工销售排行"));

    // Opening ran today's goods rankings, both of them; the other pages wait.
    AnalysisFrame* goods = w->Frame(TF_S_XSPH::Goods);
    EXPECT_EQ(goods->CurrentPage(), 0);
    EXPECT_EQ(goods->RunsOfPage(0), 1);
    EXPECT_EQ(goods->RunsOfPage(1), 1);
    EXPECT_EQ(w->Frame(TF_S_XSPH::Customers)->RunsOfPage(0), 0);
    EXPECT_EQ(value(goods->PageRows(1), "P_ID", QStringLiteral("G1"), "xsje"), QStringLiteral("96.00"));
    EXPECT_EQ(value(goods->PageRows(0), "P_Specifications", QStringLiteral("Z"), "xssl"), QStringLiteral("3.00"));
    EXPECT_EQ(footer(goods->PageGrid(1), "lr"), QStringLiteral("89.00"));

    // "退货单据" waits for "查询", which runs both rankings: returns alone are negative.
    choose(yytest::child<QComboBox>(goods, "AdvComboBox1"), QStringLiteral("退货单据"));
    EXPECT_EQ(goods->RunsOfPage(0), 1);
    yytest::click(goods, "BitBtn1");
    EXPECT_EQ(goods->RunsOfPage(0), 2);
    EXPECT_EQ(goods->RunsOfPage(1), 2);
    EXPECT_EQ(column(goods->PageRows(1), "P_ID"), QStringList({"G1"}));
    EXPECT_EQ(value(goods->PageRows(1), "P_ID", QStringLiteral("G1"), "lr"), QStringLiteral("-20.00"));
    EXPECT_EQ(value(goods->PageRows(0), "P_Specifications", QStringLiteral("A1"), "xssl"), QStringLiteral("-2.00"));

    // The customer page has its own period (its period menu sets only its dates) and ignores the
    // goods page's category.
    goods->ChooseCategory(QStringLiteral("A1"));
    w->ShowPage(TF_S_XSPH::Customers);
    AnalysisFrame* customers = w->Frame(TF_S_XSPH::Customers);
    customers->SetDates(today.addDays(-60), today);
    yytest::click(customers, "BitBtn1");
    EXPECT_EQ(customers->RunsOfPage(1), 1);
    EXPECT_EQ(value(customers->PageRows(1), "DW_ID", QStringLiteral("K2"), "xssl"), QStringLiteral("7.00"));
    EXPECT_EQ(value(customers->PageRows(0), "C_Type", QStringLiteral("T1"), "xsje"), QStringLiteral("96.00"));
    EXPECT_EQ(goods->DateFrom(), today);
    customers->ChoosePeriod(Period::Today);
    EXPECT_EQ(value(customers->PageRows(1), "DW_ID", QStringLiteral("K2"), "xssl"), QStringLiteral("3.00"));
}

TEST_F(RankingsWindow, TheDrillOpensTheSalesLinesOfTheRowForThePeriodOfThePageShown)
{
    Nav::RegisterWindowClass<SalesLinesStandIn>(QStringLiteral("TF_S_XS_TH"), true);
    sold("XS1", 4, "G1", "10", "12", today);
    sold("XS2", 4, "G2", "3", "5", today, "K2", "王五");
    sold("XS3", 4, "G2", "4", "5", today.addDays(-40), "K2", "赵六"); // an employee no longer active
    auto w = window();
    ASSERT_NE(w, nullptr);

    // Goods: the goods detail's current row, also while the category ranking is shown.
    AnalysisFrame* goods = w->Frame(TF_S_XSPH::Goods);
    select(goods, 1, "P_ID", QStringLiteral("G2"));
    EXPECT_EQ(goods->CurrentPage(), 0);
    drill(*w, [&](SalesLinesStandIn& lines) {
        EXPECT_EQ(lines.CurrentPage(), 2);
        EXPECT_EQ(lines.lastRunPage, 2);
        EXPECT_EQ(lines.SearchFilter(), QStringLiteral("板蓝根"));
        EXPECT_EQ(lines.PartyFilter(), QString());
        EXPECT_EQ(lines.DateFrom(), today);
        EXPECT_EQ(lines.DateTo(), today);
    });

    // Customers: the customer detail's row and the customer page's own dates.
    w->ShowPage(TF_S_XSPH::Customers);
    AnalysisFrame* customers = w->Frame(TF_S_XSPH::Customers);
    const QDate from = today.addDays(-60);
    customers->SetDates(from, today);
    yytest::click(customers, "BitBtn1");
    select(customers, 1, "DW_ID", QStringLiteral("K2"));
    drill(*w, [&](SalesLinesStandIn& lines) {
        EXPECT_EQ(lines.PartyFilter(), QStringLiteral("百姓药房"));
        EXPECT_EQ(lines.SearchFilter(), QString());
        EXPECT_EQ(lines.DateFrom(), from);
        EXPECT_EQ(lines.DateTo(), today);
    });

    // Employees: the entry of the row's employee; none for one the list does not hold.
    w->ShowPage(TF_S_XSPH::Employees);
    AnalysisFrame* staff = w->Frame(TF_S_XSPH::Employees);
    staff->SetDates(from, today);
    yytest::click(staff, "BitBtn1");
    EXPECT_EQ(column(staff->PageRows(0), "Personnel_Name"), QStringList({"李娜", "赵六", "王五"}));
    select(staff, 0, "Personnel_Name", QStringLiteral("王五"));
    drill(*w, [&](SalesLinesStandIn& lines) {
        EXPECT_EQ(yytest::child<QComboBox>(&lines, "AdvComboBox4")->currentText(), QStringLiteral("王五"));
        EXPECT_EQ(lines.EmployeeFilter(), QStringLiteral("王五"));
        EXPECT_EQ(lines.DateFrom(), from);
    });
    select(staff, 0, "Personnel_Name", QStringLiteral("赵六"));
    drill(*w, [&](SalesLinesStandIn& lines) {
        EXPECT_EQ(yytest::child<QComboBox>(&lines, "AdvComboBox4")->currentIndex(), -1);
    });

    // An empty ranking still opens the lines of the period.
    staff->SetDates(today.addDays(1), today.addDays(1));
    yytest::click(staff, "BitBtn1");
    ASSERT_TRUE(staff->PageRows(0).IsEmpty());
    drill(*w, [&](SalesLinesStandIn& lines) {
        EXPECT_EQ(lines.EmployeeFilter(), QString());
        EXPECT_EQ(lines.DateFrom(), today.addDays(1));
    });
}

TEST_F(RankingsWindow, FilterRowsCarNumbersAndTheCustomerTypeBox)
{
    exec("update CustomerBasic set CarNO = case C_ID when 'K1' then '京A12345' else '沪B99999' end");
    sold("XS1", 4, "G1", "10", "12", today);
    sold("XS2", 4, "G2", "3", "5", today, "K2", "王五");
    auto w = window();
    ASSERT_NE(w, nullptr);

    // Every ranking has a filter row; it narrows the rows held, the footers with them, and again
    // after the next query.
    AnalysisFrame* goods = w->Frame(TF_S_XSPH::Goods);
    for (AnalysisFrame* f : {goods, w->Frame(TF_S_XSPH::Customers), w->Frame(TF_S_XSPH::Employees)})
        for (int p = 0; p < f->PageCount(); ++p)
            EXPECT_EQ(f->FilterEdits(p).size(), f->PageGrid(p)->ColumnCount()) << p;
    goods->ShowPage(1);
    DataGrid* grid = goods->PageGrid(1);
    ASSERT_EQ(grid->RowCount(), 2);
    QWidget* row = yytest::child<QWidget>(goods, "FilterRow2"); // the goods ranking's
    ASSERT_NE(row, nullptr);
    auto* name = row->findChild<QLineEdit*>(QStringLiteral("Filter_P_Name"));
    ASSERT_NE(name, nullptr);
    yytest::typeText(name, QStringLiteral("板蓝"));
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->CellText(0, grid->ColumnOfField(QStringLiteral("P_ID"))), QStringLiteral("G2"));
    EXPECT_EQ(footer(grid, "xsje"), QStringLiteral("15.00"));
    yytest::click(goods, "BitBtn1");
    EXPECT_EQ(grid->RowCount(), 1);
    name->clear();
    auto* amount = row->findChild<QLineEdit*>(QStringLiteral("Filter_xsje"));
    ASSERT_NE(amount, nullptr);
    yytest::typeText(amount, QStringLiteral("120.00"));
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->CellText(0, grid->ColumnOfField(QStringLiteral("P_ID"))), QStringLiteral("G1"));
    amount->clear();
    EXPECT_EQ(grid->RowCount(), 2);

    // "客户/会员：" finds a customer by the car number (not the telephone) and reruns the goods query.
    auto* partner = yytest::child<QLineEdit>(goods, "AdvEditBtn2");
    partner->setText(QStringLiteral("13900000002"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(partner->text(), QStringLiteral("13900000002")) << "the telephone finds nobody";
    partner->setText(QStringLiteral("沪B"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(partner->text(), QStringLiteral("百姓药房"));
    EXPECT_EQ(column(goods->PageRows(1), "P_ID"), QStringList({"G2"}));

    // Enter in "客户类型：" moves on to "客户名称或电话：".
    w->ShowPage(TF_S_XSPH::Customers);
    AnalysisFrame* customers = w->Frame(TF_S_XSPH::Customers);
    auto* type = yytest::child<QLineEdit>(customers, "AdvEditBtn1");
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Return);
    EXPECT_TRUE(yytest::child<QLineEdit>(customers, "AdvEdit1")->hasFocus());
}

// The window keeps the size it opens with (a fixed single border): choosing a customer type again
// and again leaves it as it was, and its goods code box has room for a code while it is empty.
TEST_F(RankingsWindow, KeepsItsSizeWhateverThePanelsAndGivesTheCodeBoxRoom)
{
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop) values (:v0, :v1, 'T1', 0)",
             {id, QString(QStringLiteral("客户") + id)});
        sold(qPrintable(QStringLiteral("XS") + id), 4, "G1", "1", "12", today, qPrintable(id));
    }
    const auto text = [](QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); };
    auto w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text(w->size()), "856x525");
    EXPECT_EQ(text(w->maximumSize()), "856x525") << "the operator does not resize it either";

    // The goods code box, empty, is as wide as a code of ten digits at least.
    auto* code = yytest::child<QLineEdit>(w->Frame(TF_S_XSPH::Goods), "AdvEdit1");
    ASSERT_TRUE(code->text().isEmpty());
    EXPECT_GE(code->width(), code->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"))) << code->width();

    w->ShowPage(TF_S_XSPH::Customers);
    AnalysisFrame* customers = w->Frame(TF_S_XSPH::Customers);
    customers->ShowPage(1);
    yytest::click(customers, "BitBtn1");
    ASSERT_GT(customers->PageGrid(1)->RowCount(), 20);
    for (int round = 0; round < 3; ++round) {
        QTest::mouseClick(yytest::child<QToolButton>(customers, "AdvEditBtn1Button"), Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(yytest::child<QPushButton>(customers, "BitBtn2"), Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(text(w->size()), "856x525") << "after choosing a type, round " << round + 1;
    }
}

// A customer ranking in a dialog the operator may resize: a type chosen in its panel leaves the
// dialog as tall as it was, however often.
TEST_F(RankingsWindow, ATypeChosenInAResizableDialogLeavesItsHeight)
{
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop) values (:v0, :v1, 'T1', 0)",
             {id, QString(QStringLiteral("客户") + id)});
        sold(qPrintable(QStringLiteral("XS") + id), 4, "G1", "1", "12", today, qPrintable(id));
    }
    auto* customers = new AnalysisFrame(CustomerRankingPage());
    std::unique_ptr<QDialog> dialog = ListWindow::InDialog(customers, nullptr);
    dialog->resize(856, 525);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QApplication::processEvents();
    customers->ShowPage(1);
    yytest::click(customers, "BitBtn1");
    QApplication::processEvents();
    const int height = dialog->height();
    ASSERT_GT(customers->PageGrid(1)->RowCount(), 20);
    for (int round = 0; round < 3; ++round) {
        QTest::mouseClick(yytest::child<QToolButton>(customers, "AdvEditBtn1Button"), Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(yytest::child<QPushButton>(customers, "BitBtn2"), Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(dialog->height(), height) << "after choosing a type, round " << round + 1;
    }
}

// Each grid's menu as the operator opens it: the details drill, the category and employee
// rankings export and print only.
TEST_F(RankingsWindow, EachGridsMenuNamesItsEntriesAsTheWindowDoes)
{
    auto w = window();
    ASSERT_NE(w, nullptr);
    const QStringList plain{"设置显示列", "", "导    出", "打    印"};
    const QStringList drills = plain + QStringList{"查看明细"};
    const struct {
        int page, sub;
        const QStringList& menu;
    } grids[] = {{TF_S_XSPH::Goods, 0, plain},
                 {TF_S_XSPH::Goods, 1, drills},
                 {TF_S_XSPH::Customers, 0, plain},
                 {TF_S_XSPH::Customers, 1, drills},
                 {TF_S_XSPH::Employees, 0, plain}};
    for (const auto& g : grids) {
        w->ShowPage(g.page);
        AnalysisFrame* f = w->Frame(g.page);
        f->ShowPage(g.sub);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) shown << a->text();
            menu->close();
        });
        Q_EMIT f->PageGrid(g.sub)->View()->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ(shown.join(u'|').toStdString(), g.menu.join(u'|').toStdString()) << g.page << "/" << g.sub;
    }
}

TEST_F(RankingsWindow, ExportAndPrintTakeTheGridShown)
{
    sold("XS1", 4, "G1", "10", "12", today);
    auto w = window();
    ASSERT_NE(w, nullptr);
    AnalysisFrame* goods = w->Frame(TF_S_XSPH::Goods);
    // The print title is the ranking shown.
    EXPECT_EQ(goods->PrintOptions().title, QStringLiteral("商品分类销售排行"));
    goods->ShowPage(1);
    EXPECT_EQ(goods->PrintOptions().title, QStringLiteral("商品销售排行"));
    w->ShowPage(TF_S_XSPH::Employees);
    EXPECT_EQ(w->Frame(TF_S_XSPH::Employees)->PrintOptions().title, QStringLiteral("员工销售排行"));
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("PrintPreview"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key_F3);
    }

    // F2 writes the goods detail shown; the empty employee ranking exports nothing.
    QTest::keyClick(w.get(), Qt::Key_F2); // no dialog: nothing to export
    w->ShowPage(TF_S_XSPH::Goods);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("排行"));
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        });
        boxes.answer(QMessageBox::Ok);
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key_F2);
    }
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".xlsx")));
    EXPECT_EQ(boxes.texts(), QStringList({"导出完成！"}));
}

} // namespace
} // namespace analysistest
