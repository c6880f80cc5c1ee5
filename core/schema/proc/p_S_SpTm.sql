-- Goods found by a scanned or typed barcode (main or second barcode).
DROP FUNCTION IF EXISTS p_S_SpTm
GO
CREATE OR REPLACE FUNCTION p_S_SpTm(
  OUT P_ID varchar, OUT Lately_PurchasePrice numeric, OUT P_Unit varchar, OUT P_A_Unit varchar,
  INOUT P_Tm varchar,
  OUT P_Tm1 varchar, OUT Unit_Connec int, OUT P_RetailPrice numeric, OUT P_Useful_Life int,
  OUT P_name varchar, OUT P_Type varchar, OUT P_Brand varchar, OUT P_Address varchar,
  OUT P_PurchasePrice1 numeric, OUT Kc_SP int, OUT P_PurchasePrice2 numeric,
  OUT P_PurchasePrice3 numeric, OUT PH_YN smallint, OUT P_TradePrice1 numeric,
  OUT P_TradePrice2 numeric, OUT P_TradePrice3 numeric, OUT P_MinimumPrice numeric,
  OUT P_Member_Price numeric, OUT P_A_RetailPrice numeric, OUT P_A_Member_Price numeric)
RETURNS SETOF record
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
  RETURN QUERY
  SELECT g.P_ID::varchar, g.Lately_PurchasePrice::numeric, g.P_Unit::varchar, g.P_A_Unit::varchar,
         g.P_Tm::varchar, g.P_Tm1::varchar, g.Unit_Connec::int, g.P_RetailPrice::numeric,
         g.P_Useful_Life::int, g.P_Name::varchar, g.P_Type::varchar, g.P_Brand::varchar,
         g.P_Address::varchar, g.P_PurchasePrice1::numeric, g.Kc_SP::int,
         g.P_PurchasePrice2::numeric, g.P_PurchasePrice3::numeric, g.PH_YN::smallint,
         g.P_TradePrice1::numeric, g.P_TradePrice2::numeric, g.P_TradePrice3::numeric,
         g.P_MinimumPrice::numeric, g.P_Member_Price::numeric, g.P_A_RetailPrice::numeric,
         g.P_A_Member_Price::numeric
    FROM PartBasic g
   WHERE g.P_Tm = p_S_SpTm.P_Tm OR g.P_Tm1 = p_S_SpTm.P_Tm
   ORDER BY g.P_ID;
END;
$$
GO
