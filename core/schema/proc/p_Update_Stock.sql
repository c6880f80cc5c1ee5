-- Adds a quantity to the stock row of a goods in a warehouse and sets its unit cost, in one
-- statement.  There is no floor: a caller that allows negative stock may go below zero.
DROP FUNCTION IF EXISTS p_Update_Stock
GO
CREATE OR REPLACE FUNCTION p_Update_Stock(W_Name varchar, P_ID varchar, Part_SL numeric,
                                          Part_CB numeric)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE Stock s SET Part_SL = coalesce(s.Part_SL, 0) + $3, Part_CB = $4
   WHERE s.W_Name = $1 AND s.P_ID = $2;
END;
$$
GO
