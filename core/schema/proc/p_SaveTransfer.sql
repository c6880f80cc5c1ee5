DROP FUNCTION IF EXISTS p_SaveTransfer
GO
-- Writes a transfer between two settlement accounts: the row "转账出款" of the source account and
-- the row "转账入款" of the target account under the identifier in_new_id, each with its account's
-- balance after it. A changed transfer names its old identifier in in_old_id: its rows go first.
-- The identifiers' lock is taken first, then the kept balances of every account the save touches,
-- in the order of their names as the balance triggers lock them, so that two saves over the same
-- accounts wait for each other instead of deadlocking. Only then is in_new_id looked up: each
-- statement here sees what was committed while it waited, so a transfer saved meanwhile under the
-- same identifier is found. An identifier in use already writes nothing and returns taken: the caller
-- stamps another one under the lock it now holds and calls again. xid is the transaction's id,
-- which the caller's commit needs.
CREATE FUNCTION p_SaveTransfer(in_new_id varchar, in_old_id varchar, in_from_acct varchar, in_to_acct varchar,
                               in_amount numeric, in_at_time varchar, in_handler varchar, in_remark varchar,
                               in_user_name varchar, in_sm_out varchar, in_sm_in varchar,
                               OUT taken boolean, OUT xid text)
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  acct varchar;
  bal_from numeric;
  bal_to numeric;
BEGIN
  PERFORM pg_advisory_xact_lock(hashtext('Xj_Yh_jl.T_ID'));
  FOR acct IN
    SELECT a.s FROM (SELECT in_from_acct AS s UNION SELECT in_to_acct
                     UNION SELECT j.mc FROM Xj_Yh_jl j WHERE coalesce(in_old_id, '') <> '' AND j.T_ID = in_old_id) a
     WHERE a.s IS NOT NULL ORDER BY a.s
  LOOP
    PERFORM p_Getdqje(acct);
  END LOOP;
  -- The tables of every kind of document number (documents with a header, ledger rows of sheets
  -- without one, count sheets, cash and bank movements).
  taken := EXISTS (SELECT 1 FROM PJ_CK WHERE id = in_new_id UNION ALL SELECT 1 FROM PJ_RK WHERE id = in_new_id
                   UNION ALL SELECT 1 FROM StockChange WHERE id = in_new_id
                   UNION ALL SELECT 1 FROM StockPD WHERE PD_ID = in_new_id
                   UNION ALL SELECT 1 FROM Xj_Yh_jl WHERE T_ID = in_new_id);
  IF taken THEN
    RETURN;
  END IF;
  IF coalesce(in_old_id, '') <> '' THEN
    DELETE FROM Xj_Yh_jl WHERE T_ID = in_old_id;
  END IF;
  -- The balances as they stand now, the old rows taken out by their triggers.
  SELECT g.je INTO bal_from FROM p_Getdqje(in_from_acct) g;
  SELECT g.je INTO bal_to FROM p_Getdqje(in_to_acct) g;
  INSERT INTO Xj_Yh_jl (mc, je, rq, Personnel_Name, bz, U_Name, sm, T_ID, dqje)
  VALUES (in_from_acct, -in_amount, in_at_time, in_handler, in_remark, in_user_name, in_sm_out, in_new_id,
          bal_from - in_amount),
         (in_to_acct, in_amount, in_at_time, in_handler, in_remark, in_user_name, in_sm_in, in_new_id,
          bal_to + in_amount);
  xid := pg_current_xact_id()::text;
END
$$
GO
