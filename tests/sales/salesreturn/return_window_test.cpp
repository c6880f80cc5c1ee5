// The sales return window driven as the operator drives it: registered for "销售退货"; a posted sale
// taken back through "打开(F4)" (bounded lines that keep the sale's rows, the sale in the remark, its
// customer), a returned sale refused, emptied lines dropping both links; parking with its log row,
// reopening and parking again under the same id; the owed amount below 0 refused; the whole-sheet
// discount behind right 4; a posting that marks the sale and prints straight to the printer.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/salesreturn/TF_S_XSTH.h"
#include "tests/harness/Keys.h"
#include "tests/harness/PriceButton.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::M;

using yytest::clickRadio;

class ReturnPrints : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintSheet(const SheetPrint& sheet, QWidget*) override
    {
        reports << sheet.report;
        modes << sheet.mode;
        values = sheet.values;
        return PrintResult::Printed;
    }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
    QStringList reports;
    QList<PrintMode> modes;
    QVariantMap values;
};

class SalesReturn : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                            " Kc_SP, P_StopUse, P_Tm, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3,"
                            " P_Costing, tc, Tc_Money) values"
                            " ('N1', '感冒灵', '盒', '10袋', '某厂', 0, 0, 0, 0, '6901', 12, 10, 9, 8, '加权平均法', 0, 0),"
                            " ('N2', '板蓝根', '盒', '20袋', '某厂', 0, 0, 0, 0, '6903', 15, 13, 12, 11, '加权平均法', 0, 0)"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 100, 5), ('总仓', 'N2', 50, 7)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_BZ, C_Stop, C_Money,"
                            " mr, mrsj, xszk, C_Personnel_Name) values"
                            " ('K01', '老主顾', '张三', '13800000000', '某路1号', '老客户', 0, 20, 1, 0, 0.95, '李四'),"
                            " ('K02', '诊所', '', '', '', '', 0, 0, 0, 0, 1, '')"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values"
                            " ('01', '王五', 0), ('02', '李四', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
        // The posted sale CK-1 to K02: 3 of N1 and 2 of N2.
        exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, dj_zt, th_zt, YS_je, SS_je, YH_je,"
                            " Personnel_Name) values ('CK-1', :v0, 'K02', '诊所', '总仓', 1, 0, 66, 66, 0, '王五'),"
                            " ('CK-2', :v0, 'K02', '诊所', '总仓', 1, 1, 12, 12, 0, '王五')"),
             {QVariant(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00"))});
        m_saleRow = scalar(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL,"
                                          " T_P_Unit, dzl, DW_ID, DW_Name) values"
                                          " ('CK-1', 4, 'N1', '总仓', 12, 5, 3, 3, 3, '盒', 1, 'K02', '诊所')"
                                          " returning Auto_ID"))
                        .toInt();
        exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, T_P_Unit, dzl,"
                            " DW_ID, DW_Name) values ('CK-1', 4, 'N2', '总仓', 15, 7, 2, 2, 2, '盒', 1, 'K02', '诊所'),"
                            " ('CK-2', 4, 'N1', '总仓', 12, 5, 1, 1, 1, '盒', 1, 'K02', '诊所')"));
        SetPrintDispatch(&m_prints);
    }
    void TearDown() override
    {
        SetPrintDispatch(nullptr);
        SessionTest::TearDown();
    }
    std::unique_ptr<TF_S_XSTH> window()
    {
        return yytest::showWindow<TF_S_XSTH>([](auto& w) { w.AdvEdit16->setFocus(); });
    }
    static void header(TF_S_XSTH& w)
    {
        w.AdvComboBox1->setCurrentIndex(0);
        w.AdvComboBox2->setCurrentIndex(0);
        w.AdvComboBox3->setCurrentIndex(0);
    }
    // F4, the page, the row with that id, "选中" and OK in the line choice (whose quantities may be
    // lowered first: {row, quantity}).
    void openSheet(TF_S_XSTH& w, int page, const QString& id, QList<QPair<int, QString>> lower = {})
    {
        m_modal.on(QStringLiteral("F_OpenTempSheet"), [page, id](QWidget* d) {
            auto* open = static_cast<TF_OpenTempSheet*>(d);
            EXPECT_TRUE(open->PageShown(0));
            EXPECT_TRUE(open->PageShown(2));
            EXPECT_FALSE(open->PageShown(1));
            EXPECT_FALSE(open->PageShown(3));
            open->PageControl1->setCurrentIndex(page);
            DataGrid* g = open->Grids[page];
            for (int r = 0; r < g->RowCount(); ++r)
                if (g->Model()->index(r, g->ColumnOfField(QStringLiteral("id"))).data().toString() == id)
                    g->SetCurrentSourceRow(r);
            yytest::press(open, Qt::Key_F3);
        });
        m_modal.on(QStringLiteral("F_OpenTempSP"), [lower](QWidget* d) {
            auto* sp = static_cast<TF_OpenTempSP*>(d);
            for (const auto& [row, qty] : lower) {
                DataGrid* g = sp->DBGridEh1;
                QApplication::setActiveWindow(d);
                g->View()->setCurrentIndex(g->Model()->index(row, g->ColumnOfField(QStringLiteral("t_sl"))));
                g->View()->setFocus();
                auto target = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : g->View(); };
                for (QChar c : qty)
                    QTest::keyClick(target(), c.toLatin1());
                QTest::keyClick(target(), Qt::Key_Return);
            }
            yytest::press(d, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F4, &w);
    }
    // F5 with the prompt's choice (true: "直接保存").
    void save(TF_S_XSTH& w, bool post)
    {
        m_modal.on(QStringLiteral("F_Hint"), [post](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            clickRadio(post ? hint->RadioButton2 : hint->RadioButton1);
            yytest::press(hint, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F5, &w);
    }
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript m_modal;
    ReturnPrints m_prints;
    int m_saleRow = 0;

};

TEST_F(SalesReturn, OpensFromTheSalesPageWithTheDefaultCustomer)
{
    Nav::RegisterSalesWindows();
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_S_XSTH"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_S_XSTH"));

    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售退货"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w->AdvEdit19->text(), QStringLiteral("0.950"));
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEdit13")->text(), QStringLiteral("李四"));
    EXPECT_EQ(w->AdvEdit6->text(),
              QStringLiteral("XT") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-0001"));
    EXPECT_EQ(w->AdvEdit6->text(), w->Sheet().Number());
    EXPECT_EQ(yytest::child<QLabel>(w.get(), "DueLabel")->text(), QStringLiteral("本单应付金额："));
    EXPECT_FALSE(w->CheckBox3->isVisible());

    // The goods picker in return mode: no warehouse, no stock column, the customer and its discount.
    m_modal.on(QStringLiteral("F_SelectSPck"), [](QWidget* d) {
        auto* picker = static_cast<TF_SelectSPck*>(d);
        EXPECT_TRUE(picker->windowTitle().endsWith(QStringLiteral(" 客户：老主顾")));
        EXPECT_TRUE(picker->WarehouseName.isEmpty());
        EXPECT_EQ(picker->CustomerId, QStringLiteral("K01"));
        EXPECT_EQ(picker->Discount, M("0.95"));
        EXPECT_LT(picker->DBGridEh1->ColumnOfField(QStringLiteral("Part_SL")), 0);
        static_cast<QDialog*>(d)->reject();
    });
    yytest::keyToFocus(Qt::Key_F8, w.get());
    EXPECT_EQ(m_modal.pending(), 0);

    // "客户账务信息": the receivables window on the customer, modal; freed when it closes.
    auto* accounts = w->CustomerMenu->findChild<QAction*>(QStringLiteral("N_Accounts"));
    ASSERT_NE(accounts, nullptr);
    EXPECT_TRUE(accounts->isEnabled());
    bool shown = false;
    m_modal.on(QStringLiteral("F_SK"), [&shown](QWidget* d) {
        shown = true;
        EXPECT_TRUE(static_cast<QDialog*>(d)->isModal());
        EXPECT_EQ(yytest::child<QLineEdit>(d, "AdvEditBtn2")->text(), QStringLiteral("老主顾"));
        EXPECT_TRUE(yytest::child<QCheckBox>(d, "CheckBox1")->isChecked());
        static_cast<QDialog*>(d)->reject();
    });
    accounts->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_modal.pending(), 0);
    QApplication::processEvents();
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("F_SK")), nullptr);

    // An operator without right 6 (查询收款分析) gets the permission box and no accounts.
    const QString oldUser = CurrentUserName;
    CurrentUserName = QStringLiteral("张三");
    UserRights[3] = QStringLiteral("11111011");
    m_modal.on(QStringLiteral("F_Popedom"), [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    accounts->trigger();
    EXPECT_EQ(m_modal.pending(), 0) << "the permission box was shown";
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("F_SK")), nullptr);
    CurrentUserName = oldUser;
    UserRights[3].clear();

    w->SelectKH(QString());
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));
    w->SelectKH(QStringLiteral("K99"));
    // Without a customer there are no accounts to show.
    boxes.answer(QMessageBox::Ok);
    accounts->trigger();
    EXPECT_EQ(boxes.texts().value(0), QStringLiteral("请选择客户！"));
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("F_SK")), nullptr);
    EXPECT_TRUE(w->CustomerId().isEmpty());
    EXPECT_EQ(w->AdvEdit19->text(), QStringLiteral("1.000"));
}

