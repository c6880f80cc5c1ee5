-- Goods picker of the sale: the rows of p_S_SelectSP1 (stock-kept goods of warehouse W_Name), followed by
-- every goods in use that is kept out of stock, once each, with quantity and cost 0 whatever stock rows it
-- has. Both parts are filtered by the same categories and search text; yckc applies to the first part only.
-- The arguments carry the prefix a_ where the result has a column of the same name.
-- A plain query, as p_S_SelectSP1: a first page stops early, a search reads the trigram indexes.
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
    SELECT u.cx, u.P_ID, u.P_Name, u.P_NameShort, u.P_Type, u.P_Specifications, u.P_Tm, u.P_Tm1, u.P_Brand,
           u.P_Unit, u.P_A_Unit, u.Unit_Connec, u.Unit_Connec_BZ, u.P_Address, u.P_Pzyh, u.P_Costing,
           u.P_Useful_Life, u.P_Useful_Life_zt, u.P_Useful_Life_bz, u.PH_YN, u.Kc_SP, u.TY_Name, u.P_BZ,
           u.P_PurchasePrice1, u.P_PurchasePrice2, u.P_PurchasePrice3, u.P_TradePrice1, u.P_TradePrice2,
           u.P_TradePrice3, u.P_RetailPrice, u.P_MinimumPrice, u.P_Member_Price, u.P_A_RetailPrice,
           u.P_A_Member_Price, u.Lately_PurchasePrice, u.tc, u.Tc_Money, u.p_jf, u.p_jf_zt, u.Part_SL, u.Part_CB
      FROM (SELECT 1 AS part, * FROM p_S_SelectSP1(a_P_Specifications, a_P_ID, p_S_SelectSP1_XS.W_Name,
                                                    p_S_SelectSP1_XS.yckc)
            UNION ALL
            SELECT 2, c.NoteName::varchar,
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
           b.P_jf_zt::smallint, 0::numeric, 0::numeric
              FROM PartBasic b
              LEFT JOIN Part_Class c ON c.Child_Num = b.P_Specifications
             WHERE b.P_ID <> ''
               AND (b.P_StopUse = 0 OR b.P_StopUse IS NULL)
               AND b.Kc_SP <> 0
       AND (coalesce(a_P_Specifications, '') = ''
            OR b.P_Specifications IN (SELECT btrim(btrim(s), '''')
                                        FROM unnest(string_to_array(a_P_Specifications, ',')) AS s
                                       WHERE btrim(btrim(s), '''') <> ''))
       AND (coalesce(a_P_ID, '') = ''
            OR b.P_ID ILIKE f_ContainsPattern(a_P_ID) OR b.P_Name ILIKE f_ContainsPattern(a_P_ID)
            OR b.P_NameShort ILIKE f_ContainsPattern(a_P_ID) OR b.P_Type ILIKE f_ContainsPattern(a_P_ID)
            OR b.P_Brand ILIKE f_ContainsPattern(a_P_ID) OR b.P_Tm ILIKE f_ContainsPattern(a_P_ID))) u
     ORDER BY u.part, u.P_ID
$$
GO
