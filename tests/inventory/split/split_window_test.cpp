// The split and bundle windows driven with keys: opening (number, warehouses, the recipe box),
// finding and picking goods, the factor dialog, the checks, the posting with the manual cost asked
// before it, the recipe saved or kept, the next number, and their registration.

#include "appkit/WindowRegistry.h"
#include "appkit/dialogs/LotDialogs.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "inventory/InventoryWindows.h"
#include "inventory/SplitBundleWindows.h"
#include "inventory/TF_cfsl.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The inserts in SetUp and several queries spell these names out again in their SQL, so renaming a
// warehouse here means changing those literals too.
const QString kSplitWindowMain = QStringLiteral("总仓");
const QString kSplitWindowShop = QStringLiteral("门店");

using yytest::C;

// The helpers type and press keys as an operator would, while message boxes and modal dialogs are
// answered from the two scripts. A box or dialog opens inside the key press that causes it, so its
// answer has to be queued first: factor(), cost() and boxes.answer() come before the find(),
// enter() or f5() they serve. The windows are locals of the test bodies and are therefore
// destroyed before the scripts held here.
class SplitBundleWindow : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp ends only that function; the macro makes this one
        // return as well, so the inserts don't run on a session that failed to start.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {kSplitWindowMain, kSplitWindowShop};
        AllowNegativeStock = false;
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓'), ('2', '门店')");
        // BOX: batch goods in two lots; STRIP stocked in the shop; LEAF nowhere; EMPTY at 0.
        exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Brand, P_Address, PH_YN,"
             " P_Useful_Life, Kc_SP, P_StopUse, P_Tm, P_RetailPrice, Lately_PurchasePrice, P_Costing) values"
             " ('BOX', '阿莫西林 整盒', 'AMXLZH', '盒', '10板', '阿莫', '某厂', 1, 730, 0, 0, '6901', 35, 30, '先进先出法'),"
             " ('STRIP', '阿莫西林 板', 'AMXLB', '板', '10粒', '阿莫', '某厂', 0, 0, 0, 0, '6902', 4, 0.4, '加权平均法'),"
             " ('LEAF', '说明书', 'SMS', '张', '', '', '某厂', 0, 0, 0, 0, '6903', 0, 0, '手工指定法'),"
             " ('EMPTY', '空药', 'KY', '盒', '', '', '某厂', 0, 0, 0, 0, '6904', 1, 1, '加权平均法')");
        // The 6 of BOX are the sum of the two lots added below, 1 + 5, so the two places have to
        // change together. STRIP has 4 in the shop and 3 in 总仓; the bundle's refusal and its
        // shortage message both quote the 3.
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'BOX', 6, 30), ('门店', 'STRIP', 4, 0.5),"
             " ('总仓', 'EMPTY', 0, 1), ('总仓', 'STRIP', 3, 0.5)");
        // B1 goes in before B2, and the tests expect them in that order in the pick list: Enter
        // alone takes B1, Down and Enter take B2.
        m_lot1 = lot("BOX", "1", "B1");
        m_lot2 = lot("BOX", "5", "B2");
    }
    void TearDown() override
    {
        // The flag is a global that outlives the test object, so it is put back before the session
        // is taken down.
        AllowNegativeStock = false;
        SessionTest::TearDown();
    }
    // Adds a receipt row for 总仓 and returns its Auto_ID, by which the tests read the lot again.
    // The quantity goes into Sl, Unit_SL and T_SL alike; T_SL is the one a posting lowers, for
    // example from 5 to 3 when 2 are split. The Stock table is not touched here, so its total has
    // to be kept in step by hand.
    int lot(const char* pId, const char* qty, const char* ph)
    {
        return scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph, Useful_Life,"
                      " Date_Time) values ('RK1', 2, '商品进货', :v0, '总仓', 30, cast(:v1 as numeric),"
                      " cast(:v1 as numeric), cast(:v1 as numeric), :v2, '2027-01-31', '2026-01-01 08:00:00')"
                      " returning Auto_ID",
                      {QString::fromLatin1(pId), QString::fromLatin1(qty), QString::fromLatin1(ph)})
            .toInt();
    }
    template <class W> std::unique_ptr<W> window()
    {
        // Starts with the focus in the goods code box, so that a key sent to the focused widget
        // reaches the window from the first step.
        return yytest::showWindow<W>([](auto& w) { w.AdvEdit1->setFocus(); });
    }
    // Replaces the text by key presses instead of setText, so the box sees the editing that a user
    // would cause. Selecting all and pressing Backspace first keeps the old text, such as the
    // default quantity 1, from staying in front of the new one.
    static void retype(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        yytest::typeText(e, text);
    }
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // F5 where the focus is, as the operator presses it.
    static void f5(QWidget& w)
    {
        // focusWidget() is null when no widget of the application has the focus; the key then goes
        // to the window itself.
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f ? f : &w, Qt::Key_F5);
    }
    // Finds goods in a code box with Enter.
    static void find(QLineEdit* box, const char* text)
    {
        // What follows depends on the hits: a single one is taken at once, as with STRIP, while
        // the two lots of BOX open the pick list, and the caller still has to choose there.
        retype(box, QString::fromUtf8(text));
        enter(box);
    }
    // The factor dialog answers with a factor (F5).
    void factor(const char* value, const QString& caption = QStringLiteral("输入拆分数量"))
    {
        // The lambda runs later, when a dialog with this object name opens, and the cast relies on
        // that name. It keeps the bare pointer of value, not a copy of the text, so callers must
        // pass something that lives until then, such as a string literal.
        modal.on(QStringLiteral("F_cfsl"), [value, caption](QWidget* d) {
            auto* dlg = static_cast<TF_cfsl*>(d);
            EXPECT_EQ(dlg->windowTitle(), caption);
            retype(dlg->AdvEdit1, QString::fromLatin1(value));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
    }
    void cost(const char* value)
    {
        // Answers the request for a manual cost. The same rule on the lifetime of value holds as
        // in factor().
        modal.on(QStringLiteral("F_Cbj"), [value](QWidget* d) {
            auto* dlg = static_cast<TF_Cbj*>(d);
            retype(dlg->AdvEdit1, QString::fromLatin1(value));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
    }
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
    // Gives each staged line as goods×factor=total, so a factor of 10 at a quantity of 2 reads
    // STRIP×10.000=20.000. An empty list comes back when nothing is staged.
    QStringList lineGoods(TConversionWindow& w)
    {
        QStringList out;
        TMyADOQuery& q = w.Lines();
        // This walks the window's own query and leaves it at the end, so a test that then acts on
        // a particular line among several selects its row again first.
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("P_ID").AsString() + "×" + q.FieldByName("sl").AsCurrency().ToString(3) + "=" +
                       q.FieldByName("zsl").AsCurrency().ToString(3);
        return out;
    }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript modal;
    // Auto_ID of the lots B1 and B2 in StockChange, set by SetUp.
    int m_lot1 = 0, m_lot2 = 0;

};

TEST_F(SplitBundleWindow, OpenWithTheirNumbersWarehousesAndRecipeBox)
{
    // The expected numbers are prefix, day, 01 and a counter: on 31 January 2026 the first split
    // would be CF2026013101-0001.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    {
        auto w = window<TF_KC_Cf>();
        EXPECT_EQ(w->objectName(), QStringLiteral("F_KC_Cf"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("药品拆分"));
        EXPECT_EQ(w->NumberLabel->text(), QStringLiteral("CF") + today + QStringLiteral("01-0001"));
        EXPECT_EQ(w->AdvComboBox1->currentText(), kSplitWindowMain);
        EXPECT_EQ(w->AdvComboBox2->count(), 2);
        EXPECT_EQ(w->Button1->text(), QStringLiteral("拆分(F5)"));
        EXPECT_EQ(w->AdvEdit2->text(), QStringLiteral("1"));
        EXPECT_TRUE(w->CheckBox2->isChecked());
        // The choice is expected in the ini file at once or by the time the window is gone, which
        // is why the file is read only after this block ends.
        w->CheckBox2->click();
    }
    IniFile ini(AppHome::FilePath(QStringLiteral("SysSetup.ini")));
    // Reading with a default of true makes the check meaningful: if the key had not been written,
    // true would come back and the test would fail.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("F_KC_Cf"), QStringLiteral("CheckBox2"), true));
    {
        auto w = window<TF_KC_Cf>();
        EXPECT_FALSE(w->CheckBox2->isChecked());
        // The first window posted nothing, yet its number is used up: opening a window is enough
        // to advance the counter.
        EXPECT_EQ(w->NumberLabel->text(), QStringLiteral("CF") + today + QStringLiteral("01-0002"));
    }
    auto b = window<TF_KC_Kb>();
    EXPECT_EQ(b->windowTitle(), QStringLiteral("药品捆绑"));
    EXPECT_EQ(b->NumberLabel->text(), QStringLiteral("KB") + today + QStringLiteral("01-0001"));
    EXPECT_EQ(b->GroupBox1->title(), QStringLiteral("选择捆绑成的药品"));
    EXPECT_EQ(b->Button1->text(), QStringLiteral("捆绑(F5)"));
    // The bundle's box is still ticked although the split's was just unticked, so the two windows
    // must not share one setting.
    EXPECT_TRUE(b->CheckBox2->isChecked());

    // "拆分商品" and "捆绑商品" dock these classes.
    Nav::RegisterInventoryWindows();
    for (const QString& form : {QStringLiteral("F_KC_Cf"), QStringLiteral("F_KC_Kb")}) {
        const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(form);
        ASSERT_NE(reg, nullptr) << form.toStdString();
        EXPECT_EQ(reg->className, QLatin1Char('T') + form);
    }
}

// The example in the window: 2 boxes from the lot B2 into strips ×10 and leaflets ×1 (cost asked),
// the recipe saved; a second split of the same source starts from it; unticked, it stays.
TEST_F(SplitBundleWindow, SplitPostsSavesTheRecipeAndStartsAfresh)
{
    auto w = window<TF_KC_Cf>();
    const QString number = w->Number();
    // The lower-case text has to match the short name AMXLZH. STRIP's AMXLB does not contain it,
    // which leaves just the two lots of BOX.
    find(w->AdvEdit1, "amxlzh"); // two lots: the list opens on the first
    ASSERT_TRUE(w->LeadList->isVisible());
    EXPECT_EQ(w->LeadList->Data.RecordCount(), 2);
    QTableView* list = w->LeadList->Grid->View();
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    enter(list);
    EXPECT_FALSE(w->LeadList->isVisible());
    EXPECT_EQ(w->AdvEdit1->text(), QStringLiteral("BOX"));
    EXPECT_EQ(w->BatchLabel->text(), QStringLiteral("B2"));
    EXPECT_EQ(w->StockLabel->text(), QStringLiteral("5")); // what the lot holds
    EXPECT_EQ(w->PriceLabel->text(), QStringLiteral("35.00"));
    EXPECT_TRUE(w->AdvEdit2->hasFocus());

    retype(w->AdvEdit2, QStringLiteral("2"));
    enter(w->AdvEdit2);
    EXPECT_TRUE(w->AdvEdit3->hasFocus());
    // Two dialogs are needed, one per result, and each answer is queued right before the search
    // that opens it. The second search uses 6903, the P_Tm of LEAF, to cover finding by that
    // field.
    factor("10");
    find(w->AdvEdit3, "STRIP");
    factor("1");
    find(w->AdvEdit3, "6903");
    // Totals are factor times the quantity of 2: 10 × 2 = 20 and 1 × 2 = 2, which the footer adds
    // up to 22.
    EXPECT_EQ(lineGoods(*w), (QStringList{"STRIP×10.000=20.000", "LEAF×1.000=2.000"}));
    EXPECT_EQ(w->DBGridEh1->FooterValue(QStringLiteral("zsl")).value<Currency>(), C("22"));

    // One cost is queued for two results: LEAF is costed by 手工指定法, and STRIP by 加权平均法 needs no
    // answer. The check that nothing is pending proves that the dialog did open.
    cost("0.12");
    f5(*w);
    EXPECT_EQ(modal.pending(), 0);
    // Three rows: one for the BOX taken out and two of kind 12 for the results, which carry the
    // batch number B2 of their source.
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {number}), 3);
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0 and Zt = 12 and ph = 'B2'", {number}), 2);
    // The chosen lot falls from 5 to 3. Checking by Auto_ID makes sure that B2 was drawn on and
    // not the older row B1.
    EXPECT_EQ(Currency::FromVariant(scalar("select T_SL from StockChange where Auto_ID = :v0", {m_lot2})), C("3"));
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_CB from Stock where P_ID = 'LEAF'")), C("0.12"));
    EXPECT_EQ(count("select count(*) from CfKb where P_ID_1 = 'BOX' and zt = 1"), 2);
    // The staged lines have to go once they are posted, or they would remain under a number the
    // window has already left.
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {number}), 0);
    // afresh: a new number, no source, q 1, no lines
    EXPECT_NE(w->Number(), number);
    EXPECT_EQ(w->NumberLabel->text(), w->Number());
    EXPECT_TRUE(w->AdvEdit1->text().isEmpty());
    EXPECT_TRUE(w->BatchLabel->text().isEmpty());
    EXPECT_EQ(w->AdvEdit2->text(), QStringLiteral("1"));
    EXPECT_EQ(w->LineCount(), 0);

    // The same source again: the recipe's results and factors.
    find(w->AdvEdit1, "amxlzh");
    enter(w->LeadList->Grid->View()); // the first lot, B1 (1 left)
    // No factor is queued for this pick: the saved recipe fills both lines, now at a quantity of
    // 1, so 10 × 1 = 10 and 1 × 1 = 1.
    EXPECT_EQ(lineGoods(*w), (QStringList{"STRIP×10.000=10.000", "LEAF×1.000=1.000"}));
    // unticked, a changed list leaves the recipe as it was
    w->CheckBox2->setChecked(false);
    // Rows count from 0, so 1 is LEAF. The row has to be set here because lineGoods() left the
    // query behind the last line.
    w->DBGridEh1->SetCurrentSourceRow(1);
    boxes.answer(QMessageBox::Yes);
    w->SpeedButton4->click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否要删除该商品信息?"));
    EXPECT_EQ(boxes.shown().last().defaultButton, QMessageBox::No);
    EXPECT_EQ(lineGoods(*w), (QStringList{"STRIP×10.000=10.000"}));
    const QString second = w->Number();
    // With LEAF deleted, no result needs a manual cost, so none is queued for this posting.
    f5(*w);
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {second}), 2);
    // The posted list had one result, but the recipe keeps its 2 rows because the box was unticked
    // before the posting.
    EXPECT_EQ(count("select count(*) from CfKb where P_ID_1 = 'BOX' and zt = 1"), 2);
    // B1 held 1 and gave 1, so nothing is left of it.
    EXPECT_EQ(Currency::FromVariant(scalar("select T_SL from StockChange where Auto_ID = :v0", {m_lot1})), Currency());
}

