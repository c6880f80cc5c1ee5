-- Step 12: pending-sheet delivery date, prepayment and settlement account.
-- (The emptying of Often is done by the step routine: the maintenance run keeps the shortcuts.)
alter table TempSheet add column if not exists JhRQ varchar(50)
GO
alter table TempSheet add column if not exists YFJE numeric(19,4)
GO
alter table TempSheet add column if not exists Settlement varchar(100)
GO
