DROP FUNCTION IF EXISTS f_Settlement_Balance_Add(varchar, numeric)
GO
-- Adds amount to the kept balance of a settlement account (Settlement_Balance), creating its row
-- on the first movement. The update holds the account's row until the transaction ends, so the
-- postings into one account follow each other. An account without a name has no balance.
CREATE FUNCTION f_Settlement_Balance_Add(acct varchar, amount numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF acct IS NULL OR coalesce(amount, 0) = 0 THEN
    RETURN;
  END IF;
  INSERT INTO Settlement_Balance AS b (Settlement, je)
  VALUES (acct, amount)
  ON CONFLICT (Settlement) DO UPDATE SET je = b.je + EXCLUDED.je;
END
$$
GO
