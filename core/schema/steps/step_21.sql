-- Step 21: goods kept out of stock.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PartBasic') and column_name = lower('Kc_SP')) then
        alter table PartBasic add column Kc_SP integer default 0;
        update PartBasic set Kc_SP = 0;
    end if;
end
$$
GO
