-- Step 74: an order remembers the operator who saved it, for the order lists' 操作员 column.
-- Orders saved before stay without one.
alter table TempSheet add column if not exists U_Name varchar(50)
GO
