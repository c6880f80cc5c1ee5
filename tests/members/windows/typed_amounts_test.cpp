// One table of what a careless operator types or pastes into each member dialog that reads an
// amount: the top-up, the member type editor, the points scheme and the tracking window's
// "卡内余额少于". Every text goes through the one reading of typed numbers: taken as typed, or refused
// on its field with "请输入有效的数值！" and nothing written, never written as 0 or another figure.

#include "members/TF_M_TypeBasic.h"
#include "members/points/PointsSchemePage.h"
#include "members/stored/TF_M_Money.h"
#include "members/stored/TF_hyczyh.h"
#include "members/tracking/TF_hygztj.h"
#include "platform/TypedNumber.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/members/MemberFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace yytest;

namespace {

class TypedAmountsTest : public MemberFixture {
protected:
    // Pastes `text` over the edit's content, as an operator pastes from another program with the
    // edit's context menu.
    static void paste(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(e, Qt::Key_Delete);
            return;
        }
        QApplication::clipboard()->setText(text);
        e->paste();
    }
};

struct Typed {
    const char* text;
    const char* value; // the figure taken; null: refused
};

const Typed kTexts[] = {
    {"12.5", "12.5"},
    {"", "0"},
    {"0", "0"},
    {"12345678901234567890", nullptr},
    {"-", nullptr},
    {"1e308", nullptr},
    {"1,5", nullptr},
    {"abc", nullptr},
};

} // namespace

TEST_F(TypedAmountsTest, TheSharedReadingTakesOrRefusesEachText)
{
    TypedNumber::Rule rule;
    rule.emptyIsZero = true;
    for (const Typed& t : kTexts) {
        const auto v = TypedNumber::Read(QString::fromLatin1(t.text), rule);
        ASSERT_EQ(v.has_value(), t.value != nullptr) << t.text;
        if (v) {
            EXPECT_EQ(*v, Currency::FromString(QLatin1String(t.value))) << t.text;
        }
    }
}

TEST_F(TypedAmountsTest, TheTopUpTakesTheAmountAsTypedOrRefusesIt)
{
    saveOk(Member("00001"));
    for (const Typed& t : kTexts) {
        SCOPED_TRACE(t.text);
        exec("delete from M_Money");
        TF_M_Money d;
        d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), Currency(), QString());
        d.show();
        QApplication::setActiveWindow(&d);
        paste(d.Edit1, QString::fromLatin1(t.text));
        ASSERT_EQ(d.Edit1->text(), QString::fromLatin1(t.text));
        d.Edit2->setText(QStringLiteral("0"));
        // An amount of 0 (typed, or an empty box) is no top-up: refused, as a text that is no figure.
        const bool zero = t.value && Currency::FromString(QLatin1String(t.value)).IsZero();
        MsgBoxScript boxes;
        boxes.answer(t.value && !zero ? QMessageBox::Yes : QMessageBox::Ok);
        d.Button1Click();
        if (!t.value || zero) {
            EXPECT_EQ(boxes.texts(), QStringList{zero ? QStringLiteral("实收金额不能为0，请重新输入！")
                                                      : TypedNumber::InvalidMessage()});
            EXPECT_EQ(d.focusWidget(), d.Edit1);
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(count("select count(*) from M_Money"), 0) << "no top-up of 0.00";
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(money("select M_M_Money from M_Money"), Currency::FromString(QLatin1String(t.value)));
        }
    }
}

// "NaN" typed key by key into the amount received: the key filter drops every letter, the box is
// left empty, and the top-up is refused on it instead of being saved as 0.00.
TEST_F(TypedAmountsTest, ATopUpOfNothingTypedKeyByKeyIsRefused)
{
    saveOk(Member("00001"));
    TF_M_Money d;
    d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), Currency(), QString());
    d.show();
    QApplication::setActiveWindow(&d);
    type(d.Edit1, QStringLiteral("NaN"));
    EXPECT_EQ(d.Edit1->text(), QString()) << "the key filter took no letter";
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("实收金额不能为0，请重新输入！")});
    EXPECT_EQ(d.focusWidget(), d.Edit1);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from M_Money"), 0);
    EXPECT_EQ(money("select coalesce(M_Money, 0) from Member where M_ID = '00001'"), Currency());
}

