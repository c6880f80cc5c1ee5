DROP FUNCTION IF EXISTS p_SaveRK
GO
-- Writes the header of a posted supplier-side document (purchase receipt, purchase return) and settles
-- what hangs on it: the supplier's balance, the money paid, the pending sheet and the purchase order the
-- lines came from, the receipt a return refers to, and the staged lines.
-- Runs inside the posting's transaction, after the stock and movement rows of the lines are written.
-- Any error (a document number that exists already, a text too long) is raised, so the caller rolls
-- back the whole posting and the staged lines stay in T_Table for another try.
CREATE FUNCTION p_SaveRK(
  id             varchar(100),
  Date_Time      varchar(100),
  Provide_id     varchar(100),
  Provide_Name   varchar(500),
  W_Name         varchar(200),
  InvoiceNO      varchar(100),
  YF_je          numeric(19,4),
  SF_je          numeric(19,4),
  YH_je          numeric(19,4),
  Personnel_Name varchar(500),
  bz             varchar(1000),
  dj_zt          integer,
  Settlement     varchar(100),
  SF             numeric(19,4),
  Sm             varchar(1000),
  YH             numeric(19,4),
  U_Name         varchar(100),
  Chain_ID       varchar(200),
  TH_id          varchar(50),
  YFK_JE         numeric(19,4),
  Temp_ID        varchar(20),
  CGDD_ID        varchar(20)
) RETURNS void
LANGUAGE plpgsql VOLATILE
-- Its statements read one document's rows through the index on its number whatever the size of the
-- table when their plans were made (a plan made while a table was a page, and kept, would otherwise
-- read the whole table each time), and are planned once per session, not on every call.
SET enable_seqscan = off AS $$
#variable_conflict use_column
DECLARE
  doc_id   varchar := p_SaveRK.id;
  due      numeric := coalesce(p_SaveRK.YF_je, 0);
  paid     numeric := coalesce(p_SaveRK.SF_je, 0);
  discount numeric := coalesce(p_SaveRK.YH_je, 0);
BEGIN
  -- 1. The header; the balance of its account (dqje) is stamped by the insert trigger as the row is
  -- written. A number that exists already is found by the key the insert goes through, also when
  -- its document is being posted at the same time.
  INSERT INTO PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, YH_je,
                     Personnel_Name, bz, Dj_zt, Settlement, SF, Sm, YH, U_Name, Chain_ID, yfk_je)
  VALUES (doc_id, p_SaveRK.Date_Time, p_SaveRK.Provide_id, p_SaveRK.Provide_Name, p_SaveRK.W_Name,
          p_SaveRK.InvoiceNO, p_SaveRK.YF_je, p_SaveRK.SF_je, p_SaveRK.YH_je, p_SaveRK.Personnel_Name,
          p_SaveRK.bz, p_SaveRK.dj_zt, p_SaveRK.Settlement, p_SaveRK.SF, p_SaveRK.Sm, p_SaveRK.YH,
          p_SaveRK.U_Name, p_SaveRK.Chain_ID, p_SaveRK.YFK_JE)
  ON CONFLICT (id) DO NOTHING;
  IF NOT FOUND THEN
    RAISE EXCEPTION '单据号[%]已经存在，单据没有保存！', doc_id USING ERRCODE = 'unique_violation';
  END IF;

  -- 2. Supplier balance: the net change is payable - paid - discount (the part settled from the
  --    prepayment lowered the balance when the prepayment was made).
  IF due - paid - discount <> 0 THEN
    UPDATE ProvideBasic SET Provide_Money = coalesce(Provide_Money, 0) + (due - paid - discount)
     WHERE Provide_id = p_SaveRK.Provide_id;
  END IF;

  -- 3. The money paid with the document.
  IF paid <> 0 THEN
    INSERT INTO GhsFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Settlement, zt, Provide_id, Provide_Name, Yh_je,
                       Personnel_Name)
    VALUES (doc_id, doc_id, p_SaveRK.Date_Time, p_SaveRK.SF_je, p_SaveRK.Settlement, p_SaveRK.dj_zt,
            p_SaveRK.Provide_id, p_SaveRK.Provide_Name, p_SaveRK.YH_je, p_SaveRK.Personnel_Name);
  END IF;

  -- 4. Take the posted quantities off the pending sheet and the purchase order the lines came from.
  IF coalesce(p_SaveRK.Temp_ID, '') <> '' THEN
    PERFORM f_TakeOverSheet(p_SaveRK.Temp_ID, doc_id);
  END IF;
  IF coalesce(p_SaveRK.CGDD_ID, '') <> '' THEN
    PERFORM f_TakeOverSheet(p_SaveRK.CGDD_ID, doc_id);
  END IF;

  -- 5. A purchase return marks the receipt it refers to.
  IF coalesce(p_SaveRK.TH_id, '') <> '' THEN
    -- Doc_SourceTaken keeps the mark and whether this document set it (sl 1) or found it set (0).
    INSERT INTO Doc_SourceTaken (doc_id, source_id, kind, sl, Date_Time)
    SELECT doc_id, r.id, 2, CASE WHEN coalesce(r.th_zt, 0) = 1 THEN 0 ELSE 1 END,
           to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')
      FROM PJ_RK r WHERE r.id = p_SaveRK.TH_id;
    UPDATE PJ_RK r SET th_zt = 1 WHERE r.id = p_SaveRK.TH_id;
  END IF;

  -- 6. The staged lines are posted (the lines of the documents posted since the table's last
  -- vacuum are still in it: the index finds this document's).
  DELETE FROM T_Table t WHERE t.id = doc_id;
END
$$
GO
