-- Clean-up run when an operator logs in: the operator's leftover staged and basket lines,
-- unfinished stocktaking lines, all but the 20 newest recent operations, and members whose
-- membership has expired (expiry date on or before the login day) become unusable.
DROP FUNCTION IF EXISTS p_LoginClear
GO
CREATE OR REPLACE FUNCTION p_LoginClear(U_Name varchar, End_Data varchar)
RETURNS void
LANGUAGE plpgsql AS $$
#variable_conflict use_column
BEGIN
  DELETE FROM T_Table t WHERE t.U_Name = p_LoginClear.U_Name;
  DELETE FROM T_Table1 b WHERE b.U_Name = p_LoginClear.U_Name;

  DELETE FROM StockPD s
   WHERE s.U_Name = p_LoginClear.U_Name AND coalesce(s.Personnel_Name, '') = '';

  DELETE FROM Often o
   WHERE o.zt = 2
     AND o.id NOT IN (SELECT k.id FROM Often k WHERE k.zt = 2 ORDER BY k.id DESC LIMIT 20);

  -- 0 is usable, 1 disabled; an empty expiry date means the membership never expires.
  IF coalesce(p_LoginClear.End_Data, '') <> '' THEN
    UPDATE Member m SET M_State = 1
     WHERE coalesce(m.End_Data, '') <> ''
       AND m.End_Data <= p_LoginClear.End_Data
       AND m.M_State IS DISTINCT FROM 1;
  END IF;
END;
$$
GO
