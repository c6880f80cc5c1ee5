-- The stock row of a goods in a warehouse (none or one).  Inside a posting the row stays
-- locked until the posting ends, so that the quantity and cost read here are still true when
-- the posting writes them back.
DROP FUNCTION IF EXISTS p_S_Stock
GO
CREATE OR REPLACE FUNCTION p_S_Stock(P_ID varchar, W_Name varchar)
RETURNS SETOF Stock
LANGUAGE plpgsql AS $$
BEGIN
  RETURN QUERY
  SELECT s.* FROM Stock s
   WHERE s.P_ID = $1 AND s.W_Name = $2
   FOR UPDATE;
END;
$$
GO
