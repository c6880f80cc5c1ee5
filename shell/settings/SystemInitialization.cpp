/*
 * Empties an account set to the extent of the chosen option. MakeInitOption turns the option
 * number into an object whose Statements lists the SQL; Question shows the operator what will be
 * lost, and Run executes the list and logs it in one transaction. The options differ only in their
 * data and texts, so Run and Question serve them all.
 */
#include "shell/settings/SystemInitialization.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/UseLog.h"

namespace {

// A table name cannot be a bound parameter, so it is put into the text; pass fixed names only.
InitStatement deleteAll(const char* table)
{
    return {QStringLiteral("delete from %1").arg(QLatin1String(table)), {}};
}

void deleteAll(QVector<InitStatement>& out, std::initializer_list<const char*> tables)
{
    for (const char* t : tables)
        out.append(deleteAll(t));
}

// The root node that every category tree keeps.
const QString kRootNode = QStringLiteral("00000001");

// Year first with fixed widths, so that comparing these texts as strings orders them by date.
QString dayText(QDate d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

void TInitOption::Run() const
{
    const QVector<InitStatement> statements = Statements();
    const QString log = LogText();
    // One transaction for the whole list: an exception in a later delete also brings back the
    // tables emptied before it.
    InTransaction([&] {
        for (const InitStatement& s : statements) {
            TMyADOQuery q;
            q.SQL.Add(s.sql);
            // Value i is bound to :v followed by i, so a statement must number its parameters from
            // v0 in the order of its values.
            for (int i = 0; i < s.values.size(); ++i)
                q.Param(QStringLiteral("v%1").arg(i), s.values[i]);
            q.ExecSQL();
        }
        // Must come after the deletes: three of the options empty UseLog, and an earlier row would
        // vanish with it.
        WriteUseLog(log);
    });
}

QString TInitKeepBasic::Caption() const
{
    return QStringLiteral("清除所有信息，只保留基本信息");
}

QVector<InitStatement> TInitKeepBasic::Statements() const
{
    QVector<InitStatement> s;
    deleteAll(s,
              {"CB_Change", "Del_pj",     "Del_StockChange", "Fy_Sr_jl",    "GhsFk",   "KhFk",       "PJ_CK",
               "PJ_RK",     "Quotations", "Stock",           "StockChange", "StockPD", "T_Table",    "T_Table1",
               "TempSheet", "UseLog",     "Xj_Yh_jl",        "Often",       "M_Money", "Part_Money", "Part_Money_mx"});
    // The partner records stay, but the documents and payments behind their balances are gone, so
    // the amounts are set to zero.
    s.append({QStringLiteral("update ProvideBasic set Provide_Money=0, Provide_Qcje=0"), {}});
    s.append({QStringLiteral("update CustomerBasic set C_Money=0, Customer_Qcje=0"), {}});
    deleteAll(s, {"khxsje", "khxsthje"});
    return s;
}

QString TInitKeepAdmin::Caption() const
{
    return QStringLiteral("清除所有信息，只保留admin用户");
}

QVector<InitStatement> TInitKeepAdmin::Statements() const
{
    QVector<InitStatement> s;
    deleteAll(s, {"U_Ware", "C_CarBasic", "CB_Change", "Company"});
    // The root node is spared here and in Part_Class, so both category trees still have a node to
    // hang new entries on.
    s.append({QStringLiteral("delete from Customer_Type where Child_Num<>:v0"), {kRootNode}});
    deleteAll(s, {"CustomerBasic", "Del_pj", "Del_StockChange", "Fy_Sr", "Fy_Sr_jl", "GhsFk", "KhFk", "P_Brand",
                  "P_Type", "P_Unit"});
    s.append({QStringLiteral("delete from Part_Class where Child_Num<>:v0"), {kRootNode}});
    deleteAll(s, {"PartBasic", "PersonnelBasic", "PJ_CK", "PJ_RK", "ProvideBasic", "Quotations", "RepairBasic",
                  "Settlement", "Stock", "StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet", "UseLog"});
    s.append({QStringLiteral("delete from Users where U_Name<>:v0"), {QStringLiteral("admin")}});
    deleteAll(s, {"WareBasic", "Xj_Yh_jl", "Often", "Member_Type", "Member", "M_Money", "Part_Money", "Part_Money_mx",
                  "khxsje", "khxsthje"});
    return s;
}

QString TInitKeepStock::Caption() const
{
    return QStringLiteral("清除所有营业数据，保留库存数据");
}

// Stock, the balances in CustomerBasic and ProvideBasic, and M_Money, Part_Money and Part_Money_mx
// are left out on purpose: LossText promises that they stay. Any table added here must agree with
// that text.
QVector<InitStatement> TInitKeepStock::Statements() const
{
    QVector<InitStatement> s;
    deleteAll(s, {"CB_Change", "Del_pj", "Del_StockChange", "Fy_Sr_jl", "GhsFk", "KhFk", "PJ_CK", "PJ_RK", "Quotations",
                  "StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet", "UseLog", "Xj_Yh_jl", "Often", "khxsje",
                  "khxsthje"});
    return s;
}

QString TInitDateRange::Caption() const
{
    return QStringLiteral("清除指定时间段的营业数据");
}

QVector<InitStatement> TInitDateRange::Statements() const
{
    struct Dated {
        const char* table;
        const char* dateColumn;
    };
    // Each table is paired with its own date column, since two of them use rq instead of
    // Date_Time. UseLog is not listed, so this option keeps the older log rows.
    static const Dated tables[] = {
        {"CB_Change", "Date_Time"},   {"Del_pj", "Date_Time"},  {"Del_StockChange", "Date_Time"},
        {"Fy_Sr_jl", "rq"},           {"GhsFk", "Date_Time"},   {"KhFk", "Date_Time"},
        {"PJ_CK", "Date_Time"},       {"PJ_RK", "Date_Time"},   {"Quotations", "Date_Time"},
        {"StockChange", "Date_Time"}, {"StockPD", "Date_Time"}, {"TempSheet", "Date_Time"},
        {"Xj_Yh_jl", "rq"},
    };
    // Both days are included. The first ten characters of "2024-03-31 18:05:00" are "2024-03-31",
    // which matches a range ending that day; the full text would sort after the end date and be
    // missed. If from is later than to, nothing matches.
    const QVariantList range{dayText(m_from), dayText(m_to)};
    QVector<InitStatement> s;
    for (const Dated& d : tables)
        s.append({QStringLiteral("delete from %1 where substr(%2,1,10) between :v0 and :v1")
                      .arg(QLatin1String(d.table), QLatin1String(d.dateColumn)),
                  range});
    return s;
}

QString TInitDateRange::LogText() const
{
    return Caption() + QStringLiteral("营业时间") + dayText(m_from) + QStringLiteral("至") + dayText(m_to);
}

// Caption and LossText are virtual, so each option supplies its own wording. LossText is written
// by hand and not derived from Statements; change the two together, or the operator confirms
// something else than what is deleted.
QString TInitOption::Question() const
{
    return QStringLiteral("即将“") + Caption() + QStringLiteral("”：\n") + LossText() +
           QStringLiteral("\n删除后不能恢复，确认要初始化吗?");
}

QString TInitKeepBasic::LossText() const
{
    return QStringLiteral("本账套的所有单据、库存和出入库记录、收付款、费用收入、会员充值、特价、操作日志和最近操作都将"
                          "被删除，客户和供货商的往来余额清零；只保留商品、客户、供货商等基本信息。");
}

QString TInitKeepAdmin::LossText() const
{
    return QStringLiteral("本账套的所有数据都将被删除：单据、库存、商品、客户、供货商、员工、仓库、结算账户、会员、"
                          "本单位信息，以及除admin以外的所有操作员；只保留admin用户和系统参数。");
}

QString TInitKeepStock::LossText() const
{
    return QStringLiteral("本账套的所有单据、出入库记录、收付款、费用收入、操作日志和最近操作都将被删除；保留库存数量、"
                          "往来余额、会员充值和特价。");
}

QString TInitDateRange::LossText() const
{
    return dayText(m_from) + QStringLiteral("至") + dayText(m_to) +
           QStringLiteral("之间的所有单据、出入库记录、收付款和费用收入都将被删除；库存数量和往来余额不变。");
}

// The dates matter for option 4 alone. Any number outside 1 to 4 gives nullptr, which the caller
// must test before use.
std::unique_ptr<TInitOption> MakeInitOption(int number, QDate from, QDate to)
{
    switch (number) {
    case 1:
        return std::make_unique<TInitKeepBasic>();
    case 2:
        return std::make_unique<TInitKeepAdmin>();
    case 3:
        return std::make_unique<TInitKeepStock>();
    case 4:
        return std::make_unique<TInitDateRange>(from, to);
    default:
        return nullptr;
    }
}
