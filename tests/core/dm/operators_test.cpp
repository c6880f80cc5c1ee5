// Operator codes, the one-login mark and the operator's warehouses.

#include "tests/core/dm/DmFixture.h"

#include <QSqlQuery>

namespace {

using yytest::DmTest;

// The second connection plays another running copy of the program. It has to be a session of its
// own, because PostgreSQL grants an advisory lock again to the session that already holds it.
class OperatorServices : public DmTest {
protected:
    void setOperators(const QStringList& ids)
    {
        exec(QStringLiteral("delete from Users"));
        int n = 0;
        for (const QString& id : ids)
            exec(QStringLiteral("insert into Users(id,U_Name) values(:v0,:v1)"), {id, QStringLiteral("op%1").arg(++n)});
    }

    // The answer of p_LineData on another connection for an operator's mark.
    int markOnSecondConnection(const QString& user)
    {
        // The call tries to take the mark as well as reporting on it. 0 means that the second
        // connection now holds it and must release it before others can log in under that name; 1
        // means that someone else has it. -1 marks a failed statement, so an error cannot pass for
        // either answer.
        QSqlQuery q(secondConnection());
        if (!q.prepare(QStringLiteral("select LineData from p_LineData(:n)"))) return -1;
        q.bindValue(QStringLiteral(":n"), QString(TDM::LoginMarkPrefix + user));
        if (!q.exec() || !q.next()) return -1;
        return q.value(0).toInt();
    }
    void releaseOnSecondConnection(const QString& user)
    {
        // An advisory lock can be released only by the session that took it, so this runs on the
        // second connection and hashes the same prefixed name.
        QSqlQuery q(secondConnection());
        q.prepare(QStringLiteral("select pg_advisory_unlock(hashtextextended(:n, 0))"));
        q.bindValue(QStringLiteral(":n"), QString(TDM::LoginMarkPrefix + user));
        ASSERT_TRUE(q.exec());
    }
};

TEST_F(OperatorServices, GetUsesIdGivesTheNextFreeTwoDigitCode)
{
    // The next code is the highest number in use plus one, so 01 and 07 give 08 although 02 to 06
    // are free. Gaps are filled only once 99 is taken. Without any usable code the answer is 02,
    // not 01.
    const struct {
        QStringList ids;
        QString expected;
    } cases[] = {
        {{"01", "07"}, "08"},
        {{}, "02"},
        {{"1", "123", "abc"}, "02"}, // no two-character code at all
        {{"01", "AB", "zz"}, "02"},  // codes that are not numbers do not count
        {{"01 ", "07  "}, "08"},     // trailing blanks are not part of the code
        {{"01", "98"}, "99"},
        {{"01", "99"}, "02"}, // past "99": the lowest free code, never "100"
        {{"01", "02", "03", "99"}, "04"},
        {{"99", "02"}, "01"},
    };
    for (const auto& c : cases) {
        setOperators(c.ids);
        const QString id = dm().GetUsesId();
        EXPECT_EQ(id, c.expected) << c.ids.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(id.size(), 2);
        // Stored codes may carry trailing blanks, so they are trimmed before the comparison;
        // otherwise "07  " would not count as 07.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Users where trim(id)=:v0"), {id}).toInt(), 0)
            << "the code is in use already";
    }
}

TEST_F(OperatorServices, GetUsesIdRefusesWhenEveryCodeIsTaken)
{
    QStringList all;
    // The codes are padded to two digits, as a bare "1" would not count as a code in use.
    for (int i = 1; i <= 99; ++i)
        all << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    setOperators(all);
    try {
        dm().GetUsesId();
        FAIL() << "a code was given although every code is in use";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("操作员编号01至99已全部使用，不能再添加操作员！"));
    }

    // One freed code is given again.
    exec(QStringLiteral("delete from Users where id='42'"));
    // 99 is still taken, so the search for the lowest free code runs and finds the only gap.
    EXPECT_EQ(dm().GetUsesId(), QStringLiteral("42"));
}

