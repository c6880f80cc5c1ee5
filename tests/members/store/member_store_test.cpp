// Member saves, deletion, card change and the proposed member number, against the database.

#include "members/MemberStore.h"
#include "tests/members/MemberFixture.h"

using namespace yytest;

namespace {

// Puts MemberStore's checks, saves, edits, deletion, card change and number proposal through their
// cases and reads the resulting rows back with SQL. Saving tests start from Member(id), alter a
// few fields and save; many expectations join several columns into one text, so a single
// comparison pins them together. Delete and ChangeCard answer with a refusal message, or
// std::nullopt on success, and the refusal tests also look at the tables to see that nothing
// moved. The cash account opens at 50, and the expected balances build on that.
class MemberStoreTest : public MemberFixture {};

// The year travels with the row and is handed to Validate, so the 29 February cases do not depend
// on the date of the run.
struct ValidateCase {
    const char* what;
    std::function<void(MemberInput&)> change;
    int year;
    MemberField focus;
    const char* message; // empty: accepted
};

} // namespace

TEST_F(MemberStoreTest, ChecksRefuseInTheDialogsOrder)
{
    // The row that clears both number and name settles the order: the number is reported and
    // focused first. "12 " against "12" passes because outer blanks do not count in the
    // comparison, and with keepPassword the two boxes are not compared at all. A day without a
    // month sends the focus to the month box.
    const ValidateCase cases[] = {
        {"number blank", [](MemberInput& m) { m.id = "  "; }, 2024, MemberField::Id, "会员编号不能为空，请重新输入！"},
        {"name blank", [](MemberInput& m) { m.name = " "; }, 2024, MemberField::Name, "会员姓名不能为空，请重新输入！"},
        {"number before name", [](MemberInput& m) { m.id = ""; m.name = ""; }, 2024, MemberField::Id,
         "会员编号不能为空，请重新输入！"},
        {"no type", [](MemberInput& m) { m.type = ""; }, 2024, MemberField::Type, "会员类型不能为空，请重新输入！"},
        {"passwords differ", [](MemberInput& m) { m.password = "12"; m.confirm = "13"; }, 2024,
         MemberField::Password, "两次输入的密码不相同，请重新输入！"},
        {"passwords differ only in blanks", [](MemberInput& m) { m.password = "12 "; m.confirm = "12"; }, 2024,
         MemberField::None, ""},
        {"kept password is not compared", [](MemberInput& m) { m.keepPassword = true; m.password = "1"; }, 2024,
         MemberField::None, ""},
        {"month 13", [](MemberInput& m) { m.birthMonth = 13; m.birthDay = 1; }, 2024, MemberField::BirthMonth,
         "请输入正确的会员生日！"},
        {"day without month", [](MemberInput& m) { m.birthDay = 5; }, 2024, MemberField::BirthMonth,
         "请输入正确的会员生日！"},
        {"29 February in a leap year", [](MemberInput& m) { m.birthMonth = 2; m.birthDay = 29; }, 2024,
         MemberField::None, ""},
        {"29 February in another year", [](MemberInput& m) { m.birthMonth = 2; m.birthDay = 29; }, 2023,
         MemberField::BirthMonth, "请输入正确的会员生日！"},
        {"negative opening stored value", [](MemberInput& m) { m.storedValue = Currency::FromInt(-1); }, 2024,
         MemberField::StoredValue, "卡内金额不能小于0，请重新输入！"},
    };
    for (const auto& c : cases) {
        // Built anew for each row, so one row's change cannot leak into the next.
        MemberInput in = Member("00001");
        c.change(in);
        const auto problem = MemberStore::Validate(in, c.year);
        // Accepted rows stop here, because problem then holds nothing to dereference.
        if (QString::fromUtf8(c.message).isEmpty()) {
            EXPECT_FALSE(problem) << c.what;
            continue;
        }
        // ASSERT and not EXPECT: the two lines below dereference problem, which is undefined on an
        // empty optional.
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->focus, c.focus) << c.what;
        EXPECT_EQ(problem->message, QString::fromUtf8(c.message)) << c.what;
    }
}

