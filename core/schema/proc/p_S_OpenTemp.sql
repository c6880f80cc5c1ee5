-- Takes a pending sheet (or an order, or a posted document) over into a document being
-- edited: the ticked lines of the operator's working copy, with the quantities to take,
-- replace the document's staged lines, each with the lot it was parked with (Lot_ID of the working
-- copy; 0 when none).  The sheet is recorded as taken over by the
-- document, so that parking the document again replaces that sheet.
DROP FUNCTION IF EXISTS p_S_OpenTemp
GO
CREATE OR REPLACE FUNCTION p_S_OpenTemp(U_Name varchar, id varchar, S_id varchar)
RETURNS void
LANGUAGE plpgsql AS $$
#variable_conflict use_column
BEGIN
  DELETE FROM T_Table t WHERE t.id = p_S_OpenTemp.id;

  INSERT INTO T_Table (id, P_ID, sl, dj, U_Name, bz, T_P_Unit, T_P_Tm, Useful_Life, dzl,
                       SC_Date, ph, t_id)
  SELECT p_S_OpenTemp.id, o.P_ID, o.T_SL, o.DJ, p_S_OpenTemp.U_Name, o.bz, o.T_P_Unit,
         o.T_P_Tm, o.Useful_Life, coalesce(o.dzl, 1), o.SC_Date, o.Ph, coalesce(o.Lot_ID, 0)
    FROM T_OpenTempSP o
   WHERE o.id = p_S_OpenTemp.S_id
     AND o.U_Name = p_S_OpenTemp.U_Name
     AND o.Select_zt::int = 1
     AND coalesce(o.T_SL, 0) <> 0
   ORDER BY o.Auto_ID;

  INSERT INTO TempSheet_Doc AS d (Temp_ID, doc_id)
  VALUES (coalesce(p_S_OpenTemp.S_id, ''), coalesce(p_S_OpenTemp.id, ''))
  ON CONFLICT ON CONSTRAINT tempsheet_doc_key DO UPDATE SET doc_id = EXCLUDED.doc_id;
END;
$$
GO
