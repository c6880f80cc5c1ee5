// The purchase receipt window driven with keys: the default supplier and its balance, barcode entry
// through the line dialog (and the goods it refuses), the line edit that keeps a plain goods' expiry,
// parking with the save prompt, taking the parked sheet and an order back, and its registration.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/Documents.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/PurchasingWindows.h"
#include "purchasing/TF_P_Purchase.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/PriceButton.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Dialogs open in the middle of a key press, so their answers are queued beforehand: ModalScript
// handlers by the dialog's object name, message box replies through boxes. A test then sends the
// key and reads both the widgets and the tables. When modal.pending() is 0 the queued dialogs have
// all appeared, which a check of the result alone would not show.
class Receipt : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // Ends the set-up if the base class failed fatally, since the inserts below need its
        // session.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // The one warehouse the user may work in. The tests pick the first entry of each combo box
        // and then expect the stock under this name.
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        // N1 plain, B1 batch goods, S1 shelf life without batches, K1 keeps no stock.
        const struct {
            // The id also serves as the name of the goods, life is the shelf life in days, and tm
            // is the main barcode. The second barcode is the same code with an X in front, so a
            // test can tell which of the two was scanned and which was stored.
            const char* id;
            int batch;
            int life;
            int kcSp;
            const char* tm;
        } goods[] = {{"N1", 0, 0, 0, "6901"}, {"B1", 1, 730, 0, "6902"}, {"S1", 0, 365, 0, "6903"}, {"K1", 0, 0, 1, "6904"}};
        // The latest purchase price 3 is what the line dialog offers, and the planned prices 4.1,
        // 4.2 and 4.3 all differ from it and from each other, so the price button test can tell
        // which was chosen.
        for (const auto& g : goods)
            exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                                " Kc_SP, P_StopUse, P_Tm, P_Tm1, Lately_PurchasePrice, P_PurchasePrice1, P_PurchasePrice2,"
                                " P_PurchasePrice3, P_Costing) values (:v0, :v0, '盒', '10片', '某厂', :v1, :v2, :v3, 0,"
                                " :v4, :v5, 3, 4.1, 4.2, 4.3, '先进先出法')"),
                 {QString::fromLatin1(g.id), g.batch, g.life, g.kcSp, QString::fromLatin1(g.tm),
                  QString(QStringLiteral("X") + QString::fromLatin1(g.tm))});
        // The sign of Provide_Money decides how the window words it: S01 with 12.5 is owed money
        // by the shop, S02 with -100 has been paid in advance. The flag mr makes S01 the supplier
        // a new window starts with.
        exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Linkman, Provide_Tel,"
                            " Provide_Address, Provide_Stop, Provide_Money, mr) values"
                            " ('S01', '默认供货商', '赵六', '123', '某路', 0, 12.5, 1),"
                            " ('S02', '预付供货商', '', '', '', 0, -100, 0)"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }
    // Starts with the focus in the barcode box. keyToFocus() sends its keys to the widget that has
    // the focus, so a window without one would leave the shortcuts with no starting point.
    std::unique_ptr<TF_P_Purchase> window()
    {
        return yytest::showWindow<TF_P_Purchase>([](auto& w) { w.AdvEdit16->setFocus(); });
    }
    // Scans a barcode into the window (F2, the code, Enter).
    static void scan(TF_P_Purchase& w, const QString& code)
    {
        // The dialogs a barcode leads to run inside the Return key click below, so scan() comes
        // back when they are closed, and their handlers have to be queued before it is called.
        yytest::keyToFocus(Qt::Key_F2, &w);
        yytest::typeText(w.AdvEdit16, code);
        QTest::keyClick(w.AdvEdit16, Qt::Key_Return);
    }
    static void retype(QLineEdit* e, const QString& text)
    {
        // Clears and fills the box with key events, as a user would. QLineEdit emits textEdited
        // for these but not for setText(), so code that listens for typing runs here too.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        yytest::typeText(e, text);
    }
    auto line(const QString& sheet, const char* pId)
    {
        // Reads the table at the time of the call. After a change the test has to call it again,
        // as the rows already fetched keep the old values.
        return open(QStringLiteral("select dj, sl, ph, Useful_Life, SC_Date, T_P_Tm from T_Table where id = :v0 and P_ID = :v1"),
                    {sheet, QString::fromLatin1(pId)});
    }

    // A member rather than a local, so it outlives the window a test creates and can still answer
    // a box raised while that window closes.
    yytest::MsgBoxScript boxes;

};

