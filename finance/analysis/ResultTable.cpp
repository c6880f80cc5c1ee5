/*
 * Holds report rows in memory as one flat list of cells, row after row, and hands them to a query
 * for display. Rows are created by key, through Row when the key may already exist or AppendRow
 * when it is known to be new, and then filled by field name with Set or Add. A hash from key to
 * row number is rebuilt only when a look-up finds it marked stale. LoadInto and MoveInto pass the
 * finished cells on, the latter emptying the table.
 */
#include "finance/analysis/ResultTable.h"

#include "core/db/TMyADOQuery.h"

#include <algorithm>
#include <numeric>

namespace analysis {

ResultTable::ResultTable(std::vector<FieldDef> fields, QString keyField) : m_fields(std::move(fields))
{
    // An unknown key field gives -1, which becomes column 0, so the first field then serves as the
    // key.
    m_key = std::max(0, FieldIndex(keyField));
}

int ResultTable::FieldIndex(const QString& name) const
{
    // Called for every value set: the name as written first, then without regard to case.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == name) return int(i);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void ResultTable::Reserve(int rows)
{
    m_cells.reserve(qsizetype(rows) * qsizetype(m_fields.size()));
    m_index.reserve(rows);
}

void ResultTable::rebuildIndex() const
{
    if (!m_indexStale) return;
    m_indexStale = false;
    m_index.clear();
    m_index.reserve(m_rows);
    // Keys are read back from the cells; if AppendRow was given a key twice, the later row wins.
    for (int r = 0; r < m_rows; ++r) m_index.insert(cell(r, m_key).toString(), r);
}

int ResultTable::Find(const QString& key) const
{
    rebuildIndex();
    return m_index.value(key, -1);
}

int ResultTable::Row(const QString& key)
{
    rebuildIndex();
    // One look-up: a new key takes the next row.
    const qsizetype before = m_index.size();
    // operator[] inserts 0 for a missing key, which looks just like row 0; only the grown size
    // tells a new key from a known one.
    int& slot = m_index[key];
    if (m_index.size() == before) return slot;
    slot = m_rows;
    return appendCells(key);
}

// Leaves the index alone and marks it stale, which keeps bulk filling cheap. The caller must make
// sure the key is new.
int ResultTable::AppendRow(const QString& key)
{
    m_indexStale = true;
    return appendCells(key);
}

int ResultTable::appendCells(const QString& key)
{
    const int row = m_rows++;
    // Each cell gets a value at once: the key cut to its size, empty text, or a zero figure. Float
    // fields hold Currency too.
    for (int c = 0; c < int(m_fields.size()); ++c) {
        const FieldDef& f = m_fields[size_t(c)];
        if (c == m_key)
            m_cells.emplaceBack(key.left(f.size));
        else
            m_cells.emplaceBack(f.type == FieldType::Text ? QVariant(QString()) : QVariant::fromValue(Currency()));
    }
    return row;
}

// An unknown field or row is silently ignored. No Set marks the index stale, so look-ups rely on
// key cells keeping their appended value.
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

void ResultTable::Set(int row, const QString& field, const QString& text)
{
    const int c = FieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows) return;
    const FieldDef& f = m_fields[size_t(c)];
    if (f.type == FieldType::Text)
        cell(row, c) = text.left(f.size);
    else
        cell(row, c) = QVariant::fromValue(Currency::FromVariant(text));
}

void ResultTable::Set(int row, const QString& field, Currency figure)
{
    const int c = FieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows) return;
    const FieldDef& f = m_fields[size_t(c)];
    if (f.type == FieldType::Text)
        cell(row, c) = figure.ToSqlText().left(f.size);
    else
        cell(row, c) = QVariant::fromValue(figure);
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
    // The sort keys are converted once up front instead of at every comparison; the stable sort
    // keeps rows with equal figures in their former order.
    for (int r = 0; r < m_rows; ++r) keys[size_t(r)] = Currency::FromVariant(cell(r, c));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
    // The rows put in that order where they are (row i takes row order[i]), cycle by cycle.
    const int n = int(m_fields.size());
    // For the figures 10, 30, 20 the order is 1, 2, 0: swapping rows 0 and 1 gives 30, 10, 20,
    // swapping 1 and 2 gives 30, 20, 10, and the next source is the start, which ends the cycle.
    std::vector<char> placed(static_cast<size_t>(m_rows), 0);
    for (int start = 0; start < m_rows; ++start) {
        if (placed[size_t(start)]) continue;
        int at = start;
        while (true) {
            placed[size_t(at)] = 1;
            const int from = order[size_t(at)];
            if (from == start) break;
            for (int i = 0; i < n; ++i) cell(at, i).swap(cell(from, i));
            at = from;
        }
    }
    // The rows have new numbers, so the old index would lead to the wrong ones.
    m_indexStale = true;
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
    // The count is saved before the table is reset, since LoadResult still needs it. The fields
    // stay, so the table can be filled again.
    const int rows = m_rows;
    m_rows = 0;
    m_index.clear();
    m_indexStale = false;
    query.LoadResult(names, std::move(m_cells), rows);
    m_cells = {};
}

// Rows with equal keys merge: figures add up and the last text stays, so A with 5 and A with 3
// give one row A with 8. The key "xh" uses the running number from 0 instead, which keeps each
// result row separate.
void CopyResultRows(TMyADOQuery& result, ResultTable& table, const QString& key)
{
    int n = 0;
    for (result.First(); !result.Eof(); result.Next(), ++n) {
        const int row = table.Row(key == QLatin1String("xh") ? QString::number(n) : result.FieldByName(key).AsString());
        for (const FieldDef& f : table.Fields()) {
            const int c = result.FieldIndex(f.name);
            // A field the result does not supply keeps the value its cell already has.
            if (c < 0) continue;
            if (f.type == FieldType::Text)
                table.Set(row, f.name, result.Fields(c).AsString());
            else
                table.Add(row, f.name, result.Fields(c).AsCurrency());
        }
    }
}

} // namespace analysis
