// The birthday SMS run: who is selected (solar and lunar birthdays, the year of the last birthday
// SMS), what is sent and recorded, and that only an accepted message marks the member.

#include "core/util/LunarCalendar.h"
#include "platform/sms/SmsGateway.h"
#include "shell/mainwin/BirthdaySms.h"
#include "tests/harness/FakeSmsGateway.h"
#include "tests/shell/mainwin/MainWinFixture.h"

namespace {

// 2024-09-17 is lunar 08-15.
const QDateTime kNow(QDate(2024, 9, 17), QTime(10, 5, 9));

// Runs the birthday code against a real test database and a fake SMS server. Messages travel from
// BirthdaySmsRun through DM->SMS_Send to the shared gateway, which SkInit has pointed at the fake,
// so a test can compare the messages received with the rows written.
class Birthday : public yytest::MainWinDbTest {
protected:
    void SetUp() override
    {
        MainWinDbTest::SetUp();
        // The gateway is shared by the whole program; clearing it keeps the login of an earlier
        // test out of this one.
        SetSmsGateway(nullptr);
        // The account has to exist on the fake before SkInit signs in with the same name and
        // password.
        gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
        ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
        // Guards the case data: if the lunar conversion gave another day, the members with a lunar
        // birthday would test nothing.
        ASSERT_EQ(FormatDateKind(1, kNow.date()), QStringLiteral("08-15"));
    }
    void TearDown() override
    {
        // The gateway still refers to the fake's server list, and the fake is a member that dies
        // after TearDown, so the link is cut first.
        SetSmsGateway(nullptr);
        MainWinDbTest::TearDown();
    }

    // A null QVariant is stored as SQL NULL, which the cases keep apart from empty text. The name
    // is derived from the id, so S1 becomes 会员S1. The fixed amounts 123.456, 1000 and 88 are the
    // ones expected in the text of TheMessageAndItsRecord.
    void addMember(const QString& id, const QVariant& birState, const QString& birthday, const QVariant& sent,
                   const QString& tel = QStringLiteral("13800000000"))
    {
        exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Tel, BirState, M_Birthday, SrSMS_ZT, M_Money, "
                            "M_Consume, M_Integral) values (:v0, :v1, :v2, :v3, :v4, :v5, 123.456, 1000, 88)"),
             QVariantList{id, QString(QStringLiteral("会员") + id), tel, birState, birthday, sent});
    }

    static BirthdaySmsSettings settings(const QString& text = QStringLiteral("<会员姓名>生日快乐"))
    {
        return {QStringLiteral("yd001"), QStringLiteral("pw"), text, QStringLiteral("admin")};
    }

    // Captures nothing and looks DM up at each call, so the data module must exist when the run
    // sends, not when the sender is made. The status text comes back through the reference.
    static BirthdaySmsRun::Sender send()
    {
        return [](const QString& n, const QString& t, QString& status) { return DM->SMS_Send(n, t, status); };
    }

    QStringList sentTexts() const
    {
        QStringList out;
        for (const yytest::SentSms& s : gateway.sent())
            out << s.mobiles.trimmed() + QLatin1Char(':') + s.content;
        // Sorted, as the expected list is, so that the comparison does not depend on the order in
        // which members are selected.
        out.sort();
        return out;
    }

    // Returned as a QVariant so that callers can tell NULL (never marked) from text.
    QVariant mark(const QString& id)
    {
        return scalar(QStringLiteral("select SrSMS_ZT from Member where M_ID=:v0"), {id});
    }

    yytest::FakeSmsGateway gateway;
};

