// The exchange window driven as the operator drives it: registered for "销售换货"; lines taken back
// (barcode F2) and given out (barcode F3, which needs the out warehouse) in their two grids with the
// totals, the direction of the money and its captions; a quantity typed in the returned grid stays a
// line taken back; the save's checks (the out warehouse of given lines), the prepayment question in
// the direction of the money, the posting with its print of both grids and the next sheet; closing
// with lines; right 14 on both grids.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/dm/TDM.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/exchange/TF_S_HH.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/PriceButton.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTableView>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using yytest::M;

// A value typed into a cell of the grid.
void editCell(DataGrid* g, int row, int column, double value)
{
    ASSERT_TRUE(g->Model()->setData(g->Model()->index(row, column), value, Qt::EditRole));
}

class ExchangePrints : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintSheet(const SheetPrint& sheet, QWidget*) override
    {
        reports << sheet.report;
        modes << sheet.mode;
        values = sheet.values;
        rows = sheet.rows ? sheet.rows->RawRowCount() : -1;
        rows2 = sheet.rows2 ? sheet.rows2->RawRowCount() : -1;
        return PrintResult::Printed;
    }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
    QStringList reports;
    QList<PrintMode> modes;
    QVariantMap values;
    int rows = 0, rows2 = 0;
};

class Exchange : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓"), QStringLiteral("门店")};
        AmountDecimals = 2;
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                            " Kc_SP, P_StopUse, P_Tm, P_RetailPrice, P_TradePrice1, P_Costing) values"
                            " ('N1', '感冒灵', '盒', '10袋', '某厂', 0, 0, 0, 0, '6901', 25, 20, '加权平均法'),"
                            " ('N2', '板蓝根', '盒', '20袋', '某厂', 0, 0, 0, 0, '6902', 40, 30, '加权平均法')"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 10, 5),"
                            " ('总仓', 'N2', 10, 7)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_Stop, C_Money, mr,"
                            " mrsj, xszk, C_Personnel_Name) values"
                            " ('K01', '老主顾', '张三', '138', '某路1号', 0, 0, 1, 2, 0.8, '王五')"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
        SetPrintDispatch(&m_prints);
    }
    void TearDown() override
    {
        SetPrintDispatch(nullptr);
        SessionTest::TearDown();
    }
    std::unique_ptr<TF_S_HH> window()
    {
        return yytest::showWindow<TF_S_HH>([](auto& w) { w.AdvEdit16->setFocus(); });
    }
    // A barcode with the line dialog answered: quantity typed, OK.
    void scan(TF_S_HH& w, QLineEdit* edit, const char* code, const char* qty, const char* caption)
    {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [qty, caption](QWidget* d) {
            auto* dialog = static_cast<TF_Temp_Sl_1*>(d);
            EXPECT_EQ(dialog->QuantityLabel->text(), QString::fromUtf8(caption));
            EXPECT_EQ(dialog->DiscountRate(), Currency::FromInt(1)) << "the customer's rate is not applied";
            yytest::retype(dialog->QuantityEdit, QString::fromLatin1(qty));
            QTest::keyClick(d, Qt::Key_F5);
        });
        edit->setFocus();
        yytest::typeText(edit, QString::fromLatin1(code));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(modal.pending(), 0);
        (void)w;
    }
    Currency staged(const TF_S_HH& w, const char* pId)
    {
        return Currency::FromVariant(scalar(QStringLiteral("select sl from T_Table where id = :v0 and P_ID = :v1"),
                                            {w.Sheet().Number(), QString::fromLatin1(pId)}));
    }
    QString paidCaption(TF_S_HH& w) { return w.findChild<QLabel*>(QStringLiteral("PaidLabel"))->text(); }

    yytest::MsgBoxScript boxes;
    ExchangePrints m_prints;
};

