-- Customers with the name of their category, filtered by a search text (code, name or short name contains
-- it, without regard to case, as a plain substring) and by a comma-separated list of quoted category codes
-- ('00000002','00000003'); an empty value applies no filter.
-- The arguments carry the prefix a_ because the result has columns of the same names.
DROP FUNCTION IF EXISTS p_S_Customer(varchar, varchar)
GO
CREATE OR REPLACE FUNCTION p_S_Customer(a_C_ID varchar, a_C_Type varchar)
RETURNS TABLE (
    NoteName         varchar,
    C_ID             varchar,
    C_Name           varchar,
    C_NameShort      varchar,
    C_Type           varchar,
    C_Linkman        varchar,
    C_Tel            varchar,
    C_Address        varchar,
    C_ZT             varchar,
    C_Stop           smallint,
    C_Money          numeric,
    C_Birthday       varchar,
    C_BZ             varchar,
    Customer_Qcje    numeric,
    xszk             numeric,
    C_Personnel_Name varchar
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
DECLARE
    cats varchar[];
    pat  varchar;
BEGIN
    IF coalesce(a_C_Type, '') <> '' THEN
        cats := array(SELECT btrim(btrim(s), '''')
                        FROM unnest(string_to_array(a_C_Type, ',')) AS s
                       WHERE btrim(btrim(s), '''') <> '');
    END IF;
    IF coalesce(a_C_ID, '') <> '' THEN
        pat := '%' || replace(replace(replace(a_C_ID, '\', '\\'), '%', '\%'), '_', '\_') || '%';
    END IF;

    RETURN QUERY
    SELECT (SELECT t.NoteName FROM Customer_Type t WHERE t.Child_Num = c.C_Type LIMIT 1)::varchar,
           c.C_ID::varchar, c.C_Name::varchar, c.C_NameShort::varchar, c.C_Type::varchar,
           c.C_Linkman::varchar, c.C_Tel::varchar, c.C_Address::varchar, c.C_ZT::varchar,
           c.C_Stop::smallint, c.C_Money::numeric, c.C_Birthday::varchar, c.C_BZ::varchar,
           c.Customer_Qcje::numeric, c.xszk::numeric, c.C_Personnel_Name::varchar
      FROM CustomerBasic c
     WHERE (cats IS NULL OR c.C_Type = ANY (cats))
       AND (pat IS NULL OR c.C_ID ILIKE pat OR c.C_Name ILIKE pat OR c.C_NameShort ILIKE pat)
     ORDER BY c.C_ID;
END
$$
GO
