// The sales order window driven with keys and clicks: the number (purchase orders do not count),
// the save's checks (customer, a deposit needing a payment method) and the overwrite question, the
// barcode line, a sold order refused for "修改" and the hand-over, the hand-over to a sale posted in
// part (the rest stays open) and then in full, the rights of the hand-over, the registration.

#include "appkit/GridFilterRow.h"
#include "appkit/WindowRegistry.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/order/TF_S_DD.h"
#include "sales/sale/TF_S_XS.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/PriceButton.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The press and release go to the middle of the widget as mouse events, so a slot is reached the
// way a user reaches it and not by a direct call.
void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// The default form is the one inside document numbers; the TempSheet rows pass "yyyy-MM-dd" for
// Date_Time instead.
QString Today(const char* format = "yyyyMMdd")
{
    return QDate::currentDate().toString(QLatin1String(format));
}

// Each test starts from the same small shop and drives its own window. Lines being edited are
// checked in T_Table by sheet number, saved orders in TempSheet under Zt 44.
class SalesOrder : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A failed ASSERT returns just from the function it stands in. Without this wrapper the
        // inserts below would still run after the base set-up had failed.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        // N1 has a stock row, N2 has Kc_SP 1 and none. Retail and wholesale prices differ (12 and
        // 10, 15 and 13), so a test can tell which one a line was given.
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life, Kc_SP,"
                            " P_StopUse, P_Tm, P_RetailPrice, P_TradePrice1, P_Costing) values"
                            " ('N1', '感冒灵', '盒', '10袋', '某厂', 0, 0, 0, 0, '6901', 12, 10, '加权平均法'),"
                            " ('N2', '板蓝根', '盒', '20袋', '某厂', 0, 0, 1, 0, '6902', 15, 13, '加权平均法')"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 100, 5)"));
        // K01, the row with mr 1, is the customer a new sheet opens with; K02 has no debt,
        // prepayment or salesman and must be chosen.
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_Stop, C_Money, mr,"
                            " C_Personnel_Name, xszk) values"
                            " ('K01', '老主顾', '张三', '123', '某路', 0, -20, 1, '停用的人', 1),"
                            " ('K02', '诊所', '', '555', '', 0, 0, 0, '', 1)"));
        // The stopped 02 is the person K01 names, which is why a new sheet comes up with no
        // employee selected.
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values"
                            " ('01', '王五', 0), ('02', '停用的人', 1)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }
    // The caller owns the window. Held as a local of the test body it is destroyed before TearDown
    // and before the fixture's message box script.
    std::unique_ptr<TF_S_DD> window()
    {
        return yytest::showWindow<TF_S_DD>([](auto& w) { w.CheckBox2->setChecked(false); });
    }
    // Puts a line into the sheet without going through the line dialog, then has the window read
    // its lines again. Price 12 and discount 0.9 are the same for any goods, so ten pieces come to
    // 10 × 12 × 0.9 = 108.00.
    static void stage(TF_S_DD& w, const char* pId, int sl, const char* ph = "")
    {
        docs::DocLine l;
        l.P_ID = QString::fromLatin1(pId);
        l.sl = Currency::FromInt(sl);
        l.dj = Currency::FromInt(12);
        l.dzl = Currency::FromString(QStringLiteral("0.9"));
        l.T_P_Unit = QStringLiteral("盒");
        l.ph = QString::fromLatin1(ph);
        w.Sheet().AddLine(l);
        w.OpenLines(-1);
    }
    // Sends the key where a keyboard would, to the widget with the focus, so F5 and F9 have to
    // work from whatever field was used last. With no focus widget the window itself gets it.
    static void key(TF_S_DD& w, Qt::Key k)
    {
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f ? f : &w, k);
    }
    // The early start date keeps rows dated today inside the range. The box is set to a given
    // state, not toggled, so the result does not depend on an earlier call; both must be in place
    // before the button runs the query.
    static void query(TF_S_DD& w, bool sold = true)
    {
        w.ShowQueryPage();
        w.DateTimePicker3->setDate(QDate(2000, 1, 1));
        w.CheckBox1->setChecked(sold);
        click(w.BitBtn1);
    }
    // Gives one text per saved line: goods, open quantity, SaveZT. "N1 10 0" is ten of N1 still
    // open, "N1 0 1" a line sold in full. A null SaveZT reads as 0, and a deleted order gives an
    // empty list.
    QStringList orderRows(const QString& id)
    {
        QStringList out;
        auto q = open(QStringLiteral("select P_ID, sl, coalesce(SaveZT, 0) as z from TempSheet where id = :v0 and Zt = 44"
                                     " order by P_ID"),
                      {id});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("P_ID").AsString() + QLatin1Char(' ') + q->FieldByName("sl").AsCurrency().ToString(0)
                       + QLatin1Char(' ') + q->FieldByName("z").AsString();
        return out;
    }
    // Counts the working lines of a sheet in T_Table, not the saved order in TempSheet.
    int staged(const QString& id) { return scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {id}).toInt(); }

    // Answers are used up in the order they are queued, and each must be queued before the action
    // that raises its box, because that action does not return while the box is open.
    yytest::MsgBoxScript boxes;
};

