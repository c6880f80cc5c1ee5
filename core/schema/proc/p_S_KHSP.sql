-- Sale and sales-return lines (movement kinds 4 and 5) of the customer named dw_name, newest first.
-- dj is the price after discount, zje the line amount; zt is accepted and not used.
DROP FUNCTION IF EXISTS p_S_KHSP(varchar, integer)
GO
CREATE OR REPLACE FUNCTION p_S_KHSP(dw_name varchar, zt integer)
RETURNS TABLE (
    P_ID      varchar,
    P_Name    varchar,
    Date_Time varchar,
    dj        numeric,
    sl        numeric,
    zje       numeric,
    bz        varchar
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT c.P_ID::varchar, b.P_Name::varchar, c.Date_Time::varchar,
           round(c.Dj * coalesce(c.dzl, 1), 4)::numeric,
           c.Sl::numeric,
           round(c.Dj * c.Sl * coalesce(c.dzl, 1), 4)::numeric,
           c.bz::varchar
      FROM StockChange c
      JOIN PartBasic b ON b.P_ID = c.P_ID
     WHERE c.DW_Name = p_S_KHSP.dw_name
       AND c.Zt IN (4, 5)
     ORDER BY c.Date_Time DESC, c.Auto_ID DESC;
END
$$
GO
