// Adding, editing, renaming and deleting operators without windows.

#include "core/auth/PasswordHash.h"
#include "core/auth/Rights.h"
#include "core/auth/RightsCatalogue.h"
#include "core/db/TRmoHelper.h"
#include "shell/rights/OperatorStore.h"
#include "tests/shell/rights/RightsFixture.h"

#include <gtest/gtest.h>

namespace {

using OperatorStoreTest = yytest::RightsFixture;

// Builds an input that passes validation as long as the name is free. The id and oldName stay
// empty, which makes Save add an operator; tests that edit fill in both.
OperatorInput NewOperator(const QString& name, const QString& password = QString())
{
    OperatorInput in;
    in.name = name;
    in.password = password;
    in.confirm = password;
    in.backOffice = true;
    return in;
}

// Each case names the field that should get the focus and the exact message, or neither when the
// input is valid. The order of the checks matters, because an input with several faults reports
// one problem.
TEST_F(OperatorStoreTest, ValidationInTheDialogsOrder)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"));
    struct Case {
        const char* what;
        OperatorInput input;
        std::optional<OperatorField> focus;
        QString message;
    };
    // Takes the input by value and returns the changed copy, so the cases do not influence each
    // other through base.
    auto with = [](OperatorInput in, auto change) {
        change(in);
        return in;
    };
    const OperatorInput base = NewOperator(QStringLiteral("李四"), QStringLiteral("pw"));
    OperatorInput editAdmin = NewOperator(QStringLiteral("boss"));
    editAdmin.id = QStringLiteral("01");
    editAdmin.oldName = QStringLiteral("admin");
    // The name is already in Users, but on the row with this very id, so it must not count as
    // taken.
    OperatorInput editZhang = NewOperator(QStringLiteral("张三"));
    editZhang.id = QStringLiteral("02");
    editZhang.oldName = QStringLiteral("张三");

    const Case cases[] = {
        {"valid", base, std::nullopt, {}},
        {"blank name", with(base, [](auto& i) { i.name = QStringLiteral("   "); }), OperatorField::Name,
         QStringLiteral("操作员名称不能为空！")},
        {"blank name before other faults",
         with(base,
              [](auto& i) {
                  i.name.clear();
                  i.confirm = QStringLiteral("x");
              }),
         OperatorField::Name, QStringLiteral("操作员名称不能为空！")},
        {"passwords differ", with(base, [](auto& i) { i.confirm = QStringLiteral("pW"); }), OperatorField::Password,
         QStringLiteral("两次输入的密码不相同，请重新输入！")},
        {"passwords differ only by blanks",
         with(base, [](auto& i) { i.confirm = QStringLiteral(" pw "); }),
         std::nullopt,
         {}},
        {"no access", with(base, [](auto& i) { i.backOffice = false; }), OperatorField::Password,
         QStringLiteral("请选择操作权限！")},
        {"front office only",
         with(base,
              [](auto& i) {
                  i.backOffice = false;
                  i.frontOffice = true;
              }),
         std::nullopt,
         {}},
        {"name in use", with(base, [](auto& i) { i.name = QStringLiteral(" 张三 "); }), OperatorField::Name,
         QStringLiteral("该操作员名称已经存在，请重新输入！")},
        {"own name when editing", editZhang, std::nullopt, {}},
        {"name too long", with(base, [](auto& i) { i.name = QString(51, QLatin1Char('x')); }), OperatorField::Name,
         QStringLiteral("操作员名称不能超过50个字符，请重新输入！")},
        {"admin keeps its name", editAdmin, OperatorField::Name, QStringLiteral("admin为系统管理员不能修改名称！")},
        {"admin keeps back-office access",
         with(editAdmin,
              [](auto& i) {
                  // editAdmin asks for the name boss, so the name is put back to get past the
                  // renaming rule. Front office is ticked so that the case meets the
                  // administrator's rule and not the general one about having no access.
                  i.name = QStringLiteral("admin");
                  i.backOffice = false;
                  i.frontOffice = true;
              }),
         OperatorField::Password, QStringLiteral("admin为系统管理员，不能取消后台操作权限！")},
    };
    for (const Case& c : cases) {
        const auto problem = OperatorStore::Validate(c.input);
        // Stops the test on a mismatch, because the lines below dereference both values.
        ASSERT_EQ(problem.has_value(), c.focus.has_value()) << c.what;
        if (!problem) continue;
        EXPECT_EQ(problem->focus, *c.focus) << c.what;
        EXPECT_EQ(problem->message, c.message) << c.what;
    }
}

