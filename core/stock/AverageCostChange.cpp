/*
 * Replaces a goods' average cost in one warehouse and leaves two traces of it, a CB_Change row and
 * an operation log entry. ApplyAverageCost asks AverageCostRefusal first, then compares the costs,
 * and only then opens the transaction that holds the three writes.
 */
#include "core/stock/AverageCostChange.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/stock/StockLots.h"
#include "core/stock/StockViews.h"

#include <QDateTime>

QString AverageCostRefusal(const QString& goodsId)
{
    if (StockViews::CostingOf(goodsId) == kCostingFifo)
        return QStringLiteral("该商品采用的是先进先出法，成本按批次计算，不能调整均价！");
    return QString();
}

bool ApplyAverageCost(const AverageCostChange& c)
{
    // The refusal comes before the comparison, so first in, first out goods throw even when the
    // cost is unchanged.
    const QString refusal = AverageCostRefusal(c.goodsId);
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    if (c.newCost == c.oldCost) return false;
    InTransaction([&] {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("update Stock set Part_CB = cast(:cb as numeric) where P_ID = :g and W_Name = :w"));
        q.Param(QStringLiteral("cb"), c.newCost);
        q.Param(QStringLiteral("g"), c.goodsId);
        q.Param(QStringLiteral("w"), c.warehouse);
        q.ExecSQL();
        TMyADOQuery log;
        log.SQL.Add(QStringLiteral("insert into CB_Change (Date_Time, P_ID, Y_CB, H_CB, SL, U_Name, W_Name)"
                                   " values (:t, :g, cast(:y as numeric), cast(:h as numeric), cast(:sl as numeric), :u, :w)"));
        log.Param(QStringLiteral("t"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        log.Param(QStringLiteral("g"), c.goodsId);
        log.Param(QStringLiteral("y"), c.oldCost);
        log.Param(QStringLiteral("h"), c.newCost);
        log.Param(QStringLiteral("sl"), c.quantity);
        log.Param(QStringLiteral("u"), CurrentUserName);
        log.Param(QStringLiteral("w"), c.warehouse);
        log.ExecSQL();
        // The old text brings its own 元 while the format adds one after the new text: 5.00元 and
        // 5.20 read 由5.00元调整至5.20元. Passing all three to one arg call keeps a percent sign in a
        // goods code from being taken as a placeholder.
        WriteUseLog(QStringLiteral("[调整均价]商品编码：%1 由%2调整至%3元").arg(c.goodsId, c.oldText, c.newText));
    });
    return true;
}
