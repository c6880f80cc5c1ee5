#pragma once
// The rename cascade of master data.
//
// Documents, movements and pending sheets keep a copy of the name of the warehouse, customer,
// supplier, employee, settlement account or branch they name. Renaming one of these rewrites the
// old name in a fixed list of tables, inside the transaction of the save that renames the record,
// so that either the record and every copy change together or nothing changes.
//
// A dialog describes its list once, in the order the tables are updated:
//
//     static const QList<RenameStep> kWarehouseRename = {
//         {"StockChange", "W_Name"},                       // rows whose W_Name is the old name
//         {"U_Ware", "W_Name"},
//     };
//     static const QList<RenameStep> kCustomerRename = {
//         {"PJ_CK", "C_Name", "C_id = :code and coalesce(id,'') not like 'LS%'"},
//         {"StockChange", "DW_Name", "DW_ID = :code and Zt in (4,5,6)"},
//     };
//
// and its save calls, after writing the record itself and before the commit:
//
//     RmoHelper->BeginTrans();
//     ... update the record ...
//     if (newName != oldName) RenameEverywhere(kCustomerRename, newName, oldName, code);
//     RmoHelper->CommitTrans();
//
// A step without a selection changes the rows whose name column equals the old name exactly.
// A selection is a condition written by the program (never text from outside) that may use the
// parameters :code (the record's code), :oldName and :newName; codes of different kinds of
// record overlap (customer and supplier codes both start at "00001"), so a party's steps select
// its rows by code and by the kinds of its own side. Table and column names are checked as plain
// identifiers. Nothing else of a row changes; a table without such rows is left as it is.

#include <QList>
#include <QString>

struct RenameStep {
    QString table;
    QString nameColumn;
    QString selection{}; // empty (or left out of a brace list): nameColumn = :oldName
};

// Runs one update per step, in order, on the main connection (so inside the caller's transaction).
// Returns the number of rows changed in all tables. Errors (EDatabaseError) reach the caller,
// which rolls back.
int RenameEverywhere(const QList<RenameStep>& steps, const QString& newName, const QString& oldName,
                     const QString& code = QString());
