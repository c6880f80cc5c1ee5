// The counter-sale query: only "LS" documents, the search columns of each view, the goods of the
// current receipt following every row change (keyboard too), and the cashier totals with their rows.

#include "appkit/WindowRegistry.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/TF_POS_xscx.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/sales/query/SalesFixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace salestest {
namespace {

class PosQueryWindow : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        exec(QStringLiteral("insert into Users (id, U_Name, U_Qt) values ('91', '收银甲', 1), ('92', '收银乙', 1),"
                            " ('93', '后台员', 0)"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('1', '王芳', 0)"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Two counter sales by 甲 (to a member and to nobody), a counter return by 乙, a back-office
        // sale that never shows.
        counter(QStringLiteral("LS-0001"), 1, QStringLiteral("收银甲"), QStringLiteral("M01"), QStringLiteral("张会员"),
                today + QStringLiteral(" 09:00:00"), {"F1", "B1"});
        counter(QStringLiteral("LS-0002"), 1, QStringLiteral("收银甲"), QString(), QString(),
                today + QStringLiteral(" 10:00:00"), {"F1"});
        counter(QStringLiteral("LS-0003"), 2, QStringLiteral("收银乙"), QString(), QString(),
                today + QStringLiteral(" 11:00:00"), {"F1"});
        counter(QStringLiteral("CK-0001"), 1, QStringLiteral("收银甲"), QStringLiteral("K001"), QStringLiteral("仁和诊所"),
                today + QStringLiteral(" 12:00:00"), {"F1"});
    }
    void TearDown() override
    {
        m_dm.reset();
        SalesTest::TearDown();
    }
    void counter(const QString& id, int kind, const QString& cashier, const QString& member, const QString& name,
                 const QString& at, std::initializer_list<const char*> goods)
    {
        for (const char* g : goods) {
            const int row = movement(id, kind == 1 ? 4 : 5, QString::fromLatin1(g), QStringLiteral("1"), "10",
                                     QStringLiteral("0"));
            exec(QStringLiteral("update StockChange set U_Name = :v0, DW_ID = :v1, DW_Name = :v2, Date_Time = :v3"
                                " where Auto_ID = :v4"),
                 {cashier, member, name, at, row});
        }
        exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, XS_CB, FK_xj, dj_zt,"
                            " U_Name, Personnel_Name) values (:v0, :v1, :v2, :v3, :v4, :v4, 0, 2, :v4, :v5, :v6, '王芳')"),
             {id, at, member, name, QString::number(10 * int(goods.size()) * (kind == 1 ? 1 : -1)), kind, cashier});
    }
    std::unique_ptr<TF_POS_xscx> window()
    {
        return yytest::showWindow<TF_POS_xscx>();
    }
    void query(TF_POS_xscx& w) { yytest::child<QPushButton>(&w, "BitBtn1")->click(); }

    yytest::MsgBoxScript boxes;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

TEST_F(PosQueryWindow, ListsCounterSalesOnlyAndFollowsTheCurrentReceipt)
{
    Nav::RegisterSalesWindows();
    ASSERT_TRUE(Nav::IsWindowRegistered(QStringLiteral("TF_POS_xscx")));
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("前台POS销售查询"));
    EXPECT_FALSE(w->Query.Active()) << "nothing runs until asked";
    auto* cashier = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    EXPECT_EQ(cashier->itemText(0), QStringLiteral("所有操作员"));
    EXPECT_GE(cashier->findText(QStringLiteral("收银乙")), 1);
    EXPECT_EQ(cashier->findText(QStringLiteral("后台员")), -1) << "counter operators only";

    query(*w);
    // Counter sales of kind 1 only, newest first.
    EXPECT_EQ(column(w->Query, "id"), (QStringList{QStringLiteral("LS-0002"), QStringLiteral("LS-0001")}));
    TMyADOQuery& goods = *w->Page(0).detailQuery;
    w->Page(0).grid->SetCurrentSourceRow(0);
    EXPECT_EQ(column(goods, "id"), QStringList{QStringLiteral("LS-0002")});
    // Moving with the keyboard shows the goods of the receipt moved to.
    QAbstractItemView* view = w->Page(0).grid->View();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(column(goods, "P_ID"), (QStringList{QStringLiteral("F1"), QStringLiteral("B1")}));
    EXPECT_EQ(w->Page(0).detailNumber->text(), QStringLiteral("LS-0001"));
    DataGrid* lines = w->Page(0).detail;
    EXPECT_EQ(lines->CellText(0, lines->ColumnOfField(QStringLiteral("dzl"))), QStringLiteral("1.0000"));

    // The movements: kind 4 of counter sales only; they wait until shown.
    EXPECT_FALSE(w->Page(TF_POS_xscx::Movements).query->Active());
    w->ShowPage(TF_POS_xscx::Movements);
    query(*w);
    EXPECT_EQ(w->Page(TF_POS_xscx::Movements).query->RecordCount(), 3);
    DataGrid* flow = w->Page(TF_POS_xscx::Movements).grid;
    EXPECT_EQ(flow->CellText(0, flow->ColumnOfField(QStringLiteral("dzl"))), QStringLiteral("1"));
}

