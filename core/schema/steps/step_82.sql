-- Step 82: the net stock movement per year, kept beside the monthly figures (StockChange_Month) per
-- goods, warehouse and branch, so that what moved after a month long ago is read from the years
-- after it and the months of its own year, not from every month since: one row per year ("yyyy",
-- the first four characters of Date_Time) in which a goods moved in a warehouse for a branch, with
-- the same figures as the months of that year added up (sl, n, cnt). The trigger
-- StockChange_Month_Keep keeps both; the figures for the movements already there are added up
-- here from the monthly ones, under a lock that keeps postings out until the trigger is in place.
create table if not exists StockChange_Year (
    y        varchar(4)    not null,
    P_ID     varchar(100)  not null,
    W_Name   varchar(100)  not null,
    Chain_ID varchar(100)  not null,
    sl       numeric(19,4) not null default 0,
    n        integer       not null default 0,
    cnt      numeric(19,0) not null default 0,
    primary key (y, P_ID, W_Name, Chain_ID)
)
GO
lock table StockChange in share row exclusive mode
GO
delete from StockChange_Year
GO
insert into StockChange_Year (y, P_ID, W_Name, Chain_ID, sl, n, cnt)
select left(ym, 4), P_ID, W_Name, Chain_ID, sum(sl), sum(n), sum(cnt)
  from StockChange_Month
 group by 1, 2, 3, 4
having sum(n) <> 0
GO
analyze StockChange_Year
GO
-- The goods with a split-off unit, which f_StockNetFrom works out warehouse by warehouse: they are
-- few, and found through this index rather than by reading every goods on each call.
create index if not exists PartBasic_Split on PartBasic (P_ID) include (Unit_Connec)
 where coalesce(Unit_Connec, 0) > 0 and trim(coalesce(P_A_Unit, '')) <> ''
   and trim(P_A_Unit) <> trim(coalesce(P_Unit, ''))
GO
