// The bulk price adjustment: the arithmetic, the log, the rollback and the dialog.

#include "appkit/ListWindow.h"
#include "masterdata/goodsadmin/PriceAdjust.h"
#include "masterdata/MasterdataWindows.h"
#include "appkit/WindowRegistry.h"
#include "appkit/GridFilterRow.h"
#include "masterdata/goods/TF_Part.h"
#include "masterdata/goodsadmin/TF_SetPrice.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using PriceAdjust::Rule;

// Positions in the list of nine prices, counted from 0, used both as target and as source of a
// Rule; -1 stands for no source. The dialog's source lists begin with an empty entry, so there
// price n is entry n + 1.
constexpr int kPurchase1 = 0, kRetail = 6, kMinimum = 7, kMember = 8;

// Fixture for the bulk adjustment: two goods with purchase price 1 of 10, retail price 100 and an
// empty minimum price. A Rule is target, source and percent, so {kRetail, kPurchase1, 120} sets
// the retail price to 10 x 120% = 12. Tests call PriceAdjust::Apply directly or go through
// TF_SetPrice, then check the prices as text and the rows in UseLog.
class PriceAdjustCases : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        addGoods(QStringLiteral("G1"));
        addGoods(QStringLiteral("G2"));
        exec(QStringLiteral("update PartBasic set P_PurchasePrice1=10, P_RetailPrice=100, P_MinimumPrice=null"));
    }
    QString price(const QString& code, const QString& column)
    {
        // A column name cannot be a bound parameter, so it is joined into the statement; the goods
        // code is bound.
        const QVariant v = scalar(QStringLiteral("select ") + column + QStringLiteral("::text from PartBasic where P_ID=:v0"),
                                  {code});
        // An empty price is told apart from a price of 0, which would read 0.0000.
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
};

TEST_F(PriceAdjustCases, Arithmetic)
{
    struct Case {
        const char* what;
        QList<Rule> rules;
        // How often the same rules are applied. The self-source case needs two runs: 100 x 90% =
        // 90, then 90 x 90% = 81.
        int runs;
        QString column;
        QString expected;
        const char* minimum = nullptr; // G1's minimum price (none: empty)
    };
    // Rules of one call work in order on the current prices. In the case with two rules retail
    // becomes 10 x 200% = 20 and the member price 20 x 50% = 10; reading the old retail price of
    // 100 would give 50.
    const Case cases[] = {
        {"retail = purchase 1 x 120", {{kRetail, kPurchase1, 120}}, 1, "P_RetailPrice", "12.0000"},
        {"a self-source compounds", {{kRetail, kRetail, 90}}, 2, "P_RetailPrice", "81.0000"},
        {"an empty source stays empty", {{kMember, kMinimum, 150}}, 1, "P_Member_Price", "NULL"},
        {"rows read what earlier rows wrote", {{kRetail, kPurchase1, 200}, {kMember, kRetail, 50}}, 1,
         "P_Member_Price", "10.0000"},
        {"a rule without source changes nothing", {{kRetail, -1, 50}}, 1, "P_RetailPrice", "100.0000"},
        {"a product within the column's decimals", {{kRetail, kPurchase1, 33}}, 1, "P_RetailPrice", "3.3000"},
        // 10.0122 x 33% = 3.304026 and 10.0125 x 55% = 5.506875: the column keeps four decimals.
        {"rounded down to the column's decimals", {{kMember, kMinimum, 33}}, 1, "P_Member_Price", "3.3040", "10.0122"},
        {"rounded up to the column's decimals", {{kMember, kMinimum, 55}}, 1, "P_Member_Price", "5.5069", "10.0125"},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so each case puts the prices back itself; otherwise
        // it would start from the result of the one before.
        exec(QStringLiteral("update PartBasic set P_PurchasePrice1=10, P_RetailPrice=100, P_MinimumPrice=null, "
                            "P_Member_Price=null"));
        // The minimum price is passed as text and cast in the database, so 10.0125 arrives exactly
        // and the rounding tested is that of the product alone.
        if (c.minimum)
            exec(QStringLiteral("update PartBasic set P_MinimumPrice=cast(:v0 as numeric) where P_ID='G1'"),
                 {QString::fromLatin1(c.minimum)});
        for (int i = 0; i < c.runs; ++i)
            PriceAdjust::Apply({QStringLiteral("G1")}, c.rules);
        EXPECT_EQ(price(QStringLiteral("G1"), c.column), c.expected) << c.what;
        // G2 is not in the list given to Apply and must keep its price whatever the rule does.
        EXPECT_EQ(price(QStringLiteral("G2"), QStringLiteral("P_RetailPrice")), QStringLiteral("100.0000")) << c.what;
    }
}

