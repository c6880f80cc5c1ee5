// The sales analysis windows driven as a user would: registered under their names, the customer
// tracking reading again on every query and handing the numbers shown to the SMS screen, the sales
// summary's four pages agreeing, the slow-selling list sorting by its turnover as a number, and the
// goods sales tracking's choice.

#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/analysis/CustomerAnalysis.h"
#include "finance/analysis/SalesSummary.h"
#include "finance/analysis/SlowGoods.h"
#include "members/MembersWindows.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QTest>

using namespace analysis;

namespace {

// Runs the analysis windows against a seeded database and checks what their grids, footers and
// boxes show. The fixture fills in warehouses, goods and customers; each test that reads figures
// adds its movements straight to StockChange, opens one window through window(), works its
// controls and reads the rows of a page. Rows belong to the last query, so data inserted later
// shows only after another query. Amounts and dates are chosen so that a wrong filter, order or
// sum changes the expected list.
class SalesWindows : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns only from that call; the macro makes this
        // method return too, so the inserts below do not run on a half-made session.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        UserWareList = {QStringLiteral("主仓"), QStringLiteral("二仓")};
        exec("insert into WareBasic (id, W_Name) values ('1', '主仓'), ('2', '二仓')");
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('001', '李娜', 0)");
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','C1','感冒药')");
        // P2's class GONE has no row in Part_Class, while P1 and P3 carry the existing C1. The
        // tests still expect P2 in the lists, so goods of an unknown class must not drop out.
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_Specifications,P_NameShort) values"
             "('P1','感冒灵','盒','C1','gml'),('P2','阿莫西林','盒','GONE','amxl'),('P3','创可贴','包','C1','ckt')");
        // K2's telephone is empty on purpose: it is the customer that is listed but adds no number
        // for the SMS screen.
        exec("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Stop) values('K1','张三','13800000001',0),"
             "('K2','李四','',0),('K3','王五','13900000003',0)");
        // Holds the date only; the tests append a time such as " 09:00:00" to build a Date_Time.
        today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }

    // Takes the function that makes the descriptor, not the descriptor itself. The returned
    // pointer owns the window and must outlive every control looked up in it.
    std::unique_ptr<AnalysisFrame> window(AnalysisDescriptor (*make)())
    {
        auto w = std::make_unique<AnalysisFrame>(make());
        w->show();
        QApplication::setActiveWindow(w.get());
        // Handles the events left pending by showing the window before a test looks for controls
        // or types.
        QApplication::processEvents();
        return w;
    }

    // Writes the movement row alone and posts nothing, so Stock does not change and a test that
    // needs stock inserts it itself. The one quantity fills both Sl and Unit_SL, and a return
    // (kind 5) is passed with a negative one.
    void sale(const char* id, int zt, const char* goods, const char* sl, const char* dj, const QString& day,
              const char* customer, const char* name)
    {
        exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Unit_SL,Cb,dzl,Date_Time,DW_ID,DW_Name,Personnel_Name,W_Name)"
             " values(:v0,:v1,:v2,cast(:v3 as numeric),cast(:v4 as numeric),cast(:v4 as numeric),1,1,:v5,:v6,:v7,"
             "'李娜','主仓')",
             {QString::fromUtf8(id), zt, QString::fromUtf8(goods), QString::fromUtf8(dj), QString::fromUtf8(sl), day,
              QString::fromUtf8(customer), QString::fromUtf8(name)});
    }

    // Picks an entry as a user does. An unknown text fails here, but the fatal assertion leaves
    // only this helper and the calling test runs on.
    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand for whatever listens to it.
        Q_EMIT box->activated(i);
    }

    QString today;
    yytest::MsgBoxScript boxes;
};

} // namespace

