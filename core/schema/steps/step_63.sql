-- Step 63: the purchase document query reads the purchase and purchase-return movements of a period
-- (StockChange kinds 2 and 3): an index of their dates alone, so a month of them costs what its rows
-- cost, not what the month's sales cost too.
create index if not exists StockChange_purchase_Date_Time on StockChange (Date_Time) where Zt in (2, 3)
GO