// Closing without posting takes away the lines staged under the window's number (no later window
// gets that number); the lines of another number stay.
TEST_F(SplitBundleWindow, ClosingTakesAwayTheLinesStagedUnderTheNumber)
{
    exec("insert into T_Table (id, P_ID, sl, dj, U_Name) values ('CF-OTHER', 'STRIP', 1, 0, 'admin')");
    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split" : "bundle");
        std::unique_ptr<TConversionWindow> w;
        if (split)
            w = window<TF_KC_Cf>();
        else
            w = window<TF_KC_Kb>();
        const QString number = w->Number();
        // The factor of 2 is within STRIP's stock in both warehouses, 3 and 4, so the bundle's
        // stock check lets it through whichever one is selected.
        factor("2", split ? QStringLiteral("输入拆分数量") : QStringLiteral("输入捆绑数量"));
        find(w->AdvEdit3, "STRIP");
        ASSERT_EQ(w->LineCount(), 1);
        EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {number}), 1);
        EXPECT_TRUE(w->close());
        // The window object still exists at this point, so it must be close() that removes the
        // lines, not the destructor.
        EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {number}), 0);
    }
    EXPECT_EQ(count("select count(*) from T_Table where id = 'CF-OTHER'"), 1);
}

// The checks while picking and before the posting, each with its message, changing nothing.
TEST_F(SplitBundleWindow, SplitChecks)
{
    auto w = window<TF_KC_Cf>();
    boxes.answer(QMessageBox::Ok);
    f5(*w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择要拆分的药品！"));
    EXPECT_TRUE(w->AdvEdit1->hasFocus());

    // a source without stock
    boxes.answer(QMessageBox::Ok);
    // EMPTY has a Stock row with quantity 0, so the goods are found and then refused for their
    // quantity, not for being unknown.
    find(w->AdvEdit1, "EMPTY");
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("要拆分商品的库存数量为0或小于0，不能拆分！"));
    EXPECT_TRUE(w->LeadGoods().isEmpty());

    // the lot B1 holds 1: a quantity of 2 is refused, though the warehouse holds 6
    find(w->AdvEdit1, "BOX");
    enter(w->LeadList->Grid->View());
    ASSERT_EQ(w->LeadGoods(), QStringLiteral("BOX"));
    boxes.answer(QMessageBox::Ok);
    retype(w->AdvEdit2, QStringLiteral("2"));
    enter(w->AdvEdit2);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("该商品的库存数量为：1，拆分数量大于库存数量不能拆分！"));
    // A refused quantity goes back to 1 and keeps the focus, ready to be typed again.
    EXPECT_EQ(w->AdvEdit2->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->AdvEdit2->hasFocus());

    // a result equal to the source; a factor of 0, then cancelled
    boxes.answer(QMessageBox::Ok);
    find(w->AdvEdit3, "BOX");
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("拆分商品与被拆商品不能相同！"));
    // The refusal appears while the dialog is open, so its answer is queued inside the handler.
    // The dialog stays open after a factor of 0, and Escape is needed to end it; without that the
    // search below would not return.
    modal.on(QStringLiteral("F_cfsl"), [this](QWidget* d) {
        auto* dlg = static_cast<TF_cfsl*>(d);
        EXPECT_EQ(dlg->AdvEdit1->text(), QStringLiteral("0.000"));
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(dlg->AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("拆分系数不能为0！"));
        EXPECT_TRUE(dlg->isVisible());
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    find(w->AdvEdit3, "STRIP");
    EXPECT_EQ(w->LineCount(), 0);
    boxes.answer(QMessageBox::Ok);
    f5(*w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择拆分成的药品！"));
    // The window's focusWidget() is the child that last took the focus within it, and it can be
    // compared even when the window is not the active one.
    EXPECT_EQ(w->focusWidget(), w->AdvEdit3);
    // After all the refusals no row of the two split kinds, 11 and 12, may exist.
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (11, 12)"), 0);

    // Editing a factor with a double click.
    factor("4");
    find(w->AdvEdit3, "STRIP");
    factor("2.5");
    // The grid's signal is emitted directly in place of a mouse double click. The factor goes from
    // 4 to 2.5 on the same line, and no second line is added.
    emit w->DBGridEh1->rowActivated(0);
    EXPECT_EQ(lineGoods(*w), (QStringList{"STRIP×2.500=2.500"}));
}

// Bundling: the factor checked against the component's stock, the shortage list, a cancelled cost
// (nothing posted, nothing said), then the posting whose recipe cannot be saved.
TEST_F(SplitBundleWindow, BundleShortageCancelAndPost)
{
    auto w = window<TF_KC_Kb>();
    const QString number = w->Number();
    find(w->AdvEdit1, "LEAF"); // the product, no stock anywhere
    ASSERT_EQ(w->LeadGoods(), QStringLiteral("LEAF"));
    retype(w->AdvEdit2, QStringLiteral("2"));
    enter(w->AdvEdit2);
    // STRIP holds 3 in the bundle warehouse: a factor of 4 is refused in the dialog
    modal.on(QStringLiteral("F_cfsl"), [this](QWidget* d) {
        auto* dlg = static_cast<TF_cfsl*>(d);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("输入捆绑数量"));
        retype(dlg->AdvEdit1, QStringLiteral("4"));
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(dlg, Qt::Key_F5);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("该商品的库存数量为：3，捆绑系数大于库存数量不能捆绑！"));
        retype(dlg->AdvEdit1, QStringLiteral("2"));
        QTest::keyClick(dlg, Qt::Key_F5);
    });
    w->AdvComboBox2->setCurrentIndex(w->AdvComboBox2->findText(kSplitWindowMain));
    find(w->AdvEdit3, "STRIP");
    EXPECT_EQ(lineGoods(*w), (QStringList{"STRIP×2.000=4.000"}));

    // 4 needed, 3 on hand
    boxes.answer(QMessageBox::Ok);
    // The dialog compared the factor alone, 2 against 3; the posting compares the whole need, 2 ×
    // 2 = 4, and lists STRIP as short.
    f5(*w);
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("下列商品库存数量小于所需数量。\n商品编码：STRIP  库存数量：3  所需数量：4\n"));

    // One bundle needs 2 of the 3 STRIP, so the stock check passes and the posting gets as far as
    // asking for the cost.
    retype(w->AdvEdit2, QStringLiteral("1"));
    enter(w->AdvEdit2);
    modal.on(QStringLiteral("F_Cbj"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    // Remembering how many boxes were shown proves the silence: a cancelled cost must add none.
    // The number also stays, so the next F5 posts under the same one.
    const int shown = boxes.shown().size();
    f5(*w);
    EXPECT_EQ(boxes.shown().size(), shown);
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {number}), 0);
    EXPECT_EQ(w->Number(), number);

    // The recipe cannot be saved: the failure is shown, the posting stands.
    exec("alter table CfKb rename to CfKb_gone");
    cost("6");
    boxes.answer(QMessageBox::Ok);
    f5(*w);
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("保存失败"));
    // One row for the LEAF made and one for the STRIP used. Stock in 总仓 ends at 1 for both: LEAF
    // from nothing to 1, STRIP from 3 − 2.
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {number}), 2);
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_SL from Stock where P_ID = 'LEAF' and W_Name = '总仓'")),
              C("1"));
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_SL from Stock where P_ID = 'STRIP' and W_Name = '总仓'")),
              C("1"));
    EXPECT_EQ(count("select count(*) from CfKb_gone"), 0);
    // The window moves on to a new number even though the recipe failed; keeping the old one would
    // let the same lines be posted twice.
    EXPECT_NE(w->Number(), number);
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {number}), 0);
}

