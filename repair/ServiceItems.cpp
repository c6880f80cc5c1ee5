/*
 * Holds the SQL behind the service item editor and the service picker. A new item is checked and
 * inserted in one call, while a picker line is staged in T_Table1, changed or deleted there by its
 * Auto_ID, and at last moved to T_Table by SaveBasket. The fee is stored with the line, so it can
 * be typed over. A refusal comes back as a message text or, while staging, as an EDatabaseError.
 */
#include "repair/ServiceItems.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/PartyQueries.h"
#include "core/util/ShortCode.h"
#include "platform/TypedNumber.h"
#include "repair/RepairEntry.h"

namespace repair {

// The product is rounded once, at the end: 0.75 hours at 33.33 make 24.9975, which gives 25.00.
Currency LabourFee(Currency hours, Currency rate)
{
    return (hours * rate).Rounded(2);
}

// A code of blanks counts as empty, because trimming comes first. The checks that need no database
// run before the transaction; inside it a returned text refuses the item and std::nullopt reports
// success.
std::optional<QString> AddServiceItem(const ServiceItem& item)
{
    const QString code = item.code.trimmed();
    const QString name = item.name.trimmed();
    if (code.isEmpty()) return QStringLiteral("维修代码不能为空，请重新输入！");
    if (name.isEmpty()) return QStringLiteral("维修名称不能为空，请重新输入！");
    if (item.hours < 0 || item.rate < Currency() || item.commission < Currency()) return TypedNumber::InvalidMessage();
    return InRefusableTransaction([&]() -> std::optional<QString> {
        TMyADOQuery q;
        // The stored code is trimmed too, so a row kept with trailing blanks still counts as a
        // duplicate.
        q.SQL.Add(QStringLiteral("select 1 from RepairBasic where trim(R_ID) = :code"));
        q.Param(QStringLiteral("code"), code);
        q.Open();
        if (!q.IsEmpty()) return QStringLiteral("该维修代码已经存在，请重新输入！");
        TMyADOQuery n;
        n.SQL.Add(QStringLiteral("select 1 from RepairBasic where trim(R_Name) = :name"));
        n.Param(QStringLiteral("name"), name);
        n.Open();
        if (!n.IsEmpty()) return QStringLiteral("该维修名称已经存在，请重新输入！");
        TMyADOQuery ins;
        ins.SQL.Add(QStringLiteral("insert into RepairBasic (R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney, R_BZ)"
                                 " values (:code, :name, :short, :hours, :rate, :commission, :remark)"));
        ins.Param(QStringLiteral("code"), code)
            .Param(QStringLiteral("name"), name)
            .Param(QStringLiteral("short"), MakeShortCode(name, 0, 50))
            .Param(QStringLiteral("hours"), item.hours)
            .Param(QStringLiteral("rate"), item.rate.Rounded(2))
            .Param(QStringLiteral("commission"), item.commission.Rounded(2))
            .Param(QStringLiteral("remark"), item.remark);
        ins.ExecSQL();
        return std::nullopt;
    });
}

// Closes and clears q first, because the picker passes the same query for each search.
void SearchServiceItems(TMyADOQuery& q, const QString& text)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney, R_BZ from RepairBasic"
                             " where R_ID ilike :t or R_Name ilike :t or coalesce(R_NameShort, '') ilike :t order by R_ID"));
    q.Param(QStringLiteral("t"), ContainsPattern(text));
    q.Open();
}

// The inner join drops rows whose P_ID is no service item, the same rows SaveBasket leaves behind.
void OpenBasket(TMyADOQuery& q, const QString& sheetId)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select b.Auto_ID, b.P_ID, r.R_Name, b.dj, b.sl, b.ze, b.bz"
                             " from T_Table1 b join RepairBasic r on r.R_ID = b.P_ID where b.id = :id order by b.Auto_ID"));
    q.Param(QStringLiteral("id"), sheetId);
    q.Open();
}

void AddToBasket(const QString& sheetId, const QString& code, Currency hours, Currency rate, const QString& userName)
{
    // A fee that no figure can hold is refused, never stored as what is left of it.
    if (!TypedNumber::ProductFits(hours, rate)) throw EDatabaseError(TypedNumber::InvalidMessage());
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into T_Table1 (id, P_ID, dj, sl, U_Name, bz, ze)"
                             " values (:id, :p, :dj, :sl, :u, '', :ze)"));
    q.Param(QStringLiteral("id"), sheetId)
        .Param(QStringLiteral("p"), code)
        .Param(QStringLiteral("dj"), NotBelowZero(rate))
        .Param(QStringLiteral("sl"), NotBelowZero(hours))
        .Param(QStringLiteral("u"), userName)
        .Param(QStringLiteral("ze"), LabourFee(hours, rate));
    q.ExecSQL();
}

// The fee is worked out from the line's stored rate and replaces one typed by hand: at 25.00, a
// change to 2 hours stores 50.00 even where 30.00 had been typed. A null rate counts as 0.
void SetBasketHours(int autoId, Currency hours)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update T_Table1 set sl = :sl, ze = round(coalesce(dj, 0) * :sl, 2) where Auto_ID = :a"));
    q.Param(QStringLiteral("sl"), NotBelowZero(hours)).Param(QStringLiteral("a"), autoId);
    q.ExecSQL();
}

// Hours and rate stay as they are, so the fee may differ from their product until the hours are
// next changed.
void SetBasketFee(int autoId, Currency fee)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update T_Table1 set ze = :ze where Auto_ID = :a"));
    q.Param(QStringLiteral("ze"), FeeInCents(fee)).Param(QStringLiteral("a"), autoId);
    q.ExecSQL();
}

void SetBasketRemark(int autoId, const QString& remark)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update T_Table1 set bz = :bz where Auto_ID = :a"));
    q.Param(QStringLiteral("bz"), remark).Param(QStringLiteral("a"), autoId);
    q.ExecSQL();
}

void DeleteBasketLine(int autoId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from T_Table1 where Auto_ID = :a"));
    q.Param(QStringLiteral("a"), autoId);
    q.ExecSQL();
}

// Both statements use the same number and the same filter, so what the copy skips the delete skips
// too. The shared transaction keeps a failure between them from leaving lines in both tables.
std::optional<QString> SaveBasket(const QString& sheetId)
{
    // The basket is the number's rows of service items; the parts picker's rows under the same
    // number wait for its own save.
    const QString services = QStringLiteral(" and exists (select 1 from RepairBasic r where r.R_ID = T_Table1.P_ID)");
    return InRefusableTransaction([&]() -> std::optional<QString> {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name, bz, ze, wx_zt)"
                                 " select id, P_ID, sl, dj, U_Name, bz, ze, 1 from T_Table1 where id = :id")
                  + services + QStringLiteral(" order by Auto_ID"));
        q.Param(QStringLiteral("id"), sheetId);
        q.ExecSQL();
        if (q.RowsAffected == 0) return QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！");
        TMyADOQuery d;
        d.SQL.Add(QStringLiteral("delete from T_Table1 where id = :id") + services);
        d.Param(QStringLiteral("id"), sheetId);
        d.ExecSQL();
        return std::nullopt;
    });
}

} // namespace repair