// The next code is one more than the highest two-digit code. Gaps are not filled: with 01 and 07
// in use the result is 08, not 02.
TEST_F(OperatorStoreTest, NextOperatorCode)
{
    struct Case {
        const char* what;
        QStringList ids; // besides admin's "01"
        QString next;
    };
    const Case cases[] = {
        {"01 and 07", {QStringLiteral("07")}, QStringLiteral("08")},
        {"09 gives 10", {QStringLiteral("09")}, QStringLiteral("10")},
        {"longer and non-numeric codes are not counted",
         {QStringLiteral("0003"), QStringLiteral("ab")},
         QStringLiteral("02")},
    };
    for (const Case& c : cases) {
        // Clears the operators of the case before, which would otherwise raise the highest code.
        exec(QStringLiteral("delete from Users where id<>'01'"));
        int n = 0;
        for (const QString& id : c.ids)
            addOperator(id, QStringLiteral("op%1").arg(n++));
        EXPECT_EQ(OperatorStore::NextOperatorCode(), c.next) << c.what;
    }
    // Here even the administrator's row goes, leaving just a four-character code. The answer is
    // still 02, so 01 is not handed to a new operator.
    exec(QStringLiteral("delete from Users"));
    addOperator(QStringLiteral("0004"), QStringLiteral("x"));
    EXPECT_EQ(OperatorStore::NextOperatorCode(), QStringLiteral("02")) << "no two-character code at all";
}

// Follows an addition from the input to the row, the warehouse grants and the log, and then checks
// what the new operator may do.
TEST_F(OperatorStoreTest, NewOperatorHasEveryRightDeniedAndAHashedPassword)
{
    addWarehouses({QStringLiteral("总仓"), QStringLiteral("门店"), QStringLiteral("药房")});
    // The name and password carry blanks while the confirmation does not. The save must trim them,
    // or the stored hash would not match what the operator types at login.
    OperatorInput in = NewOperator(QStringLiteral(" 王五 "), QStringLiteral(" 口令1 "));
    in.confirm = QStringLiteral("口令1");
    in.frontOffice = true;
    // The store needs both lists: the warehouses that were shown and the ones that were ticked
    // among them.
    in.listedWares = OperatorStore::Warehouses();
    in.tickedWares = {QStringLiteral("门店")};

    const auto saved = OperatorStore::Save(in);
    EXPECT_EQ(saved.id, QStringLiteral("02"));
    EXPECT_EQ(saved.name, QStringLiteral("王五"));
    EXPECT_FALSE(saved.renamedCurrent);

    EXPECT_EQ(column(saved.id, QStringLiteral("U_Name")), QStringLiteral("王五"));
    EXPECT_EQ(column(saved.id, QStringLiteral("U_Ht")).toInt(), 1);
    EXPECT_EQ(column(saved.id, QStringLiteral("U_Qt")).toInt(), 1);
    // Checked through the hash functions and not against a fixed text.
    const QString stored = column(saved.id, QStringLiteral("U_Pass"));
    EXPECT_TRUE(IsPasswordHash(stored)) << "never clear text";
    EXPECT_TRUE(VerifyPassword(QStringLiteral("口令1"), stored).ok) << "the password is trimmed";
    EXPECT_FALSE(VerifyPassword(QStringLiteral(" 口令1 "), stored).ok);
    for (const RightGroupDef& g : RightGroups())
        EXPECT_EQ(column(saved.id, g.column), DeniedRightsString(g.group)) << g.column.toStdString();
    EXPECT_EQ(waresOf(QStringLiteral("王五")), QStringList{QStringLiteral("门店")});
    EXPECT_EQ(useLogRows(), 1);

    // The new operator, once logged in, is refused everything until rights are granted.
    CurrentUserName = QStringLiteral("王五");
    ASSERT_TRUE(LoadOperatorRights(QStringLiteral("王五")));
    for (const RightDef& r : AllRights()) {
        // Counter rights are left out of this check; that they are stored as denied is covered by
        // the column comparison above.
        if (r.id.group == RightGroup::POS) continue;
        EXPECT_FALSE(HasRight(r.id)) << r.key.toStdString();
    }
}

