// The purchase order window driven with keys and clicks: numbers of two operators, the save's
// checks and the overwrite question, an order taken into the sheet (twice), the received order,
// deletion, the hand-over to a receipt posted in part and then in full, and the rights.

#include "appkit/WindowRegistry.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/pickers/GoodsPicker.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/Orders.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/PurchasingWindows.h"
#include "purchasing/TF_P_Purchase.h"
#include "purchasing/TF_p_DD.h"
#include "tests/harness/GridTyping.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void press(QWidget* w, Qt::Key k)
{
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, k);
}

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

QString Today(const char* format = "yyyyMMdd")
{
    return QDate::currentDate().toString(QLatin1String(format));
}

class Order : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        // N1 plain, B1 batch goods, S1 shelf life without batches.
        const struct {
            const char* id;
            int batch;
            int life;
            const char* tm;
        } goods[] = {{"N1", 0, 0, "6901"}, {"B1", 1, 730, "6902"}, {"S1", 0, 365, "6903"}};
        for (const auto& g : goods)
            exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                                " Kc_SP, P_StopUse, P_Tm, Lately_PurchasePrice, P_PurchasePrice1, P_PurchasePrice2,"
                                " P_PurchasePrice3, P_Costing) values (:v0, :v0, '盒', '10片', '某厂', :v1, :v2, 0, 0,"
                                " :v3, 3, 4.1, 4.2, 4.3, '先进先出法')"),
                 {QString::fromLatin1(g.id), g.batch, g.life, QString::fromLatin1(g.tm)});
        exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Linkman, Provide_Tel,"
                            " Provide_Address, Provide_Stop, Provide_Money, mr) values"
                            " ('S01', '默认供货商', '赵六', '123', '某路', 0, 12.5, 1),"
                            " ('S02', '第二供货商', '', '555', '', 0, 0, 0)"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }
    std::unique_ptr<TF_p_DD> window()
    {
        return yytest::showWindow<TF_p_DD>([](auto& w) {
            w.CheckBox2->setChecked(false); // no printout
        });
    }
    // A line staged on the sheet as the picker stages it.
    static void stage(TF_p_DD& w, const char* pId, int sl, const char* ph = "", const char* life = "")
    {
        docs::DocLine l;
        l.P_ID = QString::fromLatin1(pId);
        l.sl = Currency::FromInt(sl);
        l.dj = Currency::FromInt(2);
        l.T_P_Unit = QStringLiteral("盒");
        l.ph = QString::fromLatin1(ph);
        l.Useful_Life = QString::fromLatin1(life);
        w.Sheet().AddLine(l);
        w.OpenLines(-1);
    }
    static void header(TF_p_DD& w)
    {
        w.AdvComboBox1->setCurrentIndex(0);
        w.AdvComboBox2->setCurrentIndex(0);
    }
    static void key(TF_p_DD& w, Qt::Key k)
    {
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f ? f : &w, k);
    }
    // The query page with received orders too, listing every day.
    static void query(TF_p_DD& w, bool received = true)
    {
        w.ShowQueryPage();
        w.DateTimePicker3->setDate(QDate(2000, 1, 1));
        w.CheckBox1->setChecked(received);
        click(w.BitBtn1);
    }
    static void selectOrder(TF_p_DD& w, const QString& id)
    {
        for (int r = 0; r < w.Orders().RawRowCount(); ++r)
            if (w.Orders().RawValue(r, w.Orders().FieldIndex("id")).toString() == id) w.DBGridEh2->SetCurrentSourceRow(r);
    }
    QStringList orderRows(const QString& id)
    {
        QStringList out;
        auto q = open(QStringLiteral("select P_ID, sl, coalesce(SaveZT, 0) as z from TempSheet where id = :v0 and Zt = 22"
                                     " order by P_ID"),
                      {id});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("P_ID").AsString() + QLatin1Char(' ') + q->FieldByName("sl").AsCurrency().ToString(0)
                       + QLatin1Char(' ') + q->FieldByName("z").AsString();
        return out;
    }
    // The staged lines of a document as "P_ID quantity", in their order.
    QStringList receiptLines(const QString& id)
    {
        QStringList out;
        auto q = open(QStringLiteral("select P_ID, sl from T_Table where id = :v0 order by Auto_ID"), {id});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("P_ID").AsString() + QLatin1Char(' ') + q->FieldByName("sl").AsCurrency().ToString(0);
        return out;
    }
    int staged(const QString& id) { return scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {id}).toInt(); }

    yytest::MsgBoxScript boxes;

};

