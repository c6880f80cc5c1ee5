// Member types: checks, range text, rename cascade, deletion, and the counter's upgrade by the
// bounds as they are stored.

#include "members/MemberTypeStore.h"
#include "tests/members/MemberFixture.h"

using namespace yytest;

namespace {

// Checks how MemberTypeStore validates, saves, renames and deletes member types, and how the
// stored bounds steer the upgrade made by a counter sale. Inputs come from Type(), are adjusted
// and saved, and the rows are read back by SQL. Members and Member_dzl rows refer to a type by its
// name, so a rename has to carry over to them, while Delete works from the id. The database starts
// with two types, 普通会员 and 金卡会员.
class MemberTypeTest : public MemberFixture {
protected:
    // count() serves as a plain integer read here: the query returns the id itself and not a
    // number of rows.
    int typeId(const QString& name) { return count("select id from Member_Type where M_T_Name = :v0", {name}); }
    // The bounds are passed as text, so decimals need not go through floating point. The rate is
    // left at the input's own default, which the save test reads back as 1.00.
    static MemberTypeInput Type(const QString& name, const char* lower = "0", const char* upper = "0")
    {
        MemberTypeInput t;
        t.name = name;
        t.perPoint = Currency::FromInt(10);
        t.lower = Currency::FromString(QLatin1String(lower));
        t.upper = Currency::FromString(QLatin1String(upper));
        return t;
    }
};

} // namespace

TEST_F(MemberTypeTest, ChecksRefuseNameRateAndBounds)
{
    // Rates 0 and 1 both pass. Equal bounds are accepted, and an upper bound below the lower one
    // is reported on the lower box. Signs are checked before order, lower first: -5 to -1 stops at
    // the lower box, and 0 to -5 gets the invalid-number message on the upper box instead of the
    // order message.
    struct {
        const char* name;
        const char* rate;
        const char* lower;
        const char* upper;
        MemberTypeField focus;
        const char* message; // empty: accepted
    } cases[] = {
        {" ", "1", "0", "0", MemberTypeField::Name, "会员类型不能为空！"},
        {"银卡", "0", "0", "0", MemberTypeField::None, ""},
        {"银卡", "1", "0", "0", MemberTypeField::None, ""},
        {"银卡", "0.01", "0", "0", MemberTypeField::None, ""},
        {"银卡", "1.01", "0", "0", MemberTypeField::Rate, "折扣率应该大于0小于1，请重新输入！"},
        {"银卡", "-0.01", "0", "0", MemberTypeField::Rate, "折扣率应该大于0小于1，请重新输入！"},
        {"银卡", "0.9", "1000", "5000", MemberTypeField::None, ""},
        {"银卡", "0.9", "5000", "1000", MemberTypeField::Lower, "升级区间的上限不能小于下限，请重新输入！"},
        {"银卡", "0.9", "1000", "1000", MemberTypeField::None, ""},
        {"银卡", "0.9", "-5", "1000", MemberTypeField::Lower, "请输入有效的数值！"},
        {"银卡", "0.9", "-5", "-1", MemberTypeField::Lower, "请输入有效的数值！"},
        {"银卡", "0.9", "0", "-5", MemberTypeField::Upper, "请输入有效的数值！"},
    };
    for (const auto& c : cases) {
        MemberTypeInput t = Type(QString::fromUtf8(c.name), c.lower, c.upper);
        t.rate = Currency::FromString(QLatin1String(c.rate));
        const auto problem = MemberTypeStore::Validate(t);
        if (QString::fromUtf8(c.message).isEmpty()) {
            EXPECT_FALSE(problem) << c.rate << " " << c.lower << "-" << c.upper;
            continue;
        }
        ASSERT_TRUE(problem) << c.rate << " " << c.lower << "-" << c.upper;
        EXPECT_EQ(problem->focus, c.focus);
        EXPECT_EQ(problem->message, QString::fromUtf8(c.message));
    }
}

// Yuan per point: 0 (no points by type) is a figure a type may have; below 0 it is refused on its box.
TEST_F(MemberTypeTest, YuanPerPointIsNeverBelowZero)
{
    for (const char* perPoint : {"0", "0.5", "10"}) {
        MemberTypeInput t = Type(QStringLiteral("银卡"));
        t.perPoint = Currency::FromString(QLatin1String(perPoint));
        EXPECT_FALSE(MemberTypeStore::Validate(t)) << perPoint;
    }
    // -0.01 is just under zero, so a check that rounded to whole yuan would let it through.
    for (const char* perPoint : {"-5", "-0.01"}) {
        MemberTypeInput t = Type(QStringLiteral("银卡"));
        t.perPoint = Currency::FromString(QLatin1String(perPoint));
        const auto problem = MemberTypeStore::Validate(t);
        ASSERT_TRUE(problem) << perPoint;
        EXPECT_EQ(problem->focus, MemberTypeField::PerPoint);
        EXPECT_EQ(problem->message, QStringLiteral("请输入有效的数值！"));
    }
}

