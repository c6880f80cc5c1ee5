-- Step 39: running balances of settlement accounts; card-reader settings.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Settlement') and column_name = lower('dqje')) then
        alter table Settlement add column dqje numeric(19,4) default 0;
        update Settlement set dqje = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Xj_Yh_jl') and column_name = lower('dqje')) then
        alter table Xj_Yh_jl add column dqje numeric(19,4) default 0;
        update Xj_Yh_jl set dqje = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PJ_RK') and column_name = lower('dqje')) then
        alter table PJ_RK add column dqje numeric(19,4) default 0;
        update PJ_RK set dqje = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PJ_CK') and column_name = lower('dqje')) then
        alter table PJ_CK add column dqje numeric(19,4) default 0;
        update PJ_CK set dqje = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Fy_Sr_jl') and column_name = lower('dqje')) then
        alter table Fy_Sr_jl add column dqje numeric(19,4) default 0;
        update Fy_Sr_jl set dqje = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('M_Money') and column_name = lower('dqje')) then
        alter table M_Money add column dqje numeric(19,4) default 0;
        update M_Money set dqje = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('IC')) then
        alter table Sys_Setup add column IC smallint;
        update Sys_Setup set IC = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('IC_LX')) then
        alter table Sys_Setup add column IC_LX integer;
        update Sys_Setup set IC_LX = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('IC_DK')) then
        alter table Sys_Setup add column IC_DK integer;
        update Sys_Setup set IC_DK = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Sys_Setup') and column_name = lower('IC_MM')) then
        alter table Sys_Setup add column IC_MM varchar(50);
        update Sys_Setup set IC_MM = '';
    end if;
end
$$
GO
