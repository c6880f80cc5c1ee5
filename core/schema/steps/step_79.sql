-- Step 79: the kept monthly stock figures count goods with a split-off unit ("1盒=12片") in their
-- split-off units as well: cnt is the stock effect of the month's movements in whole split-off
-- units (in +, out -; 0 for goods without one). Their stock rows hold the four-decimal value of a
-- whole count, which the sum of the rows' own four-decimal quantities (sl) can miss in the fourth
-- decimal; what moved from a day on is worked out from the counts (f_StockNetFrom), so that the
-- stock of a past day is what the stock rows held then. The figures are added up again here under
-- a lock that keeps postings out until the new trigger is in place.
alter table StockChange_Month add column if not exists cnt numeric(19,0) not null default 0
GO
lock table StockChange in share row exclusive mode
GO
delete from StockChange_Month
GO
insert into StockChange_Month (ym, P_ID, W_Name, Chain_ID, sl, n, cnt)
select left(c.Date_Time, 7), coalesce(c.P_ID, ''), coalesce(c.W_Name, ''), coalesce(c.Chain_ID, ''),
       sum(case when c.Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(c.Unit_SL, c.Sl, 0))
                when c.Zt in (4, 6) then -coalesce(c.Unit_SL, c.Sl, 0)
                else -abs(coalesce(c.Unit_SL, c.Sl, 0)) end), count(*),
       sum(round(case when c.Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(c.Unit_SL, c.Sl, 0))
                      when c.Zt in (4, 6) then -coalesce(c.Unit_SL, c.Sl, 0)
                      else -abs(coalesce(c.Unit_SL, c.Sl, 0)) end * coalesce(g.u, 0)))
  from StockChange c
  left join (select b.P_ID,
                    case when coalesce(b.Unit_Connec, 0) > 0 and trim(coalesce(b.P_A_Unit, '')) <> ''
                          and trim(b.P_A_Unit) <> trim(coalesce(b.P_Unit, '')) then b.Unit_Connec else 0 end as u
               from PartBasic b) g on g.P_ID = c.P_ID
 where c.Date_Time is not null and coalesce(c.wx_zt, 0) <> 1
 group by 1, 2, 3, 4
GO
