-- Supplier picker: suppliers not disabled whose code, name, short name or telephone contains the search
-- text (without regard to case, as a plain substring); an empty text lists every such supplier.
-- The argument carries the prefix a_ because the result has a column of the same name.
DROP FUNCTION IF EXISTS p_S_SelectGhs(varchar)
GO
CREATE OR REPLACE FUNCTION p_S_SelectGhs(a_Provide_id varchar)
RETURNS TABLE (
    Provide_id        varchar,
    Provide_Name      varchar,
    Provide_NameShort varchar,
    Provide_Linkman   varchar,
    Provide_Tel       varchar,
    Provide_Address   varchar,
    Provide_BZ        varchar,
    Provide_Stop      smallint,
    Provide_Qcje      numeric,
    Provide_Money     numeric,
    mr                smallint
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
DECLARE
    pat varchar;
BEGIN
    IF coalesce(a_Provide_id, '') <> '' THEN
        pat := '%' || replace(replace(replace(a_Provide_id, '\', '\\'), '%', '\%'), '_', '\_') || '%';
    END IF;

    RETURN QUERY
    SELECT g.Provide_id::varchar, g.Provide_Name::varchar, g.Provide_NameShort::varchar,
           g.Provide_Linkman::varchar, g.Provide_Tel::varchar, g.Provide_Address::varchar,
           g.Provide_BZ::varchar, g.Provide_Stop::smallint, g.Provide_Qcje::numeric,
           g.Provide_Money::numeric, g.mr::smallint
      FROM ProvideBasic g
     WHERE coalesce(g.Provide_Stop, 0) = 0
       AND (pat IS NULL
            OR g.Provide_id ILIKE pat OR g.Provide_Name ILIKE pat OR g.Provide_NameShort ILIKE pat
            OR g.Provide_Tel ILIKE pat)
     ORDER BY g.Provide_id;
END
$$
GO
