-- Staged purchase lines priced above the goods' last purchase price by more than the allowed
-- margin; goods never bought before are not checked. The last purchase price is per base unit
-- (P_Unit), so a line in the split-off unit P_A_Unit compares its price per base unit
-- (dj × Unit_Connec), which is also the dj returned for it. Planned for the number on every call
-- (not kept), so that the document's lines are read through the index however many lines of
-- documents posted since the table's last vacuum it still holds.
DROP FUNCTION IF EXISTS p_PurchasePrice
GO
CREATE OR REPLACE FUNCTION p_PurchasePrice(id varchar, PurchasePrice_TS numeric)
RETURNS TABLE (P_ID varchar, P_Name varchar, dj numeric, Lately_PurchasePrice numeric)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_custom_plan AS $$
BEGIN
  RETURN QUERY
  SELECT x.P_ID, x.P_Name, x.dj, x.Lately_PurchasePrice
    FROM (SELECT t.Auto_ID, t.P_ID::varchar AS P_ID, g.P_Name::varchar AS P_Name,
                 (CASE WHEN coalesce(t.T_P_Unit, '') <> '' AND t.T_P_Unit <> coalesce(g.P_Unit, '')
                            AND t.T_P_Unit = g.P_A_Unit
                       THEN t.dj * coalesce(g.Unit_Connec, 0)
                       ELSE t.dj END)::numeric AS dj,
                 g.Lately_PurchasePrice::numeric AS Lately_PurchasePrice
            FROM T_Table t
            JOIN PartBasic g ON g.P_ID = t.P_ID
           WHERE t.id = p_PurchasePrice.id
             AND coalesce(g.Lately_PurchasePrice, 0) <> 0) x
   WHERE x.dj > x.Lately_PurchasePrice + coalesce(p_PurchasePrice.PurchasePrice_TS, 0)
   ORDER BY x.Auto_ID;
END;
$$
GO
