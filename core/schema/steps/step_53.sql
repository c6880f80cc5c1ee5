-- Step 53: stocktaking line state and lot.
alter table StockPD add column if not exists zt smallint
GO
alter table StockPD add column if not exists t_id integer
GO
