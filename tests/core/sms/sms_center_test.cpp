// The SMS screen's work against the loopback gateway: login answers and what each one stores, the
// balance, the password change, templates and switches, the content and number checks, the bulk send
// with its record, the recipient lists, the records and their clearing, and the number imports.

#include "core/dm/Globals.h"
#include "core/sms/AutoSms.h"
#include "core/sms/SmsCenter.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"
#include "platform/sheet/Sheet.h"
#include "platform/sms/SmsGateway.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/FakeSmsGateway.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using SmsCenter::Focus;

// Fixture for the tests that need the database and the gateway. The production code reaches the
// fake through the server list written to the ini file, so a test steers an answer with forceCode
// and then looks at what came back, at SMS_SYS or SMS_Record, and at the session globals.
class SmsCenterTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // The home has to be set before anything reads the ini file: the login writes its Net
        // entry to the same Sys_Setup.ini that iniPath() names, inside the temporary directory.
        AppHome::SetPath(home.path());
        // SmsUser, SmsPassword and the other globals outlive a test object, so they are reset here
        // and again in TearDown. The user name is set after the reset so that the reset cannot
        // undo it.
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        SetSmsGateway(nullptr);
        // The balance of 1234 comes back as "123条" in the balance test, so its last digit is not a
        // whole message.
        gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw1"), 1234);
        IniFile ini(iniPath());
        // Both list entries lead to the same fake, so a login works with index 0, as in login(),
        // and with index 1, as in the login test.
        ini.WriteString(QStringLiteral("SMS"), QStringLiteral("List0"), gateway.serverList());
        ini.WriteString(QStringLiteral("SMS"), QStringLiteral("List1"), gateway.serverList());
    }
    void TearDown() override
    {
        // A test's sink may hold a reference to a local list that is gone by now, so it is dropped
        // before anything else can report a status.
        SmsCenter::SetStatusSink({});
        SetSmsGateway(nullptr);
        ResetSessionState();
        DbTest::TearDown();
    }
    QString iniPath() const { return home.filePath(QStringLiteral("Sys_Setup.ini")); }
    // Reads without a where clause, as the tests treat SMS_SYS as a single settings row. The value
    // is the protected text, not the password itself.
    QString storedPassword() { return scalar(QStringLiteral("select SMS_Pass from SMS_SYS")).toString(); }
    // Leaves the account and the protected password in SMS_SYS and the clear password in
    // SmsPassword, which the password change relies on. A failing ASSERT_TRUE ends this helper but
    // not the test that called it.
    void login()
    {
        ASSERT_TRUE(SmsCenter::Login(QStringLiteral("yd001"), QStringLiteral("pw1"), 0).ok);
    }

    QTemporaryDir home;
    yytest::FakeSmsGateway gateway;
    // A fixed moment with one-digit hour, minute and second, so the record's text also proves the
    // padding: 9:5:7 is stored as 09:05:07.
    const QDateTime at{QDate(2026, 12, 14), QTime(9, 5, 7)};
};

