// Stored value: the bonus rules and their proposal, the amount boxes' key filter, the top-up with its
// journal row, account balance, SMS and ticket, and the withdrawal floor. (The journal and its
// reprint through the print routines: tests/app/prints.)

#include "appkit/dialogs/TF_Send_SMS.h"
#include "core/sms/AutoSms.h"
#include "members/stored/StoredValue.h"
#include "members/stored/TF_M_Money.h"
#include "platform/IniFile.h"
#include "platform/sms/SmsGateway.h"
#include "tests/harness/FakeSmsGateway.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/members/stored/StoredValueFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace yytest;


TEST_F(StoredValueTest, BonusIsTheBestSingleRuleAtOrBelowTheAmount)
{
    EXPECT_EQ(StoredValue::ProposeBonus(M("100")), Currency()); // no rules
    ASSERT_EQ(StoredValue::SaveRule({0, QStringLiteral(" 满百送十 "), QStringLiteral("100"), QStringLiteral("10")}), std::nullopt);
    ASSERT_EQ(StoredValue::SaveRule({0, QStringLiteral("满五百"), QStringLiteral("500"), QStringLiteral("80")}), std::nullopt);
    const struct {
        const char* paid;
        const char* bonus;
    } cases[] = {{"99.99", "0"}, {"100", "10"}, {"600", "80"}, {"0", "0"}, {"-50", "0"}};
    for (const auto& c : cases) EXPECT_EQ(StoredValue::ProposeBonus(M(c.paid)), M(c.bonus)) << c.paid;
    // A tie on the threshold gives the larger bonus.
    int id = 0;
    ASSERT_EQ(StoredValue::SaveRule({0, QStringLiteral("同额"), QStringLiteral("100"), QStringLiteral("15")}, &id), std::nullopt);
    EXPECT_EQ(StoredValue::ProposeBonus(M("100")), M("15"));
    EXPECT_EQ(text("select bz from hyczyh where id = :v0", {id}), QStringLiteral("储值[100]元，赠送[15]元"));
    EXPECT_EQ(text("select mc from hyczyh where czje = 100 and yhje = 10"), QStringLiteral("满百送十"));
    // Changing and deleting by id; an empty name is refused.
    ASSERT_EQ(StoredValue::SaveRule({id, QStringLiteral("同额"), QStringLiteral("100"), QStringLiteral("5")}), std::nullopt);
    EXPECT_EQ(StoredValue::ProposeBonus(M("100")), M("10"));
    EXPECT_EQ(StoredValue::SaveRule({0, QStringLiteral("  "), QStringLiteral("1"), QStringLiteral("1")}),
              QStringLiteral("优惠名称不能为空！"));
    exec("delete from hyczyh");
    EXPECT_EQ(StoredValue::ProposeBonus(M("600")), Currency());
}

