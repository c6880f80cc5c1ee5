// The purchase return window driven with keys: its registration and captions, a batch line by
// barcode with the warehouse's lot, the negative outstanding amount refused before the save prompt,
// and a posted receipt taken back (its warehouse, its lots, at most what was received) and posted
// with the supplier's balance on the print through the print dialog; no barcode is looked up
// without a warehouse.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/PurchasingWindows.h"
#include "purchasing/ReceiptPosting.h"
#include "purchasing/ReturnPosting.h"
#include "purchasing/TF_P_TH.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/PriceButton.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps what the window hands to the printer.
struct CapturedPrints : PrintDispatch {
    // Filled in call order with one entry per PrintSheet, so its size tells a test how many sheets
    // a posting sent to the printer.
    QList<SheetPrint> sheets;
    // Each override answers Printed, so the caller sees a print that succeeded without a printer
    // being there. Only PrintSheet keeps its argument.
    PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintSheet(const SheetPrint& s, QWidget*) override
    {
        // Stored as a copy, because the reference is only good for the length of the call while
        // the test reads the sheet after the save has returned.
        sheets << s;
        return PrintResult::Printed;
    }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
};

// Fixture for the return window. SetUp seeds goods, suppliers, a person and a settlement, the
// tests act on the window mostly through keys, and the results are read back from the database,
// the message boxes and the captured prints.
class Return : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // ASSERT inside the base SetUp only returns from that function. The wrapper ends this
        // SetUp as well, so no insert runs on a session that did not come up.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        // The user name is also the U_Name of the lines inserted by hand further down, and the
        // user code is the "01" that stands before the dash in an expected sheet number such as
        // CT2026120101-0001.
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // Two warehouses are needed: receipts go into 分仓, so a window set to 总仓 can show that
        // opening a receipt switches it.
        UserWareList = {QStringLiteral("总仓"), QStringLiteral("分仓")};
        AmountDecimals = 2;
        AllowNegativeStock = false;
        // N1 plain, B1 batch goods.
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                            " Kc_SP, P_StopUse, P_Tm, Lately_PurchasePrice, P_PurchasePrice1, P_PurchasePrice2,"
                            " P_PurchasePrice3, P_Costing) values"
                            " ('N1', 'N1', '盒', '10片', '某厂', 0, 0, 0, 0, '6901', 3, 4.1, 4.2, 4.3, '加权平均法'),"
                            " ('B1', 'B1', '盒', '10片', '某厂', 1, 730, 0, 0, '6902', 3, 4.1, 4.2, 4.3, '加权平均法')"));
        // S01 has mr = 1 and is the supplier a new window starts with. S02 begins with a balance
        // of 200, so a receipt of 100 brings it to 300 and a full return takes it back to 200.
        exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Linkman, Provide_Tel,"
                            " Provide_Address, Provide_Stop, Provide_Money, mr) values"
                            " ('S01', '默认供货商', '赵六', '123', '某路', 0, 0, 1),"
                            " ('S02', '进货供货商', '钱七', '456', '某街', 0, 200, 0)"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
        // The replaced dispatch is remembered here so that TearDown can put it back.
        m_previous = SetPrintDispatch(&prints);
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed: `prints` is its member, and the global
        // dispatch would otherwise keep pointing at an object that is gone.
        SetPrintDispatch(m_previous);
        SessionTest::TearDown();
    }
    // The caller owns the window, which lives until the unique_ptr leaves the test's scope. It is
    // shown with the focus in AdvEdit16, the field the barcodes are typed into.
    std::unique_ptr<TF_P_TH> window()
    {
        return yytest::showWindow<TF_P_TH>([](auto& w) { w.AdvEdit16->setFocus(); });
    }
    // Replaces a field's text through key events. QLineEdit::setText does not emit textEdited, so
    // typing is what makes the window react as it does to a user. It is static so that the
    // captureless dialog lambdas can call it.
    static void retype(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        yytest::typeText(e, text);
    }
    // A receipt of `sl` B1 at 10 from S02 into 分仓, batch "P1" (or `batch`), posted; returns its number.
    QString receipt(const char* sl, const QString& id = QStringLiteral("RK20261201-0001"),
                    const QString& batch = QStringLiteral("P1"))
    {
        // The line is staged under `id` first and the header then carries the same `id`, which is
        // what ties the two together when the receipt is posted.
        docs::DocLine l;
        l.P_ID = QStringLiteral("B1");
        l.sl = Currency::FromString(QString::fromLatin1(sl));
        l.dj = Currency::FromInt(10);
        l.T_P_Unit = QStringLiteral("盒");
        l.ph = batch;
        l.Useful_Life = QStringLiteral("2028-01-31");
        docs::StageLine(id, CurrentUserName, l);
        purchasing::ReceiptHeader h;
        h.id = id;
        h.date = QDate(2026, 12, 1);
        h.SupplierId = QStringLiteral("S02");
        h.SupplierName = QStringLiteral("进货供货商");
        h.W_Name = QStringLiteral("分仓");
        h.Personnel_Name = QStringLiteral("王五");
        h.Settlement = QStringLiteral("现金");
        // Quantity times price, so a receipt of "10" is due 100 and one of "17" is due 170.
        h.due = l.sl * l.dj;
        // EXPECT rather than ASSERT, because googletest's fatal assertions need a function that
        // returns void and this one returns the number.
        EXPECT_TRUE(purchasing::ReceiptPosting(h).Post().Ok());
        return id;
    }

    // The return in the window parked through the save prompt ("临时保存"), then opened again
    // through "打开(F4)" (its sheet chosen on page 0, every line taken).
    void parkAndOpenAgain(TF_P_TH& w)
    {
        {
            // The first script lives in its own block, so it is finished and destroyed before the
            // script for opening the sheet is set up.
            yytest::ModalScript park;
            park.on(QStringLiteral("F_Hint"), [](QWidget* d) {
                auto* hint = static_cast<TF_Hint*>(d);
                // RadioButton1 is the choice that parks the sheet. RadioButton2, used by post(),
                // is the one that posts it.
                hint->RadioButton1->setChecked(true);
                yytest::press(hint, Qt::Key_F5);
            });
            yytest::keyToFocus(Qt::Key_F5, &w);
            // Zero pending means the scripted dialog really came up; without this check a prompt
            // that never appeared would go unnoticed here.
            ASSERT_EQ(park.pending(), 0);
        }
        ASSERT_EQ(w.LineCount(), 0) << "parked";
        yytest::ModalScript open;
        open.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
            auto* o = static_cast<TF_OpenTempSheet*>(d);
            // Page 0 lists the parked sheets; page 1 is the one the receipt test uses for posted
            // receipts.
            o->PageControl1->setCurrentIndex(0);
            // A non-fatal check on purpose: a failing ASSERT would return from the lambda before
            // the F3 below and leave the dialog open.
            EXPECT_EQ(o->Grids[0]->RowCount(), 1);
            yytest::press(o, Qt::Key_F3);
        });
        // Choosing the sheet leads to a second dialog with its lines, so both handlers have to be
        // queued before F4 is pressed.
        open.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) { yytest::press(d, Qt::Key_F5); });
        yytest::keyToFocus(Qt::Key_F4, &w);
        ASSERT_EQ(open.pending(), 0);
        ASSERT_EQ(w.LineCount(), 1) << "opened again";
    }
    // Posts the return in the window through the save prompt ("直接保存"); `then` queues the
    // dialogs that come up after the prompt on `modal`.
    void post(TF_P_TH& w, yytest::ModalScript& modal, const std::function<void()>& then = {})
    {
        // The script belongs to the caller, which can check pending() once post() has returned and
        // can hold handlers for the dialogs that follow.
        modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            hint->RadioButton2->setChecked(true);
            yytest::press(hint, Qt::Key_F5);
        });
        // An empty std::function throws when called, hence the test. It runs after the prompt is
        // queued and before the key, so the order is prompt first, then the caller's dialogs, and
        // all are in place when F5 opens the first one.
        if (then) then();
        yytest::keyToFocus(Qt::Key_F5, &w);
    }

    // Answers are queued before the step that raises the box. The texts add up over the whole
    // test, so later checks compare the full list and not just the latest message.
    yytest::MsgBoxScript boxes;
    CapturedPrints prints;