// The refused logins come first, while nothing is stored yet. That order matters: once a password
// is stored, an empty password box is no longer refused but falls back on it.
TEST_F(SmsCenterTest, OnlyAnAcceptedLoginStoresTheAccount)
{
    // The blank account and password are single spaces, so the checks must trim before they test
    // for empty. The two forced rows stand for codes without a text of their own, which are shown
    // by number and move the focus nowhere.
    const struct {
        int forced; // -999: the gateway answers as it would
        const char* account;
        const char* password;
        bool ok;
        const char* message;
        Focus focus;
    } cases[] = {
        {-999, " ", "pw1", false, "用户名称不能为空,请重新输入！", Focus::Account},
        {-999, "yd001", " ", false, "用户密码不能为空,请重新输入！", Focus::Password},
        {-999, "nobody", "pw1", false, "用户名不存在或错误，请重新输入！", Focus::Account},
        {-999, "yd001", "wrong", false, "密码错误，请重新输入！", Focus::Password},
        {7099, "yd001", "pw1", false, "短信用户登录失败，错误代码：7099", Focus::None},
        {-1, "yd001", "pw1", false, "短信用户登录失败，错误代码：-1", Focus::None},
    };
    for (const auto& c : cases) {
        // A forced code stays in force until the next call for the same request, so each row sets
        // its own and -999 is restored after the loop.
        gateway.forceCode(QStringLiteral("init"), c.forced);
        const auto r = SmsCenter::Login(QString::fromUtf8(c.account), QString::fromUtf8(c.password), 1);
        EXPECT_EQ(r.ok, c.ok) << c.message;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focus, c.focus) << c.message;
        // The coalesce makes a null name and an empty one look alike; either counts as nothing
        // stored.
        EXPECT_TRUE(scalar(QStringLiteral("select coalesce(SMS_Name,'') from SMS_SYS")).toString().isEmpty()) << c.message;
        EXPECT_TRUE(storedPassword().isEmpty()) << c.message;
        EXPECT_TRUE(SmsUser.isEmpty() && SmsPassword.isEmpty()) << c.message;
        // The ini file is opened afresh for each look, so the check sees what is in the file and
        // not values held by an earlier object.
        EXPECT_TRUE(IniFile(iniPath()).ReadString(QStringLiteral("SMS"), QStringLiteral("Net")).isEmpty()) << c.message;
    }
    gateway.forceCode(QStringLiteral("init"), -999);

    // The spaces around both values must be gone in the table and in the globals, or the exact
    // comparisons below fail.
    const auto r = SmsCenter::Login(QStringLiteral(" yd001 "), QStringLiteral(" pw1 "), 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("登录成功！"));
    EXPECT_EQ(scalar(QStringLiteral("select SMS_Name from SMS_SYS")).toString(), QStringLiteral("yd001"));
    EXPECT_EQ(scalar(QStringLiteral("select net from SMS_SYS")).toInt(), 1);
    const QString stored = storedPassword();
    // Three checks together: the text carries the protected form, the clear password does not
    // appear inside it, and unprotecting it gives the password back.
    EXPECT_TRUE(ProtectedSecret::IsProtected(stored)) << "never the clear password";
    EXPECT_FALSE(stored.contains(QStringLiteral("pw1")));
    EXPECT_EQ(ProtectedSecret::Unprotect(stored), QStringLiteral("pw1"));
    EXPECT_EQ(SmsUser, QStringLiteral("yd001"));
    EXPECT_EQ(SmsPassword, QStringLiteral("pw1"));
    EXPECT_EQ(SmsNetIndex, 1);
    // Net keeps the text of the chosen server list, while the index of the choice goes to the net
    // column and to SmsNetIndex.
    EXPECT_EQ(IniFile(iniPath()).ReadString(QStringLiteral("SMS"), QStringLiteral("Net")), gateway.serverList());

    // An empty password box logs in with the stored password.
    SmsPassword.clear();
    // The global was cleared just before, so the password has to come from SMS_SYS. The login
    // unprotects it and puts the clear form back into SmsPassword.
    EXPECT_TRUE(SmsCenter::Login(QStringLiteral("yd001"), QString(), 0).ok);
    EXPECT_EQ(SmsPassword, QStringLiteral("pw1"));
    EXPECT_FALSE(SmsCenter::ReadSettings().account.isEmpty());
    EXPECT_TRUE(SmsCenter::ReadSettings().passwordStored);
}

TEST_F(SmsCenterTest, BalanceInMessagesAndTheStatusPane)
{
    QStringList status;
    // Collects each status text in order, so the test can tell both that a text was sent and that
    // none was.
    SmsCenter::SetStatusSink([&](const QString& t) { status << t; });
    // Before a login the query reports code 10054 with a message for the user and leaves the
    // status pane alone.
    auto r = SmsCenter::QueryBalance();
    EXPECT_EQ(r.code, 10054);
    EXPECT_EQ(r.message, QStringLiteral("用户未登录，请先登录！"));
    EXPECT_TRUE(status.isEmpty());

    login();
    r = SmsCenter::QueryBalance();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.label, QStringLiteral("123条"));
    EXPECT_TRUE(r.message.isEmpty());
    // Comparing the whole list shows that one successful query sends exactly one status text, with
    // the same "123条" as the label. Success has no message.
    EXPECT_EQ(status, QStringList{QStringLiteral("短信用户登录成功;剩余条数:123条")});

    // Another failure code gives the general network message instead of the number, unlike a
    // failed login.
    gateway.forceCode(QStringLiteral("balance"), 5);
    r = SmsCenter::QueryBalance();
    EXPECT_EQ(r.message, QStringLiteral("出现错误：请查询网络！"));
}

