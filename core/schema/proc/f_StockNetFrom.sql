DROP FUNCTION IF EXISTS f_StockNetFrom(varchar, varchar[], varchar)
GO
DROP FUNCTION IF EXISTS f_StockNetFromMonths(varchar, varchar[], varchar)
GO
-- What moved from a_from on (Date_Time >= a_from), per goods: the stock effect of the movements
-- added up (sl, see f_StockEffect) and how many they are (n), of the warehouses a_W_Names (null: all)
-- and the branch a_Chain_ID (empty: all); the service lines of repair orders not counted. Goods that
-- did not move are not listed; nothing for no a_from.
-- Goods with a split-off unit (for all branches): per warehouse, what its stock row holds less the
-- four-decimal value of its count less the split-off units that moved (the kept counts), so that
-- the stock less what moved is what the row held on that day, to the fourth decimal.
-- It reads the kept figures: the months from a_from's month on, less the movements of that month
-- before a_from; or, for a day late in its month (the 16th on), the months after it, plus the
-- movements of that month from a_from on. So at most half a month of movements is read one by one,
-- however long ago a_from is. The months of a year after a_from's are read as that year's one row
-- (StockChange_Year), the months of a_from's own year from StockChange_Month: from July on, those
-- counted; in the first half of the year, its year's row less the months before; so at most six
-- months per goods and warehouse beside one row per year.
-- One plain statement, so that the planner takes it into the statement that reads from it (the
-- movement summary p_S_Stock3), with the arguments as that statement's plan has them: the
-- choices on a_from are worked out while planning, and no second plan, call or result set is made.
CREATE FUNCTION f_StockNetFromMonths(a_from varchar, a_W_Names varchar[], a_Chain_ID varchar)
RETURNS TABLE (P_ID varchar, sl numeric, n bigint)
LANGUAGE sql STABLE AS $$
  WITH x AS (
    -- the years after a_from's year; in the first half of a year, that year too
    SELECT k.P_ID, k.W_Name, k.sl AS d, k.n AS cnt, k.cnt AS units
      FROM StockChange_Year k
     WHERE k.y >= left(a_from, 4)
       AND (k.y > left(a_from, 4) OR a_from ~ '^[0-9]{4}-0[1-6]')
       AND (a_W_Names IS NULL OR k.W_Name = any(a_W_Names))
       AND (coalesce(a_Chain_ID, '') = '' OR k.Chain_ID = a_Chain_ID)
    UNION ALL
    -- the months of a_from's year counted in full (from a_from's month on, or after it for a day
    -- late in it), added; in the first half of the year, those not counted, taken away from the year
    SELECT k.P_ID, k.W_Name, k.sl, k.n, k.cnt
      FROM StockChange_Month k
     WHERE a_from !~ '^[0-9]{4}-0[1-6]'
       AND k.ym >= left(a_from, 7) AND left(k.ym, 4) = left(a_from, 4)
       AND (k.ym > left(a_from, 7) OR a_from !~ '^[0-9]{4}-[0-9]{2}-(1[6-9]|[23][0-9])$')
       AND (a_W_Names IS NULL OR k.W_Name = any(a_W_Names))
       AND (coalesce(a_Chain_ID, '') = '' OR k.Chain_ID = a_Chain_ID)
    UNION ALL
    SELECT k.P_ID, k.W_Name, -k.sl, -k.n, -k.cnt
      FROM StockChange_Month k
     WHERE a_from ~ '^[0-9]{4}-0[1-6]'
       AND k.ym >= left(a_from, 4) AND k.ym <= left(a_from, 7) AND left(k.ym, 4) = left(a_from, 4)
       AND (k.ym < left(a_from, 7) OR a_from ~ '^[0-9]{4}-[0-9]{2}-(1[6-9]|[23][0-9])$')
       AND (a_W_Names IS NULL OR k.W_Name = any(a_W_Names))
       AND (coalesce(a_Chain_ID, '') = '' OR k.Chain_ID = a_Chain_ID)
    UNION ALL
    -- the movements of a_from's month that set it right: before a_from, taken away, or (late in
    -- the month) from a_from on, added
    SELECT c.P_ID, c.W_Name, f_StockEffect(c.Zt, c.Unit_SL, c.Sl) * s.sgn, s.sgn,
           f_StockEffectCount(c.Zt, c.Unit_SL, c.Sl, c.P_ID) * s.sgn
      FROM (SELECT CASE WHEN a_from ~ '^[0-9]{4}-[0-9]{2}-(1[6-9]|[23][0-9])$' THEN 1 ELSE -1 END AS sgn) s,
           StockChange c
     WHERE c.Date_Time >= CASE WHEN a_from ~ '^[0-9]{4}-[0-9]{2}-(1[6-9]|[23][0-9])$'
                               THEN a_from ELSE left(a_from, 7) END
       AND c.Date_Time < CASE WHEN a_from ~ '^[0-9]{4}-[0-9]{2}-(1[6-9]|[23][0-9])$'
                              THEN f_NextDay(left(a_from, 7)) ELSE a_from END
       AND coalesce(c.wx_zt, 0) <> 1
       AND (a_W_Names IS NULL OR c.W_Name = any(a_W_Names))
       AND (coalesce(a_Chain_ID, '') = '' OR c.Chain_ID = a_Chain_ID)
  ),
  -- Goods with a split-off unit: each stock row holds the four-decimal value of its whole count;
  -- what moved is what it holds less the value of its count less the units that moved. They are
  -- few: read once through their index (PartBasic_Split) and joined by hash.
  split AS (
    SELECT b.P_ID, b.Unit_Connec AS u
      FROM PartBasic b
     WHERE coalesce(a_Chain_ID, '') = '' AND coalesce(b.Unit_Connec, 0) > 0
       AND trim(coalesce(b.P_A_Unit, '')) <> '' AND trim(b.P_A_Unit) <> trim(coalesce(b.P_Unit, ''))
  ),
  -- One sum per goods, per warehouse only for the goods with a split-off unit (whose figure is
  -- worked out warehouse by warehouse); the units only where there are any. Goods whose movements
  -- of a year were all before a_from did not move.
  g AS MATERIALIZED (
    SELECT x.P_ID, CASE WHEN sp.u IS NOT NULL THEN x.W_Name END AS W_Name, sp.u,
           sum(x.d) AS d, sum(x.cnt) AS cnt, sum(x.units) FILTER (WHERE x.units <> 0) AS units
      FROM x
      LEFT JOIN split sp ON sp.P_ID = x.P_ID
     GROUP BY x.P_ID, 2, sp.u
    HAVING sum(x.cnt) <> 0
  )
  SELECT g.P_ID::varchar, g.d::numeric, g.cnt::bigint
    FROM g
   WHERE g.u IS NULL
  UNION ALL
  SELECT g.P_ID::varchar,
         sum(coalesce(s.Part_SL, 0) - round((round(coalesce(s.Part_SL, 0) * g.u) - coalesce(g.units, 0)) / g.u, 4))::numeric,
         sum(g.cnt)::bigint
    FROM g
    LEFT JOIN LATERAL (SELECT sum(t.Part_SL) AS Part_SL FROM Stock t
                        WHERE t.P_ID = g.P_ID AND t.W_Name = g.W_Name) s ON true
   WHERE g.u IS NOT NULL
   GROUP BY g.P_ID
$$
GO
-- The same as a call of its own (for a statement of the program's that reads it beside others): a
-- plan for the arguments of each call, no JIT compiling, and no parallel workers: every goods moves
-- in every part of the months read, so each worker's partial sums would be as many as the rows it
-- read, and gathering and sorting them again costs more than summing in one pass.
CREATE FUNCTION f_StockNetFrom(a_from varchar, a_W_Names varchar[], a_Chain_ID varchar)
RETURNS TABLE (P_ID varchar, sl numeric, n bigint)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_custom_plan
SET jit = off
SET max_parallel_workers_per_gather = 0
AS $$
BEGIN
    IF a_from IS NULL THEN
        RETURN;
    END IF;
    RETURN QUERY SELECT f.P_ID, f.sl, f.n FROM f_StockNetFromMonths(a_from, a_W_Names, a_Chain_ID) f;
END
$$
GO