private:
    // The dispatch that was in force before SetUp. It is only borrowed and handed back, never
    // deleted here.
    PrintDispatch* m_previous = nullptr;
};

TEST_F(Return, OpensAsThePurchaseReturnAndIsRegistered)
{
    Nav::RegisterPurchasingWindows();
    EXPECT_TRUE(Nav::IsWindowRegistered(QStringLiteral("TF_P_TH")));
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品采购退货"));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_P_TH"));
    EXPECT_EQ(w->SupplierId(), QStringLiteral("S01"));
    EXPECT_TRUE(w->AdvEdit3->isReadOnly() && w->AdvEdit2->isReadOnly()) << "contact and phone as stored";
    EXPECT_EQ(w->AdvEdit6->text(),
              QStringLiteral("CT") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-0001"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("DueLabel"))->text(), QStringLiteral("本单应收金额："));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("OwedLabel"))->text(), QStringLiteral("本单欠款金额："));
    EXPECT_FALSE(w->CheckBox4->isVisible()) << "a return prints no labels";
    EXPECT_FALSE(w->CheckBox3->isVisible()) << "nor deducts a prepayment";

    // "更多查询" drops down the return's menu; its 保存 runs the save's checks.
    QStringList captions;
    // Stays null when no menu entry has the caption, which the ASSERT below catches before
    // trigger() is called on it.
    QAction* save = nullptr;
    for (QAction* a : w->GridMenu->actions()) {
        captions << a->text();
        if (a->text() == QStringLiteral("保    存")) save = a;
    }
    // Comparing lists checks the order and the number of entries as well as the captions,
    // including the spaces inside 打    开 and 保    存.
    EXPECT_EQ(captions, (QStringList{"设置显示列", "添加药品", "修改药品", "删除药品", "打印单据", "单据设置", "导出Excel",
                                     "打    开", "保    存"}));
    ASSERT_NE(save, nullptr);
    // Queued ahead of trigger(), since the save raises its message box before trigger() returns.
    boxes.answer(QMessageBox::Ok);
    save->trigger();
    // The sheet has no line yet, so the save stops at the missing goods and no save prompt has to
    // be scripted.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择商品信息！")});
}

