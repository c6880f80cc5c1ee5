-- Creates the stock row of a goods in a warehouse.
DROP FUNCTION IF EXISTS p_Insert_Stock
GO
CREATE OR REPLACE FUNCTION p_Insert_Stock(W_Name varchar, P_ID varchar, Part_SL numeric,
                                          Part_CB numeric)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO Stock (W_Name, P_ID, Part_SL, Part_CB) VALUES ($1, $2, $3, $4);
END;
$$
GO