// Ticking nothing means no restriction, so the operator gets a U_Ware row for each listed
// warehouse rather than none.
TEST_F(OperatorStoreTest, NoWarehouseTickedGrantsEveryListedOne)
{
    addWarehouses({QStringLiteral("总仓"), QStringLiteral("门店")});
    OperatorInput in = NewOperator(QStringLiteral("赵六"));
    in.listedWares = OperatorStore::Warehouses();
    const auto saved = OperatorStore::Save(in);
    EXPECT_EQ(waresOf(QStringLiteral("赵六")), (QStringList{QStringLiteral("总仓"), QStringLiteral("门店")}));
    // The comparison is done in SQL because column() would turn a null into an empty string. A
    // null password would make the expression null, which converts to false.
    EXPECT_EQ(scalar(QStringLiteral("select U_Pass='' from Users where id=:v0"), {saved.id}).toBool(), true)
        << "no password: an empty text, not null";
}

TEST_F(OperatorStoreTest, EditKeepsOrReplacesThePassword)
{
    // The helper writes the password as clear text, the way the row might look before it was ever
    // edited.
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), true, false, QStringLiteral("old"));
    OperatorInput in = NewOperator(QStringLiteral("张三"));
    in.id = QStringLiteral("02");
    in.oldName = QStringLiteral("张三");
    in.frontOffice = true;
    OperatorStore::Save(in);
    // The old text is kept exactly as it was, not hashed on the way, while the other changes of
    // the same save do arrive.
    EXPECT_EQ(column(in.id, QStringLiteral("U_Pass")), QStringLiteral("old")) << "blank fields keep the password";
    EXPECT_EQ(column(in.id, QStringLiteral("U_Qt")).toInt(), 1);

    // With both fields filled the save replaces the password, and the clear text must not show up
    // anywhere in the stored value.
    in.password = in.confirm = QStringLiteral("new");
    OperatorStore::Save(in);
    const QString stored = column(in.id, QStringLiteral("U_Pass"));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("new"), stored).ok);
    EXPECT_FALSE(VerifyPassword(QStringLiteral("old"), stored).ok);
    EXPECT_FALSE(stored.contains(QStringLiteral("new")));
}

// The tables whose rows carry an operator's name and follow a rename, written out here rather
// than taken from the store's own list, so a table dropped from that list is caught.
const QStringList kNamedTables = {
    QStringLiteral("CB_Change"), QStringLiteral("Del_StockChange"), QStringLiteral("Fy_Sr_jl"),
    QStringLiteral("StockChange"), QStringLiteral("StockPD"), QStringLiteral("T_Table"),
    QStringLiteral("T_Table1"), QStringLiteral("Users"), QStringLiteral("Xj_Yh_jl"),
    QStringLiteral("PJ_CK"), QStringLiteral("PJ_RK"),
};

