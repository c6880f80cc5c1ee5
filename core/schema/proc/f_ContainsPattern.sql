DROP FUNCTION IF EXISTS f_ContainsPattern(varchar)
GO
-- The LIKE pattern that matches a text containing the typed text as it is: "%", "_" and "\" in the
-- typed text stand for themselves. Safe in parallel workers, so that a search that uses it may be
-- read by several.
CREATE FUNCTION f_ContainsPattern(typed varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT '%' || replace(replace(replace(typed, '\', '\\'), '%', '\%'), '_', '\_') || '%'
$$
GO
