#pragma once
// A member "00001" with a phone, top-up inputs and followers that only record what would have gone
// out (the SMS texts, the tickets).

#include "appkit/dialogs/TF_Send_SMS.h"
#include "core/sms/AutoSms.h"
#include "members/stored/StoredValue.h"
#include "platform/sms/SmsGateway.h"
#include "tests/members/MemberFixture.h"
#include "tests/harness/Money.h"

namespace yytest {

class StoredValueTest : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        MemberInput in = Member(QStringLiteral("00001"));
        in.tel = QStringLiteral("13800000001");
        saveOk(in);
    }
    void TearDown() override
    {
        SetSmsGateway(nullptr);
        MemberFixture::TearDown();
    }
    StoredValue::TopUpInput topUp(const char* paid, const char* bonus, const QString& account = QStringLiteral("现金"))
    {
        StoredValue::TopUpInput in;
        in.memberId = QStringLiteral("00001");
        in.memberName = QStringLiteral("张三");
        in.phone = QStringLiteral("13800000001");
        in.paid = M(paid);
        in.bonus = M(bonus);
        in.account = account;
        in.remark = QStringLiteral("现金交费");
        return in;
    }
    // Followers that only record what would have gone out.
    StoredValue::Followers recording()
    {
        StoredValue::Followers f;
        f.sms = [this](const AutomaticSms& s) { m_sms << s.text; };
        f.slip = [this](const Printing::TPrint_Hycz& s) { m_slips << s; };
        return f;
    }
    Currency stored() { return money("select M_Money from Member where M_ID = '00001'"); }
    int journalRows() { return count("select count(*) from M_Money where M_ID = '00001'"); }

    QStringList m_sms;
    QList<Printing::TPrint_Hycz> m_slips;
};

} // namespace yytest
