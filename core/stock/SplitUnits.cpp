#include "core/stock/SplitUnits.h"

namespace splitunits {

namespace {

// n ÷ d rounded half away from zero (d above 0).
int64_t RoundDiv(__int128 n, __int128 d)
{
    const bool negative = n < 0;
    if (negative) n = -n;
    __int128 q = n / d;
    if ((n % d) * 2 >= d) ++q;
    return int64_t(negative ? -q : q);
}

} // namespace

Currency CountOf(Currency base, int unitConnec)
{
    if (unitConnec <= 0) return base;
    // The exact count, in units of 0.0001 of a split-off unit.
    const __int128 exact = __int128(base.Units()) * unitConnec;
    for (int64_t step : {int64_t(10000), int64_t(1000), int64_t(100), int64_t(10)}) {
        const __int128 candidate = __int128(RoundDiv(exact, step)) * step;
        const __int128 off = candidate > exact ? candidate - exact : exact - candidate;
        // |candidate ÷ U − base| ≤ 0.0001, in units of 0.0001 of a base unit: off ≤ U.
        if (off <= unitConnec) return Currency::FromUnits(int64_t(candidate));
    }
    return Currency::FromUnits(int64_t(exact));
}

Currency BaseOf(Currency count, int unitConnec)
{
    if (unitConnec <= 0) return count;
    return Currency::FromUnits(RoundDiv(count.Units(), unitConnec));
}

Currency OnItsGrid(Currency stored, int unitConnec)
{
    if (unitConnec <= 0) return stored;
    const bool negative = stored < Currency();
    const Currency onGrid = BaseOf(CountOf(negative ? -stored : stored, unitConnec), unitConnec);
    return negative ? -onGrid : onGrid;
}

Currency OnGrid(Currency base, Currency countDelta, int unitConnec)
{
    if (unitConnec <= 0) return base + countDelta;
    return BaseOf(CountOf(base, unitConnec) + countDelta, unitConnec);
}

} // namespace splitunits
