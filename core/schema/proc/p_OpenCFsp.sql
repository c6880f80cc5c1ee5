-- Staged lines of a split or bundle document with their goods data, in the order they were staged; zsl is
-- the quantity the posting moves: the document quantity a_sl times the line's factor sl.
-- The argument a_sl carries the prefix a_ because the result has a column of the same name.
DROP FUNCTION IF EXISTS p_OpenCFsp(varchar, integer)
GO
CREATE OR REPLACE FUNCTION p_OpenCFsp(id varchar, a_sl integer)
RETURNS TABLE (
    Auto_ID     integer,
    P_ID        varchar,
    P_Name      varchar,
    P_Unit      varchar,
    P_Type      varchar,
    P_Brand     varchar,
    P_Address   varchar,
    P_Tm        varchar,
    dj          numeric,
    sl          numeric,
    zsl         numeric,
    P_Costing   varchar,
    Part_SL     numeric,
    Useful_Life varchar,
    ph          varchar,
    T_P_Unit    varchar,
    Unit_Connec integer,
    PH_YN       smallint,
    t_id        integer
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT t.Auto_ID::integer, t.P_ID::varchar, b.P_Name::varchar, b.P_Unit::varchar, b.P_Type::varchar,
           b.P_Brand::varchar, b.P_Address::varchar, b.P_Tm::varchar, t.dj::numeric, t.sl::numeric,
           (coalesce(a_sl, 0) * coalesce(t.sl, 0))::numeric,
           b.P_Costing::varchar, t.Part_SL::numeric, t.Useful_Life::varchar, t.ph::varchar,
           t.T_P_Unit::varchar, b.Unit_Connec::integer, b.PH_YN::smallint, t.t_id::integer
      FROM T_Table t
      JOIN PartBasic b ON b.P_ID = t.P_ID
     WHERE t.id = p_OpenCFsp.id
     ORDER BY t.Auto_ID;
END
$$
GO
