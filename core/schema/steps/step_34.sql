-- Step 34: date of a member's last counter purchase; shop telephone.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Member') and column_name = lower('End_Rq')) then
        alter table Member add column End_Rq varchar(50);
        update Member m set End_Rq = (select max(s.Date_Time) from StockChange s
                                        where s.Zt in (4, 5) and s.id like 'LS%' and s.DW_ID = m.M_ID);
    end if;
end
$$
GO
alter table Sys_Setup add column if not exists Tel text
GO
