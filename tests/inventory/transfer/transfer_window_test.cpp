// The transfer window driven with keys: its header and lines, barcode entry with the source lots,
// the save's checks, the shortage list and question, the posting, the print after it and the next
// sheet, and its registration for "库存调拨".

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "inventory/InventoryWindows.h"
#include "inventory/TF_KC_Change.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Operates the transfer window as a user would, with key presses and list choices, and checks the
// result in the window and in the database. A scan opens the line dialog, whose confirmation
// stores a line in T_Table under the sheet number; F5 then runs the checks and posts the lines to
// StockChange. Message boxes and dialogs are answered by the two script members, so each answer
// must be queued before the key that brings up its box. The stock settings are globals shared with
// the window and are set anew for each test.
const QString kWindowSource = QStringLiteral("总仓");
const QString kWindowTarget = QStringLiteral("门店");

class TransferWindow : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only leaves that function, so this check is what
        // stops the inserts below from running after it.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // The operator has two of the three warehouses inserted below, which lets a test tell the
        // source list from the target list.
        UserWareList = {kWindowSource, kWindowTarget};
        AllowNegativeStock = false;
        WarnStockShortage = true;
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓'), ('2', '门店'), ('3', '药房')");
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)");
        // N1 plain first in first out, B1 batch goods.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Address, PH_YN,"
             " P_Useful_Life, Kc_SP, P_StopUse, P_Tm, Lately_PurchasePrice, P_Costing) values"
             " ('N1', '普通药', '盒', '片', 10, '10片', '某厂', 0, 0, 0, 0, '6901', 3, '先进先出法'),"
             " ('B1', '批号药', '盒', '片', 10, '10片', '某厂', 1, 730, 0, 0, '6902', 5, '加权平均法')");
        // The stock totals agree with the lots that follow: 10 for N1, and 3 + 5 = 8 for B1.
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 10, 3), ('总仓', 'B1', 8, 5)");
        m_lotN = lot("N1", "10", "");
        m_lotB1 = lot("B1", "3", "P1");
        m_lotB2 = lot("B1", "5", "P2");
    }
    void TearDown() override
    {
        // The shortage test turns this global on, and it must not carry over into later tests.
        AllowNegativeStock = false;
        SessionTest::TearDown();
    }
    int lot(const char* pId, const char* qty, const char* ph)
    {
        // A lot is a purchase row in StockChange. Its Auto_ID is returned because a transfer line
        // refers to its lot by that value in t_id.
        return scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph, Useful_Life,"
                      " SC_Date, Date_Time) values ('RK1', 2, '商品进货', :v0, '总仓', 3, cast(:v1 as numeric),"
                      " cast(:v1 as numeric), cast(:v1 as numeric), :v2, '2027-01-31', '2025-02-01',"
                      " '2026-01-01 08:00:00') returning Auto_ID",
                      {QString::fromLatin1(pId), QString::fromLatin1(qty), QString::fromLatin1(ph)})
            .toInt();
    }
    std::unique_ptr<TF_KC_Change> window()
    {
        return yytest::showWindow<TF_KC_Change>([](auto& w) { w.AdvEdit16->setFocus(); });
    }
    static void scan(TF_KC_Change& w, const QString& code)
    {
        yytest::keyToFocus(Qt::Key_F2, &w);
        yytest::typeText(w.AdvEdit16, code);
        QTest::keyClick(w.AdvEdit16, Qt::Key_Return);
    }
    static void retype(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        // The old value is selected and removed first, otherwise the typed digits would be added
        // to it.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        yytest::typeText(e, text);
    }
    // Scans a goods and confirms the line dialog with a quantity (and, for goods with lots, the lot
    // in that row of the lot list).
    void stage(TF_KC_Change& w, const char* code, const char* qty, int lotRow = -1)
    {
        // The handler is registered before the scan because the dialog opens while the Return key
        // is still being handled, and nothing after the scan runs until it closes.
        modal.on(QStringLiteral("F_Temp_Sl_1"), [qty, lotRow](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
            EXPECT_EQ(dlg->PriceLabel->text(), QStringLiteral("调拨单价："));
            EXPECT_FALSE(dlg->DiscountEdit->isEnabled());
            // The lot list must appear exactly when the caller names a row. N1 has a lot in the
            // source warehouse too, yet it is staged without one and must show no list.
            EXPECT_EQ(dlg->LotsShown(), lotRow >= 0);
            if (lotRow >= 0) dlg->DBGridEh1->SetCurrentSourceRow(lotRow);
            retype(dlg->QuantityEdit, QString::fromLatin1(qty));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
        scan(w, QString::fromLatin1(code));
        // Proves that the dialog really opened; without this, the expectations in the handler
        // could be skipped unnoticed.
        EXPECT_EQ(modal.pending(), 0);
    }
    // A text missing from the list gives index -1, which clears the selection instead of reporting
    // an error.
    static void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript modal;
    int m_lotN = 0, m_lotB1 = 0, m_lotB2 = 0;

};

TEST_F(TransferWindow, OpensOnTodaysNumberWithSourceAndTargetListsAndNoPrice)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("库存调拨"));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_KC_Change"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(w->AdvEdit6->text(), QStringLiteral("DB") + today + QStringLiteral("01-0001"));
    // The source list offers the operator's own two warehouses, while the target list offers all
    // three.
    EXPECT_EQ(w->AdvComboBox1->count(), 2);
    EXPECT_EQ(w->AdvComboBox4->count(), 3);
    EXPECT_EQ(w->AdvComboBox4->currentIndex(), -1);
    // A negative column index means the grid has no such column, so the price is not shown while
    // the quantity is.
    EXPECT_LT(w->DBGridEh1->ColumnOfField(QStringLiteral("dj")), 0);
    EXPECT_GE(w->DBGridEh1->ColumnOfField(QStringLiteral("sl")), 0);
    EXPECT_TRUE(w->CheckBox2->isChecked());

    // "库存调拨" docks this class.
    Nav::RegisterInventoryWindows();
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_KC_Change"));
    // Must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_KC_Change"));
}

