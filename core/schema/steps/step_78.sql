-- Step 78: the sheets saved, by the identity the window gave the sheet (a payment, a member's
-- top-up: documents that get no number before they are saved). A save claims its sheet's identity in
-- its own transaction; when the answer of that commit was lost and the operator saves the same
-- sheet again, the claim finds the first save and the second is refused, naming what the first
-- booked (Booked, "单据 FK..."). Date_Time: when the claim was made.
create table if not exists Sheet_Saved (
    Sheet     varchar(40)  not null primary key,
    Booked    varchar(200) not null,
    Date_Time varchar(50)
)
