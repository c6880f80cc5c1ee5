-- Stock list: one row per goods with its quantity (zsl), value at cost (zje), average cost (cb), value at
-- retail price (xsze) and the quantity as text (Unit_SL: whole main units with P_Unit, then, when a main
-- unit holds more than one auxiliary unit, the rest in auxiliary units with P_A_Unit).
-- Part_SL: not 0 = leave out the stock rows whose quantity is 0.
-- W_Name: the warehouse; empty = summed over every warehouse.
-- a_P_ID: search text, matched without regard to case as a plain substring of code, name, short code,
--         规格 (P_Type), dosage form or barcode; empty = no text filter.
-- SelectID: comma-separated list of quoted category codes; empty = all categories.
-- Chain_ID: accepted; stock rows carry no branch.
-- Goods whose category is missing from the category tree are listed too, with an empty category name.
DROP FUNCTION IF EXISTS p_S_Stock1(integer, varchar, varchar, varchar, varchar)
GO
CREATE OR REPLACE FUNCTION p_S_Stock1(Part_SL integer, W_Name varchar, a_P_ID varchar, SelectID varchar,
                                      Chain_ID varchar)
RETURNS TABLE (
    P_ID           varchar,
    P_Name         varchar,
    P_Unit         varchar,
    NoteName       varchar,
    P_Type         varchar,
    zsl            numeric,
    zje            numeric,
    cb             numeric,
    Unit_SL        varchar,
    P_RetailPrice  numeric,
    xsze           numeric,
    P_A_Unit       varchar,
    Unit_Connec_BZ varchar,
    P_Brand        varchar,
    P_Address      varchar
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
DECLARE
    cats varchar[];
    pat  varchar;
BEGIN
    IF coalesce(SelectID, '') <> '' THEN
        cats := array(SELECT btrim(btrim(s), '''')
                        FROM unnest(string_to_array(SelectID, ',')) AS s
                       WHERE btrim(btrim(s), '''') <> '');
    END IF;
    IF coalesce(a_P_ID, '') <> '' THEN
        pat := '%' || replace(replace(replace(a_P_ID, '\', '\\'), '%', '\%'), '_', '\_') || '%';
    END IF;

    RETURN QUERY
    WITH g AS (
        SELECT b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Specifications, b.P_RetailPrice, b.P_A_Unit,
               b.Unit_Connec, b.Unit_Connec_BZ, b.P_Brand, b.P_Address,
               sum(coalesce(s.Part_SL, 0)) AS qty,
               sum(coalesce(s.Part_SL, 0) * coalesce(s.Part_CB, 0)) AS val
          FROM Stock s
          JOIN PartBasic b ON b.P_ID = s.P_ID
         WHERE (coalesce(p_S_Stock1.Part_SL, 0) = 0 OR coalesce(s.Part_SL, 0) <> 0)
           AND (coalesce(p_S_Stock1.W_Name, '') = '' OR s.W_Name = p_S_Stock1.W_Name)
           AND (cats IS NULL OR b.P_Specifications = ANY (cats))
           AND (pat IS NULL
                OR b.P_ID ILIKE pat OR b.P_Name ILIKE pat OR b.P_NameShort ILIKE pat
                OR b.P_Type ILIKE pat OR b.P_Brand ILIKE pat OR b.P_Tm ILIKE pat)
         GROUP BY b.P_ID
    )
    SELECT g.P_ID::varchar, g.P_Name::varchar, g.P_Unit::varchar,
           (SELECT c.NoteName FROM Part_Class c WHERE c.Child_Num = g.P_Specifications LIMIT 1)::varchar,
           g.P_Type::varchar,
           g.qty::numeric,
           round(g.val, 4)::numeric,
           (CASE WHEN g.qty = 0 THEN 0 ELSE round(g.val / g.qty, 4) END)::numeric,
           (CASE WHEN coalesce(g.Unit_Connec, 0) <= 1
                 THEN round(g.qty)::bigint::text || coalesce(g.P_Unit, '')
                 ELSE trunc(round(g.qty * g.Unit_Connec) / g.Unit_Connec)::bigint::text || coalesce(g.P_Unit, '')
                      || (round(g.qty * g.Unit_Connec)
                          - trunc(round(g.qty * g.Unit_Connec) / g.Unit_Connec) * g.Unit_Connec)::bigint::text
                      || coalesce(g.P_A_Unit, '')
            END)::varchar,
           g.P_RetailPrice::numeric,
           round(coalesce(g.P_RetailPrice, 0) * g.qty, 4)::numeric,
           g.P_A_Unit::varchar, g.Unit_Connec_BZ::varchar, g.P_Brand::varchar, g.P_Address::varchar
      FROM g
     ORDER BY g.P_ID;
END
$$
GO
