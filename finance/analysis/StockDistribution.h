#pragma once
// How the present stock spreads over the warehouses: per warehouse (quantity, cost value, value at
// retail price), and per goods with five figures per warehouse in scope. Both read Stock as it is
// and write nothing. The scope is the warehouse chosen, or for "所有仓库" the operator's warehouses
// (UserWareList), on both pages alike; without any warehouse there is nothing to show.

#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace analysis {

// The warehouses a choice covers: the one chosen, or every one of the list for "所有仓库" (or an
// empty choice). Empty when the list is empty.
QStringList DistributionScope(const QString& chosen, const QStringList& wareList);

// One row per warehouse of the scope holding stock rows: w_name, zsl, zcb, zje. False (and the
// dataset left as it was) when the scope is empty.
bool PrepareDistributionSummary(TMyADOQuery& q, const QStringList& scope);

// One row per goods of the goods master (without stock too): P_ID, P_Name, P_Unit, P_Type,
// NoteName, P_NameShort, then for the n-th warehouse of the scope (from 1) F_<n>_sl, F_<n>_cb,
// F_<n>_cbzj, F_<n>_xsj, F_<n>_xszj, then sl, cbzj, xszj over the scope and P_RetailPrice.
// search: code, name or short code contains it. False (nothing prepared) when the scope is empty.
bool PrepareDistributionDetail(TMyADOQuery& q, const QStringList& scope, const QString& search);

// The five figures of a warehouse, in column order, with their lower titles.
struct DistributionColumn {
    const char* suffix;
    const char* title;
};
inline constexpr DistributionColumn kDistributionColumns[5] = {
    {"sl", "数量"}, {"cb", "成本价"}, {"cbzj", "成本总额"}, {"xsj", "销售价"}, {"xszj", "销售总值"}};

} // namespace analysis
