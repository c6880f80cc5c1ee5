DROP FUNCTION IF EXISTS f_StockEffectCount(integer, numeric, numeric, varchar)
GO
-- The stock effect of one movement (f_StockEffect) in whole split-off units of its goods, for goods
-- with a split-off unit ("1盒=12片": 12 per base unit); 0 for other goods and for no goods.
CREATE FUNCTION f_StockEffectCount(zt integer, unit_sl numeric, sl numeric, a_P_ID varchar) RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce((SELECT round(f_StockEffect(zt, unit_sl, sl) * b.Unit_Connec)
                     FROM PartBasic b
                    WHERE b.P_ID = a_P_ID AND coalesce(b.Unit_Connec, 0) > 0
                      AND trim(coalesce(b.P_A_Unit, '')) <> '' AND trim(b.P_A_Unit) <> trim(coalesce(b.P_Unit, ''))),
                  0)
$$
GO
