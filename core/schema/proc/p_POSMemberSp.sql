-- Reprices the lines staged by the counter for sale Xsid when a member is given: a goods with a member
-- price of its own (set, and different from the retail price) gets the member price and discount rate 1;
-- every other goods gets the retail price and the member's discount rate hyzk. A member price of 0 counts
-- as not set, so such a goods is never sold at 0.
DROP FUNCTION IF EXISTS p_POSMemberSp(varchar, numeric)
GO
CREATE OR REPLACE FUNCTION p_POSMemberSp(Xsid varchar, hyzk numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE T_Table_POS t
       SET dj  = CASE WHEN coalesce(b.P_Member_Price, 0) <> 0
                       AND b.P_Member_Price IS DISTINCT FROM b.P_RetailPrice
                      THEN b.P_Member_Price
                      ELSE coalesce(b.P_RetailPrice, 0) END,
           dzl = CASE WHEN coalesce(b.P_Member_Price, 0) <> 0
                       AND b.P_Member_Price IS DISTINCT FROM b.P_RetailPrice
                      THEN 1
                      ELSE p_POSMemberSp.hyzk END
      FROM PartBasic b
     WHERE b.P_ID = t.P_ID
       AND t.id = p_POSMemberSp.Xsid;
END
$$
GO
