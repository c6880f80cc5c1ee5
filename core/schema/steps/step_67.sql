-- Step 67: the money windows. The account columns that the balance and the cash-and-bank statement
-- read per account, the dates by which the expense, income and cash-and-bank lists, the top-ups and
-- the cost changes are kept to a period, and the identifier by which a cash-and-bank movement is
-- found again (and a new one is checked to be free).
create index if not exists PJ_CK_Settlement on PJ_CK (Settlement)
GO
create index if not exists PJ_RK_Settlement on PJ_RK (Settlement)
GO
create index if not exists Xj_Yh_jl_mc on Xj_Yh_jl (mc)
GO
create index if not exists Xj_Yh_jl_T_ID on Xj_Yh_jl (T_ID)
GO
create index if not exists Xj_Yh_jl_rq on Xj_Yh_jl (rq)
GO
create index if not exists Fy_Sr_jl_Settlement on Fy_Sr_jl (Settlement)
GO
create index if not exists Fy_Sr_jl_zt_rq on Fy_Sr_jl (zt, rq)
GO
create index if not exists M_Money_Settlement on M_Money (Settlement)
GO
create index if not exists M_Money_M_DataTime on M_Money (M_DataTime)
GO
create index if not exists CB_Change_Date_Time on CB_Change (Date_Time)
GO
