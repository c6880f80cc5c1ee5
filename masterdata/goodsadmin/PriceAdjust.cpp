#include "masterdata/goodsadmin/PriceAdjust.h"

#include "core/db/Currency.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/TDM.h"
#include "core/dm/UseLog.h"

#include <QHash>

namespace PriceAdjust {

const QList<PriceColumn>& Prices()
{
    static const QList<PriceColumn> prices = {
        {QStringLiteral("计划进价1"), QStringLiteral("P_PurchasePrice1")},
        {QStringLiteral("计划进价2"), QStringLiteral("P_PurchasePrice2")},
        {QStringLiteral("计划进价3"), QStringLiteral("P_PurchasePrice3")},
        {QStringLiteral("批发价格1"), QStringLiteral("P_TradePrice1")},
        {QStringLiteral("批发价格2"), QStringLiteral("P_TradePrice2")},
        {QStringLiteral("批发价格3"), QStringLiteral("P_TradePrice3")},
        {QStringLiteral("零售价格"), QStringLiteral("P_RetailPrice")},
        {QStringLiteral("最低售价"), QStringLiteral("P_MinimumPrice")},
        {QStringLiteral("会员售价"), QStringLiteral("P_Member_Price")},
    };
    return prices;
}

QString LogText(const QString& code, const Rule& rule)
{
    return QStringLiteral("批量调价：商品编码：[") + code + QLatin1Char(']') + Prices().at(rule.target).caption +
           QLatin1Char('=') + Prices().at(rule.source).caption + QLatin1Char('X') + QString::number(rule.percent) +
           QLatin1Char('%');
}

void Apply(const QStringList& codes, const QList<Rule>& rules)
{
    QList<Rule> active;
    for (const Rule& r : rules) {
        if (r.source < 0) continue;
        if (r.target < 0 || r.target >= Prices().size() || r.source >= Prices().size())
            throw EDatabaseError(QStringLiteral("调价的价格不存在"));
        active.append(r);
    }
    // One statement per rule for all the goods, and one for all their log rows: a shop's whole goods
    // list is thousands of goods, each a round trip per rule and per log row. Each goods' rules still
    // run in the table's order, each reading the row as the rules before it left it. A goods listed
    // twice is adjusted twice, as row by row: its second listing is in a second pass.
    QList<QStringList> passes;
    QHash<QString, int> listed;
    QStringList log;
    for (const QString& code : codes) {
        const int pass = listed[code]++;
        if (passes.size() <= pass) passes.append(QStringList());
        passes[pass] << code;
        for (const Rule& r : std::as_const(active)) log << LogText(code, r);
    }
    InTransaction([&] {
        // The goods by their key's own index: a bitmap scan would take the trigram index of the
        // code (kept for searching), which has to look again at every row version the updates
        // leave behind until they are vacuumed.
        if (!passes.isEmpty() && !active.isEmpty()) {
            TMyADOQuery plan;
            plan.SQL.Add(QStringLiteral("set local enable_bitmapscan = off"));
            plan.ExecSQL();
        }
        for (const QStringList& pass : std::as_const(passes)) {
            for (const Rule& r : std::as_const(active)) {
                // The column names come from the fixed list above; the factor is exact (percent / 100).
                TMyADOQuery q;
                q.SQL.Add(QStringLiteral("update PartBasic set ") + Prices().at(r.target).column + QLatin1Char('=') +
                          Prices().at(r.source).column +
                          QStringLiteral("*cast(:v0 as numeric) where P_ID = any(cast(:v1 as varchar[]))"));
                q.Param(QStringLiteral("v0"), Currency::FromUnits(int64_t(r.percent) * 100));
                q.Param(QStringLiteral("v1"), SqlArrayOf(pass));
                q.ExecSQL();
            }
        }
        WriteUseLogs(log);
    });
}

} // namespace PriceAdjust