TEST_F(MemberStoreTest, BirthdayIsStoredWithTwoDigitsEach)
{
    // The optional keeps two outcomes apart: 0/0 means no birthday and gives an empty text, while
    // an impossible date such as 4/31, or 2/29 in 2023, gives nullopt. The year only decides
    // whether the day exists; it never appears in the text.
    struct {
        int month, day, year;
        std::optional<QString> text;
    } cases[] = {
        {0, 0, 2024, QString()},     {3, 5, 2024, QString("03-05")}, {12, 31, 2023, QString("12-31")},
        {2, 29, 2024, QString("02-29")}, {2, 29, 2023, std::nullopt}, {13, 1, 2024, std::nullopt},
        {4, 31, 2024, std::nullopt}, {0, 5, 2024, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemberStore::BirthdayText(c.month, c.day, c.year), c.text) << c.month << "-" << c.day;

    MemberInput in = Member("00001");
    in.birthMonth = 3;
    in.birthDay = 5;
    // The lunar flag goes to its own column, BirState, and leaves month and day as entered: 03-05
    // comes back with 1 behind it.
    in.lunar = true;
    saveOk(in);
    EXPECT_EQ(text("select M_Birthday || '/' || BirState from Member"), "03-05/1");
}

TEST_F(MemberStoreTest, OpeningDepositRecordsReceivedAndBonusAndTheAccountBalance)
{
    // The blanks around the number are deliberate: Member and M_Money must both hold 00001 without
    // them.
    MemberInput in = Member(" 00001 ");
    in.storedValue = Currency::FromInt(100);
    in.points = 30;
    in.consume = Currency::FromInt(5);
    in.password = "123";
    in.confirm = "123";
    in.expiry = QDate(2025, 5, 6);
    // The card opens with 100 but only 90 is received, so the remaining 10 is journaled as bonus.
    // The account rises by the money received alone: 50 + 90 = 140, which is also the balance
    // noted in dqje.
    saveOk(in, OpeningDeposit{Currency::FromInt(90), QStringLiteral("现金")});

    // The casts give a fixed number format such as 100.00. In SQL a NULL operand makes the whole
    // || text NULL, so a column left unset fails this comparison too.
    EXPECT_EQ(text("select M_ID || '/' || M_Money::numeric(10,2) || '/' || M_Integral::int || '/' || M_Pass || '/' ||"
                   " Add_RQ || '/' || End_Data || '/' || M_State from Member"),
              "00001/100.00/30/123/2024-05-06/2025-05-06/0");
    EXPECT_EQ(text("select M_ID || '/' || M_M_Money::numeric(10,2) || '/' || M_Yh_Money::numeric(10,2) || '/' ||"
                   " Settlement || '/' || M_M_bz || '/' || dqje::numeric(10,2) from M_Money"),
              "00001/90.00/10.00/现金/添加会员时交费/140.00");
    EXPECT_EQ(balance(QStringLiteral("现金")), Currency::FromInt(140));
    // Only the length of Date_Time is compared: 16 characters is a date and time written down to
    // the minute.
    EXPECT_EQ(text("select Integral::int || '/' || Integral_bz || '/' || length(Date_Time) from M_Integral"),
              "30/添加会员时增加积分/16");
}

TEST_F(MemberStoreTest, NothingOpeningWritesNoJournalRows)
{
    // No deposit is needed because no stored value is opened. With a stored value the same
    // one-argument call is refused for want of an account, as the next test shows.
    saveOk(Member("00001"));
    EXPECT_EQ(count("select count(*) from M_Money"), 0);
    EXPECT_EQ(count("select count(*) from M_Integral"), 0);
    EXPECT_EQ(text("select M_Pass from Member"), "");
}

TEST_F(MemberStoreTest, RefusedSavesWriteNothing)
{
    saveOk(Member("00001", QStringLiteral("张三")));
    // The twin carries a stored value and a valid deposit, so a duplicate number noticed only
    // after the journal or account had been written would show up in the counts at the end.
    MemberInput twin = Member("00001", QStringLiteral("李四"));
    twin.storedValue = Currency::FromInt(10);
    const OpeningDeposit cash{Currency::FromInt(10), QStringLiteral("现金")};
    EXPECT_EQ(MemberStore::Save(twin, cash), QStringLiteral("该会员编号已经存在，请重新输入！"));

    MemberInput other = Member("00002");
    other.storedValue = Currency::FromInt(10);
    // A negative amount received has its own message. A blank account and a missing deposit end in
    // the same one, since both leave no account to book the money on.
    EXPECT_EQ(MemberStore::Save(other, OpeningDeposit{Currency::FromInt(-1), QStringLiteral("现金")}),
              QStringLiteral("实收金额不能小于0，请重新输入！"));
    EXPECT_EQ(MemberStore::Save(other, OpeningDeposit{Currency::FromInt(10), QString()}),
              QStringLiteral("请先选择收款账户！"));
    EXPECT_EQ(MemberStore::Save(other), QStringLiteral("请先选择收款账户！"));

    // Looked at once, after all four refusals: only the first member exists, no journal row was
    // added and the account still holds its opening 50.
    EXPECT_EQ(text("select string_agg(M_Name, ',') from Member"), "张三");
    EXPECT_EQ(count("select count(*) from M_Money"), 0);
    EXPECT_EQ(balance(QStringLiteral("现金")), Currency::FromInt(50));
}

TEST_F(MemberStoreTest, EditChangesTheRecordButNeverTheStoredValue)
{
    MemberInput in = Member("00001");
    in.storedValue = Currency::FromInt(100);
    in.points = 10;
    in.password = "secret";
    in.confirm = "secret";
    saveOk(in, OpeningDeposit{Currency::FromInt(100), QStringLiteral("银行")});

    // Load reports that a password exists and sets keepPassword, so saving the loaded input again
    // leaves the stored password alone.
    auto loaded = MemberStore::Load("00001");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->hasPassword);
    EXPECT_TRUE(loaded->input.keepPassword);
    EXPECT_TRUE(loaded->input.password.isEmpty()); // never read back
    MemberInput edit = loaded->input;
    // Meanwhile a top-up credits 50 and the counter adds 5 points.
    exec("update Member set M_Money = M_Money + 50, M_Integral = M_Integral + 5");
    edit.name = QStringLiteral("张三丰");
    edit.type = QStringLiteral("金卡会员");
    // An edit ignores the stored value it is given: the card ends at 150, the opening 100 plus the
    // top-up of 50, and not at 1.
    edit.storedValue = Currency::FromInt(1);
    // Points are applied as the difference from the loaded figure: 25 - 10 = 15, added to the 15
    // now stored, gives 30. Writing 25 outright would lose the 5 points added meanwhile.
    edit.points = 25; // the operator adds 15
    edit.consume = Currency::FromInt(7);
    saveOk(edit);
    // ZSF, the pinyin initials of the new name, is never set by the test, so the save has to
    // derive it from the name.
    EXPECT_EQ(text("select M_Name || '/' || M_NameShort || '/' || M_Type || '/' || M_Money::numeric(10,2) || '/' ||"
                   " M_Integral::int || '/' || M_Consume::numeric(10,2) || '/' || M_Pass from Member"),
              "张三丰/ZSF/金卡会员/150.00/30/7.00/secret");
    // The edit's row holds the difference of 15 and not the new total. The 5 points added by plain
    // SQL have no row, because they did not pass through the store.
    EXPECT_EQ(text("select string_agg(Integral::int || ':' || Integral_bz, ',' order by id) from M_Integral"),
              "10:添加会员时增加积分,15:修改会员时调整积分");

    // A new password replaces the stored one, and empty boxes remove it.
    edit = MemberStore::Load("00001")->input;
    // Load left keepPassword true, and under it the earlier save kept the old password. Once it is
    // cleared the two boxes decide, even when both are empty.
    edit.keepPassword = false;
    edit.password = edit.confirm = "654321";
    saveOk(edit);
    EXPECT_EQ(text("select M_Pass from Member"), "654321");
    edit.password = edit.confirm = "";
    saveOk(edit);
    EXPECT_EQ(text("select M_Pass from Member"), "");
    EXPECT_EQ(count("select count(*) from M_Integral"), 2); // unchanged points: no row
}