// What each window shows: its groups, captions, notes and hints, the lines' and pick lists'
// columns, the buttons and the recipe box; the factor dialog's captions and note.
TEST_F(SplitBundleWindow, EachWindowShowsItsGroupsCaptionsHintsAndColumns)
{
    // What one kind of window must show. Groups and columns are compared as whole lists, so their
    // order counts; captions and the note need only appear among the window's labels.
    struct Case {
        bool split;
        QStringList groups, captions;
        QString note, recipe;
        QStringList lineColumns, leadColumns, lineListColumns;
    };
    // Batch and expiry columns belong to the list that the consumed goods are picked from: the
    // lead list when splitting, the line list when bundling.
    const Case cases[] = {
        {true,
         {"选择要拆分的药品", "选择拆分成的药品"},
         {"药品编码：", "拆分数量：", "拆分仓库：", "药品名称：", "单位：", "药品规格：", "库存数量：", "销售单价：", "生产厂商：",
          "批号：", "有效期至：", "存放仓库："},
         "拆分数量是要用多少药品来拆分",
         "自动保存拆分关系和拆分系数",
         {"药品编码", "药品名称", "单位", "规格", "生产厂商", "拆分系数", "拆分总数"},
         {"药品编码", "药品名称", "单位", "规格", "生产厂商", "销售价格", "库存数量", "批号", "有效期至"},
         {"药品编码", "药品名称", "单位", "规格", "生产厂商", "销售价格", "库存数量"}},
        {false,
         {"选择捆绑成的药品", "选择要捆绑的药品"},
         {"药品编码：", "捆绑数量：", "存放仓库：", "药品名称：", "单位：", "药品规格：", "库存数量：", "销售单价：", "捆绑仓库："},
         "捆绑数量是打算捆绑成多少个药品",
         "自动保存捆绑关系和捆绑系数",
         {"药品编码", "药品名称", "生产厂商", "单位", "规格", "捆绑系数", "所需数量"},
         {"药品编码", "药品名称", "单位", "规格", "销售价格", "库存数量"},
         {"商品编码", "商品名称", "单位", "规格", "销售价格", "库存数量", "有效期", "批号"}},
    };
    // Reads the headings from the grid's model in its column order.
    const auto titles = [](DataGrid* g) {
        QStringList out;
        for (int c = 0; c < g->Model()->columnCount(); ++c)
            out << g->Model()->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split ? "split" : "bundle");
        std::unique_ptr<TConversionWindow> w;
        if (c.split)
            w = window<TF_KC_Cf>();
        else
            w = window<TF_KC_Kb>();
        EXPECT_EQ((QStringList{w->GroupBox1->title(), w->GroupBox2->title()}), c.groups);
        QStringList labels;
        for (QLabel* l : w->findChildren<QLabel*>())
            labels << l->text();
        for (const QString& caption : c.captions)
            EXPECT_TRUE(labels.contains(caption)) << caption.toStdString();
        EXPECT_TRUE(labels.contains(c.note)) << c.note.toStdString();
        for (QLineEdit* box : {w->AdvEdit1, w->AdvEdit3})
            EXPECT_EQ(box->toolTip(), QStringLiteral("可以输入药品编号、名称、名称简码、条码查询"));
        // This loop variable hides the fixture's find() until the loop ends.
        for (QToolButton* find : {w->SpeedButton1, w->SpeedButton2})
            EXPECT_EQ(find->toolTip(), QStringLiteral("查找商品"));
        EXPECT_EQ(w->SpeedButton3->text(), QStringLiteral("修改药品"));
        EXPECT_EQ(w->SpeedButton4->text(), QStringLiteral("删除药品"));
        EXPECT_EQ(w->Button2->text(), QStringLiteral("退出(Esc)"));
        EXPECT_EQ(w->CheckBox2->text(), c.recipe);
        EXPECT_EQ(titles(w->DBGridEh1), c.lineColumns);
        EXPECT_EQ(titles(w->LeadList->Grid), c.leadColumns);
        EXPECT_EQ(titles(w->LineList->Grid), c.lineListColumns);
        EXPECT_EQ(w->LeadList->ChooseButton->text(), QStringLiteral("选中"));
        EXPECT_EQ(w->LeadList->CancelButton->text(), QStringLiteral("取消"));
    }
    // The factor dialog of each kind.
    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split factor" : "bundle factor");
        std::unique_ptr<TConversionWindow> w;
        if (split)
            w = window<TF_KC_Cf>();
        else
            w = window<TF_KC_Kb>();
        // The checks sit in the handler and would be skipped unnoticed if the dialog never opened;
        // the pending() check at the end guards against that.
        modal.on(QStringLiteral("F_cfsl"), [split](QWidget* d) {
            auto* dlg = static_cast<TF_cfsl*>(d);
            EXPECT_EQ(dlg->GroupBox1->title(), QStringLiteral("药品信息"));
            EXPECT_EQ(yytest::child<QLabel>(d, "Label9")->text(),
                      split ? QStringLiteral("一个被拆药品可以拆成多少个该药品") : QStringLiteral("多少个该商品捆绑成一个被捆商品"));
            EXPECT_EQ(yytest::child<QLabel>(d, "Label10")->text(), split ? QStringLiteral("拆分系数：") : QStringLiteral("捆绑系数："));
            EXPECT_EQ(dlg->Label5->text(), QStringLiteral("STRIP"));
            EXPECT_EQ(dlg->Label7->text(), QStringLiteral("10粒"));
            EXPECT_EQ(dlg->Label8->text(), QStringLiteral("某厂"));
            EXPECT_EQ(dlg->Button1->text(), QStringLiteral("保存(F5)"));
            EXPECT_EQ(dlg->Button2->text(), QStringLiteral("退出(Esc)"));
            QTest::mouseClick(dlg->Button2, Qt::LeftButton); // cancels
        });
        find(w->AdvEdit3, "STRIP");
        EXPECT_EQ(w->LineCount(), 0);
    }
    EXPECT_EQ(modal.pending(), 0);
}

