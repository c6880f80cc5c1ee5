// The small dialogs of the sale: the whole-sheet discount and the confirmation of the customer's
// SMS, driven by keys and clicks as the operator would.

#include "appkit/dialogs/TF_Send_SMS.h"
#include "appkit/dialogs/TF_bdzk.h"
#include "core/dm/Globals.h"
#include "platform/sms/SmsGateway.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/FakeSmsGateway.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::child;
using yytest::click;
using yytest::type;

// ---- 设置本单折扣 ----------------------------------------------------------------------------------

TEST(WholeSheetDiscount, RefusesRatesOutsideZeroToOneHoweverConfirmed)
{
    // The three ways to confirm the dialog. The same check has to stand behind all of them, so
    // refusals and accepted rates are spread over the three.
    enum How { Enter, F5, Button };
    // Both limits belong to the range: 0 and 1 are accepted, 1.001 and -0.1 are not. An empty
    // field has a message of its own and is not read as 0.
    const struct {
        const char* rate;
        How how;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"1.001", Enter, "折扣率不能大于1！"}, {"1.001", F5, "折扣率不能大于1！"},
        {"2", Button, "折扣率不能大于1！"},    {"-0.1", Enter, "折扣率不能小于0！"},
        {"", Button, "请输入正确的折扣率！"},  {"1", Enter, ""},
        {"1.000", F5, ""},                    {"0.9", Button, ""},
        {"0", Enter, ""},
    };
    for (const auto& c : cases) {
        TF_bdzk d;
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("设置本单折扣"));
        EXPECT_EQ(d.rateEdit->text(), QStringLiteral("1.000"));
        type(&d, "AdvEdit1", QString::fromUtf8(c.rate));
        // Without a queued answer the script expects no box; its empty list of texts is what
        // proves that an accepted rate raised no message.
        yytest::MsgBoxScript boxes;
        if (*c.refusal) boxes.answer(QMessageBox::Ok);
        if (c.how == Enter) QTest::keyClick(d.rateEdit, Qt::Key_Return);
        if (c.how == F5) QTest::keyClick(d.rateEdit, Qt::Key_F5);
        if (c.how == Button) click(&d, "Button1");
        if (*c.refusal) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.rate;
            EXPECT_TRUE(d.isVisible()) << c.rate;
            // 0 is also the value of QDialog::Rejected, so the result alone cannot tell an open
            // dialog from a cancelled one. The visibility check before it does.
            EXPECT_EQ(d.result(), 0);
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty()) << c.rate;
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.rate;
            // Compared as Currency, so "1.000" and 1 count as the same rate.
            EXPECT_EQ(d.Rate(), Currency::FromString(QString::fromUtf8(c.rate))) << c.rate;
        }
    }
}

TEST(WholeSheetDiscount, EscAndTheCloseButtonGiveNoRate)
{
    // The steps are queued before the dialogs open and used one per dialog in this order: Escape,
    // the close button, then a typed rate. The three calls of Ask below have to match them.
    yytest::ModalScript script;
    script.on(QStringLiteral("F_bdzk"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    script.on(QStringLiteral("F_bdzk"), [](QWidget* d) { click(d, "Button2"); });
    script.on(QStringLiteral("F_bdzk"), [](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("0.85"));
        QTest::keyClick(child<QLineEdit>(d, "AdvEdit1"), Qt::Key_Return);
    });
    // A closed dialog must give an empty result and not a rate of 0, because 0 is a rate the
    // operator may enter.
    EXPECT_FALSE(TF_bdzk::Ask());
    EXPECT_FALSE(TF_bdzk::Ask());
    EXPECT_EQ(TF_bdzk::Ask(), Currency::FromString(QStringLiteral("0.85")));
    EXPECT_EQ(script.pending(), 0);
}

// ---- 发送短信 -------------------------------------------------------------------------------------

TEST(SmsConfirmation, RefusesAnEmptyTextAndSelectsTheFirstRefusedCharacter)
{
    TF_Send_SMS d;
    d.SetRecipient(QStringLiteral("客户信息"), QStringLiteral("客户编号："), QStringLiteral("K001"),
                   QStringLiteral("客户名称："), QStringLiteral("仁和诊所"), QStringLiteral("13800000000"));
    d.SetText(QStringLiteral("  "));
    d.show();
    // The text is two blanks, yet all 60 characters remain: blanks at the ends are not counted.
    EXPECT_EQ(child<QLabel>(&d, "Label7")->text(), QStringLiteral("您还可以输入60个字"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("短信内容不能为空,请重新输入！")});
    }
    d.SetText(QStringLiteral("优惠[满减]50%"));
    // The text has nine characters, brackets, digits and the percent sign included, and each
    // counts as one: 60 - 9 = 51.
    EXPECT_EQ(d.counter->text(), QStringLiteral("您还可以输入51个字"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&d, "Button1");
        // The square brackets come earlier in the text and are let through, so the percent sign is
        // the first character refused.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("短信内容中存在非法字符“%”，请修改后再保存！")});
    }
    // The refused character is left selected, so the operator can type over it at once.
    EXPECT_EQ(d.textEdit->textCursor().selectedText(), QStringLiteral("%"));
    EXPECT_EQ(d.result(), 0);
    d.SetText(QStringLiteral(" 谢谢惠顾 "));
    QTest::keyClick(&d, Qt::Key_F5);
    // The same dialog accepts after two refusals, and Text() returns the message without the
    // blanks around it.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Text(), QStringLiteral("谢谢惠顾"));
}

