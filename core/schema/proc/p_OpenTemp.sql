-- The pending sheets (or orders) of one kind, one row per sheet, newest first.
-- Every filter is a bound value; an empty text filters nothing, and "contains" matches the
-- text literally (wildcard characters in it are not wildcards), without regard to case.
DROP FUNCTION IF EXISTS p_OpenTemp
GO
CREATE OR REPLACE FUNCTION p_OpenTemp(zt int, INOUT id varchar, OUT W_Name varchar,
                                      OUT Provide_id varchar, INOUT Provide_Name varchar,
                                      OUT Date_Time varchar, INOUT Personnel_Name varchar,
                                      rqzt int, rq1 varchar, rq2 varchar,
                                      OUT InvoiceNO varchar, INOUT SaveZT int,
                                      OUT zje numeric, OUT zsl numeric, OUT dj_bz varchar,
                                      Chain_ID varchar)
RETURNS SETOF record
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
  -- "contains" patterns; NULL when the filter is empty
  f_id     varchar := nullif(coalesce(p_OpenTemp.id, ''), '');
  f_name   varchar := nullif(coalesce(p_OpenTemp.Provide_Name, ''), '');
  f_person varchar := nullif(coalesce(p_OpenTemp.Personnel_Name, ''), '');
BEGIN
  f_id := '%' || replace(replace(replace(f_id, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  f_name := '%' || replace(replace(replace(f_name, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  f_person := '%' || replace(replace(replace(f_person, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  RETURN QUERY
  SELECT s.id::varchar, s.W_Name::varchar, s.Provide_id::varchar, s.Provide_Name::varchar,
         s.Date_Time::varchar, s.Personnel_Name::varchar, s.InvoiceNO::varchar,
         s.SaveZT::int, round(sum(s.dj * abs(s.sl) * s.dzl), 4)::numeric,
         sum(abs(s.sl))::numeric, s.dj_bz::varchar
    FROM TempSheet s
   WHERE s.Zt = p_OpenTemp.zt
     AND (f_id IS NULL OR s.id ILIKE f_id)
     AND (f_name IS NULL OR s.Provide_Name ILIKE f_name)
     AND (f_person IS NULL OR s.Personnel_Name ILIKE f_person)
     AND (coalesce(p_OpenTemp.rqzt, 0) <> 1
          OR (s.Date_Time >= p_OpenTemp.rq1 AND s.Date_Time < f_NextDay(p_OpenTemp.rq2)))
     AND (coalesce(p_OpenTemp.SaveZT, 0) <> 0 OR s.SaveZT = 0)
     AND coalesce(s.Chain_ID, '') = coalesce(p_OpenTemp.Chain_ID, '')
   GROUP BY s.id, s.W_Name, s.Provide_id, s.Provide_Name, s.Date_Time, s.Personnel_Name,
            s.InvoiceNO, s.SaveZT, s.dj_bz
   ORDER BY s.Date_Time DESC, s.id DESC;
END;
$$
GO
