DROP FUNCTION IF EXISTS p_Getdqje
GO
-- Balance of a settlement account, returned in the column je: the kept balance of Settlement_Balance
-- (see f_dqje for the formula, which gives the same figure by summing the ledger). The account's
-- row stays locked until the caller's transaction ends, so a balance read to be stamped on a row
-- that is about to be written cannot be overtaken by another posting into the account.
CREATE FUNCTION p_Getdqje(Settlement varchar(100), OUT je numeric(19,4))
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  acct varchar := p_Getdqje.Settlement;
BEGIN
  je := 0;
  IF acct IS NULL THEN
    RETURN;
  END IF;
  SELECT b.je INTO je FROM Settlement_Balance b WHERE b.Settlement = acct FOR UPDATE;
  IF NOT FOUND THEN
    INSERT INTO Settlement_Balance (Settlement, je) VALUES (acct, 0) ON CONFLICT DO NOTHING;
    SELECT b.je INTO je FROM Settlement_Balance b WHERE b.Settlement = acct FOR UPDATE;
  END IF;
END
$$
GO
