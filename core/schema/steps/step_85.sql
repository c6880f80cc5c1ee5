-- Step 85: the worth an out-going movement took from its lots, so that the stock windows read the
-- worth every movement moved, and the stock's worth on any day, from the rows alone.
-- Lot_Worth of an out-going row: what the lots it took from were worth, each take (Lot_Taken) at the
-- price of the lot it came from, exactly (eight decimals); null for a row that recorded no takes
-- (written before they were kept). Kept in the archive of red reversals like every other column.
alter table StockChange add column if not exists Lot_Worth numeric(28,8)
GO
alter table Del_StockChange add column if not exists Lot_Worth numeric(28,8)
GO
-- The rows that recorded their takes: each take at its lot's price per base unit (the lot's Dj, or
-- Cb for goods back from a customer or transferred in, per unit of its Sl; × Unit_Connec for a lot
-- in the goods' split-off unit, else × Sl ÷ Unit_SL, to four decimals).
update StockChange m set Lot_Worth = x.w
  from (select t.Auto_ID, sum(t.SL * (case
               when f.u is not null then round((case when l.Zt in (5, 8) then l.Cb else l.Dj end) * f.u, 4)
               when coalesce(l.Unit_SL, 0) = 0 or coalesce(l.Sl, 0) = 0 or abs(l.Sl) = abs(l.Unit_SL)
               then (case when l.Zt in (5, 8) then l.Cb else l.Dj end)
               else round((case when l.Zt in (5, 8) then l.Cb else l.Dj end) * abs(l.Sl) / abs(l.Unit_SL), 4) end)) as w
          from Lot_Taken t
          join StockChange l on l.Auto_ID = t.Lot_ID
          left join lateral (select g.Unit_Connec as u from PartBasic g
                              where g.P_ID = l.P_ID and coalesce(g.Unit_Connec, 0) > 0
                                and trim(coalesce(l.T_P_Unit, '')) <> ''
                                and trim(l.T_P_Unit) <> trim(coalesce(g.P_Unit, ''))
                                and trim(l.T_P_Unit) = trim(coalesce(g.P_A_Unit, ''))) f on true
         group by t.Auto_ID) x
 where m.Auto_ID = x.Auto_ID and m.Lot_Worth is distinct from x.w
GO
-- The revaluations after a day are read through their date.
create index if not exists CB_Change_Date_Time on CB_Change (Date_Time)
GO
