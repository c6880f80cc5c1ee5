-- Daily document numbering per kind, operator and day.
-- The caller adds one to the first returned text and formats it with four digits at least.
-- Every call hands out a number of its own: the counter row of (day, kind, operator) is
-- advanced under its row lock, so two windows or two connections numbering at the same time
-- never receive the same number, and a number is never handed out twice even before the
-- document that carries it has been posted.  The counter never falls behind the documents
-- already posted that day, and it is not limited to four digits.
CREATE TABLE IF NOT EXISTS Getid_Counter (
  rq varchar(50) NOT NULL,
  zt int NOT NULL,
  u_name varchar(100) NOT NULL,
  seq bigint NOT NULL DEFAULT 0,
  CONSTRAINT getid_counter_key PRIMARY KEY (rq, zt, u_name)
)
GO
DROP FUNCTION IF EXISTS p_Getid
GO
CREATE OR REPLACE FUNCTION p_Getid(rq varchar, zt int, u_name varchar,
                                   INOUT T_Str1 varchar, INOUT T_Str2 varchar)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
  v_day    varchar := coalesce(p_Getid.rq, '');
  v_kind   int := coalesce(p_Getid.zt, 0);
  v_user   varchar := coalesce(p_Getid.u_name, '');
  v_posted bigint;
  v_next   bigint;
BEGIN
  -- The sequence of a number is the run of digits after its last "-".
  IF v_kind = 2 THEN
    SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
      FROM PJ_RK d
     WHERE d.Dj_zt = 1 AND left(d.Date_Time, 10) = v_day AND d.U_Name = v_user;
  ELSIF v_kind = 3 THEN
    SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
      FROM PJ_RK d
     WHERE d.Dj_zt = 2 AND left(d.Date_Time, 10) = v_day AND d.U_Name = v_user;
  ELSIF v_kind = 4 THEN
    -- exchanges ("HH") and counter sales ("LS") share kind 1 but not the numbering
    SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
      FROM PJ_CK d
     WHERE d.dj_zt = 1 AND left(d.id, 2) = 'CK' AND left(d.Date_Time, 10) = v_day
       AND d.U_Name = v_user;
  ELSIF v_kind = 5 THEN
    SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
      FROM PJ_CK d
     WHERE d.dj_zt = 2 AND left(d.Date_Time, 10) = v_day AND d.U_Name = v_user;
  ELSE
    SELECT max(substring(m.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
      FROM StockChange m
     WHERE m.Zt = v_kind AND left(m.Date_Time, 10) = v_day AND m.U_Name = v_user;
  END IF;

  v_posted := coalesce(v_posted, 0);
  INSERT INTO Getid_Counter AS c (rq, zt, u_name, seq)
  VALUES (v_day, v_kind, v_user, v_posted + 1)
  ON CONFLICT ON CONSTRAINT getid_counter_key
  DO UPDATE SET seq = greatest(c.seq, EXCLUDED.seq - 1) + 1
  RETURNING c.seq INTO v_next;

  -- Hand back the sequence just below the reserved one: the caller's "+1" lands on it.
  IF v_next <= 1 THEN
    T_Str1 := '';
  ELSE
    T_Str1 := lpad((v_next - 1)::text, greatest(4, length((v_next - 1)::text)), '0');
  END IF;
  T_Str2 := '';
END;
$$
GO
