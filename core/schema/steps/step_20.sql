-- Step 20: label count of a goods, barcode-scale code layout.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PartBasic') and column_name = lower('TM_sl')) then
        alter table PartBasic add column TM_sl integer default 0;
        update PartBasic set TM_sl = 0;
    end if;
end
$$
GO
do $$
begin
    if to_regclass('tmc') is null then
        create table tmc (
            tm_ms integer,
            tm_bs varchar(10)
        );
        insert into tmc (tm_ms, tm_bs) values (0, '99');
    end if;
end
$$
GO
