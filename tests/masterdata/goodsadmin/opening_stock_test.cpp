// Opening stock: the rows an entry writes, its refusals, the entry dialog's arithmetic and the window.

#include "appkit/dialogs/LotDialogs.h"
#include "masterdata/goodsadmin/OpeningStock.h"
#include "masterdata/goodsadmin/TF_PartBegin.h"
#include "masterdata/goodsadmin/TF_Sptj.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/GoodsFixture.h"
#include "tests/harness/Money.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using yytest::C;

// Each test of this fixture starts with two warehouses and the goods G1, enters opening stock
// through OpeningStock::Save or the TF_PartBegin window, and reads the outcome back from the
// tables. stock() gives the one Stock row as text and lots() the StockChange rows with Zt=1, so
// both the figures and their decimals are compared. Window tests fill UserWareList before they
// construct the window, and register their dialog handlers before the key or click that opens the
// dialog, because that call returns only once the dialogs are closed.
class OpeningStockTest : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓'),('2','门店')"));
        addGoods(QStringLiteral("G1"), QStringLiteral("甲"));
        // Without a where clause this reaches just the goods present now, that is G1. Its flags
        // decide the second dialog in the window: with PH_YN=1 the batch dialog Fph follows, with
        // PH_YN=0 and a shelf life F_Yxq, with PH_YN=0 and shelf life 0 none. Tests change these
        // two columns to choose the path.
        exec(QStringLiteral("update PartBasic set P_Unit='盒', PH_YN=1, P_Useful_Life=730"));
    }
    // The window shown on the first warehouse with the one goods of the fixture current.
    static void showOnTheOneGoods(TF_PartBegin& w)
    {
        w.show();
        // A failed ASSERT only leaves this helper, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        ASSERT_EQ(w.Grid->RowCount(), 1);
        // F2 enters stock for the current row, so a row has to be current before the key is sent.
        w.Grid->SetCurrentSourceRow(0);
    }
    // Batch and dates stay unset here; a test that cares about them fills them in afterwards.
    OpeningStock::Entry entry(const char* quantity, const char* cost, const QString& warehouse = QStringLiteral("总仓"))
    {
        OpeningStock::Entry e;
        e.code = QStringLiteral("G1");
        e.warehouse = warehouse;
        e.quantity = C(quantity);
        e.cost = C(cost);
        return e;
    }
    QString stock(const QString& warehouse = QStringLiteral("总仓"))
    {
        // The cast to text keeps the column's four decimals, so a quantity of 10 reads back as
        // 10.0000.
        return scalar(QStringLiteral("select Part_SL::text||'/'||Part_CB::text||'/'||Begin_SL::text from Stock "
                                     "where P_ID='G1' and W_Name=:v0"),
                      {warehouse})
            .toString();
    }
    // The opening lots: "sl/kc_sl/t_sl/unit_sl/dj/cb/ph/SC_Date/Useful_Life" each.
    QStringList lots(const QString& warehouse = QStringLiteral("总仓"))
    {
        // In SQL a null joined with || makes the whole string null, hence the coalesce around the
        // batch and the dates. A lot without a batch then shows two slashes in a row, which the
        // shelf-life test relies on. Auto_ID gives several lots a fixed order.
        auto q = open(QStringLiteral("select Sl::text||'/'||KC_sl::text||'/'||T_SL::text||'/'||Unit_SL::text||'/'||"
                                     "Dj::text||'/'||Cb::text||'/'||coalesce(ph,'')||'/'||coalesce(SC_Date,'')||'/'||"
                                     "coalesce(Useful_Life,'') from StockChange where P_ID='G1' and W_Name=:v0 and "
                                     "Zt=1 order by Auto_ID"),
                      {warehouse});
        QStringList list;
        for (q->First(); !q->Eof(); q->Next())
            list << q->Fields(0).AsString();
        return list;
    }
};

