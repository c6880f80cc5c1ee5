-- Step 35: label code mode.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('Tm_lx')) then
        alter table Sys_Setup add column Tm_lx integer;
        update Sys_Setup set Tm_lx = 0;
    end if;
end
$$
GO
