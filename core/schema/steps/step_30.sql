-- Step 30: expiry date and batch number of stocktaking lines.
-- (The routine also erases the saved grid layout of the stocktaking window.)
alter table StockPD add column if not exists Useful_Life varchar(50)
GO
alter table StockPD add column if not exists ph varchar(50)
GO
