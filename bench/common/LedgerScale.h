#pragma once
// A movement ledger at shop scale for the report benchmarks: 100,000 goods in 200 categories (every
// 500th goods' category row missing), 20 warehouses, 50 suppliers, 500 customers, 10 employees, and
// 1,000,000 StockChange rows over the two years 2025 and 2026 of every movement kind (opening 1,
// purchase 2 and its return 3, sale 4 and its return 5, repair lines 6 (some of them service lines),
// transfer out 7 and in 8, loss 9, overflow 10, split 11/12, bundle 14/13), with a pack unit on
// every 7th purchase line (Unit_SL = 10 x Sl), discount rates on sales (every 11th line with none
// stored), stock rows for the goods in three warehouses each, and the partner, employee and operator
// columns filled. Returns, transfers out and losses are stored negative, as postings store them.
// On request (purchaseDocuments, salesDocuments) also document headers of both sides.
//
//     yybench::LedgerScale scale;                                  // or LedgerScaleFromEnvironment()
//     QSqlDatabase db = yybench::OpenLedgerTemplate(kMainConnection, scale);   // generated once per cluster
//
// Every row is derived from its number, so two runs make the same set; the template's name carries
// the schema version and the scale. YY_BENCH_LEDGER_ROWS / YY_BENCH_GOODS make it smaller.
//
// For the commission benchmarks a scale may ask for more employees and for sales document headers
// (LedgerScale::employees, ::headers): the employees then get commission modes 0..4 in turn (mode 3
// at 5 %), three tiers each on modes 2 and 4, the ledger's sales lines a commission (tcje), and
// PJ_CK that many sales (every 10th a return) over the same two years. The defaults (10 employees,
// no headers) make exactly the set the other benchmarks have always had.

#include "bench/common/ShopScale.h"
#include "core/upgrade/SchemaUpgrade.h"

#include <QSqlDatabase>
#include <QString>