// Rows of the history tables that carry an operator's name.
class RenameTest : public yytest::RightsFixture {
protected:
    // Puts one row for 张三 and one for 李四 into each named table. The first shows whether a rename
    // arrived, the second whether it changed someone else's rows.
    void SetUp() override
    {
        RightsFixture::SetUp();
        addWarehouses({QStringLiteral("总仓"), QStringLiteral("门店")});
        addOperator(QStringLiteral("02"), QStringLiteral("张三"), true, false, QStringLiteral("pw"));
        addOperator(QStringLiteral("03"), QStringLiteral("李四"));
        exec(QStringLiteral("insert into U_Ware(U_Name,w_name) values('张三','总仓')"));
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
            for (const QString& table : kNamedTables) {
                // addOperator has already written the two Users rows, and another insert would
                // spoil the counts of one per name.
                if (table == QLatin1String("Users")) continue;
                // These two tables are given an id, built from table and name so that the two rows
                // differ.
                if (table == QLatin1String("PJ_CK") || table == QLatin1String("PJ_RK"))
                    exec(QStringLiteral("insert into %1(id,U_Name) values(:v0,:v1)").arg(table),
                         {QVariant(table + name), name});
                else
                    exec(QStringLiteral("insert into %1(U_Name) values(:v0)").arg(table), {name});
            }
        }
    }
    // Changes the name, the front office access, the password and the warehouses in one input, so
    // a rollback has something to undo in every place that a save writes to.
    OperatorInput Rename(const QString& to)
    {
        OperatorInput in = NewOperator(to);
        in.id = QStringLiteral("02");
        in.oldName = QStringLiteral("张三");
        in.frontOffice = true;
        in.password = in.confirm = QStringLiteral("changed");
        in.listedWares = OperatorStore::Warehouses();
        in.tickedWares = {QStringLiteral("门店")};
        return in;
    }
    int rowsNamed(const QString& table, const QString& name)
    {
        return scalar(QStringLiteral("select count(*) from %1 where U_Name=:v0").arg(table), {name}).toInt();
    }
};

// Renames the operator who is logged in, so the program-wide name and warehouse list have to
// follow along with the tables.
TEST_F(RenameTest, RenameReachesEveryHistoryTable)
{
    CurrentUserName = QStringLiteral("张三");
    const auto saved = OperatorStore::Save(Rename(QStringLiteral("张三丰")));
    for (const QString& table : kNamedTables) {
        EXPECT_EQ(rowsNamed(table, QStringLiteral("张三")), 0) << table.toStdString();
        EXPECT_EQ(rowsNamed(table, QStringLiteral("张三丰")), 1) << table.toStdString();
        EXPECT_EQ(rowsNamed(table, QStringLiteral("李四")), 1) << table.toStdString();
    }
    // The grant is replaced as well as renamed: 总仓 was there before, and the input ticks 门店.
    EXPECT_EQ(waresOf(QStringLiteral("张三丰")), QStringList{QStringLiteral("门店")});
    EXPECT_TRUE(waresOf(QStringLiteral("张三")).isEmpty());
    EXPECT_TRUE(saved.renamedCurrent);
    // Without this the session would go on under a name that no row has any more.
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三丰"));
    EXPECT_EQ(UserWareList, QStringList{QStringLiteral("门店")});
}

// Makes the save fail at two different points and expects tables, log and program-wide state to be
// exactly as before.
TEST_F(RenameTest, FailureRollsEverythingBack)
{
    CurrentUserName = QStringLiteral("张三");
    UserWareList = {QStringLiteral("总仓")};
    // A trigger function that raises an error on every call; each failure below attaches it to a
    // different table and moment.
    exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                        "$$ begin raise exception '测试拒绝保存'; end $$"));
    // The second trigger is deferred, so PostgreSQL runs it at the commit and not at the insert.
    // By then all statements of the save have succeeded, which tests the path where the commit
    // itself fails.
    const struct {
        const char* where;
        const char* trigger;
        const char* drop;
    } failures[] = {
        // The last table of the cascade refuses the update: everything before it must go back.
        {"in the cascade",
         "create trigger refuse before update on PJ_RK for each row execute function refuse()",
         "drop trigger refuse on PJ_RK"},
        // The commit is refused after the program's log writer wrote its row: the row goes too.
        {"at the commit, after the log row",
         "create constraint trigger refuse after insert on UseLog deferrable initially deferred "
         "for each row execute function refuse()",
         "drop trigger refuse on UseLog"},
    };
    for (const auto& f : failures) {
        exec(QString::fromUtf8(f.trigger));
        // Counted before the attempt, so the check compares against this pass alone.
        const int logRows = useLogRows();

        EXPECT_THROW(OperatorStore::Save(Rename(QStringLiteral("张三丰"))), EDatabaseError) << f.where;

        // A transaction left open would not just leak: PostgreSQL refuses further statements in a
        // failed one, so the queries below would fail too.
        EXPECT_FALSE(RmoHelper->InTransaction()) << f.where;
        for (const QString& table : kNamedTables) {
            EXPECT_EQ(rowsNamed(table, QStringLiteral("张三")), 1) << f.where << " " << table.toStdString();
            EXPECT_EQ(rowsNamed(table, QStringLiteral("张三丰")), 0) << f.where << " " << table.toStdString();
        }
        // Still the clear text from SetUp, so the new hash was undone with the rest.
        EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Pass")), QStringLiteral("pw")) << f.where;
        EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Qt")).toInt(), 0) << f.where;
        EXPECT_EQ(waresOf(QStringLiteral("张三")), QStringList{QStringLiteral("总仓")}) << f.where;
        EXPECT_TRUE(waresOf(QStringLiteral("张三丰")).isEmpty()) << f.where;
        EXPECT_EQ(useLogRows(), logRows) << f.where;
        // The program-wide name and list may change after a successful commit, not before.
        // Otherwise the session would carry the new name while the tables hold the old one.
        EXPECT_EQ(CurrentUserName, QStringLiteral("张三")) << f.where;
        EXPECT_EQ(UserWareList, QStringList{QStringLiteral("总仓")}) << f.where;
        // Removes the trigger so that the next pass fails for its own reason, and the final save
        // not at all.
        exec(QString::fromUtf8(f.drop));
    }
    // Without a refusal the same save writes its row through the log writer.
    OperatorStore::Save(Rename(QStringLiteral("张三丰")));
    // A count of one also confirms that neither failed attempt left its row behind. The text names
    // both the old and the new operator name.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog where Content = '修改操作员：张三 改名为 张三丰'")).toInt(), 1);
}

