-- Goods of the counter in warehouse W_Name that match a_P_ID:
--   goods without batches and without shelf life: their stock row, with Auto_ID 0 and empty lot columns;
--   goods with batches or a shelf life: each open lot (movement kinds 1, 2, 5, 8, 10 and 12 with a remaining
--   quantity T_SL above 0), with its Auto_ID, batch ph, expiry Useful_Life and production date SC_Date.
-- Part_SL is the quantity available on the row (the stock row's quantity, or the lot's remaining quantity);
-- Part_CB is the goods' cost in the warehouse.
-- SelectMH 0: a_P_ID is contained in the code, name, short code or either barcode (without regard to case,
-- as a plain substring); otherwise it equals the code or either barcode.
-- Rows are ordered by Auto_ID, so that the oldest lot of a goods comes first.
-- The argument a_P_ID carries the prefix a_ because the result has a column of the same name.
DROP FUNCTION IF EXISTS p_POSOpenSp(varchar, integer, varchar)
GO
CREATE OR REPLACE FUNCTION p_POSOpenSp(a_P_ID varchar, SelectMH integer, W_Name varchar)
RETURNS TABLE (
    P_ID             varchar,
    P_Name           varchar,
    P_NameShort      varchar,
    P_Unit           varchar,
    P_Type           varchar,
    P_Brand          varchar,
    P_Address        varchar,
    P_Specifications varchar,
    P_Tm             varchar,
    P_Tm1            varchar,
    P_A_Unit         varchar,
    Unit_Connec      integer,
    P_RetailPrice    numeric,
    P_Member_Price   numeric,
    P_MinimumPrice   numeric,
    P_A_RetailPrice  numeric,
    P_A_Member_Price numeric,
    P_Costing        varchar,
    PH_YN            smallint,
    Kc_SP            integer,
    p_jf             integer,
    p_jf_zt          smallint,
    Part_SL          numeric,
    Part_CB          numeric,
    Auto_ID          integer,
    ph               varchar,
    Useful_Life      varchar,
    SC_Date          varchar
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
DECLARE
    pat varchar;
BEGIN
    IF coalesce(SelectMH, 0) = 0 THEN
        pat := '%' || replace(replace(replace(coalesce(a_P_ID, ''), '\', '\\'), '%', '\%'), '_', '\_') || '%';
    END IF;

    RETURN QUERY
    WITH g AS (
        SELECT b.*, (coalesce(b.PH_YN, 0) <> 0 OR coalesce(b.P_Useful_Life, 0) <> 0) AS by_lot
          FROM PartBasic b
         WHERE coalesce(b.P_ID, '') <> ''
           AND CASE WHEN pat IS NOT NULL
                    THEN b.P_ID ILIKE pat OR b.P_Name ILIKE pat OR b.P_NameShort ILIKE pat
                         OR b.P_Tm ILIKE pat OR b.P_Tm1 ILIKE pat
                    ELSE b.P_ID = a_P_ID OR b.P_Tm = a_P_ID OR b.P_Tm1 = a_P_ID END
    ),
    r AS (
        SELECT g.P_ID, s.Part_SL AS qty, s.Part_CB AS cost, 0 AS lot, ''::varchar AS lot_ph,
               ''::varchar AS lot_life, ''::varchar AS lot_sc
          FROM g
          JOIN Stock s ON s.P_ID = g.P_ID AND s.W_Name = p_POSOpenSp.W_Name
         WHERE NOT g.by_lot
        UNION ALL
        SELECT g.P_ID, c.T_SL, s.Part_CB, c.Auto_ID, coalesce(c.ph, ''), coalesce(c.Useful_Life, ''),
               coalesce(c.SC_Date, '')
          FROM g
          JOIN StockChange c ON c.P_ID = g.P_ID AND c.W_Name = p_POSOpenSp.W_Name
          LEFT JOIN Stock s ON s.P_ID = g.P_ID AND s.W_Name = p_POSOpenSp.W_Name
         WHERE g.by_lot
           AND c.Zt IN (1, 2, 5, 8, 10, 12)
           AND c.T_SL > 0
    )
    SELECT g.P_ID::varchar, g.P_Name::varchar, g.P_NameShort::varchar, g.P_Unit::varchar, g.P_Type::varchar,
           g.P_Brand::varchar, g.P_Address::varchar, g.P_Specifications::varchar, g.P_Tm::varchar,
           g.P_Tm1::varchar, g.P_A_Unit::varchar, g.Unit_Connec::integer, g.P_RetailPrice::numeric,
           g.P_Member_Price::numeric, g.P_MinimumPrice::numeric, g.P_A_RetailPrice::numeric,
           g.P_A_Member_Price::numeric, g.P_Costing::varchar, g.PH_YN::smallint, g.Kc_SP::integer,
           g.P_jf::integer, g.P_jf_zt::smallint,
           r.qty::numeric, r.cost::numeric, r.lot::integer, r.lot_ph::varchar, r.lot_life::varchar,
           r.lot_sc::varchar
      FROM r
      JOIN g ON g.P_ID = r.P_ID
     ORDER BY r.lot, g.P_ID;
END
$$
GO
