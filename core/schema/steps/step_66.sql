-- Step 66: member stored value and points. The proof of an account's balance (f_dqje) reads the
-- account's top-ups by account; the top-up journal and the points journal read a period of their
-- rows; the points journal reads the counter sales that earned or spent points.
create index if not exists M_Money_Settlement on M_Money (Settlement)
GO
create index if not exists M_Money_M_DataTime on M_Money (M_DataTime)
GO
create index if not exists M_Integral_Date_Time on M_Integral (Date_Time)
GO
create index if not exists PJ_CK_points_Date_Time on PJ_CK (Date_Time) where jf <> 0 or XF_JF <> 0
GO
