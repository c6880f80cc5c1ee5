-- Step 57: the pickers' goods lists of a warehouse as plain queries (a first page stops early, a
-- search reads the trigram indexes), and a trigram index of the second barcode, which the incoming
-- picker searches too.
create index if not exists PartBasic_P_Tm1_trgm on PartBasic using gin (P_Tm1 gin_trgm_ops)
GO
