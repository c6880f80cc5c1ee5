-- Step 60: which lots each out-going movement took its quantity from.
-- One row per out-going StockChange row (Auto_ID) and lot (Lot_ID, the Auto_ID of the lot's row)
-- with the base quantity that lot gave it (or was charged below zero). A reversal gives each lot
-- back exactly this, whatever happened to the other lots since.
create table if not exists Lot_Taken (
    Auto_ID integer not null,
    Lot_ID  integer not null,
    SL      numeric(19,4) not null
)
GO
create index if not exists Lot_Taken_Auto_ID on Lot_Taken (Auto_ID)
GO
