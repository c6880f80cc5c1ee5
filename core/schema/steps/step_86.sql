-- Step 86: the top of the customer types is 所有客户, as a new set has it (it stands for every
-- customer and is no type a customer can have). The routines that park a sheet and bring it back
-- keep each line's lot (installed with this step, below).
update Customer_Type set NoteName = '所有客户' where Child_Num = '00000001' and NoteName = '客户类别'
GO
