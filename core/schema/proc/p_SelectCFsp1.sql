-- Pick list of the goods that a split or a bundle produces into warehouse W_Name (split results, bundle
-- products): every stock-kept goods in use whose code, name, short code or barcode contains the search
-- text a_P_ID (without regard to case, as a plain substring; empty = all), with its quantity and cost in
-- that warehouse, 0 when it has no stock row there yet (the posting then creates the row).
-- The columns are those of p_SelectCFsp, so that one pick list shows either; the lot columns are empty.
-- The argument a_P_ID carries the prefix a_ because the result has a column of the same name.
DROP FUNCTION IF EXISTS p_SelectCFsp1(varchar, varchar)
GO
CREATE OR REPLACE FUNCTION p_SelectCFsp1(W_Name varchar, a_P_ID varchar)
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
    SELECT b.P_ID::varchar, b.P_Name::varchar, b.P_NameShort::varchar, b.P_Type::varchar, b.P_Unit::varchar,
           b.P_Brand::varchar, b.P_Address::varchar, b.P_Tm::varchar, b.Unit_Connec::integer,
           b.PH_YN::smallint, b.P_Costing::varchar, b.P_RetailPrice::numeric,
           coalesce(s.Part_SL, 0)::numeric, coalesce(s.Part_CB, 0)::numeric,
           0::integer, ''::varchar, ''::varchar, ''::varchar, 0::numeric
      FROM PartBasic b
      LEFT JOIN Stock s ON s.P_ID = b.P_ID AND s.W_Name = p_SelectCFsp1.W_Name
     WHERE coalesce(b.P_ID, '') <> ''
       AND coalesce(b.P_StopUse, 0) = 0
       AND coalesce(b.Kc_SP, 0) = 0
       AND (pat IS NULL
            OR b.P_ID ILIKE pat OR b.P_Name ILIKE pat OR b.P_NameShort ILIKE pat OR b.P_Tm ILIKE pat)
     ORDER BY b.P_ID;
END
$$
GO
