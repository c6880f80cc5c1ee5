-- Movement summary per goods for the days rq1 to rq2 ("yyyy-mm-dd", inclusive).
-- Quantities are in stock units; amounts are the movement prices times the document quantities (sales and
-- sales returns after discount). Per kind: opening-stock entries (qcjz, kind 1), purchases (cg, 2),
-- purchase returns (ct, 3), sales (xs, 4, with their cost xscb), sales returns (xt, 5), goods lines of
-- repair orders (wx, 6), transfers out (dc, 7) and in (dr, 8), losses (bs, 9), overflows (by, 10),
-- split sources (cfck, 11) and results (cfrk, 12), bundle products (kbrk, 13) and components (kbck, 14);
-- the totals in (rkz) and out (ckz); the closing stock at rq2 (qm), worked back from the present stock and
-- the movements after rq2 up to rq3 (empty rq3: up to the last movement), and the opening stock at rq1
-- (qc), worked back from the closing stock and the movements of the period; both valued at the present
-- average cost. What moved after rq2 comes from f_StockNetFromMonths (the kept monthly figures), so
-- that an old period costs the months after it, not every movement since; its statement is planned
-- as part of this one; without rq3 its rows (one per goods) are taken as they come, not added up
-- again. Service lines of repair orders (wx_zt 1) move no stock and are not counted.
-- W_Name: the warehouse, empty = all; a_P_ID: search text (code, name, short code, 规格 (P_Type), dosage
-- form or barcode contains it, without regard to case); Chain_ID: the branch of the movements, empty = all.
-- The argument a_P_ID carries the prefix a_ because the result has a column of the same name.
DROP FUNCTION IF EXISTS p_S_Stock3(varchar, varchar, varchar, varchar, varchar, varchar)
GO
CREATE OR REPLACE FUNCTION p_S_Stock3(W_Name varchar, a_P_ID varchar, rq1 varchar, rq2 varchar, rq3 varchar,
                                      Chain_ID varchar)
RETURNS TABLE (
    P_ID    varchar,
    P_Name  varchar,
    P_Unit  varchar,
    P_Type  varchar,
    P_Brand varchar,
    qcsl    numeric, qcje   numeric,
    qcjzsl  numeric, qcjzje numeric,
    cgsl    numeric, cgje   numeric,
    ctsl    numeric, ctje   numeric,
    xssl    numeric, xsje   numeric, xscb numeric,
    xtsl    numeric, xtje   numeric,
    wxsl    numeric, wxje   numeric,
    dcsl    numeric, dcje   numeric,
    drsl    numeric, drje   numeric,
    bssl    numeric, bsje   numeric,
    bysl    numeric, byje   numeric,
    cfcksl  numeric, cfckje numeric,
    cfrksl  numeric, cfrkje numeric,
    kbrksl  numeric, kbrkje numeric,
    kbcksl  numeric, kbckje numeric,
    rkzsl   numeric, rkzje  numeric,
    ckzsl   numeric, ckzje  numeric,
    qmsl    numeric, qmje   numeric
)
LANGUAGE plpgsql STABLE
-- A plan for the arguments of each call (a search, a warehouse or none change it), and no compiling
-- of the statement to machine code, which costs seconds against a statement of one.
SET plan_cache_mode = force_custom_plan
SET jit = off
AS $$
#variable_conflict use_column
DECLARE
    pat    varchar;
    v_from varchar;  -- the first movement that counts: the period's first day, or the day after it when earlier
    v_end  varchar;  -- the day after the period
    v_last varchar;  -- the day after rq3; null: no end
    wares  varchar[]; -- the warehouse as f_StockNetFrom takes it; null: all
    any_after boolean;