// The entry dialog: a quantity and a unit cost typed as the operator does, each ended with Enter.
void typeQuantityAndCost(QWidget* d, const QString& quantityText, const QString& costText)
{
    auto* quantity = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
    quantity->setFocus();
    // Selecting first makes the typed text replace the figure already in the box instead of being
    // mixed into it.
    quantity->selectAll();
    yytest::typeText(quantity, quantityText);
    QTest::keyClick(quantity, Qt::Key_Return);
    auto* cost = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"));
    cost->selectAll();
    yytest::typeText(cost, costText);
    QTest::keyClick(cost, Qt::Key_Return);
}

// Saving the same goods and warehouse again replaces the opening figures rather than adding to
// them: 10 and then 12 leaves 12, not 22, in one lot.
TEST_F(OpeningStockTest, AnEntryAndItsCorrection)
{
    OpeningStock::Entry first = entry("10", "3");
    first.batch = QStringLiteral("202401");
    first.productionDate = QStringLiteral("2024-01-05");
    // The date fits the fixture's shelf life of 730 days: 2024 is a leap year, so 2024-01-05 plus
    // 730 days is 2026-01-04, one day short of two calendar years.
    first.expiry = QStringLiteral("2026-01-04");
    OpeningStock::Save(first);
    EXPECT_EQ(stock(), QStringLiteral("10.0000/3.0000/10.0000"));
    EXPECT_EQ(lots(), QStringList{QStringLiteral(
                          "10.0000/10.0000/10.0000/10.0000/3.0000/3.0000/202401/2024-01-05/2026-01-04")});

    OpeningStock::Entry second = entry("12", "2.8");
    // The correction carries another batch and other dates on purpose, to show below that they do
    // not replace those of the lot.
    second.batch = QStringLiteral("202402");
    second.productionDate = QStringLiteral("2024-02-01");
    second.expiry = QStringLiteral("2026-01-31");
    OpeningStock::Save(second);
    EXPECT_EQ(stock(), QStringLiteral("12.0000/2.8000/12.0000"));
    // Quantities and prices are the new ones, while batch 202401 and its two dates are still those
    // of the first entry.
    EXPECT_EQ(lots(), QStringList{QStringLiteral(
                          "12.0000/12.0000/12.0000/12.0000/2.8000/2.8000/202401/2024-01-05/2026-01-04")});

    // Quantity 0 is not refused.
    OpeningStock::Save(entry("0", "2.8"));
    // A zero entry keeps the Stock row and its cost, and the lot stays as well instead of being
    // deleted.
    EXPECT_EQ(stock(), QStringLiteral("0.0000/2.8000/0.0000"));
    EXPECT_EQ(lots().size(), 1);
}

TEST_F(OpeningStockTest, AfterEverySaveExactlyOneOpeningLotHoldsTheQuantity)
{
    // A stock row without any opening lot, and a warehouse with two of them.
    exec(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总仓','G1',4,1,4)"));
    // The two warehouses start from different irregular states. 总仓 has a stock row and no lot, so
    // Save has to create one; 门店 gets two lots of 2 below, so Save has to bring them down to a
    // single lot that holds everything.
    exec(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('门店','G1',4,1,4)"));
    exec(QStringLiteral("insert into StockChange(id,Zt,P_ID,W_Name,Sl,KC_sl,T_SL,Unit_SL,Dj,Cb) values"
                        "('a',1,'G1','门店',2,2,2,2,1,1),('b',1,'G1','门店',2,2,2,2,1,1)"));
    OpeningStock::Save(entry("6", "1.5"));
    OpeningStock::Save(entry("6", "1.5", QStringLiteral("门店")));
    for (const QString& w : {QStringLiteral("总仓"), QStringLiteral("门店")}) {
        EXPECT_EQ(stock(w), QStringLiteral("6.0000/1.5000/6.0000")) << w.toStdString();
        // The sum alone would also accept two lots of 3, and the count below alone would accept
        // one lot with a wrong quantity. Together they allow just one lot of 6.
        EXPECT_EQ(scalar(QStringLiteral("select sum(T_SL)::text from StockChange where P_ID='G1' and Zt=1 and "
                                        "W_Name=:v0"),
                         {w})
                      .toString(),
                  QStringLiteral("6.0000"))
            << w.toStdString();
        // Lots with T_SL 0 are left out of the count, so a surplus lot may remain as long as it is
        // emptied.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange where P_ID='G1' and Zt=1 and T_SL<>0 and "
                                        "W_Name=:v0"),
                         {w})
                      .toInt(),
                  1)
            << w.toStdString();
    }
}