// A batch goods scanned: the line dialog lists the warehouse's lots and the line keeps the chosen
// one; received plus discount above the total is refused before the save prompt.
// The 单价 cell's button: the three planned purchase prices, the chosen one the line's price.
TEST_F(Return, ThePriceButtonChoosesAPlannedPrice)
{
    auto w = window();
    docs::DocLine l;
    l.P_ID = QStringLiteral("N1");
    l.sl = Currency::FromInt(2);
    l.dj = Currency::FromInt(3);
    l.dzl = Currency::FromInt(1);
    l.T_P_Unit = QStringLiteral("盒");
    // The line is put on the sheet from code and OpenLines then brings it into the grid, whose
    // cell button the next step presses.
    w->Sheet().AddLine(l);
    w->OpenLines(-1);
    // The choices are the seeded prices 4.1, 4.2 and 4.3. Counted from zero, index 1 is 4.2, which
    // differs from the line's starting price of 3, so the change can be seen in T_Table.
    EXPECT_EQ(yytest::ChoosePriceByCellButton(w->DBGridEh1, 0, 1).size(), 3); // 计划进价2
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where P_ID = 'N1'"))),
              Currency::FromString(QStringLiteral("4.2")));
    // The window still holds an unsaved line, so a Yes is queued for the question that closing it
    // may raise.
    boxes.answer(QMessageBox::Yes);
    w->close();
}