BEGIN
    IF coalesce(a_P_ID, '') <> '' THEN
        pat := '%' || replace(replace(replace(a_P_ID, '\', '\\'), '%', '\%'), '_', '\_') || '%';
    END IF;
    -- The period and the stretch after it are ranges on Date_Time, so that the Date_Time index serves
    -- them and no movement before the period is read.
    v_end := f_NextDay(coalesce(rq2, ''));
    v_from := least(coalesce(rq1, ''), v_end);
    IF coalesce(rq3, '') <> '' THEN
        v_last := f_NextDay(rq3);
    END IF;
    any_after := v_last IS NULL OR v_last > v_end;
    IF coalesce(W_Name, '') <> '' THEN
        wares := ARRAY[W_Name];
    END IF;

    RETURN QUERY
    WITH goods AS (
        -- the goods the search finds (read only when there is a search)
        SELECT b.P_ID
          FROM PartBasic b
         WHERE b.P_ID ILIKE pat OR b.P_Name ILIKE pat OR b.P_NameShort ILIKE pat
            OR b.P_Type ILIKE pat OR b.P_Brand ILIKE pat OR b.P_Tm ILIKE pat
    ),
    mv AS (
        -- each movement of the period (from its first day, or the day after it when that is earlier),
        -- with its stock effect (d, signed) and its quantity and amount
        SELECT c.P_ID, c.Zt,
               c.Date_Time >= coalesce(rq1, '') AS inp,
               f_StockEffect(c.Zt, c.Unit_SL, c.Sl) AS d,
               CASE WHEN c.Zt IN (4, 6) THEN coalesce(c.Unit_SL, c.Sl, 0)
                    ELSE abs(coalesce(c.Unit_SL, c.Sl, 0)) END AS q,
               CASE WHEN c.Zt IN (4, 6) THEN coalesce(c.Dj, 0) * coalesce(c.Sl, 0) * coalesce(c.dzl, 1)
                    WHEN c.Zt = 5 THEN coalesce(c.Dj, 0) * abs(coalesce(c.Sl, 0)) * coalesce(c.dzl, 1)
                    ELSE coalesce(c.Dj, 0) * abs(coalesce(c.Sl, 0)) END AS a,
               coalesce(c.Cb, 0) * coalesce(c.Sl, 0) AS cost
          FROM StockChange c
         WHERE c.Date_Time >= v_from AND c.Date_Time < v_end
           AND coalesce(c.wx_zt, 0) <> 1
           AND (coalesce(p_S_Stock3.W_Name, '') = '' OR c.W_Name = p_S_Stock3.W_Name)
           AND (coalesce(p_S_Stock3.Chain_ID, '') = '' OR c.Chain_ID = p_S_Stock3.Chain_ID)
    ),
    sums AS (
        -- one pass over the period's movements per kind
        SELECT mv.P_ID AS pid,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 1)  AS qcjzsl, sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 1)  AS qcjzje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 2)  AS cgsl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 2)  AS cgje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 3)  AS ctsl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 3)  AS ctje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 4)  AS xssl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 4)  AS xsje,
               sum(mv.cost) FILTER (WHERE mv.inp AND mv.Zt = 4) AS xscb,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 5)  AS xtsl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 5)  AS xtje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 6)  AS wxsl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 6)  AS wxje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 7)  AS dcsl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 7)  AS dcje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 8)  AS drsl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 8)  AS drje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 9)  AS bssl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 9)  AS bsje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 10) AS bysl,   sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 10) AS byje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 11) AS cfcksl, sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 11) AS cfckje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 12) AS cfrksl, sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 12) AS cfrkje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 13) AS kbrksl, sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 13) AS kbrkje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt = 14) AS kbcksl, sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt = 14) AS kbckje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt IN (1, 2, 5, 8, 10, 12, 13)) AS rkzsl,
               sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt IN (1, 2, 5, 8, 10, 12, 13)) AS rkzje,
               sum(mv.q) FILTER (WHERE mv.inp AND mv.Zt IN (3, 4, 6, 7, 9, 11, 14)) AS ckzsl,
               sum(mv.a) FILTER (WHERE mv.inp AND mv.Zt IN (3, 4, 6, 7, 9, 11, 14)) AS ckzje,
               sum(mv.d) FILTER (WHERE mv.inp) AS net,
               bool_or(mv.inp) AS in_period
          FROM mv
         WHERE mv.inp AND (pat IS NULL OR mv.P_ID IN (SELECT goods.P_ID FROM goods))
         GROUP BY mv.P_ID
    ),
    aft AS (
        -- what moved after the period: up to the last movement as f_StockNetFromMonths gives it, one row
        -- per goods already; up to rq3 when given, what moved from the period's end less what moved
        -- after rq3
        SELECT a.P_ID AS pid, a.sl AS net_after, a.n AS moved_after
          FROM f_StockNetFromMonths(v_end, wares, p_S_Stock3.Chain_ID) a
         WHERE any_after AND v_last IS NULL
           AND (pat IS NULL OR a.P_ID IN (SELECT goods.P_ID FROM goods))
        UNION ALL
        SELECT f.P_ID, sum(f.sl), sum(f.n)
          FROM (SELECT a.P_ID, a.sl, a.n FROM f_StockNetFromMonths(v_end, wares, p_S_Stock3.Chain_ID) a
                UNION ALL
                SELECT a.P_ID, -a.sl, -a.n FROM f_StockNetFromMonths(v_last, wares, p_S_Stock3.Chain_ID) a) f
         WHERE any_after AND v_last IS NOT NULL
           AND (pat IS NULL OR f.P_ID IN (SELECT goods.P_ID FROM goods))
         GROUP BY f.P_ID
    ),
    cur AS (
        SELECT s.P_ID, sum(coalesce(s.Part_SL, 0)) AS qty,
               sum(coalesce(s.Part_SL, 0) * coalesce(s.Part_CB, 0)) AS val
          FROM Stock s
         WHERE (coalesce(p_S_Stock3.W_Name, '') = '' OR s.W_Name = p_S_Stock3.W_Name)
           AND (pat IS NULL OR s.P_ID IN (SELECT goods.P_ID FROM goods))
         GROUP BY s.P_ID
    ),
    r AS (
        SELECT b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, sums.*,
               coalesce(cur.qty, 0) - coalesce(aft.net_after, 0) AS qm,
               CASE WHEN coalesce(cur.qty, 0) = 0 THEN 0 ELSE cur.val / cur.qty END AS avgcb
          FROM PartBasic b
          LEFT JOIN sums ON sums.pid = b.P_ID
          LEFT JOIN aft ON aft.pid = b.P_ID
          LEFT JOIN cur ON cur.P_ID = b.P_ID
         WHERE coalesce(b.P_ID, '') <> ''
           AND (pat IS NULL
                OR b.P_ID ILIKE pat OR b.P_Name ILIKE pat OR b.P_NameShort ILIKE pat
                OR b.P_Type ILIKE pat OR b.P_Brand ILIKE pat OR b.P_Tm ILIKE pat)
           AND (cur.P_ID IS NOT NULL OR sums.in_period OR aft.moved_after > 0)
    )
    SELECT r.P_ID::varchar, r.P_Name::varchar, r.P_Unit::varchar, r.P_Type::varchar, r.P_Brand::varchar,
           (r.qm - coalesce(r.net, 0))::numeric, round((r.qm - coalesce(r.net, 0)) * r.avgcb, 4)::numeric,
           coalesce(r.qcjzsl, 0)::numeric, round(coalesce(r.qcjzje, 0), 4)::numeric,
           coalesce(r.cgsl, 0)::numeric, round(coalesce(r.cgje, 0), 4)::numeric,
           coalesce(r.ctsl, 0)::numeric, round(coalesce(r.ctje, 0), 4)::numeric,
           coalesce(r.xssl, 0)::numeric, round(coalesce(r.xsje, 0), 4)::numeric,
           round(coalesce(r.xscb, 0), 4)::numeric,
           coalesce(r.xtsl, 0)::numeric, round(coalesce(r.xtje, 0), 4)::numeric,
           coalesce(r.wxsl, 0)::numeric, round(coalesce(r.wxje, 0), 4)::numeric,
           coalesce(r.dcsl, 0)::numeric, round(coalesce(r.dcje, 0), 4)::numeric,
           coalesce(r.drsl, 0)::numeric, round(coalesce(r.drje, 0), 4)::numeric,
           coalesce(r.bssl, 0)::numeric, round(coalesce(r.bsje, 0), 4)::numeric,
           coalesce(r.bysl, 0)::numeric, round(coalesce(r.byje, 0), 4)::numeric,
           coalesce(r.cfcksl, 0)::numeric, round(coalesce(r.cfckje, 0), 4)::numeric,
           coalesce(r.cfrksl, 0)::numeric, round(coalesce(r.cfrkje, 0), 4)::numeric,
           coalesce(r.kbrksl, 0)::numeric, round(coalesce(r.kbrkje, 0), 4)::numeric,
           coalesce(r.kbcksl, 0)::numeric, round(coalesce(r.kbckje, 0), 4)::numeric,
           coalesce(r.rkzsl, 0)::numeric, round(coalesce(r.rkzje, 0), 4)::numeric,
           coalesce(r.ckzsl, 0)::numeric, round(coalesce(r.ckzje, 0), 4)::numeric,
           r.qm::numeric, round(r.qm * r.avgcb, 4)::numeric
      FROM r
     ORDER BY r.P_ID;
END
$$
GO