// The 单价 cell of either grid carries the price button: the chooser lists the wholesale and retail
// prices and the chosen one becomes that line's price, on the grid it was chosen in. A price typed
// in either grid leaves the cursor on that 单价.
TEST_F(Exchange, PricesOfEitherGridByTheButtonOrTyped)
{
    auto w = window();
    scan(*w, w->AdvEdit16, "6901", "2", "退货数量：");
    w->OutWarehouse->setCurrentIndex(0);
    scan(*w, w->AdvEdit7, "6902", "1", "销售数量：");
    struct Case {
        DataGrid* grid;
        const char* pId;
        int row;            // 0 批发价格1 ... 3 零售价格
        const char* price;  // its value
    };
    for (const Case& c : {Case{w->DBGridEh1, "N1", 0, "20"}, Case{w->DBGridEh2, "N2", 0, "30"}}) {
        SCOPED_TRACE(c.pId);
        EXPECT_EQ(yytest::ChoosePriceByCellButton(c.grid, 0, c.row).size(), 4);
        EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where P_ID = :v0"),
                                               {QString::fromLatin1(c.pId)})),
                  M(c.price));
    }
    EXPECT_EQ(staged(*w, "N1"), M("-2")) << "the returned line stays taken back";
    EXPECT_EQ(w->ReturnedTotal->text(), QStringLiteral("40.00"));
    EXPECT_EQ(w->GivenTotal->text(), QStringLiteral("30.00"));

    for (DataGrid* g : {w->DBGridEh1, w->DBGridEh2}) {
        SCOPED_TRACE(g->objectName().toStdString());
        const int dj = g->ColumnOfField(QStringLiteral("dj"));
        g->SetCurrentSourceRow(0, dj);
        editCell(g, 0, dj, 22.5);
        QApplication::processEvents();
        EXPECT_EQ(g->CurrentColumn(), dj) << "the cursor stays on 单价";
        EXPECT_EQ(g->CurrentSourceRow(), 0);
    }
    EXPECT_EQ(w->ReturnedTotal->text(), QStringLiteral("45.00"));
    EXPECT_EQ(w->GivenTotal->text(), QStringLiteral("22.50"));
    boxes.answer(QMessageBox::Yes);
    w->close();
}

// Registered under its class name; the first number of the day; the default customer's salesman.
TEST_F(Exchange, RegisteredAndOpened)
{
    Nav::RegisterSalesWindows();
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_S_HH"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_S_HH"));
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售换货"));
    EXPECT_EQ(w->AdvEdit6->text(), QStringLiteral("HH") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                       + QStringLiteral("01-0001"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));
    EXPECT_EQ(w->AdvEdit3->text(), QStringLiteral("张三"));
    EXPECT_TRUE(w->AdvEdit3->isReadOnly() && w->AdvEdit2->isReadOnly()) << "contact and phone as stored";
    EXPECT_EQ(w->AdvComboBox2->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(w->AdvComboBox2->objectName(), QStringLiteral("AdvComboBox3"));
    EXPECT_EQ(w->OutWarehouse->objectName(), QStringLiteral("AdvComboBox2"));
    EXPECT_EQ(w->AdvEdit1->toolTip(), QStringLiteral("可以输入客户编号、名称或名称简拼查询"));
    // Both grids' buttons read the same, without keys; the returned grid has no 更多查询.
    for (QToolButton* b : {w->SpeedButton2, w->SpeedButton3, w->SpeedButton4, w->SpeedButton17})
        EXPECT_FALSE(b->text().contains(QLatin1Char('('))) << b->text().toStdString();
    EXPECT_EQ(w->SpeedButton2->text(), w->GivenAdd->text());
    EXPECT_EQ(w->SpeedButton3->text(), w->GivenEdit->text());
    EXPECT_EQ(w->SpeedButton4->text(), QStringLiteral("删除药品"));
    EXPECT_FALSE(w->SpeedButton17->isVisible());
    // The two grids' menus offer the same: the line commands, the price, the columns and the save
    // (never the template designer).
    auto shown = [](const QMenu* menu) {
        QStringList entries;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) entries << a->text();
        entries.sort();
        return entries;
    };
    QStringList expected{"添加商品", "修改商品", "删除商品", "选择价格", "设置显示列", "保    存"};
    expected.sort();
    auto* returned = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(returned, nullptr);
    EXPECT_EQ(shown(returned), expected);
    int given = 0;
    for (const QMenu* m : w->findChildren<QMenu*>(QStringLiteral("PopupMenu2")))
        if (m->actions().size() > 1 && m->actions().constFirst()->text() == QStringLiteral("设置显示列")) {
            ++given;
            EXPECT_EQ(shown(m), expected);
        }
    EXPECT_EQ(given, 1);
}

