-- Step 23: payment by medical-insurance card.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PJ_CK') and column_name = lower('FK_Ybk')) then
        alter table PJ_CK add column FK_Ybk numeric(19,4) default 0;
        update PJ_CK set FK_Ybk = 0;
    end if;
end
$$
GO
