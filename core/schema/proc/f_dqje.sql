DROP FUNCTION IF EXISTS f_dqje
GO
-- Balance of a settlement account (cash box, bank account) over all of its rows, whatever their date:
--     the opening amount Settlement.S_Money
--   - the money paid with supplier-side documents (PJ_RK.SF)
--   + the money received with customer-side documents (PJ_CK.SS)
--   + the cash and bank entries (Xj_Yh_jl.je, account in mc)
--   - the expenses (Fy_Sr_jl.je, zt 0)
--   + the other income (Fy_Sr_jl.je, zt 1)
--   + the member top-ups (M_Money.M_M_Money)
-- Parts without rows count 0; an account without any row at all has balance 0.
-- This is the proof of the balance that the triggers Balance_Keep keep in Settlement_Balance, which
-- p_Getdqje, the document triggers and the data module's Getdqje read: both give the same figure,
-- but this one reads every row of the account and grows with the ledger.
--
-- Before summing, the function takes a lock on the account for the rest of the transaction, so that
-- two callers summing one account see each other's committed rows.
CREATE FUNCTION f_dqje(Settlement varchar(100)) RETURNS numeric(19,4)
LANGUAGE plpgsql VOLATILE AS $$
#variable_conflict use_column
DECLARE
  acct  varchar := f_dqje.Settlement;
  total numeric;
BEGIN
  IF acct IS NULL THEN
    RETURN 0;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtext('f_dqje'), hashtext(acct));
  SELECT coalesce((SELECT sum(S_Money) FROM Settlement WHERE Settlement = acct), 0)
       - coalesce((SELECT sum(SF) FROM PJ_RK WHERE Settlement = acct), 0)
       + coalesce((SELECT sum(SS) FROM PJ_CK WHERE Settlement = acct), 0)
       + coalesce((SELECT sum(je) FROM Xj_Yh_jl WHERE mc = acct), 0)
       - coalesce((SELECT sum(je) FROM Fy_Sr_jl WHERE Settlement = acct AND zt = 0), 0)
       + coalesce((SELECT sum(je) FROM Fy_Sr_jl WHERE Settlement = acct AND zt = 1), 0)
       + coalesce((SELECT sum(M_M_Money) FROM M_Money WHERE Settlement = acct), 0)
    INTO total;
  RETURN round(total, 4);
END
$$
GO
