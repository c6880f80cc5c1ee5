-- Step 53: stocktaking line state and lot.
alter table StockPD add column if not exists zt smallint
GO
alter table StockPD add column if not exists t_id integer
GO
-- Open stock lots, for account sets made before the index was part of the base schema.
create index if not exists StockChange_open_lots on StockChange (P_ID, W_Name, Auto_ID) where T_SL > 0 and Zt in (1, 2, 5, 8, 10, 12)
GO