TEST_F(SmsCenterTest, PasswordChangeComparesTheClearPasswordAndStoresTheNewOneProtected)
{
    login();
    // The rows follow the order of the checks: empty old password, empty new one, unequal pair,
    // wrong old one. An unequal pair sends the focus back to the new password, and none of these
    // refusals closes the dialog.
    const struct {
        const char *oldPw, *newPw, *confirm;
        const char* message;
        Focus focus;
        bool close;
    } refused[] = {
        {" ", "n", "n", "原始密码不能为空！", Focus::OldPassword, false},
        {"pw1", " ", "", "新密码不能为空，请重新输入！", Focus::NewPassword, false},
        {"pw1", "n1", "n2", "两次输入的密码不相同，请重新输入！", Focus::NewPassword, false},
        {"pw2", "n1", "n1", "原始密码不能正确，请重新输入！", Focus::OldPassword, false},
    };
    // The protected text is kept for comparison, so a rewrite that changed the stored text would
    // show up as well as a changed password.
    const QString before = storedPassword();
    for (const auto& c : refused) {
        const auto r = SmsCenter::ChangePassword(QString::fromUtf8(c.oldPw), QString::fromUtf8(c.newPw),
                                                 QString::fromUtf8(c.confirm));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focus, c.focus) << c.message;
        EXPECT_EQ(r.close, c.close) << c.message;
        EXPECT_FALSE(r.changed);
    }
    EXPECT_EQ(storedPassword(), before);

    // The answer for a user not logged in is the one failure here that closes the dialog, since no
    // other input in it could help.
    gateway.forceCode(QStringLiteral("password"), 10054);
    auto r = SmsCenter::ChangePassword(QStringLiteral("pw1"), QStringLiteral("n1"), QStringLiteral("n1"));
    EXPECT_EQ(r.message, QStringLiteral("用户还未登录，请先登录！"));
    EXPECT_TRUE(r.close);
    // When the gateway fails, neither the table nor SmsPassword may take the new password.
    // Otherwise the next login would use one the gateway never accepted.
    gateway.forceCode(QStringLiteral("password"), 3);
    r = SmsCenter::ChangePassword(QStringLiteral("pw1"), QStringLiteral("n1"), QStringLiteral("n1"));
    EXPECT_EQ(r.message, QStringLiteral("出现异常！请查询网络！"));
    EXPECT_EQ(storedPassword(), before);
    EXPECT_EQ(SmsPassword, QStringLiteral("pw1"));

    gateway.forceCode(QStringLiteral("password"), -999);
    // The new password has spaces and the confirmation has none, so they count as equal only if
    // both are trimmed before the comparison.
    r = SmsCenter::ChangePassword(QStringLiteral(" pw1 "), QStringLiteral(" new2 "), QStringLiteral("new2"));
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.message, QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！"));
    EXPECT_EQ(SmsPassword, QStringLiteral("new2"));
    EXPECT_TRUE(ProtectedSecret::IsProtected(storedPassword()));
    EXPECT_EQ(ProtectedSecret::Unprotect(storedPassword()), QStringLiteral("new2"));
    // A direct login with the new password answers 0, which proves that the gateway's account was
    // changed along with the table and the global.
    EXPECT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("new2")), 0);
}