TEST_F(SalesWindows, TheFiveWindowsAreRegisteredUnderTheirNames)
{
    Nav::RegisterFinanceWindows();
    const struct {
        const char* form;
        const char* className;
        const char* caption;
    } windows[] = {{"F_s_xshz", "TF_s_xshz", "销售汇总报表"},
                   {"F_s_khxsfx", "TF_s_khxsfx", "客户销售跟踪分析"},
                   {"F_s_khxfnl", "TF_s_khxfnl", "客户消费能力排行"},
                   {"F_s_zxsptj", "TF_s_zxsptj", "滞销商品查询"},
                   {"F_spxsfx", "TF_spxsfx", "商品销售分析"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.className);
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().FindDocked(QString::fromLatin1(w.form));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->className, QString::fromLatin1(w.className));
        // Made without a parent, so this pointer is the owner and destroys the window at the end
        // of each turn.
        std::unique_ptr<QWidget> made(r->factory(nullptr));
        EXPECT_EQ(made->windowTitle(), QString::fromUtf8(w.caption));
    }
}

TEST_F(SalesWindows, CustomerTrackingReadsAgainOnEveryQueryAndHandsTheShownNumbersToTheSmsScreen)
{
    sale("CK1", 4, "P1", "1", "10", QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd 10:00:00")),
         "K1", "张三");
    auto w = window(CustomerTrackingReport);
    auto* bar = w->findChild<TrackingBar*>();
    ASSERT_NE(bar, nullptr);
    // Opening the window reads nothing; the first query is the one asked for below.
    EXPECT_EQ(w->RunsOfPage(0), 0);
    // "从未消费过的客户".
    bar->RadioButton2->click();
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(yytest::column(w->PageRows(0), "c_id"), QStringList({"K2", "K3"}));

    // A sale made meanwhile shows on the next query.
    sale("HH1", 4, "P1", "1", "10", today + " 08:00:00", "K3", "王五");
    // Return in the day box queries just as the button does. K3 now has a sale, which leaves K2 as
    // the one customer without any.
    QTest::keyClick(bar->SpinEdit1, Qt::Key_Return);
    EXPECT_EQ(yytest::column(w->PageRows(0), "c_id"), QStringList({"K2"}));

    // Not bought within 2 days: K1 (three days ago) and K2 (never); the numbers shown, blanks skipped.
    bar->RadioButton1->click();
    bar->SpinEdit1->setValue(2);
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(yytest::column(w->PageRows(0), "c_id"), QStringList({"K1", "K2"}));
    EXPECT_EQ(ShownPhones(*w), QStringList({"13800000001"}));

    Nav::RegisterMembersWindows();
    QString numbers;
    int page = -1;
    yytest::ModalScript script;
    // Set up before the click, because the dialog is modal and the click returns only once it
    // closes. The handler copies what it needs into locals and then rejects the dialog.
    script.on(QStringLiteral("F_SMS"), [&](QWidget* sms) {
        numbers = sms->findChild<QPlainTextEdit*>(QStringLiteral("Memo5"))->toPlainText();
        page = sms->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex();
        static_cast<QDialog*>(sms)->reject();
    });
    bar->BitBtn2->click();
    // Shows that the handler really ran.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(numbers, QStringLiteral("13800000001"));
    EXPECT_EQ(page, 3);

    // The total compared with an amount; nothing shown: "群发短信" does nothing.
    bar->ComboBox1->setCurrentIndex(1);
    bar->ComboBox2->setCurrentIndex(1); // ">"
    // K1 and K3 have bought for 1 x 10 = 10 each and K2 for nothing, so no customer passes 100.
    bar->Edit1->setText(QStringLiteral("100"));
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(w->PageGrid(0)->RowCount(), 0);
    bar->BitBtn2->click(); // no SMS screen: the script would have seen it
}

