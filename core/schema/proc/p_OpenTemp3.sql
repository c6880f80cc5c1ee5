-- Posted sales to take returned goods back against, oldest first.
-- Filters are bound values; an empty text filters nothing; "contains" is literal and
-- without regard to case.
DROP FUNCTION IF EXISTS p_OpenTemp3
GO
CREATE OR REPLACE FUNCTION p_OpenTemp3(INOUT id varchar, OUT Date_Time varchar,
                                       OUT C_id varchar, INOUT C_Name varchar,
                                       OUT W_Name varchar, OUT InvoiceNO varchar,
                                       OUT YS_je numeric, OUT SS_je numeric, OUT YH_je numeric,
                                       OUT qk numeric, INOUT Personnel_Name varchar,
                                       rqzt int, rq1 varchar, rq2 varchar, Chain_ID varchar,
                                       OUT Settlement varchar, OUT bz varchar, OUT Dj_zt int,
                                       OUT th_zt int)
RETURNS SETOF record
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
  -- "contains" patterns; NULL when the filter is empty
  f_id     varchar := nullif(coalesce(p_OpenTemp3.id, ''), '');
  f_name   varchar := nullif(coalesce(p_OpenTemp3.C_Name, ''), '');
  f_person varchar := nullif(coalesce(p_OpenTemp3.Personnel_Name, ''), '');
BEGIN
  f_id := '%' || replace(replace(replace(f_id, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  f_name := '%' || replace(replace(replace(f_name, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  f_person := '%' || replace(replace(replace(f_person, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  RETURN QUERY
  SELECT d.id::varchar, d.Date_Time::varchar, d.C_id::varchar, d.C_Name::varchar,
         d.W_Name::varchar, d.InvoiceNO::varchar, d.YS_je::numeric, d.SS_je::numeric,
         d.YH_je::numeric,
         (coalesce(d.YS_je, 0) - coalesce(d.SS_je, 0) - coalesce(d.YH_je, 0))::numeric,
         d.Personnel_Name::varchar, d.Settlement::varchar, d.bz::varchar, d.dj_zt::int,
         d.th_zt::int
    FROM PJ_CK d
   WHERE d.dj_zt = 1
     AND (f_id IS NULL OR d.id ILIKE f_id)
     AND (f_name IS NULL OR d.C_Name ILIKE f_name)
     AND (f_person IS NULL OR d.Personnel_Name ILIKE f_person)
     AND (coalesce(p_OpenTemp3.rqzt, 0) <> 1
          OR (d.Date_Time >= p_OpenTemp3.rq1 AND d.Date_Time < f_NextDay(p_OpenTemp3.rq2)))
     AND coalesce(d.Chain_ID, '') = coalesce(p_OpenTemp3.Chain_ID, '')
   ORDER BY d.Date_Time, d.id;
END;
$$
GO