// The goods picker of the order and of the receipt (F8) shows the page of the goods the sheet's
// supplier delivered, with the date of the last delivery.
TEST_F(Order, ThePickerListsTheGoodsTheSupplierDelivered)
{
    exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, DW_ID, Date_Time) values"
                        " ('RK-1', 2, 'B1', '总仓', 3, 3, 5, 5, 5, 'S01', '2026-03-04 10:00:00'),"
                        " ('RK-2', 2, 'S1', '总仓', 3, 3, 5, 5, 5, 'S02', '2026-03-05 10:00:00')"));
    std::unique_ptr<TDocumentWindow> windows[] = {window(), yytest::showWindow<TF_P_Purchase>()};
    for (auto& w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_SelectSP"), [](QWidget* d) {
            auto* p = static_cast<TGoodsPicker*>(d);
            ASSERT_EQ(p->PageControl1->tabText(1), QStringLiteral("该供货商供过货的药品"));
            ASSERT_TRUE(p->PageControl1->isTabVisible(1));
            QTabBar* tabs = p->PageControl1->tabBar();
            // The page lists the goods as soon as it is shown, without a new 查询.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            ASSERT_EQ(p->PageControl1->currentIndex(), 1);
            ASSERT_EQ(p->DBGridEh2->RowCount(), 1);
            EXPECT_EQ(p->DBGridEh2->Model()->index(0, 0).data().toString(), QStringLiteral("B1"));
            // A text typed on one page is searched on the other when the operator turns to it.
            yytest::typeText(p->Edit1, QStringLiteral("无此药"));
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            EXPECT_EQ(p->DBGridEh1->RowCount(), 0);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w->AddClick();
        EXPECT_EQ(modal.pending(), 0);
    }
}

// Two operators numbering on one day never share a number; each saves its own order without the
// overwrite question, and an order of that number that was not taken into the sheet is never
// offered: the sheet goes on under a fresh number.
TEST_F(Order, NumbersOfTwoOperatorsAndTheirSaves)
{
    auto a = window();
    EXPECT_EQ(a->objectName(), QStringLiteral("F_p_DD"));
    EXPECT_EQ(a->windowTitle(), QStringLiteral("采购订单"));
    EXPECT_EQ(a->SupplierId(), QStringLiteral("S01"));
    EXPECT_EQ(a->AdvEdit6->text(), QStringLiteral("CD") + Today() + QStringLiteral("01-0001"));
    CurrentUserName = QStringLiteral("乙");
    CurrentUserCode = QStringLiteral("02");
    auto b = window();
    const QString bNumber = b->Sheet().Number();
    EXPECT_EQ(bNumber, QStringLiteral("CD") + Today() + QStringLiteral("02-0002"));

    stage(*b, "N1", 4);
    header(*b);
    key(*b, Qt::Key_F5);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(orderRows(bNumber), QStringList{"N1 4 0"});
    EXPECT_EQ(b->Sheet().Number(), QStringLiteral("CD") + Today() + QStringLiteral("02-0003"));

    // An order under a's number appears (written by a program numbering the old way): a's save
    // leaves it alone and takes a number of its own.
    const QString aNumber = a->Sheet().Number();
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, Provide_id, Provide_Name, Date_Time)"
                        " values (:v0, 22, 0, 'B1', 9, 1, 1, 'S02', '第二供货商', :v1)"),
         {aNumber, Today("yyyy-MM-dd")});
    CurrentUserName = QStringLiteral("admin");
    CurrentUserCode = QStringLiteral("01");
    stage(*a, "N1", 2);
    stage(*a, "S1", 1);
    header(*a);
    a->AdvEdit12->setText(QStringLiteral("甲的订单"));
    QApplication::setActiveWindow(a.get());
    key(*a, Qt::Key_F5);
    EXPECT_TRUE(boxes.texts().isEmpty()) << "another's order is never offered for overwriting";
    EXPECT_EQ(orderRows(aNumber), QStringList{"B1 9 0"});
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct id) from TempSheet where Zt = 22 and dj_bz = '甲的订单'"
                                    " and Provide_id = 'S01' and id <> :v0"),
                     {aNumber})
                  .toInt(),
              1);

    // The order list names the operator who saved each order; one saved before that was kept has none.
    query(*a);
    QMap<QString, QString> operators;
    for (int r = 0; r < a->Orders().RawRowCount(); ++r)
        operators.insert(a->Orders().RawValue(r, a->Orders().FieldIndex("id")).toString(),
                         a->Orders().RawValue(r, a->Orders().FieldIndex("U_Name")).toString());
    EXPECT_EQ(operators.size(), 3);
    EXPECT_EQ(operators.value(bNumber), QStringLiteral("乙"));
    EXPECT_EQ(operators.value(aNumber), QString());
    operators.remove(bNumber);
    operators.remove(aNumber);
    EXPECT_EQ(operators.values(), QStringList{QStringLiteral("admin")});
}

