-- Staged purchase lines priced above the goods' last purchase price by more than the allowed
-- margin; goods never bought before are not checked.
DROP FUNCTION IF EXISTS p_PurchasePrice
GO
CREATE OR REPLACE FUNCTION p_PurchasePrice(id varchar, PurchasePrice_TS numeric)
RETURNS TABLE (P_ID varchar, P_Name varchar, dj numeric, Lately_PurchasePrice numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT t.P_ID::varchar, g.P_Name::varchar, t.dj::numeric, g.Lately_PurchasePrice::numeric
    FROM T_Table t
    JOIN PartBasic g ON g.P_ID = t.P_ID
   WHERE t.id = p_PurchasePrice.id
     AND coalesce(g.Lately_PurchasePrice, 0) <> 0
     AND t.dj > g.Lately_PurchasePrice + coalesce(p_PurchasePrice.PurchasePrice_TS, 0)
   ORDER BY t.Auto_ID;
END;
$$
GO