TEST_F(SmsCenterTest, TemplatesRefuseCharactersButTheCustomerOneAndSwitchesAreWritten)
{
    using T = SmsCenter::Template;
    // Ties each template to its SMS_SYS column and to the global that holds its text, as a save
    // has to update both.
    const struct {
        T which;
        const char* column;
        QString* copy;
    } kinds[] = {
        {T::Birthday, "hysr_nr", &SmsBirthdayText},
        {T::TopUp, "hyjf_nr", &SmsTopUpText},
        {T::MemberSpend, "hyxf_nr", &SmsMemberSpendText},
        {T::CustomerSpend, "khxf_nr", &SmsCustomerSpendText},
    };
    // Holds angle brackets, which placeholders need and which pass, and square brackets, which are
    // refused.
    const QString bracketed = QStringLiteral("祝<会员姓名>生日快乐[店]");
    for (const auto& k : kinds) {
        const QString column = QString::fromLatin1(k.column);
        // Blank text is refused for all four kinds, so the exception for the customer template
        // covers just the character check.
        auto r = SmsCenter::SaveTemplate(k.which, QStringLiteral("  "));
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.message, QStringLiteral("短信内容不能为空,请重新输入！"));
        r = SmsCenter::SaveTemplate(k.which, bracketed);
        if (k.which == T::CustomerSpend) {
            EXPECT_TRUE(r.saved) << "the customer template is saved unchecked";
            EXPECT_EQ(r.message, QStringLiteral("保存成功！"));
            // The column name is put into the statement because a bound parameter cannot stand for
            // a column. It comes from the fixed table above.
            EXPECT_EQ(scalar(QStringLiteral("select %1 from SMS_SYS").arg(column)).toString(), bracketed);
            EXPECT_EQ(*k.copy, bracketed);
        } else {
            EXPECT_FALSE(r.saved) << k.column;
            EXPECT_EQ(r.message, QStringLiteral("短信内容中存在非法字符“[”，请修改后再保存！"));
            // The selection starts at the offending character. Counting from 0, the "[" in this
            // text is at 11.
            EXPECT_EQ(r.selectFrom, bracketed.indexOf(QLatin1Char('[')));
            // A refused text must not reach the column, which is still empty at this point.
            EXPECT_TRUE(scalar(QStringLiteral("select coalesce(%1,'') from SMS_SYS").arg(column)).toString().isEmpty());
            r = SmsCenter::SaveTemplate(k.which, QStringLiteral(" 您好<会员姓名> "));
            EXPECT_TRUE(r.saved);
            EXPECT_EQ(*k.copy, QStringLiteral("您好<会员姓名>"));
        }
    }

    using S = SmsCenter::Switch;
    // AutoLogin has a column but no global copy, hence the null pointer and the test for it in the
    // loop.
    const struct {
        S which;
        const char* column;
        bool* copy;
    } switches[] = {{S::Birthday, "hysr", &SmsBirthdayOn},
                    {S::TopUp, "hyjf", &SmsTopUpOn},
                    {S::MemberSpend, "hyxf", &SmsMemberSpendOn},
                    {S::CustomerSpend, "khxf", &SmsCustomerSpendOn},
                    {S::AutoLogin, "Auto_dl", nullptr}};
    for (const auto& s : switches) {
        // On and then off, so both values are seen to be written, whatever the column held at
        // first.
        for (bool on : {true, false}) {
            SmsCenter::SetSwitch(s.which, on);
            EXPECT_EQ(scalar(QStringLiteral("select %1 from SMS_SYS").arg(QLatin1String(s.column))).toInt(), on ? 1 : 0);
            if (s.copy) {
                EXPECT_EQ(*s.copy, on) << s.column;
            }
        }
    }
}

