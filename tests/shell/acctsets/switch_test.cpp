// Switching the open account set without a new login: the connection, the operator's
// one-login mark, and what is read again from the new set; refusals leave the old set open.

#include "AcctFixture.h"

#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "shell/acctsets/AccountSetSwitch.h"
#include "shell/acctsets/LoginLockMove.h"
#include "shell/settings/CompanyStore.h"
#include "shell/settings/SysSetupStore.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>
#include <thread>

namespace acctsettest {
namespace {

// Each test builds extra account sets, logs an operator in on the first one and calls switchTo(),
// then compares three views of the result: the returned outcome, the program's globals, and what
// the database server itself reports. The server session's pid and the login mark, listed as
// "database:pid", show whether the connection was really moved. Refusal tests take a state()
// snapshot before the call and expect the same list afterwards. Sets must be created and altered
// before the switch, and loginAs() must run first, since the switch looks for the current operator
// in the chosen set.
class Switch : public AcctTest {
protected:
    SwitchOutcome switchTo(const QString& dbName, const QString& name)
    {
        return AccountSetSwitcher(*m_dm).SwitchTo(dbName, name);
    }
    // PostgreSQL gives each session its own backend pid, so the same number before and after a
    // call means the main connection was not closed and reopened.
    QString mainPid() { return scalar("select pg_backend_pid()").toString(); }
    // A row written the way the program writes: on the main connection, in a transaction.
    void writeLog(const QString& text)
    {
        InTransaction([&] {
            TMyADOQuery q;
            q.SQL.Add("insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 00:00:00','admin',:v0)");
            q.Param("v0", text);
            q.ExecSQL();
        });
    }
    // Counts in whichever database the main connection is on at that moment, so the same call
    // answers for another set after a switch.
    int logRows(const QString& text) { return scalar("select count(*) from UseLog where Content=:v0", {text}).toInt(); }
    // The program's state that the switch must keep on a refusal.
    QStringList state()
    {
        // The values become strings so that two snapshots compare in one check; the price is
        // written with four decimals. UserRights[1] and [6] stand for the rights groups. A global
        // missing from this list is not covered by the refusal tests.
        return {CurrentDBName,
                CurrentAccountSetName,
                m_dm->ADOConnection1.databaseName(),
                UserRights[1],
                UserRights[6],
                CurrentUserCode,
                CompanyName,
                SmsUser,
                PurchasePriceAlert.ToString(4)};
    }
};

TEST_F(Switch, RowsWrittenInOneSetAreAbsentInTheOther)
{
    const QString b = createSet("乙");
    const QString c = createSet("丙");
    loginAs("admin");

    SwitchOutcome o = switchTo(b, "乙");
    ASSERT_EQ(o.Status, SwitchStatus::Switched) << o.Message.toStdString();
    EXPECT_TRUE(o.Message.isEmpty());
    EXPECT_EQ(CurrentDBName, b);
    EXPECT_EQ(CurrentAccountSetName, "乙");
    EXPECT_EQ(m_dm->ADOConnection1.databaseName(), b);
    // databaseName() is what the client has configured; this asks the server which database the
    // session is really in.
    EXPECT_EQ(scalar("select current_database()").toString(), b);
    writeLog("写在乙");

    ASSERT_EQ(switchTo(c, "丙").Status, SwitchStatus::Switched);
    EXPECT_EQ(scalar("select current_database()").toString(), c);
    // Zero here means the earlier row went into 乙 itself and not into something both sets share.
    EXPECT_EQ(logRows("写在乙"), 0);
    writeLog("写在丙");

    ASSERT_EQ(switchTo(b, "乙").Status, SwitchStatus::Switched);
    // One row on the return shows that the row was committed in 乙, so the zero seen from 丙 was
    // separation and not a lost write.
    EXPECT_EQ(logRows("写在乙"), 1);
    EXPECT_EQ(logRows("写在丙"), 0);

    ASSERT_EQ(switchTo(dbName(), "账套甲").Status, SwitchStatus::Switched);
    EXPECT_EQ(logRows("写在乙"), 0);
    EXPECT_EQ(logRows("写在丙"), 0);
    // The open set chosen again: nothing to do.
    const QString pid = mainPid();
    EXPECT_EQ(switchTo(dbName(), "账套甲").Status, SwitchStatus::Unchanged);
    // The same pid shows that choosing the open set does not even reconnect.
    EXPECT_EQ(mainPid(), pid);
}

TEST_F(Switch, TheOperatorsMarkMovesWithTheSetAndStaysOne)
{
    const QString b = createSet("乙");
    loginAs("admin");
    EXPECT_EQ(markHolders("admin"), QStringList{dbName() + ":" + mainPid()});

    ASSERT_EQ(switchTo(b, "乙").Status, SwitchStatus::Switched);
    // mainPid() is read after the switch, so the mark must sit on the session now in use, in the
    // new database, with no second holder left in the old one.
    EXPECT_EQ(settledMarkHolders("admin", 1), QStringList{b + ":" + mainPid()});
    // The old set is free for the operator at once.
    QSqlDatabase onA = connectTo(dbName(), "acct_other_a");
    // TakeLoginMark() gives 0 when the mark was taken and 1 when another session has it.
    EXPECT_EQ(TakeLoginMark(onA, "admin"), 0);
    // Given back because the program returns to this set below; a mark still held here would get
    // that switch refused.
    ReleaseLoginMark(onA, "admin");
    // The new set is held: another copy is refused there.
    QSqlDatabase onB = connectTo(b, "acct_other_b");
    EXPECT_EQ(TakeLoginMark(onB, "admin"), 1);

    ASSERT_EQ(switchTo(dbName(), "账套甲").Status, SwitchStatus::Switched);
    EXPECT_EQ(settledMarkHolders("admin", 1), QStringList{dbName() + ":" + mainPid()});
    // The connection that got 1 above now gets 0: leaving the set freed the mark there.
    EXPECT_EQ(TakeLoginMark(onB, "admin"), 0);
}

TEST_F(Switch, NoOtherSessionGetsTheMarkWhileItIsHandedOver)
{
    const QString b = createSet("乙");
    LoginLockMove move(m_dm->Server, b, LoginMarkName("admin"));
    // The mark is taken before any rival thread starts. Otherwise a rival could win it fairly and
    // the count of zero would prove nothing.
    ASSERT_EQ(move.Take(), LoginLockMove::TakeResult::Taken);

    // Other copies try to log in to the set as the same operator, again and again, all
    // through the hand-over.
    std::atomic<bool> stop{false};
    std::atomic<int> tries{0};
    std::atomic<int> taken{0};
    // A local copy for the threads to read, so that they do not reach into m_dm while the main
    // thread works.
    const ServerParams server = m_dm->Server;
    std::vector<std::thread> rivals;
    for (int r = 0; r < 6; ++r)
        rivals.emplace_back([&, r] {
            // Qt connection names are shared by the whole process and a connection belongs to the
            // thread that made it, so each rival opens one under its own unique name. r is
            // captured by value because the loop changes it while the thread runs.
            const QString conn = QString("acct_rival_%1_").arg(r) + QUuid::createUuid().toString(QUuid::Id128);
            {
                if (ServerConnection::Open(conn, server, b)) {
                    QSqlDatabase db = QSqlDatabase::database(conn, false);
                    while (!stop) {
                        // A rival that gets the mark counts it and lets go at once, so it keeps
                        // probing for later gaps instead of blocking the others.
                        if (TakeLoginMark(db, "admin") == 0) {
                            ++taken;
                            ReleaseLoginMark(db, "admin");
                        }
                        // Counted after the attempt, so a number read from tries stands for
                        // finished attempts.
                        ++tries;
                    }
                    db.close();
                }
            }
            // The inner block has ended, so the db handle is gone; Qt wants no handle left in use
            // when a connection is removed.
            ServerConnection::Remove(conn);
        });
    // Waits until the rivals are well under way, so that the hand-over happens under real
    // competition.
    while (tries < 100)
        std::this_thread::yield();

    QSqlDatabase target = connectTo(b, "acct_target");
    QString error;
    EXPECT_TRUE(move.HandOver(target, &error)) << error.toStdString();
    // The number of attempts at this point, say 340, makes the next loop wait for 440. That covers
    // the time after the hand-over too, when the mark rests on the target session.
    const int afterHandOver = tries;
    while (tries < afterHandOver + 100)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : rivals)
        t.join();
    // None of at least 200 attempts got through: 100 before the hand-over and 100 after it.
    EXPECT_EQ(taken, 0);
    // The holder is now the target's own session, no longer the one that took the mark at the
    // start.
    EXPECT_EQ(markHolders("admin"), QStringList{b + ":" + scalarOn(target, "select pg_backend_pid()").toString()});
}

TEST_F(Switch, ASetWhereTheOperatorIsLoggedInAlreadyRefusesAndTheOldSetStaysAsItWas)
{
    const QString b = createSet("乙");
    loginAs("admin");
    QSqlDatabase otherCopy = connectTo(b, "acct_other_copy");
    // Another session stands in for a second copy of the program and holds the mark in 乙 before
    // the switch is tried.
    ASSERT_EQ(TakeLoginMark(otherCopy, "admin"), 0);
    const QString otherPid = scalarOn(otherCopy, "select pg_backend_pid()").toString();
    const QString pid = mainPid();
    const QStringList before = state();

    SwitchOutcome o = switchTo(b, "乙");
    EXPECT_EQ(o.Status, SwitchStatus::Refused);
    EXPECT_EQ(o.Message, "该操作员已经登录所选账套，不能更换账套！");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(mainPid(), pid); // the same session: the mark never left it
    QStringList holders = markHolders("admin");
    // Both lists are sorted because the check is about who holds marks, not about the order they
    // are listed in. Two holders are right here: the mark counts per database, so one operator can
    // have one in each set.
    holders.sort();
    QStringList expected{dbName() + ":" + pid, b + ":" + otherPid};
    expected.sort();
    EXPECT_EQ(holders, expected);
}

TEST_F(Switch, RightsSettingsCompanyAndSmsComeFromTheNewSet)
{
    const QString b = createSet("乙");
    const QString c = createSet("丙");
    // The operator in the open set and in set 乙, with other rights and another code there.
    exec("insert into Users(id,U_Name,U_Pass,U_Ht,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member) "
         "values('0005','clerk','',1,'111','111','111','111','111','111','111')");
    QSqlDatabase onB = connectTo(b, "acct_setup_b");
    // The rights columns run in the order of UserRights[1] to [7], and each differs from the first
    // set's 111. The null in U_Kc is there to check that it arrives as an empty string in group 4.
    execOn(onB, "insert into Users(id,U_Name,U_Pass,U_Ht,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member) "
                "values('0007','clerk','',1,'010','000','001',null,'0','1','00')");
    execOn(onB,
           "update Sys_Setup set Fkc=1, CK_TS=0, PurchasePrice_TS=3.21, SPid=1, MemberID=1, Tm_lx=2, CarID='乙卡'");
    // Emptied first, so that the row inserted next is the one company row to be read.
    execOn(onB, "delete from Company");
    execOn(onB, "insert into Company(C_Name,C_Address,C_Tel) values('乙公司','乙地址','020-1')");
    execOn(onB, "update SMS_SYS set SMS_Name='smsb', SMS_Pass='pb', Net=2, hysr=1, hysr_nr='生日快乐', Auto_dl=1");
    // Set 丙 has the operator without back-office access.
    execOn(connectTo(c, "acct_setup_c"),
           "insert into Users(id,U_Name,U_Pass,U_Ht,U_Setup) values('0009','clerk','',0,'111')");

    // The first set gets values opposite to those of 乙, such as Fkc 0 against 1 and price 9
    // against 3.21, so a setting left over from the old set would show up.
    exec("update Sys_Setup set Fkc=0, CK_TS=1, PurchasePrice_TS=9, SPid=0, MemberID=0");
    exec("update Company set C_Name='甲公司'");
    loginAs("clerk");
    QString error;
    // Settings and company are loaded here so that the globals hold the first set's values before
    // the switch; the assertions below make sure of that starting point.
    ASSERT_TRUE(LoadSysSetup(db(), &error)) << error.toStdString();
    ASSERT_TRUE(LoadCompany(db(), &error)) << error.toStdString();
    ASSERT_EQ(UserRights[1], "111");
    ASSERT_EQ(CurrentUserCode, "05");
    ASSERT_FALSE(AllowNegativeStock);

    const SwitchOutcome toB = switchTo(b, "乙");
    ASSERT_EQ(toB.Status, SwitchStatus::Switched) << toB.Message.toStdString();
    // The new set's SMS account logs in to the gateway, as after a login.
    EXPECT_TRUE(toB.StartSms);
    EXPECT_EQ(toB.Sms.account, "smsb");
    EXPECT_EQ(toB.Sms.password, "pb");
    // Entry 0 is a filler, so that the indexes match the groups, which are counted from 1.
    const std::array<QString, 8> rightsB{QString(), "010", "000", "001", "", "0", "1", "00"};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(UserRights[i], rightsB[i]) << "group " << i;
    EXPECT_EQ(CurrentUserCode, "07");
    EXPECT_EQ(CurrentUserName, "clerk");
    EXPECT_TRUE(AllowNegativeStock);
    EXPECT_FALSE(WarnStockShortage);
    EXPECT_EQ(PurchasePriceAlert, Currency::FromString("3.21"));
    EXPECT_EQ(AutoGoodsCode, 5);
    EXPECT_TRUE(AutoMemberCode);
    EXPECT_EQ(LabelCodeMode, 2);
    EXPECT_EQ(SysCarID, "乙卡");
    EXPECT_EQ(CompanyName, "乙公司");
    EXPECT_EQ(CompanyAddress, "乙地址");
    EXPECT_EQ(SmsUser, "smsb");
    EXPECT_EQ(SmsPassword, "pb");
    EXPECT_EQ(SmsNetIndex, 2);
    EXPECT_TRUE(SmsBirthdayOn);
    EXPECT_EQ(SmsBirthdayText, "生日快乐");

    // No back-office operator of that name in 丙: refused, 乙 stays with its rights.
    const QStringList before = state();
    SwitchOutcome o = switchTo(c, "丙");
    EXPECT_EQ(o.Status, SwitchStatus::Refused);
    // A clerk row does exist in 丙, but with U_Ht 0. The operator gets the same message as if there
    // were no such row.
    EXPECT_EQ(o.Message, "所选账套中没有当前操作员，不能更换账套！");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(settledMarkHolders("clerk", 1), QStringList{b + ":" + mainPid()});

    // Back in the first set, its own rights again.
    ASSERT_EQ(switchTo(dbName(), "账套甲").Status, SwitchStatus::Switched);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(UserRights[i], "111") << "group " << i;
    EXPECT_EQ(CurrentUserCode, "05");
    EXPECT_FALSE(AllowNegativeStock);
    EXPECT_EQ(CompanyName, "甲公司");
    // The test put no SMS account into the first set, so the name smsb from 乙 must be cleared on
    // the way back.
    EXPECT_TRUE(SmsUser.isEmpty());
}

TEST_F(Switch, ASetThatCannotBeReadAfterTheMoveSendsTheProgramBackToTheOldSet)
{
    const QString b = createSet("乙");
    // The set can still be connected to; the trouble comes later, when the company is read after
    // the move.
    execOn(connectTo(b, "acct_broken"), "drop table Company");
    exec("update Company set C_Name='甲公司'");
    loginAs("admin");
    QString error;
    ASSERT_TRUE(LoadSysSetup(db(), &error));
    ASSERT_TRUE(LoadCompany(db(), &error));
    // Not part of state(), so it is given a value of its own here and compared separately after
    // the failed switch.
    UserWareList = QStringList{"甲库"};
    const QStringList before = state();

    SwitchOutcome o = switchTo(b, "乙");
    // Failed tells of an attempt that broke on the way, while Refused is used where a check turned
    // the set down.
    EXPECT_EQ(o.Status, SwitchStatus::Failed);
    EXPECT_TRUE(o.Message.startsWith("打开系统错误：")) << o.Message.toStdString();
    // Looks for two neighbouring lower-case Latin words, as in "relation does" from an English
    // server error. A single name such as company passes, so the message may name a table but not
    // quote the server's sentence.
    EXPECT_FALSE(QRegularExpression("\\b[a-z]{2,} +[a-z]{2,}\\b").match(o.Message).hasMatch()) << o.Message.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(UserWareList, QStringList{"甲库"});
    EXPECT_EQ(scalar("select current_database()").toString(), dbName());
    EXPECT_EQ(settledMarkHolders("admin", 1), QStringList{dbName() + ":" + mainPid()});
}

// The server refuses the connection to the chosen set: the operator reads why in the program's
// words, and the program stays on its set.
TEST_F(Switch, ASetTheServerWillNotConnectToIsToldInOurWords)
{
    const QString b = createSet("乙");
    // New sessions are turned away while the database goes on existing. PostgreSQL does not accept
    // this from a session inside that same database, so it is sent through admin().
    execOn(admin(), "alter database " + b + " with allow_connections false");
    loginAs("admin");
    const QStringList before = state();
    SwitchOutcome o = switchTo(b, "乙");
    // Allowed again before the checks, so that the database can be reached whatever their result.
    execOn(admin(), "alter database " + b + " with allow_connections true");
    EXPECT_EQ(o.Status, SwitchStatus::Failed);
    EXPECT_EQ(o.Message, "连接数据库失败：数据库 " + b + " 暂时不接受连接，请稍后再试。");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(scalar("select current_database()").toString(), dbName());
}

TEST_F(Switch, AnOlderSetIsBroughtUpToDateAsTheLoginWould)
{
    const QString b = createSet("乙");
    // The version rows above 50 go, while the tables keep their present shape. Upgrade steps run
    // by the switch must therefore cope with changes that are already there.
    execOn(connectTo(b, "acct_old"), "delete from Data_ver where D_VER > 50");
    loginAs("admin");
    ASSERT_EQ(switchTo(b, "乙").Status, SwitchStatus::Switched);
    EXPECT_EQ(ReadSchemaVersion(db()), SchemaVersion);
}

TEST_F(Switch, UnregisteredMissingAndMalformedSetsAreRefusedAndNothingChanges)
{
    loginAs("admin");
    // freshName() supplies a name and creates nothing, so this registry row points to a database
    // that does not exist.
    const QString gone = freshName();
    registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('丢失','','',:v0,0)", {gone});
    const QString unregistered = createSet("乙");
    // The opposite case: the database exists but its registry row is gone.
    registryExec("delete from DBSet where S_Name=:v0", {unregistered});
    // Registered rows naming the server's own databases or a database the program did not make.
    const QString foreign = freshName();
    execOn(admin(), "create database " + foreign + " template template0");
    // Registering them gets these names past the registry lookup, so that their refusals have to
    // come from the checks on the database itself.
    for (const QString& name : {QString("postgres"), QString("template1"), foreign})
        registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('外来','','',:v0,0)", {name});
    const QStringList before = state();
    const QString pid = mainPid();

    struct Case {
        QString dbName;
        SwitchStatus status;
        QString messageStart;
    };
    // The malformed and the empty name are not registered either, yet they are answered with the
    // message about the name, not the one about a missing set. The form of the name is thus judged
    // ahead of the registry.
    const std::vector<Case> cases = {
        {unregistered, SwitchStatus::Refused, "打开系统错误：所选账套不存在！"},
        {"x\"; drop database postgres; --", SwitchStatus::Refused, "打开系统错误：数据库名称不正确！"},
        {"", SwitchStatus::Refused, "打开系统错误：数据库名称不正确！"},
        {gone, SwitchStatus::Refused, "打开系统错误：数据库 " + gone + " 不存在"},
        {"postgres", SwitchStatus::Refused, "打开系统错误：postgres 是数据库服务器自己的数据库"},
        {"template1", SwitchStatus::Refused, "打开系统错误：template1 是数据库服务器自己的数据库"},
        {foreign, SwitchStatus::Refused, "打开系统错误：数据库 " + foreign + " 不是本程序建立的账套"},
    };
    for (const Case& c : cases) {
        // The cases share the same check lines, so a failure has to say which name it belongs to.
        SCOPED_TRACE(c.dbName.toStdString());
        SwitchOutcome o = switchTo(c.dbName, "某账套");
        EXPECT_EQ(o.Status, c.status);
        EXPECT_TRUE(o.Message.startsWith(c.messageStart)) << o.Message.toStdString();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(mainPid(), pid);
    }
    EXPECT_EQ(markHolders("admin"), QStringList{dbName() + ":" + pid});
    // The malformed name carried a drop statement for this database; it must have been handled as
    // a name and not run.
    EXPECT_TRUE(databaseExists("postgres"));
}

} // namespace
} // namespace acctsettest
