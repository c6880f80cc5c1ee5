-- Step 65: the goods movement detail reads one goods' movements of a period in time order: an index
-- of the goods and the time, so a year of one goods costs what its rows cost.
create index if not exists StockChange_P_ID_Date_Time on StockChange (P_ID, Date_Time, Auto_ID)
GO
