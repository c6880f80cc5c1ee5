DROP TRIGGER IF EXISTS insert_CK_dqje ON PJ_CK
GO
DROP FUNCTION IF EXISTS insert_CK_dqje()
GO
-- Stamps on a new document of PJ_CK the balance of its settlement account (dqje).
-- The new row already counts in the balance.
CREATE FUNCTION insert_CK_dqje() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  balance numeric(19,4);
BEGIN
  SELECT je INTO balance FROM p_Getdqje(NEW.Settlement);
  UPDATE PJ_CK SET dqje = balance WHERE id = NEW.id;
  RETURN NULL;
END
$$
GO
CREATE TRIGGER insert_CK_dqje AFTER INSERT ON PJ_CK
  FOR EACH ROW EXECUTE FUNCTION insert_CK_dqje()
GO
