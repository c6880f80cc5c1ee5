DROP TRIGGER IF EXISTS insert_RK_dqje ON PJ_RK
GO
DROP FUNCTION IF EXISTS insert_RK_dqje()
GO
-- Stamps on a new document of PJ_RK the balance of its settlement account (dqje).
-- The new row already counts in the balance.
CREATE FUNCTION insert_RK_dqje() RETURNS trigger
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
CREATE TRIGGER insert_RK_dqje AFTER INSERT ON PJ_RK
  FOR EACH ROW EXECUTE FUNCTION insert_RK_dqje()
GO
