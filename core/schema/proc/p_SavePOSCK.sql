-- Saves a counter sale (document kind 1, number "LS..."), written by the counter program.
-- 1. Inserts the PJ_CK row, with the points earned (jf = bcjf), the medical-insurance card payment
--    (FK_Ybk = ybk), the points paid with (FK_JF) and the points spent (XF_JF).
-- 2. For a member sale (C_id not empty): adds bcjf - XF_JF to the member's points, takes FK_czk off the
--    stored value, adds SS_je to the total spent and records Date_Time as the last purchase; when the
--    member's automatic grade change (zdsj) is on, moves the member to the grade whose spending range
--    (lower bound xx to upper bound sx, both inclusive) holds the new total, the highest such grade when
--    ranges touch; a grade without a range (upper bound not above the lower) never matches.
-- 3. Sets the cost of sales XS_CB from the document's movement rows.
-- 4. Deletes the pending sheet Temp_id, marks the sale th_id as returned, and deletes the document's
--    lines staged by the counter.
-- No customer balance moves and no allocation row is written.
DROP FUNCTION IF EXISTS p_SavePOSCK(varchar, varchar, varchar, varchar, varchar, varchar, numeric, numeric,
                                    numeric, varchar, varchar, integer, varchar, numeric, varchar, varchar,
                                    numeric, numeric, numeric, numeric, numeric, varchar, numeric, varchar,
                                    varchar, integer, numeric, numeric, integer, varchar)
GO
CREATE OR REPLACE FUNCTION p_SavePOSCK(id varchar, Date_Time varchar, C_id varchar, C_Name varchar,
                                       W_Name varchar, InvoiceNO varchar, YS_je numeric, SS_je numeric,
                                       YH_je numeric, Personnel_Name varchar, bz varchar, dj_zt integer,
                                       Settlement varchar, SS numeric, sm varchar, HK_Date_Time varchar,
                                       YH numeric, FK_xj numeric, FK_czk numeric, FK_xyk numeric,
                                       FK_djq numeric, U_Name varchar, XS_CB numeric, Chain_ID varchar,
                                       th_id varchar, bcjf integer, ybk numeric, FK_JF numeric, XF_JF integer,
                                       Temp_id varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_zdsj    integer;
    v_consume numeric;
    v_type    varchar;
BEGIN
    INSERT INTO PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, Personnel_Name,
                       bz, dj_zt, Settlement, SS, sm, HK_Date_Time, YH, FK_xj, U_Name, XS_CB, Chain_ID,
                       FK_czk, FK_xyk, FK_djq, yfk_je, jf, FK_Ybk, FK_JF, XF_JF)
    VALUES (p_SavePOSCK.id, p_SavePOSCK.Date_Time, p_SavePOSCK.C_id, p_SavePOSCK.C_Name,
            p_SavePOSCK.W_Name, p_SavePOSCK.InvoiceNO, p_SavePOSCK.YS_je, p_SavePOSCK.SS_je,
            p_SavePOSCK.YH_je, p_SavePOSCK.Personnel_Name, p_SavePOSCK.bz, p_SavePOSCK.dj_zt,
            p_SavePOSCK.Settlement, p_SavePOSCK.SS, p_SavePOSCK.sm, p_SavePOSCK.HK_Date_Time,
            p_SavePOSCK.YH, p_SavePOSCK.FK_xj, p_SavePOSCK.U_Name, p_SavePOSCK.XS_CB,
            p_SavePOSCK.Chain_ID, p_SavePOSCK.FK_czk, p_SavePOSCK.FK_xyk, p_SavePOSCK.FK_djq, 0,
            p_SavePOSCK.bcjf, coalesce(p_SavePOSCK.ybk, 0), coalesce(p_SavePOSCK.FK_JF, 0),
            coalesce(p_SavePOSCK.XF_JF, 0));

    IF coalesce(p_SavePOSCK.C_id, '') <> '' THEN
        UPDATE Member m
           SET M_Integral = coalesce(m.M_Integral, 0) + coalesce(p_SavePOSCK.bcjf, 0)
                            - coalesce(p_SavePOSCK.XF_JF, 0),
               M_Money    = coalesce(m.M_Money, 0) - coalesce(p_SavePOSCK.FK_czk, 0),
               M_Consume  = coalesce(m.M_Consume, 0) + coalesce(p_SavePOSCK.SS_je, 0),
               End_Rq     = p_SavePOSCK.Date_Time
         WHERE m.M_ID = p_SavePOSCK.C_id
        RETURNING m.zdsj, m.M_Consume INTO v_zdsj, v_consume;

        IF FOUND AND coalesce(v_zdsj, 0) <> 0 THEN
            SELECT t.M_T_Name INTO v_type
              FROM Member_Type t
             WHERE coalesce(t.sx, 0) > coalesce(t.xx, 0)
               AND coalesce(t.xx, 0) <= v_consume
               AND v_consume <= coalesce(t.sx, 0)
             ORDER BY t.xx DESC, t.id
             LIMIT 1;
            IF FOUND THEN
                UPDATE Member m SET M_Type = v_type WHERE m.M_ID = p_SavePOSCK.C_id;
            END IF;
        END IF;
    END IF;

    -- The statements on one sale of PJ_CK (by its number) are planned for the number on every call
    -- (not kept): a plan kept from when the table was a page would read the whole table each time.
    EXECUTE 'UPDATE PJ_CK k
                SET XS_CB = (SELECT coalesce(sum(c.Cb * c.Sl), 0) FROM StockChange c WHERE c.id = $1)
              WHERE k.id = $1' USING p_SavePOSCK.id;

    IF coalesce(p_SavePOSCK.Temp_id, '') <> '' THEN
        DELETE FROM TempSheet s WHERE s.id = p_SavePOSCK.Temp_id;
    END IF;

    IF coalesce(p_SavePOSCK.th_id, '') <> '' THEN
        EXECUTE 'UPDATE PJ_CK SET th_zt = 1 WHERE id = $1' USING p_SavePOSCK.th_id;
    END IF;

    -- Planned for the number on every call (not kept): the lines of the sales posted since the
    -- table's last vacuum are still in it, and a plan kept from when it was small reads them all.
    EXECUTE 'DELETE FROM T_Table_POS WHERE id = $1' USING p_SavePOSCK.id;
END
$$
GO
