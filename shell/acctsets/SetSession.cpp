#include "shell/acctsets/SetSession.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/ProtectedSecret.h"

namespace {

const char* const RightColumns[] = {"U_Setup", "U_Purchase", "U_Sale", "U_Kc", "U_Money", "U_Other", "U_Member"};

QString text(const TMyADOQuery& q, const char* field)
{
    return (q.FieldIndex(field) >= 0) ? q.FieldByName(field).AsString() : QString();
}

bool flag(const TMyADOQuery& q, const char* field)
{
    return (q.FieldIndex(field) >= 0) && q.FieldByName(field).AsBoolean();
}

} // namespace

std::optional<OperatorRights> ReadOperatorRights(QSqlDatabase db, const QString& userName)
{
    TMyADOQuery q(db);
    q.SQL.Add(QStringLiteral("select * from Users where U_Name=:v0 and coalesce(u_ht,0)<>0"));
    q.Param(QStringLiteral("v0"), userName);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    OperatorRights r;
    if (userName == QLatin1String("admin")) {
        for (int i = 1; i <= 7; ++i)
            r.Rights[i] = QString(65, QLatin1Char('1'));
        r.Code = QStringLiteral("01");
        return r;
    }
    for (int i = 1; i <= 7; ++i)
        r.Rights[i] = text(q, RightColumns[i - 1]);
    r.Code = q.FieldByName("id").AsString();
    if (r.Code.size() > 2) r.Code = r.Code.right(2);
    return r;
}

SmsSettings ReadSmsSettings(QSqlDatabase db)
{
    TMyADOQuery q(db);
    q.SQL.Add(QStringLiteral("select * from SMS_SYS"));
    q.Open();
    SmsSettings s;
    if (q.IsEmpty()) return s;
    q.First();
    s.User = text(q, "SMS_Name");
    s.Password = ProtectedSecret::Unprotect(text(q, "SMS_Pass"));
    s.NetIndex = (q.FieldIndex("net") >= 0) ? q.FieldByName("net").AsInteger() : 0;
    s.BirthdayOn = flag(q, "hysr");
    s.BirthdayText = text(q, "hysr_nr");
    s.MemberSpendOn = flag(q, "hyxf");
    s.MemberSpendText = text(q, "hyxf_nr");
    s.TopUpOn = flag(q, "hyjf");
    s.TopUpText = text(q, "hyjf_nr");
    s.RedeemOn = flag(q, "dhjf");
    s.RedeemText = text(q, "dhjf_nr");
    s.CustomerSpendOn = flag(q, "khxf");
    s.CustomerSpendText = text(q, "khxf_nr");
    return s;
}

std::optional<SetSession> ReadSetSession(QSqlDatabase db, const QString& userName)
{
    SetSession s;
    if (!userName.isEmpty()) {
        auto op = ReadOperatorRights(db, userName);
        if (!op) return std::nullopt;
        s.HasOperator = true;
        s.Operator = *op;
    }
    s.Setup = ReadSysSetup(db);
    s.Company = ReadCompany(db);
    s.Sms = ReadSmsSettings(db);
    return s;
}

void ApplySetSession(const SetSession& s)
{
    if (s.HasOperator) {
        for (int i = 1; i <= 7; ++i)
            UserRights[i] = s.Operator.Rights[i];
        CurrentUserCode = s.Operator.Code;
    }

    SysCarID = s.Setup.CarID;
    ApplySysSetup(s.Setup);
    LabelCodeMode = s.Setup.Tm_lx;

    ApplyCompany(s.Company);

    SmsUser = s.Sms.User;
    SmsPassword = s.Sms.Password;
    SmsNetIndex = s.Sms.NetIndex;
    SmsBirthdayOn = s.Sms.BirthdayOn;
    SmsBirthdayText = s.Sms.BirthdayText;
    SmsMemberSpendOn = s.Sms.MemberSpendOn;
    SmsMemberSpendText = s.Sms.MemberSpendText;
    SmsTopUpOn = s.Sms.TopUpOn;
    SmsTopUpText = s.Sms.TopUpText;
    SmsRedeemOn = s.Sms.RedeemOn;
    SmsRedeemText = s.Sms.RedeemText;
    SmsCustomerSpendOn = s.Sms.CustomerSpendOn;
    SmsCustomerSpendText = s.Sms.CustomerSpendText;
}
