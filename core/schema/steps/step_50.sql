-- Step 50: refusal of sales below cost.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('set_xscb')) then
        alter table Sys_Setup add column set_xscb smallint;
        update Sys_Setup set set_xscb = 0;
    end if;
end
$$
GO
