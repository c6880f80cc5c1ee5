// Employees and their tiers, warehouses, settlement accounts and branches without windows.

#include "core/dm/Globals.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/partners/PartyStore.h"
#include "masterdata/staff/StaffStore.h"
#include "tests/masterdata/partners/PartyFixture.h"
#include "tests/harness/Money.h"

namespace {

using yytest::M;

// Checks the rules the staff stores enforce against a real database, with no dialog in between.
// Each test writes its starting rows in plain SQL, calls a store and then reads the tables back,
// so what was stored is judged apart from what the store reports. A save or deletion answers
// nullopt when done and the operator's message when refused, and refusals are compared by their
// full text. seed adds rows to tables whose other required columns do not matter to the test, and
// rows counts what holds a value afterwards. The warehouse test also depends on the global
// operator name and warehouse list, which must be set up before its first store call.
class StaffStoreTest : public yytest::PartyFixture {
protected:
    // Inserts a row whose column holds the value; every other required column gets a value of
    // its own, so that no two seeded rows share anything but what the test sets.
    void seed(const QString& table, const QString& column, const QString& value, const QVariantMap& more = {})
    {
        // The two lists run in parallel: the position of a column in cols is the number of its :v
        // marker and of its value in vals. Append to both or to neither.
        QStringList cols{column};
        QVariantList vals{value};
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        // Asks the catalog for the columns an insert cannot leave out: not nullable and without a
        // default. The table name is lowered because PostgreSQL stores unquoted names in lower
        // case, so Del_pj is listed as del_pj.
        auto q = open(QStringLiteral("select column_name, data_type from information_schema.columns"
                                     " where table_schema = current_schema() and table_name = lower(:v0)"
                                     " and is_nullable = 'NO' and column_default is null"),
                      {table});
        for (q->First(); !q->Eof(); q->Next()) {
            const QString name = q->FieldByName(QStringLiteral("column_name")).AsString();
            bool given = false;
            // The comparison ignores case because the catalog answers personnel_name where the
            // test wrote Personnel_Name. Taken as two columns, the insert would name the same one
            // twice and fail.
            for (const QString& c : cols) given = given || c.compare(name, Qt::CaseInsensitive) == 0;
            if (given) continue;
            cols << name;
            const bool textual = q->FieldByName(QStringLiteral("data_type")).AsString().contains(QLatin1String("char"));
            // One counter serves both kinds of filler, so a text column may get k1 and the next
            // numeric one 2. Only types with "char" in their name get the k form; any other
            // required column gets the bare number.
            vals << (textual ? QVariant(QStringLiteral("k%1").arg(++m_serial)) : QVariant(++m_serial));
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral(":v%1").arg(i);
        // Table and column names go into the statement as text, since names cannot be bound; the
        // values are bound. Callers therefore pass fixed names only.
        exec(QStringLiteral("insert into %1(%2) values(%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             vals);
    }
    int rows(const QString& table, const QString& column, const QString& value)
    {
        // The match is exact, so a name stored with blanks around it is not counted under the
        // trimmed name.
        return count(QStringLiteral("select count(*) from %1 where %2 = :v0").arg(table, column), {value});
    }

private:
    // Runs on through the whole test and is not reset between the kinds of a loop. GoogleTest
    // builds a new fixture object for each test, so it starts again at 0 there.
    int m_serial = 0;
};

// Each kind's rename reaches every table that holds its name, in the order they are listed here,
// and nothing of another record: for every (table, column) one row holds the old name, one the
// name of another record.
TEST_F(StaffStoreTest, RenameReachesItsTablesAndNoOtherRecord)
{
    using Column = QPair<QString, QString>;
    // Keeps the order written in the braces, which matters because the list is later compared with
    // the update order of the store.
    auto cols = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        QList<Column> out;
        for (const auto& [t, c] : list) out.append({QLatin1String(t), QLatin1String(c)});
        return out;
    };
    // One kind of record: the columns expected to hold its name, the steps the store declares, the
    // SQL that creates the record, and the call that renames it. The functions capture the test's
    // locals by reference, so a Case must not outlive the test body.
    struct Case {
        const char* what;
        QList<Column> tables; // what holds the name, in update order
        QList<RenameStep> steps;
        std::function<void()> setUp;
        std::function<std::optional<QString>()> rename;
    };
    // The third name belongs to a second record of the same kind. It shows an update that lacks
    // its condition, which would turn this name into the new one too.
    const QString oldName = QStringLiteral("旧名"), newName = QStringLiteral("新名"), other = QStringLiteral("别名");
    const Case cases[] = {
        {"employee",
         cols({{"Del_pj", "Personnel_Name"},
               {"Del_StockChange", "Personnel_Name"},
               {"Del_StockChange", "Personnel_Name_wx"},
               {"Fy_Sr_jl", "Personnel_Name"},
               {"GhsFk", "Personnel_Name"},
               {"KhFk", "Personnel_Name"},
               {"PJ_CK", "Personnel_Name"},
               {"PJ_RK", "Personnel_Name"},
               {"Quotations", "Personnel_Name"},
               {"StockChange", "Personnel_Name"},
               {"StockChange", "Personnel_Name_wx"},
               {"StockPD", "Personnel_Name"},
               {"T_Table", "Personnel_Name"},
               {"TempSheet", "Personnel_Name"},
               {"Xj_Yh_jl", "Personnel_Name"},
               {"Personnel_Tc", "Personnel_Name"},
               {"CustomerBasic", "C_Personnel_Name"}}),
         EmployeeStore::RenameSteps(),
         [&] {
             exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name) values('00001',:v0),"
                                 "('00002',:v1)"),
                  {oldName, other});
         },
         [&] {
             // An edit carries both names: the code says which employee is meant, and oldName is
             // the text the seeded rows hold.
             EmployeeInput in;
             in.isNew = false;
             in.code = QStringLiteral("00001");
             in.name = newName;
             in.oldName = oldName;
             return EmployeeStore::Save(in);
         }},
        {"warehouse",
         cols({{"StockChange", "W_Name"},
               {"Stock", "W_Name"},
               {"CB_Change", "W_Name"},
               {"Del_pj", "W_Name"},
               {"Del_StockChange", "W_Name"},
               {"PJ_CK", "W_Name"},
               {"PJ_RK", "W_Name"},
               {"StockPD", "W_Name"},
               {"TempSheet", "W_Name"},
               {"U_Ware", "W_Name"}}),
         WarehouseStore::RenameSteps(),
         [&] {
             exec(QStringLiteral("insert into WareBasic(id,W_Name) values('w1',:v0),('w2',:v1)"), {oldName, other});
         },
         [&] { return WarehouseStore::Rename(oldName, newName); }},
        // The eight tables of a document's account, then the rows the account's balance is also
        // summed from (cash and bank movements, member top-ups) and its pending sheets, so that the
        // balance stays with the account under its new name.
        {"settlement account",
         cols({{"StockChange", "Settlement"},
               {"Del_pj", "Settlement"},
               {"Del_StockChange", "Settlement"},
               {"Fy_Sr_jl", "Settlement"},
               {"GhsFk", "Settlement"},
               {"KhFk", "Settlement"},
               {"PJ_CK", "Settlement"},
               {"PJ_RK", "Settlement"},
               {"Xj_Yh_jl", "mc"},
               {"M_Money", "Settlement"},
               {"TempSheet", "Settlement"}}),
         SettlementStore::RenameSteps(),
         [&] {
             exec(QStringLiteral("insert into Settlement(Settlement,S_Money) values(:v0,0),(:v1,0)"), {oldName, other});
         },
         [&] {
             // An account has no code here, so oldName is the only thing in the input that tells
             // which account is being renamed.
             SettlementInput in;
             in.isNew = false;
             in.name = newName;
             in.oldName = oldName;
             return SettlementStore::Save(in);
         }},
        {"branch", cols({{"PersonnelBasic", "Chain_Name"}, {"Users", "Chain_Name"}}), BranchStore::RenameSteps(),
         [&] {
             // Codes other than 01, which is the head office and has rules of its own, as the
             // branch test further down shows.
             exec(QStringLiteral("insert into Chain(Chain_id,Chain_Name) values('07',:v0),('08',:v1)"),
                  {oldName, other});
         },
         [&] {
             BranchInput in;
             in.isNew = false;
             in.code = QStringLiteral("07");
             in.name = newName;
             in.oldName = oldName;
             return BranchStore::Save(in);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The saves update in this order (a table missing, added or moved shows here).
        QList<Column> run;
        for (const RenameStep& s : c.steps) run.append({s.table, s.nameColumn});
        // The lists are equal only with the same entries in the same order. This is an EXPECT, so
        // the rename itself is still tried when the declared steps differ.
        EXPECT_EQ(run, c.tables);
        // The record must exist before its rename. It is created here for the current kind only,
        // since the kinds share tables.
        c.setUp();
        for (const auto& [table, column] : c.tables) {
            if (table == QLatin1String("Personnel_Tc")) {
                // Kept by code: a tier of another employee of the same name stays.
                seed(table, column, oldName, {{QStringLiteral("Personnel_id"), QStringLiteral("00001")}});
                // Same name, other code: an update of the tiers by name alone would change this
                // row as well, and the count of the new name below would be 2 instead of 1.
                seed(table, column, oldName, {{QStringLiteral("Personnel_id"), QStringLiteral("00002")}});
            } else {
                // A table listed twice, such as Del_StockChange with Personnel_Name and
                // Personnel_Name_wx, gets separate rows for each column. The counts are taken per
                // column, so each still expects exactly one row.
                seed(table, column, oldName);
                seed(table, column, other);
            }
        }
        // Stops the test on a refusal, because the counts below mean nothing unless the rename
        // went through.
        ASSERT_EQ(c.rename(), std::nullopt);
        for (const auto& [table, column] : c.tables) {
            SCOPED_TRACE(QString(table + QLatin1Char('.') + column).toStdString());
            EXPECT_EQ(rows(table, column, newName), 1);
            if (table == QLatin1String("Personnel_Tc")) {
                EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc where Personnel_id='00002'"
                                               " and Personnel_Name=:v0"),
                                {oldName}),
                          1);
            } else {
                EXPECT_EQ(rows(table, column, oldName), 0);
                EXPECT_EQ(rows(table, column, other), 1);
            }
        }
        // Clean for the next kind (the tables overlap).
        for (const auto& [table, column] : c.tables) exec(QStringLiteral("delete from %1").arg(table));
    }
}

