/*
 * Reads and writes the operator rows in Users together with their warehouse rows in U_Ware, which
 * are linked by operator name rather than by code. A dialog passes one OperatorInput first to
 * Validate, which only reads, and then to Save, which writes without repeating those checks. Save
 * and Delete do their writes inside InTransaction, where a thrown EDatabaseError undoes the steps
 * already taken. Because the name is the link, a rename has to reach U_Ware and a fixed list of
 * further tables in the same transaction. The session globals are touched only after that
 * transaction has ended.
 */
#include "shell/rights/OperatorStore.h"

#include "core/auth/PasswordHash.h"
#include "core/auth/Rights.h"
#include "core/auth/RightsCatalogue.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"

namespace {

// Runs a select and returns one field of each row as text, in query order. Values are bound by
// position to :v0, :v1 and so on, so the SQL must use exactly those names; a single value fills
// :v0.
QStringList Column(const QString& sql, const char* field, const QVariantList& values = {})
{
    TMyADOQuery q;
    q.Prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("v%1").arg(i), values[i]);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out.append(q.FieldByName(field).AsString());
    return out;
}

// The warehouses written for the operator: the ticked ones, or every listed one when
// none is ticked.
QStringList ChosenWares(const OperatorInput& input)
{
    // With A, B and C listed and only B ticked this gives B; with nothing ticked it gives A, B and
    // C. Clearing all ticks therefore does not take the warehouses away.
    return input.tickedWares.isEmpty() ? input.listedWares : input.tickedWares;
}

// The stored password: a hash, or an empty text (not null) for no password.
QString StoredPassword(const QString& typed)
{
    // Trimming here matches the trimmed comparison in Validate, so blanks around the typed text
    // never become part of the hash.
    const QString hash = HashPassword(typed.trimmed());
    return hash.isEmpty() ? QStringLiteral("") : hash;
}

// Inserts one U_Ware row per distinct warehouse name, using the caller's query so that it runs as
// a step of the caller's work. Preparing replaces the SQL the query held before. An empty list
// writes nothing.
void InsertWares(TMyADOQuery& q, const QString& name, const QStringList& wares)
{
    // Names already written in this call; a repeated name is skipped, so A, B, A gives two rows.
    QStringList done;
    for (const QString& ware : wares) {
        if (done.contains(ware)) continue;
        done.append(ware);
        q.Prepare(QStringLiteral("insert into U_Ware(U_Name,w_name) values(:v0,:v1)"));
        q.Param(QStringLiteral("v0"), name);
        q.Param(QStringLiteral("v1"), ware);
        q.ExecSQL();
    }
}

} // namespace

