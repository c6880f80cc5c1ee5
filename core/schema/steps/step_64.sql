-- Step 64: the transfer, loss and overflow queries read the movements of some kinds over a period,
-- and the expiry query the open lots that carry an expiry date: an index of kind and date, and one
-- of the expiry dates of the open lots, so that both cost what their rows cost on a large ledger.
create index if not exists StockChange_Zt_Date_Time on StockChange (Zt, Date_Time)
GO
create index if not exists StockChange_open_lots_expiry on StockChange (Useful_Life)
    where T_SL > 0 and Zt in (1, 2, 5, 8, 10, 12) and coalesce(Useful_Life, '') <> ''
GO