TEST_F(Return, BarcodeLineTakesItsLotAndANegativeOutstandingIsRefused)
{
    // Puts one lot of 10 into 分仓 for the line dialog to list, and makes 10 the latest purchase
    // price in place of the seeded 3.
    receipt("10");
    auto w = window();
    const QString sheet = w->Sheet().Number();
    // Without a warehouse no code is looked up, not even an unknown one.
    w->AdvComboBox1->setCurrentIndex(-1);
    // "0000" belongs to neither of the seeded goods (6901 and 6902), so a message about the
    // warehouse, not about unknown goods, proves which check comes first.
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F2, w.get());
    yytest::typeText(w->AdvEdit16, QStringLiteral("0000"));
    QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先选择仓库！")});
    EXPECT_TRUE(w->AdvEdit16->text().isEmpty());
    // The focus moves to the warehouse box, so the user can fill in what is missing; the tests
    // have to press F2 again before the next barcode.
    EXPECT_TRUE(w->AdvComboBox1->hasFocus());
    w->AdvComboBox1->setCurrentText(QStringLiteral("分仓"));
    // A line dialog called off stages nothing and clears the entry.
    {
        yytest::ModalScript cancel;
        cancel.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        yytest::keyToFocus(Qt::Key_F2, w.get());
        yytest::typeText(w->AdvEdit16, QStringLiteral("6902"));
        QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
        EXPECT_EQ(cancel.pending(), 0);
        EXPECT_TRUE(w->AdvEdit16->text().isEmpty());
        EXPECT_EQ(w->LineCount(), 0);
    }
    // The receipt wrote its lot to StockChange under its own number. That row's Auto_ID is what a
    // return line keeps in t_id.
    const int lot = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK20261201-0001'")).toInt();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        // B1 is batch goods, so the dialog has to show the lots; the lines of this test get their
        // t_id from there.
        EXPECT_TRUE(dlg->LotsShown());
        EXPECT_EQ(dlg->LotCaption->text(), QStringLiteral("该商品库存情况(分仓)"));
        EXPECT_EQ(dlg->PriceLabel->text(), QStringLiteral("退货单价："));
        EXPECT_FALSE(dlg->DiscountEdit->isEnabled());
        retype(dlg->QuantityEdit, QStringLiteral("4"));
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F2, w.get());
    yytest::typeText(w->AdvEdit16, QStringLiteral("6902"));
    QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
    EXPECT_EQ(modal.pending(), 0);
    // `sheet` was read before the cancelled dialog and still fits, because calling a line off does
    // not change the sheet's number.
    auto l = open(QStringLiteral("select t_id, ph, sl, dj from T_Table where id = :v0"), {sheet});
    ASSERT_EQ(l->RecordCount(), 1);
    EXPECT_EQ(l->FieldByName("t_id").AsInteger(), lot);
    EXPECT_EQ(l->FieldByName("ph").AsString(), QStringLiteral("P1"));
    // The seeded price of 3 would give 12.00, so 40.00 also shows that the receipt updated the
    // price.
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("40.00")) << "4 at the last purchase price, 10";
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("40.00")) << "the received amount follows the total";

    // Both boxes get a choice so that the save reaches the check of the amounts and is not held up
    // by an empty one.
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    retype(w->AdvEdit10, QStringLiteral("1"));
    // Total 40 less 40 received less 1 discount leaves -1.
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("-1.00"));
    boxes.answer(QMessageBox::Ok);
    // No handler for F_Hint is queued, as the refusal has to come before the prompt. The box list
    // holds two texts because the warehouse message from the start of the test is still in it.
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请先选择仓库！"), QStringLiteral("欠款金额不能为负数，请调整后再保存！")}));
    // The receipt posted above also has its row in PJ_RK, so a count of 0 shows both that no
    // return was posted and that status 2 is not the receipt's.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where Dj_zt = 2")).toInt(), 0);
    boxes.answer(QMessageBox::Yes);
    w->close();
}

