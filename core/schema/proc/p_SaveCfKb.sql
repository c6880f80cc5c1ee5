-- Replaces the recipe of goods P_ID and kind zt (1 split, 2 bundle) by the staged lines of document id:
-- one recipe row per line with the line's goods and quantity as its factor.
DROP FUNCTION IF EXISTS p_SaveCfKb(varchar, integer, varchar)
GO
CREATE OR REPLACE FUNCTION p_SaveCfKb(P_ID varchar, zt integer, id varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    DELETE FROM CfKb r WHERE r.P_ID_1 = p_SaveCfKb.P_ID AND r.zt = p_SaveCfKb.zt;

    INSERT INTO CfKb (P_ID_1, P_ID_2, SL, zt)
    SELECT p_SaveCfKb.P_ID, t.P_ID, t.sl, p_SaveCfKb.zt
      FROM T_Table t
     WHERE t.id = p_SaveCfKb.id
     ORDER BY t.Auto_ID;
END
$$
GO