// Save is called without Validate, so the clash with the existing 李四 is found by the database and
// not by the message for a taken name.
TEST_F(RenameTest, DuplicateNameFromAnotherCopyRollsBack)
{
    // Validation passed in this copy, then another copy took the name: the table refuses.
    EXPECT_THROW(OperatorStore::Save(Rename(QStringLiteral("李四"))), EDatabaseError);
    // Samples a history table, the operator's own row and the warehouse grants, which all have to
    // be back at the old name.
    EXPECT_EQ(rowsNamed(QStringLiteral("StockChange"), QStringLiteral("张三")), 1);
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Name")), QStringLiteral("张三"));
    EXPECT_EQ(waresOf(QStringLiteral("张三")), QStringList{QStringLiteral("总仓")});
}

// The refusal message is meant for the user, while Delete enforces the rules on its own, so a
// caller that skips the question still cannot remove the administrator.
TEST_F(OperatorStoreTest, DeleteRules)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"));
    exec(QStringLiteral("insert into U_Ware(U_Name,w_name) values('张三','总仓')"));
    exec(QStringLiteral("insert into PJ_CK(id,U_Name) values('XS1','张三')"));

    EXPECT_EQ(OperatorStore::DeleteRefusal(QStringLiteral("admin")), QStringLiteral("admin为系统管理员不能删除！"));
    EXPECT_THROW(OperatorStore::Delete(QStringLiteral("01"), QStringLiteral("admin")), EDatabaseError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Users where id='01'")).toInt(), 1);
    // A code whose row has another name (a stale list) deletes nothing.
    EXPECT_THROW(OperatorStore::Delete(QStringLiteral("01"), QStringLiteral("张三")), EDatabaseError);
    // Warehouse grants are found by name, so a delete that removed them before checking the id
    // would have cost 张三 his grants here.
    EXPECT_EQ(waresOf(QStringLiteral("张三")), QStringList{QStringLiteral("总仓")});

    EXPECT_FALSE(OperatorStore::DeleteRefusal(QStringLiteral("张三")).has_value());
    // Takes the operator's row and the warehouse grants together, so that a later operator of the
    // same name does not inherit them.
    OperatorStore::Delete(QStringLiteral("02"), QStringLiteral("张三"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Users where id='02'")).toInt(), 0);
    EXPECT_TRUE(waresOf(QStringLiteral("张三")).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select U_Name from PJ_CK where id='XS1'")).toString(), QStringLiteral("张三"))
        << "documents keep the name";
    // One row for the delete that went through; the two refused ones left none.
    EXPECT_EQ(useLogRows(), 1);
}

} // namespace