TEST_F(SalesWindows, SalesSummaryPagesAgreeAndTheCustomerBoxListsMembersToo)
{
    exec("insert into Member(M_ID,M_Name,M_State,M_NameShort) values('M1','会员甲',0,'hyj')");
    sale("CK1", 4, "P1", "2", "10", today + " 09:00:00", "K1", "张三");
    sale("CK2", 4, "P2", "1", "5", today + " 09:30:00", "M1", "会员甲");
    // A return without a customer: it lowers the totals and appears on the customer page under
    // kNoCardMember.
    sale("XT1", 5, "P1", "-1", "10", today + " 10:00:00", "", "");
    auto w = window(SalesSummary);
    QStringList totals;
    for (int page = 0; page < 4; ++page) {
        // The page is brought to the front first, then queried, so each footer comes from that
        // page's own reading.
        w->ShowPage(page);
        yytest::click(w.get(), "BitBtn1");
        DataGrid* g = w->PageGrid(page);
        totals << Currency::FromVariant(g->FooterValue(QStringLiteral("zje"))).ToString(2) + "/" +
                      Currency::FromVariant(g->FooterValue(QStringLiteral("zsl"))).ToString(2);
    }
    // Amount 2 x 10 + 1 x 5 - 1 x 10 = 15, quantity 2 + 1 - 1 = 2, the same on all four pages
    // however each one groups the rows.
    EXPECT_EQ(totals, QStringList(4, QStringLiteral("15.00/2.00")));
    // Largest amount first.
    EXPECT_EQ(yytest::column(w->PageRows(0), "spid"), QStringList({"P1", "P2"}));
    // Descending by amount: 20, then 5, then the return's -10.
    EXPECT_EQ(yytest::column(w->PageRows(2), "khmc"), QStringList({"张三", "会员甲", kNoCardMember}));

    // The partner box finds the member by its short code.
    w->ShowPage(0);
    auto* partner = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    partner->setText(QStringLiteral("hyj"));
    // Return both replaces the code by the member's name and queries again; no button is clicked
    // before the rows are checked.
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(partner->text(), QStringLiteral("会员甲"));
    EXPECT_EQ(yytest::column(w->PageRows(0), "spid"), QStringList({"P2"}));
}

TEST_F(SalesWindows, SlowGoodsSortByTheTurnoverAsANumber)
{
    exec("insert into StockChange(id,Zt,P_ID,Sl,Unit_SL,W_Name,Date_Time) values"
         "('RK1',2,'P1',100,100,'主仓','2025-01-01'),('CK1',4,'P1',9,9,'主仓','2025-01-02'),"
         "('RK2',2,'P2',100,100,'主仓','2025-01-01'),('CK2',4,'P2',10,10,'主仓','2025-01-02'),"
         "('RK3',2,'P3',100,100,'二仓','2025-01-01'),('CK3',4,'P3',50,50,'二仓','2025-01-02')");
    // Only P1 has a Stock row (100 - 9 = 91); P2 and P3 must be listed without one.
    exec("insert into Stock(W_Name,P_ID,Part_SL) values('主仓','P1',91)");
    auto w = window(SlowGoodsReport);
    yytest::click(w.get(), "BitBtn1");
    DataGrid* g = w->PageGrid(0);
    const int bl = g->ColumnOfField(QStringLiteral("bl"));
    g->SortByColumn(bl, Qt::AscendingOrder);
    QStringList shown;
    // Reads the cells in the order shown after sorting, with their percent signs.
    for (int r = 0; r < g->RowCount(); ++r) shown << g->CellText(r, bl);
    // Sold over received: 9, 10 and 50 of 100. Compared as text, "10.00%" would come before
    // "9.00%".
    EXPECT_EQ(shown, QStringList({"9.00%", "10.00%", "50.00%"}));

    // A warehouse limits all three quantities.
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), QStringLiteral("二仓"));
    // The choice in the box queries by itself. P3 is the only one of the goods that moved in this
    // warehouse.
    EXPECT_EQ(yytest::column(w->PageRows(0), "p_id"), QStringList({"P3"}));
}

