DROP FUNCTION IF EXISTS f_StockEffect(integer, numeric, numeric)
GO
-- The stock effect of one movement in stock units: the kinds that bring goods in (opening stock 1,
-- purchase 2, sales return 5, transfer in 8, overflow 10, split result 12, bundle product 13) add the
-- quantity, sales and repair goods lines (4, 6) take it away with its sign, every other kind takes
-- it away. The quantity is the one in stock units (Unit_SL), else the line quantity (Sl).
CREATE FUNCTION f_StockEffect(zt integer, unit_sl numeric, sl numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN zt IN (1, 2, 5, 8, 10, 12, 13) THEN abs(coalesce(unit_sl, sl, 0))
              WHEN zt IN (4, 6) THEN -coalesce(unit_sl, sl, 0)
              ELSE -abs(coalesce(unit_sl, sl, 0)) END
$$
GO
