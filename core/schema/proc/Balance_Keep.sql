-- Keeps Settlement_Balance in step with every row that the balance of a settlement account sums
-- (see f_dqje): the opening amount of the account (Settlement.S_Money), the money paid with
-- supplier-side documents (PJ_RK.SF, subtracted), received with customer-side documents (PJ_CK.SS),
-- the cash and bank entries (Xj_Yh_jl.je under mc), expenses and other income (Fy_Sr_jl.je, zt 0
-- subtracted, zt 1 added) and member top-ups (M_Money.M_M_Money).
-- A row written, changed or removed moves its amount out of the balance of its old account and into
-- that of its new one, in the same transaction; renaming an account in these tables therefore moves
-- its balance along. Emptying one of the tables with TRUNCATE sets all balances again from the
-- ledger.
-- A new document of PJ_CK or PJ_RK is booked by its own insert trigger (insert_CK_dqje,
-- insert_RK_dqje), which stamps the balance on the row as it is written; the triggers here keep
-- the changes and removals of those documents. They are named so that they run before the triggers
-- that stamp dqje on an update (update_...): triggers of one event run in the order of their names,
-- and the stamp reads the balance that already holds its own document.
DROP FUNCTION IF EXISTS Balance_Keep() CASCADE
GO
DROP FUNCTION IF EXISTS Balance_Keep_Truncate() CASCADE
GO
CREATE FUNCTION Balance_Keep() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  old_acct varchar;
  old_amount numeric := 0;
  new_acct varchar;
  new_amount numeric := 0;
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    CASE TG_TABLE_NAME
      WHEN 'pj_ck' THEN old_acct := OLD.Settlement; old_amount := OLD.SS;
      WHEN 'pj_rk' THEN old_acct := OLD.Settlement; old_amount := -OLD.SF;
      WHEN 'xj_yh_jl' THEN old_acct := OLD.mc; old_amount := OLD.je;
      WHEN 'fy_sr_jl' THEN
        old_acct := OLD.Settlement;
        old_amount := CASE OLD.zt WHEN 0 THEN -OLD.je WHEN 1 THEN OLD.je ELSE 0 END;
      WHEN 'm_money' THEN old_acct := OLD.Settlement; old_amount := OLD.M_M_Money;
      WHEN 'settlement' THEN old_acct := OLD.Settlement; old_amount := OLD.S_Money;
    END CASE;
  END IF;
  IF TG_OP IN ('UPDATE', 'INSERT') THEN
    CASE TG_TABLE_NAME
      WHEN 'pj_ck' THEN new_acct := NEW.Settlement; new_amount := NEW.SS;
      WHEN 'pj_rk' THEN new_acct := NEW.Settlement; new_amount := -NEW.SF;
      WHEN 'xj_yh_jl' THEN new_acct := NEW.mc; new_amount := NEW.je;
      WHEN 'fy_sr_jl' THEN
        new_acct := NEW.Settlement;
        new_amount := CASE NEW.zt WHEN 0 THEN -NEW.je WHEN 1 THEN NEW.je ELSE 0 END;
      WHEN 'm_money' THEN new_acct := NEW.Settlement; new_amount := NEW.M_M_Money;
      WHEN 'settlement' THEN new_acct := NEW.Settlement; new_amount := NEW.S_Money;
    END CASE;
  END IF;
  old_amount := coalesce(old_amount, 0);
  new_amount := coalesce(new_amount, 0);
  IF old_acct IS NOT DISTINCT FROM new_acct THEN
    PERFORM f_Settlement_Balance_Add(new_acct, new_amount - old_amount);
  ELSIF old_acct IS NULL OR (new_acct IS NOT NULL AND new_acct < old_acct) THEN
    -- two accounts: their rows are locked in the order of their names
    PERFORM f_Settlement_Balance_Add(new_acct, new_amount);
    PERFORM f_Settlement_Balance_Add(old_acct, -old_amount);
  ELSE
    PERFORM f_Settlement_Balance_Add(old_acct, -old_amount);
    PERFORM f_Settlement_Balance_Add(new_acct, new_amount);
  END IF;
  RETURN NULL;
END
$$
GO
CREATE FUNCTION Balance_Keep_Truncate() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM f_Settlement_Balance_Rebuild();
  RETURN NULL;
END
$$
GO
CREATE TRIGGER Balance_Keep AFTER DELETE OR UPDATE OF Settlement, SS ON PJ_CK
  FOR EACH ROW EXECUTE FUNCTION Balance_Keep()
GO
CREATE TRIGGER Balance_Keep AFTER DELETE OR UPDATE OF Settlement, SF ON PJ_RK
  FOR EACH ROW EXECUTE FUNCTION Balance_Keep()
GO
CREATE TRIGGER Balance_Keep AFTER INSERT OR DELETE OR UPDATE OF mc, je ON Xj_Yh_jl
  FOR EACH ROW EXECUTE FUNCTION Balance_Keep()
GO
CREATE TRIGGER Balance_Keep AFTER INSERT OR DELETE OR UPDATE OF Settlement, je, zt ON Fy_Sr_jl
  FOR EACH ROW EXECUTE FUNCTION Balance_Keep()
GO
CREATE TRIGGER Balance_Keep AFTER INSERT OR DELETE OR UPDATE OF Settlement, M_M_Money ON M_Money
  FOR EACH ROW EXECUTE FUNCTION Balance_Keep()
GO
CREATE TRIGGER Balance_Keep AFTER INSERT OR DELETE OR UPDATE OF Settlement, S_Money ON Settlement
  FOR EACH ROW EXECUTE FUNCTION Balance_Keep()
GO
CREATE TRIGGER Balance_Keep_Truncate AFTER TRUNCATE ON PJ_CK
  FOR EACH STATEMENT EXECUTE FUNCTION Balance_Keep_Truncate()
GO
CREATE TRIGGER Balance_Keep_Truncate AFTER TRUNCATE ON PJ_RK
  FOR EACH STATEMENT EXECUTE FUNCTION Balance_Keep_Truncate()
GO
CREATE TRIGGER Balance_Keep_Truncate AFTER TRUNCATE ON Xj_Yh_jl
  FOR EACH STATEMENT EXECUTE FUNCTION Balance_Keep_Truncate()
GO
CREATE TRIGGER Balance_Keep_Truncate AFTER TRUNCATE ON Fy_Sr_jl
  FOR EACH STATEMENT EXECUTE FUNCTION Balance_Keep_Truncate()
GO
CREATE TRIGGER Balance_Keep_Truncate AFTER TRUNCATE ON M_Money
  FOR EACH STATEMENT EXECUTE FUNCTION Balance_Keep_Truncate()
GO
-- Settlement is referred to by no key, so TRUNCATE Settlement works too.
CREATE TRIGGER Balance_Keep_Truncate AFTER TRUNCATE ON Settlement
  FOR EACH STATEMENT EXECUTE FUNCTION Balance_Keep_Truncate()
GO
-- The balances as they stand when the triggers take over.
SELECT f_Settlement_Balance_Rebuild()
GO
