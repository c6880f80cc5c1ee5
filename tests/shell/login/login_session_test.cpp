// The login sequence without its window: passwords, the one-login mark, shift changes, rights,
// clean-up and the schema upgrade of an older account set.

#include "core/auth/Rights.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "tests/shell/login/LoginFixture.h"

#include <QDate>
#include <QDateTime>

namespace {

using yytest::LoginTest;

// Calls LoginSession directly with an empty host: no trees to fill, no owner and no status
// callback. What the tests check is therefore the database, the global operator state and the
// login mark.
class LoginSessionTest : public LoginTest {
protected:
    LoginOutcome login(const QString& name, const QString& password)
    {
        return LoginSession::Login(name, password, LoginHost{});
    }
};

TEST_F(LoginSessionTest, OnlyBackOfficeOperatorsAreOfferedWithoutTheirPasswords)
{
    // Added as 03, 02, 04, so the expected order can only come from sorting by code. The last
    // argument is the back-office switch, and 0 keeps 前台 off the list.
    addOperator(QStringLiteral("03"), QStringLiteral("王五"), HashPassword(QStringLiteral("w")), 1);
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QStringLiteral("clear"), 1);
    addOperator(QStringLiteral("04"), QStringLiteral("前台"), QString(), 0);

    const QList<LoginOperator> list = LoginSession::LoadOperators();
    QStringList names;
    for (const LoginOperator& op : list)
        names << op.name;
    EXPECT_EQ(names, (QStringList{"admin", "张三", "王五"})) << "in code order, no counter-only operator";
    // An operator is offered with a flag that says whether the password is empty. Clear text and a
    // hash both count as having one.
    EXPECT_TRUE(list[0].noPassword);
    EXPECT_FALSE(list[1].noPassword);
    EXPECT_FALSE(list[2].noPassword);

    // Without a where clause this also takes admin's access away, so the empty list shows that no
    // operator is offered regardless of the switch.
    exec(QStringLiteral("update Users set U_Ht=0"));
    EXPECT_TRUE(LoginSession::LoadOperators().isEmpty());
}

TEST_F(LoginSessionTest, OldAccountSetGetsTheBranchColumns)
{
    // Turns the table into that of an older account set. Loading the operators is the first thing
    // that reads it, so the missing columns have to be added there, before any login.
    exec(QStringLiteral("alter table Users drop column Chain_ID"));
    exec(QStringLiteral("alter table Users drop column Chain_Name"));
    ASSERT_EQ(LoginSession::LoadOperators().size(), 1);
    // In SQL, joining with a null gives null, so this one value proves that both new columns were
    // filled for the existing row.
    EXPECT_EQ(scalar(QStringLiteral("select Chain_ID || '/' || Chain_Name from Users where U_Name='admin'")).toString(),
              QStringLiteral("01/总店"));
}

TEST_F(LoginSessionTest, PasswordIsComparedExactly)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), HashPassword(QStringLiteral("Abc1")));
    addOperator(QStringLiteral("03"), QStringLiteral("李四"), QStringLiteral("Secret")); // clear text, older set
    addOperator(QStringLiteral("04"), QStringLiteral("前台"), HashPassword(QStringLiteral("q")), 0);
    // Rows run in order and build on each other: 李四 is refused with secret while the password is
    // still clear text, then accepted with Secret. An unknown name and an operator without
    // back-office access get the same status and message as a wrong password.
    const struct {
        const char* name;
        const char* typed;
        bool ok;
    } cases[] = {
        {"admin", "", true}, // no password: an empty entry logs in
        {"admin", "x", false},    {"张三", "Abc1", true}, {"张三", "abc1", false}, // letter case counts
        {"张三", " Abc1", false},                                                  // so does a leading blank
        {"张三", "Abc1 ", false}, {"张三", "", false},    {"李四", "secret", false},
        {"李四", "Secret", true}, {"前台", "q", false}, // no back-office access
        {"无此人", "", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // Earlier rows may have logged somebody in, so a refusal is compared with the operator
        // before the attempt. After 张三 has logged in with Abc1, for example, the refused abc1 must
        // leave 张三 in place.
        const QString before = CurrentUserName;
        const LoginOutcome r = login(name, QString::fromUtf8(c.typed));
        SCOPED_TRACE(std::string(c.name) + " / '" + c.typed + "'");
        if (c.ok) {
            EXPECT_EQ(r.status, LoginOutcome::Ok) << r.message.toStdString();
            EXPECT_EQ(CurrentUserName, name);
        } else {
            EXPECT_EQ(r.status, LoginOutcome::WrongPassword);
            EXPECT_EQ(r.message, QStringLiteral("您输入的用户密码不正确，请重新输入！"));
            EXPECT_EQ(CurrentUserName, before);
        }
    }
}

