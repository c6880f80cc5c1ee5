-- Document headers of the customer side (PJ_CK) and the supplier side (PJ_RK), their allocation
-- rows and the archive of reversed documents.

create table PJ_CK (
    id             varchar(100) not null primary key,
    Date_Time      varchar(50),
    C_id           varchar(100),
    C_Name         varchar(500),
    W_Name         varchar(100),
    InvoiceNO      varchar(100),
    YS_je          numeric(19,4),
    SS_je          numeric(19,4),
    YH_je          numeric(19,4),
    yfk_je         numeric(19,4),
    SS             numeric(19,4),
    YH             numeric(19,4),
    FK_xj          numeric(19,4),
    FK_czk         numeric(19,4),
    FK_xyk         numeric(19,4),
    FK_djq         numeric(19,4),
    jf             integer,
    XS_CB          numeric(19,4),
    Personnel_Name varchar(100),
    Settlement     varchar(100),
    U_Name         varchar(100),
    bz             varchar(1000),
    sm             varchar(1000),
    HK_Date_Time   varchar(50),
    dj_zt          integer,
    th_zt          integer,
    fk_zt          smallint,
    T_SS_je        numeric(19,4),
    T_YH_je        numeric(19,4),
    Chain_ID       varchar(100),
    CarNO          varchar(100),
    CType          varchar(100),
    Linkman        varchar(100),
    Tel            varchar(100),
    JC_Date_Time   varchar(50),
    pj_je          numeric(19,4),
    wx_je          numeric(19,4),
    Other_je       numeric(19,4)
)
GO
create index PJ_CK_Date_Time on PJ_CK (Date_Time)
GO
create index PJ_CK_C_id on PJ_CK (C_id)
GO

create table PJ_RK (
    id             varchar(100) not null primary key,
    Date_Time      varchar(50),
    Provide_id     varchar(100),
    Provide_Name   varchar(500),
    W_Name         varchar(100),
    InvoiceNO      varchar(100),
    YF_je          numeric(19,4),
    SF_je          numeric(19,4),
    YH_je          numeric(19,4),
    yfk_je         numeric(19,4),
    SF             numeric(19,4),
    YH             numeric(19,4),
    Personnel_Name varchar(100),
    Settlement     varchar(100),
    U_Name         varchar(100),
    bz             varchar(1000),
    Sm             varchar(1000),
    Dj_zt          integer,
    th_zt          integer,
    fk_zt          smallint,
    T_SF_je        numeric(19,4),
    T_YH_je        numeric(19,4),
    Chain_ID       varchar(100)
)
GO
create index PJ_RK_Date_Time on PJ_RK (Date_Time)
GO
create index PJ_RK_Provide_id on PJ_RK (Provide_id)
GO

create table KhFk (
    Fk_ID          varchar(100),
    Date_Time      varchar(50),
    Fk_je          numeric(19,4),
    Yh_je          numeric(19,4),
    Settlement     varchar(100),
    FkTo_ID        varchar(100),
    zt             integer,
    C_id           varchar(100),
    C_Name         varchar(500),
    Personnel_Name varchar(100)
)
GO
create index KhFk_FkTo_ID on KhFk (FkTo_ID)
GO
create index KhFk_Fk_ID on KhFk (Fk_ID)
GO
create table GhsFk (
    Fk_ID          varchar(100),
    Date_Time      varchar(50),
    Fk_je          numeric(19,4),
    Yh_je          numeric(19,4),
    Settlement     varchar(100),
    FkTo_ID        varchar(100),
    zt             integer,
    Provide_id     varchar(100),
    Provide_Name   varchar(500),
    Personnel_Name varchar(100)
)
GO
create index GhsFk_FkTo_ID on GhsFk (FkTo_ID)
GO
create index GhsFk_Fk_ID on GhsFk (Fk_ID)
GO

create table Del_pj (
    id             varchar(100),
    Date_Time      varchar(50),
    dw_id          varchar(100),
    dw_Name        varchar(500),
    W_Name         varchar(100),
    InvoiceNO      varchar(100),
    yfk_je         numeric(19,4),
    YS_je          numeric(19,4),
    SS_je          numeric(19,4),
    YH_je          numeric(19,4),
    Personnel_Name varchar(100),
    bz             varchar(1000),
    dj_zt          integer,
    Settlement     varchar(100),
    SS             numeric(19,4),
    sm             varchar(1000),
    YH             numeric(19,4),
    U_Name         varchar(100),
    HK_Date_Time   varchar(50),
    CarNO          varchar(100),
    CType          varchar(100),
    Linkman        varchar(100),
    Tel            varchar(100),
    JC_Date_Time   varchar(50),
    pj_je          numeric(19,4),
    wx_je          numeric(19,4),
    Other_je       numeric(19,4)
)
GO