// The first number of the day counts sales orders only; the default customer's stopped salesman
// leaves no employee; the save's checks in order, a deposit needing a payment method; saved with
// the customer, the header and each line's discount; taken back and saved again after the
// overwrite question.
TEST_F(SalesOrder, NumberChecksSaveAndOverwrite)
{
    // This purchase row has today's date and ends in 0007. If it counted, the window would open
    // with 0008 and not 0001.
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, Provide_id, Date_Time) values"
                        " (:v0, 22, 0, 'N1', 1, 1, 'S1', :v1)"),
         {QString(QStringLiteral("CD") + Today() + QStringLiteral("01-0007")), Today("yyyy-MM-dd")});
    auto w = window();
    EXPECT_EQ(w->objectName(), QStringLiteral("F_S_DD"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售订单"));
    EXPECT_EQ(w->AdvEdit6->text(), QStringLiteral("XD") + Today() + QStringLiteral("01-0001"));
    // The open sheet already holds 0001 although nothing is saved, so the next number asked for is
    // 0002.
    EXPECT_EQ(w->GetDDid(), QStringLiteral("XD") + Today() + QStringLiteral("01-0002"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));
    // The stored balance of -20 is money paid ahead: the label says so and the amount below is
    // shown without its sign.
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("客户预付："));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w->AdvComboBox2->currentIndex(), -1);

    // Warehouse and payment method are emptied so that their checks have something to refuse; the
    // employee is empty already.
    w->AdvComboBox1->setCurrentIndex(-1);
    w->AdvComboBox3->setCurrentIndex(-1);
    // One answer for each of the five refused saves. Every step below mends just what the last box
    // asked for, so the next F5 gets as far as the following check.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok)
        .answer(QMessageBox::Ok);
    key(*w, Qt::Key_F5);
    stage(*w, "N1", 10);
    // An id that is not in CustomerBasic leaves the sheet without a customer, which takes away the
    // default one.
    w->SelectKH(QStringLiteral("nobody"));
    key(*w, Qt::Key_F5);
    w->SelectKH(QStringLiteral("K02"));
    key(*w, Qt::Key_F5);
    w->AdvComboBox1->setCurrentIndex(0);
    key(*w, Qt::Key_F5);
    w->AdvComboBox2->setCurrentIndex(0);
    // Until now the missing payment method did not matter; the deposit of 5 is what makes the save
    // ask for it.
    yytest::retype(w->AdvEdit5, QStringLiteral("5"));
    key(*w, Qt::Key_F5);
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择商品信息！", "请选择客户！", "请选择仓库！", "请选择经办人！",
                                          "请选择付款方式！"}));
    // 10 × 12 × 0.9 = 108.00: the discount is in the sum, the deposit of 5 is not taken off.
    EXPECT_EQ(w->AdvEdit15->text(), QStringLiteral("108.00"));

    w->AdvComboBox3->setCurrentIndex(0);
    w->AdvEdit12->setText(QStringLiteral("周五送"));
    // Must be read before the save, since the window then goes on to a new sheet with its own
    // number.
    const QString id = w->Sheet().Number();
    key(*w, Qt::Key_F5);
    EXPECT_EQ(orderRows(id), QStringList{"N1 10 0"});
    auto h = open(QStringLiteral("select * from TempSheet where id = :v0"), {id});
    EXPECT_EQ(h->FieldByName("Provide_id").AsString(), QStringLiteral("K02"));
    EXPECT_EQ(h->FieldByName("Provide_Name").AsString(), QStringLiteral("诊所"));
    EXPECT_EQ(h->FieldByName("YFJE").AsCurrency(), Currency::FromInt(5));
    EXPECT_EQ(h->FieldByName("dzl").AsCurrency(), Currency::FromString(QStringLiteral("0.9")));
    EXPECT_EQ(h->FieldByName("dj_bz").AsString(), QStringLiteral("周五送"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01")) << "the next sheet has the default customer";

    // Taken back into the sheet (its lines once), saved again over itself.
    query(*w);
    ASSERT_EQ(w->Orders().RawRowCount(), 1);
    EXPECT_EQ(w->Orders().FieldByName("C_Name").AsString(), QStringLiteral("诊所"));
    click(w->BitBtn3);
    query(*w);
    click(w->BitBtn3);
    EXPECT_EQ(w->Sheet().Number(), id);
    // The order was taken back twice in a row; a 2 here would mean that the second time added to
    // the lines of the first.
    EXPECT_EQ(staged(id), 1);
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K02"));
    boxes.answer(QMessageBox::Yes);
    key(*w, Qt::Key_F5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("该订货单已经存在，请确认要覆盖掉该订货单吗?"));
    // The overwrite replaces the stored lines. Had it added them, the same text would stand here
    // twice.
    EXPECT_EQ(orderRows(id), QStringList{"N1 10 0"});
}

// A barcode of goods kept without stock is taken through the sales line dialog (retail price, its
// discount kept by a later edit); without a warehouse a barcode is refused.
// The 单价 cell's button: the goods' wholesale and retail prices, the chosen one the line's price.
TEST_F(SalesOrder, ThePriceButtonChoosesASalePrice)
{
    auto w = window();
    stage(*w, "N1", 2);
    EXPECT_EQ(yytest::ChoosePriceByCellButton(w->DBGridEh1, 0, 0).size(), 4); // 批发价格1
    // The line was staged at 12 and the first price offered is the wholesale 10. Reading T_Table
    // shows that the choice is stored and not just displayed.
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where P_ID = 'N1'"))), Currency::FromInt(10));
    boxes.answer(QMessageBox::Yes);
    w->close();
}

TEST_F(SalesOrder, BarcodeLines)
{
    auto w = window();
    w->AdvComboBox1->setCurrentIndex(-1);
    boxes.answer(QMessageBox::Ok);
    yytest::typeText(w->AdvEdit16, QStringLiteral("6902"));
    QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
    EXPECT_EQ(boxes.texts(), QStringList{"请先选择仓库！"});
    EXPECT_EQ(w->LineCount(), 0);

    w->AdvComboBox1->setCurrentIndex(0);
    yytest::ModalScript modal;
    // The handler has to be registered before Return is pressed: the dialog runs inside that key
    // press, which comes back once the handler's F5 has closed it.
    modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dialog = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dialog->PriceLabel->text(), QStringLiteral("销售单价："));
        // 15 is the retail price of N2; its wholesale price would be 13.
        EXPECT_EQ(dialog->Price(), Currency::FromInt(15));
        yytest::retype(dialog->DiscountEdit, QStringLiteral("0.9"));
        yytest::retype(dialog->QuantityEdit, QStringLiteral("3"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    w->AdvEdit16->setFocus();
    yytest::typeText(w->AdvEdit16, QStringLiteral("6902"));
    QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
    // Shows that the dialog did come up. Otherwise the checks inside the handler would be skipped
    // without a failure.
    EXPECT_EQ(modal.pending(), 0);
    ASSERT_EQ(w->LineCount(), 1);
    // The edit changes the quantity alone, so the 0.9 read from the table below must have come
    // through from the stored line.
    modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dialog = static_cast<TF_Temp_Sl_1*>(d);
        yytest::retype(dialog->QuantityEdit, QStringLiteral("4"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    key(*w, Qt::Key_F9);
    EXPECT_EQ(modal.pending(), 0);
    auto l = open(QStringLiteral("select sl, dj, dzl from T_Table where id = :v0"), {w->Sheet().Number()});
    EXPECT_EQ(l->FieldByName("sl").AsCurrency(), Currency::FromInt(4));
    EXPECT_EQ(l->FieldByName("dj").AsCurrency(), Currency::FromInt(15));
    EXPECT_EQ(l->FieldByName("dzl").AsCurrency(), Currency::FromString(QStringLiteral("0.9")));
    boxes.answer(QMessageBox::Yes);
    w->close();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("有商品正在订单中是否确认要退出?"));
}

// "订单入库": the sale comes up modally with the order's open lines, the deposit received and the
// order as its link; a posting of part leaves the rest open, the next hand-over brings the rest,
// whose posting closes the order; a sold order is not taken back but is handed over again (with
// nothing left open).
TEST_F(SalesOrder, HandOverInPartThenInFullAndSoldOrders)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, YFJE, Personnel_Name, Settlement, dj_bz, ph) values"
                        " ('XD9', 44, 0, 'N1', 10, 12, 1, '总仓', 'K02', '诊所', :v0, 8, '王五', '现金', '备注', '')"),
         {Today("yyyy-MM-dd")});
    auto w = window();
    query(*w);
    ASSERT_EQ(w->Orders().RawRowCount(), 1);

    // Runs one whole hand-over. Both dialogs are scripted first, because the click on BitBtn5
    // stays inside the modal sale until it is closed; onSale looks at or changes the sale before
    // F5 posts it, and F_Hint comes up during that posting.
    auto sell = [&](const std::function<void(TF_S_XS&)>& onSale) {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_S_XS"), [&](QWidget* s) {
            auto* sale = static_cast<TF_S_XS*>(s);
            sale->CheckBox2->setChecked(false);
            onSale(*sale);
            // Window shortcuts fire in the active window, so the sale is made active before the
            // key is sent; the same goes for the hint below.
            QApplication::setActiveWindow(sale);
            QTest::keyClick(sale, Qt::Key_F5);
            sale->close();
        });
        modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            // A radio button reacts on its mark and text, not on the empty space to their right,
            // so the click is aimed near the left edge and not at the middle.
            QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
            QApplication::setActiveWindow(hint);
            QTest::keyClick(hint, Qt::Key_F5);
        });
        click(w->BitBtn5);
        EXPECT_EQ(modal.pending(), 0);
    };

    sell([&](TF_S_XS& s) {
        EXPECT_EQ(s.SalesOrderId(), QStringLiteral("XD9"));
        EXPECT_EQ(s.CustomerId(), QStringLiteral("K02"));
        EXPECT_EQ(s.AdvEdit9->text(), QStringLiteral("8.00"));
        EXPECT_EQ(s.AdvEdit12->text(), QStringLiteral("备注"));
        // A failed ASSERT leaves just this lambda; sell still goes on to post and close the sale.
        ASSERT_EQ(s.LineCount(), 1);
        auto q = open(QStringLiteral("select Auto_ID from T_Table where id = :v0"), {s.Sheet().Number()});
        // Sells 6 of the 10. The change is made in the sheet behind the window, so the window must
        // load its lines again before the posting.
        s.Sheet().SetLineValue(q->FieldByName("Auto_ID").AsInteger(), docs::LineField::Quantity, 6);
        s.LoadSaleLines();
    });
    // 10 - 6 = 4 stay open, and SaveZT is still 0.
    EXPECT_EQ(orderRows(QStringLiteral("XD9")), QStringList{"N1 4 0"});
    ASSERT_EQ(w->Orders().RawRowCount(), 1) << "the query ran again";

    sell([&](TF_S_XS& s) {
        ASSERT_EQ(s.LineCount(), 1);
        EXPECT_EQ(scalar(QStringLiteral("select sl from T_Table where id = :v0"), {s.Sheet().Number()}).toString(),
                  QStringLiteral("4.0000"));
    });
    // The last 4 are gone, so the line stays in the order with quantity 0 and SaveZT turns to 1.
    EXPECT_EQ(orderRows(QStringLiteral("XD9")), QStringList{"N1 0 1"});
    // Both postings took their goods from stock: 100 - 6 - 4 = 90.
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N1'")).toString(), QStringLiteral("90.0000"));

    query(*w, false);
    EXPECT_EQ(w->Orders().RawRowCount(), 0);
    query(*w);
    ASSERT_EQ(w->Orders().RawRowCount(), 1);
    boxes.answer(QMessageBox::Ok);
    click(w->BitBtn3);
    // The whole list is compared, so this also shows that the two postings raised no message box
    // of their own.
    EXPECT_EQ(boxes.texts(), (QStringList{"该订单已经销售，不能再修改了！"}));
    yytest::ModalScript again;
    // The sale still gets the order's customer, but no lines; it is closed without posting.
    again.on(QStringLiteral("F_S_XS"), [](QWidget* s) {
        auto* sale = static_cast<TF_S_XS*>(s);
        EXPECT_EQ(sale->CustomerId(), QStringLiteral("K02"));
        EXPECT_EQ(sale->LineCount(), 0);
        sale->close();
    });
    click(w->BitBtn5);
    EXPECT_EQ(again.pending(), 0);
    // Deleting is allowed for a sold order too, once the question is answered with Yes.
    boxes.answer(QMessageBox::Yes);
    click(w->BitBtn4);
    EXPECT_TRUE(orderRows(QStringLiteral("XD9")).isEmpty());
}

