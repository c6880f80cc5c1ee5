-- Step 45: members rights string of operators.
alter table Users add column if not exists U_Member varchar(50)
GO
