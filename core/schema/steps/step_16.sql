-- Step 16: the cash and bank entry remembers the document that wrote it.
alter table Xj_Yh_jl add column if not exists T_ID varchar(20)
GO
