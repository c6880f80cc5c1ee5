// The loss and overflow windows driven with keys: their header and lines, barcode entry, line edits
// and grid cells (prices not below 0, quantities above 0, the purchase-price right on every price
// path of the overflow), the save's checks and shortage list, the cost question before posting,
// the print after it and the next sheet, "单据设置" behind its right, and their registration.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/IncomingPicker.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/auth/Rights.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "inventory/InventoryWindows.h"
#include "inventory/TF_Bsd.h"
#include "inventory/TF_Byd.h"
#include "inventory/TF_KC_Change.h"
#include "platform/IniFile.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// SetUp and the lines below spell this name out in SQL as well, so a rename has to reach those
// literals too.
const QString kWindowWare = QStringLiteral("总仓");

// Records what the windows print and design.
class RecordingPrints : public PrintDispatch {
public:
    // Every method here answers Printed at once and shows nothing, so a window carries on as it
    // does after a successful print. Label runs are the one kind that leaves no trace in calls.
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        calls << QStringLiteral("document ") + kind + QLatin1Char(' ') + id;
        return PrintResult::Printed;
    }
    PrintResult PrintSheet(const SheetPrint& sheet, QWidget*) override
    {
        // Builds one string per sheet, such as "sheet bsd print-dialog 2" for report bsd, the
        // print dialog and two lines. The rows are counted during the call, because the window
        // empties itself for the next sheet afterwards; -1 stands for a sheet that came without a
        // dataset.
        calls << QStringLiteral("sheet ") + sheet.report + QLatin1Char(' ') + (sheet.mode == PrintMode::PrintDialog ? "print-dialog" : sheet.mode == PrintMode::Print ? "print" : "preview") +
                     QLatin1Char(' ') + QString::number(sheet.rows ? sheet.rows->RecordCount() : -1);
        // Holds the values of the latest sheet only, as each PrintSheet call overwrites them,
        // while calls keeps growing until a test clears it.
        values = sheet.values;
        return PrintResult::Printed;
    }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString& report, QWidget*) override
    {
        calls << QStringLiteral("design ") + report;
        return PrintResult::Printed;
    }
    QStringList calls;
    QVariantMap values;
};

