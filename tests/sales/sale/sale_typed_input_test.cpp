// What a careless operator types into the sale window: a discount rate of -1 or 5 and a negative price
// in the lines' cells, letters or a minus sign in 实收金额 and 优惠金额, an invoice number and a remark
// longer than their columns. Each is refused where it is typed, in the system's words; nothing of it
// is staged and the sale that is finally posted carries only what was taken.

#include "appkit/docs/TF_Hint.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/dm/Globals.h"
#include "platform/widgets/DataGrid.h"
#include "sales/sale/TF_S_XS.h"
#include "tests/harness/GridTyping.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::M;

class SaleTypedInput : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                            " Kc_SP, P_StopUse, P_Tm, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3,"
                            " P_Costing, tc, Tc_Money) values"
                            " ('N1', '感冒灵', '盒', '10袋', '某厂', 0, 0, 0, 0, '6901', 12, 10, 9, 8, '加权平均法', 0, 0)"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 100, 5)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Stop, C_Money, mr, mrsj, xszk) values"
                            " ('K01', '老主顾', 0, 0, 1, 0, 1)"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }

    // A window with its header chosen and two lines of N1 (2 × 12.00 at rate 1).
    std::unique_ptr<TF_S_XS> windowWithLine()
    {
        auto w = yytest::showWindow<TF_S_XS>([](auto& w) { w.AdvEdit16->setFocus(); });
        w->CheckBox2->setChecked(false);
        w->AdvComboBox1->setCurrentIndex(0);
        w->AdvComboBox2->setCurrentIndex(0);
        w->AdvComboBox3->setCurrentIndex(0);
        m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
            yytest::retype(static_cast<TF_Temp_Sl_1*>(d)->QuantityEdit, QStringLiteral("2"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F2, w.get());
        yytest::typeText(w->AdvEdit16, QStringLiteral("6901"));
        QTest::keyClick(w->AdvEdit16, Qt::Key_Return);
        EXPECT_EQ(w->LineCount(), 1);
        return w;
    }
    std::unique_ptr<TMyADOQuery> line(const QString& sheet)
    {
        return open(QStringLiteral("select dj, sl, dzl from T_Table where id = :v0"), {sheet});
    }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript m_modal;
};

// The lines' cells: a rate outside 0..1, a negative price, numbers no field holds. The line keeps
// its values; a rate of 0 and a price of 0 (a gift) are taken.
TEST_F(SaleTypedInput, TheGridCellsRefuseWhatThePartDoesNotAllow)
{
    auto w = windowWithLine();
    const QString sheet = w->Sheet().Number();
    struct Case {
        const char* field;
        const char* typed;
        const char* message; // nullptr: taken
    };
    const Case cases[] = {
        {"dzl", "-1", "折扣率不能小于0！"},
        {"dzl", "5", "折扣率不能大于1！"},
        {"dzl", "1.001", "折扣率不能大于1！"},
        {"dzl", "12345678901234567890", "请输入有效的数值！"},
        {"dj", "-8.5", "单价不能小于0！"},
        {"dj", "123456789012345", "请输入有效的数值！"},
        {"dj", "12345678901234567890", "请输入有效的数值！"},
        {"sl", "12345678901234567890", "请输入有效的数值！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        yytest::typeIntoCell(w->DBGridEh1, 0, c.field, c.typed);
        QApplication::processEvents(); // a message of the grid follows its closed editor
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
        auto l = line(sheet);
        ASSERT_EQ(l->RecordCount(), 1);
        EXPECT_EQ(l->FieldByName("dj").AsCurrency(), M("12"));
        EXPECT_EQ(l->FieldByName("sl").AsCurrency(), M("2"));
        EXPECT_EQ(l->FieldByName("dzl").AsCurrency(), M("1"));
        EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("24.00"));
    }
    // A remark longer than its column, typed into the line's cell.
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        const QByteArray remark(1001, 'r');
        yytest::typeIntoCell(w->DBGridEh1, 0, "bz", remark.constData());
        QApplication::processEvents();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("备注不能超过1000个字符！")});
        EXPECT_EQ(scalar(QStringLiteral("select coalesce(bz, '') from T_Table where id = :v0"), {sheet}).toString(), QString());
    }
    yytest::typeIntoCell(w->DBGridEh1, 0, "dzl", "0");
    EXPECT_EQ(line(sheet)->FieldByName("dzl").AsCurrency(), Currency());
    yytest::typeIntoCell(w->DBGridEh1, 0, "dj", "0");
    EXPECT_EQ(line(sheet)->FieldByName("dj").AsCurrency(), Currency());
    EXPECT_TRUE(boxes.texts().isEmpty());

    boxes.answer(QMessageBox::Yes);
    w->close();
}

// 实收金额 and 优惠金额: a letter or a minus sign is refused at the key that typed it, the field
// goes back to the amount it holds, and the amounts stay in step; good keys are taken as before.
TEST_F(SaleTypedInput, TheAmountsRefuseLettersAndNegativesWhereTyped)
{
    auto w = windowWithLine();
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("24.00"));
    auto typeOver = [](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        yytest::typeText(e, text);
    };
    struct Case {
        QLineEdit* edit;
        const char* typed; // its last key is refused
        const char* shown; // what the field shows then
        const char* owed;
    };
    const Case cases[] = {
        {w->AdvEdit9, "a", "24.00", "0.00"},
        {w->AdvEdit9, "-", "24.00", "0.00"},
        {w->AdvEdit10, "-", "0.00", "0.00"},
        {w->AdvEdit10, "y", "0.00", "0.00"},
        {w->AdvEdit9, "13a", "13.00", "11.00"},
        {w->AdvEdit9, "1234567890123", "123456789012.00", "-123456788988.00"}, // a 13th digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        typeOver(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请输入有效的数值！")});
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(w->AdvEdit11->text(), QString::fromLatin1(c.owed));
    }

    // A good amount is taken as before.
    yytest::retype(w->AdvEdit9, QStringLiteral("20"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("4.00"));
    EXPECT_TRUE(boxes.texts().isEmpty());
    boxes.answer(QMessageBox::Yes);
    w->close();
}

// An invoice number of 150 characters and a remark of 1,500 cannot be typed past their columns
// (100 and 1000); the sale posts with what was typed up to there, never with a server error.
TEST_F(SaleTypedInput, InvoiceNumberAndRemarkStopAtTheirColumnsLength)
{
    auto w = windowWithLine();
    const QString sheet = w->Sheet().Number();
    yytest::type(w->AdvEdit7, QString(150, QLatin1Char('9')));
    w->AdvEdit12->setFocus();
    QTest::keyClicks(w->AdvEdit12, QString(1500, QLatin1Char('r')));
    EXPECT_EQ(w->AdvEdit7->text().size(), 100);
    EXPECT_EQ(w->AdvEdit12->text().size(), 1000);
    m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        QTest::mouseClick(hint->RadioButton2, Qt::LeftButton, {}, QPoint(6, hint->RadioButton2->height() / 2));
        yytest::press(hint, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    auto doc = open(QStringLiteral("select length(InvoiceNO) as inv, length(bz) as bz from PJ_CK where id = :v0"), {sheet});
    ASSERT_EQ(doc->RecordCount(), 1);
    EXPECT_EQ(doc->FieldByName("inv").AsInteger(), 100);
    EXPECT_EQ(doc->FieldByName("bz").AsInteger(), 1000);
}

} // namespace
