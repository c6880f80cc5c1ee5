// The stock movement report's line detail opens the goods movement detail of the inventory windows
// through the window registry, on that goods only.

#include "finance/analysis/Reports.h"
#include "inventory/InventoryWindows.h"
#include "inventory/TF_KC_MX.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

// Gives a test the report in a shown, active window, with the message-box script already in place
// before that window is made.
class StockMovementWindow : public AnalysisTest {
protected:
    std::unique_ptr<AnalysisFrame> window()
    {
        auto w = std::make_unique<AnalysisFrame>(StockMovementReport());
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    yytest::MsgBoxScript boxes;
};

TEST_F(StockMovementWindow, TheDetailOpensTheGoodsMovementOfThatGoodsOnly)
{
    Nav::RegisterInventoryWindows();
    line({"RK1", 2, "G1", "5", "2", ""});
    // G5 is the decoy: if the detail matched goods by part of the name, RK5 would join RK1 in the
    // id list checked below.
    line({"RK5", 2, "G5", "3", "2", ""}); // its name contains G1's name
    // The quantities equal the two receipts, so the detail's stock label must read 5 for G1 alone,
    // not 8 for both.
    exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('主仓', 'G1', 5, 2), ('主仓', 'G5', 3, 2)");
    auto w = window();
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kMain);
    TMyADOQuery& rows = w->PageRows(0);
    ASSERT_TRUE(rows.Locate(QStringLiteral("spid"), QStringLiteral("G1")));
    // RecNo counts from 1 and the grid's source rows from 0, so record 1 is row 0.
    w->PageGrid(0)->SetCurrentSourceRow(rows.RecNo() - 1);
    {
        // Set up before F4 is pressed, since the detail opens as a dialog during that key press;
        // the handler checks it there and closes it with Escape.
        yytest::ModalScript modals(yytest::ModalScript::DialogsOnly);
        modals.on(QStringLiteral("F_KC_MX"), [](QWidget* d) {
            auto* mx = d->findChild<TF_KC_MX*>();
            ASSERT_NE(mx, nullptr);
            EXPECT_EQ(mx->GoodsId, QStringLiteral("G1"));
            EXPECT_EQ(mx->windowTitle(), QStringLiteral("商品明细"));
            EXPECT_EQ(mx->Label4->text(), QStringLiteral("阿莫西林"));
            EXPECT_EQ(mx->Label6->text(), QStringLiteral("5"));
            EXPECT_EQ(yytest::child<QComboBox>(mx, "AdvComboBox2")->currentText(), kMain);
            EXPECT_EQ(column(mx->Query, "id"), QStringList({"RK1"}));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(w.get(), Qt::Key_F4);
    }
}

} // namespace
} // namespace analysistest
