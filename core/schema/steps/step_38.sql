-- Step 38: default supplier and default customer.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('ProvideBasic') and column_name = lower('mr')) then
        alter table ProvideBasic add column mr smallint default 0;
        update ProvideBasic set mr = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('CustomerBasic') and column_name = lower('mr')) then
        alter table CustomerBasic add column mr smallint default 0;
        update CustomerBasic set mr = 0;
    end if;
end
$$
GO