namespace yybench {

struct LedgerScale {
    int goods = 100000;
    int rows = 1000000;
    int warehouses = 20;
    int suppliers = 50;
    int customers = 500;
    int employees = 10;
    int headers = 0; // PJ_CK sales headers (with commission modes, tiers and line commissions)
    // Document headers beside the ledger (0: none): PJ_RK of the suppliers above (kinds 1 receipt,
    // 2 return, 3 payment) and PJ_CK of the customers (1 sale, 2 return, 3 receipt, 4 a repair
    // order), spread over the same two years.
    int purchaseDocuments = 0;
    int salesDocuments = 0;
};

inline LedgerScale LedgerScaleFromEnvironment(LedgerScale s = LedgerScale())
{
    if (qEnvironmentVariableIsSet("YY_BENCH_GOODS")) s.goods = qEnvironmentVariableIntValue("YY_BENCH_GOODS");
    if (qEnvironmentVariableIsSet("YY_BENCH_LEDGER_ROWS")) s.rows = qEnvironmentVariableIntValue("YY_BENCH_LEDGER_ROWS");
    return s;
}

// The employees' commission settings and the sales document headers (LedgerScale::headers > 0).
inline QString LedgerCommissionScript(const LedgerScale& s)
{
    // %1 employees, %2 headers, %3 customers.
    return QStringLiteral(R"SQL(
update PersonnelBasic set Personnel_Tc = substr(Personnel_id, 2)::int % 5, Personnel_Tc_Je = 5
GO
insert into Personnel_Tc (Personnel_id, Personnel_Name, Tc_SX, Tc_XX, Tc_zt, Tc_JE, Tc_bz)
select p.Personnel_id, p.Personnel_Name, t.sx, t.xx, case when p.Personnel_Tc = 2 then 0 else 1 end,
       case when p.Personnel_Tc = 2 then t.pct else t.amount end, t.bz
  from PersonnelBasic p
  join (values (0, 100000, 1, 300, '一级'), (100000, 300000, 2, 800, '二级'), (300000, 1000000000, 3, 1500, '三级'))
       as t(sx, xx, pct, amount, bz) on true
 where p.Personnel_Tc in (2, 4)
GO
-- Sales headers over the two years, in order; every 10th a return (stored negative).
insert into PJ_CK (id, dj_zt, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, XS_CB, Personnel_Name, U_Name)
select 'CK' || lpad(g::text, 8, '0'), case when g % 10 = 0 then 2 else 1 end,
       to_char(timestamp '2025-01-01 08:00' + (g::bigint * 730 * 86400 / %2) * interval '1 second', 'YYYY-MM-DD HH24:MI:SS'),
       'K' || (1 + g % %3), '客户' || (1 + g % %3),
       (case when g % 10 = 0 then -1 else 1 end) * (100 + g % 900),
       (case when g % 10 = 0 then -1 else 1 end) * (100 + g % 900),
       case when g % 10 = 0 then 0 else g % 7 end,
       (case when g % 10 = 0 then -1 else 1 end) * (60 + g % 500),
       '员工' || (1 + g % %1), 'op' || (g % 5)
  from generate_series(1, %2) g
GO
analyze PJ_CK
GO
)SQL")
        .arg(s.employees)
        .arg(s.headers)
        .arg(s.customers);
}

// The document headers of the scale (nothing when it has none).
inline QString LedgerDocumentsScript(const LedgerScale& s)
{
    if (s.purchaseDocuments <= 0 && s.salesDocuments <= 0) return QString();
    // %1 purchase documents, %2 sales documents, %3 warehouses, %4 suppliers, %5 customers.
    return QStringLiteral(R"SQL(
alter table PJ_RK disable trigger user
GO
alter table PJ_CK disable trigger user
GO
insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, YH_je, yfk_je, SF, YH,
                   Personnel_Name, Settlement, U_Name, bz, Sm, Dj_zt, th_zt, Chain_ID)
select 'RK' || lpad(g::text, 7, '0'), to_char(timestamp '2025-01-01 08:00' + (g::bigint * 730 * 86400 / greatest(%1, 1)) * interval '1 second', 'YYYY-MM-DD HH24:MI:SS'),
       'S' || (1 + g % %4), '供应商' || (1 + g % %4), '仓库' || (1 + g % %3), 'FP' || g,
       100 + g % 900, 100 + g % 900 - (g % 3) * 50, g % 7, 0, 100 + g % 900 - (g % 3) * 50, g % 7,
       '员工' || (1 + g % 10), '现金', 'op' || (g % 5), '', '', (array[1, 1, 1, 1, 1, 1, 2, 3, 3, 1])[1 + g % 10], 0, ''
  from generate_series(1, %1) g
GO
insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, yfk_je, SS, YH, FK_xj, XS_CB,
                   Personnel_Name, Settlement, U_Name, bz, sm, dj_zt, th_zt, Chain_ID)
select 'CK' || lpad(g::text, 7, '0'), to_char(timestamp '2025-01-01 08:00' + (g::bigint * 730 * 86400 / greatest(%2, 1)) * interval '1 second', 'YYYY-MM-DD HH24:MI:SS'),
       'K' || (1 + g % %5), '客户' || (1 + g % %5), '仓库' || (1 + g % %3), '',
       50 + g % 400, 50 + g % 400 - (g % 4) * 10, g % 5, 0, 50 + g % 400 - (g % 4) * 10, g % 5, 50 + g % 400, 30 + g % 200,
       '员工' || (1 + g % 10), '现金', 'op' || (g % 5), '', '', (array[1, 1, 1, 1, 1, 1, 2, 3, 1, 4])[1 + g % 10], 0, ''
  from generate_series(1, %2) g
GO
alter table PJ_RK enable trigger user
GO
alter table PJ_CK enable trigger user
GO
)SQL")
        .arg(s.purchaseDocuments)
        .arg(s.salesDocuments)
        .arg(s.warehouses)
        .arg(s.suppliers)
        .arg(s.customers);
}

inline QString LedgerScaleScript(const LedgerScale& s)
{
    // %1 goods, %2 rows, %3 warehouses, %4 suppliers, %5 customers, %6 employees, %7 / %8 the
    // commission column and its value (with headers only).
    return QStringLiteral(R"SQL(
set local synchronous_commit = off
GO
insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType)
select '00000001', 'C' || lpad(g::text, 4, '0'), '类别' || g, 0, 1 from generate_series(1, 200) g
GO
insert into WareBasic (id, W_Name) select g::text, '仓库' || g from generate_series(1, %3) g
GO
insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, Provide_Stop)
select 'S' || g, '供应商' || g, 'gys' || g, 0 from generate_series(1, %4) g
GO
insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Stop)
select 'K' || g, '客户' || g, 'kh' || g, 0 from generate_series(1, %5) g
GO
insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop)
select 'E' || g, '员工' || g, 0 from generate_series(1, %6) g
GO
insert into PartBasic (P_ID, P_Name, P_NameShort, P_Type, P_Specifications, P_Unit, P_Tm, P_Costing, P_StopUse)
select lpad(g::text, 6, '0'),
       (array['阿莫西林','头孢克肟','维生素','板蓝根','布洛芬','感冒灵','复方甘草','双黄连','六味地黄','藿香正气'])[1 + g % 10]
         || (array['胶囊','片','颗粒','口服液'])[1 + (g / 10) % 4] || g,
       'sp' || g, ((g % 40) + 1) * 25 || 'mg',
       case when g % 500 = 0 then 'GONE' else 'C' || lpad((1 + g % 200)::text, 4, '0') end,
       '盒', '69' || lpad(g::text, 11, '0'), '加权平均法', 0
  from generate_series(1, %1) g
