-- Moves a picker's basket lines into the staged lines of the same document, in the order
-- they were picked.  Everything the pickers record on a line travels with it: discount,
-- batch, production date, expiry and the chosen lot.
DROP FUNCTION IF EXISTS p_S_Table
GO
CREATE OR REPLACE FUNCTION p_S_Table(id varchar)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO T_Table (id, P_ID, sl, dj, U_Name, bz, T_P_Unit, T_P_Tm, Useful_Life,
                       dzl, SC_Date, ph, t_id, Part_SL, ze)
  SELECT b.id, b.P_ID, b.sl, b.dj, b.U_Name, b.bz, b.T_P_Unit, b.T_P_Tm, b.Useful_Life,
         coalesce(b.dzl, 1), b.SC_Date, b.ph, coalesce(b.t_id, 0), b.Part_SL, b.ze
    FROM T_Table1 b
   WHERE b.id = $1
   ORDER BY b.Auto_ID;
  DELETE FROM T_Table1 b WHERE b.id = $1;
END;
$$
GO
