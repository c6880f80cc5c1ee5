#pragma once
// The worth of the stock as every window shows it, against the lots: one worth everywhere.
//
// Per goods kept in stock and warehouse, the worth is its lots' worth for goods costed first in,
// first out (Σ lot rest × lot price, and the stock no lot carries at the stock's cost), and its
// quantity × its average for the others. After a step, each of these must show that worth to the
// cent (a window that rounds each row to four decimals first: within that rounding):
//   库存情况        the stock list of the warehouse (zje)
//   库存分布情况    the distribution over every warehouse (its F_n_cbzj)
//   进销存变动情况  the movement summary of the warehouse from the set's first day to the step's day
//                   (without a step: the newest movement's day): 期末
//                   (qmsl, qmje) is the stock and its worth, and 期初 (qcsl, qcje) is 0.0000 / 0.00,
//                   nothing having been there before that day
//   批次查询        the lots of goods costed first in, first out: Σ 剩余金额 (t_je) is the lots' worth
// and over the day of the newest movement, all warehouses:
//   营业报表        调拨入库 (dbrk) equals 调拨出库 (dbck) for goods costed first in, first out: a
//                   transfer between own warehouses moves their worth and never makes it (goods not
//                   costed by lots come in at the source's average, save into a target left at
//                   nothing or below, which keeps its own cost: the difference is what their rows
//                   say); its 销售成本 is the 交班's
//   交班            the same of 调拔入库 and 调拔出库, and 销售成本 that of the 营业报表
// and, with the step that ran (its day, what it took back or revalued):
//   进销存变动情况 of a period that ends before the step's day, of one warehouse, by turns (the set's
//                   first day to the last evening kept; one earlier day on its own): 期末 is the stock
//                   and its worth on that evening, 期初 the evening's before (nothing before the
//                   set's first day; weighted-average goods within what four decimals of a cost
//                   make over the rows after the evening). The evenings are the lots' worth as the
//                   checks found it after the last step of each day; a step that takes back a
//                   document of an earlier day voids its goods and warehouses from that day on; worth
//                   moved by no row (a lot repair, the cost settled anew over stock no lot carries,
//                   stock below zero averaged) voids them on every day
//   营业报表, 交班  a stocktake moves 报溢 − 报损 of its day by the worth the stock windows moved (of
//                   the goods carried by lots or by average)
// and after every step:
//   进销存变动情况  every row adds up as shown (two decimals for amounts): 期初 + 入库合计 − 出库合计 =
//                   期末, and the columns in (and out) add up to their totals
//   库存分布情况    成本价 is 成本总额 over the quantity (as shown) wherever a goods has lots
//   商品变动情况    per goods and warehouse (after a step: over its day and the day before), each
//                   row's 结存总金额 is the row before's + its 入库 amount − its 出库 amount (worth
//                   moved by no row between them excepted), and the last row's is the worth now
// Each break is a line "window@P_ID|W_Name: shows x, the lots give y" (empty: every window agrees).

#include "tests/app/shoprun/Shop.h"

#include <QString>
#include <memory>

namespace shoprun {

// The checks of a run: their statements are prepared once, on the program's connection, for the
// run's life (destroy it before the connection is closed).
class WindowWorths {
public:
    WindowWorths();
    ~WindowWorths();
    WindowWorths(const WindowWorths&) = delete;
    WindowWorths& operator=(const WindowWorths&) = delete;

    // After `step` (none: the checks that need no step's day).
    QString Breaks(const StepResult* step = nullptr);
    // What the checks have compared so far.
    QString Reach() const;

    struct Kept;

private:
    std::unique_ptr<Kept> m_kept;
};

} // namespace shoprun
