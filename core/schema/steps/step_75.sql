-- Step 75: the net stock movement per month, kept per goods, warehouse and branch, so that a stock
-- query for a month long ago reads the months after it rather than every movement since.
-- One row per month ("yyyy-mm", the first seven characters of Date_Time) in which a goods moved in a
-- warehouse for a branch: sl is the stock effect of its movements added up (in +, out -, in stock
-- units), n how many they are. Movements without a date and the service lines of repair orders
-- (wx_zt 1) move no stock and are not counted; an empty warehouse, branch or goods is kept as ''.
-- The trigger StockChange_Month_Keep keeps it in step with every movement written, changed or
-- removed; the figures for the movements already there are added up here, under a lock that keeps
-- postings out until the trigger is in place.
create table if not exists StockChange_Month (
    ym       varchar(7)    not null,
    P_ID     varchar(100)  not null,
    W_Name   varchar(100)  not null,
    Chain_ID varchar(100)  not null,
    sl       numeric(19,4) not null default 0,
    n        integer       not null default 0,
    primary key (ym, P_ID, W_Name, Chain_ID)
)
GO
lock table StockChange in share row exclusive mode
GO
delete from StockChange_Month
GO
insert into StockChange_Month (ym, P_ID, W_Name, Chain_ID, sl, n)
select left(Date_Time, 7), coalesce(P_ID, ''), coalesce(W_Name, ''), coalesce(Chain_ID, ''),
       sum(case when Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(Unit_SL, Sl, 0))
                when Zt in (4, 6) then -coalesce(Unit_SL, Sl, 0)
                else -abs(coalesce(Unit_SL, Sl, 0)) end), count(*)
  from StockChange
 where Date_Time is not null and coalesce(wx_zt, 0) <> 1
 group by 1, 2, 3, 4
GO