TEST_F(MemberStoreTest, CounterBusinessKeepsPointsAndSpending)
{
    MemberInput in = Member("00001");
    in.points = 10;
    in.consume = Currency::FromInt(20);
    saveOk(in);
    MemberInput edit = MemberStore::Load("00001")->input;
    EXPECT_FALSE(MemberStore::Load("00001")->counterBusiness);
    // The order matters: edit was loaded while counterBusiness was still false, so Save has to
    // look for counter sales itself. It then drops both 99s without refusing, and still stores the
    // remark.
    counterSale("00001"); // after the dialog opened
    edit.points = 99;
    edit.consume = Currency::FromInt(99);
    edit.remark = QStringLiteral("老顾客");
    saveOk(edit);
    EXPECT_EQ(text("select M_Integral::int || '/' || M_Consume::numeric(10,2) || '/' || M_Bz from Member"),
              "10/20.00/老顾客");
    // The single row is the opening 10 points; the ignored 99 left no adjustment behind.
    EXPECT_EQ(count("select count(*) from M_Integral"), 1);
    EXPECT_TRUE(MemberStore::Load("00001")->counterBusiness);
}

TEST_F(MemberStoreTest, DeleteKeepsJournalsAndBalancesAndRefusesCounterMembers)
{
    // The two members are set up alike and differ only in the counter sale added for 00002, so the
    // refusal can be put down to that sale.
    for (const char* id : {"00001", "00002"}) {
        MemberInput in = Member(id);
        in.storedValue = Currency::FromInt(100);
        in.points = 5;
        saveOk(in, OpeningDeposit{Currency::FromInt(100), QStringLiteral("现金")});
    }
    counterSale("00002");
    // Taken after both deposits, so the later comparison shows that deleting 00001 does not take
    // its 100 back out of the account.
    const Currency before = balance(QStringLiteral("现金"));
    EXPECT_EQ(MemberStore::Delete("00002"), QStringLiteral("该会员已经发生过业务，不能删除！"));
    EXPECT_EQ(MemberStore::Delete("00001"), std::nullopt);
    EXPECT_EQ(text("select string_agg(M_ID, ',') from Member"), "00002");
    EXPECT_EQ(count("select count(*) from M_Money where M_ID = '00001'"), 1);
    EXPECT_EQ(count("select count(*) from M_Integral where M_id = '00001'"), 1);
    EXPECT_EQ(balance(QStringLiteral("现金")), before);
    // A customer's sale under the same code is not counter business.
    exec("insert into StockChange(id,Zt,P_ID,W_Name,Sl,DW_ID) values('CK2024','4','P1','主仓',-1,'00003')");
    saveOk(Member("00003"));
    // A lookup in StockChange by DW_ID alone would find the row above and refuse here.
    EXPECT_EQ(MemberStore::Delete("00003"), std::nullopt);
}