TEST(SmsConfirmation, AClickOnThePhoneLetsTheOperatorChangeIt)
{
    TF_Send_SMS d;
    d.SetRecipient(QStringLiteral("客户信息"), QStringLiteral("客户编号："), QStringLiteral("K001"),
                   QStringLiteral("客户名称："), QStringLiteral("仁和诊所"), QStringLiteral("13800000000"));
    d.SetText(QStringLiteral("您好"));
    d.show();
    QApplication::setActiveWindow(&d);
    auto* phone = child<QLabel>(&d, "Label6");
    EXPECT_EQ(phone->toolTip(), QStringLiteral("点击修改联系电话"));
    // The label turns into an edit field when clicked. Return puts the number back into the label
    // without its blanks and hides the field, and Phone() gives the changed number.
    QTest::mouseClick(phone, Qt::LeftButton);
    auto* edit = child<QLineEdit>(&d, "Edit1");
    ASSERT_TRUE(edit->isVisible());
    type(&d, "Edit1", QStringLiteral(" 13911112222 "));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(phone->text(), QStringLiteral("13911112222"));
    EXPECT_EQ(d.Phone(), QStringLiteral("13911112222"));
}

// Fixture for messages sent after a sale. SetUp logs the program's gateway in against the fake
// server and puts the same account into the session globals, which SendAutomaticSms depends on
// because its argument carries no credentials. The tests then compare what the fake server
// received with the rows in SMS_Record.
class AutomaticSmsTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        SetSmsGateway(nullptr);
        gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
        // A return of 0 means the login succeeded. This is the single request that the last test
        // finds on the server.
        ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
        SmsUser = QStringLiteral("yd001");
        SmsPassword = QStringLiteral("pw");
        CurrentUserName = QStringLiteral("admin");
    }
    void TearDown() override
    {
        SetSmsGateway(nullptr);
        ResetSessionState();
        DbTest::TearDown();
    }
    // The blanks around the default number are deliberate: the tests expect it without them in the
    // dialog, at the gateway and in the record. The fields are filled by position and are nearly
    // all strings, so two swapped values would still compile.
    AutomaticSms customerSms(const QString& phone = QStringLiteral(" 13800000000 ")) const
    {
        return {QStringLiteral("客户信息"), QStringLiteral("客户编号："), QStringLiteral("K001"),
                QStringLiteral("客户名称："), QStringLiteral("仁和诊所"), phone,
                QStringLiteral("仁和诊所您好，本次消费100.00元"), QStringLiteral("客户消费")};
    }
    int records() { return scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(); }

    yytest::FakeSmsGateway gateway;
};

