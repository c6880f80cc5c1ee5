/*
 * Turns the input of the staff dialogs into SQL for employees, warehouses, settlement accounts and
 * branches, one namespace for each kind. A save or deletion runs its checks and its writes in one
 * transaction; a returned text is a refusal, and nullopt means it went through. Documents refer to
 * employees, warehouses and accounts by name, so a change of name also passes the RenameSteps of
 * that kind to RenameEverywhere inside the same transaction. Warehouses and accounts lock their
 * table before the duplicate check, and the warehouse functions reload the operator's warehouses
 * once the transaction has ended. The statements go through Exec and Exists, which bind values by
 * their position in the list.
 */
#include "masterdata/staff/StaffStore.h"
#include "platform/CodeText.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/EmployeeQueries.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentNumbers.h"
#include "core/util/ShortCode.h"

namespace {

// One statement with named parameters given in order as :v0, :v1, ...
int Exec(const QString& sql, const QVariantList& values = {})
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    // The position in the list makes the name, so {code, 1} binds :v0 = code and :v1 = 1 wherever
    // the two stand in the text. An update can therefore name :v0 last, in its where clause, and
    // share one value list with the insert.
    for (int i = 0; i < values.size(); ++i) q.Param(QStringLiteral("v%1").arg(i), values[i]);
    return q.ExecSQL();
}

// True when the query returns at least one row; the columns are not looked at, hence the "select
// 1". With "for update" in the text it also locks the row it finds, which EmployeeStore::Delete
// relies on.
bool Exists(const QString& sql, const QVariantList& values)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (int i = 0; i < values.size(); ++i) q.Param(QStringLiteral("v%1").arg(i), values[i]);
    q.Open();
    return !q.IsEmpty();
}


int64_t Whole(Currency c)
{
    // Dividing by the units of 1 drops the fraction whatever the scale of Currency is: 99.99 gives
    // 99. The cut is toward zero, so -0.50 gives 0.
    return c.Units() / Currency::FromInt(1).Units();
}

} // namespace

// Employees ---------------------------------------------------------------------------------------

namespace EmployeeStore {

QString ListSQL(bool withSearch, bool showStopped)
{
    return EmployeeListSQL(withSearch, showStopped);
}

QString NextCode()
{
    return NextRecordCode(QStringLiteral("PersonnelBasic"), QStringLiteral("Personnel_id"));
}

// Reports the first problem only, in the order code, then name, together with the field it belongs
// to. The database is not asked here; a code already taken comes to light in Save.
std::optional<PartyProblem> Validate(const EmployeeInput& in)
{
    if (in.code.trimmed().isEmpty())
        return PartyProblem{PartyField::Code, QStringLiteral("员工编号不能为空，请重新输入！")};
    // The form of the code is tested only when adding. A change never writes the code, so an
    // employee whose stored code would be refused today can still be edited.
    if (in.isNew) {
        const QString refusal = CodeText::Refusal(in.code.trimmed(), QStringLiteral("员工编号"));
        if (!refusal.isEmpty()) return PartyProblem{PartyField::Code, refusal};
    }
    if (in.name.trimmed().isEmpty())
        return PartyProblem{PartyField::Name, QStringLiteral("员工姓名不能为空，请重新输入！")};
    return std::nullopt;
}

std::optional<QString> Save(const EmployeeInput& in)
{
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    // The order fixes the parameter names for both statements below: :v0 code, :v1 name, :v2 short
    // code, :v3 department, :v4 disabled, :v5 remark, :v6 branch. A value put in the middle shifts
    // the later ones and both texts must follow. The short code is derived from the trimmed name
    // and cut to 50 characters.
    const QVariantList values = {code,      name, MakeShortCode(name).left(50), in.section, in.stopped ? 1 : 0,
                                 in.remark, CurrentChainName};
    return InRefusableTransaction([&]() -> std::optional<QString> {
        if (in.isNew) {
            if (Exists(QStringLiteral("select 1 from PersonnelBasic where Personnel_id = :v0"), {code}))
                return QStringLiteral("该员工编号已经存在，请重新输入！");
            // A new employee starts with 0 in Personnel_Tc and Personnel_Tc_Je, which
            // LoadCommission reads as no commission.
            Exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_NameShort,"
                                "Personnel_Section,Personnel_Stop,Personnel_Repair,Personnel_Group,Personnel_BZ,"
                                "Personnel_Tc,Personnel_Tc_Je,Chain_Name) values(:v0,:v1,:v2,:v3,:v4,1,'',:v5,0,0,:v6)"),
                 values);
            return std::nullopt;
        }
        // The commission columns are left out on purpose of this statement's scope: only
        // SaveCommission changes them, so editing the name or department keeps the employee's
        // commission. The branch is written anew from CurrentChainName at each save.
        Exec(QStringLiteral("update PersonnelBasic set Personnel_Name=:v1,Personnel_NameShort=:v2,"
                            "Personnel_Section=:v3,Personnel_Stop=:v4,Personnel_Repair=1,Personnel_Group='',"
                            "Personnel_BZ=:v5,Chain_Name=:v6 where Personnel_id=:v0"),
             values);
        // The trimmed new name is compared with the name as loaded, so removing a stray space
        // counts as a rename too. The code goes along for the Personnel_Tc step, whose condition
        // needs :code.
        if (name != in.oldName) RenameEverywhere(RenameSteps(), name, in.oldName, code);
        return std::nullopt;
    });
}