// Every code and card number field of the master data shares the one rule for codes: control
// characters (a pasted "M1⇥张三↵M2⇥李四") and emoji are refused on their field with the field's
// name; a code kept from before is not judged again.
TEST_F(StaffStoreTest, CodesRefuseControlCharactersAndEmojiOnEveryField)
{
    const QString pasted = QStringLiteral("M1\t张三\nM2\t李四");
    // This character lies outside the 16-bit range, so QString holds it as a surrogate pair: the
    // text is four code units long, not three. A check that looks at single units has to recognise
    // the halves.
    const QString emoji = QStringLiteral("M1\U0001F600");
    // The label is UTF-8 in a plain char array and must be read as such; the field's name then
    // opens the sentence, as in "条码中不能有制表符…".
    auto refusal = [](const char* label) -> QString {
        return QString::fromUtf8(label) + QStringLiteral("中不能有制表符、换行等控制字符或表情符号，请重新输入！");
    };
    struct Case {
        const char* what;
        std::function<std::optional<QString>(const QString&)> check; // the refusal of a field holding the text
        const char* label;
    };
    // A goods that passes every check. Each case changes one field of a fresh copy, so a refusal
    // can only come from that field.
    auto valid = [] {
        Goods::GoodsInput in;
        in.code = QStringLiteral("00009");
        in.name = QStringLiteral("感冒灵");
        in.categoryCode = QStringLiteral("00000001");
        return in;
    };
    // Turns a setter for one field into a check of that field. The lambdas are captured by value
    // because the returned function is kept in the table of cases after this call has ended.
    auto goods = [valid](std::function<void(Goods::GoodsInput&, const QString&)> put) {
        return [valid, put](const QString& t) -> std::optional<QString> {
            Goods::GoodsInput in = valid();
            put(in, t);
            const Goods::CheckResult r = Goods::CheckGoods(in, [] { return true; });
            return r.ok() ? std::nullopt : std::optional<QString>(r.message);
        };
    };
    // Does the same for the other kinds, whose inputs all have a code and a name. It is generic
    // because each Validate takes an input type of its own; the name is filled in so that only the
    // code can be at fault.
    auto party = [](auto validate, auto input) {
        return [validate, input](const QString& t) -> std::optional<QString> {
            auto in = input;
            in.code = t;
            in.name = QStringLiteral("名称");
            const auto p = validate(in);
            return p ? std::optional<QString>(p->message) : std::nullopt;
        };
    };
    // Unlike the other parties, the customer starts from an input with its type filled in; party
    // copies it and then sets the code and the name.
    CustomerInput customer;
    customer.typeCode = QStringLiteral("001");
    customer.typeName = QStringLiteral("零售");
    const Case cases[] = {
        {"goods code", goods([](Goods::GoodsInput& i, const QString& t) { i.code = t; }), "药品编码"},
        {"barcode", goods([](Goods::GoodsInput& i, const QString& t) { i.barcode = t; }), "条码"},
        {"employee code", party(&EmployeeStore::Validate, EmployeeInput{}), "员工编号"},
        {"branch code", party(&BranchStore::Validate, BranchInput{}), "分店编号"},
        {"customer code", party(&CustomerStore::Validate, customer), "客户编号"},
        {"supplier code", party(&SupplierStore::Validate, SupplierInput{}), "供货商编号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.check(pasted), refusal(c.label));
        EXPECT_EQ(c.check(emoji), refusal(c.label));
        // Shows that the rule is not too strict: letters, digits, a hyphen, an underscore and a
        // Chinese character pass on every field.
        EXPECT_EQ(c.check(QStringLiteral("M-001_药")), std::nullopt);
    }
    // A goods edited under a code it already had is saved as before.
    Goods::GoodsInput kept = valid();
    // Setting code and editedCode to the same text is what marks the code as unchanged. The same
    // text under a new code is refused by the first case above.
    kept.code = kept.editedCode = pasted;
    EXPECT_TRUE(Goods::CheckGoods(kept, [] { return true; }).ok());
}

TEST_F(StaffStoreTest, EmployeeCodesSavesAndDeletion)
{
    // With no employee stored, numbering starts at 1, padded to five digits.
    EXPECT_EQ(EmployeeStore::NextCode(), QStringLiteral("00001"));
    EmployeeInput in;
    // The blanks are there to be trimmed: the query below finds the row under 00001 and reads the
    // name without them.
    in.code = QStringLiteral(" 00001 ");
    in.name = QStringLiteral(" 张三 ");
    in.section = QStringLiteral("门店");
    EXPECT_EQ(EmployeeStore::Validate(in), std::nullopt);
    ASSERT_EQ(EmployeeStore::Save(in), std::nullopt);
    // The stored row also holds values the input never gave: the initials ZS made from the name,
    // and commission mode 0. In PostgreSQL a null in a || chain makes the whole result null, so
    // this also proves that none of the three is null.
    EXPECT_EQ(text(QStringLiteral("select Personnel_Name||'/'||Personnel_NameShort||'/'||Personnel_Tc"
                                  " from PersonnelBasic where Personnel_id='00001'")),
              QStringLiteral("张三/ZS/0"));
    EXPECT_EQ(EmployeeStore::NextCode(), QStringLiteral("00002"));
    // The input still describes a new employee, so saving it again is a second addition under a
    // taken code, not an edit.
    EXPECT_EQ(EmployeeStore::Save(in), QStringLiteral("该员工编号已经存在，请重新输入！"));
    EmployeeInput blank;
    blank.code = QStringLiteral("00002");
    EXPECT_EQ(EmployeeStore::Validate(blank)->message, QStringLiteral("员工姓名不能为空，请重新输入！"));

    // Deleting takes the tiers along; an employee named on a movement stays.
    Commission tiers{CommissionMode::SalesPercent, Currency(), {{M("0"), M("1000"), M("5"), QStringLiteral("a")}}};
    EmployeeStore::SaveCommission(QStringLiteral("00001"), tiers);
    // The movement refers to the employee by name, not by code, so the deletion has to look for
    // the name that belongs to 00001.
    exec(QStringLiteral("insert into StockChange(id,Personnel_Name) values('CK1','张三')"));
    EXPECT_EQ(EmployeeStore::Delete(QStringLiteral("00001")), QStringLiteral("该员工已经发生过业务，不能删除！"));
    // The refusal must come before anything is removed: the one tier saved above is still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc")), 1);
    exec(QStringLiteral("delete from StockChange"));
    EXPECT_EQ(EmployeeStore::Delete(QStringLiteral("00001")), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PersonnelBasic")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc")), 0);
}

