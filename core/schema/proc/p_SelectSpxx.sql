-- Goods list of the goods window and of the return-mode sales picker.
-- a_P_StopUse: 0 = only goods in use, otherwise all goods.
-- a_P_Specifications: comma-separated list of quoted category codes ('00000002','00000003'); empty = all.
-- a_P_ID: search text, matched without regard to case as a plain substring of code, name, short code,
--         规格 (P_Type), dosage form or barcode; empty = no text filter.
-- a_Kc_SP: 0 = only goods kept in stock, otherwise all goods.
-- Ordered by code.
-- The arguments carry the prefix a_ because the result has columns of the same names.
-- Plain queries (no procedural body), so that the server merges them into the caller's statement
-- when it plans it for the values at hand: this one turns the arguments into what f_SelectSpxxRows
-- takes (the pattern of the text computed once, the category codes as a list), and the server folds
-- them into constants before it merges the rows query. A first page ("limit n") then reads the goods
-- in code order from the key and stops there, a search reads the trigram indexes of the six columns,
-- and a search that reads every goods row is shared among parallel workers as the same select typed
-- by hand is. The conditions are written so that the planner can estimate them from the statistics
-- (a coalesce() of a column it cannot): a first page of a one- or two-character text, which no index
-- serves, reads the key in code order until the page is full instead of reading and sorting every
-- hit. The pattern is that of f_ContainsPattern: "%", "_" and "\" typed stand for themselves.
DROP FUNCTION IF EXISTS p_SelectSpxx(integer, varchar, varchar, integer)
GO
CREATE OR REPLACE FUNCTION p_SelectSpxx(a_P_StopUse integer, a_P_Specifications varchar, a_P_ID varchar,
                                        a_Kc_SP integer)
RETURNS TABLE (
    cx                   varchar,
    P_ID                 varchar,
    P_Name               varchar,
    P_NameShort          varchar,
    P_Type               varchar,
    P_Specifications     varchar,
    P_Tm                 varchar,
    P_Brand              varchar,
    P_Unit               varchar,
    P_Tm1                varchar,
    Kc_SP                integer,
    P_A_Unit             varchar,
    Unit_Connec          integer,
    Unit_Connec_BZ       varchar,
    P_Costing            varchar,
    P_StockUp            integer,
    P_StockDown          integer,
    P_Useful_Life        integer,
    P_Address            varchar,
    P_BZ                 varchar,
    P_StopUse            smallint,
    P_PurchasePrice1     numeric,
    P_PurchasePrice2     numeric,
    P_PurchasePrice3     numeric,
    P_TradePrice1        numeric,
    P_TradePrice2        numeric,
    P_TradePrice3        numeric,
    P_RetailPrice        numeric,
    P_MinimumPrice       numeric,
    P_Member_Price       numeric,
    Lately_PurchasePrice numeric,
    tc                   integer,
    Tc_Money             numeric,
    P_Pzyh               varchar,
    P_A_RetailPrice      numeric,
    P_A_Member_Price     numeric,
    PH_YN                smallint,
    TY_Name              varchar,
    P_Useful_Life_zt     integer,
    P_Useful_Life_bz     varchar
)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT *
      FROM f_SelectSpxxRows(coalesce(a_P_StopUse, 0) <> 0,
                            CASE WHEN coalesce(a_P_Specifications, '') = '' THEN NULL
                                 ELSE f_CodeList(a_P_Specifications) END,
                            CASE WHEN coalesce(a_P_ID, '') = '' THEN NULL
                                 ELSE '%' || replace(replace(replace(a_P_ID, '\', '\\'), '%', '\%'), '_', '\_') || '%' END,
                            coalesce(a_Kc_SP, 0) <> 0)
$$
GO
