-- The registry database "Yy_DBSetStandard": one row per account set.
-- DB_ZT = 1 marks the set that opens at start without asking.
do $$
begin
    if to_regclass('dbset') is null then
        create table DBSet (
            id serial primary key,
            DB_Name varchar(50),
            rq varchar(50),
            DB_Bz varchar(250),
            S_Name varchar(50),
            DB_ZT int default 0
        );
    end if;
end
$$
GO
