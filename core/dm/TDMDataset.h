#pragma once
// A shared dataset of the data module. Screens borrow it as they would a component of the
// module: DM->ADOQuery->Close(); DM->ADOQuery->SQL.Clear(); ... The query itself is made on
// first use, on the program's main connection ("ADOConnection1"), and keeps its last result
// until the next user closes it.

#include "core/db/TMyADOQuery.h"

#include <memory>

class TDMDataset {
public:
    TDMDataset() = default;
    TDMDataset(const TDMDataset&) = delete;
    TDMDataset& operator=(const TDMDataset&) = delete;

    TMyADOQuery* operator->() { return &Query(); }
    TMyADOQuery& operator*() { return Query(); }
    operator TMyADOQuery&() { return Query(); }
    operator TMyADOQuery*() { return &Query(); }

    // The query, made when missing. When the main connection has been removed and made again
    // since (a closed query only), the query is pointed at the connection of that name now.
    TMyADOQuery& Query();
    // True once the query has been made.
    bool Created() const { return bool(m_query); }
    // Drops the query and its hold on the connection.
    void Release() { m_query.reset(); }

private:
    std::unique_ptr<TMyADOQuery> m_query;
};