TEST_F(Receipt, OpensWithTheDefaultSupplierAndTodaysNumber)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品入库单"));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_P_Purchase"));
    EXPECT_EQ(w->SupplierId(), QStringLiteral("S01"));
    EXPECT_EQ(w->AdvEdit1->text(), QStringLiteral("默认供货商"));
    EXPECT_EQ(w->AdvEdit3->text(), QStringLiteral("赵六"));
    EXPECT_TRUE(w->AdvEdit3->isReadOnly() && w->AdvEdit2->isReadOnly()) << "contact and phone as stored";
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("我方欠款："));
    // The figure is shown without its sign and the label beside it carries the direction: 12.5
    // reads as owed by the shop, and -100 further down reads as 100.00 paid in advance. CheckBox3
    // is enabled and ticked for the second kind of supplier alone.
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("12.50"));
    EXPECT_FALSE(w->CheckBox3->isEnabled());
    // The number is made of the prefix RK, today's date, 01 as in the CurrentUserCode set above,
    // and a running number that starts at 0001 on an empty database.
    EXPECT_EQ(w->AdvEdit6->text(),
              QStringLiteral("RK") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-0001"));
    EXPECT_TRUE(w->CheckBox2->isChecked());
    EXPECT_FALSE(w->CheckBox4->isChecked());

    w->LoadSupplier(QStringLiteral("S02"));
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("我方预付："));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(w->CheckBox3->isEnabled());
    EXPECT_TRUE(w->CheckBox3->isChecked());

    // "采购进货" docks this class.
    Nav::RegisterPurchasingWindows();
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_P_Purchase"));
    // Fatal, because the pointer is dereferenced right after.
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_P_Purchase"));
    w.reset(); // one receipt window at a time
    // The factory gets no parent, so the unique_ptr is the one owner of the window it makes.
    std::unique_ptr<QWidget> made(reg->factory(nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectName(), QStringLiteral("F_P_Purchase"));
}

// The 单价 cell's button: the four purchase prices of the goods, the chosen one the line's price.
TEST_F(Receipt, ThePriceButtonChoosesAPurchasePrice)
{
    auto w = window();
    // The line goes straight onto the sheet without the line dialog, so OpenLines() has to follow
    // before the grid can show a row with a price button.
    docs::DocLine l;
    l.P_ID = QStringLiteral("N1");
    l.sl = Currency::FromInt(2);
    l.dj = Currency::FromInt(3);
    l.dzl = Currency::FromInt(1);
    l.T_P_Unit = QStringLiteral("盒");
    w->Sheet().AddLine(l);
    w->OpenLines(-1);
    // Row 0 is the single line, and 2 is the position of the wanted entry in the list of prices.
    // That entry is the third planned price, 4.3, so the line goes from 3 to 4.3 and the total
    // becomes 2 x 4.3 = 8.60.
    const QStringList kinds = yytest::ChoosePriceByCellButton(w->DBGridEh1, 0, 2);
    ASSERT_EQ(kinds.size(), 4);
    EXPECT_EQ(kinds[2], QStringLiteral("计划进价3"));
    EXPECT_EQ(line(w->AdvEdit6->text(), "N1")->FieldByName("dj").AsCurrency(), Currency::FromString(QStringLiteral("4.3")));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("8.60"));
    // Closing a window that still holds lines asks first, so the answer is queued before close().
    boxes.answer(QMessageBox::Yes);
    w->close();
}

