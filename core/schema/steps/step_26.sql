-- Step 26: points remarks of the counter program.
alter table Sys_Setup add column if not exists jfbz_add text
GO
alter table Sys_Setup add column if not exists jfbz_dec text
GO