TEST_F(PriceAdjustCases, OneLogRowPerGoodsAndRule)
{
    PriceAdjust::Apply({QStringLiteral("G1"), QStringLiteral("G2")},
                       {{kRetail, kPurchase1, 120}, {kMinimum, -1, 100}, {kMember, kRetail, 90}});
    const auto log = open(QStringLiteral("select Content from UseLog order by Content"));
    // Two goods and three rules would make six rows, but the rule without a source writes none,
    // which leaves 2 x 2 = 4.
    ASSERT_EQ(log->RecordCount(), 4);
    log->First();
    EXPECT_EQ(log->Fields(0).AsString(), QStringLiteral("批量调价：商品编码：[G1]会员售价=零售价格X90%"));
    log->Next();
    EXPECT_EQ(log->Fields(0).AsString(), QStringLiteral("批量调价：商品编码：[G1]零售价格=计划进价1X120%"));
    // Written goods by goods, each goods' rules in the table's order.
    const auto written = open(QStringLiteral("select string_agg(Content, '|' order by ctid) from UseLog"));
    // ctid is the physical place of a row in PostgreSQL. It stands for the order of writing as
    // long as rows are only added to the table, as here.
    EXPECT_EQ(written->Fields(0).AsString(),
              QStringLiteral("批量调价：商品编码：[G1]零售价格=计划进价1X120%|批量调价：商品编码：[G1]会员售价=零售价格X90%|"
                             "批量调价：商品编码：[G2]零售价格=计划进价1X120%|批量调价：商品编码：[G2]会员售价=零售价格X90%"));
}

// The list is worked through as given, without removing duplicates: G1 goes 100, 90, 81 and G2
// only 100 to 90. Each listing also writes its own log row, which makes 3.
TEST_F(PriceAdjustCases, AGoodsListedTwiceIsAdjustedTwice)
{
    PriceAdjust::Apply({QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G1")}, {{kRetail, kRetail, 90}});
    EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("81.0000"));
    EXPECT_EQ(price(QStringLiteral("G2"), QStringLiteral("P_RetailPrice")), QStringLiteral("90.0000"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), 3);
}

TEST_F(PriceAdjustCases, AFailureRollsPricesAndLogBack)
{
    // G2's product does not fit the price column.
    exec(QStringLiteral("update PartBasic set P_PurchasePrice1=100000000000000 where P_ID='G2'"));
    // Goods are handled in the order listed, so G1 is already done and logged when G2 fails with
    // 100000000000000 x 1000%.
    EXPECT_THROW(PriceAdjust::Apply({QStringLiteral("G1"), QStringLiteral("G2")}, {{kRetail, kPurchase1, 1000}}),
                 EDatabaseError);
    EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("100.0000"));
    // G1's log row is gone too: the whole call is one transaction, not one for each goods.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), 0);
}

// One dialog goes through three clicks on the same button: refused at the question, failed in the
// database, and carried out. It is shown and not executed modally, so the test can look at the
// prices between the clicks.
TEST_F(PriceAdjustCases, TheDialogAsksAdjustsAndTellsAFailure)
{
    TF_SetPrice d;
    d.SetGoods({QStringLiteral("G1"), QStringLiteral("G2")});
    d.show();
    // One is added for the empty entry at the top of the source list.
    d.Sources[kRetail]->setCurrentIndex(kPurchase1 + 1);
    auto* percent = d.Percents[kRetail];
    percent->setFocus();
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("120"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("您确定要对当前选中的2个商品进行调价吗？"));
        // No is the default, so pressing Enter without reading does not change prices.
        EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("100.0000"));
    }
    // 900000000000000 fits the column, but 120% of it is 1080000000000000 and does not, so the
    // failure comes from the adjustment and not from this update.
    exec(QStringLiteral("update PartBasic set P_PurchasePrice1=900000000000000 where P_ID='G2'"));
    {
        yytest::MsgBoxScript boxes;
        // Two answers in the order of the boxes: Yes to the question, then Ok to the failure
        // message.
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("调价失败"));
        EXPECT_EQ(boxes.shown()[1].icon, QMessageBox::Information);
        // The reason in the program's words, not the server's.
        EXPECT_FALSE(boxes.shown()[1].text.contains(QStringLiteral("numeric"), Qt::CaseInsensitive))
            << boxes.shown()[1].text.toStdString();
        // After a failure the dialog stays open with its rows as set; the last click below uses
        // them again without typing.
        EXPECT_TRUE(d.isVisible());
        // G1 was set to 12 before G2 failed, so 100 shows that it was rolled back.
        EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("100.0000"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), 0);
    }
    exec(QStringLiteral("update PartBasic set P_PurchasePrice1=10 where P_ID='G2'"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("12.0000"));
    EXPECT_EQ(price(QStringLiteral("G2"), QStringLiteral("P_RetailPrice")), QStringLiteral("12.0000"));
}

