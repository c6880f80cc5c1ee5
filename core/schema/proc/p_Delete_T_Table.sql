-- Removes every staged line of a document.
DROP FUNCTION IF EXISTS p_Delete_T_Table
GO
CREATE OR REPLACE FUNCTION p_Delete_T_Table(id varchar)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM T_Table t WHERE t.id = $1;
END;
$$
GO
