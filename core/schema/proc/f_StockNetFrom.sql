DROP FUNCTION IF EXISTS f_StockNetFrom(varchar, varchar[], varchar)
GO
-- What moved from a_from on (Date_Time >= a_from), per goods: the stock effect of the movements
-- added up (sl, see f_StockEffect) and how many they are (n), of the warehouses a_W_Names (null: all)
-- and the branch a_Chain_ID (empty: all); the service lines of repair orders not counted. Goods that
-- did not move are not listed.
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
    SELECT x.P_ID::varchar, sum(x.d)::numeric, sum(x.cnt)::bigint
      FROM (SELECT k.P_ID, k.sl AS d, k.n AS cnt
              FROM StockChange_Month k
             WHERE k.ym >= m AND (k.ym > m OR NOT late)
               AND (a_W_Names IS NULL OR k.W_Name = any(a_W_Names))
               AND (chain = '' OR k.Chain_ID = chain)
            UNION ALL
            SELECT c.P_ID, f_StockEffect(c.Zt, c.Unit_SL, c.Sl) * c_sign, c_sign
              FROM StockChange c
             WHERE c.Date_Time >= c_from AND c.Date_Time < c_to
               AND coalesce(c.wx_zt, 0) <> 1
               AND (a_W_Names IS NULL OR c.W_Name = any(a_W_Names))
               AND (chain = '' OR c.Chain_ID = chain)) x
     GROUP BY x.P_ID;
END
$$
GO
