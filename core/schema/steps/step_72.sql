-- Step 72: the repair queries read the repair orders (PJ_CK kind 4) over a period, or every one still
-- owing whatever its date, among all the sales of the same table; and the service lines of the repair
-- orders (StockChange kind 6, line kind 1) over a period: indexes of these rows alone, so that each
-- costs what its own rows cost on a large ledger.
create index if not exists PJ_CK_repair_Date_Time on PJ_CK (Date_Time) where dj_zt = 4
GO
create index if not exists PJ_CK_repair_owing on PJ_CK (Date_Time)
    where dj_zt = 4 and coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) <> 0
GO
create index if not exists StockChange_repair_services on StockChange (Date_Time) where Zt = 6 and wx_zt = 1
GO
