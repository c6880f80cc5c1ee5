-- Pick list of the goods that a split or a bundle takes out of warehouse W_Name: goods in use with a stock
-- row there whose code, name, short code or barcode contains the search text a_P_ID (without regard to
-- case, as a plain substring; empty = all).
-- Goods kept by batch or with a shelf life are listed once per open lot in the warehouse (movement kinds
-- 1, 2, 5, 8, 10 and 12 with a remaining quantity T_SL above 0), with the lot's Auto_ID, batch, expiry
-- and production date; other goods, and lot goods without an open lot there, are listed once with
-- Auto_ID 0 and empty lot columns. Part_SL and Part_CB are always those of the warehouse's stock row.
-- The argument a_P_ID carries the prefix a_ because the result has a column of the same name.
DROP FUNCTION IF EXISTS p_SelectCFsp(varchar, varchar)
GO
CREATE OR REPLACE FUNCTION p_SelectCFsp(W_Name varchar, a_P_ID varchar)
RETURNS TABLE (
    P_ID          varchar,
    P_Name        varchar,
    P_NameShort   varchar,
    P_Type        varchar,
    P_Unit        varchar,
    P_Brand       varchar,
    P_Address     varchar,
    P_Tm          varchar,
    Unit_Connec   integer,
    PH_YN         smallint,
    P_Costing     varchar,
    P_RetailPrice numeric,
    Part_SL       numeric,
    Part_CB       numeric,
    Auto_ID       integer,
    ph            varchar,
    Useful_Life   varchar,
    SC_Date       varchar,
    T_SL          numeric
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
DECLARE
    pat varchar;
BEGIN
    IF coalesce(a_P_ID, '') <> '' THEN
        pat := '%' || replace(replace(replace(a_P_ID, '\', '\\'), '%', '\%'), '_', '\_') || '%';
    END IF;

    RETURN QUERY
    WITH g AS (
        SELECT b.*, s.Part_SL AS stock_sl, s.Part_CB AS stock_cb,
               (coalesce(b.PH_YN, 0) <> 0 OR coalesce(b.P_Useful_Life, 0) <> 0) AS by_lot
          FROM PartBasic b
          JOIN Stock s ON s.P_ID = b.P_ID AND s.W_Name = p_SelectCFsp.W_Name
         WHERE coalesce(b.P_ID, '') <> ''
           AND coalesce(b.P_StopUse, 0) = 0
           AND (pat IS NULL
                OR b.P_ID ILIKE pat OR b.P_Name ILIKE pat OR b.P_NameShort ILIKE pat OR b.P_Tm ILIKE pat)
    ),
    lots AS (
        SELECT c.P_ID, c.Auto_ID, c.ph, c.Useful_Life, c.SC_Date, c.T_SL
          FROM StockChange c
          JOIN g ON g.P_ID = c.P_ID AND g.by_lot
         WHERE c.W_Name = p_SelectCFsp.W_Name
           AND c.Zt IN (1, 2, 5, 8, 10, 12)
           AND c.T_SL > 0
    )
    SELECT g.P_ID::varchar, g.P_Name::varchar, g.P_NameShort::varchar, g.P_Type::varchar, g.P_Unit::varchar,
           g.P_Brand::varchar, g.P_Address::varchar, g.P_Tm::varchar, g.Unit_Connec::integer,
           g.PH_YN::smallint, g.P_Costing::varchar, g.P_RetailPrice::numeric, g.stock_sl::numeric,
           g.stock_cb::numeric,
           coalesce(l.Auto_ID, 0)::integer, coalesce(l.ph, '')::varchar, coalesce(l.Useful_Life, '')::varchar,
           coalesce(l.SC_Date, '')::varchar, coalesce(l.T_SL, 0)::numeric
      FROM g
      LEFT JOIN lots l ON l.P_ID = g.P_ID
     ORDER BY g.P_ID, coalesce(l.Auto_ID, 0);
END
$$
GO
