DROP FUNCTION IF EXISTS f_CodeList(varchar)
GO
-- The codes of a comma-separated list as the category tree gives it ('00000002','00000003'): each
-- item without its surrounding spaces and then its surrounding quotes; empty items left out.
CREATE FUNCTION f_CodeList(list varchar) RETURNS varchar[]
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT array(SELECT btrim(btrim(s), '''')
                   FROM unnest(string_to_array(list, ',')) AS s
                  WHERE btrim(btrim(s), '''') <> '')
$$
GO
