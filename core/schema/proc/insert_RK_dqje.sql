DROP TRIGGER IF EXISTS insert_RK_dqje ON PJ_RK
GO
DROP FUNCTION IF EXISTS insert_RK_dqje()
GO
-- Books a new document of PJ_RK into the kept balance of its settlement account (Settlement_Balance)
-- and stamps that balance, which already counts the new row, on it (dqje) as it is written: the
-- money paid (SF) is taken off under the account's row lock, held until the transaction ends, and
-- the balance the subtraction returns is the stamp. One statement, no second version of the row.
-- An account without a name has no balance: the stamp is 0. The account's row is made on its first
-- document, also with nothing paid. Documents changed or removed later are kept in step by
-- Balance_Keep (which leaves the inserts to this trigger).
CREATE FUNCTION insert_RK_dqje() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.Settlement IS NULL THEN
    NEW.dqje := 0;
  ELSE
    INSERT INTO Settlement_Balance AS b (Settlement, je)
    VALUES (NEW.Settlement, -coalesce(NEW.SF, 0))
    ON CONFLICT (Settlement) DO UPDATE SET je = b.je + EXCLUDED.je
    RETURNING b.je INTO NEW.dqje;
  END IF;
  RETURN NEW;
END
$$
GO
CREATE TRIGGER insert_RK_dqje BEFORE INSERT ON PJ_RK
  FOR EACH ROW EXECUTE FUNCTION insert_RK_dqje()
GO
