-- Step 36: barcode-scale mark of staged lines.
alter table T_Table add column if not exists Tmc_zt integer default 0
GO