// Gives each test two warehouses, one handler and four goods that differ in batches, shelf life
// and costing, so that a barcode decides which dialogs appear. Boxes and dialogs are scripted
// through boxes and modal, and prints takes the place of the real print routines.
class StockSheetWindows : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // An ASSERT inside the base SetUp returns from that function only. The wrapper carries the
        // failure up, so nothing is inserted into a session that did not start.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        // Tests that check a right switch to another user first, because admin passes even where
        // UserRights holds a 0.
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {kWindowWare, QStringLiteral("门店")};
        // With this off a shortage refuses the save; the loss test turns it on halfway to get a
        // question instead.
        AllowNegativeStock = false;
        WarnStockShortage = true;
        // The earlier dispatcher is kept and put back in TearDown, because prints is a member of
        // the test object and must not stay installed after it is destroyed.
        m_previous = SetPrintDispatch(&prints);
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓'), ('2', '门店')");
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)");
        // N1 plain average, B1 batch goods, S1 shelf life without batches, M1 manual cost.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Address, PH_YN,"
             " P_Useful_Life, Kc_SP, P_StopUse, P_Tm, Lately_PurchasePrice, P_RetailPrice, P_PurchasePrice1,"
             " P_Costing) values"
             " ('N1', '普通药', '盒', '片', 10, '10片', '某厂', 0, 0, 0, 0, '6901', 3, 8, 2.5, '加权平均法'),"
             " ('B1', '批号药', '盒', '片', 10, '10片', '某厂', 1, 730, 0, 0, '6902', 5, 9, 4, '加权平均法'),"
             " ('S1', '保质药', '盒', '片', 10, '10片', '某厂', 0, 365, 0, 0, '6903', 2, 6, 1.5, '先进先出法'),"
             " ('M1', '手工药', '盒', '片', 10, '10片', '某厂', 0, 0, 0, 0, '6904', 7, 12, 6, '手工指定法')");
        // N1 and B1 alone have stock. M1 starts without a Stock row, which lets the overflow test
        // read a count of 0 as "nothing posted" and a quantity of 5 as the sum of its own lines.
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 10, 3), ('总仓', 'B1', 8, 5)");
        // The receipt that brought in lot P1 of B1. Its generated Auto_ID is what the lot dialog
        // and the staged line's t_id are compared with, so it is read back and not assumed.
        m_lotB = scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph, Useful_Life,"
                        " SC_Date, Date_Time) values ('RK1', 2, '商品进货', 'B1', '总仓', 5, 8, 8, 8, 'P1', '2027-01-31',"
                        " '2025-02-01', '2026-01-01 08:00:00') returning Auto_ID")
                     .toInt();
    }
    void TearDown() override
    {
        SetPrintDispatch(m_previous);
        // Undoes what the loss test sets, since this global outlives the test object.
        AllowNegativeStock = false;
        SessionTest::TearDown();
    }
    template <class W>
    std::unique_ptr<W> window()
    {
        return yytest::showWindow<W>([](auto& w) { w.AdvEdit16->setFocus(); });
    }
    // Enters a barcode the way a scanner does: the text, then Enter. Dialogs and boxes that Enter
    // raises have to be scripted before the call, because they are handled inside the last
    // keyClick.
    static void scan(TDocumentWindow& w, const QString& code)
    {
        yytest::keyToFocus(Qt::Key_F2, &w);
        yytest::typeText(w.AdvEdit16, code);
        QTest::keyClick(w.AdvEdit16, Qt::Key_Return);
    }
    // Replaces the text by key events, not by setText, so validators and textEdited handlers see
    // it as typing. The selection is deleted first, or the new digits would join the old ones.
    static void retype(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        yytest::typeText(e, text);
    }
    // A text that is not in the list gives index -1 and so clears the box without an error.
    // setCurrentIndex raises currentIndexChanged but not activated.
    static void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }
    // Types a value into a cell of the first line and presses Enter, as the operator does.
    static void typeCell(TDocumentWindow& w, const char* field, const QString& text)
    {
        DataGrid* g = w.DBGridEh1;
        QApplication::setActiveWindow(g->window());
        g->View()->setCurrentIndex(g->Model()->index(0, g->ColumnOfField(QString::fromLatin1(field))));
        g->View()->setFocus();
        // Looked up again for every key: the first character can open an editor in the cell that
        // takes the focus, and the remaining ones must go there. Without a focused widget the view
        // gets the key.
        auto target = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : g->View(); };
        for (const QChar c : text)
            QTest::keyClick(target(), c.toLatin1());
        QTest::keyClick(target(), Qt::Key_Return);
        // Item delegates in Qt may queue the commit that follows Enter, so pending events are run
        // before the caller reads the line from the database.
        QApplication::processEvents();
    }
    // Reads a column of the sheet's earliest line, by Auto_ID, straight from T_Table and not from
    // the grid. The text keeps the column's scale, so a quantity of 12 comes back as "12.0000".
    // The column name is spliced into the SQL because a bind parameter cannot stand for one.
    QString lineText(const QString& sheet, const char* column)
    {
        return scalar(QStringLiteral("select %1::text from T_Table where id = :v0 order by Auto_ID limit 1").arg(QLatin1String(column)),
                      {sheet})
            .toString();
    }
    // Serves for any single integer, not just counts; the loss test reads a line's t_id with it.
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript modal;
    RecordingPrints prints;
    int m_lotB = 0;

private:
    PrintDispatch* m_previous = nullptr;
};

