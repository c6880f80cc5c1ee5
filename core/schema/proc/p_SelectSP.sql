-- A picker's basket: the lines picked so far for a document, with their goods.
DROP FUNCTION IF EXISTS p_SelectSP
GO
CREATE OR REPLACE FUNCTION p_SelectSP(id varchar)
RETURNS TABLE (Auto_ID int, P_ID varchar, P_Name varchar, T_P_Unit varchar, T_P_Tm varchar,
               P_Type varchar, P_Specifications varchar, P_Brand varchar, P_Address varchar,
               P_TM varchar, dj numeric, sl numeric, dzl numeric, zje numeric, bz varchar,
               P_Costing varchar, P_A_Unit varchar, Unit_Connec int,
               ph varchar, Useful_Life varchar, SC_Date varchar, t_id int)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT b.Auto_ID::int, b.P_ID::varchar, g.P_Name::varchar, b.T_P_Unit::varchar,
         b.T_P_Tm::varchar, g.P_Type::varchar, g.P_Specifications::varchar, g.P_Brand::varchar,
         g.P_Address::varchar, g.P_Tm::varchar, b.dj::numeric, b.sl::numeric, b.dzl::numeric,
         round(b.dj * b.sl * coalesce(b.dzl, 1), 4)::numeric, b.bz::varchar,
         g.P_Costing::varchar, g.P_A_Unit::varchar, g.Unit_Connec::int,
         b.ph::varchar, b.Useful_Life::varchar, b.SC_Date::varchar, b.t_id::int
    FROM T_Table1 b
    JOIN PartBasic g ON g.P_ID = b.P_ID
   WHERE b.id = $1
   ORDER BY b.Auto_ID;
END;
$$
GO
