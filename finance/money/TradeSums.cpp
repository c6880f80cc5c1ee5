#include "finance/money/TradeSums.h"

namespace finance {

QString MovementSums()
{
    return QStringLiteral(
        "round(coalesce(sum(Dj * Sl) filter (where Zt in (1, 2, 3, 8, 10)), 0), 4) as rkje,"
        " round(coalesce(sum(Dj * dzl * abs(Sl)) filter (where Zt in (4, 7, 9)), 0)"
        "   + coalesce(sum(Dj * Sl * dzl) filter (where Zt = 5), 0), 4) as ckje,"
        " round(coalesce(sum(Dj * Sl) filter (where Zt = 9), 0), 4) as bsje,"
        " round(coalesce(sum(Dj * Sl) filter (where Zt = 10), 0), 4) as byje,"
        " round(coalesce(sum(Dj * Sl) filter (where Zt = 1), 0), 4) as qcjz,"
        " round(coalesce(sum(Dj * Sl) filter (where Zt = 2), 0), 4) as jhrk,"
        " round(coalesce(sum(Dj * Sl) filter (where Zt = 3), 0), 4) as cgth,"
        " round(coalesce(sum(Dj * Sl) filter (where Zt = 8), 0), 4) as dbrk,"
        " round(coalesce(sum(Dj * Sl * dzl) filter (where Zt = 4), 0), 4) as xsck,"
        " round(coalesce(sum(Dj * Sl * dzl) filter (where Zt = 5), 0), 4) as xsth,"
        " round(coalesce(sum(Dj * Sl * dzl) filter (where Zt in (4, 6)), 0), 4) as spxs,"
        " round(coalesce(sum(Dj * abs(Sl)) filter (where Zt = 7), 0), 4) as dbck,"
        " round(coalesce(sum(Dj * abs(Sl)) filter (where Zt = 9), 0), 4) as bsck");
}

QString DocumentSums()
{
    return QStringLiteral(
        "coalesce(sum(coalesce(YS_je, 0)) filter (where dj_zt in (1, 2, 4)), 0) as xsje,"
        " coalesce(sum(coalesce(XS_CB, 0)) filter (where dj_zt in (1, 2, 4)), 0) as xscb,"
        " coalesce(sum(coalesce(YH_je, 0)) filter (where dj_zt in (1, 2, 4)), 0) as yhje,"
        " coalesce(sum(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0))"
        "   filter (where dj_zt in (1, 2, 4)), 0) as qkje,"
        " coalesce(sum(coalesce(YS_je, 0) - coalesce(YH_je, 0) - coalesce(XS_CB, 0))"
        "   filter (where dj_zt in (1, 2, 4)), 0) as lrje,"
        " coalesce(sum(coalesce(XS_CB, 0)) filter (where dj_zt in (1, 4)), 0) as spxscb,"
        " coalesce(sum(coalesce(XS_CB, 0)) filter (where dj_zt = 2), 0) as spthcb,"
        " coalesce(sum(FK_xj), 0) as xj,"
        " coalesce(sum(FK_czk), 0) as czk,"
        " coalesce(sum(FK_xyk), 0) as xyk,"
        " coalesce(sum(FK_djq), 0) as djq,"
        " coalesce(sum(FK_Ybk), 0) as ybk,"
        " coalesce(sum(FK_JF), 0) as jf");
}

} // namespace finance
