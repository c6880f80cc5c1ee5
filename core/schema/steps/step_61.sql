-- Step 61: a line taken over from a posted document keeps the movement row it came from.
-- T_OpenTempSP.Lot_ID is the Auto_ID of the posted document's StockChange row (for a purchase
-- receipt: the lot its goods went into), copied into the staged line's t_id by the take-over.
alter table T_OpenTempSP add column if not exists Lot_ID integer
GO
