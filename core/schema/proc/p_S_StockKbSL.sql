-- Stock check before bundling: the parts staged for one bundle, times the number of
-- bundles, whose quantity in the warehouse falls short.  Parts that have no stock row in
-- the warehouse count as holding nothing.
DROP FUNCTION IF EXISTS p_S_StockKbSL
GO
CREATE OR REPLACE FUNCTION p_S_StockKbSL(id varchar, W_Name varchar, sl numeric)
RETURNS TABLE (P_ID varchar, Part_SL numeric, tsl numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT q.goods::varchar, coalesce(s.Part_SL, 0)::numeric, q.total::numeric
    FROM (SELECT t.P_ID AS goods, round(sum(t.sl * p_S_StockKbSL.sl), 4) AS total
            FROM T_Table t
           WHERE t.id = p_S_StockKbSL.id
           GROUP BY t.P_ID) q
    LEFT JOIN Stock s ON s.P_ID = q.goods AND s.W_Name = p_S_StockKbSL.W_Name
   WHERE coalesce(s.Part_SL, 0) < q.total
   ORDER BY q.goods;
END;
$$
GO