// The dialog as the operator sees it: nine rows "<price>：" = [source] X [100] %, the source list
// an empty entry and then the nine prices; 退出 and Esc close it with nothing changed.
TEST_F(PriceAdjustCases, TheRowsCaptionsAndDefaultsAndBothWaysOut)
{
    // The order is that of the price positions used in a Rule: 计划进价1 is 0, 零售价格 6, 最低售价 7 and 会员售价
    // 8.
    const QStringList prices{"计划进价1", "计划进价2", "计划进价3", "批发价格1", "批发价格2",
                             "批发价格3", "零售价格",  "最低售价",  "会员售价"};
    enum class Way { Exit, Esc };
    for (Way way : {Way::Exit, Way::Esc}) {
        SCOPED_TRACE(way == Way::Exit ? "退出" : "Esc");
        TF_SetPrice d;
        d.SetGoods({QStringLiteral("G1")});
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("批量调价"));
        auto* group = d.findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), QStringLiteral("本功能可以把查询出的商品按百分比调整"));
        auto* grid = qobject_cast<QGridLayout*>(group->layout());
        ASSERT_NE(grid, nullptr);
        // Checked with ASSERT because the loop below indexes Sources by row.
        ASSERT_EQ(d.Sources.size(), 9);
        for (int row = 0; row < 9; ++row) {
            QStringList texts;
            // Columns 0, 1, 3 and 5 are labels; 2 and 4 hold the source list and the percentage,
            // which are compared with the dialog's own members below.
            for (int column : {0, 1, 3, 5})
                texts << qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget())->text();
            EXPECT_EQ(texts, (QStringList{prices[row] + QStringLiteral("："), "=", "X", "%"})) << row;
            EXPECT_EQ(grid->itemAtPosition(row, 2)->widget(), d.Sources[row]);
            EXPECT_EQ(grid->itemAtPosition(row, 4)->widget(), d.Percents[row]);
            QStringList entries;
            for (int i = 0; i < d.Sources[row]->count(); ++i)
                entries << d.Sources[row]->itemText(i);
            // Ten entries in each row, so a price can also be its own source.
            EXPECT_EQ(entries, QStringList{QString()} + prices) << row;
            EXPECT_EQ(d.Sources[row]->currentIndex(), 0);
            EXPECT_EQ(d.Percents[row]->value(), 100);
        }
        EXPECT_EQ(d.Button1->text(), QStringLiteral("确定"));
        EXPECT_EQ(d.Button2->text(), QStringLiteral("退出"));
        // A row is filled in first, so that leaving really drops something; even then no question
        // comes and the price stays 100.
        d.Sources[kRetail]->setCurrentIndex(kPurchase1 + 1);
        yytest::MsgBoxScript boxes; // no question
        if (way == Way::Exit)
            QTest::mouseClick(d.Button2, Qt::LeftButton);
        else
            yytest::press(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("100.0000"));
    }
}

// With every row left empty the question is still asked; Yes changes nothing and closes with OK.
TEST_F(PriceAdjustCases, WithEveryRowEmptyItAsksAndClosesWithOk)
{
    // No row is touched, so each has the empty source and is skipped as a rule: nothing is written
    // to the prices and nothing to the log.
    TF_SetPrice d;
    d.SetGoods({QStringLiteral("G1"), QStringLiteral("G2")});
    d.show();
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Yes);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // The number counts goods, not rows filled in, so it is 2 even though there is nothing to do.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您确定要对当前选中的2个商品进行调价吗？")});
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("100.0000"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), 0);
}

