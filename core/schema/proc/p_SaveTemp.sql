-- Parks the staged lines of a document as a pending sheet. A line keeps the lot it was staged from
-- (t_id), so that the sheet opened again takes its goods from that lot.
--
-- TempSheet_Doc remembers which document last parked or took over each sheet.  A sheet is
-- replaced only by that document, or by the document of the same number (an order is saved
-- under its own number).  When the number the caller offers belongs to another sheet (two
-- windows or two operators parking in the same second, or a sheet parked on an earlier day at
-- the same time of day), the lines are parked under the first free number formed by appending
-- "-2", "-3", ... and that number is returned.
CREATE TABLE IF NOT EXISTS TempSheet_Doc (
  Temp_ID varchar(100) NOT NULL,
  doc_id varchar(100) NOT NULL,
  CONSTRAINT tempsheet_doc_key PRIMARY KEY (Temp_ID)
)
GO
DROP FUNCTION IF EXISTS p_SaveTemp
GO
CREATE OR REPLACE FUNCTION p_SaveTemp(id varchar, W_Name varchar, GhsID varchar, GhsName varchar,
                                      rq varchar, InvoiceNO varchar, Personnel_Name varchar,
                                      zt int, Chain_ID varchar, JhRQ varchar, YFJE numeric,
                                      Settlement varchar, INOUT Temp_ID varchar, dj_bz varchar)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
  v_doc   varchar := coalesce(p_SaveTemp.id, '');
  v_base  varchar := coalesce(p_SaveTemp.Temp_ID, '');
  v_sheet varchar := v_base;
  v_n     int := 1;
BEGIN
  -- Serialise parkings under one number; a second parking waits for the first to commit.
  PERFORM pg_advisory_xact_lock(hashtextextended('TempSheet ' || v_sheet, 0));
  WHILE EXISTS (SELECT 1 FROM TempSheet s WHERE s.id = v_sheet)
        AND v_sheet <> v_doc
        AND NOT EXISTS (SELECT 1 FROM TempSheet_Doc d
                         WHERE d.Temp_ID = v_sheet AND d.doc_id = v_doc) LOOP
    v_n := v_n + 1;
    v_sheet := v_base || '-' || v_n;
    PERFORM pg_advisory_xact_lock(hashtextextended('TempSheet ' || v_sheet, 0));
  END LOOP;

  DELETE FROM TempSheet s WHERE s.id = v_sheet;

  INSERT INTO TempSheet (id, P_ID, sl, dj, W_Name, Provide_id, Zt, Provide_Name, Date_Time,
                         InvoiceNO, bz, SaveZT, Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life,
                         dzl, Chain_ID, JhRQ, YFJE, Settlement, sc_date, ph, dj_bz, t_id)
  SELECT v_sheet, t.P_ID, t.sl, t.dj, p_SaveTemp.W_Name, p_SaveTemp.GhsID, p_SaveTemp.zt,
         p_SaveTemp.GhsName, p_SaveTemp.rq, p_SaveTemp.InvoiceNO, t.bz, 0,
         p_SaveTemp.Personnel_Name, t.T_P_Unit, t.T_P_Tm, t.Useful_Life, coalesce(t.dzl, 1),
         p_SaveTemp.Chain_ID, p_SaveTemp.JhRQ, p_SaveTemp.YFJE, p_SaveTemp.Settlement,
         t.SC_Date, t.ph, p_SaveTemp.dj_bz, t.t_id
    FROM T_Table t
   WHERE t.id = v_doc
   ORDER BY t.Auto_ID;

  DELETE FROM T_Table t WHERE t.id = v_doc;

  INSERT INTO TempSheet_Doc AS d (Temp_ID, doc_id) VALUES (v_sheet, v_doc)
  ON CONFLICT ON CONSTRAINT tempsheet_doc_key DO UPDATE SET doc_id = EXCLUDED.doc_id;

  Temp_ID := v_sheet;
END;
$$
GO
