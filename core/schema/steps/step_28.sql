-- Step 28: member points: grade bounds, points rules, points per goods and category.
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Member') and column_name = lower('zdsj')) then
        alter table Member add column zdsj smallint default 0;
        update Member set zdsj = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = 'member_type' and column_name = 'sx') then
        alter table Member_Type add column sx numeric(19,4) default 0;
        alter table Member_Type add column if not exists xx numeric(19,4) default 0;
        alter table Member_Type add column if not exists sjbz varchar(200);
        update Member_Type set sx = 0, xx = 0, sjbz = '无';
    end if;
end
$$
GO
alter table Member_Type add column if not exists xx numeric(19,4) default 0
GO
alter table Member_Type add column if not exists sjbz varchar(200)
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Part_Money') and column_name = lower('zsz_zt')) then
        alter table Part_Money add column zsz_zt integer default 0;
        update Part_Money set zsz_zt = 0;
    end if;
end
$$
GO
do $$
begin
    if to_regclass('member_jf') is null then
        create table Member_JF (
            jf_zt        integer,
            jf_je        numeric(19,4),
            jf_jf        numeric(19,4),
            jf_Double    smallint,
            jf_Double_zt integer,
            rq1          varchar(50),
            rq2          varchar(50),
            rq3          varchar(50),
            jf_Double_sr smallint,
            jf_Double_sl integer,
            jfxf         numeric(19,4),
            jf_tjsp      smallint
        );
        insert into Member_JF (jf_zt, jf_je, jf_jf, jf_Double, jf_Double_zt, rq1, rq2, rq3,
                               jf_Double_sr, jf_Double_sl, jfxf, jf_tjsp)
        values (1, 0, 0, 0, 0, '', '', '', 0, 0, 0, 0);
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('Part_Class') and column_name = lower('jf')) then
        alter table Part_Class add column jf integer default 0;
        update Part_Class set jf = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PartBasic') and column_name = lower('P_jf')) then
        alter table PartBasic add column P_jf integer default 0;
        update PartBasic set P_jf = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PartBasic') and column_name = lower('P_jf_zt')) then
        alter table PartBasic add column P_jf_zt smallint default 0;
        update PartBasic set P_jf_zt = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PJ_CK') and column_name = lower('FK_JF')) then
        alter table PJ_CK add column FK_JF numeric(19,4) default 0;
        update PJ_CK set FK_JF = 0;
    end if;
end
$$
GO
do $$
begin
    if not exists (select 1 from information_schema.columns
                   where table_schema = current_schema() and table_name = lower('PJ_CK') and column_name = lower('XF_JF')) then
        alter table PJ_CK add column XF_JF numeric(19,4) default 0;
        update PJ_CK set XF_JF = 0;
    end if;
end
$$
GO
alter table PartBasic add column if not exists hjwz varchar(50)
GO
