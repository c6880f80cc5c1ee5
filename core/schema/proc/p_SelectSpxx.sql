-- Goods list of the goods window and of the return-mode sales picker.
-- a_P_StopUse: 0 = only goods in use, otherwise all goods.
-- a_P_Specifications: comma-separated list of quoted category codes ('00000002','00000003'); empty = all.
-- a_P_ID: search text, matched without regard to case as a plain substring of code, name, short code,
--         规格 (P_Type), dosage form or barcode; empty = no text filter.
-- a_Kc_SP: 0 = only goods kept in stock, otherwise all goods.
-- The arguments carry the prefix a_ because the result has columns of the same names.
-- A plain query (no procedural body), so that the server merges it into the caller's statement: a
-- first page ("limit n") reads the goods in code order from the key and stops there, and a search
-- reads the trigram indexes of the six columns. The category name comes from one join (category
-- codes are unique). The conditions are written so that the planner can estimate them from the
-- statistics (a coalesce() of a column it cannot): a first page of a one- or two-character text,
-- which no index serves, then reads the key in code order until the page is full instead of
-- reading and sorting every hit. It is marked safe in parallel workers (it only reads): a search
-- that reads every goods row is then shared among workers as the same select typed by hand is, where
-- an unmarked function keeps the caller's whole statement in one process.
DROP FUNCTION IF EXISTS p_SelectSpxx(integer, varchar, varchar, integer)
GO
CREATE OR REPLACE FUNCTION p_SelectSpxx(a_P_StopUse integer, a_P_Specifications varchar, a_P_ID varchar,
                                        a_Kc_SP integer)
RETURNS TABLE (
    cx                   varchar,
    P_ID                 varchar,
    P_Name               varchar,
    P_NameShort          varchar,
    P_Type               varchar,
    P_Specifications     varchar,
    P_Tm                 varchar,
    P_Brand              varchar,
    P_Unit               varchar,
    P_Tm1                varchar,
    Kc_SP                integer,
    P_A_Unit             varchar,
    Unit_Connec          integer,
    Unit_Connec_BZ       varchar,
    P_Costing            varchar,
    P_StockUp            integer,
    P_StockDown          integer,
    P_Useful_Life        integer,
    P_Address            varchar,
    P_BZ                 varchar,
    P_StopUse            smallint,
    P_PurchasePrice1     numeric,
    P_PurchasePrice2     numeric,
    P_PurchasePrice3     numeric,
    P_TradePrice1        numeric,
    P_TradePrice2        numeric,
    P_TradePrice3        numeric,
    P_RetailPrice        numeric,
    P_MinimumPrice       numeric,
    P_Member_Price       numeric,
    Lately_PurchasePrice numeric,
    tc                   integer,
    Tc_Money             numeric,
    P_Pzyh               varchar,
    P_A_RetailPrice      numeric,
    P_A_Member_Price     numeric,
    PH_YN                smallint,
    TY_Name              varchar,
    P_Useful_Life_zt     integer,
    P_Useful_Life_bz     varchar
)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT c.NoteName::varchar,
           b.P_ID::varchar, b.P_Name::varchar, b.P_NameShort::varchar, b.P_Type::varchar,
           b.P_Specifications::varchar, b.P_Tm::varchar, b.P_Brand::varchar, b.P_Unit::varchar,
           b.P_Tm1::varchar, b.Kc_SP::integer, b.P_A_Unit::varchar, b.Unit_Connec::integer,
           b.Unit_Connec_BZ::varchar, b.P_Costing::varchar, b.P_StockUp::integer, b.P_StockDown::integer,
           b.P_Useful_Life::integer, b.P_Address::varchar, b.P_BZ::varchar, b.P_StopUse::smallint,
           b.P_PurchasePrice1::numeric, b.P_PurchasePrice2::numeric, b.P_PurchasePrice3::numeric,
           b.P_TradePrice1::numeric, b.P_TradePrice2::numeric, b.P_TradePrice3::numeric,
           b.P_RetailPrice::numeric, b.P_MinimumPrice::numeric, b.P_Member_Price::numeric,
           b.Lately_PurchasePrice::numeric, b.tc::integer, b.Tc_Money::numeric, b.P_Pzyh::varchar,
           b.P_A_RetailPrice::numeric, b.P_A_Member_Price::numeric, b.PH_YN::smallint, b.TY_Name::varchar,
           b.P_Useful_Life_zt::integer, b.P_Useful_Life_bz::varchar
      FROM PartBasic b
      LEFT JOIN Part_Class c ON c.Child_Num = b.P_Specifications
     WHERE b.P_ID <> ''
       AND (coalesce(a_P_StopUse, 0) <> 0 OR b.P_StopUse = 0 OR b.P_StopUse IS NULL)
       AND (coalesce(a_Kc_SP, 0) <> 0 OR b.Kc_SP = 0 OR b.Kc_SP IS NULL)
       AND (coalesce(a_P_Specifications, '') = ''
            OR b.P_Specifications IN (SELECT btrim(btrim(s), '''')
                                        FROM unnest(string_to_array(a_P_Specifications, ',')) AS s
                                       WHERE btrim(btrim(s), '''') <> ''))
       AND (coalesce(a_P_ID, '') = ''
            OR b.P_ID ILIKE f_ContainsPattern(a_P_ID) OR b.P_Name ILIKE f_ContainsPattern(a_P_ID)
            OR b.P_NameShort ILIKE f_ContainsPattern(a_P_ID) OR b.P_Type ILIKE f_ContainsPattern(a_P_ID)
            OR b.P_Brand ILIKE f_ContainsPattern(a_P_ID) OR b.P_Tm ILIKE f_ContainsPattern(a_P_ID))
     ORDER BY b.P_ID
$$
GO
