-- The usable member (M_State 0) with number a_M_ID, with the discount rate (dzl) and the amount per point
-- (M_T_Jf) of the member's type; no row for an unknown or disabled member.
-- The argument carries the prefix a_ because the result has a column of the same name.
DROP FUNCTION IF EXISTS p_OpenMember(varchar)
GO
CREATE OR REPLACE FUNCTION p_OpenMember(a_M_ID varchar)
RETURNS TABLE (
    M_ID        varchar,
    M_Name      varchar,
    M_NameShort varchar,
    M_Type      varchar,
    M_Integral  numeric,
    M_Money     numeric,
    M_Consume   numeric,
    M_Pass      varchar,
    dzl         numeric,
    M_T_Jf      numeric,
    M_Tel       varchar,
    zdsj        smallint
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT m.M_ID::varchar, m.M_Name::varchar, m.M_NameShort::varchar, m.M_Type::varchar,
           m.M_Integral::numeric, m.M_Money::numeric, m.M_Consume::numeric, m.M_Pass::varchar,
           t.Dzl::numeric, t.M_T_Jf::numeric, m.M_Tel::varchar, m.zdsj::smallint
      FROM Member m
      LEFT JOIN LATERAL (SELECT mt.Dzl, mt.M_T_Jf
                           FROM Member_Type mt
                          WHERE mt.M_T_Name = m.M_Type
                          ORDER BY mt.id
                          LIMIT 1) t ON true
     WHERE m.M_ID = a_M_ID
       AND coalesce(m.M_State, 0) = 0;
END
$$
GO
