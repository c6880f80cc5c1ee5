#pragma once
// The rows of the category trees (goods categories in Part_Class, customer types in
// Customer_Type): the statements that add, rename and delete nodes. Both tables have the same
// shape; every routine takes the table name, which must be one of the two (anything else is
// refused before a statement is composed). Every value is a bound parameter.
//
// A node's code (Child_Num) is its own row's ID with at least eight digits. The ID comes from
// the table's identity, so a code is never given twice, not even after the newest node was
// deleted.

#include "core/dm/CategoryTree.h"

#include <QList>
#include <QString>

namespace CategoryTree {

// The two tree tables.
inline const QString GoodsCategoryTable = QStringLiteral("Part_Class");
inline const QString CustomerTypeTable = QStringLiteral("Customer_Type");
// The name of a node just added.
inline const QString NewNodeName = QStringLiteral("新类型");
// The code of the first top-level node ("所有类型").
inline const QString FirstNodeCode = QStringLiteral("00000001");

// True for Part_Class and Customer_Type (any case).
bool IsTreeTable(const QString& table);
// The statement that loads a whole tree, siblings in the order they were added:
// "select * from <table> order by ID".
QString LoadSql(const QString& table);
// The code of a row ID: eight digits with leading zeros (more digits when the ID needs them).
QString NodeCode(int id);

// The integer in the first column of a one-row result; 0 for no row, several rows, a null or any
// error. Use it outside transactions only (a failing statement ends a transaction).
int QueryInteger(const QString& sql);

// Inserts a node row under the parent code (RootCode "0" for a top-level node) with the name
// NewNodeName, Folder 0 and FileType 0; its ID is taken from the table's identity (never below
// Max(ID) + 1) and its Child_Num is NodeCode(ID). Gives back the row as node data (Folder true,
// as a node just added carries). Errors (EDatabaseError) reach the caller; nothing is inserted
// then.
TTree_NodeDate InsertTreeRow(const QString& table, const QString& parentCode);
// Deletes one row by ID; errors reach the caller.
void DeleteTreeRow(const QString& table, int id);
// "update <table> set NoteName=:v0 where id=:v1"; true when the statement ran (any name is
// stored, the empty one too), false on any error.
bool RenameTreeRow(const QString& table, int id, const QString& name);
// Number of goods whose category is the code (P_Specifications), or of customers whose type is
// the code (C_Type).
int UsageCount(const QString& table, const QString& code);

} // namespace CategoryTree
