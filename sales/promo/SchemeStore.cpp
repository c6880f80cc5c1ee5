/*
 * Stores promotion schemes in which buying a quantity of one goods brings gifts: a head row in
 * cxfa and one cxfamx row per gift line. SaveScheme runs CheckScheme first and then writes head
 * and lines in one transaction; DeleteScheme removes both the same way. The Prepare functions only
 * fill the caller's query with SQL and parameters, using AddContainsSearch from the price settings
 * code for the text search.
 */
#include "sales/promo/SchemeStore.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "sales/promo/PromoStore.h"

namespace Promo {

namespace {

// Goes into the SQL as text, so the names must stay constants, and the query must give PartBasic
// the alias b.
const QStringList kSearchColumns = {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"),
                                    QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")};

} // namespace

// "2.5000" becomes "2.5" and "10.0000" becomes "10". Zeros are cut only when there is a decimal
// point, since otherwise a plain "10" would shrink to "1".
QString ShortNumber(Currency value)
{
    QString s = value.ToString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// Adds up all gift lines, whichever goods they are for: buying 2 with gifts of 1 and 0.5 gives
// 买2送1.5.
QString GiftText(const Scheme& s)
{
    Currency total;
    for (const GiftLine& g : s.gifts)
        total += g.quantity;
    return QStringLiteral("买") + ShortNumber(s.buyQuantity) + QStringLiteral("送") + ShortNumber(total);
}

std::optional<QString> GiftQuantityRefusal(Currency quantity)
{
    if (quantity <= Currency()) return QStringLiteral("请输入正确的赠送数量！");
    return std::nullopt;
}

// The first failed test decides the message. The dates count only for a limited scheme, and the
// same day for start and end is allowed.
std::optional<QString> CheckScheme(const Scheme& s)
{
    if (s.buyGoodsId.isEmpty()) return QStringLiteral("请选择要购买的商品！");
    if (s.buyQuantity <= Currency()) return QStringLiteral("请输入正确的购买数量！");
    if (s.gifts.isEmpty()) return QStringLiteral("请选择要赠送的商品！");
    for (const GiftLine& g : s.gifts)
        if (g.quantity <= Currency()) return GiftQuantityRefusal(g.quantity);
    // The validity of a scheme, not a special price: its own words.
    if (s.limited && s.to < s.from) return QStringLiteral("有效日期的开始日期大于截止日期，请重新设置！");
    return std::nullopt;
}

// An empty id means a new scheme, which gets an id made from the time of the save; otherwise the
// existing row is updated. The id is returned so that the caller learns the one just made.
QString SaveScheme(const Scheme& s, const QDateTime& now)
{
    if (const auto refusal = CheckScheme(s)) throw EDatabaseError(*refusal);
    const QString id = s.id.isEmpty() ? now.toString(QStringLiteral("yyyyMMddhhmmss")) : s.id;
    InTransaction([&] {
        TMyADOQuery q;
        // Both statements use the same parameter names, so one set of bindings below serves
        // either. A new column has to go into both.
        if (s.id.isEmpty())
            q.SQL.Add(QStringLiteral("insert into cxfa(id, rq, P_ID, ksrq, jzrq, zt, zsfs, xssl, u_name, bz)"
                                     " values(:id, :rq, :p, :ks, :jz, :zt, :zsfs, :xssl, :u, :bz)"));
        else
            q.SQL.Add(QStringLiteral("update cxfa set rq = :rq, P_ID = :p, ksrq = :ks, jzrq = :jz, zt = :zt,"
                                     " zsfs = :zsfs, xssl = :xssl, u_name = :u, bz = :bz where id = :id"));
        q.Param(QStringLiteral("id"), id);
        // An update sets this too, so the date filter of PrepareSchemeList goes by the last save,
        // not by the creation.
        q.Param(QStringLiteral("rq"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        q.Param(QStringLiteral("p"), s.buyGoodsId);
        // A scheme without a time limit stores empty texts, which also clears the dates of one
        // that was limited before.
        q.Param(QStringLiteral("ks"), s.limited ? s.from.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        q.Param(QStringLiteral("jz"), s.limited ? s.to.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        q.Param(QStringLiteral("zt"), s.enabled ? 1 : 0);
        // The text is worked out from the gift lines at save time and stored, so the list can show
        // it without reading cxfamx.
        q.Param(QStringLiteral("zsfs"), GiftText(s));
        q.Param(QStringLiteral("xssl"), s.buyQuantity);
        q.Param(QStringLiteral("u"), CurrentUserName);
        q.Param(QStringLiteral("bz"), s.remark);
        // An update that hits no row means the scheme was deleted in the meantime. Throwing here
        // keeps gift lines from being written without a head row.
        if (q.ExecSQL() == 0) throw EDatabaseError(QStringLiteral("该设置已被删除，不能保存！"));
        // An update replaces the whole set of lines, so a gift taken off the scheme disappears. A
        // new scheme has no lines to remove.
        if (!s.id.isEmpty()) {
            TMyADOQuery d;
            d.SQL.Add(QStringLiteral("delete from cxfamx where cxfa_id = :id"));
            d.Param(QStringLiteral("id"), id);
            d.ExecSQL();
        }
        for (const GiftLine& g : s.gifts) {
            TMyADOQuery i;
            i.SQL.Add(QStringLiteral("insert into cxfamx(cxfa_id, P_ID, zssl, bz) values(:id, :p, :sl, :bz)"));
            i.Param(QStringLiteral("id"), id);
            i.Param(QStringLiteral("p"), g.goodsId);
            i.Param(QStringLiteral("sl"), g.quantity);
            i.Param(QStringLiteral("bz"), g.remark);
            i.ExecSQL();
        }
    });
    return id;
}

void DeleteScheme(const QString& id)
{
    InTransaction([&] {
        // The lines go before the head they point to, and the transaction keeps one from being
        // deleted without the other. An id that is already gone raises no error here.
        for (const char* sql : {"delete from cxfamx where cxfa_id = :id", "delete from cxfa where id = :id"}) {
            TMyADOQuery q;
            q.SQL.Add(QLatin1String(sql));
            q.Param(QStringLiteral("id"), id);
            q.ExecSQL();
        }
    });
}

// Changes only the flag: rq and u_name still tell when and by whom the scheme was last saved.
void SetSchemeEnabled(const QString& id, bool enabled)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update cxfa set zt = :zt where id = :id"));
    q.Param(QStringLiteral("zt"), enabled ? 1 : 0);
    q.Param(QStringLiteral("id"), id);
    q.ExecSQL();
}

void PrepareSchemeList(TMyADOQuery& q, const QString& search, bool showDisabled, const QDate& from, const QDate& to)
{
    // "where 1 = 1" lets each optional filter below start with " and", whichever of them are
    // added.
    q.SQL.Add(QStringLiteral("select a.id, a.rq, a.P_ID, b.P_Name, b.P_Unit, b.P_RetailPrice, a.ksrq, a.jzrq,"
                             " coalesce(a.zt, 0) as zt, a.xssl, a.zsfs, a.u_name, a.bz"
                             " from cxfa a join PartBasic b on b.P_ID = a.P_ID where 1 = 1"));
    // Both dates must be valid; with only one of them the list isn't limited by date at all.
    if (from.isValid() && to.isValid()) {
        // rq has a time after the day, so a plain <= against the last day's text would lose that
        // day's schemes. The upper bound is excluded instead.
        q.SQL.Add(QStringLiteral(" and a.rq >= :d1 and a.rq < f_NextDay(:d2)"));
        q.Param(QStringLiteral("d1"), from.toString(QStringLiteral("yyyy-MM-dd")));
        q.Param(QStringLiteral("d2"), to.toString(QStringLiteral("yyyy-MM-dd")));
    }
    AddContainsSearch(q, search, kSearchColumns);
    // A missing zt counts as disabled, in line with the 0 that the select shows for it.
    if (!showDisabled) q.SQL.Add(QStringLiteral(" and coalesce(a.zt, 0) <> 0"));
    q.SQL.Add(QStringLiteral(" order by a.id"));
}

// The inner join leaves out a gift line whose goods is no longer in PartBasic.
void PrepareGiftLines(TMyADOQuery& q, const QString& schemeId)
{
    q.SQL.Add(QStringLiteral("select m.P_ID, b.P_Name, b.P_Unit, b.P_RetailPrice, m.zssl, m.bz from cxfamx m"
                             " join PartBasic b on b.P_ID = m.P_ID where m.cxfa_id = :id order by m.id"));
    q.Param(QStringLiteral("id"), schemeId);
}

// Offers goods in use only; a goods with no P_StopUse value counts as in use.
void PreparePickList(TMyADOQuery& q, const QString& search)
{
    q.SQL.Add(QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, coalesce(b.P_RetailPrice, 0) as P_RetailPrice"
                             " from PartBasic b where coalesce(b.P_ID, '') <> '' and coalesce(b.P_StopUse, 0) = 0"));
    AddContainsSearch(q, search, kSearchColumns);
    q.SQL.Add(QStringLiteral(" order by b.P_ID"));
}

} // namespace Promo