TEST_F(SmsCenterTest, ContentCheckAndTheGbkLength)
{
    // The text itself is fine; the missing login alone refuses it, and no word is blamed.
    auto r = SmsCenter::CheckContent(QStringLiteral("您好"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("用户未登录，请先登录！"));
    login();
    r = SmsCenter::CheckContent(QStringLiteral(" 您好 "));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("检查完成，输入内容全部合法！"));
    // The refused word comes back on its own as well as in the message, so a caller need not take
    // the message apart.
    r = SmsCenter::CheckContent(QStringLiteral("这是违禁的话"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("内容含有非法词语(违禁)"));
    EXPECT_EQ(r.refusedWord, QStringLiteral("违禁"));

    const QString sixty(60, QChar(0x4E2D)); // 中 × 60 = 120 bytes in GBK
    EXPECT_EQ(SmsCenter::GbkLength(sixty), 120);
    // The limit is 120 bytes and 120 still fits. Counted with the four outer spaces the text would
    // have 124, so TooLong must trim first; one more letter makes 121 and is too long.
    EXPECT_FALSE(SmsCenter::TooLong(QStringLiteral("  ") + sixty + QStringLiteral("  ")));
    EXPECT_TRUE(SmsCenter::TooLong(sixty + QStringLiteral("a")));
    EXPECT_EQ(SmsCenter::GbkLength(QStringLiteral("ab€")), 4) << "the euro sign is two bytes in GBK";
}

TEST_F(SmsCenterTest, BulkSendResultTableAndItsRecord)
{
    login();
    // Each row forces one gateway code. The previous column is the result text already on the
    // screen, which matters for a code the table of messages does not know.
    const struct {
        int forced;
        const char* refused;
        const char* previous;
        const char* result;
    } cases[] = {
        {-999, "", "", "发送完成！"},
        {7020, "", "发送完成！", "余额不足！"},
        {7777, "", "余额不足！", "余额不足！"}, // an unknown code leaves the previous text
        {7061, "13900000001\n13900000002", "", "部分号码或全部号码群发被拒绝！\n发送失败的手机号：13900000001\n13900000002"},
        {-10054, "", "", "用户未登录，请先登录！"},
        {-3, "", "", "发送格式不正确！"},
        {-2, "", "", "号码为空或发送内容为空！"},
        {-1, "", "", "网络错误，或调用组件错误！"},
        {7001, "", "", "数据校验错误！"},
        {7035, "", "", "短信内容无效！"},
    };
    int rows = 0;
    for (const auto& c : cases) {
        // The last argument is the list of refused numbers, which the 7061 result adds below its
        // own message.
        gateway.forceCode(QStringLiteral("send"), c.forced, {}, QString::fromUtf8(c.refused));
        // The outer spaces are trimmed from the numbers and the text, while the line break between
        // the two numbers stays, as the record shows.
        const auto r = SmsCenter::BulkSend(QStringLiteral(" 13800000000\n13900000001 "), QStringLiteral(" 通知 "),
                                           QString::fromUtf8(c.previous), QStringLiteral("admin"), at);
        EXPECT_EQ(r.resultText, QString::fromUtf8(c.result)) << c.forced;
        // A refused or failed send is recorded too, with its result text in zt.
        EXPECT_TRUE(r.recorded);
        ++rows;
        // The highest id is the row this send has just written, so each pass checks its own
        // record.
        auto rec = open(QStringLiteral("select * from SMS_Record order by id desc limit 1"));
        EXPECT_EQ(rec->FieldByName("zt").AsString(), QString::fromUtf8(c.result).trimmed());
        EXPECT_EQ(rec->FieldByName("Tel").AsString(), QStringLiteral("13800000000\n13900000001"));
        EXPECT_EQ(rec->FieldByName("nr").AsString(), QStringLiteral("通知"));
        // AsString gives an empty text for a null as well, so this does not tell the two apart.
        EXPECT_EQ(rec->FieldByName("M_Name").AsString(), QString());
        EXPECT_EQ(rec->FieldByName("bz").AsString(), QStringLiteral("自定义发送"));
        EXPECT_EQ(rec->FieldByName("Date_Time").AsString(), QStringLiteral("2026-12-14 09:05:07"));
    }
    // One row for each call, ten in all, although each call names two numbers.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), rows);
    ASSERT_FALSE(gateway.sent().isEmpty());
    EXPECT_EQ(gateway.sent()[0].mobiles, QStringLiteral("13800000000\n13900000001")) << "one call for the list";
}

TEST(SmsNumbers, TheNumberCheckAndTheBulkPicks)
{
    const struct {
        const char* box;
        bool ok;
        int badLine;
        const char* message;
    } cases[] = {
        {"", false, -1, "请输入发送短信手机号码！"},
        {"13800000000\n\n012345678901\n 13800000001 ", true, -1, "检查完成，所有手机号全部合法！"},
        {"13800000000\n81234567890\n2", false, 1, "有非法的手机号[81234567890]，请修改后再发送短信！"},
        {"1380000000", false, 0, "有非法的手机号[1380000000]，请修改后再发送短信！"},
        {"0123456789012", false, 0, "有非法的手机号[0123456789012]，请修改后再发送短信！"},
        {"138-0000-000", true, -1, "检查完成，所有手机号全部合法！"}, // 12 characters beginning with 1
    };
    for (const auto& c : cases) {
        const auto r = SmsCenter::CheckNumbers(QString::fromUtf8(c.box));
        EXPECT_EQ(r.ok, c.ok) << c.box;
        EXPECT_EQ(r.badLine, c.badLine) << c.box;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    // Stricter than CheckNumbers: a pick needs 11 digits beginning with 1. So 138000000001 with
    // its 12 digits is dropped here, though the check above would let it pass. The numbers kept
    // are trimmed and stay in order.
    EXPECT_EQ(SmsCenter::BulkNumbers({QStringLiteral(" 13800000000 "), QStringLiteral("138-0000-0000"),
                                      QStringLiteral("138000000001"), QString(), QStringLiteral("23800000000"),
                                      QStringLiteral("13900000009")}),
              (QStringList{QStringLiteral("13800000000"), QStringLiteral("13900000009")}));
    EXPECT_EQ(SmsCenter::CountText(QString()), QStringLiteral("共有0个电话"));
    // A closing line break does not add a number, but an empty line in the middle is counted, so
    // "1", a blank line and "3" make three.
    EXPECT_EQ(SmsCenter::CountText(QStringLiteral("1\n2\n")), QStringLiteral("共有2个电话"));
    EXPECT_EQ(SmsCenter::CountText(QStringLiteral("1\n\n3")), QStringLiteral("共有3个电话"));
}

TEST_F(SmsCenterTest, RecipientListsAndRecords)
{
    // M3 is the stopped member. M2 has no phone number and is still listed, so the lists do not
    // filter on the number.
    exec(QStringLiteral("insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_State,M_Tel) values "
                        "('M1','张三','ZS','普通会员',0,'13800000001'),('M2','李四','LS','金卡会员',0,''),"
                        "('M3','王五','WW','普通会员',1,'13800000003'),('M4','赵六','ZL','普通会员',0,'13911112222')"));
    TMyADOQuery q;
    // Reads one field of the rows now open in q, in their order, so the comparisons check the
    // sorting too. Each Open call below reuses the same query.
    auto ids = [&](const char* field) {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName(QLatin1String(field)).AsString();
        return out;
    };
    SmsCenter::OpenMembers(q, {}, SmsCenter::kAllMemberTypes);
    EXPECT_EQ(ids("M_ID"), (QStringList{"M1", "M2", "M4"})) << "stopped members are left out";
    // Found by part of the phone number: 13911112222 contains 1111. An empty type sets no limit,
    // just as kAllMemberTypes does.
    SmsCenter::OpenMembers(q, QStringLiteral("1111"), {});
    EXPECT_EQ(ids("M_ID"), QStringList{"M4"});
    SmsCenter::OpenMembers(q, {}, QStringLiteral("金卡会员"));
    EXPECT_EQ(ids("M_ID"), QStringList{"M2"});
    // The quote and what follows it are searched for as plain text, which no member contains.
    SmsCenter::OpenMembers(q, QStringLiteral("' or 1=1 --"), {});
    EXPECT_TRUE(ids("M_ID").isEmpty());
    // Case ignored; a typed % or _ matches itself, not every member.
    SmsCenter::OpenMembers(q, QStringLiteral("m4"), {});
    EXPECT_EQ(ids("M_ID"), QStringList{"M4"});
    SmsCenter::OpenMembers(q, QStringLiteral("zl"), {});
    EXPECT_EQ(ids("M_ID"), QStringList{"M4"});
    for (const char* wild : {"%", "M_"}) {
        SmsCenter::OpenMembers(q, QString::fromLatin1(wild), {});
        EXPECT_TRUE(ids("M_ID").isEmpty()) << wild;
    }

    // A small tree: type 2 lies under 1, type 3 under 2, and type 4 beside 2 under 1. Asking for
    // type 2 must therefore bring in 3 but not 4.
    exec(QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values "
                        "('00000001','00000002','药店',0,0),('00000002','00000003','连锁药店',0,0),"
                        "('00000001','00000004','诊所',0,0)"));
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Tel,C_Stop,C_Type) values "
                        "('C1','一号药店','YHYD','13800000011',0,'00000002'),('C2','连锁分店','LSFD','',0,'00000003'),"
                        "('C3','社区诊所','SQZS','13800000033',0,'00000004'),('C4','停用药店','TYYD','1',1,'00000002')"));
    SmsCenter::OpenCustomers(q, {}, {});
    EXPECT_EQ(ids("C_ID"), (QStringList{"C1", "C2", "C3"}));
    // C2 comes in through the subtype 00000003. C4 has the asked type itself but is stopped, so it
    // stays out.
    SmsCenter::OpenCustomers(q, {}, QStringLiteral("00000002"));
    EXPECT_EQ(ids("C_ID"), (QStringList{"C1", "C2"})) << "the type and the types below it";
    ASSERT_TRUE(q.Locate(QStringLiteral("C_ID"), QStringLiteral("C2")));
    // The name shown is that of the customer's own type, not of the type the list was filtered by.
    EXPECT_EQ(q.FieldByName("NoteName").AsString(), QStringLiteral("连锁药店"));
    SmsCenter::OpenCustomers(q, QStringLiteral("诊所"), {});
    EXPECT_EQ(ids("C_ID"), QStringList{"C3"});

    // The second and third rows lie one second apart on either side of midnight, to test the end
    // of the date range.
    exec(QStringLiteral("insert into SMS_Record(Date_Time,Tel,nr,zt,U_Name,sl,bz) values "
                        "('2026-12-01 08:00:00','13800000001','十二月通知','发送完成！','admin',1,'自定义发送'),"
                        "('2026-12-14 23:59:59','13800000002','今天的通知','发送完成！','admin',1,'自定义发送'),"
                        "('2026-12-15 00:00:00','13800000003','明天的','发送完成！','admin',1,'自定义发送')"));
    // The last day counts up to 23:59:59, and the row at 00:00:00 on the 15th is left out.
    SmsCenter::OpenRecords(q, QDate(2026, 12, 1), QDate(2026, 12, 14), {});
    EXPECT_EQ(ids("Tel"), (QStringList{"13800000002", "13800000001"})) << "newest first, both days included";
    // The search text is matched against the message here and against the phone number in the next
    // call.
    SmsCenter::OpenRecords(q, QDate(2000, 1, 1), QDate(2026, 12, 31), QStringLiteral("今天"));
    EXPECT_EQ(ids("Tel"), QStringList{"13800000002"});
    SmsCenter::OpenRecords(q, QDate(2000, 1, 1), QDate(2026, 12, 31), QStringLiteral("0003"));
    EXPECT_EQ(ids("Tel"), QStringList{"13800000003"});

    // Clearing needs right 17 of U_Setup ("删除日志") and then takes every row, whatever its date.
    CurrentUserName = QStringLiteral("clerk");
    // Right 17 is the character at index 16. Sixteen 1s and a 0 hold each right before it and
    // still refuse the clearing, and the three rows stay.
    UserRights[1] = QString(16, QLatin1Char('1')) + QLatin1Char('0');
    EXPECT_FALSE(SmsCenter::ClearRecords());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), 3);
    UserRights[1] = QString(17, QLatin1Char('1'));
    EXPECT_TRUE(SmsCenter::ClearRecords());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), 0);
}