TEST_F(SalesWindows, GoodsSalesTrackingByItsChoice)
{
    exec("insert into Stock(W_Name,P_ID,Part_SL) values('主仓','P1',5),('主仓','P2',5)");
    // The movements of P1 and P2 differ only in the sale CK1, so that sale is what the second
    // choice must react to.
    exec("insert into StockChange(id,Zt,P_ID,Sl,DW_Name,Date_Time) values"
         "('RK1',2,'P1',5,'A','2026-03-01 08:00:00'),('CK1',4,'P1',1,'','2026-03-05 10:00:00'),"
         "('RK2',2,'P2',5,'A','2026-03-01 08:00:00')");
    auto w = window(GoodsSalesTracking);
    auto* bar = w->findChild<SalesTrackingBar*>();
    ASSERT_NE(bar, nullptr);
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(yytest::column(w->PageRows(0), "p_id"), QStringList({"P1", "P2"}));
    bar->RadioButton2->click();
    QTest::keyClick(bar->SpinEdit1, Qt::Key_Return);
    EXPECT_EQ(yytest::column(w->PageRows(0), "p_id"), QStringList({"P2"}));
}

TEST_F(SalesWindows, CustomerRankingPicksOverTheCustomerTypes)
{
    exec("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','T1','批发'),"
         "('T1','T11','大客户'),('00000001','T2','零售')");
    // K1 sits in T11 below T1, K2 in T2, and K3 directly in T1.
    exec("update CustomerBasic set C_Type = case C_ID when 'K1' then 'T11' when 'K2' then 'T2' else 'T1' end");
    sale("CK1", 4, "P1", "2", "10", today + " 09:00:00", "K1", "张三");
    sale("CK2", 4, "P1", "1", "30", today + " 09:10:00", "K2", "李四");
    // At 5 x 10 = 50 this would lead the ranking, and K3's type T1 would keep it under the later
    // filter as well, so counting it would break both checks.
    sale("LS1", 4, "P1", "5", "10", today + " 09:20:00", "K3", "王五");
    auto w = window(CustomerRanking);
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEditBtn1")->text(), QStringLiteral("所有客户"));
    yytest::click(w.get(), "BitBtn1");
    // Largest amount first; the counter sale counts nowhere.
    EXPECT_EQ(yytest::column(w->PageRows(0), "khmc"), QStringList({"李四", "张三"}));
    // The type and its descendants.
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("T1")));
    // Choosing T1 reads the page again without a click. K1 is found through the child type T11,
    // while K2 of T2 drops out.
    EXPECT_EQ(yytest::column(w->PageRows(0), "khmc"), QStringList({"张三"}));
    w->ShowPage(1);
    yytest::click(w.get(), "BitBtn1");
    // The row carries the customer's own type T11, not the chosen parent T1.
    EXPECT_EQ(yytest::column(w->PageRows(1), "khlx"), QStringList({"大客户"}));

    // The pick's top node "所有客户" brings every customer back (a customer of no type too).
    exec("update CustomerBasic set C_Type = '' where C_ID = 'K2'");
    yytest::click(w.get(), "AdvEditBtn1Button");
    auto* tree = yytest::child<QTreeView>(w.get(), "RzTreeView1");
    const QModelIndex top = tree->model()->index(0, 0);
    EXPECT_EQ(top.data().toString(), QStringLiteral("所有客户"));
    // This only moves the selection; the button clicked next takes it over.
    tree->setCurrentIndex(top);
    yytest::click(w.get(), "BitBtn2");
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEditBtn1")->text(), QStringLiteral("所有客户"));
    // Page 1 is still in front, and page 0 holds the rows read under T1, so it is shown and
    // queried again.
    w->ShowPage(0);
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(yytest::column(w->PageRows(0), "khmc"), QStringList({"李四", "张三"}));

    // "表格显示" / "图表显示" stand over the two rankings only, not over the line list.
    auto* table = yytest::child<QRadioButton>(w.get(), "RadioButton1");
    auto* chart = yytest::child<QRadioButton>(w.get(), "RadioButton2");
    EXPECT_TRUE(table->isVisible() && chart->isVisible());
    w->ShowPage(2);
    // With "or" inside the negation, both buttons must be hidden; one left visible fails.
    EXPECT_FALSE(table->isVisible() || chart->isVisible());
    w->ShowPage(0);
    EXPECT_TRUE(table->isVisible() && chart->isVisible());
}