TEST_F(StaffStoreTest, CommissionTiersAndModes)
{
    struct Bound {
        const char* start;
        const char* end;
        bool accepted;
    };
    // Only the whole parts count: 100.50 to 100.20 is 100 to 100 and passes, while 100.99 to 99.99
    // is 100 to 99 and is refused. Equal bounds are allowed.
    for (const Bound& b : {Bound{"100.50", "100.20", true}, Bound{"200", "100", false}, Bound{"100", "100", true},
                           Bound{"0", "99.99", true}, Bound{"100.99", "99.99", false}}) {
        SCOPED_TRACE(std::string(b.start) + ".." + b.end);
        const auto refusal = EmployeeStore::CheckTier(M(b.start), M(b.end));
        EXPECT_EQ(!refusal, b.accepted);
        if (refusal) {
            EXPECT_EQ(*refusal, QStringLiteral("等级上限不能大于等级下限！"));
        }
    }
    // Amounts are written with two decimals, and the mode decides the unit after the value: a
    // percent sign for SalesPercent, 元 for SalesAmount.
    EXPECT_EQ(EmployeeStore::TierDescription(CommissionMode::SalesPercent, M("0"), M("1000"), M("5")),
              QStringLiteral("0.00至1000.00元提成5.00%"));
    EXPECT_EQ(EmployeeStore::TierDescription(CommissionMode::SalesAmount, M("0"), M("1000"), M("20")),
              QStringLiteral("0.00至1000.00元提成20.00元"));

    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Tc) values('00001','张三',0),"
                        "('00002','李四',0)"));
    const QString code = QStringLiteral("00001");
    Commission other{CommissionMode::SalesAmount, Currency(), {{M("0"), M("9"), M("1"), QStringLiteral("x")}}};
    EmployeeStore::SaveCommission(QStringLiteral("00002"), other);

    // The higher tier comes first on purpose. Loading must give back the order of entry, and a
    // sort by the lower bound would put "a" before "b" and fail the comparison below.
    const QList<CommissionTier> tiers = {{M("1000"), M("5000"), M("3"), QStringLiteral("b")},
                                         {M("0"), M("1000"), M("2"), QStringLiteral("a")}};
    // What one save should leave behind: the number of tier rows and the Tc_zt value they carry.
    // With no rows expected, zt has no effect on the result.
    struct Step {
        const char* what;
        Commission commission;
        int tierRows;
        int zt;
    };
    // The steps run on one employee and build on each other: mode 3 has two tiers to delete
    // because mode 2 left them, and mode 0 clears those of the step before it. Reordering them
    // weakens the test.
    const Step steps[] = {
        {"mode 2 keeps the tiers in the order entered", {CommissionMode::SalesPercent, M("9"), tiers}, 2, 0},
        {"mode 3 deletes the tiers", {CommissionMode::ProfitPercent, M("12.5"), tiers}, 0, 0},
        {"mode 4 without tiers", {CommissionMode::SalesAmount, Currency(), {}}, 0, 1},
        {"mode 4 with tiers", {CommissionMode::SalesAmount, Currency(), tiers}, 2, 1},
        {"mode 0", {CommissionMode::None, Currency(), tiers}, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EmployeeStore::SaveCommission(code, s.commission);
        const Commission back = EmployeeStore::LoadCommission(code);
        EXPECT_EQ(back.mode, s.commission.mode);
        // The percentage survives in mode 3 only. Mode 2 is handed 9 and must load 0, while mode 3
        // loads its 12.5.
        EXPECT_EQ(back.profitPercent,
                  s.commission.mode == CommissionMode::ProfitPercent ? s.commission.profitPercent : Currency());
        // Reads the column itself, so a percentage that was merely hidden on loading but still
        // stored would be caught.
        EXPECT_EQ(money(QStringLiteral("select Personnel_Tc_Je from PersonnelBasic where Personnel_id='00001'")),
                  back.profitPercent);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc where Personnel_id='00001'")), s.tierRows);
        // The count must equal the one above, which means every tier row carries the right Tc_zt
        // and the employee's name. SaveCommission is given only the code, so the name has to come
        // from the employee's record.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc where Personnel_id='00001' and Tc_zt=:v0"
                                       " and Personnel_Name='张三'"),
                        {s.zt}),
                  s.tierRows);
        // Must stop the test on a mismatch, since the loop below indexes back.tiers up to the
        // expected count.
        ASSERT_EQ(back.tiers.size(), s.tierRows);
        for (int i = 0; i < s.tierRows; ++i) {
            EXPECT_EQ(back.tiers[i].start, tiers[i].start);
            EXPECT_EQ(back.tiers[i].end, tiers[i].end);
            EXPECT_EQ(back.tiers[i].value, tiers[i].value);
            EXPECT_EQ(back.tiers[i].description, tiers[i].description);
        }
    }
    // The other employee's tier was never touched.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc where Personnel_id='00002'")), 1);
}

