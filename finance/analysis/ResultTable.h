#pragma once
// The in-memory table of a copied analysis page: declared fields (text of a size, float for
// quantities, currency for amounts), one row per key, filled from a result row by row and then
// shown through a dataset (LoadInto) like any query result. Figures are exact (Currency).
//
//     ResultTable t({{"spid", FieldType::Text, 50}, {"spmc", FieldType::Text, 100},
//                    {"zsl", FieldType::Float}, {"zje", FieldType::Money}}, "spid");
//     const int r = t.Row(key);          // the key's row, made (empty texts, zero figures) when new
//     t.Set(r, "spmc", name);
//     t.Add(r, "zsl", quantity);
//     t.SortDescending("zje");           // the "px" order: largest amount first (stable)
//     t.LoadInto(query);

#include "core/db/Currency.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class TMyADOQuery;

namespace analysis {

enum class FieldType { Text, Float, Money };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 50; // texts are cut to it
};

class ResultTable {
public:
    ResultTable(std::vector<FieldDef> fields, QString keyField);

    int FieldIndex(const QString& name) const; // -1 when not declared
    // Room for that many rows (a copy that knows its row count reads faster).
    void Reserve(int rows);
    const std::vector<FieldDef>& Fields() const { return m_fields; }
    int RowCount() const { return m_rows; }

    // The row of the key (made when new) and the row of the key if there is one (-1).
    int Row(const QString& key);
    int Find(const QString& key) const;
    // A new row for a key the caller knows the table does not hold (the keys of a fold are
    // distinct): no look-up, the key index is made again when next needed.
    int AppendRow(const QString& key);

    void Set(int row, const QString& field, const QVariant& value);
    void Set(int row, const QString& field, const QString& text);
    void Set(int row, const QString& field, Currency figure);
    void Add(int row, const QString& field, Currency value);
    QVariant Value(int row, const QString& field) const;
    Currency Figure(int row, const QString& field) const;

    void SortDescending(const QString& field);
    // The rows as an open dataset (the fields in declared order); MoveInto leaves the table empty.
    void LoadInto(TMyADOQuery& query) const;
    void MoveInto(TMyADOQuery& query);

private:
    QVariant& cell(int row, int column) { return m_cells[qsizetype(row) * int(m_fields.size()) + column]; }
    const QVariant& cell(int row, int column) const { return m_cells[qsizetype(row) * int(m_fields.size()) + column]; }
    void rebuildIndex() const;
    int appendCells(const QString& key);

    std::vector<FieldDef> m_fields;
    int m_key = 0;
    // Row by row, in the fields' order: a text as QString, a figure as Currency.
    QVector<QVariant> m_cells;
    int m_rows = 0;
    // Key -> row; after a sort it is made again from the key column when next needed.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexStale = false;
};

// Copies every declared field of the result rows into the table (texts set, figures added): one
// row per value of the result's field `key`, or one row per result row when `key` is "xh" (the
// row number).
void CopyResultRows(TMyADOQuery& result, ResultTable& table, const QString& key);

} // namespace analysis