TEST_F(OperatorServices, GetUseRefusesAnOperatorLoggedInElsewhere)
{
    CurrentUserName = QStringLiteral("张三");
    ASSERT_EQ(markOnSecondConnection(QStringLiteral("张三")), 0); // another copy has logged in

    EXPECT_FALSE(dm().GetUse());
    // GetUse takes the operator from CurrentUserName, so the name has to be set before each call.
    CurrentUserName = QStringLiteral("李四");
    EXPECT_TRUE(dm().GetUse()) << "another operator is free to log in";

    releaseOnSecondConnection(QStringLiteral("张三")); // the other copy logs out
    CurrentUserName = QStringLiteral("张三");
    EXPECT_TRUE(dm().GetUse());
    EXPECT_EQ(markOnSecondConnection(QStringLiteral("张三")), 1) << "now held by this copy";
}

TEST_F(OperatorServices, TheMarkIsHeldUntilExitUse)
{
    CurrentUserName = QStringLiteral("admin");
    ASSERT_TRUE(dm().GetUse());
    // The lock alone would not stop this, since the same session may take it repeatedly, yet
    // GetUse must still refuse.
    EXPECT_FALSE(dm().GetUse()) << "a second login of the same operator on this connection";
    EXPECT_EQ(markOnSecondConnection(QStringLiteral("admin")), 1);

    dm().ExitUse(QStringLiteral("admin"));
    EXPECT_EQ(markOnSecondConnection(QStringLiteral("admin")), 0) << "ExitUse released the mark";
    // The check above took the mark for the second connection, so it has to be given back or the
    // GetUse at the end would be refused.
    releaseOnSecondConnection(QStringLiteral("admin"));

    // Releasing a mark that is not held is silent.
    dm().ExitUse(QStringLiteral("nobody"));
    EXPECT_TRUE(dm().GetUse());
}

TEST_F(OperatorServices, EachOperatorHasAMarkOfItsOwn)
{
    CurrentUserName = QStringLiteral("admin");
    ASSERT_TRUE(dm().GetUse());
    // One name continues "admin" and the other is cut short. Both marks are free, so the whole
    // name decides and not a shared beginning.
    EXPECT_EQ(markOnSecondConnection(QStringLiteral("admin2")), 0);
    EXPECT_EQ(markOnSecondConnection(QStringLiteral("admi")), 0);
}

TEST_F(OperatorServices, LoadUserWareListsTheOperatorsWarehousesOrAll)
{
    // The ids run in a different order from the names, so the full list expected below, 3, 1, 2,
    // cannot come from sorting by name.
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('20240101000001','3号库'),('20240101000002','1号库'),"
                        "('20240101000003','2号库')"));
    exec(QStringLiteral("insert into U_Ware(U_Name,w_name) values(:v0,'2号库'),(:v0,'1号库'),('别人','3号库')"),
         {QStringLiteral("O'Brien")});

    CurrentUserName = QStringLiteral("O'Brien");
    dm().LoadUserWare();
    EXPECT_EQ(UserWareList, (QStringList{QStringLiteral("1号库"), QStringLiteral("2号库")}));

    // A name that would change a spliced statement is only a name.
    CurrentUserName = QStringLiteral("x' or U_Name<>'");
    dm().LoadUserWare();
    EXPECT_EQ(UserWareList, (QStringList{QStringLiteral("3号库"), QStringLiteral("1号库"), QStringLiteral("2号库")}))
        << "an operator without rows may use every warehouse";

    CurrentUserName = QStringLiteral("别人");
    dm().LoadUserWare();
    EXPECT_EQ(UserWareList, QStringList{QStringLiteral("3号库")});
}

TEST_F(OperatorServices, LoadUserWareKeepsTheListWhenTheQueryFails)
{
    // The old entry stands for a list loaded earlier. It survives only if LoadUserWare leaves the
    // shared list alone until its query has succeeded.
    UserWareList = QStringList{QStringLiteral("旧仓")};
    exec(QStringLiteral("drop table U_Ware"));
    CurrentUserName = QStringLiteral("admin");
    EXPECT_THROW(dm().LoadUserWare(), EDatabaseError);
    EXPECT_EQ(UserWareList, QStringList{QStringLiteral("旧仓")});
}

} // namespace