// F4, page "进货单": the receipt's lines come back with their lots and its warehouse, dated today;
// posting marks the receipt, empties its lot and prints the supplier's balance after the return.
TEST_F(Return, AReceiptTakenBackAndPosted)
{
    const QString rk = receipt("10");   // S02 owes 200 + 100 = 300
    const int lot = scalar(QStringLiteral("select Auto_ID from StockChange where id = :v0"), {rk}).toInt();
    auto w = window();
    // Deliberately the other warehouse, so that the change to 分仓 after opening the receipt can
    // only come from the receipt.
    w->AdvComboBox1->setCurrentText(QStringLiteral("总仓"));
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        EXPECT_TRUE(open->PageShown(1));
        open->PageControl1->setCurrentIndex(1);
        EXPECT_EQ(open->Grids[1]->RowCount(), 1);
        yytest::press(open, Qt::Key_F3);
    });
    modal.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) { yytest::press(d, Qt::Key_F5); });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(modal.pending(), 0);
    // The window keeps a CT number of its own. The receipt's number is held apart in ThId, shown
    // in AdvEdit12 and noted in the line's bz, which the checks below go through.
    const QString sheet = w->Sheet().Number();
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("CT") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(w->ThId(), rk);
    EXPECT_EQ(w->SupplierId(), QStringLiteral("S02"));
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("分仓")) << "the lots are the receipt's warehouse's";
    // Locked because the lines now point at lots of that warehouse, and another choice would part
    // them from their stock.
    EXPECT_FALSE(w->AdvComboBox1->isEnabled());
    EXPECT_EQ(w->AdvEdit12->text(), QStringLiteral("采购单：") + rk);
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("300.00"));
    auto l = open(QStringLiteral("select t_id, sl, bz from T_Table where id = :v0"), {sheet});
    ASSERT_EQ(l->RecordCount(), 1);
    EXPECT_EQ(l->FieldByName("t_id").AsInteger(), lot);
    // The line starts with the full received quantity, 10, at the receipt's price of 10, which
    // makes the total 100.
    EXPECT_EQ(l->FieldByName("sl").AsCurrency(), Currency::FromInt(10));
    EXPECT_EQ(l->FieldByName("bz").AsString(), rk + QStringLiteral(";"));

    // Nothing received: the whole 100 stays owed back.
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    // The received amount follows the total and would stand at 100, so the 0 has to be typed.
    // Outstanding is then 100 - 0 - 0 = 100.
    retype(w->AdvEdit9, QStringLiteral("0"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("100.00"));
    // Ticked so that the posting prints; the tests with parked returns clear it and look at no
    // print.
    w->CheckBox2->setChecked(true);
    // Added to the same script after its first two handlers have run, so the pending() check after
    // the save speaks for this dialog alone.
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        // The return's own amounts under its own captions.
        const QStringList captions{QStringLiteral("本单应收金额："), QStringLiteral("本单实收金额："),
                                   QStringLiteral("本单优惠金额："), QStringLiteral("本单欠款金额：")};
        const QStringList amounts{QStringLiteral("100.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                                  QStringLiteral("100.00")};
        // Labels and AdvEdit run in parallel: index 0 is due, 1 received, 2 discount and 3
        // outstanding.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(hint->Labels[i]->text(), captions[i]);
            EXPECT_EQ(hint->AdvEdit[i]->text(), amounts[i]);
        }
        // A real click, aimed 6 pixels from the left edge at half height, where the round
        // indicator is. The middle of a wide radio button can lie outside the area that reacts to
        // the mouse.
        QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
        yytest::press(hint, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Dj_zt from PJ_RK where id = :v0"), {sheet}).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select th_zt from PJ_RK where id = :v0"), {rk}).toInt(), 1);
    // The memo and the log name the amounts as their fields show them: the received "0" as typed.
    auto doc = open(QStringLiteral("select Sm, Settlement, Provide_Name from PJ_RK where id = :v0"), {sheet});
    EXPECT_EQ(doc->FieldByName("Sm").AsString(),
              QStringLiteral("退货:[") + doc->FieldByName("Settlement").AsString() + QStringLiteral("]收款于[") +
                  doc->FieldByName("Provide_Name").AsString() + QStringLiteral("]0元"));
    const QString logged = scalar(QStringLiteral("select Content from UseLog where Content like :v0"),
                                  {QVariant(QStringLiteral("%单据号:") + sheet + QStringLiteral("%"))})
                               .toString();
    EXPECT_EQ(logged,
              QStringLiteral("操作员:") + CurrentUserName + QStringLiteral(";商品退货;单据号:") + sheet +
                  QStringLiteral(";商品数:1退货数量:10应收金额:100.00实收金额:0优惠金额:0.00"));
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot})),
              Currency());
    // 300 before the return less the 100 left outstanding gives 200, the same figure the printed
    // balance has to show.
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select Provide_Money from ProvideBasic where Provide_id = 'S02'"))),
              Currency::FromInt(200));
    // Fatal, because the checks below read sheets[0], which must not be touched when nothing was
    // printed.
    ASSERT_EQ(prints.sheets.size(), 1);
    EXPECT_EQ(prints.sheets[0].report, QStringLiteral("thd"));
    EXPECT_EQ(prints.sheets[0].mode, PrintMode::Print) << "to the printer, not a preview";
    EXPECT_EQ(prints.sheets[0].values.value(QStringLiteral("供货商欠款")).toString(), QStringLiteral("我方欠款：200.00"));
    EXPECT_EQ(prints.sheets[0].values.value(QStringLiteral("出货仓库")).toString(), QStringLiteral("分仓"));
    EXPECT_EQ(prints.sheets[0].values.value(QStringLiteral("实收金额")).toString(), QStringLiteral("0.00"))
        << "the typed 0 prints with two decimals";
    EXPECT_EQ(prints.sheets[0].values.value(QStringLiteral("欠款金额")).toString(), QStringLiteral("100.00"));
    // After posting, the window moves on to a fresh number and drops the receipt, so the next
    // return is not tied to the one just taken back.
    EXPECT_NE(w->Sheet().Number(), sheet);
    EXPECT_TRUE(w->ThId().isEmpty());
}