// The order shows its prices with two decimals, as the receipt and the return show theirs, in the
// sheet and in the order's lines on the query page; the price stays as stored, four decimals, and
// the cell's editor starts from it.
TEST_F(Order, PricesShowTwoDecimalsAndKeepTheirStoredFigure)
{
    auto w = window();
    docs::DocLine l;
    l.P_ID = QStringLiteral("N1");
    l.sl = Currency::FromInt(3);
    l.dj = Currency::FromString(QStringLiteral("2.3456"));
    l.T_P_Unit = QStringLiteral("盒");
    w->Sheet().AddLine(l);
    w->OpenLines(-1);
    const auto cell = [](DataGrid* g, const char* field, int role) {
        return g->Model()->index(0, g->ColumnOfField(QLatin1String(field))).data(role).toString();
    };
    EXPECT_EQ(cell(w->DBGridEh1, "dj", Qt::DisplayRole), QStringLiteral("2.35"));
    EXPECT_EQ(Currency::FromString(cell(w->DBGridEh1, "dj", Qt::EditRole)), l.dj);
    const QString id = w->Sheet().Number();
    header(*w);
    key(*w, Qt::Key_F5);
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from TempSheet where id = :v0"), {id})), l.dj);
    query(*w);
    selectOrder(*w, id);
    EXPECT_EQ(cell(w->DBGridEh3, "dj", Qt::DisplayRole), QStringLiteral("2.35"));
    EXPECT_EQ(cell(w->DBGridEh3, "zje", Qt::DisplayRole), QStringLiteral("7.04"));
}