TEST_F(MemberStoreTest, CardChangeMovesTheMembersRowsAndLogsIt)
{
    MemberInput in = Member("00001");
    in.storedValue = Currency::FromInt(100);
    in.points = 5;
    saveOk(in, OpeningDeposit{Currency::FromInt(100), QStringLiteral("现金")});
    saveOk(Member("00002", QStringLiteral("李四")));
    counterSale("00001");
    // a customer's sale under the same code stays
    exec("insert into StockChange(id,Zt,P_ID,W_Name,Sl,DW_ID) values('CK2024','4','P1','主仓',-1,'00001')");
    exec("insert into PJ_CK(id,C_id,Date_Time,SS) values('CK2024','00001','2024-05-06 11:00:00',0)");
    const Currency before = balance(QStringLiteral("现金"));

    EXPECT_EQ(MemberStore::ChangeCard("00001", " ", ""), QStringLiteral("更换的新卡号不能为空！"));
    EXPECT_EQ(MemberStore::ChangeCard("00001", "00002", ""), QStringLiteral("该会员卡号已经存在，请重新输入！"));
    // The member's own present number counts as taken too.
    EXPECT_EQ(MemberStore::ChangeCard("00001", "00001", ""), QStringLiteral("该会员卡号已经存在，请重新输入！"));
    // The tab sits inside the number, where trimming the ends cannot remove it.
    EXPECT_EQ(MemberStore::ChangeCard("00001", QStringLiteral("A1\tA2"), ""),
              QStringLiteral("新卡号中不能有制表符、换行等控制字符或表情符号，请重新输入！"));
    EXPECT_EQ(count("select count(*) from UseLog"), 0);

    // The new number is trimmed before use: the tables and the log all show A0009 without blanks.
    EXPECT_EQ(MemberStore::ChangeCard("00001", " A0009 ", QStringLiteral("卡丢失")), std::nullopt);
    EXPECT_EQ(text("select string_agg(M_ID, ',' order by M_ID) from Member"), "00002,A0009");
    EXPECT_EQ(text("select M_ID from M_Money"), "A0009");
    EXPECT_EQ(text("select M_id from M_Integral"), "A0009");
    // Before the change both sale tables hold two rows under 00001, the counter's LS row and the
    // customer's CK row. Only the LS row may move, so matching on the number alone would be too
    // wide.
    EXPECT_EQ(text("select string_agg(id || '=' || DW_ID, ',' order by id) from StockChange"),
              "CK2024=00001,LS20240506010001=A0009");
    EXPECT_EQ(text("select string_agg(id || '=' || C_id, ',' order by id) from PJ_CK"),
              "CK2024=00001,LS20240506010001=A0009");
    EXPECT_EQ(balance(QStringLiteral("现金")), before);
    EXPECT_EQ(text("select Content from UseLog"), "会员换卡：由卡号00001 换成A0009 备注：卡丢失");
}

