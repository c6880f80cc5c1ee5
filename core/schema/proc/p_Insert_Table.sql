-- Stages one line of a document being edited.
DROP FUNCTION IF EXISTS p_Insert_Table
GO
CREATE OR REPLACE FUNCTION p_Insert_Table(id varchar, P_ID varchar, SL numeric, DJ numeric,
                                          U_Name varchar, bz varchar, T_P_Unit varchar,
                                          T_P_Tm varchar, Useful_Life varchar, dzl numeric,
                                          sc_date varchar, ph varchar, t_id int)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO T_Table (id, P_ID, sl, dj, U_Name, bz, T_P_Unit, T_P_Tm, Useful_Life, dzl,
                       SC_Date, ph, t_id)
  VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13);
END;
$$
GO
