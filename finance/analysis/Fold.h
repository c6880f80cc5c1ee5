#pragma once
// The fold of the analysis reports: the groups of a summary statement (one per key and movement
// kind, and per unit or whatever else the statement grouped by) become one row per key with the
// sales (or purchases) and the returns side by side.
//
//     FoldKinds kinds{4, 5};                     // sale 4, its return 5 (purchases: 2, 3)
//     std::vector<FoldGroup> groups = ...;       // read from the statement, any order
//     std::vector<FoldRow> rows = Fold(groups, kinds);
//     // rows[i]: key, xssl, thsl, zsl = xssl - thsl, xsje, thje, zje = xsje - thje, cb, lr = zje - cb,
//     //          dj = zje / zsl (0 when zsl is 0)
//
// Returns come in with the sign they are stored with (negative) or positive: thsl and thje are
// always the returned quantity and amount as positive figures. cb is the cost of what went out
// less the cost of what came back. Groups of other kinds are ignored. The rows are ordered by key
// and no figure depends on the order the groups come in; names and units come from the master rows
// (the statement joins them after grouping), never from "the first group".

#include "core/Kinds.h"
#include "core/db/Currency.h"

#include <QString>
#include <vector>

class TMyADOQuery;

namespace analysis {

struct FoldKinds {
    int sale = 4;
    int ret = 5;
};

// The sales and their returns, as the stock movements name them.
inline constexpr FoldKinds kSalesFold{int(StockMovementKind::Sale), int(StockMovementKind::SalesReturn)};

struct FoldGroup {
    QString key;
    int kind = 0;
    Currency quantity; // in the goods' stock unit
    Currency amount;   // line amounts (price x rate x quantity)
    Currency cost;
    int row = -1; // the result row it was read from (ReadGroups), or -1
};

struct FoldRow {
    QString key;
    // The result row of one of the key's groups (the first in the groups' order; -1 when the groups
    // came from no result): where the key's own texts are read, the same on each of its groups.
    int row = -1;
    Currency xssl, thsl, zsl;
    Currency xsje, thje, zje;
    Currency cb, lr;
    Currency dj;
};

std::vector<FoldRow> Fold(const std::vector<FoldGroup>& groups, FoldKinds kinds);

// The groups of an open result: the key, kind, quantity, amount and cost fields named (an empty
// cost field: no cost).
std::vector<FoldGroup> ReadGroups(TMyADOQuery& rows, const char* key, const char* kind, const char* quantity,
                                  const char* amount, const char* cost = "");

// Fold(ReadGroups(rows, key, kind, quantity, amount, cost), kinds) read straight from the result,
// without the groups in between.
std::vector<FoldRow> FoldResult(TMyADOQuery& rows, FoldKinds kinds, const char* key, const char* kind,
                                const char* quantity, const char* amount, const char* cost = "");

} // namespace analysis