TEST_F(MemberStoreTest, ProposedNumberFollowsTheLargestNumberAndNoneWhenOneDoesNotRead)
{
    // Switched off, nothing is proposed; switched on with no members yet, numbering starts at
    // 00001.
    AutoMemberCode = false;
    EXPECT_EQ(MemberStore::NewMemberID(), "");
    AutoMemberCode = true;
    EXPECT_EQ(MemberStore::NewMemberID(), "00001");
    // The members' numbers as they stand (each row adds one) and the number proposed then.
    const struct {
        const char* number;
        const char* proposed;
    } steps[] = {
        {"00007", "00008"}, {" 12 ", "00013"}, {"99999", "100000"},
        {"A100", ""}, // a number that is no whole number: the operator types one
    };
    // Rows pile up, so each step also sees the earlier numbers. Five digits is a minimum width and
    // not a limit: 99999 is followed by 100000. A100 then stops the proposal although 99999 is
    // still in the table.
    for (const auto& s : steps) {
        // Inserted by SQL because Save trims the number, and " 12 " has to reach the table with
        // its blanks.
        exec(QStringLiteral("insert into Member(M_ID,M_Name,M_State) values(:v0,'会员',0)"), {QString::fromUtf8(s.number)});
        EXPECT_EQ(MemberStore::NewMemberID(), QString::fromUtf8(s.proposed)) << s.number;
    }
    // A100 has to go first, or the empty answer below could come from it and not from the
    // oversized number.
    exec("delete from Member where M_ID = 'A100'");
    exec("insert into Member(M_ID,M_Name,M_State) values('99999999999','会员',0)");
    EXPECT_EQ(MemberStore::NewMemberID(), "") << "beyond a whole number's range";
}