TEST_F(Birthday, WhoGetsTheBirthdayMessage)
{
    const QVariant null;
    // Each row changes one condition of the selection at a time. The flag gets means that a
    // message is sent, not that the member is selected: S9 is selected and then skipped for its
    // blank number.
    const struct {
        const char* id;
        QVariant birState;
        const char* birthday;
        QVariant lastYear; // SrSMS_ZT
        const char* tel;
        bool gets;
    } cases[] = {
        {"S1", "0", "09-17", null, "13800000001", true},    // solar today, never sent
        {"S2", "0", "09-17", "2023", "13800000002", true},  // sent last year
        {"S3", "0", "09-17", "2024", "13800000003", false}, // sent this year
        {"S4", "0", "09-17", "abc", "13800000004", true},   // any other text
        {"S5", "0", "09-17", "", "13800000005", true},      // empty text
        {"S6", "0", "09-18", null, "13800000006", false},   // tomorrow
        {"S7", "0", "08-15", null, "13800000007", false},   // solar, but the lunar day
        {"S8", " 0 ", "09-17", null, "13800000008", true},  // the kind with blanks
        {"S9", "0", "09-17", null, "   ", false},           // no phone number
        {"S10", "0", "", null, "13800000010", false},       // no birthday
        {"L1", "1", "08-15", null, "13900000001", true},    // lunar today
        {"L2", "1", "08-15", "2024", "13900000002", false}, // lunar, sent this year
        {"L3", "1", "09-17", null, "13900000003", false},   // lunar, but the solar day
        {"X1", "x", "09-17", null, "13700000001", false},   // no kind
        {"X2", null, "09-17", null, "13700000002", false},  // no kind
        {"X3", "2", "09-17", null, "13700000003", false},   // unknown kind
    };
    QStringList expected;
    for (const auto& c : cases) {
        addMember(QLatin1String(c.id), c.birState, QLatin1String(c.birthday), c.lastYear, QLatin1String(c.tel));
        if (c.gets)
            expected << QLatin1String(c.tel) + QStringLiteral(":会员") + QLatin1String(c.id) +
                            QStringLiteral("生日快乐");
    }
    expected.sort();

    BirthdaySmsRun run(settings(), send());
    const BirthdaySmsOutcome o = run.Run(kNow);
    EXPECT_FALSE(o.queryFailed);
    // Six rows expect a message (S1, S2, S4, S5, S8, L1) and S9 adds one, so 7 are selected, 6
    // sent and none failed.
    EXPECT_EQ(o.selected, int(expected.size()) + 1) << "the member without a phone number is selected but skipped";
    EXPECT_EQ(o.sent, int(expected.size()));
    EXPECT_EQ(o.failed, 0);
    EXPECT_EQ(sentTexts(), expected);

    for (const auto& c : cases) {
        const QString id = QLatin1String(c.id);
        // A member who got the message now carries the year of the run. The others must be
        // untouched: NULL stays NULL, and S3 and L2 keep the 2024 they had.
        if (c.gets)
            EXPECT_EQ(mark(id).toString(), QStringLiteral("2024")) << c.id;
        else if (c.lastYear.isNull())
            EXPECT_TRUE(mark(id).isNull()) << c.id;
        else
            EXPECT_EQ(mark(id).toString(), c.lastYear.toString()) << c.id;
    }
    // Six rows: skipping S9 leaves no record either.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), int(expected.size()));

    // A second run on the same day sends nothing.
    const BirthdaySmsOutcome again = run.Run(kNow);
    // The six members marked 2024 drop out of the selection. S9 was never marked, so it is
    // selected and skipped again.
    EXPECT_EQ(again.selected, 1);
    EXPECT_EQ(again.sent, 0);
    // The fake keeps the messages of both runs, so an unchanged total proves that the second sent
    // none.
    EXPECT_EQ(int(gateway.sent().size()), int(expected.size()));
}

TEST_F(Birthday, TheMessageAndItsRecord)
{
    addMember(QStringLiteral("M1"), QStringLiteral("1"), QStringLiteral("08-15"), {}, QStringLiteral(" 13811112222 "));
    BirthdaySmsRun run(
        settings(QStringLiteral("<会员姓名>(<会员卡号>)您好，<生日日期>生日快乐！余额<卡内余额>元，积分<当前积分>，"
                                "累计<累计消费>，<交费金额>/<消费金额>/<本次积分>，<当前日期> <当前时间><其它>")),
        send());
    EXPECT_EQ(run.Run(kNow).sent, 1);
    // 123.456 is rounded to 123.46 and 1000 gets two decimals, while points stay whole. The three
    // values of a single sale are zero because a birthday has no sale, kind "1" puts 农历 before the
    // date, and the unknown <其它> stays as written.
    const QString text =
        QStringLiteral("会员M1(M1)您好，农历08-15生日快乐！余额123.46元，积分88，累计1000.00，0.00/0.00/0，"
                       "2024-09-17 10:05:09<其它>");
    // Must stop the test on failure, since the next lines index the first message.
    ASSERT_EQ(gateway.sent().size(), 1);
    EXPECT_EQ(gateway.sent()[0].mobiles.trimmed(), QStringLiteral("13811112222"));
    EXPECT_EQ(gateway.sent()[0].content, text);

    auto rec = open(QStringLiteral("select Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz from SMS_Record"));
    ASSERT_EQ(rec->RecordCount(), 1);
    EXPECT_EQ(rec->FieldByName("Date_Time").AsString(), QStringLiteral("2024-09-17 10:05:09"));
    EXPECT_EQ(rec->FieldByName("Tel").AsString(), QStringLiteral(" 13811112222 ")) << "the number as stored";
    EXPECT_EQ(rec->FieldByName("nr").AsString(), text);
    EXPECT_EQ(rec->FieldByName("M_Name").AsString(), QStringLiteral("会员M1"));
    EXPECT_EQ(rec->FieldByName("zt").AsString(), QStringLiteral("发送完成！"));
    EXPECT_EQ(rec->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
    EXPECT_EQ(rec->FieldByName("sl").AsInteger(), 1);
    EXPECT_EQ(rec->FieldByName("bz").AsString(), QStringLiteral("生日提醒"));
}

TEST_F(Birthday, AValueThatLooksLikeAPlaceHolderIsNotReplacedAgain)
{
    BirthdayMember m;
    m.id = QStringLiteral("<卡内余额>");
    m.name = QStringLiteral("<会员卡号>");
    m.money = QStringLiteral("1.00");
    // The template has to be filled in one pass. Replacing one placeholder after another in
    // template order would turn the name into <会员卡号>, then <卡内余额>, and end as 1.00|1.00|1.00.
    EXPECT_EQ(BirthdaySmsRun::FillTemplate(QStringLiteral("<会员姓名>|<会员卡号>|<卡内余额>"), m, kNow),
              QStringLiteral("<会员卡号>|<卡内余额>|1.00"));
}

TEST_F(Birthday, AnEmptySmsAccountSendsAndRecordsNothing)
{
    addMember(QStringLiteral("S1"), QStringLiteral("0"), QStringLiteral("09-17"), {});
    // Either part missing is enough to stop the sending. The member is still selected, but counts
    // as neither sent nor failed and stays unmarked, so every round selects it again.
    for (const auto& account : {std::pair<const char*, const char*>{"", "pw"}, {"yd001", ""}, {"", ""}}) {
        BirthdaySmsSettings s = settings();
        s.smsUser = QLatin1String(account.first);
        s.smsPassword = QLatin1String(account.second);
        const BirthdaySmsOutcome o = BirthdaySmsRun(s, send()).Run(kNow);
        EXPECT_EQ(o.selected, 1);
        EXPECT_EQ(o.sent + o.failed, 0);
    }
    EXPECT_TRUE(gateway.sent().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), 0);
    EXPECT_TRUE(mark(QStringLiteral("S1")).isNull());
}