TEST_F(StaffStoreTest, WarehouseNamesRightsAndDeletion)
{
    // Both tables are emptied first because the test expects exact contents later: a list of one
    // warehouse, then three ids.
    exec(QStringLiteral("delete from U_Ware"));
    exec(QStringLiteral("delete from WareBasic"));
    exec(QStringLiteral("insert into Users(id,U_Name) values('u2','张三') on conflict do nothing"));
    CurrentUserName = QStringLiteral("张三");
    exec(QStringLiteral("insert into U_Ware(U_Name,W_Name) values('张三','老库')"));
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','老库')"));
    // Fills the global UserWareList for the operator in CurrentUserName, so the name and the
    // U_Ware row have to be in place before the call.
    dm().LoadUserWare();
    ASSERT_EQ(UserWareList, QStringList{QStringLiteral("老库")});

    EXPECT_EQ(WarehouseStore::Add(QStringLiteral("  ")), QStringLiteral("仓库名称不能为空！"));
    ASSERT_EQ(WarehouseStore::Add(QStringLiteral(" 新库 ")), std::nullopt);
    // The test does not reload the list itself; the addition must have brought it up to date.
    EXPECT_TRUE(UserWareList.contains(QStringLiteral("新库")));
    // The number of users depends on what the fixture holds, so it is counted, not assumed. At
    // least two are needed to tell "given to every user" from "given to the current one".
    const int users = count(QStringLiteral("select count(*) from Users"));
    EXPECT_GE(users, 2);
    EXPECT_EQ(rows(QStringLiteral("U_Ware"), QStringLiteral("W_Name"), QStringLiteral("新库")), users);
    // Names that differ only by blanks are the same name, when adding and when renaming.
    EXPECT_EQ(WarehouseStore::Add(QStringLiteral("新库  ")), QStringLiteral("该仓库名称已经存在，请重新输入！"));
    EXPECT_EQ(WarehouseStore::Rename(QStringLiteral("老库"), QStringLiteral(" 新库")),
              QStringLiteral("该仓库名称已经存在，请重新输入！"));
    // Two warehouses added within one second get ids of their own.
    ASSERT_EQ(WarehouseStore::Add(QStringLiteral("三库")), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("select count(distinct id) from WareBasic")), 3);

    // Unchanged name: only the branch columns are cleared.
    exec(QStringLiteral("update WareBasic set Chain_Name='x' where W_Name='老库'"));
    // Saving the same name must not run into the duplicate check, although a warehouse of that
    // name exists: its own row.
    ASSERT_EQ(WarehouseStore::Rename(QStringLiteral("老库"), QStringLiteral("老库")), std::nullopt);
    EXPECT_EQ(text(QStringLiteral("select Chain_Name from WareBasic where W_Name='老库'")), QString());

    ASSERT_EQ(WarehouseStore::Rename(QStringLiteral("老库"), QStringLiteral("总库")), std::nullopt);
    EXPECT_TRUE(UserWareList.contains(QStringLiteral("总库")));
    EXPECT_FALSE(UserWareList.contains(QStringLiteral("老库")));

    // Movements alone do not keep a warehouse; a stock row does, even at quantity 0.
    seed(QStringLiteral("StockChange"), QStringLiteral("W_Name"), QStringLiteral("三库"));
    // Deleting also takes the warehouse out of the operator's list and removes its U_Ware rows, as
    // the next two checks show.
    EXPECT_EQ(WarehouseStore::Delete(QStringLiteral("三库")), std::nullopt);
    EXPECT_FALSE(UserWareList.contains(QStringLiteral("三库")));
    EXPECT_EQ(rows(QStringLiteral("U_Ware"), QStringLiteral("W_Name"), QStringLiteral("三库")), 0);
    seed(QStringLiteral("Stock"), QStringLiteral("W_Name"), QStringLiteral("总库"));
    EXPECT_EQ(WarehouseStore::Delete(QStringLiteral("总库")), QStringLiteral("该仓库已经在使用，不能删除！"));
    EXPECT_EQ(rows(QStringLiteral("WareBasic"), QStringLiteral("W_Name"), QStringLiteral("总库")), 1);
}

