DROP FUNCTION IF EXISTS f_Settlement_Balance_Rebuild()
GO
-- Sets the kept balances of all settlement accounts (Settlement_Balance) from the whole ledger, by
-- the formula of f_dqje, in one pass over each table. Used when the triggers that keep them are
-- installed and after a table they watch is emptied with TRUNCATE (which runs no row trigger).
-- The tables are locked against writes while the sums are taken.
CREATE FUNCTION f_Settlement_Balance_Rebuild() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE Settlement, PJ_RK, PJ_CK, Xj_Yh_jl, Fy_Sr_jl, M_Money, Settlement_Balance
    IN SHARE ROW EXCLUSIVE MODE;
  DELETE FROM Settlement_Balance;
  INSERT INTO Settlement_Balance (Settlement, je)
  SELECT p.acct, round(coalesce(sum(p.amount), 0), 4)
    FROM (SELECT s.Settlement, s.S_Money FROM Settlement s
          UNION ALL SELECT r.Settlement, -r.SF FROM PJ_RK r
          UNION ALL SELECT c.Settlement, c.SS FROM PJ_CK c
          UNION ALL SELECT x.mc, x.je FROM Xj_Yh_jl x
          UNION ALL SELECT f.Settlement, CASE f.zt WHEN 0 THEN -f.je ELSE f.je END
                      FROM Fy_Sr_jl f WHERE f.zt IN (0, 1)
          UNION ALL SELECT m.Settlement, m.M_M_Money FROM M_Money m) AS p(acct, amount)
   WHERE p.acct IS NOT NULL
   GROUP BY p.acct;
END
$$
GO