// A return parked with a batch line and opened again posts as it was parked: the line keeps the lot
// it was staged from, and that lot gives the goods (not another lot of the same batch).
TEST_F(Return, AParkedReturnOpenedAgainPostsFromItsLot)
{
    // Both receipts bring batch P2612 into the same warehouse, so the batch name cannot tell the
    // lots apart and only t_id can. The quantities 10 and 17 differ so that the remaining stock
    // shows which lot was used.
    receipt("10", QStringLiteral("RK20261201-0001"), QStringLiteral("P2612"));
    receipt("17", QStringLiteral("RK20261202-0001"), QStringLiteral("P2612"));
    const int older = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK20261201-0001'")).toInt();
    const int lot = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK20261202-0001'")).toInt();
    auto w = window();
    w->AdvComboBox1->setCurrentText(QStringLiteral("分仓"));
    w->SelectGhs(QStringLiteral("S02"));
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    w->CheckBox2->setChecked(false);
    // The line as the line dialog stages it: 5 of the lot of 17.
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name, T_P_Unit, Useful_Life, ph, t_id)"
                        " values (:v0, 'B1', 5, 10, 'admin', '盒', '2028-01-31', 'P2612', :v1)"),
         {w->Sheet().Number(), lot});
    // The row was written straight to T_Table, so the window has to load it before it can count or
    // park the line.
    w->OpenPJ();
    // The ASSERTs in the helper only leave the helper; the wrapper is what ends the test when
    // parking or opening fails.
    ASSERT_NO_FATAL_FAILURE(parkAndOpenAgain(*w));
    // Read after the reopening, so the queries below follow the number the window holds now.
    const QString sheet = w->Sheet().Number();
    EXPECT_EQ(scalar(QStringLiteral("select t_id from T_Table where id = :v0"), {sheet}).toInt(), lot)
        << "the line comes back with its lot";

    yytest::ModalScript modal;
    post(*w, modal);
    EXPECT_EQ(modal.pending(), 0);
    // No box may have come up in the whole test. The message prints whatever texts there were,
    // which tells why a posting was refused.
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where id = :v0 and Dj_zt = 2"), {sheet}).toInt(), 1);
    // 17 - 5 = 12 in the chosen lot, while the older lot must still hold its 10.
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot})),
              Currency::FromInt(12));
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {older})),
              Currency::FromInt(10));
    // The posted return has its own StockChange rows under its sheet number, and Lot_Taken links
    // them to the lot the goods came from. string_agg joins all rows into one text, so a second
    // lot would show up after a comma; the cast drops the decimals so that 5 reads as "5".
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(t.Lot_ID || ':' || t.SL::numeric(10,0), ',') from Lot_Taken t"
                                    " join StockChange m on m.Auto_ID = t.Auto_ID where m.id = :v0"),
                     {sheet})
                  .toString(),
              QString::number(lot) + QStringLiteral(":5"));
}

