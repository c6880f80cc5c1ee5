-- Step 22: last sale and sales-return price per customer and goods.
create table if not exists khxsje (
    C_id varchar(50) not null,
    P_id varchar(50) not null,
    je   numeric(19,4),
    dzl  numeric(19,4),
    constraint event3_key primary key (C_id, P_id)
)
GO
create table if not exists khxsthje (
    C_id varchar(50) not null,
    P_id varchar(50) not null,
    je   numeric(19,4),
    dzl  numeric(19,4),
    constraint event1_key primary key (C_id, P_id)
)
GO