// Follows one clear-text password through refusal, acceptance and a later login. The replacement
// may happen only after the entry was accepted, and only once.
TEST_F(LoginSessionTest, ClearTextPasswordIsReplacedByItsHashOnceAccepted)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QStringLiteral("Pa55"));

    EXPECT_EQ(login(QStringLiteral("张三"), QStringLiteral("wrong")).status, LoginOutcome::WrongPassword);
    EXPECT_EQ(storedPassword(QStringLiteral("张三")), QStringLiteral("Pa55")) << "a refused entry changes nothing";

    ASSERT_EQ(login(QStringLiteral("张三"), QStringLiteral("Pa55")).status, LoginOutcome::Ok);
    const QString stored = storedPassword(QStringLiteral("张三"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Pa55")));
    // Checking the new hash against the typed password matters as much as its form: a hash of
    // anything else would lock the operator out at the next login.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Pa55"), stored).ok);

    // The hash is what is checked from now on.
    ASSERT_EQ(login(QStringLiteral("admin"), QString()).status, LoginOutcome::Ok);
    // admin logged in just before, so this is a change of operator that checks the password
    // against the stored hash.
    EXPECT_EQ(login(QStringLiteral("张三"), QStringLiteral("Pa55")).status, LoginOutcome::Ok);
    EXPECT_EQ(storedPassword(QStringLiteral("张三")), stored) << "a hash is not replaced again";
    // An empty password must not be turned into the hash of an empty string, because an empty
    // column is what marks an operator as having no password.
    EXPECT_EQ(storedPassword(QStringLiteral("admin")), QString()) << "no password stays no password";
}

TEST_F(LoginSessionTest, LoginSetsOperatorStateAndWritesTheLog)
{
    // The code 0003 in the table becomes 03 in CurrentUserCode, while the two-digit 01 of admin
    // stays as it is. The rights string 10101 is given to the operator's columns, and the next
    // statement sets the members column to null.
    addOperator(QStringLiteral("0003"), QStringLiteral("张三"), QString(), 1, QStringLiteral("10101"));
    exec(QStringLiteral("update Users set U_Member=null where U_Name='张三'"));
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓'),('2','门店')"));
    exec(QStringLiteral("insert into U_Ware(U_Name,W_Name) values('张三','门店')"));
    UserRights[8] = QStringLiteral("keep");

    // Taken before the login as a lower bound. In this format text order is time order, so the
    // plain string comparison below works, and a full value has 19 characters.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_EQ(login(QStringLiteral("张三"), QString()).status, LoginOutcome::Ok);

    EXPECT_EQ(CurrentUserName, QStringLiteral("张三"));
    EXPECT_EQ(CurrentUserCode, QStringLiteral("03"));
    // Groups 1 to 6 come back as stored; group 7 is the members column, which is null here and
    // checked on its own.
    for (int g = 1; g <= 6; ++g)
        EXPECT_EQ(UserRights[g], QStringLiteral("10101")) << g;
    EXPECT_EQ(UserRights[7], QString()) << "a null rights column is an empty string";
    // 张三 has a row in U_Ware, which limits the list to that one warehouse although two exist.
    EXPECT_EQ(UserWareList, QStringList{QStringLiteral("门店")});
    EXPECT_GE(LoginTime, before);
    EXPECT_EQ(LoginTime.size(), 19);
    EXPECT_EQ(useLogRows(QStringLiteral("张三")), 1);
    EXPECT_EQ(LoginSession::HeldLoginMark(), QStringLiteral("张三"));
    EXPECT_EQ(LoginSession::OperatorStatusText(), QStringLiteral("当前操作员：张三"));

    ASSERT_EQ(login(QStringLiteral("admin"), QString()).status, LoginOutcome::Ok);
    EXPECT_EQ(CurrentUserCode, QStringLiteral("01"));
    // Each of admin's seven strings is 65 characters of 1. The loops after it ask HasRight for
    // both ends of that range, so positions count from 1 and not from 0.
    for (int g = 1; g <= 7; ++g)
        EXPECT_EQ(UserRights[g], QString(65, QLatin1Char('1'))) << g;
    for (int g = 1; g <= 7; ++g)
        for (int pos = 1; pos <= 65; ++pos)
            EXPECT_TRUE(HasRight(g, pos)) << g << "/" << pos;
    // admin has no row in U_Ware, and that means every warehouse in WareBasic and not none.
    EXPECT_EQ(UserWareList, (QStringList{QStringLiteral("总仓"), QStringLiteral("门店")}))
        << "no rows: every warehouse";
}

TEST_F(LoginSessionTest, LoginClearsTheOperatorsLeftovers)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QString());
    // One row belongs to the operator who logs in and one to somebody else; the clean-up must go
    // by operator and not empty the table.
    exec(QStringLiteral(
        "insert into T_Table(id,P_ID,SL,DJ,U_Name) values('X1','P1',1,1,'张三'),('X2','P1',1,1,'李四')"));
    exec(QStringLiteral("insert into T_Table1(id,P_ID,SL,DJ,U_Name) values('X1','P1',1,1,'张三')"));
    // A membership that ended yesterday is past its end date whatever the time of day the test
    // runs.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    exec(QStringLiteral("insert into Member(M_ID,M_Name,M_State,End_Data) values('M1','过期',0,:v0)"), {yesterday});

    ASSERT_EQ(login(QStringLiteral("张三"), QString()).status, LoginOutcome::Ok);
    // All names left are joined into one text, so a leftover row of 张三 would show up beside 李四 and
    // fail the comparison.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(U_Name, ',') from T_Table")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table1")).toInt(), 0);
    // Only a change away from 0 is required, not a particular new state.
    EXPECT_NE(scalar(QStringLiteral("select M_State from Member where M_ID='M1'")).toInt(), 0);
}

