-- Step 13: stocktaking lines carry the auxiliary unit, the unit relation text and the dosage form.
alter table StockPD add column if not exists P_A_Unit varchar(50)
GO
alter table StockPD add column if not exists Unit_Connec_BZ varchar(50)
GO
alter table StockPD add column if not exists P_Brand varchar(100)
GO