// The balance of an account is the same under its new name; the old name has none left.
TEST_F(StaffStoreTest, AccountBalanceSurvivesRename)
{
    exec(QStringLiteral("insert into Settlement(Settlement,S_Money,dqje) values('现金',100,100),('银行',1000,1000)"));
    // Both accounts get the same movements, so a rename that also touched the bank's rows would
    // show in its balance at the end.
    for (const QString& acct : {QStringLiteral("现金"), QStringLiteral("银行")}) {
        seed(QStringLiteral("PJ_CK"), QStringLiteral("Settlement"), acct, {{QStringLiteral("SS"), 50}});
        seed(QStringLiteral("PJ_RK"), QStringLiteral("Settlement"), acct, {{QStringLiteral("SF"), 20}});
        seed(QStringLiteral("Xj_Yh_jl"), QStringLiteral("mc"), acct, {{QStringLiteral("je"), 5}});
        seed(QStringLiteral("Fy_Sr_jl"), QStringLiteral("Settlement"), acct,
             {{QStringLiteral("je"), 3}, {QStringLiteral("zt"), 0}});
        seed(QStringLiteral("Fy_Sr_jl"), QStringLiteral("Settlement"), acct,
             {{QStringLiteral("je"), 7}, {QStringLiteral("zt"), 1}});
        seed(QStringLiteral("M_Money"), QStringLiteral("Settlement"), acct, {{QStringLiteral("M_M_Money"), 11}});
    }
    // The balance works out as 100 + 50 - 20 + 5 - 3 + 7 + 11 = 150: the je of a Fy_Sr_jl row is
    // taken off with zt 0 and added with zt 1.
    const Currency before = money(QStringLiteral("select f_dqje('现金')"));
    EXPECT_EQ(before, M("150"));
    SettlementInput in;
    in.isNew = false;
    in.name = QStringLiteral(" 现金箱 ");
    in.oldName = QStringLiteral("现金");
    in.opening = M("999"); // in use: the opening amount stays
    ASSERT_EQ(SettlementStore::Save(in), std::nullopt);
    EXPECT_EQ(money(QStringLiteral("select f_dqje('现金箱')")), before);
    // No account row and no movement may still carry the old name; a table missed by the rename
    // would leave its amount here and lower the balance under the new name.
    EXPECT_EQ(money(QStringLiteral("select f_dqje('现金')")), Currency());
    EXPECT_EQ(money(QStringLiteral("select f_dqje('银行')")), M("1050"));
    // The 999 of the edit was passed over without a refusal: the save succeeded and the opening
    // amount is still 100.
    EXPECT_EQ(money(QStringLiteral("select S_Money from Settlement where Settlement='现金箱'")), M("100"));
}

