#pragma once
// The worth of the stock as every window shows it, against the lots: one worth everywhere.
//
// Per goods kept in stock and warehouse, the worth is its lots' worth for goods costed first in,
// first out (Σ lot rest × lot price, and the stock no lot carries at the stock's cost), and its
// quantity × its average for the others. After a step, each of these must show that worth to the
// cent (a window that rounds each row to four decimals first: within that rounding):
//   库存情况        the stock list of the warehouse (zje)
//   库存分布情况    the distribution over every warehouse (its F_n_cbzj)
//   进销存变动情况  the movement summary of the warehouse from the set's first day to its last: 期末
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
// Each break is a line "window@P_ID|W_Name: shows x, the lots give y" (empty: every window agrees).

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

    QString Breaks();

    struct Kept;

private:
    std::unique_ptr<Kept> m_kept;
};

} // namespace shoprun
