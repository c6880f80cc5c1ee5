-- Removes every staged line of a document. Planned for the number on every call (not kept): the
-- lines of the documents posted since the table's last vacuum are still in it, and a plan kept from
-- when it was small would read them all instead of this document's lines through the index.
DROP FUNCTION IF EXISTS p_Delete_T_Table
GO
CREATE OR REPLACE FUNCTION p_Delete_T_Table(id varchar)
RETURNS void
LANGUAGE plpgsql
SET plan_cache_mode = force_custom_plan AS $$
BEGIN
  DELETE FROM T_Table t WHERE t.id = $1;
END;
$$
GO
