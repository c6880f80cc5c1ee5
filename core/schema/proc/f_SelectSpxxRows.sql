DROP FUNCTION IF EXISTS f_SelectSpxxRows(boolean, varchar[], varchar, boolean)
GO
-- The rows of the goods list (p_SelectSpxx), with its arguments as the server can fold them when it
-- plans the caller's statement: a_AllGoods: disabled goods too; a_Codes: the category codes (null =
-- all); a_Pattern: the LIKE pattern of the search text (null = no text filter); a_AllKinds: goods
-- kept out of stock too. Each argument is a constant by then, so that the conditions it decides
-- vanish from the plan, the category list is a list of constants the planner estimates, and the
-- search reads the trigram indexes of the six columns with the pattern computed once. Ordered by the
-- code column of the result itself, so that the caller's statement reads the rows as they come
-- (no second pass over each row to drop a sort column).
CREATE FUNCTION f_SelectSpxxRows(a_AllGoods boolean, a_Codes varchar[], a_Pattern varchar, a_AllKinds boolean)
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
       AND (a_AllGoods OR b.P_StopUse = 0 OR b.P_StopUse IS NULL)
       AND (a_AllKinds OR b.Kc_SP = 0 OR b.Kc_SP IS NULL)
       AND (a_Codes IS NULL OR b.P_Specifications = ANY (a_Codes))
       AND (a_Pattern IS NULL
            OR b.P_ID ILIKE a_Pattern OR b.P_Name ILIKE a_Pattern OR b.P_NameShort ILIKE a_Pattern
            OR b.P_Type ILIKE a_Pattern OR b.P_Brand ILIKE a_Pattern OR b.P_Tm ILIKE a_Pattern)
     ORDER BY 2
$$
GO
