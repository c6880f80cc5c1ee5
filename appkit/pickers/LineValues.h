#pragma once
// The refusals of a value typed for a document line, the same in the line dialogs and in the cells
// of the line grids and baskets.

#include "core/db/Currency.h"

#include <QString>

// A unit price ("dj") below 0 ("单价不能小于0！"; 0 is a gift line), a quantity ("sl") of 0 or below
// ("数量必须大于0！"; below 0 only where a count of 0 has a meaning, `zeroQuantity`), a discount rate
// ("dzl") outside 0..1 (the refusals of the whole-sheet rate). "" when the value is taken; other
// fields pass.
QString LineValueRefusal(const QString& field, Currency value, bool zeroQuantity = false);

// The most characters a batch number holds (ph varchar(50) of the lines, the baskets and the lots of
// StockChange): its boxes take no more.
inline constexpr int kBatchLength = 50;

// The most characters a line's remark holds (T_Table.bz, T_Table1.bz varchar(1000)).
inline constexpr int kLineRemarkLength = 1000;
// A remark longer than that; "" when it is taken.
QString LineRemarkRefusal(const QString& remark);
