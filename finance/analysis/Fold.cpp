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

std::vector<FoldRow> Fold(const std::vector<FoldGroup>& groups, FoldKinds kinds)
{
    QHash<QString, size_t> at;
    at.reserve(qsizetype(groups.size()));
    std::vector<FoldRow> rows;
    rows.reserve(groups.size());
    for (const FoldGroup& g : groups) {
        if (g.kind != kinds.sale && g.kind != kinds.ret) continue;
        // One look-up: a new key takes the next row.
        const qsizetype before = at.size();
        size_t& slot = at[g.key];
        if (at.size() != before) {
            slot = rows.size();
            rows.push_back(FoldRow{});
            rows.back().key = g.key;
            rows.back().row = g.row;
        }
        FoldRow& r = rows[slot];
        if (g.kind == kinds.sale) {
            r.xssl += g.quantity;
            r.xsje += g.amount;
            r.cb += g.cost;
        } else {
            r.thsl += Abs(g.quantity);
            r.thje += Abs(g.amount);
            r.cb -= Abs(g.cost);
        }
    }
    for (FoldRow& r : rows) {
        r.zsl = r.xssl - r.thsl;
        r.zje = r.xsje - r.thje;
        r.lr = r.zje - r.cb;
        r.dj = r.zsl.IsZero() ? Currency() : r.zje / r.zsl;
    }
    // Ordered by key: the order sorted as indices, then the rows moved once into it.
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].key < rows[b].key; });
    std::vector<FoldRow> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

std::vector<FoldGroup> ReadGroups(TMyADOQuery& rows, const char* key, const char* kind, const char* quantity,
                                  const char* amount, const char* cost)
{
    std::vector<FoldGroup> out;
    out.reserve(size_t(rows.RecordCount()));
    const int k = rows.FieldIndex(key), z = rows.FieldIndex(kind), s = rows.FieldIndex(quantity),
              a = rows.FieldIndex(amount), c = *cost ? rows.FieldIndex(cost) : -1;
    if (k < 0 || z < 0 || s < 0 || a < 0 || (*cost && c < 0))
        throw EDatabaseError(QStringLiteral("汇总结果缺少字段"));
    for (int r = 0; r < rows.RawRowCount(); ++r) {
        FoldGroup g;
        g.row = r;
        g.key = rows.RawValue(r, k).toString();
        g.kind = rows.RawValue(r, z).toInt();
        g.quantity = Currency::FromVariant(rows.RawValue(r, s));
        g.amount = Currency::FromVariant(rows.RawValue(r, a));
        if (c >= 0) g.cost = Currency::FromVariant(rows.RawValue(r, c));
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace analysis
