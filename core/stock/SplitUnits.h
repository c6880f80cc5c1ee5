#pragma once
// Quantities of goods moved in their split-off unit ("1盒=12片": the stock is kept in 盒, a line
// sells 片).
//
// A stored quantity (Stock.Part_SL, a lot's T_SL) is in the goods' unit at four decimals. One 片 is
// 1/12 盒 = 0.08333…, which four decimals cannot hold: subtracting a rounded 0.0833 twelve times
// from 1 leaves 0.0004 for ever. So a quantity moved in the split-off unit is never subtracted as a
// rounded base quantity. The stored quantity is read as a count of split-off units (CountOf), the
// count moves by the line's quantity, and the new quantity is that count ÷ Unit_Connec rounded once
// (OnGrid). The stored quantity stays on the grid of whole split-off units, and a box sold piece by
// piece ends at exactly 0.

#include "core/db/Currency.h"

namespace splitunits {

// The count of split-off units that `base` holds, `unitConnec` of which make one base unit (above
// 0): the simplest count (fewest decimals, whole units first) whose base quantity lies within
// 0.0001 of `base`; a count with four decimals when none does. Within 0.0001, because a stored
// quantity may be the difference of two roundings.
Currency CountOf(Currency base, int unitConnec);

// The base quantity holding `count` split-off units: count ÷ unitConnec, rounded half away from zero
// to four decimals.
Currency BaseOf(Currency count, int unitConnec);

// The quantity a stored quantity `stored` (of either sign) holds on the grid of whole split-off
// units: ±BaseOf(CountOf(|stored|)). What a movement row or a take records for a goods counted in
// split-off units, rather than the step a stock row or a lot moved by.
Currency OnItsGrid(Currency stored, int unitConnec);

// The stored quantity `base` after `countDelta` split-off units came in (above 0) or went out
// (below 0): BaseOf(CountOf(base) + countDelta).
Currency OnGrid(Currency base, Currency countDelta, int unitConnec);

} // namespace splitunits
