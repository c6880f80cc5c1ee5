DROP FUNCTION IF EXISTS f_NextDay(varchar)
GO
-- The upper end of a period that ends with the day "yyyy-mm-dd": the next day. Period filters are
-- ranges on Date_Time, Date_Time >= first day and Date_Time < f_NextDay(last day), which the
-- Date_Time indexes serve, and which select the same rows as comparing left(Date_Time, 10) with
-- the days. A text that is no day gives the end of the texts that begin with it (the empty text
-- gives itself, so that a period ending on "" holds nothing).
CREATE FUNCTION f_NextDay(day varchar) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF day IS NULL THEN
    RETURN NULL;
  END IF;
  IF day ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
    BEGIN
      RETURN to_char(day::date + 1, 'YYYY-MM-DD');
    EXCEPTION WHEN others THEN
      NULL;
    END;
  END IF;
  IF day = '' THEN
    RETURN '';
  END IF;
  RETURN day || chr(1114111);
END
$$
GO