TEST_F(LoginSessionTest, NameLoggedInElsewhereIsRefused)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QString());
    // The helper returns 0 when the other connection got the mark and 1 when somebody else holds
    // it; the last line of this test uses the second case.
    ASSERT_EQ(markOnSecondConnection(QStringLiteral("张三")), 0) << "another copy logs in as 张三";

    const LoginOutcome r = login(QStringLiteral("张三"), QString());
    EXPECT_EQ(r.status, LoginOutcome::AlreadyLoggedIn);
    EXPECT_EQ(r.message, QStringLiteral("请选择其它用户，该用户已经登录！"));
    // The refusal comes before anything is set: no name, no rights, no log row and no mark held by
    // this program.
    EXPECT_EQ(CurrentUserName, QString());
    EXPECT_EQ(UserRights[1], QString());
    EXPECT_EQ(useLogRows(QStringLiteral("张三")), 0);
    EXPECT_EQ(LoginSession::HeldLoginMark(), QString());

    // Once the other copy has ended, the name logs in.
    releaseOnSecondConnection(QStringLiteral("张三"));
    EXPECT_EQ(login(QStringLiteral("张三"), QString()).status, LoginOutcome::Ok);
    // Asking from the other connection proves that the mark is visible outside this program and
    // not just remembered in HeldLoginMark().
    EXPECT_EQ(markOnSecondConnection(QStringLiteral("张三")), 1) << "held by this program now";
}