// A parked return whose lot was used up while it waited: posting it names the lot with its true
// figures and opens the line's dialog for another lot of the warehouse; called off, nothing is
// posted.
TEST_F(Return, AParkedReturnWhoseLotIsGoneAsksForAnother)
{
    receipt("10", QStringLiteral("RK20261201-0001"), QStringLiteral("P2612"));
    receipt("17", QStringLiteral("RK20261202-0001"), QStringLiteral("P2612"));
    const int older = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK20261201-0001'")).toInt();
    const int lot = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK20261202-0001'")).toInt();
    auto w = window();
    w->AdvComboBox1->setCurrentText(QStringLiteral("分仓"));
    w->SelectGhs(QStringLiteral("S02"));
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    w->CheckBox2->setChecked(false);
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name, T_P_Unit, Useful_Life, ph, t_id)"
                        " values (:v0, 'B1', 5, 10, 'admin', '盒', '2028-01-31', 'P2612', :v1)"),
         {w->Sheet().Number(), lot});
    w->OpenPJ();
    ASSERT_NO_FATAL_FAILURE(parkAndOpenAgain(*w));
    const QString sheet = w->Sheet().Number();

    // Meanwhile another return takes 15 of the 17.
    {
        // The competing return is posted directly and not through the window, so the parked sheet
        // in `w` knows nothing of it.
        docs::DocLine l;
        l.P_ID = QStringLiteral("B1");
        l.sl = Currency::FromInt(15);
        l.dj = Currency::FromInt(10);
        l.T_P_Unit = QStringLiteral("盒");
        l.ph = QStringLiteral("P2612");
        // Names the same lot as the parked line, which is how the 15 come out of the 17 and not
        // out of the older lot.
        l.t_id = lot;
        docs::StageLine(QStringLiteral("CT-OTHER"), CurrentUserName, l);
        purchasing::ReturnHeader h;
        h.id = QStringLiteral("CT-OTHER");
        h.date = QDate::currentDate();
        h.SupplierId = QStringLiteral("S02");
        h.SupplierName = QStringLiteral("进货供货商");
        h.W_Name = QStringLiteral("分仓");
        h.Personnel_Name = QStringLiteral("王五");
        h.Settlement = QStringLiteral("现金");
        // 15 at 10 is 150, received in full, so this return leaves nothing outstanding.
        h.total = h.received = Currency::FromInt(150);
        ASSERT_TRUE(purchasing::ReturnPosting(h, {}, {}).Post().Ok());
    }
    // 17 - 15 leaves 2 against the 5 wanted. The parts are separated by a carriage return, so the
    // text has to be matched with \r exactly.
    const QString left = QStringLiteral("药品批号[P2612]的库存数量小于退货数量\r库存数量：[2]；退货数量：[5]");

    // Called off: nothing posted, the line as it was.
    {
        // Message boxes and dialogs are scripted in separate queues: the Ok here is for the
        // shortage message, after which the line's dialog opens.
        boxes.answer(QMessageBox::Ok);
        yytest::ModalScript modal;
        post(*w, modal, [&] {
            modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        });
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(boxes.texts(), QStringList{left + QStringLiteral("\r请重新选择该商品的库存批次！")});
        // Counted without a status, so a document row left behind in any state would fail the
        // test.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where id = :v0"), {sheet}).toInt(), 0);
        // The line still names the short lot, so the second attempt below meets the same shortage
        // and asks again.
        EXPECT_EQ(scalar(QStringLiteral("select t_id from T_Table where id = :v0"), {sheet}).toInt(), lot);
    }
    // The older lot chosen: posted from it.
    boxes.answer(QMessageBox::Ok);
    yytest::ModalScript modal;
    post(*w, modal, [&] {
        // `older` is captured by value, since the lambda is stored in the script and runs later,
        // when F5 has opened the dialog.
        modal.on(QStringLiteral("F_Temp_Sl_1"), [older](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
            EXPECT_TRUE(dlg->LotsShown());
            // The older lot with 10 and the short one with 2 are both listed: a lot counts as long
            // as something is left in it, even if it is too little for this line.
            EXPECT_EQ(dlg->DBGridEh1->RowCount(), 2) << "the lots of the warehouse that hold goods";
            dlg->SelectLot(older, QStringLiteral("P2612"));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
    });
    EXPECT_EQ(modal.pending(), 0);
    // One message from the attempt called off and one from this one.
    EXPECT_EQ(boxes.texts().size(), 2);
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where id = :v0 and Dj_zt = 2"), {sheet}).toInt(), 1);
    // 10 - 5 = 5 in the older lot, and the 2 left in the first choice stay where they are: the 5
    // are not split over both lots.
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {older})),
              Currency::FromInt(5));
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot})),
              Currency::FromInt(2));
}

