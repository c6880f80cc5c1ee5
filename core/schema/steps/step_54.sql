-- Step 54: kept balances of the settlement accounts; trigram indexes of the goods searches.

-- The balance of every settlement account as it stands, kept by the triggers Balance_Keep on every
-- table that the balance sums (f_dqje gives the same figure by summing the whole ledger). The row of
-- an account is its lock: a posting into the account updates it and holds it until commit.
create table if not exists Settlement_Balance (
    Settlement varchar(100) not null primary key,
    je         numeric(19,4) not null default 0
)
GO
-- Contains-searches of goods (code, name, short code, 规格, dosage form, barcode) read these indexes
-- in place of every goods row. pg_trgm comes with the server and may be created by the owner of the
-- database.
create extension if not exists pg_trgm
GO
create index if not exists PartBasic_P_ID_trgm on PartBasic using gin (P_ID gin_trgm_ops)
GO
create index if not exists PartBasic_P_Name_trgm on PartBasic using gin (P_Name gin_trgm_ops)
GO
create index if not exists PartBasic_P_NameShort_trgm on PartBasic using gin (P_NameShort gin_trgm_ops)
GO
create index if not exists PartBasic_P_Type_trgm on PartBasic using gin (P_Type gin_trgm_ops)
GO
create index if not exists PartBasic_P_Brand_trgm on PartBasic using gin (P_Brand gin_trgm_ops)
GO
create index if not exists PartBasic_P_Tm_trgm on PartBasic using gin (P_Tm gin_trgm_ops)
GO