// A withdrawal (an amount received below 0) carries no bonus: "-10" with a bonus of "5" is refused on
// the bonus box, never saved as a net withdrawal of 5; with the bonus at 0 it is taken.
TEST_F(TypedAmountsTest, AWithdrawalWithABonusIsRefusedOnTheBonusBox)
{
    saveOk(Member("00001"));
    exec("update Member set M_Money = 30 where M_ID = '00001'");
    TF_M_Money d;
    d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), Currency::FromString(QStringLiteral("30")), QString());
    d.show();
    QApplication::setActiveWindow(&d);
    paste(d.Edit1, QStringLiteral("-10"));
    paste(d.Edit2, QStringLiteral("5"));
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("取出储值时赠送金额只能为0！")});
    EXPECT_EQ(d.focusWidget(), d.Edit2);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from M_Money"), 0);
    EXPECT_EQ(money("select M_Money from Member where M_ID = '00001'"), Currency::FromString(QStringLiteral("30")));

    paste(d.Edit2, QStringLiteral("0"));
    boxes.answer(QMessageBox::Yes);
    d.Button1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(money("select M_Money from Member where M_ID = '00001'"), Currency::FromString(QStringLiteral("20")));
}

// The type editor's bounds and yuan per point have no meaning below 0: "-5" in any of them is
// refused on its box and no type is stored (a negative yuan per point would take points away with
// every sale).
TEST_F(TypedAmountsTest, TheTypeEditorRefusesAFigureBelowZeroOnItsBox)
{
    for (const char* name : {"Edit3", "Edit4", "Edit5"}) {
        SCOPED_TRACE(name);
        TF_M_TypeBasic d;
        d.show();
        QApplication::setActiveWindow(&d);
        type(&d, "Edit1", QStringLiteral("银卡会员"));
        type(&d, name, QStringLiteral("-5"));
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&d, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()});
        EXPECT_EQ(d.focusWidget(), d.findChild<QLineEdit*>(QLatin1String(name)));
        EXPECT_EQ(count("select count(*) from Member_Type where M_T_Name = '银卡会员'"), 0);
    }
}

// The bonus rule's threshold and bonus: twenty digits (which the box's key filter lets through), and
// letters the filter drops so that the box is left empty, are refused on their own box, and no rule
// is stored.
TEST_F(TypedAmountsTest, TheBonusRuleRefusesAnAmountNoFieldHoldsOnItsBox)
{
    for (const char* text : {"12345678901234567890", "NaN", "abc"})
    for (const char* name : {"Edit2", "Edit3"}) {
        SCOPED_TRACE(std::string(name) + " " + text);
        TF_hyczyh d;
        d.show();
        QApplication::setActiveWindow(&d);
        type(&d, "Edit1", QStringLiteral("满百送十"));
        type(&d, name, QString::fromLatin1(text));
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&d, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()});
        EXPECT_EQ(d.focusWidget(), d.findChild<QLineEdit*>(QLatin1String(name)));
        EXPECT_EQ(count("select count(*) from hyczyh"), 0);
    }
}

TEST_F(TypedAmountsTest, TheTypeEditorTakesItsFiguresAsTypedOrRefusesThem)
{
    for (const Typed& t : kTexts) {
        SCOPED_TRACE(t.text);
        exec("delete from Member_Type where M_T_Name = '银卡会员'");
        TF_M_TypeBasic d;
        d.show();
        QApplication::setActiveWindow(&d);
        type(&d, "Edit1", QStringLiteral("银卡会员"));
        paste(d.Edit5, QString::fromLatin1(t.text)); // 多少元积一分
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&d, "Button1");
        if (!t.value) {
            EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()});
            EXPECT_EQ(d.focusWidget(), d.Edit5);
            EXPECT_EQ(count("select count(*) from Member_Type where M_T_Name = '银卡会员'"), 0) << "nothing stored as 0";
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(money("select M_T_Jf from Member_Type where M_T_Name = '银卡会员'"),
                      Currency::FromString(QLatin1String(t.value)));
        }
    }
    // A discount rate of 0 is a rate a type may have.
    exec("delete from Member_Type where M_T_Name = '银卡会员'");
    TF_M_TypeBasic d;
    d.show();
    type(&d, "Edit1", QStringLiteral("银卡会员"));
    type(&d, "Edit2", QStringLiteral("0"));
    MsgBoxScript boxes;
    click(&d, "Button1");
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(money("select Dzl from Member_Type where M_T_Name = '银卡会员'"), Currency());
}