// "显示已销售过订单" counts from the next run of the query; the order list's filter row narrows the
// orders loaded, the lines below follow the current one, and a new query keeps the filter.
TEST_F(SalesOrder, SoldBoxAndFilterRowOfTheOrderList)
{
    // XD2 and the sold XD3 share the customer 诊所, so a filter on that name leaves one row while
    // sold orders are hidden and would leave two if they were shown.
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Personnel_Name, Date_Time) values"
                        " ('XD1', 44, 0, 'N1', 2, 12, 1, '总仓', 'K01', '老主顾', '王五', :v0),"
                        " ('XD2', 44, 0, 'N2', 3, 15, 1, '总仓', 'K02', '诊所', '王五', :v0),"
                        " ('XD3', 44, 1, 'N1', 0, 12, 1, '总仓', 'K02', '诊所', '王五', :v0)"),
         {Today("yyyy-MM-dd")});
    auto w = window();
    query(*w, false);
    ASSERT_EQ(w->DBGridEh2->RowCount(), 2);
    click(w->CheckBox1);
    EXPECT_EQ(w->DBGridEh2->RowCount(), 2) << "ticking alone does not run the query";
    click(w->BitBtn1);
    EXPECT_EQ(w->DBGridEh2->RowCount(), 3);
    click(w->CheckBox1);
    click(w->BitBtn1);
    ASSERT_EQ(w->DBGridEh2->RowCount(), 2);
    ASSERT_NE(w->OrderFilter, nullptr);
    QLineEdit* byCustomer = w->OrderFilter->EditOf(QStringLiteral("C_Name"));
    ASSERT_NE(byCustomer, nullptr);
    // No query button is pressed here: typing alone takes the list from two rows to one, and the
    // current order moves to XD2 with it.
    yytest::typeText(byCustomer, QStringLiteral("诊所"));
    ASSERT_EQ(w->DBGridEh2->RowCount(), 1);
    EXPECT_EQ(w->Orders().FieldByName("id").AsString(), QStringLiteral("XD2"));
    EXPECT_EQ(w->DetailLabel->text(), QStringLiteral("该单据的订货明细  单据号：XD2"));
    EXPECT_EQ(w->OrderLines().FieldByName("P_ID").AsString(), QStringLiteral("N2"));
    click(w->BitBtn1);
    EXPECT_EQ(w->DBGridEh2->RowCount(), 1) << "the filter holds over a new query";
    // Emptying the field from code sends no key events, and the filter must still let go of the
    // rows.
    byCustomer->clear();
    EXPECT_EQ(w->DBGridEh2->RowCount(), 2);

    // The list has no context menu.
    auto* menu = w->findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    ASSERT_NE(menu, nullptr);
    // A QTest mouse click on a widget does not bring a context menu event with it, so one is built
    // and sent straight to the list.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), w->DBGridEh2->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w->DBGridEh2, &rightClick);
    EXPECT_FALSE(menu->isVisible());
}

