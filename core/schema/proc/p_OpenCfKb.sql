-- Replaces the staged lines of document id by the parts of the recipe of goods P_ID and kind zt
-- (1 split, 2 bundle): one line per part with its factor as quantity, price 0 and operator U_Name.
-- A goods without a recipe leaves the document with no staged lines.
DROP FUNCTION IF EXISTS p_OpenCfKb(varchar, varchar, varchar, integer)
GO
CREATE OR REPLACE FUNCTION p_OpenCfKb(P_ID varchar, id varchar, U_Name varchar, zt integer)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    DELETE FROM T_Table t WHERE t.id = p_OpenCfKb.id;

    INSERT INTO T_Table (id, P_ID, sl, dj, U_Name)
    SELECT p_OpenCfKb.id, r.P_ID_2, r.SL, 0, p_OpenCfKb.U_Name
      FROM CfKb r
     WHERE r.P_ID_1 = p_OpenCfKb.P_ID
       AND r.zt = p_OpenCfKb.zt;
END
$$
GO