TEST_F(Receipt, BarcodesGoThroughTheLineDialog)
{
    auto w = window();
    // Lines are staged in T_Table under the sheet's number, which makes this the key for the
    // queries below.
    const QString sheet = w->Sheet().Number();
    yytest::ModalScript modal;
    // The second barcode finds the goods; the line keeps its main barcode.
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        // The script hands over a plain QWidget chosen by object name; the cast relies on
        // F_Temp_Sl being the name of this dialog class.
        auto* dlg = static_cast<TF_Temp_Sl*>(d);
        // The price comes preset from the latest purchase price of the goods.
        EXPECT_EQ(dlg->PriceEdit->text(), QStringLiteral("3.00"));
        retype(dlg->QuantityEdit, QStringLiteral("12"));
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    // This is the second barcode, yet the staged line is expected to carry the main one, 6901. The
    // total is 12 x 3.00 = 36.00.
    scan(*w, QStringLiteral("X6901"));
    auto n = line(sheet, "N1");
    ASSERT_EQ(n->RecordCount(), 1);
    EXPECT_EQ(n->FieldByName("sl").AsCurrency(), Currency::FromInt(12));
    EXPECT_EQ(n->FieldByName("T_P_Tm").AsString(), QStringLiteral("6901"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("36.00"));
    // The box is emptied after a scan, so the next code does not run on from the last.
    EXPECT_TRUE(w->AdvEdit16->text().isEmpty());

    // Unknown goods and goods without stock are refused.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    scan(*w, QStringLiteral("0000"));
    // K1 does exist, but as goods that keep no stock it is refused with the same text as an
    // unknown code. No dialog handler is queued here, because the refusal comes before the line
    // dialog.
    scan(*w, QStringLiteral("6904"));
    EXPECT_EQ(boxes.texts(), (QStringList{"药品不存在，请重新输入！", "药品不存在，请重新输入！"}));

    // Shelf-life goods ask for the production date; cancelling stages nothing.
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    // The quantity has already been accepted when the date dialog opens, so Escape here shows that
    // the line is written after both dialogs and not between them.
    modal.on(QStringLiteral("F_Yxq"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    scan(*w, QStringLiteral("6903"));
    EXPECT_EQ(line(sheet, "S1")->RecordCount(), 0);
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    modal.on(QStringLiteral("F_Yxq"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    scan(*w, QStringLiteral("6903"));
    auto s = line(sheet, "S1");
    ASSERT_EQ(s->RecordCount(), 1);
    const QString expiry = s->FieldByName("Useful_Life").AsString();
    // The date dialog was accepted as it opened, so the expiry is today plus the 365 days of shelf
    // life of S1.
    EXPECT_EQ(expiry, QDate::currentDate().addDays(365).toString(QStringLiteral("yyyy-MM-dd")));

    // F9 on that line: the dialog changes the quantity and the line keeps its expiry.
    w->DBGridEh1->SetCurrentSourceRow(1);
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl*>(d);
        // The date is locked during an edit, and no F_Yxq handler is queued: changing the quantity
        // must not ask for the production date again.
        EXPECT_FALSE(dlg->DateTimePicker1->isEnabled());
        retype(dlg->QuantityEdit, QStringLiteral("3"));
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F9, w.get());
    EXPECT_EQ(modal.pending(), 0);
    // Reads the line anew, since s still holds the values from before the edit.
    s = line(sheet, "S1");
    EXPECT_EQ(s->FieldByName("sl").AsCurrency(), Currency::FromInt(3));
    EXPECT_EQ(s->FieldByName("Useful_Life").AsString(), expiry);
}

TEST_F(Receipt, ParkedAndTakenBackThenAnOrder)
{
    auto w = window();
    const QString sheet = w->Sheet().Number();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    scan(*w, QStringLiteral("6901"));
    // First entry of each combo box, chosen before F5 so that the sheet has these fields filled
    // when it is saved.
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        // Clicks near the left edge, on the round indicator. A radio button reacts to its
        // indicator and label, and the default click in the middle could land on empty space
        // beside a short label. This first choice parks the sheet; the second, used in the posting
        // tests, posts it.
        QTest::mouseClick(hint->RadioButton1, Qt::LeftButton, {}, QPoint(6, hint->RadioButton1->height() / 2));
        yytest::press(hint, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(modal.pending(), 0);
    // A parked receipt is a TempSheet row with Zt 2. The purchase order inserted further down sits
    // in the same table with Zt 22.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where Zt = 2 and Provide_id = 'S01'")).toInt(), 1);
    // Parking does not use up the number, whereas a posting does.
    EXPECT_EQ(w->Sheet().Number(), sheet);

    // Taking a sheet back goes through two dialogs, the list of sheets and then the lines of the
    // chosen one, so both handlers are queued before the single F4.
    modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) { yytest::press(d, Qt::Key_F3); });
    modal.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) { yytest::press(d, Qt::Key_F5); });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(w->LineCount(), 1);
    // The sheet remembers which parked one its lines came from. That link has to go when the lines
    // are dropped; otherwise later goods would still count as coming from it.
    EXPECT_FALSE(w->Sheet().TempId().isEmpty());

    // Dropping the lines forgets the pending sheet; then an order comes in with its deposit.
    boxes.answer(QMessageBox::Yes);
    yytest::keyToFocus(Qt::Key_F10, w.get());
    EXPECT_TRUE(w->Sheet().TempId().isEmpty());
    // The order belongs to S02, while the window still shows S01, so the supplier check below
    // proves that taking the order switches it. It holds 10 at 2 with 8 already paid.
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, YFJE, Personnel_Name, Settlement, dj_bz) values"
                        " ('CD1', 22, 0, 'N1', 10, 2, 1, '总仓', 'S02', '预付供货商', '2026-01-05', 8, '王五', '现金', '订单备注')"));
    modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        // Page 4 lists the purchase orders. The first row is current without a click, so F3 can
        // act on it at once.
        open->PageControl1->setCurrentIndex(4);
        EXPECT_EQ(open->Grids[4]->RowCount(), 1);
        EXPECT_EQ(open->Grids[4]->CurrentSourceRow(), 0);
        yytest::press(open, Qt::Key_F3);
    });
    modal.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) { yytest::press(d, Qt::Key_F5); });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(w->Sheet().OrderId(), QStringLiteral("CD1"));
    EXPECT_EQ(w->SupplierId(), QStringLiteral("S02"));
    EXPECT_EQ(w->AdvEdit12->text(), QStringLiteral("订单备注"));
    // 10 x 2 = 20.00.
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("8.00")) << "the order's deposit stays the paid amount";

    // Closing with lines asks; No keeps them; Yes closes the window and drops them, the order
    // staying as it was.
    const QString number = w->Sheet().Number();
    auto staged = [&] { return scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {number}).toInt(); };
    EXPECT_EQ(staged(), 1);
    boxes.answer(QMessageBox::No);
    yytest::keyToFocus(Qt::Key_Escape, w.get());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("有商品正在入库是否确认要退出?"));
    EXPECT_EQ(staged(), 1);
    // Remembering the count shows that the second Escape asks exactly once, and not again when the
    // window actually closes.
    const qsizetype asked = boxes.texts().size();
    boxes.answer(QMessageBox::Yes);
    yytest::keyToFocus(Qt::Key_Escape, w.get());
    EXPECT_EQ(boxes.texts().size(), asked + 1);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("有商品正在入库是否确认要退出?"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(staged(), 0);
    // The staged copy is gone but the order still has its full quantity, so it can be taken again.
    // The text has four decimals because the value is read as the column stores it.
    EXPECT_EQ(scalar(QStringLiteral("select sl from TempSheet where id = 'CD1' and Zt = 22")).toString(),
              QStringLiteral("10.0000"));
}

