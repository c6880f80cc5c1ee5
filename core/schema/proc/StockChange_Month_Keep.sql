-- Keeps StockChange_Month (steps 75, 79) and StockChange_Year (step 82) in step with the movements: a
-- movement written adds its stock effect, its effect in split-off units (f_StockEffectCount) and one
-- to the row of its month, goods, warehouse and branch, and to the row of its year; a movement
-- removed takes them away again; a change of any column the figure depends on moves them from the
-- old rows to the new ones. A row whose movements are all gone is removed. Lot bookkeeping (T_SL,
-- Lot_SL) and the other columns fire nothing. Emptying StockChange with TRUNCATE empties the kept
-- figures too.
DROP FUNCTION IF EXISTS StockChange_Month_Keep() CASCADE
GO
DROP FUNCTION IF EXISTS StockChange_Month_Keep_Truncate() CASCADE
GO
DROP FUNCTION IF EXISTS f_StockChange_Month_Add(varchar, varchar, varchar, varchar, numeric, integer)
GO
DROP FUNCTION IF EXISTS f_StockChange_Month_Add(varchar, varchar, varchar, varchar, numeric, integer, numeric)
GO
CREATE FUNCTION f_StockChange_Month_Add(a_ym varchar, a_P_ID varchar, a_W_Name varchar, a_Chain_ID varchar,
                                        a_sl numeric, a_n integer, a_cnt numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  left_n integer;
BEGIN
  IF a_n >= 0 THEN
    INSERT INTO StockChange_Month AS m (ym, P_ID, W_Name, Chain_ID, sl, n, cnt)
    VALUES (a_ym, coalesce(a_P_ID, ''), coalesce(a_W_Name, ''), coalesce(a_Chain_ID, ''), a_sl, a_n, a_cnt)
    ON CONFLICT (ym, P_ID, W_Name, Chain_ID)
      DO UPDATE SET sl = m.sl + excluded.sl, n = m.n + excluded.n, cnt = m.cnt + excluded.cnt;
  ELSE
    UPDATE StockChange_Month m SET sl = m.sl + a_sl, n = m.n + a_n, cnt = m.cnt + a_cnt
     WHERE m.ym = a_ym AND m.P_ID = coalesce(a_P_ID, '') AND m.W_Name = coalesce(a_W_Name, '')
       AND m.Chain_ID = coalesce(a_Chain_ID, '')
    RETURNING m.n INTO left_n;
    IF left_n = 0 THEN
      DELETE FROM StockChange_Month m
       WHERE m.ym = a_ym AND m.P_ID = coalesce(a_P_ID, '') AND m.W_Name = coalesce(a_W_Name, '')
         AND m.Chain_ID = coalesce(a_Chain_ID, '') AND m.n = 0;
    END IF;
  END IF;
  -- the year's row the same way
  IF a_n >= 0 THEN
    INSERT INTO StockChange_Year AS m (y, P_ID, W_Name, Chain_ID, sl, n, cnt)
    VALUES (left(a_ym, 4), coalesce(a_P_ID, ''), coalesce(a_W_Name, ''), coalesce(a_Chain_ID, ''), a_sl, a_n, a_cnt)
    ON CONFLICT (y, P_ID, W_Name, Chain_ID)
      DO UPDATE SET sl = m.sl + excluded.sl, n = m.n + excluded.n, cnt = m.cnt + excluded.cnt;
  ELSE
    UPDATE StockChange_Year m SET sl = m.sl + a_sl, n = m.n + a_n, cnt = m.cnt + a_cnt
     WHERE m.y = left(a_ym, 4) AND m.P_ID = coalesce(a_P_ID, '') AND m.W_Name = coalesce(a_W_Name, '')
       AND m.Chain_ID = coalesce(a_Chain_ID, '')
    RETURNING m.n INTO left_n;
    IF left_n = 0 THEN
      DELETE FROM StockChange_Year m
       WHERE m.y = left(a_ym, 4) AND m.P_ID = coalesce(a_P_ID, '') AND m.W_Name = coalesce(a_W_Name, '')
         AND m.Chain_ID = coalesce(a_Chain_ID, '') AND m.n = 0;
    END IF;
  END IF;
END
$$
GO
CREATE FUNCTION StockChange_Month_Keep() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  old_counts boolean := false;
  new_counts boolean := false;
BEGIN
  IF TG_OP = 'INSERT' THEN
    -- a posting's movement: an upsert into its month and its year, written out here rather than through
    -- the function above
    IF NEW.Date_Time IS NOT NULL AND coalesce(NEW.wx_zt, 0) <> 1 THEN
      INSERT INTO StockChange_Month AS m (ym, P_ID, W_Name, Chain_ID, sl, n, cnt)
      VALUES (left(NEW.Date_Time, 7), coalesce(NEW.P_ID, ''), coalesce(NEW.W_Name, ''), coalesce(NEW.Chain_ID, ''),
              f_StockEffect(NEW.Zt, NEW.Unit_SL, NEW.Sl), 1, f_StockEffectCount(NEW.Zt, NEW.Unit_SL, NEW.Sl, NEW.P_ID))
      ON CONFLICT (ym, P_ID, W_Name, Chain_ID)
        DO UPDATE SET sl = m.sl + excluded.sl, n = m.n + 1, cnt = m.cnt + excluded.cnt;
      INSERT INTO StockChange_Year AS m (y, P_ID, W_Name, Chain_ID, sl, n, cnt)
      VALUES (left(NEW.Date_Time, 4), coalesce(NEW.P_ID, ''), coalesce(NEW.W_Name, ''), coalesce(NEW.Chain_ID, ''),
              f_StockEffect(NEW.Zt, NEW.Unit_SL, NEW.Sl), 1, f_StockEffectCount(NEW.Zt, NEW.Unit_SL, NEW.Sl, NEW.P_ID))
      ON CONFLICT (y, P_ID, W_Name, Chain_ID)
        DO UPDATE SET sl = m.sl + excluded.sl, n = m.n + 1, cnt = m.cnt + excluded.cnt;
    END IF;
    RETURN NULL;
  END IF;
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    old_counts := OLD.Date_Time IS NOT NULL AND coalesce(OLD.wx_zt, 0) <> 1;
  END IF;
  IF TG_OP IN ('UPDATE', 'INSERT') THEN
    new_counts := NEW.Date_Time IS NOT NULL AND coalesce(NEW.wx_zt, 0) <> 1;
  END IF;
  IF old_counts AND new_counts AND left(OLD.Date_Time, 7) = left(NEW.Date_Time, 7)
     AND coalesce(OLD.P_ID, '') = coalesce(NEW.P_ID, '') AND coalesce(OLD.W_Name, '') = coalesce(NEW.W_Name, '')
     AND coalesce(OLD.Chain_ID, '') = coalesce(NEW.Chain_ID, '') THEN
    -- the same row: only the effect changes
    IF f_StockEffect(NEW.Zt, NEW.Unit_SL, NEW.Sl) IS DISTINCT FROM f_StockEffect(OLD.Zt, OLD.Unit_SL, OLD.Sl) THEN
      PERFORM f_StockChange_Month_Add(left(NEW.Date_Time, 7), NEW.P_ID, NEW.W_Name, NEW.Chain_ID,
                                      f_StockEffect(NEW.Zt, NEW.Unit_SL, NEW.Sl)
                                        - f_StockEffect(OLD.Zt, OLD.Unit_SL, OLD.Sl), 0,
                                      f_StockEffectCount(NEW.Zt, NEW.Unit_SL, NEW.Sl, NEW.P_ID)
                                        - f_StockEffectCount(OLD.Zt, OLD.Unit_SL, OLD.Sl, OLD.P_ID));
    END IF;
    RETURN NULL;
  END IF;
  IF old_counts THEN
    PERFORM f_StockChange_Month_Add(left(OLD.Date_Time, 7), OLD.P_ID, OLD.W_Name, OLD.Chain_ID,
                                    -f_StockEffect(OLD.Zt, OLD.Unit_SL, OLD.Sl), -1,
                                    -f_StockEffectCount(OLD.Zt, OLD.Unit_SL, OLD.Sl, OLD.P_ID));
  END IF;
  IF new_counts THEN
    PERFORM f_StockChange_Month_Add(left(NEW.Date_Time, 7), NEW.P_ID, NEW.W_Name, NEW.Chain_ID,
                                    f_StockEffect(NEW.Zt, NEW.Unit_SL, NEW.Sl), 1,
                                    f_StockEffectCount(NEW.Zt, NEW.Unit_SL, NEW.Sl, NEW.P_ID));
  END IF;
  RETURN NULL;
END
$$
GO
CREATE FUNCTION StockChange_Month_Keep_Truncate() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM StockChange_Month;
  DELETE FROM StockChange_Year;
  RETURN NULL;
END
$$
GO
CREATE TRIGGER StockChange_Month_Keep
  AFTER INSERT OR DELETE OR UPDATE OF Date_Time, P_ID, W_Name, Chain_ID, Zt, Unit_SL, Sl, wx_zt ON StockChange
  FOR EACH ROW EXECUTE FUNCTION StockChange_Month_Keep()
GO
CREATE TRIGGER StockChange_Month_Keep_Truncate AFTER TRUNCATE ON StockChange
  FOR EACH STATEMENT EXECUTE FUNCTION StockChange_Month_Keep_Truncate()
GO