TEST_F(TypedAmountsTest, ThePointsSchemeTakesItsFiguresAsTypedOrRefusesThem)
{
    for (const Typed& t : kTexts) {
        SCOPED_TRACE(t.text);
        exec("update Member_JF set jf_zt = 1, jf_je = 7");
        PointsSchemePage page(true, {});
        page.show();
        QApplication::setActiveWindow(&page);
        page.RadioButton1->setChecked(true);
        paste(page.Edit11, QString::fromLatin1(t.text));
        page.Edit12->setText(QStringLiteral("1"));
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        page.Button21->click();
        if (!t.value) {
            EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()});
            EXPECT_EQ(page.focusWidget(), page.Edit11);
            EXPECT_EQ(money("select jf_je from Member_JF"), Currency::FromInt(7)) << "nothing saved";
            EXPECT_EQ(count("select jf_zt from Member_JF"), 1);
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存完成！")});
            EXPECT_EQ(money("select jf_je from Member_JF"), Currency::FromString(QLatin1String(t.value)));
        }
    }
}

TEST_F(TypedAmountsTest, TheTrackingBalanceIsReadAsTypedOrRefusedBeforeAnyQuery)
{
    exec("insert into Member(M_ID,M_Name,M_Money,M_State) values('L1','少',5,0),('L2','多',50,0)");
    for (const Typed& t : kTexts) {
        SCOPED_TRACE(t.text);
        TF_hygztj w;
        w.show();
        QApplication::setActiveWindow(&w);
        w.ComboBox1->setCurrentIndex(2);
        paste(w.Edit2, QString::fromLatin1(t.text));
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&w, "BitBtn1");
        if (!t.value) {
            EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()}) << "a message about the figure, not saving";
            EXPECT_EQ(w.focusWidget(), w.Edit2);
            EXPECT_FALSE(w.HasRun());
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(w.Query.RecordCount(), QString::fromLatin1(t.value) == QLatin1String("12.5") ? 1 : 0);
        }
    }
}

// Pasted texts pass the top-up's key filter: they are held to its two decimals (12.34567 was booked
// as 12.3457), and the bonus, credited on top of what was received, is never below 0 (100 received
// with -100 bonus was booked as a top-up that left the card as it was). A withdrawal is still a
// negative amount received.
TEST_F(TypedAmountsTest, APastedTopUpIsHeldToTwoDecimalsAndItsBonusIsNeverBelowZero)
{
    saveOk(Member("00001"));
    exec("update Member set M_Money = 50 where M_ID = '00001'");
    const struct {
        const char* paid;
        const char* bonus;
        const char* card; // after the top-up; null: refused on the box named
        const char* box;
    } cases[] = {
        {"12.34567", "0", nullptr, "Edit1"}, {"12.345", "0", nullptr, "Edit1"}, {"100", "-100", nullptr, "Edit2"},
        {"0", "-5", nullptr, "Edit2"},       {"10", "0.001", nullptr, "Edit2"}, {" 12 ", "0", "62", nullptr},
        {"-12", "0", "50", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.paid) + " / " + c.bonus);
        const Currency card = money("select M_Money from Member where M_ID = '00001'");
        const int rows = count("select count(*) from M_Money");
        TF_M_Money d;
        d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), card, QString());
        d.show();
        QApplication::setActiveWindow(&d);
        paste(d.Edit1, QString::fromLatin1(c.paid));
        paste(d.Edit2, QString::fromLatin1(c.bonus));
        MsgBoxScript boxes;
        boxes.answer(c.card ? QMessageBox::Yes : QMessageBox::Ok);
        d.Button1Click();
        if (!c.card) {
            EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()});
            EXPECT_EQ(d.focusWidget(), d.findChild<QLineEdit*>(QLatin1String(c.box)));
            EXPECT_EQ(money("select M_Money from Member where M_ID = '00001'"), card);
            EXPECT_EQ(count("select count(*) from M_Money"), rows);
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(money("select M_Money from Member where M_ID = '00001'"), Currency::FromString(QLatin1String(c.card)));
        }
    }
}