// F5, "直接保存": the receipt posts through the receipt posting, the stock goes up, the supplier owes
// the rest and the next sheet has a new number; a refused posting keeps the sheet.
TEST_F(Receipt, PostingWithTheSavePrompt)
{
    auto w = window();
    const QString sheet = w->Sheet().Number();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        retype(static_cast<TF_Temp_Sl*>(d)->QuantityEdit, QStringLiteral("10"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901")); // 10 @ 3.00
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    // The goods come to 10 x 3.00 = 30, so paying 20 leaves 10.00 owed in AdvEdit11.
    retype(w->AdvEdit9, QStringLiteral("20"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("10.00"));
    w->CheckBox2->setChecked(false); // no printout
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        // The save prompt repeats the paid amount with two decimals, although 20 was typed.
        EXPECT_EQ(hint->AdvEdit[1]->text(), QStringLiteral("20.00"));
        QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
        yytest::press(hint, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(modal.pending(), 0);
    auto doc = open(QStringLiteral("select YF_je, SF_je, Provide_id, W_Name from PJ_RK where id = :v0"), {sheet});
    ASSERT_EQ(doc->RecordCount(), 1);
    EXPECT_EQ(doc->FieldByName("YF_je").AsCurrency(), Currency::FromInt(30));
    EXPECT_EQ(doc->FieldByName("SF_je").AsCurrency(), Currency::FromInt(20));
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N1' and W_Name = '总仓'")).toString(),
              QStringLiteral("10.0000"));
    // The 12.50 owed before plus the 10 left unpaid make 22.50.
    EXPECT_EQ(scalar(QStringLiteral("select Provide_Money from ProvideBasic where Provide_id = 'S01'")).toString(),
              QStringLiteral("22.5000"));
    EXPECT_NE(w->Sheet().Number(), sheet) << "a posted number is used up";
    // After the posting the window stands ready with an empty sheet and a supplier balance that
    // has been read again.
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("22.50"));
}

// 保存后打印条码: after the posting, Yes to the question labels every line as many times as its quantity,
// in the line's unit and without a category.
// After the posting: the receipt goes out through the print dialog (not a preview) with the supplier's
// balance after it, then Yes to the question labels every line as many times as its quantity, in the
// line's unit and without a category.
TEST_F(Receipt, ThePrintAndTheLabelsAfterThePosting)
{
    // Stands in for the printing and keeps what it is handed. The sheets and the labels are kept
    // in separate lists, so order is what tells which came first.
    struct Labels : PrintDispatch {
        PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::Printed; }
        PrintResult PrintSheet(const SheetPrint& s, QWidget*) override
        {
            order << QStringLiteral("sheet");
            sheets << s;
            return PrintResult::Printed;
        }
        PrintResult PrintLabels(const LabelRun& run, QWidget*) override
        {
            order << QStringLiteral("labels");
            runs << run;
            return PrintResult::Printed;
        }
        PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
        QList<LabelRun> runs;
        QList<SheetPrint> sheets;
        QStringList order;
    } labels;
    // Gives N1 a P_Specifications value, so that the empty noteName checked at the end cannot
    // simply come from goods that have none.
    exec(QStringLiteral("update PartBasic set P_Specifications = '00000001' where P_ID = 'N1'"));
    auto w = window();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        retype(static_cast<TF_Temp_Sl*>(d)->QuantityEdit, QStringLiteral("4"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901")); // 4 @ 3.00
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    retype(w->AdvEdit9, QStringLiteral("10")); // 2.00 stays owed
    w->CheckBox2->setChecked(true);
    // Off when the window opens, so the label question has to be asked for here.
    w->CheckBox4->setChecked(true);
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
        yytest::press(hint, Qt::Key_F5);
    });
    // Answers the label question, the one box expected. A second box would show up in the
    // comparison of the texts below.
    boxes.answer(QMessageBox::Yes);
    SetPrintDispatch(&labels);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    // The dispatch is kept as a global pointer to the local object above, so it is cleared before
    // that object goes out of scope.
    SetPrintDispatch(nullptr);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要打印条码？打印条码的数量为进货的数量。")});
    EXPECT_EQ(labels.order, (QStringList{QStringLiteral("sheet"), QStringLiteral("labels")}));
    ASSERT_EQ(labels.sheets.size(), 1);
    EXPECT_EQ(labels.sheets[0].report, QStringLiteral("rkd"));
    EXPECT_EQ(labels.sheets[0].mode, PrintMode::PrintDialog) << "through the print dialog";
    EXPECT_EQ(labels.sheets[0].values.value(QStringLiteral("供货商欠款")).toString(), QStringLiteral("我方欠款：14.50"))
        << "12.50 before the receipt and 2.00 owed on it";
    EXPECT_EQ(labels.sheets[0].values.value(QStringLiteral("实付金额")).toString(), QStringLiteral("10.00"))
        << "the typed 10 prints with two decimals";
    EXPECT_EQ(labels.sheets[0].values.value(QStringLiteral("欠款金额")).toString(), QStringLiteral("2.00"));
    ASSERT_EQ(labels.runs.size(), 1);
    ASSERT_EQ(labels.runs[0].lines.size(), 1);
    const LabelLine& l = labels.runs[0].lines[0];
    EXPECT_EQ(l.goodsId, QStringLiteral("N1"));
    EXPECT_EQ(l.count, 4);
    EXPECT_EQ(l.unit, std::optional<QString>(QStringLiteral("盒")));
    // An optional that holds an empty text is not equal to one that holds nothing: the run states
    // an empty category instead of leaving it open.
    EXPECT_EQ(l.noteName, std::optional<QString>(QString())) << "a document line prints no category";
}

// The printed 供货商欠款 is the supplier's balance when the receipt prints, not the one the header read:
// another receipt posted meanwhile in another tab left the shop owing 100. The preview before the posting
// adds what the receipt leaves owed; the print after it reads the books.
TEST_F(Receipt, ThePrintShowsTheBalanceOfTheMomentItPrints)
{
    // Keeps the printed sheets in the order they arrive, which is how the preview and the print
    // after the posting are told apart.
    struct Sheets : PrintDispatch {
        PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::Printed; }
        PrintResult PrintSheet(const SheetPrint& s, QWidget*) override
        {
            sheets << s;
            return PrintResult::Printed;
        }
        PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
        PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
        QList<SheetPrint> sheets;
    } prints;
    auto w = window();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        retype(static_cast<TF_Temp_Sl*>(d)->QuantityEdit, QStringLiteral("4"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901")); // 4 @ 3.00
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    retype(w->AdvEdit9, QStringLiteral("10")); // 2.00 stays owed
    w->CheckBox2->setChecked(true);
    w->CheckBox4->setChecked(false);
    // Has to come after the window has loaded the supplier with 12.50, so that the balance on
    // screen is out of date when the receipt is previewed and posted.
    exec(QStringLiteral("update ProvideBasic set Provide_Money = 100 where Provide_id = 'S01'"));
    SetPrintDispatch(&prints);
    // The preview needs no save prompt, so the F_Hint handler is queued after it. Nothing is
    // posted yet: the figure is the 100 in the books plus the 2.00 this receipt will leave owed.
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
        yytest::press(hint, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    SetPrintDispatch(nullptr);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Provide_Money from ProvideBasic where Provide_id = 'S01'")).toString(),
              QStringLiteral("102.0000"));
    ASSERT_EQ(prints.sheets.size(), 2);
    EXPECT_EQ(prints.sheets[0].mode, PrintMode::Preview);
    EXPECT_EQ(prints.sheets[0].values.value(QStringLiteral("供货商欠款")).toString(), QStringLiteral("我方欠款：102.00"));
    EXPECT_EQ(prints.sheets[1].mode, PrintMode::PrintDialog); // the receipt prints through the print dialog
    // Also 102.00, because the books already contain the 2.00 by now. Adding it once more would
    // print 104.00, and starting from the balance on screen would print 14.50.
    EXPECT_EQ(prints.sheets[1].values.value(QStringLiteral("供货商欠款")).toString(), QStringLiteral("我方欠款：102.00"));
}

// The posting's questions and refusals as the window shows them: the price alert answered No
// writes nothing and keeps the sheet; the manual cost dialog cancelled is told as "用户取消操作！"
// under "保存失败" with the information icon and keeps the sheet; answered, the receipt posts at
// the cost typed, and a printout that fails after the commit leaves it posted.
TEST_F(Receipt, ThePriceAlertAndTheManualCostThroughTheWindow)
{
    // Fails every print call and counts the attempts, to show what a broken printout does to a
    // receipt that is already committed.
    struct FailingPrint : PrintDispatch {
        PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::Failed; }
        PrintResult PrintSheet(const SheetPrint&, QWidget*) override
        {
            ++tries;
            return PrintResult::Failed;
        }
        PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Failed; }
        PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Failed; }
        int tries = 0;
    } failing;
    // Done before the window opens and the goods are scanned. With this costing method the posting
    // asks for the cost of the line.
    exec(QStringLiteral("update PartBasic set P_Costing = '手工指定法' where P_ID = 'N1'"));
    auto w = window();
    const QString sheet = w->Sheet().Number();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        retype(static_cast<TF_Temp_Sl*>(d)->QuantityEdit, QStringLiteral("2"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901")); // 2 @ 3.00
    w->AdvComboBox1->setCurrentIndex(0);
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    w->CheckBox2->setChecked(false);
    // The line is already staged at 3.00, so lowering the latest price now makes the posting see a
    // jump from 1 to 3. Before the scan, the dialog would have offered the new price and there
    // would be nothing to warn about.
    exec(QStringLiteral("update PartBasic set Lately_PurchasePrice = 1 where P_ID = 'N1'"));
    PurchasePriceAlert = Currency::FromString(QStringLiteral("0.5"));
    // Chooses direct posting in the save prompt. It is named because a handler serves one dialog,
    // so each of the three attempts queues it again.
    const auto direct = [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
        yytest::press(hint, Qt::Key_F5);
    };
    // The tables can be counted whole because this test posts no other receipt. The window's
    // number and line are checked too, as a refused posting has to leave the sheet ready for
    // another try.
    const auto nothingWritten = [&] {
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Stock")).toInt(), 0);
        EXPECT_EQ(w->Sheet().Number(), sheet);
        EXPECT_EQ(w->LineCount(), 1);
    };

    // The alert, answered No.
    modal.on(QStringLiteral("F_Hint"), direct);
    boxes.answer(QMessageBox::No);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(modal.pending(), 0);
    // Fatal, because the box is then read by index. shown() goes on growing through the test: 1
    // after this attempt, 3 after the second and 4 after the third.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("下列商品进货价出现异常，请确认是否继续过账？\n商品名称：N1  最近进价：1元  本次进价：3元"));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统提示"));
    // With No as the default, a bare Enter on the alert declines the posting.
    EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
    nothingWritten();

    // Yes, then the manual cost dialog cancelled.
    modal.on(QStringLiteral("F_Hint"), direct);
    // The cost dialog comes after the alert has been answered Yes, so reaching it also proves that
    // the alert let the posting go on.
    modal.on(QStringLiteral("F_Cbj"), [](QWidget* d) {
        auto* cost = static_cast<TF_Cbj*>(d);
        EXPECT_EQ(cost->Label5->text(), QStringLiteral("N1"));
        EXPECT_EQ(cost->AdvEdit1->text(), QStringLiteral("3.00")) << "preset with the line's price";
        yytest::press(d, Qt::Key_Escape);
    });
    // Two boxes in this order: the price alert, then the notice that the user cancelled.
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(modal.pending(), 0);
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[2].text, QStringLiteral("用户取消操作！"));
    EXPECT_EQ(boxes.shown()[2].caption, QStringLiteral("保存失败"));
    EXPECT_EQ(boxes.shown()[2].icon, QMessageBox::Information);
    nothingWritten();

    // Yes, the cost typed and Enter; the printout fails after the commit.
    w->CheckBox2->setChecked(true);
    modal.on(QStringLiteral("F_Hint"), direct);
    modal.on(QStringLiteral("F_Cbj"), [](QWidget* d) {
        auto* cost = static_cast<TF_Cbj*>(d);
        // Differs from the line's price of 3, so the cost of 2.5000 in the stock row can be traced
        // to what was typed.
        retype(cost->AdvEdit1, QStringLiteral("2.5"));
        QTest::keyClick(cost->AdvEdit1, Qt::Key_Return);
    });
    // One answer for the alert and none for the printout, since the failed print must not raise a
    // box.
    boxes.answer(QMessageBox::Yes);
    SetPrintDispatch(&failing);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    SetPrintDispatch(nullptr);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(boxes.shown().size(), 4) << "no box after the failed printout";
    // One attempt: the window does not try the failed printout again.
    EXPECT_EQ(failing.tries, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where id = :v0"), {sheet}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Part_CB from Stock where P_ID = 'N1' and W_Name = '总仓'")).toString(),
              QStringLiteral("2.5000"));
    EXPECT_NE(w->Sheet().Number(), sheet) << "the next sheet";
    // The limit is a global, so it is set back to keep later tests from being asked about prices.
    PurchasePriceAlert = Currency();
}

} // namespace