TEST_F(OpeningStockTest, Refusals)
{
    // This entry gives 门店 an opening lot of its own, which must not count as business when the
    // same warehouse is asked about below.
    OpeningStock::Save(entry("5", "2", QStringLiteral("门店")));
    addMovement(QStringLiteral("G1"), 2); // a purchase in 总仓
    // Refusal answers for one goods in one warehouse: the purchase blocks 总仓, while 门店 returns an
    // empty string, which means that an entry is allowed.
    EXPECT_EQ(OpeningStock::Refusal(QStringLiteral("G1"), QStringLiteral("总仓")),
              QStringLiteral("该商品已经发生过业务，不能期初建账！"));
    EXPECT_EQ(OpeningStock::Refusal(QStringLiteral("G1"), QStringLiteral("门店")), QString());

    struct Case {
        const char* what;
        OpeningStock::Entry e;
        QString message;
    };
    // Save makes the checks itself, so a caller that never asked Refusal is stopped too. The
    // negative case uses 门店, where no business stands in the way and the quantity is the sole
    // reason.
    const Case cases[] = {
        {"business in the warehouse", entry("1", "1"), QStringLiteral("该商品已经发生过业务，不能期初建账！")},
        {"negative quantity", entry("-1", "1", QStringLiteral("门店")), QStringLiteral("期初数量不能为负数！")},
    };
    for (const Case& c : cases) {
        try {
            OpeningStock::Save(c.e);
            // Reached only if Save did not throw. An exception of another type passes the catch
            // and fails the test as well.
            ADD_FAILURE() << c.what;
        } catch (const EDatabaseError& err) {
            EXPECT_EQ(err.Message(), c.message) << c.what;
        }
    }
    // The entry of 5 at 2 made at the start is unchanged by the refused -1.
    EXPECT_EQ(stock(QStringLiteral("门店")), QStringLiteral("5.0000/2.0000/5.0000"));
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("W_Name='总仓'")), 0);
}

// A plain TEST without the fixture, since the two functions work on their arguments and need no
// goods or tables.
TEST(OpeningStockArithmetic, TotalAndCost)
{
    struct Case {
        const char *quantity, *cost, *total;
    };
    // 3 x 0.3333 stays 0.9999: the total is not rounded to the two decimals shown in the dialog.
    const Case totals[] = {{"2.5", "4", "10"}, {"0", "3", "0"}, {"3", "0.3333", "0.9999"}};
    for (const Case& c : totals)
        EXPECT_EQ(OpeningStock::TotalOf(C(c.quantity), C(c.cost)), C(c.total)) << c.quantity << " x " << c.cost;
    // The same struct read the other way: total and quantity go in and the cost is expected. A
    // quantity of 0 gives cost 0 instead of a division by zero, and 10 / 3 is cut to 3.3333, so
    // multiplying back gives 9.9999 and not 10.
    const Case costs[] = {{"2.5", "4", "10"}, {"0", "0", "10"}, {"3", "3.3333", "10"}};
    for (const Case& c : costs)
        EXPECT_EQ(OpeningStock::CostOf(C(c.total), C(c.quantity)), C(c.cost)) << c.total << " / " << c.quantity;
}