std::optional<QString> DeleteRefusal(const QString& code)
{
    // Stock movements carry the employee's name and no code is compared, so the code is first
    // turned into the name by the join. A movement entered under the same name for a namesake
    // therefore blocks the deletion as well.
    if (Exists(QStringLiteral("select 1 from StockChange s join PersonnelBasic p on s.Personnel_Name = p.Personnel_Name"
                              " where p.Personnel_id = :v0 limit 1"),
               {code}))
        return QStringLiteral("该员工已经发生过业务，不能删除！");
    return std::nullopt;
}

std::optional<QString> Delete(const QString& code)
{
    return InRefusableTransaction([&]() -> std::optional<QString> {
        // Locks the employee's row until the transaction ends, so a SaveCommission for the same
        // code, which locks the same row, cannot write tiers between the two deletes. An employee
        // already gone counts as deleted and gives no refusal.
        if (!Exists(QStringLiteral("select 1 from PersonnelBasic where Personnel_id = :v0 for update"), {code}))
            return std::nullopt;
        if (auto refusal = DeleteRefusal(code)) return refusal;
        Exec(QStringLiteral("delete from Personnel_Tc where Personnel_id = :v0"), {code});
        Exec(QStringLiteral("delete from PersonnelBasic where Personnel_id = :v0"), {code});
        return std::nullopt;
    });
}