// An emptied discount rate is refused on its box: read as 0 it stored a type whose members pay
// nothing. The bounds and the yuan per point may still be left empty (0: none). Every figure has the
// two decimals the editor shows: a rate of 0.955 was stored as it is and shown as 0.96.
TEST_F(TypedAmountsTest, TheTypeEditorRefusesAnEmptyRateAndAThirdDecimal)
{
    for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5"}) {
        SCOPED_TRACE(name);
        TF_M_TypeBasic d;
        d.show();
        QApplication::setActiveWindow(&d);
        type(&d, "Edit1", QStringLiteral("银卡会员"));
        paste(d.findChild<QLineEdit*>(QLatin1String(name)), QStringLiteral("0.955"));
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&d, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()});
        EXPECT_EQ(d.focusWidget(), d.findChild<QLineEdit*>(QLatin1String(name)));
        EXPECT_EQ(count("select count(*) from Member_Type where M_T_Name = '银卡会员'"), 0);
    }
    TF_M_TypeBasic d;
    d.show();
    QApplication::setActiveWindow(&d);
    type(&d, "Edit1", QStringLiteral("银卡会员"));
    paste(d.Edit2, QString());
    paste(d.Edit5, QString());
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    click(&d, "Button1");
    EXPECT_EQ(boxes.texts(), QStringList{TypedNumber::InvalidMessage()});
    EXPECT_EQ(d.focusWidget(), d.Edit2);
    EXPECT_EQ(count("select count(*) from Member_Type where M_T_Name = '银卡会员'"), 0);
    type(&d, "Edit2", QStringLiteral("0.95"));
    click(&d, "Button1");
    EXPECT_EQ(money("select Dzl from Member_Type where M_T_Name = '银卡会员'"), Currency::FromString(QStringLiteral("0.95")));
    EXPECT_EQ(money("select M_T_Jf from Member_Type where M_T_Name = '银卡会员'"), Currency());
}

// The editor's figures show two decimals once the operator leaves their box (Tab or Enter), as the
// types list shows them; a figure with a third decimal and a text that is no figure stay as typed,
// for the save to refuse.
TEST_F(TypedAmountsTest, TheTypeEditorShowsTwoDecimalsOnceABoxIsLeft)
{
    const struct {
        const char* box;
        const char* typed;
        const char* shown;
        Qt::Key leave;
    } cases[] = {
        {"Edit2", "0.9", "0.90", Qt::Key_Tab},      {"Edit2", ".5", "0.50", Qt::Key_Return},
        {"Edit3", "1000", "1000.00", Qt::Key_Tab},  {"Edit4", "5000.5", "5000.50", Qt::Key_Return},
        {"Edit5", "10", "10.00", Qt::Key_Tab},      {"Edit2", "0.955", "0.955", Qt::Key_Tab},
        {"Edit5", "abc", "abc", Qt::Key_Tab},       {"Edit5", "", "", Qt::Key_Tab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        TF_M_TypeBasic d;
        d.show();
        QApplication::setActiveWindow(&d);
        auto* box = d.findChild<QLineEdit*>(QLatin1String(c.box));
        paste(box, QString::fromLatin1(c.typed));
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, c.leave);
        EXPECT_NE(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
    }
    // What was shown is what is stored.
    TF_M_TypeBasic d;
    d.show();
    QApplication::setActiveWindow(&d);
    type(&d, "Edit1", QStringLiteral("银卡会员"));
    paste(d.Edit2, QStringLiteral("0.9"));
    QTest::keyClick(d.Edit2, Qt::Key_Tab);
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("0.90"));
    MsgBoxScript boxes;
    click(&d, "Button1");
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(money("select Dzl from Member_Type where M_T_Name = '银卡会员'"), Currency::FromString(QStringLiteral("0.9")));
}
