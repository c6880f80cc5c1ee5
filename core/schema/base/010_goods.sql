-- Goods, their pick lists and the two category trees.
-- Conventions of every account-set table:
--   amounts, prices, rates and the quantities kept as money: numeric(19,4)
--   kinds, states, counters: integer
--   switches: smallint holding 0 or 1 (statements compare them with 0 and 1)
--   dates and times: text "yyyy-mm-dd hh:mm:ss" / "yyyy-mm-dd" in varchar(50)
--   codes and names: varchar(100); remarks: varchar(1000)

create table PartBasic (
    P_ID                 varchar(100) not null primary key,
    P_Name               varchar(100),
    P_NameShort          varchar(100),
    TY_Name              varchar(100),
    P_Type               varchar(100),
    P_Specifications     varchar(100),
    P_Brand              varchar(100),
    P_Unit               varchar(100),
    P_A_Unit             varchar(100),
    Unit_Connec          integer,
    Unit_Connec_BZ       varchar(100),
    P_Tm                 varchar(100),
    P_Tm1                varchar(100),
    P_Address            varchar(200),
    P_Pzyh               varchar(100),
    P_Costing            varchar(50),
    P_StockUp            integer,
    P_StockDown          integer,
    P_Useful_Life        integer,
    P_BZ                 varchar(1000),
    P_StopUse            smallint,
    PH_YN                smallint,
    P_PurchasePrice1     numeric(19,4),
    P_PurchasePrice2     numeric(19,4),
    P_PurchasePrice3     numeric(19,4),
    P_TradePrice1        numeric(19,4),
    P_TradePrice2        numeric(19,4),
    P_TradePrice3        numeric(19,4),
    P_RetailPrice        numeric(19,4),
    P_MinimumPrice       numeric(19,4),
    P_Member_Price       numeric(19,4),
    P_A_RetailPrice      numeric(19,4),
    P_A_Member_Price     numeric(19,4),
    Lately_PurchasePrice numeric(19,4),
    tc                   integer,
    Tc_Money             numeric(19,4)
)
GO
create index PartBasic_P_Tm on PartBasic (P_Tm)
GO
create index PartBasic_P_Tm1 on PartBasic (P_Tm1)
GO
create index PartBasic_P_Specifications on PartBasic (P_Specifications)
GO

create table P_Unit (
    P_Unit varchar(100) not null primary key
)
GO
create table P_Type (
    P_Type varchar(100) not null primary key
)
GO
create table P_Brand (
    P_Brand varchar(100) not null primary key
)
GO

create table Part_Class (
    ID         integer,
    Father_Num varchar(50),
    Child_Num  varchar(50) not null primary key,
    NoteName   varchar(100),
    Folder     varchar(100),
    FileType   varchar(100)
)
GO
create table Customer_Type (
    ID         integer,
    Father_Num varchar(50),
    Child_Num  varchar(50) not null primary key,
    NoteName   varchar(100),
    Folder     varchar(100),
    FileType   varchar(100)
)
GO
