#include "finance/analysis/ResultTable.h"

#include "core/db/TMyADOQuery.h"

#include <algorithm>
#include <numeric>

namespace analysis {

ResultTable::ResultTable(std::vector<FieldDef> fields, QString keyField) : m_fields(std::move(fields))
{
    m_key = std::max(0, FieldIndex(keyField));
}

int ResultTable::FieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void ResultTable::Reserve(int rows)
{
    m_cells.reserve(qsizetype(rows) * qsizetype(m_fields.size()));
    m_index.reserve(rows);
}

int ResultTable::Find(const QString& key) const
{
    return m_index.value(key, -1);
}

int ResultTable::Row(const QString& key)
{
    const int found = Find(key);
    if (found >= 0) return found;
    const int row = m_rows++;
    for (const FieldDef& f : m_fields)
        m_cells.append(f.type == FieldType::Text ? QVariant(QString()) : QVariant::fromValue(Currency()));
    m_index.insert(key, row);
    cell(row, m_key) = key.left(m_fields[size_t(m_key)].size);
    return row;
}

void ResultTable::Set(int row, const QString& field, const QVariant& value)
{
    const int c = FieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows) return;
    const FieldDef& f = m_fields[size_t(c)];
    if (f.type == FieldType::Text)
        cell(row, c) = value.toString().left(f.size);
    else
        cell(row, c) = QVariant::fromValue(Currency::FromVariant(value));
}

void ResultTable::Add(int row, const QString& field, Currency value)
{
    const int c = FieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows || m_fields[size_t(c)].type == FieldType::Text) return;
    QVariant& v = cell(row, c);
    v = QVariant::fromValue(Currency::FromVariant(v) + value);
}

QVariant ResultTable::Value(int row, const QString& field) const
{
    const int c = FieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows) return {};
    return cell(row, c);
}

Currency ResultTable::Figure(int row, const QString& field) const
{
    return Currency::FromVariant(Value(row, field));
}

void ResultTable::SortDescending(const QString& field)
{
    const int c = FieldIndex(field);
    if (c < 0 || m_rows <= 1) return;
    std::vector<int> order(static_cast<size_t>(m_rows));
    std::iota(order.begin(), order.end(), 0);
    std::vector<Currency> keys(static_cast<size_t>(m_rows));
    for (int r = 0; r < m_rows; ++r) keys[size_t(r)] = Currency::FromVariant(cell(r, c));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
    const int n = int(m_fields.size());
    QVector<QVariant> cells;
    cells.reserve(m_cells.size());
    for (int r : order)
        for (int i = 0; i < n; ++i) cells.append(std::move(cell(r, i)));
    m_cells = std::move(cells);
    m_index.clear();
    for (int r = 0; r < m_rows; ++r) m_index.insert(cell(r, m_key).toString(), r);
}

void ResultTable::LoadInto(TMyADOQuery& query) const
{
    QStringList names;
    for (const FieldDef& f : m_fields) names << f.name;
    query.LoadResult(names, m_cells, m_rows);
}

void ResultTable::MoveInto(TMyADOQuery& query)
{
    QStringList names;
    for (const FieldDef& f : m_fields) names << f.name;
    const int rows = m_rows;
    m_rows = 0;
    m_index.clear();
    query.LoadResult(names, std::move(m_cells), rows);
    m_cells = {};
}

void CopyResultRows(TMyADOQuery& result, ResultTable& table, const QString& key)
{
    int n = 0;
    for (result.First(); !result.Eof(); result.Next(), ++n) {
        const int row = table.Row(key == QLatin1String("xh") ? QString::number(n) : result.FieldByName(key).AsString());
        for (const FieldDef& f : table.Fields()) {
            const int c = result.FieldIndex(f.name);
            if (c < 0) continue;
            if (f.type == FieldType::Text)
                table.Set(row, f.name, result.Fields(c).AsString());
            else
                table.Add(row, f.name, result.Fields(c).AsCurrency());
        }
    }
}

} // namespace analysis
