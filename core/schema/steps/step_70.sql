-- Step 70: the partner event lists read a period of document headers newest first, ties by number.
-- The index of the headers' time takes the number as its second column on either side, so those
-- rows come in that order as read rather than sorted again; every reader of a period by time uses
-- it as it used the index of the time alone, which it replaces.
create index if not exists PJ_RK_Date_Time_id on PJ_RK (Date_Time, id)
GO
drop index if exists PJ_RK_Date_Time
GO
create index if not exists PJ_CK_Date_Time_id on PJ_CK (Date_Time, id)
GO
drop index if exists PJ_CK_Date_Time
GO
