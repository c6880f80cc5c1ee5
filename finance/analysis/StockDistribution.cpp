#include "finance/analysis/StockDistribution.h"

#include "core/db/TMyADOQuery.h"
#include "core/stock/StockViews.h"

namespace analysis {

QStringList DistributionScope(const QString& chosen, const QStringList& wareList)
{
    if (chosen.isEmpty() || chosen == QStringLiteral("所有仓库")) return wareList;
    return wareList.contains(chosen) ? QStringList{chosen} : QStringList{};
}

bool PrepareDistributionSummary(TMyADOQuery& q, const QStringList& scope)
{
    if (scope.isEmpty()) return false;
    // Always as a list: an empty list would mean every warehouse to the stock views.
    StockViews::PrepareWarehouseSummary(q, StockViews::Warehouses{QString(), scope});
    return true;
}

bool PrepareDistributionDetail(TMyADOQuery& q, const QStringList& scope, const QString& search)
{
    if (scope.isEmpty()) return false;
    StockViews::PrepareDistribution(q, scope, search);
    return true;
}

} // namespace analysis
