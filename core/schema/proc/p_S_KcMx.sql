-- Movements of one goods (code a_P_ID) in warehouse a_W_Name (empty = every warehouse) on the days rq1 to
-- rq2 ("yyyy-mm-dd", inclusive; an empty bound is open), of movement kind a_zt (0 = every kind), in the
-- order they were written.
-- The arguments carry the prefix a_ where the result has a column of the same name.
DROP FUNCTION IF EXISTS p_S_KcMx(varchar, varchar, varchar, varchar, integer)
GO
CREATE OR REPLACE FUNCTION p_S_KcMx(a_W_Name varchar, a_P_ID varchar, rq1 varchar, rq2 varchar, a_zt integer)
RETURNS TABLE (
    Auto_ID        integer,
    id             varchar,
    Zt             integer,
    Ztsm           varchar,
    Date_Time      varchar,
    W_Name         varchar,
    P_ID           varchar,
    P_Name         varchar,
    P_Unit         varchar,
    T_P_Unit       varchar,
    Dj             numeric,
    Sl             numeric,
    dzl            numeric,
    zje            numeric,
    Cb             numeric,
    Unit_SL        numeric,
    KC_sl          numeric,
    DW_Name        varchar,
    Personnel_Name varchar,
    U_Name         varchar,
    bz             varchar,
    ph             varchar,
    Useful_Life    varchar
)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT c.Auto_ID::integer, c.id::varchar, c.Zt::integer, c.Ztsm::varchar, c.Date_Time::varchar,
           c.W_Name::varchar, c.P_ID::varchar, b.P_Name::varchar, b.P_Unit::varchar, c.T_P_Unit::varchar,
           c.Dj::numeric, c.Sl::numeric, c.dzl::numeric,
           round(coalesce(c.Dj, 0) * coalesce(c.Sl, 0) * coalesce(c.dzl, 1), 4)::numeric,
           c.Cb::numeric, c.Unit_SL::numeric, c.KC_sl::numeric, c.DW_Name::varchar,
           c.Personnel_Name::varchar, c.U_Name::varchar, c.bz::varchar, c.ph::varchar, c.Useful_Life::varchar
      FROM StockChange c
      LEFT JOIN PartBasic b ON b.P_ID = c.P_ID
     WHERE c.P_ID = a_P_ID
       AND (coalesce(a_W_Name, '') = '' OR c.W_Name = a_W_Name)
       AND (coalesce(rq1, '') = '' OR c.Date_Time >= rq1)
       AND (coalesce(rq2, '') = '' OR c.Date_Time < f_NextDay(rq2))
       AND (coalesce(a_zt, 0) = 0 OR c.Zt = a_zt)
     ORDER BY c.Auto_ID;
END
$$
GO
