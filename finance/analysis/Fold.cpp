/*
 * Nets grouped sales and returns into one row per key, for callers holding either a query result
 * or groups already read. Folder does the work: Add gathers the groups and Finish derives the net
 * figures and sorts by key. FoldResult feeds it straight from the query, while ReadGroups followed
 * by Fold goes through a list of groups first.
 */
#include "finance/analysis/Fold.h"

#include "core/db/TMyADOQuery.h"

#include <QHash>
#include <algorithm>

namespace analysis {

namespace {

Currency Abs(Currency c)
{
    return c < Currency() ? -c : c;
}

} // namespace

namespace {

// The rows of the fold as the groups come in: one per key, in the order the keys first came.
class Folder {
public:
    Folder(FoldKinds kinds, size_t groups) : m_kinds(kinds)
    {
        m_at.reserve(qsizetype(groups));
        m_rows.reserve(groups);
    }
    bool Takes(int kind) const { return kind == m_kinds.sale || kind == m_kinds.ret; }
    void Add(const QString& key, int kind, Currency quantity, Currency amount, Currency cost, int row)
    {
        if (!Takes(kind)) return;
        // One look-up: a new key takes the next row.
        const qsizetype before = m_at.size();
        // A new key enters the hash with 0, and the changed size tells it from a known key whose
        // row is 0. The hash holds indices, not pointers, because m_rows may move its elements as
        // it grows.
        size_t& slot = m_at[key];
        if (m_at.size() != before) {
            slot = m_rows.size();
            m_rows.push_back(FoldRow{});
            m_rows.back().key = key;
            // Keeps the source row of the key's first accepted group; later groups only add to the
            // figures.
            m_rows.back().row = row;
        }
        FoldRow& r = m_rows[slot];
        if (kind == m_kinds.sale) {
            r.xssl += quantity;
            r.xsje += amount;
            r.cb += cost;
        } else {
            // Returns count by magnitude, so it makes no difference whether they are stored
            // negative or positive. A sale of 10 for 100 costing 60 and a return of -2 for -20
            // costing -12 give net quantity 8, amount 80, cost 48, profit 32 and price 10.
            r.thsl += Abs(quantity);
            r.thje += Abs(amount);
            r.cb -= Abs(cost);
        }
    }
    // Call it once, at the end: the rows are moved out of m_rows.
    std::vector<FoldRow> Finish()
    {
        for (FoldRow& r : m_rows) {
            r.zsl = r.xssl - r.thsl;
            r.zje = r.xsje - r.thje;
            r.lr = r.zje - r.cb;
            // Sales and returns may cancel out in quantity; the price is then 0 instead of a
            // division by zero, while amount and profit keep their values.
            r.dj = r.zsl.IsZero() ? Currency() : r.zje / r.zsl;
        }
        // Ordered by key: the order sorted as indices, then the rows moved once into it.
        std::vector<size_t> order(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // The comparison reads keys through m_rows, so rows may be moved only after the sort. Keys
        // are unique here, so no ties arise.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m_rows[a].key < m_rows[b].key; });
        std::vector<FoldRow> sorted;
        sorted.reserve(m_rows.size());
        for (size_t i : order) sorted.push_back(std::move(m_rows[i]));
        return sorted;
    }

private:
    FoldKinds m_kinds;
    QHash<QString, size_t> m_at;
    std::vector<FoldRow> m_rows;
};

struct GroupColumns {
    int key, kind, quantity, amount, cost;
};

// Resolves the column names once, before any row is read. An empty cost name means the result has
// no cost and yields -1; a cost that is named but not found throws like any other missing column.
// The name must not be null, as its first character is read.
GroupColumns FindGroupColumns(TMyADOQuery& rows, const char* key, const char* kind, const char* quantity,
                              const char* amount, const char* cost)
{
    const GroupColumns c{rows.FieldIndex(key), rows.FieldIndex(kind), rows.FieldIndex(quantity), rows.FieldIndex(amount),
                         *cost ? rows.FieldIndex(cost) : -1};
    if (c.key < 0 || c.kind < 0 || c.quantity < 0 || c.amount < 0 || (*cost && c.cost < 0))
        throw EDatabaseError(QStringLiteral("汇总结果缺少字段"));
    return c;
}

} // namespace

std::vector<FoldRow> Fold(const std::vector<FoldGroup>& groups, FoldKinds kinds)
{
    Folder f(kinds, groups.size());
    for (const FoldGroup& g : groups) f.Add(g.key, g.kind, g.quantity, g.amount, g.cost, g.row);
    return f.Finish();
}

std::vector<FoldRow> FoldResult(TMyADOQuery& rows, FoldKinds kinds, const char* key, const char* kind,
                                const char* quantity, const char* amount, const char* cost)
{
    const GroupColumns c = FindGroupColumns(rows, key, kind, quantity, amount, cost);
    Folder f(kinds, size_t(rows.RawRowCount()));
    for (int r = 0; r < rows.RawRowCount(); ++r) {
        const int z = rows.RawValue(r, c.kind).toInt();
        // Skips other kinds before their values are converted. Add tests again because Fold passes
        // its groups unfiltered.
        if (!f.Takes(z)) continue;
        f.Add(rows.RawValue(r, c.key).toString(), z, Currency::FromVariant(rows.RawValue(r, c.quantity)),
              Currency::FromVariant(rows.RawValue(r, c.amount)),
              c.cost >= 0 ? Currency::FromVariant(rows.RawValue(r, c.cost)) : Currency(), r);
    }
    return f.Finish();
}

std::vector<FoldGroup> ReadGroups(TMyADOQuery& rows, const char* key, const char* kind, const char* quantity,
                                  const char* amount, const char* cost)
{
    std::vector<FoldGroup> out;
    out.reserve(size_t(rows.RecordCount()));
    const GroupColumns g = FindGroupColumns(rows, key, kind, quantity, amount, cost);
    // The indices are copied out because the FoldGroup in the loop hides the outer g.
    const int k = g.key, z = g.kind, s = g.quantity, a = g.amount, c = g.cost;
    for (int r = 0; r < rows.RawRowCount(); ++r) {
        FoldGroup g;
        g.row = r;
        g.key = rows.RawValue(r, k).toString();
        g.kind = rows.RawValue(r, z).toInt();
        g.quantity = Currency::FromVariant(rows.RawValue(r, s));
        g.amount = Currency::FromVariant(rows.RawValue(r, a));
        // Without a cost column the group keeps its default cost. Groups of every kind are kept
        // here; Fold does the selecting.
        if (c >= 0) g.cost = Currency::FromVariant(rows.RawValue(r, c));
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace analysis