TEST(StoredValueKeys, TheAmountBoxesTakeOnlyAWellFormedAmount)
{
    const struct {
        const char* text;
        int caret;
        char16_t key;
        bool accepted;
    } cases[] = {
        {"12", 2, u'5', true},   {"12", 2, u'a', false},  {"12", 2, u' ', false},  {"12", 2, u'\b', true},
        {"12", 2, u'.', true},   {"1.2", 3, u'.', false}, {"1.25", 4, u'3', false}, {"1.2", 3, u'5', true},
        {"1.25", 0, u'9', true}, {"12345", 2, u'.', false}, {"123", 1, u'.', true}, {"", 0, u'-', true},
        {"12", 0, u'-', true},   {"12", 1, u'-', false},  {"-12", 0, u'+', false}, {"1-", 0, u'+', false},
        {"-12", 0, u'.', false}, {"-12", 0, u'5', false}, {"", 0, u'.', true},     {"5", 1, u'x', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredValue::AmountKeyAccepted(QString::fromLatin1(c.text), c.caret, QChar(c.key)), c.accepted)
            << c.text << " caret " << c.caret << " key " << QString(QChar(c.key)).toStdString();
}

TEST_F(StoredValueTest, ATopUpRaisesTheCardByBothAndTheAccountByTheAmountReceived)
{
    const Currency before = balance(QStringLiteral("现金")); // 50 opening
    const int logs = count("select count(*) from UseLog");
    const auto out = StoredValue::Run(topUp("200", "20"), recording());
    ASSERT_TRUE(out.saved) << out.error.toStdString() << out.refusal.toStdString();
    EXPECT_EQ(stored(), M("220"));
    EXPECT_EQ(out.balance, M("220"));
    auto row = open(QStringLiteral("select M_M_Money, M_Yh_Money, dqje, Settlement, U_Name, M_M_bz, M_DataTime from M_Money"));
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("M_M_Money").AsCurrency(), M("200"));
    EXPECT_EQ(row->FieldByName("M_Yh_Money").AsCurrency(), M("20"));
    EXPECT_EQ(row->FieldByName("dqje").AsCurrency(), before + M("200"));
    EXPECT_EQ(row->FieldByName("M_M_bz").AsString(), QStringLiteral("现金交费"));
    EXPECT_EQ(row->FieldByName("M_DataTime").AsString().size(), 19);
    EXPECT_EQ(balance(QStringLiteral("现金")), before + M("200"));
    EXPECT_EQ(money("select f_dqje('现金')"), before + M("200"));
    EXPECT_EQ(count("select count(*) from UseLog"), logs); // a top-up writes no operation log
    // No SMS (switched off) and no ticket (not asked for).
    EXPECT_TRUE(m_sms.isEmpty());
    EXPECT_TRUE(m_slips.isEmpty());

    // An amount received of 0 is no top-up, whatever the bonus: refused, nothing written, no ticket.
    auto zero = topUp("0", "10");
    zero.printSlip = true;
    const auto refused = StoredValue::Run(zero, recording());
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.refusal, QStringLiteral("实收金额不能为0，请重新输入！"));
    EXPECT_EQ(journalRows(), 1);
    EXPECT_EQ(stored(), M("220"));
    EXPECT_TRUE(m_slips.isEmpty());

    // The ticket, when asked for, shows the balance after the top-up.
    auto in = topUp("1", "0");
    in.printSlip = true;
    ASSERT_TRUE(StoredValue::Run(in, recording()).saved);
    ASSERT_EQ(m_slips.size(), 1);
    EXPECT_EQ(m_slips[0].Balance, M("221"));
    EXPECT_EQ(m_slips[0].PayAccount, QStringLiteral("现金"));
    EXPECT_EQ(m_slips[0].Operator, QStringLiteral("admin"));
    EXPECT_EQ(journalRows(), 2);
}

TEST_F(StoredValueTest, AWithdrawalMayEmptyTheCardButNeverGoBelowZero)
{
    ASSERT_TRUE(StoredValue::Run(topUp("30", "0"), recording()).saved);
    const Currency account = balance(QStringLiteral("现金"));
    // -31 on 30: refused, nothing written.
    auto out = StoredValue::Run(topUp("-31", "0"), recording());
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.refusal, QStringLiteral("卡内金额不足，交费后卡内金额不能小于0！"));
    EXPECT_EQ(stored(), M("30"));
    EXPECT_EQ(journalRows(), 1);
    EXPECT_EQ(balance(QStringLiteral("现金")), account);
    // -30 on 30: the card is empty, the account gives the money back.
    ASSERT_TRUE(StoredValue::Run(topUp("-30", "0"), recording()).saved);
    EXPECT_EQ(stored(), Currency());
    EXPECT_EQ(balance(QStringLiteral("现金")), account - M("30"));
    // A bonus rides on money received: a withdrawal with a bonus is refused, not netted (-10 with a
    // bonus of 5 is no withdrawal of 5); the card, the journal and the account stay as they were.
    ASSERT_TRUE(StoredValue::Run(topUp("30", "0"), recording()).saved);
    for (const char* bonus : {"5", "0.01", "-5"}) {
        SCOPED_TRACE(bonus);
        out = StoredValue::Run(topUp("-10", bonus), recording());
        EXPECT_FALSE(out.saved);
        EXPECT_EQ(out.refusal, QStringLiteral("取出储值时赠送金额只能为0！"));
        EXPECT_EQ(StoredValue::Post(topUp("-10", bonus)), QStringLiteral("取出储值时赠送金额只能为0！"));
        EXPECT_EQ(stored(), M("30"));
        EXPECT_EQ(journalRows(), 3);
        EXPECT_EQ(balance(QStringLiteral("现金")), account);
    }
    ASSERT_TRUE(StoredValue::Run(topUp("-30", "0"), recording()).saved);
    // A member already below 0 (the counter overdrew) can still pay in.
    exec("update Member set M_Money = -10 where M_ID = '00001'");
    ASSERT_TRUE(StoredValue::Run(topUp("5", "0"), recording()).saved);
    EXPECT_EQ(stored(), M("-5"));
    // No account, or a member that is gone.
    EXPECT_EQ(StoredValue::Run(topUp("5", "0", QString()), recording()).refusal, QStringLiteral("请先选择收款账户！"));
    auto gone = topUp("5", "0");
    gone.memberId = QStringLiteral("99999");
    EXPECT_EQ(StoredValue::Run(gone, recording()).refusal, QStringLiteral("该会员不存在！"));
    EXPECT_EQ(count("select count(*) from M_Money where M_ID = '99999'"), 0);
}