// From the goods window (F6): the goods its list shows after the filter row narrowed it are
// adjusted, chosen and typed with the keys, and the list shows the new prices at once.
TEST_F(PriceAdjustCases, FromTheGoodsWindowTheGoodsShownAreAdjustedAndShownAgain)
{
    // F6 in the goods window opens the price dialog through the window registry, so the windows
    // have to be registered before. The registry is shared by the whole process; the two entries
    // are taken out again at the end, so they do not reach later tests.
    Nav::RegisterGoodsAdminWindows();
    exec(QStringLiteral("update PartBasic set P_Name='甲' where P_ID='G1'"));
    exec(QStringLiteral("update PartBasic set P_Name='乙' where P_ID='G2'"));
    {
        TF_Part list;
        list.show();
        QApplication::setActiveWindow(&list);
        auto* search = list.findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
        QTest::keyClick(search, Qt::Key_Return); // every goods
        ASSERT_EQ(list.Grid->RowCount(), 2);
        // The search still holds both goods; only the filter row hides G1. The dialog must take
        // what is shown and not what was fetched.
        yytest::typeText(list.FilterRow1->EditOf(QStringLiteral("P_Name")), QStringLiteral("乙"));
        ASSERT_EQ(list.Grid->RowCount(), 1);

        // Both scripts are set up before F6, since the dialog and its question run inside that key
        // press.
        yytest::ModalScript modals;
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        modals.on(QStringLiteral("F_SetPrice"), [](QWidget* w) {
            auto* d = static_cast<TF_SetPrice*>(w);
            // 零售价格 = 计划进价1 X 120 %: the first price is the entry after the empty one.
            d->Sources[kRetail]->setFocus();
            // The keys are sent to the list itself: one step down from the empty entry selects the
            // first price.
            QTest::keyClick(d->Sources[kRetail], Qt::Key_Down);
            ASSERT_EQ(d->Sources[kRetail]->currentText(), QStringLiteral("计划进价1"));
            d->Percents[kRetail]->setFocus();
            d->Percents[kRetail]->selectAll();
            QTest::keyClicks(d->Percents[kRetail], QStringLiteral("120"));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QTest::keyClick(list.Grid->View(), Qt::Key_F6);
        EXPECT_EQ(modals.pending(), 0);
        // One goods, not two: the filtered-out G1 is not counted.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您确定要对当前选中的1个商品进行调价吗？")});
        EXPECT_EQ(price(QStringLiteral("G2"), QStringLiteral("P_RetailPrice")), QStringLiteral("12.0000"));
        EXPECT_EQ(price(QStringLiteral("G1"), QStringLiteral("P_RetailPrice")), QStringLiteral("100.0000"));
        // The list shows two decimals of the stored 12.0000, and it shows the new price without
        // another search.
        EXPECT_EQ(list.Grid->CellText(0, list.Grid->ColumnOfField(QStringLiteral("P_RetailPrice"))),
                  QStringLiteral("12.00"));
        // A single row, for G2, so the hidden goods was neither adjusted nor logged.
        EXPECT_EQ(scalar(QStringLiteral("select string_agg(Content,'|') from UseLog")).toString(),
                  QStringLiteral("批量调价：商品编码：[G2]零售价格=计划进价1X120%"));
    }
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_SetPrice"));
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_M_Input_new"));
}

// Opened from a list window of goods (the goods list): the goods it lists as filtered now.
class GoodsListStandIn : public ListWindow {
public:
    // A small list window for the next test. It carries the goods list's name F_Part and leaves
    // out the date range, which its query has no use for.
    GoodsListStandIn() : ListWindow(QStringLiteral("F_Part"), QStringLiteral("药品信息"))
    {
        Options o;
        o.dates = false;
        Build(o);
    }

protected:
    // P_ID is the one column needed: the filter below tests it and the dialog collects it.
    void PrepareQuery(TMyADOQuery& q) override { q.SQL.Add(QStringLiteral("select P_ID from PartBasic order by P_ID")); }
};

TEST_F(PriceAdjustCases, TheGoodsAreThoseTheOpeningListShows)
{
    addGoods(QStringLiteral("G3"));
    GoodsListStandIn list;
    ASSERT_TRUE(list.RunQuery());
    // The filter returns true for rows to keep and takes effect with SetFiltered. It works on the
    // rows already fetched, so G2 is still in the result but hidden.
    list.Query.SetFilter([](const TMyADOQuery& q) { return q.FieldByName("P_ID").AsString() != QLatin1String("G2"); });
    list.Query.SetFiltered(true);
    // SetGoods is not called here: the dialog takes its goods from the window passed in, and G2 is
    // missing because the filter is on at that moment.
    TF_SetPrice d(&list);
    EXPECT_EQ(d.Goods(), (QStringList{QStringLiteral("G1"), QStringLiteral("G3")}));
}

} // namespace
