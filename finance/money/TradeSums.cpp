/*
 * Builds the SQL aggregates for stock movements and customer-side documents as pairs of expression
 * and column name. The list functions give the pairs, and MovementSums and DocumentSums join them
 * into select-list text. Filter clauses let one pass over the table produce all the sums, so the
 * caller's where clause should not narrow the kinds.
 */
#include "finance/money/TradeSums.h"

#include <QStringList>

namespace finance {

namespace {

QString selectList(const QList<TradeSum>& sums)
{
    QStringList parts;
    for (const auto& [expression, name] : sums)
        parts << expression + QStringLiteral(" as ") + name;
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Rounding comes after summing, so the separately rounded breakdown may differ from rkje or ckje
// in the last decimal. Returns of kind 5 keep their sign in ckje: Dj 100, dzl 0.9 with Sl 2 sold
// and Sl -1 returned gives 180 - 90 = 90.
QList<TradeSum> MovementSumList(bool breakdown)
{
    const auto S = [](const char* e, const char* n) { return TradeSum(QLatin1String(e), QLatin1String(n)); };
    QList<TradeSum> sums = {
        S("round(coalesce(sum(Dj * Sl) filter (where Zt in (1, 2, 3, 10)), 0)"
          " + coalesce(sum(Cb * Sl) filter (where Zt = 8), 0), 4)",
          "rkje"),
        S("round(coalesce(sum(Dj * dzl * abs(Sl)) filter (where Zt in (4, 9)), 0)"
          " + coalesce(sum(Cb * abs(Sl)) filter (where Zt = 7), 0)"
          " + coalesce(sum(Dj * Sl * dzl) filter (where Zt = 5), 0), 4)",
          "ckje"),
        S("round(coalesce(sum(Dj * Sl) filter (where Zt = 9), 0), 4)", "bsje"),
        S("round(coalesce(sum(Dj * Sl) filter (where Zt = 10), 0), 4)", "byje"),
    };
    if (breakdown)
        sums += {
            S("round(coalesce(sum(Dj * Sl) filter (where Zt = 1), 0), 4)", "qcjz"),
            S("round(coalesce(sum(Dj * Sl) filter (where Zt = 2), 0), 4)", "jhrk"),
            S("round(coalesce(sum(Dj * Sl) filter (where Zt = 3), 0), 4)", "cgth"),
            S("round(coalesce(sum(Cb * Sl) filter (where Zt = 8), 0), 4)", "dbrk"),
            S("round(coalesce(sum(Dj * Sl * dzl) filter (where Zt = 4), 0), 4)", "xsck"),
            S("round(coalesce(sum(Dj * Sl * dzl) filter (where Zt = 5), 0), 4)", "xsth"),
            S("round(coalesce(sum(Dj * Sl * dzl) filter (where Zt in (4, 6)), 0), 4)", "spxs"),
            S("round(coalesce(sum(Cb * abs(Sl)) filter (where Zt = 7), 0), 4)", "dbck"),
            S("round(coalesce(sum(Dj * abs(Sl)) filter (where Zt = 9), 0), 4)", "bsck"),
        };
    return sums;
}

QString OpeningBalanceDocument()
{
    // When sm is null on a kind 3 row the comparison is null, and "not null" would drop the row
    // from the filtered sums. The coalesce makes it false, so such a receipt still counts.
    return QStringLiteral("coalesce(dj_zt = 3 and sm = '期初建账', false)");
}

QList<TradeSum> DocumentSumList(bool breakdown)
{
    const auto S = [](const char* e, const char* n) {
        // Expressions without %1, such as the payments, pass through unchanged.
        return TradeSum(QString::fromLatin1(e).replace(QStringLiteral("%1"), OpeningBalanceDocument()),
                        QLatin1String(n));
    };
    // Each column gets its own coalesce because one null would make the whole row's difference
    // null and sum would skip it. YS_je 100, SS_je 60, YH_je 5 and a null yfk_je add 35 to qkje.
    QList<TradeSum> sums = {
        S("coalesce(sum(coalesce(YS_je, 0)) filter (where not %1), 0)", "xsje"),
        S("coalesce(sum(coalesce(XS_CB, 0)) filter (where not %1), 0)", "xscb"),
        S("coalesce(sum(coalesce(YH_je, 0)) filter (where not %1), 0)", "yhje"),
        S("coalesce(sum(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0))"
          " filter (where not %1), 0)",
          "qkje"),
        S("coalesce(sum(coalesce(YS_je, 0) - coalesce(YH_je, 0) - coalesce(XS_CB, 0))"
          " filter (where not %1), 0)",
          "lrje"),
        S("coalesce(sum(FK_xj), 0)", "xj"),
        S("coalesce(sum(FK_xyk), 0)", "xyk"),
        S("coalesce(sum(FK_djq), 0)", "djq"),
        S("coalesce(sum(FK_Ybk), 0)", "ybk"),
        S("coalesce(sum(FK_JF), 0)", "jf"),
    };
    // These filters name their kinds and leave out kind 3, so they need no opening-balance
    // condition. ReadShiftFigures reads all three columns and depends on the default breakdown.
    if (breakdown)
        sums += {
            S("coalesce(sum(coalesce(XS_CB, 0)) filter (where dj_zt in (1, 4)), 0)", "spxscb"),
            S("coalesce(sum(coalesce(XS_CB, 0)) filter (where dj_zt = 2), 0)", "spthcb"),
            S("coalesce(sum(FK_czk), 0)", "czk"),
        };
    return sums;
}

QString MovementSums(bool breakdown)
{
    return selectList(MovementSumList(breakdown));
}

QString DocumentSums(bool breakdown)
{
    return selectList(DocumentSumList(breakdown));
}

} // namespace finance
