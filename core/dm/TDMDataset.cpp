/*
 * Makes the query on first use, and gives a closed one with an invalid connection the current main
 * connection.
 */
#include "core/dm/TDMDataset.h"

TMyADOQuery& TDMDataset::Query()
{
    if (!m_query) {
        m_query = std::make_unique<TMyADOQuery>(QSqlDatabase::database(kMainConnection, false));
    } else if (!m_query->Active() && !m_query->Connection().isValid()) {
        m_query->SetConnection(QSqlDatabase::database(kMainConnection, false));
    }
    return *m_query;
}
