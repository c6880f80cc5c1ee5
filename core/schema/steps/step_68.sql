-- Step 68: the red reversal and the business history.
-- The labour fee (ze) and the fixed commission (tc) of a repair order's service lines, in the ledger
-- and in its archive, so that a reversed repair order keeps them.
alter table StockChange add column if not exists ze numeric(19,4)
GO
alter table StockChange add column if not exists tc numeric(19,4)
GO
alter table Del_StockChange add column if not exists ze numeric(19,4)
GO
alter table Del_StockChange add column if not exists tc numeric(19,4)
GO
-- The lots a reversal removes: the takes recorded against them are found by the lot.
create index if not exists Lot_Taken_Lot_ID on Lot_Taken (Lot_ID)
GO
-- The archive's lists are kept to a period.
create index if not exists Del_StockChange_Date_Time on Del_StockChange (Date_Time)
GO
create index if not exists Del_pj_id on Del_pj (id)
GO
