-- Step 59: one special-price row per goods. Where a goods has several rows the oldest (lowest id)
-- stays and the others go; then a unique key on the goods id, so that a save of the promotion
-- window updates the goods' row or inserts it in one statement.
delete from Part_Money m
 using Part_Money k
 where k.P_ID = m.P_ID
   and k.id < m.id
GO
create unique index if not exists Part_Money_P_ID on Part_Money (P_ID)
GO
