#pragma once
// "销售汇总报表" (TF_s_xshz): the sales (kind 4) and sales returns (kind 5) of a period on four pages
// -- by goods, by goods category, by customer or member, by employee -- each folded into one row per
// key (Fold.h), with a chart and the ledger lines of the row clicked.
//
// One rule on every page and detail, so that the footers of the four pages agree:
//   - amount = dj x dzl x sl (a missing dzl counts 1), cost = cb x sl; returns carry negative
//     quantities, so every sum is net;
//   - quantities are in stock units (Unit_SL, Sl where a row has none);
//   - the category is left-joined: goods without a category row count on every page, under an
//     empty category name (key "");
//   - names come from the master rows (goods, category) or, for the partner, from the lines
//     themselves (the greatest non-empty name of the key), never from whichever group came first.

#include "finance/analysis/AnalysisFrame.h"

namespace analysis {

enum class SalesPage { Goods = 0, GoodsType = 1, Customer = 2, Employee = 3 };

// The names shown for the lines of nobody in particular.
inline const QString kNoCardMember = QStringLiteral("无卡会员");
inline const QString kNoEmployee = QStringLiteral("无经办人");

// The kinds of the kind combo: 所有单据 (4, 5), 销售单据 (4), 退货单据 (5).
QList<KindItem> SalesKinds();

// One row per key and kind (ordered by key, then kind). Columns:
//   goods:     spid, spmc, dw (the goods' stock unit), gg, splx, zt, sl, je, cb
//   category:  lxid (the category code, "" for goods without a category row), splx, zt, sl, je, cb
//   customer:  khid (DW_ID, "" when none), khmc ("无卡会员" when no line of the key has a name), zt, sl, je, cb
//   employee:  ygid (Personnel_Name, "" when none), ygmc ("无经办人" for ""), zt, sl, je, cb
// Filters: period, kinds (none: 4 and 5), partner (DW_Name), search (code, name, short code,
// barcode), categories, warehouse, employee.
void PrepareSalesGroups(TMyADOQuery& query, SalesPage page, const Filters& filters);

// The descriptor of the window.
AnalysisDescriptor SalesSummary();

} // namespace analysis