TEST_F(StaffStoreTest, AccountAddOpeningAndDeletion)
{
    SettlementInput add;
    add.name = QStringLiteral(" 微信 ");
    add.opening = M("30");
    ASSERT_EQ(SettlementStore::Save(add), std::nullopt);
    // A new account has no movements, so its current amount starts equal to the opening amount.
    EXPECT_EQ(money(QStringLiteral("select dqje from Settlement where Settlement='微信'")), M("30"));
    add.name = QStringLiteral("微信  ");
    EXPECT_EQ(SettlementStore::Save(add), QStringLiteral("该付款方式已经存在，请重新输入！"));
    add.name = QStringLiteral(" ");
    EXPECT_EQ(SettlementStore::Save(add), QStringLiteral("付款方式不能为空！"));

    // Not in use: the opening amount follows the edit, and so does dqje.
    SettlementInput edit;
    edit.isNew = false;
    // Equal names make this an edit of the amount alone.
    edit.name = edit.oldName = QStringLiteral("微信");
    edit.opening = M("45");
    EXPECT_FALSE(SettlementStore::InUse(QStringLiteral("微信")));
    ASSERT_EQ(SettlementStore::Save(edit), std::nullopt);
    EXPECT_EQ(money(QStringLiteral("select S_Money from Settlement where Settlement='微信'")), M("45"));
    EXPECT_EQ(money(QStringLiteral("select dqje from Settlement where Settlement='微信'")), M("45"));

    // Any one money row keeps the account, an expense alone included.
    struct Use {
        const char* table;
        const char* column;
    };
    // Each table is tried by itself, because the row is deleted again at the end of the pass.
    // Del_pj, Del_StockChange and TempSheet, which a rename also reaches, are not tried here.
    for (const Use& u : {Use{"Fy_Sr_jl", "Settlement"}, Use{"StockChange", "Settlement"}, Use{"PJ_CK", "Settlement"},
                         Use{"PJ_RK", "Settlement"}, Use{"KhFk", "Settlement"}, Use{"GhsFk", "Settlement"},
                         Use{"Xj_Yh_jl", "mc"}, Use{"M_Money", "Settlement"}}) {
        SCOPED_TRACE(u.table);
        seed(QString::fromLatin1(u.table), QString::fromLatin1(u.column), QStringLiteral("微信"));
        EXPECT_TRUE(SettlementStore::InUse(QStringLiteral("微信")));
        EXPECT_EQ(SettlementStore::Delete(QStringLiteral("微信")), QStringLiteral("该付款方式已经在使用，不能删除！"));
        // The save with an opening amount of 1 is accepted, yet the 45 stays: a locked amount is
        // ignored, not refused.
        edit.opening = M("1");
        ASSERT_EQ(SettlementStore::Save(edit), std::nullopt);
        EXPECT_EQ(money(QStringLiteral("select S_Money from Settlement where Settlement='微信'")), M("45"));
        exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(u.table)));
    }
    // With every table emptied again, the account is no longer in use and can go.
    EXPECT_EQ(SettlementStore::Delete(QStringLiteral("微信")), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Settlement where Settlement='微信'")), 0);
}

