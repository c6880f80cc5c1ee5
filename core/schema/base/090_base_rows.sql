-- The rows every new account set starts with.

-- The first top-level node of each category tree (row 1, code "00000001"). The customer types' one
-- stands for all customers and reads so; it is no customer's own type.
insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType)
values ('0', '00000001', '商品类别', 0, 0)
GO
insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType)
values ('0', '00000001', '所有客户', 0, 0)
GO
insert into Sys_Setup (CarID, PurchasePrice_TS, P_MinimumPrice_TS, Fkc, CK_TS, SelectMH, POSws, SPid, SPidws, MemberID)
values ('', 0, 0, 0, 0, 0, 2, 0, 5, 0)
GO
insert into Company (C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net)
values ('', '', '', '', '', '')
GO
insert into Chain (Chain_id, Chain_Name, Chain_Tel, Chain_Address, Chain_bz, Chain_Stop)
values ('01', '总店', '', '', '', 0)
GO
insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, U_Setup, U_Purchase, U_Sale, U_Kc, U_Money, U_Other, U_POS,
                   Chain_ID, Chain_Name)
values ('01', 'admin', '', 1, 1, repeat('1', 65), repeat('1', 65), repeat('1', 65), repeat('1', 65),
        repeat('1', 65), repeat('1', 65), repeat('1', 65), '01', '总店')
GO
-- Steps 1 to 11 change nothing; the login runs 12 to 53 over this state.
insert into Data_ver (D_VER) values (11)
GO