// A posted sale taken back: each line at most what was sold, keeping the sale's row as its lot; the
// sale's customer and the remark; a returned sale refused; emptying the lines drops the sale.
TEST_F(SalesReturn, APostedSaleIsTakenBackBoundedAndAReturnedOneRefused)
{
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        open->PageControl1->setCurrentIndex(2);
        DataGrid* g = open->Grids[2];
        ASSERT_EQ(g->RowCount(), 2);
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->Model()->index(r, g->ColumnOfField(QStringLiteral("id"))).data().toString() == QLatin1String("CK-2"))
                g->SetCurrentSourceRow(r);
        yytest::press(open, Qt::Key_F3);
        yytest::press(open, Qt::Key_Escape);
    });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该单据已经退过货了，请选择其它单据！")});
    EXPECT_EQ(w->LineCount(), 0);

    openSheet(*w, 2, QStringLiteral("CK-1"), {{0, QStringLiteral("2")}});
    EXPECT_EQ(m_modal.pending(), 0);
    const QString number = w->Sheet().Number();
    EXPECT_EQ(w->LineCount(), 2);
    EXPECT_EQ(w->SourceSaleId(), QStringLiteral("CK-1"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K02"));
    EXPECT_EQ(w->AdvEdit12->text(), QStringLiteral("销售单:CK-1"));
    auto lines = open(QStringLiteral("select P_ID, sl, t_id, bz from T_Table where id = :v0 order by Auto_ID"), {number});
    ASSERT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(lines->FieldByName("P_ID").AsString(), QStringLiteral("N1"));
    EXPECT_EQ(lines->FieldByName("sl").AsCurrency(), M("2"));
    EXPECT_EQ(lines->FieldByName("t_id").AsInteger(), m_saleRow);
    EXPECT_EQ(lines->FieldByName("bz").AsString(), QStringLiteral("CK-1;"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("54.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("54.00"));

    // Both lines deleted: the sale is no longer the source.
    boxes.answer(QMessageBox::Yes);
    yytest::keyToFocus(Qt::Key_F10, w.get());
    boxes.answer(QMessageBox::Yes);
    yytest::keyToFocus(Qt::Key_F10, w.get());
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_TRUE(w->SourceSaleId().isEmpty());
    EXPECT_TRUE(w->PendingSheetId().isEmpty());
    EXPECT_EQ(boxes.pending(), 0);
}

// Posting a return taken from a sale: F5 "直接保存" marks the sale, moves the customer's balance by
// what is owed, prints the return straight to the printer with the balance after it, and starts a
// new return.
TEST_F(SalesReturn, PostingMarksTheSaleAndPrints)
{
    auto w = window();
    openSheet(*w, 2, QStringLiteral("CK-1"));
    const QString number = w->Sheet().Number();
    header(*w);
    yytest::retype(w->AdvEdit9, QStringLiteral("30"));
    QTest::keyClick(w->AdvEdit9, Qt::Key_Return);
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("36.00"));
    save(*w, true);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(count(QStringLiteral("select th_zt from PJ_CK where id = 'CK-1'")), 1);
    EXPECT_EQ(value(QStringLiteral("select YS_je from PJ_CK where id = :v0"), {number}), M("-66"));
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K02'")), M("-36"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from UseLog")), 0);
    EXPECT_EQ(m_prints.reports, QStringList{QStringLiteral("xsthd")});
    EXPECT_EQ(m_prints.modes, QList<PrintMode>{PrintMode::Print});
    EXPECT_EQ(m_prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户预付：36.00"));
    EXPECT_EQ(m_prints.values.value(QStringLiteral("单号")).toString(), number);
    EXPECT_NE(w->Sheet().Number(), number);
    EXPECT_TRUE(w->SourceSaleId().isEmpty());
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));
}

// The goods come back into the warehouse the operator chooses: a sale taken back through "打开(F4)"
// neither chooses the return's warehouse nor locks it, whichever warehouse the sale left from.
TEST_F(SalesReturn, ASaleTakenBackLeavesTheWarehouseToTheOperator)
{
    UserWareList = {QStringLiteral("分仓"), QStringLiteral("总仓")};
    auto w = window();
    header(*w);
    ASSERT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("分仓"));
    openSheet(*w, 2, QStringLiteral("CK-1"));
    EXPECT_EQ(m_modal.pending(), 0);
    ASSERT_EQ(w->LineCount(), 2);
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("分仓"));
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
    save(*w, true);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(value(QStringLiteral("select Part_SL from Stock where W_Name = '分仓' and P_ID = 'N1'")), M("3"));
    EXPECT_EQ(value(QStringLiteral("select Part_SL from Stock where W_Name = '总仓' and P_ID = 'N1'")), M("100"));

    // A sale of a warehouse the operator does not work in is taken back into one the operator does.
    w.reset();
    UserWareList = {QStringLiteral("分仓")};
    exec(QStringLiteral("update PJ_CK set th_zt = 0 where id = 'CK-1'"));
    auto w2 = window();
    header(*w2);
    openSheet(*w2, 2, QStringLiteral("CK-1"));
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(w2->LineCount(), 2);
    EXPECT_EQ(w2->AdvComboBox1->currentText(), QStringLiteral("分仓"));
}

