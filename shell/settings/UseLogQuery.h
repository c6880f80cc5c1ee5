#pragma once
// The operation-log viewer's query and its "删除日志".
//
//     UseLogFilter f{from, to, QString()};      // empty operator: every operator
//     ApplyUseLogFilter(query, f);              // sets SQL and bound values
//     query.Open();

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

struct UseLogFilter {
    QDate from;
    QDate to;
    QString oper; // U_Name to match exactly; empty for every operator
    bool allOperators() const { return oper.isEmpty(); }
};

// The caption of the operator list's first item.
inline const QString kAllOperators = QStringLiteral("所有操作员");

// Every column of the UseLog rows whose first ten characters of Date_Time lie between the
// two days ("yyyy-mm-dd", both included), and of the operator when one is given. All values
// are bound parameters.
void ApplyUseLogFilter(TMyADOQuery& query, const UseLogFilter& filter);

// The operator names of Users, in the order the database returns them.
QStringList UseLogOperators();

// Empties the log and writes "清除所有日志" in one transaction, so the log afterwards holds
// that one row. Throws EDatabaseError after rolling back.
void ClearUseLog();