GO
insert into Stock (W_Name, P_ID, Part_SL, Part_CB, Begin_SL)
select '仓库' || (1 + (g + w * 7) % %3), lpad(g::text, 6, '0'), 20 + g % 50, 5 + g % 40, 0
  from generate_series(1, %1) g, generate_series(0, 2) w
GO
-- The ledger: row n's kind comes from a fixed mix by n % 20 (purchases and sales most), its date
-- from its number (two years, in order), its goods, warehouse, price, quantity, partner and
-- employee from n / 20, so that every kind meets every goods, warehouse and partner.
insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, dzl, Date_Time, U_Name,
                         DW_ID, DW_Name, Personnel_Name, T_P_Unit, Settlement, Chain_ID, wx_zt%7)
select 'D' || (n / 4), k.zt, k.sm, lpad((1 + (n::bigint * 7919 + n / 20) % %1)::text, 6, '0'),
       '仓库' || (1 + (n / 20 + n) % %3),
       5 + (n / 20) % 40,
       k.sign * (1 + (n / 20) % 5),
       4 + n % 30,
       k.sign * (1 + (n / 20) % 5) * case when k.zt = 2 and n % 7 = 0 then 10 else 1 end,
       0, 0,
       case when k.zt in (4, 5, 6) then (case when n % 11 = 0 then null else 0.9 end) else 1 end,
       to_char(timestamp '2025-01-01 08:00' + (n::bigint * 730 * 86400 / %2) * interval '1 second', 'YYYY-MM-DD HH24:MI:SS'),
       'op' || ((n / 20) % 5),
       case when k.zt in (2, 3) then 'S' || (1 + (n / 20) % %4) when k.zt in (4, 5) then 'K' || (1 + (n / 20) % %5) else '' end,
       case when k.zt in (2, 3) then '供应商' || (1 + (n / 20) % %4) when k.zt in (4, 5) then '客户' || (1 + (n / 20) % %5) else '' end,
       '员工' || (1 + (n / 20) % %6),
       case when k.zt = 2 and n % 7 = 0 then '件' else '盒' end,
       '现金', '', case when k.zt = 6 and n % 3 = 0 then 1 else 0 end%8
  from generate_series(1, %2) n
  join (values (0, 1, '期初', 1), (1, 2, '采购入库', 1), (2, 2, '采购入库', 1), (3, 3, '采购退货', -1),
               (4, 4, '销售出库', 1), (5, 4, '销售出库', 1), (6, 4, '销售出库', 1), (7, 4, '销售出库', 1),
               (8, 5, '销售退货', -1), (9, 6, '维修', 1), (10, 7, '调拨出库', -1), (11, 8, '调拨入库', 1),
               (12, 9, '报损', -1), (13, 10, '报溢', 1), (14, 11, '拆分出库', -1), (15, 12, '拆分入库', 1),
               (16, 13, '捆绑入库', 1), (17, 14, '捆绑出库', -1), (18, 4, '销售出库', 1), (19, 2, '采购入库', 1))
       as k(slot, zt, sm, sign) on k.slot = n % 20
GO
)SQL")
                             .arg(s.goods)
                             .arg(s.rows)
                             .arg(s.warehouses)
                             .arg(s.suppliers)
                             .arg(s.customers)
                             .arg(s.employees)
                             .arg(s.headers > 0 ? QStringLiteral(", tcje") : QString())
                             .arg(s.headers > 0 ? QStringLiteral(", case when k.zt in (4, 5) then k.sign * (n % 7) * 0.25 else 0 end")
                                                : QString())
           + (s.headers > 0 ? LedgerCommissionScript(s) : QString()) + LedgerDocumentsScript(s);
}

// The generated ledger set (made once per cluster and kept as a template), opened under
// connectionName for a program that is its only user.
inline QSqlDatabase OpenLedgerTemplate(const QString& connectionName, const LedgerScale& s = LedgerScale())
{
    QString name = QStringLiteral("yy_ledger_v%1_g%2_r%3_w%4")
                       .arg(SchemaVersion)
                       .arg(s.goods)
                       .arg(s.rows)
                       .arg(s.warehouses);
    if (s.employees != LedgerScale().employees || s.headers > 0)
        name += QStringLiteral("_e%1_h%2").arg(s.employees).arg(s.headers);
    if (s.purchaseDocuments > 0 || s.salesDocuments > 0)
        name += QStringLiteral("_d%1_%2").arg(s.purchaseDocuments).arg(s.salesDocuments);
    QSqlDatabase d = OpenScriptTemplate(connectionName, name, LedgerScaleScript(s));
    LastOpenedScale() = OpenedScale{true, s.goods, 0, s.rows};
    return d;
}

} // namespace yybench