// Changes the flag alone, without the checks, short code or branch that Save writes. A code that
// does not exist changes no row and is not reported.
void SetStopped(const QString& code, bool stopped)
{
    Exec(QStringLiteral("update PersonnelBasic set Personnel_Stop = :v1 where Personnel_id = :v0"),
         {code, stopped ? 1 : 0});
}

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid. StockChange and Del_StockChange appear twice because two of their columns hold an
// employee's name. A new table that stores the name needs an entry here, or its rows keep the old
// name after a rename.
const QList<RenameStep>& RenameSteps()
{
    // Documents keep only the name; the tier table is kept by the employee's code.
    static const QList<RenameStep> steps = {
        {QStringLiteral("Del_pj"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("Del_StockChange"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("Del_StockChange"), QStringLiteral("Personnel_Name_wx")},
        {QStringLiteral("Fy_Sr_jl"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("GhsFk"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("KhFk"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("PJ_CK"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("PJ_RK"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("Quotations"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("StockChange"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("StockChange"), QStringLiteral("Personnel_Name_wx")},
        {QStringLiteral("StockPD"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("T_Table"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("TempSheet"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("Xj_Yh_jl"), QStringLiteral("Personnel_Name")},
        {QStringLiteral("Personnel_Tc"), QStringLiteral("Personnel_Name"), QStringLiteral("Personnel_id = :code")},
        {QStringLiteral("CustomerBasic"), QStringLiteral("C_Personnel_Name")},
    };
    return steps;
}

std::optional<QString> CheckTier(Currency start, Currency end)
{
    if (Whole(end) < Whole(start)) return QStringLiteral("等级上限不能大于等级下限！");
    return std::nullopt;
}

// Only SalesAmount ends in "元"; any other mode gives "%". With SalesAmount, 0 to 1000 and a value
// of 50 the text is "0.00至1000.00元提成50.00元".
QString TierDescription(CommissionMode mode, Currency start, Currency end, Currency value)
{
    return start.ToString(2) + QStringLiteral("至") + end.ToString(2) + QStringLiteral("元提成") + value.ToString(2)
        + (mode == CommissionMode::SalesAmount ? QStringLiteral("元") : QStringLiteral("%"));
}

// Reads the mode first and then only what belongs to it, so the caller gets a percentage or tiers
// but not both. An unknown code gives the default: no commission and no tiers.
Commission LoadCommission(const QString& code)
{
    Commission c;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Personnel_Tc, Personnel_Tc_Je from PersonnelBasic where Personnel_id = :code"));
    q.Param(QStringLiteral("code"), code);
    q.Open();
    if (q.IsEmpty()) return c;
    const int mode = q.FieldByName(QStringLiteral("Personnel_Tc")).AsInteger();
    // The number is checked before the cast, so a stored value outside 0 to 4 reads as None and
    // does not become an enum value that no branch handles.
    c.mode = mode >= 0 && mode <= 4 ? CommissionMode(mode) : CommissionMode::None;
    if (c.mode == CommissionMode::ProfitPercent)
        c.profitPercent = q.FieldByName(QStringLiteral("Personnel_Tc_Je")).AsCurrency();
    // The other modes stop here; tier rows that might still be stored for the employee are not
    // read.
    if (c.mode != CommissionMode::SalesPercent && c.mode != CommissionMode::SalesAmount) return c;
    TMyADOQuery t;
    // ctid is PostgreSQL's physical position of a row, so the tiers are not sorted by amount; code
    // that needs them ascending has to sort them itself.
    t.SQL.Add(QStringLiteral("select Tc_SX, Tc_XX, Tc_JE, Tc_bz from Personnel_Tc where Personnel_id = :code"
                             " and Tc_zt = :zt order by ctid"));
    t.Param(QStringLiteral("code"), code);
    // Tc_zt tells the two kinds of tier apart: 1 for amounts, 0 for percentages. SaveCommission
    // writes the same numbers, and the two places must change together.
    t.Param(QStringLiteral("zt"), c.mode == CommissionMode::SalesAmount ? 1 : 0);
    t.Open();
    // The braces fill CommissionTier by position, so the columns must follow the order of its
    // fields: start, end, value, description.
    for (t.First(); !t.Eof(); t.Next())
        c.tiers.append({t.FieldByName(QStringLiteral("Tc_SX")).AsCurrency(),
                        t.FieldByName(QStringLiteral("Tc_XX")).AsCurrency(),
                        t.FieldByName(QStringLiteral("Tc_JE")).AsCurrency(),
                        t.FieldByName(QStringLiteral("Tc_bz")).AsString()});
    return c;
}

void SaveCommission(const QString& code, const Commission& c)
{
    const bool tiered = c.mode == CommissionMode::SalesPercent || c.mode == CommissionMode::SalesAmount;
    InTransaction([&] {
        TMyADOQuery q;
        // Tier rows carry a copy of the employee's name, so it is read here under a row lock. A
        // rename or deletion of this employee then waits until the tiers are written, and the copy
        // cannot be out of date.
        q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_id = :code for update"));
        q.Param(QStringLiteral("code"), code);
        q.Open();
        const QString name = q.FieldByName(QStringLiteral("Personnel_Name")).AsString();
        // Modes other than ProfitPercent store a zero percentage, so switching away from that mode
        // discards the old figure.
        Exec(QStringLiteral("update PersonnelBasic set Personnel_Tc = :v1, Personnel_Tc_Je = :v2 where Personnel_id = :v0"),
             {code, int(c.mode),
              (c.mode == CommissionMode::ProfitPercent ? c.profitPercent : Currency()).ToVariant()});
        // Removes the tiers of both kinds without looking at Tc_zt, and does so before the test of
        // the mode. A change from a percentage mode to an amount mode, or to none, thus leaves no
        // rows of the former mode behind.
        Exec(QStringLiteral("delete from Personnel_Tc where Personnel_id = :v0"), {code});
        // Leaves the lambda only; the update and the delete above still belong to the transaction
        // and take effect.
        if (!tiered) return;
        for (const CommissionTier& t : c.tiers)
            Exec(QStringLiteral("insert into Personnel_Tc(Personnel_id,Personnel_Name,Tc_SX,Tc_XX,Tc_zt,Tc_JE,Tc_bz)"
                                " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                 {code, name, t.start.ToVariant(), t.end.ToVariant(), c.mode == CommissionMode::SalesAmount ? 1 : 0,
                  t.value.ToVariant(), t.description});
    });
}

} // namespace EmployeeStore

// Warehouses --------------------------------------------------------------------------------------

namespace WarehouseStore {

namespace {

const QString kWareExists = QStringLiteral("该仓库名称已经存在，请重新输入！");

// The warehouse's id: the time of day as GetId gives it, moved on by one when a warehouse added
// within the same second holds it already.
QString FreeId()
{
    QString id = DM->GetId();
    // The caller must hold the lock on WareBasic, as Add does; otherwise another session could
    // take the id between this test and the insert. If the id given is 101500 and both 101500 and
    // 101501 are taken, the loop ends with 101502.
    while (Exists(QStringLiteral("select 1 from WareBasic where id = :v0"), {id}))
        id = QString::number(id.toLongLong() + 1);
    return id;
}

// Called after the transaction has ended and only without a refusal, so the list is read from the
// saved state. Without a data module there is nothing to refresh and the call does nothing.
void ReloadUserWare()
{
    if (DM) DM->LoadUserWare();
}

} // namespace

QString ListSQL()
{
    return QStringLiteral("select * from WareBasic order by id");
}

std::optional<QString> Add(const QString& input)
{
    const QString name = input.trimmed();
    if (name.isEmpty()) return QStringLiteral("仓库名称不能为空！");
    auto refusal = InRefusableTransaction([&]() -> std::optional<QString> {
        // This PostgreSQL lock mode conflicts with itself and with writes by other sessions, but
        // plain reads go on. It is held to the end of the transaction, so two operators adding the
        // same name run one after the other and the second sees the first one's row.
        Exec(QStringLiteral("lock table WareBasic in share row exclusive mode"));
        // The stored name is trimmed as well, so a row saved with spaces around it still counts as
        // the same name.
        if (Exists(QStringLiteral("select 1 from WareBasic where trim(W_Name) = :v0"), {name})) return kWareExists;
        Exec(QStringLiteral("insert into WareBasic(id,W_Name,Chain_ID,Chain_Name) values(:v0,:v1,'','')"),
             {FreeId(), name});
        // Adds one row for each operator in Users; a pair of operator and warehouse that is
        // already there is left as it is instead of failing the whole insert.
        Exec(QStringLiteral("insert into U_Ware(U_Name,W_Name) select U_Name, :v0 from Users"
                            " on conflict do nothing"),
             {name});
        return std::nullopt;
    });
    if (!refusal) ReloadUserWare();
    return refusal;
}

std::optional<QString> Rename(const QString& oldName, const QString& input)
{
    const QString name = input.trimmed();
    if (name.isEmpty()) return QStringLiteral("仓库名称不能为空！");
    auto refusal = InRefusableTransaction([&]() -> std::optional<QString> {
        Exec(QStringLiteral("lock table WareBasic in share row exclusive mode"));
        // The warehouse itself is left out of the search, otherwise saving it unchanged would be
        // refused. Stored as "A " and entered as "A", it finds no other row, passes, and is then
        // renamed to the trimmed form.
        if (Exists(QStringLiteral("select 1 from WareBasic where trim(W_Name) = :v0 and W_Name <> :v1"),
                   {name, oldName}))
            return kWareExists;
        Exec(QStringLiteral("update WareBasic set W_Name = :v0, Chain_Name = '', Chain_ID = '' where W_Name = :v1"),
             {name, oldName});
        // U_Ware is among the steps, so the operators keep their access under the new name; this
        // is also why the list is reloaded afterwards.
        if (name != oldName) RenameEverywhere(RenameSteps(), name, oldName);
        return std::nullopt;
    });
    if (!refusal) ReloadUserWare();
    return refusal;
}

std::optional<QString> DeleteRefusal(const QString& name)
{
    // Any row in Stock blocks the deletion. The quantity is not looked at, so a row with zero
    // pieces counts as use too.
    if (Exists(QStringLiteral("select 1 from Stock where W_Name = :v0 limit 1"), {name}))
        return QStringLiteral("该仓库已经在使用，不能删除！");
    return std::nullopt;
}

std::optional<QString> Delete(const QString& name)
{
    auto refusal = InRefusableTransaction([&]() -> std::optional<QString> {
        Exec(QStringLiteral("lock table WareBasic in share row exclusive mode"));
        // The list has asked this question before, but stock may have arrived while the operator
        // was answering; the answer that counts is the one given here.
        if (auto r = DeleteRefusal(name)) return r;
        Exec(QStringLiteral("delete from WareBasic where W_Name = :v0"), {name});
        // Without this the operators would stay assigned to a warehouse that no longer exists.
        Exec(QStringLiteral("delete from U_Ware where W_Name = :v0"), {name});
        return std::nullopt;
    });
    if (!refusal) ReloadUserWare();
    return refusal;
}

// WareBasic is missing from the list because Rename updates it itself before the steps run. No
// step has a condition on a code: the name alone ties these rows to the warehouse.
const QList<RenameStep>& RenameSteps()
{
    static const QList<RenameStep> steps = {
        {QStringLiteral("StockChange"), QStringLiteral("W_Name")},
        {QStringLiteral("Stock"), QStringLiteral("W_Name")},
        {QStringLiteral("CB_Change"), QStringLiteral("W_Name")},
        {QStringLiteral("Del_pj"), QStringLiteral("W_Name")},
        {QStringLiteral("Del_StockChange"), QStringLiteral("W_Name")},
        {QStringLiteral("PJ_CK"), QStringLiteral("W_Name")},
        {QStringLiteral("PJ_RK"), QStringLiteral("W_Name")},
        {QStringLiteral("StockPD"), QStringLiteral("W_Name")},
        {QStringLiteral("TempSheet"), QStringLiteral("W_Name")},
        {QStringLiteral("U_Ware"), QStringLiteral("W_Name")},
    };
    return steps;
}

} // namespace WarehouseStore

// Settlement accounts -----------------------------------------------------------------------------

namespace SettlementStore {

namespace {

const QString kAccountExists = QStringLiteral("该付款方式已经存在，请重新输入！");

} // namespace

QString ListSQL()
{
    return QStringLiteral("select * from Settlement");
}

bool InUse(const QString& name)
{
    // One bound value serves all the subqueries, and the outer select gives one row or none. In
    // Xj_Yh_jl the account stands in the column mc. The pending sheets and the Del_ tables are
    // covered by a rename but do not count as use here.
    return Exists(QStringLiteral("select 1 where exists(select 1 from StockChange where Settlement = :v0)"
                                 " or exists(select 1 from PJ_CK where Settlement = :v0)"
                                 " or exists(select 1 from PJ_RK where Settlement = :v0)"
                                 " or exists(select 1 from KhFk where Settlement = :v0)"
                                 " or exists(select 1 from GhsFk where Settlement = :v0)"
                                 " or exists(select 1 from Fy_Sr_jl where Settlement = :v0)"
                                 " or exists(select 1 from Xj_Yh_jl where mc = :v0)"
                                 " or exists(select 1 from M_Money where Settlement = :v0)"),
                  {name});
}

// Writes the opening amount to S_Money and dqje alike. An unused account with 500 stored and 800
// entered gets 800 in both; once it is in use, the 800 is ignored without a message and both hold
// 500.
std::optional<QString> Save(const SettlementInput& in)
{
    const QString name = in.name.trimmed();
    if (name.isEmpty()) return QStringLiteral("付款方式不能为空！");
    return InRefusableTransaction([&]() -> std::optional<QString> {
        // Keeps the duplicate check and the write together: no other session can add or rename an
        // account between them.
        Exec(QStringLiteral("lock table Settlement in share row exclusive mode"));
        if (in.isNew) {
            if (Exists(QStringLiteral("select 1 from Settlement where trim(Settlement) = :v0"), {name}))
                return kAccountExists;
            Exec(QStringLiteral("insert into Settlement(Settlement,S_Money,dqje) values(:v0,:v1,:v1)"),
                 {name, in.opening.ToVariant()});
            return std::nullopt;
        }
        if (Exists(QStringLiteral("select 1 from Settlement where trim(Settlement) = :v0 and Settlement <> :v1"),
                   {name, in.oldName}))
            return kAccountExists;
        // The opening amount of an account in use stays: its rows stamped balances from it.
        if (InUse(in.oldName))
            Exec(QStringLiteral("update Settlement set Settlement = :v0, dqje = S_Money where Settlement = :v1"),
                 {name, in.oldName});
        else
            Exec(QStringLiteral("update Settlement set Settlement = :v0, S_Money = :v2, dqje = :v2 where Settlement = :v1"),
                 {name, in.oldName, in.opening.ToVariant()});
        // Must come after the InUse test above, which looks for the old name; with the rows
        // renamed first, an account in use would seem unused and its opening amount would be
        // overwritten.
        if (name != in.oldName) RenameEverywhere(RenameSteps(), name, in.oldName);
        return std::nullopt;
    });
}

std::optional<QString> DeleteRefusal(const QString& name)
{
    if (InUse(name)) return QStringLiteral("该付款方式已经在使用，不能删除！");
    return std::nullopt;
}

std::optional<QString> Delete(const QString& name)
{
    return InRefusableTransaction([&]() -> std::optional<QString> {
        Exec(QStringLiteral("lock table Settlement in share row exclusive mode"));
        // Tested again under the lock, since the account may have been used after the list asked.
        if (auto r = DeleteRefusal(name)) return r;
        Exec(QStringLiteral("delete from Settlement where Settlement = :v0"), {name});
        return std::nullopt;
    });
}

// The steps cover each table InUse looks at, so a renamed account is still recognised as used.
// Keep the two lists in step when a table is added.
const QList<RenameStep>& RenameSteps()
{
    // Every row the account's balance is summed from, its pending sheets and deleted documents.
    static const QList<RenameStep> steps = {
        {QStringLiteral("StockChange"), QStringLiteral("Settlement")},
        {QStringLiteral("Del_pj"), QStringLiteral("Settlement")},
        {QStringLiteral("Del_StockChange"), QStringLiteral("Settlement")},
        {QStringLiteral("Fy_Sr_jl"), QStringLiteral("Settlement")},
        {QStringLiteral("GhsFk"), QStringLiteral("Settlement")},
        {QStringLiteral("KhFk"), QStringLiteral("Settlement")},
        {QStringLiteral("PJ_CK"), QStringLiteral("Settlement")},
        {QStringLiteral("PJ_RK"), QStringLiteral("Settlement")},
        {QStringLiteral("Xj_Yh_jl"), QStringLiteral("mc")},
        {QStringLiteral("M_Money"), QStringLiteral("Settlement")},
        {QStringLiteral("TempSheet"), QStringLiteral("Settlement")},
    };
    return steps;
}

} // namespace SettlementStore

// Branches ----------------------------------------------------------------------------------------

namespace BranchStore {

QString ListSQL(bool showStopped)
{
    // A branch whose Chain_Stop is null counts as in use; without the coalesce the comparison
    // would yield null and drop it from the list.
    return showStopped ? QStringLiteral("select * from Chain order by Chain_id")
                       : QStringLiteral("select * from Chain where coalesce(Chain_Stop,0) = 0 order by Chain_id");
}

// Tests only what can be told from the input itself. The rule about the head office and the search
// for a duplicate code are left to Save, so passing here does not mean the save will succeed.
std::optional<PartyProblem> Validate(const BranchInput& in)
{
    if (in.code.trimmed().isEmpty())
        return PartyProblem{PartyField::Code, QStringLiteral("分店编号不能为空，请重新输入！")};
    if (in.isNew) {
        const QString refusal = CodeText::Refusal(in.code.trimmed(), QStringLiteral("分店编号"));
        if (!refusal.isEmpty()) return PartyProblem{PartyField::Code, refusal};
    }
    if (in.name.trimmed().isEmpty())
        return PartyProblem{PartyField::Name, QStringLiteral("分店名称不能为空，请重新输入！")};
    return std::nullopt;
}

std::optional<QString> Save(const BranchInput& in)
{
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    // The disabled flag comes last here, as :v5, unlike in the employee's list; the insert and the
    // update both depend on this order.
    const QVariantList values = {code, name, in.tel, in.address, in.remark, in.stopped ? 1 : 0};
    return InRefusableTransaction([&]() -> std::optional<QString> {
        if (in.isNew) {
            if (Exists(QStringLiteral("select 1 from Chain where Chain_id = :v0"), {code}))
                return QStringLiteral("分店编号已经存在，请重新输入！");
            // Stands after the duplicate check, so adding "01" as stopped while it exists reports
            // the duplicate. The code is already trimmed, so " 01 " is recognised as the head
            // office too.
            if (in.stopped && code == kHeadOffice) return QStringLiteral("总店不能停止使用！");
            Exec(QStringLiteral("insert into Chain(Chain_id,Chain_Name,Chain_Tel,Chain_Address,Chain_bz,Chain_Stop)"
                                " values(:v0,:v1,:v2,:v3,:v4,:v5)"),
                 values);
            return std::nullopt;
        }
        if (in.stopped && code == kHeadOffice) return QStringLiteral("总店不能停止使用！");
        Exec(QStringLiteral("update Chain set Chain_Name=:v1,Chain_Tel=:v2,Chain_Address=:v3,Chain_bz=:v4,"
                            "Chain_Stop=:v5 where Chain_id=:v0"),
             values);
        RenameEverywhere(RenameSteps(), name, in.oldName, code);
        return std::nullopt;
    });
}

std::optional<QString> DeleteRefusal(const QString& code)
{
    // The head office is refused before any query, whether or not it has movements. Other branches
    // are looked up by code, not by name.
    if (code == kHeadOffice) return QStringLiteral("该分店为系统默认不能被删除！");
    if (Exists(QStringLiteral("select 1 from StockChange where Chain_id = :v0 limit 1"), {code}))
        return QStringLiteral("该分店已经在使用不能被删除！");
    return std::nullopt;
}

std::optional<QString> Delete(const QString& code)
{
    // Repeats the refusal inside the transaction, so the head office stays even if a caller skips
    // the question. A code that does not exist deletes nothing and gives no refusal.
    return InRefusableTransaction([&]() -> std::optional<QString> {
        if (auto r = DeleteRefusal(code)) return r;
        Exec(QStringLiteral("delete from Chain where Chain_id = :v0"), {code});
        return std::nullopt;
    });
}

// Employees and operators store the branch by name, so both must follow a rename.
const QList<RenameStep>& RenameSteps()
{
    static const QList<RenameStep> steps = {
        {QStringLiteral("PersonnelBasic"), QStringLiteral("Chain_Name")},
        {QStringLiteral("Users"), QStringLiteral("Chain_Name")},
    };
    return steps;
}

} // namespace BranchStore
