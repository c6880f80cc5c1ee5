-- Step 29: shelf-life mark and text of goods; rounding mode of the counter program.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PartBasic') and column_name = lower('P_Useful_Life_zt')) then
        alter table PartBasic add column P_Useful_Life_zt integer default 0;
        update PartBasic set P_Useful_Life_zt = 0 where P_Useful_Life = 0;
        update PartBasic set P_Useful_Life_zt = 1 where P_Useful_Life <> 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PartBasic') and column_name = lower('P_Useful_Life_bz')) then
        alter table PartBasic add column P_Useful_Life_bz varchar(50);
        update PartBasic set P_Useful_Life_bz = trim(P_Useful_Life::text) || '天' where P_Useful_Life <> 0;
        update PartBasic set P_Useful_Life_bz = '无' where P_Useful_Life = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('POSws_zt')) then
        alter table Sys_Setup add column POSws_zt smallint;
        update Sys_Setup set POSws_zt = 0;
    end if;
end
$$
GO
