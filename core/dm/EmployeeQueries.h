#pragma once
// The employee list that the employee window and the employee picker share.

#include <QString>

// Employees with a code, ordered by code. withSearch: only those whose code, name or short code
// contains the search text (parameter :pat, a ContainsPattern of core/dm/PartyQueries.h);
// showStopped: disabled employees too.
QString EmployeeListSQL(bool withSearch, bool showStopped);