TEST_F(Birthday, AFailedSendIsRecordedButLeavesTheMemberForTheNextStart)
{
    addMember(QStringLiteral("S1"), QStringLiteral("0"), QStringLiteral("09-17"), QStringLiteral("2023"));
    // Makes the fake answer each send with this code, which reaches the record as the status text
    // 余额不足！.
    gateway.forceCode(QStringLiteral("send"), 7020);
    BirthdaySmsOutcome o = BirthdaySmsRun(settings(), send()).Run(kNow);
    EXPECT_EQ(o.sent, 0);
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(mark(QStringLiteral("S1")).toString(), QStringLiteral("2023"));
    EXPECT_EQ(scalar(QStringLiteral("select zt from SMS_Record")).toString(), QStringLiteral("余额不足！"));

    // The next start on the same day tries again.
    gateway.forceCode(QStringLiteral("send"), -999);
    o = BirthdaySmsRun(settings(), send()).Run(kNow);
    EXPECT_EQ(o.sent, 1);
    EXPECT_EQ(mark(QStringLiteral("S1")).toString(), QStringLiteral("2024"));
    // One row for the refused attempt and one for the accepted one: the retry adds a record and
    // does not overwrite the first.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), 2);
}

TEST_F(Birthday, AFailedSelectionEndsTheRunSilently)
{
    addMember(QStringLiteral("S1"), QStringLiteral("0"), QStringLiteral("09-17"), {});
    // Breaks the selection query itself, as it reads this column. The failure must come back in
    // queryFailed, with nothing sent.
    exec(QStringLiteral("alter table Member drop column SrSMS_ZT"));
    const BirthdaySmsOutcome o = BirthdaySmsRun(settings(), send()).Run(kNow);
    EXPECT_TRUE(o.queryFailed);
    EXPECT_TRUE(gateway.sent().isEmpty());
}

TEST_F(Birthday, TheMainWindowsTimerRunsItWithTheProgramsSettings)
{
    addMember(QStringLiteral("S1"), QStringLiteral("0"), QStringLiteral("09-17"), {});
    SmsUser = QStringLiteral("yd001");
    SmsPassword = QStringLiteral("pw");
    SmsBirthdayOn = true;
    SmsBirthdayText = QStringLiteral("<会员姓名>，<生日日期>生日快乐");
    makeForm();
    // Replaces the July date set by makeForm, on which a 09-17 birthday would not be selected. It
    // has to happen before the timer handler asks for the time.
    form->Now = [] { return kNow; };
    ASSERT_TRUE(form->AfterLogin());
    ASSERT_TRUE(form->Timer5->isActive());
    // Calls the handler directly instead of waiting for the interval. The handler stops its timer,
    // so the run happens once after a login, and it has sent and marked by the time it returns.
    form->Timer5Timer();
    EXPECT_FALSE(form->Timer5->isActive());
    ASSERT_EQ(gateway.sent().size(), 1);
    EXPECT_EQ(gateway.sent()[0].content, QStringLiteral("会员S1，公历09-17生日快乐"));
    EXPECT_EQ(mark(QStringLiteral("S1")).toString(), QStringLiteral("2024"));
}

} // namespace