// The save's checks in their order, the deposit needing a payment method; the order taken into
// the sheet twice holds each line once; the overwrite question (No keeps everything, Yes replaces
// the order and opens it again).
TEST_F(Order, ChecksTakeBackAndOverwrite)
{
    auto w = window();
    w->AdvComboBox1->setCurrentIndex(-1);
    w->AdvComboBox2->setCurrentIndex(-1);
    w->AdvComboBox3->setCurrentIndex(-1);
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    key(*w, Qt::Key_F5);
    stage(*w, "N1", 10);
    stage(*w, "B1", 5, "P1", "2028-01-01");
    EXPECT_EQ(w->AdvEdit15->text(), QStringLiteral("30.00"));
    key(*w, Qt::Key_F5);
    w->AdvComboBox1->setCurrentIndex(0);
    key(*w, Qt::Key_F5);
    w->AdvComboBox2->setCurrentIndex(0);
    yytest::retype(w->AdvEdit5, QStringLiteral("5"));
    key(*w, Qt::Key_F5);
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择商品信息！", "请选择仓库！", "请选择经办人！", "请选择付款方式！"}));
    EXPECT_EQ(w->LineCount(), 2);

    // A deposit with a payment method is saved with it.
    w->AdvComboBox3->setCurrentIndex(0);
    w->DateTimePicker1->setDate(QDate(2030, 5, 6));
    const QString id = w->Sheet().Number();
    key(*w, Qt::Key_F5);
    EXPECT_EQ(orderRows(id), (QStringList{"B1 5 0", "N1 10 0"}));
    auto h = open(QStringLiteral("select YFJE, Settlement, JhRQ, Date_Time, ph, Useful_Life from TempSheet where id = :v0"
                                 " and P_ID = 'B1'"),
                  {id});
    EXPECT_EQ(h->FieldByName("YFJE").AsCurrency(), Currency::FromInt(5));
    EXPECT_EQ(h->FieldByName("Settlement").AsString(), QStringLiteral("现金"));
    EXPECT_EQ(h->FieldByName("JhRQ").AsString(), QStringLiteral("2030-05-06"));
    EXPECT_EQ(h->FieldByName("Date_Time").AsString(), Today("yyyy-MM-dd"));
    EXPECT_EQ(h->FieldByName("ph").AsString(), QStringLiteral("P1"));
    EXPECT_EQ(w->AdvEdit5->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->LineCount(), 0);

    // A line staged on the new sheet; then the order is taken in twice: the new sheet's line goes,
    // the order's lines are there once, under the order's number, with its header.
    const QString fresh = w->Sheet().Number();
    stage(*w, "S1", 3);
    query(*w);
    ASSERT_EQ(w->Orders().RawRowCount(), 1);
    EXPECT_EQ(w->DetailLabel->text(), QStringLiteral("该单据的订货明细  单据号：") + id);
    EXPECT_EQ(w->OrderLines().RawRowCount(), 2);
    click(w->BitBtn3);
    query(*w);
    click(w->BitBtn3);
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_EQ(w->Sheet().Number(), id);
    EXPECT_EQ(w->AdvEdit6->text(), id);
    EXPECT_EQ(staged(id), 2);
    EXPECT_EQ(staged(fresh), 0);
    EXPECT_EQ(w->AdvEdit5->text(), QStringLiteral("5.00"));
    EXPECT_EQ(w->AdvComboBox3->currentText(), QStringLiteral("现金"));
    EXPECT_EQ(w->AdvEdit15->text(), QStringLiteral("30.00"));

    // Overwrite: No changes nothing; Yes replaces the order (each line once).
    boxes.answer(QMessageBox::No);
    key(*w, Qt::Key_F5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("该订货单已经存在，请确认要覆盖掉该订货单吗?"));
    EXPECT_EQ(staged(id), 2);
    EXPECT_EQ(orderRows(id), (QStringList{"B1 5 0", "N1 10 0"}));
    w->DBGridEh1->SetCurrentSourceRow(1);
    boxes.answer(QMessageBox::Yes);
    key(*w, Qt::Key_F10); // the batch line goes
    boxes.answer(QMessageBox::Yes);
    key(*w, Qt::Key_F5);
    EXPECT_EQ(orderRows(id), QStringList{"N1 10 0"});
    EXPECT_EQ(staged(id), 0);
    EXPECT_NE(w->Sheet().Number(), id);

    // Taken in again and dated otherwise: a new number, so the save makes a second order without
    // asking and leaves the first.
    query(*w);
    click(w->BitBtn3);
    w->DateTimePicker2->setDate(QDate::currentDate().addDays(1));
    const QString second = w->Sheet().Number();
    EXPECT_NE(second, id);
    EXPECT_EQ(staged(second), 1);
    const int shown = int(boxes.texts().size());
    key(*w, Qt::Key_F5);
    EXPECT_EQ(int(boxes.texts().size()), shown);
    EXPECT_EQ(orderRows(second), QStringList{"N1 10 0"});
    EXPECT_EQ(orderRows(id), QStringList{"N1 10 0"});
}