TEST_F(AutomaticSmsTest, WithoutTheDialogTheMessageGoesAtOnceAndIsRecorded)
{
    ShowSmsDialog = false;
    const auto o = SendAutomaticSms(customerSms());
    // An empty result means that no message was attempted, so this must hold before the result is
    // read. Whether the message went out is told by its member sent.
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->sent);
    ASSERT_EQ(gateway.sent().size(), 1);
    EXPECT_EQ(gateway.sent()[0].mobiles, QStringLiteral("13800000000"));
    auto r = open(QStringLiteral("select Tel, nr, M_Name, zt, U_Name, bz from SMS_Record"));
    EXPECT_EQ(r->FieldByName("Tel").AsString(), QStringLiteral("13800000000"));
    EXPECT_EQ(r->FieldByName("nr").AsString(), QStringLiteral("仁和诊所您好，本次消费100.00元"));
    EXPECT_EQ(r->FieldByName("M_Name").AsString(), QStringLiteral("仁和诊所"));
    EXPECT_EQ(r->FieldByName("zt").AsString(), QStringLiteral("发送完成！"));
    EXPECT_EQ(r->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
    EXPECT_EQ(r->FieldByName("bz").AsString(), QStringLiteral("客户消费"));
}

TEST_F(AutomaticSmsTest, TheDialogSendsWhatTheOperatorConfirmedAndCancelSendsNothing)
{
    ShowSmsDialog = true;
    yytest::ModalScript script;
    // The dialog opens with the sale's data and the trimmed number. The text is then replaced, so
    // that the check on the gateway shows the operator's version was sent and not the one passed
    // in.
    script.on(QStringLiteral("F_Send_SMS"), [](QWidget* w) {
        auto* d = static_cast<TF_Send_SMS*>(w);
        EXPECT_EQ(d->recipientGroup->title(), QStringLiteral("客户信息"));
        EXPECT_EQ(d->idCaption->text(), QStringLiteral("客户编号："));
        EXPECT_EQ(d->idValue->text(), QStringLiteral("K001"));
        EXPECT_EQ(d->nameValue->text(), QStringLiteral("仁和诊所"));
        EXPECT_EQ(d->phoneValue->text(), QStringLiteral("13800000000"));
        d->textEdit->setPlainText(QStringLiteral("改过的内容"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    script.on(QStringLiteral("F_Send_SMS"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    const auto sent = SendAutomaticSms(customerSms());
    ASSERT_TRUE(sent);
    EXPECT_EQ(gateway.sent().value(0).content, QStringLiteral("改过的内容"));
    // The second dialog is left with Escape. The counts below stay at one, so a cancelled message
    // is neither sent nor recorded.
    EXPECT_FALSE(SendAutomaticSms(customerSms()));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(gateway.sent().size(), 1);
    EXPECT_EQ(records(), 1);
}

TEST_F(AutomaticSmsTest, DontShowAgainSwitchesTheDialogOff)
{
    ShowSmsDialog = true;
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Send_SMS"), [](QWidget* d) {
        // The box is ticked before confirming, and the current message still goes out; the switch
        // takes effect from the next one.
        click(d, "CheckBox1");
        click(d, "Button1");
    });
    ASSERT_TRUE(SendAutomaticSms(customerSms()));
    // The choice is held in two places: the global for the running session and SMS_TX in Sys_Setup
    // for later ones.
    EXPECT_FALSE(ShowSmsDialog);
    EXPECT_EQ(scalar(QStringLiteral("select SMS_TX from Sys_Setup")).toInt(), 0);
    // No step is left in the script, so this call has to manage without a dialog. The second
    // record confirms that the message was sent.
    ASSERT_TRUE(SendAutomaticSms(customerSms())) << "no dialog any more";
    EXPECT_EQ(records(), 2);
}

TEST_F(AutomaticSmsTest, NothingWithoutAnAccountOrAPhone)
{
    ShowSmsDialog = false;
    // A number of blanks counts as no number. The account is still complete here, so the phone
    // alone is the reason to refuse.
    EXPECT_FALSE(SendAutomaticSms(customerSms(QStringLiteral("   "))));
    SmsPassword.clear();
    EXPECT_FALSE(SendAutomaticSms(customerSms()));
    // Both refusals must come before the server is contacted: the count stays at the one login
    // from SetUp, and no record is written for either.
    EXPECT_EQ(gateway.requestCount(), 1) << "only the login";
    EXPECT_EQ(records(), 0);
}

} // namespace
