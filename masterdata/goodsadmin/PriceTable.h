#pragma once
// The goods price table: a private copy of the prices of the active goods, edited freely and written
// back to the goods in one statement. The copy is a temporary table of the connection, so every
// connection (every running program) has its own and nothing of it outlives the connection (a
// connection lost and made again has none: the price table says so and is opened again).

#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class PriceTable {
public:
    explicit PriceTable(QSqlDatabase db = QSqlDatabase::database(kMainConnection, false)) : m_db(db) {}

    // The eleven prices that are edited and written back, in the grid's order.
    static const QStringList& EditableColumns();
    // The name of the copy, as the statements use it.
    static QString TableName();

    // Drops and builds the copy from the goods that are not disabled (the category's name in
    // P_Specifications); progress gets the percentage done. Errors reach the caller
    // (EDatabaseError); the copy is then unusable.
    void Build(const std::function<void(int)>& progress = {});
    // Sets the statement (not opened) of the rows of the copy whose code, name, short code or
    // barcode contains the text (every row for an empty text), by code.
    void PrepareSearch(TMyADOQuery& q, const QString& text) const;
    // Sets the statement (not opened) of the rows of the copy whose category name is one of the
    // names, by code.
    void PrepareCategories(TMyADOQuery& q, const QStringList& names) const;
    // Sets one editable price of a goods in the copy (nullopt: empty) and marks the row edited. A
    // price below 0 is refused with "价格不能小于0！" (thrown as EDatabaseError), nothing written.
    void SetPrice(const QString& code, const QString& column, const std::optional<Currency>& value);
    // Rows edited since the copy was built or last saved.
    int EditedRows() const;
    // Writes the eleven prices of the edited rows to the goods, in one statement, and clears their
    // marks; returns the goods written. Rows not edited leave the goods as they are now.
    int Save();

private:
    // The statement of the copy's shown columns with the condition, by code.
    void PrepareRows(TMyADOQuery& q, const QString& where) const;
    // The copy went with a session that was lost since it was built: refused with the reason.
    void RequireSameSession() const;
    QSqlDatabase m_db;
    int m_session = -1; // ReconnectCount() when the copy was built
};