// The hand-over needs right 17 ("销售时导入订单") and then right 1; the save right 15.
// An empty order list: "打印" previews the empty grid headed "订单查询"; "导出" asks for no file.
TEST_F(SalesOrder, AnEmptyOrderListPrintsItsEmptyGridAndExportsNothing)
{
    auto w = window();
    query(*w);
    ASSERT_EQ(w->findChild<DataGrid*>(QStringLiteral("DBGridEh2"))->RowCount(), 0);
    yytest::ModalScript modals; // a save dialog coming up fails the test
    // Clicked while the script is still empty; the preview's handler is added afterwards, so it
    // cannot cover for a dialog raised here.
    click(w->BitBtn6);
    EXPECT_EQ(modals.pending(), 0);
    modals.on(QStringLiteral("PrintPreview"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("订单查询"));
        // The preview is modal, so it has to be closed here for the click below to return.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    click(w->BitBtn7);
}

TEST_F(SalesOrder, Rights)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time) values ('XD5', 44, 0, 'N1', 10, 2, 1, '总仓', 'K02', '诊所', :v0)"),
         {Today("yyyy-MM-dd")});
    CurrentUserName = QStringLiteral("甲");
    const QString all = QString(32, QLatin1Char('1'));
    // Rights are counted from 1 and the string from 0, so right 17 is the character at index 16.
    // Each round takes away one right and leaves the other 31.
    for (int position : {17, 1, 15}) {
        SCOPED_TRACE(position);
        QString r = all;
        r[position - 1] = QLatin1Char('0');
        UserRights[3] = r;
        auto w = window();
        yytest::ModalScript modal;
        // Accepting this dialog just closes it; the action asked for is still refused, as the line
        // count and the untouched order show.
        modal.on(QStringLiteral("F_Popedom"), [](QDialog* d) { d->accept(); });
        if (position == 15) {
            stage(*w, "N1", 1);
            // The default customer leaves the employee empty, so one is picked here to keep the
            // save's own check on it from standing in the way.
            w->AdvComboBox2->setCurrentIndex(0);
            key(*w, Qt::Key_F5);
            EXPECT_EQ(w->LineCount(), 1);
            // The refused save leaves its line in the sheet, so closing asks whether to leave. The
            // hand-over rounds have no lines and queue no answer.
            boxes.answer(QMessageBox::Yes);
        } else {
            query(*w);
            click(w->BitBtn5);
        }
        EXPECT_EQ(modal.pending(), 0);
        w->close();
    }
    // None of the three rounds changed the order: all 10 are still open.
    EXPECT_EQ(orderRows(QStringLiteral("XD5")), QStringList{"N1 10 0"});
}

