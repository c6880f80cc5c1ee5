-- Step 49: counter defaults of operators: default employee and largest discount.
alter table Users add column if not exists mryg varchar(50)
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Users') and column_name = lower('yhje')) then
        alter table Users add column yhje numeric(19,4) default 100;
        update Users set yhje = 100;
    end if;
end
$$
GO
