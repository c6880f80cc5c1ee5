-- Step 56: what each out-going movement took from the stock lots, and the lots below zero.
-- Lot_SL of an out-going movement row is the quantity that its posting took from lots (what a lot
-- was charged below zero included, what no lot could carry left out); a reversal gives back exactly
-- that. Null on rows written before this step: those give back by their quantity as before.
alter table StockChange add column if not exists Lot_SL numeric(19,4)
GO
alter table Del_StockChange add column if not exists Lot_SL numeric(19,4)
GO
-- Lots charged below zero (negative stock allowed): counted with the open lots whenever a posting
-- asks what is on hand.
create index if not exists StockChange_negative_lots on StockChange (P_ID, W_Name, Auto_ID) where T_SL < 0 and Zt in (1, 2, 5, 8, 10, 12)
GO
