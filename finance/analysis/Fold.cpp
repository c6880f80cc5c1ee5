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
    std::vector<FoldRow> rows;
    for (const FoldGroup& g : groups) {
        if (g.kind != kinds.sale && g.kind != kinds.ret) continue;
        auto it = at.constFind(g.key);
        size_t i;
        if (it == at.constEnd()) {
            i = rows.size();
            at.insert(g.key, i);
            rows.push_back(FoldRow{});
            rows.back().key = g.key;
        } else {
            i = *it;
        }
        FoldRow& r = rows[i];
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
    std::sort(rows.begin(), rows.end(), [](const FoldRow& a, const FoldRow& b) { return a.key < b.key; });
    return rows;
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
