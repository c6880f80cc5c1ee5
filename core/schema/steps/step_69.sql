-- Step 69: the repair workshop.
-- The repair screens have rights of their own: U_Kc positions 19 to 25 and U_Setup position 22. A
-- string saved before them is shorter, and a position beyond its end allows, so every operator
-- would gain every repair screen. Each saved string therefore gets the new positions copied from
-- the position that guarded the same screen until now: U_Kc 19..24 from 1..6, 25 (deleting a
-- quotation) denied, U_Setup 22 from 8. A string that already has the new positions stays as it
-- is, so a second run changes nothing; so does an empty string (nothing saved: every right allowed).
update Users
   set U_Kc = rpad(coalesce(U_Kc, ''), 18, '1')
              || coalesce(nullif(substr(coalesce(U_Kc, ''), 1, 1), ''), '1')
              || coalesce(nullif(substr(coalesce(U_Kc, ''), 2, 1), ''), '1')
              || coalesce(nullif(substr(coalesce(U_Kc, ''), 3, 1), ''), '1')
              || coalesce(nullif(substr(coalesce(U_Kc, ''), 4, 1), ''), '1')
              || coalesce(nullif(substr(coalesce(U_Kc, ''), 5, 1), ''), '1')
              || coalesce(nullif(substr(coalesce(U_Kc, ''), 6, 1), ''), '1')
              || '0'
 where coalesce(U_Kc, '') <> '' and length(U_Kc) <= 18
GO
update Users
   set U_Setup = rpad(coalesce(U_Setup, ''), 21, '1')
                 || coalesce(nullif(substr(coalesce(U_Setup, ''), 8, 1), ''), '1')
 where coalesce(U_Setup, '') <> '' and length(U_Setup) <= 21
GO
-- A repair order's service lines keep their labour fee and the mechanic's commission in the ledger
-- (and in the archive of reversed documents).
alter table StockChange add column if not exists ze numeric(19,4)
GO
alter table StockChange add column if not exists tc numeric(19,4)
GO
alter table Del_StockChange add column if not exists ze numeric(19,4)
GO
alter table Del_StockChange add column if not exists tc numeric(19,4)
GO
