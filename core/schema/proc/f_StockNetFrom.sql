DROP FUNCTION IF EXISTS f_StockNetFrom(varchar, varchar[], varchar)
GO
-- What moved from a_from on (Date_Time >= a_from), per goods: the stock effect of the movements
-- added up (sl, see f_StockEffect) and how many they are (n), of the warehouses a_W_Names (null: all)
-- and the branch a_Chain_ID (empty: all); the service lines of repair orders not counted. Goods that
-- did not move are not listed.
-- Goods with a split-off unit (for all branches): per warehouse, what its stock row holds less the
-- four-decimal value of its count less the split-off units that moved (the kept counts), so that
-- the stock less what moved is what the row held on that day, to the fourth decimal.
-- It reads the monthly figures of StockChange_Month: the months from a_from's month on, less the
-- movements of that month before a_from; or, for a day late in its month, the months after it, plus
-- the movements of that month from a_from on. So at most half a month of movements is read one by
-- one, however long ago a_from is.
CREATE FUNCTION f_StockNetFrom(a_from varchar, a_W_Names varchar[], a_Chain_ID varchar)
RETURNS TABLE (P_ID varchar, sl numeric, n bigint)
LANGUAGE plpgsql STABLE
-- A plan for the arguments of each call; no JIT compiling; and no parallel workers: every goods
-- moves in every part of the months read, so each worker's partial sums would be as many as the
-- rows it read, and gathering and sorting them again costs more than summing in one pass.
SET plan_cache_mode = force_custom_plan
SET jit = off
SET max_parallel_workers_per_gather = 0
AS $$
#variable_conflict use_column
DECLARE
    m      varchar := left(coalesce(a_from, ''), 7);  -- the month of a_from ("yyyy-mm")
    late   boolean := coalesce(a_from, '') ~ '^[0-9]{4}-[0-9]{2}-(1[6-9]|[23][0-9])$';
    c_from varchar;  -- the movements of the month that set it right: Date_Time from c_from to c_to,
    c_to   varchar;  -- counted with the sign c_sign
    c_sign integer;
    chain  varchar := coalesce(a_Chain_ID, '');
BEGIN
    IF a_from IS NULL THEN
        RETURN;
    END IF;
    IF late THEN
        c_from := a_from; c_to := f_NextDay(m); c_sign := 1;
    ELSE
        c_from := m; c_to := a_from; c_sign := -1;
    END IF;
    RETURN QUERY
    WITH x AS (
        SELECT k.P_ID, k.W_Name, k.sl AS d, k.n AS cnt, k.cnt AS units
          FROM StockChange_Month k
         WHERE k.ym >= m AND (k.ym > m OR NOT late)
           AND (a_W_Names IS NULL OR k.W_Name = any(a_W_Names))
           AND (chain = '' OR k.Chain_ID = chain)
        UNION ALL
        SELECT c.P_ID, c.W_Name, f_StockEffect(c.Zt, c.Unit_SL, c.Sl) * c_sign, c_sign,
               f_StockEffectCount(c.Zt, c.Unit_SL, c.Sl, c.P_ID) * c_sign
          FROM StockChange c
         WHERE c.Date_Time >= c_from AND c.Date_Time < c_to
           AND coalesce(c.wx_zt, 0) <> 1
           AND (a_W_Names IS NULL OR c.W_Name = any(a_W_Names))
           AND (chain = '' OR c.Chain_ID = chain)
    ),
    w AS (
        SELECT x.P_ID, x.W_Name, sum(x.d) AS d, sum(x.cnt) AS cnt, sum(x.units) AS units
          FROM x
         GROUP BY x.P_ID, x.W_Name
    ),
    -- Goods with a split-off unit: each stock row holds the four-decimal value of its whole count;
    -- what moved is what it holds less the value of its count less the units that moved.
    split AS (
        SELECT b.P_ID, b.Unit_Connec AS u
          FROM PartBasic b
         WHERE b.P_ID IN (SELECT w.P_ID FROM w) AND coalesce(b.Unit_Connec, 0) > 0
           AND trim(coalesce(b.P_A_Unit, '')) <> '' AND trim(b.P_A_Unit) <> trim(coalesce(b.P_Unit, ''))
    )
    SELECT w.P_ID::varchar,
           sum(CASE WHEN sp.u IS NULL OR chain <> '' THEN w.d
                    ELSE coalesce(s.Part_SL, 0) - round((round(coalesce(s.Part_SL, 0) * sp.u) - w.units) / sp.u, 4)
               END)::numeric,
           sum(w.cnt)::bigint
      FROM w
      LEFT JOIN split sp ON sp.P_ID = w.P_ID
      LEFT JOIN LATERAL (SELECT sum(t.Part_SL) AS Part_SL FROM Stock t
                          WHERE sp.u IS NOT NULL AND t.P_ID = w.P_ID AND t.W_Name = w.W_Name) s ON true
     GROUP BY w.P_ID;
END
$$
GO
