-- One-login mark of an operator: a session-level advisory lock on a key derived from the
-- mark name.  Answers 0 when the mark was free and is now held by this connection, 1 when
-- it is held already (by this connection or another one).  The mark lasts until the
-- connection closes or until it is released with
--   select pg_advisory_unlock(hashtextextended(<mark name>, 0))
DROP FUNCTION IF EXISTS p_LineData
GO
CREATE OR REPLACE FUNCTION p_LineData(U_Name varchar)
RETURNS TABLE (LineData int)
LANGUAGE plpgsql AS $$
DECLARE
  k bigint := hashtextextended(coalesce(p_LineData.U_Name, ''), 0);
BEGIN
  -- Advisory locks are re-entrant within a session: look for our own hold first.
  IF EXISTS (SELECT 1 FROM pg_locks l
              WHERE l.locktype = 'advisory'
                AND l.pid = pg_backend_pid()
                AND l.granted
                AND l.database = (SELECT d.oid FROM pg_database d
                                   WHERE d.datname = current_database())
                AND l.classid = ((k >> 32) & 4294967295)::oid
                AND l.objid = (k & 4294967295)::oid
                AND l.objsubid = 1) THEN
    LineData := 1;
  ELSIF pg_try_advisory_lock(k) THEN
    LineData := 0;
  ELSE
    LineData := 1;
  END IF;
  RETURN NEXT;
END;
$$
GO