// The find buttons, the pick list's 取消, a text typed while it is shown refilling it, a double
// click picking; the bundle's refusals in order; 修改药品 and 删除药品 (No keeps the line); the
// product's 药品规格 is its brand and type; Esc closes the window.
TEST_F(SplitBundleWindow, FindButtonsPickListsBundleRefusalsAndEsc)
{
    {
        auto w = window<TF_KC_Cf>();
        retype(w->AdvEdit1, QStringLiteral("a"));
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        ASSERT_TRUE(w->LeadList->isVisible());
        const int all = w->LeadList->Data.RecordCount();
        EXPECT_GE(all, 2);
        QTest::mouseClick(w->LeadList->CancelButton, Qt::LeftButton);
        EXPECT_FALSE(w->LeadList->isVisible());
        EXPECT_TRUE(w->LeadGoods().isEmpty());
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        ASSERT_TRUE(w->LeadList->isVisible());
        // The first a is still in the box, so typing the rest completes amxlzh without a press of
        // Enter or the find button.
        w->AdvEdit1->setFocus();
        yytest::typeText(w->AdvEdit1, QStringLiteral("mxlzh")); // "amxlzh": the boxes' two lots
        EXPECT_EQ(w->LeadList->Data.RecordCount(), 2) << "the text typed refills the shown list";
        QTableView* list = w->LeadList->Grid->View();
        // visualRect() is in viewport coordinates, so the mouse events below go to the viewport.
        // Row 1 is the second lot, B2.
        const QPoint second = list->visualRect(list->model()->index(1, 1)).center();
        // The single click comes first because an item view takes a double click on a cell that
        // was not pressed before as a mere press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        EXPECT_FALSE(w->LeadList->isVisible());
        EXPECT_EQ(w->LeadGoods(), QStringLiteral("BOX"));
        EXPECT_EQ(w->BatchLabel->text(), QStringLiteral("B2"));
        // The lines' find button: one hit goes straight to the factor.
        retype(w->AdvEdit3, QStringLiteral("6902"));
        factor("3");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(lineGoods(*w), QStringList{QStringLiteral("STRIP×3.000=3.000")});
        // 修改药品: the factor again.
        factor("4");
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(lineGoods(*w), QStringList{QStringLiteral("STRIP×4.000=4.000")});
        yytest::keyToFocus(Qt::Key_Escape, w.get());
        EXPECT_FALSE(w->isVisible());
    }

    auto w = window<TF_KC_Kb>();
    // Presses F5 and expects one refusal with this text; a null focus leaves the focus unchecked.
    const auto refused = [&](const QString& text, QWidget* focus) {
        boxes.answer(QMessageBox::Ok);
        f5(*w);
        EXPECT_EQ(boxes.texts().last(), text);
        EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统信息"));
        if (focus) {
            EXPECT_EQ(w->focusWidget(), focus) << text.toStdString();
        }
    };
    // Each refusal is followed by a step that satisfies it, so the next F5 gets one check further.
    refused(QStringLiteral("请选择捆绑成的药品！"), w->AdvEdit1);
    find(w->AdvEdit1, "STRIP");
    ASSERT_EQ(w->LeadGoods(), QStringLiteral("STRIP"));
    EXPECT_EQ(w->TypeLabel->text(), QStringLiteral("阿莫 10粒")) << "brand and type";
    refused(QStringLiteral("请选择要捆绑的药品！"), w->AdvEdit3);
    boxes.answer(QMessageBox::Ok);
    find(w->AdvEdit3, "STRIP");
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("要捆绑的商品与捆绑成的商品不能相同！"));
    modal.on(QStringLiteral("F_cfsl"), [this](QWidget* d) {
        auto* dlg = static_cast<TF_cfsl*>(d);
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(dlg->AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("捆绑系数不能为0！"));
        retype(dlg->AdvEdit1, QStringLiteral("2"));
        QTest::keyClick(dlg->AdvEdit1, Qt::Key_Return); // Enter in the box saves
    });
    // BOX is stocked in 总仓 alone, so the bundle warehouse has to be set before its lots can be
    // found.
    w->AdvComboBox2->setCurrentIndex(w->AdvComboBox2->findText(kSplitWindowMain));
    find(w->AdvEdit3, "BOX"); // two lots: the list; the second (B2, 5 left) taken with Enter
    ASSERT_TRUE(w->LineList->isVisible());
    QTest::keyClick(w->LineList->Grid->View(), Qt::Key_Down);
    enter(w->LineList->Grid->View());
    EXPECT_EQ(lineGoods(*w), QStringList{QStringLiteral("BOX×2.000=2.000")});
    factor("1", QStringLiteral("输入捆绑数量"));
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(lineGoods(*w), QStringList{QStringLiteral("BOX×1.000=1.000")});
    boxes.answer(QMessageBox::No);
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(w->LineCount(), 1);

    // No warehouses to choose: each refused with the focus on its box.
    w->AdvComboBox2->setCurrentIndex(-1);
    refused(QStringLiteral("请选择捆绑仓库！"), w->AdvComboBox2);
    // Both warehouses are now empty and the message names 存放仓库, so that box is checked before the
    // bundle warehouse.
    w->AdvComboBox1->setCurrentIndex(-1);
    refused(QStringLiteral("请选择存放仓库！"), w->AdvComboBox1);
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (13, 14)"), 0);
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
