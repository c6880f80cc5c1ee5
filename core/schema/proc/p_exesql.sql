-- Runs a statement text composed by the program (never text typed by a user; values that
-- come from users are bound parameters of ordinary statements).  A single row-returning
-- statement hands back its rows, one JSON object per row keyed by column name; any other
-- statement, or a batch of several, runs and returns no rows.  Errors reach the caller.
DROP FUNCTION IF EXISTS p_exesql
GO
CREATE OR REPLACE FUNCTION p_exesql(sql text)
RETURNS SETOF jsonb
LANGUAGE plpgsql AS $$
DECLARE
  c refcursor;
  r record;
BEGIN
  BEGIN
    OPEN c FOR EXECUTE p_exesql.sql;
  EXCEPTION WHEN invalid_cursor_definition THEN
    -- not a query that returns rows (or several statements): just run it
    EXECUTE p_exesql.sql;
    RETURN;
  END;
  LOOP
    FETCH c INTO r;
    EXIT WHEN NOT FOUND;
    RETURN NEXT to_jsonb(r);
  END LOOP;
  CLOSE c;
END;
$$
GO
