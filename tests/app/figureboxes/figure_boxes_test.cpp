// A figure typed into an amount, price or rate box shows in the box's format once the operator
// leaves it, as the lists show that figure: "8" becomes "8.00", a rate "0.9" becomes "0.900". A figure
// with more decimals than the format, or a text that is no figure, stays as typed for the save to
// refuse: leaving a box never rounds.

#include "appkit/pickers/LineDialogs.h"
#include "finance/TF_Money_OutAdd.h"
#include "masterdata/goods/TF_PartBasic.h"
#include "masterdata/partners/TF_Set_CustomerAdd.h"
#include "purchasing/TF_P_TH.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace figureboxes {
namespace {

// Types each text of one table into an edit box of one of five windows and compares what the box
// shows before and after it is left. The fixture sets the user and the amount decimals before a
// window is built. Each case then builds its own window, which is destroyed at the end of its
// pass, so no text or focus carries over to the next case.
class FigureBoxes : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal assertion only returns from the function it stands in, so without this macro a
        // failed base set-up would let the rest run.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // Makes "8" show as "8.00"; the rates and the quantity in the table show three decimals
        // although this is two.
        AmountDecimals = 2;
    }
};

std::unique_ptr<QWidget> Shown(std::unique_ptr<QWidget> w)
{
    w->show();
    // Qt gives keyboard focus only inside the active window, and the test depends on a box gaining
    // and then losing focus.
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    return w;
}

TEST_F(FigureBoxes, ATypedFigureShowsInItsBoxsFormatOnceLeft)
{
    const std::function<std::unique_ptr<QWidget>()> purchaseReturn = [] {
        return Shown(std::make_unique<TF_P_TH>());
    };
    const std::function<std::unique_ptr<QWidget>()> goodsEditor = [] {
        return Shown(std::make_unique<TF_PartBasic>());
    };
    const std::function<std::unique_ptr<QWidget>()> customerEditor = [] {
        return Shown(std::make_unique<TF_Set_CustomerAdd>());
    };
    const std::function<std::unique_ptr<QWidget>()> lineDialog = [] {
        return Shown(std::make_unique<TF_Temp_Sl_1>());
    };
    const std::function<std::unique_ptr<QWidget>()> expense = [] {
        return Shown(std::make_unique<TF_Money_OutAdd>());
    };
    struct Case {
        const char* what;
        // Points at one of the factories above, which outlive the table; a window is built only
        // when its case runs.
        const std::function<std::unique_ptr<QWidget>()>* window;
        const char* box;
        QString typed;
        QString shown;
    };
    const Case cases[] = {
        {"purchase return 本单优惠金额", &purchaseReturn, "AdvEdit10", "8", "8.00"},
        {"purchase return 本单实付金额", &purchaseReturn, "AdvEdit9", "80", "80.00"},
        {"purchase return 本单优惠金额, one decimal", &purchaseReturn, "AdvEdit10", "0.5", "0.50"},
        {"goods 零售价格", &goodsEditor, "Edit_P_RetailPrice", "8", "8.00"},
        {"goods 计划进价1", &goodsEditor, "Edit_P_PurchasePrice1", "12.5", "12.50"},
        {"goods 零售价格, more decimals than shown", &goodsEditor, "Edit_P_RetailPrice", "8.125", "8.125"},
        {"customer 销售折扣", &customerEditor, "AdvEdit9", "0.9", "0.900"},
        {"customer 销售折扣, whole", &customerEditor, "AdvEdit9", "1", "1.000"},
        {"customer 销售折扣, more decimals than shown", &customerEditor, "AdvEdit9", "0.12345", "0.12345"},
        {"customer 销售折扣, no figure", &customerEditor, "AdvEdit9", "abc", "abc"},
        {"line dialog 单价", &lineDialog, "PriceEdit", "8", "8.00"},
        {"line dialog 数量", &lineDialog, "QuantityEdit", "2", "2.000"},
        {"line dialog 折扣", &lineDialog, "DiscountEdit", "0.9", "0.900"},
        {"expense 金额", &expense, "AdvEdit1", "80", "80.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> w = (*c.window)();
        auto* box = yytest::child<QLineEdit>(w.get(), c.box);
        ASSERT_NE(box, nullptr);
        yytest::type(box, c.typed);
        // Catches formatting that starts too early, such as "8" turning into "8.00" while the
        // operator is still typing.
        EXPECT_EQ(box->text(), c.typed) << "the box shows what is typed while it is typed";
        // Left with Tab, as the operator leaves it.
        QTest::keyClick(box, Qt::Key_Tab);
        // Tab leaves the focus where it is if no other widget takes it, so the box is then made to
        // lose it.
        if (box->hasFocus()) box->clearFocus();
        // Lets events already queued run before the text is compared.
        QApplication::processEvents();
        EXPECT_FALSE(box->hasFocus());
        EXPECT_EQ(box->text(), c.shown) << "shown: " << box->text().toStdString() << ", wanted: "
                                        << c.shown.toStdString();
    }
}

} // namespace
} // namespace figureboxes
