DROP FUNCTION IF EXISTS p_SaveCK
GO
-- Writes the header of a posted customer-side document (sale, sales return, exchange) and settles what
-- hangs on it: the customer's balance, the money received, the cost of sales, the pending sheet and the
-- sales order the lines came from, the sale a return refers to, and the staged lines.
-- Runs inside the posting's transaction, after the stock and movement rows of the lines are written.
-- Any error (a document number that exists already, a text too long) is raised, so the caller rolls
-- back the whole posting and the staged lines stay in T_Table for another try.
CREATE FUNCTION p_SaveCK(
  id             varchar(100),
  Date_Time      varchar(100),
  C_id           varchar(100),
  C_Name         varchar(500),
  W_Name         varchar(100),
  InvoiceNO      varchar(100),
  YS_je          numeric(19,4),
  SS_je          numeric(19,4),
  YH_je          numeric(19,4),
  Personnel_Name varchar(100),
  bz             varchar(1000),
  dj_zt          integer,
  Settlement     varchar(100),
  SS             numeric(19,4),
  sm             varchar(1000),
  HK_Date_Time   varchar(100),
  YH             numeric(19,4),
  FK_xj          numeric(19,4),
  FK_czk         numeric(19,4),
  FK_xyk         numeric(19,4),
  FK_djq         numeric(19,4),
  U_Name         varchar(100),
  XS_CB          numeric(19,4),
  Chain_ID       varchar(100),
  th_id          varchar(50),
  YFK_JE         numeric(19,4),
  Temp_ID        varchar(20),
  XSDD_ID        varchar(20)
) RETURNS void
LANGUAGE plpgsql VOLATILE
-- Its statements read one document's rows through the index on its number whatever the size of the
-- table when their plans were made (a plan made while a table was a page, and kept, would otherwise
-- read the whole table each time), and are planned once per session, not on every call.
SET enable_seqscan = off AS $$
#variable_conflict use_column
DECLARE
  doc_id   varchar := p_SaveCK.id;
  cost     numeric;
  due      numeric := coalesce(p_SaveCK.YS_je, 0);
  received numeric := coalesce(p_SaveCK.SS_je, 0);
  discount numeric := coalesce(p_SaveCK.YH_je, 0);
BEGIN
  -- 1. The header, with the cost of sales from the document's movement rows (written before this
  -- call) and, by the insert trigger, the balance of its account (dqje): the row is written once.
  -- A number that exists already is found by the key the insert goes through, also when its
  -- document is being posted at the same time.
  SELECT coalesce(sum(round(coalesce(m.Cb, 0) * coalesce(m.Sl, 0), 4)), 0) INTO cost
    FROM StockChange m WHERE m.id = doc_id;
  INSERT INTO PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, Personnel_Name,
                     bz, dj_zt, Settlement, SS, sm, HK_Date_Time, YH, FK_xj, U_Name, XS_CB, Chain_ID,
                     FK_czk, FK_xyk, FK_djq, yfk_je)
  VALUES (doc_id, p_SaveCK.Date_Time, p_SaveCK.C_id, p_SaveCK.C_Name, p_SaveCK.W_Name, p_SaveCK.InvoiceNO,
          p_SaveCK.YS_je, p_SaveCK.SS_je, p_SaveCK.YH_je, p_SaveCK.Personnel_Name, p_SaveCK.bz, p_SaveCK.dj_zt,
          p_SaveCK.Settlement, p_SaveCK.SS, p_SaveCK.sm, p_SaveCK.HK_Date_Time, p_SaveCK.YH, p_SaveCK.FK_xj,
          p_SaveCK.U_Name, cost, p_SaveCK.Chain_ID, p_SaveCK.FK_czk, p_SaveCK.FK_xyk,
          p_SaveCK.FK_djq, p_SaveCK.YFK_JE)
  ON CONFLICT (id) DO NOTHING;
  IF NOT FOUND THEN
    RAISE EXCEPTION '单据号[%]已经存在，单据没有保存！', doc_id USING ERRCODE = 'unique_violation';
  END IF;

  -- 2. Customer balance. The part settled from the prepayment is owed no more, but the prepayment
  --    already lowered the balance when it was received, so the net change is due - received - discount.
  IF due - received - discount <> 0 THEN
    UPDATE CustomerBasic SET C_Money = coalesce(C_Money, 0) + (due - received - discount)
     WHERE C_ID = p_SaveCK.C_id;
  END IF;

  -- 3. The money received with the document.
  IF received <> 0 THEN
    INSERT INTO KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Settlement, zt, C_id, C_Name, Yh_je, Personnel_Name)
    VALUES (doc_id, doc_id, p_SaveCK.Date_Time, p_SaveCK.SS_je, p_SaveCK.Settlement, p_SaveCK.dj_zt,
            p_SaveCK.C_id, p_SaveCK.C_Name, p_SaveCK.YH_je, p_SaveCK.Personnel_Name);
  END IF;

  -- 4. and 5. Take the posted quantities off the pending sheet and the sales order the lines came from.
  IF coalesce(p_SaveCK.Temp_ID, '') <> '' THEN
    PERFORM f_TakeOverSheet(p_SaveCK.Temp_ID, doc_id);
  END IF;
  IF coalesce(p_SaveCK.XSDD_ID, '') <> '' THEN
    PERFORM f_TakeOverSheet(p_SaveCK.XSDD_ID, doc_id);
  END IF;

  -- 6. A return marks the sale it refers to.
  IF coalesce(p_SaveCK.th_id, '') <> '' THEN
    -- Doc_SourceTaken keeps the mark and whether this document set it (sl 1) or found it set (0).
    INSERT INTO Doc_SourceTaken (doc_id, source_id, kind, sl, Date_Time)
    SELECT doc_id, r.id, 2, CASE WHEN coalesce(r.th_zt, 0) = 1 THEN 0 ELSE 1 END,
           to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')
      FROM PJ_CK r WHERE r.id = p_SaveCK.th_id;
    UPDATE PJ_CK r SET th_zt = 1 WHERE r.id = p_SaveCK.th_id;
  END IF;

  -- 7. The staged lines are posted (the lines of the documents posted since the table's last
  -- vacuum are still in it: the index finds this document's).
  DELETE FROM T_Table t WHERE t.id = doc_id;
END
$$
GO