// The printed 客户欠款 is the customer's balance when the return prints: a sale posted meanwhile in
// another tab raised it from 0 to 50; 36 of the 66 stay owed to the customer.
TEST_F(SalesReturn, ThePrintShowsTheBalanceOfTheMomentItPrints)
{
    auto w = window();
    openSheet(*w, 2, QStringLiteral("CK-1"));
    header(*w);
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("0.00"));
    exec(QStringLiteral("update CustomerBasic set C_Money = 50 where C_ID = 'K02'"));
    yytest::retype(w->AdvEdit9, QStringLiteral("30"));
    QTest::keyClick(w->AdvEdit9, Qt::Key_Return);
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    ASSERT_EQ(m_prints.modes, QList<PrintMode>{PrintMode::Preview});
    EXPECT_EQ(m_prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户欠款：14.00"));
    save(*w, true);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K02'")), M("14"));
    ASSERT_EQ(m_prints.modes.size(), 2);
    EXPECT_EQ(m_prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户欠款：14.00"));
}

// Parking writes the pending sheet (kind 5) and its log row; taken over (right 12), changed and
// parked again it keeps its id with the new content. Without right 12 the sheet is not opened; a
// refund above the due is refused before the prompt.
TEST_F(SalesReturn, ParkReopenAndParkAgainUnderTheSameId)
{
    auto w = window();
    header(*w);
    m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        yytest::retype(static_cast<TF_Temp_Sl_1*>(d)->QuantityEdit, QStringLiteral("2"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F2, w.get());
    yytest::typeText(w->AdvEdit16, QStringLiteral("6901"));
    QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
    ASSERT_EQ(w->LineCount(), 1);

    yytest::retype(w->AdvEdit9, QStringLiteral("30"));
    QTest::keyClick(w->AdvEdit9, Qt::Key_Return);
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("欠款金额不能为负数，请调整后再保存！")});
    yytest::retype(w->AdvEdit9, QStringLiteral("10"));
    QTest::keyClick(w->AdvEdit9, Qt::Key_Return);

    const QString number = w->Sheet().Number();
    save(*w, false);
    EXPECT_EQ(m_modal.pending(), 0);
    const QString pending = scalar(QStringLiteral("select min(id) from TempSheet where Zt = 5")).toString();
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select Content from UseLog")).toString(),
              QStringLiteral("操作员:admin;销售退货;单据号:") + number +
                  QStringLiteral(";商品数:1退货数量:2应付金额:22.80实付金额:10.00优惠金额:0.00"));
    EXPECT_EQ(w->LineCount(), 0);

    // Without right 12 the pending sheet stays closed.
    CurrentUserName = QStringLiteral("张三");
    UserRights[3] = QStringLiteral("11111111111011");
    int denied = 0;
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        yytest::press(d, Qt::Key_F3);
        yytest::press(d, Qt::Key_Escape);
    });
    m_modal.on(QStringLiteral("F_Popedom"), [&denied](QWidget* p) {
        ++denied;
        yytest::click(p, "Button1");
    });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(denied, 1);
    EXPECT_EQ(w->LineCount(), 0);
    CurrentUserName = QStringLiteral("admin");

    openSheet(*w, 0, pending);
    EXPECT_EQ(w->PendingSheetId(), pending);
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(count(QStringLiteral("select t_id from T_Table where id = :v0"), {w->Sheet().Number()}), 0);
    w->Sheet().SetLineValue(w->CurrentLineId(), docs::LineField::Quantity, 5);
    w->LoadReturnLines();
    save(*w, false);
    EXPECT_EQ(count(QStringLiteral("select count(distinct id) from TempSheet where Zt = 5")), 1);
    EXPECT_EQ(value(QStringLiteral("select sum(abs(sl)) from TempSheet where id = :v0"), {pending}), M("5"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from UseLog")), 2);
}

// The 单价 cell's button lists the goods' four prices and the last price to the customer; the one
// chosen becomes the returned line's price.
TEST_F(SalesReturn, ThePriceButtonOfALineChoosesItsPrice)
{
    auto w = window();
    docs::DocLine l;
    l.P_ID = QStringLiteral("N2");
    l.sl = M("2");
    l.dj = M("15");
    l.dzl = M("1");
    l.T_P_Unit = QStringLiteral("盒");
    w->Sheet().AddLine(l);
    w->LoadReturnLines();
    EXPECT_EQ(yytest::ChoosePriceByCellButton(w->DBGridEh1, 0, 0, m_modal),
              (QStringList{QStringLiteral("批发价格1"), QStringLiteral("批发价格2"), QStringLiteral("批发价格3"),
                           QStringLiteral("零售价格"), QStringLiteral("最近售价")}));
    EXPECT_EQ(value(QStringLiteral("select dj from T_Table where id = :v0"), {w->Sheet().Number()}), M("13"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("26.00"));
    boxes.answer(QMessageBox::Yes);
    w->close();
}

// "本单折扣(F3)：" sets every line's rate only with right 4.
TEST_F(SalesReturn, TheWholeSheetRateNeedsThePriceRight)
{
    auto w = window();
    docs::DocLine l;
    l.P_ID = QStringLiteral("N1");
    l.sl = M("1");
    l.dj = M("12");
    l.T_P_Unit = QStringLiteral("盒");
    w->Sheet().AddLine(l);
    w->LoadReturnLines();
    yytest::retype(w->AdvEdit19, QStringLiteral("0.8"));
    QTest::keyClick(w->AdvEdit19, Qt::Key_Return);
    EXPECT_EQ(value(QStringLiteral("select dzl from T_Table where id = :v0"), {w->Sheet().Number()}), M("0.8"));
    boxes.answer(QMessageBox::Yes);
    w->close();
    w.reset();

    CurrentUserName = QStringLiteral("张三");
    CurrentUserCode = QStringLiteral("02");
    UserRights[3] = QStringLiteral("111011111111");
    auto v = window();
    v->Sheet().AddLine(l);
    v->LoadReturnLines();
    EXPECT_TRUE(v->AdvEdit19->isReadOnly());
    EXPECT_FALSE(v->DiscountItem->isEnabled());
    v->AdvEdit19->setText(QStringLiteral("0.5"));
    v->ApplyWholeSheetDiscount();
    EXPECT_EQ(value(QStringLiteral("select dzl from T_Table where id = :v0"), {v->Sheet().Number()}), M("1"));
    boxes.answer(QMessageBox::Yes);
    v->close();
}

} // namespace