// "销售订单" of the sales page docks this class.
TEST_F(SalesOrder, Registered)
{
    Nav::RegisterSalesWindows();
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_S_DD"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_S_DD"));
    auto w = window();
    EXPECT_TRUE(w->AdvEdit3->isReadOnly() && w->AdvEdit2->isReadOnly()) << "contact and phone as stored";
    EXPECT_FALSE(w->AdvEdit14->isReadOnly()) << "the address may be typed for the print";

    // The line commands, on their buttons and in the line list's menu with the save.
    EXPECT_EQ(w->SpeedButton2->text(), QStringLiteral("添加商品"));
    EXPECT_EQ(w->SpeedButton3->text(), QStringLiteral("修改商品"));
    EXPECT_EQ(w->SpeedButton4->text(), QStringLiteral("删除商品"));
    auto* menu = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(menu, nullptr);
    // Looked up by the exact text, so the spaces inside "保    存" count.
    QMap<QString, QAction*> entries;
    for (QAction* a : menu->actions())
        entries.insert(a->text(), a);
    for (const char* e : {"添加商品", "修改商品", "删除商品", "保    存", "打印单据", "导出Excel", "设置显示列"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(e))) << e;
    stage(*w, "N1", 2);
    boxes.answer(QMessageBox::Yes);
    entries.value(QStringLiteral("删除商品"))->trigger();
    EXPECT_EQ(boxes.texts().value(0), QStringLiteral("是否要删除该商品信息?"));
    EXPECT_EQ(w->LineCount(), 0);
    boxes.answer(QMessageBox::Ok);
    // The line has just been deleted, so the save stops at its first check, the one for goods.
    entries.value(QStringLiteral("保    存"))->trigger();
    // value() gives an empty text if the second box never came up, so the check fails instead of
    // reading past the end of the list.
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("请选择商品信息！"));
}

} // namespace
