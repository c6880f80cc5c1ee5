-- Appends one movement to the stock ledger and keeps the price memories: the last purchase
-- price of the goods, and the last price and discount per customer and goods for sales and
-- for sales returns.  The price memories are upserts, so an existing pair is updated in
-- place and the posting's transaction never sees a key violation.
-- Returns the ledger row's Auto_ID (the lot's identity for inbound movements).
DROP FUNCTION IF EXISTS p_Insert_StockSP
GO
CREATE OR REPLACE FUNCTION p_Insert_StockSP(id varchar, Zt int, Ztsm varchar, P_ID varchar,
                                            Dj numeric, Sl numeric, Cb numeric,
                                            Date_Time varchar, U_Name varchar, W_Name varchar,
                                            DW_Name varchar, bz varchar, Settlement varchar,
                                            DW_ID varchar, Personnel_Name varchar,
                                            KC_sl numeric, InvoiceNO varchar, T_P_Unit varchar,
                                            T_P_Tm varchar, Useful_Life varchar, T_SL numeric,
                                            Unit_SL numeric, Chain_ID varchar, T_DJ numeric,
                                            tcje numeric, dzl numeric, SC_Date varchar,
                                            ph varchar)
RETURNS TABLE (Auto_ID int)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
  v_auto int;
BEGIN
  INSERT INTO StockChange AS m (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,
                                DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl,
                                InvoiceNO, T_P_Unit, T_P_Tm, Useful_Life, T_SL, Unit_SL,
                                Chain_ID, tcje, dzl, SC_Date, ph)
  VALUES (p_Insert_StockSP.id, p_Insert_StockSP.Zt, p_Insert_StockSP.Ztsm,
          p_Insert_StockSP.P_ID, p_Insert_StockSP.Dj, p_Insert_StockSP.Sl, p_Insert_StockSP.Cb,
          p_Insert_StockSP.Date_Time, p_Insert_StockSP.U_Name, p_Insert_StockSP.W_Name,
          p_Insert_StockSP.DW_Name, p_Insert_StockSP.bz, p_Insert_StockSP.Settlement,
          p_Insert_StockSP.DW_ID, p_Insert_StockSP.Personnel_Name, p_Insert_StockSP.KC_sl,
          p_Insert_StockSP.InvoiceNO, p_Insert_StockSP.T_P_Unit, p_Insert_StockSP.T_P_Tm,
          p_Insert_StockSP.Useful_Life, p_Insert_StockSP.T_SL, p_Insert_StockSP.Unit_SL,
          p_Insert_StockSP.Chain_ID, p_Insert_StockSP.tcje, p_Insert_StockSP.dzl,
          p_Insert_StockSP.SC_Date, p_Insert_StockSP.ph)
  RETURNING m.Auto_ID INTO v_auto;

  IF p_Insert_StockSP.Zt = 2 THEN
    -- purchase receipt: remember the purchase price
    UPDATE PartBasic g SET Lately_PurchasePrice = p_Insert_StockSP.T_DJ
     WHERE g.P_ID = p_Insert_StockSP.P_ID;
  ELSIF p_Insert_StockSP.Zt = 4 THEN
    -- sale: last price and discount for this customer and goods
    INSERT INTO khxsje AS k (C_id, P_id, je, dzl)
    VALUES (p_Insert_StockSP.DW_ID, p_Insert_StockSP.P_ID, p_Insert_StockSP.Dj,
            p_Insert_StockSP.dzl)
    ON CONFLICT (C_id, P_id) DO UPDATE SET je = EXCLUDED.je, dzl = EXCLUDED.dzl;
  ELSIF p_Insert_StockSP.Zt = 5 THEN
    -- sales return: the same memory for returns
    INSERT INTO khxsthje AS k (C_id, P_id, je, dzl)
    VALUES (p_Insert_StockSP.DW_ID, p_Insert_StockSP.P_ID, p_Insert_StockSP.Dj,
            p_Insert_StockSP.dzl)
    ON CONFLICT (C_id, P_id) DO UPDATE SET je = EXCLUDED.je, dzl = EXCLUDED.dzl;
  END IF;

  Auto_ID := v_auto;
  RETURN NEXT;
END;
$$
GO
