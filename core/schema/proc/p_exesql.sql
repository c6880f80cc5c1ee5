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
  EXCEPTION WHEN OTHERS THEN
    -- Not one row-returning query: a statement without rows, or a batch whose later
    -- statements refer to what earlier ones create.  The attempt above has been undone;
    -- run the text as it is (a text that is simply wrong fails here with its own error).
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