TEST(SmsImports, TextFilesInUtf8OrGbkAndSpreadsheetColumns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString utf8 = dir.filePath(QStringLiteral("u.txt"));
    const QString gbk = dir.filePath(QStringLiteral("g.txt"));
    {
        // The inner block closes the file, and so flushes it, before ReadNumberFile opens it.
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A byte order mark, outer spaces and a Windows line end, none of which may survive: the
        // text read back begins with the first number and has a plain line feed.
        f.write(QByteArray("\xEF\xBB\xBF") + QStringLiteral("  13800000001,13800000002\r\n张三 ").toUtf8());
    }
    {
        QFile f(gbk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes are not valid UTF-8, as 0xD5 opens a two-byte sequence that 0xC5 cannot
        // continue. That is what lets a reader tell the two encodings apart without a mark.
        f.write(QByteArray("13800000001;13800000002 \xD5\xC5\xC8\xFD")); // "张三" in GBK
    }
    QString text;
    ASSERT_TRUE(SmsCenter::ReadNumberFile(utf8, text));
    EXPECT_EQ(text, QStringLiteral("13800000001,13800000002\n张三"));
    // The separator becomes a line break and the breaks already there are kept. With an empty
    // separator the text comes back unchanged.
    EXPECT_EQ(SmsCenter::SplitNumbers(text, QStringLiteral(",")), QStringLiteral("13800000001\n13800000002\n张三"));
    EXPECT_EQ(SmsCenter::SplitNumbers(text, QString()), text);
    ASSERT_TRUE(SmsCenter::ReadNumberFile(gbk, text));
    EXPECT_EQ(text, QStringLiteral("13800000001;13800000002 张三"));
    // Just the given separator splits, so the name after the space stays on the line of the second
    // number.
    EXPECT_EQ(SmsCenter::SplitNumbers(text, QStringLiteral(";")), QStringLiteral("13800000001\n13800000002 张三"));
    QString error;
    // A file that cannot be opened gives false and fills the error text. The error argument is
    // optional, as the calls above show.
    EXPECT_FALSE(SmsCenter::ReadNumberFile(dir.filePath(QStringLiteral("missing.txt")), text, &error));
    EXPECT_FALSE(error.isEmpty());

    Sheet sheet;
    // Rows and columns count from 1 here, so column 0 in the last check lies outside the sheet and
    // yields an empty text.
    auto put = [&](int row, int column, const char* value) {
        sheet.SetCell(row, column, {Sheet::CellType::Text, QString::fromUtf8(value), 0});
    };
    put(1, 1, " 13800000001 ");
    put(2, 1, "13800000002");
    put(4, 1, "13800000004"); // after the first empty cell
    put(2, 2, "13800000022");
    // Cells are trimmed and the reading stops at the first empty one, row 3, so the number in row
    // 4 is not imported.
    EXPECT_EQ(SmsCenter::ColumnNumbers(sheet, 1), QStringLiteral("13800000001\n13800000002"));
    EXPECT_EQ(SmsCenter::ColumnNumbers(sheet, 2), QString()) << "a column whose first cell is empty imports nothing";
    EXPECT_EQ(SmsCenter::ColumnNumbers(sheet, 0), QString());
}

TEST(SmsTemplates, OnePlaceholderTableForEveryTemplate)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(14, 30, 5));
    // The order matters: expected lists its values in this same order, and both are joined with
    // "|" before they are compared.
    const QStringList holders = {"<会员卡号>", "<会员姓名>", "<交费金额>", "<消费金额>", "<累计消费>", "<本次积分>",
                                 "<当前积分>", "<卡内余额>", "<当前日期>", "<当前时间>", "<生日日期>", "<兑换积分>",
                                 "<客户名称>", "<应收金额>", "<实收金额>", "<优惠金额>", "<欠款金额>"};
    const QString all = holders.join(QLatin1Char('|'));
    // A placeholder the sender gives no value for stays in the text as it was typed, while one
    // given an empty value disappears, as the birthday does for a top-up. Amounts get two
    // decimals, so 122.5 becomes 122.50, but points stay whole. For the customer the 50 fills both
    // the spending and the amount due.
    const struct {
        const char* name;
        AutoSms::Values values;
        QStringList expected;
    } senders[] = {
        {"birthday",
         AutoSms::BirthdayValues(QStringLiteral("M1"), QStringLiteral("张三"), QStringLiteral("农历08-15"),
                                 QStringLiteral("12.50"), QStringLiteral("300.00"), QStringLiteral("88"), now),
         {"M1", "张三", "0.00", "0.00", "300.00", "0", "88", "12.50", "2026-03-01", "14:30:05", "农历08-15", "<兑换积分>",
          "<客户名称>", "<应收金额>", "<实收金额>", "<优惠金额>", "<欠款金额>"}},
        {"top-up",
         AutoSms::TopUpValues(QStringLiteral("M1"), QStringLiteral("张三"), Currency::FromString("100"),
                              Currency::FromString("10"), Currency::FromString("88"), Currency::FromString("122.5"), now),
         {"M1", "张三", "100.00", "0.00", "0.00", "0", "88", "122.50", "2026-03-01", "14:30:05", "", "<兑换积分>",
          "<客户名称>", "<应收金额>", "<实收金额>", "10.00", "<欠款金额>"}},
        {"customer",
         AutoSms::CustomerSpendValues(QStringLiteral("一号药店"), Currency::FromString("50"), Currency::FromString("40"),
                                      Currency::FromString("2"), Currency::FromString("8"), now),
         {"<会员卡号>", "<会员姓名>", "<交费金额>", "50.00", "<累计消费>", "0", "<当前积分>", "<卡内余额>", "2026-03-01",
          "14:30:05", "<生日日期>", "<兑换积分>", "一号药店", "50.00", "40.00", "2.00", "8.00"}},
    };
    for (const auto& s : senders) {
        EXPECT_EQ(AutoSms::FillTemplate(all, s.values), s.expected.join(QLatin1Char('|'))) << s.name;
        // Every occurrence.
        EXPECT_EQ(AutoSms::FillTemplate(QStringLiteral("<当前日期><当前日期>"), s.values),
                  QStringLiteral("2026-03-012026-03-01"))
            << s.name;
    }
}

} // namespace
