-- Step 52: decimals of unit prices in the back office.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('htxsw')) then
        alter table Sys_Setup add column htxsw integer default 2;
        update Sys_Setup set htxsw = 2;
    end if;
end
$$
GO