// Lines of both kinds in their grids, the cascade of the totals in both directions, a quantity typed
// in the returned grid, and the given barcode without an out warehouse.
TEST_F(Exchange, TwoGridsTotalsAndDirection)
{
    auto w = window();
    w->OutWarehouse->setCurrentIndex(-1);
    boxes.answer(QMessageBox::Ok);
    w->AdvEdit7->setFocus();
    yytest::typeText(w->AdvEdit7, QStringLiteral("6902"));
    QTest::keyClick(w->AdvEdit7, Qt::Key_Return);
    EXPECT_EQ(boxes.texts(), QStringList{"请先选择仓库！"});
    EXPECT_TRUE(w->AdvEdit7->text().isEmpty());

    scan(*w, w->AdvEdit16, "6901", "2", "退货数量：");
    EXPECT_EQ(staged(*w, "N1"), M("-2"));
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->ReturnedLines().FieldByName("sl").AsCurrency(), M("2"));
    EXPECT_EQ(w->ReturnedLines().FieldByName("zje").AsCurrency(), M("50"));
    EXPECT_EQ(w->ReturnedTotal->text(), QStringLiteral("50.00"));
    EXPECT_EQ(paidCaption(*w), QStringLiteral("实退金额："));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("50.00"));

    w->OutWarehouse->setCurrentIndex(0);
    scan(*w, w->AdvEdit7, "6902", "2", "销售数量：");
    EXPECT_EQ(staged(*w, "N2"), M("2"));
    EXPECT_EQ(w->GivenLineCount(), 1);
    EXPECT_EQ(w->GivenTotal->text(), QStringLiteral("80.00"));
    EXPECT_FALSE(w->OutWarehouse->isEnabled());
    EXPECT_EQ(paidCaption(*w), QStringLiteral("实收金额："));
    EXPECT_EQ(w->Amounts().due, M("30"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("30.00"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("0.00"));

    // A given barcode whose dialog is called off stages nothing and leaves the barcode empty.
    {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        w->AdvEdit7->setFocus();
        yytest::typeText(w->AdvEdit7, QStringLiteral("6902"));
        QTest::keyClick(w->AdvEdit7, Qt::Key_Return);
        EXPECT_EQ(modal.pending(), 0);
    }
    EXPECT_EQ(w->GivenLineCount(), 1);
    EXPECT_TRUE(w->AdvEdit7->text().isEmpty());

    // 3 typed in the returned grid: still taken back, now 75 against 80.
    const int qty = w->DBGridEh1->ColumnOfField(QStringLiteral("sl"));
    w->DBGridEh1->SetCurrentSourceRow(0, qty);
    editCell(w->DBGridEh1, 0, qty, 3);
    EXPECT_EQ(staged(*w, "N1"), M("-3"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("5.00"));

    // 1 in the given grid's cell: 75 against 40, the refund direction again.
    const int gq = w->DBGridEh2->ColumnOfField(QStringLiteral("sl"));
    editCell(w->DBGridEh2, 0, gq, 1);
    EXPECT_EQ(staged(*w, "N2"), M("1"));
    EXPECT_EQ(w->Amounts().due, M("35"));
    EXPECT_EQ(paidCaption(*w), QStringLiteral("实退金额："));

    boxes.answer(QMessageBox::Yes);
    w->close();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("有商品正在换货是否确认要退出?"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table")).toInt(), 0);
}

// A given line of batch goods is a sale from a lot: a quantity above the lot's stock is asked about
// (No goes back to the quantity, Yes stages it); goods taken back are asked nothing.
TEST_F(Exchange, AGivenBatchLineAsksAboutTheLotsStock)
{
    exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                        " Kc_SP, P_StopUse, P_Tm, P_RetailPrice, P_Costing) values"
                        " ('B1', '阿莫西林', '盒', '24粒', '某厂', 1, 730, 0, 0, '6903', 20, '加权平均法')"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'B1', 3, 8)"));
    exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph, Useful_Life) values"
                        " ('RK-1', 2, 'B1', '总仓', 8, 8, 3, 3, 3, 'P1', '2028-01-01'),"
                        " ('CK-1', 4, 'B1', '总仓', 20, 8, -1, -1, 1, 'P1', '2028-01-01')"));
    const QString question = QStringLiteral("该药品本批次库存存不足，请更换批次或修改销售数量。\r"
                                            "如果确定要保存会导致负库存，确定是否继续保存？");
    auto w = window();
    w->OutWarehouse->setCurrentIndex(w->OutWarehouse->findText(QStringLiteral("总仓")));
    auto scanB1 = [&](QLineEdit* edit, std::function<void(TF_Temp_Sl_1*)> answer) {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [answer](QWidget* d) { answer(static_cast<TF_Temp_Sl_1*>(d)); });
        edit->setFocus();
        yytest::typeText(edit, QStringLiteral("6903"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(modal.pending(), 0);
    };

    // 5 of a lot of 3, No: back to the quantity; 2 then goes in without a question.
    boxes.answer(QMessageBox::No);
    scanB1(w->AdvEdit7, [](TF_Temp_Sl_1* d) {
        EXPECT_EQ(d->Batch(), QStringLiteral("P1"));
        yytest::retype(d->QuantityEdit, QStringLiteral("5"));
        QTest::keyClick(d, Qt::Key_F5);
        EXPECT_TRUE(d->isVisible()) << "No keeps the dialog";
        EXPECT_EQ(d->focusWidget(), d->QuantityEdit);
        yytest::retype(d->QuantityEdit, QStringLiteral("2"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    EXPECT_EQ(boxes.texts(), QStringList{question});
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(staged(*w, "B1"), M("2"));

    // Editing the given line to 4: asked again; Yes keeps 4.
    boxes.answer(QMessageBox::Yes);
    {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
            yytest::retype(static_cast<TF_Temp_Sl_1*>(d)->QuantityEdit, QStringLiteral("4"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        w->DBGridEh2->SetCurrentSourceRow(0);
        w->EditGivenClick();
        EXPECT_EQ(modal.pending(), 0);
    }
    EXPECT_EQ(boxes.texts(), (QStringList{question, question}));
    EXPECT_EQ(staged(*w, "B1"), M("4"));

    // Taken back: 5 against a sale of 1 asks nothing.
    exec(QStringLiteral("delete from T_Table"));
    scanB1(w->AdvEdit16, [](TF_Temp_Sl_1* d) {
        yytest::retype(d->QuantityEdit, QStringLiteral("5"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(staged(*w, "B1"), M("-5"));
    exec(QStringLiteral("delete from T_Table"));
}

// The save: given lines need the out warehouse; a refund of less than due asks the prepayment
// question; the posting writes the exchange, prints both grids straight to the printer and starts
// the next sheet.
TEST_F(Exchange, SaveChecksPostsAndPrints)
{
    auto w = window();
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    boxes.answer(QMessageBox::Ok);
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择商品信息！"));

    scan(*w, w->AdvEdit16, "6902", "2", "退货数量：");   // 80 back
    // A line given out that is staged under the sheet's number while no out warehouse is chosen
    // (left there by a window that did not end): the save asks for the warehouse, whose list the
    // operator then opens and picks from; a chosen one stays while given lines are staged.
    ASSERT_EQ(w->OutWarehouse->currentIndex(), -1);
    docs::DocLine given;
    given.P_ID = QStringLiteral("N1");
    given.sl = Currency::FromInt(2);
    given.dj = Currency::FromInt(25);
    given.T_P_Unit = QStringLiteral("盒");
    w->Sheet().AddLine(given); // 50 out
    w->LoadExchangeLines();
    ASSERT_EQ(w->GivenLineCount(), 1);
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择换出仓库！"));
    ASSERT_TRUE(w->OutWarehouse->isEnabled()) << "an empty out warehouse can be chosen";
    QTest::keyClick(w->OutWarehouse, Qt::Key_Down);
    EXPECT_EQ(w->OutWarehouse->currentText(), QStringLiteral("总仓"));
    EXPECT_FALSE(w->OutWarehouse->isEnabled()) << "chosen, it stays while given lines are staged";

    // 20 of the 30 refunded: 10 stays with the customer as a prepayment; No keeps the sheet.
    yytest::retype(w->AdvEdit9, QStringLiteral("20"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("10.00"));
    boxes.answer(QMessageBox::No);
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("欠款金额为负数，系统将自动保存成预付款，是否确定继续?"));
    const QString id = w->Sheet().Number();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);

    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(w.get(), Qt::Key_F5);
    auto h = open(QStringLiteral("select * from PJ_CK where id = :v0"), {id});
    ASSERT_EQ(h->RecordCount(), 1);
    EXPECT_EQ(h->FieldByName("YS_je").AsCurrency(), M("-30"));
    EXPECT_EQ(h->FieldByName("SS_je").AsCurrency(), M("-20"));
    EXPECT_EQ(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K01'")).toString(),
              QStringLiteral("-10.0000"));
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N2'")).toString(), QStringLiteral("12.0000"));
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N1'")).toString(), QStringLiteral("8.0000"));
    EXPECT_EQ(m_prints.reports, QStringList{"xshhd"});
    EXPECT_EQ(m_prints.modes, QList<PrintMode>{PrintMode::PrintDialog}) << "through the print dialog";
    EXPECT_EQ(m_prints.rows, 1);
    EXPECT_EQ(m_prints.rows2, 1);
    EXPECT_EQ(m_prints.values.value(QStringLiteral("应收金额")).toString(), QStringLiteral("应退金额：30.00"));
    EXPECT_EQ(m_prints.values.value(QStringLiteral("实收金额")).toString(), QStringLiteral("实退金额：20.00"));
    EXPECT_EQ(m_prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户预付：10.00"));
    EXPECT_NE(w->Sheet().Number(), id);
    EXPECT_EQ(w->LineCount() + w->GivenLineCount(), 0);
}

// The printed 客户欠款 is the customer's balance when the exchange prints, not the one the header read:
// a sale posted meanwhile in another tab made the customer owe 40; 10 of the 30 refunded stay with
// the customer, who then owes 30.
TEST_F(Exchange, ThePrintShowsTheBalanceOfTheMomentItPrints)
{
    auto w = window();
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    scan(*w, w->AdvEdit16, "6902", "2", "退货数量："); // 80 back
    docs::DocLine given;
    given.P_ID = QStringLiteral("N1");
    given.sl = Currency::FromInt(2);
    given.dj = Currency::FromInt(25);
    given.T_P_Unit = QStringLiteral("盒");
    w->Sheet().AddLine(given); // 50 out
    w->LoadExchangeLines();
    w->OutWarehouse->setCurrentIndex(0);
    exec(QStringLiteral("update CustomerBasic set C_Money = 40 where C_ID = 'K01'"));
    yytest::retype(w->AdvEdit9, QStringLiteral("20"));
    boxes.answer(QMessageBox::Yes);
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K01'")).toString(),
              QStringLiteral("30.0000"));
    EXPECT_EQ(m_prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户欠款：30.00"));
}

// The return warehouse can be chosen after goods were taken back: a sheet whose lines were staged
// before it was chosen is saved once the operator picks it from the list.
TEST_F(Exchange, TheReturnWarehouseIsChosenAfterTheLinesTakenBack)
{
    auto w = window();
    w->AdvComboBox1->setCurrentIndex(-1);
    w->AdvComboBox3->setCurrentIndex(0);
    scan(*w, w->AdvEdit16, "6901", "2", "退货数量：");
    ASSERT_EQ(w->LineCount(), 1);
    boxes.answer(QMessageBox::Ok);
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择退回仓库！"));

    ASSERT_TRUE(w->AdvComboBox1->isEnabled()) << "the list opens while a returned line is staged";
    w->AdvComboBox1->setFocus();
    QTest::keyClick(w->AdvComboBox1, Qt::Key_Down);
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("总仓"));
    const QString id = w->Sheet().Number();
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {id}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select W_Name from StockChange where id = :v0 and P_ID = 'N1'"), {id}).toString(),
              QStringLiteral("总仓"));
}

// The out warehouse's list shows a long warehouse name whole in a narrow window: the box is never
// laid out narrower than its longest name needs, and its open list no narrower than the box.
TEST_F(Exchange, TheOutWarehouseShowsItsLongestNameWhole)
{
    const QString longName = QStringLiteral("城东第二配送中心药品仓库");
    UserWareList = {QStringLiteral("总仓"), longName};
    auto w = window();
    w->resize(640, 480);
    QApplication::processEvents();
    QComboBox* out = w->findChild<QComboBox*>(QStringLiteral("AdvComboBox2"));
    ASSERT_NE(out, nullptr);
    QStyleOptionComboBox o;
    o.initFrom(out);
    const QFontMetrics fm(out->font());
    const int needed = out->style()
                           ->sizeFromContents(QStyle::CT_ComboBox, &o,
                                              QSize(fm.horizontalAdvance(longName), fm.height()), out)
                           .width();
    EXPECT_GE(out->minimumWidth(), needed) << "a narrower window cuts the name";
    EXPECT_GE(out->width(), needed);
    out->showPopup();
    QApplication::processEvents();
    EXPECT_GE(out->view()->width(), fm.horizontalAdvance(longName));
    out->hidePopup();
}

// Stock found short on a given line's locked row while posting (goods costed first in, first out,
// which the shortage list leaves out) is told as the checks are, under "系统信息"; nothing is posted
// and the lines stay.
TEST_F(Exchange, StockShortWhilePostingIsToldUnderSystemInformation)
{
    exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                        " Kc_SP, P_StopUse, P_Tm, P_RetailPrice, P_Costing) values"
                        " ('F1', '止痛片', '盒', '12片', '某厂', 0, 0, 0, 0, '6904', 10, '先进先出法')"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'F1', 2, 4)"));
    const bool allow = AllowNegativeStock, warn = WarnStockShortage;
    AllowNegativeStock = true;
    WarnStockShortage = false;
    auto w = window();
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    w->OutWarehouse->setCurrentIndex(w->OutWarehouse->findText(QStringLiteral("总仓")));
    scan(*w, w->AdvEdit7, "6904", "3", "销售数量：");
    boxes.answer(QMessageBox::Ok);
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F5);
    AllowNegativeStock = allow;
    WarnStockShortage = warn;
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("[止痛片]使用的是先进先出法，库存数量小于销售数量不能继续操作。"));
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统信息"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'F1'")).toString(), QStringLiteral("2.0000"));
    EXPECT_EQ(w->GivenLineCount(), 1);
}

// Without right 14 the price and discount cells of both grids are read only.
TEST_F(Exchange, PriceRight)
{
    CurrentUserName = QStringLiteral("甲");
    QString rights(32, QLatin1Char('1'));
    rights[13] = QLatin1Char('0');
    UserRights[3] = rights;
    auto w = window();
    for (DataGrid* g : {w->DBGridEh1, w->DBGridEh2})
        for (const char* f : {"dj", "dzl"})
            EXPECT_FALSE(g->Column(g->ColumnOfField(QLatin1String(f))).editable) << f;
    EXPECT_TRUE(w->DBGridEh2->Column(w->DBGridEh2->ColumnOfField(QStringLiteral("sl"))).editable);
}

// F8, F9 and F10 act on the grid with the focus: F10 in the given grid asks about and deletes the
// given line; the returned line stays (and the other way round).
TEST_F(Exchange, F10DeletesTheLineOfTheGridWithTheFocus)
{
    auto w = window();
    scan(*w, w->AdvEdit16, "6901", "2", "退货数量：");
    w->OutWarehouse->setCurrentIndex(0);
    scan(*w, w->AdvEdit7, "6902", "1", "销售数量：");
    ASSERT_EQ(w->LineCount(), 1);
    ASSERT_EQ(w->GivenLineCount(), 1);

    QApplication::setActiveWindow(w.get());
    QTableView* given = w->DBGridEh2->View();
    QTest::mouseClick(given->viewport(), Qt::LeftButton, {}, given->visualRect(given->model()->index(0, 1)).center());
    boxes.answer(QMessageBox::Yes);
    const int shown = boxes.shown().size();
    QTest::keyClick(given, Qt::Key_F10);
    ASSERT_EQ(boxes.shown().size(), shown + 1);
    EXPECT_EQ(w->GivenLineCount(), 0) << "the given line is deleted";
    EXPECT_EQ(w->LineCount(), 1) << "the returned line stays";
    EXPECT_EQ(staged(*w, "N2"), Currency());
    EXPECT_EQ(staged(*w, "N1"), M("-2"));

    QApplication::setActiveWindow(w.get());
    QTableView* returned = w->DBGridEh1->View();
    QTest::mouseClick(returned->viewport(), Qt::LeftButton, {}, returned->visualRect(returned->model()->index(0, 1)).center());
    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(returned, Qt::Key_F10);
    EXPECT_EQ(w->LineCount(), 0);
}

} // namespace
