// The goods movement detail: its document types and the kinds they list, the reprint each kind
// leads to, and the drill-down from the stock query. (The drill-down's rows and the document
// reprinted from a row through the print routines: tests/app/prints.)

#include "appkit/PrintTargets.h"
#include "inventory/MovementReprint.h"
#include "inventory/TF_KC_MX.h"
#include "inventory/TF_KC_Stock.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/inventory/stockquery/DetailFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace stockquery {
namespace {

TEST_F(DetailWindow, TypesListTheirKindsAndKindsLeadToTheirPrint)
{
    TF_KC_MX w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("商品变动情况"));
    auto* types = yytest::child<QComboBox>(&w, "AdvComboBox1");
    const struct {
        const char* type;
        QStringList ids;
    } cases[] = {
        {"期初建账", {"D1"}},           {"进货单", {"D2"}},  {"进货退货单", {"D3"}}, {"销售单", {"D4"}},
        {"销售退货单", {"D5"}},         {"调拔单", {"D7", "D8"}}, {"报损单", {"D9"}},  {"报溢单", {"D10"}},
        {"拆分单", {"D11", "D12"}},     {"捆绑单", {"D13", "D14"}},
    };
    for (const auto& c : cases) {
        choose(types, QString::fromUtf8(c.type));
        QStringList ids = column(w.Query, "id");
        ids.removeAll(QStringLiteral("CK9"));
        EXPECT_EQ(ids, c.ids) << c.type;
    }
    // "所有单据": every kind in time order, the foreign warehouse's row left out.
    choose(types, QStringLiteral("所有单据"));
    QStringList all = column(w.Query, "id");
    EXPECT_EQ(all.first(), QStringLiteral("CK9"));
    EXPECT_FALSE(all.contains(QStringLiteral("CK8")));
    EXPECT_EQ(all.size(), 15);

    // In and out: kind 6 goes out, kind 13 comes in; sales keep their sign. What a row took out is
    // the worth it moved, 2 at its cost 1.00 (the row recorded no lots), not at its line's price.
    ASSERT_TRUE(w.Query.Locate(QStringLiteral("id"), QStringLiteral("D6")));
    EXPECT_EQ(w.Query.FieldByName("csl").AsCurrency(), Currency::FromInt(2));
    EXPECT_EQ(w.Query.FieldByName("czje").AsCurrency(), Currency::FromInt(2));
    EXPECT_EQ(w.Query.FieldByName("csj").AsCurrency(), Currency::FromInt(1));
    ASSERT_TRUE(w.Query.Locate(QStringLiteral("id"), QStringLiteral("D5")));
    EXPECT_EQ(w.Query.FieldByName("rsl").AsCurrency(), Currency::FromInt(2));
    EXPECT_EQ(w.Query.FieldByName("csl").AsCurrency(), Currency());

    using K = Printing::DocKind;
    const struct {
        int zt;
        std::optional<K> print;
    } prints[] = {{1, std::nullopt}, {2, K::PurchaseReceipt}, {3, K::PurchaseReturn}, {4, K::Sale},
                  {5, K::SalesReturn}, {6, K::Repair}, {7, K::Transfer}, {8, K::Transfer}, {9, K::Loss},
                  {10, K::Overflow}, {11, std::nullopt}, {12, std::nullopt}, {13, std::nullopt}, {14, std::nullopt}};
    for (const auto& p : prints) EXPECT_EQ(MovementReprint::KindOf(p.zt), p.print) << p.zt;
    // The lot list prints receipts and sales returns only.
    EXPECT_EQ(MovementReprint::KindOf(2, {2, 5}), K::PurchaseReceipt);
    EXPECT_EQ(MovementReprint::KindOf(8, {2, 5}), std::nullopt);
}

TEST_F(DetailWindow, TheStockQueryOpensTheDetailOfItsRow)
{
    yytest::MsgBoxScript boxes;
    TF_KC_Stock s;
    s.show();
    QApplication::setActiveWindow(&s);
    ASSERT_TRUE(s.Query.Locate(QStringLiteral("P_ID"), QStringLiteral("G1")));
    s.Grid->SetCurrentSourceRow(s.Query.RecNo() - 1);
    yytest::ModalScript modals;
    modals.on(QStringLiteral("F_KC_MX"), [](QWidget* d) {
        auto* mx = d->findChild<TF_KC_MX*>();
        ASSERT_NE(mx, nullptr);
        EXPECT_EQ(mx->GoodsId, QStringLiteral("G1"));
        EXPECT_EQ(mx->Label4->text(), QStringLiteral("阿莫西林"));
        EXPECT_EQ(mx->Query.RecordCount(), 14);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::keyClick(&s, Qt::Key_F4);
}

TEST_F(DetailWindow, TheDateAndTimeOfARowShowWhole)
{
    TF_KC_MX w;
    w.resize(1280, 760);
    w.show();
    w.SpeedButton6Click();
    ASSERT_GT(w.Grid->RowCount(), 0);
    const int c = w.Grid->ColumnOfField(QStringLiteral("Date_Time"));
    const QString t = w.Grid->CellText(0, c);
    EXPECT_EQ(t.size(), 19) << t.toStdString();
    EXPECT_LE(w.Grid->View()->fontMetrics().horizontalAdvance(t), w.Grid->ColumnWidth(c) - 6);
}

} // namespace
} // namespace stockquery
