-- Staged sale lines priced below the goods' minimum price (returned lines, with a quantity
-- of zero or less, are not checked).
DROP FUNCTION IF EXISTS p_S_MinimumPrice
GO
CREATE OR REPLACE FUNCTION p_S_MinimumPrice(id varchar)
RETURNS TABLE (P_ID varchar, P_Name varchar, dj numeric, P_MinimumPrice numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT t.P_ID::varchar, g.P_Name::varchar, t.dj::numeric, g.P_MinimumPrice::numeric
    FROM T_Table t
    JOIN PartBasic g ON g.P_ID = t.P_ID
   WHERE t.id = p_S_MinimumPrice.id
     AND t.sl > 0
     AND t.dj < g.P_MinimumPrice
   ORDER BY t.Auto_ID;
END;
$$
GO