// The receipts match member code, number and member name only; the movements also goods code,
// name, short code and barcode.
TEST_F(PosQueryWindow, SearchColumnsOfEachView)
{
    exec(QStringLiteral("update PartBasic set P_Tm = '69009' where P_ID = 'B1'"));
    auto w = window();
    auto* search = yytest::child<QLineEdit>(w.get(), "AdvEdit1");
    const struct {
        const char* text;
        int receipts;
        int movements;
    } cases[] = {
        {"M01", 1, 2},     // member code
        {"张会员", 1, 2},  // member name
        {"LS-0002", 1, 1}, // number
        {"69009", 0, 1},   // barcode
        {"药品B", 0, 1},   // goods name
        {"F1", 0, 2},      // goods code
    };
    w->ShowPage(TF_POS_xscx::Movements);
    for (const auto& c : cases) {
        search->setText(QString::fromUtf8(c.text));
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_EQ(w->Query.RecordCount(), c.receipts) << c.text;
        EXPECT_EQ(w->Page(TF_POS_xscx::Movements).query->RecordCount(), c.movements) << c.text;
    }
}

// The totals count every counter document of the range whatever its kind; the rows under a
// cashier are every counter movement of that cashier; the cashier box narrows all of it.
TEST_F(PosQueryWindow, CashierTotalsAndTheirRows)
{
    auto w = window();
    w->ShowPage(TF_POS_xscx::Cashiers);
    query(*w);
    TMyADOQuery& totals = *w->Page(TF_POS_xscx::Cashiers).query;
    EXPECT_EQ(column(totals, "u_name"), (QStringList{QStringLiteral("收银乙"), QStringLiteral("收银甲")}));
    totals.First();
    EXPECT_EQ(totals.FieldByName("ys").AsCurrency(), C("-10"));
    w->Page(TF_POS_xscx::Cashiers).grid->SetCurrentSourceRow(0);
    EXPECT_EQ(w->CashierName->text(), QStringLiteral("收银乙"));
    EXPECT_EQ(column(w->CashierRows, "Zt"), QStringList{QStringLiteral("5")});
    w->Page(TF_POS_xscx::Cashiers).grid->SetCurrentSourceRow(1);
    EXPECT_EQ(w->CashierRows.RecordCount(), 3);

    auto* cashier = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    const int jia = cashier->findText(QStringLiteral("收银甲"));
    cashier->setCurrentIndex(jia);
    emit cashier->activated(jia);
    EXPECT_EQ(column(totals, "u_name"), QStringList{QStringLiteral("收银甲")});
    totals.First();
    EXPECT_EQ(totals.FieldByName("ys").AsCurrency(), C("30"));
}

// A period without receipts: "打印" previews each view's empty grid under its title; "导出" asks
// for no file.
TEST_F(PosQueryWindow, AnEmptyPeriodPrintsEachViewsEmptyGridAndExportsNothing)
{
    auto w = window();
    w->SetDates(QDate(2001, 1, 1), QDate(2001, 1, 1));
    const char* titles[] = {"销售单据表", "销售流水表", "收银员收款统计"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        w->ShowPage(page);
        query(*w);
        ASSERT_EQ(w->Page(page).grid->RowCount(), 0);
        yytest::ModalScript modals; // a save dialog coming up fails the test
        yytest::child<QAbstractButton>(w.get(), "SpeedButton10")->click();
        EXPECT_EQ(modals.pending(), 0);
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(titles[page]));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        yytest::child<QAbstractButton>(w.get(), "SpeedButton12")->click();
    }
}

} // namespace
} // namespace salestest
