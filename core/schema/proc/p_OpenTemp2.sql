-- Posted purchase receipts to return goods against, oldest first.
-- Filters are bound values; an empty text filters nothing; "contains" is literal and
-- without regard to case.
DROP FUNCTION IF EXISTS p_OpenTemp2
GO
CREATE OR REPLACE FUNCTION p_OpenTemp2(INOUT id varchar, OUT Date_Time varchar,
                                       OUT Provide_id varchar, INOUT Provide_Name varchar,
                                       OUT W_Name varchar, OUT InvoiceNO varchar,
                                       OUT YF_je numeric, OUT SF_je numeric, OUT YH_je numeric,
                                       OUT qk numeric, INOUT Personnel_Name varchar,
                                       rqzt int, rq1 varchar, rq2 varchar, Chain_ID varchar,
                                       OUT Settlement varchar, OUT bz varchar, OUT Dj_zt int,
                                       OUT th_zt int)
RETURNS SETOF record
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
  -- "contains" patterns; NULL when the filter is empty
  f_id     varchar := nullif(coalesce(p_OpenTemp2.id, ''), '');
  f_name   varchar := nullif(coalesce(p_OpenTemp2.Provide_Name, ''), '');
  f_person varchar := nullif(coalesce(p_OpenTemp2.Personnel_Name, ''), '');
BEGIN
  f_id := '%' || replace(replace(replace(f_id, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  f_name := '%' || replace(replace(replace(f_name, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  f_person := '%' || replace(replace(replace(f_person, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  RETURN QUERY
  SELECT d.id::varchar, d.Date_Time::varchar, d.Provide_id::varchar, d.Provide_Name::varchar,
         d.W_Name::varchar, d.InvoiceNO::varchar, d.YF_je::numeric, d.SF_je::numeric,
         d.YH_je::numeric,
         (coalesce(d.YF_je, 0) - coalesce(d.SF_je, 0) - coalesce(d.YH_je, 0))::numeric,
         d.Personnel_Name::varchar, d.Settlement::varchar, d.bz::varchar, d.Dj_zt::int,
         d.th_zt::int
    FROM PJ_RK d
   WHERE d.Dj_zt = 1
     AND (f_id IS NULL OR d.id ILIKE f_id)
     AND (f_name IS NULL OR d.Provide_Name ILIKE f_name)
     AND (f_person IS NULL OR d.Personnel_Name ILIKE f_person)
     AND (coalesce(p_OpenTemp2.rqzt, 0) <> 1
          OR (d.Date_Time >= p_OpenTemp2.rq1 AND d.Date_Time < f_NextDay(p_OpenTemp2.rq2)))
     AND coalesce(d.Chain_ID, '') = coalesce(p_OpenTemp2.Chain_ID, '')
   ORDER BY d.Date_Time, d.id;
END;
$$
GO