TEST_F(StockSheetWindows, BothOpenOnTodaysNumberWithoutPartyAmountsOrParking)
{
    // The windows below are constructed directly, so this call matters only to the registry lookup
    // at the end of each pass.
    Nav::RegisterInventoryWindows();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    struct Case {
        const char* form;
        const char* cls;
        const char* caption;
        const char* prefix;
    };
    for (const Case& k : {Case{"F_Bsd", "TF_Bsd", "报损单", "BS"}, Case{"F_Byd", "TF_Byd", "报溢单", "BY"}}) {
        SCOPED_TRACE(k.cls);
        std::unique_ptr<TDocumentWindow> w;
        if (QLatin1String(k.cls) == QLatin1String("TF_Bsd"))
            w = window<TF_Bsd>();
        else
            w = window<TF_Byd>();
        EXPECT_EQ(w->objectName(), QString::fromLatin1(k.form));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(k.caption));
        // On 14 December 2026 the loss sheet would open as BS2026121401-0001 and the overflow
        // sheet as BY2026121401-0001; neither prefix has an earlier sheet in the fresh session.
        EXPECT_EQ(w->AdvEdit6->text(), QString::fromLatin1(k.prefix) + today + QStringLiteral("01-0001"));
        EXPECT_FALSE(w->AdvEdit1->isVisible());
        EXPECT_FALSE(w->AdvEdit8->isVisible());
        EXPECT_FALSE(w->Button3->isVisible());
        EXPECT_TRUE(w->SpeedButton6->isVisible());
        EXPECT_GE(w->DBGridEh1->ColumnOfField(QStringLiteral("dj")), 0);
        EXPECT_GE(w->DBGridEh1->ColumnOfField(QStringLiteral("zje")), 0);
        EXPECT_EQ(w->AdvComboBox1->count(), 2);
        const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QString::fromLatin1(k.form));
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->className, QString::fromLatin1(k.cls));

        // "单据设置" opens the designer on the sheet's template behind the report-design right.
        prints.calls.clear();
        // Still admin here, so the designer opens; the same click is repeated further down by a
        // user without the right.
        w->SpeedButton6->click();
        const QString report = QString::fromLatin1(k.prefix) == QStringLiteral("BS") ? QStringLiteral("bsd") : QStringLiteral("byd");
        EXPECT_EQ(prints.calls, QStringList{QStringLiteral("design ") + report});
        // Rights are flags by position: thirteen ones and then a zero deny only the fourteenth.
        UserRights[1] = QString(13, QLatin1Char('1')) + QLatin1Char('0'); // no "报表设置"
        CurrentUserName = QStringLiteral("张三");
        int denied = 0;
        // Has to be registered before the click, which returns only once the refusal dialog is
        // closed. The counter proves that the dialog really came up.
        modal.on(QStringLiteral("F_Popedom"), [&](QWidget* d) {
            ++denied;
            yytest::click(d, "Button1");
        });
        w->SpeedButton6->click();
        EXPECT_EQ(denied, 1);
        // Still the one entry from the allowed click, so the refused click never reached the
        // designer.
        EXPECT_EQ(prints.calls.size(), 1);
        // UserRights[1] stays denied for the next pass. The overflow window's first click succeeds
        // only because the user is admin again.
        CurrentUserName = QStringLiteral("admin");
    }
}

// Keys after the warehouse is chosen from its list with the mouse: Enter stays on it (the loss sheet
// has no invoice to move to), and F5 saves as the button does (here: refused for want of lines).
TEST_F(StockSheetWindows, KeysAfterTheWarehouseIsChosenFromItsList)
{
    auto w = window<TF_Bsd>();
    QApplication::setActiveWindow(w.get());
    // isVisibleTo asks whether the invoice box would show with its window, so the result does not
    // depend on the window being on screen.
    ASSERT_FALSE(w->AdvEdit7->isVisibleTo(w.get()));
    w->AdvComboBox1->setFocus();
    w->AdvComboBox1->showPopup();
    QAbstractItemView* list = w->AdvComboBox1->view();
    const QModelIndex store = list->model()->index(w->AdvComboBox1->findText(QStringLiteral("门店")), 0);
    // The list lives in a popup of its own, and visualRect is in viewport coordinates, so the
    // click goes to the viewport and not to the combo box.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(store).center());
    QApplication::processEvents();
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("门店"));

    // Where a closing list leaves the focus on a display.
    QApplication::setActiveWindow(w.get());
    w->AdvComboBox1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->AdvComboBox1);
    QTest::keyClick(w->AdvComboBox1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->AdvComboBox1) << "Enter stays on the warehouse";
    EXPECT_FALSE(w->AdvEdit7->hasFocus());

    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择商品信息！")});
}

