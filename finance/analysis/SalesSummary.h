#pragma once
// The statements of the sales summary: the sales (kind 4) and sales returns (kind 5) of a period,
// grouped four ways -- by goods, by goods category, by customer or member, by employee -- one row
// per key and kind, for the fold into one row per key; and the ledger lines behind one row.
//
// One rule on every page and detail, so that the footers of the four pages agree:
//   - amount = dj x dzl x sl (a missing dzl counts 1), cost = cb x sl, both rounded per line to four
//     decimals; returns carry negative quantities, so every sum is net;
//   - quantities are in stock units (Unit_SL, Sl where a row has none);
//   - the category is left-joined: goods without a category row count on every page, under an
//     empty category name (key "");
//   - names come from the master rows (goods, category) or, for the partner, from the lines
//     themselves (the greatest non-empty name of the key), never from whichever group came first.
// Every value is a bound parameter; the period is a range on Date_Time; the categories are one
// array parameter.

#include "core/docs/DocumentQuery.h"

#include <QString>

class TMyADOQuery;

namespace finance {

// The filter of the summary: period, kind (0 both, 1 sales, 2 returns), customer or member name
// (DW_Name, exact), goods search (code, name, short code, barcode), categories, warehouse, employee.
using SalesFilter = docs::DocumentQueryFilter;

enum class SalesPage { Goods = 0, GoodsType = 1, Customer = 2, Employee = 3 };

// The names shown for the lines of nobody in particular.
inline const QString kNoCardMember = QStringLiteral("无卡会员");
inline const QString kNoEmployee = QStringLiteral("无经办人");

// One row per key and kind (ordered by key, then kind). Columns:
//   goods:     spid, spmc, dw (the goods' unit), gg, splx, zt, sl, je, cb
//   category:  lxid (the category code, "" for goods without a category row), splx, zt, sl, je, cb
//   customer:  khid (DW_ID, "" when none), khmc ("无卡会员" when no line of the key has a name), zt, sl, je, cb
//   employee:  ygid (Personnel_Name, "" when none), ygmc ("无经办人" for ""), zt, sl, je, cb
void PrepareSalesGroups(TMyADOQuery& query, SalesPage page, const SalesFilter& filter);

// The ledger lines behind the row of the key (the key column of the page above): the period and
// the kind as the summary, plus
//   goods and category: the customer, warehouse and employee;
//   customer: the warehouse and employee;  employee: the warehouse.
// The search text and the categories never apply. Columns: Auto_ID, id, Zt, Ztsm, P_ID, P_Name,
// T_P_Unit (the goods' stock unit), dj (net price per stock unit), sl (stock units), zje (the line's
// amount, as in the summary), cb (the line's cost), Date_Time, U_Name, W_Name, DW_Name,
// Personnel_Name, Compare_ZW; oldest first. The lines of a row sum to its zsl and zje.
void PrepareSalesDetail(TMyADOQuery& query, SalesPage page, const QString& key, const SalesFilter& filter);

// The parts of the statements other sales analyses share: a line's amount, cost and stock quantity
// on StockChange s.
QString LineAmountSql();
QString LineCostSql();
QString LineQuantitySql();

} // namespace finance
