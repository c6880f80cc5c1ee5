-- Step 71: the commission lines of one employee (the per-goods commission detail, the employee
-- sales analysis narrowed to one employee) read that employee's movements of a period: an index of
-- the employee's name and the time, so a year of one employee costs what that employee's rows cost.
create index if not exists StockChange_Personnel_Name_Date_Time on StockChange (Personnel_Name, Date_Time)
GO