TEST_F(StockSheetWindows, LossLinesTheShortageListThePostingAndThePrint)
{
    auto w = window<TF_Bsd>();
    // Kept from the start, because posting moves the window on to a new number while the ledger
    // rows stay under this one.
    const QString sheet = w->Sheet().Number();
    // Without a warehouse a barcode is refused before it is looked up, known or not.
    for (const char* code : {"6901", "999"}) {
        boxes.answer(QMessageBox::Ok);
        scan(*w, QString::fromLatin1(code));
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("请先选择仓库！")) << code;
    }
    choose(w->AdvComboBox1, kWindowWare);

    // The barcode's dialog proposes the retail price with loss labels; the batch goods show their lots.
    modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dlg->PriceLabel->text(), QStringLiteral("报损单价："));
        EXPECT_EQ(dlg->QuantityLabel->text(), QStringLiteral("报损数量："));
        EXPECT_EQ(dlg->Price(), Currency::FromInt(8));
        EXPECT_FALSE(dlg->LotsShown());
        // Two more than the 10 in stock. The line is accepted all the same, since the shortage is
        // only checked on saving.
        retype(dlg->QuantityEdit, QStringLiteral("12"));
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901"));
    modal.on(QStringLiteral("F_Temp_Sl_1"), [this](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_TRUE(dlg->LotsShown());
        EXPECT_EQ(dlg->LotAutoId, m_lotB);
        retype(dlg->QuantityEdit, QStringLiteral("2"));
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6902"));
    // Checks inside a scripted dialog run only if that dialog opens. An empty queue shows that
    // both did.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(w->LineCount(), 2);
    // The staged line points at the ledger row of its lot, so the posting can tell which batch of
    // B1 is being written off.
    EXPECT_EQ(count("select t_id from T_Table where id = :v0 and P_ID = 'B1'", {sheet}), m_lotB);

    // Cells: a price below 0 and a quantity of 0 are refused, the line stays as it was.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    // typeCell works on the first grid line, which is N1 because it was scanned first; lineText
    // reads that same line.
    typeCell(*w, "dj", QStringLiteral("-1"));
    typeCell(*w, "sl", QStringLiteral("0"));
    // The first two texts are the warehouse refusals from the start of the test, so they are
    // skipped.
    EXPECT_EQ(boxes.texts().mid(2), (QStringList{"单价不能小于0！", "数量必须大于0！"}));
    EXPECT_EQ(lineText(sheet, "sl"), QStringLiteral("12.0000"));
    typeCell(*w, "dj", QStringLiteral("7.5"));
    EXPECT_EQ(lineText(sheet, "dj"), QStringLiteral("7.5000"));

    // The save: handler missing, then the shortage list (12 > 10).
    w->AdvComboBox2->setCurrentIndex(-1);
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择经办人！"));
    choose(w->AdvComboBox2, QStringLiteral("王五"));
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("下列商品库存数量小于报损数量。\n商品编码：N1  库存数量：10  报损数量：12"));
    // The same shortage of 10 against 12 now becomes a question. No must leave the ledger
    // untouched, which the count of 0 confirms.
    AllowNegativeStock = true;
    boxes.answer(QMessageBox::No);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {sheet}), 0);

    // Yes posts, prints the posted lines through the print dialog, and starts the next sheet.
    prints.calls.clear();
    boxes.answer(QMessageBox::Yes);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    // One ledger row per line, N1 and B1, both with the loss kind 9.
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0 and Zt = 9", {sheet}), 2);
    // 10 in stock less 12 written off gives -2, so the agreed shortage is posted in full and not
    // cut off at zero.
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_SL from Stock where P_ID = 'N1'")), Currency::FromInt(-2));
    // Two rows are printed although the window is empty by the end, so the print is fed before the
    // next sheet starts or from the posted lines.
    EXPECT_EQ(prints.calls, QStringList{QStringLiteral("sheet bsd print-dialog 2")});
    EXPECT_EQ(prints.values.value(QStringLiteral("报损仓库")).toString(), kWindowWare);
    EXPECT_EQ(prints.values.value(QStringLiteral("单号")).toString(), sheet);
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_NE(w->Sheet().Number(), sheet);
    // A leftover answer would mean that an expected box was never shown.
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(StockSheetWindows, OverflowPricesFollowThePurchasePriceRightOnEveryPath)
{
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "right given" : "right denied");
        // The second flag is the one that changes between the passes. The user must not be admin,
        // for whom the flag would not count.
        UserRights[2] = allowed ? QStringLiteral("11111") : QStringLiteral("10111"); // "进货时修改进货价"
        CurrentUserName = QStringLiteral("张三");
        auto w = window<TF_Byd>();
        const QString sheet = w->Sheet().Number();

        // Barcode entry.
        modal.on(QStringLiteral("F_Temp_Sl"), [allowed](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl*>(d);
            EXPECT_EQ(dlg->PriceLabel->text(), QStringLiteral("报溢单价："));
            EXPECT_EQ(dlg->PriceEdit->isEnabled(), allowed);
            // This is the last purchase price of N1, not its first listed purchase price of 2.5 or
            // its retail price of 8. It is proposed in both passes; the right decides only whether
            // it can be changed.
            EXPECT_EQ(dlg->Price(), Currency::FromInt(3));
            retype(dlg->QuantityEdit, QStringLiteral("2"));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
        scan(*w, QStringLiteral("6901"));
        EXPECT_EQ(modal.pending(), 0);
        ASSERT_EQ(w->LineCount(), 1);

        // The line edit.
        modal.on(QStringLiteral("F_Temp_Sl"), [allowed](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl*>(d);
            EXPECT_EQ(dlg->PriceEdit->isEnabled(), allowed);
            EXPECT_FALSE(dlg->SpeedButton1->isVisible());
            // Escape leaves the line as scanned, so the price cell below still starts from 3.
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        yytest::keyToFocus(Qt::Key_F9, w.get());

        // The price cell.
        typeCell(*w, "dj", QStringLiteral("4"));
        // Without the right the typed 4 is dropped and the line keeps the 3 it was scanned with.
        EXPECT_EQ(lineText(sheet, "dj"), allowed ? QStringLiteral("4.0000") : QStringLiteral("3.0000"));

        // The picker: its basket price and its line dialog.
        modal.on(QStringLiteral("F_SelectSP"), [allowed](QWidget* d) {
            auto* p = static_cast<TF_SelectSP*>(d);
            EXPECT_EQ(p->Tag, 3);
            EXPECT_EQ(p->PriceReadOnly(), !allowed);
            QTest::keyClick(p, Qt::Key_Escape);
        });
        yytest::keyToFocus(Qt::Key_F8, w.get());
        EXPECT_EQ(modal.pending(), 0);

        // Queued before close(), because a box raised while a line is still staged has to be
        // answered within that call.
        boxes.answer(QMessageBox::Yes);
        w->close();
        QApplication::processEvents();
        CurrentUserName = QStringLiteral("admin");
    }
}

TEST_F(StockSheetWindows, OverflowAsksTheCostOnceBeforePostingAndACancelPostsNothing)
{
    auto w = window<TF_Byd>();
    const QString sheet = w->Sheet().Number();
    choose(w->AdvComboBox1, kWindowWare);
    choose(w->AdvComboBox2, QStringLiteral("王五"));
    // The same goods scanned twice stays two lines, of 2 and 3. This is what makes "asked once"
    // below mean once per goods and not once per line.
    for (const char* qty : {"2", "3"}) {
        modal.on(QStringLiteral("F_Temp_Sl"), [qty](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl*>(d);
            retype(dlg->QuantityEdit, QString::fromLatin1(qty));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
        scan(*w, QStringLiteral("6904"));
    }
    // A shelf-life goods asks its production date; cancelling it adds no line.
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        retype(static_cast<TF_Temp_Sl*>(d)->QuantityEdit, QStringLiteral("1"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    // Comes up after the quantity dialog has been accepted, so both have to be scripted before the
    // one scan.
    modal.on(QStringLiteral("F_Yxq"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    scan(*w, QStringLiteral("6903"));
    EXPECT_EQ(modal.pending(), 0);
    ASSERT_EQ(w->LineCount(), 2);

    // Cancel: nothing posted, the lines stay.
    int asked = 0;
    // Both scripts for the cost dialog raise the same counter: one for this cancelled save and one
    // for the save that posts, hence the 2 expected at the end.
    modal.on(QStringLiteral("F_Cbj"), [&](QWidget* d) {
        ++asked;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("用户取消操作！"));
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("保存失败"));
    EXPECT_EQ(count("select count(*) from Stock where P_ID = 'M1'"), 0);
    EXPECT_EQ(w->LineCount(), 2);

    // Given: asked once for the two lines, posted.
    modal.on(QStringLiteral("F_Cbj"), [&](QWidget* d) {
        ++asked;
        auto* c = static_cast<TF_Cbj*>(d);
        // Unlike the 6 and 7 that M1 carries as purchase prices, so a stock cost of 6.5 can only
        // have come from this dialog.
        retype(c->AdvEdit1, QStringLiteral("6.5"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    prints.calls.clear();
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(modal.pending(), 0);
    // No earlier stock, plus lines of 2 and 3, makes 5.
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_SL from Stock where P_ID = 'M1'")), Currency::FromInt(5));
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_CB from Stock where P_ID = 'M1'")), Currency::FromString(QStringLiteral("6.5")));
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0 and Zt = 10", {sheet}), 2);
    EXPECT_EQ(prints.calls, QStringList{QStringLiteral("sheet byd print-dialog 2")});
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(boxes.pending(), 0);
}


// The overflow sheet takes goods before its warehouse: lines staged on a sheet with no warehouse
// leave the list open, so that the operator can still choose one and post.
TEST_F(StockSheetWindows, OverflowLinesStagedBeforeTheWarehouseLeaveItsListOpen)
{
    auto w = window<TF_Byd>();
    const QString sheet = w->Sheet().Number();
    // The test depends on the window opening without a warehouse; a remembered one would already
    // be chosen when the line is staged.
    ASSERT_TRUE(w->AdvComboBox1->currentText().isEmpty());
    modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) {
        retype(static_cast<TF_Temp_Sl*>(d)->QuantityEdit, QStringLiteral("2"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901"));
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());

    // Choosing while a line is staged is allowed this once; the choice itself then locks the box.
    choose(w->AdvComboBox1, QStringLiteral("门店"));
    EXPECT_FALSE(w->AdvComboBox1->isEnabled()) << "the lines hold to the warehouse chosen for them";
    choose(w->AdvComboBox2, QStringLiteral("王五"));
    // No cost dialog is scripted, since N1 is costed by weighted average and not by hand.
    yytest::keyToFocus(Qt::Key_F5, w.get());
    // The line was staged before any warehouse was chosen, yet its ledger row carries the later
    // choice.
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0 and Zt = 10 and W_Name = '门店'", {sheet}), 1);
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(boxes.pending(), 0);
}

// The transfer, loss and overflow sheets share their line commands: the grid menu names them in
// the sheet's order and each entry runs what its button or key runs; the line buttons hint their
// keys. The loss and overflow sheets open on the warehouse chosen last, the transfer on no source.
TEST_F(StockSheetWindows, GridMenusRunTheSheetsCommandsAndOnlyTheTransferForgetsItsWarehouse)
{
    {
        IniFile ini(DM->SettingsFile());
        // Written for all three windows, so the transfer's empty box shows that it ignores a
        // stored warehouse and not that none was stored.
        for (const char* form : {"F_KC_Change", "F_Bsd", "F_Byd"})
            ini.WriteString(QString::fromLatin1(form), QStringLiteral("AdvComboBox1"), kWindowWare);
    }
    struct Case {
        const char* cls;
        QStringList menu;
        const char* noWarehouse; // what "添加…" says without a warehouse; empty: it opens the picker
        bool remembersWarehouse;
    };
    const Case cases[] = {
        {"TF_KC_Change",
         {"设置显示列", "添加商品", "修改商品", "删除商品", "打印单据", "保    存"},
         "请选择发货仓库！",
         false},
        {"TF_Bsd",
         {"设置显示列", "添加药品", "修改药品", "删除药品", "打印单据", "单据设置", "保    存"},
         "请选择报损仓库！",
         true},
        {"TF_Byd", {"设置显示列", "添加药品", "修改药品", "删除药品", "打印单据", "单据设置", "保    存"}, "", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cls);
        std::unique_ptr<TDocumentWindow> w;
        if (QLatin1String(k.cls) == QLatin1String("TF_KC_Change"))
            w = window<TF_KC_Change>();
        else if (QLatin1String(k.cls) == QLatin1String("TF_Bsd"))
            w = window<TF_Bsd>();
        else
            w = window<TF_Byd>();
        EXPECT_EQ(w->AdvComboBox1->currentText(), k.remembersWarehouse ? kWindowWare : QString());
        EXPECT_EQ(w->SpeedButton2->toolTip(), QStringLiteral("快捷键F8"));
        EXPECT_EQ(w->SpeedButton3->toolTip(), QStringLiteral("快捷键F9"));
        EXPECT_EQ(w->SpeedButton4->toolTip(), QStringLiteral("快捷键F10"));
        EXPECT_FALSE(w->SpeedButton17->isVisible());

        EXPECT_EQ(w->GridMenu->objectName(), QStringLiteral("PopupMenu2"));
        QStringList captions;
        QMap<QString, QAction*> byCaption;
        // Compares what the operator would see, in menu order: separators and hidden entries are
        // left out, and byCaption keeps the actions to trigger.
        for (QAction* a : w->GridMenu->actions())
            if (!a->isSeparator() && a->isVisible()) {
                captions << a->text();
                byCaption.insert(a->text(), a);
            }
        EXPECT_EQ(captions, k.menu);

        // "保    存" runs the save's checks; "添加…" the add, which asks for a warehouse first.
        const int shown = int(boxes.texts().size());
        boxes.answer(QMessageBox::Ok);
        byCaption.value(QStringLiteral("保    存"))->trigger();
        EXPECT_EQ(boxes.texts().value(shown), QStringLiteral("请选择商品信息！"));
        w->AdvComboBox1->setCurrentIndex(-1);
        // An empty string starts with the terminating zero and so takes the else branch, where the
        // picker opens without a warehouse.
        if (*k.noWarehouse) {
            boxes.answer(QMessageBox::Ok);
            // The add entry is found by position, because its caption differs between the transfer
            // and the other two sheets.
            byCaption.value(k.menu.value(1))->trigger();
            EXPECT_EQ(boxes.texts().value(shown + 1), QString::fromUtf8(k.noWarehouse));
        } else {
            modal.on(QStringLiteral("F_SelectSP"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
            byCaption.value(k.menu.value(1))->trigger();
            EXPECT_EQ(modal.pending(), 0);
        }
    }
}

} // namespace