TEST_F(StaffStoreTest, HeadOfficeAndBranchRules)
{
    // Starts without branches, so that the counts of one and two at the end are exact.
    exec(QStringLiteral("delete from Chain"));
    BranchInput head;
    head.code = QStringLiteral("01");
    head.name = QStringLiteral("总店");
    ASSERT_EQ(BranchStore::Save(head), std::nullopt);
    EXPECT_EQ(BranchStore::Save(head), QStringLiteral("分店编号已经存在，请重新输入！"));
    exec(QStringLiteral("insert into Users(id,U_Name,Chain_Name) values('u9','王五','总店') on conflict do nothing"));

    BranchInput edit = head;
    edit.isNew = false;
    edit.oldName = QStringLiteral("总店");
    edit.name = QStringLiteral("总部");
    // The stop is combined with a rename so that the refusal can be shown to cover the whole save:
    // the name read back below is still the old one.
    edit.stopped = true;
    EXPECT_EQ(BranchStore::Save(edit), QStringLiteral("总店不能停止使用！"));
    EXPECT_EQ(text(QStringLiteral("select Chain_Name from Chain where Chain_id='01'")), QStringLiteral("总店"));
    edit.stopped = false;
    ASSERT_EQ(BranchStore::Save(edit), std::nullopt);
    // Users refer to their branch by name, so the rename has to follow them.
    EXPECT_EQ(text(QStringLiteral("select Chain_Name from Users where U_Name='王五'")), QStringLiteral("总部"));
    EXPECT_EQ(BranchStore::Delete(QStringLiteral("01")), QStringLiteral("该分店为系统默认不能被删除！"));

    BranchInput shop;
    shop.code = QStringLiteral("02");
    shop.name = QStringLiteral("二店");
    // Only the head office is kept from being stopped; another branch may even be added as
    // stopped.
    shop.stopped = true;
    ASSERT_EQ(BranchStore::Save(shop), std::nullopt);
    // ListSQL must stay a select that can stand in brackets, without a closing semicolon. With
    // false the stopped branch is left out, giving one row; with true both are listed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from (%1) t").arg(BranchStore::ListSQL(false))), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from (%1) t").arg(BranchStore::ListSQL(true))), 2);
    // Use of a branch is found by its code on the movement, unlike employees and accounts, which
    // are found by name.
    seed(QStringLiteral("StockChange"), QStringLiteral("Chain_ID"), QStringLiteral("02"));
    EXPECT_EQ(BranchStore::Delete(QStringLiteral("02")), QStringLiteral("该分店已经在使用不能被删除！"));
    exec(QStringLiteral("delete from StockChange"));
    EXPECT_EQ(BranchStore::Delete(QStringLiteral("02")), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Chain")), 1);
}

} // namespace
