#pragma once
// Goods that do not sell.
//
// Slow-selling goods: per goods over the whole history, what came in (opening stock, purchases,
// purchase returns: kinds 1-3), what was sold (sales and sales returns: kinds 4-5), both net and in
// stock units, and what is in stock; the turnover bl = sold / brought in x 100, a number with two
// decimals (0 when nothing came in), shown with "%" and sorted as a number. A chosen warehouse limits
// all three quantities; a search text keeps the goods whose code, name, barcode or short code holds
// it. A goods is listed when it has any of the three.
//
// Goods sales tracking: for every goods in stock (a Stock row) and every supplier it was bought from
// (kind 2), the last purchase from that supplier and the goods' last sale (kind 4), listed when the
// goods was never sold, or -- the first choice only -- when its last sale, as a date and time, is
// later than that purchase plus the given whole days.

#include <QString>

class TMyADOQuery;

namespace finance {

// Columns p_id, p_name, P_Unit, jhsl, xssl, kcsl, bl; ordered by goods code.
void PrepareSlowGoods(TMyADOQuery& query, const QString& warehouse, const QString& search);

struct SalesTrackingChoice {
    bool neverSoldOnly = false; // "进货后一直未销售的商品"
    int days = 0;               // the first choice's n
};

// Columns p_id, p_name, dw, gg, kcsl, jhrq, xsrq ("" when never sold), dwname, bz; ordered by goods
// code and supplier.
void PrepareSalesTracking(TMyADOQuery& query, const SalesTrackingChoice& choice);

} // namespace finance