TEST_F(TransferWindow, BarcodesOfferTheSourceLotsAndTheSaveChecksInOrder)
{
    auto w = window();
    const QString sheet = w->Sheet().Number();
    // Without a source the barcode is refused before it is looked up: a known one, an unknown one
    // and a blank one alike; the barcode is cleared and the source list focused.
    for (const char* code : {"6901", "999", " "}) {
        // One answer per scan, since each refused barcode brings up one message.
        boxes.answer(QMessageBox::Ok);
        scan(*w, QString::fromLatin1(code));
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("请先选择仓库！")) << code;
        EXPECT_TRUE(w->AdvEdit16->text().isEmpty()) << code;
        EXPECT_EQ(QApplication::focusWidget(), w->AdvComboBox1) << code;
    }
    // These three messages stay in the list, which is why the save checks below compare from
    // position 3 on.
    EXPECT_EQ(boxes.texts().size(), 3);

    choose(w->AdvComboBox1, kWindowSource);
    stage(*w, "6901", "4");
    stage(*w, "6902", "2", 1); // the second lot, batch P2
    auto line = open("select ph, t_id, Useful_Life, SC_Date from T_Table where id = :v0 and P_ID = 'B1'", {sheet});
    ASSERT_EQ(line->RecordCount(), 1);
    EXPECT_EQ(line->FieldByName("ph").AsString(), QStringLiteral("P2"));
    // Row 1 of the lot list is the lot inserted second, so the line must carry the Auto_ID of P2.
    EXPECT_EQ(line->FieldByName("t_id").AsInteger(), m_lotB2);
    EXPECT_EQ(line->FieldByName("Useful_Life").AsString(), QStringLiteral("2027-01-31"));
    EXPECT_FALSE(w->AdvComboBox1->isEnabled()) << "the source stays while lines exist";

    // F9 on the batch line: the dialog stands on its lot; choosing the first lot changes the line.
    w->DBGridEh1->SetCurrentSourceRow(1);
    modal.on(QStringLiteral("F_Temp_Sl_1"), [this](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dlg->LotAutoId, m_lotB2);
        dlg->DBGridEh1->SetCurrentSourceRow(0);
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F9, w.get());
    // The same line is read again under the same sheet: the batch and t_id must both have moved to
    // the first lot, as one without the other would name two different lots.
    line = open("select ph, t_id from T_Table where id = :v0 and P_ID = 'B1'", {sheet});
    EXPECT_EQ(line->FieldByName("ph").AsString(), QStringLiteral("P1"));
    EXPECT_EQ(line->FieldByName("t_id").AsInteger(), m_lotB1);

    // The checks: target missing, target = source, handler missing.
    w->AdvComboBox2->setCurrentIndex(-1);
    // Three answers for the three F5 presses below. Each round mends only the fault just reported,
    // so the next check in the order gets its turn.
    for (int i = 0; i < 3; ++i)
        boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    choose(w->AdvComboBox4, kWindowSource);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    choose(w->AdvComboBox4, kWindowTarget);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts().mid(3), (QStringList{"请选择收货仓库！", "发货仓库与收货仓库不能相同！", "请选择经办人！"}));
    // None of the refused saves may have written a movement row.
    EXPECT_EQ(scalar("select count(*) from StockChange where id = :v0", {sheet}).toInt(), 0);
}

