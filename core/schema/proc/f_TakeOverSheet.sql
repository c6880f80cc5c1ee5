DROP FUNCTION IF EXISTS f_TakeOverSheet
GO
-- Takes the quantities a document posts off the pending sheet or order its lines came from.
-- The staged quantities (T_Table under the document's number) of one goods and batch are summed and
-- taken from the sheet's lines of that goods and batch in their order; a line never goes below 0
-- (the last line takes the rest). The sheet is done (SaveZT 1) when the quantities left on it add
-- up to 0 as a quantity, so a remainder of 0.4 keeps it open. Used by p_SaveCK and p_SaveRK, and by
-- the parking of a document taken from an order (how = 4).
-- A goods whose batch the sheet does not hold is then taken off its lines of that goods in other
-- batches (a line whose lot was changed before the posting).
-- Doc_SourceTaken keeps what was taken, per goods and batch (kind 1, or `how`), and that the sheet
-- was marked done by this document (kind 3), so that a reversal can give it back.
CREATE FUNCTION f_TakeOverSheet(sheet varchar, doc_id varchar, how int DEFAULT 1) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  k        record;
  line     record;
  rest     numeric;
  take     numeric;
  before   numeric;
  after    numeric;
  was_open boolean;
  n_lines  bigint;
  open_qty numeric;
  stamp    varchar := to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS');
BEGIN
  IF coalesce(sheet, '') = '' THEN
    RETURN;
  END IF;
  PERFORM 1 FROM TempSheet WHERE id = sheet FOR UPDATE;
  was_open := EXISTS (SELECT 1 FROM TempSheet WHERE id = sheet AND coalesce(SaveZT, 0) <> 1);
  FOR k IN SELECT P_ID, coalesce(ph, '') AS ph, sum(coalesce(sl, 0)) AS qty
             FROM T_Table WHERE id = doc_id
            GROUP BY P_ID, coalesce(ph, '') LOOP
    SELECT coalesce(sum(coalesce(sl, 0)), 0) INTO before
      FROM TempSheet WHERE id = sheet AND P_ID = k.P_ID AND coalesce(ph, '') = k.ph;
    rest := k.qty;
    FOR line IN SELECT ctid AS rid, coalesce(sl, 0) AS sl,
                       row_number() OVER (ORDER BY ctid) = count(*) OVER () AS is_last
                  FROM TempSheet
                 WHERE id = sheet AND P_ID = k.P_ID AND coalesce(ph, '') = k.ph
                 ORDER BY ctid LOOP
      IF line.is_last THEN
        take := rest;
      ELSE
        take := greatest(0, least(line.sl, rest));
      END IF;
      UPDATE TempSheet SET sl = coalesce(sl, 0) - take WHERE ctid = line.rid;
      rest := rest - take;
    END LOOP;
    UPDATE TempSheet SET sl = 0 WHERE id = sheet AND P_ID = k.P_ID AND coalesce(ph, '') = k.ph AND sl < 0;
    SELECT coalesce(sum(coalesce(sl, 0)), 0) INTO after
      FROM TempSheet WHERE id = sheet AND P_ID = k.P_ID AND coalesce(ph, '') = k.ph;
    IF before <> after THEN
      INSERT INTO Doc_SourceTaken (doc_id, source_id, kind, P_ID, ph, sl, Date_Time)
      VALUES (doc_id, sheet, coalesce(how, 1), k.P_ID, k.ph, before - after, stamp);
    END IF;
  END LOOP;
  -- A goods posted in a batch the sheet does not hold (its line's lot was changed before the
  -- posting: the one parked was used up or gone) is taken off the sheet's lines of that goods in
  -- other batches, in their order, each down to 0 at the most; each take is kept under the batch of
  -- the line it came off, so that a reversal gives it back there.
  FOR k IN SELECT g.P_ID, g.ph, g.qty
             FROM (SELECT t.P_ID, coalesce(t.ph, '') AS ph, sum(coalesce(t.sl, 0)) AS qty
                     FROM T_Table t WHERE t.id = doc_id
                    GROUP BY t.P_ID, coalesce(t.ph, '')) g
            WHERE NOT EXISTS (SELECT 1 FROM TempSheet s WHERE s.id = sheet AND s.P_ID = g.P_ID
                                 AND coalesce(s.ph, '') = g.ph) LOOP
    rest := k.qty;
    FOR line IN SELECT ctid AS rid, coalesce(sl, 0) AS sl, coalesce(ph, '') AS ph
                  FROM TempSheet
                 WHERE id = sheet AND P_ID = k.P_ID AND coalesce(sl, 0) > 0
                 ORDER BY ctid LOOP
      EXIT WHEN rest <= 0;
      take := least(line.sl, rest);
      UPDATE TempSheet SET sl = coalesce(sl, 0) - take WHERE ctid = line.rid;
      rest := rest - take;
      INSERT INTO Doc_SourceTaken (doc_id, source_id, kind, P_ID, ph, sl, Date_Time)
      VALUES (doc_id, sheet, coalesce(how, 1), k.P_ID, line.ph, take, stamp);
    END LOOP;
  END LOOP;
  UPDATE TempSheet SET sl = 0 WHERE id = sheet AND sl < 0;
  SELECT count(*), coalesce(sum(sl), 0) INTO n_lines, open_qty FROM TempSheet WHERE id = sheet;
  IF n_lines > 0 AND open_qty = 0 THEN
    UPDATE TempSheet SET SaveZT = 1 WHERE id = sheet;
    IF was_open THEN
      INSERT INTO Doc_SourceTaken (doc_id, source_id, kind, Date_Time) VALUES (doc_id, sheet, 3, stamp);
    END IF;
  END IF;
END
$$
GO
