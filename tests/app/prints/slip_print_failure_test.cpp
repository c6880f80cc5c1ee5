// The sale and return slips that go straight to the printer after a posting: with no printer the
// operator is told the slip did not print, and the document stays posted.

#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/dm/Globals.h"
#include "platform/report/widgets/ReportOutput.h"
#include "printing/DocumentPrint.h"
#include "sales/sale/TF_S_XS.h"
#include "sales/salesreturn/TF_S_XSTH.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the real sale and return windows by key and mouse, on a database that SetUp fills with
// one item, one customer, one employee and one settlement account. The return is loaded from the
// sale posted earlier in the same test, so the sale part must run first. Dialogs and message boxes
// are answered by scripts that are registered before the key that brings them up. Both parts then
// check the message shown, the saved document and the stock, which goes from 100 to 97 and back to
// 100.
class SlipPrintFailure : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base set-up only returns from that function, so this check is
        // what keeps the inserts below from running on a database that did not open.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        // The expected message depends on a machine without printers. Skipping here ends SetUp and
        // keeps the test body from running.
        if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
        Printing::InstallDefaultTemplates();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                            " Kc_SP, P_StopUse, P_Tm, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3,"
                            " P_Costing, tc, Tc_Money) values"
                            " ('N1', '感冒灵', '盒', '10袋', '某厂', 0, 0, 0, 0, '6901', 12, 10, 9, 8, '加权平均法', 0, 0)"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 100, 5)"));
        // The lot row matches the Stock row above, 100 at cost 5 with all 100 left in T_SL, so
        // stock and lots agree before the first sale.
        exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL)"
                            " values ('RK-1', 2, 'N1', '总仓', 5, 5, 100, 100, 100)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_BZ, C_Stop, C_Money,"
                            " mr, mrsj, xszk, C_Personnel_Name) values"
                            " ('K01', '老主顾', '张三', '', '某路1号', '', 0, 0, 1, 0, 1, '')"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }

    // A template, because the two window classes are reached through members of the same names.
    // Index 0 needs a filled list, which the rows inserted in SetUp provide.
    template <class W> static void header(W& w)
    {
        w.AdvComboBox1->setCurrentIndex(0);
        w.AdvComboBox2->setCurrentIndex(0);
        w.AdvComboBox3->setCurrentIndex(0);
        w.CheckBox2->setChecked(true); // 保存后打印单据
    }
    // F5 and "直接保存" in the save prompt.
    void post(QWidget& w)
    {
        m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            // The click lands near the left edge, on the button's indicator. The default would be
            // the centre of the widget, which can lie outside the part of a wide radio button that
            // reacts.
            QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
            yytest::press(hint, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F5, &w);
    }
    int documents(const QString& id)
    {
        return scalar(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {id}).toInt();
    }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript m_modal;
};

TEST_F(SlipPrintFailure, TheSaleAndTheReturnSayTheirSlipDidNotPrintAndStayPosted)
{
    // A sale of 3.
    QString sale;
    {
        auto w = yytest::showWindow<TF_S_XS>([](auto& w) { w.AdvEdit16->setFocus(); });
        // Read before posting, because the window moves on to a new number once the sale is saved.
        sale = w->Sheet().Number();
        header(*w);
        m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
            yytest::retype(static_cast<TF_Temp_Sl_1*>(d)->QuantityEdit, QStringLiteral("3"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F2, w.get());
        // 6901 is the P_Tm value given to N1 in SetUp.
        yytest::typeText(w->AdvEdit16, QStringLiteral("6901"));
        QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
        ASSERT_EQ(w->LineCount(), 1);
        boxes.answer(QMessageBox::Ok);
        post(*w);
        EXPECT_EQ(m_modal.pending(), 0);
        EXPECT_EQ(boxes.texts(), QStringList{ReportOutput::NoPrinterText()});
        EXPECT_EQ(documents(sale), 1) << "the sale stays posted";
        EXPECT_NE(w->Sheet().Number(), sale) << "the window holds the next sale";
        EXPECT_EQ(w->LineCount(), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N1'")).toString(),
              QStringLiteral("97.0000"));

    // The sale taken back whole.
    auto w = yytest::showWindow<TF_S_XSTH>([](auto& w) { w.AdvEdit16->setFocus(); });
    const QString back = w->Sheet().Number();
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [sale](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        open->PageControl1->setCurrentIndex(2);
        DataGrid* g = open->Grids[2];
        // Picks the row by document number, so the test does not depend on how the list is sorted.
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->Model()->index(r, g->ColumnOfField(QStringLiteral("id"))).data().toString() == sale)
                g->SetCurrentSourceRow(r);
        yytest::press(open, Qt::Key_F3);
    });
    m_modal.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) { yytest::press(d, Qt::Key_F5); });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    ASSERT_EQ(w->LineCount(), 1);
    header(*w);
    boxes.answer(QMessageBox::Ok);
    post(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    // The script keeps its texts for the whole test: the first entry is from the sale, the second
    // from the return.
    EXPECT_EQ(boxes.texts(), (QStringList{ReportOutput::NoPrinterText(), ReportOutput::NoPrinterText()}));
    EXPECT_EQ(documents(back), 1) << "the return stays posted";
    EXPECT_NE(w->Sheet().Number(), back);
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N1'")).toString(),
              QStringLiteral("100.0000"));
}

} // namespace