TEST_F(LoginSessionTest, ShiftChangeMovesTheMarkToTheNewOperator)
{
    // The rights string is 0, which differs from what admin has, so rights left over from the
    // previous operator would be noticed.
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), HashPassword(QStringLiteral("z")), 1,
                QStringLiteral("0"));
    ASSERT_EQ(login(QStringLiteral("admin"), QString()).status, LoginOutcome::Ok);
    ASSERT_FALSE(markFree(QStringLiteral("admin")));

    // The password is checked before the mark moves; were it the other way round, a typing error
    // could cost admin the mark.
    EXPECT_EQ(login(QStringLiteral("张三"), QStringLiteral("nope")).status, LoginOutcome::WrongPassword);
    EXPECT_EQ(CurrentUserName, QStringLiteral("admin"));
    EXPECT_FALSE(markFree(QStringLiteral("admin"))) << "a wrong password keeps the previous operator";

    ASSERT_EQ(login(QStringLiteral("张三"), QStringLiteral("z")).status, LoginOutcome::Ok);
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三"));
    EXPECT_EQ(CurrentUserCode, QStringLiteral("02"));
    EXPECT_EQ(UserRights[1], QStringLiteral("0"));
    EXPECT_TRUE(markFree(QStringLiteral("admin"))) << "the previous operator's mark is released";
    EXPECT_FALSE(markFree(QStringLiteral("张三")));
    // Each of the two has one row so far: admin's from the start, 张三's from the accepted attempt,
    // and none from the wrong password.
    EXPECT_EQ(useLogRows(QStringLiteral("admin")), 1);
    EXPECT_EQ(useLogRows(QStringLiteral("张三")), 1);

    // The same operator again keeps their mark.
    ASSERT_EQ(login(QStringLiteral("张三"), QStringLiteral("z")).status, LoginOutcome::Ok);
    // Logging in again must not release the mark as that of the previous operator, since here the
    // previous and the new operator are the same.
    EXPECT_FALSE(markFree(QStringLiteral("张三")));
    EXPECT_EQ(LoginSession::HeldLoginMark(), QStringLiteral("张三"));
}

TEST_F(LoginSessionTest, RefusedShiftChangeLeavesThePreviousOperatorLoggedIn)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QString(), 1, QStringLiteral("0"));
    ASSERT_EQ(login(QStringLiteral("admin"), QString()).status, LoginOutcome::Ok);
    const QString loginTime = LoginTime;
    // A copy of all the rights, so the comparison after the refusal covers every group and not
    // just one.
    const auto rights = UserRights;
    ASSERT_EQ(markOnSecondConnection(QStringLiteral("张三")), 0);

    const LoginOutcome r = login(QStringLiteral("张三"), QString());
    EXPECT_EQ(r.status, LoginOutcome::AlreadyLoggedIn);
    EXPECT_EQ(CurrentUserName, QStringLiteral("admin"));
    EXPECT_EQ(CurrentUserCode, QStringLiteral("01"));
    EXPECT_EQ(UserRights, rights);
    EXPECT_EQ(LoginTime, loginTime);
    // What the program remembers and what the database holds are checked separately, because a
    // refused attempt could upset one without the other.
    EXPECT_EQ(LoginSession::HeldLoginMark(), QStringLiteral("admin"));
    EXPECT_FALSE(markFree(QStringLiteral("admin"))) << "the previous operator's mark is still held";
    EXPECT_EQ(useLogRows(QStringLiteral("张三")), 0);
}

TEST_F(LoginSessionTest, DatabaseErrorAfterTheMarkUndoesTheLogin)
{
    // Stored as clear text on purpose: an accepted login replaces it by a hash, so the last check
    // can tell whether that update was undone as well.
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QStringLiteral("clear"));
    ASSERT_EQ(login(QStringLiteral("admin"), QString()).status, LoginOutcome::Ok);
    const auto rights = UserRights;
    // The clean-up fails for 张三.
    exec(QStringLiteral("create function yy_test_refuse() returns trigger language plpgsql as $$"
                        " begin if old.U_Name = '张三' then raise exception '清理失败'; end if; return old; end $$"));
    exec(QStringLiteral(
        "create trigger yy_test_refuse before delete on T_Table for each row execute function yy_test_refuse()"));
    // The trigger fires per deleted row, so it needs a row of 张三 to refuse. Without this line the
    // clean-up would have nothing to delete and the login would succeed.
    exec(QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name) values('X1','P1',1,1,'张三')"));

    const LoginOutcome r = login(QStringLiteral("张三"), QStringLiteral("clear"));
    EXPECT_EQ(r.status, LoginOutcome::Error);
    // The text raised in the database reaches the caller's message, so the user sees the cause and
    // not just a failure.
    EXPECT_TRUE(r.message.contains(QStringLiteral("清理失败"))) << r.message.toStdString();
    EXPECT_EQ(CurrentUserName, QStringLiteral("admin"));
    EXPECT_EQ(UserRights, rights);
    // The login fails after the mark was taken, so it has to be given back; otherwise 张三 would
    // stay blocked although not logged in.
    EXPECT_TRUE(markFree(QStringLiteral("张三"))) << "the new operator's mark is given back";
    EXPECT_FALSE(markFree(QStringLiteral("admin")));
    EXPECT_EQ(useLogRows(QStringLiteral("张三")), 0) << "the log row went with the rollback";
    EXPECT_EQ(storedPassword(QStringLiteral("张三")), QStringLiteral("clear")) << "so did the new hash";
}

