DROP FUNCTION IF EXISTS f_ContainsPattern(varchar)
GO
-- The LIKE pattern that matches a text containing the typed text as it is: "%", "_" and "\" in the
-- typed text stand for themselves.
CREATE FUNCTION f_ContainsPattern(typed varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT '%' || replace(replace(replace(typed, '\', '\\'), '%', '\%'), '_', '\_') || '%'
$$
GO