namespace OperatorStore {

// U_Ware is not in this list because Save deletes its rows under the old name and inserts them
// again under the new one. A further table that stores the operator name in U_Name must be added
// here to follow a rename.
const QStringList& RenameTables()
{
    static const QStringList tables = {
        QStringLiteral("CB_Change"),   QStringLiteral("Del_StockChange"), QStringLiteral("Fy_Sr_jl"),
        QStringLiteral("StockChange"), QStringLiteral("StockPD"),         QStringLiteral("T_Table"),
        QStringLiteral("T_Table1"),    QStringLiteral("Users"),           QStringLiteral("Xj_Yh_jl"),
        QStringLiteral("PJ_CK"),       QStringLiteral("PJ_RK"),
    };
    return tables;
}

QString NextOperatorCode()
{
    TMyADOQuery q;
    // The pattern keeps codes that are not exactly two digits out of the cast to integer, which
    // would fail on letters.
    q.Prepare(QStringLiteral("select max(id::integer) as m from Users where id ~ '^[0-9]{2}$'"));
    q.Open();
    // An aggregate without matching rows still returns one row holding null, so the null test is
    // the one that catches a table without such codes.
    if (q.IsEmpty() || q.FieldByName("m").IsNull()) return QStringLiteral("02");
    // Pads with zeros to two places: a largest code of 07 gives 8 and then "08", and 10 gives
    // "11".
    return QStringLiteral("%1").arg(q.FieldByName("m").AsInteger() + 1, 2, 10, QLatin1Char('0'));
}

// Returns the first problem found, with the field that should get the focus, or nullopt when the
// input may be saved. The checks on the input alone come before the query, so a plain typing
// mistake costs no database access.
std::optional<OperatorProblem> Validate(const OperatorInput& input)
{
    const QString name = input.name.trimmed();
    if (name.isEmpty()) return OperatorProblem{OperatorField::Name, QStringLiteral("操作员名称不能为空！")};
    // Compared after trimming, as Save hashes the trimmed text: "ab " and "ab" count as equal.
    if (input.password.trimmed() != input.confirm.trimmed())
        return OperatorProblem{OperatorField::Password, QStringLiteral("两次输入的密码不相同，请重新输入！")};
    if (!input.backOffice && !input.frontOffice)
        return OperatorProblem{OperatorField::Password, QStringLiteral("请选择操作权限！")};
    if (name.size() > kNameMaxLength)
        return OperatorProblem{OperatorField::Name,
                               QStringLiteral("操作员名称不能超过%1个字符，请重新输入！").arg(kNameMaxLength)};
    // These two rules look at the old name, since the new one may already differ. The
    // administrator keeps both the name and back office access.
    if (!input.IsNew() && IsAdminName(input.oldName) && name != input.oldName)
        return OperatorProblem{OperatorField::Name, QStringLiteral("admin为系统管理员不能修改名称！")};
    if (!input.IsNew() && IsAdminName(input.oldName) && !input.backOffice)
        return OperatorProblem{OperatorField::Password, QStringLiteral("admin为系统管理员，不能取消后台操作权限！")};

    TMyADOQuery q;
    if (input.IsNew()) {
        q.Prepare(QStringLiteral("select id from Users where U_Name=:v0"));
    } else {
        // Leaves out the operator's own row; otherwise saving an edit without changing the name
        // would be reported as a duplicate.
        q.Prepare(QStringLiteral("select id from Users where U_Name=:v0 and id<>:v1"));
        q.Param(QStringLiteral("v1"), input.id);
    }
    q.Param(QStringLiteral("v0"), name);
    q.Open();
    if (!q.IsEmpty()) return OperatorProblem{OperatorField::Name, QStringLiteral("该操作员名称已经存在，请重新输入！")};
    return std::nullopt;
}

SaveResult Save(const OperatorInput& input)
{
    SaveResult result;
    result.name = input.name.trimmed();
    const QStringList wares = ChosenWares(input);
    // Compares the trimmed new name with the stored one, so blanks typed around an unchanged name
    // do not count as a rename.
    const bool renamed = !input.IsNew() && result.name != input.oldName;

    // Whatever throws in this block leaves Save at once, so the code after the block runs only
    // when the writes succeeded.
    InTransaction([&] {
        TMyADOQuery q;
        if (input.IsNew()) {
            result.id = NextOperatorCode();
            q.Prepare(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,Chain_ID,Chain_Name,"
                                      "U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member,U_POS) "
                                      "values(:id,:name,:pass,:ht,:qt,:chainId,:chainName,"
                                      ":r1,:r2,:r3,:r4,:r5,:r6,:r7,:r8)"));
            q.Param(QStringLiteral("id"), result.id);
            q.Param(QStringLiteral("pass"), StoredPassword(input.password));
            // With the branch box not in use, a new operator is placed in the branch of the
            // current session.
            q.Param(QStringLiteral("chainId"), input.chainEnabled ? input.chainId : CurrentChainID);
            q.Param(QStringLiteral("chainName"), input.chainEnabled ? input.chainName : CurrentChainName);
            // Every right denied until the operator is granted rights.
            for (int g = kFirstRightGroup; g <= kLastRightGroup; ++g)
                q.Param(QStringLiteral("r%1").arg(g), DeniedRightsString(static_cast<RightGroup>(g)));
        } else {
            result.id = input.id;
            // The update text grows with the optional columns. Each condition used here is
            // repeated below when the parameters are bound, and the two must stay in step, or a
            // placeholder is left without a value.
            QString sql = QStringLiteral("update Users set U_Name=:name,U_Ht=:ht,U_Qt=:qt");
            if (!input.KeepsPassword()) sql += QStringLiteral(",U_Pass=:pass");
            // With the branch box not in use, an edit leaves the stored branch as it is.
            if (input.chainEnabled) sql += QStringLiteral(",Chain_ID=:chainId,Chain_Name=:chainName");
            sql += QStringLiteral(" where id=:id");
            q.Prepare(sql);
            q.Param(QStringLiteral("id"), input.id);
            if (!input.KeepsPassword()) q.Param(QStringLiteral("pass"), StoredPassword(input.password));
            if (input.chainEnabled) {
                q.Param(QStringLiteral("chainId"), input.chainId);
                q.Param(QStringLiteral("chainName"), input.chainName);
            }
        }
        // Shared by the insert and the update, and bound only now because both branches have to
        // prepare their own SQL first.
        q.Param(QStringLiteral("name"), result.name);
        q.Param(QStringLiteral("ht"), input.backOffice ? 1 : 0);
        q.Param(QStringLiteral("qt"), input.frontOffice ? 1 : 0);
        // One affected row is expected. An update that matches none means the operator was deleted
        // after the dialog loaded it, and the throw stops the save before warehouses or history
        // change.
        if (q.ExecSQL() != 1) throw EDatabaseError(QStringLiteral("该操作员已经不存在！"));

        if (!input.IsNew()) {
            // The old rows are still stored under the old name, so they are removed by that name
            // before the new set is written under the new one. This also drops warehouses that are
            // no longer ticked.
            q.Prepare(QStringLiteral("delete from U_Ware where U_Name=:v0"));
            q.Param(QStringLiteral("v0"), input.oldName);
            q.ExecSQL();
        }
        InsertWares(q, result.name, wares);

        if (renamed) {
            // Table names come from the fixed list above, never from input.
            for (const QString& table : RenameTables()) {
                q.Prepare(QStringLiteral("update %1 set U_Name=:v0 where U_Name=:v1").arg(table));
                q.Param(QStringLiteral("v0"), result.name);
                q.Param(QStringLiteral("v1"), input.oldName);
                q.ExecSQL();
            }
        }

        if (input.IsNew())
            WriteUseLog(QStringLiteral("添加操作员：") + result.name);
        else if (renamed)
            WriteUseLog(QStringLiteral("修改操作员：") + input.oldName + QStringLiteral(" 改名为 ") +
                              result.name);
        else
            WriteUseLog(QStringLiteral("修改操作员：") + result.name);
    });