TEST_F(TransferWindow, ShortageRefusedOrAskedThenPostedPrintedAndNext)
{
    auto w = window();
    const QString sheet = w->Sheet().Number();
    choose(w->AdvComboBox1, kWindowSource);
    stage(*w, "6901", "12"); // 12 > 10 on hand
    choose(w->AdvComboBox4, kWindowTarget);
    choose(w->AdvComboBox2, QStringLiteral("王五"));

    // With negative stock not allowed, the shortage is only reported and Ok is the sole answer;
    // there is no way to go on.
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("下列商品库存数量小于调出数量。\n商品编码：N1  库存数量：10  调出数量：12"));

    // The setting changes while the window is open, so the save has to read it at the time of
    // posting.
    AllowNegativeStock = true;
    boxes.answer(QMessageBox::No);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统提示"));
    // No is the default button, so confirming the question by habit does not post short stock.
    EXPECT_EQ(boxes.shown().last().defaultButton, QMessageBox::No);
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("下列商品库存数量小于调出数量，请确认是否继续过账？\n")));
    EXPECT_EQ(scalar("select count(*) from StockChange where id = :v0", {sheet}).toInt(), 0);

    // Yes posts; no print routine is installed here, so the print fails and says so: the posting
    // stands and the next sheet starts.
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("打印功能不可用！"));
    // One transfer line posts two movement rows. The target had no N1 stock before and ends with
    // the full 12, although the source held only 10.
    EXPECT_EQ(scalar("select count(*) from StockChange where id = :v0", {sheet}).toInt(), 2);
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_SL from Stock where P_ID = 'N1' and W_Name = '门店'")),
              Currency::FromInt(12));
    // An empty sheet under a new number shows that the failed print did not hold back the next
    // sheet, and without lines the source can be chosen again.
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_NE(w->Sheet().Number(), sheet);
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
}

// The print after the posting: the posted lines with the sheet's header as typed, the remark among it.
TEST_F(TransferWindow, ThePrintAfterThePostingCarriesTheSheetsRemark)
{
    // Stands in for the print routine and keeps what it is handed, so the test can look at it
    // after the window has moved on to the next sheet.
    struct Prints : PrintDispatch {
        PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override
        {
            ++documents;
            return PrintResult::Printed;
        }
        PrintResult PrintSheet(const SheetPrint& sheet, QWidget*) override
        {
            report = sheet.report;
            values = sheet.values;
            mode = sheet.mode;
            // -1 marks a sheet handed over without a row set, as distinct from one with 0 rows.
            rows = sheet.rows ? sheet.rows->RawRowCount() : -1;
            return PrintResult::Printed;
        }
        PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
        PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
        QString report;
        QVariantMap values;
        // Starts on a value other than the expected one, so the check on PrintDialog cannot pass
        // by default.
        PrintMode mode = PrintMode::Preview;
        int rows = 0, documents = 0;
    } prints;
    // The dispatcher is a local object, so the global pointer to it has to be taken back before
    // the test ends.
    SetPrintDispatch(&prints);
    auto w = window();
    const QString sheet = w->Sheet().Number();
    choose(w->AdvComboBox1, kWindowSource);
    stage(*w, "6901", "2");
    choose(w->AdvComboBox4, kWindowTarget);
    choose(w->AdvComboBox2, QStringLiteral("王五"));
    w->AdvEdit12->setText(QStringLiteral("门店补货"));
    EXPECT_TRUE(w->CheckBox2->isChecked());
    yytest::keyToFocus(Qt::Key_F5, w.get());
    SetPrintDispatch(nullptr);
    // 2 of 10 on hand is no shortage and the print succeeds, so no message may appear; the joined
    // texts show which one did.
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(scalar("select count(*) from StockChange where id = :v0", {sheet}).toInt(), 2);
    EXPECT_EQ(prints.report, QStringLiteral("dbd"));
    EXPECT_EQ(prints.mode, PrintMode::PrintDialog) << "through the print dialog";
    EXPECT_EQ(prints.rows, 1) << "the posted line";
    // The print has to go through PrintSheet, which gets the values as typed, and not through
    // PrintDocument.
    EXPECT_EQ(prints.documents, 0);
    EXPECT_EQ(prints.values.value(QStringLiteral("备注")).toString(), QStringLiteral("门店补货"));
    // The printed number is that of the posted sheet, even though the window shows a new one by
    // the time this is checked.
    EXPECT_EQ(prints.values.value(QStringLiteral("单号")).toString(), sheet);
    EXPECT_EQ(prints.values.value(QStringLiteral("发货仓库")).toString(), kWindowSource);
    EXPECT_EQ(prints.values.value(QStringLiteral("收货仓库")).toString(), kWindowTarget);
    EXPECT_EQ(prints.values.value(QStringLiteral("经办人")).toString(), QStringLiteral("王五"));
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_NE(w->Sheet().Number(), sheet);
}

TEST_F(TransferWindow, ADateChangeMovesTheLinesToTheNewDaysNumber)
{
    auto w = window();
    choose(w->AdvComboBox1, kWindowSource);
    stage(*w, "6901", "1");
    const QDate day = QDate::currentDate().addDays(-3);
    // Setting the date is enough to renumber the sheet; no key is pressed.
    w->DateTimePicker2->setDate(day);
    const QString number = w->Sheet().Number();
    EXPECT_TRUE(number.startsWith(QStringLiteral("DB") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-")))
        << qPrintable(number);
    EXPECT_EQ(w->AdvEdit6->text(), number);
    // The stored line must take the new number along, or it would stay behind under the old one
    // and be missing from the sheet.
    EXPECT_EQ(scalar("select count(*) from T_Table where id = :v0", {number}).toInt(), 1);
    EXPECT_EQ(w->LineCount(), 1);
}

} // namespace