// A parked return whose lot is no more (its receipt reversed while the return waited): the window
// says so and asks for another lot of the warehouse.
TEST_F(Return, AParkedReturnWhoseLotWasReversedAsksForAnother)
{
    receipt("10", QStringLiteral("RK20261201-0001"), QStringLiteral("P2612"));
    receipt("17", QStringLiteral("RK20261202-0001"), QStringLiteral("P2612"));
    const int older = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK20261201-0001'")).toInt();
    const int lot = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK20261202-0001'")).toInt();
    auto w = window();
    w->AdvComboBox1->setCurrentText(QStringLiteral("分仓"));
    w->SelectGhs(QStringLiteral("S02"));
    w->AdvComboBox2->setCurrentIndex(0);
    w->AdvComboBox3->setCurrentIndex(0);
    w->CheckBox2->setChecked(false);
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name, T_P_Unit, Useful_Life, ph, t_id)"
                        " values (:v0, 'B1', 5, 10, 'admin', '盒', '2028-01-31', 'P2612', :v1)"),
         {w->Sheet().Number(), lot});
    w->OpenPJ();
    ASSERT_NO_FATAL_FAILURE(parkAndOpenAgain(*w));
    const QString sheet = w->Sheet().Number();
    // The second receipt's lot leaves the books (as its reversal takes it away).
    exec(QStringLiteral("delete from StockChange where Auto_ID = :v0"), {lot});
    // Stock keeps a total for each warehouse beside the lots. It goes from 27 to 10 here to match
    // the one lot left, as deleting the StockChange row alone would leave the two disagreeing.
    exec(QStringLiteral("update Stock set Part_SL = Part_SL - 17 where P_ID = 'B1' and W_Name = '分仓'"));

    boxes.answer(QMessageBox::Ok);
    yytest::ModalScript modal;
    post(*w, modal, [&] {
        modal.on(QStringLiteral("F_Temp_Sl_1"), [older](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
            // Only the older lot remains, unlike the shortage case, where the used lot still held
            // 2 and was listed too.
            EXPECT_EQ(dlg->DBGridEh1->RowCount(), 1);
            dlg->SelectLot(older, QStringLiteral("P2612"));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
    });
    EXPECT_EQ(modal.pending(), 0);
    // With the lot's row gone there are no quantities to quote, so this message names the goods,
    // the batch and the warehouse instead of the stock figures.
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("药品[B1]批号[P2612]选择的库存批次不在仓库[分仓]中，请重新选择该商品的库存批次！")});
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from PJ_RK where id = :v0 and Dj_zt = 2"), {sheet}).toInt(), 1);
    // The line's 5 are taken from the newly chosen lot: 10 - 5 = 5.
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {older})),
              Currency::FromInt(5));
}

} // namespace
