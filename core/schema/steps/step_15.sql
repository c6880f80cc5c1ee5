-- Step 15: sales discount rate of a customer, 1 on the existing customers.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('CustomerBasic') and column_name = lower('xszk')) then
        alter table CustomerBasic add column xszk numeric(19,4);
        update CustomerBasic set xszk = 1;
    end if;
end
$$
GO
