-- Goods picker of the sale: the rows of p_S_SelectSP1 (stock-kept goods of warehouse W_Name), followed by
-- every goods in use that is kept out of stock, once each, with quantity and cost 0 whatever stock rows it
-- has. Both parts are filtered by the same categories and search text; yckc applies to the first part only.
-- The arguments carry the prefix a_ where the result has a column of the same name.
-- A plain query, as p_S_SelectSP1: a search reads the trigram indexes, and a first page reads the
-- goods in the order of the index PartBasic_KcSP_P_ID (the stock-kept goods by code, then the others
-- by code) and stops there. One pass over the goods: the warehouse's stock row joined to the
-- stock-kept ones (it is the one row of the goods there, Stock's key being warehouse and goods).
DROP FUNCTION IF EXISTS p_S_SelectSP1_XS(varchar, varchar, varchar, integer)
GO
CREATE OR REPLACE FUNCTION p_S_SelectSP1_XS(a_P_Specifications varchar, a_P_ID varchar, W_Name varchar,
                                            yckc integer)
RETURNS TABLE (
    cx                   varchar,
    P_ID                 varchar,
    P_Name               varchar,
    P_NameShort          varchar,
    P_Type               varchar,
    P_Specifications     varchar,
    P_Tm                 varchar,
    P_Tm1                varchar,
    P_Brand              varchar,
    P_Unit               varchar,
    P_A_Unit             varchar,
    Unit_Connec          integer,
    Unit_Connec_BZ       varchar,
    P_Address            varchar,
    P_Pzyh               varchar,
    P_Costing            varchar,
    P_Useful_Life        integer,
    P_Useful_Life_zt     integer,
    P_Useful_Life_bz     varchar,
    PH_YN                smallint,
    Kc_SP                integer,
    TY_Name              varchar,
    P_BZ                 varchar,
    P_PurchasePrice1     numeric,
    P_PurchasePrice2     numeric,
    P_PurchasePrice3     numeric,
    P_TradePrice1        numeric,
    P_TradePrice2        numeric,
    P_TradePrice3        numeric,
    P_RetailPrice        numeric,
    P_MinimumPrice       numeric,
    P_Member_Price       numeric,
    P_A_RetailPrice      numeric,
    P_A_Member_Price     numeric,
    Lately_PurchasePrice numeric,
    tc                   integer,
    Tc_Money             numeric,
    p_jf                 integer,
    p_jf_zt              smallint,
    Part_SL              numeric,
    Part_CB              numeric
)
LANGUAGE sql STABLE
AS $$
    SELECT c.NoteName::varchar,
           b.P_ID::varchar, b.P_Name::varchar, b.P_NameShort::varchar, b.P_Type::varchar,
           b.P_Specifications::varchar, b.P_Tm::varchar, b.P_Tm1::varchar, b.P_Brand::varchar,
           b.P_Unit::varchar, b.P_A_Unit::varchar, b.Unit_Connec::integer, b.Unit_Connec_BZ::varchar,
           b.P_Address::varchar, b.P_Pzyh::varchar, b.P_Costing::varchar, b.P_Useful_Life::integer,
           b.P_Useful_Life_zt::integer, b.P_Useful_Life_bz::varchar, b.PH_YN::smallint, b.Kc_SP::integer,
           b.TY_Name::varchar, b.P_BZ::varchar, b.P_PurchasePrice1::numeric, b.P_PurchasePrice2::numeric,
           b.P_PurchasePrice3::numeric, b.P_TradePrice1::numeric, b.P_TradePrice2::numeric,
           b.P_TradePrice3::numeric, b.P_RetailPrice::numeric, b.P_MinimumPrice::numeric,
           b.P_Member_Price::numeric, b.P_A_RetailPrice::numeric, b.P_A_Member_Price::numeric,
           b.Lately_PurchasePrice::numeric, b.tc::integer, b.Tc_Money::numeric, b.P_jf::integer,
           b.P_jf_zt::smallint,
           CASE WHEN coalesce(b.Kc_SP, 0) <> 0 THEN 0 ELSE s.Part_SL END::numeric,
           CASE WHEN coalesce(b.Kc_SP, 0) <> 0 THEN 0 ELSE s.Part_CB END::numeric
      FROM PartBasic b
      LEFT JOIN Stock s ON s.P_ID = b.P_ID AND s.W_Name = p_S_SelectSP1_XS.W_Name
      LEFT JOIN Part_Class c ON c.Child_Num = b.P_Specifications
     WHERE b.P_ID <> ''
       AND (b.P_StopUse = 0 OR b.P_StopUse IS NULL)
       AND (coalesce(b.Kc_SP, 0) <> 0
            OR (s.P_ID IS NOT NULL AND (coalesce(p_S_SelectSP1_XS.yckc, 0) <> 0 OR s.Part_SL <> 0)))
       AND (coalesce(a_P_Specifications, '') = ''
            OR b.P_Specifications IN (SELECT btrim(btrim(s), '''')
                                        FROM unnest(string_to_array(a_P_Specifications, ',')) AS s
                                       WHERE btrim(btrim(s), '''') <> ''))
       AND (coalesce(a_P_ID, '') = ''
            OR b.P_ID ILIKE f_ContainsPattern(a_P_ID) OR b.P_Name ILIKE f_ContainsPattern(a_P_ID)
            OR b.P_NameShort ILIKE f_ContainsPattern(a_P_ID) OR b.P_Type ILIKE f_ContainsPattern(a_P_ID)
            OR b.P_Brand ILIKE f_ContainsPattern(a_P_ID) OR b.P_Tm ILIKE f_ContainsPattern(a_P_ID))
     ORDER BY coalesce(b.Kc_SP, 0) <> 0, b.P_ID
$$
GO