TEST_F(StoredValueTest, ADatabaseErrorWritesNothingAndSendsNothing)
{
    SmsUser = QStringLiteral("yd001");
    SmsPassword = QStringLiteral("pw");
    SmsTopUpOn = true;
    auto in = topUp("100", "10", QString(150, u'账')); // longer than an account name may be
    in.printSlip = true;
    const auto out = StoredValue::Run(in, recording());
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(stored(), Currency());
    EXPECT_EQ(journalRows(), 0);
    EXPECT_TRUE(m_sms.isEmpty());
    EXPECT_TRUE(m_slips.isEmpty());
}

TEST_F(StoredValueTest, TheSmsGoesOnlyWithTheSwitchAPhoneAndAnAccountAndIsRecordedWhateverTheAnswer)
{
    FakeSmsGateway gateway;
    gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
    ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
    SmsTopUpText = QStringLiteral("<会员姓名>交费<交费金额>元赠<优惠金额>元，余额<卡内余额>元，消费<消费金额>元<生日日期>");
    ShowSmsDialog = false;
    const auto followers = StoredValue::DefaultFollowers(nullptr);

    // Switched off; then on without a gateway account; then on with no phone: nothing sent or recorded.
    ASSERT_TRUE(StoredValue::Run(topUp("100", "10"), followers).saved);
    SmsTopUpOn = true;
    ASSERT_TRUE(StoredValue::Run(topUp("1", "0"), followers).saved);
    SmsUser = QStringLiteral("yd001");
    SmsPassword = QStringLiteral("pw");
    auto noPhone = topUp("1", "0");
    noPhone.phone = QStringLiteral("  ");
    ASSERT_TRUE(StoredValue::Run(noPhone, followers).saved);
    EXPECT_EQ(count("select count(*) from SMS_Record"), 0);
    EXPECT_TRUE(gateway.sent().isEmpty());

    // With all three and the dialog off: sent at once; a refused send is recorded as well.
    gateway.forceCode(QStringLiteral("send"), 7020);
    ASSERT_TRUE(StoredValue::Run(topUp("100", "10"), followers).saved);
    auto r = open(QStringLiteral("select Tel, nr, M_Name, bz, sl, U_Name, zt from SMS_Record"));
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName("Tel").AsString(), QStringLiteral("13800000001"));
    EXPECT_EQ(r->FieldByName("nr").AsString(), QStringLiteral("张三交费100.00元赠10.00元，余额222.00元，消费0.00元"));
    EXPECT_EQ(r->FieldByName("bz").AsString(), QStringLiteral("会员交费"));
    EXPECT_EQ(r->FieldByName("sl").AsInteger(), 1);
    EXPECT_FALSE(r->FieldByName("zt").AsString().isEmpty());
    EXPECT_EQ(stored(), M("222")); // the refused SMS undid nothing
}

TEST_F(StoredValueTest, TheDialogProposesConfirmsAndSaves)
{
    exec("insert into hyczyh(mc,czje,yhje,bz) values('满百',100,10,'')");
    IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))).WriteString(QStringLiteral("F_M_Money"),
                                                                          QStringLiteral("AdvComboBox1"), QStringLiteral("银行"));
    TF_M_Money d;
    d.SetFollowers(recording());
    d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), Currency(), QStringLiteral("138"));
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.AdvComboBox1->currentText(), QStringLiteral("银行")); // remembered
    d.Edit1->setFocus();
    d.Edit1->selectAll();
    QTest::keyClicks(d.Edit1, QStringLiteral("12a0.555"));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("120.55"));
    QTest::keyClick(d.Edit1, Qt::Key_Return); // leaves the box: the bonus is proposed
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("10.00"));
    EXPECT_EQ(d.Edit3->text(), QStringLiteral("130.55"));
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        d.Button1Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("会员编号：00001\r实收金额：120.55\r优惠金额：10.00\r收款账户：银行\r"
                                                         "请确定以前的交费信息是否正确？"));
        EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(journalRows(), 0);
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        QTest::keyClick(&d, Qt::Key_F5);
    }
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(stored(), M("130.55"));
    EXPECT_EQ(text("select Settlement from M_Money"), QStringLiteral("银行"));
}
