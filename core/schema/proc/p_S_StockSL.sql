-- Stock check before an outgoing posting: the goods of a document's staged lines whose
-- quantity in the warehouse is below the quantity staged.  Goods kept without stock and
-- first-in-first-out goods (checked lot by lot by the posting) are left out.  Goods that
-- have no stock row in the warehouse count as holding nothing.
DROP FUNCTION IF EXISTS p_S_StockSL
GO
CREATE OR REPLACE FUNCTION p_S_StockSL(id varchar, W_Name varchar)
RETURNS TABLE (P_ID varchar, Part_SL numeric, tsl numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT q.goods::varchar, coalesce(s.Part_SL, 0)::numeric, q.total::numeric
    FROM (SELECT t.P_ID AS goods, sum(t.sl) AS total
            FROM T_Table t
            JOIN PartBasic g ON g.P_ID = t.P_ID
           WHERE t.id = p_S_StockSL.id
             AND coalesce(g.Kc_SP, 0) = 0
             AND coalesce(g.P_Costing, '') <> '先进先出法'
           GROUP BY t.P_ID) q
    LEFT JOIN Stock s ON s.P_ID = q.goods AND s.W_Name = p_S_StockSL.W_Name
   WHERE coalesce(s.Part_SL, 0) < q.total
   ORDER BY q.goods;
END;
$$
GO
