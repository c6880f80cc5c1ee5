DROP TRIGGER IF EXISTS update_CK_dqje ON PJ_CK
GO
DROP FUNCTION IF EXISTS update_CK_dqje()
GO
-- Stamps on a document whose SS is set by an update of PJ_CK the balance of its settlement account (dqje).
-- The balance is taken with the row's new values, after the update.
CREATE FUNCTION update_CK_dqje() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  balance numeric(19,4);
BEGIN
  SELECT je INTO balance FROM p_Getdqje(NEW.Settlement);
  -- Planned for the number on every run (not kept): a plan kept from when the table was a page
  -- would read the whole table to find the one row.
  EXECUTE 'UPDATE PJ_CK SET dqje = $1 WHERE id = $2' USING balance, NEW.id;
  RETURN NULL;
END
$$
GO
CREATE TRIGGER update_CK_dqje AFTER UPDATE OF SS ON PJ_CK
  FOR EACH ROW EXECUTE FUNCTION update_CK_dqje()
GO
