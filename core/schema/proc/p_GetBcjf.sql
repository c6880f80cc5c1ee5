-- Points that a counter sale earns, under the one points scheme of Member_JF.
--   id       the sale whose lines the counter staged (rule 2 reads them)
--   tssp_je  amount of the special goods (goods that earn their own points)
--   tssp_jf  points of the special goods, worked out by the counter
--   ysje     amount of the sale
--   tjje     amount of the special-price lines
--   tj_ts_je amount of the lines that are both special goods and special-price
--   jfje     amount per point of the member's grade (rule 1)
-- Amount that earns points: ysje - tssp_je - tjje + tj_ts_je. The special-price amounts tjje and
-- tj_ts_je take part only when special-price lines earn no points (jf_tjsp); otherwise both are 0, so a
-- line that is special goods and special-price at once is taken out once, with the special goods.
-- Rule jf_zt 0: floor(floor(amount / jf_je) * jf_jf); rule 1: floor(amount / jfje); rule 2: the sum over
-- the staged lines of goods without points of their own (and, with jf_tjsp, not special-price) of
-- floor(line amount / jf of the goods' category). A scheme figure the routine cannot use gives no
-- points, never points taken away: a divisor (jf_je, jfje, a category's jf) of 0 or below, points per
-- step (jf_jf) below 0; a multiple (jf_Double_sl) below 0 multiplies nothing.
-- The counter marks a special-price line in the column sptj of its staged line; where its staging table
-- has no such column, no line is marked.
-- The special goods' points floor(tssp_jf) are added (a figure below 0 adds none: a sale never takes
-- points away), and the total is multiplied by jf_Double_sl on a
-- multiple-points day: jf_Double_zt 1 when today lies between rq1 and rq2, jf_Double_zt 2 when today's
-- character of rq3 is "1" (rq3 holds one character per weekday, Sunday first).
DROP FUNCTION IF EXISTS p_GetBcjf(varchar, numeric, numeric, numeric, numeric, numeric, numeric)
GO
CREATE OR REPLACE FUNCTION p_GetBcjf(id varchar, tssp_je numeric, tssp_jf numeric, ysje numeric,
                                     tjje numeric, tj_ts_je numeric, jfje numeric, OUT jf_out numeric)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    r        record;
    v_tjje   numeric := coalesce(p_GetBcjf.tjje, 0);
    v_tjts   numeric := coalesce(p_GetBcjf.tj_ts_je, 0);
    amount   numeric;
    points   numeric := 0;
    today    varchar := to_char(current_date, 'YYYY-MM-DD');
    -- position of today in rq3, Sunday 1 ... Saturday 7, whatever the server's week settings
    dayno    integer := extract(isodow FROM current_date)::integer % 7 + 1;
    doubled  boolean := false;
    multiple integer := 0;
BEGIN
    SELECT * INTO r FROM Member_JF LIMIT 1;

    IF FOUND THEN
        IF coalesce(r.jf_tjsp, 0) = 0 THEN
            v_tjje := 0;
            v_tjts := 0;
        END IF;
        amount := coalesce(p_GetBcjf.ysje, 0) - coalesce(p_GetBcjf.tssp_je, 0) - v_tjje + v_tjts;

        IF r.jf_zt = 0 THEN
            IF coalesce(r.jf_je, 0) > 0 AND coalesce(r.jf_jf, 0) >= 0 THEN
                points := floor(floor(amount / r.jf_je) * coalesce(r.jf_jf, 0));
            END IF;
        ELSIF r.jf_zt = 1 THEN
            IF coalesce(p_GetBcjf.jfje, 0) > 0 THEN
                points := floor(amount / p_GetBcjf.jfje);
            END IF;
        ELSIF r.jf_zt = 2 THEN
            SELECT coalesce(sum(floor(coalesce(t.sl, 0) * coalesce(t.dj, 0) * coalesce(t.dzl, 1) / c.jf)), 0)
              INTO points
              FROM T_Table_POS t
              JOIN PartBasic b ON b.P_ID = t.P_ID
              JOIN Part_Class c ON c.Child_Num = b.P_Specifications
             WHERE t.id = p_GetBcjf.id
               AND coalesce(b.P_jf_zt, 0) = 0
               AND (coalesce(r.jf_tjsp, 0) = 0 OR coalesce((to_jsonb(t) ->> 'sptj')::integer, 0) = 0)
               AND coalesce(c.jf, 0) > 0;
        END IF;

        IF r.jf_Double_zt = 1 THEN
            doubled := today >= coalesce(r.rq1, '') AND today <= coalesce(r.rq2, '');
        ELSIF r.jf_Double_zt = 2 THEN
            doubled := substr(coalesce(r.rq3, ''), dayno, 1) = '1';
        END IF;
        IF doubled THEN
            multiple := coalesce(r.jf_Double_sl, 0);
        END IF;
    END IF;

    points := points + greatest(floor(coalesce(p_GetBcjf.tssp_jf, 0)), 0);

    IF multiple > 0 THEN
        points := points * multiple;
    END IF;

    jf_out := points;
END
$$
GO