TEST_F(LoginSessionTest, LoginUpgradesAnOlderAccountSet)
{
    // The account set as step 44 left it: no members rights string, no counter defaults.
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QString(), 1, QString());
    // The highest number left in Data_ver decides where the upgrade starts. With 44 as the last
    // record, the first step to run is 45.
    exec(QStringLiteral("delete from Data_ver where D_VER > 44"));
    exec(QStringLiteral("alter table Users drop column U_Member"));
    exec(QStringLiteral("alter table Users drop column yhje"));

    QList<int> steps;
    const LoginOutcome r =
        LoginSession::Login(QStringLiteral("张三"), QString(), LoginHost{}, [&](int step, int from, int last) {
            // The first and last number stay the same in every call, only the step moves on: 45,
            // 46 and so on up to SchemaVersion.
            EXPECT_EQ(from, 44);
            EXPECT_EQ(last, SchemaVersion);
            steps << step;
        });
    ASSERT_EQ(r.status, LoginOutcome::Ok) << r.message.toStdString();
    // Built from SchemaVersion instead of a fixed list, so the test still fits when more steps are
    // added at the end.
    QList<int> expected;
    for (int n = 45; n <= SchemaVersion; ++n)
        expected << n;
    EXPECT_EQ(steps, expected);
    // A step recorded twice would appear twice in this list, and a skipped one would be missing;
    // either makes it differ from the steps reported.
    auto versions = open(QStringLiteral("select D_VER from Data_ver where D_VER > 44 order by D_VER"));
    QList<int> recorded;
    for (versions->First(); !versions->Eof(); versions->Next())
        recorded << versions->Fields(0).AsInteger();
    EXPECT_EQ(recorded, steps) << "each step recorded once";
    // PostgreSQL stores unquoted names in lower case, so the catalogue has to be asked for users,
    // u_member and yhje and not for the spelling used elsewhere.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from information_schema.columns where table_name='users'"
                                    " and column_name in ('u_member','yhje')"))
                  .toInt(),
              2);
    // The row existed before the column did, so this shows that existing operators get the
    // default. Reading it as a number accepts 100 as well as 100.00.
    EXPECT_EQ(scalar(QStringLiteral("select yhje from Users where U_Name='张三'")).toString().toDouble(), 100.0);

    // Up to date: the next login runs no step.
    steps.clear();
    ASSERT_EQ(
        LoginSession::Login(QStringLiteral("admin"), QString(), LoginHost{}, [&](int step, int, int) { steps << step; })
            .status,
        LoginOutcome::Ok);
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(LoginSessionTest, FailedUpgradeStepStopsTheLoginUnrecorded)
{
    // With 48 as the last record the upgrade begins at step 49, the one that is made to fail. Both
    // columns are dropped so that the steps have to add them again.
    exec(QStringLiteral("delete from Data_ver where D_VER > 48"));
    exec(QStringLiteral("alter table Users drop column yhje"));
    exec(QStringLiteral("alter table Users drop column mryg"));
    // Step 49 sets the new column on every operator; this account set refuses that.
    exec(QStringLiteral("create function yy_test_refuse() returns trigger language plpgsql as $$"
                        " begin raise exception '操作员表只读'; end $$"));
    exec(QStringLiteral(
        "create trigger yy_test_refuse before update on Users for each row execute function yy_test_refuse()"));

    const LoginOutcome r = login(QStringLiteral("admin"), QString());
    EXPECT_EQ(r.status, LoginOutcome::UpgradeFailed);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("升级数据库第49步失败"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("操作员表只读"))) << r.message.toStdString();
    // A step may be recorded only when it has succeeded. Had 49 been written here, the next login
    // would skip it and the columns would stay missing.
    EXPECT_EQ(scalar(QStringLiteral("select max(D_VER) from Data_ver")).toInt(), 48);
    // PostgreSQL can roll back a change of table structure, so a column added before the failing
    // update must be gone again. If one were left, adding it a second time would get in the way of
    // the next attempt.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from information_schema.columns where table_name='users'"
                                    " and column_name in ('mryg','yhje')"))
                  .toInt(),
              0)
        << "the failed step left nothing behind";
    EXPECT_EQ(CurrentUserName, QString());
    // A failed upgrade must leave no mark behind, or the operator could not log in once the cause
    // is removed.
    EXPECT_TRUE(markFree(QStringLiteral("admin")));
    EXPECT_EQ(useLogRows(QStringLiteral("admin")), 0);

    // Mended, the next login runs the step again and goes on.
    exec(QStringLiteral("drop trigger yy_test_refuse on Users"));
    // Nothing is reset by hand except the trigger: the upgrade finds 48 as the last record,
    // repeats step 49 and carries on to SchemaVersion.
    ASSERT_EQ(login(QStringLiteral("admin"), QString()).status, LoginOutcome::Ok);
    EXPECT_EQ(scalar(QStringLiteral("select max(D_VER) from Data_ver")).toInt(), SchemaVersion);
}

