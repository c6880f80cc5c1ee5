DROP TRIGGER IF EXISTS update_RK_dqje ON PJ_RK
GO
DROP FUNCTION IF EXISTS update_RK_dqje()
GO
-- Stamps on a document whose SF is set by an update of PJ_RK the balance of its settlement account (dqje).
-- The balance is taken with the row's new values, after the update.
CREATE FUNCTION update_RK_dqje() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  balance numeric(19,4);
BEGIN
  SELECT je INTO balance FROM p_Getdqje(NEW.Settlement);
  -- Planned for the number on every run (not kept): a plan kept from when the table was a page
  -- would read the whole table to find the one row.
  EXECUTE 'UPDATE PJ_RK SET dqje = $1 WHERE id = $2' USING balance, NEW.id;
  RETURN NULL;
END
$$
GO
CREATE TRIGGER update_RK_dqje AFTER UPDATE OF SF ON PJ_RK
  FOR EACH ROW EXECUTE FUNCTION update_RK_dqje()
GO