    // Done after the transaction so that a failed save leaves the session's name and warehouses as
    // they were. The flag is set for an edit of the logged-in operator even when the name stayed
    // the same.
    if (!input.IsNew() && !CurrentUserName.isEmpty() && input.oldName == CurrentUserName) {
        UserWareList = wares;
        CurrentUserName = result.name;
        result.renamedCurrent = true;
    }
    return result;
}

std::optional<QString> DeleteRefusal(const QString& name)
{
    if (IsAdminName(name)) return QStringLiteral("admin为系统管理员不能删除！");
    return std::nullopt;
}

void Delete(const QString& id, const QString& name)
{
    // Repeats the check the list makes before asking, so other callers are held to it too; it
    // throws before a transaction is begun.
    if (const auto refusal = DeleteRefusal(name)) throw EDatabaseError(*refusal);
    InTransaction([&] {
        TMyADOQuery q;
        // Code and name must both match. If the operator was renamed after the list was read, no
        // row is deleted and the throw below ends the transaction.
        q.Prepare(QStringLiteral("delete from Users where id=:v0 and U_Name=:v1"));
        q.Param(QStringLiteral("v0"), id);
        q.Param(QStringLiteral("v1"), name);
        if (q.ExecSQL() != 1) throw EDatabaseError(QStringLiteral("该操作员已经不存在！"));
        q.Prepare(QStringLiteral("delete from U_Ware where U_Name=:v0"));
        q.Param(QStringLiteral("v0"), name);
        q.ExecSQL();
        WriteUseLog(QStringLiteral("删除操作员：") + name);
    });
}

QStringList Warehouses()
{
    return Column(QStringLiteral("select W_Name from WareBasic order by id"), "W_Name");
}

QStringList OperatorWarehouses(const QString& operatorName)
{
    // Sorted by name, unlike the list of all warehouses; the edit dialog only tests whether a name
    // is contained, so the order does not matter there.
    return Column(QStringLiteral("select w_name from U_Ware where U_Name=:v0 order by w_name"), "w_name",
                  {operatorName});
}

QVector<OperatorBranch> Branches()
{
    TMyADOQuery q;
    // The fields are read by name, so the order of the select does not matter, but the values
    // below must follow the member order of OperatorBranch: code, then name.
    q.Prepare(QStringLiteral("select Chain_Name,Chain_ID from Chain order by Chain_ID"));
    q.Open();
    QVector<OperatorBranch> out;
    for (q.First(); !q.Eof(); q.Next())
        out.append({q.FieldByName("Chain_ID").AsString(), q.FieldByName("Chain_Name").AsString()});
    return out;
}

} // namespace OperatorStore