TEST_F(LoginSessionTest, PasswordChange)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), HashPassword(QStringLiteral("old")));
    addOperator(QStringLiteral("03"), QStringLiteral("李四"), QStringLiteral("clear"));
    // The rows depend on their order: 张三 keeps old through two refusals, changes it to new, then
    // to no password. In the third row the blanks around old and new are cut off before anything
    // is compared, so it succeeds.
    const struct {
        const char* user;
        const char* oldPw;
        const char* newPw;
        const char* confirm;
        PasswordChangeOutcome::Status status;
        const char* works; // the password that logs in afterwards
    } cases[] = {
        {"张三", "old", "new1", "new2", PasswordChangeOutcome::Mismatch, "old"},
        {"张三", "Old", "new", "new", PasswordChangeOutcome::WrongOldPassword, "old"},
        {"张三", " old ", "new ", "new", PasswordChangeOutcome::Ok, "new"}, // entries are trimmed
        {"张三", "new", "", "", PasswordChangeOutcome::Ok, ""},             // no password any more
        {"李四", "clear", "x", "x", PasswordChangeOutcome::Ok, "x"},
        {"王五", "", "x", "x", PasswordChangeOutcome::WrongOldPassword, nullptr}, // no such operator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.oldPw + " -> " + c.newPw);
        const QString user = QString::fromUtf8(c.user);
        // Read anew for every row, because an accepted change alters what the next refusal has to
        // leave untouched.
        const QString before = storedPassword(user);
        const PasswordChangeOutcome r = PasswordChange::Change(
            user, QString::fromUtf8(c.oldPw), QString::fromUtf8(c.newPw), QString::fromUtf8(c.confirm));
        EXPECT_EQ(r.status, c.status);
        const QString after = storedPassword(user);
        switch (c.status) {
        case PasswordChangeOutcome::Mismatch:
            EXPECT_EQ(r.message, QStringLiteral("新密码与确认密码不相同，请重新输入！"));
            EXPECT_EQ(after, before);
            break;
        case PasswordChangeOutcome::WrongOldPassword:
            EXPECT_EQ(r.message, QStringLiteral("旧密码不正确，请重新输入！"));
            EXPECT_EQ(after, before);
            break;
        case PasswordChangeOutcome::Ok:
            EXPECT_EQ(r.message, QStringLiteral("密码修改完成！"));
            // An empty new password is stored as an empty column and not as a hash, the form that
            // the login takes as no password.
            if (QString::fromUtf8(c.works).isEmpty())
                EXPECT_EQ(after, QString());
            else
                EXPECT_TRUE(IsPasswordHash(after)) << after.toStdString();
            break;
        }
        // A null pointer means that there is nobody to log in. An empty string is a real value
        // here: it makes the row without a password try a login with an empty entry.
        if (c.works) {
            EXPECT_EQ(login(user, QString::fromUtf8(c.works)).status, LoginOutcome::Ok);
            if (c.status == PasswordChangeOutcome::Ok && *c.oldPw) {
                // The old password is trimmed first because the login compares exactly: with its
                // blanks it would be refused for those alone and prove nothing about the change.
                // Rows with an empty old password are left out by the condition above.
                EXPECT_EQ(login(user, QString::fromUtf8(c.oldPw).trimmed()).status, LoginOutcome::WrongPassword);
            }
        }
    }
}

} // namespace
