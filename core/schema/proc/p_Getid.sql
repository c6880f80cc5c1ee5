-- Daily document numbering per kind, operator and day. Kinds: 2 receipts, 3 purchase returns,
-- 4 sales, 5 sales returns, 15 exchanges, 22 purchase orders and 44 sales orders (both counted over
-- all operators), 6 repair orders (counted over all operators, from the repair orders posted and
-- parked that day), 16 quotations ("GJ", counted over all operators, from the quotations saved that
-- day), any other kind the stock-movement kind of its sheets (7 transfers, 9 loss,
-- 10 overflow, 11 split, 13 bundle).
-- The caller adds one to the first returned text and formats it with four digits at least.
-- Every call hands out a number of its own: the counter row of (day, kind, operator) is
-- advanced under its row lock, so two windows or two connections numbering at the same time
-- never receive the same number, and a number is never handed out twice even before the
-- document that carries it has been posted.  A counter starts after the documents already
-- posted that day, and it is not limited to four digits.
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
  v_end    varchar;
  v_posted bigint;
  v_next   bigint;
BEGIN
  -- The counter of the day, kind and operator hands out the number: one indexed row, whatever the
  -- size of the ledger.
  UPDATE Getid_Counter c SET seq = c.seq + 1
   WHERE c.rq = v_day AND c.zt = v_kind AND c.u_name = v_user
  RETURNING c.seq INTO v_next;

  IF v_next IS NULL THEN
    -- The first number of the day for this kind and operator starts after what was posted that
    -- day already (documents numbered before the counter existed). The day is a range on
    -- Date_Time, which the Date_Time indexes serve; the sequence of a number is the run of digits
    -- after its last "-".
    v_end := f_NextDay(v_day);
    IF v_kind = 2 THEN
      SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM PJ_RK d
       WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND d.Dj_zt = 1 AND d.U_Name = v_user;
    ELSIF v_kind = 3 THEN
      SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM PJ_RK d
       WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND d.Dj_zt = 2 AND d.U_Name = v_user;
    ELSIF v_kind = 4 THEN
      -- exchanges ("HH") and counter sales ("LS") share kind 1 but not the numbering
      SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM PJ_CK d
       WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND d.dj_zt = 1 AND left(d.id, 2) = 'CK'
         AND d.U_Name = v_user;
    ELSIF v_kind = 15 THEN
      -- exchanges ("HH"): sales-side documents of kind 1 numbered "HH"
      SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM PJ_CK d
       WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND d.dj_zt = 1 AND left(d.id, 2) = 'HH'
         AND d.U_Name = v_user;
    ELSIF v_kind IN (22, 44) THEN
      -- purchase ("CD") and sales ("XD") orders: the orders of the day of every operator (the caller
      -- passes an empty operator, so that one counter serves them all)
      SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM TempSheet d
       WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND d.Zt = v_kind;
    ELSIF v_kind = 6 THEN
      -- repair orders ("WX"): posted (ledger rows of kind 6) and parked (pending sheets of kind 6)
      -- that day, by every operator (the caller passes an empty operator)
      SELECT greatest(
               (SELECT max(substring(m.id FROM '-([0-9]{1,9})$')::bigint)
                  FROM StockChange m
                 WHERE m.Date_Time >= v_day AND m.Date_Time < v_end AND m.Zt = 6),
               (SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint)
                  FROM TempSheet d
                 WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND d.Zt = 6))
        INTO v_posted;
    ELSIF v_kind = 16 THEN
      -- quotations ("GJ"): the quotations saved that day, by every operator (the caller passes an
      -- empty operator)
      SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM Quotations d
       WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND left(d.id, 2) = 'GJ';
    ELSIF v_kind = 5 THEN
      SELECT max(substring(d.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM PJ_CK d
       WHERE d.Date_Time >= v_day AND d.Date_Time < v_end AND d.dj_zt = 2 AND d.U_Name = v_user;
    ELSE
      SELECT max(substring(m.id FROM '-([0-9]{1,9})$')::bigint) INTO v_posted
        FROM StockChange m
       WHERE m.Date_Time >= v_day AND m.Date_Time < v_end AND m.Zt = v_kind AND m.U_Name = v_user;
    END IF;

    v_posted := coalesce(v_posted, 0);
    INSERT INTO Getid_Counter AS c (rq, zt, u_name, seq)
    VALUES (v_day, v_kind, v_user, v_posted + 1)
    ON CONFLICT ON CONSTRAINT getid_counter_key
    DO UPDATE SET seq = greatest(c.seq, EXCLUDED.seq - 1) + 1
    RETURNING c.seq INTO v_next;
  END IF;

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
