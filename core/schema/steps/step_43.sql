-- Step 43: default price level of a customer.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('CustomerBasic') and column_name = lower('mrsj')) then
        alter table CustomerBasic add column mrsj integer default 0;
        update CustomerBasic set mrsj = 0;
    end if;
end
$$
GO