// G1 takes the path through the entry dialog and the batch dialog; G2 has neither batches nor
// shelf life, so its entry ends with the first dialog. The second half switches warehouse to show
// that a refusal depends on the warehouse chosen.
TEST_F(OpeningStockTest, TheWindowEntersWithTheBatchDialog)
{
    addGoods(QStringLiteral("G2"), QStringLiteral("乙"));
    addGoods(QStringLiteral("G9"), QStringLiteral("禁用"));
    exec(QStringLiteral("update PartBasic set P_StopUse=1 where P_ID='G9'"));
    exec(QStringLiteral("update PartBasic set PH_YN=0, P_Useful_Life=0 where P_ID='G2'"));
    UserWareList = {QStringLiteral("总仓"), QStringLiteral("门店")};
    TF_PartBegin w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    // The window starts on the first warehouse of UserWareList, and index 1 used further down is
    // the second one, 门店.
    ASSERT_EQ(w.ComboBox1->currentText(), QStringLiteral("总仓"));
    ASSERT_EQ(w.Grid->RowCount(), 2); // the disabled goods is not listed
    w.Grid->SetCurrentSourceRow(0);

    yytest::ModalScript modals;
    modals.on(QStringLiteral("F_PartBeginAdd"), [](QWidget* d) {
        typeQuantityAndCost(d, QStringLiteral("2.5"), QStringLiteral("4"));
        // Each box left shows its figure as the dialog shows it when it opens.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text(), QStringLiteral("2.500"));
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))->text(), QStringLiteral("4.00"));
        // Nothing is typed into AdvEdit3; the dialog works it out from the other two, 2.5 x 4 =
        // 10.00.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit3"))->text(), QStringLiteral("10.00"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    modals.on(QStringLiteral("Fph"), [](QWidget* d) {
        auto* batch = d->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        // The dialog opens with a proposed batch number, so it is selected to be overwritten.
        batch->selectAll();
        yytest::typeText(batch, QStringLiteral("B77"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(&w, Qt::Key_F2);
    // Zero pending means that both handlers ran, so the entry dialog was followed by the batch
    // dialog.
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(stock(), QStringLiteral("2.5000/4.0000/2.5000"));
    ASSERT_EQ(lots().size(), 1);
    EXPECT_TRUE(lots()[0].contains(QStringLiteral("/B77/"))) << lots()[0].toStdString();
    // The entry leaves the same goods current, so the operator can go on from where he was.
    EXPECT_EQ(w.Grid->CurrentSourceRow(), 0);
    // G1 is the only goods with stock at this point, so the footer is its 2.5 x 4 = 10.
    EXPECT_EQ(w.Grid->FooterValue(QStringLiteral("Part_ZJE")).value<Currency>(), Currency::FromInt(10));

    // A goods with business in the chosen warehouse is refused there, not in the other one.
    addMovement(QStringLiteral("G2"), 4);
    w.Grid->SetCurrentSourceRow(1);
    auto* entryButton = w.findChild<QAbstractButton*>(QStringLiteral("ToolButton1"));
    {
        // The script lives in its own block, so it is gone before the dialog handler below sets up
        // another one.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(entryButton, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该商品已经发生过业务，不能期初建账！")});
    }
    w.ComboBox1->setCurrentIndex(1);
    // The row is chosen again so that the test does not depend on whether the list keeps its
    // current row when the warehouse changes.
    w.Grid->SetCurrentSourceRow(1);
    modals.on(QStringLiteral("F_PartBeginAdd"), [](QWidget* d) {
        auto* quantity = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
        quantity->setFocus();
        quantity->selectAll();
        yytest::typeText(quantity, QStringLiteral("-3"));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
            // The refusal leaves the dialog open, so the same boxes then take 7 and the second
            // click stores it.
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("期初数量不能为负数！")});
        }
        quantity->selectAll();
        yytest::typeText(quantity, QStringLiteral("7"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    QTest::mouseClick(entryButton, Qt::LeftButton);
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL::text from Stock where P_ID='G2' and W_Name='门店'")).toString(),
              QStringLiteral("7.0000"));
}

// The operator types over the figures shown, box after box with Enter, as the dialog opens; a figure
// with more decimals than its box shows is refused and nothing is stored (12.0001 at 2.803 was stored,
// and the list then showed 12 × 2.80 = 33.64).
TEST_F(OpeningStockTest, TheEntryDialogTypesOverItsFiguresAndRefusesMoreDecimalsThanItShows)
{
    // With both flags off the entry dialog is the only one to come up, and no batch or shelf-life
    // handler is needed.
    exec(QStringLiteral("update PartBasic set PH_YN=0, P_Useful_Life=0 where P_ID='G1'"));
    UserWareList = {QStringLiteral("总仓")};
    TF_PartBegin w;
    ASSERT_NO_FATAL_FAILURE(showOnTheOneGoods(w));
    yytest::ModalScript modals;
    modals.on(QStringLiteral("F_PartBeginAdd"), [](QWidget* d) {
        auto* quantity = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
        auto* cost = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"));
        auto* save = d->findChild<QPushButton*>(QStringLiteral("Button1"));
        quantity->setFocus();
        // No selectAll here, unlike in typeQuantityAndCost: the box has to select its figure by
        // itself when it gets the focus. Otherwise the digits would mix with the figure shown and
        // the 10.000 expected below would not come out.
        QTest::keyClicks(quantity, QStringLiteral("10"));
        QTest::keyClick(quantity, Qt::Key_Return);
        QTest::keyClicks(cost, QStringLiteral("3"));
        QTest::keyClick(cost, Qt::Key_Return);
        EXPECT_EQ(quantity->text(), QStringLiteral("10.000"));
        EXPECT_EQ(cost->text(), QStringLiteral("3.00"));
        // Each figure has one decimal more than its box shows: 12.0001 against three decimals in
        // the quantity box, 2.803 against two in the cost box. The messages differ, so the test
        // also sees which box was refused.
        const struct {
            QLineEdit* box;
            const char* typed;
            const char* refusal;
        } cases[] = {{quantity, "12.0001", "请输入正确的期初数量！"}, {cost, "2.803", "请输入有效的数值！"}};
        for (const auto& c : cases) {
            c.box->setFocus();
            c.box->selectAll();
            yytest::typeText(c.box, QString::fromUtf8(c.typed));
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.typed;
            EXPECT_TRUE(d->isVisible());
            c.box->selectAll();
            // The box gets its valid figure back, so the next case is refused for its own box and
            // not for this one.
            yytest::typeText(c.box, c.box == quantity ? QStringLiteral("10") : QStringLiteral("3"));
        }
        // Esc leaves without saving, so the empty Stock table checked at the end covers both
        // refused clicks.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Stock where P_ID='G1'")).toInt(), 0) << "nothing stored";
}

// Correcting a goods' quantity in the window keeps its lot's batch and dates: the batch dialog proposes
// today, and accepting it reset the lot's production date to today.
TEST_F(OpeningStockTest, ACorrectionInTheWindowKeepsTheLotsBatchAndDates)
{
    // The lot is stored directly with dates that differ from what the batch dialog proposes, so
    // any overwriting shows.
    OpeningStock::Entry first = entry("10", "3");
    first.batch = QStringLiteral("202606");
    first.productionDate = QStringLiteral("2026-06-01");
    first.expiry = QStringLiteral("2028-05-31");
    OpeningStock::Save(first);
    UserWareList = {QStringLiteral("总仓")};
    TF_PartBegin w;
    ASSERT_NO_FATAL_FAILURE(showOnTheOneGoods(w));
    yytest::ModalScript modals;
    modals.on(QStringLiteral("F_PartBeginAdd"), [](QWidget* d) {
        typeQuantityAndCost(d, QStringLiteral("12"), QStringLiteral("2.8"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    // F5 accepts the batch dialog as it stands, with nothing typed, just as an operator does who
    // only wants to change the quantity.
    modals.on(QStringLiteral("Fph"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(stock(), QStringLiteral("12.0000/2.8000/12.0000"));
    // Quantity and cost are corrected while 202606 and both dates survive, although the dialog was
    // accepted with other values.
    EXPECT_EQ(lots(), QStringList{QStringLiteral(
                          "12.0000/12.0000/12.0000/12.0000/2.8000/2.8000/202606/2026-06-01/2028-05-31")});
}

// Goods with a shelf life and no batches: the production date typed in the shelf-life dialog is
// the lot's, and the expiry the dialog shows from it.
TEST_F(OpeningStockTest, TheShelfLifeDialogsProductionDateIsTheLots)
{
    exec(QStringLiteral("update PartBasic set PH_YN=0, P_Useful_Life=365 where P_ID='G1'"));
    UserWareList = {QStringLiteral("总仓")};
    TF_PartBegin w;
    ASSERT_NO_FATAL_FAILURE(showOnTheOneGoods(w));
    yytest::ModalScript modals;
    modals.on(QStringLiteral("F_PartBeginAdd"), [](QWidget* d) {
        typeQuantityAndCost(d, QStringLiteral("4"), QStringLiteral("2"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    modals.on(QStringLiteral("F_Yxq"), [](QWidget* d) {
        // The cast is unchecked and rests on the name F_Yxq belonging to a TF_Yxq dialog.
        auto* yxq = static_cast<TF_Yxq*>(d);
        yxq->DateTimePicker1->setFocus();
        yxq->DateTimePicker1->setDate(QDate(2026, 5, 1));
        // 365 days after 2026-05-01 is 2027-05-01, as no 29 February lies between. Setting the
        // date is enough to refresh the label, before the dialog is accepted.
        EXPECT_EQ(yxq->Label10->text(), QStringLiteral("2027-05-01"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(modals.pending(), 0);
    ASSERT_EQ(lots().size(), 1);
    // The two slashes are the empty batch; production date and expiry follow as the dialog showed
    // them.
    EXPECT_TRUE(lots()[0].endsWith(QStringLiteral("//2026-05-01/2027-05-01"))) << lots()[0].toStdString();
}

// The opening-stock and price-table lists without rows: export does nothing, print previews the
// empty grid under the window's heading.
TEST_F(OpeningStockTest, AnEmptyListPrintsAnEmptyGridAndExportsNothing)
{
    UserWareList = {QStringLiteral("总仓")};
    // Each case makes its own window, empty in its own way: the goods list is searched for a text
    // that matches nothing, as G1 would otherwise be listed, and the price table has no rows to
    // begin with.
    const struct {
        std::function<ListWindow*()> make;
        const char* heading;
    } cases[] = {
        {[] {
             auto* w = new TF_PartBegin;
             auto* search = w->findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
             search->setText(QStringLiteral("无此药"));
             QTest::keyClick(search, Qt::Key_Return);
             return w;
         },
         "药品期初建账"},
        {[] { return new TF_Sptj; }, "商品调价表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        // The factory returns a plain pointer that is owned from here on, so the window is deleted
        // at the end of each round.
        std::unique_ptr<ListWindow> w(c.make());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_EQ(w->Grid->RowCount(), 0);
        yytest::ModalScript modals; // a save dialog coming up would fail the script
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("ToolButton2")), Qt::LeftButton); // 导出
        // The preview handler is registered only after the export click, so during the export no
        // dialog at all is expected. It runs inside the print click below, while the captured case
        // is still alive.
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.heading));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("ToolButton3")), Qt::LeftButton); // 打印
        EXPECT_EQ(modals.pending(), 0);
    }
}

// The goods search of the opening stock ignores case, and a typed % or _ matches itself only: "%" or
// "G_" listed every goods.
TEST_F(OpeningStockTest, TheGoodsSearchIgnoresCaseAndMatchesWildcardsAsTyped)
{
    // The code has mixed case and a real underscore, so it can show both case-blind matching and
    // the underscore taken literally.
    addGoods(QStringLiteral("Ab_1"), QStringLiteral("乙"));
    // "G_" would find G1 if the underscore were a wildcard; taken literally it finds nothing,
    // while "ab_" finds Ab_1. A single quote must neither break the statement nor match, and an
    // empty text lists all goods.
    const struct {
        const char* text;
        QStringList codes;
    } cases[] = {
        {"g1", {QStringLiteral("G1")}}, {"ab_", {QStringLiteral("Ab_1")}}, {"%", {}}, {"G_", {}}, {"'", {}},
        {"", {QStringLiteral("Ab_1"), QStringLiteral("G1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TMyADOQuery q;
        OpeningStock::PrepareGoods(q, QStringLiteral("总仓"), QString::fromLatin1(c.text));
        q.Open();
        QStringList codes;
        for (q.First(); !q.Eof(); q.Next())
            codes << q.FieldByName("P_ID").AsString();
        // Sorted so that the comparison does not depend on the order of the query.
        codes.sort();
        EXPECT_EQ(codes, c.codes);
    }
}

} // namespace