// A barcode line keeps the production date it was given; editing a plain goods' line keeps its
// batch and expiry; a received order is neither taken back nor handed over, but can be deleted.
// The deposit is read as its box shows it: a text that is no figure stays in the box when it is left
// (not made 0.00) and, like a deposit below 0, is refused by the save before anything else is asked
// for; nothing is saved. An emptied box is no deposit. Under the window, an order with a deposit
// below 0 is refused.
TEST_F(Order, TheDepositIsReadAsShownOrRefused)
{
    auto w = window();
    stage(*w, "N1", 10);
    header(*w);
    w->AdvComboBox3->setCurrentIndex(-1);
    struct Case {
        const char* typed;
        const char* left;  // the box after it is left
        QString refusal;   // "" when saved
    } cases[] = {
        {"-5", "-5", QStringLiteral("请输入有效的数值！")},
        {"5x", "5x", QStringLiteral("请输入有效的数值！")},
        {"", "0.00", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString id = w->Sheet().Number();
        yytest::MsgBoxScript script;
        if (!c.refusal.isEmpty()) script.answer(QMessageBox::Ok);
        yytest::retype(w->AdvEdit5, QString::fromLatin1(c.typed));
        w->AdvEdit1->setFocus(); // leaves the box
        EXPECT_EQ(w->AdvEdit5->text(), QString::fromLatin1(c.left));
        w->AdvEdit5->setFocus();
        key(*w, Qt::Key_F5);
        EXPECT_EQ(script.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(orderRows(id).size(), c.refusal.isEmpty() ? 1 : 0);
    }
    docs::OrderHeader h;
    h.partyId = QStringLiteral("S01");
    h.deposit = Currency::FromInt(-5);
    try {
        docs::SaveOrder(QStringLiteral("CD-neg"), 22, h);
        ADD_FAILURE() << "a deposit below 0 was saved";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("预付订金不能小于0！"));
    }
}

TEST_F(Order, BarcodeLinesEditsAndReceivedOrders)
{
    auto w = window();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    modal.on(QStringLiteral("F_Yxq"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    key(*w, Qt::Key_F2);
    yytest::typeText(w->AdvEdit16, QStringLiteral("6903"));
    QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
    EXPECT_EQ(modal.pending(), 0);
    auto line = [&] {
        return open(QStringLiteral("select SC_Date, Useful_Life, ph, sl from T_Table where id = :v0 and P_ID = 'S1'"),
                    {w->Sheet().Number()});
    };
    const QString produced = line()->FieldByName("SC_Date").AsString();
    EXPECT_FALSE(produced.isEmpty());
    exec(QStringLiteral("update T_Table set ph = 'L7' where id = :v0"), {w->Sheet().Number()});
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        yytest::retype(static_cast<TF_Temp_Sl*>(d)->QuantityEdit, QStringLiteral("6"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    key(*w, Qt::Key_F9);
    EXPECT_EQ(modal.pending(), 0);
    auto l = line();
    EXPECT_EQ(l->FieldByName("sl").AsCurrency(), Currency::FromInt(6));
    EXPECT_EQ(l->FieldByName("ph").AsString(), QStringLiteral("L7"));
    EXPECT_EQ(l->FieldByName("Useful_Life").AsString(), QDate::currentDate().addDays(365).toString(QStringLiteral("yyyy-MM-dd")));
    header(*w);
    const QString id = w->Sheet().Number();
    key(*w, Qt::Key_F5);
    EXPECT_EQ(scalar(QStringLiteral("select sc_date from TempSheet where id = :v0"), {id}).toString(), produced);

    // Received: the default query leaves it out; with received orders it is not taken back, then deleted.
    exec(QStringLiteral("update TempSheet set SaveZT = 1 where id = :v0"), {id});
    query(*w, false);
    EXPECT_EQ(w->Orders().RawRowCount(), 0);
    query(*w);
    ASSERT_EQ(w->Orders().RawRowCount(), 1);
    boxes.answer(QMessageBox::Ok);
    click(w->BitBtn3);
    EXPECT_EQ(boxes.texts(), (QStringList{"该订单已经入库，不能再修改了！"}));
    EXPECT_EQ(staged(id), 0);
    boxes.answer(QMessageBox::No).answer(QMessageBox::Yes);
    click(w->BitBtn4);
    EXPECT_EQ(orderRows(id).size(), 1);
    click(w->BitBtn4);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("是否要删除该订单信息?"));
    EXPECT_TRUE(orderRows(id).isEmpty());
    EXPECT_EQ(w->Orders().RawRowCount(), 0);
}

// "订单入库": the receipt comes up modally with the order's open lines, the deposit paid and the
// order as its link; a posting of part leaves the rest open, the next hand-over brings every line
// with what is left of it (0 for the received one, refused on saving until it goes), and its
// posting closes the order, which is still handed over again (every line with 0).
TEST_F(Order, HandOverInPartThenInFull)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, YFJE, Personnel_Name, Settlement, dj_bz, ph) values"
                        " ('CD9', 22, 0, 'N1', 10, 2, 1, '总仓', 'S02', '第二供货商', :v0, 8, '王五', '现金', '备注', ''),"
                        " ('CD9', 22, 0, 'B1', 4, 3, 1, '总仓', 'S02', '第二供货商', :v0, 8, '王五', '现金', '备注', 'P1')"),
         {Today("yyyy-MM-dd")});
    auto w = window();
    query(*w);
    ASSERT_EQ(w->Orders().RawRowCount(), 1);

    auto receive = [&](const std::function<void(TF_P_Purchase&)>& onReceipt) {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_P_Purchase"), [&](QWidget* r) {
            auto* receipt = static_cast<TF_P_Purchase*>(r);
            receipt->CheckBox2->setChecked(false);
            receipt->CheckBox4->setChecked(false);
            onReceipt(*receipt);
            QApplication::setActiveWindow(receipt);
            QTest::keyClick(receipt, Qt::Key_F5);
            receipt->close();
        });
        modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
            press(hint, Qt::Key_F5);
        });
        click(w->BitBtn5);
        EXPECT_EQ(modal.pending(), 0);
    };

    QString first;
    receive([&](TF_P_Purchase& r) {
        first = r.Sheet().Number();
        EXPECT_EQ(r.Sheet().OrderId(), QStringLiteral("CD9"));
        EXPECT_EQ(r.SupplierId(), QStringLiteral("S02"));
        EXPECT_EQ(r.AdvEdit9->text(), QStringLiteral("8.00"));
        EXPECT_EQ(r.AdvEdit12->text(), QStringLiteral("备注"));
        ASSERT_EQ(r.LineCount(), 2);
        // 6 of the 10 N1 come.
        auto q = open(QStringLiteral("select Auto_ID from T_Table where id = :v0 and P_ID = 'N1'"), {first});
        r.Sheet().SetLineValue(q->FieldByName("Auto_ID").AsInteger(), docs::LineField::Quantity, 6);
        r.OpenLines();
    });
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where id = :v0"), {first}).toInt(), 1);
    EXPECT_EQ(orderRows(QStringLiteral("CD9")), (QStringList{"B1 0 0", "N1 4 0"}));
    ASSERT_EQ(w->Orders().RawRowCount(), 1) << "the query ran again";

    // The next hand-over shows the order whole: the rest of N1 and the received B1 with 0. A save
    // with the 0 line is refused, nothing is written, and the focus is on that line, which goes.
    receive([&](TF_P_Purchase& r) {
        EXPECT_NE(r.Sheet().Number(), first);
        ASSERT_EQ(r.LineCount(), 2) << "every line of the order, 0 included";
        QStringList lines = receiptLines(r.Sheet().Number());
        lines.sort();
        EXPECT_EQ(lines, (QStringList{"B1 0", "N1 4"}));
        QAbstractItemModel* grid = r.DBGridEh1->Model();
        QStringList shown;
        for (int row = 0; row < grid->rowCount(); ++row)
            shown << grid->index(row, r.DBGridEh1->ColumnOfField(QStringLiteral("P_ID"))).data().toString() + QLatin1Char(' ') +
                         grid->index(row, r.DBGridEh1->ColumnOfField(QStringLiteral("sl"))).data().toString();
        shown.sort();
        EXPECT_EQ(shown, (QStringList{"B1 0", "N1 4"})) << "the grid shows the line with nothing left";
        boxes.answer(QMessageBox::Ok);
        QApplication::setActiveWindow(&r);
        QTest::keyClick(&r, Qt::Key_F5);
        EXPECT_EQ(boxes.texts().value(0), QStringLiteral("商品[B1 B1]的进货数量必须大于0！"));
        EXPECT_EQ(boxes.shown().value(0).caption, QStringLiteral("系统信息"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where id = :v0"), {r.Sheet().Number()}).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where Zt <> 22")).toInt(), 0) << "nor parked";
        EXPECT_EQ(orderRows(QStringLiteral("CD9")), (QStringList{"B1 0 0", "N1 4 0"}));
        EXPECT_EQ(r.LineCount(), 2);
        EXPECT_EQ(scalar(QStringLiteral("select P_ID from T_Table where Auto_ID = :v0"), {r.CurrentLineId()}).toString(),
                  QStringLiteral("B1"))
            << "the refused line is current";
        EXPECT_EQ(r.DBGridEh1->View()->currentIndex().column(), r.DBGridEh1->ColumnOfField(QStringLiteral("sl")))
            << "the cursor waits in its 数量";
        boxes.answer(QMessageBox::Yes);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, r.DBGridEh1->View());
        QTest::keyClick(focus ? focus : &r, Qt::Key_F10);
        EXPECT_EQ(boxes.texts().value(1), QStringLiteral("是否要删除该商品信息?"));
        ASSERT_EQ(r.LineCount(), 1);
    });
    EXPECT_EQ(orderRows(QStringLiteral("CD9")), (QStringList{"B1 0 1", "N1 0 1"}));
    EXPECT_EQ(w->Orders().RawRowCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N1' and W_Name = '总仓'")).toString(),
              QStringLiteral("10.0000"));

    // Received in full and handed over again: its lines come with 0, a save is refused, and a
    // quantity can be typed into them.
    yytest::ModalScript again;
    again.on(QStringLiteral("F_P_Purchase"), [&](QWidget* d) {
        auto* receipt = static_cast<TF_P_Purchase*>(d);
        EXPECT_EQ(receipt->SupplierId(), QStringLiteral("S02"));
        QStringList lines = receiptLines(receipt->Sheet().Number());
        lines.sort();
        EXPECT_EQ(lines, (QStringList{"B1 0", "N1 0"}));
        boxes.answer(QMessageBox::Ok).answer(QMessageBox::Yes);
        QApplication::setActiveWindow(receipt);
        QTest::keyClick(receipt, Qt::Key_F5);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品[N1 N1]的进货数量必须大于0！"));
        // What arrived is typed into the line's cell.
        const int n1 = yytest::columnTexts(receipt->DBGridEh1, "P_ID").indexOf(QStringLiteral("N1"));
        ASSERT_GE(n1, 0);
        yytest::typeIntoCell(receipt->DBGridEh1, n1, "sl", "2");
        QStringList typed = receiptLines(receipt->Sheet().Number());
        typed.sort();
        EXPECT_EQ(typed, (QStringList{"B1 0", "N1 2"}));
        receipt->close();
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("有商品正在入库是否确认要退出?"));
    });
    const int receipts = scalar(QStringLiteral("select count(*) from PJ_RK")).toInt();
    click(w->BitBtn5);
    EXPECT_EQ(again.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK")).toInt(), receipts);
    EXPECT_EQ(orderRows(QStringLiteral("CD9")), (QStringList{"B1 0 1", "N1 0 1"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table")).toInt(), 0);
}

// Rights of U_Purchase: 12 the save, 13 taking back and deleting, 14 then 1 the hand-over, 15 the
// query; 2 the price of a line in the dialog, its cell and the chooser. Each refusal shows the
// permission box and changes nothing.
TEST_F(Order, Rights)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time) values ('CD5', 22, 0, 'N1', 10, 2, 1, '总仓', 'S01', '默认供货商', :v0)"),
         {Today("yyyy-MM-dd")});
    CurrentUserName = QStringLiteral("甲");
    const QString all = QString(20, QLatin1Char('1'));
    auto without = [&](int position) {
        QString r = all;
        r[position - 1] = QLatin1Char('0');
        return r;
    };

    // 2: the dialog's price is disabled, the price cell read-only, the chooser refused.
    UserRights[2] = without(2);
    {
        auto w = window();
        stage(*w, "N1", 1);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
            EXPECT_FALSE(static_cast<TF_Temp_Sl*>(d)->PriceEdit->isEnabled());
            QTest::keyClick(d, Qt::Key_Escape);
        });
        key(*w, Qt::Key_F9);
        EXPECT_FALSE(w->DBGridEh1->Column(w->DBGridEh1->ColumnOfField(QStringLiteral("dj"))).editable);
        modal.on(QStringLiteral("F_Popedom"), [](QDialog* d) { d->accept(); });
        w->PriceChooserClick();
        EXPECT_EQ(modal.pending(), 0);
        boxes.answer(QMessageBox::Yes);
        w->close();
    }

    struct Case {
        int position;
        std::function<void(TF_p_DD&)> act;
        std::function<void(TF_p_DD&)> unchanged;
    };
    const Case cases[] = {
        {12, [&](TF_p_DD& w) { stage(w, "N1", 1); header(w); key(w, Qt::Key_F5); },
         [&](TF_p_DD& w) { EXPECT_EQ(w.LineCount(), 1); }},
        {15, [&](TF_p_DD& w) { query(w); }, [&](TF_p_DD& w) { EXPECT_FALSE(w.Orders().Active()); }},
        {13, [&](TF_p_DD& w) { UserRights[2] = all; query(w); UserRights[2] = without(13); click(w.BitBtn3); click(w.BitBtn4); },
         [&](TF_p_DD& w) { EXPECT_EQ(w.LineCount(), 0); EXPECT_EQ(orderRows(QStringLiteral("CD5")).size(), 1); }},
        {14, [&](TF_p_DD& w) { UserRights[2] = all; query(w); UserRights[2] = without(14); click(w.BitBtn5); }, nullptr},
        {1, [&](TF_p_DD& w) { UserRights[2] = all; query(w); UserRights[2] = without(1); click(w.BitBtn5); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        UserRights[2] = without(c.position);
        auto w = window();
        yytest::ModalScript modal;
        const int popups = c.position == 13 ? 2 : 1;
        for (int i = 0; i < popups; ++i) modal.on(QStringLiteral("F_Popedom"), [](QDialog* d) { d->accept(); });
        c.act(*w);
        EXPECT_EQ(modal.pending(), 0);
        if (c.unchanged) c.unchanged(*w);
        if (w->LineCount() > 0) {
            boxes.answer(QMessageBox::Yes);
            w->close();
            EXPECT_EQ(boxes.texts().last(), QStringLiteral("有商品正在订单中是否确认要退出?"));
        }
        w->close();
    }
}

// "采购订单" of the purchase page docks this class.
TEST_F(Order, Registered)
{
    Nav::RegisterPurchasingWindows();
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_p_DD"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_p_DD"));
    std::unique_ptr<QWidget> made(reg->factory(nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectName(), QStringLiteral("F_p_DD"));
}

// The sheet page as the operator sees it: the remark's caption, the line menu without a template to
// design, and the receiving warehouse still open to change once goods are staged.
TEST_F(Order, SheetHeaderAndLineMenu)
{
    auto w = window();
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("RemarkLabel"))->text(), QStringLiteral("备    注："));
    QStringList shown;
    for (QAction* a : w->findChild<QMenu*>(QStringLiteral("PopupMenu1"))->actions())
        if (a->isVisible() && !a->isSeparator()) shown << a->text();
    EXPECT_FALSE(shown.contains(QStringLiteral("单据设置"))) << shown.join(u',').toStdString();
    stage(*w, "N1", 2);
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
}

} // namespace
