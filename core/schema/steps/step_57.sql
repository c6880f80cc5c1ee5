-- Step 57: the pickers' goods lists of a warehouse as plain queries (a first page stops early, a
-- search reads the trigram indexes), and a trigram index of the second barcode, which the incoming
-- picker searches too.
create index if not exists PartBasic_P_Tm1_trgm on PartBasic using gin (P_Tm1 gin_trgm_ops)
GO
-- The sales picker's list in its order: the stock-kept goods by code, then the goods kept out of
-- stock by code; a first page reads this index and stops.
create index if not exists PartBasic_KcSP_P_ID on PartBasic ((coalesce(Kc_SP, 0) <> 0), P_ID)
GO
