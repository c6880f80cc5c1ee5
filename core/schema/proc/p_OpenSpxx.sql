-- The staged lines of a document with their goods, in the order they were staged.
-- A line staged without a discount rate is a line at full price (rate 1).
DROP FUNCTION IF EXISTS p_OpenSpxx
GO
CREATE OR REPLACE FUNCTION p_OpenSpxx(id varchar)
RETURNS TABLE (Auto_ID int, P_ID varchar, P_Name varchar, T_P_Unit varchar, T_P_Tm varchar,
               P_Type varchar, P_Unit varchar, P_Tm varchar, P_Tm1 varchar, Tc int,
               Tc_Money numeric, P_RetailPrice numeric, zhj numeric, Part_SL numeric,
               P_Specifications varchar, P_Brand varchar, P_Address varchar, dj numeric,
               sl numeric, dzl numeric, zje numeric, bz varchar, Lately_PurchasePrice numeric,
               P_TradePrice1 numeric, P_TradePrice2 numeric, P_TradePrice3 numeric,
               Unit_Connec int, P_A_Unit varchar, Unit_Connec_BZ varchar,
               P_PurchasePrice1 numeric, P_PurchasePrice2 numeric, P_PurchasePrice3 numeric,
               P_Costing varchar, P_Useful_Life int, Useful_Life varchar, P_Pzyh varchar,
               PH_YN smallint, TY_Name varchar, ph varchar, SC_Date varchar, t_id int,
               Kc_SP int, sptj smallint, P_Member_Price numeric, p_jf int, p_jf_zt smallint)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT t.Auto_ID::int, t.P_ID::varchar, g.P_Name::varchar, t.T_P_Unit::varchar,
         t.T_P_Tm::varchar, g.P_Type::varchar, g.P_Unit::varchar, g.P_Tm::varchar,
         g.P_Tm1::varchar, g.tc::int, g.Tc_Money::numeric, g.P_RetailPrice::numeric,
         round(t.dj * coalesce(t.dzl, 1), 2)::numeric, t.Part_SL::numeric,
         g.P_Specifications::varchar, g.P_Brand::varchar, g.P_Address::varchar, t.dj::numeric,
         t.sl::numeric, coalesce(t.dzl, 1)::numeric,
         round(t.dj * t.sl * coalesce(t.dzl, 1), 2)::numeric, t.bz::varchar,
         g.Lately_PurchasePrice::numeric, g.P_TradePrice1::numeric, g.P_TradePrice2::numeric,
         g.P_TradePrice3::numeric, g.Unit_Connec::int, g.P_A_Unit::varchar,
         g.Unit_Connec_BZ::varchar, g.P_PurchasePrice1::numeric, g.P_PurchasePrice2::numeric,
         g.P_PurchasePrice3::numeric, g.P_Costing::varchar, g.P_Useful_Life::int,
         t.Useful_Life::varchar, g.P_Pzyh::varchar, g.PH_YN::smallint, g.TY_Name::varchar,
         t.ph::varchar, t.SC_Date::varchar, t.t_id::int, g.Kc_SP::int, t.sptj::smallint,
         g.P_Member_Price::numeric, g.P_jf::int, g.P_jf_zt::smallint
    FROM T_Table t
    JOIN PartBasic g ON g.P_ID = t.P_ID
   WHERE t.id = $1
   ORDER BY t.Auto_ID;
END;
$$
GO