TEST_F(MemberTypeTest, SavedTypeKeepsLowerInXxUpperInSxAndItsRangeText)
{
    // Two zero bounds mean that the type has no upgrade range, and the text says so.
    EXPECT_EQ(MemberTypeStore::RangeText(Currency(), Currency()), "无");
    int id = 0;
    // Save hands the new row's id back through the pointer, and the query below finds the row by
    // it. The blanks around the name must be gone in the table.
    ASSERT_EQ(MemberTypeStore::Save(Type(QStringLiteral(" 银卡会员 "), "1000", "5000"), &id), std::nullopt);
    EXPECT_GT(id, 0);
    EXPECT_EQ(text("select M_T_Name || '/' || xx::numeric(10,2) || '/' || sx::numeric(10,2) || '/' || sjbz ||"
                   " '/' || Dzl::numeric(4,2) from Member_Type where id = :v0",
                   {id}),
              "银卡会员/1000.00/5000.00/升级区间为：1000.00元至5000.00元/1.00");
    EXPECT_EQ(MemberTypeStore::Names(), QStringList({"普通会员", "金卡会员", "银卡会员"}));
}

TEST_F(MemberTypeTest, RenameReachesMembersAndDiscountChangeLeavesThemAlone)
{
    saveOk(Member("00001"));
    saveOk(Member("00002"));
    // The discount row names its type in hylx as plain text, so it would be orphaned if a rename
    // changed Member_Type alone.
    exec("insert into Member_dzl(hylx,P_ID,dzl) values('普通会员','P1',0.8)");
    MemberTypeInput t = Type(QStringLiteral("普通会员"));
    t.id = typeId(QStringLiteral("普通会员"));
    t.oldName = t.name;
    // The first save changes the rate only; name and oldName are equal, so both members must keep
    // their type.
    t.rate = Currency::FromString("0.95");
    ASSERT_EQ(MemberTypeStore::Save(t), std::nullopt);
    EXPECT_EQ(count("select count(*) from Member where M_Type = '普通会员'"), 2);

    // oldName still holds 普通会员, which makes this save a rename. The rate of 0.95 travels along in
    // the same input and has to survive it.
    t.name = QStringLiteral("白金会员");
    ASSERT_EQ(MemberTypeStore::Save(t), std::nullopt);
    EXPECT_EQ(count("select count(*) from Member where M_Type = '白金会员'"), 2);
    EXPECT_EQ(text("select hylx from Member_dzl"), "白金会员");
    EXPECT_EQ(text("select M_T_Name || '/' || Dzl::numeric(4,2) from Member_Type where id = :v0", {t.id}),
              "白金会员/0.95");
}

TEST_F(MemberTypeTest, NameOfAnotherTypeIsRefused)
{
    EXPECT_EQ(MemberTypeStore::Save(Type(QStringLiteral("金卡会员"))), QStringLiteral("该会员类型名称已经存在，请重新输入！"));
    // Renaming an existing type onto a taken name is refused just like adding a duplicate, and the
    // type keeps its old name.
    MemberTypeInput t = Type(QStringLiteral("金卡会员"));
    t.id = typeId(QStringLiteral("普通会员"));
    t.oldName = QStringLiteral("普通会员");
    EXPECT_EQ(MemberTypeStore::Save(t), QStringLiteral("该会员类型名称已经存在，请重新输入！"));
    EXPECT_EQ(count("select count(*) from Member_Type"), 2);
    EXPECT_EQ(count("select count(*) from Member_Type where M_T_Name = '普通会员'"), 1);
}

TEST_F(MemberTypeTest, UsedTypeStaysAndUnusedOneGoesById)
{
    saveOk(Member("00001"));
    // The member holds the type by name while Delete is given only an id, so the store has to link
    // the two before it can refuse.
    EXPECT_EQ(MemberTypeStore::Delete(typeId(QStringLiteral("普通会员"))),
              QStringLiteral("该类型已经有会员在使用，不能删除！"));
    EXPECT_EQ(MemberTypeStore::Delete(typeId(QStringLiteral("金卡会员"))), std::nullopt);
    EXPECT_EQ(MemberTypeStore::Names(), QStringList({"普通会员"}));
}

TEST_F(MemberTypeTest, CounterUpgradesAMemberCrossingTheStoredBounds)
{
    ASSERT_EQ(MemberTypeStore::Save(Type(QStringLiteral("银卡会员"), "1000", "5000")), std::nullopt);
    MemberInput in = Member("00001");
    // The member starts 100 short of the lower bound of 1000, so the two sales land on either side
    // of it.
    in.consume = Currency::FromInt(900);
    in.autoUpgrade = true;
    saveOk(in);
    QStringList marks;
    // Builds :v0 to :v29, one placeholder for each of the thirty values listed below; the two
    // counts must stay equal.
    for (int i = 0; i < 30; ++i)
        marks << QStringLiteral(":v%1").arg(i);
    // Only the sale number and the amount vary between calls; the amount fills four of the
    // arguments.
    auto sale = [&](const QString& id, const char* paid) {
        exec("select p_SavePOSCK(" + marks.join(", ") + ")",
             {id, "2024-05-06 10:11:12", "00001", QStringLiteral("张三"), QStringLiteral("主仓"), "", paid, paid,
              "0", "", "", 1, QStringLiteral("现金"), paid, "", "", "0", paid, "0", "0", "0", "admin", "0", "", "",
              0, "0", "0", 0, ""});
    };
    // The upgrade happens inside the database function and not in MemberTypeStore, so it works
    // only if Save stored the bounds in the columns that function reads.
    sale("LS1", "50");
    EXPECT_EQ(text("select M_Type from Member"), "普通会员"); // 950: below the range
    sale("LS2", "200");
    EXPECT_EQ(text("select M_Type from Member"), "银卡会员"); // 1150: inside it
}
